// The sign-in page's requests that the server never answers, seen from the
// window: ./tessaview against the fake back end (tess-fake-backend).
//   - An account so large that the sign-in reply is over the frame limit:
//     the reply is refused for its length, and the page's wait ends with
//     its "Oops! Please Try Again." box instead of a spinner left for ever.
//   - The back end restarted while the program was not signed in: the new
//     server holds a key of its own and cannot read the dispatch sent under
//     the old one; the program learns the new key, sends it again, and the
//     sign-in goes through without a restart of the program.
// Every step waits for a line the program or the back end logs;
// screenshots go to test-artifacts/.
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace unanswered {
constexpr const char* kRefused = "*****len error!!******";
constexpr const char* kSignInEnded = "The ask of command 17 ends without its answer: a frame was refused for its length";
constexpr const char* kTryAgain = "PopListView: message box \"Oops! Please Try Again.";
constexpr const char* kServerKnown = "OnFrame(FRAME_CMD_GET_ADDR_ID,FRAME_CMD_RES)";
constexpr const char* kServerClosed = tess::test::marks::kServerClosed;
constexpr const char* kKeyAskedAgain = "ServerChangeMgr: the request of command 5 got no answer in 6 s";
} // namespace unanswered

// An account of 30,000 cameras: its sign-in reply, which carries the
// camera list, is over 4 MiB.
std::string writeLargeAccountScript(tess::test::TempHome& home) {
    const std::string path = home.file("large-account.json");
    std::ofstream out(path);
    out << "{\"authCode\":\"\",\"cameras\":[";
    const std::string note(100, 'n');
    for (int i = 0; i < 30000; ++i) {
        out << (i ? "," : "") << "{\"id\":" << 100000 + i << ",\"name\":\"Camera " << i
            << "\",\"type\":1,\"note\":\"" << note << "\",\"parameters\":\"{}\"}";
    }
    out << "]}";
    return out ? path : "";
}

class SignInUnansweredProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void fillIn() {
        session.click(marks::kEmailField);
        session.type(ProgramSession::kEmail);
        session.click(marks::kPasswordField);
        session.type(ProgramSession::kPassword);
    }
    tess::test::ProgramRunner& program() { return session.program(); }

    ProgramSession session{home};
};

TEST_F(SignInUnansweredProgramE2ETest, ASignInReplyOverTheFrameLimitEndsTheWaitWithTryAgain) {
    const std::string script = writeLargeAccountScript(home);
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    fillIn();
    const size_t before = program().mark();
    session.click(marks::kSignInButton);
    ASSERT_TRUE(program().waitFor(unanswered::kRefused, before, 60s)) << "the reply came and was refused";
    EXPECT_TRUE(program().waitFor(unanswered::kSignInEnded, before, 10s)) << program().output().substr(before);
    EXPECT_TRUE(program().waitFor(unanswered::kTryAgain, before, 10s)) << "the page says so";
    // The box is drawn over the page, the spinner gone: its white row of
    // the button lies where the page is dark.
    std::string shot;
    for (int look = 0; look < 50; ++look) {
        shot = session.capture("sign-in-reply-over-the-limit");
        if (ProgramSession::brightest(shot, 60, 395, 140, 40) > 0.9) {
            break;
        }
    }
    EXPECT_GT(ProgramSession::brightest(shot, 60, 395, 140, 40), 0.9) << "the box is on the page: " << shot;
    EXPECT_TRUE(program().running());
}

TEST_F(SignInUnansweredProgramE2ETest, SignsInAfterTheServerRestartedWhileSignedOut) {
    ASSERT_TRUE(session.startBackend()) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_TRUE(program().waitFor(unanswered::kServerKnown)) << "the registration server's key was learned";
    const size_t before = program().mark();
    ASSERT_TRUE(session.restartBackend("backend-restarted.log")) << session.backend().output();
    ASSERT_TRUE(program().waitFor(unanswered::kServerClosed, before)) << "the program saw the server go";
    session.screenshot("sign-in-after-restart-01-page");
    const size_t signing = program().mark();
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, marks::kHomeGridTwoRows));
    EXPECT_TRUE(program().waitFor(unanswered::kKeyAskedAgain, signing, 1s)) << "the new server's key was learned";
    session.screenshot("sign-in-after-restart-02-home");
}

} // namespace
