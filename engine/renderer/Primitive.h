// Vertex data, an optional index buffer, a GL primitive type and a range
// (start and count, both 0 at first, so a fresh primitive draws nothing);
// draw() issues one GL draw call. The primitive retains its vertex data and
// index buffer. Main thread only.
#pragma once

#include "engine/base/Ref.h"

#include <GL/glew.h>

namespace tess {

class IndexBuffer;
class VertexData;

class Primitive : public Ref {
public:
    // Null when verts is null.
    static Primitive* create(VertexData* verts, IndexBuffer* indices, int type);

    const VertexData* getVertexData() const { return _verts; }
    const IndexBuffer* getIndexData() const { return _indices; }
    int getType() const { return _type; }
    // First vertex, or first index when indexed, and how many.
    void setStart(int start) { _start = start; }
    int getStart() const { return _start; }
    void setCount(int count) { _count = count; }
    int getCount() const { return _count; }

    void draw();

protected:
    Primitive();
    ~Primitive() override;
    [[nodiscard]] bool init(VertexData* verts, IndexBuffer* indices, int type);

    VertexData* _verts = nullptr;   // retained
    IndexBuffer* _indices = nullptr; // retained
    int _start = 0;
    int _count = 0;
    int _type = GL_POINTS;
};

} // namespace tess
