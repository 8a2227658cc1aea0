// The scroll view and its bars in a real GL context (the bars' pictures are
// textures): content kept in the inner container, sizing that keeps the
// content's top edge, jumps and glides to edges, corners and percentages,
// one drag step's events and edge clamps, the bounce-back over one second
// with its events, inertia from recorded drag samples, and bars that follow
// the content and fade out. Frames are stepped with the engine clock.
#include "engine/ui/UIScrollView.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Clock.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/UIScrollViewBar.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

namespace tess::test {
namespace {

using ui::ScrollView;
using ui::ScrollViewBar;
using Event = ScrollView::EventType;

// A power of two, so that frames add up to whole seconds exactly.
constexpr float kFrame = 1.0f / 64.0f;

// Exposes the drag samples so a release can be staged without a finger.
class ProbeScrollView : public ScrollView {
public:
    static ProbeScrollView* create() {
        auto* view = new ProbeScrollView();
        view->init();
        view->autorelease();
        return view;
    }
    void record(const Vec2& step, float seconds) {
        _touchMoveDisplacements.push_back(step);
        _touchMoveTimeDeltas.push_back(seconds);
    }
};

class ScrollViewGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    // A 200 x 300 view in the scene with content of the given size.
    template <class View = ScrollView>
    View* placed(const Size& content, ScrollView::Direction direction = ScrollView::Direction::VERTICAL) {
        View* view = View::create();
        view->setDirection(direction);
        view->setContentSize(Size(200, 300));
        view->setInnerContainerSize(content);
        scene->addChild(view);
        view->addEventListener([this](Ref*, Event type) {
            if (type != Event::INNER_MOVED) {
                events.push_back(static_cast<int>(type));
            }
        });
        return view;
    }
    void step(ScrollView* view, int frames) {
        for (int i = 0; i < frames; ++i) {
            view->update(kFrame);
        }
    }

    Scene* scene = nullptr;
    std::vector<int> events; // all but INNER_MOVED
};

TEST_F(ScrollViewGLTest, ChildrenLiveInTheInnerContainer) {
    ScrollView* view = ScrollView::create();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDescription(), "ScrollView");
    EXPECT_NE(dynamic_cast<ScrollView*>(ObjectFactory::getInstance()->createObject("ScrollView")), nullptr);
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_FALSE(view->isPropagateTouchEvents());
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_EQ(view->getDirection(), ScrollView::Direction::VERTICAL);
    ui::Layout* inner = view->getInnerContainer();
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->isTouchEnabled());
    EXPECT_EQ(view->getProtectedChildByTag(1), inner);
    EXPECT_EQ(inner->getLocalZOrder(), 1);

    Node* plain = Node::create();
    ui::Widget* named = ui::Widget::create();
    view->addChild(plain, 3, 77);
    view->addChild(named, 0, "named");
    EXPECT_EQ(plain->getParent(), inner);
    EXPECT_EQ(view->getChildrenCount(), 2);
    EXPECT_EQ(view->getChildren().size(), 2);
    EXPECT_EQ(view->getChildByTag(77), plain);
    EXPECT_EQ(view->getChildByName("named"), named);
    view->removeChild(plain, true);
    EXPECT_EQ(inner->getChildrenCount(), 1);
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_EQ(inner->getParent(), view); // the container and the bar stay
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);

    // The layout type belongs to the container.
    view->setLayoutType(ui::Layout::Type::VERTICAL);
    EXPECT_EQ(inner->getLayoutType(), ui::Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), ui::Layout::Type::VERTICAL);
}

TEST_F(ScrollViewGLTest, TheContainerNeverShrinksBelowTheViewAndKeepsItsTop) {
    ScrollView* view = placed(Size(200, 300));
    LogCapture log;
    view->setInnerContainerSize(Size(100, 100));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Inner width <= scrollview width, it will be force sized!",
                                                     "Inner height <= scrollview height, it will be force sized!"}));
    EXPECT_SIZE_EQ(200, 300, view->getInnerContainerSize());
    log.clear();
    view->setInnerContainerSize(Size(200, 300)); // equal is taken silently
    EXPECT_TRUE(log.lines().empty());

    // Growing keeps the content's top edge where it was: at the view's top.
    view->setInnerContainerSize(Size(200, 1000));
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getTopBoundary(), 300);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -700);
    // Scrolled half way, a taller container still keeps the top in place.
    view->jumpToPercentVertical(50);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -350);
    view->setInnerContainerSize(Size(200, 1200));
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getTopBoundary(), 650);
    // Shrinking never leaves a gap under the content.
    view->jumpToBottom();
    view->setInnerContainerSize(Size(200, 400));
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);

    // Any change of the view's size scrolls back to the top-left.
    view->setContentSize(Size(150, 250));
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getTopBoundary(), 250);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
}

TEST_F(ScrollViewGLTest, JumpsReachEdgesCornersAndPercentages) {
    struct Case {
        const char* name;
        ScrollView::Direction direction;
        void (*jump)(ScrollView*);
        Vec2 expected;
    };
    using D = ScrollView::Direction;
    const Case cases[] = {
        {"top", D::VERTICAL, [](ScrollView* v) { v->jumpToTop(); }, Vec2(0, -700)},
        {"bottom", D::VERTICAL, [](ScrollView* v) { v->jumpToBottom(); }, Vec2(0, 0)},
        {"percent 0 is the top", D::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(0); }, Vec2(0, -700)},
        {"percent 100 is the bottom", D::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(100); }, Vec2(0, 0)},
        {"percent 25", D::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(25); }, Vec2(0, -525)},
        {"right", D::HORIZONTAL, [](ScrollView* v) { v->jumpToRight(); }, Vec2(-600, -700)},
        {"percent 50 across", D::HORIZONTAL, [](ScrollView* v) { v->jumpToPercentHorizontal(50); }, Vec2(-300, -700)},
        {"bottom right", D::BOTH, [](ScrollView* v) { v->jumpToBottomRight(); }, Vec2(-600, 0)},
        {"top right", D::BOTH, [](ScrollView* v) { v->jumpToTopRight(); }, Vec2(-600, -700)},
        {"bottom left", D::BOTH, [](ScrollView* v) { v->jumpToBottomLeft(); }, Vec2(0, 0)},
        {"both 100, 100", D::BOTH, [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(100, 100)); }, Vec2(-600, 0)},
        {"a negative percent stops at the top", D::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(-50); }, Vec2(0, -700)},
    };
    for (const Case& c : cases) {
        ScrollView* view = placed(Size(800, 1000), c.direction);
        c.jump(view);
        EXPECT_EQ(view->getInnerContainerPosition(), c.expected) << c.name;
    }

    // Content as large as the view: the top is at 0.
    ScrollView* flat = placed(Size(200, 300));
    flat->jumpToTop();
    EXPECT_EQ(flat->getInnerContainerPosition(), Vec2(0, 0));

    // Corners need both directions; the percent-both forms stay silent.
    ScrollView* column = placed(Size(800, 1000));
    LogCapture log;
    column->jumpToBottomLeft();
    column->scrollToTopLeft(1, true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Scroll direction is not both!", "Scroll direction is not both!"}));
    log.clear();
    column->jumpToPercentBothDirection(Vec2(50, 50));
    column->scrollToPercentBothDirection(Vec2(50, 50), 1, true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(column->isAutoScrolling());
    EXPECT_EQ(column->getInnerContainerPosition(), Vec2(0, -700));
}

TEST_F(ScrollViewGLTest, AGlideTakesItsTimeEasingOutOrLinearly) {
    for (bool attenuated : {true, false}) {
        ScrollView* view = placed(Size(200, 1000));
        view->scrollToBottom(0.5f, attenuated);
        step(view, 16); // half the time
        const float halfWay = view->getInnerContainerPosition().y;
        if (attenuated) {
            EXPECT_NEAR(halfWay, -700 * (1 - 0.96875f), 0.5f); // quintic ease-out at 0.5
        } else {
            EXPECT_NEAR(halfWay, -350, 0.5f);
        }
        step(view, 16);
        EXPECT_FALSE(view->isAutoScrolling());
        EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    }
    // A press ends a glide where it stands.
    ScrollView* view = placed(Size(200, 1000));
    view->scrollToPercentVertical(100, 1, false);
    step(view, 6);
    view->handlePressLogic(nullptr);
    EXPECT_FALSE(view->isAutoScrolling());
    const float held = view->getInnerContainerPosition().y;
    step(view, 6);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, held);
}

TEST_F(ScrollViewGLTest, ADragStepSendsMovedDraggedThenTheEdgeWithoutBounce) {
    ScrollView* view = placed(Size(200, 400));
    std::vector<int> all;
    view->addIntEventListener([&](Ref*, int type) { all.push_back(type); });

    EXPECT_TRUE(view->scrollChildren(5, 60)); // x ignored for a vertical view
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -40));
    EXPECT_EQ(all, (std::vector<int>{9, 4}));
    all.clear();
    // Past the bottom edge the step is cut at the edge.
    view->scrollChildren(0, 100);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(all, (std::vector<int>{9, 4, 1}));
    all.clear();
    // Pushing on against the edge moves nothing and says so every time.
    view->scrollChildren(0, 10);
    view->scrollChildren(0, 10);
    EXPECT_EQ(all, (std::vector<int>{9, 1, 9, 1}));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    all.clear();
    view->scrollChildren(0, -500);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -100));
    EXPECT_EQ(all, (std::vector<int>{9, 4, 0}));

    // Both axes at an edge at once is the one false step.
    ScrollView* both = placed(Size(400, 600), ScrollView::Direction::BOTH);
    both->jumpToBottomLeft();
    EXPECT_FALSE(both->scrollChildren(10, 10));
    EXPECT_TRUE(both->scrollChildren(-10, 10));
}

TEST_F(ScrollViewGLTest, WithBounceTheContentFollowsHalfwayAndSpringsBackInOneSecond) {
    ScrollView* view = placed(Size(200, 600));
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    view->jumpToBottom();
    view->scrollChildren(0, 40); // past the bottom edge: the first step is whole
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 40);
    view->scrollChildren(0, 40); // then half the finger's travel
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 60);
    EXPECT_EQ(view->getHowMuchOutOfBoundary(), Vec2(0, -60));
    events.clear();

    view->handleReleaseLogic(nullptr);
    EXPECT_TRUE(view->isBouncingBack());
    step(view, 32); // half the time: quintic ease-out has done 31/32 of it
    EXPECT_NEAR(view->getInnerContainerPosition().y, 60.0f / 32, 1e-3);
    step(view, 31);
    EXPECT_TRUE(view->isAutoScrolling());
    step(view, 1); // the frame that completes the second ends it, exactly at the edge
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_FALSE(view->isBouncingBack());
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    // Moving down: BOUNCED_BOTTOM on every frame but the last.
    EXPECT_EQ(events, std::vector<int>(63, static_cast<int>(Event::BOUNCED_BOTTOM)));
}

TEST_F(ScrollViewGLTest, InertiaFollowsTheRecordedVelocityCappedAndSlowsToAStop) {
    struct Case {
        const char* name;
        Vec2 step;     // each of the six recorded drag steps
        float seconds; // each step's time
        bool glides;
        float velocity; // expected initial velocity along y
    };
    const Case cases[] = {
        {"a gentle flick", Vec2(3, 10), 0.02f, true, 500},
        {"a fast flick is capped", Vec2(0, 40), 0.01f, true, 2500},
        {"over half a second of steps ends without a glide", Vec2(0, 10), 0.1f, false, 0},
        {"no time at all ends without a glide", Vec2(0, 10), 0, false, 0},
    };
    for (const Case& c : cases) {
        ProbeScrollView* view = placed<ProbeScrollView>(Size(200, 20000));
        view->handlePressLogic(nullptr);
        for (int i = 0; i < 6; ++i) {
            view->record(c.step, c.seconds);
        }
        view->handleReleaseLogic(nullptr);
        EXPECT_EQ(view->isInertiaScrolling(), c.glides) << c.name;
        if (!c.glides) {
            continue;
        }
        EXPECT_FLOAT_EQ(view->getInertiaInitialVelocity().x, 0) << c.name;
        EXPECT_FLOAT_EQ(view->getInertiaInitialVelocity().y, c.velocity) << c.name;
        EXPECT_FLOAT_EQ(view->getInertiaExpectedTime(), c.velocity / 700) << c.name;
        const float start = view->getInnerContainerPosition().y;
        int frames = 0;
        while (view->isInertiaScrolling() && frames < 1000) {
            view->update(kFrame);
            ++frames;
        }
        // The glide lasts |v| / 700 s and covers v * T / 5: the integral of
        // v * (1 - quartEaseOut(t / T)).
        const float duration = c.velocity / 700;
        EXPECT_NEAR(frames * kFrame, duration, 2 * kFrame) << c.name;
        EXPECT_NEAR(view->getInnerContainerPosition().y - start, c.velocity * duration / 5, c.velocity * kFrame) << c.name;
    }

    // Without bounce the glide stops exactly at the edge.
    ProbeScrollView* view = placed<ProbeScrollView>(Size(200, 600));
    view->handlePressLogic(nullptr);
    view->record(Vec2(0, 40), 0.01f);
    view->handleReleaseLogic(nullptr);
    step(view, 120);
    EXPECT_FALSE(view->isInertiaScrolling());
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
}

TEST_F(ScrollViewGLTest, BarsBelongToTheScrollingAxes) {
    test::LogCapture::expectBrokenPrecondition("Scroll bar should be enabled!");
    using D = ScrollView::Direction;
    ScrollView* view = placed(Size(200, 600));
    ASSERT_NE(view->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(view->getHorizontalScrollBar(), nullptr);
    view->setDirection(D::BOTH);
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);
    EXPECT_NE(view->getHorizontalScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(view->getHorizontalScrollBar()->getRotation(), 90);
    view->setDirection(D::HORIZONTAL);
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr);
    view->setDirection(D::NONE);
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);
    EXPECT_NE(view->getHorizontalScrollBar(), nullptr);

    view->setDirection(D::VERTICAL);
    view->setScrollBarWidth(6);
    view->setScrollBarColor(Color3B(200, 10, 10));
    view->setScrollBarAutoHideTime(0.5f);
    EXPECT_FLOAT_EQ(view->getScrollBarWidth(), 6);
    EXPECT_EQ(view->getScrollBarColor(), Color3B(200, 10, 10));
    EXPECT_FLOAT_EQ(view->getScrollBarAutoHideTime(), 0.5f);
    EXPECT_TRUE(view->isScrollBarAutoHideEnabled());
    EXPECT_EQ(view->getScrollBarOpacity(), 102);
    view->setScrollBarPositionFromCorner(Vec2(5, 30));
    EXPECT_EQ(view->getScrollBarPositionFromCornerForVertical(), Vec2(5, 30));

    LogCapture log;
    view->getScrollBarPositionFromCornerForHorizontal();
    EXPECT_TRUE(log.contains("Assert failed: Scroll view doesn't have a horizontal scroll bar!"));
    view->setScrollBarEnabled(false);
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr);
    log.clear();
    view->setScrollBarWidth(3);
    EXPECT_FLOAT_EQ(view->getScrollBarWidth(), 0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Assert failed: Scroll bar should be enabled!",
                                                     "Assert failed: Scroll bar should be enabled!"}));
    view->setScrollBarEnabled(true);
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);
}

TEST_F(ScrollViewGLTest, ABarShowsWhereTheContentStandsAndFadesAfterwards) {
    ScrollView* view = placed(Size(200, 600)); // twice the view's height
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getWidth(), 12);
    EXPECT_TRUE(bar->isAutoHideEnabled());
    bar->onScrolled(Vec2::ZERO);
    for (int i = 0; i < 20; ++i) {
        bar->update(kFrame);
    }
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    EXPECT_EQ(bar->getOpacity(), 102);

    // Content at its top: the bar is at the top of its travel, (300 - 40) / 2 long.
    view->jumpToTop();
    EXPECT_FLOAT_EQ(bar->getLength(), 130);
    EXPECT_FLOAT_EQ(bar->getPositionX(), 200 - 20);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 300 - 130 - 20);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    // Half way and at the bottom it follows.
    view->jumpToPercentVertical(50);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 20 + (300 - 130 - 40) * 0.5f);
    view->jumpToBottom();
    EXPECT_FLOAT_EQ(bar->getPositionY(), 20);

    // Pulled 10 points past the edge the bar is as short as for 200 more points of content.
    view->setBounceEnabled(true);
    view->scrollChildren(0, 10);
    EXPECT_NEAR(bar->getLength(), 260 * 300.0f / 800, 1e-3);

    // The fade pauses while a finger is down, and the lift restarts it from full.
    view->handlePressLogic(nullptr);
    bar->update(0.1f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    view->handleReleaseLogic(nullptr);
    bar->update(0.1f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 51);
    bar->update(0.1f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);

    // setOpacity only changes what the next showing uses.
    bar->setOpacity(200);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    bar->onScrolled(Vec2::ZERO);
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);
}

TEST_F(ScrollViewGLTest, ResizingFitsTheBarWithoutShowingIt) {
    ScrollView* view = placed(Size(200, 600));
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 20; ++i) {
        bar->update(kFrame);
    }
    ASSERT_EQ(bar->getDisplayedOpacity(), 0);
    // New content (a list refreshed, a box filled) and a new view size fit
    // the bar to the sizes but leave it hidden: only scrolling shows it.
    view->setInnerContainerSize(Size(200, 1200));
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    EXPECT_FLOAT_EQ(bar->getLength(), 260 * 300.0f / 1200);
    view->setContentSize(Size(200, 400));
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    view->jumpToPercentVertical(50);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
}

TEST_F(ScrollViewGLTest, ABarsGeometryFollowsItsSettings) {
    test::LogCapture::expectBrokenPrecondition("Parent scroll view must not be null!");
    test::LogCapture::expectBrokenPrecondition("Illegal scroll direction for scroll bar!");
    ScrollView* view = placed(Size(200, 300), ScrollView::Direction::BOTH);
    ScrollViewBar* vertical = view->getVerticalScrollBar();
    ScrollViewBar* horizontal = view->getHorizontalScrollBar();
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    vertical->setPositionFromCorner(Vec2(5, 30));
    horizontal->setPositionFromCorner(Vec2(5, 30));
    EXPECT_EQ(vertical->getPositionFromCorner(), Vec2(5, 30));
    EXPECT_EQ(horizontal->getPositionFromCorner(), Vec2(5, 30));
    // Content exactly the view's size: the bar sits at the start of its travel.
    vertical->onScrolled(Vec2::ZERO);
    horizontal->onScrolled(Vec2::ZERO);
    EXPECT_EQ(vertical->getPosition(), Vec2(200 - 5, 30));
    EXPECT_EQ(horizontal->getPosition(), Vec2(5, 30));
    vertical->setWidth(6);
    EXPECT_FLOAT_EQ(vertical->getWidth(), 6);

    LogCapture log;
    EXPECT_EQ(ScrollViewBar::create(nullptr, ScrollView::Direction::VERTICAL), nullptr);
    EXPECT_EQ(ScrollViewBar::create(view, ScrollView::Direction::BOTH), nullptr);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Assert failed: Parent scroll view must not be null!",
                                                     "Assert failed: Illegal scroll direction for scroll bar!"}));
}

TEST_F(ScrollViewGLTest, TheUpdateRunsFromTheSceneWithTheEngineClock) {
    Clock::setManual(1700000000LL * 1000000, 0);
    ScrollView* view = placed(Size(200, 1000));
    frame();
    view->scrollToBottom(0.5f, false);
    for (int i = 0; i < 31; ++i) {
        Clock::advance(1000000 / 60);
        frame();
    }
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    Clock::useSystem();
}

TEST_F(ScrollViewGLTest, AClonedViewHasTheSettingsAndCopiesOfTheContent) {
    ScrollView* view = placed(Size(400, 900), ScrollView::Direction::BOTH);
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    view->setScrollBarWidth(8);
    view->setScrollBarPositionFromCornerForVertical(Vec2(4, 16));
    ui::Widget* child = ui::Widget::create();
    child->setName("child");
    view->addChild(child);
    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), ScrollView::Direction::BOTH);
    EXPECT_SIZE_EQ(400, 900, copy->getInnerContainerSize());
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_FLOAT_EQ(copy->getScrollBarWidth(), 8);
    EXPECT_EQ(copy->getScrollBarPositionFromCornerForVertical(), Vec2(4, 16));
    ASSERT_NE(copy->getChildByName("child"), nullptr);
    EXPECT_NE(copy->getChildByName("child"), child);
    EXPECT_EQ(copy->getChildByName("child")->getParent(), copy->getInnerContainer());
    events.clear();
    copy->scrollChildren(0, 10);
    EXPECT_FALSE(events.empty()); // the listener came along
}

} // namespace
} // namespace tess::test
