/*
 * Turns shape calls into vertices and draws them in batches. The higher-level shapes reduce to a
 * few writers: outlines and curves go through drawPoly to appendLine, and solid shapes go through
 * drawPolygon. A writer first reserves room, then writes past the current count, and raises the
 * count and sets the dirty flag last, so a shape that fails midway is never drawn. draw() only
 * queues commands; drawBuffer runs later, when the renderer executes them, and uploads a buffer
 * only if it changed since its last upload.
 */
#include "engine/2d/DrawNode.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/ShapePoints.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tess {
namespace {

constexpr const char* kSourceUnit = "engine/2d/DrawNode.cpp";
// Two position floats (8 bytes), four colour bytes and two texture floats (8 bytes) make the 20
// bytes. The attribute pointers and the buffer sizes rely on there being no padding.
constexpr GLsizei kVertexStride = sizeof(V2F_C4B_T2F);
static_assert(sizeof(V2F_C4B_T2F) == 20, "the vertex layout is 20 bytes");
// drawPolygon and drawTriangle write whole triangles through a cast pointer into the vertex array,
// which works only while a triangle is exactly three packed vertices.
static_assert(sizeof(V2F_C4B_T2F_Triangle) == 60, "a triangle is three vertices");

// Texture coordinate of every fill vertex.
const Vec2 v2fzero(0.0f, 0.0f);

void logPendingGLError(const char* operation, int line) {
    // glGetError returns one recorded error and clears it, so what is logged may stem from any GL
    // call since the last query, not just from the named operation.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, kSourceUnit, operation, line);
    }
}

// Rotates by 90 degrees counterclockwise and keeps the length: (1, 0) becomes (0, 1). Applied to
// an edge direction it gives the normal on the left of the edge.
Vec2 perp(const Vec2& v) {
    return Vec2(-v.y, v.x);
}

Vec2 normalized(Vec2 v) {
    v.normalize();
    return v;
}

float dot(const Vec2& a, const Vec2& b) {
    return a.x * b.x + a.y * b.y;
}

Tex2F tex(const Vec2& v) {
    return Tex2F(v.x, v.y);
}

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& texCoord) {
    return V2F_C4B_T2F{position, color, tex(texCoord)};
}

// The vertex buffer must be bound to GL_ARRAY_BUFFER before this call: glVertexAttribPointer
// records the buffer bound at that moment, and the last argument is then an offset into it.
// GL_TRUE for the colour maps bytes 0 to 255 onto 0.0 to 1.0.
void describeAttributes() {
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, texCoords)));
}

} // namespace

DrawNode::DrawNode() = default;

// Also runs after a failed init: free accepts null, and GL names that are still 0 are skipped. A
// GL context must be current if any objects were created.
DrawNode::~DrawNode() {
    std::free(_triangles.storage);
    std::free(_lines.storage);
    std::free(_points.storage);
    _triangles.storage = _lines.storage = _points.storage = nullptr;

    for (VertexBuffer* buffer : {&_triangles, &_lines, &_points}) {
        if (buffer->vbo != 0) {
            glDeleteBuffers(1, &buffer->vbo);
            buffer->vbo = 0;
        }
    }
    if (Configuration::getInstance()->supportsShareableVAO()) {
        GL::bindVAO(0);
        for (VertexBuffer* buffer : {&_triangles, &_lines, &_points}) {
            if (buffer->vao != 0) {
                glDeleteVertexArrays(1, &buffer->vao);
                buffer->vao = 0;
            }
        }
    }
}

DrawNode* DrawNode::create() {
    auto* node = new (std::nothrow) DrawNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    // Reached with a null node or one whose init failed; delete accepts both.
    delete node;
    return nullptr;
}

bool DrawNode::init() {
    // With these factors the result is source + destination x (1 - source alpha), which suits
    // colours already multiplied by their alpha. The shape methods store colours as given and do
    // no multiplying.
    _blendFunc = {blend_factor::ONE, blend_factor::ONE_MINUS_SRC_ALPHA};
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

    // Memory comes before the GL objects, because createGLObjects sizes each GL buffer by the
    // capacity reached here. From capacity 0, grow yields exactly the requested number of
    // vertices.
    if (!ensureCapacity(kInitialTriangleVertices) || !ensureCapacityGLPoint(kInitialPointVertices) ||
        !ensureCapacityGLLine(kInitialLineVertices)) {
        return false;
    }

    createGLObjects(_triangles);
    createGLObjects(_lines);
    createGLObjects(_points);
    if (Configuration::getInstance()->supportsShareableVAO()) {
        GL::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    logPendingGLError("init", __LINE__);

    _triangles.dirty = _points.dirty = _lines.dirty = true;
    return true;
}

// Leaves its vertex array and buffer bound; init unbinds them once all three are made.
void DrawNode::createGLObjects(VertexBuffer& buffer) {
    const bool useVAO = Configuration::getInstance()->supportsShareableVAO();
    if (useVAO) {
        glGenVertexArrays(1, &buffer.vao);
        GL::bindVAO(buffer.vao);
    }
    glGenBuffers(1, &buffer.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.capacity) * kVertexStride, buffer.storage,
                 GL_STREAM_DRAW);
    // The vertex array remembers the enabled attributes and their pointers, so drawBuffer only has
    // to bind it. Without vertex array support this setup is repeated at each draw instead.
    if (useVAO) {
        glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_POSITION);
        glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_COLOR);
        glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_TEX_COORD);
        describeAttributes();
    }
}

// ---- buffers ----

bool DrawNode::grow(VertexBuffer& buffer, int count) {
    if (count < 0) {
        assertFailed("capacity must be >= 0");
        return false;
    }
    // Measured from the vertices in use, not from the capacity: with 500 of 512 used, a request
    // for 12 fits and one for 13 grows the buffer.
    if (buffer.capacity >= buffer.count + count) {
        return true;
    }
    // Growing by at least the current capacity keeps repeated appends cheap, and growing by at
    // least count makes one step enough. With capacity 512, a request for 18 gives 1024, and one
    // for 2000 gives 2512. The sum is 64-bit so that it cannot overflow before the limit is
    // tested.
    const int64_t wanted = static_cast<int64_t>(buffer.capacity) + std::max(buffer.capacity, count);
    // Keeps the size in bytes within 32 bits: at 20 bytes a vertex, at most 107374182 vertices.
    if (wanted > INT32_MAX / kVertexStride) {
        log("DrawNode: a buffer of %lld vertices is too large; the shape is left out",
            static_cast<long long>(wanted));
        return false;
    }
    // realloc may move the block, so a pointer into storage taken before this call is invalid
    // afterwards; the writers compute theirs after reserving. On failure the old block stays
    // valid, and since storage is assigned only on success, it is not lost.
    void* grown = std::realloc(buffer.storage, static_cast<size_t>(wanted) * kVertexStride);
    if (grown == nullptr) {
        log("DrawNode: out of memory for %lld vertices; the shape is left out", static_cast<long long>(wanted));
        return false;
    }
    buffer.storage = static_cast<V2F_C4B_T2F*>(grown);
    buffer.capacity = static_cast<int>(wanted);
    return true;
}

bool DrawNode::ensureCapacity(int count) {
    return grow(_triangles, count);
}

bool DrawNode::ensureCapacityGLPoint(int count) {
    return grow(_points, count);
}

bool DrawNode::ensureCapacityGLLine(int count) {
    return grow(_lines, count);
}

void DrawNode::clear() {
    FrameDirty::mark();
    // Only the counts drop, so the next shapes overwrite the storage from its start. The blend
    // function is left as it was.
    _triangles.count = _points.count = _lines.count = 0;
    _triangles.dirty = _points.dirty = _lines.dirty = true;
    _lineWidth = kDefaultLineWidth;
}

// ---- drawing ----

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    struct Queued {
        VertexBuffer& buffer;
        CustomCommand& command;
        GLenum mode;
        const char* program; // null: the node's own program
    };
    const Queued queued[] = {
        {_triangles, _customCommand, GL_TRIANGLES, nullptr},
        {_points, _customCommandGLPoint, GL_POINTS, GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE},
        {_lines, _customCommandGLLine, GL_LINES, GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR},
    };
    for (const Queued& entry : queued) {
        if (entry.buffer.count == 0) {
            continue;
        }
        // The lambda outlives this loop and the local array, so it captures plain copies and a
        // pointer to the member buffer, never the entry itself.
        VertexBuffer* buffer = &entry.buffer;
        const GLenum mode = entry.mode;
        const char* programName = entry.program;
        entry.command.init(_globalZOrder, transform, flags);
        // Runs when the renderer executes the command. The transform is the one from this call,
        // but the vertices, count, blend function and line width are read at execution, so changes
        // made in between show up in the same frame.
        entry.command.func = [this, buffer, mode, programName, transform] {
            GLProgram* program = programName ? GLProgramCache::getInstance()->getGLProgram(programName)
                                             : getGLProgram();
            drawBuffer(*buffer, program, mode, transform);
        };
        // The renderer receives the address of a member command, so the node must not be destroyed
        // while it is queued.
        renderer->addCommand(&entry.command);
    }
}

void DrawNode::drawBuffer(VertexBuffer& buffer, GLProgram* program, GLenum mode, const Mat4& transform) {
    // The count is tested again because clear() may have run after draw() queued the command.
    if (program == nullptr || buffer.count == 0) {
        return;
    }
    // Uniforms are set on the program in use, so use() has to come first.
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    const bool useVAO = Configuration::getInstance()->supportsShareableVAO();
    // Uploads the whole capacity, not just the used part. glBufferData also reallocates the GL
    // buffer, so a client buffer that has grown needs no separate resize.
    if (buffer.dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.capacity) * kVertexStride,
                     buffer.storage, GL_STREAM_DRAW);
        buffer.dirty = false;
    }
    if (useVAO) {
        GL::bindVAO(buffer.vao);
    } else {
        GL::enableVertexAttribs(GL::ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
        describeAttributes();
    }
    // Line width is GL state for the whole buffer: one setting applies to every line of the node,
    // including those added before setLineWidth was called.
    if (mode == GL_LINES) {
        glLineWidth(static_cast<GLfloat>(_lineWidth));
    }
    glDrawArrays(mode, 0, buffer.count);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (useVAO) {
        GL::bindVAO(0);
    }
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(buffer.count);
    }
    logPendingGLError("drawBuffer", __LINE__);
}

// ---- points ----

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color) {
    FrameDirty::mark();
    drawPoints(&position, 1, pointSize, color);
}

void DrawNode::drawPoints(const Vec2* positions, unsigned int numberOfPoints, const Color4F& color) {
    FrameDirty::mark();
    drawPoints(positions, numberOfPoints, 1.0f, color);
}

void DrawNode::drawPoints(const Vec2* positions, unsigned int numberOfPoints, float pointSize,
                          const Color4F& color) {
    FrameDirty::mark();
    // The unsigned count is checked against INT32_MAX before the cast, which could otherwise turn
    // it negative.
    if (numberOfPoints == 0 || positions == nullptr || numberOfPoints > INT32_MAX ||
        !ensureCapacityGLPoint(static_cast<int>(numberOfPoints))) {
        return;
    }
    const Color4B color4B(color);
    // Taken only after the capacity check, which may have moved the storage.
    V2F_C4B_T2F* out = _points.storage + _points.count;
    for (unsigned int i = 0; i < numberOfPoints; ++i) {
        // The point program reads its size from the first texture coordinate, so points of
        // different sizes can share one draw call.
        out[i] = V2F_C4B_T2F{positions[i], color4B, Tex2F(pointSize, 0)};
    }
    _points.count += static_cast<int>(numberOfPoints);
    _points.dirty = true;
}

// ---- lines ----

void DrawNode::appendLine(const Vec2& from, const Vec2& to, const Color4B& color) {
    V2F_C4B_T2F* out = _lines.storage + _lines.count;
    out[0] = vertex(from, color, v2fzero);
    out[1] = vertex(to, color, v2fzero);
    _lines.count += 2;
    _lines.dirty = true;
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    FrameDirty::mark();
    if (!ensureCapacityGLLine(2)) {
        return;
    }
    appendLine(origin, destination, Color4B(color));
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    FrameDirty::mark();
    // The corners go round the rectangle, as drawPoly needs: (0, 0) and (10, 5) give (0, 0), (10,
    // 0), (10, 5), (0, 5). Listing them row by row would draw the diagonals.
    drawRect(origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y), color);
}

void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color) {
    FrameDirty::mark();
    const Vec2 corners[4] = {p1, p2, p3, p4};
    drawPoly(corners, 4, true, color);
}

void DrawNode::drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon,
                        const Color4F& color) {
    FrameDirty::mark();
    // Halving the limit keeps 2 * lines within an int.
    if (points == nullptr || numberOfPoints == 0 || numberOfPoints > INT32_MAX / 2) {
        return;
    }
    // Four points make 4 lines (8 vertices) when closed and 3 lines (6 vertices) when open. A
    // single point makes no line when open, and one of zero length when closed.
    const int lines = static_cast<int>(closePolygon ? numberOfPoints : numberOfPoints - 1);
    if (!ensureCapacityGLLine(2 * lines)) {
        return;
    }
    const Color4B color4B(color);
    // Written as i + 1 < n rather than i < n - 1, so the unsigned arithmetic cannot wrap.
    for (unsigned int i = 0; i + 1 < numberOfPoints; ++i) {
        appendLine(points[i], points[i + 1], color4B);
    }
    if (closePolygon) {
        appendLine(points[numberOfPoints - 1], points[0], color4B);
    }
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
    FrameDirty::mark();
    std::vector<Vec2> points = shape_points::circle(center, radius, angle, segments, scaleX, scaleY);
    if (points.empty()) {
        return;
    }
    if (drawLineToCenter) {
        points.push_back(center); // reserved by the helper
    }
    // Closing joins the last point to the first. With the centre appended, that adds one line from
    // the rim to the centre and one back to the first rim point.
    drawPoly(points.data(), static_cast<unsigned int>(points.size()), true, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color) {
    FrameDirty::mark();
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                              unsigned int segments, const Color4F& color) {
    FrameDirty::mark();
    const std::vector<Vec2> points = shape_points::quadBezier(origin, control, destination, segments);
    // An empty point list needs no check here, as drawPoly returns on a count of zero.
    drawPoly(points.data(), static_cast<unsigned int>(points.size()), false, color);
}

void DrawNode::drawQuadraticBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                                   unsigned int segments, const Color4F& color) {
    FrameDirty::mark();
    drawQuadBezier(origin, control, destination, segments, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                               const Vec2& destination, unsigned int segments, const Color4F& color) {
    FrameDirty::mark();
    const std::vector<Vec2> points = shape_points::cubicBezier(origin, control1, control2, destination, segments);
    drawPoly(points.data(), static_cast<unsigned int>(points.size()), false, color);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments,
                                  const Color4F& color) {
    FrameDirty::mark();
    const std::vector<Vec2> points = shape_points::cardinalSpline(config, tension, segments);
    drawPoly(points.data(), static_cast<unsigned int>(points.size()), false, color);
}

void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color) {
    FrameDirty::mark();
    // A Catmull-Rom spline is a cardinal spline with tension 0.5.
    drawCardinalSpline(points, 0.5f, segments, color);
}

// ---- triangles ----

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    FrameDirty::mark();
    if (!ensureCapacity(6)) {
        return;
    }
    const Color4B c(color);
    // The dot is a square of side 2 x radius whose texture coordinates run from -1 to 1, so their
    // length equals the distance from the centre in radii. The middle of a side has length 1 and
    // is kept; a corner has about 1.41 and is cut away, which leaves a disc.
    const V2F_C4B_T2F a = vertex(Vec2(position.x - radius, position.y - radius), c, Vec2(-1, -1));
    const V2F_C4B_T2F b = vertex(Vec2(position.x - radius, position.y + radius), c, Vec2(-1, 1));
    const V2F_C4B_T2F cc = vertex(Vec2(position.x + radius, position.y + radius), c, Vec2(1, 1));
    const V2F_C4B_T2F d = vertex(Vec2(position.x + radius, position.y - radius), c, Vec2(1, -1));
    V2F_C4B_T2F* out = _triangles.storage + _triangles.count;
    // Two triangles that share the diagonal from a to cc.
    const V2F_C4B_T2F dot[6] = {a, b, cc, a, cc, d};
    std::memcpy(out, dot, sizeof(dot));
    _triangles.count += 6;
    _triangles.dirty = true;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    FrameDirty::mark();
    if (!ensureCapacity(18)) {
        return;
    }
    const Color4B c(color);
    const Vec2& a = from;
    const Vec2& b = to;
    // n is the unit normal of the segment and t points back from b towards a. For (0, 0) to (10,
    // 0) with radius 2, n is (0, 1) and t is (-1, 0), so nw is (0, 2) and tw is (-2, 0).
    const Vec2 n = normalized(perp(b - a));
    const Vec2 t = perp(n);
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    // v0 to v3 form the cap square at b, v4 to v7 the one at a. In the example above, v0 and v1
    // are (12, -2) and (12, 2), v2 and v3 are (10, -2) and (10, 2), v4 and v5 are (0, -2) and (0,
    // 2), v6 and v7 are (-2, -2) and (-2, 2).
    const Vec2 v0 = b - (nw + tw);
    const Vec2 v1 = b + (nw - tw);
    const Vec2 v2 = b - nw;
    const Vec2 v3 = b + nw;
    const Vec2 v4 = a - nw;
    const Vec2 v5 = a + nw;
    const Vec2 v6 = a - (nw - tw);
    const Vec2 v7 = a + (nw + tw);

    // Two triangles each for the cap at b, the body and the cap at a. Across the body the
    // coordinate runs from -n to n, with length at most 1, so it is solid. The outer cap corners
    // combine n and t to a length of about 1.41 and are cut, which rounds the ends.
    const V2F_C4B_T2F segment[18] = {
        vertex(v0, c, -(n + t)), vertex(v1, c, n - t), vertex(v2, c, -n),
        vertex(v3, c, n),        vertex(v1, c, n - t), vertex(v2, c, -n),
        vertex(v3, c, n),        vertex(v4, c, -n),    vertex(v2, c, -n),
        vertex(v3, c, n),        vertex(v4, c, -n),    vertex(v5, c, n),
        vertex(v6, c, t - n),    vertex(v4, c, -n),    vertex(v5, c, n),
        vertex(v6, c, t - n),    vertex(v7, c, n + t), vertex(v5, c, n),
    };
    std::memcpy(_triangles.storage + _triangles.count, segment, sizeof(segment));
    _triangles.count += 18;
    _triangles.dirty = true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    FrameDirty::mark();
    TESS_CHECK(count >= 0, "invalid count value");
    // Dividing by 10 leaves room for the largest vertex count computed below, 9 * count - 6.
    if (verts == nullptr || count < 2 || count > INT32_MAX / 10) {
        return;
    }
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fan takes count - 2 triangles and the outline two per edge. A square needs 2, or 2 + 8 =
    // 10 with an outline, which is 30 vertices. Both loops below must write exactly this many.
    const int triangleCount = outline ? 3 * count - 2 : count - 2;
    if (!ensureCapacity(triangleCount * 3)) {
        return;
    }

    const Color4B fill(fillColor);
    // The count is raised only at the end, so vertices written before an early return are
    // overwritten by the next shape.
    auto* cursor = reinterpret_cast<V2F_C4B_T2F_Triangle*>(_triangles.storage + _triangles.count);
    for (int i = 0; i < count - 2; ++i) {
        *cursor++ = V2F_C4B_T2F_Triangle{vertex(verts[0], fill, v2fzero), vertex(verts[i + 1], fill, v2fzero),
                                         vertex(verts[i + 2], fill, v2fzero)};
    }

    if (outline) {
        struct ExtrudeVertex {
            Vec2 offset;
            Vec2 normal;
        };
        std::unique_ptr<ExtrudeVertex[]> extrude(new (std::nothrow) ExtrudeVertex[count]());
        if (!extrude) {
            return; // nothing of the shape is counted
        }
        for (int i = 0; i < count; ++i) {
            // Adding count before the modulo keeps the index from going negative: vertex 0 of 4
            // gets (0 - 1 + 4) % 4 = 3 as its predecessor.
            const Vec2 v0 = verts[(i - 1 + count) % count];
            const Vec2 v1 = verts[i];
            const Vec2 v2 = verts[(i + 1) % count];
            const Vec2 n1 = normalized(perp(v1 - v0));
            const Vec2 n2 = normalized(perp(v2 - v1));
            // (n1 + n2) / (1 + n1.n2) is the mitre vector: it reaches distance 1 along both edge
            // normals, so neighbouring bands meet at the corner. On a straight run the dot product
            // is 1 and the offset is n itself; at a right angle it is 0 and the offset is n1 + n2,
            // about 1.41 long. Sharper turns give longer offsets.
            const float reciprocal = static_cast<float>(1.0 / (static_cast<double>(dot(n1, n2)) + 1.0));
            extrude[i] = ExtrudeVertex{(n1 + n2) * reciprocal, n2};
        }
        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 v0 = verts[i];
            const Vec2 v1 = verts[j];
            const Vec2 n0 = extrude[i].normal;
            const Vec2 offset0 = extrude[i].offset;
            const Vec2 offset1 = extrude[j].offset;
            // "Inner" and "outer" are relative to the normal. With counterclockwise vertices the
            // normal points into the polygon, so inner0 lies outside it. The band extends equally
            // to both sides, so either winding covers the same area.
            const Vec2 inner0 = v0 - offset0 * borderWidth;
            const Vec2 inner1 = v1 - offset1 * borderWidth;
            const Vec2 outer0 = v0 + offset0 * borderWidth;
            const Vec2 outer1 = v1 + offset1 * borderWidth;
            *cursor++ = V2F_C4B_T2F_Triangle{vertex(inner0, border, -n0), vertex(inner1, border, -n0),
                                             vertex(outer1, border, n0)};
            *cursor++ = V2F_C4B_T2F_Triangle{vertex(inner0, border, -n0), vertex(outer0, border, n0),
                                             vertex(outer1, border, n0)};
        }
    }
    _triangles.count += triangleCount * 3;
    _triangles.dirty = true;
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color) {
    FrameDirty::mark();
    // Rejects counts that the cast to int below could not represent.
    if (numberOfPoints > INT32_MAX) {
        return;
    }
    // Zero border width and alpha switch the outline off, so only the fan is written.
    drawPolygon(points, static_cast<int>(numberOfPoints), color, 0.0f, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    FrameDirty::mark();
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(corners, 4, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               float scaleX, float scaleY, const Color4F& color) {
    FrameDirty::mark();
    if (segments < 2) {
        return;
    }
    const std::vector<Vec2> points = shape_points::circle(center, radius, angle, segments, scaleX, scaleY);
    if (points.empty()) {
        return;
    }
    // 32 segments pass 32 rim points, giving 30 triangles or 90 vertices.
    drawSolidPoly(points.data(), segments, color); // without the repeated first point
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
    FrameDirty::mark();
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    FrameDirty::mark();
    if (!ensureCapacity(3)) {
        return;
    }
    const Color4B c(color);
    // Computed after ensureCapacity, since growing may move the storage.
    auto* out = reinterpret_cast<V2F_C4B_T2F_Triangle*>(_triangles.storage + _triangles.count);
    *out = V2F_C4B_T2F_Triangle{vertex(p1, c, v2fzero), vertex(p2, c, v2fzero), vertex(p3, c, v2fzero)};
    _triangles.count += 3;
    _triangles.dirty = true;
}

} // namespace tess
