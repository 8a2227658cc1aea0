// A signed-in ./tessaview whose relogins are never answered while the
// server answers everything else (tess-fake-backend --lose-answers-file:
// the answers to 18 lost on a live link). The link connects again (a code 1
// notice): its relogin, and each one sent again under the key asked anew,
// goes unanswered; the third of those counts as the third refusal and
// opens the silent re-login page, whose attempt ends at "Oops! Please Try
// Again." 30 s later. From then on nothing of that attempt goes: a
// connection made again carries no relogin, and none reaches the back end
// until Try Again is pressed, which makes one attempt. Every step waits
// for a line the program or the back end logs; screenshots go to
// test-artifacts/.
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

// Named: the test programs compile their files in batches.
namespace reloginunanswered {
namespace {

using namespace std::chrono_literals;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kCounted = "ServerChangeMgr: the relogin got no answer from a server that answers the link";
constexpr const char* kPageOpens = marks::kReloginPageOpens;
constexpr const char* kTryAgain = marks::kTryAgainBox;
constexpr const char* kHeld = "ServerChangeMgr: the re-login page shows Try Again";
constexpr const char* kNoReloginOnConnect = "LinuxNetMgr: the re-login page waits for Try Again; no relogin goes";
constexpr const char* kHoldEnds = "ServerChangeMgr: the re-login page's hold on the relogins ends";
} // namespace logged

namespace backend {
constexpr const char* kLosing = "losing answers: 18";
constexpr const char* kNotice = "sent 0 notice: {\"code\":1}";
constexpr const char* kRelogin = "application server received 18 request";
constexpr const char* kLost = "lost the answer to 18";
constexpr const char* kDispatch = "registration server received 5 request";
} // namespace backend

// The Try Again button at the page's bottom right.
constexpr tess::Vec2 kTryAgainButton{420, 180};

class ReloginUnansweredProgramE2ETest : public tess::test::TempHomeTest {
protected:
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    void append(const std::string& file, const std::string& line) {
        std::ofstream out(file, std::ios::app);
        out << line << "\n";
    }

    // The servers tell every client to connect again; the program has.
    void connectAgain() {
        const size_t before = backend().mark();
        append(notices, "{\"code\":1}");
        ASSERT_TRUE(backend().waitFor(backend::kNotice, before)) << backend().output();
    }

    ProgramSession session{home};
    std::string notices = home.file("notices");
    std::string lost = home.file("lost");
};

TEST_F(ReloginUnansweredProgramE2ETest, TheThirdOpensTheReloginPageWhoseTryAgainHoldsTheRelogins) {
    ASSERT_TRUE(tess::test::writeFile(notices, ""));
    ASSERT_TRUE(tess::test::writeFile(lost, ""));
    ASSERT_TRUE(session.startBackend({"--net-error-file", notices, "--lose-answers-file", lost}))
        << backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, marks::kHomeGridTwoRows));

    const size_t armed = backend().mark();
    append(lost, "18");
    ASSERT_TRUE(backend().waitFor(backend::kLosing, armed)) << backend().output();
    const size_t before = program().mark();
    ASSERT_NO_FATAL_FAILURE(connectAgain());
    const auto lostFrom = std::chrono::steady_clock::now();

    // Unanswered while the key is answered: counted, and the third opens the page.
    ASSERT_TRUE(program().waitFor(logged::kPageOpens, before, 60s)) << program().output().substr(before);
    EXPECT_EQ(program().count(logged::kCounted, before), 3u) << program().output().substr(before);
    EXPECT_LE(std::chrono::steady_clock::now() - lostFrom, 40s);
    EXPECT_GE(backend().count(backend::kLost, armed), 3u) << backend().output();
    const size_t opened = program().mark();
    ASSERT_TRUE(program().waitFor(logged::kTryAgain, opened, 45s)) << program().output().substr(opened);
    EXPECT_LE(std::chrono::steady_clock::now() - lostFrom, 75s) << "the page's 30 s after the third";
    ASSERT_TRUE(program().waitFor(logged::kHeld, opened, 1s)) << program().output().substr(opened);
    session.screenshot("relogin-unanswered-01-try-again");

    // Nothing of the attempt goes: a connection made again carries no relogin.
    const size_t box = program().mark();
    const size_t backendBox = backend().mark();
    ASSERT_NO_FATAL_FAILURE(connectAgain());
    // Where the link's own relogin would go, at the connect.
    ASSERT_TRUE(program().waitFor(logged::kNoReloginOnConnect, box, 30s)) << program().output().substr(box);
    EXPECT_EQ(backend().count(backend::kRelogin, backendBox), 0u) << backend().output().substr(backendBox);
    EXPECT_EQ(program().count("FRAME_CMD_USER_RELOGIN,FRAME_CMD_REQ", box), 0u) << program().output().substr(box);

    // Try Again: one attempt, through the registration server.
    const size_t pressed = backend().mark();
    const size_t programPressed = program().mark();
    session.click(marks::kOneLineBoxButton); // the box's OK
    settingstest::clickUntil(session, kTryAgainButton, program(), logged::kHoldEnds);
    ASSERT_EQ(program().count(logged::kHoldEnds, programPressed), 1u) << program().output().substr(programPressed);
    EXPECT_TRUE(backend().waitFor(backend::kRelogin, pressed, 30s)) << backend().output().substr(pressed);
    EXPECT_EQ(backend().count(backend::kDispatch, pressed), 1u) << backend().output().substr(pressed);
    EXPECT_TRUE(program().running());
}

} // namespace
} // namespace reloginunanswered
