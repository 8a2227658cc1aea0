/*
 * Issues one GL draw call for a range of vertices, or of indices when an index buffer is present.
 * create() returns an autoreleased object, init() takes the references, and the destructor gives
 * them back. Start and count are set separately before draw().
 */
#include "engine/renderer/Primitive.h"

#include "engine/renderer/VertexIndexBuffer.h"
#include "engine/renderer/VertexIndexData.h"

#include <cstdint>
#include <new>

namespace tess {

Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, int type) {
    auto* primitive = new (std::nothrow) Primitive();
    if (primitive && primitive->init(verts, indices, type)) {
        primitive->autorelease();
        return primitive;
    }
    delete primitive;
    return nullptr;
}

Primitive::Primitive() = default;

Primitive::~Primitive() {
    if (_verts) {
        _verts->release();
    }
    if (_indices) {
        _indices->release();
    }
}

bool Primitive::init(VertexData* verts, IndexBuffer* indices, int type) {
    if (verts == nullptr) {
        return false;
    }
    if (verts != _verts) {
        // The new object is retained before the old one is released, and the field changes last,
        // so it never points at an object this primitive holds no reference to.
        verts->retain();
        if (_verts) {
            _verts->release();
        }
        _verts = verts;
    }
    if (indices != _indices) {
        if (indices) {
            indices->retain();
        }
        if (_indices) {
            _indices->release();
        }
        _indices = indices;
    }
    _type = type;
    return true;
}

void Primitive::draw() {
    if (!_verts) {
        return;
    }
    _verts->use();
    if (_indices) {
        const GLenum type =
            _indices->getType() == IndexBuffer::IndexType::INDEX_TYPE_SHORT_16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        // With an element buffer bound, GL reads the pointer argument as a byte offset, so the
        // start index is scaled: start 6 with 2-byte indices gives 12.
        const auto offset = static_cast<intptr_t>(_start) * _indices->getSizePerIndex();
        glDrawElements(static_cast<GLenum>(_type), _count, type, reinterpret_cast<GLvoid*>(offset));
    } else {
        glDrawArrays(static_cast<GLenum>(_type), _start, _count);
    }
    // Leaves no buffer bound, so later code must bind its own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace tess
