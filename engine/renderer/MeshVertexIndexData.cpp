/*
 * Ties the lifetimes of a mesh part together through reference counts: index data retains its
 * vertex data, which in turn retains the vertex buffer, so holding the index data keeps the whole
 * chain alive. Both factories hand back autoreleased objects, so a caller that stores one must
 * retain it.
 */
#include "engine/renderer/MeshVertexIndexData.h"

#include "engine/renderer/VertexIndexBuffer.h"

#include <new>

namespace tess {

MeshVertexData* MeshVertexData::create(VertexBuffer* vertexBuffer, const std::vector<MeshVertexAttrib>& attribs) {
    if (!vertexBuffer) {
        return nullptr;
    }
    auto* data = new (std::nothrow) MeshVertexData();
    if (!data) {
        return nullptr;
    }
    // Retained only once the allocation has succeeded, so the failure return above leaves the
    // buffer's count unchanged.
    vertexBuffer->retain();
    data->_vertexBuffer = vertexBuffer;
    data->_attribs = attribs;
    data->autorelease();
    return data;
}

MeshVertexData::~MeshVertexData() {
    if (_vertexBuffer) {
        _vertexBuffer->release();
    }
}

MeshIndexData* MeshIndexData::create(IndexBuffer* indexBuffer, MeshVertexData* vertexData) {
    if (!indexBuffer || !vertexData) {
        return nullptr;
    }
    auto* data = new (std::nothrow) MeshIndexData();
    if (!data) {
        return nullptr;
    }
    indexBuffer->retain();
    vertexData->retain();
    data->_indexBuffer = indexBuffer;
    data->_vertexData = vertexData;
    data->autorelease();
    return data;
}

MeshIndexData::~MeshIndexData() {
    if (_indexBuffer) {
        _indexBuffer->release();
    }
    if (_vertexData) {
        _vertexData->release();
    }
}

} // namespace tess
