// The account's events as a user browses them: the program against the
// fake back end, whose event list answers 66 by day and page from an
// account script. From the side menu to today's events (the first page of
// 60), paging by scrolling to the bottom, the previous day and back, an
// expired row offering more storage time, and a row opening the camera view. Every step waits for the line
// the program logs; the screenshots are test artifacts.
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include "app/common/Globals.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <ctime>
#include <string>

namespace {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kMenuIn;
const std::string kEventsPage = marks::pageLoaded("EventListScene");
constexpr const char* kReply = "OnFrame(FRAME_CMD_EVENT_GET_LIST,FRAME_CMD_RES)";
const std::string kCameraView = marks::pageLoaded("VideoPlayView");
constexpr uint32_t kFrontDoor = 501;

using marks::kTop;
using marks::kTopBarY;
using marks::kMenuButton;
const Vec2 kEventsRow = marks::kMenuEventsRow;
const float kDayBarY = kTop - fTopBarHeight - 25;
const Vec2 kPreviousDay(50, kDayBarY);
const Vec2 kNextDay(580, kDayBarY);
// The first row of the list, under the day bar.
const Vec2 kFirstRow(320, kTop - fTopBarHeight - 50 - 65);
// The storage offer's "Cancel", right of the middle of the box.
const Vec2 kOfferCancel(452, 307);
// A drag up the list, from near its bottom to near its top.
const Vec2 kListDragFrom(320, 60);
const Vec2 kListDragTo(320, kTop - fTopBarHeight - 80);

std::string rowsBuilt(int count) {
    return "DayListFrame: " + std::to_string(count) + " rows built";
}

class EventListE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    // Today (UTC, the program's zone here) holds 64 motion events of the
    // front door, the day before two; a recording whose event has no time
    // (expired, on every day) comes first.
    std::string accountScript() {
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        const int64_t today = now - now % 86400;
        Json::Value events(Json::arrayValue);
        auto add = [&](int id, int64_t time, const std::string& name, const std::string& type,
                       const std::string& extra) {
            Json::Value event;
            event["id"] = id;
            event["object_id"] = kFrontDoor;
            event["camera_id"] = kFrontDoor;
            event["unixTimeStamp"] = static_cast<Json::Int64>(time);
            event["name"] = name;
            event["type"] = type;
            event["extra"] = extra;
            events.append(event);
        };
        add(1, 0, "Front door recording", "motion", "{\"files\":[{\"expired_time\":0}]}");
        for (int i = 0; i < 64; ++i) {
            add(100 + i, today + 60 * i, "Front door motion " + std::to_string(i), "motion",
                "{\"files\":[{\"expired_time\":1}]}");
        }
        add(300, today - 3600, "System arm away", "arm", "");
        add(301, today - 7200, "Back door closed", "zwave", "");
        Json::Value script;
        script["events"] = events;
        return Json::FastWriter().write(script);
    }

    void startSignedIn() {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, accountScript()));
        ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram(false));
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, kHomeGrid));
    }

    tess::test::ProgramRunner& program() { return session.program(); }
    ProgramSession session{home};
};

TEST_F(EventListE2ETest, BrowsesTheDaysEventsFromTheSideMenu) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    session.clickAndWait(kMenuButton, kMenuIn);

    // Today's first page: the timeless recording and 59 of today's events.
    size_t before = program().mark();
    session.click(kEventsRow);
    ASSERT_TRUE(program().waitFor(kEventsPage, before));
    ASSERT_TRUE(program().waitFor(rowsBuilt(60), before)) << "the first page of 60";
    EXPECT_TRUE(session.backend().waitFor("\"limit\":60")) << session.backend().output();
    const std::string today = session.screenshot("events-01-today");

    // Scrolling to the bottom asks for the page after the last event.
    before = program().mark();
    bool paged = false;
    for (int drag = 0; drag < 30 && !paged; ++drag) {
        session.dragUp(kListDragFrom, kListDragTo);
        paged = program().waitFor(rowsBuilt(65), before, std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(paged) << "the second page's five events";
    EXPECT_TRUE(program().waitFor("SCROLL_TO_BOTTOM", before));
    EXPECT_TRUE(session.backend().waitFor("\"compare\":true")) << "the next page after the last id";
    session.screenshot("events-02-paged");

    // The day before: the timeless recording and its two events, no more.
    before = program().mark();
    session.click(kPreviousDay);
    ASSERT_TRUE(program().waitFor(kReply, before));
    EXPECT_TRUE(program().waitFor(rowsBuilt(3), before));
    const std::string yesterday = session.screenshot("events-03-yesterday");
    EXPECT_TRUE(ProgramSession::differ(today, yesterday));

    // Back to today, where the next-day arrow hides again.
    before = program().mark();
    session.click(kNextDay);
    ASSERT_TRUE(program().waitFor(kReply, before));
    EXPECT_TRUE(program().waitFor(rowsBuilt(60), before)) << "a fresh first page, nothing of the day before";
    session.screenshot("events-04-today-again");

    // The recording whose time is gone offers more storage time.
    const std::string list = session.screenshot("events-05-before-tap");
    session.click(kFirstRow);
    EXPECT_TRUE(session.showsOtherThan(list, "events-06-storage-offer"));
    // Its "Cancel" closes the box and leaves the list as it was ("OK" opens
    // the cloud storage page in place of the list).
    session.click(kOfferCancel);
    EXPECT_TRUE(session.showsAgain(list, "events-07-offer-closed"));

    // An event with a recording opens the camera view on its camera.
    before = program().mark();
    session.click(Vec2(kFirstRow.x, kFirstRow.y - 130));
    EXPECT_TRUE(program().waitFor(kCameraView, before));
    session.screenshot("events-08-camera-view");
    EXPECT_TRUE(program().running());
}

// The mouse wheel over the list moves it as a drag does: down and back up
// to the same picture, and on to the bottom, which asks for the next page.
TEST_F(EventListE2ETest, TheWheelScrollsTheEventsList) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    session.clickAndWait(kMenuButton, kMenuIn);
    size_t before = program().mark();
    session.click(kEventsRow);
    ASSERT_TRUE(program().waitFor(kEventsPage, before));
    ASSERT_TRUE(program().waitFor(rowsBuilt(60), before));
    const std::string top = session.screenshot("wheel-01-top");

    const Vec2 overList(320, 400);
    session.wheel(overList, 3);
    EXPECT_TRUE(session.showsOtherThan(top, "wheel-02-down")) << "three notches down move the list";
    session.wheel(overList, -3);
    EXPECT_TRUE(session.showsAgain(top, "wheel-03-up-again")) << "three notches up bring it back";

    before = program().mark();
    bool paged = false;
    for (int turn = 0; turn < 40 && !paged; ++turn) {
        session.wheel(overList, 10);
        paged = program().waitFor(rowsBuilt(65), before, std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(paged) << "the wheel reached the bottom, and the next page came";
    session.screenshot("wheel-04-paged");
    EXPECT_TRUE(program().running());
}

} // namespace
