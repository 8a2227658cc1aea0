// tess::ui::PageView: one full-size page at a time out of a row (or a
// column) of pages, turned by swiping.
//
// The view is a clipping layout whose direct children are the pages (each
// a layout the size of the view), laid side by side at multiples of the
// view's width (or, vertically, stacked downward by its height). A drag
// moves all pages together, clamped so the first and last page never leave
// the view's edges; on release the view turns to the next page, the
// previous one, or back, by how far the current page was moved (half the
// view by default, or a custom threshold), and glides there in 0.2 s, then
// sends PAGE_TURNED (also after a glide back to the same page). A touch
// that began on a child is taken over once it has travelled more than 5
// points along the paging axis. A layout pass (after pages were added or
// removed, a size change or setCurPageIndex) snaps the pages to their rest
// places and stops a glide without an event.
//
// Listeners: the older target-and-member-function one, the function
// callback, the widget's int callback, in that order, while the view holds
// a reference on itself.
//
// Main thread only. Null pages and out-of-range indices are ignored; a
// custom threshold that is not positive is a programming error
// ("Assert failed: Invalid threshold!").
#pragma once

#include "engine/ui/UILayout.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tess {

class Touch;

namespace ui {

// The value passed to the older target-and-member-function listener.
enum class PageViewEventType : int { TURNING = 0 };
using SEL_PageViewEvent = void (Ref::*)(Ref*, PageViewEventType);
#define TESS_PAGEVIEW_SELECTOR(member) static_cast<::tess::ui::SEL_PageViewEvent>(&member)

class PageView : public Layout {
public:
    enum class Direction : int32_t { HORIZONTAL = 0, VERTICAL = 1 };
    enum class EventType : int32_t { PAGE_TURNED = 0 };
    // The direction of the last drag step and of a running glide.
    enum class TouchDirection : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;

    // Every glide to a page, long or short, takes this long.
    static constexpr float kPageTurnDuration = 0.2f;
    // How far (points, along the paging axis) a touch that began on a child
    // must travel before the view takes it over.
    static constexpr float kChildFocusCancelOffset = 5.0f;

    // Autoreleased, or null when the init fails.
    static PageView* create();
    static Ref* createInstance();

    PageView();
    ~PageView() override;

    // ---- overrides ----
    std::string getDescription() const override;
    void onEnter() override;
    void update(float dt) override;
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* unusedEvent) override;
    void onTouchMoved(Touch* touch, Event* unusedEvent) override;
    void onTouchEnded(Touch* touch, Event* unusedEvent) override;
    void onTouchCancelled(Touch* touch, Event* unusedEvent) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    // A page view has no layout manager of its own: the type stays absolute.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // ---- appended virtual operations ----
    // Moves every page by the offset, clamped at the end pages by the last
    // drag step's direction; false when clamped or without pages.
    virtual bool scrollPages(Vec2 touchOffset);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }

    // ---- pages ----
    void addPage(Layout* page);
    void insertPage(Layout* page, int idx);
    void removePage(Layout* page);
    void removePageAtIndex(ssize_t index);
    void removeAllPages();
    // Adds the widget to the page at pageIdx; with forceCreate a missing
    // page is made (at the end of the list, whatever the index).
    void addWidgetToPage(Widget* widget, ssize_t pageIdx, bool forceCreate);
    Layout* createPage();
    ssize_t getPageCount() const { return _pages.size(); }
    Vector<Layout*>& getPages() { return _pages; }
    Layout* getPage(ssize_t index) const;
    ssize_t getCurPageIndex() const { return _curPageIndex; }
    // Shows the page at the next layout pass, at once.
    void setCurPageIndex(ssize_t index);
    // Glides to the page.
    void scrollToPage(ssize_t idx);
    float getPositionXByIndex(ssize_t idx) const;
    float getPositionYByIndex(ssize_t idx) const;

    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    void setUsingCustomScrollThreshold(bool flag) { _usingCustomScrollThreshold = flag; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }

    // ---- events ----
    void addEventListener(const ccPageViewCallback& callback);
    void addEventListenerPageView(Ref* target, SEL_PageViewEvent selector);

    bool isAutoScrolling() const { return _autoScrolling; }

protected:
    void updateAllPagesPosition();
    void updateAllPagesSize();
    void updateBoundaryPages();
    void movePages(Vec2 offset);
    void autoScroll(float dt);
    void pageTurningEvent();

    bool _autoScrolling = false;
    float _autoScrollDistance = 0.0f;
    float _autoScrollSpeed = 0.0f;
    TouchDirection _autoScrollDirection = TouchDirection::LEFT;
    Direction _direction = Direction::HORIZONTAL;
    ssize_t _curPageIndex = -1;
    Vector<Layout*> _pages;
    TouchDirection _touchMoveDirection = TouchDirection::LEFT;
    Widget* _leftBoundaryChild = nullptr;
    Widget* _rightBoundaryChild = nullptr;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _customScrollThreshold = 0.0f;
    bool _usingCustomScrollThreshold = false;
    float _childFocusCancelOffset = kChildFocusCancelOffset;
    Ref* _pageViewEventTarget = nullptr;
    SEL_PageViewEvent _pageViewEventSelector = nullptr;
    ccPageViewCallback _eventCallback;
};

} // namespace ui
} // namespace tess
