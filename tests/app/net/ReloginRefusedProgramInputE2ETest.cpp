// A signed-in ./tessaview whose application server, replaced, refuses the
// relogin for a moment: it answers "status" 0 with no code, as a server
// that fails for a moment does (tess-fake-backend --refuse-relogins). The
// program tries the relogin again after its first wait of 10 s, is signed
// in then, and its cameras play; refused three times in a row (10 s, then
// 20 s apart) it opens the silent re-login page, and the fourth try, 40 s
// after the third, signs in. A server that also closes the connection a
// second after each refusal (--close-after-refusal) is asked no more often:
// the connections made again meanwhile carry no relogin, and the page
// opens at the third refusal all the same. A refusal naming another server
// (--other-app-port) has the relogin go there: two servers naming each other
// leave the re-login page at Try Again within 30 s, and a named server that
// accepts is signed in on. Every step waits for a line the program or the
// back end logs; screenshots go to test-artifacts/.
#include "tests/app/cameraview/LivePicture.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>
#include <string>

// Named: the test programs compile their files in batches.
namespace reloginrefused {
namespace {

using namespace std::chrono_literals;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kRefusedReply = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES):{\"status\":0}";
// The back end writes members in order of name: an accepted relogin's
// reply begins with the account's records.
constexpr const char* kAcceptedReply = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES):{\"accountInfo\"";
constexpr const char* kTriedAgain = "ServerChangeMgr: the refused relogin goes again";
constexpr const char* kPageOpens = marks::kReloginPageOpens;
constexpr const char* kDispatch = "sendFrame[cmd=5,type=0]";
constexpr const char* kThirdRefusal = "refused (no code, 3 in a row); it goes again in 40 s";
constexpr const char* kSecondRefusal = "refused (no code, 2 in a row); it goes again in 20 s";
constexpr const char* kHeldOnConnect = "the server refused the last relogin; the next waits for its turn";
// A refusal naming a server (the back end writes members in order of name).
constexpr const char* kNamesAServer = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES):{\"server_ip\"";
constexpr const char* kTryAgain = marks::kTryAgainBox;
constexpr const char* kKeptForTheNextStart = "the application server of the next start";
} // namespace logged

namespace backend {
constexpr const char* kRefusal = "refused 18 for a moment";
constexpr const char* kClosed = "closed the connection after refusing 18";
constexpr const char* kRelogin = "application server received 18 request";
constexpr const char* kDispatch = "registration server received 5 request";
constexpr const char* kOtherRelogin = "other application server received 18 request";
} // namespace backend

class ReloginRefusedProgramE2ETest : public tess::test::TempHomeTest {
protected:
    tess::test::ProgramRunner& program() { return session.program(); }

    // From the third refusal (marked `third`; `before` marks the restart):
    // two tries again before it, the page opened once, which asks the
    // registration server which server serves the account; the page's own
    // try is answered, and the restarted server, which knows no device key,
    // asks for the security code again before the home page.
    void thePageSignsInAfterTheThird(size_t before, size_t third, const std::string& pageShot,
                                     const std::string& codeShot) {
        EXPECT_EQ(session.backend().count(backend::kRefusal), 3u) << session.backend().output();
        EXPECT_EQ(program().count(logged::kTriedAgain, before), 2u) << program().output().substr(before);
        ASSERT_TRUE(program().waitFor(logged::kPageOpens, before, 1s)) << program().output().substr(before);
        ASSERT_TRUE(program().waitFor(logged::kDispatch, third, 10s)) << program().output().substr(third);
        session.capture(pageShot);
        EXPECT_TRUE(session.backend().waitFor(backend::kDispatch, 10s)) << session.backend().output();
        ASSERT_TRUE(program().waitFor(logged::kAcceptedReply, third, 60s)) << program().output().substr(third);
        EXPECT_EQ(program().count(logged::kPageOpens, before), 1u) << program().output().substr(before);
        session.screenshot(codeShot);
        typeTheCode();
    }

    // The restarted service knows no device key: the security code, typed.
    void typeTheCode() {
        session.click(marks::kCodeField);
        session.type(ProgramSession::kBackendAuthCode);
        session.clickAndWait(marks::kSubmitButton, logged::kHomeGrid);
    }

    // Signed in against the back end of these arguments, which is then
    // restarted (a server replaced); the program's mark before the restart.
    size_t signedInThenRestarted(const std::vector<std::string>& arguments) {
        EXPECT_TRUE(session.startBackend(arguments)) << session.backend().output();
        session.startProgram();
        session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid);
        const size_t before = program().mark();
        EXPECT_TRUE(session.restartBackend("backend-restarted.log")) << session.backend().output();
        return before;
    }

    ProgramSession session{home};
};

TEST_F(ReloginRefusedProgramE2ETest, ARefusedReloginIsTriedAgainAndTheCamerasPlay) {
    ASSERT_TRUE(session.startBackend({"--refuse-relogins", "1"})) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    ASSERT_EQ(session.backend().count(backend::kRefusal), 0u) << "the first sign-in is no relogin";

    // The new server refuses the first relogin it can read.
    const size_t before = program().mark();
    ASSERT_TRUE(session.restartBackend("backend-restarted.log")) << session.backend().output();
    ASSERT_TRUE(program().waitFor(logged::kRefusedReply, before, 60s)) << program().output().substr(before);
    ASSERT_TRUE(session.backend().waitFor(backend::kRefusal, 1s)) << session.backend().output();
    const size_t refused = program().mark();
    const size_t backendRefused = session.backend().mark();
    session.capture("relogin-refused-01-refused");

    // Tried again after its first wait, and accepted.
    ASSERT_TRUE(program().waitFor(logged::kAcceptedReply, refused, 30s)) << program().output().substr(refused);
    EXPECT_TRUE(session.backend().waitFor(backend::kRelogin, backendRefused, 1s)) << session.backend().output();
    EXPECT_EQ(program().count(logged::kTriedAgain, before), 1u) << program().output().substr(before);

    // Signed in again: a camera opened now plays.
    const size_t opening = program().mark();
    ASSERT_TRUE(cameraviewtest::clickUntil(program(), marks::kFrontDoorOpened,
                                           [&] { session.click(marks::kFirstTile); }))
        << "the camera view opens";
    ASSERT_TRUE(program().waitFor(marks::kKeyRecord, opening)) << "the live stream came";
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "relogin-refused-02-live"));
    EXPECT_TRUE(program().running());
}

TEST_F(ReloginRefusedProgramE2ETest, ThreeRefusalsInARowOpenTheReloginPageAndTheFourthTrySignsIn) {
    const size_t before = signedInThenRestarted({"--refuse-relogins", "3"});
    ASSERT_FALSE(HasFailure());
    // The first refusal, then two more after waits of 10 s and 20 s.
    ASSERT_TRUE(program().waitFor(logged::kThirdRefusal, before, 120s)) << program().output().substr(before);
    const size_t third = program().mark();
    // The page's own try, the fourth, is answered; then home, and a camera plays.
    ASSERT_NO_FATAL_FAILURE(
        thePageSignsInAfterTheThird(before, third, "relogin-refused-03-page", "relogin-refused-04-code"));
    const size_t opening = program().mark();
    ASSERT_TRUE(cameraviewtest::clickUntil(program(), marks::kFrontDoorOpened,
                                           [&] { session.click(marks::kFirstTile); }))
        << "the camera view opens";
    ASSERT_TRUE(program().waitFor(marks::kKeyRecord, opening)) << "the live stream came";
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "relogin-refused-05-live"));
    EXPECT_TRUE(program().running());
}

// Refused and closed a second later, three times: the program connects
// again after each close, but asks again only after 10 s and then 20 s;
// the third refusal opens the page, whose sign-in is accepted.
TEST_F(ReloginRefusedProgramE2ETest, AServerThatRefusesAndClosesIsAskedAsTheWaitsAllowAndThePageOpensAtTheThird) {
    const size_t before = signedInThenRestarted({"--refuse-relogins", "3", "--close-after-refusal", "1"});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program().waitFor(logged::kRefusedReply, before, 60s)) << program().output().substr(before);
    ASSERT_TRUE(session.backend().waitFor(backend::kClosed, 5s)) << session.backend().output();
    // The connection made again after the close carries no relogin.
    ASSERT_TRUE(program().waitFor(logged::kHeldOnConnect, before, 10s)) << program().output().substr(before);
    EXPECT_EQ(session.backend().count(backend::kRelogin), 1u) << session.backend().output();

    ASSERT_TRUE(program().waitFor(logged::kSecondRefusal, before, 30s)) << program().output().substr(before);
    EXPECT_EQ(session.backend().count(backend::kRelogin), 2u) << session.backend().output();
    ASSERT_TRUE(program().waitFor(logged::kThirdRefusal, before, 60s)) << program().output().substr(before);
    const size_t third = program().mark();
    EXPECT_EQ(session.backend().count(backend::kRelogin), 3u) << "one relogin a turn, however many connections";
    EXPECT_GE(session.backend().count(backend::kClosed), 2u) << session.backend().output();
    EXPECT_GE(program().count(logged::kHeldOnConnect, before), 2u) << program().output().substr(before);
    ASSERT_NO_FATAL_FAILURE(
        thePageSignsInAfterTheThird(before, third, "relogin-closed-01-page", "relogin-closed-02-code"));
    EXPECT_TRUE(program().running());
}

// Two application servers that name each other in every refusal (the
// back end's --other-app-port): the re-login page that opens shows "Oops!
// Please Try Again." within its 30 s of the first answer, the other server
// having been asked.
TEST_F(ReloginRefusedProgramE2ETest, TwoServersNamingEachOtherLeaveTheReloginPageAtTryAgainWithinThirtySeconds) {
    const size_t before = signedInThenRestarted({"--other-app-port", "0", "--refuse-relogins", "100000",
                                                 "--relogin-names", "other", "--other-refuse-relogins", "100000",
                                                 "--other-relogin-names", "app"});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program().waitFor(logged::kNamesAServer, before, 60s)) << program().output().substr(before);
    const auto firstAnswer = std::chrono::steady_clock::now();
    ASSERT_TRUE(program().waitFor(logged::kTryAgain, before, 45s)) << program().output().substr(before);
    // The page's 30 whole seconds, and the frame that shows it.
    EXPECT_LE(std::chrono::steady_clock::now() - firstAnswer, 32s);
    EXPECT_GE(session.backend().count(backend::kOtherRelogin), 1u) << session.backend().output();
    session.screenshot("relogin-each-other-01-try-again");
    EXPECT_TRUE(program().running());
}

// The server a refusal names accepts the relogin: the program signs in
// there (the restarted service asks for the security code again) and keeps
// it for the next start.
TEST_F(ReloginRefusedProgramE2ETest, TheServerARefusalNamesIsSignedInOn) {
    const size_t before =
        signedInThenRestarted({"--other-app-port", "0", "--refuse-relogins", "1", "--relogin-names", "other"});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program().waitFor(logged::kNamesAServer, before, 60s)) << program().output().substr(before);
    ASSERT_TRUE(session.backend().waitFor(backend::kOtherRelogin, 30s)) << session.backend().output();
    ASSERT_TRUE(program().waitFor(logged::kAcceptedReply, before, 30s)) << program().output().substr(before);
    EXPECT_TRUE(program().waitFor(logged::kKeptForTheNextStart, before, 10s)) << program().output().substr(before);
    session.screenshot("relogin-named-accepts-01-code");
    typeTheCode();
    EXPECT_EQ(program().count(logged::kTryAgain, before), 0u);
    EXPECT_TRUE(program().running());
}

} // namespace
} // namespace reloginrefused
