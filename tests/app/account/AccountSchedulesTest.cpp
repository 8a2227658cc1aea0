// Camera recording schedules: the list as the server sends and changes it,
// whether one covers the present moment (engine clock, UTC), and readers on
// the recording threads while the main thread rebuilds it.
#include "tests/app/account/AccountTestSupport.h"

#include <atomic>
#include <thread>

using namespace accounttest;

namespace {

// Fills the schedule list from server replies and notices, then asks the store whether a camera is
// covered at a time the test has set. A reply replaces the whole list, while a notice changes the
// one entry with its id. checkScheduleActive looks at the parameters in the camera list instead,
// so its tests fill that list as well. The last test keeps three threads asking while the main
// thread rebuilds both lists.
class AccountSchedulesTest : public AccountStoreTest {
protected:
    static std::string reply(const std::string& schedules) {
        return R"({"status":1,"data":[)" + schedules + "]}";
    }
    // The times are pasted in as given, so a case can pass text that is not four digits, or none.
    static std::string schedule(int id, int camera, const char* from, const char* to, int mask) {
        return R"({"id":)" + std::to_string(id) + R"(,"camera_id":)" + std::to_string(camera) + R"(,"from":")" +
               from + R"(","to":")" + to + R"(","schedule_mask":)" + std::to_string(mask) + "}";
    }
    // kWednesdayNoon moved by days and minutes.
    static void at(int dayOffset, int hour, int minute) {
        // The hour counts from noon: at(4, 10, 0) adds four days and takes off two hours, which is
        // Sunday at 10:00.
        setClock(kWednesdayNoon + dayOffset * 86400LL + (hour - 12) * 3600LL + minute * 60LL);
    }
};

TEST_F(AccountSchedulesTest, AScheduleCoversItsDaysBetweenItsTimesBothIncluded) {
    struct Case {
        std::string schedule;
        int day; // 0 Wednesday
        int hour;
        int minute;
        uint32_t camera;
        bool covered;
    };
    // Bit 0 of the mask is Monday and bit 6 Sunday, so 0x0004 is Wednesday and 0x007F the whole
    // week. 0x8000 lies above the seven days and matches none. Times do not run over midnight:
    // 2200 to 0600 does not cover 23:00. An end of 2400 takes in 23:59, and an empty start reads
    // as 0.
    const Case cases[] = {
        {schedule(1, 5, "0900", "1700", 0x0004), 0, 12, 0, 5, true},
        {schedule(1, 5, "0900", "1700", 0x0002), 0, 12, 0, 5, false},
        {schedule(1, 5, "0900", "1700", 0x0004), 0, 12, 0, 6, false},
        {schedule(1, 5, "0900", "1700", 0x0004), 0, 9, 0, 5, true},
        {schedule(1, 5, "0900", "1700", 0x0004), 0, 17, 0, 5, true},
        {schedule(1, 5, "0900", "1700", 0x0004), 0, 8, 59, 5, false},
        {schedule(1, 5, "0900", "1700", 0x0004), 0, 17, 1, 5, false},
        {schedule(1, 5, "2200", "0600", 0x007F), 0, 23, 0, 5, false},
        {schedule(1, 5, "0000", "2400", 0x007F), 0, 0, 0, 5, true},
        {schedule(1, 5, "0000", "2400", 0x007F), 4, 23, 59, 5, true},
        {schedule(1, 5, "0000", "2400", 0x8000), 0, 12, 0, 5, false},
        {schedule(1, 5, "0000", "2400", 0x0040), 4, 10, 0, 5, true},  // Sunday
        {schedule(1, 5, "0000", "2400", 0x0001), 5, 10, 0, 5, true},  // Monday
        {schedule(1, 5, "0000", "2400", 0x0001), 4, 10, 0, 5, false},
        {schedule(1, 5, "08:30", "0900", 0x0004), 0, 8, 0, 5, true},  // 08:30 reads as 8:00
        {schedule(1, 5, "", "2400", 0x0004), 0, 0, 0, 5, true},
    };
    AccountData& account = makeStore();
    for (const Case& c : cases) {
        // The reply replaces the list, so each case is judged with its own schedule alone.
        account.setCameraScheduleData(reply(c.schedule));
        at(c.day, c.hour, c.minute);
        EXPECT_EQ(account.checkIsHaveSchedule(c.camera), c.covered)
            << c.schedule << " day " << c.day << " " << c.hour << ":" << c.minute;
    }
}

TEST_F(AccountSchedulesTest, OnlyAnAcceptedReplyWithDataRebuilds) {
    AccountData& account = makeStore();
    // The mask keeps its low 16 bits: 65537 is 65536 + 1 and is stored as 1.
    account.setCameraScheduleData(reply(schedule(1, 5, "0900", "1700", 65537)));
    EXPECT_EQ(account.getCameraScheduleData(1).schedule_mask, 1);
    for (const char* refused : {R"({"status":0,"data":[{"id":2}]})", R"({"status":1})", "broken", "[]"}) {
        account.setCameraScheduleData(refused);
        ASSERT_EQ(account.getCameraScheduleList().size(), 1u) << refused;
    }
    // An empty array is valid data and empties the list, unlike a reply with no data member, which
    // leaves it alone.
    account.setCameraScheduleData(R"({"status":1,"data":[]})");
    EXPECT_TRUE(account.getCameraScheduleList().empty());
}

TEST_F(AccountSchedulesTest, NoticesChangeOneScheduleByItsId) {
    AccountData& account = makeStore();
    account.setCameraScheduleData(reply(schedule(1, 5, "0900", "1700", 1) + "," + schedule(2, 6, "0000", "2400", 2)));
    // A camera_id of 0 gives way to cameraId, so the new entry belongs to camera 12.
    account.updateScheduleData(parse(R"({"id":3,"camera_id":0,"cameraId":12,"schedule_mask":4})"));
    // The entry is changed where it stands and stays at the front. It moves from camera 5 to
    // camera 9, which leaves camera 5 without a schedule.
    account.updateScheduleData(parse(R"({"id":1,"camera_id":9,"name":"Night","from":"2000","to":"2300","schedule_mask":8})"));
    // A notice without schedule_mask is ignored as a whole, so the name of entry 2 stays empty.
    account.updateScheduleData(parse(R"({"id":2,"name":"no mask"})"));
    const std::list<CameraScheduleData> schedules = account.getCameraScheduleList();
    ASSERT_EQ(schedules.size(), 3u);
    EXPECT_EQ(schedules.front().camera_id, 9u);
    EXPECT_EQ(schedules.front().name, "Night");
    EXPECT_EQ(schedules.front().from, "2000");
    EXPECT_EQ(schedules.back().camera_id, 12u);
    EXPECT_EQ(account.getCameraScheduleData(2).name, "");
    EXPECT_TRUE(account.checkHaveSchedule(12));
    EXPECT_FALSE(account.checkHaveSchedule(5));
    // An id that is not in the list removes nothing; the count goes from 3 to 2 through id 1.
    account.removeScheduleData(7);
    account.removeScheduleData(1);
    EXPECT_EQ(account.getCameraScheduleData(1).id, -1);
    EXPECT_EQ(account.getCameraScheduleList().size(), 2u);
}

TEST_F(AccountSchedulesTest, RecordingValueThreeIsReadFromTheCamerasParameters) {
    AccountData& account = makeStore();
    // The parameters are JSON text inside a JSON string, hence the escaped quotes. Text that does
    // not parse counts as not active, as does a camera that is not in the list.
    account.setCameraList(parse(R"([{"id":1,"parameters":"{\"recording\":2}"},
        {"id":1,"parameters":"{\"recording\":3}"},{"id":2,"parameters":"nope"}])"));
    EXPECT_TRUE(account.checkScheduleActive(1)); // a later record with the id may decide
    EXPECT_FALSE(account.checkScheduleActive(2));
    EXPECT_FALSE(account.checkScheduleActive(3));
}

TEST_F(AccountSchedulesTest, RecordingThreadsAskWhileTheMainThreadRebuilds) {
    AccountData& account = makeStore();
    account.setCameraList(parse(R"([{"id":5,"parameters":"{\"recording\":3}"}])"));
    account.setCameraScheduleData(reply(schedule(1, 5, "0000", "2400", 0x7F)));
    std::atomic<bool> stop{false};
    std::vector<std::thread> recorders;
    for (int t = 0; t < 3; ++t) {
        recorders.emplace_back([&] {
            while (!stop) {
                // Has to hold at any moment, because each reply in the loop below covers camera 5
                // all day on all seven days. A false here would mean that a reader saw the list
                // emptied and not yet refilled.
                EXPECT_TRUE(account.checkIsHaveSchedule(5));
                (void)account.checkScheduleActive(5);
                (void)account.checkHaveSchedule(5);
            }
        });
    }
    for (int round = 0; round < 300; ++round) {
        account.setCameraScheduleData(reply(schedule(round, 5, "0000", "2400", 0x7F)));
        // Id 1000 lies outside the round numbers 0 to 299 and belongs to camera 6, so adding and
        // removing it never touches the schedule the threads ask about.
        account.updateScheduleData(parse(R"({"id":1000,"camera_id":6,"schedule_mask":1})"));
        account.removeScheduleData(1000);
        account.setCameraList(parse(R"([{"id":5,"parameters":"{\"recording\":3}"}])"));
    }
    stop = true;
    for (std::thread& recorder : recorders) {
        recorder.join();
    }
}

} // namespace
