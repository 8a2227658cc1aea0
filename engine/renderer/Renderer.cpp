/*
 * Gathers draw commands into queues and turns them into as few GL draws as neighbouring materials
 * allow. addCommand files a command in the queue on top of the group stack; render sorts the
 * queues, walks queue 0, enters others through group commands, then empties them all. Triangles
 * and quads are transformed on the CPU into staging arrays and drawn in runs of one material;
 * other commands draw themselves after pending 2D work is flushed. Only one kind of batch is
 * pending at a time, which keeps drawing in queue order. Commands hidden by a later opaque quad
 * may be skipped.
 */
#include "engine/renderer/Renderer.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/math/AffineTransform.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/FrameScissor.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/PrimitiveCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderGLHelpers.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/TrianglesCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tess {

namespace {

constexpr const char* kSourceUnit = "engine/renderer/Renderer";

void checkGLError(const char* operation, int line) {
    render_gl::checkGLError(kSourceUnit, operation, line);
}

// Code here that calls GL directly must record the new value through this block; otherwise a later
// StateBlock bind compares against a stale value and leaves out a call it needs.
RenderState::StateBlock* mirror() {
    return RenderState::StateBlock::_defaultState;
}

bool useVAO() {
    return render_gl::vertexArrayObjectsInUse();
}

bool compareRenderCommand(RenderCommand* a, RenderCommand* b) {
    return a->getGlobalOrder() < b->getGlobalOrder();
}

// Larger depth first, so that blended surfaces are laid over those already drawn behind them.
bool compare3DCommand(RenderCommand* a, RenderCommand* b) {
    return a->getDepth() > b->getDepth();
}

} // namespace

// RenderQueue

RenderQueue::RenderQueue() = default;

// Global order decides first: a 3D command with a non-zero order goes to the negative or positive
// group and is sorted there by order, not by depth. Only commands of order zero are split into
// opaque 3D, transparent 3D and 2D. The queue keeps the bare pointer without retaining it, so the
// command has to stay alive until the queue is cleared at the end of render().
void RenderQueue::push_back(RenderCommand* command) {
    const float z = command->getGlobalOrder();
    if (z < 0) {
        _commands[GLOBAL_ORDER_NEGATIVE].push_back(command);
    } else if (z > 0) {
        _commands[GLOBAL_ORDER_POSITIVE].push_back(command);
    } else if (command->is3D()) {
        _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    } else {
        _commands[GLOBAL_ORDER_ZERO].push_back(command);
    }
}

ssize_t RenderQueue::size() const {
    ssize_t total = 0;
    for (const auto& group : _commands) {
        total += static_cast<ssize_t>(group.size());
    }
    return total;
}

// The opaque 3D and zero-order groups are left alone and keep the order in which their commands
// were added; for 2D drawing that order is what decides which command ends up on top.
void RenderQueue::sort() {
    std::sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(), compare3DCommand);
    std::sort(_commands[GLOBAL_ORDER_NEGATIVE].begin(), _commands[GLOBAL_ORDER_NEGATIVE].end(),
              compareRenderCommand);
    std::sort(_commands[GLOBAL_ORDER_POSITIVE].begin(), _commands[GLOBAL_ORDER_POSITIVE].end(),
              compareRenderCommand);
}

// Treats the groups as one list laid end to end. With group sizes 2, 0 and 3, index 3 becomes 1
// after the first group, stays 1 past the empty one and picks the second command of the third.
RenderCommand* RenderQueue::operator[](ssize_t index) const {
    TESS_CHECK(index >= 0, "invalid index", nullptr);
    for (const auto& group : _commands) {
        const auto count = static_cast<ssize_t>(group.size());
        if (index < count) {
            return group[static_cast<size_t>(index)];
        }
        index -= count;
    }
    assertFailed("invalid index");
    return nullptr;
}

void RenderQueue::clear() {
    for (auto& group : _commands) {
        group.clear();
    }
}

// Assigning a fresh vector gives the old storage back, which clear() does not do: clear() keeps
// the capacity for the next frame.
void RenderQueue::realloc(size_t reserveSize) {
    for (auto& group : _commands) {
        group = std::vector<RenderCommand*>();
        group.reserve(reserveSize);
    }
}

// Asks GL itself and not the mirror block. The values are kept in the queue object, one set per
// queue, so a nested visit of another queue does not overwrite them.
void RenderQueue::saveRenderState() {
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
    checkGLError("saveRenderState", __LINE__);
}

void RenderQueue::restoreRenderState() {
    if (_isCullEnabled) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (_isDepthEnabled) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(_isDepthWrite);
    // The calls above bypassed StateBlock, so the mirror is told the same three values.
    if (RenderState::StateBlock* block = mirror()) {
        block->setCullFace(_isCullEnabled);
        block->setDepthTest(_isDepthEnabled);
        block->setDepthWrite(_isDepthWrite != GL_FALSE);
    }
    checkGLError("restoreRenderState", __LINE__);
}

// Renderer

Renderer::Renderer()
    : _verts(new V3F_C4B_T2F[VBO_SIZE]()),
      _indices(new GLushort[INDEX_VBO_SIZE]()),
      _quadVerts(new V3F_C4B_T2F[VBO_SIZE]()),
      _quadIndices(new GLushort[INDEX_VBO_SIZE]()) {
    _groupCommandManager = new GroupCommandManager(this);
    // The bottom entry of the stack is the default queue, and popGroup refuses to remove it, so
    // addCommand(command) always finds a top. The queue itself is created on the next line.
    _commandGroupStack.push(DEFAULT_RENDER_QUEUE);
    _renderGroups.emplace_back();
    _batchedTriangles.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _clearColor = Color4F::BLACK;
}

Renderer::~Renderer() {
    _renderGroups.clear();
    // release() gives up only this object's reference; the manager is detached first in case it
    // lives on through another one.
    _groupCommandManager->detachRenderer();
    _groupCommandManager->release();
    // Without initGLView no buffer or vertex array names were generated, so there is nothing to
    // delete.
    if (!_glViewAssigned) {
        return;
    }
    glDeleteBuffers(2, _buffersVBO);
    glDeleteBuffers(2, _quadbuffersVBO);
    if (useVAO()) {
        glDeleteVertexArrays(1, &_buffersVAO);
        glDeleteVertexArrays(1, &_quadVAO);
        GL::bindVAO(0);
    }
}

// Needs a current GL context. The quad indices are written once, before setupBuffer uploads them,
// because drawBatchedQuads never uploads indices again. Quad i uses vertices 4i to 4i+3: quad 0
// gives 0,1,2,3,2,1 and quad 1 gives 4,5,6,7,6,5, two triangles sharing the edge between the
// second and third vertex. Indices are 16 bits wide, so QUAD_CAPACITY * 4 - 1 must not exceed
// 65535.
void Renderer::initGLView() {
    for (int i = 0; i < QUAD_CAPACITY; ++i) {
        const auto vertex = static_cast<GLushort>(i * 4);
        GLushort* quad = &_quadIndices[static_cast<size_t>(i) * 6];
        quad[0] = vertex;
        quad[1] = static_cast<GLushort>(vertex + 1);
        quad[2] = static_cast<GLushort>(vertex + 2);
        quad[3] = static_cast<GLushort>(vertex + 3);
        quad[4] = static_cast<GLushort>(vertex + 2);
        quad[5] = static_cast<GLushort>(vertex + 1);
    }
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer() {
    if (useVAO()) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
}

// Builds the triangle batch and the quad batch alike: the vertex array remembers the attribute
// layout, the vertex buffer behind it and the index buffer, so drawing later needs no attribute
// setup.
void Renderer::setupVBOAndVAO() {
    struct Batch {
        GLuint* vao;
        GLuint* buffers;
        const V3F_C4B_T2F* vertices;
        const GLushort* indices;
    };
    const Batch batches[] = {
        {&_buffersVAO, _buffersVBO, _verts.get(), _indices.get()},
        {&_quadVAO, _quadbuffersVBO, _quadVerts.get(), _quadIndices.get()},
    };
    for (const Batch& batch : batches) {
        glGenVertexArrays(1, batch.vao);
        GL::bindVAO(*batch.vao);
        glGenBuffers(2, batch.buffers);
        glBindBuffer(GL_ARRAY_BUFFER, batch.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, batch.vertices, GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_POSITION);
        glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_COLOR);
        glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_TEX_COORD);
        // The attribute pointers take the buffer bound to GL_ARRAY_BUFFER at this moment, so this
        // has to follow the bind of buffers[0].
        render_gl::pointV3F_C4B_T2FAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, batch.indices, GL_STATIC_DRAW);
        // The vertex array is unbound before the index buffer. The GL_ELEMENT_ARRAY_BUFFER binding
        // is part of the bound vertex array, so unbinding in the other order would store 0 there.
        GL::bindVAO(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    checkGLError("setupVBOAndVAO", __LINE__);
}

void Renderer::setupVBO() {
    glGenBuffers(2, _buffersVBO);
    glGenBuffers(2, _quadbuffersVBO);
    mapBuffers();
}

void Renderer::mapBuffers() {
    // With no vertex array bound, the index buffer binds below cannot alter the one some other
    // code left bound.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, _verts.get(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, _quadbuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, _quadVerts.get(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _indices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);
    // For quads this is the upload that counts: these indices are final, while the other three
    // arrays are refilled and sent again with each batch.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _quadIndices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    checkGLError("mapBuffers", __LINE__);
}

void Renderer::addCommand(RenderCommand* command) {
    addCommand(command, _commandGroupStack.top());
}

void Renderer::addCommand(RenderCommand* command, int renderQueue) {
    TESS_CHECK(!_isRendering, "Cannot add command while rendering");
    TESS_CHECK(renderQueue >= 0 && renderQueue < getRenderQueueCount(), "Invalid render queue");
    TESS_CHECK(command != nullptr && command->getType() != RenderCommand::Type::UNKNOWN_COMMAND,
               "Invalid Command Type");
    // The clip count is that of the moment the command is added, during scene traversal. It is
    // stamped on the command because coversFrameRect needs it later, while rendering: a clipped
    // quad may not reach all its pixels and so cannot count as a cover.
    command->setInsideClip(_visitClips > 0);
    _renderGroups[static_cast<size_t>(renderQueue)].push_back(command);
}

// Commands added without a queue number go to this queue until the matching popGroup. The ID is
// not examined here; addCommand checks its range when a command arrives.
void Renderer::pushGroup(int renderQueueID) {
    TESS_CHECK(!_isRendering, "Cannot change render queue while rendering");
    _commandGroupStack.push(renderQueueID);
}

void Renderer::popGroup() {
    TESS_CHECK(!_isRendering, "Cannot change render queue while rendering");
    TESS_CHECK(_commandGroupStack.size() > 1, "popGroup without a matching pushGroup");
    _commandGroupStack.pop();
}

// The returned ID is the queue's index in _renderGroups; queues are emptied after a frame but not
// removed, so IDs stay valid.
int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

const RenderQueue* Renderer::getRenderQueue(int renderQueueID) const {
    if (renderQueueID < 0 || renderQueueID >= getRenderQueueCount()) {
        return nullptr;
    }
    return &_renderGroups[static_cast<size_t>(renderQueueID)];
}

// While _isRendering is set, addCommand, pushGroup and popGroup refuse to work, which keeps the
// lists stable during the walk. Queue 0 is the root; another queue is drawn only when a group
// command names it.
void Renderer::render() {
    _isRendering = true;
    if (_glViewAssigned) {
        for (RenderQueue& queue : _renderGroups) {
            queue.sort();
        }
        // Has to follow the sort: the cover is a position in the sorted order, and
        // visitRenderQueue counts in that same order.
        _frameCover = findFrameCover();
        if (_deferredClear) {
            // The cover replaces every pixel the clear would write; the
            // stencil is cleared by each clip for itself.
            if (_frameCover != 0 && !drawsIn3D(_renderGroups[0], true)) {
                _deferredClear = nullptr;
            } else {
                flushDeferredClear();
            }
        }
        _position = 0;
        visitRenderQueue(_renderGroups[0]);
        _frameCover = 0;
    }
    // Without a GL view the block above is skipped, so a clear still waiting is run here.
    flushDeferredClear();
    clean();
    _isRendering = false;
}

// Holds the clear back until render() knows whether a cover makes it needless. The depth note is
// taken now, from the clear depth in force at this moment. A second call before the first has run
// replaces it.
void Renderer::deferClear(std::function<void()> clear) {
    noteDepthCleared();
    _deferredClear = std::move(clear);
}

// Reads the depth value that GL clears to; 1 is the far end of the depth range, so anything lower
// does not count as far.
void Renderer::noteDepthCleared() {
    GLfloat clearDepth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    _depthAtFar = clearDepth >= 1.0f;
}

void Renderer::flushDeferredClear() {
    if (_deferredClear) {
        // The function is moved to a local and the member emptied before the call, so a clear that
        // leads back here finds nothing pending and does not run twice.
        const std::function<void()> clear = std::move(_deferredClear);
        _deferredClear = nullptr;
        const bool atFar = _depthAtFar;
        clear();
        _depthAtFar = atFar; // still taken once, as when it was deferred
    }
}

// Looks for anything that may rely on depth. The two 3D groups answer at once; the other groups
// still have to be searched, since a 3D command with a non-zero global order is filed there. With
// withGroups the queues named by group commands are searched too, which relies on groups never
// nesting in a circle.
bool Renderer::drawsIn3D(const RenderQueue& queue, bool withGroups) const {
    if (queue.getSubQueueSize(RenderQueue::OPAQUE_3D) != 0 || queue.getSubQueueSize(RenderQueue::TRANSPARENT_3D) != 0) {
        return true;
    }
    for (int group = 0; group < RenderQueue::QUEUE_COUNT; ++group) {
        for (const RenderCommand* command : queue.getSubQueue(static_cast<RenderQueue::QUEUE_GROUP>(group))) {
            if (command->is3D() || command->getType() == RenderCommand::Type::MESH_COMMAND) {
                return true;
            }
            if (withGroups && command->getType() == RenderCommand::Type::GROUP_COMMAND) {
                const int queueID = static_cast<const GroupCommand*>(command)->getRenderQueueID();
                if (queueID >= 0 && queueID < getRenderQueueCount() &&
                    drawsIn3D(_renderGroups[static_cast<size_t>(queueID)], true)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Resets the frame: from here on the renderer holds no pointer to a command, and their owners may
// free or reuse them. Material ID 0 makes the first command of the next batch apply its material.
void Renderer::clean() {
    for (RenderQueue& queue : _renderGroups) {
        queue.clear();
    }
    _batchedTriangles.clear();
    _batchQuadCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _numberQuads = 0;
    _lastMaterialID = 0;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::clear() {
    // glClear leaves the depth buffer untouched while depth writing is off, so it is switched on
    // for the clear and off again afterwards, with the mirror told about the final value.
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    noteDepthCleared();
    glDepthMask(GL_FALSE);
    if (RenderState::StateBlock* block = mirror()) {
        block->setDepthWrite(false);
    }
}

// Answers true at most once per noted clear: the first caller uses up the knowledge, since
// whatever it draws may change the depth buffer.
bool Renderer::takeDepthAtFar() {
    const bool atFar = _depthAtFar;
    _depthAtFar = false;
    return atFar;
}

// Beyond the immediate GL calls, the flag set here decides whether setGroupState gives the 2D
// groups depth test and depth writing, and it rules out a frame cover. LEQUAL lets a later command
// at the same depth still draw over an earlier one.
void Renderer::setDepthTest(bool enable) {
    RenderState::StateBlock* block = mirror();
    if (enable) {
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (block) {
            block->setDepthTest(true);
            block->setDepthFunction(RenderState::DEPTH_LEQUAL);
        }
    } else {
        glDisable(GL_DEPTH_TEST);
        if (block) {
            block->setDepthTest(false);
        }
    }
    _isDepthTestFor2D = enable;
    checkGLError("setDepthTest", __LINE__);
}

// Instead of testing a transformed rectangle against the view, it widens the view by the
// rectangle's half extents and tests only the centre point. This may keep something just outside a
// corner.
bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
    Director* director = Director::getInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    const Camera* visiting = Camera::getVisitingCamera();
    // Another camera, or drawing into a render target: no culling.
    if (!scene || !visiting || scene->getDefaultCamera() != visiting) {
        return true;
    }
    Rect visibleRect(director->getVisibleOrigin(), director->getVisibleSize());

    const float hw = size.width * 0.5f;
    const float hh = size.height * 0.5f;
    Vec3 centre(hw, hh, 0.0f);
    transform.transformPoint(&centre);
    const Vec2 projected = visiting->projectGL(centre);

    const float* m = transform.m;
    // Half width of the box around the transformed rectangle; the two sums are its two diagonals.
    // For a 100 x 50 size, hw is 50 and hh is 25: unrotated this gives 50 wide and 25 high, turned
    // by 90 degrees it gives 25 and 50. The widening below adds it on both sides, hence the factor
    // 2.
    const float extentWidth = std::max(std::fabs(hw * m[0] + hh * m[4]), std::fabs(hw * m[0] - hh * m[4]));
    const float extentHeight = std::max(std::fabs(hw * m[1] + hh * m[5]), std::fabs(hw * m[1] - hh * m[5]));
    visibleRect.origin.x -= extentWidth;
    visibleRect.origin.y -= extentHeight;
    visibleRect.size.width += extentWidth * 2;
    visibleRect.size.height += extentHeight * 2;
    return visibleRect.containsPoint(projected);
}

namespace {

// Four points of a quad in design points, through a view-projection; false
// when one lies behind the eye.
bool designCornersOf(const Mat4& toClip, const Vec3 (&points)[4], const Size& win, Vec2 (&corners)[4]) {
    for (int i = 0; i < 4; ++i) {
        Vec4 corner;
        toClip.transformVector(Vec4(points[i].x, points[i].y, points[i].z, 1.0f), &corner);
        // Written as a negated comparison so that a NaN w is refused as well; it also keeps the
        // division below away from zero.
        if (!(corner.w > 1e-6f)) {
            return false;
        }
        // Clip space -1..1 becomes 0..win. In an 800 x 600 window, x/w = 0.5 and y/w = -1 give the
        // point (600, 0).
        corners[i] = Vec2((corner.x / corner.w + 1.0f) * 0.5f * win.width,
                          (corner.y / corner.w + 1.0f) * 0.5f * win.height);
    }
    return true;
}

// Which corner of the bounds (bit 0 right, bit 1 top) each point is; false
// unless the four are its four corners: the quad is then the bounds
// themselves, an upright rectangle.
bool uprightCorners(const Vec2 (&corners)[4], const Rect& bounds, int (&which)[4]) {
    constexpr float kSame = 1.0f / 1024.0f; // design points
    if (!(bounds.size.width > kSame) || !(bounds.size.height > kSame)) {
        return false;
    }
    int seen = 0;
    for (int i = 0; i < 4; ++i) {
        const bool left = std::fabs(corners[i].x - bounds.getMinX()) <= kSame;
        const bool right = std::fabs(corners[i].x - bounds.getMaxX()) <= kSame;
        const bool bottom = std::fabs(corners[i].y - bounds.getMinY()) <= kSame;
        const bool top = std::fabs(corners[i].y - bounds.getMaxY()) <= kSame;
        // Equal flags mean the point lies on neither side, or on both because the rectangle is too
        // thin to tell them apart; in either case it is no clear corner.
        if (left == right || bottom == top) {
            return false;
        }
        which[i] = (right ? 1 : 0) | (top ? 2 : 0);
        // One bit per corner found. Only four different corners make 0xF; two points on the same
        // corner leave a bit unset and the quad is refused.
        seen |= 1 << which[i];
    }
    return seen == 0xF;
}

} // namespace

// Errs towards true: when the box cannot be worked out, or comes out empty in window pixels, the
// node counts as meeting the frame, so a false answer can be used to leave it out.
bool Renderer::meetsFrameRect(const Mat4& transform, const Size& size) const {
    Rect bounds;
    Vec2 corners[4];
    GLView* view = nullptr;
    if (!frameBoxOf(transform, size, bounds, corners, view)) {
        return true;
    }
    // A pixel's margin and more on each side.
    const FrameRect box = view->windowPixelsOf(bounds, 2.0f);
    return box.empty() || !box.intersect(FrameScissor::frameRect()).empty();
}

// Finer than meetsFrameRect for upright rectangles, whose bounds are the shape itself and so can
// be measured for coverage. For a turned or skewed quad the bounds are larger than the shape, so
// only Meets or Outside is told. Unbounded means no statement could be made.
FrameSpan Renderer::frameSpanOf(const Mat4& transform, const Size& size) const {
    Rect bounds;
    Vec2 corners[4];
    GLView* view = nullptr;
    if (!frameBoxOf(transform, size, bounds, corners, view)) {
        return FrameSpan::Unbounded;
    }
    int which[4];
    if (!uprightCorners(corners, bounds, which)) {
        return meetsFrameRect(transform, size) ? FrameSpan::Meets : FrameSpan::Outside;
    }
    return FrameScissor::spanOf(view->windowCoverageOf(bounds));
}

// False means that no bounds can be given, and bounds and corners must then not be used. On
// success both are in design points, the corners in the order bottom left, bottom right, top left,
// top right of the untransformed rectangle.
bool Renderer::frameBoxOf(const Mat4& transform, const Size& size, Rect& bounds, Vec2 (&corners)[4],
                          GLView*& view) const {
    if (!FrameScissor::boundsWindow()) {
        return false;
    }
    const Camera* visiting = Camera::getVisitingCamera();
    Director* director = Director::getInstance();
    view = director != nullptr ? director->getOpenGLView() : nullptr;
    if (visiting == nullptr || view == nullptr) {
        return false;
    }
    const Vec3 points[4] = {Vec3(0.0f, 0.0f, 0.0f), Vec3(size.width, 0.0f, 0.0f), Vec3(0.0f, size.height, 0.0f),
                            Vec3(size.width, size.height, 0.0f)};
    if (!designCornersOf(visiting->getViewProjectionMatrix() * transform, points, director->getWinSize(), corners)) {
        return false; // behind the eye: not told here
    }
    bounds = RectOfCorners(corners);
    // An overflow or NaN in the transform would make the later pixel conversion and comparisons
    // meaningless, so such a box counts as unknown.
    return std::isfinite(bounds.origin.x) && std::isfinite(bounds.origin.y) && std::isfinite(bounds.size.width) &&
           std::isfinite(bounds.size.height);
}

// True only if drawing this command surely overwrites every pixel of the frame rectangle. Earlier
// commands are skipped on the strength of it, so each doubt answers false, the opposite of
// meetsFrameRect.
bool Renderer::coversFrameRect(const TrianglesCommand* command, const Mat4& viewProjection) const {
    if (command->is3D() || command->isInsideClip() || command->getVertexCount() != 4 ||
        command->getIndexCount() != 6 || command->getVertices() == nullptr || command->getIndices() == nullptr) {
        return false;
    }
    const GLProgramState* state = command->getGLProgramState();
    if (state == nullptr || !state->isOpaqueOutput()) {
        return false;
    }
    // The colour written replaces the one under it only when the fragment's
    // own alpha (1 here) decides the blend.
    const BlendFunc blend = command->getBlendType();
    const bool replaces = (blend.src == GL_ONE && blend.dst == GL_ZERO) ||
                          ((blend.src == GL_ONE || blend.src == GL_SRC_ALPHA) && blend.dst == GL_ONE_MINUS_SRC_ALPHA);
    if (!replaces) {
        return false;
    }
    const V3F_C4B_T2F* vertices = command->getVertices();
    Vec3 points[4];
    for (int i = 0; i < 4; ++i) {
        // All four vertices need full alpha; one lower value would be interpolated across the quad
        // and let what lies beneath show through.
        if (vertices[i].colors.a != 255) {
            return false;
        }
        points[i] = vertices[i].vertices;
    }
    Director* director = Director::getInstance();
    GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
    Vec2 corners[4];
    if (view == nullptr ||
        !designCornersOf(viewProjection * command->getModelView(), points, director->getWinSize(), corners)) {
        return false;
    }
    const Rect bounds = RectOfCorners(corners);
    int which[4];
    if (!uprightCorners(corners, bounds, which)) {
        return false;
    }
    // Two triangles that halve the rectangle along one diagonal: three
    // corners each, all four between them, the two shared ones opposite.
    const unsigned short* indices = command->getIndices();
    // Sets of corners touched by each triangle, one bit per corner number from uprightCorners. For
    // points in the order bottom left, bottom right, top left, top right, the indices 0,1,2,3,2,1
    // give first = 0x7 and second = 0xE. Together they make 0xF and share 0x6, bottom right and
    // top left, which is a diagonal.
    int first = 0;
    int second = 0;
    for (int i = 0; i < 6; ++i) {
        if (indices[i] >= 4) {
            return false;
        }
        (i < 3 ? first : second) |= 1 << which[indices[i]];
    }
    const int shared = first & second;
    const auto threeCorners = [](int set) { return set == 0x7 || set == 0xB || set == 0xD || set == 0xE; };
    const bool halves = threeCorners(first) && threeCorners(second) && (first | second) == 0xF &&
                        (shared == 0x9 || shared == 0x6);
    // Only the part of the coverage that is certain counts; pixels the edges merely touch could
    // keep older colour.
    return halves && view->windowCoverageOf(bounds).certain.contains(FrameScissor::frameRect());
}

// Gives the 1-based position in queue 0 of the last command that covers the frame, or 0 for none.
// The last one is taken because it hides the most. Depth testing for 2D rules covers out, as the
// quad could then fail the test, and so does face culling, which could remove the quad altogether.
size_t Renderer::findFrameCover() {
    if (!FrameScissor::boundsWindow() || _isDepthTestFor2D || _renderGroups.empty()) {
        return 0;
    }
    const Camera* visiting = Camera::getVisitingCamera();
    if (visiting == nullptr || glIsEnabled(GL_CULL_FACE)) {
        return 0;
    }
    const RenderQueue& queue = _renderGroups[0];
    // 3D drawing keeps its depth and faces: left as it is.
    if (drawsIn3D(queue, false)) {
        return 0;
    }
    const Mat4& viewProjection = visiting->getViewProjectionMatrix();
    size_t position = 0;
    size_t cover = 0;
    for (int group = 0; group < RenderQueue::QUEUE_COUNT; ++group) {
        for (const RenderCommand* command : queue.getSubQueue(static_cast<RenderQueue::QUEUE_GROUP>(group))) {
            // Commands of all types are counted, group commands as one each, in step with the way
            // visitRenderQueue advances _position.
            ++position;
            if (command->getType() == RenderCommand::Type::TRIANGLES_COMMAND &&
                coversFrameRect(static_cast<const TrianglesCommand*>(command), viewProjection)) {
                cover = position;
            }
        }
    }
    return cover;
}

// With the cover at position 5, commands at 1 to 4 may be skipped, while 5 and later are drawn.
// Only types known to write nothing but colour qualify; a custom command has to declare it through
// drawsColorOnly, and the rest run for their possible side effects.
bool Renderer::isCovered(const RenderCommand* command) const {
    if (_position >= _frameCover || command->is3D() || !FrameScissor::boundsWindow()) {
        return false;
    }
    const RenderCommand::Type type = command->getType();
    return type == RenderCommand::Type::TRIANGLES_COMMAND || type == RenderCommand::Type::QUAD_COMMAND ||
           (type == RenderCommand::Type::CUSTOM_COMMAND && static_cast<const CustomCommand*>(command)->drawsColorOnly);
}

// Also called from processRenderCommand for group commands. Depth and culling state is saved on
// entry and restored on exit, so the queue that contained the group carries on with the values it
// had.
void Renderer::visitRenderQueue(RenderQueue& queue) {
    ++_queueDepth;
    queue.saveRenderState();
    for (int group = 0; group < RenderQueue::QUEUE_COUNT; ++group) {
        const auto queueGroup = static_cast<RenderQueue::QUEUE_GROUP>(group);
        // A group visited below may create queues, never change this one's
        // lists, so indexing stays valid.
        const std::vector<RenderCommand*>& commands = queue.getSubQueue(queueGroup);
        if (commands.empty()) {
            continue;
        }
        setGroupState(queueGroup);
        for (size_t i = 0; i < commands.size(); ++i) {
            // Positions advance only in the root queue. Commands of a nested queue share the
            // position of their group command, so a group ahead of the cover has its hidden
            // content skipped too.
            if (_queueDepth == 1) {
                ++_position;
            }
            if (_frameCover == 0 || !isCovered(commands[i])) {
                processRenderCommand(commands[i]);
            }
        }
        // Pending batches belong to this group's depth and blend state, so they are drawn before
        // the next setGroupState changes it.
        flush();
    }
    queue.restoreRenderState();
    --_queueDepth;
}

// Opaque 3D tests and writes depth without blending. Transparent 3D tests but does not write
// depth, so one transparent surface does not block another. The remaining groups blend, and their
// depth test and writing both follow _isDepthTestFor2D.
void Renderer::setGroupState(RenderQueue::QUEUE_GROUP group) {
    bool depthTest = true;
    bool depthWrite = true;
    bool blend = true;
    switch (group) {
    case RenderQueue::OPAQUE_3D:
        blend = false;
        break;
    case RenderQueue::TRANSPARENT_3D:
        depthWrite = false;
        break;
    default:
        depthTest = _isDepthTestFor2D;
        depthWrite = _isDepthTestFor2D;
        break;
    }
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    if (blend) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    if (RenderState::StateBlock* block = mirror()) {
        block->setDepthTest(depthTest);
        block->setDepthWrite(depthWrite);
        block->setBlend(blend);
    }
}

// The static casts rest on getType() matching the real class. Triangles, quads and meshes manage
// their own batches; the other known types flush first, so that what was queued before them is on
// screen before they draw or change GL state.
void Renderer::processRenderCommand(RenderCommand* command) {
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND:
        processTrianglesCommand(static_cast<TrianglesCommand*>(command));
        break;
    case RenderCommand::Type::QUAD_COMMAND:
        processQuadCommand(static_cast<QuadCommand*>(command));
        break;
    case RenderCommand::Type::MESH_COMMAND:
        processMeshCommand(static_cast<MeshCommand*>(command));
        break;
    case RenderCommand::Type::GROUP_COMMAND: {
        flush();
        const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
        // A group naming a queue that does not exist draws nothing, though the flush has already
        // happened.
        if (queueID >= 0 && queueID < getRenderQueueCount()) {
            visitRenderQueue(_renderGroups[static_cast<size_t>(queueID)]);
        }
        break;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    default:
        log("Unknown commands in renderQueue");
        break;
    }
}

// Mesh and quad batches are finished first, which keeps the drawing order between kinds. The
// pending triangles are drawn early when this command would overflow either staging array; a batch
// that fills an array exactly still fits.
void Renderer::processTrianglesCommand(TrianglesCommand* command) {
    flush3D();
    flushQuads();
    const ssize_t vertexCount = command->getVertexCount();
    const ssize_t indexCount = command->getIndexCount();
    // Negative counts would be read as huge copies; they never fit.
    TESS_CHECK(vertexCount >= 0, "VBO for vertex is not big enough, please break the data down or use customized render command");
    TESS_CHECK(indexCount >= 0, "VBO for index is not big enough, please break the data down or use customized render command");
    if (command->isSkipBatching() || _filledVertex + vertexCount > VBO_SIZE ||
        _filledIndex + indexCount > INDEX_VBO_SIZE) {
        TESS_CHECK(vertexCount < VBO_SIZE,
                   "VBO for vertex is not big enough, please break the data down or use customized render command");
        TESS_CHECK(indexCount < INDEX_VBO_SIZE,
                   "VBO for index is not big enough, please break the data down or use customized render command");
        drawBatchedTriangles();
    }
    _batchedTriangles.push_back(command);
    fillVerticesAndIndices(command);
    // Drawn again at once: together with the flush before the push, this gives a command that
    // skips batching a draw of its own.
    if (command->isSkipBatching()) {
        drawBatchedTriangles();
    }
}

// Mirrors processTrianglesCommand, with one size to watch: a quad takes four vertices, and its
// indices already lie in the buffer.
void Renderer::processQuadCommand(QuadCommand* command) {
    flush3D();
    flushTriangles();
    const ssize_t quadCount = command->getQuadCount();
    TESS_CHECK(quadCount >= 0, "VBO for vertex is not big enough, please break the data down or use customized render command");
    if (command->isSkipBatching() || (_numberQuads + quadCount) * 4 > VBO_SIZE) {
        TESS_CHECK(quadCount < QUAD_CAPACITY,
                   "VBO for vertex is not big enough, please break the data down or use customized render command");
        drawBatchedQuads();
    }
    _batchQuadCommands.push_back(command);
    fillQuads(command);
    if (command->isSkipBatching()) {
        drawBatchedQuads();
    }
}

// Consecutive meshes of one material share a single preBatchDraw and postBatchDraw. The command
// that opened the run stays in _lastBatchedMeshCommand while others join through batchDraw alone,
// so flush3D ends the run on the same command that began it.
void Renderer::processMeshCommand(MeshCommand* command) {
    flush2D();
    if (!command->isSkipBatching() && _lastBatchedMeshCommand &&
        _lastBatchedMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw();
        return;
    }
    flush3D();
    if (command->isSkipBatching()) {
        command->execute();
    } else {
        command->preBatchDraw();
        command->batchDraw();
        _lastBatchedMeshCommand = command;
    }
}

// The caller must have made room in both arrays. Vertices are transformed here so that commands
// with different model views can share one draw call.
void Renderer::fillVerticesAndIndices(const TrianglesCommand* command) {
    const auto vertexCount = static_cast<size_t>(command->getVertexCount());
    const auto indexCount = static_cast<size_t>(command->getIndexCount());
    V3F_C4B_T2F* target = &_verts[static_cast<size_t>(_filledVertex)];
    // memcpy may not be given a null pointer even for zero bytes, and a command without vertices
    // might have one.
    if (vertexCount > 0) {
        std::memcpy(target, command->getVertices(), sizeof(V3F_C4B_T2F) * vertexCount);
    }
    const Mat4& modelView = command->getModelView();
    for (size_t i = 0; i < vertexCount; ++i) {
        modelView.transformPoint(&target[i].vertices);
    }
    const unsigned short* indices = command->getIndices();
    GLushort* indexTarget = &_indices[static_cast<size_t>(_filledIndex)];
    for (size_t i = 0; i < indexCount; ++i) {
        // Command indices start at 0, while the vertices land behind those already filled. With
        // four vertices present, 0,1,2,3,2,1 become 4,5,6,7,6,5.
        indexTarget[i] = static_cast<GLushort>(_filledVertex + indices[i]);
    }
    _filledVertex += static_cast<int>(vertexCount);
    _filledIndex += static_cast<int>(indexCount);
}

void Renderer::fillQuads(const QuadCommand* command) {
    const Mat4& modelView = command->getModelView();
    // Reads a quad as four consecutive vertices, so the quad type has to be exactly four
    // V3F_C4B_T2F without padding, in the vertex order that the indices from initGLView expect.
    const auto* source = reinterpret_cast<const V3F_C4B_T2F*>(command->getQuads());
    V3F_C4B_T2F* target = &_quadVerts[static_cast<size_t>(_numberQuads) * 4];
    const auto vertexCount = static_cast<size_t>(command->getQuadCount()) * 4;
    for (size_t i = 0; i < vertexCount; ++i) {
        target[i] = source[i];
        modelView.transformPoint(source[i].vertices, &target[i].vertices);
    }
    _numberQuads += static_cast<int>(command->getQuadCount());
}

// Expects the batch's vertex buffer to be bound to GL_ARRAY_BUFFER.
void Renderer::uploadVertices(const void* source, size_t bytes, bool withVAO) {
    if (withVAO) {
        // Passing null gives the buffer new storage, so the mapping below need not wait for the
        // GPU to finish reading the previous batch.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        void* mapped = glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
        if (mapped) {
            std::memcpy(mapped, source, bytes);
            glUnmapBuffer(GL_ARRAY_BUFFER);
        } else {
            // Mapping can fail; the data is then handed over by a plain upload.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), source, GL_DYNAMIC_DRAW);
        }
        // Harmless to the draw that follows, since the vertex array's attribute pointers hold on
        // to their buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), source, GL_DYNAMIC_DRAW);
        // Without a vertex array nothing remembers the layout, so it is set for each batch while
        // the buffer is bound. The buffer stays bound, and the caller unbinds it after drawing.
        GL::enableVertexAttribs(GL::ATTRIB_FLAG_POS_COLOR_TEX);
        render_gl::pointV3F_C4B_T2FAttributes();
    }
}

// Draws neighbouring commands of equal material with one call. Three commands of 6 indices with
// materials A, A, B give a draw of 12 indices at byte offset 0 and one of 6 at byte offset 24.
// indexCount must return what each command added to the index buffer, or all later runs would
// start in the wrong place.
template <typename Command, typename IndexCount>
void Renderer::drawRuns(const std::vector<Command*>& commands, IndexCount indexCount) {
    ssize_t runStart = 0;
    ssize_t runLength = 0;
    auto drawRun = [&]() {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(runLength), GL_UNSIGNED_SHORT,
                       reinterpret_cast<GLvoid*>(sizeof(GLushort) * runStart));
        addDrawnBatches(1);
        addDrawnVertices(runLength);
        runStart += runLength;
        runLength = 0;
    };
    for (Command* command : commands) {
        const uint32_t materialID = command->getMaterialID();
        // Id 0 is never batched: its material is applied every time.
        if (materialID != _lastMaterialID || materialID == Command::NO_BATCH_MATERIAL_ID) {
            // The indices gathered so far belong to the previous material and must be drawn before
            // useMaterial changes the program, textures or blending.
            if (runLength > 0) {
                drawRun();
            }
            _lastMaterialID = materialID;
            command->useMaterial();
        }
        runLength += indexCount(command);
    }
    if (runLength > 0) {
        drawRun();
    }
}

// Expects the staging arrays and _batchedTriangles to describe the same commands in the same
// order. _lastMaterialID is left as it is, so when a full array forces a draw, the next batch can
// go on with the material already applied.
void Renderer::drawBatchedTriangles() {
    if (_filledVertex <= 0 || _filledIndex <= 0 || _batchedTriangles.empty()) {
        return;
    }
    const bool withVAO = useVAO();
    if (withVAO) {
        GL::bindVAO(_buffersVAO);
    }
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    uploadVertices(_verts.get(), sizeof(V3F_C4B_T2F) * static_cast<size_t>(_filledVertex), withVAO);
    // Bound only after the vertex array, whose own index binding this sets.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * _filledIndex), _indices.get(),
                 GL_STATIC_DRAW);

    drawRuns(_batchedTriangles, [](const TrianglesCommand* command) { return command->getIndexCount(); });

    if (withVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _batchedTriangles.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

void Renderer::drawBatchedQuads() {
    if (_numberQuads <= 0 || _batchQuadCommands.empty()) {
        return;
    }
    const bool withVAO = useVAO();
    if (withVAO) {
        GL::bindVAO(_quadVAO);
    }
    glBindBuffer(GL_ARRAY_BUFFER, _quadbuffersVBO[0]);
    uploadVertices(_quadVerts.get(), sizeof(V3F_C4B_T2F) * 4 * static_cast<size_t>(_numberQuads), withVAO);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);

    // A quad has two triangles, thus 6 indices. None are uploaded: the pattern from initGLView
    // starts at quad 0 and fits however many quads are filled.
    drawRuns(_batchQuadCommands, [](const QuadCommand* command) { return command->getQuadCount() * 6; });

    if (withVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _batchQuadCommands.clear();
    _numberQuads = 0;
}

// The order of the two calls does not matter for the picture, because adding a mesh flushes 2D and
// adding 2D commands ends the mesh run.
void Renderer::flush() {
    flush2D();
    flush3D();
}

void Renderer::flush2D() {
    flushQuads();
    flushTriangles();
}

void Renderer::flush3D() {
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

// Besides drawing, it forgets the last material. Whatever runs next may change program or
// textures, so the following batch has to apply its material even if the ID is the same.
void Renderer::flushTriangles() {
    if (_filledIndex > 0) {
        drawBatchedTriangles();
        _lastMaterialID = 0;
    }
}

void Renderer::flushQuads() {
    if (_numberQuads > 0) {
        drawBatchedQuads();
        _lastMaterialID = 0;
    }
}

} // namespace tess
