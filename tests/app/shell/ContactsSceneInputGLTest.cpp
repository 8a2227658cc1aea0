/*
 * Tests the settings page inside the base scene's frame, with server replies delivered by the test
 * and clicks and keys sent to the window. The fixture brings the frame up, waits for the link and
 * loads the page as the middle part, so a test begins with a page that has asked for the time zone
 * and has no rows yet. A test that needs rows delivers the time-zone reply first. The page and its
 * boxes are looked up anew through the frame or the running scene, since the actions under test
 * replace them. The last test records requests itself, to count them across lost connections.
 */
#include "app/shell/ContactsScene.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SearchItem.h"
#include "app/widgets/SearchListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LostAnswer.h"

namespace tess::test {
namespace {

class ContactsSceneInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // Sign-out reaches the sign-in screen through these two hooks. They count the calls and
        // hand back an empty scene, so a test can check the way out without building the real
        // screen.
        shell::registry().loginScene = [this] {
            ++loginScenes;
            return Scene::create();
        };
        shell::registry().setLoginMode = [this](int mode) { loginModes.push_back(mode); };
        run(Scene::create());
        GotoBaseSence();
        frames(4);
        // The link has to be up before the page opens: with it down the page shows the "cannot
        // connect" box at once, with no overlay and no wait for a reply. A failure here ends the
        // set-up, and the test body does not run.
        ASSERT_TRUE(waitForLink(true)) << "the settings page asks the server on entry";
        openSettings();
    }
    void TearDown() override {
        // The language and isFirstLoad outlive the fixture. Without this reset the Japanese picked
        // in one test would still be on where another expects the language row to read "English".
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        isFirstLoad = true;
        ShellWindowTest::TearDown();
    }

    // Tests call this again for a fresh page, and with it a fresh request, under a link state they
    // have set up first.
    void openSettings() {
        LoadMiddlePart(ContactsScene::create(WINSIZE), "Settings", "Settings", true);
        frames(2);
    }
    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    // Null when there is no frame, as after sign-out, and also when the middle part holds some
    // other page.
    ContactsScene* settingsPage() const {
        return control() ? dynamic_cast<ContactsScene*>(control()->getMiddlePart()->getPage()) : nullptr;
    }
    void deliver(uint8_t cmd, const std::string& payload) { serverSends(cmd, payload); }
    // Names come in list order. The last row, the one that signs out, has an empty name, hence the
    // "" that ends the expected list.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (ui::Widget* item : settingsPage()->getListView()->getItems()) {
            names.push_back(item->getName());
        }
        return names;
    }
    ui::Widget* backButton() const {
        for (Node* child : settingsPage()->getChildren()) {
            if (auto* bar = dynamic_cast<TopBar*>(child)) {
                return bar->getLeftButton();
            }
        }
        return nullptr;
    }
    // Looks only at direct children of the running scene, where the overlay, the message boxes and
    // the language list hang. The time-zone panel is a child of the page and is found there by its
    // tag.
    Node* sceneChild(const std::string& name) const { return director->getRunningScene()->getChildByName(name); }
    // Whether the message box on the scene shows text, however wrapped.
    bool boxShows(const std::string& text) const { return nodeShows(sceneChild("PopListView"), text); }

    // Calls the window's key callback directly, press and then release, so the test needs no
    // keyboard. The frame afterwards lets the key take effect before the caller checks.
    void key(int glfwKey) {
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_PRESS, 0);
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_RELEASE, 0);
        frame();
    }
    // Sends one character event per byte, so the text must be plain ASCII: a UTF-8 character of
    // two bytes would arrive as two characters.
    void type(const std::string& text) {
        for (unsigned char c : text) {
            GLFWEventHandler::onGLFWCharCallback(view->getWindow(), c);
        }
        frame();
    }

    int loginScenes = 0;
    std::vector<int> loginModes;
};

TEST_F(ContactsSceneInputGLTest, RowsWaitForTheTimezoneReply) {
    ASSERT_NE(settingsPage(), nullptr);
    EXPECT_TRUE(settingsPage()->getListView()->getItems().empty());
    EXPECT_NE(sceneChild("loading"), nullptr) << "the busy overlay waits for the reply";
    deliver(FRAME_CMD_GET_TIMEZONE, "{\"status\":1,\"timezone\":\"Europe/Berlin\"}");
    EXPECT_EQ(sceneChild("loading"), nullptr);
    const std::string cameraRow = Language::GetShowStringByKey(kTextTurnDeviceIntoIPCamera);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Timezone", "Language", cameraRow, ""}))
        << "no region row for a user who is not the administrator";
    EXPECT_EQ(settingsPage()->getTimezoneRow()->getTextValue(), "Europe/Berlin");
    EXPECT_EQ(settingsPage()->getLanguageRow()->getTextValue(), "English");
    // The row keeps the language's key beside the shown name: "1" goes with English here, and "2"
    // with Japanese in the language test.
    EXPECT_EQ(settingsPage()->getLanguageRow()->getPopItemData().key, "1");
    screenshot("shell-settings-rows");
}

TEST_F(ContactsSceneInputGLTest, WithTheLinkDownEachRequestSaysSoAtOnce) {
    // The page opened by the fixture is still waiting under its overlay. It is cleared so that the
    // check below can only find one raised by the new page.
    HideLoading();
    holdLinkDown();
    const std::string cannotConnect = Language::GetShowStringByKey(kTextCannotConnect);
    openSettings();
    EXPECT_EQ(sceneChild("loading"), nullptr) << "no overlay waits for a reply that cannot come";
    ASSERT_NE(sceneChild("PopListView"), nullptr);
    EXPECT_TRUE(boxShows(cannotConnect));
    hideMessageBox();

    // The callback is called directly because, with no reply, the page has no row to click. The
    // question it opens has the same name as the message box, so that box had to be hidden first
    // for the lookup to find the question.
    settingsPage()->switchAppCallback(nullptr);
    auto* question = dynamic_cast<PopListView*>(sceneChild("PopListView"));
    ASSERT_NE(question, nullptr);
    clickOn(question->getRightButton()); // OK: switch to camera mode
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_TRUE(boxShows(cannotConnect));
}

TEST_F(ContactsSceneInputGLTest, FailedTimezoneReplyShowsTheServersMessageAndBuildsNothing) {
    deliver(FRAME_CMD_GET_TIMEZONE, "{\"status\":0,\"message\":\"no time zone\"}");
    EXPECT_NE(sceneChild("PopListView"), nullptr);
    EXPECT_TRUE(settingsPage()->getListView()->getItems().empty());
    // Leaving has to work on a page whose rows were never built.
    settingsPage()->backCallback(nullptr);
    frames(2);
    EXPECT_NE(dynamic_cast<Main*>(control()->getMiddlePart()->getPage()), nullptr) << "back opens a home page";
}

TEST_F(ContactsSceneInputGLTest, LanguagePickedInTheRowAppliesWhenLeaving) {
    deliver(FRAME_CMD_GET_TIMEZONE, "{\"status\":1,\"timezone\":\"Asia/Tokyo\"}");
    frame();
    clickOn(settingsPage()->getLanguageRow());
    auto* list = dynamic_cast<PopListView*>(sceneChild(UIEditCellButton::kListName));
    ASSERT_NE(list, nullptr);
    screenshot("shell-settings-language-list");
    const std::vector<ui::Widget*> items = list->getItemList();
    ASSERT_EQ(items.size(), 3u);
    // The list counts from 0 and the keys from 1: items[1] gives the row the key "2", which
    // becomes LANGUAGE_JAPANESE on leaving.
    clickOn(items[1]);
    runFor(0.5f);
    EXPECT_EQ(sceneChild(UIEditCellButton::kListName), nullptr);
    EXPECT_EQ(settingsPage()->getLanguageRow()->getPopItemData().key, "2");
    EXPECT_EQ(Language::getInstance()->getLanguageType(), Language::LANGUAGE_ENGLISH) << "not before leaving";

    clickOn(backButton());
    frames(4);
    EXPECT_EQ(Language::getInstance()->getLanguageType(), Language::LANGUAGE_JAPANESE);
    auto* home = dynamic_cast<Main*>(control()->getMiddlePart()->getPage());
    ASSERT_NE(home, nullptr);
    // The expected title is looked up after the switch, so a home page built before the language
    // changed would show the old text and fail.
    EXPECT_EQ(home->getTopBar()->getTitleText()->getString(), Language::GetShowStringByKey(kTextDisarmedCaps))
        << "the home page is built in the new language";
    screenshot("shell-settings-home-in-japanese");
}

TEST_F(ContactsSceneInputGLTest, TimezonePanelPicksAZoneAndAnOutsideTapLeavesItUnchanged) {
    deliver(FRAME_CMD_GET_TIMEZONE, "{\"status\":1,\"timezone\":\"Europe/Berlin\"}");
    frame();
    clickOn(settingsPage()->getTimezoneRow());
    auto* panel = dynamic_cast<SearchListView*>(settingsPage()->getChildByTag(ContactsScene::kTimezonePanelTag));
    ASSERT_NE(panel, nullptr);
    runFor(1.0f);
    EXPECT_GT(panel->getAllRowCount(), 100u) << "the system's time zones";
    screenshot("shell-settings-timezone-panel");

    // A tap that begins and ends outside the panel closes it unchanged.
    click(Vec2(4, 4));
    frame();
    EXPECT_EQ(settingsPage()->getChildByTag(ContactsScene::kTimezonePanelTag), nullptr);
    EXPECT_EQ(settingsPage()->getTimezoneRow()->getTextValue(), "Europe/Berlin");

    clickOn(settingsPage()->getTimezoneRow());
    // The first panel has left the page, so its pointer must not be used again; the reopened panel
    // is fetched anew.
    panel = dynamic_cast<SearchListView*>(settingsPage()->getChildByTag(ContactsScene::kTimezonePanelTag));
    ASSERT_NE(panel, nullptr);
    runFor(1.0f);
    ASSERT_FALSE(panel->getListView()->getItems().empty());
    auto* first = dynamic_cast<SearchItem*>(panel->getListView()->getItems().at(0));
    ASSERT_NE(first, nullptr);
    // Copied before the click, which closes the panel that owns the item. The name is read from
    // the list because the zones are those of the system the test runs on.
    const std::string zone = first->getString();
    clickOn(first);
    frame();
    EXPECT_EQ(settingsPage()->getChildByTag(ContactsScene::kTimezonePanelTag), nullptr);
    EXPECT_EQ(settingsPage()->getTimezoneRow()->getTextValue(), zone);
    screenshot("shell-settings-timezone-picked");
}

// Escape over the time-zone panel closes the panel alone, as a tap beside it
// does, also while its search field is being typed in: the zone stays, the
// settings page stays, and only the next Escape leaves the page.
TEST_F(ContactsSceneInputGLTest, EscapeClosesTheTimezonePanelAloneAndTheNextOneLeavesThePage) {
    deliver(FRAME_CMD_GET_TIMEZONE, "{\"status\":1,\"timezone\":\"Europe/Berlin\"}");
    frame();
    // Kept to compare with later lookups: the same pointer shows that Escape left this very page
    // in place.
    ContactsScene* page = settingsPage();
    ASSERT_NE(page, nullptr);
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "typing in the search field" : "the search field idle");
        clickOn(page->getTimezoneRow());
        auto* panel = dynamic_cast<SearchListView*>(page->getChildByTag(ContactsScene::kTimezonePanelTag));
        ASSERT_NE(panel, nullptr);
        runFor(0.5f);
        if (typing) {
            clickOn(panel->getEditBox());
            type("Asia");
            // Without this check the second pass could run with the field idle and merely repeat
            // the first.
            ASSERT_TRUE(panel->getEditBox()->getEditBoxImpl()->isEditing());
            screenshot("shell-settings-timezone-panel-typing");
        }
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(page->getChildByTag(ContactsScene::kTimezonePanelTag), nullptr) << "the panel is closed";
        EXPECT_EQ(settingsPage(), page) << "the settings page stays";
        EXPECT_EQ(page->getTimezoneRow()->getTextValue(), "Europe/Berlin");
        runFor(1.0f);
    }
    // With no panel left to take it, the same key now reaches the page.
    key(GLFW_KEY_ESCAPE);
    frames(4);
    EXPECT_NE(dynamic_cast<Main*>(control()->getMiddlePart()->getPage()), nullptr) << "the next Escape leaves";
}

TEST_F(ContactsSceneInputGLTest, ModeReplyForTheViewerOpensANewBaseScene) {
    BaseSceneControl* before = control();
    deliver(FRAME_CMD_USER_SET_MODE, "{\"status\":1,\"mode\":1}");
    frames(3);
    EXPECT_NE(control(), before);
    // The default of 0 differs from the expected 1, so a mode that was not stored fails here.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 1);
    EXPECT_EQ(control()->getCurPartName(), "Home");
    // The stored mode outlasts the scene, so it is put back to 0 for the tests that follow.
    UserDefault::getInstance()->setIntegerForKey("Mode", 0);
}

TEST_F(ContactsSceneInputGLTest, ModeWithoutItsScreenStaysOnThePageAndFailureSaysSo) {
    deliver(FRAME_CMD_USER_SET_MODE, "{\"status\":1,\"mode\":2,\"modeInfo\":{}}");
    frame();
    EXPECT_NE(control(), nullptr) << "camera mode is not there: the viewer stays";
    // Unlike the failed time-zone reply, this one carries no message, and a box must still appear.
    deliver(FRAME_CMD_USER_SET_MODE, "{\"status\":0}");
    EXPECT_NE(sceneChild("PopListView"), nullptr);
    UserDefault::getInstance()->setIntegerForKey("Mode", 0);
}

TEST_F(ContactsSceneInputGLTest, SignOutClearsTheAccountLetsTheFrameGoAndOpensSignIn) {
    deliver(FRAME_CMD_GET_TIMEZONE, "{\"status\":1,\"timezone\":\"UTC\"}");
    frame();
    BaseSceneControl* frameBefore = control();
    // Keeps the frame's memory valid after sign-out drops it, so its count can be read below: 1 is
    // this reference alone, 2 would mean something still holds the frame.
    frameBefore->retain();
    // Both values are set to the opposite of what sign-out must leave, false before true and 1
    // before 0, so the checks cannot pass if nothing was reset.
    isFirstLoad = false;
    UserDefault::getInstance()->setIntegerForKey("Mode", 1);
    clickOn(settingsPage()->getListView()->getItems().back());
    frames(2);
    EXPECT_EQ(loginScenes, 1);
    EXPECT_EQ(loginModes, std::vector<int>{1});
    EXPECT_TRUE(isFirstLoad);
    // The default of -1 tells a mode written as 0 from a key that is missing.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", -1), 0);
    EXPECT_EQ(GlobalMethod::getInstance()->getBaseSceneControl(), nullptr);
    EXPECT_EQ(frameBefore->getReferenceCount(), 1u) << "nothing but this test holds the old frame";
    frameBefore->release();
}

// The time zone, the page's load, gone with the connection: the "Cannot
// connect" box at the drop and no overlay left behind it; once signed in
// again the page asks for it again under its overlay and builds its rows.
// The mode change, sent by the same step, is not sent again.
TEST_F(ContactsSceneInputGLTest, ATimezoneGoneWithTheConnectionIsAskedAgainOnceSignedInAndAModeChangeIsNot) {
    HideLoading();
    // The fixture's page sent its request before this session existed, so the count of 1 below
    // belongs to the page opened next.
    RecordingSession seam;
    const std::string cannotConnect = Language::GetShowStringByKey(kTextCannotConnect);
    const auto signIn = [&] {
        seam.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        seam.drain();
        frames(2);
    };
    // Ends the connection in use, with its unanswered requests, and enters a new one. Signing in
    // is a step of its own so that the state in between can be checked: box shown, overlay gone,
    // no rows.
    const auto dropConnection = [&] {
        seam.bus().leaveConnection(lostanswer::connectionInUse());
        lostanswer::enterNewConnection(seam);
        seam.drain();
        frames(2);
    };
    lostanswer::enterNewConnection(seam);
    openSettings();
    ASSERT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 1u);
    EXPECT_NE(sceneChild("loading"), nullptr);
    dropConnection();
    EXPECT_TRUE(boxShows(cannotConnect));
    EXPECT_EQ(sceneChild("loading"), nullptr) << "the overlay went with its ask";
    hideMessageBox();
    frame();
    EXPECT_TRUE(settingsPage()->getListView()->getItems().empty());

    signIn();
    ASSERT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 2u) << "asked again";
    EXPECT_EQ(seam.last().payload, seam.frames(FRAME_CMD_GET_TIMEZONE)[0].payload);
    EXPECT_NE(sceneChild("loading"), nullptr) << "under its overlay";
    seam.push(FRAME_CMD_GET_TIMEZONE, "{\"status\":1,\"timezone\":\"Europe/Berlin\"}", FRAME_CMD_RES);
    seam.drain();
    frame();
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_EQ(sceneChild("PopListView"), nullptr);
    ASSERT_NE(settingsPage()->getTimezoneRow(), nullptr);
    EXPECT_EQ(settingsPage()->getTimezoneRow()->getTextValue(), "Europe/Berlin");
    // The request has been answered by now, so another sign-in must leave the count at 2: only a
    // lost request is repeated.
    signIn();
    EXPECT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 2u) << "once";

    settingsPage()->switchAppCallback(nullptr);
    auto* question = dynamic_cast<PopListView*>(sceneChild("PopListView"));
    ASSERT_NE(question, nullptr);
    clickOn(question->getRightButton()); // OK: switch to camera mode
    // The mode change must be out and unanswered before the drop, or the test would not show what
    // becomes of a lost one.
    ASSERT_EQ(seam.count(FRAME_CMD_USER_SET_MODE), 1u);
    dropConnection();
    hideMessageBox();
    HideLoading();
    frame();
    signIn();
    EXPECT_EQ(seam.count(FRAME_CMD_USER_SET_MODE), 1u) << "a change is not sent again";
    EXPECT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 2u);
}

} // namespace
} // namespace tess::test
