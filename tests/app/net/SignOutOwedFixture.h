// A signed-in ./tessaview told by its server to sign out (the network-error
// notice with code 4, "Login error, please login again!"), its box left up,
// while the link is lost: the back end (tess-fake-backend) is replaced, so
// the link connects again at once, or it hangs (SIGSTOP) until the link
// gives the silent connection up and connects again. The sign-out the
// notice asked for is owed until the box is closed; meanwhile the link
// sends no relogin, it signs out: the sign-in page shows the notice's
// text, and no server hears a relogin. The viewer binds no fixed port
// (SignOutOwedProgramInputE2ETest.cpp); camera and hub mode serve camera
// mode's TCP 18080 and run in a network namespace each
// (SignOutOwedProgramPort18080InputE2ETest.cpp). Every step waits for a
// line the program or the back end logs; screenshots go to test-artifacts/.
#pragma once

#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>

namespace signoutowed {

using namespace std::chrono_literals;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kHubStarts = tess::test::marks::kHubStarts;
constexpr const char* kReloginAccepted = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES):{\"accountInfo\"";
constexpr const char* kNoticeBox = "PopListView: message box ";
constexpr const char* kServerClosed = tess::test::marks::kServerClosed;
constexpr const char* kNoRelogin = "LinuxNetMgr: the server's sign-out is owed; no relogin goes, the account signs out";
constexpr const char* kSignedOut = "NetErrorExit: the sign-out the server asked for is done (its box went unread)";
constexpr const char* kLinkTimedOut = tess::test::marks::kLinkTimedOut;
constexpr const char* kReloginSent = "sendFrame(FRAME_CMD_USER_RELOGIN";
} // namespace logged

namespace backend {
constexpr const char* kRelogin = "application server received 18 request";
constexpr const char* kNotice = "sent 0 notice: {\"code\":4}";
} // namespace backend

// How the link is lost under the box.
enum class Loss { ServerReplaced, ServerHangs };

class SignOutOwedProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void TearDown() override {
        // A stopped back end would hold its runner's end for its whole deadline.
        if (backendStopped) {
            (void)::kill(session.backend().pid(), SIGCONT);
        }
    }

    tess::test::ProgramRunner& program() { return session.program(); }

    // mode 1 viewer, 2 camera, 3 hub; `name` names the screenshots.
    void noticeLeftUpWhileTheLinkIsLost(int mode, const std::string& name, Loss loss = Loss::ServerReplaced) {
        const std::string notices = home.file("notices");
        ASSERT_TRUE(tess::test::writeFile(notices, ""));
        ASSERT_TRUE(session.startBackend({"--net-error-file", notices})) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
        if (mode != 1) {
            ASSERT_NO_FATAL_FAILURE(session.relaunchInMode(mode, "tessaview-" + name + ".log"));
            ASSERT_TRUE(program().waitFor(mode == 3 ? logged::kHubStarts : marks::kCameraModeRates))
                << program().output();
            ASSERT_TRUE(program().waitFor(logged::kReloginAccepted)) << "the saved account signed in";
        }

        const size_t before = program().mark();
        const size_t backendBefore = session.backend().mark();
        {
            std::ofstream out(notices, std::ios::app);
            out << "{\"code\":4}\n";
        }
        ASSERT_TRUE(session.backend().waitFor(backend::kNotice, backendBefore)) << session.backend().output();
        ASSERT_TRUE(program().waitFor(logged::kNoticeBox, before)) << program().output().substr(before);
        if (mode != 2) { // camera mode's live preview never rests
            session.screenshot(name + "-01-notice");
        }

        // The box left up; the server replaced or hanging under it.
        const size_t lost = program().mark();
        if (loss == Loss::ServerReplaced) {
            ASSERT_TRUE(session.restartBackend("backend-restarted.log")) << session.backend().output();
            ASSERT_TRUE(program().waitFor(logged::kServerClosed, lost)) << "the program saw the server go";
        } else {
            ASSERT_EQ(::kill(session.backend().pid(), SIGSTOP), 0);
            backendStopped = true;
            ASSERT_TRUE(program().waitFor(logged::kLinkTimedOut, lost)) << "the link gave the silent server up";
        }
        const bool signedOut = program().waitFor(ProgramSession::kSignInPage, lost);
        if (backendStopped) {
            ASSERT_EQ(::kill(session.backend().pid(), SIGCONT), 0);
            backendStopped = false;
        }
        ASSERT_TRUE(signedOut) << program().output().substr(lost);
        EXPECT_EQ(program().count(logged::kNoRelogin, lost), 1u) << program().output().substr(lost);
        EXPECT_EQ(program().count(logged::kSignedOut, lost), 1u) << program().output().substr(lost);
        EXPECT_EQ(program().count(logged::kReloginSent, lost), 0u) << "no relogin sent after the notice";
        // Signed out, the program holds no session to sign in with again.
        if (loss == Loss::ServerReplaced) {
            EXPECT_EQ(session.backend().count(backend::kRelogin), 0u) << session.backend().output();
        }
        EXPECT_EQ(program().count(logged::kReloginAccepted, lost), 0u);
        session.screenshot(name + "-02-signed-out");
        EXPECT_TRUE(program().running());
    }

    ProgramSession session{home};
    bool backendStopped = false;
};

} // namespace signoutowed
