// The edit-hub page in the base scene's middle pane of the real window,
// clicked as a person would: its requests are caught where they leave the
// page (the session), the session answers them as the server would and the
// server-frame bus delivers the answers.
#include "app/hub/screens/EditHubView.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/hub/screens/ModeScreensArea.h"
#include "tests/support/RecordingSession.h"
#include "app/net/FrameCommands.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/ui/UIListView.h"
#include "tests/support/LostAnswer.h"
#include "tests/app/shell/ShellTestSupport.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace tess::test {
namespace {

// Expected as the destination of the AES requests in the save and delete tests. A save in mode 1
// goes to kHubAddress instead, and kOwnAddress is put into SRCADDRID, so a hub with that address
// is this computer's own.
constexpr uint32_t kServer = 0xFFFFFFFFu;
constexpr uint32_t kHubAddress = 7700;
constexpr uint32_t kOwnAddress = 4242;
constexpr uint8_t kHubSettings = 114;

// The id 7 is repeated in the expected payloads as "hubId":7 and in hall(), and address 7700 ties
// this hub to two records of kCameras. Changing either number here means changing those places
// too.
strTag_Hub_Info hallHub(const std::string& parameters) {
    strTag_Hub_Info hub;
    hub.id = 7;
    hub.name = "Hall hub";
    hub.addrId = kHubAddress;
    hub.parameters = parameters;
    return hub;
}

// Two cameras on the hall hub (one of the service's own make, one other)
// and one elsewhere, in the account's order.
const char* const kCameras = R"([
  {"id":21,"name":"Porch","addr_id":7700,"type":2},
  {"id":22,"name":"Garage","addr_id":9100,"type":1},
  {"id":23,"name":"Back yard","addr_id":7700,"type":1}
])";

// Fixture that drives the real page and watches both of its exits. Requests are recorded in sent
// through the session's observer, and camera pages asked of the registry are noted in opened
// instead of being built. Answers come back through the session, and reach the page only when it
// is drained. open() puts the page into the middle pane, and page() and homeShown() tell what the
// pane holds now.
class EditHubViewInputGLTest : public ShellWindowTest {
protected:
    // The two camera page factories are assigned after registerModeScreens(), so the recording
    // ones are what stays in the registry. Observers, account mode and camera list are all in
    // place before GotoBaseSence() brings up the scene.
    void SetUp() override {
        ShellWindowTest::SetUp();
        hub::registerModeScreens();
        session.onFrame([this](const tess::test::RecordingSession::Frame& frame) {
            // A frame is kept if it has one of the page's three commands or took the
            // QueuedIfLinked road. Testing the command first means that a page request sent by a
            // different road is not skipped but fails the check below.
            const bool pages = frame.cmd == kHubSettings || frame.cmd == FRAME_CMD_HUB_DELETE ||
                               frame.cmd == FRAME_CMD_HUB_LIST;
            if (!pages && frame.road != tess::test::RecordingSession::Road::QueuedIfLinked) {
                return; // the account store's own requests (its mode switched, a sign-in taken)
            }
            EXPECT_EQ(frame.road, tess::test::RecordingSession::Road::QueuedIfLinked);
            sent.push_back(frame);
        });
        // linkUp is read again for each frame through the captured fixture, so a test can take the
        // link down after SetUp by clearing it. The frame is still recorded in sent when the link
        // is down.
        session.answerWith([this](const tess::test::RecordingSession::Frame&) { return linkUp; });
        // Notes its arguments in one line: camera id, fromCameraMode as 0 or 1, tag, and whether
        // the size is the window's. Camera 23 opened from this page gives "settings 23 0 1
        // window". The empty layout gives the middle pane a page to hold.
        shell::registry().cameraSettingPage = [this](const Size& size, const strTag_Camera_Info& camera,
                                                     bool fromCameraMode, int tag) -> Node* {
            opened.push_back("settings " + std::to_string(camera.id) + " " + std::to_string(fromCameraMode) + " " +
                             std::to_string(tag) + (size.equals(WINSIZE) ? " window" : " other"));
            return ui::Layout::create();
        };
        // Same idea as above without the mode flag: "editor 21 1 window" is camera 21, tag 1,
        // window size.
        shell::registry().updateCameraInfoPage = [this](const Size& size, uint32_t cameraId, int tag) -> Node* {
            opened.push_back("editor " + std::to_string(cameraId) + " " + std::to_string(tag) +
                             (size.equals(WINSIZE) ? " window" : " other"));
            return ui::Layout::create();
        };
        // SRCADDRID is global and outlives the test, so its value is kept here and put back in
        // TearDown.
        savedAddress = SRCADDRID.load();
        SRCADDRID = kOwnAddress;
        AccountData::getInstance()->setCurMode(1);
        AccountData::getInstance()->setCameraList(QelUtils::getJsonFromString(kCameras));
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    // AccountData is a singleton shared by the tests of the process. Mode and both lists are reset
    // here so that the next test does not start with this one's hubs and cameras.
    void TearDown() override {
        SRCADDRID = savedAddress;
        AccountData::getInstance()->setCurMode(1);
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        AccountData::getInstance()->setHubList(MYJson::Value(MYJson::arrayValue));
        ShellWindowTest::TearDown();
    }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    // Looked up afresh on each call and null while the pane shows a different page. Tests call it
    // again after open() or a reply rather than keep the pointer, because either may replace the
    // page.
    EditHubView* page() const {
        return control() ? dynamic_cast<EditHubView*>(control()->getMiddlePart()->getPage()) : nullptr;
    }
    bool homeShown() const {
        return control() && dynamic_cast<Main*>(control()->getMiddlePart()->getPage()) != nullptr;
    }
    // The account's hub list holding these hubs (as a sign-in leaves it).
    static void listHubs(const std::vector<strTag_Hub_Info>& hubs) {
        MYJson::Value list(MYJson::arrayValue);
        for (const strTag_Hub_Info& hub : hubs) {
            MYJson::Value record(MYJson::objectValue);
            record["id"] = hub.id;
            record["type"] = 1;
            record["name"] = hub.name;
            record["addr_id"] = hub.addrId;
            record["parameters"] = hub.parameters;
            list.append(record);
        }
        AccountData::getInstance()->setHubList(list);
    }
    // The page of a hub of the account, as the callers open it: with the
    // account's record of the hub.
    void open(const strTag_Hub_Info& hub) {
        // This replaces the account's hub list rather than adding to it, so after each open() the
        // account holds just this hub, as it was passed in. Tests that reopen the page rely on
        // that to bring an old record back.
        listHubs({hub});
        LoadMiddlePart(EditHubView::create(WINSIZE, hub), "EditHubView", "EditHub", true);
        frames(3);
        ASSERT_NE(page(), nullptr);
    }
    // A frame from the hub or the server onto the bus, delivered now.
    void deliver(uint8_t cmd, const std::string& payload, uint8_t type = 1) {
        // push() only queues the frame and drain() hands it over; the two frames after it let the
        // page react before the test looks. Type 1 stands for a reply, and a test passes 0 to
        // deliver a request.
        session.push(cmd, payload, type, kHubAddress, 1);
        session.drain();
        frames(2);
    }
    // A hub of the account with no camera on it, so Delete asks the server.
    static strTag_Hub_Info emptyHub() {
        strTag_Hub_Info hub = hallHub("{}");
        // No record of kCameras has address 5500. Giving a camera that address would make Delete
        // show its "associated camera" box instead of sending a request.
        hub.addrId = 5500;
        return hub;
    }
    // Null when the running scene has no child of that name. The tests use this both ways:
    // "loading" is the waiting overlay and "PopListView" the message box, and a null result proves
    // that neither is up.
    Node* sceneChild(const std::string& name) const { return director->getRunningScene()->getChildByName(name); }
    bool boxShows(const std::string& text) const { return nodeShows(sceneChild("PopListView"), text); }
    // The list's rows as short words, top to bottom.
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (ui::Widget* item : page()->getListView()->getItems()) {
            if (dynamic_cast<ItemPopEditBox*>(item) != nullptr) {
                shown.push_back("name");
            } else if (dynamic_cast<ItemSwitchButtonStd*>(item) != nullptr) {
                shown.push_back("siren");
            } else if (dynamic_cast<BGTextLayout*>(item) != nullptr) {
                shown.push_back("header " + textsIn(item));
            } else if (auto* cell = dynamic_cast<UIEditCellButton*>(item)) {
                // The cell's tag is the camera's id, so the word for a row names the camera it
                // stands for as well as its text, such as "camera 21 Porch".
                shown.push_back("camera " + std::to_string(cell->getTag()) + " " + textsIn(cell));
            } else if (dynamic_cast<UITemplateLayout*>(item) != nullptr) {
                shown.push_back("note " + textsIn(item));
            } else if (dynamic_cast<BottomButton*>(item) != nullptr) {
                shown.push_back("bar");
            } else {
                // An item that none of the casts matches counts as a spacer. A new kind of row
                // therefore appears as an unexpected "spacer" in the compared lists until it gets
                // a branch of its own.
                shown.push_back("spacer");
            }
        }
        return shown;
    }
    // Also serves as a check, since it fails when no box is up. Tests that open several pages in a
    // row close the box here so that the next lookup by name cannot find the old one.
    void closeBox() {
        auto* box = dynamic_cast<PopListView*>(sceneChild("PopListView"));
        ASSERT_NE(box, nullptr);
        hideMessageBox();
        frame();
    }

    // Not emptied by open(). A test that counts the requests of one click clears it just before,
    // or relies on the count proving that the earlier steps sent nothing.
    std::vector<tess::test::RecordingSession::Frame> sent;
    std::vector<std::string> opened;
    bool linkUp = true;
    uint32_t savedAddress = 0;
    // Members are destroyed in reverse order, so the session goes first, while the vectors and
    // linkUp that its lambdas reach through the fixture still exist.
    tess::test::RecordingSession session; // last: its observers use the above
};

// ---------------------------------------------------------------------------
// Rows

TEST_F(EditHubViewInputGLTest, HubWithCamerasListsThemInTheAccountsOrder) {
    open(hallHub(R"({"ftpUrl":"10.1.1.2:12101"})"));
    EXPECT_EQ(page()->getTopBar()->getTitleText()->getString(), "HUB SETTINGS");
    EXPECT_NE(page()->getTopBar()->getLeftButton(), nullptr);
    // Camera 22 is at address 9100 and so is missing here, while 21 and 23 keep their order from
    // kCameras. Later tests click items 3 and 4 by index and depend on the three rows that come
    // before the cameras.
    EXPECT_EQ(rows(), (std::vector<std::string>{"name", "siren", "header Cameras", "camera 21 Porch",
                                                "camera 23 Back yard", "spacer", "bar"}));
    EXPECT_EQ(page()->getHubNameItem()->getText(), "Hall hub");
    EXPECT_TRUE(nodeShows(page()->getHubNameItem(), "Hub Name"));
    EXPECT_TRUE(nodeShows(page()->getSirenItem(), "Siren"));
    EXPECT_TRUE(page()->getSirenItem()->getState()) << "no \"siren\" counts as on";
    EXPECT_TRUE(nodeShows(page()->getBottomBar()->getLeftButton(), "Delete"));
    EXPECT_TRUE(nodeShows(page()->getBottomBar()->getRightButton(), "Save"));
    screenshot("edithub-with-cameras");
}

TEST_F(EditHubViewInputGLTest, HubWithoutCamerasSaysSo) {
    strTag_Hub_Info hub = hallHub("{}");
    hub.addrId = 5500;
    open(hub);
    // The header stays even without cameras, and one note takes the place of the camera rows.
    EXPECT_EQ(rows(), (std::vector<std::string>{"name", "siren", "header Cameras", "note No Camera", "spacer", "bar"}));
    screenshot("edithub-without-cameras");
}

TEST_F(EditHubViewInputGLTest, SirenSwitchStartsFromTheStoredParameters) {
    struct Case {
        const char* parameters;
        bool on;
    };
    // Only a stored value that reads as zero starts the switch off, whether it is the number 0 or
    // the text "0". Empty text, text that does not parse, a missing key and a nonzero number such
    // as 2 all start it on.
    const Case cases[] = {
        {"", true},        {"{}", true},           {"not json", true},     {R"({"siren":1})", true},
        {R"({"siren":0})", false}, {R"({"siren":2})", true}, {R"({"siren":"0"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        open(hallHub(c.parameters));
        EXPECT_EQ(page()->getSirenItem()->getState(), c.on);
    }
}

TEST_F(EditHubViewInputGLTest, CameraRowsOpenTheirPagesForThisPage) {
    open(hallHub("{}"));
    // Item 3 is the first row after name, siren and header: camera 21, whose type is 2. Item 4
    // below is camera 23 of type 1. The type decides which of the two pages the click asks for.
    ui::Widget* porch = page()->getListView()->getItems().at(3);
    clickOn(porch);
    frames(2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "editor 21 1 window") << "a camera of another make: the information editor";
    EXPECT_EQ(control()->getMiddlePart()->getPartType(), "UpdateCameraInfo");
    EXPECT_EQ(control()->getCurPartName(), "Camera Setting");

    // The first click replaced the hub page in the middle pane, so it has to be opened again
    // before the second row can be clicked. opened keeps its first entry, hence the count of 2
    // below.
    open(hallHub("{}"));
    clickOn(page()->getListView()->getItems().at(4));
    frames(2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "settings 23 0 1 window") << "the service's own make: the settings page";
    EXPECT_EQ(control()->getMiddlePart()->getPartType(), "CameraSettingView");
    EXPECT_EQ(control()->getCurPartName(), "Camera Setting");
}

TEST_F(EditHubViewInputGLTest, CameraGoneFromTheAccountOpensNothing) {
    open(hallHub("{}"));
    // Changed after the page has built its rows, so row 21 is still there but its camera is not in
    // the account. The click must look the camera up at that moment, find none, and leave the page
    // in place without calling either factory.
    AccountData::getInstance()->setCameraList(QelUtils::getJsonFromString(R"([{"id":23,"addr_id":7700,"type":1}])"));
    EXPECT_EQ(rows().at(3), "camera 21 Porch") << "the rows keep the list they were built from";
    clickOn(page()->getListView()->getItems().at(3));
    frames(2);
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(page(), nullptr);
}

TEST_F(EditHubViewInputGLTest, BackOpensTheHomePage) {
    open(hallHub("{}"));
    clickOn(page()->getTopBar()->getLeftButton());
    frames(3);
    EXPECT_TRUE(homeShown());
}

// ---------------------------------------------------------------------------
// Save

TEST_F(EditHubViewInputGLTest, SaveSendsNameAndSirenPlainToTheHubInTheViewerAndAesToTheServerElse) {
    struct Case {
        int mode;
        const char* parameters;
        bool flipSiren;
        const char* name; // "" keeps the hub's
        std::string payload;
        int crypto;
        uint32_t destination;
    };
    // The parameters travel as JSON text inside JSON: their quotes are escaped and their closing
    // line break shows as \n, while the frame ends in a real line break. In the second case the
    // switch turns siren 1 into 0 and ftpUrl and zone must survive. Text that is not JSON counts
    // as siren on with nothing to keep, so flipping it sends just siren 0.
    const Case cases[] = {
        {1, "{}", false, "", R"({"hubId":7,"name":"Hall hub","parameters":"{\"siren\":1}\n"})" "\n", kCryptoNone,
         kHubAddress},
        {1, R"({"ftpUrl":"10.1.1.2:12101","siren":1,"zone":{"a":[1,2]}})", true, "Loft",
         R"({"hubId":7,"name":"Loft","parameters":"{\"ftpUrl\":\"10.1.1.2:12101\",\"siren\":0,\"zone\":{\"a\":[1,2]}}\n"})"
         "\n",
         kCryptoNone, kHubAddress},
        {3, R"({"siren":0})", false, "", R"({"hubId":7,"name":"Hall hub","parameters":"{\"siren\":0}\n"})" "\n",
         kCryptoAES, kServer},
        {2, "not json", true, "", R"({"hubId":7,"name":"Hall hub","parameters":"{\"siren\":0}\n"})" "\n", kCryptoAES,
         kServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        AccountData::getInstance()->setCurMode(c.mode);
        open(hallHub(c.parameters));
        if (c.flipSiren) {
            clickOn(page()->getSirenItem()->getSwitch());
        }
        if (*c.name != '\0') {
            page()->getHubNameItem()->setString(c.name);
        }
        // Drops the requests of the earlier cases, so that the count of one below is for this
        // click alone.
        sent.clear();
        clickOn(page()->getBottomBar()->getRightButton());
        // Checked straight after the click with no frame or drain between: the request leaves
        // within the button's callback.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].cmd, kHubSettings);
        EXPECT_EQ(sent[0].type, FRAME_CMD_REQ);
        EXPECT_EQ(sent[0].payload, c.payload);
        EXPECT_EQ(sent[0].crypto, c.crypto);
        EXPECT_EQ(sent[0].destination, c.destination);
        EXPECT_NE(sceneChild("loading"), nullptr);
        // No answer is given in this test, and the overlay is a child of the scene, not of the
        // page. Without this it would still be up when the next case opens its page and looks for
        // it.
        HideLoading();
        frame();
    }
}

// The hub renamed (and its volume changed) on another device of the
// account while its page is open here: the account's hub list a sign-in
// brings, or the server's "hub edit" notice, reaches the page. The rows
// the user has not changed show the record, and Save sends the user's own
// change over it, never the name the page was opened with.
TEST_F(EditHubViewInputGLTest, ARecordChangedBySignInOrNoticeShowsInTheRowsLeftAndSaveSendsNoStaleField) {
    // The record as changed elsewhere. Its volume is 9 where the page was opened with 7, and its
    // name differs too, so each field of the saved payload shows whether it came from the new
    // record, the old one or the user.
    const auto record = [](const std::string& name) {
        MYJson::Value hub(MYJson::objectValue);
        hub["id"] = 7;
        hub["type"] = 1;
        hub["name"] = name;
        hub["addr_id"] = kHubAddress;
        hub["parameters"] = R"({"siren":1,"volume":9})";
        return hub;
    };
    struct Road {
        const char* name;
        std::function<void(const MYJson::Value& hub)> change;
    };
    const std::vector<Road> roads = {
        {"a sign-in",
         [](const MYJson::Value& hub) {
             // This road goes through the text of a whole sign-in reply, whose hub list then holds
             // only this hub. The other road hands over the bare record.
             MYJson::Value reply(MYJson::objectValue);
             reply["status"] = 1;
             reply["mode"] = 1;
             reply["modeInfo"]["hubList"].append(hub);
             AccountData::getInstance()->saveLoginInfo(QelUtils::getFastString(reply));
         }},
        {"the hub edit notice", [](const MYJson::Value& hub) { AccountData::getInstance()->updateHubData(hub); }},
    };
    struct Case {
        const char* name;
        bool typeName;    // the user types "Attic hub"
        bool switchSiren; // the user switches the siren off
        bool namePageOpen; // the Hub Name page is open at the change, then left by Return untouched
        const char* shownName;
        std::string payload;
    };
    // Each payload mixes the two sources field by field. With only the siren switched, the name
    // "Stair hub" and volume 9 come from the record and siren 0 from the user. With the name
    // typed, "Attic hub" is the user's, and siren 1 and volume 9 are the record's.
    const std::vector<Case> cases = {
        {"only the siren switched", false, true, false, "Stair hub",
         R"({"hubId":7,"name":"Stair hub","parameters":"{\"siren\":0,\"volume\":9}\n"})" "\n"},
        {"the name typed", true, false, false, "Attic hub",
         R"({"hubId":7,"name":"Attic hub","parameters":"{\"siren\":1,\"volume\":9}\n"})" "\n"},
        {"the name page open and left untouched", false, false, true, "Stair hub",
         R"({"hubId":7,"name":"Stair hub","parameters":"{\"siren\":1,\"volume\":9}\n"})" "\n"},
    };
    for (const Road& road : roads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            open(hallHub(R"({"siren":1,"volume":7})"));
            if (c.typeName) {
                page()->getHubNameItem()->setString("Attic hub");
            }
            if (c.switchSiren) {
                clickOn(page()->getSirenItem()->getSwitch());
                ASSERT_FALSE(page()->getSirenItem()->getState());
            }
            if (c.namePageOpen) {
                clickOn(page()->getHubNameItem());
                frames(2); // the page's field takes the keyboard
                ASSERT_NE(page()->getHubNameItem()->getOpenPage(), nullptr);
            }
            // Comes after the user's edits and before Save, so the page has to remember which rows
            // the user touched. The frames below let the change reach the rows.
            road.change(record("Stair hub"));
            frames(2);
            if (c.namePageOpen) {
                // The open field has to follow the record as well as the row behind it. Return is
                // pressed next without any typing, and must leave "Stair hub" in the row and not
                // the "Hall hub" the page was opened with.
                EXPECT_EQ(std::string(page()->getHubNameItem()->getOpenPage()->getEditBox()->getText()), "Stair hub");
                IMEDispatcher::sharedDispatcher()->dispatchEditingKey(EventKeyboard::KeyCode::KEY_ENTER, 0);
                // Gives the name page time to close before it is checked to be gone.
                runFor(0.5f);
                EXPECT_EQ(page()->getHubNameItem()->getOpenPage(), nullptr);
            }
            EXPECT_EQ(page()->getHubNameItem()->getText(), c.shownName);
            EXPECT_EQ(page()->getSirenItem()->getState(), !c.switchSiren);
            // Both loop variables are references into their tables, so comparing addresses picks
            // out the first road with the first case, and the picture is taken once.
            if (&road == &roads[0] && &c == &cases[0]) {
                screenshot("edit-hub-renamed-elsewhere");
            }
            sent.clear();
            clickOn(page()->getBottomBar()->getRightButton());
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].cmd, kHubSettings);
            EXPECT_EQ(sent[0].payload, c.payload);
            EXPECT_EQ(sent[0].destination, kHubAddress);
            HideLoading();
            frame();
        }
    }
}

TEST_F(EditHubViewInputGLTest, SaveIsRefusedHereForAnEmptyNameOrThisComputersOwnHub) {
    open(hallHub("{}"));
    page()->getHubNameItem()->setString("");
    clickOn(page()->getBottomBar()->getRightButton());
    EXPECT_TRUE(boxShows("Hub Name can't be empty"));
    closeBox();

    strTag_Hub_Info own = hallHub("{}");
    // The same address as SRCADDRID makes this the computer's own hub, to which a mode 1 save is
    // refused before anything is sent.
    own.addrId = kOwnAddress;
    open(own);
    page()->saveButtonCallback(nullptr);
    frame();
    EXPECT_TRUE(boxShows("The camera is offline currently."));
    closeBox();

    // The mode changes while the page is already open, so the destination must be chosen when Save
    // runs, not when the page is made.
    AccountData::getInstance()->setCurMode(3);
    page()->saveButtonCallback(nullptr);
    // sent was not cleared in this test, so a count of one also proves that the two refused saves
    // sent nothing.
    ASSERT_EQ(sent.size(), 1u) << "outside the viewer the server takes it, whoever the hub is";
    EXPECT_EQ(sent[0].destination, kServer);
    EXPECT_EQ(sceneChild("PopListView"), nullptr);
}

TEST_F(EditHubViewInputGLTest, WithTheLinkDownSaveAndDeleteSayItAtOnce) {
    linkUp = false;
    strTag_Hub_Info empty = hallHub("{}");
    empty.addrId = 5500;
    open(empty);
    // Both actions run on the same page, since a refused request leaves it open. Each calls page()
    // when it runs, not when the list is built.
    for (BottomButton::Callback action : {BottomButton::Callback([this](Ref*) { page()->saveButtonCallback(nullptr); }),
                                          BottomButton::Callback([this](Ref*) { page()->deleteButtonCallback(nullptr); })}) {
        action(nullptr);
        frame();
        EXPECT_EQ(sceneChild("loading"), nullptr);
        EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
        closeBox();
    }
    // One frame for each action: the page did try to send, and learned from the session's answer
    // that the link is down.
    EXPECT_EQ(sent.size(), 2u);
}

// ---------------------------------------------------------------------------
// Delete

TEST_F(EditHubViewInputGLTest, DeleteWaitsUntilNoCameraIsOnTheHub) {
    open(hallHub("{}"));
    // Two cameras of kCameras are on address 7700, so the page refuses by itself and sent stays
    // empty.
    clickOn(page()->getBottomBar()->getLeftButton());
    EXPECT_TRUE(boxShows("Please delete the associated camera"));
    EXPECT_TRUE(sent.empty());
    closeBox();

    strTag_Hub_Info empty = hallHub("{}");
    empty.addrId = 5500;
    open(empty);
    clickOn(page()->getBottomBar()->getLeftButton());
    ASSERT_EQ(sent.size(), 1u) << "no confirmation first";
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_HUB_DELETE);
    EXPECT_EQ(sent[0].type, FRAME_CMD_REQ);
    EXPECT_EQ(sent[0].payload, "{\"hubId\":7}\n");
    EXPECT_EQ(sent[0].crypto, kCryptoAES);
    EXPECT_EQ(sent[0].destination, kServer);
    EXPECT_NE(sceneChild("loading"), nullptr);
    screenshot("edithub-deleting");
}

// ---------------------------------------------------------------------------
// Replies

TEST_F(EditHubViewInputGLTest, RepliesOpenTheHomePageOrSayWhyNot) {
    struct Case {
        uint8_t cmd;
        const char* reply;
        bool home;
        const char* shown;
    };
    // A refused delete shows the server's own message. A refused save shows a fixed text whatever
    // message came, and a reply that does not parse is treated as a refusal too. For the cases
    // that lead home, shown is not looked at.
    const Case cases[] = {
        {FRAME_CMD_HUB_DELETE, R"({"status":1})", true, ""},
        {FRAME_CMD_HUB_DELETE, R"({"status":0,"message":"The hub is still in use"})", false, "The hub is still in use"},
        {kHubSettings, R"({"status":1})", true, ""},
        {kHubSettings, R"({"status":0,"message":"ignored"})", false,
         "You can not update the hub settings because the hub is offline!"},
        {kHubSettings, "not json", false, "You can not update the hub settings because the hub is offline!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        open(emptyHub());
        // Set up before the click, but the answer waits in the session until drain(). That gap is
        // what lets the test see the overlay while the page is waiting.
        session.reply(c.cmd, c.reply);
        BottomButton* bar = page()->getBottomBar();
        clickOn(c.cmd == FRAME_CMD_HUB_DELETE ? bar->getLeftButton() : bar->getRightButton());
        EXPECT_NE(sceneChild("loading"), nullptr) << "the page waits for its answer";
        session.drain();
        frames(2);
        // Takes the prepared answer away, because later cases reuse the same command with a
        // different reply.
        session.stopReplying(c.cmd);
        EXPECT_EQ(sceneChild("loading"), nullptr);
        EXPECT_EQ(homeShown(), c.home);
        if (!c.home) {
            EXPECT_NE(page(), nullptr) << "the page stays";
            EXPECT_TRUE(boxShows(c.shown));
            closeBox();
        }
    }
}

// A save (plain to the hub, the viewer's way) or a delete whose answer is
// lost may have been carried out: once signed in again (or still signed in,
// when the ask gives up) the page reads the account's hub list and opens the
// home page as the confirmation would when the server holds the change;
// only otherwise does it say the change failed, the page as it was. Nothing
// goes twice. (Suites of their own: their waits on the stepped clock take a
// while.)
class EditHubViewLostAnswerInputGLTest : public EditHubViewInputGLTest {
protected:
    // What the shared scenario needs to know of a save or a delete. make performs it on the page,
    // and held judges it from the hub's record, which is a null value once the hub has been
    // deleted.
    struct Change {
        uint8_t cmd;
        std::function<void()> make;
        std::function<bool(const MYJson::Value& hall)> held; // by the hub's record in the server's list
        const char* nameKept;                                 // the name row after a change not made
    };

    void loseTheAnswerOf(const Change& change) {
        for (const lostanswer::Case& c : lostanswer::kCases) {
            SCOPED_TRACE(c.name);
            // Built anew for each case, because a change carried out in the case before has
            // altered it. Hub 7 has the address of emptyHub(); hub 8 must come through untouched
            // and is what remains after a delete.
            hubs = QelUtils::getJsonFromString(
                R"([{"id":7,"type":1,"name":"Hall hub","addr_id":5500,"parameters":"{}"},
                    {"id":8,"type":1,"name":"Loft hub","addr_id":5600,"parameters":"{}"}])");
            asked.clear();
            // cmd and c are captured by copy, so the replier does not depend on the loop's
            // variables. It answers each hub list request from the current hubs, but leaves the
            // change itself without an answer.
            session.replyWith([this, cmd = change.cmd, c](const RecordingSession::Frame& frame) -> std::optional<std::string> {
                asked.push_back(frame.cmd);
                if (frame.cmd == FRAME_CMD_HUB_LIST) {
                    MYJson::Value answer(MYJson::objectValue);
                    answer["status"] = 1;
                    answer["list"] = hubs;
                    return QelUtils::getFastString(answer);
                }
                // The server's list changes at the moment of sending, although the page hears
                // nothing. The later read of the list is then the page's only way to learn of it.
                if (frame.cmd == cmd && c.carriedOut) {
                    carryOut(frame, hubs);
                }
                return std::nullopt; // the change's answer goes with the connection, or never comes
            });
            lostanswer::enterNewConnection(session);
            open(emptyHub());
            // Emptied a second time to drop what opening the page asked for. After this, asked[0]
            // is the change and asked[1] the first request that follows it.
            asked.clear();
            change.make();
            ASSERT_EQ(asked.size(), 1u);
            ASSERT_NE(sceneChild("loading"), nullptr);
            // Confirms the starting point before the answer is lost: the server's list holds the
            // change exactly when the case says it was carried out.
            ASSERT_EQ(change.held(hall(hubs)), c.carriedOut);

            lostanswer::loseTheAnswer(c, session,
                                  lostanswer::onTheRunningScene(
                                      session, [this](double seconds) { idle(seconds); }, [this] { frame(); }));

            ASSERT_GE(asked.size(), 2u);
            EXPECT_EQ(asked[1], FRAME_CMD_HUB_LIST) << "the hub list read back";
            EXPECT_EQ(std::count(asked.begin(), asked.end(), change.cmd), 1) << "nothing sent again";
            if (c.carriedOut) {
                EXPECT_TRUE(homeShown()) << "as a confirmation";
                EXPECT_EQ(sceneChild("PopListView"), nullptr);
            } else {
                ASSERT_NE(page(), nullptr) << "the page stays";
                EXPECT_TRUE(boxShows("Oops! Please Try Again.")) << "the server has just answered";
                // After a failed save the row keeps the typed "Loft", so the user can try again,
                // while the account's record below says "Hall hub". After a failed delete both are
                // "Hall hub".
                EXPECT_EQ(page()->getHubNameItem()->getText(), change.nameKept);
                EXPECT_EQ(AccountData::getInstance()->getHubInfoByID(7).name, "Hall hub") << "as the server holds it";
                closeBox();
            }
        }
        // hubs and asked belong to this derived fixture and are destroyed before the session,
        // which is a member of the base. Removing the replier here ends its use of them first.
        session.replyWith(nullptr); // the server above goes with this test
    }

    // The server's hubs, and the commands sent after the change, in order
    // (members: the server answers from them until the session goes).
    MYJson::Value hubs;
    std::vector<uint8_t> asked;

    // The hall hub's record in a hub list, or null.
    static MYJson::Value hall(const MYJson::Value& hubs) {
        // Returns a copy of the record. A list without hub 7 gives a null value, which the delete
        // test takes as proof that the delete was made.
        for (const MYJson::Value& hub : hubs) {
            if (hub["id"].asInt() == 7) {
                return hub;
            }
        }
        return MYJson::Value();
    }
    // The server's side of a save or delete it carries out.
    static void carryOut(const RecordingSession::Frame& frame, MYJson::Value& hubs) {
        const MYJson::Value request = QelUtils::getJsonFromString(frame.payload);
        MYJson::Value kept(MYJson::arrayValue);
        // Each hub is copied, changed if it is the one asked for, and added to a new list, so hubs
        // is not altered while it is being walked. A delete skips the adding. For a save of
        // "Loft", hub 7 goes in with the new name and parameters and hub 8 as it was.
        for (MYJson::Value hub : hubs) {
            if (hub["id"].asInt() == request["hubId"].asInt()) {
                if (frame.cmd == FRAME_CMD_HUB_DELETE) {
                    continue;
                }
                hub["name"] = request["name"];
                hub["parameters"] = request["parameters"];
            }
            kept.append(hub);
        }
        hubs = kept;
    }
};
class EditHubViewSaveLostInputGLTest : public EditHubViewLostAnswerInputGLTest {};
class EditHubViewDeleteLostInputGLTest : public EditHubViewLostAnswerInputGLTest {};

TEST_F(EditHubViewSaveLostInputGLTest, ASaveWhoseAnswerWasLostIsReadBackFromTheHubList) {
    loseTheAnswerOf({kHubSettings,
                     [this] {
                         page()->getHubNameItem()->setString("Loft");
                         clickOn(page()->getSirenItem()->getSwitch());
                         clickOn(page()->getBottomBar()->getRightButton());
                     },
                     [](const MYJson::Value& hall) {
                         // Compares both fields the user changed. The closing line break belongs
                         // to the parameters text as the page sends it, and carryOut() stores that
                         // text unchanged.
                         return hall["name"].asString() == "Loft" && hall["parameters"].asString() == "{\"siren\":0}\n";
                     },
                     "Loft"});
}

TEST_F(EditHubViewDeleteLostInputGLTest, ADeleteWhoseAnswerWasLostIsReadBackFromTheHubList) {
    loseTheAnswerOf({FRAME_CMD_HUB_DELETE, [this] { clickOn(page()->getBottomBar()->getLeftButton()); },
                     [](const MYJson::Value& hall) { return hall.isNull(); }, "Hall hub"});
}

// The viewer's save and its read-back both unanswered on a live link: Save
// pressed again reads the hub list first (at once, no box) and sends only
// what the server does not hold; the page left by the back arrow before the
// outcome was known opens again showing the hub as the server holds it.
TEST_F(EditHubViewSaveLostInputGLTest, ASaveAndItsReadBackUnansweredOnALiveLinkThenSaveReadsFirstAndSendsOnce) {
    struct Case {
        const char* name;
        bool carriedOut; // the server made the first save
        bool reopened;   // the back arrow, and the page opened again, before the next Save
        int saves;       // 114 sent in all
    };
    // How the counts arise: a save that was not made is sent again, giving 2. One that was made is
    // found in the list and not repeated, giving 1. In the reopened case the user switches the
    // siren back, which is a new change and needs a second save.
    const Case cases[] = {
        {"not made, pressed again", false, false, 2},
        {"made, pressed again", true, false, 1},
        {"made, reopened", true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hubs = QelUtils::getJsonFromString(R"([{"id":7,"type":1,"name":"Hall hub","addr_id":5500,"parameters":"{}"}])");
        // The replier reads these two by reference, so the server's behaviour can be switched in
        // mid-test. The list is answered while the page opens, then not at all, and from the last
        // part on both commands are answered.
        bool listAnswered = true;
        bool saveAnswered = false;
        session.replyWith([&](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            asked.push_back(frame.cmd);
            if (frame.cmd == FRAME_CMD_HUB_LIST && listAnswered) {
                MYJson::Value answer(MYJson::objectValue);
                answer["status"] = 1;
                answer["list"] = hubs;
                return QelUtils::getFastString(answer);
            }
            // While saveAnswered is false, a save is either applied in silence or ignored, as the
            // case says. Once it is true, each save is both applied and confirmed.
            if (frame.cmd == kHubSettings && (c.carriedOut || saveAnswered)) {
                carryOut(frame, hubs);
                if (saveAnswered) {
                    return std::string(R"({"status":1})");
                }
            }
            return std::nullopt;
        });
        lostanswer::enterNewConnection(session);
        open(emptyHub());
        listAnswered = false;
        asked.clear();
        page()->getHubNameItem()->setString("Loft");
        clickOn(page()->getSirenItem()->getSwitch());
        clickOn(page()->getBottomBar()->getRightButton());
        ASSERT_EQ(asked, std::vector<uint8_t>{kHubSettings});
        // The first wait outlasts the save's ask, which makes the page read the hub list. The
        // second wait further down outlasts that read as well.
        idle(lostanswer::kPastTheAsk);
        session.drain();
        frames(2);
        ASSERT_EQ(asked, (std::vector<uint8_t>{kHubSettings, FRAME_CMD_HUB_LIST})) << "read back at the time-out";
        EXPECT_EQ(sceneChild("loading"), nullptr) << "no second overlay";
        if (&c == &cases[0]) {
            screenshot("edit-hub-read-back-under-the-sign");
        }
        idle(lostanswer::kPastTheAsk);
        session.drain();
        frames(2);
        // With both requests unanswered the outcome is still unknown, so the page must neither
        // claim a failure nor go home.
        ASSERT_EQ(sceneChild("PopListView"), nullptr);
        ASSERT_NE(page(), nullptr);

        listAnswered = true;
        saveAnswered = true;
        if (c.reopened) {
            clickOn(page()->getTopBar()->getLeftButton());
            frames(2);
            ASSERT_TRUE(homeShown());
            // open() also puts the old "Hall hub" record back into the account. The "Loft"
            // expected below can therefore come only from the list that the page reads on opening.
            open(emptyHub()); // with the record the page was first opened with
            session.drain();
            frames(2);
            EXPECT_EQ(asked.back(), FRAME_CMD_HUB_LIST) << "read on opening";
            EXPECT_EQ(page()->getHubNameItem()->getText(), "Loft") << "as the server holds it";
            EXPECT_FALSE(page()->getSirenItem()->getState());
            screenshot("edit-hub-reopened-as-the-server-holds-it");
            // The page now shows the siren off, as the server holds it. Switching it on makes a
            // real difference from the server's record, so Save has something to send and the
            // final parameters become siren 1.
            clickOn(page()->getSirenItem()->getSwitch());
        }
        // Index of the first request made by the next click, so the order can be checked without
        // counting what went before: asked[before] is the read and asked[before + 1] the save, if
        // one is needed.
        const size_t before = asked.size();
        clickOn(page()->getBottomBar()->getRightButton());
        EXPECT_FALSE(boxShows("Cannot connect to server. Please try again Later!")) << "not refused";
        if (!c.reopened) {
            ASSERT_GT(asked.size(), before);
            EXPECT_EQ(asked[before], FRAME_CMD_HUB_LIST) << "read back first";
        }
        // Two rounds, since the second request depends on the first answer. The first drain
        // delivers the list and its frames let the page send the save; the second delivers the
        // confirmation and lets the home page open.
        session.drain();
        frames(3);
        session.drain();
        frames(3);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), kHubSettings), c.saves);
        if (c.saves == 2 && !c.reopened) {
            ASSERT_GT(asked.size(), before + 1);
            EXPECT_EQ(asked[before + 1], kHubSettings) << "sent after the read";
        }
        EXPECT_TRUE(homeShown()) << "saved";
        EXPECT_EQ(sceneChild("PopListView"), nullptr);
        EXPECT_EQ(hall(hubs)["parameters"].asString(), c.reopened ? "{\"siren\":1}\n" : "{\"siren\":0}\n");
    }
    // The last replier holds references to variables of the loop, which have ended by now, so it
    // is removed before another request could reach it.
    session.replyWith(nullptr);
}

TEST_F(EditHubViewInputGLTest, RequestsAndOtherCommandsAreNotReplies) {
    open(emptyHub());
    clickOn(page()->getBottomBar()->getRightButton());
    ASSERT_NE(sceneChild("loading"), nullptr);
    // Right command and a status of 1, but the type of a request. The next line is the opposite, a
    // reply to a different command. Neither may end the wait.
    deliver(kHubSettings, R"({"status":1})", 0);
    deliver(FRAME_CMD_USER_SET_MODE, R"({"status":1})", 1);
    EXPECT_NE(sceneChild("loading"), nullptr);
    EXPECT_NE(page(), nullptr);
    // The save is never answered here, so the overlay is taken down by hand.
    HideLoading();
}

TEST_F(EditHubViewInputGLTest, TheRegistryMakesThePage) {
    // Calls the factory directly, without open() and the middle pane. SetUp replaces only the two
    // camera factories, so this is not a recording one, and the hub's name must come from the
    // record passed in.
    Node* made = shell::registry().editHubPage(WINSIZE, hallHub("{}"));
    auto* view = dynamic_cast<EditHubView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->getContentSize().equals(WINSIZE));
    EXPECT_EQ(view->getHubNameItem()->getText(), "Hall hub");
}

} // namespace
} // namespace tess::test
