/*
 * Lays out pages of the view's size in a row or column, with the current page at offset zero, and
 * slides them by finger or by a timed page turn. Adding or choosing a page sets _layoutDirty, and
 * doLayout() then computes the positions and stores the first and last page as boundary children,
 * without which scrollPages() moves nothing. Touches lead to handleMoveLogic(), which drags the
 * pages, and to handleReleaseLogic(), which picks a page for scrollToPage(). From then on update()
 * drives autoScroll() until that page has arrived and pageTurningEvent() tells the listeners.
 */
#include "engine/ui/UIPageView.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"

#include <cmath>
#include <new>

namespace tess {
namespace ui {

namespace {

const ObjectFactory::TInfo s_pageViewType("PageView", &PageView::createInstance);

} // namespace

PageView* PageView::create() {
    auto* view = new (std::nothrow) PageView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* PageView::createInstance() { return create(); }

PageView::PageView() { setTouchEnabled(true); }

PageView::~PageView() {
    _pageViewEventTarget = nullptr;
    _pageViewEventSelector = nullptr;
}

std::string PageView::getDescription() const { return "PageView"; }

bool PageView::init() {
    if (!Layout::init()) {
        return false;
    }
    // The neighbouring pages lie just outside the view's bounds, so they would be drawn there
    // without clipping.
    setClippingEnabled(true);
    return true;
}

void PageView::onEnter() {
    Layout::onEnter();
    // autoScroll() is driven by update(), so page turns would not move without this.
    scheduleUpdate();
}

void PageView::update(float dt) {
    if (_autoScrolling) {
        autoScroll(dt);
    }
}

// Ignored, and getLayoutType() answers ABSOLUTE, because the pages are placed by
// updateAllPagesPosition(); a linear or relative layout would compete with it for their positions.
void PageView::setLayoutType(Type /*type*/) {}

Layout::Type PageView::getLayoutType() const { return Type::ABSOLUTE; }

// ---- pages ----

void PageView::addPage(Layout* page) {
    // A page may be in the list only once, since each index stands for one position.
    if (!page || _pages.contains(page)) {
        return;
    }
    addChild(page);
    _pages.pushBack(page);
    // An index of -1 means that there are no pages, so the first page added becomes the current
    // one.
    if (_curPageIndex == -1) {
        _curPageIndex = 0;
    }
    _layoutDirty = true;
    FrameDirty::mark();
}

void PageView::insertPage(Layout* page, int idx) {
    if (idx < 0 || !page || _pages.contains(page)) {
        return;
    }
    // An index at or past the end appends, so the list has no holes: index 7 in a view of two
    // pages gives index 2.
    if (idx < _pages.size()) {
        _pages.insert(idx, page);
        addChild(page);
        if (_curPageIndex == -1) {
            _curPageIndex = 0;
        }
    } else {
        addPage(page);
    }
    _layoutDirty = true;
    FrameDirty::mark();
}

void PageView::removePage(Layout* page) {
    if (!page) {
        return;
    }
    const RefPtr<Ref> hold(page); // listeners may remove it from its parent
    removeChild(page, true);
    _pages.eraseObject(page);
    // Keeps the index within the list. Removing the last of three pages while it is current moves
    // the index from 2 to 1; removing the only page makes it -1.
    if (_curPageIndex >= _pages.size()) {
        _curPageIndex = _pages.size() - 1;
    }
    _layoutDirty = true;
    FrameDirty::mark();
}

void PageView::removePageAtIndex(ssize_t index) {
    FrameDirty::mark();
    if (Layout* page = getPage(index)) {
        removePage(page);
    }
}

void PageView::removeAllPages() {
    // Walks a copy, so the loop stays valid even if removing a child changes _pages.
    for (Layout* page : Vector<Layout*>(_pages)) {
        removeChild(page, true);
    }
    _pages.clear();
    _curPageIndex = -1;
}

// Puts the widget on an existing page, or on one new page at the end if forceCreate is set. Just
// one page is created however far pageIdx lies past the end: with two pages, index 5 gives a new
// page 2 and a log line. Without forceCreate such an index does nothing.
void PageView::addWidgetToPage(Widget* widget, ssize_t pageIdx, bool forceCreate) {
    if (!widget || pageIdx < 0) {
        return;
    }
    const ssize_t count = _pages.size();
    if (pageIdx < count) {
        _pages.at(pageIdx)->addChild(widget);
        return;
    }
    if (!forceCreate) {
        return;
    }
    if (pageIdx > count) {
        tess::log("pageIdx is %d, it will be added as page id [%d]", static_cast<int>(pageIdx), static_cast<int>(count));
    }
    Layout* page = createPage();
    if (!page) {
        return;
    }
    page->addChild(widget);
    addPage(page);
}

Layout* PageView::createPage() {
    Layout* page = Layout::create();
    if (page) {
        // The page gets its size now rather than at the next layout pass, so a widget added to it
        // before then already finds the final size.
        page->setContentSize(getContentSize());
    }
    return page;
}

Layout* PageView::getPage(ssize_t index) const {
    if (index < 0 || index >= _pages.size()) {
        return nullptr;
    }
    return _pages.at(index);
}

// Jumps without sliding: the next layout pass puts the page at zero. No page event is sent, unlike
// after scrollToPage().
void PageView::setCurPageIndex(ssize_t index) {
    if (index < 0 || index >= _pages.size()) {
        return;
    }
    _curPageIndex = index;
    _layoutDirty = true;
    FrameDirty::mark();
}

float PageView::getPositionXByIndex(ssize_t idx) const {
    // The offset relative to the current page: with a width of 320 and page 1 current, page 2
    // gives 320 and page 0 gives -320.
    return getContentSize().width * static_cast<float>(idx - _curPageIndex);
}

float PageView::getPositionYByIndex(ssize_t idx) const {
    return getContentSize().height * static_cast<float>(idx - _curPageIndex);
}

void PageView::setCustomScrollThreshold(float threshold) {
    TESS_CHECK(threshold > 0.0f, "Invalid threshold!");
    _customScrollThreshold = threshold;
    // From now on handleReleaseLogic() keeps this distance instead of replacing it with half the
    // page size.
    _usingCustomScrollThreshold = true;
}

// ---- layout ----

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    // Holds the far edge along the scroll axis: the right edge for horizontal paging, the top edge
    // for vertical paging.
    _rightBoundary = _direction == Direction::HORIZONTAL ? getContentSize().width : getContentSize().height;
    _layoutDirty = true;
    FrameDirty::mark();
}

// Replaces the base class's layout entirely. Positions come first because that step also brings
// the current index into range.
void PageView::doLayout() {
    if (!_layoutDirty) {
        return;
    }
    updateAllPagesPosition();
    updateAllPagesSize();
    updateBoundaryPages();
    _layoutDirty = false;
}

void PageView::updateAllPagesPosition() {
    const ssize_t count = _pages.size();
    if (count <= 0) {
        _curPageIndex = -1;
        return;
    }
    if (_curPageIndex >= count) {
        _curPageIndex = count - 1;
    }
    // The pages are about to be put at their final places, so the distance left from a running
    // page turn no longer applies. That turn ends without a page event.
    _autoScrolling = false;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    for (ssize_t i = 0; i < count; ++i) {
        // With a width of 320 and page 1 of three current, the pages go to -320, 0 and 320. In
        // vertical paging the sign is turned round, because y grows upwards and later pages lie
        // below.
        const float steps = static_cast<float>(i - _curPageIndex);
        if (_direction == Direction::HORIZONTAL) {
            _pages.at(i)->setPosition(Vec2(steps * width, 0.0f));
        } else {
            _pages.at(i)->setPosition(Vec2(0.0f, -steps * height));
        }
    }
}

void PageView::updateAllPagesSize() {
    const Size& size = getContentSize();
    for (Layout* page : _pages) {
        // Pages take the view's size at each layout, whatever size they were given before.
        page->setContentSize(size);
    }
}

void PageView::updateBoundaryPages() {
    FrameDirty::mark();
    if (_pages.empty()) {
        _leftBoundaryChild = nullptr;
        _rightBoundaryChild = nullptr;
        return;
    }
    _leftBoundaryChild = _pages.front();
    _rightBoundaryChild = _pages.back();
}

// ---- scrolling ----

void PageView::movePages(Vec2 offset) {
    for (Layout* page : _pages) {
        page->setPosition(page->getPosition() + offset);
    }
}

// Moves the pages by the offset, but not past the first or last page. When the edge would be
// reached, they move only by what is left and the result is false. The edge to check follows from
// the direction of the last finger movement, not from the sign of the offset.
bool PageView::scrollPages(Vec2 touchOffset) {
    if (_pages.empty() || !_leftBoundaryChild || !_rightBoundaryChild) {
        return false;
    }
    switch (_touchMoveDirection) {
    case TouchDirection::LEFT: {
        const float right = _rightBoundaryChild->getRightBoundary();
        // With the view's edge at 320, the last page's right edge at 350 and an offset of -50, the
        // edge would land at 300, so the pages move by -30 only.
        if (_rightBoundary >= right + touchOffset.x) {
            movePages(Vec2(_rightBoundary - right, 0.0f));
            return false;
        }
        break;
    }
    case TouchDirection::RIGHT: {
        const float left = _leftBoundaryChild->getLeftBoundary();
        if (_leftBoundary <= left + touchOffset.x) {
            movePages(Vec2(_leftBoundary - left, 0.0f));
            return false;
        }
        break;
    }
    case TouchDirection::UP: {
        const float bottom = _rightBoundaryChild->getBottomBoundary();
        // In vertical paging _leftBoundary serves as the bottom edge. The last page is the lowest,
        // so moving up stops when its bottom gets there: at -20 with an offset of 50 and a
        // boundary of 0, the move is 20.
        if (_leftBoundary <= bottom + touchOffset.y) {
            movePages(Vec2(0.0f, _leftBoundary - bottom));
            return false;
        }
        break;
    }
    case TouchDirection::DOWN: {
        const float top = _leftBoundaryChild->getTopBoundary();
        // The first page is the highest, so moving down stops when its top meets the view's top
        // edge.
        if (_rightBoundary >= top + touchOffset.y) {
            movePages(Vec2(0.0f, _rightBoundary - top));
            return false;
        }
        break;
    }
    }
    movePages(touchOffset);
    return true;
}

void PageView::handleMoveLogic(Touch* touch) {
    if (!touch) {
        return;
    }
    Vec2 delta = touch->getLocation() - touch->getPreviousLocation();
    // Movement across the paging axis is dropped. A movement of zero along it keeps the previous
    // direction.
    if (_direction == Direction::HORIZONTAL) {
        delta.y = 0.0f;
        if (delta.x < 0.0f) {
            _touchMoveDirection = TouchDirection::LEFT;
        } else if (delta.x > 0.0f) {
            _touchMoveDirection = TouchDirection::RIGHT;
        }
    } else {
        delta.x = 0.0f;
        if (delta.y > 0.0f) {
            _touchMoveDirection = TouchDirection::UP;
        } else if (delta.y < 0.0f) {
            _touchMoveDirection = TouchDirection::DOWN;
        }
    }
    scrollPages(delta);
}

// Decides from the current page's offset whether to turn to a neighbour or slide back. With a
// width of 320 and no custom threshold the limit is 160: released at -170 the view turns to the
// next page, at 170 to the previous one, and at -100 it returns to the current one.
void PageView::handleReleaseLogic(Touch* /*touch*/) {
    if (_pages.empty()) {
        return;
    }
    Layout* curPage = getPage(_curPageIndex);
    if (!curPage) {
        return;
    }
    const Vec2 position = curPage->getPosition();
    const ssize_t count = _pages.size();
    float location = 0.0f;
    float boundary = 0.0f;
    if (_direction == Direction::HORIZONTAL) {
        location = position.x;
        boundary = static_cast<float>(static_cast<double>(getContentSize().width) / 2.0);
    } else {
        location = position.y;
        boundary = static_cast<float>(static_cast<double>(getContentSize().height) / 2.0);
    }
    // Computed anew at each release, so the default follows changes of the view's size.
    if (!_usingCustomScrollThreshold) {
        _customScrollThreshold = boundary;
    }
    const float threshold = _customScrollThreshold;
    if (_direction == Direction::HORIZONTAL) {
        if (location <= -threshold) {
            // There is no page after the last one, so no page turn is started.
            if (_curPageIndex >= count - 1) {
                scrollPages(Vec2(position.x, 0.0f));
            } else {
                scrollToPage(_curPageIndex + 1);
            }
        } else if (location >= threshold) {
            if (_curPageIndex <= 0) {
                scrollPages(Vec2(position.x, 0.0f));
            } else {
                scrollToPage(_curPageIndex - 1);
            }
        } else {
            scrollToPage(_curPageIndex);
        }
    } else {
        // The signs are the reverse of the horizontal case: later pages lie below, so dragging
        // upwards, to a positive y, asks for the next page.
        if (location >= threshold) {
            if (_curPageIndex >= count - 1) {
                scrollPages(Vec2(0.0f, position.y));
            } else {
                scrollToPage(_curPageIndex + 1);
            }
        } else if (location <= -threshold) {
            if (_curPageIndex <= 0) {
                scrollPages(Vec2(0.0f, position.y));
            } else {
                scrollToPage(_curPageIndex - 1);
            }
        } else {
            scrollToPage(_curPageIndex);
        }
    }
}

// Starts a page turn and returns at once; an index out of range starts none. _curPageIndex changes
// here already, before the pages have moved. _layoutDirty is left alone, because a layout pass
// would put the pages in place and end the slide.
void PageView::scrollToPage(ssize_t idx) {
    FrameDirty::mark();
    if (idx < 0 || idx >= _pages.size()) {
        return;
    }
    _curPageIndex = idx;
    Layout* page = _pages.at(idx);
    float distance = 0.0f;
    if (_direction == Direction::HORIZONTAL) {
        // The distance brings the page to offset zero: a page at 150 gives -150, which is LEFT.
        distance = -page->getPosition().x;
        _autoScrollDirection = distance > 0.0f ? TouchDirection::RIGHT : TouchDirection::LEFT;
    } else {
        distance = -page->getPosition().y;
        // Here the direction only records the sign of the distance: DOWN stands for a positive
        // one, which autoScroll() applies as growing y.
        _autoScrollDirection = distance > 0.0f ? TouchDirection::DOWN : TouchDirection::UP;
    }
    _autoScrollDistance = distance;
    // The speed is fitted to the distance, so a turn takes kPageTurnDuration whether it covers a
    // whole page or a small rest.
    _autoScrollSpeed = std::fabs(distance) / kPageTurnDuration;
    _autoScrolling = true;
}

// Moves the pages by one frame's share of the turn. _autoScrollDistance is the signed distance
// still to go, while step has no sign until the end. The last step is cut to the remainder, so a
// long frame can't overshoot: -150 with steps of 60 goes to -90 and -30, then a step of 30
// finishes.
void PageView::autoScroll(float dt) {
    float step = _autoScrollSpeed * dt;
    float sign = 1.0f;
    if (_autoScrollDirection == TouchDirection::LEFT || _autoScrollDirection == TouchDirection::UP) {
        if (_autoScrollDistance + step >= 0.0f) {
            step = -_autoScrollDistance;
            _autoScrollDistance = 0.0f;
            _autoScrolling = false;
        } else {
            _autoScrollDistance += step;
        }
        sign = -1.0f;
    } else {
        if (_autoScrollDistance - step <= 0.0f) {
            step = _autoScrollDistance;
            _autoScrollDistance = 0.0f;
            _autoScrolling = false;
        } else {
            _autoScrollDistance -= step;
        }
    }
    if (_direction == Direction::HORIZONTAL) {
        scrollPages(Vec2(step * sign, 0.0f));
    } else {
        scrollPages(Vec2(0.0f, step * sign));
    }
    // Sent after the last move, so listeners find the page in place. It is also sent when the view
    // slid back to the page it was on. If that page was already at zero, the turn ends in its
    // first update.
    if (!_autoScrolling) {
        pageTurningEvent();
    }
}

void PageView::pageTurningEvent() {
    const RefPtr<Ref> hold(this); // listeners may remove it from its parent
    if (_pageViewEventTarget && _pageViewEventSelector) {
        (_pageViewEventTarget->*_pageViewEventSelector)(this, PageViewEventType::TURNING);
    }
    if (_eventCallback) {
        _eventCallback(this, EventType::PAGE_TURNED);
    }
    if (_intEventCallback) {
        _intEventCallback(this, static_cast<int>(EventType::PAGE_TURNED));
    }
}

// ---- touches ----

bool PageView::onTouchBegan(Touch* touch, Event* unusedEvent) { return Layout::onTouchBegan(touch, unusedEvent); }

void PageView::onTouchMoved(Touch* touch, Event* unusedEvent) {
    Layout::onTouchMoved(touch, unusedEvent);
    // While _interceptTouch is set, a child has the touch and its moves arrive through
    // interceptTouchEvent(). Handling them here too would move the pages twice.
    if (!_interceptTouch) {
        handleMoveLogic(touch);
    }
}

void PageView::onTouchEnded(Touch* touch, Event* unusedEvent) {
    Layout::onTouchEnded(touch, unusedEvent);
    if (!_interceptTouch) {
        handleReleaseLogic(touch);
    }
    _interceptTouch = false;
}

void PageView::onTouchCancelled(Touch* touch, Event* unusedEvent) {
    Layout::onTouchCancelled(touch, unusedEvent);
    // A cancelled touch is treated like a release, so the pages don't stop halfway.
    if (!_interceptTouch) {
        handleReleaseLogic(touch);
    }
    _interceptTouch = false;
}

void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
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
        _touchBeganPosition = location;
        // Marks the touch as belonging to a child, so the view's own touch handlers leave the
        // paging to this method.
        _interceptTouch = true;
        break;
    case TouchEventType::MOVED: {
        const Vec2 began = sender->getTouchBeganPosition();
        const float offset = _direction == Direction::HORIZONTAL ? std::fabs(began.x - location.x)
                                                                 : std::fabs(began.y - location.y);
        _touchMovePosition = location;
        // Small movements leave the child's tap intact. Beyond the limit the child loses its
        // highlight and the pages follow the finger; they move by the latest step only, so they
        // don't jump by the distance already covered.
        if (offset > _childFocusCancelOffset) {
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // A sender that swallows its touches keeps them from the view's own handlers, so the flag
        // is cleared here. Otherwise it stays set until onTouchEnded() or onTouchCancelled(),
        // which then skip a second release and clear it.
        if (sender->isSwallowTouches()) {
            _interceptTouch = false;
        }
        break;
    }
}

// ---- events ----

void PageView::addEventListener(const ccPageViewCallback& callback) { _eventCallback = callback; }

// No reference is taken here, so the target has to stay alive for as long as it is registered.
void PageView::addEventListenerPageView(Ref* target, SEL_PageViewEvent selector) {
    _pageViewEventTarget = target;
    _pageViewEventSelector = selector;
}

// ---- cloning ----

Widget* PageView::createCloneInstance() { return PageView::create(); }

void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) {
        return;
    }
    Layout::copySpecialProperties(model);
    _eventCallback = model->_eventCallback;
    _intEventCallback = model->_intEventCallback;
    _pageViewEventTarget = model->_pageViewEventTarget;
    _pageViewEventSelector = model->_pageViewEventSelector;
    // Flag and threshold belong together: without the flag, the next release would overwrite the
    // copied threshold with half the page size.
    _usingCustomScrollThreshold = model->_usingCustomScrollThreshold;
    _customScrollThreshold = model->_customScrollThreshold;
    _direction = model->_direction;
}

void PageView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) {
        return;
    }
    // Copies the pages in order through addPage(), which also makes the first one current and
    // requests a layout. A clone that fails or is not a Layout is left out.
    for (Layout* page : model->_pages) {
        if (auto* copy = dynamic_cast<Layout*>(page->clone())) {
            addPage(copy);
        }
    }
}

} // namespace ui
} // namespace tess
