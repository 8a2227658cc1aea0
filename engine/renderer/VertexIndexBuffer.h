// Geometry kept in GL buffer objects instead of being sent every frame.
//
// VertexBuffer owns one GL array buffer of a fixed number of vertices of a
// fixed byte size; IndexBuffer one GL element array buffer of 16-bit or
// 32-bit indices. Both are allocated once at their final size (no data)
// and filled in place; an update that starts before the buffer is moved to
// its start, one that runs past the end is cut at the end (both logged),
// and one with nothing left to write is refused (false). No CPU copy is
// kept unless the class-wide shadow flag is set (nothing sets it).
//
// Main thread only (the thread that owns the GL context).
#pragma once

#include "engine/base/Ref.h"

#include <GL/glew.h>

#include <vector>

namespace tess {

class VertexBuffer : public Ref {
public:
    // Null when a size or count is not positive or the bytes overflow.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }
    int getSize() const { return _sizePerVertex * _vertexNumber; }
    GLuint getVBO() const { return _vbo; }
    static bool isShadowCopyEnabled() { return _enableShadowCopy; }

    // count vertices from verts into the buffer from vertex begin.
    [[nodiscard]] bool updateVertices(const void* verts, int count, int begin);
    // A new GL name after a context loss; the old one is not deleted.
    void recreateVBO() const;

protected:
    VertexBuffer();
    ~VertexBuffer() override;
    [[nodiscard]] bool init(int sizePerVertex, int vertexNumber, GLenum usage);

    mutable GLuint _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
    std::vector<unsigned char> _shadowCopy;
    GLenum _usage = GL_STATIC_DRAW;
    static bool _enableShadowCopy;
};

class IndexBuffer : public Ref {
public:
    enum class IndexType {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    // Null when number is below 1 or the bytes overflow.
    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);

    IndexType getType() const { return _type; }
    int getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_SHORT_16 ? 2 : 4; }
    int getIndexNumber() const { return _indexNumber; }
    int getSize() const { return getSizePerIndex() * _indexNumber; }
    GLuint getVBO() const { return _vbo; }
    static bool isShadowCopyEnabled() { return _enableShadowCopy; }

    [[nodiscard]] bool updateIndices(const void* indices, int count, int begin);
    void recreateVBO() const;

protected:
    IndexBuffer();
    ~IndexBuffer() override;
    [[nodiscard]] bool init(IndexType type, int number, GLenum usage);

    mutable GLuint _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
    std::vector<unsigned char> _shadowCopy;
    GLenum _usage = GL_STATIC_DRAW;
    static bool _enableShadowCopy;
};

} // namespace tess
