// Leaving the camera view, or its live mode, while the user talks, in the
// design window with a stepped clock: the talk ends (its microphone is stopped and its
// controller gone, so no packet comes after the page), and the recording
// timeline leaves the page with it. A view that has left ends without
// stopping the recorded play of the view that came after it.
#include "app/account/AccountData.h"
#include "app/cameraview/VideoPlayView.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/LinuxNetMgr.h"
#include "app/recordings/NetCameraEventsV3.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/widgets/SelectItem.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/RecordingSession.h"

#include <optional>

namespace tess::test {
namespace {

constexpr int64_t kNowSeconds = 1700000000;

// A live camera of type 1 that can talk.
strTag_Camera_Info frontDoor() {
    strTag_Camera_Info camera;
    camera.id = 501;
    camera.type = 1;
    camera.name = "Front door";
    camera.addrId = 2001;
    camera.isLive = true;
    camera.parameters = R"({"cameraVideoSizes":[1],"serial_number":"E23-0501","is_live":1,"has_audio":1})";
    return camera;
}

class VideoPlayViewExitGLTest : public DesignWindowGLTest {
protected:
    VideoPlayViewExitGLTest() : DesignWindowGLTest(kNowSeconds, true) {}
    void SetUp() override {
        DesignWindowGLTest::SetUp();
        Current_Firmware = MYJson::Value();
        SRCADDRID = 1001;
    }
    void TearDown() override {
        LinuxNetMgr::getInstance()->stopThreads();
        SRCADDRID = 0;
        DesignWindowGLTest::TearDown();
    }
};

TEST_F(VideoPlayViewExitGLTest, LeavingWhileTalkingStopsTheMicrophoneAndRemovesTheTimeline) {
    const strTag_Camera_Info camera = frontDoor();
    VideoPlayView* page = VideoPlayView::createLayout(WINSIZE, camera, false, 0, false);
    ASSERT_NE(page, nullptr);
    page->retain(); // kept past its delayed release, to read what leaving left
    scene->addChild(page);
    frame();

    // Leaving live mode (to recorded play) ends a talk.
    tapOn(page->m_microphoneLayout.get());
    ASSERT_TRUE(page->m_isTalking);
    ASSERT_NE(page->m_audioController, nullptr);
    page->setIsRealTime(false);
    EXPECT_FALSE(page->m_isTalking);
    EXPECT_EQ(page->m_audioController, nullptr);
    page->setIsRealTime(true);

    tapOn(page->m_microphoneLayout.get());
    ASSERT_TRUE(page->m_isTalking);
    ASSERT_NE(page->m_audioController, nullptr);
    step(0.5); // the microphone runs
    RecordingScrollView* timeline = page->m_recordingScrollView;
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(timeline->getParent(), nullptr);
    timeline->retain();

    page->removeFromParent();
    EXPECT_FALSE(page->m_isTalking);
    EXPECT_EQ(page->m_audioController, nullptr) << "the microphone stopped with the page";
    EXPECT_EQ(page->m_recordingScrollView, nullptr);
    EXPECT_EQ(timeline->getParent(), nullptr) << "the timeline left with the page";
    EXPECT_FALSE(page->m_isRunning);
    timeline->release();

    // The delayed release runs; no packet of the old microphone reaches
    // the page meanwhile (it would be a use after the controller's end).
    step(0.5);
    AccountData::getInstance()->update(3.5f);
    page->release();
}

// The recorded-video playlist is shared by the camera views. A view that
// was left (for the camera's event list, say) ends only after its delayed
// release; when the user has opened an event's recording in a new view by
// then, the old view's end leaves that play running.
TEST_F(VideoPlayViewExitGLTest, AViewThatLeftEndsWithoutStoppingTheNextViewsPlay) {
    const strTag_Camera_Info camera = frontDoor();
    VideoPlayView* left = VideoPlayView::createLayout(WINSIZE, camera, false, 0, false);
    ASSERT_NE(left, nullptr);
    scene->addChild(left);
    frame();
    left->removeFromParent(); // released by itself, kReleaseDelay later

    VideoPlayView* next = VideoPlayView::createLayout(WINSIZE, camera, true, 0, false);
    ASSERT_NE(next, nullptr);
    scene->addChild(next);
    frame();
    NetCameraEventsV3* playlist = NetCameraEventsV3::getInstance();
    playlist->restart(SRCADDRID, 1, 0, 0, false); // the next view's recorded play
    ASSERT_TRUE(playlist->IsRunning());

    AccountData::getInstance()->update(3.5f); // the left view ends
    EXPECT_TRUE(playlist->IsRunning()) << "the next view's play goes on";

    // Left and entered again, a view still drives the playlist.
    next->retain();
    next->removeFromParent();
    EXPECT_FALSE(playlist->IsRunning()) << "leaving ends the view's own play";
    AccountData::getInstance()->update(3.5f);
    scene->addChild(next);
    frame();
    playlist->restart(SRCADDRID, 1, 0, 0, false);
    next->clearRecordArchive();
    EXPECT_FALSE(playlist->IsRunning());
    scene->removeAllChildren();
    AccountData::getInstance()->update(3.5f);
    next->release();
}

// The camera switch of a camera that is offline (it carries this
// computer's own address id) or that refuses the change shows the camera as
// it was, beside the message.
TEST_F(VideoPlayViewExitGLTest, SwitchThatChangedNothingShowsTheCameraAsItWas) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the camera refused" : "offline");
        strTag_Camera_Info camera;
        camera.id = 504;
        camera.type = 1;
        camera.name = "Attic";
        camera.addrId = refused ? 2004 : 1001;
        camera.isLive = true;
        camera.parameters = R"({"cameraVideoSizes":[1],"serial_number":"TV1-0504","is_live":1})";
        // The link takes the switch's edit, on a bus of its own: the offline
        // case's sends started the process's link, whose failed connects put
        // notices on the process's bus that end the asks of a connection.
        qel::EventCustonListenerManager bus{nullptr};
        std::optional<RecordingSession> server;
        if (refused) {
            server.emplace(&bus);
        }
        VideoPlayView* page = VideoPlayView::createLayout(WINSIZE, camera, false, 0, false);
        ASSERT_NE(page, nullptr);
        scene->addChild(page);
        frame();
        ASSERT_NE(page->m_videoOnOffItem.get(), nullptr);
        ASSERT_TRUE(page->m_videoOnOffItem->getSelStatus());
        page->videoOnOffButtonCallback(page->m_videoOnOffItem.get());
        if (refused) {
            ASSERT_EQ(server->count(FRAME_CMD_CAMERA_EDIT), 1u);
            EXPECT_EQ(server->frames(FRAME_CMD_CAMERA_EDIT)[0].destination, 2004u);
            EXPECT_FALSE(page->m_videoOnOffItem->getSelStatus()) << "the click turned it off";
            EXPECT_NE(scene->getChildByName("loading"), nullptr) << "the switch waits for the camera";
            server->push(FRAME_CMD_CAMERA_EDIT, R"({"status":0})", FRAME_CMD_RES, 2004);
            server->drain();
            EXPECT_EQ(scene->getChildByName("loading"), nullptr) << "the answer takes the overlay down";
        }
        frame();
        EXPECT_TRUE(page->m_videoOnOffItem->getSelStatus());
        EXPECT_TRUE(page->m_cameraInfo.isLive);
        EXPECT_NE(scene->getChildByName("PopListView"), nullptr) << "the offline message shows";
        scene->removeAllChildren();
        AccountData::getInstance()->update(3.5f);
    }
}

} // namespace
} // namespace tess::test
