/*
 * Checks what a TempHome promises: HOME and the XDG folders point into a fresh folder while it
 * lives, and afterwards the variables are back and the folder is gone. The first tests read the
 * environment and the disk inside and after a block. A further one follows the settings store from
 * an ended home to the current one, and the last runs a sibling program, one child test at a time,
 * and lists what it left behind. The folder helpers serve both the checks and their failure
 * messages.
 */
#include "tests/support/TempHome.h"

#include "engine/base/UserDefault.h"
#include "tests/support/RunProgram.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tess::test {
namespace {

// Any failure of stat counts as absent, so a link whose target is gone does not exist here either.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Everything under the folder, as paths relative to it.
std::vector<std::string> entriesUnder(const std::string& folder) {
    std::vector<std::string> entries;
    std::error_code error;
    // With the error_code overloads a folder that is missing gives an empty list instead of an
    // exception, and the walk stops at the first error.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        entries.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    return entries;
}

std::string joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        text += "\n  " + entry;
    }
    return text;
}

TEST(TempHome, PointsHomeAndXdgIntoAFreshEmptyFolderAndRestoresThem) {
    // HOME and TMPDIR must be set when this test starts: getenv gives null for an unset variable,
    // and a std::string cannot be built from null.
    const std::string before = std::getenv("HOME");
    const std::string temporaryBefore = std::getenv("TMPDIR");
    std::string path;
    {
        TempHome home;
        path = home.path();
        EXPECT_EQ(std::string(std::getenv("HOME")), path);
        EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), path + "/.config");
        EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")), path + "/.local/share");
        EXPECT_EQ(std::string(std::getenv("XDG_CACHE_HOME")), path + "/.cache");
        EXPECT_EQ(std::string(std::getenv("TMPDIR")), temporaryBefore);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: with TMPDIR at /tmp the path must begin with /tmp/tess-home-.
        EXPECT_EQ(path.rfind(temporaryBefore + "/tess-home-", 0), 0u) << path;
        EXPECT_TRUE(entriesUnder(path).empty()) << joined(entriesUnder(path));
        EXPECT_TRUE(writeFile(home.file("x.txt"), "abc"));
        EXPECT_EQ(readFile(home.file("x.txt")), "abc");
        EXPECT_EQ(homeFile("x.txt"), home.file("x.txt"));
    }
    EXPECT_EQ(std::string(std::getenv("HOME")), before);
    EXPECT_EQ(homeFile("x.txt"), before + "/x.txt");
    EXPECT_FALSE(exists(path)) << "folder was not removed";
}

TEST(TempHome, TheProcessHomeHoldsTheTemporaryFolderAndPutsItBack) {
    const std::string temporaryBefore = std::getenv("TMPDIR");
    std::string path;
    {
        TempHome home(TempHome::Holds::TheTemporaryFolder);
        path = home.path();
        EXPECT_EQ(std::string(std::getenv("TMPDIR")), path + "/tmp");
        EXPECT_EQ(::testing::TempDir(), path + "/tmp/");
        EXPECT_TRUE(writeFile(::testing::TempDir() + "y.txt", "def"));
    }
    EXPECT_EQ(std::string(std::getenv("TMPDIR")), temporaryBefore);
    EXPECT_FALSE(exists(path)) << "folder was not removed";
}

// Makes no TempHome itself, so it passes only if the process was already running in one that holds
// the temporary folder.
TEST(TempHome, TestProgramsNeverSeeTheRealHomeNorTheSharedTemporaryFolder) {
    const std::string home = std::getenv("HOME");
    EXPECT_NE(home.find("tess-home-"), std::string::npos) << home;
    EXPECT_EQ(::testing::TempDir(), home + "/tmp/");
}

// The settings store keeps the path of the file it opened: once that home
// is gone, what is set next belongs to the home the test is in.
TEST(TempHome, SettingsSetAfterAHomeEndsGoToTheHomeOfTheTestNotBackIntoTheEndedOne) {
    UserDefault::destroyInstance(); // the store opens in the home below
    std::string ended;
    {
        TempHome home;
        ended = home.path();
        UserDefault::getInstance()->setIntegerForKey("TempHomeProbe", 1);
        UserDefault::getInstance()->flush();
        // Without a file written here first, its absence after the block would prove nothing.
        ASSERT_TRUE(exists(home.file(".config/Tessaview/UserDefaults.plist")));
    }
    // The value differs from the 1 set in the ended home, so the 2 read back below can only come
    // from this call.
    UserDefault::getInstance()->setIntegerForKey("TempHomeProbe", 2);
    UserDefault::getInstance()->flush();
    EXPECT_FALSE(exists(ended)) << joined(entriesUnder(ended));
    EXPECT_TRUE(exists(homeFile(".config/Tessaview/UserDefaults.plist")));
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("TempHomeProbe"), 2);
    // The store outlives this test, so the probe key is taken out again.
    UserDefault::getInstance()->deleteValueForKey("TempHomeProbe");
}

// ----- whole test processes (tests/support/TempHomeChild.cpp) -------------------

std::string childProgram() {
    // The program sits beside this one: /build/run gives /build/tess_temp_home_child. If readlink
    // fails the path is empty, rfind gives npos, npos + 1 wraps to 0 and the bare program name
    // remains.
    char self[PATH_MAX] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? static_cast<size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + "tess_temp_home_child";
}

// Each child test in a process of its own, with a temporary folder (TMPDIR)
// and a home of its own here: the temporary folder holds nothing afterwards,
// and the home it starts with (a user's, outside the tests) holds nothing
// either, so nothing was saved there once the test home was gone.
TEST(TempHome, ATestProcessLeavesNothingInTheTemporaryFolderNorInTheHomeItStartedWith) {
    const char* const tests[] = {
        "HomeChild.ChangesSettingsUpToItsEnd",
        "HomeChild.RunsAThreadsafeDeathTest",
        "HomeChild.StartsAProgramThatLooksForTheSoundServer",
        "HomeChild.LeavesAFileInTheTemporaryFolder",
    };
    for (const char* test : tests) {
        SCOPED_TRACE(test);
        // A new place for each child test, so that what one leaves behind is not blamed on the
        // next.
        TempHome place;
        const std::string temporary = place.file("child-tmp");
        const std::string home = place.file("child-home");
        ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
        // The XDG folders are named along with HOME, so that they too lie under the folder listed
        // below.
        const RunResult run =
            runProgram({childProgram(), std::string("--gtest_filter=") + test}, "",
                       {"TMPDIR=" + temporary, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                        "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(entriesUnder(temporary).empty()) << joined(entriesUnder(temporary));
        EXPECT_TRUE(entriesUnder(home).empty()) << joined(entriesUnder(home));
    }
}

} // namespace
} // namespace tess::test
