// The page view without a window: where the layout pass puts the pages,
// the clamp at the first and last page, the turn-or-return decision on
// release, the 0.2 s glide stepped frame by frame and its one PAGE_TURNED,
// the take-over of a child's touch past 5 points, page bookkeeping, the
// listeners, cloning, and the layout component laying out a page view.
#include "engine/ui/UIPageView.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Touch.h"
#include "engine/ui/UILayoutComponent.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::ui {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A touch-enabled widget that stands for a button on a page.
class FakeChild : public Widget {
public:
    static FakeChild* create() {
        auto* child = new FakeChild();
        child->init();
        child->setTouchEnabled(true);
        child->autorelease();
        return child;
    }
    void pressAt(const Vec2& at) {
        _touchBeganPosition = at;
        setHighlighted(true);
    }
};

class LegacyListener : public Ref {
public:
    void onPage(Ref*, PageViewEventType type) { heard->push_back("legacy " + std::to_string(static_cast<int>(type))); }
    std::vector<std::string>* heard = nullptr;
};

class PageViewTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // A 600 x 400 view with the given number of pages, laid out.
    PageView* pages(int count, PageView::Direction direction = PageView::Direction::HORIZONTAL) {
        PageView* view = PageView::create();
        view->setDirection(direction);
        view->setContentSize(Size(600, 400));
        for (int i = 0; i < count; ++i) {
            view->addPage(Layout::create());
        }
        view->forceDoLayout();
        view->addEventListener([this](Ref*, PageView::EventType type) {
            turned.push_back(static_cast<int>(type));
        });
        return view;
    }
    // One drag step of the finger by (dx, dy) in scene points.
    void drag(PageView* view, float dx, float dy) {
        touch.setTouchInfo(0, fingerX, fingerY);
        fingerX += dx;
        fingerY += dy;
        touch.setTouchInfo(0, fingerX, fingerY);
        view->handleMoveLogic(&touch);
    }
    // Runs frames until the glide ends; the number of frames it took.
    int glide(PageView* view) {
        int frames = 0;
        while (view->isAutoScrolling() && frames < 100) {
            view->update(kFrame);
            ++frames;
        }
        return frames;
    }
    static std::vector<float> xs(PageView* view) {
        std::vector<float> out;
        for (Layout* page : view->getPages()) {
            out.push_back(page->getPositionX());
        }
        return out;
    }

    Touch touch;
    float fingerX = 300, fingerY = 200;
    std::vector<int> turned;
};

TEST_F(PageViewTest, TheLayoutPassPlacesPagesAtMultiplesOfTheView) {
    PageView* view = pages(3);
    EXPECT_EQ(view->getDescription(), "PageView");
    EXPECT_NE(dynamic_cast<PageView*>(ObjectFactory::getInstance()->createObject("PageView")), nullptr);
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_EQ(view->getCurPageIndex(), 0);
    EXPECT_EQ(xs(view), (std::vector<float>{0, 600, 1200}));
    for (Layout* page : view->getPages()) {
        EXPECT_FLOAT_EQ(page->getContentSize().width, 600);
        EXPECT_FLOAT_EQ(page->getContentSize().height, 400);
        EXPECT_FLOAT_EQ(page->getPositionY(), 0);
    }
    // The layout type cannot be changed: the view has no manager of its own.
    view->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), Layout::Type::ABSOLUTE);

    view->setCurPageIndex(2);
    view->setCurPageIndex(3); // out of range: ignored
    view->forceDoLayout();
    EXPECT_EQ(view->getCurPageIndex(), 2);
    EXPECT_EQ(xs(view), (std::vector<float>{-1200, -600, 0}));

    PageView* column = pages(3, PageView::Direction::VERTICAL);
    column->setCurPageIndex(1);
    column->forceDoLayout();
    std::vector<float> ys;
    for (Layout* page : column->getPages()) {
        ys.push_back(page->getPositionY());
        EXPECT_FLOAT_EQ(page->getPositionX(), 0);
    }
    EXPECT_EQ(ys, (std::vector<float>{400, 0, -400}));
}

TEST_F(PageViewTest, TheFirstAndLastPagesNeverLeaveTheViewsEdges) {
    PageView* view = pages(3);
    drag(view, 50, 0); // page 0 pulled right
    EXPECT_EQ(xs(view), (std::vector<float>{0, 600, 1200}));

    view->setCurPageIndex(2);
    view->forceDoLayout();
    drag(view, -80, 0); // the last page pulled left
    EXPECT_FLOAT_EQ(view->getPage(2)->getRightBoundary(), 600);
    drag(view, 30, 0); // back the other way moves freely
    EXPECT_FLOAT_EQ(view->getPage(2)->getPositionX(), 30);

    PageView* column = pages(2, PageView::Direction::VERTICAL);
    drag(column, 0, -40); // the first page pulled down
    EXPECT_FLOAT_EQ(column->getPage(0)->getTopBoundary(), 400);
    drag(column, 0, 0); // no move: direction kept
    drag(column, 0, 70); // up moves on towards the next page
    EXPECT_FLOAT_EQ(column->getPage(0)->getPositionY(), 70);
    EXPECT_FLOAT_EQ(column->getPage(1)->getPositionY(), -330);
}

TEST_F(PageViewTest, ReleaseTurnsPastHalfTheViewAndGlidesInAFifthOfASecond) {
    struct Case {
        float dragged;  // the finger's travel to the right (negative: left)
        ssize_t page;   // the page shown after the glide
    };
    for (const Case c : {Case{-301, 2}, Case{-299, 1}, Case{301, 0}, Case{299, 1}, Case{-10, 1}}) {
        turned.clear();
        PageView* view = pages(3);
        view->setCurPageIndex(1);
        view->forceDoLayout();
        for (int step = 0; step < 4; ++step) {
            drag(view, c.dragged / 4, 0);
        }
        EXPECT_NEAR(view->getPage(1)->getPositionX(), c.dragged, 1e-3) << c.dragged;
        view->handleReleaseLogic(&touch);
        EXPECT_EQ(view->getCurPageIndex(), c.page) << c.dragged; // set when the glide starts
        EXPECT_TRUE(view->isAutoScrolling());
        const int frames = glide(view);
        EXPECT_GE(frames, 12) << c.dragged; // 0.2 s at 60 frames a second
        EXPECT_LE(frames, 13) << c.dragged;
        EXPECT_NEAR(view->getPage(c.page)->getPositionX(), 0, 1e-3) << c.dragged;
        EXPECT_EQ(turned, std::vector<int>{0}) << c.dragged; // also after a glide back
    }
}

TEST_F(PageViewTest, VerticalPagesTurnUpward) {
    PageView* column = pages(3, PageView::Direction::VERTICAL);
    for (int step = 0; step < 3; ++step) {
        drag(column, 0, 70);
    }
    column->handleReleaseLogic(&touch);
    EXPECT_EQ(column->getCurPageIndex(), 1);
    glide(column);
    EXPECT_NEAR(column->getPage(1)->getPositionY(), 0, 1e-3);
    EXPECT_NEAR(column->getPage(0)->getPositionY(), 400, 1e-3);
    EXPECT_EQ(turned, std::vector<int>{0});
}

TEST_F(PageViewTest, ACustomThresholdTurnsSoonerAndMustBePositive) {
    PageView* view = pages(2);
    test::LogCapture log;
    view->setCustomScrollThreshold(0);
    EXPECT_TRUE(log.contains("Assert failed: Invalid threshold!"));
    EXPECT_FALSE(view->isUsingCustomScrollThreshold());
    view->setCustomScrollThreshold(100);
    EXPECT_TRUE(view->isUsingCustomScrollThreshold());
    drag(view, -100, 0);
    view->handleReleaseLogic(&touch);
    EXPECT_EQ(view->getCurPageIndex(), 1);
    EXPECT_FLOAT_EQ(view->getCustomScrollThreshold(), 100);

    // Without the custom value, each release measures half the view.
    PageView* plain = pages(2);
    drag(plain, -100, 0);
    plain->handleReleaseLogic(&touch);
    EXPECT_EQ(plain->getCurPageIndex(), 0);
    EXPECT_FLOAT_EQ(plain->getCustomScrollThreshold(), 300);
}

TEST_F(PageViewTest, AChildsTouchIsTakenOverOnlyPastFivePoints) {
    PageView* view = pages(2);
    FakeChild* button = FakeChild::create();
    view->addWidgetToPage(button, 0, false);
    ASSERT_EQ(button->getParent(), view->getPage(0));

    touch.setTouchInfo(0, 300, 200);
    button->pressAt(Vec2(300, 200));
    view->interceptTouchEvent(Widget::TouchEventType::BEGAN, button, &touch);
    EXPECT_TRUE(view->_interceptTouch);
    touch.setTouchInfo(0, 295, 230); // 5 along, 30 across
    view->interceptTouchEvent(Widget::TouchEventType::MOVED, button, &touch);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FLOAT_EQ(view->getPage(0)->getPositionX(), 0);

    touch.setTouchInfo(0, 294, 230); // 6 along: the page follows this step
    view->interceptTouchEvent(Widget::TouchEventType::MOVED, button, &touch);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FLOAT_EQ(view->getPage(0)->getPositionX(), -1);

    view->interceptTouchEvent(Widget::TouchEventType::ENDED, button, &touch);
    EXPECT_FALSE(view->_interceptTouch); // the child swallows its touches
    EXPECT_TRUE(view->isAutoScrolling()); // back to page 0
    glide(view);
    EXPECT_EQ(turned, std::vector<int>{0});

    // With touch off the view passes the phases on and tracks nothing.
    view->setTouchEnabled(false);
    view->interceptTouchEvent(Widget::TouchEventType::BEGAN, button, &touch);
    EXPECT_FALSE(view->_interceptTouch);
}

TEST_F(PageViewTest, PagesAreAddedInsertedAndRemovedByTheirRules) {
    PageView* view = pages(2);
    Layout* first = view->getPage(0);
    view->addPage(first);   // already there
    view->addPage(nullptr); // refused
    EXPECT_EQ(view->getPageCount(), 2);
    EXPECT_EQ(view->getPage(-1), nullptr);
    EXPECT_EQ(view->getPage(2), nullptr);

    test::LogCapture log;
    Widget* widget = Widget::create();
    view->addWidgetToPage(widget, 7, true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"pageIdx is 7, it will be added as page id [2]"});
    ASSERT_EQ(view->getPageCount(), 3);
    EXPECT_EQ(widget->getParent(), view->getPage(2));
    EXPECT_FLOAT_EQ(view->getPage(2)->getContentSize().width, 600);
    view->addWidgetToPage(Widget::create(), 9, false); // without the flag: nothing
    view->addWidgetToPage(Widget::create(), -1, true);
    EXPECT_EQ(view->getPageCount(), 3);

    Layout* inserted = Layout::create();
    view->insertPage(inserted, 1);
    view->insertPage(Layout::create(), -1);
    EXPECT_EQ(view->getPageCount(), 4);
    EXPECT_EQ(view->getPage(1), inserted);
    EXPECT_EQ(inserted->getParent(), view);
    view->forceDoLayout();
    EXPECT_FLOAT_EQ(inserted->getPositionX(), 600);

    // Removing the current last page moves the index to the new last one.
    view->setCurPageIndex(3);
    view->removePage(view->getPage(3));
    EXPECT_EQ(view->getCurPageIndex(), 2);
    view->removePageAtIndex(10); // out of range
    view->removePageAtIndex(0);
    EXPECT_EQ(view->getPageCount(), 2);
    EXPECT_EQ(first->getParent(), nullptr);

    view->removeAllPages();
    EXPECT_EQ(view->getPageCount(), 0);
    EXPECT_EQ(view->getCurPageIndex(), -1);
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_FALSE(view->scrollPages(Vec2(10, 0)));
    view->handleReleaseLogic(&touch); // nothing to do, nothing to crash
}

TEST_F(PageViewTest, EveryListenerHearsTheTurnInOrder) {
    PageView* view = pages(2);
    std::vector<std::string> heard;
    LegacyListener legacy;
    legacy.heard = &heard;
    view->addEventListenerPageView(&legacy, TESS_PAGEVIEW_SELECTOR(LegacyListener::onPage));
    view->addEventListener([&](Ref* sender, PageView::EventType type) {
        EXPECT_EQ(sender, view);
        heard.push_back("callback " + std::to_string(static_cast<int>(type)));
    });
    view->addIntEventListener([&](Ref*, int type) { heard.push_back("int " + std::to_string(type)); });
    view->scrollToPage(1);
    view->scrollToPage(5); // out of range: the glide to page 1 goes on
    glide(view);
    EXPECT_EQ(heard, (std::vector<std::string>{"legacy 0", "callback 0", "int 0"}));
    EXPECT_NEAR(view->getPage(1)->getPositionX(), 0, 1e-3);
    EXPECT_FLOAT_EQ(view->getPositionXByIndex(0), -600);
    EXPECT_FLOAT_EQ(view->getPositionYByIndex(2), 400);

    // A layout pass snaps the pages and stops a glide without an event.
    heard.clear();
    view->scrollToPage(0);
    view->update(kFrame);
    view->setCurPageIndex(0);
    view->forceDoLayout();
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_FLOAT_EQ(view->getPage(0)->getPositionX(), 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(PageViewTest, AClonedViewHasItsSettingsAndCopiesOfThePages) {
    PageView* view = pages(2, PageView::Direction::VERTICAL);
    view->setCustomScrollThreshold(42);
    view->getPage(1)->addChild(Widget::create());
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), PageView::Direction::VERTICAL);
    EXPECT_TRUE(copy->isUsingCustomScrollThreshold());
    EXPECT_FLOAT_EQ(copy->getCustomScrollThreshold(), 42);
    ASSERT_EQ(copy->getPageCount(), 2);
    EXPECT_NE(copy->getPage(0), view->getPage(0));
    EXPECT_EQ(copy->getPage(1)->getChildrenCount(), 1);
    EXPECT_EQ(copy->getChildrenCount(), 2); // only the pages
    copy->scrollToPage(1);
    glide(copy);
    EXPECT_EQ(turned, std::vector<int>{0}); // the listener came along
}

TEST_F(PageViewTest, TheLayoutComponentLaysOutThePagesAndWhatIsOnThem) {
    Layout* screen = Layout::create();
    screen->setContentSize(Size(300, 200));
    PageView* view = pages(2);
    screen->addChild(view);
    Layout* inner = Layout::create();
    view->getPage(1)->addChild(inner);
    LayoutComponent* innerComponent = LayoutComponent::bindLayoutComponent(inner);
    innerComponent->setStretchWidthEnabled(true);
    innerComponent->setHorizontalEdge(LayoutComponent::HorizontalEdge::CENTER);
    innerComponent->setLeftMargin(0);
    innerComponent->setRightMargin(0);

    LayoutComponent* component = LayoutComponent::bindLayoutComponent(view);
    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(Vec2(1, 1));
    component->refreshLayout();

    EXPECT_FLOAT_EQ(view->getContentSize().width, 300);
    // The pages were laid out at once with the view's new size...
    EXPECT_FLOAT_EQ(view->getPage(1)->getPositionX(), 300);
    EXPECT_FLOAT_EQ(view->getPage(1)->getContentSize().width, 300);
    EXPECT_FALSE(view->isLayoutDirty());
    // ...and then the components of their children.
    EXPECT_FLOAT_EQ(inner->getContentSize().width, 300);
}

} // namespace
} // namespace tess::ui
