// Programs in the background: a wait sees the lines the program writes
// (standard output and error), from a mark on; it ends false when the
// deadline passes or the program ends without the line; stop asks the
// program to end and kills one that will not.
#include "tests/support/ProgramRunner.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace tess::test {
namespace {

using namespace std::chrono_literals;

std::string python() {
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// A peer that runs the given lines, then waits to be told to end (SIGTERM
// ends it with status 0).
std::vector<std::string> peer(const std::string& body) {
    return {python(), "-c",
            "import os, signal, sys\n"
            "signal.signal(signal.SIGTERM, lambda *a: os._exit(0))\n" +
                body + "\nsys.stdout.flush()\nsys.stderr.flush()\nsignal.pause()\n"};
}

class ProgramRunnerTest : public TempHomeTest {
protected:
    std::string log(const std::string& name) { return home.file(name); }
    ProgramRunner program;
};

TEST_F(ProgramRunnerTest, WaitsForALineOnEitherStreamAndStopsTheProgram) {
    ASSERT_TRUE(program.start(peer("print('ready on 127.0.0.1:5000')\nprint('warned', file=sys.stderr)"),
                              log("peer.log")));
    EXPECT_TRUE(program.waitFor("ready on 127.0.0.1:5000"));
    EXPECT_TRUE(program.waitFor("warned"));
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.count("ready"), 1u);
    EXPECT_EQ(program.stop(), 0);
    EXPECT_FALSE(program.running());
    EXPECT_NE(program.output().find("warned"), std::string::npos) << "the output outlives the program";
    EXPECT_EQ(readFile(program.outputPath()), program.output());
    EXPECT_NE(program.outputPath().find("ProgramRunnerTest.WaitsForALineOnEitherStreamAndStopsTheProgram-peer.log"),
              std::string::npos)
        << "tests side by side never share an output file";
}

TEST_F(ProgramRunnerTest, AWaitFromAMarkSeesOnlyLaterLinesAndEndsAtItsDeadline) {
    ASSERT_TRUE(program.start(peer("print('step')"), log("peer.log")));
    ASSERT_TRUE(program.waitFor("step"));
    const size_t after = program.mark();
    EXPECT_EQ(after, program.output().size());
    EXPECT_FALSE(program.waitFor("step", after, 200ms)) << "the line came before the mark";
    EXPECT_EQ(program.count("step", after), 0u);
    EXPECT_TRUE(program.running()) << "a wait that ran out leaves the program alone";
}

TEST_F(ProgramRunnerTest, AWaitEndsWhenTheProgramExitsWithoutTheLine) {
    ASSERT_TRUE(program.start({python(), "-c", "import sys\nprint('bye')\nsys.exit(3)"}, log("peer.log")));
    EXPECT_FALSE(program.waitFor("never written"));
    EXPECT_FALSE(program.running());
    EXPECT_TRUE(program.waitFor("bye")) << "what it wrote before it ended";
    EXPECT_EQ(program.stop(), 3);
}

// A wait for the end sends nothing: a program that keeps running is
// still running at the deadline; one that ends by itself is seen at once,
// with what it wrote last and its own status.
TEST_F(ProgramRunnerTest, AWaitForTheEndAsksNothingOfTheProgram) {
    ASSERT_TRUE(program.start({python(), "-c",
                               "import signal\nprint('waiting', flush=True)\nsignal.pause()"},
                              log("peer.log")));
    ASSERT_TRUE(program.waitFor("waiting"));
    EXPECT_FALSE(program.waitForEnd(200ms));
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.stop(), -1) << "ended by the stop's signal";

    ASSERT_TRUE(program.start({python(), "-c", "import sys\nprint('leaving')\nsys.exit(5)"}, log("peer2.log")));
    EXPECT_TRUE(program.waitForEnd());
    EXPECT_FALSE(program.running());
    EXPECT_NE(program.output().find("leaving"), std::string::npos);
    EXPECT_EQ(program.stop(), 5);
}

TEST_F(ProgramRunnerTest, AProgramThatIgnoresTheRequestIsKilledAfterTheDeadline) {
    ASSERT_TRUE(program.start({python(), "-c",
                               "import signal, sys\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                               "print('stubborn')\nsys.stdout.flush()\nwhile True: signal.pause()\n"},
                              log("peer.log")));
    ASSERT_TRUE(program.waitFor("stubborn"));
    EXPECT_EQ(program.stop(300ms), -1);
    EXPECT_FALSE(program.running());
}

TEST_F(ProgramRunnerTest, TheExtraEnvironmentReachesTheProgramInPlaceOfTheTestsOwn) {
    ::setenv("TESS_RUNNER_TEST", "the test's", 1);
    ASSERT_TRUE(program.start(peer("print('value=' + os.environ.get('TESS_RUNNER_TEST', 'unset'))\n"
                                   "print('home=' + os.environ.get('HOME', 'unset'))"),
                              log("peer.log"), {"TESS_RUNNER_TEST=given"}));
    ::unsetenv("TESS_RUNNER_TEST");
    EXPECT_TRUE(program.waitFor("value=given\n")) << program.output();
    EXPECT_TRUE(program.waitFor("home=" + home.path() + "\n")) << "the rest as the test has it";
}

TEST_F(ProgramRunnerTest, AProgramThatCannotStartIsReportedAndARunnerStartsAgain) {
    EXPECT_FALSE(program.start({home.file("no-such-program")}, log("none.log")));
    EXPECT_FALSE(program.running());
    EXPECT_EQ(program.stop(), -1);
    ASSERT_TRUE(program.start(peer("print('first')"), log("first.log")));
    EXPECT_FALSE(program.start(peer("print('other')"), log("other.log"))) << "one program at a time";
    ASSERT_TRUE(program.waitFor("first"));
    EXPECT_EQ(program.stop(), 0);
    ASSERT_TRUE(program.start(peer("print('second')"), log("second.log")));
    EXPECT_TRUE(program.waitFor("second"));
    EXPECT_EQ(program.output().find("first"), std::string::npos) << "a new run, a new output";
}

} // namespace
} // namespace tess::test
