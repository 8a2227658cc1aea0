// Tests that end the ways a test process ends, for
// tests/support/selftest/TempHomeTest.cpp to run one at a time in a process
// of its own, with a temporary folder and a home of its choosing, and look
// at what they left there.
#include "engine/base/UserDefault.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Settings changed up to the test's last step: the store's writer thread is
// still saving them while the program ends.
TEST(HomeChild, ChangesSettingsUpToItsEnd) {
    const std::string value(64 * 1024, 'v');
    for (int i = 0; i < 40; ++i) {
        tess::UserDefault::getInstance()->setStringForKey("HomeChildValue", value + std::to_string(i));
    }
}

// A death test in the style that runs the program afresh for the statement,
// whose process ends through exit, never reaching the end of main.
TEST(HomeChild, RunsAThreadsafeDeathTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            tess::UserDefault::getInstance()->setIntegerForKey("HomeChildDeath", 1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A program the test starts that looks for the sound server, as FFmpeg's
// and GStreamer's sound devices do: its client library keeps a folder of
// its own, which it never removes.
TEST(HomeChild, StartsAProgramThatLooksForTheSoundServer) {
    (void)tess::test::runProgram({"gst-launch-1.0", "-q", "pulsesrc", "num-buffers=1", "!", "fakesink"});
}

// A scratch file in the temporary folder that the test does not remove.
TEST(HomeChild, LeavesAFileInTheTemporaryFolder) {
    std::ofstream(::testing::TempDir() + "left-behind.bin") << "scratch";
}

} // namespace
