// The renderer: receives the draw commands nodes emit while the scene is
// visited, keeps them in render queues, and on render sorts the queues,
// walks them in a fixed group order (negative global order, opaque 3D,
// transparent 3D, global order 0, positive global order), merges
// consecutive quad and triangles commands of equal material id into shared
// vertex buffers with one draw call per run, and executes every other
// command in place.
//
// The Director owns one renderer (new/delete): it calls initGLView once a
// GL context exists, clear and clearDrawStats once per frame, and render
// after each camera's visit. Before initGLView the renderer accepts
// commands but render only discards them.
//
// The batch arrays (about 3.5 MB) live on the heap. Main thread only, with
// the GL context current. Misuse (adding commands or changing groups while
// rendering, unknown queues or command kinds, commands too large for the
// batch buffers) is a logged refusal that changes nothing.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/renderer/FrameScissor.h"
#include "engine/base/Types.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"

#include <GL/glew.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stack>
#include <vector>

namespace tess {

class RenderCommand;
class TrianglesCommand;
class QuadCommand;
class MeshCommand;
class GroupCommandManager;
class GLView;

class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBAL_ORDER_NEGATIVE = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBAL_ORDER_ZERO = 3,
        GLOBAL_ORDER_POSITIVE = 4,
        QUEUE_COUNT = 5,
    };

    RenderQueue();

    // Into the group its global order (and, at order 0 or NaN, its 3D and
    // transparent flags) chooses.
    void push_back(RenderCommand* command);
    ssize_t size() const;
    // Transparent 3D by depth, farthest first; negative and positive by
    // global order, ascending; the other two keep submission order.
    void sort();
    // The command at that position with the five groups laid end to end;
    // null (logged "invalid index") past the end.
    RenderCommand* operator[](ssize_t index) const;
    void clear();
    void realloc(size_t reserveSize);

    std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) { return _commands[group]; }
    const std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) const { return _commands[group]; }
    ssize_t getSubQueueSize(QUEUE_GROUP group) const { return static_cast<ssize_t>(_commands[group].size()); }

    // Depth test, cull face and depth write as GL has them, and back.
    void saveRenderState();
    void restoreRenderState();

private:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

class Renderer {
public:
    // Vertices the batch buffers hold, and their indices.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr int DEFAULT_RENDER_QUEUE = 0;
    // Quads the quad buffers hold (four vertices each).
    static constexpr int QUAD_CAPACITY = VBO_SIZE / 4;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Writes the quad indices and creates the GL buffers (and vertex array
    // objects when the configuration found them). Once, with a context.
    void initGLView();

    // Into the queue on top of the group stack.
    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int renderQueue);
    void pushGroup(int renderQueueID);
    // The default queue at the bottom of the stack is never popped.
    void popGroup();
    // Appends an empty queue and returns its id (for the group manager).
    int createRenderQueue();

    // Sorts every queue, draws queue 0 (and the groups it reaches), then
    // empties all queues.
    void render();
    void clean();
    // Clears colour and depth with the clear colour; leaves depth writing off.
    void clear();
    // True once after clear() left the depth at the far plane (1.0): the first
    // camera pass into the window may leave it as it is. Every later call,
    // until the next clear, is false; the Director takes it at the end of
    // each frame.
    bool takeDepthAtFar();
    // A frame drawn in part: the frame's clear (clear() and whatever else
    // goes with it) is kept until something first draws; the next render
    // runs it first, unless an opaque quad covers the frame's rectangle and
    // nothing drawn uses depth, when it is not needed at all. Depth counts
    // as at the far plane from now on, as after clear().
    void deferClear(std::function<void()> clear);
    // Runs the kept clear now, if there is one (before drawing outside a
    // render).
    void flushDeferredClear();

    void setClearColor(const Color4F& clearColor) {

        _clearColor = clearColor;

        FrameDirty::mark();

    }
    const Color4F& getClearColor() const { return _clearColor; }
    void setDepthTest(bool enable);
    bool isDepthTest2D() const { return _isDepthTestFor2D; }

    ssize_t getDrawnBatches() const { return _drawnBatches; }
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    ssize_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Whether a box from (0, 0) to size under transform may be seen: always
    // when no scene runs or another camera than the scene's default one
    // visits; otherwise whether its projected centre lies in the visible
    // area grown by the box's transformed half extents.
    bool checkVisibility(const Mat4& transform, const Size& size);
    // Whether a box of `size` under `transform`, seen by the visiting camera,
    // may write a pixel of the frame: false only while a frame is drawn in
    // part and the box lies wholly outside its rectangle (by more than a
    // pixel's margin).
    bool meetsFrameRect(const Mat4& transform, const Size& size) const;

    // How a box of `size` under `transform`, seen by the visiting camera and
    // drawn as two triangles (a clip's shape), lies against the rectangle of
    // a frame drawn in part: by the pixel centres it lights when it is an
    // upright rectangle on screen; otherwise Outside or Meets as
    // meetsFrameRect tells.
    FrameSpan frameSpanOf(const Mat4& transform, const Size& size) const;

    // Around the visit of a clipped subtree (its clip shape included): the
    // commands added meanwhile are marked as clipped.
    void enterVisitClip() { ++_visitClips; }
    void leaveVisitClip() {
        if (_visitClips > 0) {
            --_visitClips;
        }
    }

    bool isRendering() const { return _isRendering; }
    ssize_t getRenderQueueCount() const { return static_cast<ssize_t>(_renderGroups.size()); }
    // Null for an id that names no queue.
    const RenderQueue* getRenderQueue(int renderQueueID) const;

private:
    // What clear() left: the depth at the far plane, not yet taken.
    bool _depthAtFar = false;

    // Notes whether a clear now leaves the depth at the far plane.
    void noteDepthCleared();

    // The box's corners and bounds in design points through the visiting
    // camera, and the view; false when no frame is drawn in part here or it
    // cannot be told.
    bool frameBoxOf(const Mat4& transform, const Size& size, Rect& bounds, Vec2 (&corners)[4], GLView*& view) const;
    // A frame drawn in part: the position, among the commands of queue 0
    // (from 1), of the last opaque quad covering the frame's rectangle; 0
    // when none does. The 2D quads and triangles drawn into the window
    // before it are not drawn: it replaces every pixel they could write.
    size_t findFrameCover();
    // Whether the queue (and, withGroups, any queue it reaches) draws in 3D.
    bool drawsIn3D(const RenderQueue& queue, bool withGroups) const;
    std::function<void()> _deferredClear;
    bool coversFrameRect(const TrianglesCommand* command, const Mat4& viewProjection) const;
    bool isCovered(const RenderCommand* command) const;
    size_t _frameCover = 0;
    size_t _position = 0;   // of the queue 0 command being drawn
    int _queueDepth = 0;    // queues being visited (1 inside queue 0)
    int _visitClips = 0;    // clipped subtrees being visited

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();
    void mapBuffers();

    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    void setGroupState(RenderQueue::QUEUE_GROUP group);

    void processTrianglesCommand(TrianglesCommand* command);
    void processQuadCommand(QuadCommand* command);
    void processMeshCommand(MeshCommand* command);
    void fillVerticesAndIndices(const TrianglesCommand* command);
    void fillQuads(const QuadCommand* command);
    void drawBatchedTriangles();
    void drawBatchedQuads();
    // One glDrawElements per run of equal material ids in the uploaded
    // batch, applying each run's material first.
    template <typename Command, typename IndexCount>
    void drawRuns(const std::vector<Command*>& commands, IndexCount indexCount);
    // Sends the first count bytes of source into the bound array buffer:
    // orphan and map with vertex array objects, plain data without.
    void uploadVertices(const void* source, size_t bytes, bool useVAO);
    void pointBatchAttributes();

    void flush();
    void flush2D();
    void flush3D();
    void flushTriangles();
    void flushQuads();

    Color4F _clearColor = Color4F::BLACK;
    std::stack<int> _commandGroupStack;
    // A deque, so a queue created while another is visited moves nothing.
    std::deque<RenderQueue> _renderGroups;

    uint32_t _lastMaterialID = 0;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _batchedTriangles;
    std::vector<QuadCommand*> _batchQuadCommands;

    std::unique_ptr<V3F_C4B_T2F[]> _verts;
    std::unique_ptr<GLushort[]> _indices;
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};
    int _filledVertex = 0;
    int _filledIndex = 0;

    std::unique_ptr<V3F_C4B_T2F[]> _quadVerts;
    std::unique_ptr<GLushort[]> _quadIndices;
    GLuint _quadVAO = 0;
    GLuint _quadbuffersVBO[2] = {0, 0};
    int _numberQuads = 0;

    bool _glViewAssigned = false;
    ssize_t _drawnBatches = 0;
    ssize_t _drawnVertices = 0;
    bool _isRendering = false;
    bool _isDepthTestFor2D = false;

    GroupCommandManager* _groupCommandManager = nullptr; // owned (one reference)
};

} // namespace tess
