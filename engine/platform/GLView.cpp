/*
 * Fits a design area into the window's frame and carries coordinates both ways through the result.
 * setDesignResolutionSize runs the fit, which leaves two scales and a viewport rectangle;
 * rectangles bound for the window are multiplied by the scales and shifted by the viewport's
 * origin, while touches and the scissor read-back take the inverse path. Touches live in
 * process-wide slots from their begin to their end or cancel, and a batch of contacts leaves as at
 * most one event through the hooks.
 */
#include "engine/platform/GLView.h"

#include "engine/base/Log.h"
#include "engine/base/Touch.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace tess {

namespace {

// The lowest free slot, taken at once; -1 when all are in use.
int takeFreeSlot(GLView::TouchTracking& tracking) {
    // The slot number becomes the touch's id, so a released low id is given out again before a
    // higher unused one.
    for (int slot = 0; slot < EventTouch::MAX_TOUCHES; ++slot) {
        uint32_t bit = 1u << slot;
        if ((tracking.usedSlots & bit) == 0) {
            tracking.usedSlots |= bit;
            return slot;
        }
    }
    return -1;
}

void freeSlot(GLView::TouchTracking& tracking, int slot) {
    // Shifting by a negative or too large count is undefined, so such a slot is refused before the
    // mask is built.
    if (slot < 0 || slot >= EventTouch::MAX_TOUCHES) {
        return;
    }
    tracking.usedSlots &= ~(1u << slot);
}

} // namespace

GLContextAttrs GLView::_glContextAttrs = {5, 6, 5, 0, 16, 0};

GLViewHooks& GLView::hooks() {
    // Built on the first call, so owners can fill the hooks whatever the order in which static
    // objects are initialised.
    static GLViewHooks instance;
    return instance;
}

GLView::TouchTracking& GLView::touchTracking() {
    static TouchTracking tracking;
    return tracking;
}

void GLView::dispatch(Event* event) {
    // Calling an empty std::function would throw; without a dispatcher the event is dropped while
    // the callers' slot bookkeeping goes on.
    if (hooks().dispatchEvent) {
        hooks().dispatchEvent(event);
    }
}

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setGLContextAttrs(GLContextAttrs& glContextAttrs) {
    _glContextAttrs = glContextAttrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return _glContextAttrs;
}

// The viewport's origin is in frame units, so it is added after the design scale and before the
// zoom and retina factor. With scale 2, origin 100 and factor 1, a design x of 10 lands on pixel
// edge 120.
bool GLView::windowEdgesOf(const Rect& points, float& left, float& bottom, float& right, float& top) const {
    const float pixels = getFrameZoomFactor() * static_cast<float>(getRetinaFactor());
    left = (points.getMinX() * _scaleX + _viewPortRect.origin.x) * pixels;
    bottom = (points.getMinY() * _scaleY + _viewPortRect.origin.y) * pixels;
    right = (points.getMaxX() * _scaleX + _viewPortRect.origin.x) * pixels;
    top = (points.getMaxY() * _scaleY + _viewPortRect.origin.y) * pixels;
    return std::isfinite(left) && std::isfinite(bottom) && std::isfinite(right) && std::isfinite(top);
}

FrameRect GLView::windowPixelsOf(const Rect& points, float margin) const {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    // Converting NaN or infinity to int is undefined, hence the test before the casts below.
    if (!windowEdgesOf(points, left, bottom, right, top) || !std::isfinite(margin)) {
        return FrameRect{};
    }
    left -= margin;
    bottom -= margin;
    right += margin;
    top += margin;
    const int x = static_cast<int>(std::floor(left));
    const int y = static_cast<int>(std::floor(bottom));
    // The size is taken between the rounded edges, not rounded from the width: edges 10.2 and 20.1
    // with margin 1 become 9.2 and 21.1, so x is 9 and the width 22 - 9 = 13.
    return FrameRect{x, y, static_cast<int>(std::ceil(right)) - x, static_cast<int>(std::ceil(top)) - y};
}

PixelCoverage GLView::windowCoverageOf(const Rect& points) const {
    // A vertex lands on the rasteriser's sub-pixel grid and the matrices
    // round: a centre this close to an edge may fall either side.
    constexpr float kRounding = 1.0f / 64.0f;
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    if (!windowEdgesOf(points, left, bottom, right, top)) {
        return PixelCoverage{};
    }
    // Pixel i's centre is i + 0.5.
    const auto span = [](float low, float high, float rounding, int& first, int& count) {
        // A positive rounding shrinks the span and a negative one widens it. For a low edge of
        // 10.5, exactly on pixel 10's centre, the certain span starts at ceil(10.016) = 11 and the
        // possible one at ceil(9.984) = 10.
        first = static_cast<int>(std::ceil(low + rounding - 0.5f));
        const int last = static_cast<int>(std::floor(high - rounding - 0.5f));
        count = last >= first ? last - first + 1 : 0;
    };
    PixelCoverage coverage;
    span(left, right, kRounding, coverage.certain.x, coverage.certain.width);
    span(bottom, top, kRounding, coverage.certain.y, coverage.certain.height);
    span(left, right, -kRounding, coverage.possible.x, coverage.possible.width);
    span(bottom, top, -kRounding, coverage.possible.y, coverage.possible.height);
    // One axis can hold no centre while the other does; resetting the whole rectangle leaves no
    // stray position or length behind.
    if (coverage.certain.empty()) {
        coverage.certain = FrameRect{};
    }
    if (coverage.possible.empty()) {
        coverage.possible = FrameRect{};
    }
    return coverage;
}

void GLView::swapBuffersIn(int, int, int, int) {
    swapBuffers();
}

bool GLView::windowShouldClose() {
    return false;
}

void GLView::pollInputEvents() {
    pollEvents();
}

void GLView::pollEvents() {}

void GLView::waitEvents(double seconds) {
    // Zero or a negative time skips the sleep but still polls. Input arriving during the sleep is
    // handled only after it ends.
    if (seconds > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    pollEvents();
}

const Size& GLView::getFrameSize() const {
    return _screenSize;
}

void GLView::setFrameSize(float width, float height) {
    // An earlier design size is overwritten too, so setDesignResolutionSize has to be called again
    // afterwards to restore it and refit the scales and viewport.
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
}

// Ignored here, in step with getFrameZoomFactor, which stays 1; a view that zooms has to override
// both.
void GLView::setFrameZoomFactor(float) {}

float GLView::getFrameZoomFactor() const {
    return 1.0f;
}

void GLView::setCursorVisible(bool) {}

int GLView::getRetinaFactor() const {
    return 1;
}

bool GLView::setContentScaleFactor(float) {
    return false;
}

float GLView::getContentScaleFactor() const {
    return 1.0f;
}

bool GLView::isRetinaDisplay() const {
    return false;
}

Size GLView::getVisibleSize() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // Dividing the frame by the scale gives the uncropped share: a frame of 800x600 over a
        // design of 400x400 has scale 2, so 400x300 is visible.
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // Half of the cropped part lies on each side. In the 800x600 over 400x400 case the origin
        // is (0, (400 - 300) / 2) = (0, 50).
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2(0.0f, 0.0f);
}

Rect GLView::getVisibleRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    TESS_CHECK(policy != ResolutionPolicy::UNKNOWN, "should set resolutionPolicy");
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    // Both values are stored first because the fit reads them from the members, and may then
    // change the stored width or height.
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

const Size& GLView::getDesignResolutionSize() const {
    return _designResolutionSize;
}

void GLView::updateDesignResolutionSize() {
    // Keeps the divisions below away from zero. When a side is not positive, the old scales and
    // viewport stay and the hook is not called.
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0 &&
          _designResolutionSize.height > 0)) {
        return;
    }
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // A design of 400x400 in a frame of 800x600 gets min(2, 1.5) = 1.5: a 600x600 viewport
        // with borders of 100 at the left and right.
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // Rounded up so the design area is never narrower than the frame. A frame 1001 wide at
        // scale 2 gives 501, not 500.5, and the viewport then overhangs by half a unit on each
        // side.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break;
    }
    float viewPortWidth = _designResolutionSize.width * _scaleX;
    float viewPortHeight = _designResolutionSize.height * _scaleY;
    // The origin turns negative when the scaled design area is larger than the frame, as it is
    // when NO_BORDER crops.
    _viewPortRect.setRect((_screenSize.width - viewPortWidth) / 2,
                          (_screenSize.height - viewPortHeight) / 2, viewPortWidth,
                          viewPortHeight);
    // Called last, so the receiver already sees the new scales, viewport and possibly adjusted
    // design size.
    if (hooks().designResolutionChanged) {
        hooks().designResolutionChanged(_designResolutionSize);
    }
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    experimental::Viewport viewport(x * _scaleX + _viewPortRect.origin.x,
                                    y * _scaleY + _viewPortRect.origin.y, w * _scaleX,
                                    h * _scaleY);
    if (hooks().setDefaultViewport) {
        hooks().setDefaultViewport(viewport);
    }
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    const FrameRect box = scissorPixelsInPoints(x, y, w, h);
    glScissor(box.x, box.y, box.width, box.height);
}

FrameRect GLView::scissorPixelsInPoints(float x, float y, float w, float h) const {
    const float pixels = getFrameZoomFactor() * static_cast<float>(getRetinaFactor());
    // The casts cut towards zero, and position and size are cut separately; windowPixelsOf instead
    // rounds its edges outwards.
    return FrameRect{static_cast<GLint>(x * _scaleX * pixels + _viewPortRect.origin.x * pixels),
                     static_cast<GLint>(y * _scaleY * pixels + _viewPortRect.origin.y * pixels),
                     static_cast<GLsizei>(w * _scaleX * pixels), static_cast<GLsizei>(h * _scaleY * pixels)};
}

bool GLView::isScissorEnabled() {
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

Rect GLView::getScissorRect() const {
    GLfloat box[4] = {0, 0, 0, 0};
    // Asks GL for its current box, so a context must be current on this thread.
    glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX,
                (box[1] - _viewPortRect.origin.y) / _scaleY, box[2] / _scaleX, box[3] / _scaleY);
}

void GLView::setViewName(const std::string& viewname) {
    _viewName = viewname;
}

void GLView::placeTouch(Touch* touch, int slot, float x, float y) const {
    // Inverse of the viewport mapping: with origin 100 and scale 1.5, a frame x of 400 becomes
    // 200. The viewport is centred, so its margins at top and bottom are equal and the same y
    // offset serves for a y counted downwards.
    touch->setTouchInfo(slot, (x - _viewPortRect.origin.x) / _scaleX,
                        (y - _viewPortRect.origin.y) / _scaleY);
}

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    TouchTracking& tracking = touchTracking();
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        // A contact already being tracked keeps its touch; a second begin, even within the same
        // arrays, would otherwise take another slot and orphan the first touch.
        if (tracking.idToSlot.count(ids[i]) != 0) {
            continue;
        }
        int slot = takeFreeSlot(tracking);
        if (slot == -1) {
            log("The touches is more than MAX_TOUCHES, unusedIndex = %d", slot);
            continue;
        }
        // The reference made here belongs to the slot until the contact ends or is cancelled, when
        // handleTouchesOfEndOrCancel releases it.
        Touch* touch = new Touch();
        tracking.slots[slot] = touch;
        placeTouch(touch, slot, xs[i], ys[i]);
        tracking.idToSlot[ids[i]] = slot;
        touchEvent.addTouch(touch);
    }
    // No event goes out when each contact was a repeat or found no slot.
    if (touchEvent.getTouches().empty()) {
        log("touchesBegan: size = 0");
        return;
    }
    touchEvent.setEventCode(EventTouch::EventCode::BEGAN);
    dispatch(&touchEvent);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    TouchTracking& tracking = touchTracking();
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto found = tracking.idToSlot.find(ids[i]);
        if (found == tracking.idToSlot.end()) {
            log("if the index doesn't exist, it is an error");
            continue;
        }
        Touch* touch = tracking.slots[found->second];
        if (!touch) {
            // The contacts gathered so far still move: they go out below.
            log("Moving touches with id: %ld error", static_cast<long>(ids[i]));
            break;
        }
        // The touch object made at begin is updated in place, so listeners meet the same pointer
        // for the whole life of a contact.
        placeTouch(touch, found->second, xs[i], ys[i]);
        touchEvent.addTouch(touch);
    }
    if (touchEvent.getTouches().empty()) {
        log("touchesMoved: size = 0");
        return;
    }
    touchEvent.setEventCode(EventTouch::EventCode::MOVED);
    dispatch(&touchEvent);
}

void GLView::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[],
                                        float xs[], float ys[]) {
    TouchTracking& tracking = touchTracking();
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto found = tracking.idToSlot.find(ids[i]);
        if (found == tracking.idToSlot.end()) {
            log("if the index doesn't exist, it is an error");
            continue;
        }
        // Copied out because erasing the map entry below invalidates the iterator.
        int slot = found->second;
        Touch* touch = tracking.slots[slot];
        if (!touch) {
            // The contacts gathered so far have already left their slots:
            // they must still end and be released below, or they are lost.
            log("Ending touches with id: %ld error", static_cast<long>(ids[i]));
            break;
        }
        placeTouch(touch, slot, xs[i], ys[i]);
        touchEvent.addTouch(touch);
        // Slot and id are given up before the dispatch, so getAllTouches no longer lists this
        // touch while listeners handle its end. The event's list is then what still leads to it.
        tracking.slots[slot] = nullptr;
        freeSlot(tracking, slot);
        tracking.idToSlot.erase(found);
    }
    if (touchEvent.getTouches().empty()) {
        log("touchesEnded or touchesCancel: size = 0");
        return;
    }
    touchEvent.setEventCode(eventCode);
    dispatch(&touchEvent);
    // Drops the reference held since the touch was made. It has to follow the dispatch, because
    // listeners still use these touches.
    for (Touch* touch : touchEvent.getTouches()) {
        touch->release();
    }
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

// The pointers are lent, with no reference added: each may dangle once its contact has ended,
// unless the caller retains it.
std::vector<Touch*> GLView::getAllTouches() const {
    std::vector<Touch*> touches;
    const TouchTracking& tracking = touchTracking();
    for (int slot = 0; slot < EventTouch::MAX_TOUCHES; ++slot) {
        if (tracking.slots[slot]) {
            touches.push_back(tracking.slots[slot]);
        }
    }
    return touches;
}

} // namespace tess
