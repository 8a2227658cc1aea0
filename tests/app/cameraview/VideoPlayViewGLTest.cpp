// The camera view in the design window of the program's 525 by 700 window
// (640 by 853 units), with a stepped clock: the portrait page and its bars,
// taps, double-tap and pinch zoom, swipes, the orientation readings, the
// confirm box and the firmware offer.
#include "app/account/AccountData.h"
#include "app/cameraview/CameraViewArea.h"
#include "app/cameraview/TouchLayout.h"
#include "app/cameraview/VideoPlayView.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/widgets/CalenderView.h"
#include "engine/base/EventKeyboard.h"
#include "engine/ui/UISlider.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/LinuxNetMgr.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SliderLayout.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/2d/DrawnBox.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIScale9Sprite.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"
#include "tests/app/account/CameraListRoads.h"
#include "tests/app/cameraview/ArchiveStore.h"
#include "tests/app/cameraview/PageTeardown.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/media/ClipPackets.h"
#include "tests/support/media/MediaReference.h"
#include "tests/support/AlbumElsewhere.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/Wait.h"
#include "tests/support/fakeserver/FakeLiveStream.h"
#include "tests/support/fakeserver/FakeRecentHistory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tess::test {
namespace {

constexpr int64_t kNowSeconds = 1700000000;

// A camera record as the account lists it.
strTag_Camera_Info cameraRecord(int type, const std::string& parameters) {
    strTag_Camera_Info camera;
    camera.id = 501;
    camera.type = type;
    camera.name = "Front door";
    camera.addrId = 2001;
    camera.parameters = parameters;
    MYJson::Value json(MYJson::objectValue);
    json["id"] = 501;
    json["name"] = "Front door";
    json["type"] = type;
    json["addr_id"] = 2001;
    json["parameters"] = parameters;
    camera.json = QelUtils::getFastString(json);
    return camera;
}

const char* const kPanTiltCamera =
    R"({"cameraVideoSizes":[1],"serial_number":"E23-0501","firmware":"002.003.001","is_live":1,"has_audio":1})";

class VideoPlayViewGLTest : public DesignWindowGLTest {
protected:
    VideoPlayViewGLTest() : DesignWindowGLTest(kNowSeconds, true) {}

    std::string savedWritablePath;

    void SetUp() override {
        DesignWindowGLTest::SetUp();
        Current_Firmware = MYJson::Value(); // no versions announced
        SRCADDRID = 1001;
        savedWritablePath = WRITABLEPATH; // a recording goes to the test's home
        WRITABLEPATH = std::string(getenv("HOME")) + "/";
    }
    void TearDown() override {
        endCameraPages(scene);
        Current_Firmware = MYJson::Value();
        SRCADDRID = 0;
        DesignWindowGLTest::TearDown();
        WRITABLEPATH = savedWritablePath;
    }

    VideoPlayView* open(const strTag_Camera_Info& camera, bool history = false, long long start = 0) {
        VideoPlayView* page = VideoPlayView::createLayout(WINSIZE, camera, history, start, false);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            scene->addChild(page);
            frame();
            // The stream's start takes the busy overlay away; no stream runs here.
            page->hideVideoloading("delayplaystart");
        }
        return page;
    }

    // The pan-tilt camera's view, its live streams stopped, for a recording
    // the test plays itself.
    VideoPlayView* openWithoutItsStreams() {
        VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
        if (page != nullptr) {
            step(0.1);
            page->stopVideo1();
            page->stopVideo2();
        }
        return page;
    }

    // A still picture in a player, so that zoom and drag have a picture.
    static void showPicture(VideoPlayView* page) {
        page->m_videoPlayer = VideoPlayer::layer(page->m_cameraInfo);
        const Size area = page->m_videoLayer->getContentSize();
        page->m_videoPlayer->setContentSize(area);
        page->m_videoPlayer->setPosition(Vec2(area.width / 2, area.height / 2));
        page->m_videoLayer->addChild(page->m_videoPlayer);
        page->m_isStillImage = true;
    }

    // The centre of the picture on the screen.
    static Vec2 pictureCentre(VideoPlayView* page) { return centreOf(page->m_videoLayout); }

    void reading(double x, double y) {
        Acceleration value;
        value.x = x;
        value.y = y;
        EventAcceleration event(value);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    // Touches with two fingers, in design units from the bottom left.
    enum class Phase { Begin, Move, End };
    void twoTouches(Phase phase, Vec2 a, Vec2 b) {
        intptr_t ids[2] = {1, 2};
        float xs[2] = {a.x, b.x};
        float ys[2] = {kDesignHeight - a.y, kDesignHeight - b.y};
        switch (phase) {
        case Phase::Begin:
            view->handleTouchesBegin(2, ids, xs, ys);
            break;
        case Phase::Move:
            view->handleTouchesMove(2, ids, xs, ys);
            break;
        case Phase::End:
            view->handleTouchesEnd(2, ids, xs, ys);
            break;
        }
    }

    // The on-screen rectangle of a node.
    static Rect screenRect(Node* node) {
        const Size size = node->getContentSize();
        const Vec2 a = node->convertToWorldSpace(Vec2(0, 0));
        const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
};

TEST_F(VideoPlayViewGLTest, PortraitPageHasTitleBarPictureAndOneControlBarWithRecordSwitchAndTalk) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->m_isLandscape);
    EXPECT_SIZE_EQ(853, 640, page->getContentSize());
    EXPECT_FLOAT_EQ(page->getRotation(), 90);

    EXPECT_TRUE(page->m_topBarLayout->isVisible());
    EXPECT_TRUE(page->m_bottomBarLayout->isVisible());
    EXPECT_FALSE(page->m_landTopBarLayout->isVisible());
    EXPECT_FALSE(page->m_landBottomBarLayout->isVisible());
    EXPECT_TRUE(page->m_landTopBarLayout->getChildren().empty());
    EXPECT_TRUE(page->m_landBottomBarLayout->getChildren().empty());

    // The picture: the full window width right under the title bar, 16:9.
    const Rect picture = screenRect(page->m_videoLayout);
    const Rect title = screenRect(page->m_topBarLayout);
    EXPECT_NEAR(picture.size.width, 640, 0.5);
    EXPECT_NEAR(picture.size.height, 360, 0.5);
    EXPECT_NEAR(picture.getMaxY(), title.getMinY(), 0.5) << "right under the title bar";
    EXPECT_NEAR(title.getMaxY(), 853, 0.5);
    EXPECT_NEAR(title.size.width, 640, 0.5);
    const Rect controls = screenRect(page->m_bottomBarLayout);
    EXPECT_NEAR(controls.getMinY(), 0, 0.5);
    EXPECT_NEAR(controls.size.width, 640, 0.5);

    for (Node* node : {static_cast<Node*>(page->m_backButton.get()), static_cast<Node*>(page->m_settingButton.get()),
                       static_cast<Node*>(page->m_eventButton.get())}) {
        EXPECT_EQ(node->getParent(), page->m_topBarLayout);
    }
    // The control bar, left to right, each control inside it and clear of
    // the next; the slider stays out.
    const std::vector<Node*> row = {page->m_soundItem.get(),      page->m_left1Item.get(),       page->m_left2Item.get(),
                                    page->m_speedItem.get(),      page->m_right2Item.get(),      page->m_right1Item.get(),
                                    page->m_saveVideoButton.get(), page->m_videoOnOffItem.get(), page->m_microphoneLayout.get()};
    float lastRight = controls.getMinX();
    for (Node* control : row) {
        ASSERT_EQ(control->getParent(), page->m_bottomBarLayout);
        const Rect box = screenRect(control);
        EXPECT_GE(box.getMinX() + 0.5f, lastRight);
        EXPECT_GE(box.getMinY() + 0.5f, controls.getMinY());
        EXPECT_LE(box.getMaxY(), controls.getMaxY() + 0.5f);
        lastRight = box.getMaxX();
    }
    EXPECT_LE(lastRight, controls.getMaxX() + 0.5f);
    EXPECT_EQ(page->m_sliderLayout->getParent(), nullptr);
    EXPECT_TRUE(page->m_microphoneLayout->isTouchEnabled());
    EXPECT_TRUE(page->m_soundItem->getSelStatus()) << "the page starts muted";
    EXPECT_FALSE(page->m_isHaveSound);
    screenshot("camera-view-portrait-type1.png");

    // The bar's buttons answer after the move: the record button asks.
    tapOn(page->m_saveVideoButton.get());
    frame();
    ASSERT_NE(page->getChildByName("PopListView"), nullptr);
    screenshot("camera-view-record-question.png");
}

// The camera renamed on another device of the account while its view is
// open: the title shows the name the account lists now, however the list
// changed, and keeps it through the title bar's next layout; a rename of
// another camera leaves it.
TEST_F(VideoPlayViewGLTest, TheTitleFollowsARenameOfTheCameraInTheAccountsList) {
    const strTag_Camera_Info camera = cameraRecord(1, kPanTiltCamera);
    const auto listed = [](uint32_t id, const std::string& name) {
        MYJson::Value record(MYJson::objectValue);
        record["id"] = id;
        record["name"] = name;
        record["type"] = 1;
        record["addr_id"] = 2001;
        record["parameters"] = kPanTiltCamera;
        return record;
    };
    const std::vector<cameraroads::Road> roads = {cameraroads::kSignIn, cameraroads::kEditNotice};
    const auto title = [](VideoPlayView* page) {
        auto* text = dynamic_cast<ui::Text*>(page->m_topBarLayout->getChildByName("cameraName"));
        return text != nullptr ? text->getString() : std::string("(no title)");
    };
    for (const cameraroads::Road& road : roads) {
        SCOPED_TRACE(road.name);
        MYJson::Value cameras(MYJson::arrayValue);
        cameras.append(listed(501, "Front door"));
        AccountData::getInstance()->setCameraList(cameras);
        VideoPlayView* page = open(camera);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(title(page), "Front door");

        road.change(listed(777, "Shed"));
        frame();
        EXPECT_EQ(title(page), "Front door") << "another camera's rename";
        road.change(listed(501, "Live renamed"));
        frame();
        EXPECT_EQ(title(page), "Live renamed");
        if (&road == &roads[0]) {
            screenshot("camera-view-renamed-elsewhere.png");
        }
        page->showOrientationLayout();
        frame();
        EXPECT_EQ(title(page), "Live renamed") << "laid out again";
        endCameraPages(scene);
        frame();
    }
    AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
}

// Muted, the sound toggle is struck through, not only another colour: the
// pixels that stand out from the bar differ in place from the unmuted ones.
TEST_F(VideoPlayViewGLTest, TheSoundToggleShowsMutedByItsShape) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    frame();
    const Rect box = screenRect(page->m_soundItem.get());
    const Rgba bar = pixel(box.getMinX() + 1, box.getMinY() + 1);
    auto shape = [&]() {
        std::vector<bool> drawn;
        for (float y = box.getMinY(); y < box.getMaxY(); y += 1) {
            for (float x = box.getMinX(); x < box.getMaxX(); x += 1) {
                const Rgba p = pixel(x, y);
                drawn.push_back(std::abs(p.r - bar.r) + std::abs(p.g - bar.g) + std::abs(p.b - bar.b) > 120);
            }
        }
        return drawn;
    };
    ASSERT_TRUE(page->m_soundItem->getSelStatus()) << "the page starts muted";
    const std::vector<bool> muted = shape();
    page->soundButtonCallback(page->m_soundItem.get());
    ASSERT_TRUE(page->m_isHaveSound);
    frame();
    const std::vector<bool> playing = shape();
    int either = 0, onlyOne = 0;
    for (size_t i = 0; i < muted.size() && i < playing.size(); ++i) {
        either += muted[i] || playing[i] ? 1 : 0;
        onlyOne += muted[i] != playing[i] ? 1 : 0;
    }
    ASSERT_GT(either, 50) << "the toggle is drawn";
    EXPECT_GT(onlyOne, either / 10) << onlyOne << " of " << either << " pixels differ";
}

// The play time under the picture stays on its badge and in the window in
// every language, whose figures are not all as narrow.
TEST_F(VideoPlayViewGLTest, ThePlayTimeFitsItsBadgeInEveryLanguage) {
    const Language::LanguageType languages[] = {Language::LANGUAGE_ENGLISH, Language::LANGUAGE_JAPANESE,
                                                Language::LANGUAGE_CHINESE};
    for (Language::LanguageType language : languages) {
        SCOPED_TRACE(int(language));
        Language::getInstance()->setLanguageType(language);
        VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
        ASSERT_NE(page, nullptr);
        page->m_curTimeText->setString("12/29/26 20:00:30");
        frame();
        const Rect time = screenRect(page->m_curTimeText.get());
        const Rect badge = screenRect(page->m_curTimeText->getParent());
        const Rect window = screenRect(page);
        EXPECT_TRUE(badge.containsPoint(time.origin) && badge.containsPoint(Vec2(time.getMaxX(), time.getMaxY())))
            << "time " << time.getMinX() << ".." << time.getMaxX() << ", badge " << badge.getMinX() << ".."
            << badge.getMaxX();
        EXPECT_TRUE(window.containsPoint(badge.origin) && window.containsPoint(Vec2(badge.getMaxX(), badge.getMaxY())));
        endCameraPages(scene);
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

TEST_F(VideoPlayViewGLTest, OtherTypesHaveNoSwitchAndAGreyTalkButton) {
    VideoPlayView* page = open(cameraRecord(2, "{}"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_videoOnOffItem.get(), nullptr);
    EXPECT_FALSE(page->m_microphoneLayout->isTouchEnabled());
    EXPECT_EQ(page->m_microphoneImage->getColor(), Color3B::GRAY);
    EXPECT_EQ(page->m_microphoneLayout->getParent(), page->m_bottomBarLayout);
    screenshot("camera-view-portrait-type2.png");
}

TEST_F(VideoPlayViewGLTest, LiveAndHistoryReportOnceAndGreyTheirControls) {
    LogCapture log;
    auto reports = [&](const std::string& activity) {
        const std::vector<std::string> lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("sendFrame(") != std::string::npos &&
                   line.find("\"camera_activity\":\"" + activity + "\"") != std::string::npos;
        });
    };
    VideoPlayView* live = open(cameraRecord(2, "{}"));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->getIsRealTime());
    EXPECT_EQ(reports("live_start"), 1);
    EXPECT_EQ(reports("live_end"), 0);
    live->setIsRealTime(true);
    EXPECT_EQ(reports("live_start"), 1) << "no report without a change";
    live->removeFromParent(); // leaving reports the end of live viewing
    const long endsBefore = reports("live_end");

    VideoPlayView* history = open(cameraRecord(2, "{}"), true, 1700000000);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->m_playTime, 1700000000000LL);
    EXPECT_FALSE(history->getIsRealTime());
    EXPECT_EQ(reports("live_start"), 1) << "opening on a recording never reports live_start";
    EXPECT_EQ(reports("live_end"), endsBefore + 1);
}

// The texts over the picture may stand on a light picture (the play sign
// stands above them, a camera's picture is anything): each has a dark
// edge, so that where the picture is light the text's edge shows dark.
TEST_F(VideoPlayViewGLTest, TheTextsOverALightPictureHaveADarkEdge) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    showPicture(page);
    picture("light-picture.png", 640, 360, "#e0e0e0");
    page->m_videoPlayer->setImage(Sprite::create("light-picture.png"));
    frame();
    const Rect box = screenRect(page->m_videoLayout);
    auto grey = [](const Rgba& p) { return (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255.0; };
    auto greys = [&]() {
        std::vector<double> values;
        for (float y = box.getMinY(); y < box.getMaxY(); y += 1) {
            for (float x = box.getMinX(); x < box.getMaxX(); x += 1) {
                values.push_back(grey(pixel(x, y)));
            }
        }
        return values;
    };
    // Pixels light on the icon alone that a text turns dark.
    auto darkened = [](const std::vector<double>& icon, const std::vector<double>& withText) {
        int count = 0;
        for (size_t i = 0; i < icon.size() && i < withText.size(); ++i) {
            count += icon[i] > 0.6 && withText[i] < 0.35 ? 1 : 0;
        }
        return count;
    };
    screenshot("camera-view-status-player.png");
    const std::vector<double> playerText = greys(); // the player's own "Connecting..."
    page->m_videoPlayer->stopAni();
    frame();
    const std::vector<double> icon = greys();
    SCOPED_TRACE("Connecting... of the player");
    EXPECT_GT(darkened(icon, playerText), 30);
    int shot = 0;
    for (const char* text : {"Connecting...", "Standby", "Oops! Something went wrong. Try again!"}) {
        SCOPED_TRACE(text);
        page->updateConnectText(text);
        screenshot("camera-view-status-" + std::to_string(++shot) + ".png");
        EXPECT_GT(darkened(icon, greys()), 30);
        page->updateConnectText("");
        frame();
    }
}

TEST_F(VideoPlayViewGLTest, DoubleTapZoomsToTwoAroundThePointAndBack) {
    VideoPlayView* page = open(cameraRecord(2, "{}"));
    ASSERT_NE(page, nullptr);
    const Vec2 centre = pictureCentre(page);
    // Without a picture a double tap changes nothing.
    tap(centre);
    step(0.1);
    tap(centre);
    EXPECT_FLOAT_EQ(page->m_videoLayer->getScale(), 1.0f);

    showPicture(page);
    step(1.0);
    const Vec2 point = centre + Vec2(60, 40);
    tap(point);
    step(0.1);
    tap(point);
    EXPECT_FLOAT_EQ(page->m_videoLayer->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(page->getLayoutScale(), 2.0f) << "copied back when the touch ended";
    screenshot("camera-view-zoomed.png");

    // A drag moves the zoomed picture, clamped to the view.
    const Vec2 before = page->m_videoLayer->getPosition();
    step(1.0);
    drag(point, point + Vec2(30, 0), 3, 0.05);
    EXPECT_NE(page->m_videoLayer->getPosition(), before);

    step(1.0);
    tap(point);
    step(0.1);
    tap(point);
    EXPECT_FLOAT_EQ(page->m_videoLayer->getScale(), 1.0f);
    EXPECT_EQ(page->m_videoLayer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Size area = page->m_videoLayout->getContentSize();
    EXPECT_EQ(page->m_videoLayer->getPosition(), Vec2(area.width / 2, area.height / 2));

    // Taps 0.22 s apart are no double tap; 0.03 s apart a bounce.
    step(1.0);
    for (double gap : {0.22, 0.03}) {
        tap(point);
        step(gap);
        tap(point);
        EXPECT_FLOAT_EQ(page->m_videoLayer->getScale(), 1.0f) << gap;
        step(1.0);
    }
}

TEST_F(VideoPlayViewGLTest, PinchZoomsBetweenOneAndThree) {
    VideoPlayView* page = open(cameraRecord(2, "{}"));
    ASSERT_NE(page, nullptr);
    showPicture(page);
    const Vec2 centre = pictureCentre(page);
    Vec2 a = centre - Vec2(20, 0);
    Vec2 b = centre + Vec2(20, 0);
    twoTouches(Phase::Begin, a, b);
    for (int i = 0; i < 40; ++i) {
        a -= Vec2(5, 0);
        b += Vec2(5, 0);
        twoTouches(Phase::Move, a, b);
    }
    frame();
    EXPECT_FLOAT_EQ(page->m_videoLayer->getScale(), 3.0f) << "stops at three";
    // Back together: below one the picture is reset.
    for (int i = 0; i < 60; ++i) {
        a += Vec2(5, 0);
        b -= Vec2(5, 0);
        if (b.x - a.x < 4) {
            break;
        }
        twoTouches(Phase::Move, a, b);
    }
    twoTouches(Phase::End, a, b);
    frame();
    EXPECT_FLOAT_EQ(page->m_videoLayer->getScale(), 1.0f);
    EXPECT_EQ(page->m_videoLayer->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // Moves of two points or less never zoom.
    a = centre - Vec2(20, 0);
    b = centre + Vec2(20, 0);
    twoTouches(Phase::Begin, a, b);
    for (int i = 0; i < 10; ++i) {
        a -= Vec2(1, 0);
        twoTouches(Phase::Move, a, b);
    }
    twoTouches(Phase::End, a, b);
    EXPECT_FLOAT_EQ(page->m_videoLayer->getScale(), 1.0f);
}

TEST_F(VideoPlayViewGLTest, SwipeOnTheLivePictureChoosesOnePanTiltDirection) {
    LogCapture log;
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->m_isCanPanTilt);
    ASSERT_TRUE(page->m_isPanTiltModel);
    const Vec2 centre = pictureCentre(page);
    const struct {
        Vec2 move;
        const char* line;
    } swipes[] = {
        {Vec2(0, -60), "m_eDirection == UP_Dt"},    // finger down
        {Vec2(0, 60), "m_eDirection == DOWN_Dt"},   // finger up
        {Vec2(60, 0), "m_eDirection == RIGHT_Dt"},
        {Vec2(-60, 0), "m_eDirection == LEFT_Dt"},
    };
    for (const auto& swipe : swipes) {
        step(1.0);
        drag(centre, centre + swipe.move, 2, 0.05);
        EXPECT_TRUE(log.contains(swipe.line)) << swipe.line;
        EXPECT_EQ(page->m_eDirection, NONE_Dt);
        EXPECT_FALSE(page->m_isTouchMoved);
        // Without a server the page says the step could not go; that box
        // would take the next swipe.
        director->getRunningScene()->removeChildByName("PopListView");
    }
    // Zoomed in, a swipe moves the picture and chooses nothing.
    showPicture(page);
    page->m_videoLayer->setScale(2.0f);
    page->touchesEnded();
    step(1.0);
    const size_t before = log.lines().size();
    drag(centre, centre + Vec2(0, -60), 2, 0.05);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin() + static_cast<long>(before), lines.end(),
                            [](const std::string& line) { return line.find("m_eDirection ==") != std::string::npos; }),
              0);
}

TEST_F(VideoPlayViewGLTest, OrientationFollowsReadingsAfterOneSecond) {
    VideoPlayView* page = open(cameraRecord(2, "{}"));
    ASSERT_NE(page, nullptr);
    reading(0.3, 0.2); // flat: nothing
    step(1.5);
    EXPECT_EQ(page->m_curDirection, 4);

    // A change undone within the second never shows.
    reading(0.95, 0);
    step(0.5);
    reading(0, -0.95);
    step(1.5);
    EXPECT_EQ(page->m_curDirection, 4);
    EXPECT_FLOAT_EQ(page->getRotation(), 90);

    reading(0.95, 0);
    step(0.9);
    EXPECT_EQ(page->m_curDirection, 4);
    step(0.2);
    EXPECT_EQ(page->m_curDirection, 1);
    EXPECT_FLOAT_EQ(page->getRotation(), -90);

    reading(0, -0.95);
    step(1.1);
    EXPECT_EQ(page->m_curDirection, 4);
    EXPECT_FLOAT_EQ(page->getRotation(), 90);
    EXPECT_FALSE(page->m_isLandscape);
    EXPECT_TRUE(page->m_bottomBarLayout->isVisible());
    EXPECT_EQ(page->m_microphoneLayout->getParent(), page->m_bottomBarLayout);
}

TEST_F(VideoPlayViewGLTest, ConfirmBoxIsOneAndTurnedForPortrait) {
    VideoPlayView* page = open(cameraRecord(2, "{}"));
    ASSERT_NE(page, nullptr);
    int oks = 0;
    auto ok = [&](Ref*, PopListView::ButtonType) { ++oks; };
    auto cancel = [](Ref*, PopListView::ButtonType) {};
    page->showOKCancelBoxVideo("first", "a title", ok, cancel);
    page->showOKCancelBoxVideo("second", "a title", ok, cancel);
    frame();
    int boxes = 0;
    for (Node* child : page->getChildren()) {
        boxes += child->getName() == "PopListView" ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1);
    Node* box = page->getChildByName("PopListView");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->getRotation(), -90);
    EXPECT_EQ(box->getPosition(), Vec2(page->getContentSize().width / 2, page->getContentSize().height / 2));
    EXPECT_EQ(box->getLocalZOrder(), 1000);
    screenshot("camera-view-confirm-box.png");
}

TEST_F(VideoPlayViewGLTest, FirmwareOfferOnlyForANewerMinorVersion) {
    const struct {
        const char* firmware;
        const char* latest;
        bool offered;
    } cases[] = {
        {"002.003.001", "002.004.000", true},
        {"003.000.000", "002.000.000", false},
        {"002.003.001", "002.003.005", false},
        {"002.005.000", "002.004.000", false}, // never a downgrade
        {"002.003.001", nullptr, false},       // a model the table lacks
    };
    for (const auto& c : cases) {
        Current_Firmware = MYJson::Value(MYJson::objectValue);
        if (c.latest != nullptr) {
            Current_Firmware["E23"] = c.latest;
        }
        MYJson::Value parameters = QelUtils::getJsonFromString(kPanTiltCamera);
        parameters["firmware"] = c.firmware;
        VideoPlayView* page = open(cameraRecord(1, QelUtils::getFastString(parameters)));
        ASSERT_NE(page, nullptr);
        Node* box = director->getRunningScene()->getChildByName("PopListView");
        EXPECT_EQ(box != nullptr, c.offered) << c.firmware;
        if (box != nullptr) {
            box->removeFromParent();
        }
        page->removeFromParent();
        frame();
    }
}

TEST_F(VideoPlayViewGLTest, SwitchedOffCameraAsksBeforeLive) {
    MYJson::Value parameters = QelUtils::getJsonFromString(kPanTiltCamera);
    parameters["is_live"] = 0;
    VideoPlayView* page = open(cameraRecord(1, QelUtils::getFastString(parameters)));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->m_cameraInfo.isLive);
    EXPECT_FALSE(page->m_videoOnOffItem->getSelStatus());
    auto* box = dynamic_cast<PopListView*>(page->getChildByName("PopListView"));
    ASSERT_NE(box, nullptr);
    screenshot("camera-view-switch-on-question.png");
}

TEST_F(VideoPlayViewGLTest, TalkNeedsLiveAudioAndMutesTheCamerasSound) {
    // A model without full duplex, sound on: talk mutes it, the end restores it.
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->m_isFullDuplexTalk);
    page->m_cameraInfo.isLive = true;
    page->soundButtonCallback(page->m_soundItem.get());
    ASSERT_TRUE(page->m_isHaveSound);

    tapOn(page->m_microphoneLayout.get());
    EXPECT_TRUE(page->m_isTalking);
    EXPECT_EQ(page->m_microphoneImage->getColor(), Color3B::RED);
    EXPECT_FLOAT_EQ(page->m_microphoneImage->getScale(), 1.3f);
    EXPECT_FALSE(page->m_isHaveSound);
    step(0.6);
    screenshot("camera-view-talking.png");

    tapOn(page->m_microphoneLayout.get());
    EXPECT_FALSE(page->m_isTalking);
    EXPECT_EQ(page->m_microphoneImage->getColor(), Color3B::WHITE);
    EXPECT_FLOAT_EQ(page->m_microphoneImage->getScale(), 1.0f);
    EXPECT_TRUE(page->m_microphoneImage->isVisible());
    EXPECT_TRUE(page->m_isHaveSound);

    // Without audio the page says so and talk stays off.
    page->m_cameraInfo.parameters = R"({"has_audio":0})";
    tapOn(page->m_microphoneLayout.get());
    EXPECT_FALSE(page->m_isTalking);
    EXPECT_NE(director->getRunningScene()->getChildByName("PopListView"), nullptr);
}

TEST_F(VideoPlayViewGLTest, TheAreaFillsTheShellsCameraPage) {
    ScopedRegistration<shell::ShellRegistry> saved(shell::registry());
    cameraview::registerCameraViewArea();
    ASSERT_TRUE(static_cast<bool>(shell::registry().videoPlayView));
    Node* page = shell::registry().videoPlayView(WINSIZE, cameraRecord(0, ""), false, 0, false);
    EXPECT_NE(dynamic_cast<VideoPlayView*>(page), nullptr);
}

// Whether some text under node reads exactly wanted.
bool showsText(Node* node, const std::string& wanted) {
    if (auto* text = dynamic_cast<ui::Text*>(node); text != nullptr && text->getString() == wanted) {
        return true;
    }
    for (Node* child : node->getChildren()) {
        if (showsText(child, wanted)) {
            return true;
        }
    }
    return false;
}

TEST_F(VideoPlayViewGLTest, TheCardQueryOverlayEndsWithItsAnswer) {
    struct Case {
        const char* name;
        const char* reply;
        bool hides;
        bool noCard;
    };
    const Case cases[] = {
        {"card with files", R"({"status":1,"command":10,"exist":true,"firstFileStartTime":1699990000000})", true, false},
        {"no card", R"({"status":1,"command":10,"exist":false})", true, true},
        {"refused", R"({"status":0})", true, false},
        {"another command's answer", R"({"status":1,"command":7})", false, false},
    };
    // A camera that records on its own card: the page asks it for its
    // oldest file.
    const std::string savesLocally =
        R"({"cameraVideoSizes":[1],"serial_number":"E23-0501","firmware":"002.003.001","is_live":1,)"
        R"("has_audio":1,"video_save_local":1})";
    RecordingSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        VideoPlayView* page = open(cameraRecord(1, savesLocally));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(session.count(FRAME_CMD_CAMERA_COMMAND), 1u);
        EXPECT_EQ(session.frames(FRAME_CMD_CAMERA_COMMAND)[0].payload, "{\"command\":10}");
        EXPECT_EQ(session.frames(FRAME_CMD_CAMERA_COMMAND)[0].destination, 2001u);
        // The overlay the query puts up when the link is there.
        ASSERT_NE(scene->getChildByName("loading"), nullptr);
        session.push(FRAME_CMD_CAMERA_COMMAND, c.reply, FRAME_CMD_RES, 2001);
        session.drain();
        EXPECT_EQ(scene->getChildByName("loading") == nullptr, c.hides);
        EXPECT_EQ(page->m_isNoSdCard, c.noCard);
        HideLoading();
        page->removeFromParent();
        frame();
    }
}

TEST_F(VideoPlayViewGLTest, ACardQueryLeftUnansweredDoesNotTakeTheNextPagesAnswer) {
    const std::string savesLocally =
        R"({"cameraVideoSizes":[1],"serial_number":"E23-0501","firmware":"002.003.001","is_live":1,)"
        R"("has_audio":1,"video_save_local":1})";
    RecordingSession session;
    VideoPlayView* left = open(cameraRecord(1, savesLocally));
    ASSERT_NE(left, nullptr);
    RefPtr<VideoPlayView> kept(left); // the page outlives its leaving, as the program keeps it
    left->removeFromParent();
    HideLoading();
    frame();
    VideoPlayView* page = open(cameraRecord(1, savesLocally));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_CAMERA_COMMAND), 2u);
    ASSERT_NE(scene->getChildByName("loading"), nullptr);
    session.push(FRAME_CMD_CAMERA_COMMAND, R"({"status":1,"command":10,"exist":false})", FRAME_CMD_RES, 2001);
    session.drain();
    EXPECT_EQ(scene->getChildByName("loading"), nullptr);
    EXPECT_TRUE(page->m_isNoSdCard);
    EXPECT_FALSE(left->m_isNoSdCard);
    page->removeFromParent();
    frame();
}

TEST_F(VideoPlayViewGLTest, StoppingARecordThatWasNotSavedSaysSo) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    // Recording, but no player holds a recorder that could write the file.
    page->m_isRecordingVideo = true;
    page->saveVideoButtonCallback(page->m_saveVideoButton.get());
    frame();
    EXPECT_FALSE(page->m_isRecordingVideo);
    EXPECT_FALSE(page->m_isRecordingSaved);
    EXPECT_TRUE(showsText(scene, Language::GetShowStringByKey(616)));
    EXPECT_FALSE(showsText(scene, Language::GetShowStringByKey(381)));
}

namespace videoplayalbum {
// The clip the recording tests feed: one second of 320 by 240 with sound,
// a key frame every fifth picture.
media::ClipSpec recordedClipSpec() {
    media::ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.videoFrames = 25;
    spec.audioBuffers = 16;
    spec.keyFrameInterval = 5;
    return spec;
}
} // namespace videoplayalbum

// The texture a button shows now, and the one of an image file.
Texture2D* shownTexture(ui::Button* button) {
    ui::Scale9Sprite* normal = button->getRendererNormal();
    return normal != nullptr && normal->getSprite() != nullptr ? normal->getSprite()->getTexture() : nullptr;
}
Texture2D* textureOf(const std::string& image) {
    return Director::getInstance()->getTextureCache()->addImage(image);
}

size_t filesIn(const std::string& folder) {
    size_t count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(dir);
    }
    return count;
}

// The record button follows the player: a player that cannot record yet
// (no stream parameters) leaves the view idle with the start image; one
// that records turns it into the stop image, and the stop says saved (381)
// only when the clip reached the Videos folder, else 616; each stop ends
// the recording state and brings the start image back.
TEST_F(VideoPlayViewGLTest, RecordFlagFollowsThePlayerAndEachStopRestoresTheStartImage) {
    const media::ClipSpec spec = videoplayalbum::recordedClipSpec();
    const std::string homeFolder = getenv("HOME"); // the test's own
    const std::string source = homeFolder + "/source.mp4";
    ASSERT_TRUE(media::makeClip(spec, source));
    media::ClipPackets clip;
    ASSERT_TRUE(media::demuxClip(source, &clip));

    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    showPicture(page);
    page->m_isVideoStarted = true;
    Texture2D* startImage = textureOf("record_start_bt.png");
    Texture2D* stopImage = textureOf("record_stop_bt.png");
    ASSERT_NE(startImage, nullptr);
    ASSERT_NE(stopImage, nullptr);
    ASSERT_EQ(shownTexture(page->m_saveVideoButton.get()), startImage);

    page->startRecordVideo();
    EXPECT_FALSE(page->m_isRecordingVideo) << "no stream parameters: the player records nothing";
    EXPECT_EQ(shownTexture(page->m_saveVideoButton.get()), startImage);

    const t_VideoHeader& header = clip.header;
    // What the stream thread hands the player: the stream's description,
    // then every packet (video on stream 0, sound on 1).
    page->m_videoPlayer->setRecorderInfo2(0, header.video_codec_tag, header.width, header.height, AVRational{1, 1000},
                                          clip.videoExtradata, 1, header.audio_codec_tag, header.audio_channels,
                                          static_cast<int>(header.audio_sample_rate), AVRational{1, 1000},
                                          clip.audioExtradata);
    auto feed = [&] {
        for (const media::ClipPacket& packet : clip.packets) {
            const bool sound = (packet.flags & kVideoPacketAudio) != 0;
            page->m_videoPlayer->appPacket2(sound ? 1 : 0, packet.time,
                                            (packet.flags & kVideoPacketKeyFrame) != 0 ? AV_PKT_FLAG_KEY : 0,
                                            packet.payload);
        }
    };
    struct Case {
        const char* name;
        bool videosIsAFile;
        int text;
        size_t clips;
    };
    const std::string videos = homeFolder + "/Videos";
    const Case cases[] = {
        {"no Videos folder can be made", true, 616, 0},
        {"saved to the Videos folder", false, 381, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(videos);
        if (c.videosIsAFile) {
            ASSERT_TRUE(writeFile(videos, "not a folder"));
        }
        page->startRecordVideo();
        ASSERT_TRUE(page->m_isRecordingVideo);
        EXPECT_EQ(shownTexture(page->m_saveVideoButton.get()), stopImage);
        feed();
        page->saveVideoButtonCallback(page->m_saveVideoButton.get());
        frame();
        EXPECT_FALSE(page->m_isRecordingVideo);
        EXPECT_EQ(shownTexture(page->m_saveVideoButton.get()), startImage);
        EXPECT_TRUE(showsText(scene, Language::GetShowStringByKey(c.text)));
        EXPECT_FALSE(showsText(scene, Language::GetShowStringByKey(c.text == 381 ? 616 : 381)));
        EXPECT_EQ(c.videosIsAFile ? 0u : filesIn(videos), c.clips);
        screenshot(std::string("camera-view-record-stopped-") + std::to_string(c.text) + ".png");
        hideMessageBox();
        frame();
    }
}

namespace videoplayalbum {

// A packet's picture followed by a filler unit of about `bytes` (decoders
// skip filler), written as the packet writes its own units: after a start
// code or a four-byte length.
std::string withFiller(const std::string& payload, size_t bytes) {
    const bool startCodes = payload.compare(0, 4, std::string("\0\0\0\1", 4)) == 0;
    std::string unit(1, '\x0C');
    unit.append(bytes, '\xFF');
    unit.push_back('\x80');
    std::string out = payload;
    if (startCodes) {
        out.append("\0\0\0\1", 4);
    } else {
        const uint32_t size = static_cast<uint32_t>(unit.size());
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<char>((size >> shift) & 0xFF));
        }
    }
    return out + unit;
}

// True when both files hold the same bytes, read a MiB at a time.
bool sameFiles(const std::string& a, const std::string& b) {
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    if (!left || !right) {
        return false;
    }
    std::string x(1 << 20, '\0');
    std::string y(1 << 20, '\0');
    for (;;) {
        left.read(&x[0], static_cast<std::streamsize>(x.size()));
        right.read(&y[0], static_cast<std::streamsize>(y.size()));
        if (left.gcount() != right.gcount() || x.compare(0, left.gcount(), y, 0, right.gcount()) != 0) {
            return false;
        }
        if (left.gcount() == 0) {
            return true;
        }
    }
}

} // namespace videoplayalbum

// A recording of `passes` seconds with `fillerPerPicture` bytes more per
// picture, started on the page's player and fed; the stop is the caller's.
class VideoPlayViewAlbumGLTest : public VideoPlayViewGLTest {
protected:
    VideoPlayView* recordLongClip(size_t fillerPerPicture, uint32_t passes) {
        const media::ClipSpec spec = videoplayalbum::recordedClipSpec();
        const std::string source = std::string(getenv("HOME")) + "/source.mp4";
        EXPECT_TRUE(media::makeClip(spec, source));
        media::ClipPackets clip;
        EXPECT_TRUE(media::demuxClip(source, &clip));
        VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
        if (page == nullptr) {
            return nullptr;
        }
        showPicture(page);
        page->m_isVideoStarted = true;
        const t_VideoHeader& header = clip.header;
        page->m_videoPlayer->setRecorderInfo2(0, header.video_codec_tag, header.width, header.height,
                                              AVRational{1, 1000}, clip.videoExtradata, 1, header.audio_codec_tag,
                                              header.audio_channels, static_cast<int>(header.audio_sample_rate),
                                              AVRational{1, 1000}, clip.audioExtradata);
        page->startRecordVideo();
        EXPECT_TRUE(page->m_isRecordingVideo);
        // The one-second clip again and again, each pass a second later
        // (the clip's first times are below 0: its pictures are reordered).
        for (uint32_t pass = 0; pass < passes; ++pass) {
            for (const media::ClipPacket& packet : clip.packets) {
                const bool sound = (packet.flags & kVideoPacketAudio) != 0;
                page->m_videoPlayer->appPacket2(
                    sound ? 1 : 0, int64_t(static_cast<int32_t>(packet.time)) + 1000 * (pass + 1),
                    (packet.flags & kVideoPacketKeyFrame) != 0 ? AV_PKT_FLAG_KEY : 0,
                    sound ? packet.payload : videoplayalbum::withFiller(packet.payload, fillerPerPicture));
            }
        }
        return page;
    }

    // The file of the recording that runs, and a second name for it in the
    // home, which keeps its bytes once the album took the file away.
    std::string keepRecordingFile(std::string* kept) {
        std::string writing;
        for (const auto& entry : std::filesystem::directory_iterator(WRITABLEPATH)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("temp-", 0) == 0 && entry.path().extension() == ".mp4") {
                EXPECT_TRUE(writing.empty()) << "one recording file";
                writing = entry.path().string();
            }
        }
        *kept = std::string(getenv("HOME")) + "/recorded.mp4";
        std::filesystem::remove(*kept); // an earlier test's of the suite
        EXPECT_EQ(0, link(writing.c_str(), kept->c_str())) << writing;
        return writing;
    }
};

// A clip of some 300 MB stopped with the Videos folder on another file
// system: the stop returns at once, the view draws frames while the clip
// is copied, and "saved" (381) shows once the whole file arrived.
TEST_F(VideoPlayViewAlbumGLTest, ALongClipIsCopiedWhileTheViewKeepsDrawing) {
    AlbumElsewhere album;
    if (!album.available()) {
        GTEST_SKIP() << "no /dev/shm on another file system";
    }
    VideoPlayView* page = recordLongClip(1 << 20, 13);
    ASSERT_NE(page, nullptr);
    std::string recorded;
    const std::string writing = keepRecordingFile(&recorded);
    page->saveVideoButtonCallback(page->m_saveVideoButton.get());
    EXPECT_FALSE(page->m_isRecordingVideo);
    EXPECT_GT(std::filesystem::file_size(recorded), uintmax_t(300) << 20);
    const unsigned drawnBefore = director->getTotalFrames();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!showsText(scene, Language::GetShowStringByKey(381)) && std::chrono::steady_clock::now() < giveUp) {
        EXPECT_FALSE(showsText(scene, Language::GetShowStringByKey(616)));
        frame();
    }
    ASSERT_TRUE(showsText(scene, Language::GetShowStringByKey(381)));
    EXPECT_GT(director->getTotalFrames() - drawnBefore, 1u) << "frames drawn while the clip was copied";
    EXPECT_TRUE(page->m_isRecordingSaved);
    EXPECT_TRUE(videoplayalbum::sameFiles(album.file("temp.mp4"), recorded));
    EXPECT_FALSE(std::filesystem::exists(writing)) << "the recording's own file goes once it is saved";
    screenshot("camera-view-long-clip-saved.png");
    hideMessageBox();
    frame();
}

// A live recording whose stream is lost (the relay gave up on it) ends
// with a box that says first why it stopped, then that it was saved; one
// the user ends (the record button, a drag of the timeline) says only
// that it was saved.
TEST_F(VideoPlayViewAlbumGLTest, ARecordingEndedByALostPictureSaysWhyBeforeItWasSaved) {
    const struct {
        const char* name;
        std::function<void(VideoPlayView*)> end;
        bool pictureLost;
    } cases[] = {
        {"the relay gave up", [](VideoPlayView* page) { page->giveUpStream(); }, true},
        {"the record button", [](VideoPlayView* page) { page->saveVideoButtonCallback(page->m_saveVideoButton.get()); },
         false},
        {"a drag of the timeline", [](VideoPlayView* page) { page->setStartTouchMoveCallback(nullptr); }, false},
    };
    const std::pair<Language::LanguageType, const char*> languages[] = {
        {Language::LANGUAGE_ENGLISH, "en"}, {Language::LANGUAGE_JAPANESE, "ja"}, {Language::LANGUAGE_CHINESE, "zh"}};
    for (const auto& [language, code] : languages) {
        SCOPED_TRACE(code);
        Language::getInstance()->setLanguageType(language);
        const std::string saved = Language::GetShowStringByKey(381);
        const std::string lost = Language::GetShowStringByKey(2610) + "\n" + saved;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            RecordingSession session;
            VideoPlayView* page = recordLongClip(0, 1);
            ASSERT_NE(page, nullptr);
            page->setIsRealTime(true);
            ASSERT_TRUE(page->m_isRecordingVideo);
            c.end(page);
            EXPECT_FALSE(page->m_isRecordingVideo);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!showsText(scene, saved) && !showsText(scene, lost) && std::chrono::steady_clock::now() < giveUp) {
                frame();
            }
            EXPECT_EQ(showsText(scene, lost), c.pictureLost);
            EXPECT_EQ(showsText(scene, saved), !c.pictureLost);
            if (c.pictureLost) {
                screenshot(std::string("camera-view-recording-lost-picture-") + code + ".png");
            }
            hideMessageBox();
            page->removeFromParent();
            frame();
        }
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// The view left (and destroyed) while its clip is still copied: the copy
// ends, nothing is shown and nothing reaches the view that went.
TEST_F(VideoPlayViewAlbumGLTest, AViewLeftDuringTheCopyHearsNothingOfIt) {
    AlbumElsewhere album;
    if (!album.available()) {
        GTEST_SKIP() << "no /dev/shm on another file system";
    }
    LogCapture log;
    VideoPlayView* page = recordLongClip(1 << 20, 4);
    ASSERT_NE(page, nullptr);
    std::string recorded;
    const std::string writing = keepRecordingFile(&recorded);
    page->saveVideoButtonCallback(page->m_saveVideoButton.get());
    const bool copyEndedBeforeTheViewWent = log.contains("saveToAlbum: saved as " + album.file("temp.mp4"));
    page->removeFromParent();
    frame();
    // The release delay of a page that was left: the view is destroyed.
    AccountData::getInstance()->update(4.0f);
    frame();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!log.contains("saveToAlbum: saved as " + album.file("temp.mp4")) &&
           std::chrono::steady_clock::now() < giveUp) {
        frame();
    }
    ASSERT_TRUE(log.contains("saveToAlbum: saved as " + album.file("temp.mp4")));
    EXPECT_FALSE(copyEndedBeforeTheViewWent) << "the copy was over before the view went: nothing was tried";
    for (int i = 0; i < 3; ++i) {
        frame(); // the report's turn on the main thread
    }
    EXPECT_FALSE(showsText(scene, Language::GetShowStringByKey(381)));
    EXPECT_FALSE(showsText(scene, Language::GetShowStringByKey(616)));
    EXPECT_TRUE(videoplayalbum::sameFiles(album.file("temp.mp4"), recorded));
    EXPECT_FALSE(std::filesystem::exists(writing));
}

// A copy's report made while one scheduler served the Director, called
// after that scheduler was given up (as a purge gives it up while a copy
// still runs): it posts to the scheduler it was made with, which it keeps,
// and never reaches the view.
TEST_F(VideoPlayViewGLTest, ACopysReportKeepsTheSchedulerItWasMadeWith) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    Director* director = Director::getInstance();
    RefPtr<Scheduler> serving = director->getScheduler();
    auto gone = RefPtr<Scheduler>::adopt(new Scheduler());
    director->setScheduler(gone.get());
    Utils::AlbumCopied copied = page->recordingCopiedReport();
    director->setScheduler(serving.get());
    gone = nullptr; // only the report holds it now
    copied(true);   // from the main thread here; the copy's thread in the program
    copied = nullptr;
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_FALSE(showsText(scene, Language::GetShowStringByKey(381)));
    EXPECT_FALSE(showsText(scene, Language::GetShowStringByKey(616)));
}

// A busy indicator shown again under the same name replaces the first, so
// one hide takes it away ("delayplaystart" never sticks).
TEST_F(VideoPlayViewGLTest, AnIndicatorShownTwiceIsOneAndOneHideRemovesIt) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    auto named = [page](const std::string& name) {
        size_t count = 0;
        for (Node* child : page->getChildren()) {
            count += child->getName() == name ? 1 : 0;
        }
        return count;
    };
    for (const char* name : {"delayplaystart", "loading"}) {
        SCOPED_TRACE(name);
        page->showVideoloading(name);
        page->showVideoloading(name);
        frame();
        EXPECT_EQ(named(name), 1u);
        page->hideVideoloading(name);
        frame();
        EXPECT_EQ(named(name), 0u);
    }
}

// Under "Oops! Something went wrong. Try again!" a click on the picture
// tries again, and while it connects the page shows the signs it shows
// while it first connects, in place of the failure's text: the busy
// indicator and the player's "Connecting...", which the failure took away.
// The texts at the picture's centre (the player's "Connecting..." while it
// waits for its first picture, "Camera Connect Timeout" once the page gave
// up, the same over the area's own picture when no player is up) stand
// where they stand, and the play sign of the picture under them stands
// above them: with the text hidden its box holds no light pixel, and the
// light disc is right above it, inside the picture.
TEST_F(VideoPlayViewGLTest, TheTextsAtThePicturesCentreStandClearOfThePlaySign) {
    const std::pair<Language::LanguageType, const char*> languages[] = {
        {Language::LANGUAGE_ENGLISH, "en"}, {Language::LANGUAGE_JAPANESE, "ja"}, {Language::LANGUAGE_CHINESE, "zh"}};
    enum class State { Connecting, GaveUp, NoPlayer };
    const std::pair<State, const char*> states[] = {
        {State::Connecting, "connecting"}, {State::GaveUp, "gave-up"}, {State::NoPlayer, "no-player"}};
    const auto grey = [](const Rgba& p) { return (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255.0; };
    const auto lightest = [&](const Rect& box) {
        double most = 0;
        for (float y = box.getMinY(); y < box.getMaxY(); y += 1) {
            for (float x = box.getMinX(); x < box.getMaxX(); x += 1) {
                most = std::max(most, grey(pixel(x, y)));
            }
        }
        return most;
    };
    for (const auto& [language, code] : languages) {
        Language::getInstance()->setLanguageType(language);
        for (const auto& [state, name] : states) {
            SCOPED_TRACE(std::string(code) + " " + name);
            RecordingSession session;
            VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
            ASSERT_NE(page, nullptr);
            Node* text = page->m_connectText;
            if (state == State::NoPlayer) {
                page->updateConnectText(Language::GetShowStringByKey(kTextCameraConnectTimeout));
            } else {
                page->makeVideoPlayer(page->m_videoLayer->getContentSize());
                ASSERT_NE(page->m_videoPlayer, nullptr);
                text = page->m_videoPlayer->getChildByTag(VideoPlayer::kLoadingTextTag);
                if (state == State::GaveUp) {
                    page->giveUpStream();
                    text = page->m_connectText;
                    ASSERT_EQ(page->m_connectText->getString(),
                              Language::GetShowStringByKey(kTextCameraConnectTimeout));
                }
            }
            ASSERT_NE(text, nullptr);
            step(0.1);
            screenshot(std::string("camera-view-sign-") + name + "-" + code + ".png");

            const Rect textBox = screenRect(text);
            const Rect area = screenRect(page->m_videoLayout);
            EXPECT_NEAR((textBox.getMinX() + textBox.getMaxX()) / 2, (area.getMinX() + area.getMaxX()) / 2, 1.0f)
                << "the text at the picture's centre";
            EXPECT_NEAR((textBox.getMinY() + textBox.getMaxY()) / 2, (area.getMinY() + area.getMaxY()) / 2, 1.0f);
            text->setVisible(false);
            director->mainLoop();
            EXPECT_LT(lightest(textBox), 0.3) << "no part of the sign under the text";
            // The band from the text's top to the picture's.
            const Rect above(textBox.getMinX(), textBox.getMaxY(), textBox.size.width,
                             area.getMaxY() - textBox.getMaxY());
            EXPECT_GT(lightest(above), 0.7) << "the sign above the text";
            text->setVisible(true);
            endCameraPages(scene);
            step(1.0);
        }
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

TEST_F(VideoPlayViewGLTest, AClickOnTheFailedStreamsPictureShowsTheBusyIndicatorWhileItConnects) {
    const std::pair<Language::LanguageType, const char*> languages[] = {
        {Language::LANGUAGE_ENGLISH, "en"}, {Language::LANGUAGE_JAPANESE, "ja"}, {Language::LANGUAGE_CHINESE, "zh"}};
    for (const auto& [language, code] : languages) {
        SCOPED_TRACE(code);
        Language::getInstance()->setLanguageType(language);
        RecordingSession session;
        VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
        ASSERT_NE(page, nullptr);
        page->makeVideoPlayer(page->m_videoLayer->getContentSize());
        ASSERT_NE(page->m_videoPlayer, nullptr);
        const std::string connecting = Language::GetShowStringByKey(kTextConnecting);
        ASSERT_TRUE(showsText(page->m_videoPlayer, connecting));
        page->setIsRealTime(true);
        page->updateConnectText(Language::GetShowStringByKey(kTextSomethingWentWrong));
        step(1.0);
        ASSERT_EQ(page->getChildByName("delayplaystart"), nullptr);
        ASSERT_FALSE(showsText(page->m_videoPlayer, connecting));
        LogCapture log;
        tap(pictureCentre(page));
        step(0.5);
        ASSERT_TRUE(log.contains("VideoPlayView: the failed stream's picture was clicked: trying again"));
        EXPECT_NE(page->getChildByName("delayplaystart"), nullptr);
        EXPECT_TRUE(showsText(page->m_videoPlayer, connecting));
        EXPECT_EQ(page->m_connectText->getString(), "");
        screenshot(std::string("camera-view-trying-again-") + code + ".png");
        endCameraPages(scene);
        step(1.0);
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// The relay's stream control requests for camera 501 sent so far: the
// command of each, in order.
std::vector<int> relayCommands(const RecordingSession& session) {
    std::vector<int> commands;
    for (const auto& frame : session.frames(FRAME_CMD_PLAY_REQUEST)) {
        const MYJson::Value request = QelUtils::getJsonFromString(frame.payload);
        if (request["cameraId"].asUInt() == 501) {
            commands.push_back(request["command"].asInt());
        }
    }
    return commands;
}

// The times of the history starts reported so far ("history_start"), in order.
std::vector<int64_t> historyStartTimes(const RecordingSession& session) {
    std::vector<int64_t> times;
    for (const RecordingSession::Frame& f : session.frames()) {
        const MYJson::Value report = QelUtils::getJsonFromString(f.payload);
        if (report.isArray() && report[0u]["camera_activity"].asString() == "history_start") {
            times.push_back(report[0u]["info"]["time"].asInt64());
        }
    }
    return times;
}

size_t countOf(const std::vector<int>& commands, int command) {
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), command));
}

// A live relay view whose link goes silent for ten minutes (the engine
// clock stepped): the start it sent is never answered and no video
// connection signs in the whole time, yet the page never says "Camera
// Connect Timeout": it waits with its busy sign, and once the link signs in
// again the stream is asked for at once.
TEST_F(VideoPlayViewGLTest, ALiveRelayViewWaitsOutTenMinutesWithoutTheLinkAndAsksOnceSignedIn) {
    RecordingSession session;
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    step(0.1);
    ASSERT_EQ(countOf(relayCommands(session), kRelayStreamStart), 1u) << "the start went out";
    // The stream had played before the link went.
    page->m_hasShownLivePicture = true;
    page->m_lastLivePictureMicros = Clock::monotonicMicros();

    LogCapture log;
    session.setLinked(false);
    session.setLoginSuccess(false);
    session.setVideoConnected(false);
    const std::string timedOut = Language::GetShowStringByKey(kTextCameraConnectTimeout);
    for (int minute = 0; minute < 10; ++minute) {
        SCOPED_TRACE(minute);
        idle(60.0);
        frame(); // past a restart's own frame, which takes the sign down for the next to put up
        EXPECT_EQ(page->m_connectText->getString(), "") << "no notice while the link is down";
        EXPECT_NE(page->getChildByName("loading"), nullptr) << "the busy sign stands";
    }
    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find(": giving up") != std::string::npos; }));

    session.clear();
    session.setLinked(true);
    session.setLoginSuccess(true);
    session.setVideoConnected(true);
    step(0.2);
    EXPECT_EQ(countOf(relayCommands(session), kRelayStreamStart), 1u) << "asked for once signed in";
    EXPECT_NE(page->m_connectText->getString(), timedOut);
    endCameraPages(scene);
    step(1.0);
}

// The same silence, the page asking for the stream every 10 s with no
// video connection to send it on. The link's sign-in is accepted just after
// one of those asks, its video connection not signed in yet: the one the
// link started as the answer came could not sign in before the account
// took the answer in, and tries again only at its next read. Once the
// answer is in, the page has the video connection sign in, which it then
// does, and the stream is asked for at once, not at the page's next check.
TEST_F(VideoPlayViewGLTest, ALiveRelayViewHasTheVideoConnectionSignInOnceTheLinksSignInIsAcceptedAfterALongSilence) {
    RecordingSession session;
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    step(0.1);
    page->m_hasShownLivePicture = true;
    page->m_lastLivePictureMicros = Clock::monotonicMicros();
    session.setLinked(false);
    session.setLoginSuccess(false);
    session.setVideoConnected(false);
    idle(600.0);

    // Just past one of the page's checks: the next is 10 s away.
    const char* const check = "VideoPlayView: the video connection not signed in 10 s after the relay start: asking again";
    {
        LogCapture log;
        for (int i = 0; i < 120 && !log.contains(check); ++i) {
            step(0.1);
        }
        ASSERT_TRUE(log.contains(check));
    }
    session.clear();
    session.setLinked(true);
    session.setLoginSuccess(true);
    step(0.1);
    const int opensBefore = session.videoConnectOpens();
    // Asked to sign in from here on, the video connection does.
    session.onVideoConnect([&session](bool opened) {
        if (opened) {
            session.setVideoConnected(true);
        }
    });
    session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
    session.drain();
    step(0.5);
    EXPECT_GT(session.videoConnectOpens(), opensBefore) << "the video connection asked to sign in";
    EXPECT_EQ(countOf(relayCommands(session), kRelayStreamStart), 1u) << "the stream asked for at once";
    session.onVideoConnect(nullptr);
    endCameraPages(scene);
    step(1.0);
}

// Front door live over the relay: the relay's stream plays, then stops in
// the middle of a record (its last run holds a picture's first bytes) as
// the link goes down. Ten seconds after the last packet the player ends as
// a silence: the page asks for the stream again under its busy sign, with
// no notice of a stream that cannot be played; once the link signs in the
// relay's stream comes again and the picture is back.
TEST_F(VideoPlayViewGLTest, ALiveRelayStoppedInTheMiddleOfARecordIsASilenceAndPlaysAgainOnceSignedIn) {
    std::string error;
    const auto clip = fakeserver::LiveClip::make(getenv("HOME"), 1, &error);
    ASSERT_NE(clip, nullptr) << error;
    const std::string cameraKey = "0123456789abcdef";
    AccountData::getInstance()->setCameraKey(cameraKey);
    RecordingSession session;
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    step(0.1);
    ASSERT_EQ(countOf(relayCommands(session), kRelayStreamStart), 1u);
    uint32_t sequence = 0;
    auto deliver = [&](const std::string& payload) {
        session.push(FRAME_CMD_VIDEO_DATA, payload, FRAME_CMD_RES, 1, ++sequence);
        session.drain();
    };
    // Frames at the same engine time until `done`, within 30 s.
    auto framesUntil = [this](const std::function<bool()>& done) {
        return waitUntil(done, std::chrono::seconds(30), [this] { frame(); });
    };
    // The clip's header and every record but the last (the first key
    // frame a key record, the rest in the chain); the picture shows and the
    // player takes every packet.
    auto playClip = [&](fakeserver::RelayPacker& packer) {
        deliver(packer.header(*clip));
        const std::vector<fakeserver::ClipRecord>& records = clip->records();
        bool keyRecordSent = false;
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            const fakeserver::ClipRecord& r = records[i];
            const bool keyRecord = !keyRecordSent && r.flags == fakeserver::LiveClip::kVideoKey;
            keyRecordSent = keyRecordSent || keyRecord;
            for (const std::string& payload : packer.pack(r.flags, r.time, r.payload, keyRecord)) {
                deliver(payload);
            }
        }
    };
    const int64_t firstPlay = Clock::monotonicMicros();
    fakeserver::RelayPacker packer(cameraKey, 501);
    playClip(packer);
    ASSERT_TRUE(framesUntil([&] { return page->m_lastLivePictureMicros >= firstPlay && page->m_hasShownLivePicture; }))
        << "the picture shows";
    ASSERT_TRUE(framesUntil([&] { return page->m_liveFeed.queuedPackets() == 0; })) << "every packet taken";

    // The relay's last runs: the rest of the record before, then the next
    // blocks of a picture of 400 bytes, after the player took the packets.
    std::vector<std::string> last = packer.pack(fakeserver::LiveClip::kVideo, clip->length(), std::string(400, 'p'), false);
    ASSERT_FALSE(last.empty());
    const size_t prefix = 5; // kind and camera id
    ASSERT_GE(last[0].size(), prefix + 64);
    deliver(last[0].substr(0, prefix + 32));
    ASSERT_TRUE(framesUntil([&] { return page->m_liveFeed.queuedPackets() == 0; })) << "every packet taken";
    const size_t waiting = page->m_liveFeed.intakeBuffered();
    deliver(last[0].substr(0, prefix) + last[0].substr(prefix + 32, 32));
    ASSERT_EQ(page->m_liveFeed.intakeBuffered(), waiting + 32) << "the record's start waits for its rest";
    session.setLinked(false);
    session.setLoginSuccess(false);
    session.setVideoConnected(false);

    LogCapture log;
    for (int i = 0; i < 150 && !log.contains("VideoPlayView: the relayed stream stopped coming"); ++i) {
        step(0.1);
    }
    EXPECT_TRUE(log.contains("VideoPlayer: no packet for 10 s"));
    EXPECT_TRUE(log.contains("VideoPlayView: the relayed stream stopped coming: asking again"));
    EXPECT_FALSE(log.contains("the camera's records bring no packet"));
    EXPECT_EQ(page->m_connectText->getString(), "") << "no notice";
    step(1.0);
    EXPECT_NE(page->getChildByName("loading"), nullptr) << "the busy sign stands while it asks again";
    screenshot("camera-view-relay-cut-in-a-record.png");

    session.clear();
    session.setLinked(true);
    session.setLoginSuccess(true);
    session.setVideoConnected(true);
    step(0.5);
    ASSERT_EQ(countOf(relayCommands(session), kRelayStreamStart), 1u) << "asked for once signed in";
    const int64_t secondPlay = Clock::monotonicMicros();
    fakeserver::RelayPacker again(cameraKey, 501);
    playClip(again);
    EXPECT_TRUE(framesUntil([&] { return page->m_lastLivePictureMicros >= secondPlay; })) << "the picture is back";
    step(0.1);
    EXPECT_EQ(page->getChildByName("loading"), nullptr);
    EXPECT_EQ(page->m_connectText->getString(), "");
    endCameraPages(scene);
    step(1.0);
    AccountData::getInstance()->setCameraKey("");
}

// A live view whose picture stopped coming waits under its busy sign and
// lets the window sleep: none of the page's per-frame work (its update, the
// transport's check, the player's look at the hand-off, the timeline) keeps
// the loop at the frame interval, and the sign turns at the ticks that come.
// The picture coming again brings the page's frame-by-frame work back.
TEST_F(VideoPlayViewGLTest, ALiveViewWaitingForItsPictureLetsTheWindowSleepTillThePictureComes) {
    RecordingSession session;
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    showPicture(page);
    page->m_isStillImage = false;
    page->m_videoPlayer->setVideoPlayView(page);
    step(0.1);
    EXPECT_EQ(0.0f, director->secondsUntilNextTick(Application::kLongestIdleWait)) << "playing: frame by frame";
    // The stream had played; then no picture for more than its wait.
    page->m_hasShownLivePicture = true;
    page->m_lastLivePictureMicros = Clock::monotonicMicros();
    step(VideoPlayView::kLivePictureWaitSeconds + 0.5);
    ASSERT_TRUE(page->m_isWaitingForPicture);
    auto* sign = dynamic_cast<LoadingLayer*>(page->getChildByName("loading"));
    ASSERT_NE(sign, nullptr);
    step(0.1);

    EXPECT_FLOAT_EQ(Application::kLongestIdleWait, director->secondsUntilNextTick(Application::kLongestIdleWait))
        << "waiting: the loop sleeps its longest wait";
    const float turnedFrom = sign->getLoadingSprite()->getRotation();
    Clock::advance(static_cast<int64_t>(Application::kLongestIdleWait * 1e6f));
    frame();
    EXPECT_NEAR(54.0f, sign->getLoadingSprite()->getRotation() - turnedFrom, 0.5f) << "turned by the time waited";

    page->livePictureShown();
    EXPECT_EQ(page->getChildByName("loading"), nullptr);
    EXPECT_EQ(0.0f, director->secondsUntilNextTick(Application::kLongestIdleWait)) << "playing again";
}

// A relay that refuses every stream request (a refusal with code 143, or
// bytes that are not JSON): the third refusal in a row puts "Camera Connect
// Timeout" up, and for the next two minutes (the engine clock stepped) the
// page sends the relay nothing and the notice stays. A tap on the picture
// tries again, and so does the link signing in again: each time three
// starts, and the notice again.
TEST_F(VideoPlayViewGLTest, ARelayThatRefusesEveryRequestIsAskedNothingMoreOnceItsNoticeIsUp) {
    const struct {
        const char* name;
        bool json;
    } cases[] = {{"code 143", true}, {"not JSON", false}};
    const std::string timedOut = Language::GetShowStringByKey(kTextCameraConnectTimeout);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSession session;
        session.replyWith([json = c.json](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            if (frame.cmd != FRAME_CMD_PLAY_REQUEST) {
                return std::nullopt;
            }
            if (!json) {
                return std::string("stream refused");
            }
            MYJson::Value refusal = QelUtils::getJsonFromString(frame.payload);
            refusal["status"] = 0;
            refusal["code"] = kRelayNoSuchStream;
            return QelUtils::getFastString(refusal);
        });
        // The page's frames, the relay's answers delivered as the bus does.
        const auto run = [&](double seconds) {
            for (double left = seconds; left > 0; left -= 0.1) {
                step(0.1);
                session.drain();
            }
        };
        VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
        ASSERT_NE(page, nullptr);
        run(2.0);
        ASSERT_EQ(page->m_connectText->getString(), timedOut);
        EXPECT_EQ(countOf(relayCommands(session), kRelayStreamStart), 3u);

        const size_t sent = relayCommands(session).size();
        LogCapture log;
        for (int second = 0; second < 120; second += 10) {
            idle(10.0);
            session.drain();
        }
        EXPECT_EQ(relayCommands(session).size(), sent) << "nothing more to the relay";
        EXPECT_EQ(page->m_connectText->getString(), timedOut) << "the notice stays";
        EXPECT_FALSE(log.contains("VideoPlayView: status cleared"));

        tap(pictureCentre(page));
        run(2.0);
        EXPECT_TRUE(log.contains("VideoPlayView: the unreachable camera's picture was clicked: trying again"));
        EXPECT_EQ(countOf(relayCommands(session), kRelayStreamStart), 6u);
        EXPECT_EQ(page->m_connectText->getString(), timedOut);

        // The link goes and signs in again: the page asks again, and gives up again.
        session.setLoginSuccess(false);
        run(1.0);
        EXPECT_EQ(countOf(relayCommands(session), kRelayStreamStart), 6u);
        session.setLoginSuccess(true);
        run(2.0);
        EXPECT_TRUE(log.contains("VideoPlayView: the link signed in again: asking for the stream again"));
        EXPECT_EQ(countOf(relayCommands(session), kRelayStreamStart), 9u);
        EXPECT_EQ(page->m_connectText->getString(), timedOut);
        endCameraPages(scene);
        step(1.0);
    }
}

// The time-lapse started with the slider at its maximum (past the last
// recording's start) plays the window's last recording.
TEST_F(VideoPlayViewGLTest, TimelapseFromTheSlidersMaximumPlaysTheLastRecording) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    const int64_t windowEnd = kNowSeconds * 1000;
    page->m_curInterval.startTime = windowEnd - 7199000;
    page->m_curInterval.endTime = windowEnd;
    for (int i = 0; i < 3; ++i) {
        VideoRecordData record;
        record.cameraId = 501;
        record.startTime = windowEnd - (3600 - 600 * i) * 1000LL;
        record.endTime = record.startTime + 59000;
        record.host = "http://127.0.0.1:1";
        record.url = "/clip-" + std::to_string(i);
        page->m_curInterval.recordings.push_back(record);
    }
    page->m_playTime = windowEnd;
    page->updateVideoProgress();
    page->m_sliderLayout->setPercent(page->m_sliderLayout->getMaxPercent());
    ASSERT_GT(page->m_sliderLayout->getMaxPercent(), 0);
    page->playVideoSpeed2();
    EXPECT_TRUE(page->m_isSpeedPlay);
    EXPECT_EQ(page->m_curRecordIndex, 2);
    EXPECT_EQ(page->m_sgTime->getCurMillSecond(), page->m_curInterval.recordings[2].startTime);
    page->clearSpeedArchive();
}

// The clip a recording of these tests plays, made under the home and read
// into its packets.
void makeRecordedClip(media::ClipPackets* clip) {
    const std::string source = std::string(getenv("HOME")) + "/history.mp4";
    ASSERT_TRUE(media::makeClip(videoplayalbum::recordedClipSpec(), source));
    ASSERT_TRUE(media::demuxClip(source, clip));
}

// A recording of camera 501 an hour back, put on the slider's two-hour
// window with its clips at host, the play time 20 s into it.
VideoRecordData putRecordingOnTheSlider(VideoPlayView* page, const std::string& host) {
    const int64_t windowEnd = kNowSeconds * 1000;
    page->m_curInterval.startTime = windowEnd - 7199000;
    page->m_curInterval.endTime = windowEnd;
    VideoRecordData record;
    record.cameraId = 501;
    record.startTime = windowEnd - 3600 * 1000LL;
    record.endTime = record.startTime + 59000;
    record.host = host;
    record.url = "/clip.fm";
    page->m_curInterval.recordings.push_back(record);
    page->m_playTime = record.startTime + 20000;
    page->updateVideoProgress();
    return record;
}

// The player made for the recording's stream: it holds the recording's
// picture and waits for its packets.
void holdTheRecordingsPicture(VideoPlayView* page, const media::ClipPackets& clip) {
    page->takeStreamDescription(clip.header, clip.videoExtradata, clip.audioExtradata);
    page->makeVideoPlayer(page->m_videoLayer->getContentSize());
    page->m_videoPlayer->startVideo(false);
    page->m_isVideoStarted = true;
}

// How often the view has shown the message box with message so far.
long timesTold(const LogCapture& log, const std::string& message) {
    const std::vector<std::string> lines = log.lines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("VideoPlayView: message \"" + message) != std::string::npos;
    });
}

// A recording played from the slider whose clips cannot be fetched (their
// store refuses every request) while the link is down: the view says so
// once and stays at the played time over its last picture, without the
// busy sign, however long the player goes on waiting; once the link signs
// in again the recording plays on from that time.
TEST_F(VideoPlayViewGLTest, ARecordingWhoseClipsCannotBeFetchedLeavesNoBusySignAndPlaysOnOnceSignedIn) {
    media::ClipPackets clip;
    ASSERT_NO_FATAL_FAILURE(makeRecordedClip(&clip));
    RecordingSession session;
    VideoPlayView* page = openWithoutItsStreams();
    ASSERT_NE(page, nullptr);
    const VideoRecordData record = putRecordingOnTheSlider(page, "http://127.0.0.1:1"); // refused at once
    auto historyStarts = [&session] { return historyStartTimes(session); };
    const std::string cannotFetch = Language::GetShowStringByKey(kTextRecordingCannotBeFetched);
    LogCapture log;
    page->playVideoRecord();
    ASSERT_EQ(historyStarts(), std::vector<int64_t>{record.startTime + 20000});
    session.setLinked(false);
    session.setLoginSuccess(false);
    session.setVideoConnected(false);
    // The player holds the recording's picture and waits for its packets.
    holdTheRecordingsPicture(page, clip);
    for (int i = 0; i < 600 && !log.contains("VideoPlayView: message \"" + cannotFetch + "\""); ++i) {
        step(0.2);
    }
    ASSERT_TRUE(log.contains("VideoPlayView: message \"" + cannotFetch + "\"")) << "the clips were given up";
    ASSERT_TRUE(page->m_videoPlayer->IsRunning()) << "the player still waits";
    const int64_t stoppedAt = page->m_sgTime->getCurMillSecond();
    hideMessageBox();
    for (int second = 0; second < 20; ++second) {
        step(1.0);
        ASSERT_EQ(page->getChildByName("loading"), nullptr) << "no busy sign " << second + 1 << " s after the box";
    }
    screenshot("camera-view-recording-unfetched.png");
    EXPECT_EQ(page->m_sgTime->getCurMillSecond(), stoppedAt) << "the view stays at the played time";
    EXPECT_EQ(historyStarts().size(), 1u) << "nothing asked while the link is down";

    session.setLinked(true);
    session.setLoginSuccess(true);
    session.setVideoConnected(true);
    step(0.5);
    EXPECT_TRUE(log.contains("VideoPlayView: the link signed in again: the recording plays on from where it stopped"));
    EXPECT_EQ(historyStarts(), (std::vector<int64_t>{record.startTime + 20000, record.startTime + 20000}))
        << "played on from the same time";
    // The store still refuses: the clips are asked for again and given up again.
    const auto told = [&] { return timesTold(log, cannotFetch); };
    for (int i = 0; i < 600 && told() < 2; ++i) {
        step(0.2);
    }
    EXPECT_EQ(told(), 2);
    hideMessageBox();
    page->clearRecordArchive();
    endCameraPages(scene);
    step(1.0);
}

// A recording whose storing hub reports the played file gone: the view says
// so once and stays over its last picture without the busy sign, however
// long the player goes on waiting, until another play starts.
TEST_F(VideoPlayViewGLTest, ARecordingWhoseFileTheHubNoLongerHoldsLeavesNoBusySign) {
    media::ClipPackets clip;
    ASSERT_NO_FATAL_FAILURE(makeRecordedClip(&clip));
    RecordingSession session;
    VideoPlayView* page = openWithoutItsStreams();
    ASSERT_NE(page, nullptr);
    tess::test::LoopbackListener store; // takes the request, answers nothing
    ASSERT_NE(store.port, 0);
    const VideoRecordData record = putRecordingOnTheSlider(page, "http://127.0.0.1:" + std::to_string(store.port));
    const std::string removed = Language::GetShowStringByKey(kTextSDVideoRemoved);
    LogCapture log;
    page->playVideoRecord();
    ASSERT_NE(page->m_netCameraEvents, nullptr);
    ASSERT_TRUE(page->m_netCameraEvents->getStartPlay());
    holdTheRecordingsPicture(page, clip);
    page->m_netCameraEvents->setSDPlayNoFile(true);
    step(0.2);
    ASSERT_TRUE(log.contains("VideoPlayView: message \"" + removed + "\"")) << "the file's loss is told";
    ASSERT_TRUE(page->m_videoPlayer->IsRunning()) << "the player still waits";
    hideMessageBox();
    for (int second = 0; second < 20; ++second) {
        step(1.0);
        ASSERT_EQ(page->getChildByName("loading"), nullptr) << "no busy sign " << second + 1 << " s after the box";
    }
    EXPECT_EQ(timesTold(log, removed), 1) << "told once";
    page->clearRecordArchive();
    EXPECT_FALSE(page->m_isHistoryRemoved) << "another play starts afresh";
    endCameraPages(scene);
    step(1.0);
}

// The day picker opened from the step controls while a recording plays: the
// hour slider (its ball too), the time of day and the done button lie inside
// the picker, in either layout, so none of them sits loose over the timeline.
TEST_F(VideoPlayViewGLTest, TheDayPickersHourSliderAndDoneLieInsideThePicker) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera), true, (kNowSeconds - 3600) * 1000LL);
    ASSERT_NE(page, nullptr);
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        if (landscape) {
            reading(0.95, 0);
            step(1.1);
            ASSERT_TRUE(page->m_isLandscape);
        }
        tapOn(page->m_left1Item.get());
        frame();
        auto* picker = dynamic_cast<CalenderView*>(page->getChildByName("CalenderView"));
        ASSERT_NE(picker, nullptr);
        screenshot(landscape ? "camera-view-day-picker-landscape.png" : "camera-view-day-picker.png");
        const Rect panel = screenRect(picker);
        const auto inside = [&](Node* node, const char* what) {
            const Rect box = screenRect(node);
            EXPECT_GE(box.getMinX() + 0.5f, panel.getMinX()) << what;
            EXPECT_GE(box.getMinY() + 0.5f, panel.getMinY()) << what;
            EXPECT_LE(box.getMaxX(), panel.getMaxX() + 0.5f) << what;
            EXPECT_LE(box.getMaxY(), panel.getMaxY() + 0.5f) << what;
        };
        int controls = 0;
        for (Node* child : picker->getChildren()) {
            if (auto* slider = dynamic_cast<ui::Slider*>(child)) {
                ++controls;
                inside(slider, "hour slider");
                for (Node* part : slider->getChildren()) {
                    inside(part, "hour slider's ball or bar");
                }
            } else if (auto* done = dynamic_cast<ui::Button*>(child)) {
                ++controls;
                EXPECT_EQ(done->getTitleText(), "DONE");
                inside(done, "done button");
            } else if (dynamic_cast<ui::Text*>(child) != nullptr) {
                ++controls;
                inside(child, "time of day");
            }
        }
        EXPECT_EQ(controls, 3) << "slider, time and done";
        picker->removeFromParent();
        frame();
    }
}

// Escape over the day picker closes the picker alone, without a choice, in
// either layout: the camera view stays with what it plays; the next Escape
// is the view's own.
TEST_F(VideoPlayViewGLTest, EscapeOverTheDayPickerClosesThePickerAndTheViewStays) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera), true, (kNowSeconds - 3600) * 1000LL);
    ASSERT_NE(page, nullptr);
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        if (landscape) {
            reading(0.95, 0);
            step(1.1);
            ASSERT_TRUE(page->m_isLandscape);
        }
        const int64_t playing = page->m_playTime;
        tapOn(page->m_left1Item.get());
        frame();
        ASSERT_NE(page->getChildByName("CalenderView"), nullptr);
        page->onKeyPressed(EventKeyboard::KeyCode::KEY_ESCAPE, nullptr);
        frame();
        EXPECT_EQ(page->getChildByName("CalenderView"), nullptr) << "the picker is closed";
        EXPECT_EQ(page->getParent(), scene) << "the camera view stays";
        EXPECT_EQ(page->m_playTime, playing) << "no day was chosen";
        screenshot(landscape ? "camera-view-escape-day-picker-landscape.png" : "camera-view-escape-day-picker.png");
    }
}

// A recording file's description hands the player set-up data of the
// lengths its header gives, whatever stream (or none) came before.
TEST_F(VideoPlayViewGLTest, ARecordingFilesDescriptionGivesTheSetUpDataItsLengths) {
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    struct Case {
        const char* name;
        std::string video;
        std::string audio;
        uint16_t videoLength;
        uint16_t audioLength;
        size_t videoSize;
        size_t audioSize;
    };
    const Case cases[] = {
        {"both", std::string(39, 'v'), "\x14\x08", 39, 2, 39, 2},
        {"the header shorter than the data", std::string(50, 'v'), "\x14\x08", 20, 2, 20, 2},
        {"the header longer: zero filled", std::string(10, 'v'), "\x14\x08", 30, 2, 30, 2},
        {"no sound set-up", std::string(39, 'v'), "", 39, 0, 39, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t_VideoHeader header{};
        header.video_codec_tag = 0x31637661u;
        header.width = 320;
        header.height = 240;
        header.time_base = 1000;
        header.video_extra_size = c.videoLength;
        header.audio_extra_size = c.audioLength;
        page->takeStreamDescription(header, c.video, c.audio);
        EXPECT_EQ(page->getExtradata1Size(), c.videoSize);
        EXPECT_EQ(page->getExtradata2Size(), c.audioSize);
        const size_t copied = std::min<size_t>(c.videoLength, c.video.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(page->getExtradata1()), copied), c.video.substr(0, copied));
    }
    page->clearExtradata();
    EXPECT_EQ(page->getExtradata1Size(), 0u);
    EXPECT_EQ(page->getExtradata2Size(), 0u);
}

// History opened five seconds after a window's start (as an event's row
// opens it), with the clip running then begun twenty seconds before that
// start: the archive lists it in the older window, whose list is asked for
// on the next frame and may come before or after the time's own. Playback
// starts once both are in, in that clip at 25 s (the reported start is the
// opened second), with the slider 5 s into the window; the copy keeps the
// clip in front when the window's marks come in, so the playlist's file
// hand-over finds it.
TEST_F(VideoPlayViewGLTest, HistoryJustAfterAWindowsStartPlaysTheClipRunningThen) {
    constexpr int64_t kEdge = kNowSeconds - 3 * 7200 + 1; // the third window's start
    constexpr int64_t kOpened = kEdge + 5;
    auto item = [](int64_t start, const char* file, int64_t event = 0) {
        MYJson::Value v;
        v["event_time"] = static_cast<long long>(event * 1000);
        v["camera_id"] = 501;
        v["camera_type"] = 1;
        v["start_time"] = static_cast<long long>(start * 1000);
        v["end_time"] = static_cast<long long>((start + 59) * 1000);
        v["expired_time"] = static_cast<long long>((kNowSeconds + 86400) * 1000);
        v["storage_type"] = "S3";
        v["protocol"] = "http";
        v["bucket"] = "127.0.0.1:1"; // refused at once: nothing is fetched
        v["filename"] = file;
        return v;
    };
    for (const bool olderFirst : {false, true}) {
        SCOPED_TRACE(olderFirst ? "the older list first" : "the opened time's list first");
        RecordingSession session;
        VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera), true, kOpened * 1000);
        ASSERT_NE(page, nullptr);
        frame(); // the older window is asked for on the next frame
        auto asked = [&](int64_t start) {
            for (const RecordingSession::Frame& f : session.frames(FRAME_CMD_ARCHIVE)) {
                const MYJson::Value request = QelUtils::getJsonFromString(f.payload);
                if (request["tag"].asString() == "updateRecording" && request["start"].asInt64() == start) {
                    return true;
                }
            }
            return false;
        };
        const int64_t ownStart = kEdge * 1000;
        const int64_t ownEnd = ownStart + 7199000;
        const int64_t olderEnd = ownStart - 1000;
        const int64_t olderStart = olderEnd - 7199000;
        ASSERT_TRUE(asked(ownStart));
        ASSERT_TRUE(asked(olderStart));
        auto answer = [&](int64_t start, int64_t end, const MYJson::Value& items) {
            MYJson::Value reply;
            reply["cameraId"] = 501;
            reply["status"] = 1;
            reply["tag"] = "updateRecording";
            reply["start"] = static_cast<long long>(start);
            reply["end"] = static_cast<long long>(end);
            reply["ScanIndexForward"] = true;
            reply["data"]["Items"] = items;
            session.push(FRAME_CMD_ARCHIVE, QelUtils::getFastString(reply), FRAME_CMD_RES);
            session.drain();
        };
        auto historyStarts = [&session] { return historyStartTimes(session); };
        MYJson::Value older(MYJson::arrayValue);
        older.append(item(kEdge - 200, "older-1.fm"));
        older.append(item(kEdge - 20, "straddling.fm", kEdge - 10));
        MYJson::Value own(MYJson::arrayValue);
        own.append(item(kEdge + 40, "own-1.fm"));
        own.append(item(kEdge + 100, "own-2.fm", kEdge + 110));
        if (olderFirst) {
            answer(olderStart, olderEnd, older);
            EXPECT_TRUE(historyStarts().empty());
            answer(ownStart, ownEnd, own);
        } else {
            answer(ownStart, ownEnd, own);
            EXPECT_TRUE(historyStarts().empty()) << "waits for the older list";
            answer(olderStart, olderEnd, older);
        }
        ASSERT_EQ(historyStarts(), std::vector<int64_t>{kOpened * 1000});
        EXPECT_EQ(page->m_curRecordIndex, 0);
        EXPECT_EQ(page->m_sliderLayout->getPercent(), 5);
        EXPECT_EQ(page->m_sgTime->getCurMillSecond(), kOpened * 1000);
        ASSERT_NE(page->m_netCameraEvents, nullptr);
        EXPECT_EQ(page->m_netCameraEvents->getCurPlayIndex(), 1);
        const NetCameraEventsV3::CameraEvent playing = page->m_netCameraEvents->getArchive();
        EXPECT_EQ(playing.strUrl, "/straddling.fm");
        EXPECT_EQ(playing.offset, 25);

        // The opened window's marks: the copy follows its window and keeps
        // the clip in front.
        MYJson::Value marks;
        marks["status"] = 1;
        marks["tag"] = "CurVideoData";
        marks["from"] = static_cast<long long>(ownStart / 1000);
        marks["to"] = static_cast<long long>(ownEnd / 1000);
        marks["eventList"] = MYJson::Value(MYJson::arrayValue);
        session.push(FRAME_CMD_EVENT_GET_LIST, QelUtils::getFastString(marks), FRAME_CMD_RES);
        session.drain();
        frame();
        EXPECT_EQ(page->m_curInterval.motionState, recording_timeline::kMarksComplete);
        EXPECT_EQ(page->getFileDateByName("/straddling.fm"), 0);
        EXPECT_EQ(page->getFileDateByName("/own-2.fm"), 2);
        EXPECT_EQ(historyStarts().size(), 1u);
        // One mark, at own-2's event: the carried clip's event lies before
        // the slider's zero.
        EXPECT_EQ(page->m_sliderLayout->getTrack()->getChildrenCount(), 1);

        // A tap on the timeline 30 s after the window's start, inside the
        // same clip: play begins 10 s before the tapped second, in it.
        page->playVideoByTime(static_cast<long>(kEdge + 30));
        EXPECT_EQ(historyStarts().back(), (kEdge + 20) * 1000);
        EXPECT_EQ(page->m_netCameraEvents->getArchive().strUrl, "/straddling.fm");
        EXPECT_EQ(page->m_netCameraEvents->getArchive().offset, 40);
        page->clearRecordArchive();
        page->removeFromParent();
    }
}


// The server's side of the camera's recordings and events: answers to the
// archive (82) requests through the fake back end's query and to the event
// (66) requests for camera 501, from the recordings and events given (as
// the back end keeps them), while `answering` holds.
void answerRecordings(RecordingSession& session, const Json::Value& recordings, const Json::Value& events,
                      const std::atomic<bool>& answering) {
    session.replyWith([&recordings, &events, &answering](const RecordingSession::Frame& frame)
                          -> std::optional<std::string> {
        if (!answering) {
            return std::nullopt;
        }
        if (frame.cmd == FRAME_CMD_ARCHIVE) {
            return archiveAnswer(recordings, frame.payload);
        }
        if (frame.cmd != FRAME_CMD_EVENT_GET_LIST) {
            return std::nullopt;
        }
        const MYJson::Value request = QelUtils::getJsonFromString(frame.payload);
        MYJson::Value answer;
        answer["status"] = 1;
        for (const char* echoed : {"cameraId", "tag", "from", "to"}) {
            if (request.isMember(echoed)) {
                answer[echoed] = request[echoed];
            }
        }
        MYJson::Value items(MYJson::arrayValue);
        for (const Json::Value& item : events) {
            const long long at = item["unixTimeStamp"].asInt64();
            if (item["camera_id"].asUInt() == 501 && at >= request["from"].asInt64() && at <= request["to"].asInt64()) {
                items.append(QelUtils::getJsonFromString(Json::FastWriter().write(item)));
            }
        }
        answer["eventList"] = items;
        return QelUtils::getFastString(answer);
    });
}

// A live relay view with its recordings on the timeline whose link goes
// for ten minutes (the engine clock stepped) waits under its busy sign and
// draws, tick after tick, only the sign's box: three minutes in, once the
// newest recordings window has stepped back over the motion minute it has
// not loaded, that cell's refresh finds no motion and switches its
// thumbnail off while the rule at the next cell switches it on again,
// which drew the whole window at every tick. Whole frames are left only
// to the stream's asking again (its busy sign made anew).
TEST_F(VideoPlayViewGLTest, ALiveViewWaitingTenMinutesForItsPictureDrawsItsBusySignsBoxAlone) {
    RecordingSession session;
    const fakeserver::RecentHistory history = fakeserver::recentHistory(kNowSeconds, "127.0.0.1:9");
    std::atomic<bool> answering{true};
    answerRecordings(session, history.recordings, history.events, answering);
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    showPicture(page);
    page->m_isStillImage = false;
    page->m_videoPlayer->setVideoPlayView(page);
    for (int tick = 0; tick < 60; ++tick) {
        step(0.1);
        session.drain(); // the recordings and their marks come in
    }
    const std::list<ScrollCell*> cells = page->m_recordingScrollView->getCells();
    ASSERT_TRUE(std::any_of(cells.begin(), cells.end(), [](ScrollCell* cell) { return cell->getShowMotion(); }))
        << "a motion thumbnail on the timeline";
    page->m_hasShownLivePicture = true;
    page->m_lastLivePictureMicros = Clock::monotonicMicros();
    step(VideoPlayView::kLivePictureWaitSeconds + 0.5);
    ASSERT_TRUE(page->m_isWaitingForPicture);
    answering = false;
    session.setLinked(false);
    session.setLoginSuccess(false);
    session.setVideoConnected(false);
    view->bufferAge = 1; // the back buffer holds the last frame: frames may be drawn in part

    // Ten seconds of ticks as the loop makes them at rest, each drawn.
    const auto watch = [&](const char* when) {
        SCOPED_TRACE(when);
        frame(); // what the idle ticks left to draw
        LogCapture log;
        int whole = 0;
        int partial = 0;
        for (int tick = 0; tick < 100; ++tick) {
            const int swaps = view->swaps;
            const int swapsIn = view->swapsIn;
            Clock::advance(100000);
            frame();
            whole += view->swaps - swaps;
            partial += view->swapsIn - swapsIn;
            if (view->swapsIn != swapsIn) {
                auto* sign = dynamic_cast<LoadingLayer*>(page->getChildByName("loading"));
                ASSERT_NE(sign, nullptr);
                // Whatever way the sign stands, it lies in the circle
                // round its middle through its corners.
                ui::ImageView* turning = sign->getLoadingSprite();
                const Size size = turning->getContentSize();
                const Vec2 middle = turning->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
                const float reach = std::hypot(size.width, size.height) / 2 * turning->getScale();
                const FrameRect box = view->windowPixelsOf(
                    Rect(middle.x - reach, middle.y - reach, 2 * reach, 2 * reach), kDrawnBoxMargin);
                const FrameRect shown = director->getLastFrameRect();
                EXPECT_TRUE(box.contains(shown)) << "at tick " << tick << ": " << shown.x << "," << shown.y << " "
                                                 << shown.width << "x" << shown.height;
            }
        }
        const std::vector<std::string> lines = log.lines();
        const int asked = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("after the relay start: asking again") != std::string::npos;
        }));
        EXPECT_GT(partial, 80) << "the busy sign's turn, in its box";
        EXPECT_LE(whole, 3 * (asked + 1)) << "only the stream's asking again (" << asked << " times) draws whole";
    };
    idle(4 * 60.0);
    watch("four minutes into the wait");
    idle(6 * 60.0 - 10.0);
    watch("ten minutes into the wait");
    EXPECT_TRUE(page->m_isWaitingForPicture);
    endCameraPages(scene);
    step(1.0);
}

// A live view whose newest two-hour window holds 1,500 recordings, one
// every 4.6 s: the server's query gives at most 1,200 a request, and the
// timeline still draws every minute of them up to the present, the newest
// 23 minutes too.
TEST_F(VideoPlayViewGLTest, ATimelineDrawsAllOfAWindowOfFifteenHundredRecordings) {
    RecordingSession session;
    const int64_t nowMs = kNowSeconds * 1000;
    const int64_t firstStart = nowMs - 6950 * 1000;
    const Json::Value recordings =
        evenRecordings(501, firstStart, firstStart + 1500 * 4600, 1500, 4000, nowMs);
    std::atomic<bool> answering{true};
    answerRecordings(session, recordings, Json::Value(Json::arrayValue), answering);
    VideoPlayView* page = open(cameraRecord(1, kPanTiltCamera));
    ASSERT_NE(page, nullptr);
    for (int tick = 0; tick < 30; ++tick) {
        step(0.1);
        session.drain(); // the recordings, page after page, and their marks
    }
    const VideoRecordIntervalData& newest = page->m_videoRecordIntervalList.front();
    EXPECT_EQ(newest.recordings.size(), 1500u);
    step(0.1);

    // Every minute line of the newest 23 minutes (after the 1,200th
    // recording's start, up to the last one's end) is drawn as recorded.
    const int64_t from = recordings[1200]["start_time"].asInt64() / 1000 + 1;
    const int64_t to = recordings[1499]["end_time"].asInt64() / 1000 - 1;
    ScrollCell* sample = ScrollCell::create();
    ASSERT_NE(sample, nullptr);
    int checked = 0;
    for (ScrollCell* cell : page->m_recordingScrollView->getCells()) {
        for (int line = 0; line < 10; ++line) {
            const int64_t t = cell->getTime() + ScrollCell::kCellSeconds / 2 - 60 * line;
            if (t < from || t > to) {
                continue;
            }
            sample->updateType(line + 1, RECORDING_TYPE_RECORD);
            UITemplateLayout* drawn = cell->getLine(line + 1);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->getContentSize().width, sample->getLine(line + 1)->getContentSize().width)
                << "the line of " << t - kNowSeconds << " s";
            EXPECT_EQ(drawn->getBackGroundColor(), sample->getLine(line + 1)->getBackGroundColor());
            ++checked;
        }
    }
    EXPECT_GE(checked, 20) << "the timeline's cells hold the newest 23 minutes";
    answering = false;
    page->removeFromParent();
}

} // namespace
} // namespace tess::test
