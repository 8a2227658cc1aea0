/*
 * Runs the engine's main loop around one shared object that holds the scheduler, event dispatcher,
 * renderer, texture cache, matrix stacks and scene stack. mainLoop or mainLoopIfChanged calls
 * runFrame, which ticks time, input and scheduler, turns the collected change marks into damage,
 * and lets drawFrame redraw the window whole or in one rectangle. Scene calls such as pushScene
 * and popScene record a next scene, which setNextScene puts in place during the next drawn frame.
 * Likewise end and restart set flags that the next loop turn acts on, so the teardown happens
 * between frames.
 */
#include "engine/base/Director.h"

#include "engine/2d/ActionManager.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/Camera.h"
#include "engine/2d/DrawingPrimitives.h"
#include "engine/2d/Grid.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/TransitionScene.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Console.h"
#include "engine/base/DirectorHooks.h"
#include "engine/base/Event.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/base/Value.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/FrameScissor.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <new>

namespace tess {

namespace {

constexpr const char* kSourceUnit = "engine/base/Director.cpp";

// Takes one pending OpenGL error, which also clears it; another error flag recorded meanwhile can
// stay set for the next call. The line is the caller's __LINE__.
void logPendingGLError(const char* operation, int line) {
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, kSourceUnit, operation, line);
    }
}

// The filter of the statistics keeps its values for the life of the process.
struct StatsFilters {
    // A non-zero start gives showStats something to divide by and a plausible first rate: 1 /
    // 0.016 is 62.5 frames a second.
    float prevDeltaTime = 0.016f;
    unsigned long prevCalls = 0;
    unsigned long prevVerts = 0;
    float prevSecondsPerFrame = 0.0f;
};

StatsFilters& statsFilters() {
    static StatsFilters filters;
    return filters;
}

// Seconds between two wall times: whole seconds as float plus microseconds
// divided in single precision.
float secondsBetween(const Clock::WallTime& from, const Clock::WallTime& to) {
    // The fields are subtracted first and converted afterwards, so a large count of seconds does
    // not lose its low digits in a float. From 10 s 900000 us to 11 s 100000 us gives 1 - 0.8 =
    // 0.2.
    return static_cast<float>(to.seconds - from.seconds) +
           static_cast<float>(to.microseconds - from.microseconds) / 1000000.0f;
}

// The last frame's time is kept in one atomic word (the console thread
// restarts the frame timing while the main loop reads it).
constexpr int64_t kMicrosecondsPerSecond = 1000000;

int64_t packWallTime(const Clock::WallTime& time) {
    // 12 s and 345678 us pack to 12345678, and unpackWallTime gets both back by division and
    // remainder. That needs microseconds to stay between 0 and 999999.
    return time.seconds * kMicrosecondsPerSecond + time.microseconds;
}

Clock::WallTime unpackWallTime(int64_t packed) {
    Clock::WallTime time;
    time.seconds = packed / kMicrosecondsPerSecond;
    time.microseconds = packed % kMicrosecondsPerSecond;
    return time;
}

} // namespace

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";

Director* Director::s_SharedDirector = nullptr;

Director* Director::getInstance() {
    if (!s_SharedDirector) {
        auto* director = new (std::nothrow) DisplayLinkDirector();
        TESS_CHECK(director != nullptr, "FATAL: Not enough memory", nullptr);
        // The pointer is published before init runs, so a getInstance call made during init finds
        // this object instead of creating a second one.
        s_SharedDirector = director;
        s_SharedDirector->init();
    }
    return s_SharedDirector;
}

Director::Director() = default;

bool Director::init() {
    setDefaultValues();
    _oldAnimationInterval = _animationInterval.load();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _notificationNode = nullptr;
    _scenesStack.reserve(kReservedScenes);

    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _FPSLabel = nullptr;
    _drawnBatchesLabel = nullptr;
    _drawnVerticesLabel = nullptr;
    _totalFrames = 0;

    _lastUpdate.store(0);
    _secondsPerFrame = 1.0f;

    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _defaultFBO = nullptr;
    _contentScaleFactor = 1.0f;

    // The scheduler is made first because the steps below pass it on: to the action manager's
    // update, the task pool's callbacks and the texture cache.
    _scheduler = RefPtr<Scheduler>::adopt(new Scheduler());
    _actionManager = RefPtr<ActionManager>::adopt(new ActionManager());
    // Actions advance because the action manager is itself an update target. reset removes this
    // entry with all the others, so restartDirector has to add it again.
    _scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);
    AsyncTaskPool::setCallbackScheduler(_scheduler.get());

    _eventDispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
    DirectorHooks::install(this);

    // The four events are made once and dispatched again each time, so a frame allocates none. The
    // destructor releases them.
    _eventAfterDraw = new EventCustom(EVENT_AFTER_DRAW);
    _eventAfterDraw->setUserData(this);
    _eventAfterVisit = new EventCustom(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventAfterUpdate = new EventCustom(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = new EventCustom(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);

    initTextureCache();
    initMatrixStack();

    _renderer = new Renderer();
    RenderState::initialize();

    _console = new Console();
    setLogConsole(_console);

    // Any value turns the check on except an empty one and exactly "0"; "00" turns it on too.
    const char* check = std::getenv("TESS_FRAME_CHECK");
    _frameCheck = check != nullptr && *check != '\0' && std::strcmp(check, "0") != 0;
    return true;
}

Director::~Director() {
    if (_console) {
        // The console thread stops first (its handlers reach the Director),
        // and no log line reaches the console once it is gone.
        clearLogConsole(_console);
        delete _console;
        _console = nullptr;
    }
    for (LabelAtlas** label : {&_FPSLabel, &_drawnVerticesLabel, &_drawnBatchesLabel}) {
        if (*label) {
            (*label)->release();
            *label = nullptr;
        }
    }
    // The scene and the notification node go while the scheduler, action manager and dispatcher
    // still exist, since their own teardown may call into them.
    _runningScene.reset();
    _notificationNode.reset();
    // The callback scheduler is cleared only if it is still this Director's; one that other code
    // has put in its place is left alone.
    if (s_SharedDirector == this && AsyncTaskPool::getCallbackScheduler() == _scheduler) {
        AsyncTaskPool::setCallbackScheduler(nullptr);
    }
    // The cache is released later than the scheduler, so it gives up its pointer first, again only
    // when it is the same scheduler.
    if (_textureCache && _textureCache->getScheduler() == _scheduler) {
        _textureCache->setScheduler(nullptr);
    }
    _scheduler.reset();
    _actionManager.reset();
    _defaultFBO.reset();
    for (EventCustom** event : {&_eventAfterUpdate, &_eventAfterDraw, &_eventAfterVisit,
                                &_eventProjectionChanged}) {
        if (*event) {
            (*event)->release();
            *event = nullptr;
        }
    }
    delete _renderer;
    _renderer = nullptr;
    _eventDispatcher.reset();
    Configuration::destroyInstance();
    DirectorHooks::reset(this);
    // Cleared this late so that code called by the steps above still reaches this object through
    // getInstance and does not make a new Director in the middle of the teardown.
    if (s_SharedDirector == this) {
        s_SharedDirector = nullptr;
    }
    // A Director released without its purge still owns its texture cache.
    if (_textureCache) {
        _textureCache->waitForQuit();
        _textureCache.reset();
    }
}

// ---- defaults ----

void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();

    // The configured rate becomes an interval in seconds: the fallback of 60 gives 1 / 60, about
    // 0.0167.
    const double fps = conf->getValue("tess.fps", Value(60)).asDouble();
    _animationInterval = static_cast<float>(1.0 / fps);
    _oldAnimationInterval = _animationInterval.load();

    _displayStats = conf->getValue("tess.display_fps", Value(false)).asBool();

    // An unknown name trips the assertion and leaves _projection at the value it had. The choice
    // takes effect later, when setGLDefaultValues passes it to setProjection.
    const std::string projection = conf->getValue("tess.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    } else {
        TESS_ASSERT(false, "Invalid projection value");
    }

    // A name outside these three is passed over without a message, and Texture2D keeps its current
    // default format.
    const std::string pixelFormat =
        conf->getValue("tess.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    } else if (pixelFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    } else if (pixelFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB5A1);
    }

    const bool pvrAlphaPremultiplied =
        conf->getValue("tess.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool();
    Image::setPVRImagesHavePremultipliedAlpha(pvrAlphaPremultiplied);
}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    TESS_CHECK(scene != nullptr,
               "This command can only be used to start the Director. There is already a scene present.");
    TESS_CHECK(_runningScene == nullptr, "_runningScene should be null");
    // The scene is only queued here; the first frame drawn after startAnimation makes it the
    // running scene.
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene) {
    TESS_CHECK(scene != nullptr, "the scene should not null");
    // The covered scene stays on the stack to be returned to, so setNextScene must let it exit
    // without cleaning it up.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    TESS_CHECK(scene != nullptr, "the scene should not be null");
    if (_runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) {
        return;
    }
    // A switch that is still waiting is dropped. Its scene loses its turn and would get no calls
    // from setNextScene, so it is exited if running and cleaned up here.
    if (_nextScene) {
        if (_nextScene->isRunning()) {
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    const ssize_t index = _scenesStack.size();
    _sendCleanupToScene = true;
    // Only the top entry changes: a stack of [menu, level] that gets a shop scene becomes [menu,
    // shop], and a later popScene returns to the menu.
    _scenesStack.replace(index - 1, scene);
    _nextScene = scene;
}

void Director::popScene() {
    TESS_CHECK(_runningScene != nullptr, "running scene should not null");
    // The popped scene goes on running, held by _runningScene, until the next drawn frame switches
    // to the one below. Popping the last scene ends the Director.
    _scenesStack.popBack();
    const ssize_t count = _scenesStack.size();
    if (count == 0) {
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.at(count - 1);
    }
}

void Director::popToRootScene() {
    popToSceneStackLevel(1);
}

void Director::popToSceneStackLevel(int level) {
    TESS_CHECK(_runningScene != nullptr, "A running Scene is needed");
    // With four scenes on the stack, the top one running, level 2 pops the fourth, exits and
    // cleans up the third, and makes the second the next scene. Level 0 ends the Director; a level
    // at or above the current depth does nothing.
    ssize_t count = _scenesStack.size();
    if (level == 0) {
        end();
        return;
    }
    if (level >= count) {
        return;
    }
    Scene* firstOnStackScene = _scenesStack.back();
    // The running scene is popped without exit or clean-up because setNextScene gives it both at
    // the switch; doing so here as well would call them twice.
    if (firstOnStackScene == _runningScene) {
        _scenesStack.popBack();
        --count;
    }
    while (count > level) {
        Scene* current = _scenesStack.back();
        // Scenes further down have usually exited when they were covered, so onExit is called only
        // for one that still runs, while each of them needs its clean-up.
        if (current->isRunning()) {
            current->onExit();
        }
        current->cleanup();
        _scenesStack.popBack();
        --count;
    }
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

void Director::setNextScene() {
    // A transition scene gives the scenes on either side of it their
    // life-cycle calls itself.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene.get()) != nullptr;
    const bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;

    if (!newIsTransition) {
        if (_runningScene) {
            _runningScene->onExitTransitionDidStart();
            _runningScene->onExit();
        }
        if (_sendCleanupToScene && _runningScene) {
            _runningScene->cleanup();
        }
    }
    // This assignment can drop the last reference to the outgoing scene, which is why its exit and
    // clean-up come earlier.
    _runningScene = _nextScene;
    _nextScene = nullptr;

    // After a transition its incoming scene already runs; a scene that
    // replaced the transition before it ended has not entered yet.
    if (_runningScene && (!runningIsTransition || !_runningScene->isRunning())) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::end() {
    _purgeDirectorInNextLoop = true;
}

void Director::restart() {
    _restartDirectorInNextLoop = true;
}

void Director::pause() {
    // A second pause must not get past this point: it would save the slow paused interval as the
    // one to restore.
    if (_paused) {
        return;
    }
    _oldAnimationInterval = _animationInterval.load();
    setAnimationInterval(kPausedAnimationInterval);
    _paused = true;
}

void Director::resume() {
    if (!_paused) {
        return;
    }
    // The interval is restored first. The zero delta then keeps the time spent in the pause out of
    // the first update after it.
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    setNextDeltaTimeZero(true);
}

// ---- frame ----

void Director::calculateDeltaTime() {
    const Clock::WallTime now = Clock::wallNow();
    // The flag is used up by a single tick. It keeps time that passed before a start or a resume
    // from reaching the scheduler as one large step.
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    } else {
        _deltaTime = secondsBetween(unpackWallTime(_lastUpdate.load()), now);
        // The wall clock can be set back, which makes the difference negative; time then stands
        // still for this tick.
        if (_deltaTime < 0.0f) {
            _deltaTime = 0.0f;
        }
    }
    // The loop's own wait for the next tick is time, not a stall: a tick
    // that wakes late from it keeps its time unless it is late by a stall.
    const float idle = _idleWait;
    _idleWait = 0.0f;
    // A longer gap, such as a stop in a debugger, is counted as the planned wait plus one nominal
    // frame, so that updates do not leap ahead. The wait was cleared above and therefore excuses
    // one tick only.
    if (_deltaTime > idle + kMaxDeltaTime) {
        _deltaTime = idle + kNominalDeltaTime;
    }
    _lastUpdate.store(packWallTime(now));
}

void Director::drawScene() {
    tickFrame();
    drawFrame();
}

void Director::tickFrame() {
    // The delta is measured before events are polled, so time spent in event handlers counts
    // towards the next tick.
    calculateDeltaTime();

    if (_openGLView) {
        _openGLView->pollEvents();
    }

    // While paused, window events are still polled, so a handler can call resume, but neither
    // scheduled updates nor the after-update event run.
    if (!_paused) {
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }
}

void Director::drawFrame() {
    // The damage is taken out of the member at once, so a later frame drawn without runFrame, as
    // drawScene does, cannot reuse old marks.
    FrameMarks damage = _frameDamage;
    _frameDamage = FrameMarks{};
    static const bool wholeOnly = std::getenv("TESS_DIAG_WHOLE_FRAMES") != nullptr; // diagnosis only
    // A partial frame is ruled out while a scene switch waits, once the frame check has found a
    // wrong partial frame, and when TESS_DIAG_WHOLE_FRAMES exists with any value. The variable is
    // read once per process.
    const FrameRect partial = _nextScene == nullptr && _frameCheckPartialMisses == 0 && !wholeOnly
                                  ? partialFrameRect(damage)
                                  : FrameRect{};
    _lastFrameRect = partial.empty() ? windowPixels() : partial;
    if (!partial.empty()) {
        // Every write to the window in this frame stays inside the changed
        // rectangle; the back buffer holds the rest.
        FrameScissor::beginFrame(partial);
        ++_partialFrames;
    }

    if (partial.empty()) {
        clearFrame();
    } else {
        // Cleared when first drawn into, or not at all where an opaque
        // picture covers the rectangle.
        _renderer->deferClear([this] { clearFrame(); });
    }

    // The switch comes before anything of a scene is drawn. A waiting scene has already forced a
    // whole frame above, so the old scene leaves no pixels behind.
    if (_nextScene) {
        setNextScene();
    }

    // Drawing works on this copy of the top matrix; the pop below brings back the matrix the frame
    // started with.
    pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    if (_runningScene) {
        // Simulation is stepped here, in drawn frames only. A skipped frame would stop it, which
        // is why frameMayHaveChanged reports a scene that has one.
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
    }
    renderScene(true);
    _eventDispatcher->dispatchEvent(_eventAfterDraw);

    _totalFrames++;

    if (!partial.empty()) {
        // This reads the back buffer, so it has to happen before the swap further down.
        if (_frameCheck) {
            checkPartialFrame();
        }
        FrameScissor::endFrame();
    }

    popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    // A change nothing marked may be anywhere: the next frames draw it.
    if (_frameCheck && checkFrame()) {
        damage = FrameMarks{};
    }

    if (_openGLView) {
        // The damage is asked again because the frame check above may have replaced it since the
        // rectangle was chosen. Without that, only the rectangle would be presented.
        if (partial.empty() || damage.whole) {
            _openGLView->swapBuffers();
        } else {
            _openGLView->swapBuffersIn(partial.x, partial.y, partial.width, partial.height);
        }
    }
    // The newest frame goes to the front, so index 0 is the previous frame when partialFrameRect
    // next looks. Four entries are enough for a back buffer up to five frames old.
    _damageHistory.insert(_damageHistory.begin(), damage);
    if (_damageHistory.size() > 4) {
        _damageHistory.pop_back();
    }

    if (_displayStats) {
        calculateMPF();
    }
}

// Both clears belong together: the renderer clears its target, and clearAllFBOs does the same for
// the frame buffers. drawFrame may postpone this call through deferClear.
void Director::clearFrame() {
    _renderer->clear();
    experimental::FrameBuffer::clearAllFBOs();
}

// The visits queue what is to be drawn, and the render call near the end draws it.
// checkPartialFrame passes false so that its second drawing of the same frame does not reach the
// listeners again.
void Director::renderScene(bool dispatchEvents) {
    if (_runningScene) {
        _renderer->clearDrawStats();
        _runningScene->render(_renderer);
        if (dispatchEvents) {
            _eventDispatcher->dispatchEvent(_eventAfterVisit);
        }
    }
    // Visited after the scene with an identity parent transform, so the node does not follow the
    // scene's own movement.
    if (_notificationNode) {
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
    }
    if (_displayStats) {
        showStats();
    }
    _renderer->render();
    // What is drawn after the frame does not find the depth cleared.
    (void)_renderer->takeDepthAtFar();
}

FrameRect Director::partialFrameRect(const FrameMarks& damage) const {
    // A camera drawing into a frame buffer of its own is drawn whole.
    // So is a frame that draws a grid's or an auto-drawn render texture's
    // content off the window during the visit: it is not bounded by the
    // frame's rectangle.
    if (damage.whole || _openGLView == nullptr || _displayStats || experimental::FrameBuffer::anyOffscreen() ||
        GridBase::activeGrids() > 0 || RenderTexture::autoDrawn() > 0) {
        return FrameRect{};
    }
    // The back buffer holds the frame drawn `age` frames ago: what changed
    // since then is redrawn.
    const int age = _openGLView->backBufferAge();
    // An age below 1 means the buffer's contents are not known. An age that reaches back further
    // than the stored history cannot be made up for either.
    if (age < 1 || static_cast<size_t>(age - 1) > _damageHistory.size()) {
        return FrameRect{};
    }
    // With an age of 1 the buffer holds the previous frame and only the current damage counts.
    // With an age of 3 the damage of the two frames before, entries 0 and 1, is united with it.
    FrameRect rect = damage.rect;
    for (int i = 0; i < age - 1; ++i) {
        const FrameMarks& before = _damageHistory[static_cast<size_t>(i)];
        if (before.whole) {
            return FrameRect{};
        }
        rect = rect.unite(before.rect);
    }
    const FrameRect window = windowPixels();
    rect = rect.intersect(window);
    // A rectangle that covers the window gains nothing over a whole frame, and an empty one would
    // leave nothing to draw in.
    if (rect.empty() || rect == window) {
        return FrameRect{};
    }
    return rect;
}

bool Director::frameMayHaveChanged() const {
    if (FrameDirty::isMarked() || _nextScene != nullptr || _displayStats) {
        return true;
    }
    // Simulated worlds move on their own between frames. (A running action
    // marks what its steps change.)
    return _runningScene && _runningScene->hasSimulation();
}

float Director::secondsUntilNextTick(float limit) const {
    // An endless turn of a node alone (a busy sign) is stepped at the ticks
    // the loop makes anyway, an endless fade or pulse of one at its smooth
    // step; any other running action at every frame.
    if (_purgeDirectorInNextLoop || _restartDirectorInNextLoop || frameMayHaveChanged()) {
        return 0.0f;
    }
    // The actions shorten the limit first, and the scheduler may then shorten it further. Without
    // an action manager the limit passes through as it is.
    const float actions = _actionManager ? _actionManager->secondsUntilActionsStep(limit) : limit;
    if (actions <= 0.0f) {
        return 0.0f;
    }
    // The action manager is handed over as well, since it is a scheduled target itself and its
    // needs are already counted in the first argument.
    return _scheduler->secondsUntilDue(actions, _actionManager.get());
}

bool Director::runFrame(bool onlyIfChanged) {
    // The tick always runs, even if no drawing follows, because updates and input are what produce
    // the changes asked about next.
    tickFrame();
    const bool changed = frameMayHaveChanged();
    // The frame check draws unchanged frames too, since it looks for pixels that changed although
    // nothing was marked.
    if (onlyIfChanged && !changed && !_frameCheck) {
        return false;
    }
    // A change made while this frame is drawn is drawn again in the next.
    FrameMarks marks = FrameDirty::takeMarks();
    if (!marks.marked) {
        // Nothing marked: a whole frame when something else changes it (the
        // simulation, a scene switch), none changed otherwise.
        marks.whole = changed;
        marks.rect = FrameRect{};
    } else if (changed && (_nextScene != nullptr || _displayStats || (_runningScene && _runningScene->hasSimulation()))) {
        marks.whole = true;
    }
    _frameDamage = marks;
    // Read by checkFrame during drawFrame and reset afterwards, so a frame drawn by drawScene is
    // not judged as unmarked.
    _frameUnmarked = !changed;
    drawFrame();
    _frameUnmarked = false;
    return true;
}

void Director::setFrameCheck(bool on) {
    _frameCheck = on;
    // Without a stored picture the sizes differ on the next frame, so checkFrame stores that frame
    // and reports no miss.
    _frameCheckPixels.clear();
}

FrameRect Director::windowPixels() const {
    if (_openGLView == nullptr) {
        return FrameRect{};
    }
    // The size in real pixels, cut down to whole numbers: a frame of 800 x 600 at zoom 1.5 and
    // retina factor 1 gives 1200 x 900. Without a view the rectangle is empty.
    const Size frameSize = _openGLView->getFrameSize();
    const float scale = _openGLView->getFrameZoomFactor() * static_cast<float>(_openGLView->getRetinaFactor());
    return FrameRect{0, 0, static_cast<int>(frameSize.width * scale), static_cast<int>(frameSize.height * scale)};
}

void Director::readWindowPixels(std::vector<unsigned char>& pixels) const {
    const FrameRect window = windowPixels();
    if (window.empty()) {
        pixels.clear();
        return;
    }
    // Four bytes for each pixel: 800 x 600 needs 1920000. The pack alignment of 1 keeps the rows
    // free of padding, which would overrun this size.
    pixels.resize(static_cast<size_t>(window.width) * static_cast<size_t>(window.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, window.width, window.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

bool Director::checkFrame() {
    std::vector<unsigned char> pixels;
    readWindowPixels(pixels);
    if (pixels.empty()) {
        return false;
    }
    bool missed = false;
    // Only a frame that nothing marked can miss, and only against a picture of the same size;
    // after a resize there is nothing to compare with.
    if (_frameUnmarked && pixels.size() == _frameCheckPixels.size() && pixels != _frameCheckPixels) {
        ++_frameCheckMisses;
        log("tess: frame check: frame %u changed with nothing marking it", _totalFrames);
        missed = true;
    }
    // The stored picture is renewed after every successful read, so each frame is compared with
    // the one just before it.
    _frameCheckPixels.swap(pixels);
    return missed;
}

void Director::checkPartialFrame() {
    std::vector<unsigned char> partial;
    // The partial result is saved before it is drawn over. What the window shows in the end is the
    // whole frame drawn below.
    readWindowPixels(partial);
    // The rectangle is kept for the log lines, and the limit is lifted so that the second drawing
    // reaches the whole window.
    const FrameRect rect = FrameScissor::frameRect();
    FrameScissor::endFrame();
    // The whole frame over it, as it would have been drawn.
    clearFrame();
    renderScene(false);
    std::vector<unsigned char> whole;
    readWindowPixels(whole);
    if (partial.size() != whole.size()) {
        return;
    }
    size_t differing = 0;
    // Pixels are compared four bytes at a time, so a pixel that differs in several channels is
    // counted once.
    for (size_t i = 0; i < whole.size(); i += 4) {
        if (std::memcmp(&partial[i], &whole[i], 4) != 0) {
            ++differing;
        }
    }
    if (differing != 0) {
        // A count above 0 makes drawFrame choose whole frames from now on.
        ++_frameCheckPartialMisses;
        log("tess: frame check: frame %u drawn in %d,%d %dx%d differs from the whole frame in %zu pixels",
            _totalFrames, rect.x, rect.y, rect.width, rect.height, differing);
    }
    // Logs the first partial frame and then every 250th after it: frames 1, 251, 501 and so on.
    if (_partialFrames % 250 == 1) {
        log("tess: frame check: %u frames drawn in part (the last in %d,%d %dx%d), %u of them differing", _partialFrames,
            rect.x, rect.y, rect.width, rect.height, _frameCheckPartialMisses);
    }
}

// ---- owned objects ----

void Director::setScheduler(Scheduler* scheduler) { _scheduler = scheduler; }

void Director::setActionManager(ActionManager* actionManager) { _actionManager = actionManager; }

void Director::setEventDispatcher(EventDispatcher* dispatcher) { _eventDispatcher = dispatcher; }

// The node is only visited by renderScene; nothing here calls its onEnter or onExit.
void Director::setNotificationNode(Node* node) { _notificationNode = node; }

void Director::initTextureCache() {
    // Called by init and again by restartDirector after reset has destroyed the old cache. The
    // scheduler must already exist.
    _textureCache = RefPtr<TextureCache>::adopt(new TextureCache());
    _textureCache->setScheduler(_scheduler.get());
}

void Director::destroyTextureCache() {
    if (_textureCache) {
        // The cache is asked to finish its work before the reference goes. A second call finds a
        // null pointer and does nothing.
        _textureCache->waitForQuit();
        _textureCache.reset();
    }
}

void Director::purgeCachedData() {
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    // Textures belong to the GL context, so they are dropped only while a view is attached; the
    // font and file caches are emptied in either case.
    if (_openGLView && _textureCache) {
        // First the frames: textures only they held become unused too.
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        _textureCache->removeUnusedTextures();
        log("%s\n", _textureCache->getCachedTextureInfo().c_str());
    }
    FileUtils::getInstance()->purgeCachedEntries();
}

// ---- window, projection and GL state ----

Size Director::getWinSizeInPixels() const {
    // Points times the content scale: 480 x 320 points at a factor of 2 give 960 x 640 pixels.
    return Size(_winSizeInPoints.width * _contentScaleFactor,
                _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const {
    if (_openGLView) {
        return _openGLView->getVisibleSize();
    }
    return Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    if (_openGLView) {
        return _openGLView->getVisibleOrigin();
    }
    return Vec2::ZERO;
}

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor != _contentScaleFactor) {
        _contentScaleFactor = scaleFactor;
        // The labels' scale and line spacing are derived from this factor, so showStats has to
        // build them anew.
        _isStatusLabelUpdated = true;
    }
}

float Director::getZEye() const {
    // The eye's distance from the plane z = 0 grows with the window height. With the fixed field
    // of view in setProjection, that plane therefore fills the same share of the view at every
    // height.
    return _winSizeInPoints.height / kZEyeDivisor;
}

void Director::setViewport() {
    if (_openGLView) {
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
    }
}

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    // The viewport is set in every case, also for a custom projection and for an unknown one.
    setViewport();

    switch (projection) {
    case Projection::_2D: {
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        Mat4 orthoMatrix;
        // One unit equals one point, with the origin in the lower left corner and y pointing up.
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -kOrthoDepth2D,
                                          kOrthoDepth2D, &orthoMatrix);
        multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_3D: {
        const float zeye = getZEye();
        Mat4 matrixPerspective;
        Mat4 matrixLookup;
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        // The far plane lies half a window height behind z = 0: at a height of 640, content down
        // to z = -320 is still drawn.
        Mat4::createPerspective(kFieldOfView3D, size.width / size.height, kNearPlane3D,
                                zeye + size.height / 2, &matrixPerspective);
        multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, matrixPerspective);
        const Vec3 eye(size.width / 2, size.height / 2, zeye);
        const Vec3 center(size.width / 2, size.height / 2, 0.0f);
        const Vec3 up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, center, up, &matrixLookup);
        // The camera goes on the projection stack too, giving perspective times look-at. The
        // model-view stack can then start from identity, as it does in 2D.
        multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, matrixLookup);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::CUSTOM:
        // The application sets its own matrices when it hears the event.
        break;
    default:
        log("tess: Director: unrecognized projection");
        break;
    }

    // The new value is stored before the event goes out, so a listener that asks for the
    // projection sees the current one.
    _projection = projection;
    GL::setProjectionMatrixDirty();
    if (_eventDispatcher) {
        _eventDispatcher->dispatchEvent(_eventProjectionChanged);
    }
}

void Director::setGLDefaultValues() {
    TESS_CHECK(_openGLView != nullptr, "opengl view should not be null");
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(_projection);
}

void Director::setAlphaBlending(bool on) {
    // On expects colours already multiplied by their alpha, hence GL_ONE for the source. Off lets
    // the source replace what is there.
    if (on) {
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        GL::blendFunc(GL_ONE, GL_ZERO);
    }
    logPendingGLError("setAlphaBlending", __LINE__);
}

void Director::setDepthTest(bool on) {
    _renderer->setDepthTest(on);
}

void Director::setClearColor(const Color4F& clearColor) {
    // clearFrame clears through both the renderer and the frame buffers, so both need the same
    // colour.
    _renderer->setClearColor(clearColor);
    experimental::FrameBuffer* defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
    if (defaultFBO) {
        defaultFBO->setClearColor(clearColor);
    }
}

void Director::setOpenGLView(GLView* openGLView) {
    TESS_CHECK(openGLView != nullptr, "opengl view should not be null");
    // Leaving early for the same view also makes the release below harmless: it cannot drop the
    // last reference to the view about to be retained.
    if (_openGLView == openGLView) {
        return;
    }
    Configuration* conf = Configuration::getInstance();
    conf->gatherGPUInfo();
    log("%s\n", conf->getInfo().c_str());

    if (_openGLView) {
        _openGLView->release();
    }
    _openGLView = openGLView;
    _openGLView->retain();

    // The size must be taken over before setGLDefaultValues, which builds viewport and projection
    // from it.
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _isStatusLabelUpdated = true;

    setGLDefaultValues();

    _renderer->initGLView();
    logPendingGLError("setOpenGLView", __LINE__);

    if (_eventDispatcher) {
        _eventDispatcher->setEnabled(true);
    }

    if (!_defaultFBO) {
        _defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
    }
}

void Director::onDesignResolutionChanged(const Size& designResolutionSize) {
    // As in setOpenGLView, the new size is stored first because the projection is computed from
    // it.
    _winSizeInPoints = designResolutionSize;
    _isStatusLabelUpdated = true;
    // A view fitted before it was attached is set up when it is attached.
    if (_openGLView) {
        setGLDefaultValues();
    }
}

Vec2 Director::convertToGL(const Vec2& uiPoint) {
    TESS_CHECK(_openGLView != nullptr, "opengl view should not be null", uiPoint);
    // Works backwards from the screen: the UI point becomes a clip-space point on the plane z = 0,
    // and the inverse of projection times model-view takes it back to GL coordinates.
    Mat4 transform;
    GLToClipTransform(&transform);
    const Mat4 transformInv = transform.getInversed();

    // The clip-space depth of the GL plane z = 0.
    const float zClip = transform.m[14] / transform.m[15];

    const Size glSize = _openGLView->getDesignResolutionSize();
    // UI y points down and clip y points up, hence the change of sign. On a 480 x 320 design, the
    // point (120, 80) becomes x = 0.5 - 1 = -0.5 and y = 1 - 0.5 = 0.5.
    const Vec4 clipCoord(2.0f * uiPoint.x / glSize.width - 1.0f,
                         1.0f - 2.0f * uiPoint.y / glSize.height, zClip, 1);

    Vec4 glCoord;
    transformInv.transformVector(clipCoord, &glCoord);
    // Under a perspective projection the inverse leaves w different from 1, so x and y have to be
    // divided by it.
    const float factor = static_cast<float>(1.0 / glCoord.w);
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

Vec2 Director::convertToUI(const Vec2& glPoint) {
    TESS_CHECK(_openGLView != nullptr, "opengl view should not be null", glPoint);
    Mat4 transform;
    GLToClipTransform(&transform);

    Vec4 clipCoord;
    const Vec4 glCoord(glPoint.x, glPoint.y, 0.0f, 1.0f);
    transform.transformVector(glCoord, &clipCoord);
    // The perspective divide brings the visible range to -1 to 1, which the lines below map to the
    // window.
    clipCoord.x = clipCoord.x / clipCoord.w;
    clipCoord.y = clipCoord.y / clipCoord.w;
    clipCoord.z = clipCoord.z / clipCoord.w;

    const Size glSize = _openGLView->getDesignResolutionSize();
    // The reverse of the mapping in convertToGL: on a 480 x 320 design, clip (-0.5, 0.5) gives x =
    // 480 * 0.25 = 120 and y = 320 * 0.25 = 80.
    const double x = glSize.width * (clipCoord.x * 0.5 + 0.5);
    const double y = glSize.height * (0.5 - clipCoord.y * 0.5);
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

// ---- matrix stacks ----

namespace {
// Picks the stack for a type and answers null for a value outside the enumeration, which the
// callers test.
std::stack<Mat4>* stackFor(std::stack<Mat4>& modelView, std::stack<Mat4>& projection,
                           std::stack<Mat4>& texture, MATRIX_STACK_TYPE type) {
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
        return &modelView;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        return &projection;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        return &texture;
    }
    return nullptr;
}
} // namespace

void GLToClipTransform(Mat4* transformOut) {
    if (transformOut == nullptr) {
        return;
    }
    Director* director = Director::getInstance();
    TESS_CHECK(director != nullptr, "Director is null when seting matrix stack");
    // Both are references to the current tops of the stacks. In the product the model-view matrix
    // applies to a point first and the projection second.
    const Mat4& projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    const Mat4& modelview = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    *transformOut = projection * modelview;
}

void Director::pushMatrix(MATRIX_STACK_TYPE type) {
    std::stack<Mat4>* stack = stackFor(_modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack, type);
    TESS_CHECK(stack != nullptr, "unknow matrix stack type");
    // The top is duplicated rather than replaced by identity, so later multiplications build on
    // the parent's transform and popMatrix restores it.
    stack->push(stack->top());
}

void Director::popMatrix(MATRIX_STACK_TYPE type) {
    std::stack<Mat4>* stack = stackFor(_modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack, type);
    TESS_CHECK(stack != nullptr, "unknow matrix stack type");
    // The bottom matrix stays: a stack never runs empty.
    TESS_CHECK(stack->size() > 1, "matrix stack should not be popped below its last matrix");
    stack->pop();
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type) {
    std::stack<Mat4>* stack = stackFor(_modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack, type);
    TESS_CHECK(stack != nullptr, "unknow matrix stack type");
    stack->top() = Mat4::IDENTITY;
}

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    std::stack<Mat4>* stack = stackFor(_modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack, type);
    TESS_CHECK(stack != nullptr, "unknow matrix stack type");
    stack->top() = mat;
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    std::stack<Mat4>* stack = stackFor(_modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack, type);
    TESS_CHECK(stack != nullptr, "unknow matrix stack type");
    // The new matrix is multiplied on the right, so it acts on a point before the transforms
    // already on the stack.
    stack->top() *= mat;
}

const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) {
    std::stack<Mat4>* stack = stackFor(_modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack, type);
    // Unlike the other matrix methods, this one has to return a reference, so an unknown type
    // falls back to the model-view top. The reference follows later changes of the top and ends
    // with popMatrix.
    if (stack == nullptr) {
        assertFailed("unknow matrix stack type, will return modelview matrix instead");
        return _modelViewMatrixStack.top();
    }
    return stack->top();
}

size_t Director::getMatrixStackDepth(MATRIX_STACK_TYPE type) const {
    // stackFor takes its stacks as non-const; only the size is read here, so nothing is changed
    // through the cast.
    auto& self = const_cast<Director&>(*this);
    std::stack<Mat4>* stack =
        stackFor(self._modelViewMatrixStack, self._projectionMatrixStack, self._textureMatrixStack, type);
    return stack ? stack->size() : 0;
}

void Director::resetMatrixStack() {
    initMatrixStack();
}

void Director::initMatrixStack() {
    // Each stack ends up with exactly one identity matrix. The other matrix methods read top()
    // without asking whether the stack is empty and rely on this.
    for (std::stack<Mat4>* stack : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        while (!stack->empty()) {
            stack->pop();
        }
        stack->push(Mat4::IDENTITY);
    }
}

// ---- statistics ----

void Director::createStatsLabel() {
    std::string fpsString = "00.0";
    std::string drawBatchString = "000";
    std::string drawVerticesString = "00000";
    // On a rebuild the shown texts are carried over. showStats writes the two counters only when
    // their numbers change, so fresh labels would otherwise keep the placeholder zeros.
    if (_FPSLabel) {
        fpsString = _FPSLabel->getString();
        drawBatchString = _drawnBatchesLabel ? _drawnBatchesLabel->getString() : drawBatchString;
        drawVerticesString = _drawnVerticesLabel ? _drawnVerticesLabel->getString() : drawVerticesString;
        for (LabelAtlas** label : {&_FPSLabel, &_drawnBatchesLabel, &_drawnVerticesLabel}) {
            if (*label) {
                (*label)->release();
                *label = nullptr;
            }
        }
        if (_textureCache) {
            // The old atlas leaves the cache so that addImage below makes a new texture under the
            // same key.
            _textureCache->removeTextureForKey(kStatsTextureKey);
        }
        FileUtils::getInstance()->purgeCachedEntries();
    }
    if (!_textureCache) {
        return;
    }

    // The atlas texture is made once, in 16-bit colour, and shared by the
    // three lines.
    const PixelFormat currentFormat = Texture2D::getDefaultAlphaPixelFormat();
    // This default is global to all textures, so both ways out below put the previous format back.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    unsigned char* data = nullptr;
    ssize_t dataLength = 0;
    getFPSImageData(&data, &dataLength);
    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithImageData(data, dataLength)) {
        log("%s", "Fails: init fps_images");
        if (image) {
            image->release();
        }
        Texture2D::setDefaultAlphaPixelFormat(currentFormat);
        return;
    }
    // The image is only needed until the texture is made from it, so its reference is given up
    // right after.
    Texture2D* texture = _textureCache->addImage(image, kStatsTextureKey);
    image->release();

    const float scaleFactor = 1.0f / _contentScaleFactor;
    struct Line {
        LabelAtlas** label;
        const std::string* text;
    };
    for (const Line& line : {Line{&_FPSLabel, &fpsString}, Line{&_drawnBatchesLabel, &drawBatchString},
                             Line{&_drawnVerticesLabel, &drawVerticesString}}) {
        LabelAtlas* label = LabelAtlas::create();
        if (!label) {
            continue;
        }
        // The label must outlive this frame; this reference is released by the next rebuild or by
        // the destructor.
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        // A label that cannot be set up leaves its member null, and showStats then draws none of
        // the three lines.
        if (!label->initWithString(*line.text, texture, kStatsCellWidth, kStatsCellHeight,
                                   kStatsFirstChar)) {
            label->release();
            continue;
        }
        label->setScale(scaleFactor);
        *line.label = label;
    }
    Texture2D::setDefaultAlphaPixelFormat(currentFormat);

    // The spacing shrinks like the labels' scale. The lines are stacked upwards from the visible
    // origin: frame rate, batches, vertices.
    const int height_spacing = static_cast<int>(kStatsLineSpacing / _contentScaleFactor);
    const Vec2 origin = getVisibleOrigin();
    if (_drawnVerticesLabel) {
        _drawnVerticesLabel->setPosition(Vec2(0.0f, static_cast<float>(height_spacing * 2)) + origin);
    }
    if (_drawnBatchesLabel) {
        _drawnBatchesLabel->setPosition(Vec2(0.0f, static_cast<float>(height_spacing)) + origin);
    }
    if (_FPSLabel) {
        _FPSLabel->setPosition(Vec2(0.0f, 0.0f) + origin);
    }
}

void Director::showStats() {
    // The labels are built on first use and again after the window size or the content scale has
    // changed.
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }
    _accumDt += _deltaTime;
    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) {
        return;
    }
    StatsFilters& filters = statsFilters();
    // A new delta counts for one tenth: after 0.016, a frame of 0.036 s gives 0.0036 + 0.0144 =
    // 0.018, shown as 55.6 frames a second.
    const float dt = _deltaTime * 0.1f + filters.prevDeltaTime * 0.9f;
    filters.prevDeltaTime = dt;
    _frameRate = 1.0f / dt;

    // Thirty bytes fit the longest counter line: 9 characters of label, up to 20 digits of a
    // 64-bit number and the final zero.
    char buffer[30];
    // The rate is rewritten only after this much time has gathered, which keeps the digits
    // readable; the smoothing above still runs every frame.
    if (_accumDt > kStatsRefreshSeconds) {
        std::snprintf(buffer, sizeof(buffer), "%.1f / %.3f", _frameRate, _secondsPerFrame);
        _FPSLabel->setString(buffer);
        _accumDt = 0.0f;
    }

    const auto currentCalls = static_cast<unsigned long>(_renderer->getDrawnBatches());
    const auto currentVerts = static_cast<unsigned long>(_renderer->getDrawnVertices());
    // Setting a label's text is skipped while the number stays the same.
    if (currentCalls != filters.prevCalls) {
        std::snprintf(buffer, sizeof(buffer), "GL calls:%6lu", currentCalls);
        _drawnBatchesLabel->setString(buffer);
        filters.prevCalls = currentCalls;
    }
    if (currentVerts != filters.prevVerts) {
        std::snprintf(buffer, sizeof(buffer), "GL verts:%6lu", currentVerts);
        _drawnVerticesLabel->setString(buffer);
        filters.prevVerts = currentVerts;
    }

    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::calculateMPF() {
    const Clock::WallTime now = Clock::wallNow();
    // _lastUpdate was set at the start of this tick, so this covers updating, drawing and
    // swapping, but not the wait between ticks.
    _secondsPerFrame = secondsBetween(unpackWallTime(_lastUpdate.load()), now);
    StatsFilters& filters = statsFilters();
    // Smoothed like the frame rate: 0.010 before and 0.020 measured now give 0.002 + 0.009 =
    // 0.011. It starts from 0 and climbs to the true value over the first frames.
    _secondsPerFrame = _secondsPerFrame * 0.1f + filters.prevSecondsPerFrame * 0.9f;
    filters.prevSecondsPerFrame = _secondsPerFrame;
}


// ---- shut-down ----

void Director::reset() {
    // The scene exits first, while the scheduler and dispatcher it may still unregister from are
    // in working order.
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    // This also removes the action manager's own update, which restartDirector puts back.
    _scheduler->unscheduleAll();

    if (_eventDispatcher) {
        _eventDispatcher->removeAllEventListeners();
    }

    _scenesStack.clear();

    // Leaves the loop idle: after a restart nothing is drawn until runWithScene starts it again,
    // and the null running scene set above lets that call pass its check.
    stopAnimation();

    _notificationNode = nullptr;

    FontFNT::purgeCachedData();
    // Labels that outlive the Director (in the autorelease pool, or held by
    // their owners) still read their faces: the library then stays for them.
    if (FontFreeType::getOpenFontCount() == 0) {
        FontFreeType::shutdownFreeType();
    }
    DrawPrimitives::free();

    // The caches that may hold textures or programs go before the GL state is reset and before the
    // texture cache itself is destroyed.
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    AsyncTaskPool::destoryInstance();
    UserDefault::destroyInstance();

    GL::invalidateStateCache();
    RenderState::finalize();

    destroyTextureCache();
}

void Director::purgeDirector() {
    reset();
    logPendingGLError("purgeDirector", __LINE__);
    if (_openGLView) {
        // The member is cleared before the view ends, so anything called while the window closes
        // finds no view attached.
        GLView* view = _openGLView;
        _openGLView = nullptr;
        // The view closes its window and gives up the reference we held.
        view->end();
    }
    // This can delete the Director, so it is the last step and no member may be touched after it.
    release();
}

void Director::restartDirector() {
    reset();
    // Brings back what reset took away and init had set up: render state, texture cache and the
    // action manager's update.
    RenderState::initialize();
    initTextureCache();
    _scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// ---- DisplayLinkDirector ----

void DisplayLinkDirector::startAnimation() {
    // Time is counted from now on, so the span in which the loop stood still is left out.
    _lastUpdate.store(packWallTime(Clock::wallNow()));
    _invalid = false;
    // Without an application the interval is just kept in _animationInterval.
    if (Application* application = Application::getInstanceIfMade()) {
        application->setAnimationInterval(_animationInterval);
    }
    setNextDeltaTimeZero(true);
}

void DisplayLinkDirector::mainLoop() {
    if (_purgeDirectorInNextLoop) {
        // The flag is cleared before the call because purgeDirector may delete this object. A
        // purge also takes precedence over a restart.
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        runFrame(false);
        // Objects autoreleased during the frame stay alive until it is fully drawn and are let go
        // here, once per turn.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

bool DisplayLinkDirector::mainLoopIfChanged() {
    if (_purgeDirectorInNextLoop || _restartDirectorInNextLoop || _invalid) {
        // mainLoop may have deleted this object, so the return that follows must not read a
        // member.
        mainLoop();
        return false;
    }
    const bool drawn = runFrame(true);
    // The pool is emptied even when nothing was drawn, because the tick ran and may have
    // autoreleased objects.
    PoolManager::getInstance()->getCurrentPool()->clear();
    return drawn;
}

void DisplayLinkDirector::stopAnimation() {
    _invalid = true;
}

void DisplayLinkDirector::setAnimationInterval(float interval) {
    _animationInterval = interval;
    // A running loop is stopped and started again so that the application learns the new interval;
    // that also zeroes the next delta. A stopped loop only stores the value, and startAnimation
    // passes it on later.
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

} // namespace tess
