// tess::DrawNode: a node that draws vector shapes.
//
// Shapes (filled polygons with an optional mitred outline, round dots,
// thick segments with round ends, triangles, GL lines and GL points) are
// appended as V2F_C4B_T2F vertices to three growable client-side buffers:
// triangles, points and lines. Each frame the node queues one custom
// command per non-empty buffer, and each command draws its whole buffer
// with a single GL call, whatever the number of shapes. Shapes stay until
// clear(), which empties the buffers without shrinking them.
//
// Round shapes are cut by the "ShaderPositionLengthTextureColor" program: a
// fragment shows only where its interpolated texture coordinate has length
// at most 1. Fills and lines carry (0, 0) and are always solid. Points take
// their size in pixels from the first texture coordinate.
//
// Main (GL) thread only. The node must outlive the render pass of a frame
// in which it was drawn: its commands read its buffers.
//
// Failure: a negative count logs "Assert failed: ..." and draws nothing; a
// shape whose buffer cannot grow is logged and left out; degenerate input
// (fewer than two polygon vertices, zero segments) draws nothing.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/renderer/CustomCommand.h"

#include <GL/glew.h>

#include <cstdint>

namespace tess {

class PointArray;

class DrawNode : public Node {
public:
    // Vertices reserved by init in each buffer.
    static constexpr int kInitialTriangleVertices = 512;
    static constexpr int kInitialPointVertices = 64;
    static constexpr int kInitialLineVertices = 256;
    static constexpr int kDefaultLineWidth = 2;

    // A new autoreleased node, or null when init fails.
    static DrawNode* create();

    ~DrawNode() override;
    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Forgets every shape; the line width goes back to 2.
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) {
        _blendFunc = blendFunc;
        FrameDirty::mark();
    }
    void setLineWidth(int lineWidth) {
        _lineWidth = lineWidth;
        FrameDirty::mark();
    }
    int getLineWidth() const { return _lineWidth; }

    // ---- point buffer ----
    void drawPoint(const Vec2& position, float pointSize, const Color4F& color);
    void drawPoints(const Vec2* positions, unsigned int numberOfPoints, const Color4F& color);
    void drawPoints(const Vec2* positions, unsigned int numberOfPoints, float pointSize,
                    const Color4F& color);

    // ---- line buffer ----
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, const Color4F& color);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                        unsigned int segments, const Color4F& color);
    void drawQuadraticBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                             unsigned int segments, const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                         const Vec2& destination, unsigned int segments, const Color4F& color);
    void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
    void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);

    // ---- triangle buffer ----
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // A band of half-width radius from `from` to `to`, with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A fan fill from the first vertex (right for convex polygons), then,
    // when both the border width and the border alpha are above 0, an
    // outline band of total width 2 x borderWidth centred on the boundary.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                         float scaleX, float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                         const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);

    // Room for `count` more vertices in a buffer: capacity grows by the
    // larger of itself and `count`. False (logged) for a negative count or
    // when memory runs out; the buffer is then unchanged.
    [[nodiscard]] bool ensureCapacity(int count);
    [[nodiscard]] bool ensureCapacityGLPoint(int count);
    [[nodiscard]] bool ensureCapacityGLLine(int count);

    // What the buffers hold, for tests and debug outlines.
    int getTriangleVertexCount() const { return _triangles.count; }
    int getPointVertexCount() const { return _points.count; }
    int getLineVertexCount() const { return _lines.count; }
    int getTriangleCapacity() const { return _triangles.capacity; }
    const V2F_C4B_T2F* getTriangleVertices() const { return _triangles.storage; }
    const V2F_C4B_T2F* getPointVertices() const { return _points.storage; }
    const V2F_C4B_T2F* getLineVertices() const { return _lines.storage; }

protected:
    DrawNode();

private:
    // One client-side vertex buffer with its GL objects.
    struct VertexBuffer {
        GLuint vao = 0;
        GLuint vbo = 0;
        int capacity = 0;
        int count = 0;
        V2F_C4B_T2F* storage = nullptr; // owned (malloc)
        bool dirty = false;
    };

    [[nodiscard]] static bool grow(VertexBuffer& buffer, int count);
    void createGLObjects(VertexBuffer& buffer);
    void drawBuffer(VertexBuffer& buffer, GLProgram* program, GLenum mode, const Mat4& transform);
    // Appends a line (two vertices with texture coordinate (0, 0)); the
    // caller made room.
    void appendLine(const Vec2& from, const Vec2& to, const Color4B& color);

    VertexBuffer _triangles;
    VertexBuffer _points;
    VertexBuffer _lines;

    BlendFunc _blendFunc = {blend_factor::ONE, blend_factor::ONE_MINUS_SRC_ALPHA};

    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;

    int _lineWidth = kDefaultLineWidth;
};

} // namespace tess
