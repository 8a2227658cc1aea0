// The recording timeline slider as the camera view uses it: one unit per
// second of a two-hour window, the thumb dragged and released by touch,
// a plain tap that jumps, the clamping of positions, the two-line time
// texts, the relayout after a resize, and motion marks read back from the
// drawn frame as white bars rising from the track.
#include "app/widgets/SliderLayout.h"

#include "app/widgets/CustomText.h"
#include "engine/ui/UIImageView.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

constexpr int kWindowSeconds = 7200;
constexpr float kSliderY = 300;

class SliderLayoutGLTest : public PickerGLTest {
protected:
    void SetUp() override {
        PickerGLTest::SetUp();
        ASSERT_NE(window, nullptr) << GLTestWindow::lastError();
        fallbackPicture("video-slider-track-icon.png", 200, 8, "#606060");
        fallbackPicture("pub_bu_white.png", 8, 8, "#ffffff");
        fallbackPicture("video-slider-ball-icon.png", 30, 30, "#ffffff");
        slider = SliderLayout::create(Size(640, 8), "video-slider-track-icon.png", "pub_bu_white.png", 1.0f);
        ASSERT_NE(slider, nullptr);
        slider->setAnchorPoint(Vec2(0, 0));
        slider->setPosition(Vec2(0, kSliderY));
        slider->addSliderCallback([this](Ref* sender) {
            ASSERT_EQ(sender, slider);
            releases.push_back(slider->getPercent());
        });
        slider->addSliderValueChangeCallback([this](Ref* sender) {
            ASSERT_EQ(sender, slider);
            drags.push_back(slider->getPercent());
        });
        scene->addChild(slider);
        slider->setMaxPercent(kWindowSeconds);
        slider->setPercent(0);
        frame();
    }
    // Touch points pass through the view as floats: allow one pixel of the
    // track's 7200 units.
    int onePixel() const { return static_cast<int>(kWindowSeconds / trackWidth()) + 1; }
    float trackLeft() const { return slider->getTrack()->getPositionX(); }
    float trackWidth() const { return slider->getTrack()->getContentSize().width; }
    // The x (world) of a position of the scale.
    float xOf(int position) const { return trackLeft() + trackWidth() * position / kWindowSeconds; }

    SliderLayout* slider = nullptr;
    std::vector<int> releases;
    std::vector<int> drags;
};

TEST_F(SliderLayoutGLTest, TheTrackSitsBetweenTheTimeTextsAndPositionsClamp) {
    // The inset was measured on the placeholder, which is gone now.
    EXPECT_EQ(slider->getStartTimeText()->getString(), "");
    const float textWidth = trackLeft() - 15;
    EXPECT_GT(textWidth, 50);
    EXPECT_FLOAT_EQ(trackWidth(), 640 - 2 * textWidth - 30);

    slider->setPercent(kWindowSeconds + 50);
    EXPECT_EQ(slider->getPercent(), kWindowSeconds);
    EXPECT_FLOAT_EQ(slider->getProgressBar()->getContentSize().width, trackWidth());
    EXPECT_FLOAT_EQ(slider->getThumb()->getPositionX(), trackLeft() + trackWidth());
    slider->setPercent(-5);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_FLOAT_EQ(slider->getProgressBar()->getContentSize().width, 0);

    // A new maximum alone moves nothing.
    slider->setPercent(3600);
    const float thumbX = slider->getThumb()->getPositionX();
    slider->setMaxPercent(3600);
    EXPECT_FLOAT_EQ(slider->getThumb()->getPositionX(), thumbX);
    slider->setPercent(3600);
    EXPECT_FLOAT_EQ(slider->getThumb()->getPositionX(), trackLeft() + trackWidth());
    EXPECT_TRUE(releases.empty());
    EXPECT_TRUE(drags.empty());
}

TEST_F(SliderLayoutGLTest, TheThumbIsDraggedStepByStepAndReleasedWhereTheFingerLifts) {
    const Vec2 thumb(slider->getThumb()->getPositionX(), kSliderY + 4);
    // A first move of one unit does not start the drag.
    touchBegin(thumb);
    touchMove(thumb + Vec2(1, 0));
    EXPECT_TRUE(drags.empty());
    for (int i = 1; i <= 4; ++i) {
        step(0.05);
        touchMove(Vec2(xOf(900 * i), kSliderY + 4));
    }
    ASSERT_EQ(drags.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(drags[i], 900 * (i + 1), onePixel()) << i;
    }
    EXPECT_TRUE(releases.empty());
    touchEnd(Vec2(xOf(3600), kSliderY + 4));
    frame();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_NEAR(releases[0], 3600, onePixel());
    EXPECT_NEAR(slider->getThumb()->getPositionX(), xOf(3600), 0.5f);
    screenshot("timeline-slider-dragged-to-half.png");

    // Once dragged, moves of any size count.
    touchBegin(Vec2(xOf(3600), kSliderY + 4));
    touchMove(Vec2(xOf(3600) + 1, kSliderY + 4));
    EXPECT_EQ(drags.size(), 5u);
    touchCancel(Vec2(xOf(3600) + 1, kSliderY + 4));
    EXPECT_EQ(releases.size(), 2u);
}

TEST_F(SliderLayoutGLTest, APlainTapJumpsAndReportsARelease) {
    // Up to 20 units above the slider still takes the touch.
    tap(Vec2(xOf(1800), kSliderY + 8 + 18));
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_NEAR(releases[0], 1800, onePixel());
    EXPECT_TRUE(drags.empty());
    // Left of the track gives 0, right of it the maximum.
    tap(Vec2(trackLeft() - 20, kSliderY + 4));
    EXPECT_EQ(releases.back(), 0);
    tap(Vec2(trackLeft() + trackWidth() + 10, kSliderY + 4));
    EXPECT_EQ(releases.back(), kWindowSeconds);
    // Far above, the touch is not the slider's.
    tap(Vec2(xOf(1800), kSliderY + 8 + 40));
    EXPECT_EQ(releases.size(), 3u);
}

TEST_F(SliderLayoutGLTest, TimeTextsShowTheDateAboveTheTime) {
    slider->setStartTime(kFixedNowSeconds);
    EXPECT_EQ(slider->getStartTimeText()->getString(), "05/15/24\n10:30:00");
    slider->setStartTime(0);
    slider->setStartTime(kFixedNowSeconds * 1000LL);
    EXPECT_EQ(slider->getStartTimeText()->getString(), "05/15/24\n10:30:00");
    slider->setEndTime(kFixedNowSeconds + 3600);
    EXPECT_EQ(slider->getEndTimeText()->getString(), "05/15/24\n11:30:00");

    slider->setEndTimeText("one two three");
    EXPECT_EQ(slider->getEndTimeText()->getString(), "one\ntwo");
    slider->setEndTimeText("noblank");
    EXPECT_EQ(slider->getEndTimeText()->getString(), "one\ntwo");
    screenshot("timeline-slider-texts.png");
}

TEST_F(SliderLayoutGLTest, AResizeKeepsThirtyUnitsFromTheStartText) {
    slider->setStartTimeText("05/15/24 10:30:00");
    slider->setPercent(1800);
    slider->setContentSize(Size(500, 8));
    const float textWidth = slider->getStartTimeText()->getContentSize().width;
    EXPECT_FLOAT_EQ(trackLeft(), textWidth + 30);
    EXPECT_FLOAT_EQ(trackWidth(), 500 - 2 * textWidth - 60);
    EXPECT_FLOAT_EQ(slider->getEndTimeText()->getPositionX(), 495);
    EXPECT_NEAR(slider->getThumb()->getPositionX(), xOf(1800), 1e-3);
    // The engine's own form, through a base pointer, only sizes the widget.
    static_cast<tess::ui::Layout*>(slider)->setContentSize(Size(400, 8));
    EXPECT_FLOAT_EQ(trackWidth(), 500 - 2 * textWidth - 60);
}

TEST_F(SliderLayoutGLTest, MotionMarksAreWhiteBarsRisingFromTheTrack) {
    for (int position : {1800, 3600, 5400}) {
        slider->updateMotion(position);
    }
    slider->updateMotionEnd();
    EXPECT_TRUE(slider->getIsUpdateMotion());
    slider->updateMotion(7000); // marking is closed
    EXPECT_EQ(slider->getTrack()->getChildrenCount(), 3);
    screenshot("timeline-slider-motion-marks.png");

    const Rgba white{255, 255, 255, 255};
    const float top = kSliderY + 8;
    for (int position : {1800, 3600, 5400}) {
        SCOPED_TRACE(position);
        const float x = xOf(position);
        EXPECT_EQ(pixel(x, top + 2), white);
        EXPECT_EQ(pixel(x, top + 20), white);
        EXPECT_EQ(pixel(x, top + 38), white);
        EXPECT_FALSE(pixel(x, top + 43) == white);   // 40 high
        EXPECT_FALSE(pixel(x + 5, top + 20) == white); // 5 wide, centred
        EXPECT_FALSE(pixel(x - 5, top + 20) == white);
    }
    EXPECT_FALSE(pixel(xOf(7000), top + 20) == white);
    EXPECT_FALSE(pixel(xOf(2700), top + 20) == white);

    slider->clearMotion();
    EXPECT_FALSE(slider->getIsUpdateMotion());
    EXPECT_EQ(slider->getTrack()->getChildrenCount(), 0);
    frame();
    EXPECT_FALSE(pixel(xOf(3600), top + 20) == white);
    slider->updateMotion(7000);
    frame();
    EXPECT_EQ(pixel(xOf(7000), top + 20), white);
}

} // namespace
} // namespace tess::test
