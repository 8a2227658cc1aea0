/*
 * Wraps GL vertex and index buffers of fixed capacity, with an optional copy of their bytes in
 * main memory. init checks the size and allocates unfilled storage, the update methods clamp a
 * range and write it to the copy and to GL, and recreateVBO makes a new GL buffer from the copy.
 * Both classes share the helpers below, which leave their target unbound.
 */
#include "engine/renderer/VertexIndexBuffer.h"

#include "engine/base/Log.h"

#include <climits>
#include <cstring>
#include <new>

namespace tess {

// One switch per class, off by default. A buffer gets its copy only in init, so the switch must be
// on before the buffer is created.
bool VertexBuffer::_enableShadowCopy = false;
bool IndexBuffer::_enableShadowCopy = false;

namespace {

bool bytesFit(int unit, int count) {
    // Dividing avoids the overflow that unit * count could cause, and the first test rules out
    // division by zero. With 24-byte vertices the largest count accepted is 89478485.
    return unit > 0 && count > 0 && count <= INT_MAX / unit;
}

// Clamps a range of element updates to [0, total); false when nothing is
// left to write (a begin at or past the end).
bool clampRange(int total, int& count, int& begin, const char* beginMessage, const char* exceedMessage) {
    if (begin < 0) {
        log(beginMessage, begin);
        // Only begin moves; count and the source pointer stay, so with begin = -5 the first source
        // element lands at 0.
        begin = 0;
    }
    if (count > total - begin) {
        log("%s", exceedMessage);
        // With a total of 100, begin 90 and count 20 leave 10 elements, while begin 120 gives -20
        // and the update is refused.
        count = total - begin;
    }
    return count > 0;
}

// A new buffer name on target, allocated at size bytes from data (null
// leaves it unfilled); the target is unbound again.
GLuint allocateBuffer(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, size, data, usage);
    glBindBuffer(target, 0);
    return name;
}

// Writes bytes at offset into the buffer and into the shadow copy when one
// is kept and large enough.
void writeRange(GLenum target, GLuint name, std::vector<unsigned char>& shadowCopy, bool shadowEnabled,
                size_t offset, size_t bytes, const void* data) {
    // The size test matters when the switch was turned on after init: the copy is then empty, and
    // only GL gets the data.
    if (shadowEnabled && shadowCopy.size() >= offset + bytes) {
        std::memcpy(shadowCopy.data() + offset, data, bytes);
    }
    glBindBuffer(target, name);
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    glBindBuffer(target, 0);
}

void deleteBuffer(GLuint& name) {
    // A name the current GL context does not know is not deleted, but it is zeroed all the same.
    if (name && glIsBuffer(name)) {
        glDeleteBuffers(1, &name);
    }
    name = 0;
}

// The shadow copy when one is kept and filled, else null.
const void* shadowData(const std::vector<unsigned char>& shadowCopy, bool shadowEnabled) {
    // Null makes allocateBuffer reserve the size without contents.
    return shadowEnabled && !shadowCopy.empty() ? shadowCopy.data() : nullptr;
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
    deleteBuffer(_vbo);
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, GLenum usage) {
    if (!bytesFit(sizePerVertex, vertexNumber)) {
        return false;
    }
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexNumber;
    _usage = usage;
    if (isShadowCopyEnabled()) {
        // The copy starts as zeros, so a later rebuild uploads zeros for vertices that were never
        // written.
        _shadowCopy.resize(static_cast<size_t>(getSize()));
    }
    _vbo = allocateBuffer(GL_ARRAY_BUFFER, getSize(), nullptr, _usage);
    return true;
}

bool VertexBuffer::updateVertices(const void* verts, int count, int begin) {
    if (count <= 0 || verts == nullptr) {
        return false;
    }
    // count and begin are this method's own copies, changed in place by the clamp. A clamped
    // update still returns true.
    if (!clampRange(_vertexNumber, count, begin, "Update vertices with begin = %d, will set begin to 0",
                    "updated vertices exceed the max size of vertex buffer, will set count to _vertexNumber-begin")) {
        return false;
    }
    // Widened before multiplying. With 24-byte vertices, begin 2 starts at byte 48.
    const size_t offset = static_cast<size_t>(begin) * static_cast<size_t>(_sizePerVertex);
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(_sizePerVertex);
    writeRange(GL_ARRAY_BUFFER, _vbo, _shadowCopy, isShadowCopyEnabled(), offset, bytes, verts);
    return true;
}

void VertexBuffer::recreateVBO() const {
    log("come to foreground of VertexBuffer");
    // The buffer gets a new name, so anyone holding the old one must ask again. Without a copy it
    // has the same size but undefined contents until the next update.
    _vbo = allocateBuffer(GL_ARRAY_BUFFER, getSize(), shadowData(_shadowCopy, isShadowCopyEnabled()), _usage);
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
    deleteBuffer(_vbo);
}

bool IndexBuffer::init(IndexType type, int number, GLenum usage) {
    // Set before the check, because the size of one index depends on the type. A refused count
    // therefore still changes _type.
    _type = type;
    if (!bytesFit(getSizePerIndex(), number)) {
        return false;
    }
    _indexNumber = number;
    _usage = usage;
    _vbo = allocateBuffer(GL_ELEMENT_ARRAY_BUFFER, getSize(), nullptr, _usage);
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
    // begin and count are in indices, not bytes: with 2-byte indices, begin 6 starts at byte 12.
    const size_t offset = static_cast<size_t>(begin) * static_cast<size_t>(getSizePerIndex());
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(getSizePerIndex());
    writeRange(GL_ELEMENT_ARRAY_BUFFER, _vbo, _shadowCopy, isShadowCopyEnabled(), offset, bytes, indices);
    return true;
}

// Restores the indices only if a copy was kept; otherwise they must be written again with
// updateIndices before drawing.
void IndexBuffer::recreateVBO() const {
    log("come to foreground of IndexBuffer");
    log("recreate IndexBuffer with size %d %d ", getSizePerIndex(), _indexNumber);
    _vbo = allocateBuffer(GL_ARRAY_BUFFER, getSize(), shadowData(_shadowCopy, isShadowCopyEnabled()), _usage);
    if (!glIsBuffer(_vbo)) {
        log("recreate IndexBuffer Error");
    }
}

} // namespace tess
