// tess::ui::ScrollView: a clipped window onto content larger than itself.
//
// The view is a clipping layout that owns one inner container (a plain
// layout, a protected child); every child added to the view goes into that
// container, and scrolling moves the container under the fixed view. Both
// are anchored at their bottom-left corner, so with a view of (W, H) and a
// container of (w, h) (never smaller than the view) the container's x runs
// from W - w (right edge shown) to 0 and its y from H - h (top shown) to 0.
//
// A drag moves the content; on release it springs back inside its edges
// (bounce, 1 s, easing out), glides on and slows down (inertia, at most
// 2500 points per second per axis, |velocity| / 700 seconds), or stops.
// Code can jump or glide to an edge, a corner or a percentage. A touch
// that began on a touch-enabled child reaches the view through the
// widget's interception: once it has travelled more than 7/160 inch along
// the scroll axis the child is un-highlighted (so it will not click) and
// the view scrolls instead. Glides advance only in the per-frame update,
// which follows the Director's (engine clock) frame delta.
//
// Events (edges reached, dragged, bounced, every move of the container)
// go, while the view holds a reference on itself, to the older
// target-and-member-function listener, the function callback and the
// widget's int callback, in that order (container moves skip the older
// listener). One scroll bar per scrolling axis (ScrollViewBar) is shown
// and moved after every move of the container, and fades out after it.
//
// Main thread only. Broken preconditions of the scroll-bar accessors log
// "Assert failed: %s" and change nothing; nothing else fails.
#pragma once

#include "engine/ui/UILayout.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>

namespace tess {

class Touch;
class EventListenerMouse;

namespace ui {

class ScrollViewBar;

// The values passed to the older target-and-member-function listener.
enum class ScrollviewEventType : int {
    SCROLL_TO_TOP = 0,
    SCROLL_TO_BOTTOM = 1,
    SCROLL_TO_LEFT = 2,
    SCROLL_TO_RIGHT = 3,
    SCROLLING = 4,
    BOUNCE_TOP = 5,
    BOUNCE_BOTTOM = 6,
    BOUNCE_LEFT = 7,
    BOUNCE_RIGHT = 8,
    CONTAINER_MOVED = 9,
};
using SEL_ScrollViewEvent = void (Ref::*)(Ref*, ScrollviewEventType);
#define TESS_SCROLLVIEW_SELECTOR(member) static_cast<::tess::ui::SEL_ScrollViewEvent>(&member)

class ScrollView : public Layout {
public:
    enum class Direction : int32_t { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType : int32_t {
        REACHED_TOP = 0,
        REACHED_BOTTOM = 1,
        REACHED_LEFT = 2,
        REACHED_RIGHT = 3,
        DRAGGED = 4,
        BOUNCED_TOP = 5,
        BOUNCED_BOTTOM = 6,
        BOUNCED_LEFT = 7,
        BOUNCED_RIGHT = 8,
        INNER_MOVED = 9,
        // Older names of the first two values, kept for callers that use them.
        SCROLL_TO_TOP = REACHED_TOP,
        SCROLL_TO_BOTTOM = REACHED_BOTTOM,
    };
    // Which edge an event is about (bounce events add 5).
    enum class MoveDirection : int32_t { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    // How far a touch that began on a child must travel before the view
    // takes it over.
    static constexpr float kChildFocusCancelOffsetInches = 7.0f / 160.0f;
    // Inertia: per-axis velocity cap (points per second) and deceleration.
    static constexpr float kInertiaMaxVelocity = 2500.0f;
    static constexpr float kInertiaDeceleration = 700.0f;
    // A drag whose recorded steps took this long or more ends without a glide.
    static constexpr float kInertiaMaxSampleTime = 0.5f;
    static constexpr float kBounceBackDuration = 1.0f;
    // At most this many drag samples are kept for the release velocity.
    static constexpr size_t kMaxTouchMoveSamples = 6;

    // Autoreleased, or null when the init fails.
    static ScrollView* create();
    static Ref* createInstance();

    ScrollView();
    ~ScrollView() override;

    // ---- overrides ----
    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void update(float dt) override;
    // Whether update has nothing to do now (no glide runs): the run loop
    // then need not wake for it. A subclass whose update does more says so.
    [[nodiscard]] virtual bool isUpdateIdle() const;
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* unusedEvent) override;
    void onTouchMoved(Touch* touch, Event* unusedEvent) override;
    void onTouchEnded(Touch* touch, Event* unusedEvent) override;
    void onTouchCancelled(Touch* touch, Event* unusedEvent) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    // The inner layout is laid out by the inner container; the view's own
    // pass only clears its mark.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // ---- the view's own virtual operations ----
    virtual void setDirection(Direction dir);
    virtual void addEventListener(const ccScrollViewCallback& callback);

    // ---- inner container ----
    Layout* getInnerContainer() const { return _innerContainer; }
    // A size below the view's is raised to it (logged); the content's top
    // edge stays where it was and the container is kept inside the view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Moves the container and sends INNER_MOVED.
    void setInnerContainerPosition(const Vec2& pos);
    Vec2 getInnerContainerPosition() const;

    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }

    // ---- programmatic scrolling ----
    // Jumps move at once; the scroll operations glide for timeInSec, easing
    // out when attenuated. A percentage of 0 shows the top (left), 100 the
    // bottom (right). Corner operations need the BOTH direction ("Scroll
    // direction is not both!" otherwise); the percent-both ones are silent.
    void jumpToBottom();
    void jumpToTop();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);
    void scrollToBottom(float timeInSec, bool attenuated);
    void scrollToTop(float timeInSec, bool attenuated);
    void scrollToLeft(float timeInSec, bool attenuated);
    void scrollToRight(float timeInSec, bool attenuated);
    void scrollToTopLeft(float timeInSec, bool attenuated);
    void scrollToTopRight(float timeInSec, bool attenuated);
    void scrollToBottomLeft(float timeInSec, bool attenuated);
    void scrollToBottomRight(float timeInSec, bool attenuated);
    void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);

    // ---- events ----
    // The older listener; the target is not retained.
    void addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector);

    // ---- scroll bars ----
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void setScrollBarPositionFromCorner(const Vec2& positionFromCorner);
    void setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner);
    Vec2 getScrollBarPositionFromCornerForVertical() const;
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner);
    Vec2 getScrollBarPositionFromCornerForHorizontal() const;
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarColor(const Color3B& color);
    const Color3B& getScrollBarColor() const;
    void setScrollBarOpacity(uint8_t opacity);
    uint8_t getScrollBarOpacity() const;
    void setScrollBarAutoHideEnabled(bool autoHideEnabled);
    bool isScrollBarAutoHideEnabled() const;
    void setScrollBarAutoHideTime(float autoHideTime);
    float getScrollBarAutoHideTime() const;
    // The bars, or null when the direction or the switch has none.
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }

    // ---- state, for callers and tests ----
    bool isInertiaScrolling() const { return _inertiaScrolling; }
    bool isAutoScrolling() const { return _autoScrolling; }
    bool isBouncingBack() const { return _bouncingBack; }
    const Vec2& getInertiaInitialVelocity() const { return _inertiaInitialVelocity; }
    float getInertiaExpectedTime() const { return _inertiaExpectedTime; }

    // The mouse wheel over the view: unless a view inside it under the
    // cursor can move, the content moves kWheelStep units a notch along the
    // view's direction (a vertical wheel moves a
    // horizontal-only view that lies in no vertical one), never past its
    // edges, and tells the listeners as a drag does. cursor is in design
    // units from the bottom left. False when the view leaves the wheel to
    // the views under it: hidden, disabled, not under the cursor, or with
    // nothing to scroll that way.
    bool scrollByWheel(const Vec2& cursor, float scrollX, float scrollY);
    // How far the wheel would move the content (zero when it would not).
    Vec2 wheelOffset(const Vec2& cursor, float scrollX, float scrollY);
    static constexpr float kWheelStep = 60.0f;

    // ---- appended virtual operations ----
    virtual void initScrollBar();
    virtual void removeScrollBar();
    // One drag step; false when an edge was reached on both axes.
    virtual bool scrollChildren(float touchOffsetX, float touchOffsetY);
    virtual void endRecordSlidAction();
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void onSizeChanged() override;
    void initRenderer() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void startRecordSlidAction();
    // How far the container, moved by addition, would stand past the
    // view's edges, as the correction that would bring it back.
    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) const;

protected:
    void moveChildren(float offsetX, float offsetY);
    void moveChildrenToPosition(const Vec2& position);
    bool isOutOfBoundary(MoveDirection dir) const;
    bool isOutOfBoundaryTopOrBottom() const;
    bool isOutOfBoundaryLeftOrRight() const;
    bool isOutOfBoundary() const;
    void updateScrollBar(const Vec2& outOfBoundary, bool reveal = true);

    void startInertiaScroll();
    void processInertiaScrolling(float dt);
    bool startBounceBackIfNeeded();
    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void startAutoScrollChildrenWithDestination(const Vec2& destination, float timeInSec, bool attenuated);
    void processAutoScrolling(float dt);
    void jumpToDestination(const Vec2& destination);

    void processScrollEvent(MoveDirection dir, bool bounce);
    void processScrollingEvent();
    void dispatchEvent(ScrollviewEventType scrollEventType, EventType eventType);

    Layout* _innerContainer = nullptr;
    EventListenerMouse* _wheelListener = nullptr; // retained
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _pressed = false;
    float _childFocusCancelOffsetInches = kChildFocusCancelOffsetInches;
    bool _inertiaScrollEnabled = true;
    bool _inertiaScrolling = false;
    Vec2 _inertiaInitialVelocity;
    std::list<Vec2> _touchMoveDisplacements;
    std::list<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    float _inertiaExpectedTime = 0.0f;
    float _inertiaElapsedTime = 0.0f;
    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollDuration = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _bounceEnabled = false;
    bool _bouncingBack = false;
    bool _scrollBarEnabled = true;
    ScrollViewBar* _verticalScrollBar = nullptr;
    ScrollViewBar* _horizontalScrollBar = nullptr;
    Ref* _scrollViewEventTarget = nullptr;
    SEL_ScrollViewEvent _scrollViewEventSelector = nullptr;
    ccScrollViewCallback _eventCallback;
};

} // namespace ui
} // namespace tess
