// A termination signal to a signed-in ./tessaview, as a logout or a service
// manager's stop sends SIGTERM and a terminal's Ctrl-C SIGINT: the program
// ends as when its window closes, in viewer, camera and hub mode. Each
// mode gets both signals, one run each (the saved session signs in by
// itself on the second): the process exits with status 0 after the lines
// of its ordinary end, camera mode's threads joined and the hub service
// and the link ended first, and nothing for the sanitizers to report.
// Camera and hub mode serve camera mode's TCP 18080, so each test runs in
// a network namespace of its own.
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kCameraRates = marks::kCameraModeRates;
constexpr const char* kHubStarts = tess::test::marks::kHubStarts;
constexpr const char* kHubEnds = "HubContral: the hub service ends";
constexpr const char* kLoopEnded = "Application: the frame loop has ended; the Director shuts down";
constexpr const char* kDevicesEnd = "AppDelegate: the program ends; device mode's threads end before the pages";
constexpr const char* kCameraJoined = "join Audio end";
constexpr const char* kLinkEnded = "LinuxNetMgr: the link has ended with its threads";
std::string signalSeen(int signal) {
    return "Application: signal " + std::to_string(signal) + " asks the program to end";
}
} // namespace logged

struct ModeCase {
    const char* name;
    int mode;                 // 1 viewer, 2 camera, 3 hub
    const char* running;      // the line that says the mode runs
    const char* threadsEnded; // a line of its own threads' end; null: none run
};

// One test per mode, not a parameterised one: the artifacts' file names
// are made of the test's name, which may hold no "/".
class EndSignalProgramE2ETest : public tess::test::TempHomeTest {
protected:
    // The signal to the running program; it ends by itself with status 0,
    // having written the ordinary end's lines in order after the signal's.
    void expectOrdinaryEnd(const ModeCase& given, int signal) {
        const size_t before = session.program().mark();
        ASSERT_EQ(::kill(session.program().pid(), signal), 0);
        ASSERT_TRUE(session.program().waitForEnd()) << "the program ends by itself";
        EXPECT_EQ(session.program().stop(), 0) << "exit status 0, not death by the signal";
        const std::string output = session.program().output();
        std::vector<std::string> lines = {logged::signalSeen(signal), logged::kLoopEnded, logged::kDevicesEnd};
        if (given.threadsEnded != nullptr) {
            lines.push_back(given.threadsEnded);
        }
        lines.push_back(logged::kLinkEnded);
        size_t at = before;
        for (const std::string& line : lines) {
            const size_t found = output.find(line, at);
            ASSERT_NE(found, std::string::npos) << "\"" << line << "\" after the ones before it:\n"
                                                << output.substr(before);
            at = found;
        }
        EXPECT_EQ(output.find("Sanitizer", before), std::string::npos) << output.substr(before);
        EXPECT_EQ(output.find("runtime error", before), std::string::npos) << output.substr(before);
    }

    void startInMode(const ModeCase& given, const std::string& logName) {
        if (given.mode == 1) {
            ASSERT_NO_FATAL_FAILURE(session.launch(logName));
        } else {
            ASSERT_NO_FATAL_FAILURE(session.relaunchInMode(given.mode, logName));
        }
        ASSERT_TRUE(session.program().waitFor(given.running)) << session.program().output();
    }

    // Signed in as a viewer, then (for camera and hub mode) started again in
    // the mode; SIGTERM; started again; SIGINT.
    void endBothWays(const ModeCase& given) {
        ASSERT_TRUE(session.startBackend()) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
        if (given.mode != 1) {
            ASSERT_NO_FATAL_FAILURE(startInMode(given, std::string("tessaview-") + given.name + "-sigterm.log"));
        }
        session.capture(std::string("end-signal-") + given.name + "-before-sigterm");
        ASSERT_NO_FATAL_FAILURE(expectOrdinaryEnd(given, SIGTERM));

        ASSERT_NO_FATAL_FAILURE(startInMode(given, std::string("tessaview-") + given.name + "-sigint.log"));
        session.capture(std::string("end-signal-") + given.name + "-before-sigint");
        ASSERT_NO_FATAL_FAILURE(expectOrdinaryEnd(given, SIGINT));
    }

    ProgramSession session{home};
};

TEST_F(EndSignalProgramE2ETest, SigtermAndSigintEndTheViewerAsClosingItsWindowDoes) {
    endBothWays({"viewer", 1, logged::kHomeGrid, nullptr});
}

TEST_F(EndSignalProgramE2ETest, SigtermAndSigintEndCameraModeAsClosingItsWindowDoes) {
    endBothWays({"camera", 2, logged::kCameraRates, logged::kCameraJoined});
}

TEST_F(EndSignalProgramE2ETest, SigtermAndSigintEndHubModeAsClosingItsWindowDoes) {
    endBothWays({"hub", 3, logged::kHubStarts, logged::kHubEnds});
}

} // namespace
