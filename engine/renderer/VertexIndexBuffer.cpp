#include "engine/renderer/VertexIndexBuffer.h"

#include "engine/base/Log.h"

#include <climits>
#include <cstring>
#include <new>

namespace tess {

bool VertexBuffer::_enableShadowCopy = false;
bool IndexBuffer::_enableShadowCopy = false;

namespace {

bool bytesFit(int unit, int count) {
    return unit > 0 && count > 0 && count <= INT_MAX / unit;
}

// Clamps a range of element updates to [0, total); false when nothing is
// left to write (a begin at or past the end).
bool clampRange(int total, int& count, int& begin, const char* beginMessage, const char* exceedMessage) {
    if (begin < 0) {
        log(beginMessage, begin);
        begin = 0;
    }
    if (count > total - begin) {
        log("%s", exceedMessage);
        count = total - begin;
    }
    return count > 0;
}

} // namespace

// VertexBuffer

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage) {
    auto* buffer = new (std::nothrow) VertexBuffer();
    if (buffer && buffer->init(sizePerVertex, vertexNumber, usage)) {
        buffer->autorelease();
        return buffer;
    }
    delete buffer;
    return nullptr;
}

VertexBuffer::VertexBuffer() = default;

VertexBuffer::~VertexBuffer() {
    if (_vbo && glIsBuffer(_vbo)) {
        glDeleteBuffers(1, &_vbo);
    }
    _vbo = 0;
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, GLenum usage) {
    if (!bytesFit(sizePerVertex, vertexNumber)) {
        return false;
    }
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexNumber;
    _usage = usage;
    if (isShadowCopyEnabled()) {
        _shadowCopy.resize(static_cast<size_t>(getSize()));
    }
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, getSize(), nullptr, _usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool VertexBuffer::updateVertices(const void* verts, int count, int begin) {
    if (count <= 0 || verts == nullptr) {
        return false;
    }
    if (!clampRange(_vertexNumber, count, begin, "Update vertices with begin = %d, will set begin to 0",
                    "updated vertices exceed the max size of vertex buffer, will set count to _vertexNumber-begin")) {
        return false;
    }
    const size_t offset = static_cast<size_t>(begin) * static_cast<size_t>(_sizePerVertex);
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(_sizePerVertex);
    if (isShadowCopyEnabled() && _shadowCopy.size() >= offset + bytes) {
        std::memcpy(_shadowCopy.data() + offset, verts, bytes);
    }
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), verts);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void VertexBuffer::recreateVBO() const {
    log("come to foreground of VertexBuffer");
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const void* data = isShadowCopyEnabled() && !_shadowCopy.empty() ? _shadowCopy.data() : nullptr;
    glBufferData(GL_ARRAY_BUFFER, getSize(), data, _usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!glIsBuffer(_vbo)) {
        log("recreate VertexBuffer Error");
    }
}

// IndexBuffer

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage) {
    auto* buffer = new (std::nothrow) IndexBuffer();
    if (buffer && buffer->init(type, number, usage)) {
        buffer->autorelease();
        return buffer;
    }
    delete buffer;
    return nullptr;
}

IndexBuffer::IndexBuffer() = default;

IndexBuffer::~IndexBuffer() {
    if (_vbo && glIsBuffer(_vbo)) {
        glDeleteBuffers(1, &_vbo);
    }
    _vbo = 0;
}

bool IndexBuffer::init(IndexType type, int number, GLenum usage) {
    _type = type;
    if (!bytesFit(getSizePerIndex(), number)) {
        return false;
    }
    _indexNumber = number;
    _usage = usage;
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, getSize(), nullptr, _usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (isShadowCopyEnabled()) {
        _shadowCopy.resize(static_cast<size_t>(getSize()));
    }
    return true;
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin) {
    if (count <= 0 || indices == nullptr) {
        return false;
    }
    if (!clampRange(_indexNumber, count, begin, "Update indices with begin = %d, will set begin to 0",
                    "updated indices exceed the max size of vertex buffer, will set count to _indexNumber-begin")) {
        return false;
    }
    const size_t offset = static_cast<size_t>(begin) * static_cast<size_t>(getSizePerIndex());
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(getSizePerIndex());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (isShadowCopyEnabled() && _shadowCopy.size() >= offset + bytes) {
        std::memcpy(_shadowCopy.data() + offset, indices, bytes);
    }
    return true;
}

void IndexBuffer::recreateVBO() const {
    log("come to foreground of IndexBuffer");
    log("recreate IndexBuffer with size %d %d ", getSizePerIndex(), _indexNumber);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const void* data = isShadowCopyEnabled() && !_shadowCopy.empty() ? _shadowCopy.data() : nullptr;
    glBufferData(GL_ARRAY_BUFFER, getSize(), data, _usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!glIsBuffer(_vbo)) {
        log("recreate IndexBuffer Error");
    }
}

} // namespace tess
