// The live relay view across a server's silence: ./tessaview against the
// fake back end on loopback plays "Garage" (its own address does not
// answer, so the stream comes over the relay); the back end is stopped
// (SIGSTOP, as a server that hangs) until the link has given its connection
// up and the page has asked for the stream three times without an answer,
// the time a page that counted the link's silence against the relay took
// to give up; then it goes on (SIGCONT). The link signs in again and the
// page asks for the stream again and plays, without a notice. The test
// mostly waits: its suite is among the waiting suites of
// cmake/TessTestWeights.cmake.
#include "tests/app/cameraview/LivePicture.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace heard {
constexpr const char* kGarageOpened = "VideoPlayView::onEnter camera 502 type 2";
constexpr const char* kRelayStart = "\"cameraId\":502,\"command\":1";
constexpr const char* kKeepAlive = "\"cameraId\":502,\"command\":2";
constexpr const char* kPlayerStart = "VideoPlayView::startVideo1";
constexpr const char* kFirstKey = "bFirstKey = true";
constexpr const char* kLinkTimedOut = "sendFrame(FRAME_CMD_USER_RELOGIN"; // the link timed out and signs in again
constexpr const char* kReloginAccepted = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES)";
// The page's answers to a relayed stream that stopped and to its starts
// left unanswered, each asking again or giving up.
constexpr const char* kStreamStopped = "VideoPlayView: the relayed stream stopped coming";
constexpr const char* kStartUnanswered = " s after the relay start: ";
constexpr const char* kTimedOut = "VideoPlayView: status \"Camera Connect Timeout\"";
} // namespace heard

// Where the n-th line holding `text` after `from` ends in the program's
// output, once it stands there; npos when the deadline passes first.
size_t waitForNth(const tess::test::ProgramRunner& runner, const std::string& text, size_t from, int n,
                  std::chrono::seconds deadline) {
    size_t at = from;
    for (int i = 0; i < n; ++i) {
        if (!runner.waitFor(text, at, deadline)) {
            return std::string::npos;
        }
        at = runner.output().find(text, at) + text.size();
    }
    return at;
}

class VideoPlayViewSilenceE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    ProgramSession session{home};
};

TEST_F(VideoPlayViewSilenceE2ETest, TheGaragesRelayedLiveViewPlaysAgainOnceTheServerAnswersAfterASilence) {
    ASSERT_TRUE(session.startBackend()) << backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, marks::kHomeGridTwoRows));
    const size_t opened = program().mark();
    session.clickAndWait(marks::kSecondTile, heard::kGarageOpened);
    ASSERT_TRUE(backend().waitFor(heard::kRelayStart)) << backend().output();
    ASSERT_TRUE(program().waitFor(heard::kFirstKey, opened, std::chrono::seconds(30))) << program().output();
    ASSERT_TRUE(backend().waitFor(heard::kKeepAlive)) << "the stream is kept alive";

    const size_t stopped = program().mark();
    ASSERT_EQ(::kill(backend().pid(), SIGSTOP), 0);
    const auto stoppedAt = std::chrono::steady_clock::now();
    const size_t streamStopped = waitForNth(program(), heard::kStreamStopped, stopped, 1, std::chrono::seconds(30));
    const size_t thirdUnanswered = streamStopped == std::string::npos
                                       ? std::string::npos
                                       : waitForNth(program(), heard::kStartUnanswered, streamStopped, 2,
                                                    std::chrono::seconds(30));
    const bool linkTimedOut = program().waitFor(heard::kLinkTimedOut, stopped, std::chrono::seconds(60));
    // The busy sign turns: the window never rests.
    session.capture("silence-01-waiting");
    const double silence = std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
    const size_t goneOn = program().mark();
    ASSERT_EQ(::kill(backend().pid(), SIGCONT), 0);
    const auto continued = std::chrono::steady_clock::now();
    ASSERT_NE(thirdUnanswered, std::string::npos) << "the page asked again during the silence: "
                                                  << program().output().substr(stopped);
    ASSERT_TRUE(linkTimedOut) << program().output().substr(stopped);
    std::printf("silence of %.1f s\n", silence);

    ASSERT_TRUE(program().waitFor(heard::kReloginAccepted, goneOn, std::chrono::seconds(60)))
        << program().output().substr(goneOn);
    ASSERT_TRUE(program().waitFor(heard::kPlayerStart, goneOn, std::chrono::seconds(30)))
        << program().output().substr(goneOn);
    ASSERT_TRUE(program().waitFor(heard::kFirstKey, goneOn, std::chrono::seconds(30))) << program().output();
    std::printf("playing again %.1f s after the back end went on\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - continued).count());
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "silence-02-playing-again")) << "the picture moves again";
    EXPECT_EQ(program().count(heard::kTimedOut, opened), 0u) << program().output().substr(stopped);

    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

} // namespace
