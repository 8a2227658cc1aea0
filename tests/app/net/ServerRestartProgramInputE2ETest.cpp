// The service's servers restarted under a signed-in program: ./tessaview
// signed in to the fake back end (tess-fake-backend) with the account's
// security code, then the back end stopped and started again on the same
// ports. The new back end holds a key of its own, as a replaced server
// does, and cannot read the relogin the program sends at once under the
// old key; the program learns the new key, signs in again by itself, and
// its home page and live view work on without a restart of the program.
// Every step waits for a line the program or the back end logs;
// screenshots go to test-artifacts/.
#include "tests/app/cameraview/LivePicture.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kHomePage;
using marks::kFrontDoorOpened;
using marks::kKeyRecord;
constexpr const char* kServerClosed = tess::test::marks::kServerClosed;
constexpr const char* kKeyAskedAgain = "the relogin got no answer";
constexpr const char* kReloginReply = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES)";
constexpr const char* kAccepted = "\"status\":1";
} // namespace logged

namespace backend {
constexpr const char* kRelogin = "application server received 18 request";
constexpr const char* kKeyRequest = "application server received 3 request";
} // namespace backend

const Vec2 kFrontDoorTile = marks::kFirstTile;
Vec2 backButton() { return marks::kCameraViewBackButton; }

class ServerRestartProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.startBackend()) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }

    // The back end restarted; true once the program's session is accepted
    // by the new one, having asked for its key.
    bool restartAndWaitForTheRelogin(const std::string& logName) {
        const size_t before = program().mark();
        if (!session.restartBackend(logName)) {
            ADD_FAILURE() << "the back end listens again: " << session.backend().output();
            return false;
        }
        EXPECT_TRUE(program().waitFor(logged::kServerClosed, before)) << "the program saw the server go";
        const bool answered = program().waitFor(logged::kReloginReply, before, 60s);
        const std::vector<std::string> replies = program().linesWith(logged::kReloginReply, before);
        const bool accepted = answered && replies.back().find(logged::kAccepted) != std::string::npos;
        EXPECT_TRUE(accepted) << program().output().substr(before);
        EXPECT_TRUE(session.backend().waitFor(backend::kKeyRequest, 1s)) << "the new server's key was asked for";
        EXPECT_TRUE(session.backend().waitFor(backend::kRelogin, 1s)) << session.backend().output();
        EXPECT_TRUE(program().waitFor(logged::kKeyAskedAgain, before, 1s));
        return accepted;
    }

    void openFrontDoorAndSeeItPlay(const std::string& name) {
        const size_t before = program().mark();
        // The home page may still slide into place and let a click pass.
        ASSERT_TRUE(cameraviewtest::clickUntil(program(), logged::kFrontDoorOpened,
                                               [&] { session.click(kFrontDoorTile); }))
            << "the camera view opens";
        ASSERT_TRUE(program().waitFor(logged::kKeyRecord, before)) << "the live stream came";
        EXPECT_TRUE(cameraviewtest::livePictureMoves(session, name)) << "the live picture plays";
    }

    tess::test::ProgramRunner& program() { return session.program(); }

    ProgramSession session{home};
};

// On the home page: the program signs in to the new server by itself, and
// a camera opened afterwards plays.
TEST_F(ServerRestartProgramE2ETest, SignsInAgainByItselfAndTheHomePageWorksOn) {
    session.screenshot("server-restart-01-home");
    ASSERT_TRUE(restartAndWaitForTheRelogin("backend-restarted.log"));
    ASSERT_NO_FATAL_FAILURE(openFrontDoorAndSeeItPlay("server-restart-02-live-after"));
    EXPECT_TRUE(program().running());
}

// In the live view: the picture plays again once the program has signed
// in to the new server, and the way home and back works on.
TEST_F(ServerRestartProgramE2ETest, TheLiveViewPlaysAgainAfterTheRestart) {
    ASSERT_NO_FATAL_FAILURE(openFrontDoorAndSeeItPlay("server-restart-03-live-before"));
    ASSERT_TRUE(restartAndWaitForTheRelogin("backend-restarted.log"));
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "server-restart-04-live-again"))
        << "the live picture plays again";
    const size_t leaving = program().mark();
    session.click(backButton());
    ASSERT_TRUE(program().waitFor(logged::kHomePage, leaving)) << "back home";
    ASSERT_NO_FATAL_FAILURE(openFrontDoorAndSeeItPlay("server-restart-05-live-reopened"));
}

} // namespace
