// The recording timeline slider in a real window, dragged with the mouse
// through the window's own pointer callbacks: the thumb follows, each step
// is reported, the release lands where the button comes up, and motion
// marks show in the frame the window swaps.
#include "app/widgets/SliderLayout.h"

#include "engine/ui/UIImageView.h"
#include "tests/app/widgets/FrameTestSupport.h"

namespace tess::test {
namespace {

constexpr int kWindowSeconds = 7200;
constexpr float kSliderY = 300;

class SliderLayoutInputTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        ASSERT_NE(view, nullptr);
        slider = SliderLayout::create(Size(640, 8), "video-slider-track-icon.png", "pub_bu_white.png", 1.0f);
        ASSERT_NE(slider, nullptr);
        slider->setPosition(Vec2(0, kSliderY));
        slider->addSliderCallback([this](Ref*) { releases.push_back(slider->getPercent()); });
        slider->addSliderValueChangeCallback([this](Ref*) { drags.push_back(slider->getPercent()); });
        scene->addChild(slider, 100);
        slider->setMaxPercent(kWindowSeconds);
        slider->setPercent(0);
        frame();
    }
    float xOf(int position) const {
        const float width = slider->getTrack()->getContentSize().width;
        return slider->getTrack()->getPositionX() + width * position / kWindowSeconds;
    }
    // Press, move in even steps a frame apart, release: the window's mouse.
    void mouseDrag(Vec2 from, Vec2 to, int steps) {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * (static_cast<float>(i) / steps));
        }
        leftButton(false);
        frame();
    }

    SliderLayout* slider = nullptr;
    std::vector<int> releases;
    std::vector<int> drags;
};

TEST_F(SliderLayoutInputTest, TheMouseDragsTheThumbAndReleasesItWhereTheButtonComesUp) {
    mouseDrag(Vec2(xOf(0), kSliderY + 4), Vec2(xOf(5400), kSliderY + 4), 6);
    ASSERT_GE(drags.size(), 5u);
    for (size_t i = 1; i < drags.size(); ++i) {
        EXPECT_GT(drags[i], drags[i - 1]) << i;
    }
    // One window pixel is about 23 units of this track.
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_NEAR(releases[0], 5400, 30);
    EXPECT_NEAR(slider->getThumb()->getPositionX(), xOf(5400), 1.5f);
    screenshot("timeline-slider-mouse-drag");
}

TEST_F(SliderLayoutInputTest, MotionMarksShowInTheSwappedFrame) {
    for (int position : {1200, 4800}) {
        slider->updateMotion(position);
    }
    slider->updateMotionEnd();
    screenshot("timeline-slider-window-marks");
    ASSERT_TRUE(view->captured());
    // Read the mark back at its place in the window (525 / 640 of design).
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    frame();
    std::vector<Rgba> pixels(static_cast<size_t>(viewport[2]) * viewport[3]);
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](float x, float y) {
        const int px = static_cast<int>(x * viewport[2] / 640);
        const int py = static_cast<int>(y * viewport[3] / 853);
        return pixels[static_cast<size_t>(py) * viewport[2] + px];
    };
    const float middle = kSliderY + 8 + 20;
    EXPECT_EQ(at(xOf(1200), middle).r, 255);
    EXPECT_EQ(at(xOf(4800), middle).g, 255);
    EXPECT_LT(at(xOf(3000), middle).r, 255);
}

TEST_F(SliderLayoutInputTest, AClickOnTheTrackJumpsThere) {
    click(Vec2(xOf(3600), kSliderY + 4));
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_NEAR(releases[0], 3600, 30);
    EXPECT_TRUE(drags.empty());
}

} // namespace
} // namespace tess::test
