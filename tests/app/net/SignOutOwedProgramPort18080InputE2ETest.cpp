// Camera mode's and hub mode's screens with the server's sign-out notice
// left up while the link is lost (tests/app/net/SignOutOwedFixture.h); both
// serve TCP 18080, so each test runs in a network namespace of its own.
#include "tests/app/net/SignOutOwedFixture.h"

namespace {

using signoutowed::SignOutOwedProgramE2ETest;

TEST_F(SignOutOwedProgramE2ETest, CameraModeSignsOutInsteadOfSigningInAgain) {
    noticeLeftUpWhileTheLinkIsLost(2, "camera");
}

TEST_F(SignOutOwedProgramE2ETest, HubModeSignsOutInsteadOfSigningInAgain) {
    noticeLeftUpWhileTheLinkIsLost(3, "hub");
}

} // namespace
