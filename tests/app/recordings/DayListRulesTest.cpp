// The day list rules without a window: event kinds of both lists, the two
// storage-time wordings, the query payloads (read back by python3's json),
// recording items with their expiry cap and length, local midnights and
// the previous day from the first of March.
#include "app/recordings/DayListRules.h"

#include "app/common/SGTime.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The account's list looks for its words anywhere in the event name, so "System arm stay by Ann"
// gets the arm icon. Compare the camera's list below, which looks at the start of the name only.
TEST(DayListRulesTest, AccountEventKinds) {
    struct Case {
        const char* type;
        const char* name;
        const char* extra;
        const char* icon;
        bool recording;
    };
    // Holds an expiry as well, to show that the account's list notes the recording but leaves the
    // expiry at 0.
    const char* files = "{\"files\":[{\"expired_time\":1}]}";
    // The order of the word tests matters: "unlocked" contains "locked", and "tamper restore" must
    // not end at the icon for a motion that stopped. Whether there is a recording is a plain text
    // search in extra, so "profiles" counts because it contains "files". Arm, disarm and alarm
    // events have no recording even with files given.
    const Case cases[] = {
        {"arm", "System arm stay by Ann", files, "events-arm-stay-icon.png", false},
        {"arm", "arm away", "", "events-arm-away-icon.png", false},
        {"alarm", "Keypad disarm", "", "events-arm-disarm-icon.png", false},
        {"alarm", "Intrusion in hall", files, "events-alarm-video-icon.png", false},
        {"arm", "Mode changed", "", "", false},
        {"motion", "Door unlocked", files, "events-motion-icon.png", true},
        {"sound", "Loud", "", "events-sound-icon.png", false},
        {"camera offline", "x", "", "events-alarm-video-icon.png", false},
        {"camera online", "x", "MobileCameraRecording", "events-alarm-video-icon.png", true},
        {"zwave", "Back door open", "", "events-zwave-open-icon.png", false},
        {"zwave", "Back door closed", "", "events-zwave-close-icon.png", false},
        {"zwave", "Hall motion detected", "", "events-zwave-motion-icon.png", false},
        {"zwave", "Hall motion restore", "", "events-zwave-stop-icon.png", false},
        {"zwave", "Front lock unlocked", "", "events-zwave-unlock-icon.png", false},
        {"zwave", "Front lock locked", "", "events-zwave-lock-icon.png", false},
        {"zwave", "Lamp is on", "", "events-zwave-on-icon.png", false},
        {"zwave", "Lamp is off", "", "events-zwave-off-icon.png", false},
        {"zwave", "Siren tamper restore", "", "events-zwave-unknow-icon.png", false},
        {"zwave", "Siren tamper", "", "events-zwave-unknow-icon.png", false},
        {"zwave", "Something else", "{\"profiles\":1}", "events-zwave-unknow-icon.png", true},
        {"motion", "Porch", "{\"other\":1}", "events-motion-icon.png", false},
    };
    for (const Case& c : cases) {
        const daylist::EventKind kind = daylist::accountEventKind(c.type, c.name, c.extra);
        EXPECT_EQ(kind.icon, c.icon) << c.type << " / " << c.name;
        EXPECT_EQ(kind.hasRecording, c.recording) << c.type << " / " << c.name;
        // Holds for all rows, those with an expired_time in extra included.
        EXPECT_EQ(kind.expiredTime, 0u);
    }
}

// Here the name has to begin with the arm or disarm words, so "System arm stay" gets no icon, and
// zwave events get none at all.
TEST(DayListRulesTest, CameraEventKindsTestTheNameStartAndReadTheExpiry) {
    struct Case {
        const char* type;
        const char* name;
        const char* extra;
        const char* icon;
        bool recording;
        // In milliseconds, and 0 where extra gives no expiry or the event kind has no recording.
        uint64_t expiry;
    };
    // The expiry is found inside the first entry of files or at the top level of extra. The bare
    // word "files" is not JSON, but it still counts as a recording, with an expiry of 0. An arm
    // event ignores both the recording and its expiry.
    const Case cases[] = {
        {"alarm", "disarm by keypad", "", "events-arm-disarm-icon.png", false, 0},
        {"arm", "System arm stay", "", "", false, 0},
        {"arm", "arm stay", "{\"files\":[{\"expired_time\":5}]}", "events-arm-stay-icon.png", false, 0},
        {"alarm", "Intrusion", "", "events-alarm-video-icon.png", false, 0},
        {"motion", "x", "{\"files\":[{\"expired_time\":1800000000000}]}", "events-motion-icon.png", true,
         1800000000000ULL},
        {"sound", "x", "{\"expired_time\":1700000000000,\"MobileCameraRecording\":1}", "events-sound-icon.png", true,
         1700000000000ULL},
        {"camera offline", "x", "files", "events-alarm-video-icon.png", true, 0},
        {"zwave", "Back door open", "", "", false, 0},
        {"motion", "x", "", "events-motion-icon.png", false, 0},
    };
    for (const Case& c : cases) {
        const daylist::EventKind kind = daylist::cameraEventKind(c.type, c.name, c.extra);
        EXPECT_EQ(kind.icon, c.icon) << c.type << " / " << c.name;
        EXPECT_EQ(kind.hasRecording, c.recording) << c.type << " / " << c.name;
        EXPECT_EQ(kind.expiredTime, c.expiry) << c.type << " / " << c.name;
    }
}

// The expiry is passed in milliseconds and the current time in seconds, so each remaining time is
// added to now before the sum is multiplied by 1000.
TEST(DayListRulesTest, StorageTimeWordings) {
    const int64_t now = 1797242850;
    struct Case {
        int64_t remaining;
        const char* text;
    };
    // Seconds are cut off and not rounded: 150 s gives 2 minutes. 279900 s is 3 days (259200), 5
    // hours (18000) and 45 minutes (2700). Hours and minutes have two digits, days do not, and 0
    // takes the singular like 1. Once there is a larger unit the smaller ones are written even at
    // 0.
    const Case cases[] = {
        {59, " TTL:00 min"},
        {60, " TTL:01 min"},
        {150, " TTL:02 mins"},
        {3600, " TTL:01 hr 00 min"},
        {7500, " TTL:02 hrs 05 mins"},
        {86400, " TTL:1 day 00 hr 00 min"},
        {279900, " TTL:3 days 05 hrs 45 mins"},
        {3 * 86400 + 5 * 3600 + 7 * 60 + 20, " TTL:3 days 05 hrs 07 mins"},
        {86400 + 3600 + 60, " TTL:1 day 01 hr 01 min"},
        {48 * 3600 + 30, " TTL:2 days 00 hr 00 min"},
        {45 * 60, " TTL:45 mins"},
        {40, " TTL:00 min"},
    };
    for (const Case& c : cases) {
        // The expired text must not matter while time is left, so both lists' texts have to give
        // the same result.
        for (const char* expiredText : {"", " TTL:expired"}) {
            // Set to the opposite of what is expected, so the call has to write it.
            bool expired = true;
            EXPECT_EQ(daylist::remainingStorageText((now + c.remaining) * 1000, now, expiredText, &expired), c.text);
            EXPECT_FALSE(expired);
        }
    }
    // Run out: the camera event list appends nothing, the recording list
    // says so.
    for (int64_t expiry : {int64_t{0}, now * 1000 + 999, now * 1000 - 5000}) {
        // Of the three expiries, the one 999 ms ahead counts as run out too: less than a whole
        // second remains. With one second or more left the text starts at 00 min instead.
        bool expired = false;
        EXPECT_EQ(daylist::remainingStorageText(expiry, now, "", &expired), "");
        EXPECT_TRUE(expired);
        expired = false;
        EXPECT_EQ(daylist::remainingStorageText(expiry, now, " TTL:expired", &expired), " TTL:expired");
        EXPECT_TRUE(expired);
    }
}

// The payloads are parsed and compared as values, so the order of their keys is free. An event id
// of 0 means the first page and leaves out both eventId and compare.
TEST(DayListRulesTest, QueryPayloadsReadBackAsJson) {
    const std::string first = daylist::eventDayPayload("2026-12-14", 0, false, 0);
    const std::string next = daylist::eventDayPayload("2026-12-14", 4711, false, 0);
    // The camera id is above the largest signed 32 bit number, so writing it as signed would turn
    // it negative.
    const std::string camera = daylist::eventDayPayload("2026-12-14", 9, true, 4000000000u);
    const std::string archive = daylist::archivePayload(4000000000u, 1797206400000LL, 1797292800000LL, false);
    // Python takes False and 0 as equal, so the comparisons alone would accept a 0 for a flag. The
    // isinstance line at the end demands real booleans.
    const std::string script = R"(
import json, sys
first, nxt, camera, archive = (json.loads(a) for a in sys.argv[1:5])
assert first == {"date": "2026-12-14", "dir": False, "limit": 60}, first
assert nxt == {"date": "2026-12-14", "dir": False, "limit": 60, "eventId": 4711, "compare": True}, nxt
assert camera == {"date": "2026-12-14", "dir": False, "limit": 60, "cameraId": 4000000000,
                  "eventId": 9, "compare": True}, camera
assert archive == {"cameraId": 4000000000, "start": 1797206400000, "end": 1797292800000, "Limit": 60,
                   "ScanIndexForward": False, "tag": "RecordingListView"}, archive
assert isinstance(first["dir"], bool) and isinstance(archive["ScanIndexForward"], bool)
print("ok")
)";
    const tess::test::RunResult result = tess::test::runPython(script, {first, next, camera, archive});
    // A failed assert ends python with a nonzero exit code, and its message shows the payload that
    // differed.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "ok\n");
}

// 120 days are 120 * 86400 * 1000 = 10368000000 ms after the start. An expiry exactly there is
// kept, and one millisecond more is stored as -1, which stands for no expiry.
TEST(DayListRulesTest, RecordingItemsKeepTheirExpiryUpTo120Days) {
    const int64_t start = 1797206400000LL;
    struct Case {
        int64_t expiry;
        int64_t stored;
    };
    for (const Case& c : {Case{start + 10368000000LL, start + 10368000000LL}, Case{start + 10368000001LL, -1},
                          Case{start + 1000, start + 1000}}) {
        MYJson::Value item;
        item["camera_id"] = 7;
        item["start_time"] = static_cast<MYJson::Int64>(start);
        // 4999 ms counts as 4 seconds, since the length is cut to whole seconds.
        item["end_time"] = static_cast<MYJson::Int64>(start + 4999);
        item["filename"] = "a/b.clip";
        item["camera_type"] = 1;
        item["expired_time"] = static_cast<MYJson::Int64>(c.expiry);
        const VideoRecordData record = daylist::recordingFromItem(item);
        EXPECT_EQ(record.expiredTime, c.stored);
        EXPECT_EQ(record.cameraId, 7u);
        EXPECT_EQ(record.url, "a/b.clip");
        EXPECT_EQ(record.cameraType, 1);
        EXPECT_EQ(daylist::recordingSeconds(record), 4);
    }
    VideoRecordData fiveSeconds;
    fiveSeconds.startTime = start;
    fiveSeconds.endTime = start + 5000;
    EXPECT_EQ(daylist::recordingSeconds(fiveSeconds), 5);
    // An item without any fields gives a record with a start of 0 instead of failing.
    EXPECT_EQ(daylist::recordingFromItem(MYJson::Value()).startTime, 0);
}

// The time zone belongs to the whole process, and the C library takes up a changed TZ reliably
// only after tzset.
TEST(DayListRulesTest, DaysAndClockTexts) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Summer-time days start an hour earlier in UTC than winter days, whatever
    // the offset is today.
    EXPECT_EQ(daylist::localMidnightMs(2026, 7, 1), 1782856800000LL);
    // Berlin is one hour ahead of UTC in December, so this midnight is 23:00 UTC on the 13th. In
    // July it is two hours ahead and the day starts at 22:00 UTC.
    EXPECT_EQ(daylist::localMidnightMs(2026, 12, 14), 1797202800000LL);
    // The day the clocks go forward is 23 hours long.
    EXPECT_EQ(daylist::localMidnightMs(2026, 3, 30) - daylist::localMidnightMs(2026, 3, 29), 23 * 3600 * 1000LL);

    // The previous day from 1 March.
    struct Case {
        int year;
        int day;
    };
    // 2024 is a plain leap year. Of the full centuries only those divisible by 400 are leap years,
    // hence 29 days for 2000 and 28 for 2100.
    for (const Case& c : {Case{2024, 29}, Case{2026, 28}, Case{2000, 29}, Case{2100, 28}}) {
        SGTime day;
        day.setYear(static_cast<unsigned short>(c.year));
        // Months count from 1, so 3 is March and the 2 expected below is February.
        day.setMonth(3);
        day.setDay(1);
        day.movedbackDay(1, true);
        EXPECT_EQ(day.getMonth(), 2) << c.year;
        EXPECT_EQ(day.getDay(), c.day) << c.year;
    }

    struct Clock {
        int hour;
        int minute;
        const char* text;
    };
    // Midnight's hour stays 00 and does not become 12, while noon is 12 PM and the hours after it
    // lose 12. Both parts have two digits.
    for (const Clock& c : {Clock{0, 30, "00:30 AM"}, Clock{11, 59, "11:59 AM"}, Clock{12, 0, "12:00 PM"},
                           Clock{13, 5, "01:05 PM"}, Clock{23, 9, "11:09 PM"}}) {
        EXPECT_EQ(daylist::clockText(c.hour, c.minute), c.text);
    }
    // Left set, Berlin time would carry over into the tests that run after this one in the same
    // process.
    unsetenv("TZ");
    tzset();
}

} // namespace
