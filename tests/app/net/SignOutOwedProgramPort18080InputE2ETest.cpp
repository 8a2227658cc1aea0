// Hub mode's screen with the server's sign-out notice left up while the
// link is lost (tests/app/net/SignOutOwedFixture.h); hub mode serves TCP
// 18080, so the test runs in a network namespace of its own.
#include "tests/app/net/SignOutOwedFixture.h"

namespace {

using signoutowed::SignOutOwedProgramE2ETest;

TEST_F(SignOutOwedProgramE2ETest, HubModeSignsOutInsteadOfSigningInAgain) {
    noticeLeftUpWhileTheLinkIsLost(3, "hub");
}

} // namespace
