// The registration and password pages after the registration server was
// replaced, seen from the window: ./tessaview on its sign-in page against
// the fake back end (tess-fake-backend), which is stopped and started again
// on the same ports, with a key of its own, before anyone signed in. The
// request each page sends under the old key is one the new server cannot
// read; the program learns the new key, sends it again, and the page gets
// its answer: the registration its "Registration successful", the
// forgotten password its word that the mail went. Every step waits for a
// line the program or the back end logs; screenshots go to test-artifacts/.
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;

namespace signuplog {
constexpr const char* kServerKnown = "OnFrame(FRAME_CMD_GET_ADDR_ID,FRAME_CMD_RES)";
constexpr const char* kServerClosed = tess::test::marks::kServerClosed;
constexpr const char* kConnected = "-------127.0.0.1------";
constexpr const char* kRegistrationShown = "RegisterScene: step 1 of the registration is shown";
constexpr const char* kEmailCheckShown = "RegisterScene: step 2 of the registration is shown";
constexpr const char* kPasswordPageShown = "SendEmail: the password page is shown";
constexpr const char* kRegistered = "PopListView: message box \"Registration successful";
constexpr const char* kMailSent = "PopListView: message box \"Please login to your mail box and reset your password.";
std::string keyAskedAgain(int cmd) {
    return "ServerChangeMgr: the request of command " + std::to_string(cmd) + " got no answer in 6 s";
}
} // namespace signuplog

namespace signupbackend {
constexpr const char* kRegistration = "received 15 request";
constexpr const char* kForgottenPassword = "received 28 request";
} // namespace signupbackend

// In the program's design space (640 units wide, origin bottom left).
namespace signupdesign {
constexpr Vec2 kCreateAccountButton{320, 105};
constexpr Vec2 kForgottenLink{320, 51};
constexpr Vec2 kRegistrationEmailField{320, 539};
constexpr Vec2 kRegistrationPasswordField{320, 428};
constexpr Vec2 kLowerField{320, 427}; // the e-mail check; the password page's address
constexpr Vec2 kPageButton{460, 178}; // Next, Submit
} // namespace signupdesign

constexpr const char* kSignUpEmail = "new-user@example.com";
constexpr const char* kSignUpPassword = "Fresh1234";

class SignUpAfterRestartProgramE2ETest : public tess::test::TempHomeTest {
protected:
    // The sign-in page up, the registration server's key learned, then the
    // back end replaced.
    void SetUp() override {
        ASSERT_TRUE(session.startBackend()) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_TRUE(program().waitFor(signuplog::kServerKnown)) << "the registration server's key was learned";
        const size_t before = program().mark();
        ASSERT_TRUE(session.restartBackend("backend-restarted.log")) << session.backend().output();
        ASSERT_TRUE(program().waitFor(signuplog::kServerClosed, before)) << "the program saw the server go";
        // The password page writes its request on the link, which takes it
        // only once the link has connected again.
        const size_t closed = program().mark();
        ASSERT_TRUE(program().waitFor(signuplog::kConnected, closed)) << program().output().substr(before);
    }

    void fill(Vec2 field, const std::string& text) {
        session.click(field);
        session.type(text);
    }

    tess::test::ProgramRunner& program() { return session.program(); }

    ProgramSession session{home};
};

TEST_F(SignUpAfterRestartProgramE2ETest, RegistrationReachesTheRestartedServer) {
    session.clickAndWait(signupdesign::kCreateAccountButton, signuplog::kRegistrationShown);
    fill(signupdesign::kRegistrationEmailField, kSignUpEmail);
    fill(signupdesign::kRegistrationPasswordField, kSignUpPassword);
    session.clickAndWait(signupdesign::kPageButton, signuplog::kEmailCheckShown);
    fill(signupdesign::kLowerField, kSignUpEmail);
    const size_t sent = program().mark();
    session.click(signupdesign::kPageButton);
    ASSERT_TRUE(program().waitFor(signuplog::kRegistered, sent, 60s)) << program().output().substr(sent);
    EXPECT_TRUE(session.backend().waitFor(signupbackend::kRegistration, 1s)) << session.backend().output();
    EXPECT_TRUE(program().waitFor(signuplog::keyAskedAgain(15), sent, 1s)) << "the new server's key was learned";
    session.screenshot("sign-up-after-restart-registered");
}

TEST_F(SignUpAfterRestartProgramE2ETest, TheForgottenPasswordRequestReachesTheRestartedServer) {
    session.clickAndWait(signupdesign::kForgottenLink, signuplog::kPasswordPageShown);
    fill(signupdesign::kLowerField, ProgramSession::kEmail);
    const size_t sent = program().mark();
    session.click(signupdesign::kPageButton);
    ASSERT_TRUE(program().waitFor(signuplog::kMailSent, sent, 60s)) << program().output().substr(sent);
    EXPECT_TRUE(session.backend().waitFor(signupbackend::kForgottenPassword, 1s)) << session.backend().output();
    EXPECT_TRUE(program().waitFor(signuplog::keyAskedAgain(28), sent, 1s)) << "the new server's key was learned";
    session.screenshot("password-after-restart-mail-sent");
}

} // namespace
