// The desktop window: a GLFW window with an OpenGL compatibility context,
// the one concrete GLView.
//
// It opens with the context attributes the application chose
// (GLView::setGLContextAttrs), refuses OpenGL older than 1.5 (the alert
// goes to the log and standard error and the window is closed again),
// loads the GL functions through GLEW, keeps the window sized to the frame
// under retina displays and a zoom factor, and turns the window library's
// callbacks into engine input: the left button is one touch (platform id
// 0) through the view's touch tracking; every button, movement and wheel
// step is a mouse event; every key press and release is a keyboard event
// (repeats are not); characters, Backspace and a text field's editing keys
// (on press and repeat) go to the text input dispatcher. Minimising and
// restoring reach the application's background and foreground hooks.
//
// create* answer an autoreleased view, or null when the window could not
// be opened; the caller treats null as a failed start. end() closes the
// window and drops the view's own reference; the destructor terminates
// GLFW, closing any window of the process.
//
// Main thread only: GLFW runs the callbacks inside pollEvents.
#pragma once

#include "engine/base/EventKeyboard.h"
#include "engine/base/EventMouse.h"
#include "engine/platform/GLView.h"
#include "engine/platform/linux/BackBufferCopy.h"

#include <set>
#include <string>

struct GLFWwindow;
struct GLFWmonitor;
struct GLFWvidmode;

namespace tess {

class GLViewImpl : public GLView {
public:
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* createWithRect(const std::string& viewName, Rect rect,
                                      float frameZoomFactor = 1.0f);
    static GLViewImpl* createWithFullScreen(const std::string& viewName);
    static GLViewImpl* createWithFullScreen(const std::string& viewName,
                                            const GLFWvidmode& videoMode, GLFWmonitor* monitor);

    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void swapBuffersIn(int x, int y, int width, int height) override;
    // 1 while frames are shown by copying and the back buffer holds the
    // last one, else 0.
    int backBufferAge() override;
    void setIMEKeyboardState(bool open) override;
    bool windowShouldClose() override;
    void pollEvents() override;
    void waitEvents(double seconds) override;
    void setFrameSize(float width, float height) override;
    void setFrameZoomFactor(float zoomFactor) override;
    float getFrameZoomFactor() const override;
    void setCursorVisible(bool isVisible) override;
    int getRetinaFactor() const override;
    void setViewPortInPoints(float x, float y, float w, float h) override;
    Rect getScissorRect() const override;

    void enableRetina(bool enabled);
    void updateFrameSize();
    // The window for code that must speak to GLFW itself (the clipboard of
    // the edit box); null before opening and after end().
    GLFWwindow* getWindow() const { return _mainWindow; }

    // The members GLFWEventHandler forwards to.
    void onGLFWError(int errorID, const char* errorDesc);
    void onGLFWMouseCallBack(GLFWwindow* window, int button, int action, int modify);
    void onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y);
    void onGLFWMouseScrollCallback(GLFWwindow* window, double x, double y);
    void onGLFWKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    void onGLFWCharCallback(GLFWwindow* window, unsigned int character);
    void onGLFWWindowPosCallback(GLFWwindow* window, int x, int y);
    void onGLFWframebuffersize(GLFWwindow* window, int w, int h);
    void onGLFWWindowSizeFunCallback(GLFWwindow* window, int width, int height);
    void onGLFWWindowIconifyCallback(GLFWwindow* window, int iconified);

    // The engine's code for a GLFW key token (0 for keys it does not map).
    static EventKeyboard::KeyCode keyCodeFor(int glfwKey);

protected:
    GLViewImpl();
    ~GLViewImpl() override;

    [[nodiscard]] bool initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor);
    [[nodiscard]] bool initWithFullScreen(const std::string& viewName);
    [[nodiscard]] bool initWithFullscreen(const std::string& viewName,
                                          const GLFWvidmode& videoMode, GLFWmonitor* monitor);
    [[nodiscard]] bool initGlew();

private:
    // The cursor in design units, origin at the bottom-left of the design area.
    Vec2 cursorInDesign() const;
    void dispatchMouse(EventMouse::MouseEventType type, int button);

    bool _captured = false;
    bool _isInRetinaMonitor = false;
    bool _isRetinaEnabled = false;
    int _retinaFactor = 1;
    float _frameZoomFactor = 1.0f;
    GLFWwindow* _mainWindow = nullptr;
    // Frames shown by copying the back buffer (a software renderer that can),
    // else swapped.
    BackBufferCopy _backBufferCopy;
    // While copying: whether the back buffer holds the last frame shown, and
    // whether the window's size changed since the last swap.
    bool _backHoldsFrame = false;
    bool _sizeChanged = false;
    void chooseFramePresentation();
    GLFWmonitor* _monitor = nullptr;
    float _mouseX = 0.0f;
    float _mouseY = 0.0f;
    // Keys whose press reached the engine's listeners: their release does
    // too, even when a text field took the input in between.
    std::set<int> _keysDownInEngine;

    friend class GLFWEventHandler;
};

// Static callbacks handed to GLFW; each forwards to the view that receives
// them, and does nothing when there is none.
class GLFWEventHandler {
public:
    static void setGLViewImpl(GLViewImpl* view) { _view = view; }

    static void onGLFWError(int errorID, const char* errorDesc);
    static void onGLFWMouseCallBack(GLFWwindow* window, int button, int action, int modify);
    static void onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y);
    static void onGLFWMouseScrollCallback(GLFWwindow* window, double x, double y);
    static void onGLFWCharCallback(GLFWwindow* window, unsigned int character);
    static void onGLFWKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onGLFWWindowPosCallback(GLFWwindow* window, int x, int y);
    static void onGLFWframebuffersize(GLFWwindow* window, int w, int h);
    static void onGLFWWindowSizeFunCallback(GLFWwindow* window, int width, int height);
    static void onGLFWWindowIconifyCallback(GLFWwindow* window, int iconified);
    // Exposed (the window's contents must be drawn again).
    static void onGLFWWindowChangedCallback(GLFWwindow* window);
    static void onGLFWWindowFocusCallback(GLFWwindow* window, int focused);
    static void onGLFWWindowContentScaleCallback(GLFWwindow* window, float xScale, float yScale);

private:
    static GLViewImpl* _view;
};

} // namespace tess
