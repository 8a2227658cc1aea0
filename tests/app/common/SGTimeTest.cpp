#include "app/common/SGTime.h"
#include "app/common/CommonRegistry.h"
#include "app/common/NvFileSystem.h"
#include "app/common/TextHooks.h"
#include "engine/base/Clock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Points TZ at a zone for the object's lifetime.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        _hadOld = old != nullptr;
        if (old) {
            _old = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (_hadOld) {
            setenv("TZ", _old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool _hadOld = false;
    std::string _old;
};

using ZoneTimes = std::vector<std::pair<std::string, long long>>;

// python3's time.strftime of each Unix time in its zone, in one run.
std::vector<std::string> pythonLocalTimes(const ZoneTimes& zoneTimes, const std::string& format) {
    std::vector<std::string> command = {
        "python3", "-c",
        "import os, sys, time\n"
        "for arg in sys.argv[2:]:\n"
        "    zone, t = arg.rsplit('=', 1)\n"
        "    os.environ['TZ'] = zone\n"
        "    time.tzset()\n"
        "    print(time.strftime(sys.argv[1], time.localtime(int(t))))\n",
        format};
    for (const auto& [zone, t] : zoneTimes) {
        command.push_back(zone + "=" + std::to_string(t));
    }
    std::istringstream output(Nv::getValueBySystemCommand(command));
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines.size(), zoneTimes.size()) << "python3 did not answer for every time";
    return lines;
}

std::string fields(const SGTime& value) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u %02u %02u %02u %02u %02u", value.getYear(),
                  value.getMonth(), value.getDay(), value.getHour(), value.getMinute(),
                  value.getSec());
    return text;
}

SGTime dateTime(unsigned short year, unsigned short month, unsigned short day,
                unsigned short hour = 0, unsigned short minute = 0, unsigned short second = 0) {
    SGTime value;
    value.setYear(year);
    value.setMonth(month);
    value.setDay(day);
    value.setHour(hour);
    value.setMinute(minute);
    value.setSec(second);
    return value;
}

const char* const kZones[] = {"UTC", "America/New_York", "Europe/Berlin", "Australia/Sydney",
                              "Asia/Kolkata"};

// Around the 2024 daylight-saving changes of New York, Berlin and Sydney,
// the epoch, 2038 and the last time read as seconds (2286-11-20).
const std::vector<long long> kTimes = {
    0,          -1,         86399,      951782400,  1710053999, 1710054000, 1730611800,
    1730615400, 1711846799, 1711846800, 1727971200, 1712415600, 2147483647, 2147483648,
    4102444800, 10000000000, 1457186829};

// Every time in every zone, zone by zone.
ZoneTimes everyZoneAndTime() {
    ZoneTimes all;
    for (const char* zone : kZones) {
        for (long long t : kTimes) {
            all.emplace_back(zone, t);
        }
    }
    return all;
}

// Asks python3 once for every time in every zone, then hands each time
// with python's text to the check, with TZ set to its zone.
void forEveryZoneAndTime(const std::string& format,
                         const std::function<void(const char*, long long, const std::string&)>& check) {
    std::vector<std::string> all = pythonLocalTimes(everyZoneAndTime(), format);
    ASSERT_EQ(all.size(), std::size(kZones) * kTimes.size());
    for (size_t z = 0; z < std::size(kZones); ++z) {
        ScopedTimeZone scoped(kZones[z]);
        for (size_t i = 0; i < kTimes.size(); ++i) {
            check(kZones[z], kTimes[i], all[z * kTimes.size() + i]);
        }
    }
}

} // namespace

TEST(SGTime, FieldsFromUnixTimesMatchPythonInEveryZone) {
    forEveryZoneAndTime("%Y %m %d %H %M %S", [](const char* zone, long long t,
                                               const std::string& expected) {
        SGTime seconds;
        seconds.updateTime2(t);
        EXPECT_EQ(fields(seconds), expected) << zone << " " << t;
        if (t >= 10000000) { // in milliseconds above the threshold
            SGTime milliseconds;
            milliseconds.updateTime2(t * 1000 + 999);
            EXPECT_EQ(fields(milliseconds), fields(seconds)) << zone << " " << t;
        }
        SGTime fromText;
        ASSERT_TRUE(fromText.init(std::to_string(t)));
        EXPECT_EQ(fields(fromText), expected) << zone << " " << t;
        EXPECT_EQ(fromText.getprime(), fromText.getHour() < 12 ? 1 : 2);
        EXPECT_EQ(fromText.getMillSecond(), 0);
    });
}

// mktime decides daylight saving for the stored date itself, so a summer
// date converts back exactly while the present moment is in winter and the
// other way round.
TEST(SGTime, UnixTimeRoundTripsAcrossDaylightSavingWhateverTheSeasonNow) {
    const long long januaryNow = 1704110400LL * 1000000;
    const long long julyNow = 1720008000LL * 1000000;
    ZoneTimes noons;
    for (long long now : {januaryNow, julyNow}) {
        tess::Clock::setManual(now, 0);
        for (const char* zone : kZones) {
            ScopedTimeZone scoped(zone);
            for (long long t : kTimes) {
                SGTime value;
                value.updateTime2(t);
                long back = value.getCurSecond();
                // 01:30 on the autumn night happens twice; either instant is right.
                if (back != t) {
                    SGTime again;
                    again.updateTime2(back);
                    EXPECT_EQ(fields(again), fields(value)) << zone << " " << t;
                    EXPECT_EQ(std::llabs(back - t), 3600) << zone << " " << t;
                }
                EXPECT_EQ(value.getCurMillSecond(), static_cast<long long>(back) * 1000);
            }
            noons.emplace_back(zone, dateTime(2024, 7, 1, 12, 0, 0).getCurSecond());
            noons.emplace_back(zone, dateTime(2024, 1, 1, 12, 0, 0).getCurSecond());
        }
    }
    tess::Clock::useSystem();
    std::vector<std::string> back = pythonLocalTimes(noons, "%Y %m %d %H %M %S");
    ASSERT_EQ(back.size(), noons.size());
    for (size_t i = 0; i < noons.size(); ++i) {
        EXPECT_EQ(back[i], i % 2 == 0 ? "2024 07 01 12 00 00" : "2024 01 01 12 00 00")
            << noons[i].first;
    }
}

TEST(SGTime, NonexistentSpringTimeIsNormalisedForward) {
    ScopedTimeZone scoped("America/New_York");
    SGTime gap = dateTime(2024, 3, 10, 2, 30, 0); // the clocks jump from 02:00 to 03:00
    long t = gap.getCurSecond();
    EXPECT_TRUE(t == 1710055800 || t == 1710052200) << t;
}

TEST(SGTime, OutOfRangeFieldsAreNormalisedByTheConversion) {
    ScopedTimeZone scoped("UTC");
    struct Case {
        SGTime value;
        long expected;
    };
    const Case cases[] = {
        {dateTime(2024, 2, 31, 10, 0, 0), 1709373600},   // 2024-03-02 10:00
        {dateTime(2024, 5, 0, 0, 0, 0), 1714435200},     // 2024-04-30
        {dateTime(2024, 5, 6, 24, 0, 0), 1715040000},    // 2024-05-07 00:00
        {dateTime(2024, 5, 6, 10, 1, 120), 1714989780},  // 10:03:00
        {dateTime(2024, 13, 1, 0, 0, 0), 1735689600},    // 2025-01-01
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.getCurSecond(), c.expected) << fields(c.value);
    }
}

TEST(SGTime, UnrepresentableTimesLeaveTheValueUnchanged) {
    ScopedTimeZone scoped("UTC");
    SGTime value = dateTime(2024, 5, 6, 7, 8, 9);
    value.updateTime2(-9223372036854775807LL - 1);
    EXPECT_EQ(fields(value), "2024 05 06 07 08 09");
    // 30 digits: the first ten and the last seven stay, 1e17 seconds.
    EXPECT_FALSE(value.init(std::string(30, '9')));
    EXPECT_EQ(fields(value), "2024 05 06 07 08 09");
    value.updateTime(std::string(30, '9'));
    EXPECT_EQ(fields(value), "2024 05 06 07 08 09");
    EXPECT_EQ(SGTime::create(std::string(30, '9')), nullptr);
    // The biggest millisecond time still has a date (in a very far year).
    value.updateTime2(9223372036854775807LL);
    EXPECT_NE(fields(value), "2024 05 06 07 08 09");
}

TEST(SGTime, MillisecondTextsUseTheirFirstTenDigits) {
    ScopedTimeZone scoped("Europe/Berlin");
    SGTime seconds;
    SGTime milliseconds;
    ASSERT_TRUE(seconds.init("1711846800"));
    ASSERT_TRUE(milliseconds.init("1711846800123"));
    EXPECT_EQ(fields(milliseconds), fields(seconds));
    EXPECT_EQ(fields(seconds), "2024 03 31 03 00 00");
    struct Case {
        const char* text;
        const char* fields;
    };
    const Case cases[] = {
        {"  86400xyz", "1970 01 02 01 00 00"},
        {"abc", "1970 01 01 01 00 00"},
        {"", "1970 01 01 01 00 00"},
        {"-3600", "1970 01 01 00 00 00"},
        {"253402300799", "10000 01 01 00 59 59"}, // twelve digits are seconds
    };
    for (const Case& c : cases) {
        SGTime value;
        value.updateTime(c.text);
        EXPECT_EQ(fields(value), c.fields) << c.text;
    }
}

TEST(SGTime, InitFromTheClock) {
    ScopedTimeZone scoped("Asia/Kolkata");
    tess::Clock::setManual(1457186829LL * 1000000 + 456789, 0);
    std::unique_ptr<SGTime> value(SGTime::create());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(fields(*value), "2016 03 05 19 37 09");
    EXPECT_EQ(value->getMillSecond(), 1457186829000LL);
    EXPECT_EQ(value->getprime(), 2);
    EXPECT_EQ(GetCurMillSecond(), 1457186829000LL);
    tess::Clock::useSystem();
}

TEST(SGTime, DateAndTimeTexts) {
    struct Case {
        const char* text;
        int form;
        const char* fields;
    };
    // Each starts from 2000-01-02 03:04:05.
    const Case cases[] = {
        {"9:05", 1, "2000 01 02 09 05 05"},
        {"21:30", 1, "2000 01 02 21 30 05"},
        {"45", 1, "2000 01 02 03 45 05"},
        {"1:2:3", 1, "2000 01 02 02 03 05"},
        {"05/06/2024", 2, "2024 05 06 03 04 05"},
        {"5/6", 2, "2000 01 02 03 04 05"},
        {"5/6/2024/9", 2, "2024 05 06 03 04 05"},
        {"2024-05-06 21:30:05", 3, "2024 05 06 21 30 05"},
        {"2024-05-06", 3, "2000 01 02 03 04 05"},
        {"2024-05-06 7:08", 3, "2024 05 06 03 04 05"},
        {"2024-05 7:08:09", 3, "2000 01 02 07 08 09"},
        {"2024-05-06T21:30:05.000Z", 4, "2024 05 06 00 00 00"},
        {"2024-05-06", 4, "2000 01 02 03 04 05"},
        {"2024-05T10", 4, "2000 01 02 00 00 00"},
        {"x-y-zT", 4, "0000 00 00 00 00 00"},
        {"70000-13-40T", 4, "4464 13 40 00 00 00"},
    };
    for (const Case& c : cases) {
        SGTime value = dateTime(2000, 1, 2, 3, 4, 5);
        switch (c.form) {
        case 1: value.updateDayTime(c.text); break;
        case 2: value.updateDayTime2(c.text); break;
        case 3: value.updateDayTime3(c.text); break;
        default: value.updateDayTime4(c.text); break;
        }
        EXPECT_EQ(fields(value), c.fields) << c.form << " " << c.text;
    }
}

TEST(SGTime, DayMovesCrossMonthsAndYears) {
    struct Case {
        SGTime from;
        bool forward;
        unsigned int days;
        const char* fields;
    };
    const Case cases[] = {
        {dateTime(2024, 2, 29), true, 1, "2024 03 01 00 00 00"},
        {dateTime(2023, 12, 31), true, 1, "2024 01 01 00 00 00"},
        {dateTime(2024, 3, 1), false, 1, "2024 02 29 00 00 00"},
        {dateTime(2023, 3, 1), false, 1, "2023 02 28 00 00 00"},
        {dateTime(2024, 1, 1), false, 1, "2023 12 31 00 00 00"},
        {dateTime(2024, 1, 20), true, 40, "2024 02 29 00 00 00"},
        {dateTime(2024, 1, 20), true, 41, "2024 02 30 00 00 00"}, // once only
        {dateTime(2024, 3, 10), false, 9, "2024 03 01 00 00 00"},
        {dateTime(2024, 3, 10), false, 10, "2024 02 29 00 00 00"},
    };
    for (const Case& c : cases) {
        SGTime value = c.from;
        if (c.forward) {
            value.moveForwarDay(c.days, true);
        } else {
            value.movedbackDay(c.days, true);
        }
        EXPECT_EQ(fields(value), c.fields) << fields(c.from) << " " << c.days;
        EXPECT_EQ(value.getMillSecond(), (c.forward ? 1 : -1) * 86400000LL * c.days);
    }
}

TEST(SGTime, MonthMovesKeepTheDayAndCountRealMonthLengths) {
    ScopedTimeZone scoped("America/New_York");
    struct Case {
        SGTime from;
        bool forward;
        unsigned int months;
        const char* fields;
        long long milliseconds;
    };
    const Case cases[] = {
        {dateTime(2024, 1, 31, 8), true, 1, "2024 02 31 08 00 00", 31 * 86400000LL},
        {dateTime(2024, 1, 15), true, 1, "2024 02 15 00 00 00", 31 * 86400000LL},
        {dateTime(2024, 12, 5), true, 1, "2025 01 05 00 00 00", 31 * 86400000LL},
        {dateTime(2023, 11, 5), true, 4, "2024 03 05 00 00 00", (30 + 31 + 31 + 29) * 86400000LL},
        {dateTime(2024, 1, 5), false, 1, "2023 12 05 00 00 00", -31 * 86400000LL},
        {dateTime(2024, 3, 5), false, 2, "2024 01 05 00 00 00", -(29 + 31) * 86400000LL},
        {dateTime(2024, 3, 5), false, 3, "2023 12 05 00 00 00", -(29 + 31 + 31) * 86400000LL},
        {dateTime(2024, 5, 5), true, 12, "2025 05 05 00 00 00", 365 * 86400000LL},
        {dateTime(2024, 1, 5), true, 12, "2025 01 05 00 00 00", 366 * 86400000LL},
    };
    for (const Case& c : cases) {
        SGTime value = c.from;
        if (c.forward) {
            value.moveForwarMonth(c.months, true);
        } else {
            value.movedbackMonth(c.months, true);
        }
        EXPECT_EQ(fields(value), c.fields) << fields(c.from) << " " << c.months;
        EXPECT_EQ(value.getMillSecond(), c.milliseconds) << fields(c.from) << " " << c.months;
    }
    SGTime february31 = dateTime(2024, 1, 31, 8);
    february31.moveForwarMonth(1, true);
    EXPECT_EQ(february31.getCurSecond(), dateTime(2024, 3, 2, 8).getCurSecond());
}

TEST(SGTime, ClockFieldMovesCarryOnce) {
    struct Case {
        SGTime from;
        int unit; // 0 hours, 1 minutes, 2 seconds
        bool forward;
        unsigned int n;
        const char* fields;
        long long milliseconds;
    };
    const Case cases[] = {
        {dateTime(2024, 5, 6, 5), 0, false, 5, "2024 05 06 00 00 00", -5 * 3600000LL},
        {dateTime(2024, 5, 6, 0, 30), 0, false, 1, "2024 05 05 23 30 00", -3600000LL},
        {dateTime(2024, 5, 31, 23), 0, true, 2, "2024 06 01 01 00 00", 2 * 3600000LL},
        {dateTime(2024, 12, 31, 23, 59, 59), 2, true, 1, "2025 01 01 00 00 00", 1000},
        {dateTime(2024, 5, 6, 10, 0, 30), 2, true, 150, "2024 05 06 10 01 120", 150000},
        {dateTime(2024, 1, 1, 0, 0, 0), 2, false, 1, "2023 12 31 23 59 59", -1000},
        {dateTime(2024, 5, 6, 10, 0), 1, true, 75, "2024 05 06 11 15 00", 75 * 60000LL},
        {dateTime(2024, 5, 6, 10, 10), 1, false, 70, "2024 05 06 09 00 00", -70 * 60000LL},
    };
    for (const Case& c : cases) {
        SGTime value = c.from;
        using Move = void (SGTime::*)(unsigned int, bool);
        const Move forward[] = {&SGTime::moveForwarHour, &SGTime::moveForwarMin,
                                &SGTime::moveForwarSec};
        const Move back[] = {&SGTime::movedbackHour, &SGTime::movedbackMin,
                             &SGTime::movedbackSec};
        (value.*(c.forward ? forward : back)[c.unit])(c.n, true);
        EXPECT_EQ(fields(value), c.fields) << fields(c.from);
        EXPECT_EQ(value.getMillSecond(), c.milliseconds) << fields(c.from);
    }
    // The overflowing second is normalised when read back.
    ScopedTimeZone scoped("UTC");
    SGTime playback = dateTime(2024, 5, 6, 10, 0, 30);
    playback.moveForwarSec(150, true);
    EXPECT_EQ(playback.getCurSecond(), dateTime(2024, 5, 6, 10, 3, 0).getCurSecond());
}

TEST(SGTime, CarryingMovesLeaveTheStampAlone) {
    SGTime value = dateTime(2024, 12, 31, 23, 59, 59);
    value.setMillSecond(5);
    value.moveForwarSec(1, false);
    EXPECT_EQ(value.getMillSecond(), 5);
    value.moveForwarYear(2, true);
    EXPECT_EQ(value.getYear(), 2027);
    EXPECT_EQ(value.getMillSecond(), 5 + 2 * 365 * 86400000LL);
    value.movedbackYear(1, true);
    EXPECT_EQ(value.getMillSecond(), 5 + 365 * 86400000LL);
    // Absurd amounts wrap instead of overflowing.
    value.moveForwarYear(4000000000u, true);
    value.moveForwarMonth(4000000000u, true);
}

TEST(SGTime, CopyTimeCopiesEveryField) {
    SGTime source = dateTime(2016, 3, 5, 14, 7, 9);
    source.setprime(2);
    source.setMillSecond(123456);
    SGTime destination;
    SGTime::copyTime(&destination, &source);
    EXPECT_EQ(fields(destination), fields(source));
    EXPECT_EQ(destination.getprime(), 2);
    EXPECT_EQ(destination.getMillSecond(), 123456);
    SGTime::copyTime(nullptr, &source);
    tess::test::LogCapture log;
    SGTime::copyTime(&destination, nullptr);
    EXPECT_TRUE(log.contains("Assert failed: SGTime::copyTime needs a source value"));
    EXPECT_EQ(destination.getMillSecond(), 123456);
}

TEST(SGTime, CalendarFunctions) {
    EXPECT_EQ(caculateWeekDay(2024, 1, 1), 0);
    EXPECT_EQ(caculateWeekDay(2000, 2, 29), 1);
    EXPECT_EQ(caculateWeekDay(2016, 3, 5), 5);
    EXPECT_EQ(caculateWeekDay(2016, 3, 6), 6);
    EXPECT_FALSE(judgmentLeapYear(1900));
    EXPECT_FALSE(judgmentLeapYear(2023));
    EXPECT_TRUE(judgmentLeapYear(2000));
    EXPECT_TRUE(judgmentLeapYear(2024));
    EXPECT_EQ(getDaysByMonth(2, 1900), 28);
    EXPECT_EQ(getDaysByMonth(2, 2000), 29);
    EXPECT_EQ(getDaysByMonth(0, 2024), 0);
    EXPECT_EQ(getDaysByMonth(13, 2024), 0);
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(getDaysByMonth(month, 2023), lengths[month - 1]);
        EXPECT_EQ(dateTime(2023, month, 1).getDaysOfMonth(), lengths[month - 1]);
    }
}

// python3's %u (1 Monday to 7 Sunday) over a spread of dates.
TEST(SGTime, WeekdayMatchesPythonForManyDates) {
    ScopedTimeZone scoped("UTC");
    std::vector<long long> times;
    for (long long t = -2208988800LL; t < 4102444800LL; t += 86400LL * 997) {
        times.push_back(t);
    }
    ZoneTimes utcTimes;
    for (long long t : times) {
        utcTimes.emplace_back("UTC", t);
    }
    std::vector<std::string> expected = pythonLocalTimes(utcTimes, "%Y %m %d %u");
    ASSERT_EQ(expected.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        SGTime value;
        value.updateTime2(times[i]);
        EXPECT_EQ(expected[i], fields(value).substr(0, 10) + " " +
                                   std::to_string(value.getWeekDay() + 1));
    }
}

TEST(SGTime, ComparisonsLookAtTheDateOnly) {
    SGTime late = dateTime(2024, 5, 6, 23);
    SGTime early = dateTime(2024, 5, 6, 1);
    SGTime next = dateTime(2024, 5, 7);
    SGTime monthEnd = dateTime(2024, 5, 31);
    SGTime monthStart = dateTime(2024, 5, 1);
    SGTime nextYear = dateTime(2025, 1, 1);
    EXPECT_EQ(compareTime(&late, &early), 0);
    EXPECT_EQ(compareTime(&next, &early), -1);
    EXPECT_EQ(compareTime(&early, &next), 1);
    EXPECT_EQ(compareTime(&nextYear, &monthEnd), -1);
    EXPECT_EQ(compareTimeMonth(&monthEnd, &monthStart), 0);
    EXPECT_EQ(compareTimeMonth(&monthStart, &nextYear), 1);
    EXPECT_EQ(compareTimeMonth(&nextYear, &monthStart), -1);
    tess::test::LogCapture log;
    EXPECT_EQ(compareTime(nullptr, &early), 0);
    EXPECT_TRUE(log.contains("Assert failed: compareTime needs two values"));
}

TEST(SGTime, SplitKeepsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(split("a-b-", "-"), (Pieces{"a", "b", ""}));
    EXPECT_EQ(split("-a", "-"), (Pieces{"", "a"}));
    EXPECT_EQ(split("", "-"), (Pieces{""}));
    EXPECT_EQ(split("a--b", "-"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(split("a::b::", "::"), (Pieces{"a", "b", ""}));
    EXPECT_EQ(split("abc", "-"), (Pieces{"abc"}));
    tess::test::LogCapture log;
    EXPECT_EQ(split("abc", ""), (Pieces{"abc"}));
    EXPECT_TRUE(log.contains("Assert failed: split needs a non-empty separator"));
}

// ---------------------------------------------------------------------------
// Texts

TEST(SGTimeTexts, NumberHelpers) {
    EXPECT_EQ(fillStringByInt(0), "00");
    EXPECT_EQ(fillStringByInt(9), "09");
    EXPECT_EQ(fillStringByInt(10), "10");
    EXPECT_EQ(fillStringByInt(123), "123");
    EXPECT_EQ(fillStringByInt(65535), "65535");
    EXPECT_EQ(getStringByInt(-7), "-7");
    EXPECT_EQ(getStringByInt(0), "0");
    EXPECT_EQ(getStringByInt(1711846800123LL), "1711846800123");
    EXPECT_EQ(getStringByInt(-9223372036854775807LL - 1), "-9223372036854775808");
}

TEST(SGTimeTexts, ComposedFormsOfOneValue) {
    SGTime value = dateTime(2016, 3, 5, 14, 7, 9);
    value.setprime(2);
    EXPECT_EQ(value.getString(), "2016-03-05");
    EXPECT_EQ(value.getAllTimeString5(), "2016-03-0514");
    EXPECT_EQ(value.getAllTimeString(), "2016/03/05 14:07:09");
    EXPECT_EQ(value.getAllTimeString6(), "03/05/2016");
    EXPECT_EQ(value.getAllTimeString3(), "03/05/2016 14:07:09");
    EXPECT_EQ(value.getDefaultString(), "03/05/16");
    EXPECT_EQ(value.getAllDefaultString(), "03/05/16 14:07");
    EXPECT_EQ(value.getDefaultAllTime(), "03/05/16 14:07:09");
    EXPECT_EQ(value.getAllTimeString4(), "03/05/16 14:07:09");
    EXPECT_EQ(value.getDayTime(), "14:07");
    EXPECT_EQ(value.getAllString(), "14:07 03/05/2016");
    EXPECT_EQ(value.getDayTime2(), "02:07 PM");
    EXPECT_EQ(value.getDefaultPrimeTime(), "March 05, 02:07 pm");
    EXPECT_EQ(value.getAllTimeString2(), "02:07 PM SATURDAY, MARCH052016");
    EXPECT_EQ(value.getYearString(), "2016");
    EXPECT_EQ(value.getMonthString(), "03");
    EXPECT_EQ(value.getDayString(), "05");
    EXPECT_EQ(value.getHourString(), "14");
    EXPECT_EQ(value.getMinuteString(), "07");
    EXPECT_EQ(value.getSecString(), "09");
    EXPECT_EQ(value.getDefaultYearString(), "16");
    EXPECT_EQ(value.getprimeString(), "PM");
    EXPECT_EQ(value.getEnglishMonthString(), "March");
    EXPECT_EQ(value.getMonthTwoTypesString(), "March");
    EXPECT_EQ(value.getWeekDayString(), "SATURDAY");
}

TEST(SGTimeTexts, YearForms) {
    EXPECT_EQ(dateTime(999, 1, 1).getYearString(), "999");
    EXPECT_EQ(dateTime(2000, 1, 1).getDefaultYearString(), "00");
    EXPECT_EQ(dateTime(2009, 1, 1).getDefaultYearString(), "09");
    EXPECT_EQ(dateTime(2024, 0, 1).getString(), "2024-00-01");
}

TEST(SGTimeTexts, TwelveHourClock) {
    struct Case {
        unsigned short hour;
        unsigned short minute;
        const char* text;
        unsigned short prime;
    };
    const Case cases[] = {
        {0, 30, "00:30 AM", 1},  {11, 59, "11:59 AM", 1}, {12, 0, "12:00 PM", 2},
        {13, 5, "01:05 PM", 2},  {23, 59, "11:59 PM", 2},
    };
    for (const Case& c : cases) {
        SGTime value = dateTime(2024, 5, 6, c.hour, c.minute);
        EXPECT_EQ(value.getDayTime2(), c.text);
        EXPECT_EQ(value.getprime(), c.prime);
        EXPECT_EQ(value.getprimeString(), c.prime == 1 ? "AM" : "PM");
    }
    SGTime never = dateTime(2016, 3, 5, 14, 7);
    EXPECT_EQ(never.getprimeString(), "");
    EXPECT_EQ(never.getDefaultPrimeTime(), "March 05, ");
    SGTime morning = dateTime(2016, 3, 5, 0, 7);
    morning.setprime(1);
    EXPECT_EQ(morning.getDefaultPrimeTime(), "March 05, 00:07 am");
    // A marker left stale by a later hour change never gives a wrapped hour.
    SGTime stale = dateTime(2016, 3, 5, 5, 7);
    stale.setprime(2);
    EXPECT_EQ(stale.getDefaultPrimeTime(), "March 05, 05:07 pm");
}

TEST(SGTimeTexts, MonthAndWeekdayNamesInEnglishByDefault) {
    const char* const longNames[] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};
    const char* const shortNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "June",
                                      "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(getMonthTwoTypes(month), longNames[month - 1]);
        EXPECT_EQ(getMonthEnglish(month), getMonthTwoTypes(month));
        std::string capital = longNames[month - 1];
        for (char& c : capital) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(getMonthEnglish2(month), capital);
        EXPECT_EQ(getMonthDefault(month), shortNames[month - 1]);
    }
    for (int outside : {0, 13, -1, 100}) {
        EXPECT_EQ(getMonthTwoTypes(outside), "");
        EXPECT_EQ(getMonthEnglish(outside), "");
        EXPECT_EQ(getMonthEnglish2(outside), "");
        EXPECT_EQ(getMonthDefault(outside), "");
    }
    EXPECT_EQ(dateTime(2016, 3, 6).getWeekDayString(), "SUNDAY");
    EXPECT_EQ(dateTime(2016, 3, 7).getWeekDayString(), "MONDAY");
    EXPECT_EQ(dateTime(2016, 13, 5).getEnglishMonthString(), "");
}

// Python's names in the C locale are the English ones the texts use.
TEST(SGTimeTexts, FormsMatchPythonStrftimeAcrossZonesAndDaylightSaving) {
    forEveryZoneAndTime(
        "%Y/%m/%d %H:%M:%S|%m/%d/%y %H:%M:%S|%Y-%m-%d|%H:%M|%I:%M %p|%A|%B",
        [](const char* zone, long long t, const std::string& expected) {
            SGTime value;
            value.updateTime2(t);
            std::vector<std::string> python = split(expected, "|");
            ASSERT_EQ(python.size(), 7u);
            // Midnight reads 00 here, 12 in strftime's %I.
            if (value.getHour() == 0) {
                python[4].replace(0, 2, "00");
            }
            for (char& c : python[5]) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            std::vector<std::string> mine = {
                value.getAllTimeString(), value.getAllTimeString4(), value.getString(),
                value.getDayTime(),       value.getDayTime2(),       value.getWeekDayString(),
                value.getEnglishMonthString()};
            EXPECT_EQ(mine, python) << zone << " " << t;
        });
}

namespace {

std::string japaneseTexts(int key) {
    if (key >= 70 && key <= 81) {
        return std::to_string(key - 69) + "月";
    }
    if (key == 82 + 2) {
        return "3月";
    }
    if (key == 190) {
        return "土曜日";
    }
    return std::string();
}

} // namespace

TEST(SGTimeTexts, NamesFollowTheRegisteredLanguageAtEachCall) {
    SGTime value = dateTime(2016, 3, 5, 14, 7, 9);
    EXPECT_EQ(value.getEnglishMonthString(), "March");
    tess::test::ScopedRegistration savedTexts(common::registry());
    common::registry().showString = japaneseTexts;
    EXPECT_EQ(value.getEnglishMonthString(), "3月");
    EXPECT_EQ(value.getMonthTwoTypesString(), "3月");
    EXPECT_EQ(value.getWeekDayString(), "土曜日");
    EXPECT_EQ(value.getAllTimeString2(), "02:07 PM 土曜日, 3月052016");
    value.setprime(2);
    EXPECT_EQ(value.getDefaultPrimeTime(), "3月 05, 02:07 pm");
    // A key the table lacks is empty, with no fall-back to English.
    EXPECT_EQ(getMonthDefault(3), "");
    common::registry().showString = nullptr;
    EXPECT_EQ(value.getEnglishMonthString(), "March");
    EXPECT_EQ(showStringByKey(1), "");
}
