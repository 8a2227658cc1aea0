// The saved language comes back in a fresh process: the test writes
// "Language" into its own settings, starts this test program again on that
// settings folder, and reads what the new process's service came up with.
#include "app/i18n/Language.h"

#include "app/common/Globals.h"
#include "engine/base/UserDefault.h"
#include "tests/app/i18n/TableText.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr const char* kChildHomeVariable = "TESS_I18N_RESTORE_HOME";
constexpr const char* kChildConfigVariable = "TESS_I18N_RESTORE_CONFIG";
constexpr const char* kReportPrefix = "language-report ";

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// Runs only inside the started process (disabled, so a run of the suite
// leaves it out): points the settings at the parent's folder, creates the
// service the way start-up does and reports.
TEST(LanguageRestoreTest, DISABLED_ChildReportsRestoredLanguage) {
    const std::string home = environmentValue(kChildHomeVariable);
    if (home.empty()) {
        GTEST_SKIP() << "runs only when started by RestoresTheSavedChoiceInAFreshProcess";
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", environmentValue(kChildConfigVariable).c_str(), 1);
    WIN_WIDTH = 640.0f;
    Language* language = Language::getInstance();
    std::printf("%stype=%d font=%s menu=%.2f small=%.0f large=%.0f saved=%d text5=%s\n", kReportPrefix,
                static_cast<int>(language->getLanguageType()), FONT_Regular, static_cast<double>(fMenuLayerWidth),
                static_cast<double>(app_size_small), static_cast<double>(app_size_large),
                tess::UserDefault::getInstance()->getIntegerForKey("Language"),
                Language::GetShowStringByKey(5).c_str());
    std::fflush(stdout);
}

struct RestoreCase {
    bool saved;
    int value;
    const char* report;
};

const RestoreCase kRestores[] = {
    {false, 0, "type=1 font=fonts/arial.ttf menu=360.00 small=22 large=32 saved=1 text5=Cancel"},
    {true, 0, "type=1 font=fonts/arial.ttf menu=360.00 small=22 large=32 saved=1 text5=Cancel"},
    {true, 1, "type=1 font=fonts/arial.ttf menu=360.00 small=22 large=32 saved=1 text5=Cancel"},
    {true, 2, "type=2 font=fonts/MS-PGothic.ttf menu=360.00 small=22 large=32 saved=2 text5=キャンセル"},
    {true, 3, "type=3 font=fonts/TTAiQingXiJ_0.ttf menu=320.00 small=22 large=32 saved=3 text5=取消"},
    {true, 7, "type=1 font=fonts/arial.ttf menu=320.00 small=22 large=32 saved=1 text5=Cancel"},
    {true, -1, "type=1 font=fonts/arial.ttf menu=320.00 small=22 large=32 saved=1 text5=Cancel"},
};

TEST(LanguageRestoreTest, RestoresTheSavedChoiceInAFreshProcess) {
    const std::string home = environmentValue("HOME");
    const std::string config = environmentValue("XDG_CONFIG_HOME");
    ASSERT_FALSE(home.empty());
    ASSERT_FALSE(config.empty());
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    for (const RestoreCase& c : kRestores) {
        SCOPED_TRACE(c.saved ? "saved " + std::to_string(c.value) : std::string("nothing saved"));
        if (c.saved) {
            settings->setIntegerForKey("Language", c.value);
        } else {
            settings->deleteValueForKey("Language");
        }
        settings->flush();
        const tess::test::RunResult child = tess::test::runProgram(
            {"/proc/self/exe", "--gtest_also_run_disabled_tests",
             "--gtest_filter=LanguageRestoreTest.DISABLED_ChildReportsRestoredLanguage"}, "",
            {std::string(kChildHomeVariable) + "=" + home, std::string(kChildConfigVariable) + "=" + config});
        const std::string& output = child.output;
        EXPECT_EQ(0, child.exitCode) << output;
        std::istringstream lines(output);
        std::string line, report;
        while (std::getline(lines, line)) {
            if (line.rfind(kReportPrefix, 0) == 0) {
                report = line.substr(std::string(kReportPrefix).size());
            }
        }
        EXPECT_EQ(c.report, report) << output;
    }
}

} // namespace
