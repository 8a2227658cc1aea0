// The camera's event list and its cloud recording list on a real window,
// fed replies as the server-frame bus hands them over: the rows with their
// storage time, expired rows offering storage, the camera view opened one
// second before a row's moment, paging, day changes that leave nothing of
// the previous day, one busy overlay at a time, the replies each screen
// takes and those it leaves.
#include "app/account/AccountData.h"
#include "app/net/FrameCommands.h"
#include "app/recordings/EventListScene.h"
#include "app/recordings/RecordingListView.h"
#include "app/recordings/VideoEventListScene.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// 2026-12-14 10:07:30 UTC; the tests run in UTC.
constexpr int64_t kNow = 1797242850;
// kNow lies 36450 s after it, and the screens' day runs from here to 86400 s later.
constexpr int64_t kMidnight = 1797206400; // 2026-12-14 00:00 UTC
constexpr uint32_t kCamera = 501;

// One call for the camera view, as the hook in SetUp received it. The start defaults to -1 because
// 0 is a real value: it goes with the live view.
struct Opened {
    uint32_t cameraId = 0;
    bool history = false;
    long long start = -1;
};

std::string json(const Json::Value& value) {
    return Json::FastWriter().write(value);
}

// Puts a day list screen into a test window whose clock starts at kNow. Queries end up in session,
// where a test can count and read them, replies come in through deliver, and calls for the camera
// view are collected in opened.
class DayListScreensTest : public WindowInputTest {
protected:
    // The second number is the length of a normal frame in microseconds, about a sixtieth of a
    // second.
    DayListScreensTest() : WindowInputTest(kNow, 16667) {}

    // UTC is set before a screen exists, because screens work out the day they show from local
    // time. With another zone the midnights and clock texts expected below would shift.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        WindowInputTest::SetUp();
        // Returning no node keeps the list screen in place, so a test can go on tapping it after a
        // view was asked for. The lambda holds this and would dangle if it stayed in the shared
        // registry after the test.
        shell::registry().videoPlayView = [this](const Size&, const strTag_Camera_Info& camera, bool history,
                                                 long long start, bool) -> Node* {
            opened.push_back({camera.id, history, start});
            return nullptr;
        };
        // The screens look a tapped row's camera up in the account, so without this entry a tap
        // would end in a message box and not in the camera view.
        MYJson::Value cameras(MYJson::arrayValue);
        cameras[0]["id"] = kCamera;
        cameras[0]["name"] = "Front door";
        cameras[0]["type"] = 1;
        AccountData::getInstance()->setCameraList(cameras);
    }
    // AccountData is one shared instance, so the camera is taken out again before the next test.
    void TearDown() override {
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        WindowInputTest::TearDown();
        unsetenv("TZ");
        tzset();
    }

    // A frame from the server, delivered by the bus's drain.
    void deliver(uint8_t cmd, uint8_t type, const Json::Value& payload) {
        session.push(cmd, json(payload), type, 0, 1);
        // Draining at once means the screen has handled the reply when deliver returns, without a
        // frame in between. Work the screen spreads over later frames still needs frame().
        session.drain();
    }

    // The date has to be the day on screen for the reply to be taken. The list starts as an empty
    // array, so a day without events is still answered with an array.
    Json::Value eventReply(const std::string& date) {
        Json::Value reply;
        reply["status"] = 1;
        reply["date"] = date;
        reply["eventList"] = Json::Value(Json::arrayValue);
        return reply;
    }
    // Unlike the expiry, the event's time is in seconds. The extra value is text that itself holds
    // JSON, not a nested object.
    static Json::Value event(int id, int64_t time, const std::string& type, const std::string& name,
                             const std::string& extra) {
        Json::Value value;
        value["id"] = id;
        value["object_id"] = kCamera;
        value["unixTimeStamp"] = static_cast<Json::Int64>(time);
        value["type"] = type;
        value["name"] = name;
        value["extra"] = extra;
        return value;
    }
    // An expiry of 0 makes a recording whose storage time has run out.
    static std::string files(int64_t expiryMs) {
        return "{\"files\":[{\"expired_time\":" + std::to_string(expiryMs) + "}]}";
    }

    // The tag and the start have to match the asking screen and its day. With ScanIndexForward
    // false the items are listed newest first.
    Json::Value archiveReply(int64_t startMs) {
        Json::Value reply;
        reply["status"] = 1;
        reply["tag"] = "RecordingListView";
        reply["start"] = static_cast<Json::Int64>(startMs);
        reply["ScanIndexForward"] = false;
        reply["data"]["Items"] = Json::Value(Json::arrayValue);
        return reply;
    }
    // All times are in milliseconds. An expiry of -1 gives a recording without a storage time.
    static Json::Value item(int64_t startMs, int64_t lengthMs, int64_t expiryMs) {
        Json::Value value;
        value["camera_id"] = kCamera;
        value["start_time"] = static_cast<Json::Int64>(startMs);
        value["end_time"] = static_cast<Json::Int64>(startMs + lengthMs);
        value["filename"] = "clip-" + std::to_string(startMs);
        value["camera_type"] = 1;
        value["expired_time"] = static_cast<Json::Int64>(expiryMs);
        return value;
    }

    // Returns only the rows the list has built at the moment, which for a long list are fewer than
    // it holds. getItemIndex and the inner container's height tell how many are listed.
    std::vector<ui::Widget*> rows(DayListFrame* screen) {
        std::vector<ui::Widget*> found;
        for (ui::Widget* row : screen->getListView()->getItems()) {
            found.push_back(row);
        }
        return found;
    }
    // The texts of a row, in child order.
    static std::vector<std::string> textsOf(Node* row) {
        std::vector<std::string> texts;
        for (Node* child : row->getChildren()) {
            // A row also has children without text, which are skipped.
            if (auto* text = dynamic_cast<ui::Text*>(child)) {
                texts.push_back(text->getString());
            }
        }
        return texts;
    }
    // Frame time passed in long frames (each under the Director's longest
    // counted frame), for the waits of many seconds.
    void idle(double seconds) {
        constexpr int64_t kLongFrame = 190000;
        // The last frame is not shortened, so the time passed is rounded up to whole long frames:
        // 1.5 s takes 8 frames, or 1.52 s. The 0.5 keeps the conversion from losing a microsecond.
        for (int64_t left = static_cast<int64_t>(seconds * 1e6 + 0.5); left > 0; left -= kLongFrame) {
            frame(kLongFrame);
        }
    }
    // More than one would mean that a new query laid its overlay over an older one.
    size_t overlays() { return childrenNamed("loading").size(); }
    size_t boxes() { return childrenNamed("PopListView").size(); }

    // Constructed with the fixture, before SetUp replaces the hook, so it is given the registry as
    // it was.
    ScopedRegistration<shell::ShellRegistry> savedShell{shell::registry()};
    RecordingSession session;
    std::vector<Opened> opened;
};

// Follows one day of the camera's list from the query to the taps on its rows. The rows stand for
// the three cases a tap can meet: a recording still stored, one run out, and an event without any.
TEST_F(DayListScreensTest, CameraEventsShowTheirStorageTimeAndOpenTheCameraView) {
    VideoEventListScene* screen = VideoEventListScene::createLayout(WINSIZE, kCamera, 1);
    ASSERT_NE(screen, nullptr);
    scene->addChild(screen);
    frame();
    // The first frame has sent the query, and the screen stays in this state until the right reply
    // comes.
    EXPECT_TRUE(screen->getIsLoading());
    EXPECT_EQ(overlays(), 1u);
    EXPECT_EQ(screen->getDayText()->getString(), "December  14");
    // The page opens on today, and there is no later day to go to.
    EXPECT_FALSE(screen->getNextDayButton()->isVisible());

    // A reply for another day is not this screen's.
    Json::Value other = eventReply("2026-12-13");
    other["eventList"].append(event(1, kNow - 86400, "motion", "x", files((kNow + 600) * 1000)));
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, other);
    EXPECT_TRUE(screen->getIsLoading());
    EXPECT_EQ(overlays(), 1u);

    Json::Value reply = eventReply("2026-12-14");
    const int64_t eventTime = kMidnight + 13 * 3600 + 5 * 60; // 01:05 PM
    // 7500 s from now are 2 hours and 5 minutes, the storage time expected in the row's second
    // text.
    reply["eventList"].append(event(10, eventTime, "motion", "Front door motion", files((kNow + 7500) * 1000)));
    reply["eventList"].append(event(11, eventTime - 60, "sound", "Loud", files(0)));
    reply["eventList"].append(event(12, eventTime - 120, "arm", "arm away by Ann", ""));
    // With the three above these make 25 events, five more than the 20 rows added as the reply
    // comes, so the later batch is put to use too.
    for (int i = 0; i < 22; ++i) {
        reply["eventList"].append(event(20 + i, eventTime - 3600 - i, "motion", "m", files((kNow + 60) * 1000)));
    }
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, reply);
    EXPECT_FALSE(screen->getIsLoading());
    EXPECT_EQ(overlays(), 0u);
    EXPECT_EQ(screen->getItemIndex(), 20) << "20 rows at once";
    frame();
    frame();
    EXPECT_EQ(screen->getItemIndex(), 25) << "the rest on the next frame";
    // The list is as long as its 25 rows; those on view are built.
    EXPECT_FLOAT_EQ(screen->getListView()->getInnerContainerSize().height, 25 * 130.0f);
    // Rows 0 to 2 are indexed below.
    ASSERT_GE(rows(screen).size(), 3u);

    const std::vector<ui::Widget*> shown = rows(screen);
    EXPECT_EQ(textsOf(shown[0]), (std::vector<std::string>{"Front door motion", "01:05 PM, Dec 14 TTL:02 hrs 05 mins"}));
    // The name carries the event's moment in seconds. It is 0 for a row with no recording to play,
    // whether it has run out or was not there to begin with.
    EXPECT_EQ(shown[0]->getName(), std::to_string(eventTime));
    EXPECT_TRUE(shown[0]->isTouchEnabled());
    EXPECT_EQ(textsOf(shown[1])[1], "01:04 PM, Dec 14") << "run out: nothing appended";
    EXPECT_EQ(shown[1]->getName(), "0");
    EXPECT_EQ(shown[2]->getName(), "0");
    EXPECT_FALSE(shown[2]->isTouchEnabled()) << "a security event takes no taps";
    screenshot("camera-events");

    // A row with a recording opens the camera view one second before it.
    clickOn(shown[0]);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].cameraId, kCamera);
    EXPECT_TRUE(opened[0].history);
    // The event is in seconds and the view's start in milliseconds, so one second earlier is 1000
    // off the product.
    EXPECT_EQ(opened[0].start, eventTime * 1000 - 1000);
    // An expired one offers more storage time; Cancel leaves the page.
    clickOn(shown[1]);
    EXPECT_EQ(boxes(), 1u);
    // Still the one view from the first row: the expired row leads to the offer only.
    EXPECT_EQ(opened.size(), 1u);
    screenshot("camera-events-storage-offer");
    hideMessageBox();
    frame();

    // Back: the camera's live view.
    screen->backCallback(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(opened[1].history);
    EXPECT_EQ(opened[1].start, 0);

    // A camera that has left the account.
    AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
    // The row was built while the camera was known. That it now gives a message shows that the
    // camera is looked up at the tap.
    clickOn(shown[0]);
    EXPECT_EQ(boxes(), 1u) << "Not found this camera!";
    EXPECT_EQ(opened.size(), 2u);
}

// A queued query is accepted without a link, so the screen waits under its overlay. A sent one can
// fail on the spot, and the screen then has to undo its loading state and say so.
TEST_F(DayListScreensTest, EachScreenQueriesByItsRoadAndARefusalShowsCannotConnect) {
    // The camera's lists queue their query, taken even with the link down.
    session.setLinked(false);
    VideoEventListScene* events = VideoEventListScene::createLayout(WINSIZE, kCamera, 1);
    scene->addChild(events);
    frame();
    ASSERT_EQ(session.count(FRAME_CMD_EVENT_GET_LIST), 1u);
    EXPECT_EQ(session.frames(FRAME_CMD_EVENT_GET_LIST)[0].road, RecordingSession::Road::Queued);
    EXPECT_TRUE(events->getIsLoading());
    EXPECT_EQ(overlays(), 1u);
    EXPECT_EQ(boxes(), 0u);
    events->removeFromParent();
    // The query was not answered, so its overlay is taken away by hand. Otherwise it would be
    // counted against the screens that follow.
    HideLoading();
    RecordingListView* recordings = RecordingListView::createLayout(WINSIZE, kCamera, 1);
    scene->addChild(recordings);
    frame();
    ASSERT_EQ(session.count(FRAME_CMD_ARCHIVE), 1u);
    EXPECT_EQ(session.frames(FRAME_CMD_ARCHIVE)[0].road, RecordingSession::Road::Queued);
    EXPECT_EQ(boxes(), 0u);
    recordings->removeFromParent();
    HideLoading();

    // The account's list sends it, which the link down refuses: the
    // "Cannot connect" box, no overlay, no loading.
    EventListScene* account = EventListScene::createLayout(WINSIZE);
    scene->addChild(account);
    frame();
    // The one counted is the queued query of the camera's list from the start of the test.
    EXPECT_EQ(session.count(FRAME_CMD_EVENT_GET_LIST), 1u) << "nothing kept of a refused send";
    EXPECT_FALSE(account->getIsLoading());
    EXPECT_EQ(overlays(), 0u);
    EXPECT_EQ(boxes(), 1u);
    hideMessageBox();
    frame();

    session.setLinked(true);
    // An event id of 0 asks for the first page of the day.
    account->getEventsByDay("2026-12-14", 0);
    ASSERT_EQ(session.count(FRAME_CMD_EVENT_GET_LIST), 2u);
    // With the link up, the same screen's query goes out by the direct road.
    EXPECT_EQ(session.last().road, RecordingSession::Road::Sent);
    EXPECT_TRUE(account->getIsLoading());
    EXPECT_EQ(overlays(), 1u);
    Json::Value reply = eventReply("2026-12-14");
    reply["eventList"].append(event(5, kNow, "motion", "Front door motion", ""));
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, reply);
    EXPECT_EQ(overlays(), 0u);
    EXPECT_EQ(rows(account).size(), 1u);
}

// The day changes at the worst moment, with rows of the old day still waiting to be added and a
// reply for a skipped day still to come.
TEST_F(DayListScreensTest, DayChangeLeavesNothingOfTheDayBefore) {
    VideoEventListScene* screen = VideoEventListScene::createLayout(WINSIZE, kCamera, 1);
    scene->addChild(screen);
    frame();
    Json::Value reply = eventReply("2026-12-14");
    // Of 45 events 20 get their rows at once, so 25 are pending when the day changes.
    for (int i = 0; i < 45; ++i) {
        reply["eventList"].append(event(100 + i, kNow - i, "motion", "today " + std::to_string(i), files(0)));
    }
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, reply);
    EXPECT_EQ(screen->getItemIndex(), 20);

    // Two day steps in quick succession (the second as the arrow's handler:
    // the overlay of the first takes the pointer): one overlay at a time,
    // the first day's reply dropped.
    clickOn(screen->getLastDayButton());
    EXPECT_TRUE(screen->getNextDayButton()->isVisible());
    screen->lastDayEvents(nullptr);
    EXPECT_EQ(overlays(), 1u);
    EXPECT_EQ(screen->getDayText()->getString(), "December  12");
    // Time enough for the pending rows to appear if the day change had not dropped them.
    frames(3);
    EXPECT_EQ(screen->getItemIndex(), 0) << "no row of the 14th under the 12th";
    EXPECT_TRUE(rows(screen).empty());
    EXPECT_TRUE(screen->getEventDataList().empty());

    // This reply answers a real query, but the screen has moved on to the 12th. Its date decides,
    // not the order in which it arrives.
    Json::Value late = eventReply("2026-12-13");
    late["eventList"].append(event(7, kNow - 86400, "motion", "13th", files(0)));
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, late);
    EXPECT_TRUE(rows(screen).empty());
    Json::Value twelfth = eventReply("2026-12-12");
    twelfth["eventList"].append(event(8, kNow - 2 * 86400, "motion", "12th", files(0)));
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, twelfth);
    ASSERT_EQ(rows(screen).size(), 1u);
    EXPECT_EQ(textsOf(rows(screen)[0])[0], "12th");
    EXPECT_EQ(overlays(), 0u);

    // Forward to today, where the next-day arrow hides; no further.
    clickOn(screen->getNextDayButton());
    // The tap went from the 12th to the 13th, and this call goes on to the 14th.
    screen->nextDayEvents(nullptr);
    EXPECT_EQ(screen->getDayText()->getString(), "December  14");
    EXPECT_FALSE(screen->getNextDayButton()->isVisible());
    // The hidden arrow is not the only guard: the handler itself does nothing on today's page.
    screen->nextDayEvents(nullptr);
    EXPECT_EQ(screen->getDayText()->getString(), "December  14");
}

// Building 300 rows in one go would make a long frame, so the screen adds them in batches, and the
// list builds only the rows near its view.
TEST_F(DayListScreensTest, AnAccountReplyLongerThanItsPageLeavesTheRestToTheFramesAfter) {
    EventListScene* screen = EventListScene::createLayout(WINSIZE);
    scene->addChild(screen);
    frame();
    constexpr int kEvents = 300;
    Json::Value reply = eventReply("2026-12-14");
    for (int i = 0; i < kEvents; ++i) {
        reply["eventList"].append(event(100 + i, kNow - i, "motion", "event " + std::to_string(i), files(0)));
    }
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, reply);
    ui::ListView* list = screen->getListView();
    // The page asked for (60) a record each as it comes, then one batch;
    // the list is as long as their rows and builds those on view.
    EXPECT_EQ(screen->getItemIndex(), 60 + DayListFrame::kFirstBatch);
    // Each row is 130 high, so the height shows how many rows are listed even where they are not
    // built.
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, (60 + DayListFrame::kFirstBatch) * 130.0f);
    // The rows that fit the view, plus one for a row that is only partly in it.
    const size_t screenRows = static_cast<size_t>(list->getContentSize().height / 130) + 1;
    EXPECT_LE(rows(screen).size(), 4 * screenRows) << "a few screens of rows are built, not every event";
    // One pass per event is more than enough if each frame adds at least one row, and it keeps the
    // test from hanging if none are added.
    for (int i = 0; i < kEvents && screen->getItemIndex() < kEvents; ++i) {
        const int before = screen->getItemIndex();
        frame();
        EXPECT_LE(screen->getItemIndex() - before, DayListFrame::kFrameBatch) << "a frame takes one batch";
    }
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, kEvents * 130.0f);
    // Every event reached by scrolling, once, in the reply's order.
    std::vector<int> seen;
    // Each pass reads the rows built now and then scrolls on by one view height. The guard only
    // bounds the loop, whose usual end is the bottom of the list.
    for (int guard = 0; guard < kEvents; ++guard) {
        for (ui::Widget* row : rows(screen)) {
            const std::vector<std::string> texts = textsOf(row);
            if (texts.empty()) continue;
            // The event's number starts behind the 6 characters of "event ".
            const int at = std::atoi(texts[0].substr(6).c_str());
            // Rows stay built from one step to the next and are met again, so only numbers above
            // the last one are taken. A row out of order or missing would leave the count below
            // short.
            if (seen.empty() || at > seen.back()) seen.push_back(at);
        }
        EXPECT_LE(rows(screen).size(), 8 * screenRows);
        // The inner container lies below 0 while there is more to scroll to, and reaches 0 at the
        // bottom.
        if (list->getInnerContainerPosition().y >= 0) break;
        list->scrollChildren(0, list->getContentSize().height);
        frame();
    }
    // 300 rising numbers of which the last is 299 can only be 0 to 299 without a gap.
    ASSERT_EQ(seen.size(), size_t(kEvents));
    EXPECT_EQ(seen.back(), kEvents - 1);
}

// Two times run from the query: the overlay goes after 20 s and the loading state after 22 s. In
// the two seconds between them a reply is still awaited although nothing on screen shows it.
TEST_F(DayListScreensTest, LateReplyAfterTheLoadingTimeHidesTheOverlayOnly) {
    VideoEventListScene* screen = VideoEventListScene::createLayout(WINSIZE, kCamera, 1);
    scene->addChild(screen);
    frame();
    EXPECT_TRUE(screen->getIsLoading());
    runFor(20.5);
    EXPECT_EQ(overlays(), 0u) << "the overlay removes itself after 20 s, no message";
    EXPECT_EQ(boxes(), 0u);
    EXPECT_TRUE(screen->getIsLoading());
    // Brings the total to 22.5 s, just past the loading time.
    runFor(2.0);
    EXPECT_FALSE(screen->getIsLoading()) << "22 s after the send";
    Json::Value reply = eventReply("2026-12-14");
    reply["eventList"].append(event(1, kNow, "motion", "late", files(0)));
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, reply);
    // With no query in flight any more, the reply adds no rows even though it is for the day
    // shown.
    EXPECT_TRUE(rows(screen).empty());
}

// "<" 21 s after the page opened and its day was answered: the earlier
// query's 22 s are over a second later, while the new day's answer is on
// its way; that answer is the one in flight and is taken.
TEST_F(DayListScreensTest, AQuery21SecondsAfterAnotherHasItsOwn22Seconds) {
    // Rows for this day answer the second query, while the first one is for today.
    const int64_t dayBefore = kMidnight - 86400;
    Json::Value today = eventReply("2026-12-14");
    today["eventList"].append(event(5, kNow - 60, "motion", "today", files(0)));
    Json::Value thirteenth = eventReply("2026-12-13");
    thirteenth["eventList"].append(event(4, dayBefore + 3600, "motion", "13th", files(0)));
    Json::Value recordingsToday = archiveReply(kMidnight * 1000);
    recordingsToday["data"]["Items"].append(item((kMidnight + 9 * 3600) * 1000, 60000, -1));
    Json::Value recordingsBefore = archiveReply(dayBefore * 1000);
    recordingsBefore["data"]["Items"].append(item((dayBefore + 9 * 3600) * 1000, 60000, -1));
    // The three screens share the course of the test and differ in their command and in the form
    // of their replies.
    struct Case {
        const char* name;
        // A function and not a screen, so that each screen is created in its own pass, after the
        // earlier one is gone and the frames are cleared.
        std::function<DayListFrame*()> open;
        uint8_t cmd;
        Json::Value first;
        Json::Value second;
    };
    const Case cases[] = {
        {"the account's events", [] { return EventListScene::createLayout(WINSIZE); }, FRAME_CMD_EVENT_GET_LIST,
         today, thirteenth},
        {"the camera's events", [] { return VideoEventListScene::createLayout(WINSIZE, kCamera, 1); },
         FRAME_CMD_EVENT_GET_LIST, today, thirteenth},
        {"the camera's recordings", [] { return RecordingListView::createLayout(WINSIZE, kCamera, 1); },
         FRAME_CMD_ARCHIVE, recordingsToday, recordingsBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below start from 0 for each screen.
        session.clear();
        DayListFrame* screen = c.open();
        scene->addChild(screen);
        frame();
        ASSERT_EQ(session.count(c.cmd), 1u);
        deliver(c.cmd, FRAME_CMD_RES, c.first);
        ASSERT_EQ(rows(screen).size(), 1u);
        // The first query is answered, but 21 s later its 22 s are not yet over.
        idle(21);
        screen->lastDayEvents(nullptr);
        ASSERT_EQ(session.count(c.cmd), 2u);
        idle(1.5); // 22.5 s after the first query
        // If the first query's time were still in force, it would have ended the loading state by
        // now and the answer below would be dropped.
        EXPECT_TRUE(screen->getIsLoading()) << "the second query's own 22 s";
        deliver(c.cmd, FRAME_CMD_RES, c.second);
        EXPECT_FALSE(screen->getIsLoading());
        EXPECT_EQ(overlays(), 0u);
        EXPECT_EQ(rows(screen).size(), 1u) << "the 13th's answer is added";
        // Takes the second query past its own 22 s as well, after its answer has come.
        idle(21);
        EXPECT_FALSE(screen->getIsLoading());
        screen->removeFromParent();
    }
}

// A day of 3,000 events paged to its end by scrolling to the bottom, each
// page answered 2 s after its query and the next asked 5 s after that: no
// page is lost to an earlier query's time.
TEST_F(DayListScreensTest, ADayOf3000EventsPagesToItsEnd) {
    constexpr int kEvents = 3000;
    constexpr int kPage = 60; // the page the account's list asks for
    EventListScene* screen = EventListScene::createLayout(WINSIZE);
    scene->addChild(screen);
    frame();
    ui::ListView* list = screen->getListView();
    int listed = 0;
    // 3000 events in pages of 60 are 50 full pages. The loop runs once more, because only an empty
    // page shows that the day is at its end.
    for (int pages = 0; pages <= kEvents / kPage; ++pages) {
        SCOPED_TRACE("page " + std::to_string(pages + 1));
        ASSERT_EQ(session.count(FRAME_CMD_EVENT_GET_LIST), static_cast<size_t>(pages + 1));
        // The newest query, whose payload has to name the event it goes on from.
        const std::string asked = session.frames(FRAME_CMD_EVENT_GET_LIST).back().payload;
        if (listed == 0) {
            EXPECT_EQ(asked.find("eventId"), std::string::npos) << asked;
        } else {
            // Ids start at 100, so the query after the first page names 159, the last event listed
            // so far.
            EXPECT_NE(asked.find("\"eventId\":" + std::to_string(100 + listed - 1)), std::string::npos) << asked;
        }
        idle(2);
        Json::Value reply = eventReply("2026-12-14");
        // On the last pass listed is already 3000 and the reply stays empty.
        for (int i = listed; i < std::min(kEvents, listed + kPage); ++i) {
            reply["eventList"].append(event(100 + i, kNow - i, "motion", "event " + std::to_string(i), files(0)));
        }
        listed += static_cast<int>(reply["eventList"].size());
        deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, reply);
        ASSERT_EQ(screen->getEventDataList().size(), static_cast<size_t>(listed)) << "the page is added";
        // Gives the frames that add the rows time to finish before the row count is checked.
        idle(5);
        ASSERT_EQ(screen->getItemIndex(), listed);
        // A list shorter than its view is still given the view's height, hence the larger of the
        // two.
        EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, std::max(listed * 130.0f, list->getContentSize().height));
        // Reaching the bottom is what makes the screen ask for the next page, which the top of the
        // loop then counts.
        list->scrollChildren(0, list->getInnerContainerSize().height);
        frame();
    }
    EXPECT_EQ(listed, kEvents);
    EXPECT_EQ(screen->getEventDataList().back().eventId, 100 + kEvents - 1);
}

// Takes the recording list through its replies in order: those it leaves alone, the first page,
// the same page again, an older page and a refusal. The numbers of recordings and rows build on
// the steps before.
TEST_F(DayListScreensTest, RecordingListTakesItsOwnRepliesNewestFirst) {
    RecordingListView* screen = RecordingListView::createLayout(WINSIZE, kCamera, 1);
    ASSERT_NE(screen, nullptr);
    scene->addChild(screen);
    frame();
    EXPECT_EQ(screen->dayStartMs(), kMidnight * 1000);
    // The end is the next midnight, 24 hours on in UTC.
    EXPECT_EQ(screen->dayEndMs(), (kMidnight + 86400) * 1000);
    EXPECT_TRUE(screen->getIsLoading());

    const int64_t start = (kMidnight + 9 * 3600) * 1000; // 09:00 AM
    Json::Value reply = archiveReply(kMidnight * 1000);
    // 279900 s of storage time are 3 days, 5 hours and 45 minutes.
    reply["data"]["Items"].append(item(start, 60000, (kNow + 279900) * 1000));
    // One millisecond short of five seconds: the recording goes into the data but gets no row.
    reply["data"]["Items"].append(item(start - 60000, 4999, (kNow + 600) * 1000));
    // The expiry lies one millisecond past 120 days after the recording's start, so it is dropped
    // and stored as -1.
    reply["data"]["Items"].append(item(start - 120000, 5000, start - 120000 + 10368000001LL));
    // Expires at this very second, which already counts as run out.
    reply["data"]["Items"].append(item(start - 180000, 30000, kNow * 1000));

    // Another screen's archive reply, and one for another day: untouched.
    Json::Value otherTag = reply;
    otherTag["tag"] = "VideoPlayView";
    deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, otherTag);
    Json::Value otherDay = reply;
    otherDay["start"] = static_cast<Json::Int64>((kMidnight - 86400) * 1000);
    deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, otherDay);
    // The right tag and day, but of the request type, so it is not taken for an answer.
    deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_REQ, reply);
    EXPECT_EQ(overlays(), 1u);
    EXPECT_TRUE(screen->getIsLoading());

    deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, reply);
    EXPECT_EQ(overlays(), 0u);
    // The data keeps all four recordings, so indexes into it and into the rows differ from the
    // second entry on.
    ASSERT_EQ(screen->getEventDataList().size(), 4u);
    std::vector<ui::Widget*> shown = rows(screen);
    ASSERT_EQ(shown.size(), 3u) << "4,999 ms gets no row, 5,000 ms does";
    EXPECT_EQ(textsOf(shown[0]), (std::vector<std::string>{"09:00 AM", " TTL:3 days 05 hrs 45 mins"}));
    EXPECT_EQ(shown[0]->getName(), std::to_string(start));
    EXPECT_EQ(textsOf(shown[1]), (std::vector<std::string>{"08:58 AM"})) << "no expiry: no storage time";
    // Entry 2 of the data is the recording shown in row 1.
    EXPECT_EQ(screen->getEventDataList()[2].expiredTime, -1);
    EXPECT_EQ(textsOf(shown[2]), (std::vector<std::string>{"08:57 AM", " TTL:expired"}));
    // As with events, a run out recording leaves no moment to open in the row's name.
    EXPECT_EQ(shown[2]->getName(), "0");
    screenshot("recording-list");

    clickOn(shown[0]);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].history);
    EXPECT_EQ(opened[0].start, start - 1000);
    clickOn(shown[2]);
    EXPECT_EQ(boxes(), 1u);
    hideMessageBox();
    frame();

    // The same reply again (the query repeated on re-entering) adds nothing.
    screen->getArchive(screen->dayStartMs(), screen->dayEndMs(), false);
    // The recordings are already known, so both the data and the rows keep their numbers, yet the
    // answer is taken.
    deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, reply);
    EXPECT_EQ(screen->getEventDataList().size(), 4u);
    EXPECT_EQ(rows(screen).size(), 3u);

    // The next page, listed oldest first, goes behind newest first.
    screen->getArchive(screen->dayStartMs(), start - 180000 - 1, false);
    Json::Value older = archiveReply(kMidnight * 1000);
    // True says that the items come oldest first. The screen has to turn them round: the one
    // 600000 ms before start is listed first here but ends up last, at index 5.
    older["ScanIndexForward"] = true;
    older["data"]["Items"].append(item(start - 600000, 10000, -1));
    older["data"]["Items"].append(item(start - 300000, 10000, -1));
    deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, older);
    ASSERT_EQ(screen->getEventDataList().size(), 6u);
    EXPECT_EQ(screen->getEventDataList()[4].startTime, start - 300000);
    EXPECT_EQ(screen->getEventDataList()[5].startTime, start - 600000);

    // A refusal shows the server's message and changes nothing.
    screen->getArchive(screen->dayStartMs(), screen->dayEndMs(), false);
    // A status of 0 marks the refusal, and the message is there for the box.
    Json::Value refused = archiveReply(kMidnight * 1000);
    refused["status"] = 0;
    refused["message"] = "No storage";
    deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, refused);
    EXPECT_EQ(boxes(), 1u);
    // The refusal ends the loading state like any answer, so the screen can ask again.
    EXPECT_FALSE(screen->getIsLoading());
    EXPECT_EQ(screen->getEventDataList().size(), 6u);
    hideMessageBox();

    // A day change empties the list at once.
    clickOn(screen->getLastDayButton());
    // Empty before any reply for the new day, so taps cannot reach a recording of the old one.
    EXPECT_TRUE(screen->getEventDataList().empty());
    EXPECT_TRUE(rows(screen).empty());
    EXPECT_EQ(screen->dayStartMs(), (kMidnight - 86400) * 1000);

    screen->backCallback(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    // Going back opens the live view, as it does from the camera's event list.
    EXPECT_FALSE(opened[1].history);
}

// A day's list gone with the connection: the "Cannot connect" box at the
// drop; once signed in again while the screen is shown the same day is
// asked again, under the overlay, and its rows come, asked once. A list of
// a day no longer shown is not asked again.
TEST_F(DayListScreensTest, ADayListGoneWithTheConnectionIsAskedAgainOnceSignedIn) {
    Json::Value events = eventReply("2026-12-14");
    events["eventList"].append(event(5, kNow - 60, "motion", "Front door motion", files(0)));
    Json::Value recordings = archiveReply(kMidnight * 1000);
    recordings["data"]["Items"].append(item((kMidnight + 9 * 3600) * 1000, 60000, -1));
    // What differs between the three screens. Each reply has one row, so one row at the end means
    // it was added exactly once.
    struct Case {
        const char* name;
        std::function<DayListFrame*()> open;
        uint8_t cmd;
        Json::Value reply;
    };
    const Case cases[] = {
        {"the camera's events", [] { return VideoEventListScene::createLayout(WINSIZE, kCamera, 1); },
         FRAME_CMD_EVENT_GET_LIST, events},
        {"the camera's recordings", [] { return RecordingListView::createLayout(WINSIZE, kCamera, 1); },
         FRAME_CMD_ARCHIVE, recordings},
        {"the account's events", [] { return EventListScene::createLayout(WINSIZE); }, FRAME_CMD_EVENT_GET_LIST,
         events},
    };
    // The answer to a new sign-in is what makes a screen repeat a lost query. The frame afterwards
    // gives it the chance to do so.
    const auto signIn = [this] {
        session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        session.drain();
        frame();
    };
    // Opens a screen whose query is lost with its connection. The order matters: the query has to
    // go out on a connection of its own, which is then left, and a new one is entered before the
    // drain tells the screen of the loss.
    const auto openAndLose = [this](const std::function<DayListFrame*()>& open) {
        lostanswer::enterNewConnection(session);
        DayListFrame* screen = open();
        scene->addChild(screen);
        frame();
        session.bus().leaveConnection(lostanswer::connectionInUse());
        lostanswer::enterNewConnection(session);
        session.drain();
        frame();
        EXPECT_EQ(boxes(), 1u) << "Cannot connect";
        hideMessageBox();
        frame();
        return screen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        DayListFrame* screen = openAndLose(c.open);
        // The loss alone asks nothing again; the second query waits for the sign-in.
        ASSERT_EQ(session.count(c.cmd), 1u);
        EXPECT_TRUE(rows(screen).empty());
        signIn();
        ASSERT_EQ(session.count(c.cmd), 2u) << "asked again";
        // The repeated query is for the same day and the same page, down to the last byte.
        EXPECT_EQ(session.frames(c.cmd)[1].payload, session.frames(c.cmd)[0].payload);
        EXPECT_TRUE(screen->getIsLoading());
        EXPECT_EQ(overlays(), 1u);
        deliver(c.cmd, FRAME_CMD_RES, c.reply);
        EXPECT_EQ(overlays(), 0u);
        EXPECT_EQ(rows(screen).size(), 1u);
        // The repeated query was answered, so a further sign-in finds nothing left to ask.
        signIn();
        EXPECT_EQ(session.count(c.cmd), 2u) << "once";
        screen->removeFromParent();
    }

    // Stepped back a day meanwhile: the day shown is asked, the one left is
    // not asked again under it.
    session.clear();
    DayListFrame* screen = openAndLose([] { return VideoEventListScene::createLayout(WINSIZE, kCamera, 1); });
    // Asks for the 13th, which makes two queries with the lost one for the 14th.
    screen->lastDayEvents(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_EVENT_GET_LIST), 2u);
    // An empty day is a full answer too and ends the loading state.
    deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, eventReply("2026-12-13"));
    EXPECT_FALSE(screen->getIsLoading());
    signIn();
    // Still two: the lost query belonged to the 14th, and repeating it would bring back a loading
    // state and an overlay for a day that is not on screen.
    EXPECT_EQ(session.count(FRAME_CMD_EVENT_GET_LIST), 2u);
    EXPECT_FALSE(screen->getIsLoading());
    EXPECT_EQ(overlays(), 0u);
}

} // namespace
} // namespace tess::test
