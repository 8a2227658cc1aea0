/*
 * Keeps a table from attribute index to buffer and layout, and turns it into GL vertex attribute
 * state on request. setStream and removeStream edit the table and move buffer references with it.
 * use reads the table twice, first to build the mask of arrays to enable, then to bind each buffer
 * and describe its layout.
 */
#include "engine/renderer/VertexIndexData.h"

#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/VertexIndexBuffer.h"

#include <cstdint>
#include <new>

namespace tess {

VertexData* VertexData::create() {
    auto* data = new (std::nothrow) VertexData();
    if (data) {
        data->autorelease();
    }
    return data;
}

VertexData::VertexData() = default;

VertexData::~VertexData() {
    for (auto& entry : _vertexStreams) {
        entry.second._buffer->release();
    }
    _vertexStreams.clear();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream) {
    if (buffer == nullptr) {
        return false;
    }
    // Retained before the old buffer is released: setting the same buffer again could otherwise
    // drop its last reference and destroy it.
    buffer->retain();
    auto found = _vertexStreams.find(stream._semantic);
    if (found == _vertexStreams.end()) {
        _vertexStreams[stream._semantic] = BufferAttribute{buffer, stream};
    } else {
        found->second._buffer->release();
        found->second._stream = stream;
        found->second._buffer = buffer;
    }
    return true;
}

void VertexData::removeStream(int semantic) {
    auto found = _vertexStreams.find(semantic);
    if (found != _vertexStreams.end()) {
        found->second._buffer->release();
        _vertexStreams.erase(found);
    }
}

const VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) const {
    auto found = _vertexStreams.find(semantic);
    return found == _vertexStreams.end() ? nullptr : &found->second._stream;
}

// The pointer reaches into the map, so edits take effect at the next use. Changing _semantic
// through it would leave the map key behind.
VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) {
    auto found = _vertexStreams.find(semantic);
    return found == _vertexStreams.end() ? nullptr : &found->second._stream;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const {
    auto found = _vertexStreams.find(semantic);
    return found == _vertexStreams.end() ? nullptr : found->second._buffer;
}

void VertexData::use() {
    uint32_t flags = 0;
    for (const auto& entry : _vertexStreams) {
        // A shift by a negative count or by 32 and more is undefined, so such an index sets no
        // bit. Semantics 0 and 2 give flags 5.
        if (entry.second._stream._semantic >= 0 && entry.second._stream._semantic < 32) {
            flags |= 1u << entry.second._stream._semantic;
        }
    }
    GL::enableVertexAttribs(flags);
    for (const auto& entry : _vertexStreams) {
        const BufferAttribute& attribute = entry.second;
        const VertexStreamAttribute& stream = attribute._stream;
        // glVertexAttribPointer records the buffer bound at that moment, so the bind has to come
        // first; its pointer argument is then a byte offset into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, attribute._buffer->getVBO());
        glVertexAttribPointer(static_cast<GLuint>(stream._semantic), stream._size, static_cast<GLenum>(stream._type),
                              stream._normalize ? GL_TRUE : GL_FALSE, attribute._buffer->getSizePerVertex(),
                              reinterpret_cast<GLvoid*>(static_cast<intptr_t>(stream._offset)));
    }
}

} // namespace tess
