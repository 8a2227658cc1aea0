// The geometry of one mesh part as the mesh command and the vertex
// attribute binding read it: a vertex buffer with its attribute layout
// (attributes in the order they lie in a vertex) and an index buffer that
// draws from it. Main thread only.
#pragma once

#include "engine/base/Ref.h"

#include <GL/glew.h>

#include <sys/types.h>

#include <vector>

namespace tess {

class IndexBuffer;
class VertexBuffer;

// One attribute of a vertex: components, component type, the attribute
// index (GLProgram::ATTRIB_INDEX_...) and the bytes it takes (16 bytes).
struct MeshVertexAttrib {
    GLint size = 0;
    GLenum type = 0;
    int vertexAttrib = 0;
    int attribSizeBytes = 0;
};

class MeshVertexData : public Ref {
public:
    // Retains the buffer; null for a null buffer.
    static MeshVertexData* create(VertexBuffer* vertexBuffer, const std::vector<MeshVertexAttrib>& attribs);

    ssize_t getMeshVertexAttribCount() const { return static_cast<ssize_t>(_attribs.size()); }
    // Index in 0 .. count - 1.
    const MeshVertexAttrib& getMeshVertexAttrib(ssize_t index) const { return _attribs[static_cast<size_t>(index)]; }
    VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }

protected:
    MeshVertexData() = default;
    ~MeshVertexData() override;

    VertexBuffer* _vertexBuffer = nullptr; // retained
    std::vector<MeshVertexAttrib> _attribs;
};

class MeshIndexData : public Ref {
public:
    // Retains both; null when either is null.
    static MeshIndexData* create(IndexBuffer* indexBuffer, MeshVertexData* vertexData);

    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }
    MeshVertexData* getMeshVertexData() const { return _vertexData; }

protected:
    MeshIndexData() = default;
    ~MeshIndexData() override;

    IndexBuffer* _indexBuffer = nullptr;   // retained
    MeshVertexData* _vertexData = nullptr; // retained
};

} // namespace tess
