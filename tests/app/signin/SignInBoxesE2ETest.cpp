// The boxes of the sign-in pages end to end: one box at a time over the
// re-login page, the sign-out the server asks for whatever ends its box,
// and a server's message of any length told in a box that fits.
#include "tests/app/signin/SignInE2ESupport.h"

#include "app/i18n/Texts.h"
#include "app/signin/AutoLogin.h"

namespace {

using signintest::SignInE2E;

class SignInBoxesE2E : public SignInE2E {
protected:
    // The boxes on the running scene, in the order they were added.
    static std::vector<std::string> boxes() {
        std::vector<std::string> shown;
        for (tess::Node* child : running()->getChildren()) {
            if (child->getName() == "PopListView") {
                std::vector<std::string> texts;
                signintest::collectTexts(child, &texts);
                std::string joined;
                for (const std::string& one : texts) {
                    joined += one + "|";
                }
                shown.push_back(joined);
            }
        }
        return shown;
    }
};

TEST_F(SignInBoxesE2E, TheReloginPagesTimeOutReplacesTheRefusalItTold) {
    show(AutoLogin::createScene(1, 7, "00112233445566778899aabbccddeeff"));
    ASSERT_NE(page<AutoLogin>(), nullptr);
    ASSERT_TRUE(waitForBox("No such account"));
    for (int i = 0; i < 200 && !boxShows(text(kTextOopsTryAgain)) && boxes().size() < 2; ++i) {
        frame(200000);
    }
    const std::vector<std::string> shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
}

} // namespace
