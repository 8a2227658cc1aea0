// Programs in the background: a wait sees the lines the program writes
// (standard output and error), from a mark on; it ends false when the
// deadline passes or the program ends without the line; stop asks the
// program to end and kills one that will not; a port a server reports is
// read from its whole line.
#include "tests/support/ProgramRunner.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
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

// A server that binds a port the system picks reports it in a line: the
// port is read from the first such line after the mark, and anything that
// is not a port there gives 0 without waiting out the deadline.
TEST_F(ProgramRunnerTest, AReportedPortIsReadFromItsLine) {
    struct Case {
        const char* name;
        const char* body;
        uint16_t port;
    };
    const Case cases[] = {
        {"a port", "print('listening on 40123')", 40123},
        {"the first of two", "print('starting')\nprint('listening on 1')\nprint('listening on 2')", 1},
        {"a word", "print('listening on port 40123')", 0},
        {"past the last port", "print('listening on 65536')", 0},
        {"nothing", "print('listening on ')", 0},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(program.start(peer(c.body), log("peer" + std::to_string(++run) + ".log")));
        EXPECT_EQ(program.waitForPort("listening on "), c.port) << program.output();
        EXPECT_TRUE(program.running()) << "the answer came from the line, not the deadline";
        EXPECT_EQ(program.stop(), 0);
    }

    ASSERT_TRUE(program.start(peer("print('listening on 1')"), log("marked.log")));
    ASSERT_TRUE(program.waitFor("listening on 1\n"));
    EXPECT_EQ(program.waitForPort("listening on ", program.mark(), 200ms), 0) << "the line came before the mark";
    EXPECT_EQ(program.stop(), 0);

    ASSERT_TRUE(program.start({python(), "-c", "import sys\nprint('could not listen')\nsys.exit(1)"},
                              log("failed.log")));
    EXPECT_EQ(program.waitForPort("listening on "), 0) << "a program that ended reports no port";
    EXPECT_EQ(program.stop(), 1);
}

// The port is read once its line has ended: a line written in two parts
// is not taken for the digits of its first part.
TEST_F(ProgramRunnerTest, AReportedPortIsReadOnceItsLineEnds) {
    ASSERT_TRUE(program.start(peer("signal.signal(signal.SIGUSR1, lambda *a: print('23', flush=True))\n"
                                   "sys.stdout.write('listening on 401')"),
                              log("peer.log")));
    ASSERT_TRUE(program.waitFor("listening on 401"));
    EXPECT_EQ(program.waitForPort("listening on ", 0, 200ms), 0) << "the line has not ended";
    ASSERT_EQ(::kill(program.pid(), SIGUSR1), 0);
    EXPECT_EQ(program.waitForPort("listening on "), 40123) << program.output();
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
