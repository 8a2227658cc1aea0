// The schedule rules without a window: the names the editor generates and
// patches, the day tokens shown in the current language, the save's time
// check and the request payloads, byte for byte against Python's compact
// sorted JSON.
#include "app/schedules/ScheduleRules.h"

#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace schedules;

// The name a new schedule gets: the start and end as HH:MM with " - " between, a line feed, then
// the day tokens joined by commas. Wednesday's stored token is WEB, and these names go to the
// server with it; only the text shown on screen is translated.
constexpr const char* kNewName = "00:00 - 24:00\nMON,TUE,WEB,THU,FRI";

CameraScheduleData record(int id, uint32_t camera, const char* from, const char* to, uint16_t mask,
                          const char* name) {
    CameraScheduleData schedule;
    schedule.id = id;
    schedule.camera_id = camera;
    schedule.from = from;
    schedule.to = to;
    schedule.schedule_mask = mask;
    schedule.name = name;
    return schedule;
}

// json.dumps(..., separators=(',', ':'), sort_keys=True) + "\n" of the
// object whose members arrive as name/type/value triples.
std::string pythonJson(const std::vector<std::string>& triples) {
    const char* script = R"(import json, sys
a = sys.argv[1:]
o = {}
for i in range(0, len(a), 3):
    o[a[i]] = int(a[i + 2]) if a[i + 1] == 'i' else a[i + 2]
sys.stdout.write(json.dumps(o, separators=(',', ':'), sort_keys=True) + "\n"))";
    const tess::test::RunResult result = tess::test::runPython(script, triples);
    // EXPECT rather than ASSERT, because a function that returns a value cannot hold a fatal
    // assertion. If Python fails, the caller's comparison goes on with whatever output there was.
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
}

TEST(ScheduleRulesTest, ANewScheduleIsMidnightToTheEndOfTheDayMondayToFriday) {
    const CameraScheduleData schedule = newSchedule();
    EXPECT_EQ(schedule.id, 0);
    EXPECT_EQ(schedule.camera_id, 0u);
    EXPECT_EQ(schedule.name, "");
    EXPECT_EQ(schedule.from, "0000");
    EXPECT_EQ(schedule.to, "2400");
    // Day n is bit n - 1, so Monday to Friday are 1 + 2 + 4 + 8 + 16 = 31 = 0x1F. The record's own
    // name stays empty; the shown name is made from the times and this mask by generatedName.
    EXPECT_EQ(schedule.schedule_mask, 0x001F);
    EXPECT_EQ(generatedName(schedule.from, schedule.to, schedule.schedule_mask), kNewName);
}

TEST(ScheduleRulesTest, RequestsAreWrittenAsPythonWritesTheSameObject) {
    struct Case {
        const char* what;
        std::string payload;
        std::vector<std::string> expected;
    };
    const CameraScheduleData fresh = newSchedule();
    const CameraScheduleData stored = record(17, 504, "0830", "1745", 0x0F21, "08:30 - 17:45\nMON,SAT");
    // A save sets bit 15 of the mask: 0x1F (31) goes out as 32768 + 31 = 32799, and 0x8001, which
    // has the bit already, stays 32769. The camera id is the one passed in, so the stored record
    // of camera 504 is saved for 501, while a delete takes 504 from the record. The id 4294967295
    // shows that camera ids are written unsigned.
    const Case cases[] = {
        {"a new schedule saved unchanged (96)", saveRequest(fresh, 501, kNewName, false),
         {"cameraId", "i", "501", "from", "s", "0000", "input_data", "s", "", "lua_script", "s", "", "name", "s",
          kNewName, "schedule_mask", "i", "32799", "to", "s", "2400"}},
        {"a change (99) carries the id and the mask's middle bits", saveRequest(stored, 501, stored.name, true),
         {"cameraId", "i", "501", "from", "s", "0830", "input_data", "s", "", "lua_script", "s", "", "name", "s",
          stored.name, "schedule_mask", "i", std::to_string(0x8F21), "scheduleId", "i", "17", "to", "s", "1745"}},
        {"a delete (100) names the record's own camera", deleteRequest(stored),
         {"cameraId", "i", "504", "scheduleId", "i", "17"}},
        {"a name of another client goes as it stands, escaped as Python escapes it",
         saveRequest(record(3, 9, "0100", "0200", 0x8001, ""), 4294967295u, "朝\n\"x\"", true),
         {"cameraId", "i", "4294967295", "from", "s", "0100", "input_data", "s", "", "lua_script", "s", "", "name",
          "s", "朝\n\"x\"", "schedule_mask", "i", "32769", "scheduleId", "i", "3", "to", "s", "0200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = pythonJson(c.expected);
        EXPECT_EQ(c.payload, expected);
    }
    // The same request spelled out in full, so the member order, the spacing and the closing line
    // feed are fixed here without Python too.
    EXPECT_EQ(saveRequest(fresh, 501, kNewName, false),
              "{\"cameraId\":501,\"from\":\"0000\",\"input_data\":\"\",\"lua_script\":\"\",\"name\":\"00:00 - "
              "24:00\\nMON,TUE,WEB,THU,FRI\",\"schedule_mask\":32799,\"to\":\"2400\"}\n");
}

TEST(ScheduleRulesTest, TheStartMustComeBeforeTheEnd) {
    struct Case {
        const char* from;
        const char* to;
        bool accepted;
    };
    // Times compare as the numbers their leading digits make, and equal ones are refused. "ab"
    // counts as 0 and so comes before "0100" (100), two empty times are both 0 and fail, and 2400
    // is accepted as an end after 2359.
    const Case cases[] = {
        {"0800", "0800", false}, {"2359", "2400", true}, {"0000", "2400", true}, {"0930", "0900", false},
        {"0000", "0001", true},  {"", "", false},        {"ab", "0100", true},   {"2400", "2400", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timesInOrder(c.from, c.to), c.accepted) << c.from << " - " << c.to;
    }
    EXPECT_EQ(timeValue("0930"), 930);
    EXPECT_EQ(timeValue("12x4"), 12);
}

TEST(ScheduleRulesTest, DaysAreListedMondayFirstWhateverTheOrderOfTheTaps) {
    CameraScheduleData schedule = newSchedule();
    std::string name = kNewName;
    // The mask has to be toggled first, since nameWithDays writes the day list from the schedule's
    // mask and takes only the times from the old name.
    auto tap = [&](int day) {
        toggleDay(schedule, day);
        name = nameWithDays(name, schedule);
    };
    // From 0x1F, Sunday (0x40) gives 0x5F and taking Monday away gives 0x5E. The next two taps
    // undo both, ending at 0x1F again.
    tap(7);
    EXPECT_EQ(name, "00:00 - 24:00\nMON,TUE,WEB,THU,FRI,SUN");
    tap(1);
    EXPECT_EQ(name, "00:00 - 24:00\nTUE,WEB,THU,FRI,SUN");
    tap(1);
    tap(7);
    EXPECT_EQ(name, kNewName) << "a day tapped twice restores the name";
    for (int day = 1; day <= 5; ++day) {
        tap(day);
    }
    EXPECT_EQ(name, "00:00 - 24:00\n") << "no day: the name ends with its line feed";
    EXPECT_EQ(schedule.schedule_mask & 0x7F, 0);
    tap(0);
    tap(8);
    // The whole mask is compared here, not only its seven day bits, so a day 8 that reached bit 7
    // would be caught as well.
    EXPECT_EQ(schedule.schedule_mask, 0) << "no such days";
}

TEST(ScheduleRulesTest, PickedTimesChangeOnlyTheirDigitsOfAGeneratedName) {
    CameraScheduleData schedule = record(5, 1, "0000", "2400", 0x1F, "");
    // A generated name with a further line typed after it. A picked time replaces just its own
    // digits and keeps that line, whereas a day change writes everything after the first line feed
    // anew.
    const std::string extraLine = "00:00 - 24:00\nMON\nby the office";
    schedule.to = "1830";
    EXPECT_EQ(nameWithEnd(kNewName, schedule), "00:00 - 18:30\nMON,TUE,WEB,THU,FRI");
    EXPECT_EQ(nameWithEnd(extraLine, schedule), "00:00 - 18:30\nMON\nby the office");
    schedule.from = "0715";
    EXPECT_EQ(nameWithStart("00:00 - 18:30\nMON,TUE,WEB,THU,FRI", schedule), "07:15 - 18:30\nMON,TUE,WEB,THU,FRI");
    // The schedule now holds 0715 and 1830, yet the name keeps 00:00 - 24:00: a day change on a
    // generated name leaves its time line alone.
    EXPECT_EQ(nameWithDays(extraLine, schedule), "00:00 - 24:00\nMON,TUE,WEB,THU,FRI");
}

TEST(ScheduleRulesTest, NamesOfOtherClientsAreRebuiltWholeOnEdit) {
    // The mask 0x41 is bit 0 and bit 6, Monday and Sunday. Each name below misses some part of the
    // generated form, such as the spaces round the dash, the digits or the line feed after the end
    // time, so the times and days are both written from this record.
    const CameraScheduleData schedule = record(5, 1, "0715", "1830", 0x41, "");
    const std::string rebuilt = "07:15 - 18:30\nMON,SUN";
    for (const char* name : {"", "Night", "08:00-09:00 weekdays", "08:00 - 09:00", "08:00 - 09:00 MON",
                             "ab:cd - ef:gh\nMON", "\n\n\n", "夜間\nMON"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isGeneratedName(name));
        EXPECT_EQ(nameWithStart(name, schedule), rebuilt);
        EXPECT_EQ(nameWithEnd(name, schedule), rebuilt);
        EXPECT_EQ(nameWithDays(name, schedule), rebuilt);
    }
    // The time line and its line feed are enough; a schedule with no days still has a generated
    // name.
    EXPECT_TRUE(isGeneratedName("08:00 - 09:00\n"));
}

TEST(ScheduleRulesTest, TimeTextsAsTheFormShowsAndPicksThem) {
    EXPECT_EQ(shownTime("0930"), "09:30");
    EXPECT_EQ(shownTime("2400"), "24:00");
    EXPECT_EQ(shownTime("93"), "00:00") << "a short time is taken as midnight";
    EXPECT_EQ(formTime("930"), "0000");
    // Only a text shorter than four characters is replaced by midnight; a longer one passes
    // through unchanged.
    EXPECT_EQ(formTime("09300"), "09300");
    EXPECT_EQ(timePart("2359", 0), 23);
    EXPECT_EQ(timePart("2359", 2), 59);
    // Both characters of the part must be digits, so "2x" gives 0 and not 2. A part beyond the end
    // of the text gives 0 too.
    EXPECT_EQ(timePart("2x59", 0), 0);
    EXPECT_EQ(timePart("23", 2), 0);
}

TEST(ScheduleRulesTest, TheFirstOccurrenceOfEachDayTokenIsShownInTheCurrentLanguage) {
    Language* language = Language::getInstance();
    for (Language::LanguageType type :
         {Language::LANGUAGE_ENGLISH, Language::LANGUAGE_JAPANESE, Language::LANGUAGE_CHINESE}) {
        language->setLanguageType(type);
        SCOPED_TRACE(static_cast<int>(type));
        std::string days;
        // Keys 178 to 182 are the texts for Monday to Friday in order, so the expected line
        // follows whichever language is set.
        for (int key = 178; key <= 182; ++key) {
            days += (days.empty() ? "" : ",") + Language::GetShowStringByKey(key);
        }
        EXPECT_EQ(localiseDayTokens(kNewName), "00:00 - 24:00\n" + days);
        EXPECT_EQ(localiseDayTokens("SUN,SUN"), Language::GetShowStringByKey(kTextSunCaps) + ",SUN");
        EXPECT_EQ(localiseDayTokens(""), "");
    }
    EXPECT_NE(localiseDayTokens("WEB"), "WEB") << "Wednesday's token is WEB";
    EXPECT_EQ(localiseDayTokens("WED"), "WED");
    // The language object is shared by the whole process, so it is put back to English for what
    // runs after this.
    language->setLanguageType(Language::LANGUAGE_ENGLISH);
    const auto numbers = [](int key) { return "<" + std::to_string(key) + ">"; };
    // Tokens are found as plain pieces of text, not as whole words: the SAT in SATURDAY is
    // replaced and URDAY stays. The lookup passed in returns the key in angle brackets, which
    // shows the key used for each day without depending on a translation.
    EXPECT_EQ(localiseDayTokens("SATURDAY MON", numbers), "<183>URDAY <178>");
}

} // namespace
