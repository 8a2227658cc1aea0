#include "app/common/NvTime.h"
#include "app/common/NvFileSystem.h"
#include "engine/base/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

class NvTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        _hadTimeZone = old != nullptr;
        _oldTimeZone = old ? old : "";
    }
    void TearDown() override {
        tess::Clock::useSystem();
        if (_hadTimeZone) {
            setenv("TZ", _oldTimeZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool _hadTimeZone = false;
    std::string _oldTimeZone;
};

// python3's text of a millisecond time: strftime of the seconds, and the
// millisecond part in three digits wherever the format had %s.
std::string pythonText(const std::string& format, long long milliseconds) {
    return Nv::getValueBySystemCommand(
        {"python3", "-c",
         "import sys, time\n"
         "t = int(sys.argv[2])\n"
         "f = sys.argv[1].replace('%s', '%03d' % (t % 1000))\n"
         "sys.stdout.write(time.strftime(f, time.localtime(t // 1000)))\n",
         format, std::to_string(milliseconds)});
}

} // namespace

TEST_F(NvTime, MillisecondTextsMatchPythonAroundDaylightSavingChanges) {
    const long long times[] = {1710053999007LL, 1710054000000LL, 1730611800999LL,
                               1730615400123LL, 1711846800050LL, 1704067200500LL,
                               0LL,             4102444800001LL};
    const std::string formats[] = {"%T.%s", "%F %T", "%s|%Y-%m-%d %H:%M:%S|%s", "%Z %z %s",
                                   "%A %d %B %Y"};
    for (const char* zone : {"UTC", "America/New_York", "Europe/Berlin", "Australia/Sydney"}) {
        useZone(zone);
        for (long long t : times) {
            for (const std::string& format : formats) {
                EXPECT_EQ(Nv::getTimestmapString(format, t), pythonText(format, t))
                    << zone << " " << t << " " << format;
            }
        }
    }
}

TEST_F(NvTime, TheMillisecondPartAndItsSign) {
    useZone("UTC");
    EXPECT_EQ(Nv::getTimestmapString("%T.%s", 1457186829007LL), "14:07:09.007");
    EXPECT_EQ(Nv::getTimestmapString("%s%s", 1457186829042LL), "042042");
    EXPECT_EQ(Nv::getTimestmapString("%F", 1457186829042LL), "2016-03-05");
    // Before the epoch the remainder keeps the sign of the time.
    EXPECT_EQ(Nv::getTimestmapString("%T %s", -1500LL), "23:59:59 -500");
    // Seconds count as milliseconds times 1000.
    EXPECT_EQ(Nv::getTimestmapString("%F %T.%s", 1457186829L), "2016-03-05 14:07:09.000");
}

TEST_F(NvTime, TextsLongerThanTheBufferAndFarTimesAreEmpty) {
    useZone("UTC");
    EXPECT_EQ(Nv::getTimestmapString(std::string(79, 'x'), 0LL), std::string(79, 'x'));
    EXPECT_EQ(Nv::getTimestmapString(std::string(80, 'x'), 0LL), "");
    EXPECT_EQ(Nv::getTimestmapString("%F", 9223372036854775807LL).empty(), false);
    EXPECT_EQ(Nv::getTimestmapString("%F", 9223372036854775807L), "");
}

TEST_F(NvTime, PresentTimeFromTheClock) {
    useZone("Europe/Berlin");
    tess::Clock::setManual(1711846800LL * 1000000 + 123456, 0);
    EXPECT_EQ(Nv::getTimestmap(0), 1711846800L);
    EXPECT_EQ(Nv::getTimestmap(-60), 1711846740L);
    EXPECT_EQ(Nv::getMillTimestmap(0), 1711846800123LL);
    EXPECT_EQ(Nv::getMillTimestmap(60), Nv::getMillTimestmap(0) + 60000);
    EXPECT_EQ(Nv::getTimestmapString(), "2024-03-31 03:00:00");
    EXPECT_EQ(Nv::getTimestmapString("%H:%M:%S.%s"), "03:00:00.123");
}
