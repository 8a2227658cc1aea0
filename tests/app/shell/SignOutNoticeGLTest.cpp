// The sign-out the server asks for (its notice with code 4 to 7) on the
// home page in the real window: however the notice's box ends (its OK,
// another box in its place, a code 3, the window back after 12 s away, the
// re-login page opened by the link) the account is signed out and the
// sign-in page is shown, with the notice's text when its box went unread;
// no re-login page is made, so no relogin goes after the notice.
#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "app/net/NetHooks.h"
#include "app/shell/NetErrorExit.h"
#include "app/common/QelUtils.h"
#include "app/shell/ShellArea.h"
#include "app/widgets/PopListView.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "tests/support/TextPlaces.h"
#include "engine/base/UserDefault.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/widgets/OpenPickList.h"

namespace tess::test {
namespace {

constexpr const char* kNotice = "Login error, please login again!";
// These 32 hex digits go into the secret store as text, while the account's AES key gets them
// converted by HexStringtoString.
constexpr const char* kToken = "00112233445566778899aabbccddeeff";

class SignOutNoticeGLTest : public ShellWindowTest {
protected:
    // The order matters: the base set-up empties the page registry, registerShellArea runs on the
    // empty one, and only then are the two page makers replaced, so a later registration cannot
    // overwrite the counting ones.
    void SetUp() override {
        ShellWindowTest::SetUp();
        shell::registerShellArea();
        shell::ShellRegistry& pages = shell::registry();
        pages.loginScene = [this] { return marked("sign-in", &loginScenes); };
        pages.autoLoginScene = [this](int, int, const std::string&) { return marked("re-login", &reloginPages); };
        // A signed-in account is set up both in the stored settings and secrets and in the live
        // AccountData, because the tests check that the sign-out clears the stored side.
        UserDefault::getInstance()->setIntegerForKey("Mode", 1);
        UserDefault::getInstance()->setIntegerForKey("UserId", 42);
        account::secrets::write("Token", kToken);
        AccountData* account = AccountData::getInstance();
        account->setCurMode(1);
        account->setSessionKey("session");
        account->setAESKey(QelUtils::HexStringtoString(kToken));
        run(Scene::create());
        GotoBaseSence();
        frames(2);
        ASSERT_EQ(netlink::shell().getCurPartName(), "Home");
    }
    void TearDown() override {
        AccountData::getInstance()->resetAccountData();
        ShellWindowTest::TearDown();
    }

    // Each call raises the given counter and names the empty scene, so a test can tell how often a
    // page was made and which one is running.
    static Scene* marked(const char* name, int* count) {
        ++*count;
        Scene* scene = Scene::create();
        scene->setName(name);
        return scene;
    }

    // The search covers the direct children of whichever scene runs now, so the same call finds
    // the notice on the home page first and on the sign-in page later. It gives null when there is
    // no such box.
    static PopListView* box() {
        return dynamic_cast<PopListView*>(Director::getInstance()->getRunningScene()->getChildByName("PopListView"));
    }

    ScopedRegistration<netlink::NetRegistry> savedHooks{netlink::registry()};
    int loginScenes = 0;
    int reloginPages = 0;
};

struct Ending {
    const char* name;
    // Takes the base fixture because Ending must be complete before the parameterised fixture that
    // uses it. Endings that need pressOK or windowAwayFor cast down, which holds since the TEST_P
    // body passes itself.
    std::function<void(SignOutNoticeGLTest&)> end;
    bool read; // the person closed the box
};

class SignOutNoticeEndingGLTest : public SignOutNoticeGLTest, public ::testing::WithParamInterface<Ending> {
public:
    void pressOK() { clickOn(box()->getLeftButton()); }
    // The time away passes on the stepped engine clock, not in real time, and between the two
    // delegate calls, so the return sees all of it.
    void windowAwayFor(double seconds) {
        delegate->applicationDidEnterBackground();
        idle(seconds);
        delegate->applicationWillEnterForeground();
    }
};

TEST_P(SignOutNoticeEndingGLTest, SignsOutOnTheSignInPage) {
    shell::actOnNetError("Main", 4);
    frame();
    ASSERT_NE(box(), nullptr);
    ASSERT_NE(textsIn(box()).find(kNotice), std::string::npos);
    EXPECT_EQ(loginScenes, 0) << "the sign-out waits for the box";

    GetParam().end(*this);
    // Four frames are 4 x 125 ms, half a second of engine time, for the box to end and the next
    // scene to take over.
    frames(4);

    EXPECT_EQ(reloginPages, 0) << "no re-login after the server's sign-out";
    EXPECT_EQ(loginScenes, 1);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "sign-in");
    // The default of -1 tells a stored 0 from a missing value.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", -1), 0);
    EXPECT_EQ(account::secrets::read("Token"), "");
    EXPECT_TRUE(LinuxNetMgr::reloginPayload().empty()) << "nothing left for the link to sign in again with";
    PopListView* told = box();
    if (GetParam().read) {
        EXPECT_EQ(told, nullptr) << "read once is enough";
    } else {
        ASSERT_NE(told, nullptr) << "the sign-in page says why";
        EXPECT_NE(textsIn(told).find(kNotice), std::string::npos) << textsIn(told);
    }
    // The next re-login is an ordinary one again.
    UserDefault::getInstance()->setIntegerForKey("Mode", 1);
    UserDefault::getInstance()->setIntegerForKey("UserId", 42);
    account::secrets::write("Token", kToken);
    // The counter was 0 above, so 1 here shows that the re-login was held back for that one
    // sign-out only.
    GotoReloginScene();
    EXPECT_EQ(reloginPages, 1);
}

// The last argument turns each Ending's name into the test's name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Endings, SignOutNoticeEndingGLTest,
    ::testing::Values(Ending{"ItsOK", [](SignOutNoticeGLTest& test) {
                                 static_cast<SignOutNoticeEndingGLTest&>(test).pressOK();
                             }, true},
                      Ending{"Escape", [](SignOutNoticeGLTest&) {
                                 EventKeyboard escape(EventKeyboard::KeyCode::KEY_ESCAPE, true);
                                 Director::getInstance()->getEventDispatcher()->dispatchEvent(&escape);
                             }, true},
                      Ending{"AnotherBoxInItsPlace", [](SignOutNoticeGLTest&) {
                                 showMessageBox("Something else", "", nullptr);
                             }, false},
                      Ending{"ACode3Notice", [](SignOutNoticeGLTest&) { shell::actOnNetError("Main", 3); }, false},
                      Ending{"TheWindowBackAfter12Seconds", [](SignOutNoticeGLTest& test) {
                                 static_cast<SignOutNoticeEndingGLTest&>(test).windowAwayFor(12);
                             }, false},
                      Ending{"TheReloginPageOfTheLink", [](SignOutNoticeGLTest&) {
                                 // Goes through the hook the link uses, unlike the direct call at
                                 // the end of the test body.
                                 netlink::shell().GotoReloginScene();
                             }, false}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(SignOutNoticeGLTest, TheNoticeOverAnOpenPickListStandsClearOfIt) {
    openPickList(30);
    frame();
    ASSERT_TRUE(pickListOpen());

    shell::actOnNetError("Main", 4);
    frame();
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(viewsAcross(box()), "");
    EXPECT_FALSE(pickListOpen()) << "the list it covered is gone";
    clickOn(box()->getLeftButton());
    frames(4);
    EXPECT_EQ(loginScenes, 1);
}

TEST_F(SignOutNoticeGLTest, ASecondNoticeTakesTheFirstsPlaceAndSignsOutOnce) {
    shell::actOnNetError("Main", 5);
    frame();
    shell::actOnNetError("Main", 7);
    frames(3);
    // Another box in the notice's place normally signs out at once; a second notice must not, or
    // the account would be signed out twice.
    EXPECT_EQ(loginScenes, 0) << "the newer box carries the sign-out";
    ASSERT_NE(box(), nullptr);
    clickOn(box()->getLeftButton());
    frames(4);
    EXPECT_EQ(loginScenes, 1);
    // The second notice was closed with its button, so the sign-in page does not repeat it.
    EXPECT_EQ(box(), nullptr);
}

} // namespace
} // namespace tess::test
