// A signed-in ./tessaview whose server goes silent for a long while, or is
// replaced, then answers again: the program signs in again by itself, in
// viewer, camera and hub mode. The fake back end (tess-fake-backend) is
// stopped with SIGSTOP, as a server that hangs: its connections stay open
// and its backlog takes new ones, but nothing is answered. The link drops
// the silent connection after its idle time-out and connects again; its
// relogin goes unanswered, so it takes the server for a replaced one and
// asks for the key again; the relogin queued for the new key expires in
// the queue while the key still does not come. That is where a silence of
// minutes leaves the program, and the back end goes on from there (SIGCONT):
// the key comes, and the relogin must follow it. A restart of the back end
// (SIGTERM and a new process with a key of its own) is the other way back.
// Every step waits for a line the program or the back end logs;
// screenshots go to test-artifacts/.
//
// The fixture, for the two programs its tests are in: the viewer binds no
// fixed port (ServerSilenceProgramInputE2ETest.cpp); camera and hub mode
// serve camera mode's TCP 18080, so theirs run in a network namespace each
// (ServerSilenceProgramPort18080InputE2ETest.cpp).
#pragma once

#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace silencetest {

using namespace std::chrono_literals;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kCameraRates = marks::kCameraModeRates;
constexpr const char* kHubStarts = tess::test::marks::kHubStarts;
constexpr const char* kLinkTimedOut = tess::test::marks::kLinkTimedOut;
constexpr const char* kKeyAskedAgain = "the relogin got no answer";
constexpr const char* kQueuedReloginExpired = "超时Frame[cmd=18,type=0]";
constexpr const char* kServerClosed = tess::test::marks::kServerClosed;
constexpr const char* kReloginReply = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES)";
constexpr const char* kAccepted = "\"status\":1";
} // namespace logged

namespace backend {
constexpr const char* kRelogin = "application server received 18 request";
} // namespace backend

struct ModeCase {
    const char* name;
    int mode;            // 1 viewer, 2 camera, 3 hub
    const char* running; // the line that says the mode runs
};

const ModeCase kViewer{"viewer", 1, logged::kHomeGrid};
const ModeCase kCamera{"camera", 2, logged::kCameraRates};
const ModeCase kHub{"hub", 3, logged::kHubStarts};

// One test per mode and way back, not a parameterised one: the artifacts'
// file names are made of the test's name, which may hold no "/".
class ServerSilenceProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void TearDown() override {
        // A stopped back end would hold its runner's end for its whole deadline.
        if (backendStopped) {
            (void)::kill(session.backend().pid(), SIGCONT);
        }
    }

    // Signed in as a viewer, then (camera and hub mode) started again in
    // the mode, which signs the saved account in by itself.
    void startSignedIn(const ModeCase& given) {
        ASSERT_TRUE(session.startBackend()) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
        if (given.mode != 1) {
            ASSERT_NO_FATAL_FAILURE(session.relaunchInMode(given.mode, std::string("tessaview-") + given.name + ".log"));
            ASSERT_TRUE(program().waitFor(given.running)) << program().output();
            ASSERT_TRUE(waitForAcceptedRelogin(0)) << "the saved account signed in: " << program().output();
        }
        session.capture(std::string("silence-") + given.name + "-01-signed-in");
    }

    // True once a relogin reply that the server accepted is logged after
    // the mark; refused ones may come before it.
    bool waitForAcceptedRelogin(size_t from) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        size_t seen = 0;
        for (;;) {
            const std::vector<std::string> replies = program().linesWith(logged::kReloginReply, from);
            for (size_t i = seen; i < replies.size(); ++i) {
                if (replies[i].find(logged::kAccepted) != std::string::npos) {
                    return true;
                }
            }
            seen = replies.size();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 ||
                !tess::test::waitUntil([&] { return program().count(logged::kReloginReply, from) > seen; }, left,
                                       nullptr, 100ms)) {
                return false;
            }
        }
    }

    // The back end hangs until a silence of minutes has had its effect on
    // the link (the relogin queued for the server's new key expired), then
    // goes on; the program signs in again and the back end receives it.
    void silenceThenAnswer(const ModeCase& given) {
        ASSERT_NO_FATAL_FAILURE(startSignedIn(given));
        const size_t stopped = program().mark();
        ASSERT_EQ(::kill(session.backend().pid(), SIGSTOP), 0);
        backendStopped = true;
        const auto stoppedAt = std::chrono::steady_clock::now();
        const bool timedOut = program().waitFor(logged::kLinkTimedOut, stopped, 60s);
        const bool keyAskedAgain = timedOut && program().waitFor(logged::kKeyAskedAgain, stopped, 60s);
        const bool expired = keyAskedAgain && program().waitFor(logged::kQueuedReloginExpired, stopped, 120s);
        session.capture(std::string("silence-") + given.name + "-02-silent");
        const size_t goneOn = program().mark();
        const size_t backendGoneOn = session.backend().mark();
        ASSERT_EQ(::kill(session.backend().pid(), SIGCONT), 0);
        backendStopped = false;
        const auto continued = std::chrono::steady_clock::now();
        ASSERT_TRUE(timedOut) << "the link dropped the silent server: " << program().output().substr(stopped);
        ASSERT_TRUE(keyAskedAgain) << program().output().substr(stopped);
        ASSERT_TRUE(expired) << program().output().substr(stopped);
        std::printf("%s mode: the back end went on after %.0f s of silence\n", given.name,
                    std::chrono::duration<double>(continued - stoppedAt).count());

        ASSERT_TRUE(waitForAcceptedRelogin(goneOn)) << program().output().substr(stopped);
        std::printf("%s mode: signed in again %.1f s after the back end went on\n", given.name,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - continued).count());
        EXPECT_TRUE(session.backend().waitFor(backend::kRelogin, backendGoneOn, 1s)) << session.backend().output();
        session.capture(std::string("silence-") + given.name + "-03-signed-in-again");
        EXPECT_TRUE(program().running());
    }

    // The back end replaced by a new one with a key of its own; the
    // program signs in to it by itself.
    void restartThenAnswer(const ModeCase& given) {
        ASSERT_NO_FATAL_FAILURE(startSignedIn(given));
        const size_t before = program().mark();
        ASSERT_TRUE(session.restartBackend(std::string("backend-restarted-") + given.name + ".log"))
            << session.backend().output();
        const auto restarted = std::chrono::steady_clock::now();
        ASSERT_TRUE(program().waitFor(logged::kServerClosed, before)) << "the program saw the server go";
        ASSERT_TRUE(waitForAcceptedRelogin(before)) << program().output().substr(before);
        std::printf("%s mode: signed in again %.1f s after the back end listened again\n", given.name,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count());
        EXPECT_TRUE(session.backend().waitFor(backend::kRelogin, 1s)) << session.backend().output();
        session.capture(std::string("restart-") + given.name + "-signed-in-again");
    }

    tess::test::ProgramRunner& program() { return session.program(); }

    ProgramSession session{home};
    bool backendStopped = false;
};

} // namespace silencetest
