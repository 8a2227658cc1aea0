// The sign-in pages against a recording session that answers as the server
// would: each request goes by its road with its crypto byte, the busy
// overlay is up while it is out, its answer decides what the page shows,
// and an answer nobody on the page asked for, or one that comes after the
// page left, changes nothing; the silent re-login page also hears the
// re-login answers and error notices it did not ask for.
#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/signin/AuthScene.h"
#include "app/signin/AutoLogin.h"
#include "app/signin/GenAuthScene.h"
#include "app/signin/LoginScene.h"
#include "app/signin/RegisterScene.h"
#include "app/signin/SendEmail.h"
#include "app/widgets/PopListView.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/RecordingSession.h"

namespace tess::test {
namespace {

// Looks at the node itself, then depth first through its children, and returns the first match or
// null. The node must not be null, and hidden buttons are found too.
ui::Button* buttonTitled(Node* node, const std::string& title) {
    if (auto* button = dynamic_cast<ui::Button*>(node); button != nullptr && button->getTitleText() == title) {
        return button;
    }
    for (Node* child : node->getChildren()) {
        if (ui::Button* found = buttonTitled(child, title)) {
            return found;
        }
    }
    return nullptr;
}

// Each test stages a page, scripts answers on the session, clicks, and then calls drain() to let
// the answers arrive. The state between click and drain is what the page shows while its request
// is out.
class SignInPagesTest : public WindowInputTest {
protected:
    SignInPagesTest() : WindowInputTest(1700000000LL, 125000) {}

    // The page of the scene the page's own createScene made, moved onto the
    // running scene.
    template <class Page>
    Page* stage(Scene* made) {
        // A scene may hold other children besides the page, so the page is picked by its class. If
        // several matched, the last would be taken; if none does, the check fails and null is
        // returned for the caller's ASSERT_NE.
        Page* page = nullptr;
        for (Node* child : made->getChildren()) {
            if (auto* found = dynamic_cast<Page*>(child)) {
                page = found;
            }
        }
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            // Leaving the old parent gives up that parent's reference. This one keeps the page
            // alive until the running scene has taken it.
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
            // Returning true ends the search, so the first node of that name is the result; with
            // no match the result stays null.
            return true;
        });
        return found;
    }
    bool overlayShown() const { return !childrenNamed("loading").empty(); }
    // The texts of the box on the stage, "" when there is none.
    std::string boxText() const {
        const std::vector<Node*> boxes = childrenNamed("PopListView");
        // The separator follows every text, the last one too, which is why a box with the single
        // text "Try later" is compared with "Try later|".
        return boxes.empty() ? "" : textsIn(boxes.front(), "|");
    }
    void closeBox() {
        // Takes the box down in code, without a press on OK. Tests that depend on what follows the
        // press use clickOk().
        hideMessageBox();
        frame();
    }
    // Closes the box with its OK button, as a person would: its closing
    // action runs.
    void clickOk() {
        const std::vector<Node*> boxes = childrenNamed("PopListView");
        // A failed ASSERT in this helper returns from the helper alone; the calling test goes on
        // and reports the failure.
        ASSERT_FALSE(boxes.empty());
        ui::Button* ok = buttonTitled(boxes.front(), "OK");
        ASSERT_NE(ok, nullptr);
        clickOn(ok);
        // The box may need some frames to go away after the click. The wait ends as soon as it is
        // gone and gives up after 40 frames.
        for (int i = 0; i < 40 && !childrenNamed("PopListView").empty(); ++i) {
            frame();
        }
    }
    static MYJson::Value json(const RecordingSession::Frame& frame) {
        return QelUtils::getJsonFromString(frame.payload);
    }

    RecordingSession session; // the process-wide bus, drained by hand
};

TEST_F(SignInPagesTest, PasswordResetGoesStraightOnTheLinkAndItsAnswerDecides) {
    SendEmail* page = stage<SendEmail>(SendEmail::createScene());
    ASSERT_NE(page, nullptr);
    page->emailBox()->setText("nobody@example.com");
    // The answer is scripted before the click, since the request goes out during the click. It is
    // held back until drain().
    session.reply(FRAME_CMD_USER_FORGOT_PASSWORD, R"({"status":0,"message":"No such account"})");
    clickOn(named(page, "submit"));
    ASSERT_EQ(session.count(FRAME_CMD_USER_FORGOT_PASSWORD), 1u);
    const RecordingSession::Frame sent = session.last();
    EXPECT_EQ(sent.road, RecordingSession::Road::Sent);
    EXPECT_EQ(sent.crypto, kCryptoRSA);
    EXPECT_EQ(sent.type, FRAME_CMD_REQ);
    EXPECT_EQ(sent.destination, netlink::kServerAddress);
    // Compared byte for byte, including the line break that ends the JSON text. A change of the
    // JSON writer shows up here even if the content stays equal.
    EXPECT_EQ(sent.payload, "{\"email\":\"nobody@example.com\"}\n");
    session.drain();
    frame();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(boxText(), "No such account|");
    closeBox();

    session.reply(FRAME_CMD_USER_FORGOT_PASSWORD, R"({"status":1})");
    // The same click now meets status 1, where the page shows its own text about the mailbox
    // instead of a message from the answer.
    clickOn(named(page, "submit"));
    EXPECT_TRUE(overlayShown());
    session.drain();
    frame();
    EXPECT_FALSE(overlayShown());
    EXPECT_NE(boxText().find(Language::GetShowStringByKey(kTextLoginToMailboxToReset)), std::string::npos);
}

// This page does not report the missing link: no request is recorded, yet the overlay goes up and
// no box appears. The authorisation page below behaves the other way round.
TEST_F(SignInPagesTest, PasswordResetWithTheLinkDownWaitsOutItsOverlay) {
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

TEST_F(SignInPagesTest, AuthorisationByCodeAsksWithTheOverlayOrSaysCannotConnect) {
    AuthScene* page = stage<AuthScene>(AuthScene::createScene(42, "admin", "", R"({"mode":1})"));
    ASSERT_NE(page, nullptr);
    session.setLinked(false);
    clickOn(named(page, "submit"));
    // A request on the QueuedIfLinked road is turned down at once when the link is down, so the
    // page can say so immediately and never leaves an overlay up.
    EXPECT_EQ(session.size(), 0u);
    EXPECT_FALSE(overlayShown());
    EXPECT_NE(boxText().find(Language::GetShowStringByKey(kTextCannotConnect)), std::string::npos);
    closeBox();

    session.setLinked(true);
    session.reply(FRAME_CMD_USER_GET_INFO, R"({"status":0,"message":"Not signed in"})");
    clickOn(named(page, "submit"));
    ASSERT_EQ(session.count(FRAME_CMD_USER_GET_INFO), 1u);
    EXPECT_EQ(session.last().road, RecordingSession::Road::QueuedIfLinked);
    EXPECT_EQ(session.last().crypto, kCryptoAES);
    EXPECT_TRUE(overlayShown());
    // Taken before drain(), while the overlay is still on the page.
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
    // Here the page itself asks, so the answer counts: status 0 shows the server's message, where
    // the same command pushed unasked left the screen empty.
    clickOn(named(page, "forget"));
    EXPECT_EQ(session.last().cmd, FRAME_CMD_RESET_SECURITY_CODE);
    EXPECT_EQ(session.last().payload, "{}");
    session.drain();
    frame();
    EXPECT_EQ(boxText(), "Try later|");
}

TEST_F(SignInPagesTest, CodeGenerationStoresTheCopyAndDropsAnAnswerAfterThePageLeft) {
    GenAuthScene* page = stage<GenAuthScene>(GenAuthScene::createScene(42, R"({"mode":1})"));
    ASSERT_NE(page, nullptr);
    session.reply(FRAME_CMD_USER_SET_AUTH_KEY, R"({"status":0,"message":"Key refused"})");
    clickOn(named(page, "finish"));
    ASSERT_EQ(session.count(FRAME_CMD_USER_SET_AUTH_KEY), 1u);
    const RecordingSession::Frame sent = session.last();
    EXPECT_EQ(sent.road, RecordingSession::Road::QueuedIfLinked);
    EXPECT_EQ(sent.crypto, kCryptoAES);
    // The payload is parsed rather than compared as text, so the order of its fields does not
    // matter.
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
    // No scripted answer meets this second request, so the test can choose the moment itself and
    // push one after the page has gone.
    clickOn(named(page, "finish"));
    ASSERT_EQ(session.count(FRAME_CMD_USER_SET_AUTH_KEY), 2u);
    // Keeps the page alive after it is removed, so the test proves that a page off the stage
    // ignores the answer, not merely that a destroyed one cannot react.
    const RefPtr<GenAuthScene> held(page);
    page->removeFromParent();
    session.push(FRAME_CMD_USER_SET_AUTH_KEY, R"({"status":0,"message":"Late"})", FRAME_CMD_RES);
    session.drain();
    frame();
    EXPECT_EQ(boxText().find("Late"), std::string::npos);
}

// A dispatch answer naming the application server at 10.0.0.5:8080.
constexpr const char* kDispatchAnswer =
    R"({"status":1,"serverInfo":{"server_ip":"10.0.0.5","server_port":8080},)"
    R"("email":"user@example.com","password":"pw 1"})";

TEST_F(SignInPagesTest, EmailSignInAsksForTheServerThenSignsInThere) {
    // The mode is static and outlives the page, so it is set before the scene is made and put back
    // to MODE_NONE at the end for the tests that follow.
    LoginScene::s_login_mode = LoginScene::MODE_VIEWER;
    session.setRegisterServer(true);
    LoginScene* page = stage<LoginScene>(LoginScene::createScene());
    ASSERT_NE(page, nullptr);
    page->usernameBox()->setText("user@example.com");
    page->passwordBox()->setText("pw 1");
    session.reply(FRAME_CMD_DISPATCH, kDispatchAnswer);
    session.reply(FRAME_CMD_USER_LOGIN, R"({"status":0,"message":"Wrong password"})");
    // Forgets the frames recorded so far, so the size of 1 below counts from the click. The
    // scripted answers stay, which is why they may be set before this call.
    session.clear();
    clickOn(named(page, "login"));
    ASSERT_EQ(session.size(), 1u);
    RecordingSession::Frame sent = session.last();
    EXPECT_EQ(sent.cmd, FRAME_CMD_DISPATCH);
    EXPECT_EQ(sent.road, RecordingSession::Road::Queued);
    EXPECT_EQ(sent.crypto, kCryptoRSA);
    EXPECT_EQ(json(sent)["email"].asString(), "user@example.com");
    EXPECT_EQ(json(sent)["password"].asString(), "pw 1");
    EXPECT_TRUE(overlayShown());

    session.drain(); // the dispatch answer: the link moves, the login goes out
    // The server_ip and server_port of the dispatch answer, joined as host:port.
    EXPECT_EQ(session.serverChanges(), std::vector<std::string>{"10.0.0.5:8080"});
    // The dispatch and the login that its answer set off. The login's own answer waits for the
    // next drain(), so the overlay is still up here.
    ASSERT_EQ(session.size(), 2u);
    sent = session.last();
    EXPECT_EQ(sent.cmd, FRAME_CMD_USER_LOGIN);
    EXPECT_EQ(sent.road, RecordingSession::Road::Queued);
    EXPECT_EQ(sent.crypto, kCryptoRSA);
    EXPECT_EQ(json(sent)["mode"].asInt(), LoginScene::MODE_VIEWER);
    EXPECT_EQ(json(sent)["token"].asString().size(), 32u);
    EXPECT_TRUE(overlayShown());

    session.drain(); // the login answer
    frame();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(boxText(), "Wrong password|");
    LoginScene::s_login_mode = LoginScene::MODE_NONE;
}

TEST_F(SignInPagesTest, RegistrationConfirmsThenAsksForTheServerAndSignsTheAccountIn) {
    LoginScene::s_login_mode = LoginScene::MODE_VIEWER;
    RegisterScene* page = stage<RegisterScene>(RegisterScene::createScene());
    ASSERT_NE(page, nullptr);
    // Walks the form through both steps: address and password, then the address once more. It runs
    // twice, the second time after the refused attempt has led back to the first step.
    const auto fillIn = [&] {
        page->emailBox()->setText("new@example.com");
        page->passwordBox()->setText("abc1234");
        clickOn(named(page, "button"));
        // The field for the repeated address belongs to the second step and is looked up only
        // after these frames have let that step appear.
        frames(2);
        ASSERT_NE(page->emailCheckBox(), nullptr);
        page->emailCheckBox()->setText("new@example.com");
        clickOn(named(page, "submit"));
    };
    session.reply(FRAME_CMD_REGISTER, R"({"status":0,"message":"Email already used"})");
    fillIn();
    ASSERT_EQ(session.count(FRAME_CMD_REGISTER), 1u);
    EXPECT_EQ(session.last().road, RecordingSession::Road::Queued);
    EXPECT_EQ(session.last().crypto, kCryptoRSA);
    EXPECT_TRUE(overlayShown());
    session.drain();
    frame();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(boxText(), "Email already used|");
    clickOk(); // the form again, the address kept
    frames(2);
    EXPECT_EQ(page->step(), 1);
    ASSERT_NE(page->emailBox(), nullptr);
    // getText() is compared as a C string, by content and not by pointer.
    EXPECT_STREQ(page->emailBox()->getText(), "new@example.com");

    session.reply(FRAME_CMD_REGISTER, R"({"status":1})");
    session.reply(FRAME_CMD_DISPATCH, kDispatchAnswer);
    // Drops the frames of the refused attempt, so the counts below belong to the second one.
    session.clear();
    fillIn();
    session.drain();
    frame();
    EXPECT_NE(boxText().find("Registration successful"), std::string::npos);
    EXPECT_EQ(session.count(FRAME_CMD_DISPATCH), 0u) << "not before the box is closed";
    clickOk();
    ASSERT_EQ(session.count(FRAME_CMD_DISPATCH), 1u);
    RecordingSession::Frame sent = session.last();
    EXPECT_EQ(sent.road, RecordingSession::Road::Queued);
    EXPECT_EQ(sent.crypto, kCryptoRSA);
    EXPECT_EQ(json(sent)["email"].asString(), "new@example.com");
    EXPECT_TRUE(overlayShown());
    session.drain(); // the dispatch answer: the new account's login
    EXPECT_EQ(session.serverChanges(), std::vector<std::string>{"10.0.0.5:8080"});
    ASSERT_EQ(session.count(FRAME_CMD_USER_LOGIN), 1u);
    sent = session.last();
    EXPECT_EQ(sent.road, RecordingSession::Road::Queued);
    EXPECT_EQ(sent.crypto, kCryptoRSA);
    EXPECT_EQ(json(sent)["email"].asString(), "new@example.com");
    EXPECT_EQ(json(sent)["password"].asString(), "abc1234");
    // No login answer is scripted in this test, so nothing takes the overlay down.
    EXPECT_TRUE(overlayShown()) << "up until the sign-in answer";
    LoginScene::s_login_mode = LoginScene::MODE_NONE;
}

TEST_F(SignInPagesTest, TheRegistrationsCodeUsedBoxSignsOutHoweverItEnds) {
    // A user other than the master account signed in by the registration
    // page, with no device key: the box tells why, and the sign-out (29 on
    // the link, the account reset, the registration server) is made however
    // the box ends, once.
    const auto hideIt = [this] {
        hideMessageBox();
        frames(2);
    };
    const auto replaceIt = [this] {
        showMessageBox("Another notice", "", nullptr);
        frames(2);
    };
    // Two ways for a box to end without a press on OK. A sign-out tied to the button alone would
    // be missed in both.
    const std::pair<const char*, std::function<void()>> endings[] = {
        {"hidden", hideIt}, {"another box in its place", replaceIt}};
    for (const auto& [name, end] : endings) {
        // Adds the ending's name to any failure inside the loop, as both rounds run the same
        // checks.
        SCOPED_TRACE(name);
        RegisterScene* page = stage<RegisterScene>(RegisterScene::createScene());
        ASSERT_NE(page, nullptr);
        session.clear();
        // The reply goes straight to the page and not through the session, so the test fills in
        // the parsed json as well as the payload text.
        netlink::Reply reply;
        reply.cmd = FRAME_CMD_USER_LOGIN;
        reply.type = FRAME_CMD_RES;
        reply.payload = R"({"status":1,"mode":1,"userInfo":{"id":42,"role":"user","auth_key":""}})";
        reply.json = QelUtils::getJsonFromString(reply.payload);
        page->onServerFrameEvent(reply);
        frame();
        ASSERT_NE(boxText().find(Language::GetShowStringByKey(kTextAuthCodeUsed)), std::string::npos) << boxText();
        EXPECT_EQ(session.count(FRAME_CMD_USER_LOGOUT), 0u) << "not before the box ends";
        // Gives the reset something to erase; with an empty name from the start, the later check
        // for "" would prove nothing.
        AccountData::getInstance()->setAccountName("someone"); // what the sign-out clears
        // Compared as a difference, so the count from the first round does not disturb the second.
        const int registerServerChanges = session.registerServerChanges();
        end();
        EXPECT_EQ(session.count(FRAME_CMD_USER_LOGOUT), 1u);
        EXPECT_EQ(session.registerServerChanges(), registerServerChanges + 1);
        EXPECT_EQ(AccountData::getInstance()->getAccountName(), "") << "the account reset";
        // In the second round this takes down the replacing notice; in the first the box is
        // already gone. Neither may cause another sign-out.
        hideMessageBox();
        frames(2);
        EXPECT_EQ(session.count(FRAME_CMD_USER_LOGOUT), 1u) << "once";
        // The next round stages a fresh page, and the old one must not remain on the scene beside
        // it.
        page->removeFromParent();
        frame();
    }
}

TEST_F(SignInPagesTest, SilentReloginHearsReloginAnswersAndNoticesItDidNotAskFor) {
    AutoLogin* page = stage<AutoLogin>(AutoLogin::createScene(1, 7, "00112233445566778899aabbccddeeff"));
    ASSERT_NE(page, nullptr);
    // Nothing is clicked: the page sends its dispatch by itself, so frames are run until the
    // request turns up.
    ASSERT_TRUE(session.waitFor([&] {
        frame();
        return session.count(FRAME_CMD_DISPATCH) > 0;
    }));
    const RecordingSession::Frame dispatch = session.frames(FRAME_CMD_DISPATCH).front();
    EXPECT_EQ(dispatch.road, RecordingSession::Road::Queued);
    EXPECT_EQ(dispatch.crypto, kCryptoRSA);
    // The 7 given to createScene above comes back as the userId of the request.
    EXPECT_EQ(json(dispatch)["userId"].asInt(), 7);

    // The link's notice: reconnect.
    session.push(FRAME_CMD_NET_ERROR, R"({"code":1})");
    session.drain();
    EXPECT_EQ(session.reconnects(), 1);
    // A re-login request is no answer; the answer to the session manager's
    // own re-login is heard as the page's.
    session.push(FRAME_CMD_USER_RELOGIN, R"({"status":0,"code":102,"message":"Ignored"})");
    session.drain();
    frame();
    EXPECT_EQ(boxText(), "");
    // The same command, status and code as the push before it, now marked as a response. That mark
    // alone decides whether the page shows the message.
    session.push(FRAME_CMD_USER_RELOGIN, R"({"status":0,"code":102,"message":"Token expired"})", FRAME_CMD_RES);
    session.drain();
    frame();
    EXPECT_EQ(boxText(), "Token expired|");
    EXPECT_FALSE(overlayShown());
}

} // namespace
} // namespace tess::test
