// The engine's conductor: one per process.
//
// The Director owns the scheduler, the action manager, the event
// dispatcher, the renderer, the texture cache and the console; it holds the
// window's GL view, keeps the stack of scenes and decides which one runs,
// keeps the three matrix stacks and the projection, and performs each frame
// (mainLoop, called once per iteration of the application's run loop).
// Scene changes requested through runWithScene, pushScene, replaceScene and
// the pops take effect at the start of the next frame's drawing.
//
// Shut-down is deferred: end() marks the Director, and the next mainLoop
// purges it (scenes, caches and engine singletons released, the window
// closed, the Director destroyed). getInstance afterwards makes a new one.
//
// Threads: everything here belongs to the main thread. Other threads reach
// only getScheduler() (a plain read once the Director exists) and hand work
// back through the scheduler's main-thread queue. The exception is the
// debug console's thread (engine/base/Console.h): it calls resume,
// startAnimation and end at once (the queue does not run while the Director
// is paused or stopped) and reads the projection and the statistics flag,
// so the fields those touch are atomic.
//
// Failure: broken preconditions (null scenes, a second first scene, popping
// with nothing running, an unknown matrix stack) are logged as
// "Assert failed: ..." and the call has no effect.
#pragma once

#include "engine/base/Clock.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"

#include <atomic>
#include <cstdint>
#include <stack>
#include <string>
#include <vector>

namespace tess {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
namespace experimental {
class FrameBuffer;
}

enum class MATRIX_STACK_TYPE {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2,
};

// The statistics' character atlas (a PNG built into the program).
extern const unsigned char ts_fps_images_png[];
unsigned int ts_fps_images_len();

// out = projection top × model-view top of the shared Director; a null out
// does nothing.
void GLToClipTransform(Mat4* transformOut);

class Director : public Ref {
public:
    static const char* EVENT_PROJECTION_CHANGED; // "director_projection_changed"
    static const char* EVENT_AFTER_UPDATE;       // "director_after_update"
    static const char* EVENT_AFTER_VISIT;        // "director_after_visit"
    static const char* EVENT_AFTER_DRAW;         // "director_after_draw"

    enum class Projection {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    // Room reserved in the scene stack at creation.
    static constexpr ssize_t kReservedScenes = 15;
    // A frame delta above this, past the idle wait the run loop chose
    // (setIdleWait), is a stall and counts as one nominal frame.
    static constexpr float kMaxDeltaTime = 0.2f;
    static constexpr float kNominalDeltaTime = 1.0f / 60.0f;
    // The frame interval while paused (four frames a second).
    static constexpr float kPausedAnimationInterval = 0.25f;
    // The 3D camera stands at window height / kZEyeDivisor above z = 0.
    static constexpr float kZEyeDivisor = 1.1566f;
    static constexpr float kNearPlane3D = 10.0f;
    static constexpr float kFieldOfView3D = 60.0f;
    static constexpr float kOrthoDepth2D = 1024.0f;
    // Statistics atlas: cell size, first character and the cache key.
    static constexpr int kStatsCellWidth = 12;
    static constexpr int kStatsCellHeight = 32;
    static constexpr char kStatsFirstChar = '.';
    static constexpr const char* kStatsTextureKey = "/ts_fps_images";
    static constexpr float kStatsLineSpacing = 22.0f;
    static constexpr float kStatsRefreshSeconds = 0.1f;

    // Creates the Director on first use (and again after a purge).
    static Director* getInstance();
    static Director* sharedDirector() { return getInstance(); }

    ~Director() override;
    virtual bool init();

    // --- scenes (each switch happens at the next frame) ---
    Scene* getRunningScene() const { return _runningScene.get(); }
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    void popToRootScene();
    void popToSceneStackLevel(int level);
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // The scenes on the stack, bottom first.
    const Vector<Scene*>& getSceneStack() const { return _scenesStack; }
    Scene* getNextScene() const { return _nextScene; }

    // Marks the Director for shut-down at the next mainLoop.
    void end();
    // Marks the Director for a restart at the next mainLoop.
    void restart();
    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    // --- frame and pacing ---
    // One frame: the deferred purge or restart, or a tick and a drawing.
    virtual void mainLoop() = 0;
    // As mainLoop, but the frame is drawn only when it may look different
    // from the last one drawn (FrameDirty, which a running action's steps
    // mark too, a scene to switch to); otherwise only the tick runs. True
    // when a frame was drawn. A frame whose marks are all rectangles is
    // drawn only inside them where the back buffer holds the rest.
    virtual bool mainLoopIfChanged() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
    float getAnimationInterval() const { return _animationInterval; }
    // tickFrame() then drawFrame().
    void drawScene();
    // The first half of a frame: the delta time, the window's events, the
    // scheduler (timers, per-frame updates, actions, the main-thread queue).
    void tickFrame();
    // The second half: clearing, the scene switch, visiting, rendering and
    // the swap. Counts a drawn frame.
    void drawFrame();
    // Whether the frame after the last tick may differ from the last drawn.
    bool frameMayHaveChanged() const;
    // Seconds until the next mainLoop has work, at most `limit`: 0 when a
    // frame is to be drawn, the purge or restart is due, a main-thread
    // function waits, a per-frame update has work or an action other than
    // an endless one confined to its node runs; else the time to the
    // scheduler's next timer. An endless confined action (a busy sign's
    // turn) is stepped and drawn at whatever tick comes. The caller keeps
    // to the frame interval, after a drawn frame too.
    float secondsUntilNextTick(float limit) const;
    // The run loop's wait before the next tick beyond its frame interval,
    // in seconds (it waits for input or for the next timer): the next
    // frame's delta takes that time as time, and only a delta past it by
    // more than kMaxDeltaTime is a stall, which counts as the wait and one
    // nominal frame. Holds for the next frame only; negative is 0.
    void setIdleWait(float seconds) { _idleWait = seconds > 0.0f ? seconds : 0.0f; }
    void calculateDeltaTime();
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    float getFrameRate() const { return _frameRate; }

    // --- owned objects ---
    Scheduler* getScheduler() const { return _scheduler.get(); }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager.get(); }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    void setEventDispatcher(EventDispatcher* dispatcher);
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache.get(); }
    Console* getConsole() const { return _console; }
    Node* getNotificationNode() const { return _notificationNode.get(); }
    void setNotificationNode(Node* node);
    experimental::FrameBuffer* getDefaultFBO() const { return _defaultFBO.get(); }
    void initTextureCache();
    void destroyTextureCache();
    // Drops every unused cached texture (and the caches above it).
    void purgeCachedData();

    // --- window, projection and GL state ---
    GLView* getOpenGLView() const { return _openGLView; }
    void setOpenGLView(GLView* openGLView);
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);
    float getZEye() const;
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    void setViewport();
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void setClearColor(const Color4F& clearColor);
    // Window point (origin top-left, y down) to GL point and back.
    Vec2 convertToGL(const Vec2& point);
    Vec2 convertToUI(const Vec2& point);
    // What the GL view reports after its design resolution was fitted.
    void onDesignResolutionChanged(const Size& designResolutionSize);

    // --- matrix stacks ---
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type);
    void resetMatrixStack();
    void initMatrixStack();
    // The number of matrices on a stack (0 for an unknown type).
    size_t getMatrixStackDepth(MATRIX_STACK_TYPE type) const;

    // --- defaults and statistics ---
    void setDefaultValues();
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool areStatsLabelsOutdated() const { return _isStatusLabelUpdated; }
    LabelAtlas* getFPSLabel() const { return _FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }
    // Checking frames: every frame is drawn, and one that would have been
    // left out (nothing marked it) but looks different from the frame before
    // it is logged and counted as a missed change. Off unless the variable
    // TESS_FRAME_CHECK is set, or a test switches it on.
    void setFrameCheck(bool on);
    bool isFrameCheck() const { return _frameCheck; }
    unsigned int getFrameCheckMisses() const { return _frameCheckMisses; }
    // Frames drawn only inside a changed rectangle (the back buffer held the
    // rest), and, with the frame check on, those of them that differed from
    // the whole frame drawn after them for comparison.
    unsigned int getPartialFrames() const { return _partialFrames; }
    // The window pixels the last frame was drawn in: its changed rectangle,
    // or the whole window.
    const FrameRect& getLastFrameRect() const { return _lastFrameRect; }
    unsigned int getFrameCheckPartialMisses() const { return _frameCheckPartialMisses; }
    // The built-in character atlas of the statistics, as PNG bytes.
    static void getFPSImageData(unsigned char** datapointer, ssize_t* length);

    // --- shut-down ---
    void purgeDirector();
    void reset();
    void restartDirector();

protected:
    Director();

    void setNextScene();
    void showStats();
    void createStatsLabel();
    void calculateMPF();
    Vector<Scene*>& scenesStack() { return _scenesStack; }
    // One frame of mainLoop or mainLoopIfChanged after the purge and
    // restart checks; true when it was drawn.
    bool runFrame(bool onlyIfChanged);
    // The frame check's comparison of the back buffer with the frame before;
    // true when it changed with nothing marking it.
    bool checkFrame();
    // The window's size in pixels.
    FrameRect windowPixels() const;
    // The back buffer's pixels (RGBA rows from the bottom).
    void readWindowPixels(std::vector<unsigned char>& pixels) const;
    // The frame's clear: the renderer's, then every frame buffer's.
    void clearFrame();
    // Visiting and rendering the scene, the notification node and the
    // statistics (what the frame shows).
    void renderScene(bool dispatchEvents);
    // The rectangle a frame with these changes is drawn in, or an empty one
    // for all of the window.
    FrameRect partialFrameRect(const FrameMarks& damage) const;
    // The frame check after a partial frame: the whole frame drawn over it
    // must look the same.
    void checkPartialFrame();

    std::atomic<bool> _purgeDirectorInNextLoop{false};
    bool _restartDirectorInNextLoop = false;

    std::stack<Mat4> _modelViewMatrixStack;
    std::stack<Mat4> _projectionMatrixStack;
    std::stack<Mat4> _textureMatrixStack;

    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;

    std::atomic<float> _deltaTime{0.0f};
    GLView* _openGLView = nullptr;
    RefPtr<TextureCache> _textureCache;
    std::atomic<float> _animationInterval{0.0f};
    std::atomic<float> _oldAnimationInterval{0.0f};

    std::atomic<bool> _displayStats{false};
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;

    std::atomic<bool> _paused{false};
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 1.0f;

    RefPtr<Scene> _runningScene;
    Scene* _nextScene = nullptr; // held by the scene stack
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    // The wall time of the last frame in microseconds since the epoch.
    std::atomic<int64_t> _lastUpdate{0};
    std::atomic<bool> _nextDeltaTimeZero{false};
    // The idle wait the run loop chose before the next frame (main thread).
    float _idleWait = 0.0f;
    std::atomic<Projection> _projection{Projection::DEFAULT};
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    RefPtr<Node> _notificationNode;
    Renderer* _renderer = nullptr;
    RefPtr<experimental::FrameBuffer> _defaultFBO;
    Console* _console = nullptr;
    bool _isStatusLabelUpdated = true;
    bool _frameCheck = false;
    // The frame being drawn had nothing marking it (the frame check).
    bool _frameUnmarked = false;
    unsigned int _frameCheckMisses = 0;
    std::vector<unsigned char> _frameCheckPixels;
    // What changed in the frame being drawn (runFrame's marks; whole for a
    // frame drawn otherwise), and in the last frames drawn, newest first.
    FrameMarks _frameDamage;
    std::vector<FrameMarks> _damageHistory;
    unsigned int _partialFrames = 0;
    unsigned int _frameCheckPartialMisses = 0;
    FrameRect _lastFrameRect;

    static Director* s_SharedDirector;
};

// The one concrete Director: frames are paced by the application's run loop.
class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;

    void mainLoop() override;
    bool mainLoopIfChanged() override;
    void setAnimationInterval(float interval) override;
    void startAnimation() override;
    void stopAnimation() override;
    bool isAnimationInvalid() const { return _invalid; }

protected:
    std::atomic<bool> _invalid{false};
};

} // namespace tess
