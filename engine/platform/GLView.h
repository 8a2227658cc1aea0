// The view between the window and the engine.
//
// It holds the frame size (the drawing surface, in frame points), the
// design resolution the application lays its screens out in, and the
// resolution policy that fits one into the other; from them it derives the
// two scale factors and the viewport rectangle (where the design area lies
// in the frame, always centred). It converts viewport and scissor
// rectangles from design units to frame coordinates, and turns raw pointer
// contacts into Touch objects and touch events in fifteen process-wide
// slots, handed to the event dispatcher.
//
// The view reaches the director, the event dispatcher, the cameras and the
// application only through GLView::hooks(), which their owners fill at
// start-up; an empty hook is a step that does not happen (no event is
// delivered, no camera viewport set). The desktop window (GLViewImpl) is
// the only concrete view.
//
// Main thread only: the window library runs the input callbacks inside the
// main loop's event polling. Nothing is locked.
#pragma once

#include "engine/base/EventTouch.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tess {

class Event;
class Touch;

enum class ResolutionPolicy : int32_t {
    // Each axis scaled on its own: the design area fills the frame, stretched.
    EXACT_FIT = 0,
    // The larger scale for both: the design area covers the frame, cropped.
    NO_BORDER = 1,
    // The smaller scale for both: the design area shown whole, with borders.
    SHOW_ALL = 2,
    // The vertical scale for both; the design width follows the frame.
    FIXED_HEIGHT = 3,
    // The horizontal scale for both; the design height follows the frame.
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// Bit counts of the context the next window asks for.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

namespace experimental {
// A camera's viewport: pixels for the window's default viewport, fractions
// of the target for a camera drawing into its own frame buffer.
struct Viewport {
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : _left(left), _bottom(bottom), _width(width), _height(height) {}
    float _left = 0.0f;
    float _bottom = 0.0f;
    float _width = 1.0f;
    float _height = 1.0f;
};
} // namespace experimental

// What the view calls above itself. Filled by the director, the event
// dispatcher and the application when they start; empty until then.
struct GLViewHooks {
    // The director's EventDispatcher::dispatchEvent: touch, mouse and key
    // events go out through it, synchronously.
    std::function<void(Event*)> dispatchEvent;
    // After the design resolution was fitted: the director's window size in
    // points becomes the given size, its statistics are marked for refresh
    // and its GL defaults are set again.
    std::function<void(const Size& designResolutionSize)> designResolutionChanged;
    // Camera::setDefaultViewport.
    std::function<void(const experimental::Viewport&)> setDefaultViewport;
    // Director::setViewport, when the window moved or changed size.
    std::function<void()> setViewport;
    // The application's applicationDidEnterBackground and
    // applicationWillEnterForeground (the window minimised and restored).
    std::function<void()> didEnterBackground;
    std::function<void()> willEnterForeground;
    // The application's applicationDisplayLost: the display connection
    // broke, and the process ends once it returns.
    std::function<void()> displayLost;
};

class GLView : public Ref {
public:
    // Slot bookkeeping of the touch tracking, shared by every view: slot i
    // owns the live touch whose id is i; bit i of usedSlots is set while
    // slot i is taken; idToSlot maps the platform's contact id to its slot.
    struct TouchTracking {
        Touch* slots[EventTouch::MAX_TOUCHES] = {};
        uint32_t usedSlots = 0;
        std::map<intptr_t, int> idToSlot;
    };

    static GLViewHooks& hooks();

    ~GLView() override;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // How many frames ago the back buffer's content was drawn (1: the last
    // frame); 0 when it holds nothing known.
    virtual int backBufferAge() { return 0; }
    // Shows a frame of which only that rectangle (pixels, origin bottom
    // left) differs from the one shown before; swaps by default.
    virtual void swapBuffersIn(int x, int y, int width, int height);
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose();
    virtual void pollInputEvents();
    virtual void pollEvents();
    // Waits up to `seconds` for window or input events (or a wake-up from
    // another thread) and dispatches them; by default sleeps, then polls.
    virtual void waitEvents(double seconds);

    virtual const Size& getFrameSize() const;
    // Sets the frame and the design resolution to the size; scales and the
    // viewport are not recomputed.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoomFactor);
    virtual float getFrameZoomFactor() const;
    virtual void setCursorVisible(bool visible);
    virtual int getRetinaFactor() const;
    virtual bool setContentScaleFactor(float scaleFactor);
    virtual float getContentScaleFactor() const;
    virtual bool isRetinaDisplay() const;

    // The part of the design area the frame shows: under NO_BORDER the
    // uncropped share, otherwise the whole design resolution.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // Stores the size and the policy and fits the design area into the
    // frame. UNKNOWN is a caller error; a zero width or height changes
    // nothing.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const;

    // A rectangle in design units made the cameras' default viewport, or the
    // GL scissor box, in frame coordinates.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    // The scissor box setScissorInPoints sets for that rectangle (window
    // pixels at the frame's zoom and retina factor).
    FrameRect scissorPixelsInPoints(float x, float y, float w, float h) const;
    virtual bool isScissorEnabled();
    // The GL scissor box in design units.
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& viewname);

    // Contacts as parallel arrays: platform ids and positions in frame
    // points, origin at the frame's top-left, y downwards.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    const std::string& getViewName() const { return _viewName; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    // The window pixels (origin at the bottom left) that a rectangle of
    // design points covers, rounded outwards and grown by `margin` pixels on
    // each side; empty when not finite.
    FrameRect windowPixelsOf(const Rect& points, float margin) const;
    // The window pixels a rectangle of design points lights when drawn
    // (pixel centres inside it); both empty when not finite.
    PixelCoverage windowCoverageOf(const Rect& points) const;
    // A rectangle of design points's edges in window pixels; false when not
    // finite.
    bool windowEdgesOf(const Rect& points, float& left, float& bottom, float& right, float& top) const;
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }
    // The live touches, in slot order.
    std::vector<Touch*> getAllTouches() const;

    static void setGLContextAttrs(GLContextAttrs& glContextAttrs);
    static GLContextAttrs getGLContextAttrs();
    static GLContextAttrs _glContextAttrs;

protected:
    GLView();

    void updateDesignResolutionSize();
    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[],
                                    float xs[], float ys[]);
    // Moves the touch to a point given in frame-buffer coordinates.
    void placeTouch(Touch* touch, int slot, float x, float y) const;
    static TouchTracking& touchTracking();
    static void dispatch(Event* event);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

} // namespace tess
