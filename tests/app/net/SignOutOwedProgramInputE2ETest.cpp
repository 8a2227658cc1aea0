// The viewer's home page with the server's sign-out notice left up while the
// link is lost (tests/app/net/SignOutOwedFixture.h).
#include "tests/app/net/SignOutOwedFixture.h"

namespace {

using signoutowed::SignOutOwedProgramE2ETest;

TEST_F(SignOutOwedProgramE2ETest, TheViewerSignsOutInsteadOfSigningInAgain) {
    noticeLeftUpWhileTheLinkIsLost(1, "viewer");
}

TEST_F(SignOutOwedProgramE2ETest, TheViewerSignsOutInsteadOfSigningInAgainAfterTheServerHung) {
    noticeLeftUpWhileTheLinkIsLost(1, "viewer-hung", signoutowed::Loss::ServerHangs);
}

} // namespace
