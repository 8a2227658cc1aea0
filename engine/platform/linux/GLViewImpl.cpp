/*
 * Opens the program's one GLFW window with its OpenGL context, presents finished frames and turns
 * window input into engine events. GLFW's plain C callbacks land in the static GLFWEventHandler,
 * which marks the frame dirty and forwards most of them to the current GLViewImpl; that view then
 * calls touch handlers, the IME dispatcher or the GLView hooks. Sizes pass through three units:
 * design points, frame units and window pixels, linked by the view port scale, the zoom factor and
 * the retina factor. The constructor starts GLFW, an init method must then succeed before anything
 * is drawn, and the destructor shuts GLFW down.
 */
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/DisplayConnection.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventMouse.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Utils.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <unordered_map>

namespace tess {

namespace {

constexpr float kDefaultWidth = 960.0f;
constexpr float kDefaultHeight = 640.0f;
constexpr double kMinimumGLVersion = 1.5;
constexpr size_t kAlertBufferSize = 256;
// Absolute tolerance for comparing zoom factors and the 0.5 and 2.0 size ratios; it is fine enough
// that only practically exact values match.
constexpr float kFloatEpsilon = std::numeric_limits<float>::epsilon();

using K = EventKeyboard::KeyCode;

// One row of the table below. Several GLFW keys may share an engine code (both zeros give KEY_0),
// so the mapping cannot be reversed.
struct KeyPair {
    int glfwKey;
    K keyCode;
};

// The window library's key tokens and the engine's codes.
const KeyPair kKeyTable[] = {
    {GLFW_KEY_UNKNOWN, K::KEY_NONE},
    {GLFW_KEY_SPACE, K::KEY_SPACE},
    {GLFW_KEY_APOSTROPHE, K::KEY_APOSTROPHE},
    {GLFW_KEY_COMMA, K::KEY_COMMA},
    {GLFW_KEY_MINUS, K::KEY_MINUS},
    {GLFW_KEY_PERIOD, K::KEY_PERIOD},
    {GLFW_KEY_SLASH, K::KEY_SLASH},
    {GLFW_KEY_0, K::KEY_0},
    {GLFW_KEY_1, K::KEY_1},
    {GLFW_KEY_2, K::KEY_2},
    {GLFW_KEY_3, K::KEY_3},
    {GLFW_KEY_4, K::KEY_4},
    {GLFW_KEY_5, K::KEY_5},
    {GLFW_KEY_6, K::KEY_6},
    {GLFW_KEY_7, K::KEY_7},
    {GLFW_KEY_8, K::KEY_8},
    {GLFW_KEY_9, K::KEY_9},
    {GLFW_KEY_SEMICOLON, K::KEY_SEMICOLON},
    {GLFW_KEY_EQUAL, K::KEY_EQUAL},
    {GLFW_KEY_A, K::KEY_A},
    {GLFW_KEY_B, K::KEY_B},
    {GLFW_KEY_C, K::KEY_C},
    {GLFW_KEY_D, K::KEY_D},
    {GLFW_KEY_E, K::KEY_E},
    {GLFW_KEY_F, K::KEY_F},
    {GLFW_KEY_G, K::KEY_G},
    {GLFW_KEY_H, K::KEY_H},
    {GLFW_KEY_I, K::KEY_I},
    {GLFW_KEY_J, K::KEY_J},
    {GLFW_KEY_K, K::KEY_K},
    {GLFW_KEY_L, K::KEY_L},
    {GLFW_KEY_M, K::KEY_M},
    {GLFW_KEY_N, K::KEY_N},
    {GLFW_KEY_O, K::KEY_O},
    {GLFW_KEY_P, K::KEY_P},
    {GLFW_KEY_Q, K::KEY_Q},
    {GLFW_KEY_R, K::KEY_R},
    {GLFW_KEY_S, K::KEY_S},
    {GLFW_KEY_T, K::KEY_T},
    {GLFW_KEY_U, K::KEY_U},
    {GLFW_KEY_V, K::KEY_V},
    {GLFW_KEY_W, K::KEY_W},
    {GLFW_KEY_X, K::KEY_X},
    {GLFW_KEY_Y, K::KEY_Y},
    {GLFW_KEY_Z, K::KEY_Z},
    {GLFW_KEY_LEFT_BRACKET, K::KEY_LEFT_BRACKET},
    {GLFW_KEY_BACKSLASH, K::KEY_BACK_SLASH},
    {GLFW_KEY_RIGHT_BRACKET, K::KEY_RIGHT_BRACKET},
    {GLFW_KEY_GRAVE_ACCENT, K::KEY_GRAVE},
    {GLFW_KEY_WORLD_1, K::KEY_GRAVE},
    {GLFW_KEY_WORLD_2, K::KEY_NONE},
    {GLFW_KEY_ESCAPE, K::KEY_ESCAPE},
    {GLFW_KEY_ENTER, K::KEY_ENTER},
    {GLFW_KEY_TAB, K::KEY_TAB},
    {GLFW_KEY_BACKSPACE, K::KEY_BACKSPACE},
    {GLFW_KEY_INSERT, K::KEY_INSERT},
    {GLFW_KEY_DELETE, K::KEY_DELETE},
    {GLFW_KEY_RIGHT, K::KEY_RIGHT_ARROW},
    {GLFW_KEY_LEFT, K::KEY_LEFT_ARROW},
    {GLFW_KEY_DOWN, K::KEY_DOWN_ARROW},
    {GLFW_KEY_UP, K::KEY_UP_ARROW},
    {GLFW_KEY_PAGE_UP, K::KEY_PG_UP},
    {GLFW_KEY_PAGE_DOWN, K::KEY_PG_DOWN},
    {GLFW_KEY_HOME, K::KEY_HOME},
    {GLFW_KEY_END, K::KEY_END},
    {GLFW_KEY_CAPS_LOCK, K::KEY_CAPS_LOCK},
    {GLFW_KEY_SCROLL_LOCK, K::KEY_SCROLL_LOCK},
    {GLFW_KEY_NUM_LOCK, K::KEY_NUM_LOCK},
    {GLFW_KEY_PRINT_SCREEN, K::KEY_PRINT},
    {GLFW_KEY_PAUSE, K::KEY_PAUSE},
    {GLFW_KEY_F1, K::KEY_F1},
    {GLFW_KEY_F2, K::KEY_F2},
    {GLFW_KEY_F3, K::KEY_F3},
    {GLFW_KEY_F4, K::KEY_F4},
    {GLFW_KEY_F5, K::KEY_F5},
    {GLFW_KEY_F6, K::KEY_F6},
    {GLFW_KEY_F7, K::KEY_F7},
    {GLFW_KEY_F8, K::KEY_F8},
    {GLFW_KEY_F9, K::KEY_F9},
    {GLFW_KEY_F10, K::KEY_F10},
    {GLFW_KEY_F11, K::KEY_F11},
    {GLFW_KEY_F12, K::KEY_F12},
    {GLFW_KEY_F13, K::KEY_NONE},
    {GLFW_KEY_F14, K::KEY_NONE},
    {GLFW_KEY_F15, K::KEY_NONE},
    {GLFW_KEY_F16, K::KEY_NONE},
    {GLFW_KEY_F17, K::KEY_NONE},
    {GLFW_KEY_F18, K::KEY_NONE},
    {GLFW_KEY_F19, K::KEY_NONE},
    {GLFW_KEY_F20, K::KEY_NONE},
    {GLFW_KEY_F21, K::KEY_NONE},
    {GLFW_KEY_F22, K::KEY_NONE},
    {GLFW_KEY_F23, K::KEY_NONE},
    {GLFW_KEY_F24, K::KEY_NONE},
    {GLFW_KEY_F25, K::KEY_NONE},
    {GLFW_KEY_KP_0, K::KEY_0},
    {GLFW_KEY_KP_1, K::KEY_1},
    {GLFW_KEY_KP_2, K::KEY_2},
    {GLFW_KEY_KP_3, K::KEY_3},
    {GLFW_KEY_KP_4, K::KEY_4},
    {GLFW_KEY_KP_5, K::KEY_5},
    {GLFW_KEY_KP_6, K::KEY_6},
    {GLFW_KEY_KP_7, K::KEY_7},
    {GLFW_KEY_KP_8, K::KEY_8},
    {GLFW_KEY_KP_9, K::KEY_9},
    {GLFW_KEY_KP_DECIMAL, K::KEY_PERIOD},
    {GLFW_KEY_KP_DIVIDE, K::KEY_KP_DIVIDE},
    {GLFW_KEY_KP_MULTIPLY, K::KEY_KP_MULTIPLY},
    {GLFW_KEY_KP_SUBTRACT, K::KEY_KP_MINUS},
    {GLFW_KEY_KP_ADD, K::KEY_KP_PLUS},
    {GLFW_KEY_KP_ENTER, K::KEY_ENTER},
    {GLFW_KEY_KP_EQUAL, K::KEY_EQUAL},
    {GLFW_KEY_LEFT_SHIFT, K::KEY_LEFT_SHIFT},
    {GLFW_KEY_LEFT_CONTROL, K::KEY_LEFT_CTRL},
    {GLFW_KEY_LEFT_ALT, K::KEY_LEFT_ALT},
    {GLFW_KEY_LEFT_SUPER, K::KEY_SUPER},
    {GLFW_KEY_RIGHT_SHIFT, K::KEY_RIGHT_SHIFT},
    {GLFW_KEY_RIGHT_CONTROL, K::KEY_RIGHT_CTRL},
    {GLFW_KEY_RIGHT_ALT, K::KEY_RIGHT_ALT},
    {GLFW_KEY_RIGHT_SUPER, K::KEY_SUPER},
    {GLFW_KEY_MENU, K::KEY_MENU},
};

// Built on first use and shared by all views. keyCodeFor also adds to it, so it may hold more
// entries than the table.
std::unordered_map<int, K>& keyMap() {
    static std::unordered_map<int, K> map;
    return map;
}

// Starts from an empty map so that entries keyCodeFor added for unlisted keys do not outlive the
// view that met them.
void fillKeyMap() {
    keyMap().clear();
    for (const KeyPair& pair : kKeyTable) {
        keyMap()[pair.glfwKey] = pair.keyCode;
    }
}

// UTF-8 of one code point; 0 bytes for what is no character (surrogates,
// values past U+10FFFF).
size_t encodeUTF8(unsigned int codePoint, char out[4]) {
    // The ranges are tested in rising order, and each later test relies on the earlier ones having
    // returned. Continuation bytes carry six bits each under the 0x80 mark.
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    // Example: U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    // This has to come before the three-byte case, whose range would otherwise take in the
    // surrogates.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
        return 0;
    }
    // Example: U+20AC gives 0xE2, then 0x82, then 0xAC.
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    if (codePoint <= 0x10FFFF) {
        out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 4;
    }
    return 0;
}

// The events passed in here are locals of the calling method, so the pointer is good only until
// the hook returns. With no hook set the event is dropped.
void dispatchToEngine(Event* event) {
    if (GLView::hooks().dispatchEvent) {
        GLView::hooks().dispatchEvent(event);
    }
}

void runHook(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

// Alert boxes of this program go to the log and standard error.
void showAlert(const char* message, const char* title) {
    log("%s: %s", title, message);
    std::fprintf(stderr, "%s: %s\n", title, message);
}

} // namespace

// The view that receives the callbacks, not owned. The constructor sets it and the destructor
// clears it, so a second view would take over the events of the first. While it is null, events
// still mark the frame dirty but go no further.
GLViewImpl* GLFWEventHandler::_view = nullptr;

// The one callback that does not mark the frame dirty: an error report changes nothing on screen.
void GLFWEventHandler::onGLFWError(int errorID, const char* errorDesc) {
    if (_view) {
        _view->onGLFWError(errorID, errorDesc);
    }
}

// As in the other input callbacks, the mark comes before the forwarding and does not depend on a
// view or on whether anything handles the event.
void GLFWEventHandler::onGLFWMouseCallBack(GLFWwindow* window, int button, int action, int modify) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWMouseCallBack(window, button, action, modify);
    }
}

void GLFWEventHandler::onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWMouseMoveCallBack(window, x, y);
    }
}

void GLFWEventHandler::onGLFWMouseScrollCallback(GLFWwindow* window, double x, double y) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWMouseScrollCallback(window, x, y);
    }
}

void GLFWEventHandler::onGLFWCharCallback(GLFWwindow* window, unsigned int character) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWCharCallback(window, character);
    }
}

void GLFWEventHandler::onGLFWKeyCallback(GLFWwindow* window, int key, int scancode, int action,
                                         int mods) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWKeyCallback(window, key, scancode, action, mods);
    }
}

void GLFWEventHandler::onGLFWWindowPosCallback(GLFWwindow* window, int x, int y) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWWindowPosCallback(window, x, y);
    }
}

void GLFWEventHandler::onGLFWframebuffersize(GLFWwindow* window, int w, int h) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWframebuffersize(window, w, h);
    }
}

void GLFWEventHandler::onGLFWWindowSizeFunCallback(GLFWwindow* window, int width, int height) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWWindowSizeFunCallback(window, width, height);
    }
}

// This and the next two callbacks only ask for a redraw; the view has no state that depends on
// them.
void GLFWEventHandler::onGLFWWindowChangedCallback(GLFWwindow*) { FrameDirty::mark(); }

void GLFWEventHandler::onGLFWWindowFocusCallback(GLFWwindow*, int) { FrameDirty::mark(); }

void GLFWEventHandler::onGLFWWindowContentScaleCallback(GLFWwindow*, float, float) { FrameDirty::mark(); }

void GLFWEventHandler::onGLFWWindowIconifyCallback(GLFWwindow* window, int iconified) {
    FrameDirty::mark();
    if (_view) {
        _view->onGLFWWindowIconifyCallback(window, iconified);
    }
}

// The view and the error callback are set before glfwInit so that errors raised during
// initialisation already reach the log; GLFW allows the error callback to be set that early.
GLViewImpl::GLViewImpl() {
    _viewName = "tess";
    fillKeyMap();
    GLFWEventHandler::setGLViewImpl(this);
    glfwSetErrorCallback(GLFWEventHandler::onGLFWError);
    glfwInit();
    // The window library opened the display connection; its loss ends the
    // process through the application's own teardown.
    watchDisplayConnection([] {
        // The hook is looked up when the connection is lost, not when the handler is installed, so
        // it may be set or changed after the view is made.
        if (const std::function<void()>& lost = GLView::hooks().displayLost) {
            lost();
        }
    });
    // Work handed over by another thread ends a wait for events.
    FrameDirty::setWaker(glfwPostEmptyEvent);
}

// The static pointer is cleared first, so a callback during shutdown finds no view. The waker goes
// before glfwTerminate because glfwPostEmptyEvent needs an initialised library. glfwTerminate also
// destroys any window still open, including one that end() let go of.
GLViewImpl::~GLViewImpl() {
    GLFWEventHandler::setGLViewImpl(nullptr);
    FrameDirty::setWaker(nullptr);
    glfwTerminate();
}

// Opens a 960 by 640 window at zoom 1. Like its siblings it constructs first and passes the init
// step as a function, since a constructor cannot return failure.
GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    return autoreleaseIfInitialised(new (std::nothrow) GLViewImpl(), [&](GLViewImpl* view) {
        return view->initWithRect(viewName, Rect(0, 0, kDefaultWidth, kDefaultHeight), 1.0f);
    });
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, Rect rect,
                                       float frameZoomFactor) {
    return autoreleaseIfInitialised(new (std::nothrow) GLViewImpl(), [&](GLViewImpl* view) {
        return view->initWithRect(viewName, rect, frameZoomFactor);
    });
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
    return autoreleaseIfInitialised(new (std::nothrow) GLViewImpl(),
                                    [&](GLViewImpl* view) { return view->initWithFullScreen(viewName); });
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName,
                                             const GLFWvidmode& videoMode, GLFWmonitor* monitor) {
    return autoreleaseIfInitialised(new (std::nothrow) GLViewImpl(), [&](GLViewImpl* view) {
        return view->initWithFullscreen(viewName, videoMode, monitor);
    });
}

// The common end of all the create functions. _monitor must already be set for full screen; while
// it is null an ordinary window opens. A false result leaves _mainWindow null, so the other
// methods treat the view as having no window.
bool GLViewImpl::initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor) {
    setViewName(viewName);
    _frameZoomFactor = frameZoomFactor;

    // Window hints affect only windows created afterwards, so they have to precede
    // glfwCreateWindow.
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, _glContextAttrs.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, _glContextAttrs.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, _glContextAttrs.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, _glContextAttrs.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, _glContextAttrs.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, _glContextAttrs.stencilBits);

    // The rect is in frame units and the window in zoomed ones: 960 by 640 at zoom 1.5 asks for
    // 1440 by 960. Fractions are cut off.
    int neededWidth = static_cast<int>(rect.size.width * _frameZoomFactor);
    int neededHeight = static_cast<int>(rect.size.height * _frameZoomFactor);
    _mainWindow =
        glfwCreateWindow(neededWidth, neededHeight, _viewName.c_str(), _monitor, nullptr);
    if (!_mainWindow) {
        // No display, or no context with the asked attributes.
        log("The window could not be opened");
        return false;
    }

    int realWidth = 0;
    int realHeight = 0;
    // The window system may grant another size than the one asked for. The rect is then worked
    // back from the real size: 1200 received instead of 1440 at zoom 1.5 gives a frame width of
    // 800. Without this the frame size set below would not fit the window.
    glfwGetWindowSize(_mainWindow, &realWidth, &realHeight);
    if (realWidth != neededWidth) {
        rect.size.width = realWidth / _frameZoomFactor;
    }
    if (realHeight != neededHeight) {
        rect.size.height = realHeight / _frameZoomFactor;
    }

    // glGetString and glewInit below both need a current context on this thread.
    glfwMakeContextCurrent(_mainWindow);
    glfwSetMouseButtonCallback(_mainWindow, GLFWEventHandler::onGLFWMouseCallBack);
    glfwSetCursorPosCallback(_mainWindow, GLFWEventHandler::onGLFWMouseMoveCallBack);
    glfwSetScrollCallback(_mainWindow, GLFWEventHandler::onGLFWMouseScrollCallback);
    glfwSetCharCallback(_mainWindow, GLFWEventHandler::onGLFWCharCallback);
    glfwSetKeyCallback(_mainWindow, GLFWEventHandler::onGLFWKeyCallback);
    glfwSetWindowPosCallback(_mainWindow, GLFWEventHandler::onGLFWWindowPosCallback);
    glfwSetFramebufferSizeCallback(_mainWindow, GLFWEventHandler::onGLFWframebuffersize);
    glfwSetWindowSizeCallback(_mainWindow, GLFWEventHandler::onGLFWWindowSizeFunCallback);
    glfwSetWindowIconifyCallback(_mainWindow, GLFWEventHandler::onGLFWWindowIconifyCallback);
    // Uncovered, focused or rescaled: the last frame is drawn again.
    glfwSetWindowRefreshCallback(_mainWindow, GLFWEventHandler::onGLFWWindowChangedCallback);
    glfwSetWindowFocusCallback(_mainWindow, GLFWEventHandler::onGLFWWindowFocusCallback);
    glfwSetWindowContentScaleCallback(_mainWindow, GLFWEventHandler::onGLFWWindowContentScaleCallback);

    // Follows the creation of the window because updateFrameSize does nothing without one, and
    // follows the callbacks so that a resize it causes is reported to them.
    setFrameSize(rect.size.width, rect.size.height);

    const char* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The version string begins with major.minor, so its leading number is enough: 1.4 is refused,
    // 4.6 passes.
    if (utils::atof(glVersion) < kMinimumGLVersion) {
        char message[kAlertBufferSize];
        std::snprintf(message, sizeof(message),
                      "OpenGL 1.5 or higher is required (your version is %s). Please upgrade the "
                      "driver of your video card.",
                      glVersion ? glVersion : "");
        showAlert(message, "OpenGL version too old");
        // A refused window must not stay on screen with nothing behind it.
        glfwDestroyWindow(_mainWindow);
        // Cleared because the other methods test this pointer before using the window; a stale one
        // would reach GLFW after the window is gone.
        _mainWindow = nullptr;
        return false;
    }
    if (!initGlew()) {
        glfwDestroyWindow(_mainWindow);
        _mainWindow = nullptr;
        return false;
    }
    // Lets vertex shaders set the point size through gl_PointSize; without it the fixed size from
    // glPointSize applies.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    chooseFramePresentation();
    return true;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    _monitor = glfwGetPrimaryMonitor();
    // Must stop here: initWithRect would take a null monitor as a request for an ordinary window.
    if (!_monitor) {
        return false;
    }
    const GLFWvidmode* videoMode = glfwGetVideoMode(_monitor);
    if (!videoMode) {
        return false;
    }
    // Taking the monitor's current mode as the size at zoom 1 keeps the desktop resolution instead
    // of switching modes.
    return initWithRect(viewName, Rect(0, 0, static_cast<float>(videoMode->width),
                                       static_cast<float>(videoMode->height)),
                        1.0f);
}

bool GLViewImpl::initWithFullscreen(const std::string& viewName, const GLFWvidmode& videoMode,
                                    GLFWmonitor* monitor) {
    _monitor = monitor;
    if (!_monitor) {
        return false;
    }
    // The refresh rate applies only to full screen windows. As with every hint, it has to be set
    // before initWithRect creates the window.
    glfwWindowHint(GLFW_REFRESH_RATE, videoMode.refreshRate);
    glfwWindowHint(GLFW_RED_BITS, videoMode.redBits);
    glfwWindowHint(GLFW_BLUE_BITS, videoMode.blueBits);
    glfwWindowHint(GLFW_GREEN_BITS, videoMode.greenBits);
    return initWithRect(viewName, Rect(0, 0, static_cast<float>(videoMode.width),
                                       static_cast<float>(videoMode.height)),
                        1.0f);
}

bool GLViewImpl::initGlew() {
    // Has to be set before glewInit. It makes GLEW load entry points the driver offers even if
    // they are missing from its extension list.
    glewExperimental = GL_TRUE;
    GLenum status = glewInit();
    // GLEW may not find the GLX display through GLFW's context on some
    // setups; what matters is that the GL entry points were loaded.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        log("GLEW could not load the OpenGL functions: %s",
            reinterpret_cast<const char*>(glewGetErrorString(status)));
        return false;
    }
    return true;
}

// The window is only flagged for closing and forgotten here; glfwTerminate in the destructor
// destroys it. release() may delete this view, so it has to stay the last statement and no member
// may be touched after it.
void GLViewImpl::end() {
    if (_mainWindow) {
        glfwSetWindowShouldClose(_mainWindow, 1);
        _mainWindow = nullptr;
    }
    release();
}

bool GLViewImpl::isOpenGLReady() {
    return _mainWindow != nullptr;
}

// Presents in one of two ways. A real swap leaves the back buffer undefined; a copy leaves it
// intact, so the next frame may redraw only what changed. _backHoldsFrame records which of the two
// happened last.
void GLViewImpl::swapBuffers() {
    if (!_mainWindow) {
        return;
    }
    if (!_backBufferCopy.available()) {
        glfwSwapBuffers(_mainWindow);
        return;
    }
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(_mainWindow, &width, &height);
    if (width <= 0 || height <= 0) {
        return; // minimised: nothing to show
    }
    if (_sizeChanged) {
        // The renderer takes the window's new size for its back buffer only
        // at a swap: this frame is swapped, the next copied.
        _sizeChanged = false;
        // After a swap the back buffer's contents are unknown, so backBufferAge must report 0 and
        // the next partial present must show the whole frame.
        _backHoldsFrame = false;
        glfwSwapBuffers(_mainWindow);
        return;
    }
    _backBufferCopy.show(0, 0, width, height);
    _backHoldsFrame = true;
}

void GLViewImpl::swapBuffersIn(int x, int y, int width, int height) {
    // A partial copy is right only if the rest of the window already shows the last frame. After a
    // resize or a real swap that does not hold, and the whole frame is presented. A resize clears
    // _backHoldsFrame, so this path also reaches the size handling in swapBuffers.
    if (!_backBufferCopy.available() || !_backHoldsFrame) {
        swapBuffers();
        return;
    }
    _backBufferCopy.show(x, y, width, height);
}

// 1 means the back buffer still holds the previous frame and a partial redraw is enough; 0 means
// its contents are unknown and everything must be drawn.
int GLViewImpl::backBufferAge() {
    return _backBufferCopy.available() && _backHoldsFrame ? 1 : 0;
}

void GLViewImpl::chooseFramePresentation() {
    // The way of presenting may change here, so what the back buffer holds no longer counts as
    // known until a frame has been copied.
    _backHoldsFrame = false;
    if (_mainWindow != nullptr) {
        (void)_backBufferCopy.choose();
    }
}

// The state is ignored: typed characters arrive through onGLFWCharCallback whatever it says.
void GLViewImpl::setIMEKeyboardState(bool) {}

// A missing window counts as closed, so a loop that tests this ends after end() has dropped the
// window.
bool GLViewImpl::windowShouldClose() {
    if (!_mainWindow) {
        return true;
    }
    return glfwWindowShouldClose(_mainWindow) != 0;
}

void GLViewImpl::pollEvents() {
    glfwPollEvents();
}

// Returns at the first event, at the timeout, or when another thread uses the waker set in the
// constructor. Zero or less handles what is pending without blocking; GLFW's timeout must not be
// negative.
void GLViewImpl::waitEvents(double seconds) {
    if (seconds > 0.0) {
        glfwWaitEventsTimeout(seconds);
    } else {
        glfwPollEvents();
    }
}

void GLViewImpl::setFrameSize(float width, float height) {
    GLView::setFrameSize(width, height);
    updateFrameSize();
}

// Fits the window to the frame size and works out whether the monitor has two pixels per window
// unit. It runs again after each change of frame size, zoom or retina setting, and does nothing
// until both a size and a window exist.
void GLViewImpl::updateFrameSize() {
    if (!(_screenSize.width > 0 && _screenSize.height > 0) || !_mainWindow) {
        return;
    }
    int w = 0, h = 0;
    glfwGetWindowSize(_mainWindow, &w, &h);
    int frameWidth = 0, frameHeight = 0;
    glfwGetFramebufferSize(_mainWindow, &frameWidth, &frameHeight);
    float pointsToPixels;
    // Example: window 960 by 640 with a 1920 by 1280 frame buffer, zoom 1. Retina enabled gives
    // factor 1 and scale 0.5, so a 960 by 640 frame gets a 480 by 320 window with one pixel per
    // frame unit. Disabled gives factor 2 and scale 1, so the window stays 960 by 640.
    if (frameWidth == 2 * w && frameHeight == 2 * h) {
        _retinaFactor = _isRetinaEnabled ? 1 : 2;
        pointsToPixels = 0.5f * _retinaFactor * _frameZoomFactor;
        _isInRetinaMonitor = true;
    } else {
        // Only leaving a doubled monitor resets the factor; otherwise a value set by enableRetina
        // stays in force.
        if (_isInRetinaMonitor) {
            _retinaFactor = 1;
        }
        pointsToPixels = _retinaFactor * _frameZoomFactor;
        _isInRetinaMonitor = false;
    }
    glfwSetWindowSize(_mainWindow, static_cast<int>(_screenSize.width * pointsToPixels),
                      static_cast<int>(_screenSize.height * pointsToPixels));
}

void GLViewImpl::enableRetina(bool enabled) {
    _isRetinaEnabled = enabled;
    _retinaFactor = enabled ? 1 : 2;
    updateFrameSize();
}

void GLViewImpl::setFrameZoomFactor(float zoomFactor) {
    // Zero must be kept out because window sizes and mouse positions are divided by this factor.
    TESS_CHECK(zoomFactor > 0.0f, "zoomFactor must be larger than 0");
    if (std::fabs(_frameZoomFactor - zoomFactor) < kFloatEpsilon) {
        return;
    }
    // Stored before the update, which reads it to compute the new window size.
    _frameZoomFactor = zoomFactor;
    updateFrameSize();
}

float GLViewImpl::getFrameZoomFactor() const {
    return _frameZoomFactor;
}

void GLViewImpl::setCursorVisible(bool isVisible) {
    if (_mainWindow) {
        // The hidden mode hides the cursor only over this window and does not confine it.
        glfwSetInputMode(_mainWindow, GLFW_CURSOR,
                         isVisible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
    }
}

int GLViewImpl::getRetinaFactor() const {
    return _retinaFactor;
}

// Turns design points into frame buffer pixels. With scale 2, retina factor 2, zoom 1 and a view
// port origin of 10, x = 5 becomes 5*2*2 + 10*2 = 40. Width and height are scaled but get no
// offset.
void GLViewImpl::setViewPortInPoints(float x, float y, float w, float h) {
    float pixels = _retinaFactor * _frameZoomFactor;
    experimental::Viewport viewport(
        x * _scaleX * pixels + _viewPortRect.origin.x * pixels,
        y * _scaleY * pixels + _viewPortRect.origin.y * pixels, w * _scaleX * pixels,
        h * _scaleY * pixels);
    if (hooks().setDefaultViewport) {
        hooks().setDefaultViewport(viewport);
    }
}

// The inverse of setViewPortInPoints, applied to the box OpenGL currently holds: with the same
// numbers, 40 becomes (40 - 20) / 4 = 5. It needs the current context and a scale other than zero.
Rect GLViewImpl::getScissorRect() const {
    GLfloat box[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, box);
    float pixels = _retinaFactor * _frameZoomFactor;
    return Rect((box[0] - _viewPortRect.origin.x * pixels) / (_scaleX * pixels),
                (box[1] - _viewPortRect.origin.y * pixels) / (_scaleY * pixels),
                box[2] / (_scaleX * pixels), box[3] / (_scaleY * pixels));
}

void GLViewImpl::onGLFWError(int errorID, const char* errorDesc) {
    log("GLFWError #%d Happen, %s\n", errorID, errorDesc ? errorDesc : "");
}

// Mouse y grows downwards and design y upwards, so y is measured from the lower edge of the view
// port. With origin 0, height 640 and scale 2, a mouse at (100, 100) gives (50, 270).
Vec2 GLViewImpl::cursorInDesign() const {
    return Vec2((_mouseX - _viewPortRect.origin.x) / _scaleX,
                (_viewPortRect.origin.y + _viewPortRect.size.height - _mouseY) / _scaleY);
}

void GLViewImpl::dispatchMouse(EventMouse::MouseEventType type, int button) {
    EventMouse event(type);
    // GLFW's button callback carries no position, so the event uses the one stored by the last
    // mouse move.
    Vec2 cursor = cursorInDesign();
    event.setCursorPosition(cursor.x, cursor.y);
    event.setMouseButton(button);
    dispatchToEngine(&event);
}

void GLViewImpl::onGLFWMouseCallBack(GLFWwindow*, int button, int action, int) {
    // The left button doubles as a single touch with id 0; other buttons produce mouse events
    // only.
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        intptr_t id = 0;
        if (action == GLFW_PRESS) {
            _captured = true;
            // An unset view port (Rect::ZERO) accepts a press anywhere; otherwise a touch begins
            // only inside it, not on the borders around it.
            if (_viewPortRect.equals(Rect::ZERO) ||
                _viewPortRect.containsPoint(Vec2(_mouseX, _mouseY))) {
                handleTouchesBegin(1, &id, &_mouseX, &_mouseY);
            }
        } else if (action == GLFW_RELEASE && _captured) {
            _captured = false;
            handleTouchesEnd(1, &id, &_mouseX, &_mouseY);
        }
    }
    if (action == GLFW_PRESS) {
        dispatchMouse(EventMouse::MouseEventType::MOUSE_DOWN, button);
    } else if (action == GLFW_RELEASE) {
        dispatchMouse(EventMouse::MouseEventType::MOUSE_UP, button);
    }
}

// Stores the position in frame units for every later mouse event, so it has to be updated before
// the touch and the event are sent. At zoom 1.5 a window x of 300 is stored as 200.
void GLViewImpl::onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y) {
    _mouseX = static_cast<float>(x) / getFrameZoomFactor();
    _mouseY = static_cast<float>(y) / getFrameZoomFactor();
    // In this state updateFrameSize made the window half the frame size, so positions are doubled:
    // the right edge of a 480 wide window becomes 960.
    if (_isInRetinaMonitor && _retinaFactor == 1) {
        _mouseX *= 2;
        _mouseY *= 2;
    }
    if (_captured) {
        intptr_t id = 0;
        handleTouchesMove(1, &id, &_mouseX, &_mouseY);
    }
    // A move event names one held button, the first pressed in the order left, right, middle; -1
    // means none is held.
    int button = -1;
    for (int candidate : {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT,
                          GLFW_MOUSE_BUTTON_MIDDLE}) {
        if (glfwGetMouseButton(window, candidate) == GLFW_PRESS) {
            button = candidate;
            break;
        }
    }
    dispatchMouse(EventMouse::MouseEventType::MOUSE_MOVE, button);
}

void GLViewImpl::onGLFWMouseScrollCallback(GLFWwindow*, double x, double y) {
    EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
    // The vertical direction is turned round: GLFW reports scrolling up as positive, so a step of
    // 1 reaches the engine as -1.
    event.setScrollData(static_cast<float>(x), -static_cast<float>(y));
    Vec2 cursor = cursorInDesign();
    event.setCursorPosition(cursor.x, cursor.y);
    dispatchToEngine(&event);
}

EventKeyboard::KeyCode GLViewImpl::keyCodeFor(int glfwKey) {
    auto found = keyMap().find(glfwKey);
    if (found == keyMap().end()) {
        // An unlisted key is remembered as KEY_NONE, so the next lookup finds it directly.
        keyMap()[glfwKey] = K::KEY_NONE;
        return K::KEY_NONE;
    }
    return found->second;
}

// Serves two receivers: the engine's keyboard listeners get one press and one release per key,
// while the IME dispatcher gets presses and repeats. Whether a field has the input is read before
// any dispatch, since a listener may change that.
void GLViewImpl::onGLFWKeyCallback(GLFWwindow*, int key, int, int action, int mods) {
    K code = keyCodeFor(key);
    // While a text field holds the input its keys are its own, as a native
    // field's would be: the scene's keyboard listeners (the menu key) see
    // none of them. Escape is no key of a field: it is the way back, and
    // goes to the listeners as ever (the back handling ends the editing of
    // what it closes).
    bool fieldHasInput = IMEDispatcher::sharedDispatcher()->hasAttachedDelegate();
    if (action == GLFW_PRESS && (!fieldHasInput || code == K::KEY_ESCAPE)) {
        // The GLFW key is stored, not the engine code, because different keys can share a code:
        // releasing keypad 0 must not stand for releasing the main 0.
        _keysDownInEngine.insert(key);
        EventKeyboard event(code, true);
        dispatchToEngine(&event);
    } else if (action == GLFW_RELEASE && _keysDownInEngine.erase(key) > 0) {
        EventKeyboard event(code, false);
        dispatchToEngine(&event);
    }
    // Repeats count here, unlike above, so holding Backspace or an arrow key keeps acting.
    if (action != GLFW_RELEASE) {
        if (code == K::KEY_BACKSPACE) {
            IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        } else {
            // The engine-drawn text field moves, deletes and copies through
            // here; the dispatcher passes on only a text field's keys.
            IMEDispatcher::sharedDispatcher()->dispatchEditingKey(code,
                                                                  static_cast<unsigned>(mods));
        }
    }
}

// GLFW delivers text here after applying the keyboard layout, separately from the key callback.
// The buffer has no terminating zero, so the length has to go with it; it is 0 for a code point
// that is no character.
void GLViewImpl::onGLFWCharCallback(GLFWwindow*, unsigned int character) {
    char text[4];
    size_t length = encodeUTF8(character, text);
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text, length);
}

void GLViewImpl::onGLFWWindowPosCallback(GLFWwindow*, int, int) {
    runHook(hooks().setViewport);
}

// Notices a move between an ordinary and a doubled monitor by comparing the expected pixel size
// with the real one. The size guard also protects the divisions below from zero.
void GLViewImpl::onGLFWframebuffersize(GLFWwindow* window, int w, int h) {
    if (w <= 0 || h <= 0) {
        return; // a minimised window has no frame buffer to compare with
    }
    // The back buffer at its new size holds nothing known.
    _backHoldsFrame = false;
    _sizeChanged = true;
    float pixels = _retinaFactor * _frameZoomFactor;
    // With a 960 wide frame and factors of 1, a 1920 pixel buffer gives 0.5 (now on a doubled
    // monitor) and a 480 pixel buffer gives 2 (back on an ordinary one). Any other ratio leaves
    // the window alone, which also ends the chain of callbacks once a resize made here has brought
    // the ratio to 1.
    float factorX = _screenSize.width / w * pixels;
    float factorY = _screenSize.height / h * pixels;
    if (std::fabs(factorX - 0.5f) < kFloatEpsilon && std::fabs(factorY - 0.5f) < kFloatEpsilon) {
        _isInRetinaMonitor = true;
        _retinaFactor = _isRetinaEnabled ? 1 : 2;
        float scale = 0.5f * _retinaFactor * _frameZoomFactor;
        // With retina enabled the window is halved to 480 so that its buffer is 960 again;
        // disabled, factor 2 keeps it at 960 with a 1920 pixel buffer.
        glfwSetWindowSize(window, static_cast<int>(_screenSize.width * scale),
                          static_cast<int>(_screenSize.height * scale));
    } else if (std::fabs(factorX - 2.0f) < kFloatEpsilon &&
               std::fabs(factorY - 2.0f) < kFloatEpsilon) {
        // The halved window is brought back to full size, since one window unit is one pixel
        // again.
        _isInRetinaMonitor = false;
        _retinaFactor = 1;
        float scale = _retinaFactor * _frameZoomFactor;
        glfwSetWindowSize(window, static_cast<int>(_screenSize.width * scale),
                          static_cast<int>(_screenSize.height * scale));
    }
}

void GLViewImpl::onGLFWWindowSizeFunCallback(GLFWwindow*, int, int) {
    // Until a resolution policy is chosen there is no design resolution to fit. The fit is
    // recomputed before the hook runs, so the hook sees the new scale and view port.
    if (_resolutionPolicy != ResolutionPolicy::UNKNOWN) {
        updateDesignResolutionSize();
        runHook(hooks().setViewport);
    }
}

void GLViewImpl::onGLFWWindowIconifyCallback(GLFWwindow*, int iconified) {
    // GLFW passes GLFW_TRUE when the window is minimised and GLFW_FALSE when it is restored, so
    // each hook runs on a change of state.
    if (iconified == GLFW_TRUE) {
        runHook(hooks().didEnterBackground);
    } else {
        runHook(hooks().willEnterForeground);
    }
}

} // namespace tess
