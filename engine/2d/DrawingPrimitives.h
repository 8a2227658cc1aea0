// tess::DrawPrimitives: points, lines, polygons, circles and curves drawn
// at once with direct GL calls, in one colour, from client-side vertices.
//
// They bypass the render commands: call them from inside a custom
// command's function (or other immediate drawing code), where the GL state
// and the Director's matrix stacks are those of the render pass; the
// current model-view and projection tops place the vertices. They share
// one lazily fetched program ("ShaderPosition_uColor") and a process-wide
// drawing colour and point size, which persist until changed. Each call is
// one draw, counted as one batch in the renderer's statistics.
//
// free() drops the program (the Director's reset calls it); the next call
// fetches it again. Main (GL) thread only; the module state is unguarded.
// Nothing is reported to the caller: degenerate input (no points, zero
// segments, an empty spline) draws nothing.
#pragma once

#include "engine/base/Types.h"
#include "engine/math/Vec2.h"

namespace tess {

class PointArray;

namespace DrawPrimitives {

void init();
void free();

void setDrawColor4F(float r, float g, float b, float a);
// Each byte / 255.
void setDrawColor4B(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
// In points: multiplied by the Director's content scale factor.
void setPointSize(float pointSize);

// What the next drawing call uses (for tests and debug tools).
Color4F getDrawColor();
float getPointSizeInPixels();

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
void drawRect(Vec2 origin, Vec2 destination);
void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon);
// A triangle fan in the given colour (the drawing colour is not used).
void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

} // namespace DrawPrimitives
} // namespace tess
