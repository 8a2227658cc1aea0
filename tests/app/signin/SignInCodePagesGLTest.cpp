// The password-reset page and the two device-authorisation screens against
// a recording session that answers as the server would: each request goes
// by its road with its crypto byte, the busy overlay is up while it is out,
// its answer decides what the page shows, and an answer nobody on the page
// asked for, or one that comes after the page left, changes nothing.
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/signin/AuthScene.h"
#include "app/signin/GenAuthScene.h"
#include "app/signin/SendEmail.h"
#include "app/widgets/PopListView.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/RecordingSession.h"

namespace tess::test {
namespace {

constexpr int kTagCheckMailbox = 136;
constexpr int kTagCannotConnect = 611;

std::string textsUnder(Node* node) {
    if (node == nullptr) {
        return "";
    }
    std::string shown;
    if (auto* label = dynamic_cast<ui::Text*>(node)) {
        shown = label->getString() + "|";
    }
    for (Node* child : node->getChildren()) {
        shown += textsUnder(child);
    }
    return shown;
}

class SignInCodePagesTest : public WindowInputTest {
protected:
    SignInCodePagesTest() : WindowInputTest(1700000000LL, 125000) {}

    // The page of the scene the page's own createScene made, moved onto the
    // running scene.
    template <class Page>
    Page* stage(Scene* made) {
        Page* page = nullptr;
        for (Node* child : made->getChildren()) {
            if (auto* found = dynamic_cast<Page*>(child)) {
                page = found;
            }
        }
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            const RefPtr<Page> hold(page);
            page->removeFromParent();
            scene->addChild(page);
            frame();
        }
        return page;
    }
    Node* named(Node* parent, const std::string& name) const {
        Node* found = nullptr;
        parent->enumerateChildren("//" + name, [&](Node* node) {
            found = node;
            return true;
        });
        return found;
    }
    bool overlayShown() const { return !childrenNamed("loading").empty(); }
    // The texts of the box on the stage, "" when there is none.
    std::string boxText() const {
        const std::vector<Node*> boxes = childrenNamed("PopListView");
        return boxes.empty() ? "" : textsUnder(boxes.front());
    }
    void closeBox() {
        hideMessageBox();
        frame();
    }

    RecordingSession session; // the process-wide bus, drained by hand
};

TEST_F(SignInCodePagesTest, PasswordResetGoesStraightOnTheLinkAndItsAnswerDecides) {
    SendEmail* page = stage<SendEmail>(SendEmail::createScene());
    ASSERT_NE(page, nullptr);
    page->emailBox()->setText("nobody@example.com");
    session.reply(FRAME_CMD_USER_FORGOT_PASSWORD, R"({"status":0,"message":"No such account"})");
    clickOn(named(page, "submit"));
    ASSERT_EQ(session.count(FRAME_CMD_USER_FORGOT_PASSWORD), 1u);
    const RecordingSession::Frame sent = session.last();
    EXPECT_EQ(sent.road, RecordingSession::Road::Sent);
    EXPECT_EQ(sent.crypto, kCryptoRSA);
    EXPECT_EQ(sent.type, FRAME_CMD_REQ);
    EXPECT_EQ(sent.destination, netlink::kServerAddress);
    EXPECT_EQ(sent.payload, "{\"email\":\"nobody@example.com\"}\n");
    session.drain();
    frame();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(boxText(), "No such account|");
    closeBox();

    session.reply(FRAME_CMD_USER_FORGOT_PASSWORD, R"({"status":1})");
    clickOn(named(page, "submit"));
    EXPECT_TRUE(overlayShown());
    session.drain();
    frame();
    EXPECT_FALSE(overlayShown());
    EXPECT_NE(boxText().find(Language::GetShowStringByKey(kTagCheckMailbox)), std::string::npos);
}

TEST_F(SignInCodePagesTest, PasswordResetWithTheLinkDownWaitsOutItsOverlay) {
    SendEmail* page = stage<SendEmail>(SendEmail::createScene());
    ASSERT_NE(page, nullptr);
    session.setLinked(false);
    clickOn(named(page, "submit"));
    EXPECT_EQ(session.size(), 0u);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(boxText(), "");
    // An answer nobody asked for is no answer to this page.
    session.push(FRAME_CMD_USER_FORGOT_PASSWORD, R"({"status":1})", FRAME_CMD_RES);
    session.drain();
    frame();
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(boxText(), "");
}

TEST_F(SignInCodePagesTest, AuthorisationByCodeAsksWithTheOverlayOrSaysCannotConnect) {
    AuthScene* page = stage<AuthScene>(AuthScene::createScene(42, "admin", "", R"({"mode":1})"));
    ASSERT_NE(page, nullptr);
    session.setLinked(false);
    clickOn(named(page, "submit"));
    EXPECT_EQ(session.size(), 0u);
    EXPECT_FALSE(overlayShown());
    EXPECT_NE(boxText().find(Language::GetShowStringByKey(kTagCannotConnect)), std::string::npos);
    closeBox();

    session.setLinked(true);
    session.reply(FRAME_CMD_USER_GET_INFO, R"({"status":0,"message":"Not signed in"})");
    clickOn(named(page, "submit"));
    ASSERT_EQ(session.count(FRAME_CMD_USER_GET_INFO), 1u);
    EXPECT_EQ(session.last().road, RecordingSession::Road::QueuedIfLinked);
    EXPECT_EQ(session.last().crypto, kCryptoAES);
    EXPECT_TRUE(overlayShown());
    screenshot("signin-auth-asking");
    session.drain();
    frame();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(boxText(), "Not signed in|");
    closeBox();

    // The reset mail: an answer of it nobody asked for shows nothing; the
    // asked one says to look in the mailbox.
    session.push(FRAME_CMD_RESET_SECURITY_CODE, R"({"status":1})", FRAME_CMD_RES);
    session.drain();
    frame();
    EXPECT_EQ(boxText(), "");
    session.reply(FRAME_CMD_RESET_SECURITY_CODE, R"({"status":0,"message":"Try later"})");
    clickOn(named(page, "forget"));
    EXPECT_EQ(session.last().cmd, FRAME_CMD_RESET_SECURITY_CODE);
    EXPECT_EQ(session.last().payload, "{}");
    session.drain();
    frame();
    EXPECT_EQ(boxText(), "Try later|");
}

TEST_F(SignInCodePagesTest, CodeGenerationStoresTheCopyAndDropsAnAnswerAfterThePageLeft) {
    GenAuthScene* page = stage<GenAuthScene>(GenAuthScene::createScene(42, R"({"mode":1})"));
    ASSERT_NE(page, nullptr);
    session.reply(FRAME_CMD_USER_SET_AUTH_KEY, R"({"status":0,"message":"Key refused"})");
    clickOn(named(page, "finish"));
    ASSERT_EQ(session.count(FRAME_CMD_USER_SET_AUTH_KEY), 1u);
    const RecordingSession::Frame sent = session.last();
    EXPECT_EQ(sent.road, RecordingSession::Road::QueuedIfLinked);
    EXPECT_EQ(sent.crypto, kCryptoAES);
    const MYJson::Value request = QelUtils::getJsonFromString(sent.payload);
    EXPECT_EQ(request["userId"].asInt(), 42);
    EXPECT_EQ(request["userAuthKey"].asString().size(), 160u);
    EXPECT_TRUE(overlayShown());
    session.drain();
    frame();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(boxText(), "Key refused|");
    closeBox();

    // Sent, then the page leaves before the answer: nothing of it is shown.
    session.stopReplying(FRAME_CMD_USER_SET_AUTH_KEY);
    clickOn(named(page, "finish"));
    ASSERT_EQ(session.count(FRAME_CMD_USER_SET_AUTH_KEY), 2u);
    const RefPtr<GenAuthScene> held(page);
    page->removeFromParent();
    session.push(FRAME_CMD_USER_SET_AUTH_KEY, R"({"status":0,"message":"Late"})", FRAME_CMD_RES);
    session.drain();
    frame();
    EXPECT_EQ(boxText().find("Late"), std::string::npos);
}

} // namespace
} // namespace tess::test
