// tess::NavMeshDebugDraw: the engine's side of Recast's debug-draw
// interface. Recast's helpers describe what to draw as primitives opened
// with begin, fed with vertex and closed with end; the drawer records them
// into one vertex list and, at render time, uploads the list into one GL
// buffer and issues one draw call per primitive through a custom command.
//
// Vertices are in world space, drawn with the visiting camera's
// view-projection. Vertex indices are 32 bits, so a frame may record any
// number of vertices. The GL program and buffer are taken at the first
// draw, so a drawer (and the mesh that embeds it) can live without a GL
// context until something is drawn. Textured vertices are dropped.
//
// Main thread only (the thread of the GL context).
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/RenderState.h"

#include <recastnavigation/DebugDraw.h>

#include <cstdint>
#include <vector>

namespace tess {

class GLProgram;
class Renderer;

class NavMeshDebugDraw : public duDebugDraw {
public:
    // One recorded vertex, also the layout of the GL buffer (32 bytes).
    struct V3F_C4F {
        Vec3 position;
        float gap = 0.0f; // between position and colour, never read
        Vec4 color;
    };
    static_assert(sizeof(V3F_C4F) == 32, "a recorded vertex is 32 bytes");

    struct Primitive {
        uint32_t glType = 0;
        bool writeDepth = true;
        uint32_t firstVertex = 0;
        uint32_t endVertex = 0; // one past the last vertex
        float lineSize = 1.0f;  // the line width of line primitives
    };

    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;
    NavMeshDebugDraw(const NavMeshDebugDraw&) = delete;
    NavMeshDebugDraw& operator=(const NavMeshDebugDraw&) = delete;

    // Depth writing for primitives opened from now on.
    void depthMask(bool state) override;
    void texture(bool state) override;
    // Ignored while a primitive is open.
    void begin(duDebugDrawPrimitives kind, float size = 1.0f) override;
    // Recorded only between begin and end.
    void vertex(const float* pos, unsigned int color) override;
    void vertex(float x, float y, float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(float x, float y, float z, unsigned int color, float u, float v) override;
    void end() override;

    // r in bits 0-7 ... a in bits 24-31, each times 1/255.
    static Vec4 getColor(unsigned int color);
    // Points, lines and triangles; quads and anything else as points.
    static uint32_t getPrimitiveType(duDebugDrawPrimitives kind);

    // Forgets every recorded vertex and primitive.
    void clear();
    // Queues this frame's drawing.
    void draw(Renderer* renderer);
    // The command's body, run by the renderer.
    void drawImplement(const Mat4& transform, uint32_t flags);

    const std::vector<V3F_C4F>& getVertices() const { return _vertices; }
    const std::vector<Primitive>& getPrimitives() const { return _primitives; }
    bool isPrimitiveOpen() const { return _primitiveOpen; }
    bool isDepthWriteEnabled() const { return _depthWrite; }
    const CustomCommand& getCommand() const { return _command; }

private:
    std::vector<V3F_C4F> _vertices;
    std::vector<Primitive> _primitives;
    Primitive _openPrimitive;
    bool _primitiveOpen = false;
    GLProgram* _program = nullptr; // not retained; taken at the first draw
    CustomCommand _command;
    RefPtr<RenderState::StateBlock> _stateBlock;
    bool _depthWrite = true;
    uint32_t _vertexBuffer = 0; // generated at the first draw
    bool _bufferDirty = true;
};

} // namespace tess
