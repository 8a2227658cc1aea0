/*
 * Shows a clipped window onto an inner container at least as large as the view, and moves that
 * container by touch, wheel, glide or direct call. Children given to the view land in the
 * container; scroll bars sit beside it as protected children. A press clears the recorded samples,
 * moves shift the content and add samples, and the release turns them into a bounce back or an
 * inertia glide, which update() then advances frame by frame. Movement ends in
 * setInnerContainerPosition, which tells the listeners. The four boundary fields hold the view's
 * edges, and the overshoot tests compare the container's edges with them.
 */
#include "engine/ui/UIScrollView.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Camera.h"
#include "engine/2d/TweenFunction.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventMouse.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/base/Utils.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/ui/UIScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tess {
namespace ui {

namespace {

// The container and the bars are siblings among the protected children, so the bars need the
// higher z order to be drawn over the content.
constexpr int kInnerContainerZOrder = 1;
constexpr int kInnerContainerTag = 1;
constexpr int kScrollBarZOrder = 2;
// A glide that stands past an edge runs out this much faster.
constexpr float kOutOfBoundaryBreakingFactor = 45000.0f / ScrollView::kInertiaDeceleration;

// Registered during static initialisation, so the factory can build a view from its type name
// alone. createInstance has the plain Ref* signature the registration takes.
const ObjectFactory::TInfo s_scrollViewType("ScrollView", &ScrollView::createInstance);

// An exact comparison is enough: an axis that needs no correction is left at its initial value,
// not computed. A negative zero, as the wheel's sign change can yield, also counts as zero.
bool isZero(const Vec2& v) { return v.x == 0.0f && v.y == 0.0f; }

} // namespace

// Answers an autoreleased view, or null when allocation or init fails. A view that failed init is
// deleted directly because it has not been handed to the autorelease pool yet.
ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* ScrollView::createInstance() { return create(); }

ScrollView::ScrollView() {
    setTouchEnabled(true);
    _propagateTouchEvents = false;
    _wheelListener = EventListenerMouse::create();
    if (_wheelListener) {
        // Retained here so that the destructor still has a valid listener to unregister, whatever
        // the dispatcher does with it meanwhile.
        _wheelListener->retain();
        // The callback captures this without retaining it, so the listener must not stay
        // registered longer than the view; the destructor removes it. Propagation stops only when
        // the view really moved, so a wheel turn over a view already at its edge goes on to the
        // next listener, such as a surrounding scroll view.
        _wheelListener->onMouseScroll = [this](Event* event) {
            auto* wheel = static_cast<EventMouse*>(event);
            if (scrollByWheel(wheel->getLocationInView(), wheel->getScrollX(), wheel->getScrollY())) {
                wheel->stopPropagation(); // the innermost view under the cursor takes it
            }
        };
        if (_eventDispatcher) {
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_wheelListener, this);
        }
    }
}

// Unregisters the wheel listener before giving up the reference taken in the constructor. The bars
// and the event target are only forgotten, not released, because this class never retained them.
ScrollView::~ScrollView() {
    if (_wheelListener) {
        if (_eventDispatcher) {
            _eventDispatcher->removeEventListener(_wheelListener);
        }
        _wheelListener->release();
        _wheelListener = nullptr;
    }
    _verticalScrollBar = nullptr;
    _horizontalScrollBar = nullptr;
    _scrollViewEventTarget = nullptr;
    _scrollViewEventSelector = nullptr;
}

std::string ScrollView::getDescription() const { return "ScrollView"; }

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    setClippingEnabled(true);
    // The container exists only if initRenderer ran and could create it; the methods here
    // therefore test it for null. Its own touch is switched off so that a touch on empty content
    // belongs to the view and not to the container.
    if (_innerContainer) {
        _innerContainer->setTouchEnabled(false);
    }
    if (_scrollBarEnabled) {
        initScrollBar();
    }
    return true;
}

// Builds the container that holds the content. Colour and opacity cascade through it, so tinting
// or fading the view can reach the children one level further down.
void ScrollView::initRenderer() {
    Layout::initRenderer();
    _innerContainer = Layout::create();
    if (!_innerContainer) {
        return;
    }
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    // It must go in as a protected child. This class's addChild forwards to the container, so
    // using it here would ask the container to become its own child.
    addProtectedChild(_innerContainer, kInnerContainerZOrder, kInnerContainerTag);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
    // At rest the update has nothing to do: the window may sleep.
    if (Scheduler* scheduler = getScheduler()) {
        // The condition is looked up through this view as key and captures it, so it belongs to
        // the update scheduled just above.
        scheduler->setUpdateIdleWhen(this, [this] { return isUpdateIdle(); });
    }
}

// Must name the same activities that update() advances. A new kind of per-frame motion has to be
// added in both places, or the window may sleep while it is still running.
bool ScrollView::isUpdateIdle() const { return !_inertiaScrolling && !_autoScrolling; }

// ---- children, all in the inner container ----

void ScrollView::addChild(Node* child) {
    // A null child goes to the base class, because the line below would read its z order and tag.
    // The other short form does the same.
    if (!child) {
        Layout::addChild(child);
        return;
    }
    // The qualified call keeps to this class's three-argument form even if a subclass overrides
    // it.
    ScrollView::addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (!child) {
        Layout::addChild(child, localZOrder);
        return;
    }
    ScrollView::addChild(child, localZOrder, child->getTag());
}

// Adds to the container, not to the view itself. Without a container the child is dropped
// silently, and the caller keeps whatever reference it had.
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (!_innerContainer) {
        return;
    }
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!_innerContainer) {
        return;
    }
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const {
    return _innerContainer ? _innerContainer->getChildByTag(tag) : nullptr;
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer ? _innerContainer->getChildByName(name) : nullptr;
}

// Answers the content, so code that walks the children of a view sees neither the container nor
// the bars. The child lookups, the count and the removals follow the same rule.
Vector<Node*>& ScrollView::getChildren() {
    return _innerContainer ? _innerContainer->getChildren() : Layout::getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const {
    // The cast to const selects the read-only overload of getChildren on the container.
    return _innerContainer ? static_cast<const Layout*>(_innerContainer)->getChildren() : Layout::getChildren();
}

ssize_t ScrollView::getChildrenCount() const {
    return _innerContainer ? _innerContainer->getChildrenCount() : 0;
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (_innerContainer) {
        _innerContainer->removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren() { FrameDirty::mark(); removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    FrameDirty::mark();
    if (_innerContainer) {
        _innerContainer->removeAllChildrenWithCleanup(cleanup);
    }
}

// ---- layout ----

void ScrollView::setLayoutType(Type type) {
    FrameDirty::mark();
    // The layout type is stored on the container because that is where the children to be arranged
    // live; getLayoutType reads it back from there.
    if (_innerContainer) {
        _innerContainer->setLayoutType(type);
    }
}

Layout::Type ScrollView::getLayoutType() const {
    return _innerContainer ? _innerContainer->getLayoutType() : Type::ABSOLUTE;
}

// The view has no content of its own to arrange, since the children belong to the container.
// Clearing the flag is all that is left to do here.
void ScrollView::doLayout() { _layoutDirty = false; }

// ---- sizing and moving ----

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // The top and right limits follow the view's size and must be refreshed before any overshoot
    // is measured, as the last line of this method does.
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    if (!_innerContainer) {
        return;
    }
    const Size inner = _innerContainer->getContentSize();
    // The container is never smaller than the view, so on each axis there is at most one edge that
    // can be overshot at a time.
    const float width = std::max(inner.width, _contentSize.width);
    const float height = std::max(inner.height, _contentSize.height);
    _innerContainer->setContentSize(Size(width, height));
    // Lines up the top edges and returns to the left. With a view 300 high and content 1000 high,
    // y becomes 300 - 1000 = -700; content only 200 high has been raised to 300, which gives y =
    // 0. A resize therefore gives up the earlier scroll position.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - height));
    updateScrollBar(getHowMuchOutOfBoundary(), false);
}

// Resizes the content, with the view's size as the lower limit on each axis. A smaller request is
// logged and raised; an equal one is accepted without a message. The container is then shifted and
// pulled back inside the view, so the position stays valid after shrinking.
void ScrollView::setInnerContainerSize(const Size& size) {
    if (!_innerContainer) {
        return;
    }
    float innerWidth = _contentSize.width;
    float innerHeight = _contentSize.height;
    if (size.width < _contentSize.width) {
        tess::log("Inner width <= scrollview width, it will be force sized!");
    } else {
        innerWidth = size.width;
    }
    if (size.height < _contentSize.height) {
        tess::log("Inner height <= scrollview height, it will be force sized!");
    } else {
        innerHeight = size.height;
    }
    const Size oldSize = _innerContainer->getContentSize();
    _innerContainer->setContentSize(Size(innerWidth, innerHeight));

    // Keep the content's top edge where it was.
    const float offsetY = oldSize.height - innerHeight;
    float offsetX = 0.0f;
    // Sideways the left edge normally stays put. Only when the resized content no longer reaches
    // beyond the view's right edge is it shifted: in a view 200 wide, content at x = -300 that
    // shrinks from 500 to 400 ends at 100, so it moves by +100 and its right edge is back at 200.
    if (_innerContainer->getRightBoundary() <= _contentSize.width) {
        offsetX = oldSize.width - innerWidth;
    }
    if (offsetX != 0.0f || offsetY != 0.0f) {
        setInnerContainerPosition(getInnerContainerPosition() + Vec2(offsetX, offsetY));
    }

    // Keep the container inside the view.
    Vec2 pos = _innerContainer->getPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    const Size& inner = _innerContainer->getContentSize();
    // These tests read the container, which does not move before the final set below, so each one
    // judges the same placement. The corrections go through the anchor point because a position
    // names the anchor, not the corner: for the left edge to stand at 0, x must be anchor.x times
    // the width.
    if (_innerContainer->getLeftBoundary() > 0.0f) {
        pos.x = anchor.x * inner.width;
    }
    if (_innerContainer->getRightBoundary() < _contentSize.width) {
        pos.x = _contentSize.width - (1.0f - anchor.x) * inner.width;
    }
    if (pos.y > 0.0f) {
        pos.y = anchor.y * inner.height;
    }
    if (_innerContainer->getTopBoundary() < _contentSize.height) {
        pos.y = _contentSize.height - (1.0f - anchor.y) * inner.height;
    }
    // Set even when nothing was corrected, so listeners hear INNER_MOVED at least once for each
    // resize, and twice if the shift above applied too.
    setInnerContainerPosition(pos);
    updateScrollBar(Vec2::ZERO, false);
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer ? _innerContainer->getContentSize() : Size::ZERO;
}

// The one place here that positions the container. Listeners are called after the move and read
// the new position; they are called even if the position did not change. The target and selector
// pair is not told about INNER_MOVED. A listener that moves the container from its callback enters
// this method again.
void ScrollView::setInnerContainerPosition(const Vec2& pos) {
    if (!_innerContainer) {
        return;
    }
    _innerContainer->setPosition(pos);
    const RefPtr<Ref> hold(this); // listeners may remove it from its parent
    if (_eventCallback) {
        _eventCallback(this, EventType::INNER_MOVED);
    }
    if (_intEventCallback) {
        _intEventCallback(this, static_cast<int>(EventType::INNER_MOVED));
    }
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return _innerContainer ? _innerContainer->getPosition() : Vec2::ZERO;
}

void ScrollView::moveChildren(float offsetX, float offsetY) {
    moveChildrenToPosition(getInnerContainerPosition() + Vec2(offsetX, offsetY));
}

// The move comes first, because the overshoot handed to the bars is measured from the container's
// new place.
void ScrollView::moveChildrenToPosition(const Vec2& position) {
    setInnerContainerPosition(position);
    updateScrollBar(getHowMuchOutOfBoundary());
}

// Answers the correction that would bring the content back, not the distance with its own sign.
// With the bottom limit at 0 and the content's bottom edge at 20, y is -20; with the top limit at
// 300 and the top edge at 250, y is 50. The addition lets a caller test a move before making it.
Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) const {
    if (!_innerContainer) {
        return Vec2::ZERO;
    }
    Vec2 result;
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    if (left > _leftBoundary) {
        result.x = _leftBoundary - left;
    } else if (right < _rightBoundary) {
        result.x = _rightBoundary - right;
    }
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    if (top < _topBoundary) {
        result.y = _topBoundary - top;
    } else if (bottom > _bottomBoundary) {
        result.y = _bottomBoundary - bottom;
    }
    return result;
}

// Tells whether a gap shows on the given side: TOP means that the content's top edge has sunk
// below the view's. Content lying exactly on an edge is not out.
bool ScrollView::isOutOfBoundary(MoveDirection dir) const {
    if (!_innerContainer) {
        return false;
    }
    switch (dir) {
    case MoveDirection::TOP:
        return _innerContainer->getTopBoundary() < _topBoundary;
    case MoveDirection::BOTTOM:
        return _innerContainer->getBottomBoundary() > _bottomBoundary;
    case MoveDirection::LEFT:
        return _innerContainer->getLeftBoundary() > _leftBoundary;
    case MoveDirection::RIGHT:
        return _innerContainer->getRightBoundary() < _rightBoundary;
    }
    return false;
}

bool ScrollView::isOutOfBoundaryTopOrBottom() const {
    return isOutOfBoundary(MoveDirection::TOP) || isOutOfBoundary(MoveDirection::BOTTOM);
}

bool ScrollView::isOutOfBoundaryLeftOrRight() const {
    return isOutOfBoundary(MoveDirection::LEFT) || isOutOfBoundary(MoveDirection::RIGHT);
}

bool ScrollView::isOutOfBoundary() const { return isOutOfBoundaryTopOrBottom() || isOutOfBoundaryLeftOrRight(); }

void ScrollView::updateScrollBar(const Vec2& outOfBoundary, bool reveal) {
    if (_verticalScrollBar) {
        _verticalScrollBar->onScrolled(outOfBoundary, reveal);
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->onScrolled(outOfBoundary, reveal);
    }
}

// ---- dragging ----

bool ScrollView::scrollChildren(float touchOffsetX, float touchOffsetY) {
    FrameDirty::mark();
    if (!_innerContainer) {
        return false;
    }
    // Movement across the scroll direction is removed before anything else, so it can neither move
    // the content nor report an edge.
    if (_direction == Direction::VERTICAL) {
        touchOffsetX = 0.0f;
    }
    if (_direction == Direction::HORIZONTAL) {
        touchOffsetY = 0.0f;
    }
    if (_bounceEnabled) {
        // Resistance past an edge.
        if (isOutOfBoundaryTopOrBottom()) {
            // Half the movement past an edge: a drag of 40 moves the content by 20. The test looks
            // at the position before this step, so the step that first crosses the edge still
            // counts in full.
            touchOffsetY *= 0.5f;
        }
        if (isOutOfBoundaryLeftOrRight()) {
            touchOffsetX *= 0.5f;
        }
    }

    bool reachedTop = false, reachedBottom = false, reachedLeft = false, reachedRight = false;
    // A positive y lifts the content and brings its bottom edge towards the view's bottom.
    // Arriving exactly counts as reached. From -30 with a limit of 0, an offset of 50 reaches it;
    // without bounce the offset is cut to 30, with bounce the extra 20 stays and the release
    // springs it back. The other three edges work the same way.
    if (touchOffsetY > 0.0f) {
        const float bottom = _innerContainer->getBottomBoundary();
        if (bottom + touchOffsetY >= _bottomBoundary) {
            reachedBottom = true;
            if (!_bounceEnabled) {
                touchOffsetY = _bottomBoundary - bottom;
            }
        }
    } else if (touchOffsetY < 0.0f) {
        const float top = _innerContainer->getTopBoundary();
        if (top + touchOffsetY <= _topBoundary) {
            reachedTop = true;
            if (!_bounceEnabled) {
                touchOffsetY = _topBoundary - top;
            }
        }
    }
    if (touchOffsetX < 0.0f) {
        const float right = _innerContainer->getRightBoundary();
        if (right + touchOffsetX <= _rightBoundary) {
            reachedRight = true;
            if (!_bounceEnabled) {
                touchOffsetX = _rightBoundary - right;
            }
        }
    } else if (touchOffsetX > 0.0f) {
        const float left = _innerContainer->getLeftBoundary();
        if (left + touchOffsetX >= _leftBoundary) {
            reachedLeft = true;
            if (!_bounceEnabled) {
                touchOffsetX = _leftBoundary - left;
            }
        }
    }

    moveChildren(touchOffsetX, touchOffsetY);
    // A step cut down to zero reports no scrolling, yet the edge events below are still sent. A
    // finger that keeps pushing against an edge therefore repeats them with each move.
    if (touchOffsetX != 0.0f || touchOffsetY != 0.0f) {
        processScrollingEvent();
    }
    // Edge events come after the move, so a listener finds the content already in its new place.
    if (reachedBottom) {
        processScrollEvent(MoveDirection::BOTTOM, false);
    }
    if (reachedTop) {
        processScrollEvent(MoveDirection::TOP, false);
    }
    if (reachedLeft) {
        processScrollEvent(MoveDirection::LEFT, false);
    }
    if (reachedRight) {
        processScrollEvent(MoveDirection::RIGHT, false);
    }
    // False only when one step reached an edge on both axes. A view that scrolls along a single
    // axis thus answers true even at its end.
    return !((reachedTop || reachedBottom) && (reachedLeft || reachedRight));
}

namespace {

// A scroll view inside node (its content, at any depth) that would take
// the wheel at cursor.
bool innerViewTakesWheel(Node* node, const Vec2& cursor, float scrollX, float scrollY) {
    auto* view = dynamic_cast<ScrollView*>(node);
    const Vector<Node*>& children =
        view && view->getInnerContainer() ? view->getInnerContainer()->getChildren() : node->getChildren();
    for (Node* child : children) {
        auto* inner = dynamic_cast<ScrollView*>(child);
        // The inner view is asked for the offset it would make, without moving it. One that is
        // already at its edge answers zero, and the search still goes on into its own content,
        // where a deeper view may have room left.
        if (inner && inner->wheelOffset(cursor, scrollX, scrollY) != Vec2::ZERO) {
            return true;
        }
        if (innerViewTakesWheel(child, cursor, scrollX, scrollY)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Works out how far this view would move for a wheel turn, without moving it; zero means that it
// does not take the wheel. Views that are hidden, disabled, or under a hidden or disabled ancestor
// answer zero, as do those not under the cursor.
Vec2 ScrollView::wheelOffset(const Vec2& cursor, float scrollX, float scrollY) {
    if (!_innerContainer || _direction == Direction::NONE || !isVisible() || !isEnabled() || !isAncestorsEnabled() ||
        !isAncestorsVisible(this)) {
        return Vec2::ZERO;
    }
    // The wheel is seen through the scene's camera, as a touch outside any
    // other camera is.
    const Camera* camera = Camera::getDefaultCamera();
    // The camera field is swapped only for the two hit tests and then put back, because
    // handleMoveLogic uses it to project a drag that may be in progress.
    const Camera* saved = _hitCamera;
    _hitCamera = camera;
    // The cursor must also lie within the clipping parents, so a part of this view that an outer
    // view has scrolled out of sight does not react.
    const bool under = hitTest(cursor, camera, nullptr) && isClippingParentContainsPoint(cursor);
    _hitCamera = saved;
    if (!under) {
        return Vec2::ZERO;
    }
    // A notch down (scroll y > 0) shows what lies below, as a drag upwards
    // does; a notch right what lies to the right.
    Vec2 offset(-scrollX * kWheelStep, scrollY * kWheelStep);
    if (_direction == Direction::HORIZONTAL) {
        bool insideVertical = false;
        // Looks outwards for a scroll view that is not purely horizontal. If there is one, a plain
        // vertical turn is left to it.
        for (Widget* parent = getWidgetParent(); parent && !insideVertical; parent = parent->getWidgetParent()) {
            auto* outer = dynamic_cast<ScrollView*>(parent);
            insideVertical = outer && outer->getDirection() != Direction::HORIZONTAL;
        }
        if (offset.x == 0.0f && !insideVertical) {
            // An ordinary wheel has no x, so its vertical turn drives a horizontal view. With x =
            // 0 and y = 2, the offset becomes -2 * kWheelStep: the content slides left and shows
            // what lies to the right.
            offset.x = -offset.y;
        }
        offset.y = 0.0f;
    } else if (_direction == Direction::VERTICAL) {
        offset.x = 0.0f;
    }
    // Up to the edges and no further; content that fits does not move.
    if (offset.y > 0.0f) {
        // With the bottom edge at -30 and the limit at 0, an offset of 80 is cut to 30. If the
        // content is already past that edge, at 10, the room would be -10; the inner max makes it
        // 0, so the wheel never turns into a move the other way.
        offset.y = std::min(offset.y, std::max(0.0f, _bottomBoundary - _innerContainer->getBottomBoundary()));
    } else if (offset.y < 0.0f) {
        offset.y = std::max(offset.y, std::min(0.0f, _topBoundary - _innerContainer->getTopBoundary()));
    }
    if (offset.x > 0.0f) {
        offset.x = std::min(offset.x, std::max(0.0f, _leftBoundary - _innerContainer->getLeftBoundary()));
    } else if (offset.x < 0.0f) {
        offset.x = std::max(offset.x, std::min(0.0f, _rightBoundary - _innerContainer->getRightBoundary()));
    }
    return offset;
}

bool ScrollView::scrollByWheel(const Vec2& cursor, float scrollX, float scrollY) {
    const Vec2 offset = wheelOffset(cursor, scrollX, scrollY);
    // A view inside this one that can move takes the wheel first.
    if (isZero(offset) || innerViewTakesWheel(this, cursor, scrollX, scrollY)) {
        return false;
    }
    // Stops a running glide, which would otherwise go on moving the content from its own state in
    // the next frame.
    startRecordSlidAction();
    const bool bounce = _bounceEnabled;
    // Bounce is off for this one step: scrollChildren then neither halves the offset nor lets it
    // pass an edge. A wheel turn has no release that could start a bounce back, so an overshoot
    // would stay.
    _bounceEnabled = false;
    scrollChildren(offset.x, offset.y);
    _bounceEnabled = bounce;
    return true;
}

// Halts inertia and glides and leaves the content where it is, even beyond an edge. Bringing it
// back is then up to the release, through endRecordSlidAction.
void ScrollView::startRecordSlidAction() {
    _inertiaScrolling = false;
    if (_autoScrolling) {
        _autoScrolling = false;
        _bouncingBack = false;
    }
}

// The bounce back goes first: content released beyond an edge returns instead of gliding further
// out. Inertia starts only if no bounce did.
void ScrollView::endRecordSlidAction() {
    if (!startBounceBackIfNeeded() && _inertiaScrollEnabled) {
        startInertiaScroll();
    }
}

void ScrollView::handlePressLogic(Touch* /*touch*/) {
    startRecordSlidAction();
    _pressed = true;
    _touchMovePreviousTimestamp = utils::getTimeInMilliseconds();
    // Samples from an earlier touch must not count towards this one's release speed. The timestamp
    // is taken at the press, so the first move has a time difference to record.
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    if (_verticalScrollBar) {
        _verticalScrollBar->onTouchBegan();
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->onTouchBegan();
    }
}

void ScrollView::handleMoveLogic(Touch* touch) {
    const Camera* camera = _hitCamera;
    if (!touch || !camera) {
        return;
    }
    Vec3 current, previous;
    // Both touch points are projected onto this view, so the difference is in its own units even
    // when the view is scaled or rotated. If either projection misses, the whole step is skipped
    // and the timestamp stays, so the next sample's time includes the gap.
    if (!hitTest(touch->getLocation(), camera, &current) || !hitTest(touch->getPreviousLocation(), camera, &previous)) {
        return;
    }
    const Vec2 delta(current.x - previous.x, current.y - previous.y);
    scrollChildren(delta.x, delta.y);

    // Keeps only the latest samples, so the release speed reflects the end of the gesture. The two
    // queues are filled and emptied together and must keep the same length.
    while (_touchMoveDisplacements.size() >= kMaxTouchMoveSamples) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    // Records the finger's full movement, not what scrollChildren made of it after resistance and
    // edge limits, so the later speed follows the finger.
    _touchMoveDisplacements.push_back(delta);
    const int64_t now = utils::getTimeInMilliseconds();
    // Milliseconds to seconds: a gap of 16 ms is stored as 0.016, which makes the velocity points
    // per second.
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

void ScrollView::handleReleaseLogic(Touch* /*touch*/) {
    endRecordSlidAction();
    _pressed = false;
    if (_verticalScrollBar) {
        _verticalScrollBar->onTouchEnded();
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->onTouchEnded();
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event* unusedEvent) {
    const bool pass = Layout::onTouchBegan(touch, unusedEvent);
    // When the flag is set, a child widget is already feeding this touch in through
    // interceptTouchEvent; handling it here as well would process each step twice. _hit is read
    // after the base call, and a touch outside the view starts nothing.
    if (!_interceptTouch && _hit) {
        handlePressLogic(touch);
    }
    return pass;
}

void ScrollView::onTouchMoved(Touch* touch, Event* unusedEvent) {
    Layout::onTouchMoved(touch, unusedEvent);
    if (!_interceptTouch) {
        handleMoveLogic(touch);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* unusedEvent) {
    Layout::onTouchEnded(touch, unusedEvent);
    if (!_interceptTouch) {
        handleReleaseLogic(touch);
    }
    // Cleared only after the test above, so a touch already released through the child is not
    // released a second time, while the next touch starts fresh.
    _interceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* unusedEvent) {
    Layout::onTouchCancelled(touch, unusedEvent);
    if (!_interceptTouch) {
        handleReleaseLogic(touch);
    }
    _interceptTouch = false;
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // Receives touches that began on a widget inside the content, so that a drag can start on top
    // of a button. With its own touch switched off, the view leaves them to the base class.
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (!sender || !touch) {
        return;
    }
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _interceptTouch = true;
        _touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        // Measures the whole way from where the child was pressed, not just the last step, so many
        // small moves add up to a drag. Only travel along the scroll direction counts; for NONE it
        // stays at zero.
        const Vec2 travelled = sender->getTouchBeganPosition() - location;
        Vec2 along;
        switch (_direction) {
        case Direction::VERTICAL:
            along = Vec2(0.0f, std::fabs(travelled.y));
            break;
        case Direction::HORIZONTAL:
            along = Vec2(std::fabs(travelled.x), 0.0f);
            break;
        case Direction::BOTH:
            along = travelled;
            break;
        case Direction::NONE:
            break;
        }
        float scaleX = 1.0f, scaleY = 1.0f;
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            scaleX = view->getScaleX();
            scaleY = view->getScaleY();
        }
        const int dpi = Device::getDPI();
        // A device that reports no usable density is treated as 160 dots per inch, which also
        // avoids dividing by zero.
        const float dpiF = dpi > 0 ? static_cast<float>(dpi) : 160.0f;
        // Points times the window scale are pixels, and pixels over the density are inches. With 8
        // points, a scale of 2 and 160 dots per inch, this is 16 / 160 = 0.1 inch, so the
        // threshold feels alike on screens of any density.
        const Vec2 inches(along.x * scaleX / dpiF, along.y * scaleY / dpiF);
        if (std::sqrt(inches.x * inches.x + inches.y * inches.y) > _childFocusCancelOffsetInches) {
            // Past the threshold the gesture is a scroll, not a press, so the child loses its
            // highlight and the content starts to follow.
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // A child that swallows touches keeps this view from getting its own end event, so the
        // flag has to be cleared here. Otherwise it stays set, and onTouchEnded or
        // onTouchCancelled uses it to skip a second release and then clears it.
        if (sender->isSwallowTouches()) {
            _interceptTouch = false;
        }
        break;
    }
}

// ---- inertia, bounce and glides ----

void ScrollView::startInertiaScroll() {
    float totalDuration = 0.0f;
    for (float dt : _touchMoveTimeDeltas) {
        totalDuration += dt;
    }
    // No recorded time would mean dividing by zero below, and samples spread over too long a time
    // are a slow drag, not a flick. Either way the content simply stays.
    if (totalDuration <= 0.0f || totalDuration >= kInertiaMaxSampleTime) {
        return;
    }
    _inertiaScrolling = true;
    Vec2 totalMovement;
    for (const Vec2& d : _touchMoveDisplacements) {
        totalMovement += d;
    }
    // Needed because the glide uses moveChildren, which, unlike scrollChildren, does not filter by
    // direction.
    if (_direction == Direction::VERTICAL) {
        totalMovement.x = 0.0f;
    }
    if (_direction == Direction::HORIZONTAL) {
        totalMovement.y = 0.0f;
    }
    // The average velocity over the kept samples: 10, 20 and 30 points within 0.05 seconds give 60
    // / 0.05 = 1200 points per second. Each axis is then limited on its own, so a very fast
    // diagonal flick can change its angle.
    _inertiaInitialVelocity = totalMovement / totalDuration;
    _inertiaInitialVelocity.x = std::clamp(_inertiaInitialVelocity.x, -kInertiaMaxVelocity, kInertiaMaxVelocity);
    _inertiaInitialVelocity.y = std::clamp(_inertiaInitialVelocity.y, -kInertiaMaxVelocity, kInertiaMaxVelocity);
    // The glide's length grows with its speed: a start speed equal to kInertiaDeceleration lasts
    // one second, half of it half a second.
    _inertiaExpectedTime = _inertiaInitialVelocity.length() / kInertiaDeceleration;
    _inertiaElapsedTime = 0.0f;
}

void ScrollView::processInertiaScrolling(float dt) {
    _inertiaElapsedTime += dt;
    // Beyond an edge the clock runs faster, so the glide ends soon after and the bounce back can
    // begin.
    if (isOutOfBoundary()) {
        _inertiaElapsedTime += dt * kOutOfBoundaryBreakingFactor;
    }
    // A glide with no expected time counts as finished at once, which avoids a division by zero.
    float percentage = _inertiaExpectedTime > 0.0f ? _inertiaElapsedTime / _inertiaExpectedTime : 1.0f;
    if (percentage >= 1.0f) {
        // Inertia is switched off before the bounce starts, because update() runs the glide only
        // while inertia is off.
        _inertiaScrolling = false;
        startBounceBackIfNeeded();
        return;
    }
    percentage = tweenfunc::quartEaseOut(percentage);
    // The speed fades with the eased progress. Halfway through, a quartic ease-out stands at
    // 0.9375, so a sixteenth of the start speed is left for this frame.
    Vec2 displacement = _inertiaInitialVelocity * (1.0f - percentage) * dt;
    if (!_bounceEnabled) {
        // Without bounce the planned step is tested before it is made. With the bottom edge at -5,
        // the limit at 0 and a step of 12, the correction is -7 and the content moves 5, right
        // onto the edge. Touching an edge on one axis ends the glide on both.
        const Vec2 correction = getHowMuchOutOfBoundary(displacement);
        if (!isZero(correction)) {
            displacement += correction;
            _inertiaScrolling = false;
        }
    }
    moveChildren(displacement.x, displacement.y);
}

// Starts the way back and answers true only if the content is past an edge and bounce is on;
// endRecordSlidAction relies on that answer to choose between bounce and inertia. The overshoot
// already has the sign of the return move, so it serves directly as the glide's distance.
bool ScrollView::startBounceBackIfNeeded() {
    if (!_bounceEnabled) {
        return false;
    }
    const Vec2 amount = getHowMuchOutOfBoundary();
    if (isZero(amount)) {
        return false;
    }
    _bouncingBack = true;
    startAutoScroll(amount, kBounceBackDuration, true);
    return true;
}

// Only records the glide; update() moves the content from the next frame on. A glide already under
// way is replaced, and the new one starts from the current position.
void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated) {
    _autoScrolling = true;
    _autoScrollTargetDelta = deltaMove;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = getInnerContainerPosition();
    _autoScrollDuration = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
}

void ScrollView::startAutoScrollChildrenWithDestination(const Vec2& destination, float timeInSec, bool attenuated) {
    startAutoScroll(destination - getInnerContainerPosition(), timeInSec, attenuated);
}

void ScrollView::processAutoScrolling(float dt) {
    _autoScrollAccumulatedTime += dt;
    // A duration of zero or less counts as finished, so such a scroll jumps to its target at the
    // next update.
    float percentage = _autoScrollDuration > 0.0f ? _autoScrollAccumulatedTime / _autoScrollDuration : 1.0f;
    if (percentage >= 1.0f) {
        // The last step sets the exact target instead of an eased value, so rounding cannot leave
        // the content slightly off.
        moveChildrenToPosition(_autoScrollStartPosition + _autoScrollTargetDelta);
        _autoScrolling = false;
        _bouncingBack = false;
        return;
    }
    if (_autoScrollAttenuate) {
        percentage = tweenfunc::quintEaseOut(percentage);
    }
    // Each frame is computed from the start position, not from the previous frame, so errors do
    // not add up. It also overrides any other move made while the glide runs.
    const Vec2 move = _autoScrollTargetDelta * percentage;
    moveChildrenToPosition(_autoScrollStartPosition + move);
    if (_bouncingBack) {
        // The direction of the return tells which edge was overshot: content moving right had left
        // a gap at the right, content moving up a gap at the top. The event is sent in each frame
        // before the last, not once per bounce.
        if (move.x > 0.0f) {
            processScrollEvent(MoveDirection::RIGHT, true);
        } else if (move.x < 0.0f) {
            processScrollEvent(MoveDirection::LEFT, true);
        }
        if (move.y > 0.0f) {
            processScrollEvent(MoveDirection::TOP, true);
        } else if (move.y < 0.0f) {
            processScrollEvent(MoveDirection::BOTTOM, true);
        }
    }
}

void ScrollView::update(float dt) {
    // Only one of the two moves the content in a frame, inertia first. A bounce that inertia
    // starts as it ends therefore takes its first step in the next frame.
    if (_inertiaScrolling) {
        processInertiaScrolling(dt);
    } else if (_autoScrolling) {
        processAutoScrolling(dt);
    }
}

// ---- programmatic scrolling ----

void ScrollView::jumpToDestination(const Vec2& destination) {
    // Jumps at once, limiting each scrollable axis on its low side. In a view 300 high with
    // content 1000 high, y = -700 shows the top and y = 0 the bottom, so a request for -900
    // becomes -700. Values above zero are taken as given.
    Vec2 pos = destination;
    const Size& inner = getInnerContainerSize();
    if (pos.y <= 0.0f && _direction != Direction::HORIZONTAL) {
        pos.y = std::max(pos.y, _contentSize.height - inner.height);
    }
    if (pos.x <= 0.0f && _direction != Direction::VERTICAL) {
        pos.x = std::max(pos.x, _contentSize.width - inner.width);
    }
    moveChildrenToPosition(pos);
}

void ScrollView::jumpToBottom() { jumpToDestination(Vec2(getInnerContainerPosition().x, 0.0f)); }

void ScrollView::jumpToTop() {
    jumpToDestination(Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height));
}

void ScrollView::jumpToLeft() { jumpToDestination(Vec2(0.0f, getInnerContainerPosition().y)); }

void ScrollView::jumpToRight() {
    jumpToDestination(Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y));
}

void ScrollView::jumpToTopLeft() {
    // Corner targets set both axes, so a view that scrolls along one axis logs a message and stays
    // where it is. The other corner jumps and corner scrolls follow the same rule.
    if (_direction != Direction::BOTH) {
        tess::log("Scroll direction is not both!");
        return;
    }
    jumpToDestination(Vec2(0.0f, _contentSize.height - getInnerContainerSize().height));
}

void ScrollView::jumpToTopRight() {
    if (_direction != Direction::BOTH) {
        tess::log("Scroll direction is not both!");
        return;
    }
    const Size& inner = getInnerContainerSize();
    jumpToDestination(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height));
}

void ScrollView::jumpToBottomLeft() {
    if (_direction != Direction::BOTH) {
        tess::log("Scroll direction is not both!");
        return;
    }
    jumpToDestination(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight() {
    if (_direction != Direction::BOTH) {
        tess::log("Scroll direction is not both!");
        return;
    }
    jumpToDestination(Vec2(_contentSize.width - getInnerContainerSize().width, 0.0f));
}

// 0 is the top and 100 the bottom. With content 1000 high in a view 300 high, 25 gives -700 + 25 *
// 700 / 100 = -525. Content as high as the view has no range, so any percentage gives 0.
void ScrollView::jumpToPercentVertical(float percent) {
    const float h = getInnerContainerSize().height;
    const float H = _contentSize.height;
    jumpToDestination(Vec2(getInnerContainerPosition().x, (H - h) + percent * (h - H) / 100.0f));
}

// 0 is the left edge and 100 the right. With content 800 wide in a view 200 wide, 50 gives -(50 *
// 600 / 100) = -300.
void ScrollView::jumpToPercentHorizontal(float percent) {
    const float w = getInnerContainerSize().width;
    jumpToDestination(Vec2(-(percent * (w - _contentSize.width) / 100.0f), getInnerContainerPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    // Unlike the corner jumps, this returns without a log message when the direction is not BOTH.
    if (_direction != Direction::BOTH) {
        return;
    }
    const Size& inner = getInnerContainerSize();
    const float H = _contentSize.height;
    jumpToDestination(Vec2(-(percent.x * (inner.width - _contentSize.width) / 100.0f),
                           (H - inner.height) + percent.y * (inner.height - H) / 100.0f));
}

// The scroll methods aim at the same places as the jumps but glide there in timeInSec seconds.
// They do not go through jumpToDestination, so the destination is used without its limits.
void ScrollView::scrollToBottom(float timeInSec, bool attenuated) {
    startAutoScrollChildrenWithDestination(Vec2(getInnerContainerPosition().x, 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToTop(float timeInSec, bool attenuated) {
    startAutoScrollChildrenWithDestination(
        Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height), timeInSec,
        attenuated);
}

void ScrollView::scrollToLeft(float timeInSec, bool attenuated) {
    startAutoScrollChildrenWithDestination(Vec2(0.0f, getInnerContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToRight(float timeInSec, bool attenuated) {
    startAutoScrollChildrenWithDestination(
        Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y), timeInSec,
        attenuated);
}

void ScrollView::scrollToTopLeft(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        tess::log("Scroll direction is not both!");
        return;
    }
    startAutoScrollChildrenWithDestination(Vec2(0.0f, _contentSize.height - getInnerContainerSize().height),
                                           timeInSec, attenuated);
}

void ScrollView::scrollToTopRight(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        tess::log("Scroll direction is not both!");
        return;
    }
    const Size& inner = getInnerContainerSize();
    startAutoScrollChildrenWithDestination(
        Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height), timeInSec, attenuated);
}

void ScrollView::scrollToBottomLeft(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        tess::log("Scroll direction is not both!");
        return;
    }
    startAutoScrollChildrenWithDestination(Vec2::ZERO, timeInSec, attenuated);
}

void ScrollView::scrollToBottomRight(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        tess::log("Scroll direction is not both!");
        return;
    }
    startAutoScrollChildrenWithDestination(Vec2(_contentSize.width - getInnerContainerSize().width, 0.0f),
                                           timeInSec, attenuated);
}

// The same scale as jumpToPercentVertical, 0 at the top and 100 at the bottom. The position is
// computed once, so content that is resized during the glide does not change the target.
void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated) {
    const float h = getInnerContainerSize().height;
    const float H = _contentSize.height;
    startAutoScrollChildrenWithDestination(
        Vec2(getInnerContainerPosition().x, (H - h) + percent * (h - H) / 100.0f), timeInSec, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated) {
    const float w = getInnerContainerSize().width;
    startAutoScrollChildrenWithDestination(
        Vec2(-(percent * (w - _contentSize.width) / 100.0f), getInnerContainerPosition().y), timeInSec,
        attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        return;
    }
    const Size& inner = getInnerContainerSize();
    const float H = _contentSize.height;
    startAutoScrollChildrenWithDestination(Vec2(-(percent.x * (inner.width - _contentSize.width) / 100.0f),
                                                (H - inner.height) + percent.y * (inner.height - H) / 100.0f),
                                           timeInSec, attenuated);
}

// ---- events ----

void ScrollView::addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }

// The target is stored without a retain, so its owner must keep it alive, or replace it here with
// null, for as long as the view can send events. There is one such pair; a new call replaces the
// old.
void ScrollView::addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector) {
    _scrollViewEventTarget = target;
    _scrollViewEventSelector = selector;
}

void ScrollView::dispatchEvent(ScrollviewEventType scrollEventType, EventType eventType) {
    // The listeners are served in a fixed order: the target and selector, then the typed callback,
    // then the integer one. Each later field is read only after the earlier listener has returned,
    // so a change made by one of them already applies.
    const RefPtr<Ref> hold(this); // listeners may remove it from its parent
    if (_scrollViewEventTarget && _scrollViewEventSelector) {
        (_scrollViewEventTarget->*_scrollViewEventSelector)(this, scrollEventType);
    }
    if (_eventCallback) {
        _eventCallback(this, eventType);
    }
    if (_intEventCallback) {
        _intEventCallback(this, static_cast<int>(eventType));
    }
}

void ScrollView::processScrollEvent(MoveDirection dir, bool bounce) {
    // Relies on the numbering of the enums: in both event types a bounce event must lie exactly 5
    // above the event for reaching the same edge, in the order of MoveDirection. Direction value 1
    // gives 1 on reaching and 6 on bouncing. Reordering any of these enums breaks the mapping
    // silently.
    const int value = static_cast<int>(dir) + (bounce ? 5 : 0);
    dispatchEvent(static_cast<ScrollviewEventType>(value), static_cast<EventType>(value));
}

void ScrollView::processScrollingEvent() { dispatchEvent(ScrollviewEventType::SCROLLING, EventType::DRAGGED); }

// ---- direction and scroll bars ----

void ScrollView::setDirection(Direction dir) {
    FrameDirty::mark();
    _direction = dir;
    // The direction decides which bars exist, so they are rebuilt after it is set. The new bars do
    // not take over width, colour or position from the old ones; a caller that wants those must
    // set them again.
    if (_scrollBarEnabled) {
        removeScrollBar();
        initScrollBar();
    }
}

// Creates the bars the direction calls for; BOTH gets two. A bar that already exists is kept, so
// repeated calls add no duplicates.
void ScrollView::initScrollBar() {
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar) {
            addProtectedChild(_verticalScrollBar, kScrollBarZOrder);
        }
    }
    if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar) {
            addProtectedChild(_horizontalScrollBar, kScrollBarZOrder);
        }
    }
}

void ScrollView::removeScrollBar() {
    if (_verticalScrollBar) {
        // The pointer is cleared straight after the removal, because the removal may destroy the
        // bar and updateScrollBar would otherwise still call it.
        removeProtectedChild(_verticalScrollBar, true);
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

void ScrollView::setScrollBarEnabled(bool enabled) {
    FrameDirty::mark();
    // Returning early when nothing changes keeps the existing bars together with their settings.
    if (_scrollBarEnabled == enabled) {
        return;
    }
    if (_scrollBarEnabled) {
        removeScrollBar();
    }
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) {
        initScrollBar();
    }
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& positionFromCorner) {
    FrameDirty::mark();
    // Passes the position only to bars the direction allows, so the checks on direction in the two
    // methods below are met.
    if (_direction != Direction::HORIZONTAL) {
        setScrollBarPositionFromCornerForVertical(positionFromCorner);
    }
    if (_direction != Direction::VERTICAL) {
        setScrollBarPositionFromCornerForHorizontal(positionFromCorner);
    }
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner) {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!");
    TESS_CHECK(_direction != Direction::HORIZONTAL, "Scroll view doesn't have a vertical scroll bar!");
    if (_verticalScrollBar) {
        _verticalScrollBar->setPositionFromCorner(positionFromCorner);
    }
}

Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const {
    // The last argument of the check is the value answered when the condition fails, which lets
    // getters use it too.
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!", Vec2::ZERO);
    TESS_CHECK(_direction != Direction::HORIZONTAL, "Scroll view doesn't have a vertical scroll bar!", Vec2::ZERO);
    return _verticalScrollBar ? _verticalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner) {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!");
    TESS_CHECK(_direction != Direction::VERTICAL, "Scroll view doesn't have a horizontal scroll bar!");
    if (_horizontalScrollBar) {
        _horizontalScrollBar->setPositionFromCorner(positionFromCorner);
    }
}

Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!", Vec2::ZERO);
    TESS_CHECK(_direction != Direction::VERTICAL, "Scroll view doesn't have a horizontal scroll bar!", Vec2::ZERO);
    return _horizontalScrollBar ? _horizontalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarWidth(float width) {
    FrameDirty::mark();
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!");
    if (_verticalScrollBar) {
        _verticalScrollBar->setWidth(width);
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->setWidth(width);
    }
}

// The vertical bar answers for both, since the setter gives both the same width. The horizontal
// one is asked only if there is no vertical bar. The other shared bar getters follow the same
// order.
float ScrollView::getScrollBarWidth() const {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!", 0.0f);
    if (_verticalScrollBar) {
        return _verticalScrollBar->getWidth();
    }
    if (_horizontalScrollBar) {
        return _horizontalScrollBar->getWidth();
    }
    return 0.0f;
}

void ScrollView::setScrollBarColor(const Color3B& color) {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!");
    if (_verticalScrollBar) {
        _verticalScrollBar->setColor(color);
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->setColor(color);
    }
}

const Color3B& ScrollView::getScrollBarColor() const {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!", Color3B::WHITE);
    if (_verticalScrollBar) {
        return _verticalScrollBar->getColor();
    }
    if (_horizontalScrollBar) {
        return _horizontalScrollBar->getColor();
    }
    // The result is a reference, so the fallback must be an object that outlives the call; a local
    // colour would not.
    return Color3B::WHITE;
}

void ScrollView::setScrollBarOpacity(uint8_t opacity) {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!");
    if (_verticalScrollBar) {
        _verticalScrollBar->setOpacity(opacity);
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->setOpacity(opacity);
    }
}

uint8_t ScrollView::getScrollBarOpacity() const {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!", 255);
    if (_verticalScrollBar) {
        return _verticalScrollBar->getOpacity();
    }
    if (_horizontalScrollBar) {
        return _horizontalScrollBar->getOpacity();
    }
    return 255;
}

void ScrollView::setScrollBarAutoHideEnabled(bool autoHideEnabled) {
    FrameDirty::mark();
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!");
    if (_verticalScrollBar) {
        _verticalScrollBar->setAutoHideEnabled(autoHideEnabled);
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->setAutoHideEnabled(autoHideEnabled);
    }
}

bool ScrollView::isScrollBarAutoHideEnabled() const {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!", false);
    if (_verticalScrollBar) {
        return _verticalScrollBar->isAutoHideEnabled();
    }
    if (_horizontalScrollBar) {
        return _horizontalScrollBar->isAutoHideEnabled();
    }
    return false;
}

void ScrollView::setScrollBarAutoHideTime(float autoHideTime) {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!");
    if (_verticalScrollBar) {
        _verticalScrollBar->setAutoHideTime(autoHideTime);
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->setAutoHideTime(autoHideTime);
    }
}

float ScrollView::getScrollBarAutoHideTime() const {
    TESS_CHECK(_scrollBarEnabled, "Scroll bar should be enabled!", 0.0f);
    if (_verticalScrollBar) {
        return _verticalScrollBar->getAutoHideTime();
    }
    if (_horizontalScrollBar) {
        return _horizontalScrollBar->getAutoHideTime();
    }
    return 0.0f;
}

// ---- focus ----

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    // In a linear layout the focus moves between the container's children, so the container does
    // the search. For other layout types the call goes to Widget's version, past the one in
    // Layout.
    if (_innerContainer && (type == Type::VERTICAL || type == Type::HORIZONTAL)) {
        return _innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

// ---- cloning ----

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

void ScrollView::copyClonedWidgetChildren(Widget* model) { Layout::copyClonedWidgetChildren(model); }

void ScrollView::copySpecialProperties(Widget* widget) {
    // A model of another type leaves this view unchanged, without a message.
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (!model) {
        return;
    }
    Layout::copySpecialProperties(model);
    // The direction comes before the bar settings, because setDirection may replace the bars and
    // would drop what had been copied to them. The check in each bar position setter also depends
    // on it.
    setDirection(model->_direction);
    // Uses this view's own content size as the lower limit, so that size should already be in
    // place. The listeners are copied further down, so the model's callbacks are not called for
    // the moves made here.
    setInnerContainerSize(model->getInnerContainerSize());
    _topBoundary = model->_topBoundary;
    _bottomBoundary = model->_bottomBoundary;
    _leftBoundary = model->_leftBoundary;
    _rightBoundary = model->_rightBoundary;
    _pressed = model->_pressed;
    _childFocusCancelOffsetInches = model->_childFocusCancelOffsetInches;
    setInertiaScrollEnabled(model->_inertiaScrollEnabled);
    _inertiaScrolling = model->_inertiaScrolling;
    _inertiaInitialVelocity = model->_inertiaInitialVelocity;
    _touchMoveDisplacements = model->_touchMoveDisplacements;
    _touchMoveTimeDeltas = model->_touchMoveTimeDeltas;
    _touchMovePreviousTimestamp = model->_touchMovePreviousTimestamp;
    _inertiaExpectedTime = model->_inertiaExpectedTime;
    _inertiaElapsedTime = model->_inertiaElapsedTime;
    // The motion state is copied as well, so the clone of a gliding view carries on from the same
    // point of the glide.
    _autoScrolling = model->_autoScrolling;
    _autoScrollAttenuate = model->_autoScrollAttenuate;
    _autoScrollStartPosition = model->_autoScrollStartPosition;
    _autoScrollTargetDelta = model->_autoScrollTargetDelta;
    _autoScrollDuration = model->_autoScrollDuration;
    _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
    setBounceEnabled(model->_bounceEnabled);
    _bouncingBack = model->_bouncingBack;
    // The clone reports to the same listeners as its model; they can tell the two apart by the
    // sender argument.
    _scrollViewEventTarget = model->_scrollViewEventTarget;
    _scrollViewEventSelector = model->_scrollViewEventSelector;
    _eventCallback = model->_eventCallback;
    _intEventCallback = model->_intEventCallback;
    setScrollBarEnabled(model->_scrollBarEnabled);
    // The bar getters on the model check that its bars are enabled. After the line above both
    // views agree on that, so asking the model here passes the check.
    if (_scrollBarEnabled) {
        if (_direction != Direction::HORIZONTAL) {
            setScrollBarPositionFromCornerForVertical(model->getScrollBarPositionFromCornerForVertical());
        }
        if (_direction != Direction::VERTICAL) {
            setScrollBarPositionFromCornerForHorizontal(model->getScrollBarPositionFromCornerForHorizontal());
        }
        setScrollBarWidth(model->getScrollBarWidth());
        setScrollBarColor(model->getScrollBarColor());
        setScrollBarAutoHideEnabled(model->isScrollBarAutoHideEnabled());
        setScrollBarAutoHideTime(model->getScrollBarAutoHideTime());
    }
}

} // namespace ui
} // namespace tess
