// The camera view's landscape layout, reached only by accelerometer
// readings dispatched through the Director's event dispatcher: every
// control moves into the two landscape bars at its place, a camera of type
// 2 has no video switch, a call page moves only its two buttons, and a
// reading for portrait brings the portrait layout back. The bars slide out
// after five quiet seconds and back on a portrait turn. Screenshots of
// both layouts go to the test artifacts.
#include "app/cameraview/VideoPlayView.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/LinuxNetMgr.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/EventDispatcher.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"
#include "tests/app/cameraview/PageTeardown.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/Paths.h"

namespace tess::test {
namespace {

constexpr int64_t kNowSeconds = 1700000000;

// The record carries the same values twice, as struct fields and as the JSON text in camera.json,
// so a change to one has to be made in the other. Only the type varies between tests. The
// parameters value is a string holding an empty JSON object, not a nested object.
strTag_Camera_Info cameraRecord(int type) {
    strTag_Camera_Info camera;
    camera.id = 502;
    camera.type = type;
    camera.name = "Garage";
    camera.addrId = 2002;
    camera.parameters = "{}";
    MYJson::Value json(MYJson::objectValue);
    json["id"] = 502;
    json["name"] = "Garage";
    json["type"] = type;
    json["addr_id"] = 2002;
    json["parameters"] = "{}";
    camera.json = QelUtils::getFastString(json);
    return camera;
}

class VideoPlayViewLandscapeGLTest : public DesignWindowGLTest {
protected:
    VideoPlayViewLandscapeGLTest() : DesignWindowGLTest(kNowSeconds, true) {}
    void SetUp() override {
        DesignWindowGLTest::SetUp();
        // SRCADDRID is a global that outlives the test, so TearDown puts it back to 0. The value
        // here differs from the camera's address id, 2002.
        SRCADDRID = 1001;
    }
    void TearDown() override {
        // This works on the scene, so it runs before the base class's teardown.
        endCameraPages(scene);
        SRCADDRID = 0;
        DesignWindowGLTest::TearDown();
    }

    // A failed creation is recorded with EXPECT and returned as null, because gtest's ASSERT
    // macros can't be used in a function that returns a value. Callers therefore have to ASSERT on
    // the result before using the page.
    VideoPlayView* open(int type, bool callMode) {
        VideoPlayView* page = VideoPlayView::createLayout(WINSIZE, cameraRecord(type), false, 0, callMode);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            scene->addChild(page);
            frame();
            page->hideVideoloading("delayplaystart");
        }
        return page;
    }
    // The event lives on the stack and is dispatched before the function returns. In the tests, x
    // = 0.95 is expected to give direction 1 (landscape) and y = -0.95 direction 4 (portrait).
    void reading(double x, double y) {
        Acceleration value;
        value.x = x;
        value.y = y;
        EventAcceleration event(value);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    // Half the bar's height in the bar's own coordinates, which suits controls that are its direct
    // children.
    static float middleOf(tess::ui::Layout* bar) { return bar->getContentSize().height / 2; }
};

TEST_F(VideoPlayViewLandscapeGLTest, ReadingsTurnThePageIntoTheLandscapeBarsAndBack) {
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        VideoPlayView* page = open(type, false);
        ASSERT_NE(page, nullptr);
        reading(0.95, 0);
        step(1.1);
        ASSERT_EQ(page->m_curDirection, 1);
        EXPECT_TRUE(page->m_isLandscape);
        tess::ui::Layout* top = page->m_landTopBarLayout;
        tess::ui::Layout* bottom = page->m_landBottomBarLayout;
        ASSERT_NE(top, nullptr);
        ASSERT_NE(bottom, nullptr);
        EXPECT_TRUE(top->isVisible());
        EXPECT_TRUE(bottom->isVisible());
        EXPECT_FALSE(page->m_topBarLayout->isVisible());
        EXPECT_FALSE(page->m_bottomBarLayout->isVisible());
        if (page->m_recordingScrollView != nullptr) {
            EXPECT_FALSE(page->m_recordingScrollView->isVisible());
        }
        // The video area fills the page.
        EXPECT_FLOAT_EQ(page->m_videoLayout->getContentSize().width, page->getContentSize().width);
        EXPECT_FLOAT_EQ(page->m_videoLayout->getContentSize().height, page->getContentSize().height);

        const float w = top->getContentSize().width;
        // One expected placement: x is measured inside the given bar, while y is the bar's middle
        // for every row. The label names the row in a failure message.
        struct Placed {
            const char* what;
            tess::Node* control;
            tess::ui::Layout* bar;
            float x;
        };
        // The bottom bar's fractions are taken from its own width, not from the top bar's.
        const float bw = bottom->getContentSize().width;
        // The five bottom controls sit 0.15 of the width apart around the centre: a bar 1000 wide
        // gives 200, 350, 500, 650 and 800. The settings button is measured from the right end, so
        // its x depends on its own width: at 40 wide it is w - UI_MARGIN - 15.
        const Placed placed[] = {
            {"back", page->m_backButton.get(), top, UI_MARGIN + 12.0f},
            {"record", page->m_saveVideoButton.get(), top, 0.3f * w},
            {"time", page->m_curTimeText.get(), top, w / 2},
            {"settings", page->m_settingButton.get(), top,
             w - UI_MARGIN + 5 - page->m_settingButton->getContentSize().width / 2},
            {"day", page->m_left1Item.get(), bottom, 0.2f * bw},
            {"back a window", page->m_left2Item.get(), bottom, 0.35f * bw},
            {"speed", page->m_speedItem.get(), bottom, 0.5f * bw},
            {"forward a window", page->m_right2Item.get(), bottom, 0.65f * bw},
            {"live", page->m_right1Item.get(), bottom, 0.8f * bw},
        };
        for (const Placed& p : placed) {
            SCOPED_TRACE(p.what);
            ASSERT_NE(p.control, nullptr);
            // Positions are relative to the parent, so the x and y checks mean something only if
            // the control is in the expected bar.
            EXPECT_EQ(p.control->getParent(), p.bar);
            EXPECT_FLOAT_EQ(p.control->getPositionX(), p.x);
            EXPECT_FLOAT_EQ(p.control->getPositionY(), middleOf(p.bar));
        }
        EXPECT_EQ(page->m_microphoneLayout->getParent(), bottom);
        EXPECT_EQ(page->m_sliderLayout->getParent(), bottom);
        // The slider is a child of the bar but sits above its top edge: a bar 100 high puts it at
        // y = 119.
        EXPECT_FLOAT_EQ(page->m_sliderLayout->getPositionY(), bottom->getContentSize().height + 19);
        if (type == 1) {
            ASSERT_NE(page->m_videoOnOffItem.get(), nullptr);
            EXPECT_EQ(page->m_videoOnOffItem->getParent(), top);
        } else {
            // Both outcomes are accepted for type 2: no switch at all, or one that has not been
            // put in the top bar.
            EXPECT_TRUE(page->m_videoOnOffItem == nullptr || page->m_videoOnOffItem->getParent() != top);
        }
        frame();
        window->savePNG(artifactPath("camera-view-landscape-type" + std::to_string(type) + ".png"));

        // Five quiet seconds: the bars slide out; a portrait reading brings
        // the portrait layout and the bars back.
        top->setPositionY(page->getContentSize().height - top->getContentSize().height);
        // Restarts the countdown at a known value. Stepping 5.7 seconds uses up the 5.0 and leaves
        // about 0.7 for the slide.
        page->m_controlHideTime = 5.0f;
        step(5.7);
        // Hidden means the bar's y equals the page height: on a page 600 high, a bar 80 high goes
        // from 520 to 600.
        EXPECT_FLOAT_EQ(top->getPositionY(), page->getContentSize().height);
        EXPECT_LT(page->m_controlHideTime, 0.0f);
        reading(0, -0.95);
        step(1.1);
        EXPECT_EQ(page->m_curDirection, 4);
        EXPECT_FALSE(page->m_isLandscape);
        EXPECT_EQ(page->m_microphoneLayout->getParent(), page->m_bottomBarLayout);
        // The full 5.0 is expected even after 1.1 seconds of stepping, so a countdown already
        // running since the reading would fail here.
        EXPECT_FLOAT_EQ(page->m_controlHideTime, 5.0f);
        step(0.6);
        // The landscape top bar itself has to slide back, even though the page is in portrait by
        // now.
        EXPECT_FLOAT_EQ(top->getPositionY(), page->getContentSize().height - top->getContentSize().height);
        window->savePNG(artifactPath("camera-view-portrait-again-type" + std::to_string(type) + ".png"));
        // Takes the page out so that the next type starts without it; the page and bar pointers
        // are not used after this.
        page->removeFromParent();
        frame();
    }
}

TEST_F(VideoPlayViewLandscapeGLTest, ACallPageMovesOnlyItsTwoButtons) {
    VideoPlayView* page = open(2, true);
    ASSERT_NE(page, nullptr);
    // Parent and position are taken before the reading, to be compared with the state after the
    // turn.
    tess::Node* backParent = page->m_backButton->getParent();
    const Vec2 backAt = page->m_backButton->getPosition();
    reading(0.95, 0);
    step(1.1);
    ASSERT_TRUE(page->m_isLandscape);
    const Size size = page->getContentSize();
    // The hang-up button may be null, in which case only the microphone's place is checked. On a
    // page 1000 wide the two belong at x = 500 and x = 900, both at y = 100.
    if (page->m_hangupButton != nullptr) {
        EXPECT_FLOAT_EQ(page->m_hangupButton->getPositionX(), size.width / 2);
        EXPECT_FLOAT_EQ(page->m_hangupButton->getPositionY(), 100);
    }
    EXPECT_FLOAT_EQ(page->m_microphoneLayout->getPositionX(), size.width - 100);
    EXPECT_FLOAT_EQ(page->m_microphoneLayout->getPositionY(), 100);
    // Nothing else moves.
    EXPECT_EQ(page->m_backButton->getParent(), backParent);
    // Checked along with the parent, since an unchanged position under another parent would still
    // be a move.
    EXPECT_EQ(page->m_backButton->getPosition(), backAt);
    window->savePNG(artifactPath("camera-view-landscape-call.png"));
}

} // namespace
} // namespace tess::test
