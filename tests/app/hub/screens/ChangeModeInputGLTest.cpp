// The mode chooser in the real window, clicked as a person would: its
// requests are caught where they leave the screen (the hub screens'
// sender), its replies come through the server-frame bus as the link
// delivers them.
#include "app/hub/screens/ChangeMode.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/hub/screens/ModeScreensArea.h"
#include "tests/support/RecordingSession.h"
#include "app/net/FrameCommands.h"
#include "app/shell/BaseSceneControl.h"
#include "app/signin/LoginScene.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

#include <chrono>
#include <thread>

namespace tess::test {
namespace {

// Drives the mode chooser in a live window and checks both ends of it: the frames it hands to the
// sender and what it does with the frames it gets back. A click or key goes through the window,
// the RecordingSession notes the resulting frame in the fixture's list, and a test answers by
// pushing a frame by hand and drawing two more. The account, the saved "Mode" setting and the
// static sign-in mode are shared by the whole process, so the fixture sets them before each test
// and puts them back afterwards. A scene has to be opened before the helpers that look into the
// running scene are used.
constexpr uint32_t kServer = 0xFFFFFFFFu;

// Holds the recorded frames, the simulated link state and a count of sign-in scenes made. The
// helpers open either form of the chooser and find it, or a box or overlay, in the running scene.
class ChangeModeInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        hub::registerModeScreens();
        // The observer runs for a refused frame too, so the list shows what the screen tried to
        // send, not what the link accepted.
        session.onFrame([this](const tess::test::RecordingSession::Frame& frame) {
            // Without this return the store's frames would fail the road check below and spoil
            // tests that expect exactly one frame or none.
            if (frame.road == tess::test::RecordingSession::Road::Queued) {
                return; // the account store's own requests when the tests switch its mode
            }
            EXPECT_EQ(frame.road, tess::test::RecordingSession::Road::QueuedIfLinked);
            sent.push_back(frame);
        });
        // linkUp is read anew for every frame through the captured this, so a test can take the
        // link down at any point by clearing the flag.
        session.answerWith([this](const tess::test::RecordingSession::Frame&) { return linkUp; });
        // Set after registerModeScreens(), so this stub stands whatever that call put there. It
        // returns a bare scene without a chooser, which makes a return to sign-in visible both in
        // the count and in chooser() becoming null.
        shell::registry().loginScene = [this] {
            ++loginScenes;
            return Scene::create();
        };
        // Mode 0 is none of the three choices, so a test can tell a confirmed or recorded mode
        // from the starting state.
        AccountData::getInstance()->setCurMode(0);
        UserDefault::getInstance()->setIntegerForKey("Mode", 0);
        LoginScene::s_login_mode = 0;
    }
    // The singletons outlive the fixture. Mode and lists are reset before the base class tears
    // down, so a later test does not inherit cameras, hubs or a sign-in mode from this one.
    void TearDown() override {
        AccountData* account = AccountData::getInstance();
        account->setCurMode(1);
        account->setCameraList(MYJson::Value(MYJson::arrayValue));
        account->setHubList(MYJson::Value(MYJson::arrayValue));
        UserDefault::getInstance()->setIntegerForKey("Mode", 0);
        LoginScene::s_login_mode = 0;
        ShellWindowTest::TearDown();
    }

    // The first scene of a test has to be started with run(). After that replaceScene() merely
    // schedules the change, and the frames drawn here make the new scene the running one before
    // the caller looks for its chooser.
    void open(Scene* scene) {
        if (director->getRunningScene() == nullptr) {
            run(scene);
            return;
        }
        director->replaceScene(scene);
        frames(2);
    }
    void openSignedOut() { open(ChangeMode::createScene()); }
    // The page is put straight under an empty scene because chooser() searches the scene's direct
    // children and goes no deeper.
    void openSignedIn() {
        Scene* scene = Scene::create();
        scene->addChild(ChangeMode::create(WINSIZE));
        open(scene);
    }
    // Returns null when no scene runs or the running one has no chooser. Tests use that null as
    // proof that the chooser was left, so the lookup is repeated after each change instead of
    // keeping an old pointer, which may be gone with its scene.
    ChangeMode* chooser() const {
        Scene* scene = director->getRunningScene();
        if (scene == nullptr) {
            return nullptr;
        }
        for (Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<ChangeMode*>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    // Needs a running scene. The result is null when no direct child has the name, which is how
    // the tests show that an overlay or box is absent.
    Node* sceneChild(const std::string& name) const { return director->getRunningScene()->getChildByName(name); }
    bool boxShows(const std::string& text) const { return nodeShows(sceneChild("PopListView"), text); }
    // Plays a server reply through to its visible result. By the time it returns the handlers have
    // run on this thread and a scene change they asked for has taken place, so callers can check
    // the new scene directly.
    void deliver(uint8_t cmd, const std::string& payload, uint8_t type = 1) {
        // The server's frame onto the bus; the bus drains on the main thread
        // (here by hand: the test's engine has no drain timer).
        session.push(cmd, payload, type, 0, 1);
        session.drain();
        frames(2);
    }

    // Feeds a full press and release into the window's own key handler, so Escape takes the same
    // path as a real key. The one frame afterwards lets the screen act on it before the next
    // check.
    void key(int glfwKey) {
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_PRESS, 0);
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_RELEASE, 0);
        frame();
    }

    // Frames that passed the road check's observer, in sending order. Tests clear it between steps
    // so that sizes and index 0 refer to the latest click.
    std::vector<tess::test::RecordingSession::Frame> sent;
    bool linkUp = true;
    int loginScenes = 0;
    // Members are destroyed in reverse order, so the session goes first, while the list and flag
    // its lambdas reach through this still exist.
    tess::test::RecordingSession session; // last: its observers use the above
};

// ---------------------------------------------------------------------------
// Layout

TEST_F(ChangeModeInputGLTest, SignedOutSceneShowsThreeModesAndNoLogout) {
    openSignedOut();
    ChangeMode* page = chooser();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getType(), ChangeMode::TYPE_SIGNED_OUT);
    ASSERT_NE(page->getTopBar(), nullptr);
    EXPECT_EQ(page->getTopBar()->getTitleText()->getString(), "PREFERENCE");
    EXPECT_EQ(page->getTopBar()->getLeftButton(), nullptr) << "nobody is signed in: nothing to log out of";
    const char* titles[] = {"Tessaview Console", "Mobile E2EE IP Camera", "Cloud Camera Hub"};
    // The y axis points up, so going down the page means smaller values. Starting at the window
    // height makes the first button prove that it lies below the top edge; after that each
    // button's top must be under the bottom of the one before, which also rules out overlap.
    float previousTop = WINSIZE.height;
    for (int i = 0; i < 3; ++i) {
        ui::Button* button = page->getModeButton(i);
        ASSERT_NE(button, nullptr) << i;
        EXPECT_TRUE(nodeShows(button, titles[i])) << i;
        const Rect box = button->getBoundingBox();
        EXPECT_LT(box.getMaxY(), previousTop) << "each mode stands below the one before: " << i;
        EXPECT_GE(box.getMinY(), 0.0f) << "inside the window: " << i;
        EXPECT_NEAR(box.getMinX() + box.size.width / 2, WINSIZE.width / 2, 0.5f) << i;
        previousTop = box.getMinY();
    }
    screenshot("changemode-signed-out");
}

TEST_F(ChangeModeInputGLTest, SignedInPageCarriesLogoutAtTheLeftOfTheTitleBar) {
    openSignedIn();
    ChangeMode* page = chooser();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getType(), ChangeMode::TYPE_SIGNED_IN);
    auto* logout = dynamic_cast<ui::Button*>(page->getTopBar()->getLeftButton());
    ASSERT_NE(logout, nullptr);
    EXPECT_EQ(logout->getTitleText(), "Logout");
    EXPECT_TRUE(logout->getContentSize().equals(Size(ChangeMode::kLogoutWidth, static_cast<float>(BUTTON_HIGHT))));
    // The centre is converted to window coordinates because the button's own position is relative
    // to the title bar, while the limits below are measured from the window's edges.
    const Vec2 centre = logout->convertToWorldSpace(Vec2(logout->getContentSize() / 2));
    EXPECT_LT(centre.x, WINSIZE.width / 4) << "at the left end";
    EXPECT_GT(centre.y, WINSIZE.height - fTopBarHeight) << "in the title bar";
    screenshot("changemode-signed-in");
}

TEST_F(ChangeModeInputGLTest, EachExplanationIsTheSizeOfItsButtonAndWrapsALongText) {
    openSignedOut();
    ChangeMode* page = chooser();
    ASSERT_NE(page, nullptr);
    const char* explanations[] = {"app_ex", "camera_ex", "hub_ex"};
    for (int i = 0; i < 3; ++i) {
        ui::Button* button = page->getModeButton(i);
        ASSERT_NE(button, nullptr);
        ui::Widget* block = nullptr;
        // The explanation blocks are found by the relative name in their layout parameter. A child
        // that is no widget, or has another kind of parameter, gives null and is passed over.
        for (Node* child : page->getChildren()) {
            auto* widget = dynamic_cast<ui::Widget*>(child);
            auto* parameter = widget != nullptr ? dynamic_cast<ui::RelativeLayoutParameter*>(
                                                      widget->getLayoutParameter())
                                                : nullptr;
            if (parameter != nullptr && parameter->getRelativeName() == explanations[i]) {
                block = widget;
            }
        }
        ASSERT_NE(block, nullptr) << explanations[i];
        EXPECT_TRUE(block->getContentSize().equals(button->getContentSize())) << explanations[i];
        EXPECT_LT(block->getBoundingBox().getMaxY(), button->getBoundingBox().getMinY()) << "below its button";
    }
    // A text far wider than the block breaks into lines inside it.
    const Size size(520, 70);
    // The first word has 200 letters and no space, so breaking at spaces alone would not keep it
    // within 520 units. The short second word adds an ordinary break.
    ui::Layout* block = ChangeMode::createModeExplain(std::string(200, 'x') + " " + std::string(10, 'y'), size);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->getContentSize().equals(size));
    ASSERT_EQ(block->getChildrenCount(), 1u);
    auto* label = dynamic_cast<ui::Text*>(block->getChildren().at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getTextAreaSize().equals(size));
    // If the label ignored its set size it would take the size of its text instead, and the area
    // checked above would no longer bound the lines.
    EXPECT_FALSE(label->isIgnoreContentAdaptWithSize());
}

// Translated titles differ in length, so a layout that fits in English may collide in another
// language. The language is set before each page is built, and two gaps are measured: mode title
// to arrow, and Logout to the heading.
TEST_F(ChangeModeInputGLTest, InEachLanguageTheTitlesStayClearOfTheirNeighbours) {
    const std::pair<Language::LanguageType, const char*> languages[] = {
        {Language::LANGUAGE_ENGLISH, "en"}, {Language::LANGUAGE_JAPANESE, "ja"}, {Language::LANGUAGE_CHINESE, "zh"}};
    for (const auto& [language, name] : languages) {
        SCOPED_TRACE(name);
        Language::getInstance()->setLanguageType(language);
        openSignedIn();
        ChangeMode* page = chooser();
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 3; ++i) {
            ui::Button* button = page->getModeButton(i);
            ASSERT_NE(button, nullptr);
            // Children: icon, title, arrow, in that order after the button's own.
            ui::Text* title = nullptr;
            ui::ImageView* arrow = nullptr;
            for (Node* child : button->getChildren()) {
                if (auto* text = dynamic_cast<ui::Text*>(child)) {
                    title = text;
                } else if (auto* image = dynamic_cast<ui::ImageView*>(child)) {
                    // Each picture overwrites the one found before. The icon comes first and is
                    // replaced by the arrow; stopping at the first picture would compare the title
                    // with the wrong neighbour.
                    arrow = image; // the last picture is the arrow
                }
            }
            ASSERT_NE(title, nullptr);
            ASSERT_NE(arrow, nullptr);
            EXPECT_LT(title->getBoundingBox().getMaxX(), arrow->getBoundingBox().getMinX()) << i;
        }
        Node* logout = page->getTopBar()->getLeftButton();
        ui::Text* heading = page->getTopBar()->getTitleText();
        auto* logoutButton = dynamic_cast<ui::Button*>(logout);
        ASSERT_NE(logoutButton, nullptr);
        // The right end of the word is worked out from the button's centre plus half the width of
        // its drawn title. The button's own edge would not do, since a long translation can be
        // wider than the button.
        const float logoutRight =
            logout->convertToWorldSpace(Vec2(logout->getContentSize().width / 2, 0)).x +
            logoutButton->getTitleRenderer()->getContentSize().width / 2;
        const float headingLeft = heading->convertToWorldSpace(Vec2::ZERO).x;
        EXPECT_LT(logoutRight, headingLeft) << "Logout ends before the title begins";
        screenshot(std::string("changemode-signed-in-") + name);
    }
    // The language is a process-wide setting and other tests compare English texts, so it must not
    // stay on the last one of the loop.
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// ---------------------------------------------------------------------------
// Choosing a mode

TEST_F(ChangeModeInputGLTest, SignedOutAModeIsRecordedForTheSignInAndNothingIsSent) {
    const LoginScene::Mode modes[] = {LoginScene::MODE_VIEWER, LoginScene::MODE_CAMERA, LoginScene::MODE_HUB};
    // The chooser is reopened in each round because the click replaces it with the sign-in scene.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        openSignedOut();
        ASSERT_NE(chooser(), nullptr);
        clickOn(chooser()->getModeButton(i));
        frames(2);
        EXPECT_EQ(LoginScene::s_login_mode, modes[i]);
        Scene* scene = director->getRunningScene();
        ASSERT_NE(scene, nullptr);
        bool signIn = false;
        for (Node* child : scene->getChildren()) {
            // The stub from SetUp has no LoginScene child, so finding one shows that the real
            // sign-in scene was opened and not the stub.
            signIn = signIn || dynamic_cast<LoginScene*>(child) != nullptr;
        }
        EXPECT_TRUE(signIn) << "the sign-in scene replaced the chooser";
        EXPECT_EQ(sceneChild("loading"), nullptr);
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(ChangeModeInputGLTest, SignedInAModeAsksTheServerUnderTheBusyOverlay) {
    const char* payloads[] = {"{\"mode\":1}\n", "{\"mode\":2}\n", "{\"mode\":3}\n"};
    openSignedIn();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        sent.clear();
        clickOn(chooser()->getModeButton(i));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].cmd, FRAME_CMD_USER_SET_MODE);
        EXPECT_EQ(sent[0].type, FRAME_CMD_REQ);
        // The payload is compared as exact text, including the line break at its end. The buttons
        // from top to bottom ask for modes 1, 2 and 3.
        EXPECT_EQ(sent[0].payload, payloads[i]);
        EXPECT_EQ(sent[0].crypto, kCryptoAES);
        EXPECT_EQ(sent[0].destination, kServer);
        EXPECT_NE(sceneChild("loading"), nullptr);
        EXPECT_EQ(LoginScene::s_login_mode, 0) << "nothing changes locally until the reply";
        EXPECT_EQ(AccountData::getInstance()->getCurMode(), 0);
        if (i == 2) {
            screenshot("changemode-waiting-for-the-server");
        }
        // No reply is delivered here, so the overlay has to be taken away by hand before the next
        // button can be tried.
        HideLoading();
        frame();
    }
}

TEST_F(ChangeModeInputGLTest, BusyOverlayClosesItselfAfterTwoMinutesAndAnotherModeCanBeChosen) {
    openSignedIn();
    clickOn(chooser()->getModeButton(2));
    ASSERT_NE(sceneChild("loading"), nullptr);
    // Checked on both sides of the limit of 120 seconds: at 119 the overlay must still be there,
    // and two seconds later, at 121, it must be gone with the message in its place.
    idle(119.0f);
    EXPECT_NE(sceneChild("loading"), nullptr);
    runFor(2.0f);
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_TRUE(boxShows("Oops! Please Try Again."));
    hideMessageBox();
    frame();
    sent.clear();
    clickOn(chooser()->getModeButton(0));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, "{\"mode\":1}\n");
}

TEST_F(ChangeModeInputGLTest, WithTheLinkDownAModeSaysSoAtOnce) {
    // The session now refuses each frame offered to it. The chooser has to act on that refusal
    // itself, with a message and no overlay, since no reply would come to remove one.
    linkUp = false;
    openSignedIn();
    clickOn(chooser()->getModeButton(1));
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    EXPECT_NE(chooser(), nullptr);
}

TEST_F(ChangeModeInputGLTest, ModesOutsideTheThreeAndUnknownTypesDoNothing) {
    LogCapture log;
    openSignedIn();
    // The callback is called directly because no button leads to these values. The first two calls
    // pair a valid form with a mode outside 1 to 3; the third pairs a valid mode with a form that
    // does not exist.
    ChangeModeCallback(ChangeMode::TYPE_SIGNED_IN, LoginScene::MODE_NONE);
    ChangeModeCallback(ChangeMode::TYPE_SIGNED_IN, static_cast<LoginScene::Mode>(4));
    ChangeModeCallback(static_cast<ChangeMode::Type>(2), LoginScene::MODE_HUB);
    frame();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_EQ(LoginScene::s_login_mode, 0);
    EXPECT_TRUE(log.contains("error2874:mode error"));
    EXPECT_NE(chooser(), nullptr);
}

// Escape on either form: the busy overlay holds it, a box goes first, then
// the chooser asks whether to end the program (it leads nowhere back), and
// an Escape over that question closes the question; nothing is sent and
// the chooser stays throughout.
TEST_F(ChangeModeInputGLTest, EscapeClosesTheBoxFirstThenAsksWhetherToEndTheProgram) {
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (signedIn) {
            openSignedIn();
            clickOn(chooser()->getModeButton(1));
            ASSERT_NE(sceneChild("loading"), nullptr);
            key(GLFW_KEY_ESCAPE);
            EXPECT_NE(sceneChild("loading"), nullptr) << "busy: Escape is held";
            EXPECT_EQ(sceneChild("PopListView"), nullptr);
            HideLoading();
            // The click above did send a request. Clearing it here lets the empty list at the end
            // of the round speak for the Escape presses alone.
            sent.clear();
        } else {
            openSignedOut();
        }
        ChangeMode* shown = chooser();
        ASSERT_NE(shown, nullptr);
        showMessageBox("A box over the chooser", "", nullptr);
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(sceneChild("PopListView"), nullptr) << "the box goes first";
        key(GLFW_KEY_ESCAPE);
        EXPECT_TRUE(boxShows("Are you sure to exit the app?"));
        screenshot(signedIn ? "mode-chooser-escape-signed-in" : "mode-chooser-escape-signed-out");
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(sceneChild("PopListView"), nullptr) << "Escape over the question declines it";
        // The same pointer as before the key presses: the chooser was neither left nor built
        // again.
        EXPECT_EQ(chooser(), shown);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(loginScenes, 0);
    }
}

// ---------------------------------------------------------------------------
// Replies

TEST_F(ChangeModeInputGLTest, AnyFrameRemovesTheBusyOverlay) {
    openSignedIn();
    clickOn(chooser()->getModeButton(2));
    ASSERT_NE(sceneChild("loading"), nullptr);
    // A frame that has nothing to do with modes and is no reply to the click. The overlay goes on
    // any arrival, not just on the answer it waits for.
    deliver(FRAME_CMD_CAMERA_COMMAND, "{}", 0);
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_NE(chooser(), nullptr) << "a frame of another command changes nothing else";
}

TEST_F(ChangeModeInputGLTest, RefusedSwitchSaysSoAndChangesNothing) {
    openSignedIn();
    // Mode 2 differs both from the 3 in the reply and from the 0 set in SetUp, so either a wrongly
    // applied switch or a reset would show.
    AccountData::getInstance()->setCurMode(2);
    UserDefault::getInstance()->setIntegerForKey("Mode", 2);
    deliver(FRAME_CMD_USER_SET_MODE, R"({"status":0,"mode":3,"modeInfo":{}})");
    EXPECT_TRUE(boxShows("Oops! Something went wrong. Try again!"));
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 2);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 2);
    EXPECT_NE(chooser(), nullptr);
}

// Status 1 is enough for the account to take the mode, even one with no screen to open. The
// setting is written for mode 5 but not for mode 0, and a reply without a mode counts as 0: the
// account goes from 1 to 0 while the setting stays 7.
TEST_F(ChangeModeInputGLTest, ConfirmedModeWithoutAStartScreenKeepsTheChooser) {
    struct Case {
        const char* reply;
        int mode;
        int savedMode; // the "Mode" setting afterwards (7 before)
    };
    const Case cases[] = {
        {R"({"status":1,"mode":0})", 0, 7},
        {R"({"status":1,"mode":5})", 5, 5},
        {R"({"status":1})", 0, 7},
        {"not json", 0, 7},
    };
    openSignedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        LogCapture log;
        AccountData::getInstance()->setCurMode(1);
        // None of the replies carries 7, so finding it afterwards means the setting was not
        // written.
        UserDefault::getInstance()->setIntegerForKey("Mode", 7);
        // Here the account must keep its 1, unlike the reply that has status 1 but no mode, which
        // sets it to 0.
        if (std::string(c.reply) == "not json") {
            deliver(FRAME_CMD_USER_SET_MODE, c.reply);
            EXPECT_TRUE(boxShows("Oops! Something went wrong. Try again!")) << "an unreadable reply has no status 1";
            EXPECT_EQ(AccountData::getInstance()->getCurMode(), 1);
            hideMessageBox();
            continue;
        }
        deliver(FRAME_CMD_USER_SET_MODE, c.reply);
        EXPECT_EQ(AccountData::getInstance()->getCurMode(), c.mode);
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), c.savedMode);
        EXPECT_TRUE(log.contains("error:mode error"));
        EXPECT_NE(chooser(), nullptr);
    }
}

// A list that is missing from the reply leaves the stored one alone, while an empty list clears
// it. From one camera and one hub, no modeInfo gives 1 and 1, a hubList of two gives 1 and 2, and
// two empty lists give 0 and 0.
TEST_F(ChangeModeInputGLTest, ConfirmedViewerModeTakesTheListsItCarriesAndOpensTheHomePage) {
    struct Case {
        const char* reply;
        size_t cameras; // afterwards, from one camera and one hub before
        size_t hubs;
    };
    const Case cases[] = {
        {R"({"status":1,"mode":1})", 1, 1},
        {R"({"status":1,"mode":1,"modeInfo":{"hubList":[{"id":8,"name":"A","addr_id":80},{"id":9,"name":"B","addr_id":90}]}})",
         1, 2},
        {R"({"status":1,"mode":1,"modeInfo":{"cameraList":[],"hubList":[]}})", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Cleared in each round, so a control found after the reply must have been made by that
        // reply and not by an earlier round.
        GlobalMethod::getInstance()->setBaseSceneControl(nullptr);
        AccountData* account = AccountData::getInstance();
        account->setCameraList(QelUtils::getJsonFromString(R"([{"id":5,"name":"Porch","addr_id":50,"type":2}])"));
        account->setHubList(QelUtils::getJsonFromString(R"([{"id":7,"name":"Hall","addr_id":70}])"));
        openSignedIn();
        deliver(FRAME_CMD_USER_SET_MODE, c.reply);
        frames(2);
        EXPECT_EQ(account->getCurMode(), 1);
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 1);
        EXPECT_EQ(account->getCameraList().size(), c.cameras);
        EXPECT_EQ(account->getHubList().size(), c.hubs);
        BaseSceneControl* control = GlobalMethod::getInstance()->getBaseSceneControl();
        ASSERT_NE(control, nullptr) << "a new base scene";
        EXPECT_EQ(control->getCurPartName(), "Home");
        EXPECT_EQ(chooser(), nullptr);
    }
}

TEST_F(ChangeModeInputGLTest, ConfirmedCameraModeHandsModeInfoToBothOwnRecordsThenOpensCameraMode) {
    Scene* cameraScene = nullptr;
    std::string hubAtStart;
    shell::registry().cameraModeScene = [&] {
        // Reads the hub record at the moment the camera scene is asked for. Reading it after the
        // reply would not show whether it was stored before or after the scene was made.
        hubAtStart = AccountData::getInstance()->getHubInfo();
        cameraScene = Scene::create();
        return cameraScene;
    };
    openSignedIn();
    deliver(FRAME_CMD_USER_SET_MODE,
            R"({"status":1,"mode":2,"modeInfo":{"cameraInfo":{"id":31,"name":"Desk","addr_id":3100,"type":1},)"
            R"("hubInfo":{"id":12,"name":"Home hub","addr_id":3100}}})");
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 2);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 2);
    const strTag_Camera_Info own = AccountData::getInstance()->getCameraInfo();
    EXPECT_EQ(own.id, 31u);
    EXPECT_EQ(own.name, "Desk");
    // The record is written out afresh from the parsed reply, so its keys stand in alphabetical
    // order and not in the order sent.
    EXPECT_EQ(hubAtStart, "{\"addr_id\":3100,\"id\":12,\"name\":\"Home hub\"}\n") << "both records before camera mode";
    ASSERT_NE(cameraScene, nullptr);
    EXPECT_EQ(director->getRunningScene(), cameraScene);
}

TEST_F(ChangeModeInputGLTest, ConfirmedHubModeOpensTheHubScreenAloneInANewScene) {
    Node* hubPage = nullptr;
    Size askedSize;
    shell::registry().hubModePage = [&](const Size& size) {
        askedSize = size;
        hubPage = ui::Layout::create();
        return hubPage;
    };
    openSignedIn();
    deliver(FRAME_CMD_USER_SET_MODE, R"({"status":1,"mode":3,"modeInfo":{"hubInfo":{"id":12,"addr_id":77}}})");
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 3);
    EXPECT_EQ(AccountData::getInstance()->getHubInfo(), "{\"addr_id\":77,\"id\":12}\n");
    ASSERT_NE(hubPage, nullptr);
    EXPECT_TRUE(askedSize.equals(WINSIZE));
    // The page is a direct child of the running scene, and no chooser is left beside it.
    EXPECT_EQ(hubPage->getParent(), director->getRunningScene());
    EXPECT_EQ(chooser(), nullptr);
}

TEST_F(ChangeModeInputGLTest, NetworkErrorsAreHandledByTheirCode) {
    openSignedIn();
    {
        // A sign-in error: the box first; closing it signs out.
        UserDefault::getInstance()->setIntegerForKey("Mode", 1);
        deliver(FRAME_CMD_NET_ERROR, R"({"code":5})", 0);
        EXPECT_TRUE(boxShows("Login error, please login again!"));
        // While the box is open nothing has been reset yet: the sign-in scene and the cleared
        // setting come with the click on its button.
        EXPECT_EQ(loginScenes, 0);
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 1);
        auto* box = dynamic_cast<PopListView*>(sceneChild("PopListView"));
        ASSERT_NE(box, nullptr);
        clickOn(box->getLeftButton());
        frames(2);
        EXPECT_EQ(loginScenes, 1);
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 0) << "the account was reset";
    }
    // These codes show the same box as 5, but here the scene is replaced while the box is still
    // open. Signing out must not depend on the click, and the message has to appear again on the
    // sign-in scene.
    for (const char* code : {"4", "6", "7"}) {
        openSignedIn();
        // Restarted for each code, because the count runs on through the test and each case
        // expects exactly one new sign-in scene.
        loginScenes = 0;
        UserDefault::getInstance()->setIntegerForKey("Mode", 1);
        deliver(FRAME_CMD_NET_ERROR, std::string("{\"code\":") + code + "}", 0);
        EXPECT_TRUE(boxShows("Login error, please login again!")) << code;
        // Gone unread with its scene, the box still signs out.
        openSignedIn();
        frames(2);
        EXPECT_EQ(loginScenes, 1) << code;
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 0) << code;
        EXPECT_TRUE(boxShows("Login error, please login again!")) << "the sign-in tells why, " << code;
        hideMessageBox();
        frames(2);
    }
    {
        // Signed out of this server: the silent re-login at once (no saved
        // sign-in here, so the sign-in scene).
        openSignedIn();
        loginScenes = 0;
        deliver(FRAME_CMD_NET_ERROR, R"({"code":3})", 0);
        EXPECT_EQ(loginScenes, 1);
        EXPECT_EQ(chooser(), nullptr);
    }
    {
        // Code 9 is none of those handled above: no box, no sign-in scene, and the chooser stays.
        openSignedIn();
        loginScenes = 0;
        deliver(FRAME_CMD_NET_ERROR, R"({"code":9})", 1);
        EXPECT_EQ(sceneChild("PopListView"), nullptr);
        EXPECT_EQ(loginScenes, 0);
        EXPECT_NE(chooser(), nullptr);
    }
}

TEST_F(ChangeModeInputGLTest, LinkErrorsDropTheLinkSoItConnectsAgain) {
    ASSERT_TRUE(waitForLink(true));
    for (const char* code : {"1", "2"}) {
        SCOPED_TRACE(code);
        openSignedIn();
        LogCapture log;
        // Both codes use the same session and its count keeps growing, so each round compares with
        // the value taken just before its own frame.
        const int before = session.reconnects();
        deliver(FRAME_CMD_NET_ERROR, std::string("{\"code\":") + code + "}", 0);
        EXPECT_TRUE(log.contains(std::string("ChangeMode: FRAME_CMD_NET_ERROR ") + code));
        EXPECT_NE(chooser(), nullptr) << "the screen stays";
        // The session's reconnect drops the link so it connects again
        // (the session's own test follows it down to the link).
        EXPECT_TRUE(session.waitFor([&] { return session.reconnects() > before; },
                                    std::chrono::seconds(kLinkWaitSeconds)))
            << "the link was asked to drop and connect again";
    }
}

// ---------------------------------------------------------------------------
// Logout

TEST_F(ChangeModeInputGLTest, LogoutSignsOutInPlainAndShowsTheSignedOutChooser) {
    openSignedIn();
    AccountData::getInstance()->setCurMode(1);
    UserDefault::getInstance()->setIntegerForKey("Mode", 1);
    clickOn(chooser()->getTopBar()->getLeftButton());
    frames(2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_USER_LOGOUT);
    EXPECT_EQ(sent[0].type, FRAME_CMD_REQ);
    // Unlike the mode requests this payload has no line break at its end, and it goes out without
    // encryption.
    EXPECT_EQ(sent[0].payload, "{}");
    EXPECT_EQ(sent[0].crypto, kCryptoNone);
    EXPECT_EQ(sent[0].destination, kServer);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 0) << "the account was reset";
    ChangeMode* page = chooser();
    ASSERT_NE(page, nullptr);
    // Logging out leads back to the chooser in its signed-out form, not to the sign-in scene.
    EXPECT_EQ(page->getType(), ChangeMode::TYPE_SIGNED_OUT);
    EXPECT_EQ(page->getTopBar()->getLeftButton(), nullptr);
}

TEST_F(ChangeModeInputGLTest, LogoutThatCannotBeQueuedStillSignsOutHere) {
    linkUp = false;
    openSignedIn();
    UserDefault::getInstance()->setIntegerForKey("Mode", 1);
    chooser()->logoutCallback(nullptr);
    frames(2);
    // One refused attempt and no second try. The local sign-out goes ahead without waiting for the
    // frame to be accepted.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(sceneChild("PopListView"), nullptr) << "not reported";
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 0);
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(chooser()->getType(), ChangeMode::TYPE_SIGNED_OUT);
}

// ---------------------------------------------------------------------------
// Registration

TEST_F(ChangeModeInputGLTest, TheRegistryMakesBothForms) {
    Scene* scene = shell::registry().changeModeScene();
    ASSERT_NE(scene, nullptr);
    open(scene);
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(chooser()->getType(), ChangeMode::TYPE_SIGNED_OUT);
    EXPECT_TRUE(chooser()->getContentSize().equals(WINSIZE));
    // The page form takes the size it is given, here 600 by 800, while the scene form above fills
    // the window.
    auto* page = dynamic_cast<ChangeMode*>(shell::registry().changeModePage(Size(600, 800)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getType(), ChangeMode::TYPE_SIGNED_IN);
    EXPECT_TRUE(page->getContentSize().equals(Size(600, 800)));
}

} // namespace
} // namespace tess::test
