// Camera and hub mode signing in again by themselves after minutes of a
// silent server, and to a restarted one (tests/app/net/ServerSilenceFixture.h).
// Both modes serve camera mode's TCP 18080: each test runs in a network
// namespace of its own.
#include "tests/app/net/ServerSilenceFixture.h"

namespace {

using silencetest::kCamera;
using silencetest::kHub;
using silencetest::ServerSilenceProgramE2ETest;

TEST_F(ServerSilenceProgramE2ETest, CameraModeSignsInAgainAfterMinutesOfSilence) {
    silenceThenAnswer(kCamera);
}

TEST_F(ServerSilenceProgramE2ETest, HubModeSignsInAgainAfterMinutesOfSilence) {
    silenceThenAnswer(kHub);
}

TEST_F(ServerSilenceProgramE2ETest, CameraModeSignsInToARestartedServer) {
    restartThenAnswer(kCamera);
}

TEST_F(ServerSilenceProgramE2ETest, HubModeSignsInToARestartedServer) {
    restartThenAnswer(kHub);
}

} // namespace
