#include "app/common/NvTime.h"
#include "app/common/NvFileSystem.h"
#include "engine/base/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// python3's texts of millisecond times: for each (zone, time) and each
// format, strftime of the seconds with the millisecond part in three digits
// wherever the format had %s. One run for all of them.
std::vector<std::string> pythonTexts(const std::vector<std::string>& formats,
                                     const std::vector<std::pair<std::string, long long>>& times) {
    std::string joined;
    for (const std::string& format : formats) {
        joined += format + "\n";
    }
    std::vector<std::string> command = {
        "python3", "-c",
        "import os, sys, time\n"
        "formats = sys.argv[1].split('\\n')[:-1]\n"
        "for arg in sys.argv[2:]:\n"
        "    zone, t = arg.rsplit('=', 1)\n"
        "    os.environ['TZ'] = zone\n"
        "    time.tzset()\n"
        "    t = int(t)\n"
        "    for f in formats:\n"
        "        f = f.replace('%s', '%03d' % (t % 1000))\n"
        "        print(time.strftime(f, time.localtime(t // 1000)))\n",
        joined};
    for (const auto& [zone, t] : times) {
        command.push_back(zone + "=" + std::to_string(t));
    }
    std::istringstream output(Nv::getValueBySystemCommand(command));
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST_F(NvTime, MillisecondTextsMatchPythonAroundDaylightSavingChanges) {
    const long long times[] = {1710053999007LL, 1710054000000LL, 1730611800999LL,
                               1730615400123LL, 1711846800050LL, 1704067200500LL,
                               0LL,             4102444800001LL};
    const std::vector<std::string> formats = {"%T.%s", "%F %T", "%s|%Y-%m-%d %H:%M:%S|%s",
                                              "%Z %z %s", "%A %d %B %Y"};
    std::vector<std::pair<std::string, long long>> cases;
    for (const char* zone : {"UTC", "America/New_York", "Europe/Berlin", "Australia/Sydney"}) {
        for (long long t : times) {
            cases.emplace_back(zone, t);
        }
    }
    std::vector<std::string> expected = pythonTexts(formats, cases);
    ASSERT_EQ(expected.size(), cases.size() * formats.size());
    size_t next = 0;
    for (const auto& [zone, t] : cases) {
        useZone(zone.c_str());
        for (const std::string& format : formats) {
            EXPECT_EQ(Nv::getTimestmapString(format, t), expected[next++])
                << zone << " " << t << " " << format;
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
