// A Z-Wave device's event history drawn by the Director in the shared GL
// window (no window input; the clock at 2026-01-01 00:00 UTC, the local
// zone UTC): the day bar steps back across the year's end and forward to
// today only, each request names the device, paging names the last event
// of the day shown by its whole id, each request has its own loading
// time-out, every event gets its picture, and a row with a recording opens
// the camera view a second before the event.
#include "app/account/AccountData.h"
#include "app/shell/ShellRegistry.h"
#include "app/zwave/panels/ZWaveDeviceEventListScene.h"
#include "app/zwave/panels/ZWaveDeviceModel.h"
#include "app/widgets/PopListView.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedRegistration.h"

#include <memory>
#include <string>
#include <vector>

namespace tess::test {
// Named, not anonymous: the test files of a program are built together.
namespace device_history_gl_test {

constexpr uint32_t kDevice = 7008;
constexpr uint32_t kCamera = 2001;
constexpr int64_t kNewYear = 1767225600; // 2026-01-01 00:00 UTC

struct Event {
    int64_t id;
    const char* type;
    const char* name;
    int64_t time;
    const char* extra;
};

std::string dayReply(const std::string& date, const std::vector<Event>& events) {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["date"] = date;
    reply["eventList"] = MYJson::Value(MYJson::arrayValue);
    for (const Event& e : events) {
        MYJson::Value event(MYJson::objectValue);
        event["id"] = static_cast<MYJson::Int64>(e.id);
        event["object_id"] = kCamera;
        event["type"] = e.type;
        event["name"] = e.name;
        event["unixTimeStamp"] = static_cast<MYJson::Int64>(e.time);
        event["extra"] = e.extra;
        event["zwave_device_id"] = kDevice;
        reply["eventList"].append(event);
    }
    return QelUtils::getFastString(reply);
}

class ZWaveDeviceHistoryGLTest : public DesignWindowGLTest {
protected:
    ZWaveDeviceHistoryGLTest() : DesignWindowGLTest(kNewYear + 9 * 3600, true) {}
    void SetUp() override {
        DesignWindowGLTest::SetUp();
        MYJson::Value cameras(MYJson::arrayValue);
        MYJson::Value camera(MYJson::objectValue);
        camera["id"] = kCamera;
        camera["name"] = "Hall camera";
        camera["addr_id"] = 5011;
        cameras.append(camera);
        AccountData::getInstance()->setCameraList(cameras);
        history = ZWaveDeviceEventListScene::createLayout(Size(kDesignWidth, kDesignHeight), kDevice);
        ASSERT_NE(history, nullptr);
        scene->addChild(history);
        frame();
    }
    void TearDown() override {
        if (scene != nullptr) {
            scene->removeAllChildren();
        }
        DesignWindowGLTest::TearDown();
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
    }
    std::vector<RecordingSession::Frame> asked() const { return session.frames(FRAME_CMD_EVENT_GET_LIST); }
    void deliver(const std::string& payload) {
        session.push(FRAME_CMD_EVENT_GET_LIST, payload, FRAME_CMD_RES, 0, 1);
        session.drain();
    }
    ScopedRegistration<shell::ShellRegistry> savedShell{shell::registry()};
    RecordingSession session;
    ZWaveDeviceEventListScene* history = nullptr;
};

TEST_F(ZWaveDeviceHistoryGLTest, TheDayBarStepsBackAcrossTheYearAndForwardToTodayOnly) {
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].payload, ZWaveDeviceEventListScene::dayRequest("2026-01-01", kDevice, 0));
    EXPECT_EQ(asked()[0].payload,
              zwavetest::pythonCompact("{'date':'2026-01-01','zwaveDeviceId':7008,'dir':False,'limit':60}"));
    EXPECT_EQ(asked()[0].destination, netlink::kServerAddress);
    EXPECT_EQ(asked()[0].crypto, kCryptoAES);
    EXPECT_EQ(history->getDayText()->getString(), "January  01");
    EXPECT_FALSE(history->getNextDayButton()->isVisible());

    // The expected dates come from python3's calendar.
    const std::string back = tess::test::runPython(
        "import datetime\nd = datetime.date(2026, 1, 1)\nfor i in range(1, 4):\n"
        "    x = d - datetime.timedelta(days=i)\n    print(x.isoformat(), x.strftime('%B  %d'))")
        .output;
    std::string expected;
    // The busy overlay takes the touches until the day's answer is in.
    auto answered = [&] { deliver(dayReply(asked().back().payload.substr(9, 10), {})); };
    for (int i = 0; i < 3; ++i) {
        answered();
        tapOn(history->getLastDayButton());
        expected += asked().back().payload.substr(9, 10) + " " + history->getDayText()->getString() + "\n";
        EXPECT_TRUE(history->getNextDayButton()->isVisible());
    }
    EXPECT_EQ(expected, back);
    EXPECT_EQ(asked().back().payload, ZWaveDeviceEventListScene::dayRequest("2025-12-29", kDevice, 0));

    for (int i = 0; i < 3; ++i) {
        answered();
        tapOn(history->getNextDayButton());
    }
    EXPECT_EQ(history->getDayText()->getString(), "January  01");
    EXPECT_FALSE(history->getNextDayButton()->isVisible());
    const size_t sent = asked().size();
    history->nextDayEvents(nullptr);
    EXPECT_EQ(asked().size(), sent) << "never past today";
}

TEST_F(ZWaveDeviceHistoryGLTest, EveryEventGetsItsRowAndPagingNamesTheLastOneWhole) {
    deliver(dayReply("2025-12-31", {{1, "zwave", "Hallway motion detected", kNewYear - 60, ""}}));
    EXPECT_TRUE(history->getListView()->getItems().empty()) << "another day's reply";
    EXPECT_TRUE(history->getIsLoading());

    deliver(dayReply("2026-01-01", {{11, "arm", "System armed", kNewYear + 60, ""},
                                    {12, "zwave", "Hallway motion detected", kNewYear + 13 * 3600 + 5 * 60,
                                     "{\"files\":[{\"name\":\"a.mp4\"}]}"},
                                    {5000000001LL, "zwave", "  Hallway motion restore  ", kNewYear + 7200, ""}}));
    EXPECT_FALSE(history->getIsLoading());
    ASSERT_EQ(history->getListView()->getItems().size(), 3u);
    EXPECT_EQ(history->getEventDataList()[0].icon, "events-arm-icon.png") << "never the row before's";
    EXPECT_EQ(history->getEventDataList()[1].icon, "events-zwave-motion-icon.png");
    EXPECT_TRUE(history->getEventDataList()[1].hasRecording);
    EXPECT_EQ(history->getEventDataList()[2].icon, "events-zwave-stop-icon.png");
    EXPECT_EQ(history->getEventDataList()[2].eventId, 5000000001LL);
    ui::Widget* second = history->getListView()->getItems().at(1);
    EXPECT_TRUE(nodeShows(second, "Hallway motion detected"));
    EXPECT_TRUE(nodeShows(second, "01:05 PM, January 01"));
    EXPECT_TRUE(nodeShows(history->getListView()->getItems().at(2), "Hallway motion restore"));

    history->selectedItemEventScrollView(nullptr, ui::ScrollView::EventType::REACHED_BOTTOM);
    EXPECT_EQ(asked().back().payload, ZWaveDeviceEventListScene::dayRequest("2026-01-01", kDevice, 5000000001LL));
    const size_t sent = asked().size();
    history->selectedItemEventScrollView(nullptr, ui::ScrollView::EventType::REACHED_BOTTOM);
    EXPECT_EQ(asked().size(), sent) << "nothing while a request is out";

    // A day with nothing loaded pages from its own start.
    deliver(dayReply("2026-01-01", {}));
    tapOn(history->getLastDayButton());
    deliver(dayReply("2025-12-31", {}));
    EXPECT_TRUE(history->getListView()->getItems().empty());
    history->selectedItemEventScrollView(nullptr, ui::ScrollView::EventType::REACHED_BOTTOM);
    EXPECT_EQ(asked().back().payload, ZWaveDeviceEventListScene::dayRequest("2025-12-31", kDevice, 0));
}

TEST_F(ZWaveDeviceHistoryGLTest, EachRequestHasItsOwnLoadingTimeOut) {
    ASSERT_TRUE(history->getIsLoading());
    idle(10);
    history->lastDayEvents(nullptr); // a second request, 10 s after the first
    idle(13);
    EXPECT_TRUE(history->getIsLoading()) << "23 s after the first request, 13 s after the second";
    idle(10);
    EXPECT_FALSE(history->getIsLoading());
}

// A day's list gone with the connection, or refused by a link that is
// down: the "Cannot connect" box; once signed in again while the screen is
// shown the same request goes out again, byte for byte to the same
// address, under the overlay with its own 22 s, and its rows come; asked
// once. A day no longer shown is not asked again.
TEST_F(ZWaveDeviceHistoryGLTest, ADayListGoneWithTheConnectionIsAskedAgainOnceSignedIn) {
    const auto signIn = [this] {
        session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        session.drain();
        frame();
    };
    const auto boxes = [this] { return scene->getChildByName("PopListView") != nullptr; };
    // The day before the one shown asked, and its answer lost as the case says.
    const auto askAndLose = [&](bool linkDown) {
        lostanswer::enterNewConnection(session);
        session.setLinked(!linkDown);
        history->lastDayEvents(nullptr);
        frame();
        if (!linkDown) {
            session.bus().leaveConnection(lostanswer::connectionInUse());
            lostanswer::enterNewConnection(session);
            session.drain();
            frame();
        }
        session.setLinked(true);
        EXPECT_TRUE(boxes()) << "Cannot connect";
        hideMessageBox();
        frame();
    };
    deliver(dayReply("2026-01-01", {}));
    for (const bool linkDown : {false, true}) {
        SCOPED_TRACE(linkDown ? "the link down" : "gone with the connection");
        session.clear();
        askAndLose(linkDown);
        const std::string day = history->getDayText()->getString();
        const std::string date = linkDown ? "2025-12-30" : "2025-12-31";
        ASSERT_EQ(asked().size(), linkDown ? 0u : 1u);
        idle(30);
        EXPECT_FALSE(history->getIsLoading());

        signIn();
        ASSERT_EQ(asked().size(), linkDown ? 1u : 2u) << "asked again";
        const RecordingSession::Frame again = asked().back();
        EXPECT_EQ(again.road, RecordingSession::Road::Sent);
        EXPECT_EQ(again.type, FRAME_CMD_REQ);
        EXPECT_EQ(again.payload, ZWaveDeviceEventListScene::dayRequest(date, kDevice, 0));
        EXPECT_EQ(again.crypto, kCryptoAES);
        EXPECT_EQ(again.destination, netlink::kServerAddress);
        EXPECT_TRUE(history->getIsLoading());
        EXPECT_NE(scene->getChildByName("loading"), nullptr) << "under its overlay";
        deliver(dayReply(date, {{21, "zwave", "Hallway motion detected", kNewYear - 86400 + 60, ""}}));
        frame();
        EXPECT_FALSE(history->getIsLoading());
        EXPECT_EQ(history->getListView()->getItems().size(), 1u);
        EXPECT_EQ(history->getDayText()->getString(), day);
        signIn();
        EXPECT_EQ(asked().size(), linkDown ? 1u : 2u) << "once";
    }

    // Stepped forward a day meanwhile: the day shown is asked, the one left
    // is not asked again under it.
    session.clear();
    askAndLose(false);
    history->nextDayEvents(nullptr);
    ASSERT_EQ(asked().size(), 2u);
    deliver(dayReply("2025-12-30", {}));
    EXPECT_FALSE(history->getIsLoading());
    signIn();
    EXPECT_EQ(asked().size(), 2u);
    EXPECT_FALSE(history->getIsLoading());
}

TEST_F(ZWaveDeviceHistoryGLTest, ARowWithARecordingOpensTheCameraViewASecondBeforeIt) {
    struct Opened {
        uint32_t camera = 0;
        bool history = false;
        long long start = 0;
        bool ring = true;
        int times = 0;
    } opened;
    shell::registry().videoPlayView = [&opened](const Size&, const strTag_Camera_Info& camera, bool history,
                                                long long start, bool ring) -> Node* {
        opened = {camera.id, history, start, ring, opened.times + 1};
        return nullptr;
    };
    deliver(dayReply("2026-01-01", {{12, "motion", "Motion", kNewYear + 3600, "{\"files\":[1]}"},
                                    {13, "zwave", "Expired", 0, "MobileCameraRecording"}}));
    ASSERT_EQ(history->getListView()->getItems().size(), 2u);
    history->videoplayCallback(history->getListView()->getItems().at(0));
    EXPECT_EQ(opened.times, 1);
    EXPECT_EQ(opened.camera, kCamera);
    EXPECT_TRUE(opened.history);
    EXPECT_EQ(opened.start, (kNewYear + 3600) * 1000 - 1000);
    EXPECT_FALSE(opened.ring);

    // An expired recording offers more storage; with no storage page yet OK does nothing.
    history->videoplayCallback(history->getListView()->getItems().at(1));
    EXPECT_NE(scene->getChildByName("PopListView"), nullptr);
    EXPECT_EQ(opened.times, 1);
}

} // namespace device_history_gl_test
} // namespace tess::test
