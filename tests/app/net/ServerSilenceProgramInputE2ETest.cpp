// The viewer signing in again by itself after minutes of a silent server
// (tests/app/net/ServerSilenceFixture.h). A viewer binds no fixed port.
#include "tests/app/net/ServerSilenceFixture.h"

namespace {

using silencetest::kViewer;
using silencetest::ServerSilenceProgramE2ETest;

TEST_F(ServerSilenceProgramE2ETest, TheViewerSignsInAgainAfterMinutesOfSilence) {
    silenceThenAnswer(kViewer);
}

} // namespace
