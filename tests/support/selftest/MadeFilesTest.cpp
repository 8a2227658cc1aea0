/*
 * Checks that makeFilesOnce runs a maker once for a set of arguments and serves later calls with
 * copies from the folder that kMadeFilesVariable names. The fixture points that variable at a new
 * folder in the test's temporary home and restores it afterwards. The tests count the runs of a
 * fake maker and compare the files it writes, which tells a copy from a second run.
 */
#include "tests/support/MadeFiles.h"
#include "tests/support/TempHome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// A maker that writes its arguments' text into each output it names as
// "out=<path>" (or "<path>" after "to"), counting its runs; it fails when
// told to.
struct CountingMaker {
    int runs = 0;
    bool fail = false;

    bool operator()(const std::vector<std::string>& argv) {
        ++runs;
        if (fail) {
            return false;
        }
        std::string text;
        for (const std::string& argument : argv) {
            // Output paths stay out of the text, so runs for the same clip at other paths differ
            // in their run number alone.
            if (argument.rfind("out=", 0) != 0) {
                text += argument + " ";
            }
        }
        for (size_t i = 0; i < argv.size(); ++i) {
            if (argv[i].rfind("out=", 0) == 0) {
                // The run number and the argument's index make each file's text its own: a first
                // run with maker, ball and two outputs writes "maker ball 1 2" and "maker ball 1
                // 3".
                writeFile(argv[i].substr(4), text + std::to_string(runs) + " " + std::to_string(i));
            }
        }
        return true;
    }
};

class MadeFilesTest : public TempHomeTest {
protected:
    void SetUp() override {
        const char* before = std::getenv(kMadeFilesVariable);
        // Copied into a string, since the setenv below may invalidate the pointer getenv returned.
        saved = before != nullptr ? before : "";
        hadVariable = before != nullptr;
        folder = home.file("made");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ::setenv(kMadeFilesVariable, folder.c_str(), 1);
    }
    void TearDown() override {
        if (hadVariable) {
            ::setenv(kMadeFilesVariable, saved.c_str(), 1);
        } else {
            ::unsetenv(kMadeFilesVariable);
        }
    }

    bool make(CountingMaker& maker, const std::string& clip, const std::vector<std::string>& outputs) {
        std::vector<std::string> argv = {"maker", clip};
        for (const std::string& output : outputs) {
            argv.push_back("out=" + output);
        }
        // The lambda refers to the caller's maker, so its runs are counted there even if the
        // callable is copied.
        return makeFilesOnce(argv, outputs, [&maker](const std::vector<std::string>& a) { return maker(a); });
    }

    std::string folder;
    std::string saved;
    bool hadVariable = false;
};

TEST_F(MadeFilesTest, TheSameArgumentsAtOtherPathsGetCopiesOfTheFirstRunsFiles) {
    CountingMaker maker;
    ASSERT_TRUE(make(maker, "ball", {home.file("a.h264"), home.file("a.aac")}));
    ASSERT_TRUE(make(maker, "ball", {home.file("b.h264"), home.file("b.aac")}));
    EXPECT_EQ(maker.runs, 1);
    EXPECT_EQ(readFile(home.file("b.h264")), readFile(home.file("a.h264")));
    EXPECT_EQ(readFile(home.file("b.aac")), readFile(home.file("a.aac")));
    EXPECT_NE(readFile(home.file("a.h264")), readFile(home.file("a.aac"))) << "each output keeps its own file";
}

TEST_F(MadeFilesTest, OtherArgumentsAFailedRunOrNoFolderRunTheMakerAgain) {
    CountingMaker maker;
    ASSERT_TRUE(make(maker, "ball", {home.file("a.ts")}));
    ASSERT_TRUE(make(maker, "snow", {home.file("b.ts")}));
    EXPECT_EQ(maker.runs, 2) << "other arguments";
    EXPECT_NE(readFile(home.file("a.ts")), readFile(home.file("b.ts")));

    maker.fail = true;
    EXPECT_FALSE(make(maker, "bars", {home.file("c.ts")}));
    maker.fail = false;
    // The failure was run 3; had it been kept as a result, this call would not reach run 4.
    ASSERT_TRUE(make(maker, "bars", {home.file("c.ts")}));
    EXPECT_EQ(maker.runs, 4) << "a failed run keeps nothing";

    ::unsetenv(kMadeFilesVariable);
    // The first call already made "ball" with the folder set, so only the missing variable
    // explains a fifth run.
    ASSERT_TRUE(make(maker, "ball", {home.file("d.ts")}));
    EXPECT_EQ(maker.runs, 5) << "without the variable every call runs";
}

TEST_F(MadeFilesTest, ARunThatSaysItSucceededButWroteNothingFails) {
    int runs = 0;
    auto silent = [&runs](const std::vector<std::string>&) {
        ++runs;
        return true;
    };
    // The maker's true is not enough: the named output must exist. The second call differs only in
    // its path and must run again, so the empty result was not kept.
    EXPECT_FALSE(makeFilesOnce({"maker", "out=" + home.file("a.ts")}, {home.file("a.ts")}, silent));
    EXPECT_FALSE(makeFilesOnce({"maker", "out=" + home.file("b.ts")}, {home.file("b.ts")}, silent));
    EXPECT_EQ(runs, 2);
}

} // namespace
} // namespace tess::test
