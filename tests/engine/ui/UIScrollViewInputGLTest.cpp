// A scroll view in a real window under the mouse: a tap (even a shaky one)
// on a button inside it clicks the button and leaves the content still,
// while a drag that starts on the button scrolls the content and never
// clicks; a flick glides on for |v| / 700 seconds and v * T / 5 points,
// a slow drag stops dead, and content pulled past its edge springs back in
// one second of engine clock. The bar is shown where the content stands.
#include "engine/2d/Layer.h"
#include "engine/platform/Device.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIScrollViewBar.h"
#include "tests/engine/ui/ScrollInputSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tess::test {
namespace {

using ui::ScrollView;

// Touch locations come through the camera's projection, a few hundredths
// of a point off the window's pixels.
constexpr float kTolerance = 0.5f;

class ScrollViewInputTest : public ScrollInputTest {
protected:
    // A 200 x 300 view at (60, 90) showing the top of 200 x 900 content,
    // with a button on the content at (100, 800), at (160, 290) on screen.
    void SetUp() override {
        ScrollInputTest::SetUp();
        scroll = ScrollView::create();
        scroll->setContentSize(Size(200, 300));
        scroll->setPosition(Vec2(60, 90));
        scroll->setInnerContainerSize(Size(200, 900));
        scroll->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        scroll->setBackGroundColor(Color3B(250, 250, 250));
        button = ui::Button::create("row-button.png", "row-button-pressed.png");
        button->setPosition(Vec2(100, 800));
        button->addClickEventListener([this](Ref*) { ++clicks; });
        scroll->addChild(button);
        scroll->addEventListener([this](Ref*, ScrollView::EventType type) {
            if (type != ScrollView::EventType::INNER_MOVED) {
                events.push_back(type);
            }
        });
        scene->addChild(scroll);
        frame();
    }
    float innerY() const { return scroll->getInnerContainerPosition().y; }
    // The travel (points) under which a touch on a child stays a tap.
    static float thresholdPoints() {
        return ScrollView::kChildFocusCancelOffsetInches * static_cast<float>(Device::getDPI());
    }

    ScrollView* scroll = nullptr;
    ui::Button* button = nullptr;
    int clicks = 0;
    std::vector<ScrollView::EventType> events;
};

TEST_F(ScrollViewInputTest, ATapClicksTheButtonAndADragScrollsInstead) {
    ASSERT_FLOAT_EQ(innerY(), -600);
    ASSERT_GT(thresholdPoints(), 1.0f);

    click(160, 290);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(innerY(), -600);

    // A finger that shakes by less than the threshold still taps.
    const float shake = thresholdPoints() * 0.6f;
    mouseTo(160, 290);
    mouseDown();
    frame();
    mouseTo(160, 290 + shake);
    EXPECT_TRUE(button->isHighlighted());
    frame();
    mouseTo(160, 290 - shake);
    frame();
    mouseUp();
    frame();
    EXPECT_EQ(clicks, 2);
    EXPECT_FLOAT_EQ(innerY(), -600);

    // A drag that starts on the button: every step past the threshold
    // scrolls by its own travel; the button is let go and does not click.
    scroll->setInertiaScrollEnabled(false);
    mouseDrag(Vec2(160, 290), Vec2(160, 340), 5, false);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_NEAR(innerY(), -550, kTolerance);
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(events.front(), ScrollView::EventType::DRAGGED);
    mouseUp();
    frames(3);
    EXPECT_EQ(clicks, 2);
    EXPECT_NEAR(innerY(), -550, kTolerance);

    // The button, now 50 points higher on screen, still clicks there.
    click(160, 340);
    EXPECT_EQ(clicks, 3);
}

TEST_F(ScrollViewInputTest, AFlickGlidesOnAndSlowsToAStopOnTheEngineClock) {
    scroll->setInnerContainerSize(Size(200, 8000));
    frame();
    const float start = innerY();
    const int64_t pressedAt = Clock::wallMicros() / 1000;
    // 100 points upward over five frames, on the view itself (not the button).
    mouseDrag(Vec2(120, 120), Vec2(120, 220), 5, false);
    const int64_t lastMoveAt = Clock::wallMicros() / 1000;
    mouseUp();
    const float moved = innerY() - start;
    EXPECT_NEAR(moved, 100, kTolerance);
    ASSERT_TRUE(scroll->isInertiaScrolling());

    // What the finger did: that many points in the recorded time.
    const float seconds = static_cast<float>(lastMoveAt - pressedAt) / 1000.0f;
    const float velocity = moved / seconds;
    EXPECT_NEAR(scroll->getInertiaInitialVelocity().y, velocity, velocity * 1e-4f);
    const float duration = velocity / ScrollView::kInertiaDeceleration;
    int frameCount = 0;
    while (scroll->isInertiaScrolling() && frameCount < 600) {
        frame();
        ++frameCount;
    }
    EXPECT_NEAR(frameCount / 60.0f, duration, 2.0f / 60);
    EXPECT_NEAR(innerY(), start + moved + velocity * duration / 5, velocity / 60);

    // A drag that paused for more than half a second ends where the finger left it.
    const float held = innerY();
    mouseTo(120, 120);
    mouseDown();
    frame();
    mouseTo(120, 150);
    frames(36); // 0.6 s without moving
    mouseTo(120, 160);
    mouseUp();
    EXPECT_FALSE(scroll->isInertiaScrolling());
    frames(10);
    EXPECT_NEAR(innerY(), held + 40, kTolerance);
}

// Through the run loop's way of drawing only changed frames: every frame of
// a glide that moves the content is drawn and shows it further on; once the
// glide has stopped nothing is drawn.
TEST_F(ScrollViewInputTest, AGlideIsDrawnFrameByFrameByTheLoopThatSkipsUnchangedFrames) {
    director->setFrameCheck(false); // whatever the environment asks
    scroll->setInnerContainerSize(Size(200, 8000));
    // Stripes down the content, so that every point it moves shows.
    for (float y = 0; y < 8000; y += 16) {
        LayerColor* stripe = LayerColor::create(Color4B(40, 40, 160, 255), 200, 8);
        stripe->setPosition(Vec2(0, y));
        scroll->addChild(stripe);
    }
    frame();
    mouseDrag(Vec2(120, 120), Vec2(120, 220), 5, false);
    mouseUp();
    ASSERT_TRUE(scroll->isInertiaScrolling());
    auto backBuffer = [] {
        std::vector<unsigned char> pixels(static_cast<size_t>(kWidth * kHeight) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, static_cast<GLsizei>(kWidth), static_cast<GLsizei>(kHeight), GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        return pixels;
    };
    auto loop = [&] {
        Clock::advance(kFrameMicros);
        return director->mainLoopIfChanged();
    };
    std::vector<unsigned char> last = backBuffer();
    float lastY = innerY();
    int glide = 0;
    int movedFrames = 0;
    int pointMoves = 0;
    int newPictures = 0;
    while (scroll->isInertiaScrolling() && glide < 600) {
        const float before = innerY();
        const bool drawn = loop();
        ++glide;
        if (innerY() != before) {
            ++movedFrames;
            EXPECT_TRUE(drawn) << "glide frame " << glide << " moved the content";
        }
        // Content a point or more further on shows in the picture.
        if (std::fabs(innerY() - lastY) >= 1.0f) {
            ++pointMoves;
            std::vector<unsigned char> now = backBuffer();
            newPictures += now != last ? 1 : 0;
            last.swap(now);
            lastY = innerY();
        }
    }
    EXPECT_GT(movedFrames, 30);
    EXPECT_GT(pointMoves, 20);
    EXPECT_EQ(newPictures, pointMoves) << "the moving content shows";
    // The scroll bar fades out after the glide; then the list rests.
    for (int i = 0; i < 120; ++i) {
        loop();
    }
    int afterwards = 0;
    for (int i = 0; i < 120; ++i) {
        afterwards += loop() ? 1 : 0;
    }
    EXPECT_LE(afterwards, 2) << "the list at rest draws nothing";
}

TEST_F(ScrollViewInputTest, WithoutBounceAGlideStopsExactlyAtTheEdge) {
    // A hard flick downward from near the top edge.
    scroll->jumpToPercentVertical(10);
    frame();
    mouseDrag(Vec2(80, 300), Vec2(80, 120), 3);
    frames(120);
    EXPECT_FALSE(scroll->isInertiaScrolling());
    EXPECT_FLOAT_EQ(innerY(), -600); // the content's top at the view's top
    EXPECT_FLOAT_EQ(scroll->getInnerContainer()->getTopBoundary(), 300);
}

TEST_F(ScrollViewInputTest, PulledPastTheTopTheContentSpringsBackInOneSecond) {
    scroll->setBounceEnabled(true);
    // 60 points downward in three steps: the first is whole, then the
    // content stands past its edge and follows at half the finger's travel.
    mouseDrag(Vec2(80, 300), Vec2(80, 240), 3, false);
    EXPECT_NEAR(innerY(), -600 - 40, kTolerance);
    EXPECT_NEAR(scroll->getHowMuchOutOfBoundary().y, 40, kTolerance);
    // The bar shrinks while the content is pulled past the edge.
    ui::ScrollViewBar* bar = scroll->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(bar->getLength(), (300 - 40) * 300.0f / 900);
    EXPECT_GT(bar->getDisplayedOpacity(), 0);
    events.clear();
    mouseUp();
    EXPECT_TRUE(scroll->isBouncingBack());

    frames(30); // half a second: the quintic ease-out has done 31/32 of it
    EXPECT_NEAR(innerY(), -600 - 40.0f / 32, 0.1f);
    frames(28);
    EXPECT_TRUE(scroll->isAutoScrolling());
    frames(3); // one second and a frame
    EXPECT_FALSE(scroll->isAutoScrolling());
    EXPECT_FLOAT_EQ(innerY(), -600);
    // Moving back up: BOUNCED_TOP on every frame of the spring but the last.
    EXPECT_GE(events.size(), 58u);
    EXPECT_LE(events.size(), 61u);
    for (ScrollView::EventType type : events) {
        EXPECT_EQ(type, ScrollView::EventType::BOUNCED_TOP);
    }
    // Once it rests the bar fades away.
    frames(20);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    EXPECT_FLOAT_EQ(bar->getLength(), (300 - 40) * 300.0f / 900);
}

TEST_F(ScrollViewInputTest, TheBarFollowsTheContentOnScreen) {
    ui::ScrollViewBar* bar = scroll->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    scroll->setInertiaScrollEnabled(false);
    // Two strokes of 150 points upward, the second held down.
    mouseDrag(Vec2(80, 100), Vec2(80, 250), 5);
    frame();
    mouseDrag(Vec2(80, 100), Vec2(80, 250), 5, false);
    EXPECT_NEAR(innerY(), -600 + 300, 3 * kTolerance);
    // Half way down the content: the bar half way down its travel, shown.
    const float length = (300 - 40) * 300.0f / 900;
    const float shown = -innerY() / 600;
    EXPECT_NEAR(bar->getPositionY(), 20 + (300 - length - 40) * shown, 1e-3);
    frame();
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    saveFrame("scroll-view-dragged.png");
    // The bar is drawn at the view's right edge, in its dark slate colour.
    const Rgba drawn = pixelAt(60 + 200 - 20, 90 + bar->getPositionY() + length / 2);
    EXPECT_LT(drawn.r, 200);
    EXPECT_LT(drawn.b, 230);
    mouseUp();
    frames(20);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
}

TEST_F(ScrollViewInputTest, AHorizontalBarRunsAlongTheBottomEdge) {
    scroll->setDirection(ScrollView::Direction::HORIZONTAL);
    scroll->setInnerContainerSize(Size(800, 300));
    scroll->setInertiaScrollEnabled(false);
    ui::ScrollViewBar* bar = scroll->getHorizontalScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(scroll->getVerticalScrollBar(), nullptr);
    mouseDrag(Vec2(250, 120), Vec2(100, 120), 5, false); // 150 points to the left
    frame();
    EXPECT_NEAR(scroll->getInnerContainerPosition().x, -150, 3 * kTolerance);
    saveFrame("scroll-view-horizontal.png");
    // (200 - 40) * 200 / 800 = 40 points long, a quarter of the way along.
    const float length = (200 - 40) * 200.0f / 800;
    EXPECT_FLOAT_EQ(bar->getLength(), length);
    const float along = 20 + (200 - length - 40) * (-scroll->getInnerContainerPosition().x / 600);
    EXPECT_NEAR(bar->getPositionX(), along, 1e-3);
    // Drawn from there to the right, 20 points above the bottom edge.
    const Rgba onBar = pixelAt(60 + along + length / 2, 90 + 20);
    const Rgba aboveBar = pixelAt(60 + along + length / 2, 90 + 40);
    const Rgba beforeBar = pixelAt(60 + along - 12, 90 + 20);
    EXPECT_LT(onBar.r, 200);
    EXPECT_EQ(aboveBar, (Rgba{250, 250, 250, 255}));
    EXPECT_EQ(beforeBar, (Rgba{250, 250, 250, 255}));
    mouseUp();
}

// The wheel over a scroll view moves its content 60 points a notch along
// the view's direction, never past an edge, and says so as a drag does;
// outside the view, over a hidden one, or with nothing left to show that
// way it does nothing.
TEST_F(ScrollViewInputTest, TheWheelScrollsTheViewUnderTheCursorUpToItsEdges) {
    struct Case {
        const char* what;
        ScrollView::Direction direction;
        Size content;
        Vec2 cursor;
        double stepsX, stepsY; // as the window library gives them (up: y > 0)
        Vec2 before, after;    // the content's position
    };
    const Case cases[] = {
        {"a notch down shows what lies below", ScrollView::Direction::VERTICAL, Size(200, 900), Vec2(120, 200), 0, -1,
         Vec2(0, -600), Vec2(0, -540)},
        {"three notches down", ScrollView::Direction::VERTICAL, Size(200, 900), Vec2(120, 200), 0, -3, Vec2(0, -600),
         Vec2(0, -420)},
        {"a notch up at the top stays", ScrollView::Direction::VERTICAL, Size(200, 900), Vec2(120, 200), 0, 1,
         Vec2(0, -600), Vec2(0, -600)},
        {"twenty notches down stop at the bottom", ScrollView::Direction::VERTICAL, Size(200, 900), Vec2(120, 200), 0,
         -20, Vec2(0, -600), Vec2(0, 0)},
        {"outside the view nothing moves", ScrollView::Direction::VERTICAL, Size(200, 900), Vec2(290, 200), 0, -1,
         Vec2(0, -600), Vec2(0, -600)},
        {"content that fits does not move", ScrollView::Direction::VERTICAL, Size(200, 200), Vec2(120, 200), 0, -1,
         Vec2(0, 0), Vec2(0, 0)},
        {"a vertical wheel moves a horizontal view", ScrollView::Direction::HORIZONTAL, Size(800, 300),
         Vec2(120, 200), 0, -2, Vec2(0, 0), Vec2(-120, 0)},
        {"a sideways wheel moves it too", ScrollView::Direction::HORIZONTAL, Size(800, 300), Vec2(120, 200), 1, 0,
         Vec2(0, 0), Vec2(-60, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setDirection(c.direction);
        scroll->setInnerContainerSize(c.content);
        if (c.direction == ScrollView::Direction::HORIZONTAL) {
            scroll->jumpToLeft();
        } else {
            scroll->jumpToTop();
        }
        frame();
        ASSERT_EQ(scroll->getInnerContainerPosition(), c.before);
        events.clear();
        wheel(c.cursor.x, c.cursor.y, c.stepsX, c.stepsY);
        EXPECT_NEAR(scroll->getInnerContainerPosition().x, c.after.x, kTolerance);
        EXPECT_NEAR(scroll->getInnerContainerPosition().y, c.after.y, kTolerance);
        const bool moved = c.after != c.before;
        EXPECT_EQ(std::count(events.begin(), events.end(), ScrollView::EventType::DRAGGED) > 0, moved);
        EXPECT_EQ(clicks, 0);
    }
    // A hidden view leaves the wheel alone.
    scroll->setDirection(ScrollView::Direction::VERTICAL);
    scroll->setInnerContainerSize(Size(200, 900));
    scroll->jumpToTop();
    scroll->setVisible(false);
    frame();
    wheel(120, 200, 0, -1);
    EXPECT_FLOAT_EQ(innerY(), -600);
}

// A view inside another: the wheel moves the inner one under the cursor,
// and only that one, until it can move no further; then the outer one.
TEST_F(ScrollViewInputTest, TheWheelMovesOnlyTheInnermostViewUnderTheCursor) {
    ScrollView* inner = ScrollView::create();
    inner->setContentSize(Size(100, 100));
    inner->setPosition(Vec2(20, 700));
    inner->setInnerContainerSize(Size(100, 400));
    scroll->addChild(inner);
    frame();
    ASSERT_FLOAT_EQ(innerY(), -600);
    ASSERT_FLOAT_EQ(inner->getInnerContainerPosition().y, -300);
    // The inner view stands at (80, 190) to (180, 290) on screen.
    wheel(130, 240, 0, -1);
    EXPECT_FLOAT_EQ(inner->getInnerContainerPosition().y, -240);
    EXPECT_FLOAT_EQ(innerY(), -600);
    // Beside it, the outer one moves.
    wheel(240, 240, 0, -1);
    EXPECT_FLOAT_EQ(innerY(), -540);
    EXPECT_FLOAT_EQ(inner->getInnerContainerPosition().y, -240);
    // Up over the inner one, now 60 points higher: it goes back to its
    // top, and once there the outer one moves.
    wheel(130, 300, 0, 1);
    EXPECT_FLOAT_EQ(inner->getInnerContainerPosition().y, -300);
    EXPECT_FLOAT_EQ(innerY(), -540);
    wheel(130, 300, 0, 1);
    EXPECT_FLOAT_EQ(inner->getInnerContainerPosition().y, -300);
    EXPECT_FLOAT_EQ(innerY(), -600);
}

} // namespace
} // namespace tess::test
