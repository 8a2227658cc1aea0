/*
 * Draws simple shapes at once by turning each request into a list of vertices and sending it to
 * GL. The shape functions end in draw(), which rejects unusable vertex lists, has prepare() set up
 * the shared program and its uniforms, and then lets drawVertices() submit the array and update
 * the renderer's statistics. Program, uniform locations, colour and point size are file-level
 * state, so a setter affects the draws that follow it. Curves and circles get their points from
 * shape_points, while solid polygons and rectangles take their colour as an argument.
 */
#include "engine/2d/DrawingPrimitives.h"

#include "engine/2d/ShapePoints.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tess {
namespace DrawPrimitives {
namespace {

constexpr const char* kSourceUnit = "engine/2d/DrawingPrimitives.cpp";
// Vertices go to GL as tightly packed float pairs.
static_assert(sizeof(Vec2) == 2 * sizeof(GLfloat), "Vec2 is two packed floats");

// Set only after the program and both uniform locations have been fetched. While no program can be
// had it stays false, so the next draw tries the cache again.
bool s_initialized = false;
GLProgram* s_shader = nullptr; // retained
GLint s_colorLocation = -1;
GLint s_pointSizeLocation = -1;
Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);
// Already in pixels: setPointSize() applies the scale factor before storing.
float s_pointSize = 1.0f;

// glGetError() hands back a recorded error and clears it, so what is logged may stem from an
// earlier GL call than the named operation.
void logPendingGLError(const char* operation, int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, kSourceUnit, operation, line);
    }
}

void lazyInit() {
    if (s_initialized) {
        return;
    }
    s_shader = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (s_shader == nullptr) {
        return;
    }
    // Balanced by the release in free(); the static pointer stays usable even if the cache lets go
    // of the program.
    s_shader->retain();
    s_colorLocation = s_shader->getUniformLocation("u_color");
    logPendingGLError("lazyInit", __LINE__);
    s_pointSizeLocation = s_shader->getUniformLocation("u_pointSize");
    logPendingGLError("lazyInit", __LINE__);
    s_initialized = true;
}

// Makes the program current with the matrix stacks, the colour and, for
// points, the point size; false when no program can be had.
bool prepare(const Color4F& color, bool withPointSize) {
    lazyInit();
    if (s_shader == nullptr) {
        return false;
    }
    // Must come before the uniforms, since GL sets uniform values on the program in use.
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    s_shader->setUniformLocationWith4f(s_colorLocation, color.r, color.g, color.b, color.a);
    if (withPointSize) {
        s_shader->setUniformLocationWith1f(s_pointSizeLocation, s_pointSize);
    }
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION);
    return true;
}

void drawVertices(GLenum mode, const Vec2* vertices, unsigned int count) {
    // Client-side arrays need no buffer object bound.
    GL::bindVAO(0);
    // With a buffer bound, GL would read the vertex pointer below as a byte offset into that
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means the pairs follow one another without gaps. GL reads the memory during
    // glDrawArrays, so the caller's array, often a local one, need only live until this function
    // returns.
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
}

// Common gate of the shape functions. An empty point vector arrives with count 0 and stops here,
// before any GL state changes; the upper limit keeps the count within the signed GLsizei that
// glDrawArrays takes.
void draw(GLenum mode, const Vec2* vertices, unsigned int count, const Color4F& color, bool withPointSize) {
    if (vertices == nullptr || count == 0 || count > INT32_MAX) {
        return;
    }
    if (prepare(color, withPointSize)) {
        drawVertices(mode, vertices, count);
    }
}

} // namespace

void init() {
    lazyInit();
}

// Colour and point size survive; only the program is dropped. Clearing the flag makes the next
// draw fetch the program and its uniform locations again.
void free() {
    if (s_shader) {
        s_shader->release();
        s_shader = nullptr;
    }
    s_initialized = false;
}

void setDrawColor4F(float r, float g, float b, float a) {
    s_color = Color4F(r, g, b, a);
}

void setDrawColor4B(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    s_color = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// The factor is read at the time of the call: size 3 at factor 2 stores 6, and a later change of
// the factor does not alter it.
void setPointSize(float pointSize) {
    s_pointSize = pointSize * Director::getInstance()->getContentScaleFactor();
}

Color4F getDrawColor() {
    return s_color;
}

float getPointSizeInPixels() {
    return s_pointSize;
}

void drawPoint(const Vec2& point) {
    draw(GL_POINTS, &point, 1, s_color, true);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints) {
    draw(GL_POINTS, points, numberOfPoints, s_color, true);
}

void drawLine(const Vec2& origin, const Vec2& destination) {
    const Vec2 vertices[2] = {origin, destination};
    draw(GL_LINES, vertices, 2, s_color, false);
}

// Makes four separate line draws, so the statistics grow by four batches and eight vertices.
void drawRect(Vec2 origin, Vec2 destination) {
    drawLine(Vec2(origin.x, origin.y), Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), Vec2(destination.x, destination.y));
    drawLine(Vec2(destination.x, destination.y), Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), Vec2(origin.x, origin.y));
}

void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
    // The corners run around the outline, as the triangle fan needs: (0,0) and (4,2) give (0,0),
    // (4,0), (4,2), (0,2), which is two triangles sharing the diagonal.
    const Vec2 vertices[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

// A loop adds the segment from the last point back to the first, so the caller need not repeat it:
// three points give three segments closed, two open.
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon) {
    draw(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, numberOfPoints, s_color, false);
}

// All triangles share the first vertex, n points giving n - 2 of them. A convex outline is filled
// exactly; a concave one may be covered beyond its edges.
void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color) {
    draw(GL_TRIANGLE_FAN, poli, numberOfPoints, color, false);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY) {
    std::vector<Vec2> points = shape_points::circle(center, radius, angle, segments, scaleX, scaleY);
    // Leaves before the centre is added; otherwise a circle without points would still submit a
    // strip of one vertex.
    if (points.empty()) {
        return;
    }
    if (drawLineToCenter) {
        points.push_back(center); // reserved by the helper
    }
    draw(GL_LINE_STRIP, points.data(), static_cast<unsigned int>(points.size()), s_color, false);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY) {
    const std::vector<Vec2> points = shape_points::circle(center, radius, angle, segments, scaleX, scaleY);
    // The fan starts at the point of the start angle; the centre is not used.
    draw(GL_TRIANGLE_FAN, points.data(), static_cast<unsigned int>(points.size()), s_color, false);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments) {
    const std::vector<Vec2> points = shape_points::quadBezier(origin, control, destination, segments);
    draw(GL_LINE_STRIP, points.data(), static_cast<unsigned int>(points.size()), s_color, false);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments) {
    const std::vector<Vec2> points = shape_points::cubicBezier(origin, control1, control2, destination, segments);
    draw(GL_LINE_STRIP, points.data(), static_cast<unsigned int>(points.size()), s_color, false);
}

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments) {
    const std::vector<Vec2> points = shape_points::cardinalSpline(config, tension, segments);
    draw(GL_LINE_STRIP, points.data(), static_cast<unsigned int>(points.size()), s_color, false);
}

void drawCatmullRom(PointArray* points, unsigned int segments) {
    drawCardinalSpline(points, 0.5f, segments);
}

} // namespace DrawPrimitives
} // namespace tess
