// The controller screens in the shell's window: the list from the side
// menu's page, a controller's settings with update, discovery and the
// reset (password form, confirmation, count-down, skip), inclusion with
// its layouts, time-out and choice list, exclusion with its layouts,
// time-out and removal, and the invalid-device page. Each request a screen
// sends through the session seam (the recording double) is answered the
// way the service's server answers it, onto the program's bus; the hub's
// progress arrives as pushes. Screenshots go to test-artifacts/.
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/controllers/ZWaveControllerList.h"
#include "app/zwave/controllers/ZWaveControllerSettings.h"
#include "app/zwave/devices/ZWaveAddDevice.h"
#include "app/zwave/devices/ZWaveAddDeviceSetting.h"
#include "app/zwave/devices/ZWaveRemoveDevice.h"
#include "app/zwave/devices/ZWaveRemoveInvalidDevice.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/zwave/ZWaveControllerTestSupport.h"
#include "tests/app/zwave/ZWaveHubFixture.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/RecordingSession.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace tess::test {
namespace controllers_gl_test {

// The settings, inclusion, exclusion and invalid-device pages are opened with kHub and kHome
// together. kHub is also the destination expected on frames meant for the hub, and the default
// sender of progress().
constexpr uint32_t kHub = 3001;
constexpr uint32_t kHome = 3534025159u;
constexpr uint32_t kNewDevice = 7101;

// The table is read at the moment of the call, so an expected text follows whatever language is
// set then. The language test relies on this.
std::string text(int key) { return Language::GetShowStringByKey(key); }

// The fixture keeps two ends of one wire. Screens write frames into seam, which asks answer() for
// a reply from the replies map, while push() and progress() send what the hub reports unasked.
// Tests change the map to steer the server, and read the frames seam recorded to see what a screen
// sent.
class ZWaveControllersInputGLTest : public ShellWindowTest {
protected:
    // The listener manager gets the window's scheduler before the scoped model is built on its
    // instance, and the sign-in reaches that model before a screen opens. TearDown undoes this in
    // its own order.
    void SetUp() override {
        ShellWindowTest::SetUp();
        qel::EventCustonListenerManager::setDefaultScheduler(director->getScheduler());
        zwave::registerZWaveArea();
        scoped = std::make_unique<zwavetest::ScopedModel>(qel::EventCustonListenerManager::getInstance());
        const MYJson::Value script = QelUtils::getJsonFromString(zwavetest::zwaveAccountScript());
        MYJson::Value signIn(MYJson::objectValue);
        signIn["status"] = 1;
        signIn["zwaveControllerList"] = script["zwave"]["controllers"];
        signIn["zwaveDeviceList"] = script["zwave"]["devices"];
        // This goes straight to the scoped model and not through seam, so it leaves no recorded
        // frame. The accounts' controllers and devices come from the same script that later feeds
        // the list reply.
        scoped->deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signIn);
        controllers = script["zwave"]["controllers"];
        // The lambda holds this and looks in replies when a frame is written, so a test may change
        // an entry up to the moment of the request it concerns.
        seam.replyWith([this](const RecordingSession::Frame& frame) { return answer(frame); });
        replies[FRAME_CMD_ZWAVE_CONTROLLERS] = "{\"status\":1,\"controllerList\":" +
                                               QelUtils::getFastString(controllers) + "}";
        replies[FRAME_CMD_DEVICE_MODE] = "{\"status\":1}";
        // These commands are acknowledged with a bare success by default. A test that needs a
        // silent hub erases the entry, and one that needs a refusal sets status 0.
        for (uint8_t cmd : {FRAME_CMD_ZWAVE_ADD_DEVICE, FRAME_CMD_ZWAVE_REMOVE_DEVICE, FRAME_CMD_ZWAVE_STOP,
                            FRAME_CMD_ZWAVE_RESET, FRAME_CMD_ZWAVE_UPDATE_NETWORK, FRAME_CMD_ZWAVE_DISCOVERY}) {
            replies[cmd] = "{\"status\":1}";
        }
        // This is the reply for a wrong password. answer() replaces it when the right one is sent,
        // but the entry must exist for either reply to be given.
        replies[FRAME_CMD_USER_VERIFY_PASSWORD] = "{\"status\":1,\"isVerified\":false}";
        run(Scene::create());
        GotoBaseSence();
        frames(4);
        // What opening the shell sent is dropped here, so the counts in a test start from 0 and an
        // expected count of 1 means the screen's own request.
        seam.clear();
    }
    // The reply lambda uses members of this fixture, so it is taken out first. The model goes
    // last, after the base class has taken the window down, so that screens still open then do not
    // outlive it.
    void TearDown() override {
        seam.replyWith(nullptr);
        qel::EventCustonListenerManager::setDefaultScheduler(nullptr);
        ShellWindowTest::TearDown();
        scoped.reset();
    }

    // The server's (or the hub's) answer to a request written now.
    std::optional<std::string> answer(const RecordingSession::Frame& frame) const {
        const auto found = replies.find(frame.cmd);
        // An empty result leaves the request unanswered, which is how a hub still at work or a
        // lost reply is played. Frames that did not take the Sent road get no reply even if their
        // command has an entry.
        if (frame.road != RecordingSession::Road::Sent || found == replies.end()) {
            return std::nullopt;
        }
        if (frame.cmd == FRAME_CMD_USER_VERIFY_PASSWORD) {
            // The password is read from the request itself. Typing "secret" gives isVerified true,
            // while "wrong" falls through to the entry set in SetUp, with isVerified false.
            const bool right = QelUtils::getJsonFromString(frame.payload)["password"].asString() == "secret";
            return right ? std::string("{\"status\":1,\"isVerified\":true}") : found->second;
        }
        return found->second;
    }
    // The hub's address is taken from the payload, so a payload without addrId would not come from
    // the hub the test means. The frame is marked as a request because nobody asked for it.
    void push(const MYJson::Value& payload) {
        seam.push(FRAME_CMD_ZWAVE_PUSH, QelUtils::getFastString(payload), FRAME_CMD_REQ, payload["addrId"].asUInt());
    }
    // Command 1 drives the inclusion page and command 4 the exclusion page. For both, state 4
    // shows the learn layout and state 7 the working layout with its spinner. State 8 means
    // failure for inclusion but a finished removal for exclusion.
    void progress(int command, int state, uint32_t addrId = kHub) {
        MYJson::Value payload(MYJson::objectValue);
        payload["type"] = 3;
        payload["addrId"] = addrId;
        payload["data"]["command"] = command;
        payload["data"]["commandStata"] = state;
        push(payload);
    }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    template <class Page>
    Page* page() const {
        // The result is null both when there is no base scene control and when the middle part
        // holds another kind of page. Tests therefore use the same call to prove that a page is
        // shown and that it is gone.
        return control() != nullptr ? dynamic_cast<Page*>(control()->getMiddlePart()->getPage()) : nullptr;
    }
    // Boxes and the loading overlay are looked up as direct children of the running scene, not of
    // the page, so they can be found after the page under them was replaced.
    Node* sceneChild(const std::string& name) const { return director->getRunningScene()->getChildByName(name); }
    bool boxShows(const std::string& shown) const { return nodeShows(sceneChild("PopListView"), shown); }
    // The box's OK button, as the user taps it.
    void tapBoxOk() {
        auto* box = dynamic_cast<PopListView*>(sceneChild("PopListView"));
        // A failed assertion here leaves this helper but not the test that called it. Callers that
        // must stop wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(box, nullptr);
        clickOn(box->getLeftButton());
        frames(3);
    }
    // The replies go round the bus (drained every 0.1 s) and the overlay away.
    void settle() { frames(3); }

    // The page comes from the shell's registry and not from the list's own create(), so this also
    // covers the entry that registerZWaveArea() is there to provide.
    void openList() {
        LoadMiddlePart(shell::registry().zwaveControllerPage(WINSIZE), "Zwave Device", "Zwave Device", true);
        settle();
    }
    // The pointer is borrowed from the middle part and holds only while that page is shown. It is
    // null when another page came up, so tests assert it before use.
    ZWaveControllerSettings* openSettings() {
        LoadMiddlePart(ZWaveControllerSettings::create(WINSIZE, kHub, kHome), "ZWaveControllerSettings",
                       "ZWaveControllerSettings", true);
        settle();
        return page<ZWaveControllerSettings>();
    }
    // The settings with the reset confirmed under the right password.
    void confirmReset(ZWaveControllerSettings** settings) {
        *settings = openSettings();
        // ASSERT macros need a function that returns void, which is why the page is handed back
        // through the pointer argument and not as a result.
        ASSERT_NE(*settings, nullptr);
        (*settings)->addPasswordView();
        // The form gets one frame before its button is clicked at its place on the screen.
        frame();
        (*settings)->getPasswordCell()->setEditBoxText("secret");
        // This click only opens the confirmation box. Its OK sends the password, and the positive
        // reply then sends the reset. The frames inside tapBoxOk() cover that round, so the reset
        // command can be counted as soon as this helper returns.
        clickOn((*settings)->getResetBar()->getRightButton());
        tapBoxOk();
    }
    // The texts come in the order of the list's items, and only items that exist are read. For a
    // long list that is the part built so far, not every hub.
    static std::vector<std::string> rowTexts(ui::ListView* list) {
        std::vector<std::string> shown;
        for (ui::Widget* item : list->getItems()) {
            shown.push_back(textsIn(item));
        }
        return shown;
    }
    static std::string status(ui::Text* label) { return label != nullptr ? label->getString() : "<none>"; }

    // Held by pointer so that SetUp can build it after the scheduler is set and TearDown can
    // choose when it goes.
    std::unique_ptr<zwavetest::ScopedModel> scoped;
    RecordingSession seam;
    // Command to reply payload. A command with no entry is not answered at all, which differs from
    // an entry with status 0, a refusal.
    std::map<uint8_t, std::string> replies;
    MYJson::Value controllers;
};


TEST_F(ZWaveControllersInputGLTest, TheListShowsEachHubAndOpensTheChosenControllersSettings) {
    MYJson::Value two = controllers;
    // The second hub has an address and home id unlike kHub and kHome, so the settings opened from
    // row 1 cannot pass by falling back on the first hub.
    two.append(zwavetest::controllerObject(9002, 3002, 0xABCD, "Garage hub"));
    replies[FRAME_CMD_ZWAVE_CONTROLLERS] = "{\"status\":1,\"controllerList\":" + QelUtils::getFastString(two) + "}";
    openList();
    auto* list = page<ZWaveControllerList>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_CONTROLLERS), 1u);
    // The list is asked of the server, with an empty object as payload, while the commands for a
    // single controller go to that controller's address.
    EXPECT_EQ(seam.frames(FRAME_CMD_ZWAVE_CONTROLLERS).front().destination, netlink::kServerAddress);
    EXPECT_EQ(seam.frames(FRAME_CMD_ZWAVE_CONTROLLERS).front().payload, "{}");
    EXPECT_EQ(rowTexts(list->getListView()), (std::vector<std::string>{"Hall hub", "Garage hub"}));
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_TRUE(nodeShows(list->getTopBar(), "ZWAVE HUB"));
    screenshot("zwave-controller-list");

    // Clearing first means that the single mode request counted below was sent by the settings
    // page.
    seam.clear();
    clickOn(list->getListView()->getItems().at(1));
    settle();
    auto* settings = page<ZWaveControllerSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->flow().addrId(), 3002u);
    EXPECT_EQ(settings->flow().homeId(), 0xABCDu);
    ASSERT_EQ(seam.count(FRAME_CMD_DEVICE_MODE), 1u);
    // Payloads are compared character by character. This one ends in a line feed, which the empty
    // object of the list request does not have.
    EXPECT_EQ(seam.frames(FRAME_CMD_DEVICE_MODE).front().payload, "{\"addrId\":3002}\n");

    clickOn(settings->getTopBar()->getLeftButton());
    settle();
    ASSERT_NE(page<ZWaveControllerList>(), nullptr) << "back from the settings to the list";
    // The list page is fetched anew, since the settings took its place in the middle part and the
    // earlier pointer no longer counts.
    clickOn(page<ZWaveControllerList>()->getTopBar()->getLeftButton());
    settle();
    EXPECT_NE(page<Main>(), nullptr) << "back from the list to the home page";
}

TEST_F(ZWaveControllersInputGLTest, ALongListBuildsTheRowsOnViewReachesEveryHubAndLeavesAtOnce) {
    constexpr int kHubs = 600;
    MYJson::Value many(MYJson::arrayValue);
    std::vector<std::string> names;
    for (int i = 0; i < kHubs; ++i) {
        names.push_back("Hub " + std::to_string(i));
        // Name, address and home id all run with the index, so hub 599 is "Hub 599" at address
        // 4599 and a row can be matched to the controller it opens.
        many.append(zwavetest::controllerObject(9000 + i, 4000 + i, 0x1000 + i, names.back().c_str()));
    }
    replies[FRAME_CMD_ZWAVE_CONTROLLERS] = "{\"status\":1,\"controllerList\":" + QelUtils::getFastString(many) + "}";
    // The first round scrolls through the list, visits a settings page and leaves by the key. The
    // second leaves by the arrow with the list untouched at its top.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "back arrow");
        openList();
        // The local variable hides the member template of the same name, hence the explicit this
        // here and below.
        auto* page = this->page<ZWaveControllerList>();
        ASSERT_NE(page, nullptr);
        ui::ListView* list = page->getListView();
        // Whole rows that fit, plus one for a row cut by the edge. A list 650 high with rows of
        // 100 would give 6 + 1 = 7, and so a limit of 28 built rows below.
        const size_t screen = static_cast<size_t>(list->getContentSize().height / zwave::kRowHeight) + 1;
        // The scrolled area has the height of all 600 rows though few of them exist, so the scroll
        // range is right from the start.
        EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, kHubs * zwave::kRowHeight);
        EXPECT_LE(list->getItems().size(), 4 * screen) << "a few screens of rows, not every hub";
        if (escape) {
            std::vector<std::string> seen;
            // The loop normally ends at the bottom of the list. The guard stops it after 600
            // passes if the list does not move, so a failure shows up as a wrong result and not as
            // a hang.
            for (int guard = 0; guard < kHubs; ++guard) {
                for (ui::Widget* item : list->getItems()) {
                    // Items that are not hub rows are passed over, so they neither enter the names
                    // nor upset the order.
                    if (dynamic_cast<UIEditCellButton*>(item) == nullptr) continue;
                    const std::string name = textsIn(item);
                    // The four characters of "Hub " are skipped and the rest compared as a number,
                    // so 10 follows 9. Rows still built from the last pass have lower or equal
                    // numbers and are not added twice, while a skipped hub leaves a gap that the
                    // comparison with names reveals.
                    if (seen.empty() || std::atoi(name.c_str() + 4) > std::atoi(seen.back().c_str() + 4)) {
                        seen.push_back(name);
                    }
                }
                // More rows may exist while scrolling than just after opening, but the number must
                // stay tied to the screen and not grow with the distance covered.
                EXPECT_LE(list->getItems().size(), 8 * screen);
                // The container's y is negative until the bottom is reached. The test comes after
                // the rows are read, so the last screen is collected too.
                if (list->getInnerContainerPosition().y >= 0) break;
                // One list height at a time, followed by a frame in which the list can build the
                // rows that came on view. A larger step could pass over rows that were never
                // built.
                list->scrollChildren(0, list->getContentSize().height);
                frame();
            }
            EXPECT_EQ(seen, names) << "every hub once, in the server's order";
            // The last row, on view at the bottom, opens that hub's settings.
            seam.clear();
            clickOn(list->getItems().back());
            settle();
            auto* settings = this->page<ZWaveControllerSettings>();
            ASSERT_NE(settings, nullptr);
            EXPECT_EQ(settings->flow().addrId(), 4000u + kHubs - 1);
            clickOn(settings->getTopBar()->getLeftButton());
            settle();
            // Going back opened a new list page, so the pointer must be renewed before it is used
            // for the row count and in the lines after this block.
            page = this->page<ZWaveControllerList>();
            ASSERT_NE(page, nullptr) << "back from the settings to the list";
            EXPECT_LE(page->getListView()->getItems().size(), 4 * screen);
            // The key goes in through the window's own key callback, pressed and released, and so
            // takes the road of real input.
            GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
            GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
        } else {
            clickOn(page->getTopBar()->getLeftButton());
        }
        // Few frames are given on purpose: leaving must not take longer because the list has 600
        // hubs.
        frames(2);
        EXPECT_EQ(this->page<ZWaveControllerList>(), nullptr);
        EXPECT_NE(this->page<Main>(), nullptr) << "the home page in the frames after the press";
    }
}

TEST_F(ZWaveControllersInputGLTest, TheListSaysWhenThereIsNoHubOrTheServerRefuses) {
    replies[FRAME_CMD_ZWAVE_CONTROLLERS] = "{\"status\":1,\"controllerList\":[]}";
    openList();
    auto* list = page<ZWaveControllerList>();
    ASSERT_NE(list, nullptr);
    // An empty list is a valid answer and gets a row that says so, unlike the refusal below, which
    // leaves the list without rows and shows a box.
    EXPECT_EQ(rowTexts(list->getListView()), std::vector<std::string>{text(499)});
    screenshot("zwave-controller-list-empty");

    replies[FRAME_CMD_ZWAVE_CONTROLLERS] = "{\"status\":0}";
    openList();
    EXPECT_TRUE(page<ZWaveControllerList>()->getListView()->getItems().empty());
    EXPECT_TRUE(boxShows(text(431)));
    // The box is put away so that the next case cannot be satisfied by this one.
    hideMessageBox();

    // The reply entry still says status 0, which would bring up text 431. Text 611 therefore shows
    // that the request failed at the link and no reply was read.
    seam.setLinked(false);
    openList();
    EXPECT_TRUE(boxShows(text(611)));
    EXPECT_EQ(sceneChild("loading"), nullptr);
}

TEST_F(ZWaveControllersInputGLTest, TheSettingsRowsUpdateAndRunDiscovery) {
    ZWaveControllerSettings* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // Tests click these rows by position: 0 opens inclusion, 2 updates the network, 3 runs
    // discovery and 4 opens the reset form. A row added in between shifts them all.
    EXPECT_EQ(rowTexts(settings->getListView()),
              (std::vector<std::string>{text(500), text(501), text(502), "Discovery", text(503)}));
    screenshot("zwave-controller-settings");

    clickOn(settings->getListView()->getItems().at(2));
    // The count is checked before settle(), since the command is written during the click. Only
    // its reply needs the frames that follow.
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_UPDATE_NETWORK), 1u);
    EXPECT_EQ(seam.frames(FRAME_CMD_ZWAVE_UPDATE_NETWORK).front().destination, kHub);
    settle();
    EXPECT_TRUE(boxShows(text(515)));
    EXPECT_EQ(sceneChild("loading"), nullptr);
    hideMessageBox();

    replies[FRAME_CMD_ZWAVE_DISCOVERY] = "{\"status\":0}";
    clickOn(settings->getListView()->getItems().at(3));
    settle();
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_DISCOVERY), 1u);
    EXPECT_TRUE(boxShows(text(431)));
}

TEST_F(ZWaveControllersInputGLTest, AnUnreachableControllerShowsNoRowsAndBackStillWorks) {
    // The settings ask for the device mode when they open, and their rows depend on a good reply.
    // A refusal leaves the page up with its top bar, so the way back must still work.
    replies[FRAME_CMD_DEVICE_MODE] = "{\"status\":0}";
    ZWaveControllerSettings* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->getListView()->getItems().empty());
    EXPECT_TRUE(boxShows(text(431)));
    hideMessageBox();
    screenshot("zwave-controller-settings-offline");
    clickOn(settings->getTopBar()->getLeftButton());
    settle();
    EXPECT_NE(page<ZWaveControllerList>(), nullptr);
}

TEST_F(ZWaveControllersInputGLTest, TheResetChecksThePasswordThenCountsDownAndSkips) {
    // With the default entry in place the reset would be answered at once and the page would leave
    // for home before the count-down could be looked at.
    replies.erase(FRAME_CMD_ZWAVE_RESET); // the hub is still resetting
    ZWaveControllerSettings* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    clickOn(settings->getListView()->getItems().at(4));
    frame();
    ASSERT_NE(settings->getPasswordCell(), nullptr);
    EXPECT_EQ(settings->getPasswordCell()->getEditBox()->getInputFlag(), ui::EditBox::InputFlag::PASSWORD);
    screenshot("zwave-reset-password-form");

    settings->getPasswordCell()->setEditBoxText("   ");
    clickOn(settings->getResetBar()->getRightButton());
    EXPECT_EQ(sceneChild("PopListView"), nullptr) << "blanks are no password";

    settings->getPasswordCell()->setEditBoxText("wrong");
    clickOn(settings->getResetBar()->getRightButton());
    // The confirmation comes up for a wrong password as well, because nothing is checked until its
    // OK is tapped.
    ASSERT_TRUE(boxShows(text(643)));
    {
        auto* box = dynamic_cast<PopListView*>(sceneChild("PopListView"));
        const Vec2 ok = box->getLeftButton()->convertToWorldSpace(Vec2(box->getLeftButton()->getContentSize() / 2));
        std::printf("confirmation OK at %.1f %.1f\n", ok.x, ok.y);
    }
    screenshot("zwave-reset-confirmation");
    tapBoxOk();
    // One request after two tries: the blanks sent nothing, and "wrong" was sent only after the
    // confirmation.
    ASSERT_EQ(seam.count(FRAME_CMD_USER_VERIFY_PASSWORD), 1u);
    EXPECT_TRUE(boxShows(text(516)));
    // A password that was not verified must not let the reset command out.
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_RESET), 0u);
    hideMessageBox();
    EXPECT_EQ(settings->getPasswordCell()->getEditBoxText(), "wrong") << "the form keeps what was typed";

    settings->getPasswordCell()->setEditBoxText("secret");
    clickOn(settings->getResetBar()->getRightButton());
    tapBoxOk();
    // The earlier try sent no reset, so this one belongs to the verified password.
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_RESET), 1u);
    EXPECT_EQ(seam.frames(FRAME_CMD_ZWAVE_RESET).front().destination, kHub);
    ASSERT_NE(settings->getCountdownText(), nullptr);
    EXPECT_EQ(settings->getCountdownText()->getName(), "TimeOutText");
    EXPECT_EQ(settings->getCountdownText()->getString(), "120") << "for the first second";
    EXPECT_TRUE(nodeShows(settings->getListView(), "Zwave Controller is resetting."));
    EXPECT_EQ(settings->getSkipButton()->getTitleText(), "skip");
    EXPECT_GT(settings->getResetSpinner()->getNumberOfRunningActions(), 0);
    screenshot("zwave-reset-countdown");
    // The text starts at 120 and falls by one a second, so two seconds later it reads 118.
    runFor(2);
    EXPECT_EQ(settings->getCountdownText()->getString(), "118");
    clickOn(settings->getSkipButton());
    frame();
    EXPECT_NE(page<Main>(), nullptr) << "skip leads home";
}

TEST_F(ZWaveControllersInputGLTest, TheCountDownEndsAtTheHomePage) {
    replies.erase(FRAME_CMD_ZWAVE_RESET); // the hub is still resetting
    ZWaveControllerSettings* settings = nullptr;
    ASSERT_NO_FATAL_FAILURE(confirmReset(&settings));
    ASSERT_NE(settings->getCountdownText(), nullptr);
    // 110 of the 120 seconds pass with the page still in place. The further 10 bring the count to
    // its end, which opens the home page without a tap.
    idle(110);
    ASSERT_EQ(page<ZWaveControllerSettings>(), settings);
    idle(10);
    EXPECT_NE(page<Main>(), nullptr);
}

TEST_F(ZWaveControllersInputGLTest, TheHubsAnswerThatTheResetIsDoneLeadsHomeAtOnce) {
    ZWaveControllerSettings* settings = nullptr;
    // Here the default success entry for the reset is kept, so the hub's reply arrives within the
    // frames that follow the confirmation.
    ASSERT_NO_FATAL_FAILURE(confirmReset(&settings));
    runFor(0.5f);
    EXPECT_NE(page<Main>(), nullptr) << "the hub answered the reset: no count-down to 0";
}

// The reset command after a verified password: refused by the link, gone
// with the connection, or never answered, the hub may reset all the same.
// The count-down page shows and says nothing, and its end leads home with
// no box over it.
TEST_F(ZWaveControllersInputGLTest, AResetCommandRefusedOrUnansweredTellsNothingAndTheCountDownEndsAtHome) {
    enum class Lost { Refused, ConnectionLeft, NeverAnswered };
    const struct {
        const char* name;
        Lost lost;
    } cases[] = {
        {"gone with the connection", Lost::ConnectionLeft},
        {"refused by the link", Lost::Refused},
        {"never answered", Lost::NeverAnswered},
    };
    replies.erase(FRAME_CMD_ZWAVE_RESET);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        // Returning false makes the link refuse the frame. That happens to the reset command
        // alone, so the password check before it still goes through. The flag is captured by value
        // for the case at hand.
        seam.answerWith([refused = c.lost == Lost::Refused](const RecordingSession::Frame& frame) {
            return !(refused && frame.cmd == FRAME_CMD_ZWAVE_RESET);
        });
        // Every case starts on a connection of its own, so that leaving it later concerns only the
        // requests of this case.
        lostanswer::enterNewConnection(seam);
        ZWaveControllerSettings* settings = nullptr;
        ASSERT_NO_FATAL_FAILURE(confirmReset(&settings));
        // A refused command is recorded too, so the count is 1 in all three cases.
        ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_RESET), 1u);
        ASSERT_NE(settings->getCountdownText(), nullptr) << "the reset page, whatever became of the command";
        // The connection goes after the command was written and while it still waits for a reply.
        // A new one follows at once, so the screen is not left without a link.
        if (c.lost == Lost::ConnectionLeft) {
            seam.bus().leaveConnection(lostanswer::connectionInUse());
            lostanswer::enterNewConnection(seam);
        }
        settle();
        idle(16);
        EXPECT_EQ(sceneChild("PopListView"), nullptr) << "nothing told over the count-down";
        ASSERT_EQ(page<ZWaveControllerSettings>(), settings);
        // With the 16 seconds above this makes 121, just past the 120 of the count-down.
        idle(105);
        EXPECT_NE(page<Main>(), nullptr) << "the count-down ends at home";
        EXPECT_EQ(sceneChild("PopListView"), nullptr) << "with no box over it";
        idle(5);
        EXPECT_EQ(sceneChild("PopListView"), nullptr) << "nor one later";
        // The refusal is lifted, so it cannot reach beyond its own case.
        seam.answerWith(nullptr);
    }
}

TEST_F(ZWaveControllersInputGLTest, InclusionShowsEachLayoutAndTimesOutBackToTheSettings) {
    ZWaveControllerSettings* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    clickOn(settings->getListView()->getItems().at(0));
    settle();
    auto* include = page<ZWaveAddDevice>();
    ASSERT_NE(include, nullptr);
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_ADD_DEVICE), 1u);
    EXPECT_EQ(seam.frames(FRAME_CMD_ZWAVE_ADD_DEVICE).front().destination, kHub);
    EXPECT_EQ(status(include->getStatusText()), text(504));
    screenshot("zwave-include-loading");
    progress(1, 4);
    settle();
    EXPECT_EQ(status(include->getStatusText()), text(505));
    screenshot("zwave-include-learn");
    // Both pushes carry an address other than kHub. Had they been taken, state 8 would have
    // replaced the learn text with the failure text 506.
    progress(1, 4, 3999);
    progress(1, 8, 3999);
    settle();
    EXPECT_EQ(status(include->getStatusText()), text(505)) << "another hub's progress";
    progress(1, 7);
    settle();
    EXPECT_EQ(status(include->getStatusText()), text(507));
    ASSERT_NE(include->getLoadingImage(), nullptr);
    EXPECT_GT(include->getLoadingImage()->getNumberOfRunningActions(), 0);
    screenshot("zwave-include-adding");
    // The time-out falls about 100 seconds after state 7. Nothing may show at 99, and the box must
    // be there at about 100.5, with the spinner stopped.
    idle(99);
    EXPECT_EQ(sceneChild("PopListView"), nullptr);
    runFor(1.5f);
    EXPECT_TRUE(boxShows(text(519)));
    EXPECT_EQ(include->getLoadingImage()->getNumberOfRunningActions(), 0);
    screenshot("zwave-include-timeout");
    // Cleared so that the one stop counted next is known to come from the box's OK.
    seam.clear();
    tapBoxOk();
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_STOP), 1u);
    EXPECT_NE(page<ZWaveControllerSettings>(), nullptr);
}

TEST_F(ZWaveControllersInputGLTest, TheTimedOutInclusionIsStoppedHoweverItsBoxEnds) {
    // The time-out box's close stops inclusion at the hub (147), once,
    // whatever takes the box; only the way to the settings is the page's.
    struct Ending {
        const char* name;
        std::function<void()> end;
        bool settingsAfter; // the controller's settings open in the middle
    };
    // The four endings differ in what removes the box. Only the first leaves the inclusion page in
    // place for its OK, and so only that one may open the settings.
    const Ending endings[] = {
        {"its OK", [this] { tapBoxOk(); }, true},
        {"its page replaced, then its OK",
         [this] {
             LoadMiddlePart(ui::Layout::create(), "Elsewhere", "Elsewhere", true);
             frames(2);
             // A failure here ends just the lambda. The ASSERT_NO_FATAL_FAILURE around the call
             // below carries it on to the test.
             ASSERT_TRUE(boxShows(text(519))) << "it only tells: it stays";
             tapBoxOk();
         },
         false},
        {"another box in its place",
         [this] {
             // The new box takes the place of the time-out box, which closes without its OK being
             // tapped and must still send the stop.
             showMessageBox("Another notice", "", nullptr);
             frames(2);
         },
         false},
        {"its scene replaced",
         [this] {
             // The bare scene has neither the box nor the base scene's page, so the stop must come
             // from the box going away with its scene.
             director->replaceScene(Scene::create());
             frames(3);
         },
         false},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // A fresh inclusion page for every ending, taken through states 4 and 7 so that its
        // time-out is running.
        LoadMiddlePart(ZWaveAddDevice::create(WINSIZE, kHub, kHome), "ZWaveAddDevice", "ZWaveAddDevice", true);
        settle();
        progress(1, 4);
        progress(1, 7);
        settle();
        idle(101);
        ASSERT_TRUE(boxShows(text(519)));
        seam.clear();
        ASSERT_NO_FATAL_FAILURE(ending.end());
        frames(2);
        ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_STOP), 1u);
        EXPECT_EQ(seam.frames(FRAME_CMD_ZWAVE_STOP).front().destination, kHub);
        EXPECT_EQ(page<ZWaveControllerSettings>() != nullptr, ending.settingsAfter);
        // This puts away a box that may still be up, such as the second notice. The count must
        // stay at 1, for closing it is no reason to stop the hub again.
        hideMessageBox();
        frames(2);
        EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_STOP), 1u) << "nor a second stop later";
        GotoBaseSence(); // the next ending starts on the program's own scene
        frames(4);
    }
}

TEST_F(ZWaveControllersInputGLTest, InclusionFailsBindsAndOffersTheKindsToChooseFrom) {
    LoadMiddlePart(ZWaveAddDevice::create(WINSIZE, kHub, kHome), "ZWaveAddDevice", "ZWaveAddDevice", true);
    settle();
    auto* include = page<ZWaveAddDevice>();
    ASSERT_NE(include, nullptr);
    progress(1, 8);
    settle();
    EXPECT_EQ(status(include->getStatusText()), text(506));
    screenshot("zwave-include-failed");
    // The failure is not final: the same page goes on when the hub reports the learn state again.
    progress(1, 4);
    progress(1, 7);
    // This push does two things: it moves the page to the binding text and puts the device into
    // the model, as the two checks show.
    push(zwavetest::nodeAdded(kNewDevice, kHub, kHome));
    settle();
    EXPECT_EQ(status(include->getStatusText()), " The device is being bound. ");
    EXPECT_TRUE(scoped->model.getIsDevice(kNewDevice));
    screenshot("zwave-include-binding");

    // The model asks for the new device's record when the node is finished.
    MYJson::Value parameters(MYJson::objectValue);
    parameters["classes"]["1"]["37"]["0"] = zwavetest::valueNode(0, false);
    parameters["generic"] = 17;
    MYJson::Value record(MYJson::objectValue);
    record["status"] = 1;
    record["deviceInfoList"] = true;
    record["deviceId"] = kNewDevice;
    record["deviceList"].append(zwavetest::deviceObject(kNewDevice, 12, parameters));
    // The reply has to be in place before the next push, because that push is what makes the model
    // ask for the record.
    replies[FRAME_CMD_ZWAVE_DEVICES] = QelUtils::getFastString(record);
    push(zwavetest::kindPush(6, kNewDevice, kHub));
    settle();
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_DEVICES), 1u);
    EXPECT_TRUE(nodeShows(include->getTopBar(), "RECOMMEND"));
    // The kinds offered follow from the record just delivered, and the page turns from progress
    // into a list to choose from.
    EXPECT_EQ(rowTexts(include->getListView()),
              (std::vector<std::string>{"Multiple Level Switch", "Multiple Level Light"}));
    screenshot("zwave-include-recommend");
    // State 7 was reported earlier, so its time-out would be due within these 101 seconds.
    // Offering the choice must have ended it.
    idle(101);
    EXPECT_EQ(sceneChild("PopListView"), nullptr) << "no time-out over the choice";

    seam.clear();
    clickOn(include->getListView()->getItems().at(1));
    settle();
    auto* form = page<ZWaveAddDeviceSetting>();
    ASSERT_NE(form, nullptr) << "the chosen kind goes to the new-device form";
    EXPECT_FALSE(form->isSensor()) << "generic class 17 is no sensor";
    // Choosing a kind is a normal end of inclusion, so no stop is sent, unlike after a time-out.
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_STOP), 0u);
}

TEST_F(ZWaveControllersInputGLTest, ExclusionShowsEachLayoutTimesOutAndLeavesWithAStop) {
    LoadMiddlePart(ZWaveRemoveDevice::create(WINSIZE, kHub, kHome), "ZWaveRemoveDevice", "ZWaveRemoveDevice", true);
    settle();
    auto* exclude = page<ZWaveRemoveDevice>();
    ASSERT_NE(exclude, nullptr);
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_REMOVE_DEVICE), 1u);
    EXPECT_EQ(status(exclude->getStatusText()), text(508));
    screenshot("zwave-exclude-loading");
    progress(4, 4);
    settle();
    EXPECT_EQ(status(exclude->getStatusText()), text(509));
    screenshot("zwave-exclude-learn");
    progress(4, 7);
    settle();
    EXPECT_EQ(status(exclude->getStatusText()), text(511));
    ASSERT_NE(exclude->getLoadingImage(), nullptr);
    screenshot("zwave-exclude-removing");
    // Exclusion gives up about 30 seconds after state 7, much sooner than inclusion.
    idle(30.5f);
    EXPECT_TRUE(boxShows(text(436)));
    EXPECT_EQ(exclude->getLoadingImage()->getNumberOfRunningActions(), 0);
    // Here the box is put away without its OK, so the page stays open and the stop counted below
    // comes from the top bar's back arrow.
    hideMessageBox();
    seam.clear();
    clickOn(exclude->getTopBar()->getLeftButton());
    settle();
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_STOP), 1u) << "the controller does not stay in removal mode";
    EXPECT_NE(page<ZWaveControllerSettings>(), nullptr);
}

TEST_F(ZWaveControllersInputGLTest, ARemovedDeviceLeavesTheModelAndItsBoxLeadsHome) {
    LoadMiddlePart(ZWaveRemoveDevice::create(WINSIZE, kHub, kHome), "ZWaveRemoveDevice", "ZWaveRemoveDevice", true);
    settle();
    progress(4, 7);
    // The removal push names the device, and that name is what the box shows in brackets.
    MYJson::Value removal = zwavetest::kindPush(5, 7003, kHub);
    removal["name"] = "Hall light";
    push(removal);
    settle();
    EXPECT_FALSE(scoped->model.getIsDevice(7003));
    EXPECT_TRUE(boxShows("The zwave Device(Hall light) has been deleted"));
    screenshot("zwave-exclude-deleted");
    // This runs past the 30 seconds that state 7 started, so a time-out left running would have
    // replaced the box.
    idle(31);
    EXPECT_TRUE(boxShows("has been deleted")) << "no time-out box in its place";
    tapBoxOk();
    EXPECT_NE(page<Main>(), nullptr);
}

TEST_F(ZWaveControllersInputGLTest, ARemovedStateShowsItsBoxWhichReopensTheSettings) {
    LoadMiddlePart(ZWaveRemoveDevice::create(WINSIZE, kHub, kHome), "ZWaveRemoveDevice", "ZWaveRemoveDevice", true);
    settle();
    // State 8 comes without a push that names a device. The box then shows a general text, and its
    // OK leads to the settings and not home.
    progress(4, 8);
    settle();
    auto* exclude = page<ZWaveRemoveDevice>();
    ASSERT_NE(exclude, nullptr);
    EXPECT_EQ(status(exclude->getStatusText()), "The device was removed successfully.");
    EXPECT_TRUE(boxShows(text(435)));
    screenshot("zwave-exclude-removed");
    seam.clear();
    tapBoxOk();
    EXPECT_NE(page<ZWaveControllerSettings>(), nullptr);
    // The hub reported the end of the removal itself, so there is nothing left to stop.
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_STOP), 0u);
}

TEST_F(ZWaveControllersInputGLTest, PushesAndTimeOutsAfterTheScreenWasReplacedTouchNothing) {
    LoadMiddlePart(ZWaveRemoveDevice::create(WINSIZE, kHub, kHome), "ZWaveRemoveDevice", "ZWaveRemoveDevice", true);
    settle();
    progress(4, 7);
    settle();
    progress(4, 4); // the removing rows go, their picture with them
    settle();
    // The step back to state 4 must cancel the time-out begun by state 7. Otherwise it would fire
    // within these 31 seconds for a picture that is gone.
    idle(31);
    EXPECT_EQ(sceneChild("PopListView"), nullptr);

    LoadMiddlePart(ZWaveAddDevice::create(WINSIZE, kHub, kHome), "ZWaveAddDevice", "ZWaveAddDevice", true);
    settle();
    progress(1, 4);
    progress(1, 7);
    settle();
    // Inclusion is left while its time-out runs. The pushes and the 101 seconds that follow then
    // meet no inclusion page.
    GotoMainView();
    progress(1, 8);
    push(zwavetest::nodeAdded(kNewDevice, kHub, kHome));
    settle();
    idle(101);
    // The new device reaches the model by way of the inclusion page, so with that page gone the
    // same push adds nothing.
    EXPECT_FALSE(scoped->model.getIsDevice(kNewDevice)) << "a replaced screen takes no push";
    EXPECT_EQ(sceneChild("PopListView"), nullptr);
    EXPECT_NE(page<Main>(), nullptr);
}

TEST_F(ZWaveControllersInputGLTest, TheInvalidDevicePageStartsRemovalAndStopsItWhenLeft) {
    LoadMiddlePart(ZWaveRemoveInvalidDevice::create(WINSIZE, kHub, kHome), "ZWaveRemoveInvalidDevice",
                   "ZWaveRemoveInvalidDevice", true);
    settle();
    auto* invalid = page<ZWaveRemoveInvalidDevice>();
    ASSERT_NE(invalid, nullptr);
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_REMOVE_DEVICE), 1u);
    EXPECT_EQ(seam.frames(FRAME_CMD_ZWAVE_REMOVE_DEVICE).front().destination, kHub);
    // The request was answered with success, yet the overlay stays, since the page does not take
    // the reply.
    EXPECT_NE(sceneChild("loading"), nullptr) << "the page reads no reply";
    EXPECT_TRUE(nodeShows(invalid->getTopBar(), "ZWAVE DEVICE"));
    // The rows are added by the test itself, as no reply or push fills this list.
    invalid->addItem();
    invalid->addItem();
    frame();
    ASSERT_EQ(invalid->getListView()->getItems().size(), 2u);
    EXPECT_EQ(textsIn(invalid->getListView()->getItems().at(0)), "device\xE5\x90\x8D\xE5\xAD\x97");
    Node* remove = invalid->getListView()->getItems().at(0)->getChildByName("Delete");
    ASSERT_NE(remove, nullptr);
    clickOn(remove);
    EXPECT_EQ(invalid->getListView()->getItems().size(), 2u) << "the icon does nothing yet";
    screenshot("zwave-invalid-device");
    // The overlay is still waiting, so it runs into its own time-out, which has passed after 121
    // seconds and shows text 612.
    idle(121);
    EXPECT_TRUE(boxShows(text(612)));
    hideMessageBox();
    // Loading the layout again clears the rows. Neither this nor the time-out ends removal at the
    // hub, as the count of 0 shows; leaving the page does.
    invalid->loadLayout();
    EXPECT_TRUE(invalid->getListView()->getItems().empty());
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_STOP), 0u);
    clickOn(invalid->getTopBar()->getLeftButton());
    settle();
    // The back arrow leads home from here, whereas the exclusion page returns to the settings.
    EXPECT_NE(page<Main>(), nullptr);
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_STOP), 1u);
    EXPECT_EQ(seam.frames(FRAME_CMD_ZWAVE_STOP).front().destination, kHub);
}

TEST_F(ZWaveControllersInputGLTest, DiscoveryAndTheResetPageReadTheSameInEveryLanguage) {
    replies.erase(FRAME_CMD_ZWAVE_RESET); // the hub is still resetting
    for (Language::LanguageType language : {Language::LANGUAGE_JAPANESE, Language::LANGUAGE_CHINESE}) {
        SCOPED_TRACE(static_cast<int>(language));
        // The language is set before the page is built, since its rows take their texts when they
        // are made.
        Language::getInstance()->setLanguageType(language);
        ZWaveControllerSettings* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        const std::vector<std::string> rows = rowTexts(settings->getListView());
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0], text(500));
        // Comparing with text(500) alone would also pass if the language had not changed, as both
        // sides would be English. This rules that out.
        EXPECT_NE(rows[0], "Add Device") << "the table's own text";
        EXPECT_EQ(rows[3], "Discovery");
        settings->addPasswordView();
        frame();
        settings->getPasswordCell()->setEditBoxText("secret");
        clickOn(settings->getResetBar()->getRightButton());
        ASSERT_TRUE(boxShows(text(643)));
        tapBoxOk();
        ASSERT_NE(settings->getSkipButton(), nullptr);
        EXPECT_EQ(settings->getSkipButton()->getTitleText(), "skip");
        EXPECT_TRUE(nodeShows(settings->getListView(), "Zwave Controller is resetting."));
        screenshot(language == Language::LANGUAGE_JAPANESE ? "zwave-reset-countdown-ja" : "zwave-reset-countdown-zh");
    }
    // The language belongs to a single shared object and would otherwise stay in force for later
    // tests.
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// The hub list gone with the connection: the "Cannot connect" box at the
// drop; once signed in again while the list is shown it is asked again and
// lists the hubs, once.
TEST_F(ZWaveControllersInputGLTest, TheListGoneWithTheConnectionIsAskedAgainOnceSignedIn) {
    const MYJson::Value script = QelUtils::getJsonFromString(zwavetest::zwaveAccountScript());
    MYJson::Value signedIn(MYJson::objectValue);
    signedIn["status"] = 1;
    signedIn["zwaveControllerList"] = script["zwave"]["controllers"];
    signedIn["zwaveDeviceList"] = script["zwave"]["devices"];
    const auto signIn = [&] {
        // Signing in again arrives through seam as a pushed response, and so takes the bus that
        // the waiting list listens on. SetUp's sign-in went to the model directly.
        seam.push(FRAME_CMD_USER_RELOGIN, QelUtils::getFastString(signedIn), FRAME_CMD_RES);
        settle();
    };
    // With no reply function the list request stays open, so it is still waiting when its
    // connection goes.
    seam.replyWith(nullptr); // the list goes with the connection
    lostanswer::enterNewConnection(seam);
    openList();
    ASSERT_EQ(seam.count(FRAME_CMD_ZWAVE_CONTROLLERS), 1u);
    // Leaving the connection fails the waiting request, which brings up the box. The connection
    // entered next does not repeat it yet, as that waits for the sign-in.
    seam.bus().leaveConnection(lostanswer::connectionInUse());
    lostanswer::enterNewConnection(seam);
    settle();
    EXPECT_TRUE(boxShows(text(611)));
    tapBoxOk();
    ASSERT_NE(page<ZWaveControllerList>(), nullptr);
    EXPECT_TRUE(page<ZWaveControllerList>()->getListView()->getItems().empty());
    // Replies are restored before the sign-in, because the list is asked again as part of it and
    // needs an answer then.
    seam.replyWith([this](const RecordingSession::Frame& frame) { return answer(frame); });
    signIn();
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_CONTROLLERS), 2u) << "asked again";
    EXPECT_EQ(rowTexts(page<ZWaveControllerList>()->getListView()), std::vector<std::string>{"Hall hub"});
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_EQ(sceneChild("PopListView"), nullptr);
    // The second sign-in finds a list that is already filled. The count stays at 2, so the repeat
    // belongs to the lost request and not to every sign-in.
    signIn();
    EXPECT_EQ(seam.count(FRAME_CMD_ZWAVE_CONTROLLERS), 2u) << "once";
}

} // namespace controllers_gl_test
} // namespace tess::test
