// The settings page in the real window, clicked as a person would: its
// requests are caught where they leave the page (the area's sender), its
// replies come through the server-frame bus as the link delivers them.
#include "app/camerasettings/CameraSettingView.h"

#include "app/account/AccountData.h"
#include "app/camerasettings/CameraSettingRegistry.h"
#include "app/camerasettings/CameraSettingsArea.h"
#include "app/camerasettings/UpdateFirmware.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/NetErrorExit.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/CustomText.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIListView.h"
#include "tests/app/account/CameraListRoads.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace tess::test {
namespace {

constexpr uint32_t kCameraAddr = 2001;
constexpr uint32_t kServer = netlink::kServerAddress;

strTag_Camera_Info settingsCamera(bool videoSizes) {
    strTag_Camera_Info camera;
    camera.id = 2001;
    camera.addrId = kCameraAddr;
    camera.type = 1;
    camera.name = "Porch";
    camera.ipAddress = "10.0.0.5";
    camera.parameters =
        std::string("{") +
        (videoSizes ? R"("cameraVideoSizes":["1920:1080","1280:720","640:360"],"video_quality":1,)" : "") +
        R"("video_size":"1280:720","video_bitrate":1,"video_framerate":9,"serial_number":"ABC-123456",)"
        R"("firmware":"002.002.030","ntsc_pal":2,"is_live":1,"motion_sensitivity":4})";
    return camera;
}

std::string cameraRecordReply(const strTag_Camera_Info& camera) {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    MYJson::Value& info = reply["info"];
    info["id"] = MYJson::Value(static_cast<MYJson::UInt>(camera.id));
    info["name"] = camera.name;
    info["parameters"] = camera.parameters;
    info["addr_id"] = MYJson::Value(static_cast<MYJson::UInt>(camera.addrId));
    info["hub_id"] = camera.hubId;
    info["ip_address"] = camera.ipAddress;
    return QelUtils::getFastString(reply);
}

// The camera as the account lists it (a sign-in's list, a list read, the
// "camera edit" notice), with another name and parameters.
MYJson::Value listedCamera(const strTag_Camera_Info& camera, const std::string& name, const std::string& parameters) {
    MYJson::Value listed = QelUtils::getJsonFromString(cameraRecordReply(camera))["info"];
    listed["type"] = camera.type;
    listed["name"] = name;
    listed["parameters"] = parameters;
    return listed;
}

MYJson::Value oneCamera(const MYJson::Value& camera) {
    MYJson::Value list(MYJson::arrayValue);
    list.append(camera);
    return list;
}

class CameraSettingViewInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        camerasettings::registerCameraSettingsArea();
        // The page's requests, in order, as the session queues them.
        session.onFrame([this](const RecordingSession::Frame& frame) {
            if (frame.road != RecordingSession::Road::QueuedIfLinked) {
                return;
            }
            EXPECT_EQ(frame.type, 0);
            sent.push_back(frame);
        });
        camerasettings::registry().restartCameraStreams = [this] { ++streamRestarts; };
        shell::registry().loginScene = [this] {
            ++loginScenes;
            return Scene::create();
        };
        shell::registry().setLoginMode = [this](int mode) { loginModes.push_back(mode); };
        AccountData::getInstance()->setCurMode(1);
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        AccountData::getInstance()->setCurMode(1);
        AccountData::getInstance()->setHubList(MYJson::Value(MYJson::arrayValue));
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        UserDefault::getInstance()->setIntegerForKey("Mode", 0);
        ShellWindowTest::TearDown();
    }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    std::string middleType() const { return control()->getMiddlePart()->getPartType(); }
    CameraSettingView* page() const {
        return control() ? dynamic_cast<CameraSettingView*>(control()->getMiddlePart()->getPage()) : nullptr;
    }

    // Opens the page as the camera view does, answers its two opening
    // requests and waits for the list.
    void openSettings(const strTag_Camera_Info& camera, bool fromCameraMode = false) {
        LoadMiddlePart(CameraSettingView::createLayout(WINSIZE, camera, fromCameraMode, 0), "CameraSettingView",
                       "Camera Setting", true);
        frames(2);
        ASSERT_NE(page(), nullptr);
        deliver(131, R"({"status":1,"list":[]})");
        deliver(35, cameraRecordReply(camera));
        ASSERT_EQ(page()->getPageShown(), CameraSettingView::kLayoutSettings);
    }

    void deliver(uint8_t cmd, const std::string& payload, uint32_t source = 0) {
        // The server's answer onto the bus; the bus drains on the main thread
        // (here by hand: the test's engine has no drain timer).
        session.push(cmd, payload, FRAME_CMD_RES, source, 1);
        session.drain();
        frames(2);
    }

    Node* scene() const { return director->getRunningScene(); }
    // The box shown last: on the scene, or on the page that raised it.
    Node* box() const {
        Node* last = nullptr;
        std::function<void(Node*)> walk = [&](Node* node) {
            for (Node* child : node->getChildren()) {
                if (child->getName() == "PopListView") {
                    last = child;
                }
                walk(child);
            }
        };
        walk(scene());
        return last;
    }
    bool boxShows(const std::string& text) const { return box() != nullptr && nodeShows(box(), text); }
    bool busy() const { return scene()->getChildByName("loading") != nullptr; }

    // Clicks the button titled title in the topmost box.
    void clickBoxButton(const std::string& title) {
        Node* top = box();
        ASSERT_NE(top, nullptr) << "no box for " << title;
        ui::Button* button =
            findInTree<ui::Button>(top, [&](ui::Button* b) { return b->getTitleText() == title; });
        ASSERT_NE(button, nullptr) << title;
        clickOn(button);
        frames(2);
    }

    // Scrolls the page's list until node shows whole inside it.
    void scrollTo(Node* node) {
        ui::ListView* list = page()->getListView();
        const float top = list->convertToWorldSpace(Vec2(0, list->getContentSize().height)).y;
        for (int percent = 0; percent <= 100; percent += 5) {
            list->jumpToPercentVertical(static_cast<float>(percent));
            frames(1);
            const float bottom = node->convertToWorldSpace(Vec2(0, 0)).y;
            const float upper = node->convertToWorldSpace(Vec2(0, node->getContentSize().height)).y;
            if (bottom >= 0 && upper <= top) {
                return;
            }
        }
        ADD_FAILURE() << "could not scroll to the row";
    }

    // Clicks the list row titled title, scrolled into view.
    void clickRow(const std::string& title) {
        ui::ListView* list = page()->getListView();
        auto* cell = findInTree<UIEditCellButton>(list, [&](UIEditCellButton* c) { return c->getTextName() == title; });
        ASSERT_NE(cell, nullptr) << title;
        scrollTo(cell);
        clickOn(cell);
        frames(2);
    }

    // Clicks "Delete this camera", scrolled into view.
    void clickDelete() {
        auto* remove = findInTree<ui::Button>(page()->getListView(),
                                            [](ui::Button* b) { return b->getTitleText() == "Delete this camera"; });
        ASSERT_NE(remove, nullptr);
        scrollTo(remove);
        clickOn(remove);
        frames(2);
    }

    // Picks the entry showing text in the open pick list.
    void pick(const std::string& text) {
        Node* list = scene()->getChildByName(UIEditCellButton::kListName);
        ASSERT_NE(list, nullptr) << "no pick list for " << text;
        auto* entry = findInTree<PopListItem>(list, [&](PopListItem* row) { return nodeShows(row, text); });
        ASSERT_NE(entry, nullptr) << text;
        clickOn(entry);
        frames(3);
    }

    void clickDone() {
        auto* bar = findInTree<TopBar>(page(), [](TopBar*) { return true; });
        ASSERT_NE(bar, nullptr);
        clickOn(bar->getRightButton());
        frames(2);
    }

    // The page's rows by their titles.
    static ItemPopEditBox* nameRow(CameraSettingView* settings) {
        return findInTree<ItemPopEditBox>(settings->getListView(), [](ItemPopEditBox* row) {
            return row->getTitleText() != nullptr && row->getTitleText()->getString() == "Camera Name";
        });
    }
    static ItemSwitchButtonStd* switchRow(CameraSettingView* settings, const std::string& title) {
        return findInTree<ItemSwitchButtonStd>(settings->getListView(),
                                               [&](ItemSwitchButtonStd* row) { return nodeShows(row, title); });
    }
    static ItemSelectListStd* selectRow(CameraSettingView* settings, const std::string& title) {
        return findInTree<ItemSelectListStd>(settings->getListView(),
                                             [&](ItemSelectListStd* row) { return nodeShows(row, title); });
    }
    static Node* findNamed(Node* root, const std::string& name) {
        return findInTree<Node>(root, [&](Node* node) { return node->getName() == name; });
    }

    MYJson::Value lastPayload() const { return QelUtils::getJsonFromString(sent.back().payload); }
    void expectLast(int cmd, int crypto, uint32_t destination) const {
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().cmd, cmd);
        EXPECT_EQ(sent.back().crypto, crypto);
        EXPECT_EQ(sent.back().destination, destination);
    }

    ScopedRegistration<camerasettings::CameraSettingRegistry> savedLinks{camerasettings::registry()};
    RecordingSession session;
    std::vector<RecordingSession::Frame> sent;
    int streamRestarts = 0;
    int loginScenes = 0;
    std::vector<int> loginModes;
};

TEST_F(CameraSettingViewInputGLTest, OpeningAsksForPlansAndRecordAndBuildsTheListOnTheSecondReply) {
    const strTag_Camera_Info camera = settingsCamera(true);
    LoadMiddlePart(CameraSettingView::createLayout(WINSIZE, camera, false, 0), "CameraSettingView", "Camera Setting",
                   true);
    frames(2);
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, 131);
    EXPECT_EQ(sent[1].cmd, 35);
    for (const RecordingSession::Frame& s : sent) {
        EXPECT_EQ(s.payload, "{\"cameraId\":2001}\n");
        EXPECT_EQ(s.crypto, 0xFE);
        EXPECT_EQ(s.destination, kServer);
    }
    EXPECT_TRUE(busy());

    deliver(131, R"({"status":1,"list":[]})");
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutNone);
    EXPECT_TRUE(busy());
    deliver(35, cameraRecordReply(camera));
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutSettings);
    EXPECT_FALSE(busy());
    for (const char* row : {"Camera Name", "Porch", "On/Off", "Alarm Sensitivity", "Plan", "Video and bandwidth",
                            "Level", "Low", "Update Wifi", "Update Firmware", "PAL/NTSC", "SDCard", "Reboot"}) {
        EXPECT_TRUE(nodeShows(page()->getListView(), row)) << row << " in " << textsIn(page()->getListView());
    }
    EXPECT_NE(findInTree<ui::Button>(page()->getListView(),
                                   [](ui::Button* b) { return b->getTitleText() == "Delete this camera"; }),
              nullptr);
    EXPECT_TRUE(nodeShows(page()->getListView(), "With low video quality, your camera will use about 40GB"));
    screenshot("camera-settings-list-top");

    // "Manual" shows the camera's own sizes and the estimate of its bit rate.
    auto* mode = findInTree<ItemSelectListStd>(page()->getListView(), [](ItemSelectListStd* row) {
        return nodeShows(row, "Video and bandwidth");
    });
    ASSERT_NE(mode, nullptr);
    scrollTo(mode);
    clickOn(mode);
    frames(2);
    ASSERT_NO_FATAL_FAILURE(pick("Manual"));
    EXPECT_TRUE(nodeShows(page()->getListView(), "1280:720"));
    EXPECT_TRUE(nodeShows(page()->getListView(), "Your camera will use about 118 GB")) << "384k over a month";
    screenshot("camera-settings-manual-pane");
    page()->getListView()->jumpToBottom();
    screenshot("camera-settings-list-bottom");

    // A later record reply builds the list again; a reply that is not JSON
    // counts as failed and shows the empty message as "Error".
    deliver(35, cameraRecordReply(camera));
    EXPECT_EQ(page()->getPendingReplies(), -1);
    deliver(35, "<html>");
    EXPECT_TRUE(boxShows("Error"));
}

// The monthly data note under each video pane, in each language and after
// each switch of panes: as high as its letters (one line or wrapped), and
// the pane's rows, the note, the gap and the line under it stacked without
// overlap.
TEST_F(CameraSettingViewInputGLTest, TheMonthlyDataNoteStandsInItsOwnRowClearOfTheLineUnderThePane) {
    const auto worldBottom = [](Node* node) { return node->convertToWorldSpace(Vec2::ZERO).y; };
    const auto worldTop = [](Node* node) { return node->convertToWorldSpace(Vec2(0, node->getContentSize().height)).y; };
    const auto checkPane = [&](const std::string& shot) {
        auto* note = findInTree<UITemplateLayout>(page()->getListView(), [](UITemplateLayout* row) {
            return row->getLeftLabelWidget() != nullptr && row->getLeftLabel().find("GB") != std::string::npos;
        });
        ASSERT_NE(note, nullptr);
        Node* box = note->getParent();
        ASSERT_NE(box, nullptr);
        scrollTo(box);
        screenshot(shot);
        CustomText* letters = note->getLeftLabelWidget();
        EXPECT_FLOAT_EQ(note->getContentSize().height, letters->getContentSize().height) << note->getLeftLabel();
        EXPECT_GE(worldBottom(letters) + 0.01f, worldBottom(note)) << note->getLeftLabel();
        EXPECT_LE(worldTop(letters), worldTop(note) + 0.01f) << note->getLeftLabel();
        const Vector<Node*>& rows = box->getChildren();
        for (ssize_t i = 1; i < rows.size(); ++i) {
            EXPECT_GE(worldBottom(rows.at(i - 1)) + 0.01f, worldTop(rows.at(i))) << "row " << i << " of the pane";
        }
        EXPECT_FLOAT_EQ(box->getContentSize().height, worldTop(rows.at(0)) - worldBottom(rows.back()))
            << "the box holds its rows, nothing more";
    };
    const auto pickMode = [&](int tag) {
        auto* mode = findInTree<ItemSelectListStd>(page()->getListView(), [](ItemSelectListStd* row) {
            return nodeShows(row, Language::GetShowStringByKey(kTextVideoAndBandwidth));
        });
        ASSERT_NE(mode, nullptr);
        scrollTo(mode);
        clickOn(mode);
        frames(2);
        ASSERT_NO_FATAL_FAILURE(pick(Language::GetShowStringByKey(tag)));
    };
    struct Case {
        Language::LanguageType language;
        const char* name;
    };
    for (const Case& c : {Case{Language::LANGUAGE_ENGLISH, "en"}, Case{Language::LANGUAGE_JAPANESE, "ja"},
                          Case{Language::LANGUAGE_CHINESE, "zh"}}) {
        SCOPED_TRACE(c.name);
        Language::getInstance()->setLanguageType(c.language);
        ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
        ASSERT_NO_FATAL_FAILURE(checkPane(std::string("camera-settings-monthly-note-") + c.name));
        ASSERT_NO_FATAL_FAILURE(pickMode(kTextManual));
        ASSERT_NO_FATAL_FAILURE(checkPane(std::string("camera-settings-monthly-note-manual-") + c.name));
        ASSERT_NO_FATAL_FAILURE(pickMode(kTextAuto));
        ASSERT_NO_FATAL_FAILURE(checkPane(std::string("camera-settings-monthly-note-again-") + c.name));
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// Opened just as the link leaves the connection its two opening asks went
// out on: both end at once, and the overlay that waited for them comes down
// with one "Cannot connect" box instead of spinning out its 120 s. Once
// signed in again the page asks for both again and shows its rows.
TEST_F(CameraSettingViewInputGLTest, OpeningAsTheLinkLeavesItsConnectionTakesTheOverlayDownAndAsksAgainOnceSignedIn) {
    const strTag_Camera_Info camera = settingsCamera(true);
    qel::EventCustonListenerManager& bus = session.bus();
    bus.enterConnection(201);
    LoadMiddlePart(CameraSettingView::createLayout(WINSIZE, camera, false, 0), "CameraSettingView", "Camera Setting",
                   true);
    frames(2);
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(busy());
    bus.leaveConnection(201);
    bus.enterConnection(202);
    session.drain();
    frames(2);
    EXPECT_FALSE(busy()) << "the asks it waited for have ended";
    size_t boxes = 0;
    for (Node* child : scene()->getChildren()) {
        boxes += child->getName() == "PopListView" ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1u);
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    screenshot("camera-settings-opening-connection-left");
    clickBoxButton("OK");
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutNone);
    EXPECT_EQ(sent.size(), 2u) << "nothing asked again";

    const auto signIn = [this](int status) {
        session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":" + std::to_string(status) + "}", FRAME_CMD_RES);
        session.drain();
        frames(2);
    };
    signIn(0);
    EXPECT_EQ(sent.size(), 2u) << "a refused sign-in asks nothing";
    signIn(1);
    ASSERT_EQ(sent.size(), 4u);
    std::vector<int> again{sent[2].cmd, sent[3].cmd};
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, (std::vector<int>{35, 131}));
    EXPECT_EQ(sent[2].payload, sent[0].payload);
    deliver(131, R"({"status":1,"list":[]})");
    deliver(35, cameraRecordReply(camera));
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutSettings);
    EXPECT_TRUE(nodeShows(page()->getListView(), "Porch"));
    EXPECT_EQ(box(), nullptr);
    signIn(1);
    EXPECT_EQ(sent.size(), 4u) << "asked again once";
}

// The same in camera mode, where the page asks for the camera list too:
// every accepted sign-in of camera mode asks for that list itself (the
// account store's step, made here as the session manager makes it) and
// the page hears its answer, so the page asks again only for its own two.
TEST_F(CameraSettingViewInputGLTest, InCameraModeTheCameraListGoneWithTheConnectionIsAskedOnlyByTheSignIn) {
    AccountData::getInstance()->setCurMode(2);
    const strTag_Camera_Info camera = settingsCamera(false);
    qel::EventCustonListenerManager& bus = session.bus();
    bus.enterConnection(211);
    const size_t listsBefore = session.count(36);
    const size_t plansBefore = session.count(131);
    LoadMiddlePart(CameraSettingView::createLayout(WINSIZE, camera, true, 0), "CameraSettingView", "Camera Setting",
                   true);
    frames(2);
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(session.count(36), listsBefore + 1);
    ASSERT_EQ(session.count(131), plansBefore + 1);
    ASSERT_EQ(session.count(35), 1u);
    bus.leaveConnection(211);
    bus.enterConnection(212);
    session.drain();
    frames(2);
    ASSERT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    clickBoxButton("OK");

    session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
    (void)session.sendFrame(36, FRAME_CMD_REQ, "{}", kCryptoAES, netlink::kServerAddress);
    session.drain();
    frames(2);
    EXPECT_EQ(session.count(36), listsBefore + 2) << "the sign-in's own, and only that";
    EXPECT_EQ(session.count(131), plansBefore + 2) << "the page's plans asked again";
    EXPECT_EQ(session.count(35), 2u) << "and its record";
    deliver(36, R"({"status":1,"list":[{"id":2001,"name":"Porch again","type":1,"addr_id":4001}]})");
    EXPECT_EQ(AccountData::getInstance()->getCameraInfoByID(2001).name, "Porch again") << "heard by the page";
    deliver(131, R"({"status":1,"list":[]})");
    deliver(35, cameraRecordReply(camera));
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutSettings);
    EXPECT_EQ(box(), nullptr);
}

TEST_F(CameraSettingViewInputGLTest, DoneAsksTheDeviceModeThenSendsTheRecordToTheCamera) {
    ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
    sent.clear();
    clickDone();
    ASSERT_EQ(sent.size(), 1u);
    expectLast(4, 0xFE, kServer);
    EXPECT_EQ(sent.back().payload, "{\"addrId\":2001}\n");

    // A device in another mode: nothing is saved.
    deliver(4, R"({"status":1,"mode":3})");
    EXPECT_TRUE(boxShows("The device is offline currently."));
    EXPECT_EQ(sent.size(), 1u);
    clickBoxButton("OK");

    clickDone();
    deliver(4, R"({"status":1,"mode":2})");
    ASSERT_EQ(sent.size(), 3u);
    expectLast(34, 0xFD, kCameraAddr);
    const MYJson::Value record = lastPayload();
    EXPECT_EQ(record["cameraId"].asUInt(), 2001u);
    EXPECT_EQ(record["name"].asString(), "Porch");
    const MYJson::Value parameters = QelUtils::getJsonFromString(record["parameters"].asString());
    EXPECT_EQ(parameters["video_size"].asString(), "1280:720");
    EXPECT_EQ(parameters["motion_sensitivity"].asInt(), 4);
    EXPECT_FALSE(parameters.isMember("ntsc_pal") && parameters["ntsc_pal"].asInt() != 2);

    // The device mode is asked once per page.
    clickDone();
    expectLast(34, 0xFD, kCameraAddr);
    deliver(34, R"({"status":0,"code":37})");
    EXPECT_TRUE(boxShows("The camera is offline currently."));
    deliver(34, R"({"status":1})");
    EXPECT_EQ(middleType(), "Main");
}

// The link leaves the connection the device's mode question of "Done" went
// out on: it ends at once with the "Cannot connect" box and nothing half
// sent; a Done once connected again saves as ever. (A save whose own
// answer is lost is read back: CameraSettingViewLostAnswerInputGLTest.)
TEST_F(CameraSettingViewInputGLTest, ADoneWhoseDeviceModeQuestionWentWithTheConnectionEndsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
    qel::EventCustonListenerManager& bus = session.bus();
    uint64_t connection = 300;
    bus.enterConnection(++connection);
    sent.clear();
    clickDone();
    expectLast(4, 0xFE, kServer);
    EXPECT_TRUE(busy());
    bus.leaveConnection(connection);
    session.drain();
    frames(2);
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!")) << "said at once";
    EXPECT_FALSE(busy());
    EXPECT_EQ(sent.size(), 1u) << "no edit went";
    clickBoxButton("OK");

    bus.enterConnection(++connection);
    clickDone();
    deliver(4, R"({"status":1,"mode":2})");
    expectLast(34, 0xFD, kCameraAddr);
    deliver(34, R"({"status":1})");
    EXPECT_EQ(middleType(), "Main");
}

// The camera "Porch" renamed "Side door", its audio switched off, its
// video level raised and a key added on another device of the account
// while its settings page is open here: a sign-in's camera list, a camera
// list read or the server's "camera edit" notice brings the record to the
// account. The rows the person has not changed show it, and Done sends
// the person's own changes over it, never a value of the record the page
// opened with.
TEST_F(CameraSettingViewInputGLTest, ARecordChangedElsewhereShowsInTheRowsLeftAndDoneSendsNoStaleField) {
    strTag_Camera_Info opened = settingsCamera(false);
    MYJson::Value withAudio = QelUtils::getJsonFromString(opened.parameters);
    withAudio["has_audio"] = 1;
    opened.parameters = QelUtils::getFastString(withAudio);
    MYJson::Value elsewhere = withAudio;
    elsewhere["has_audio"] = 0;
    elsewhere["video_level"] = 2;
    elsewhere["room"] = "porch";
    const MYJson::Value renamed = listedCamera(opened, "Side door", QelUtils::getFastString(elsewhere));
    const std::vector<cameraroads::Road> roads = {cameraroads::kSignIn, cameraroads::kListRead,
                                                  cameraroads::kEditNotice};
    struct Case {
        const char* name;
        std::function<void(CameraSettingView*)> edit; // the person's, before the change
        const char* nameShown;                        // after the change, and sent
        bool flipShown;
        bool audioShown;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](CameraSettingView*) {}, "Side door", false, false},
        {"Flip Vertically switched on",
         [this](CameraSettingView* settings) { clickOn(switchRow(settings, "Flip Vertically")->getSwitch()); },
         "Side door", true, false},
        {"the name typed", [](CameraSettingView* settings) { nameRow(settings)->setString("Back door"); },
         "Back door", false, false},
        {"the audio switched off and on again",
         [this](CameraSettingView* settings) {
             clickOn(switchRow(settings, "Audio")->getSwitch());
             clickOn(switchRow(settings, "Audio")->getSwitch());
         },
         "Side door", false, false},
    };
    for (const cameraroads::Road& road : roads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            AccountData::getInstance()->setCameraList(oneCamera(listedCamera(opened, opened.name, opened.parameters)));
            ASSERT_NO_FATAL_FAILURE(openSettings(opened));
            CameraSettingView* settings = page();
            ASSERT_TRUE(switchRow(settings, "Audio")->getState());
            c.edit(settings);
            frames(2);

            road.change(renamed);
            frames(2);
            EXPECT_EQ(nameRow(settings)->getString(), c.nameShown);
            EXPECT_EQ(switchRow(settings, "Flip Vertically")->getState(), c.flipShown);
            EXPECT_EQ(switchRow(settings, "Audio")->getState(), c.audioShown);
            ItemSelectListStd* level = selectRow(settings, "Level");
            ASSERT_NE(level, nullptr) << "the automatic pane laid out again";
            EXPECT_EQ(level->getState(), 2);
            EXPECT_TRUE(nodeShows(settings->getListView(), "High"));
            if (&road == &roads[0] && &c == &cases[1]) {
                screenshot("camera-settings-renamed-elsewhere");
            }

            sent.clear();
            clickDone();
            deliver(4, R"({"status":1,"mode":2})");
            ASSERT_FALSE(sent.empty());
            expectLast(34, 0xFD, kCameraAddr);
            const MYJson::Value record = lastPayload();
            EXPECT_EQ(record["name"].asString(), c.nameShown);
            const MYJson::Value parameters = QelUtils::getJsonFromString(record["parameters"].asString());
            EXPECT_EQ(parameters["IsOvertrunCamera"].asBool(), c.flipShown);
            EXPECT_EQ(parameters["has_audio"].asInt(), c.audioShown ? 1 : 0);
            EXPECT_EQ(parameters["video_level"].asInt(), 2);
            EXPECT_EQ(parameters["room"].asString(), "porch") << "a key only the record holds now";
            EXPECT_EQ(parameters["motion_sensitivity"].asInt(), 4);
            HideLoading();
            frames(2);
        }
    }
}

// The person changed the motion alert and the sound sensitivity; the
// record changes the alert, the sensitivities, the video mode and the
// storage (saved locally, recorded continuously) elsewhere: the alert and
// the sound sensitivity stay the person's, the motion sensitivity follows
// with its number, the pane of the mode the record now gives is laid out
// from the record, and the plan and type cells show the record's storage.
TEST_F(CameraSettingViewInputGLTest, APickedAlertAndSliderStayThePersonsWhileTheRecordsModeBringsItsPane) {
    const strTag_Camera_Info opened = settingsCamera(true);
    AccountData::getInstance()->setCameraList(oneCamera(listedCamera(opened, opened.name, opened.parameters)));
    ASSERT_NO_FATAL_FAILURE(openSettings(opened));
    CameraSettingView* settings = page();
    ItemSelectListStd* alert = selectRow(settings, "Motion Alert");
    ASSERT_NE(alert, nullptr);
    scrollTo(alert);
    clickOn(alert);
    frames(2);
    ASSERT_NO_FATAL_FAILURE(pick("Sound"));
    ASSERT_EQ(alert->getState(), 2);
    auto* sound = dynamic_cast<ui::Slider*>(findNamed(settings->getListView(), "Sound"));
    ASSERT_NE(sound, nullptr);
    sound->setPercent(7); // as a drag leaves it
    settings->actionCallback(sound);

    MYJson::Value elsewhere = QelUtils::getJsonFromString(opened.parameters);
    elsewhere["alarm_mode"] = 4;
    elsewhere["motion_sensitivity"] = 9;
    elsewhere["sound_sensitivity"] = 1;
    elsewhere["video_bandwidth"] = 1;
    elsewhere["video_quality"] = 2;
    elsewhere["video_save_local"] = 1;
    elsewhere["recording_type"] = 1;
    AccountData::getInstance()->updateCameraData(
        listedCamera(opened, opened.name, QelUtils::getFastString(elsewhere)));
    frames(2);
    EXPECT_EQ(alert->getState(), 2) << "the person's pick";
    EXPECT_EQ(sound->getPercent(), 7) << "the person's drag";
    auto* motion = dynamic_cast<ui::Slider*>(findNamed(settings->getListView(), "Motion"));
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->getPercent(), 9);
    EXPECT_TRUE(nodeShows(settings->getListView(), "9"));
    EXPECT_EQ(selectRow(settings, "Video and bandwidth")->getState(), 1);
    EXPECT_EQ(selectRow(settings, "Level"), nullptr);
    EXPECT_TRUE(nodeShows(settings->getListView(), "640:360")) << "the record's size in the manual pane";
    auto* plan = findInTree<UIEditCellButton>(settings->getListView(),
                                              [](UIEditCellButton* cell) { return cell->getTextName() == "Plan"; });
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->getPopItemData().key, "-10001") << "local saving";
    EXPECT_EQ(settings->getStorageSpace().id, -10001);
    auto* type = findInTree<UIEditCellButton>(settings->getListView(),
                                              [](UIEditCellButton* cell) { return cell->getTextName() == "Type"; });
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getPopItemData().key, "1") << "continuous, as the record has it";

    sent.clear();
    clickDone();
    deliver(4, R"({"status":1,"mode":2})");
    expectLast(34, 0xFD, kCameraAddr);
    const MYJson::Value parameters = QelUtils::getJsonFromString(lastPayload()["parameters"].asString());
    EXPECT_EQ(parameters["alarm_mode"].asInt(), 2);
    EXPECT_EQ(parameters["sound_sensitivity"].asInt(), 7);
    EXPECT_EQ(parameters["motion_sensitivity"].asInt(), 9);
    EXPECT_EQ(parameters["video_bandwidth"].asInt(), 1);
    EXPECT_EQ(parameters["video_quality"].asInt(), 2);
    EXPECT_EQ(parameters["video_size"].asString(), "640:360");
    EXPECT_EQ(parameters["video_save_local"].asInt(), 1);
    EXPECT_EQ(parameters["recording_type"].asInt(), 1);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const RecordingSession::Frame& f) { return f.cmd == 133; }), 0)
        << "no plan bound or detached: the record holds the choice";
    HideLoading();
    frames(2);
}

// With the link down at Done the box says it cannot connect and nothing
// goes; the sign-in that follows brings the camera renamed elsewhere: the
// name row shows it and the next Done sends it, with the person's flip.
TEST_F(CameraSettingViewInputGLTest, ADoneWithTheLinkDownSendsNothingAndTheNextAfterTheSignInSendsTheRecordAsListed) {
    const strTag_Camera_Info opened = settingsCamera(false);
    AccountData::getInstance()->setCameraList(oneCamera(listedCamera(opened, opened.name, opened.parameters)));
    ASSERT_NO_FATAL_FAILURE(openSettings(opened));
    CameraSettingView* settings = page();
    clickOn(switchRow(settings, "Flip Vertically")->getSwitch());
    session.setLinked(false);
    sent.clear();
    clickDone();
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    EXPECT_TRUE(sent.empty());
    clickBoxButton("OK");

    session.setLinked(true);
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["mode"] = 1;
    reply["modeInfo"]["cameraList"].append(listedCamera(opened, "Side door", opened.parameters));
    AccountData::getInstance()->saveLoginInfo(QelUtils::getFastString(reply));
    frames(2);
    EXPECT_EQ(nameRow(settings)->getString(), "Side door");
    sent.clear();
    clickDone();
    deliver(4, R"({"status":1,"mode":2})");
    expectLast(34, 0xFD, kCameraAddr);
    EXPECT_EQ(lastPayload()["name"].asString(), "Side door");
    EXPECT_TRUE(QelUtils::getJsonFromString(lastPayload()["parameters"].asString())["IsOvertrunCamera"].asBool());
    deliver(34, R"({"status":1})");
    EXPECT_EQ(middleType(), "Main");
}

TEST_F(CameraSettingViewInputGLTest, APalNtscChangeAsksForTheRebootAfterTheSave) {
    // However the reboot box ends, the camera gets its reboot (88, command
    // 3), once the link is signed in again if it fell with the box; only
    // the way home is the page's, and goes with it.
    enum class Lost { Nothing, TheLink, TheSignIn };
    struct Ending {
        const char* name;
        std::function<void()> end;
        std::string middleAfter; // the middle page's part type once the box is gone
        Lost lost = Lost::Nothing; // what the box's end took with it
    };
    const Ending endings[] = {
        {"its OK", [this] { clickBoxButton("OK"); }, "Main"},
        {"its page replaced, then its OK",
         [this] {
             LoadMiddlePart(ui::Layout::create(), "Elsewhere", "Elsewhere", true);
             frames(2);
             ASSERT_TRUE(boxShows("The camera will reboot to make this change effective!")) << "it only tells: it stays";
             clickBoxButton("OK");
         },
         "Elsewhere"},
        {"its scene replaced",
         [this] {
             director->replaceScene(Scene::create());
             frames(3);
         },
         ""},
        {"taken by a code 3 that drops the link",
         [this] {
             session.setLinked(false);
             shell::actOnNetError("Main", 3);
             frames(3);
         },
         "", Lost::TheLink},
        {"taken by the re-login page before the sign-in",
         [this] {
             session.setLoginSuccess(false);
             GotoReloginScene();
             frames(3);
         },
         "", Lost::TheSignIn},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
        auto* standard = findInTree<UIEditCellButton>(page()->getListView(),
                                                    [](UIEditCellButton* c) { return c->getTextName() == "PAL/NTSC"; });
        ASSERT_NE(standard, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickRow("PAL/NTSC"));
        ASSERT_NO_FATAL_FAILURE(pick("PAL"));
        ASSERT_EQ(standard->getPopItemData().key, "1");

        sent.clear();
        clickDone();
        deliver(4, R"({"status":1,"mode":2})");
        ASSERT_EQ(sent.size(), 2u);
        const MYJson::Value parameters = QelUtils::getJsonFromString(lastPayload()["parameters"].asString());
        EXPECT_EQ(parameters["ntsc_pal"].asInt(), 1);
        deliver(34, R"({"status":1})");
        EXPECT_TRUE(boxShows("The camera will reboot to make this change effective!"));
        if (ending.middleAfter == "Main") {
            screenshot("camera-settings-reboot-after-pal");
        }
        const size_t before = sent.size();
        const size_t reboots = session.count(88);
        ASSERT_NO_FATAL_FAILURE(ending.end());
        frames(2);
        if (ending.lost != Lost::Nothing) {
            EXPECT_EQ(session.count(88), reboots) << "nothing goes before the sign-in";
            ASSERT_EQ(session.owed().size(), 1u);
            EXPECT_EQ(session.owed().front().cmd, 88);
            if (ending.lost == Lost::TheLink) {
                session.setLinked(true);
            }
            session.setLoginSuccess(true); // signed in again
            EXPECT_TRUE(session.owed().empty());
        }
        EXPECT_EQ(sent.size(), before) << "nothing else of the page's";
        const std::vector<RecordingSession::Frame> rebooted = session.frames(88);
        ASSERT_EQ(rebooted.size(), reboots + 1) << "the reboot, once";
        EXPECT_EQ(rebooted.back().crypto, 0xFD);
        EXPECT_EQ(rebooted.back().destination, kCameraAddr);
        EXPECT_EQ(rebooted.back().payload, "{\"command\":3}\n");
        if (!ending.middleAfter.empty()) {
            EXPECT_EQ(middleType(), ending.middleAfter);
        } else {
            GotoBaseSence();
            frames(2);
        }
    }
}

TEST_F(CameraSettingViewInputGLTest, SdCardChainFormatsAndShowsTheNewDetails) {
    ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
    sent.clear();
    ASSERT_NO_FATAL_FAILURE(clickRow("SDCard"));
    expectLast(88, 0xFD, kCameraAddr);
    EXPECT_EQ(sent.back().payload, "{\"command\":4}\n");
    EXPECT_TRUE(busy());

    deliver(88, R"({"status":1,"command":4})", kCameraAddr);
    EXPECT_EQ(sent.back().payload, "{\"command\":6}\n");
    EXPECT_TRUE(busy()) << "the overlay waits for the card's details";

    const std::string report = "SD total and used report:  7.4G of the card in use, 12%  ";
    deliver(88, R"({"status":1,"command":6,"message":")" + report + "\"}", kCameraAddr);
    EXPECT_FALSE(busy());
    EXPECT_TRUE(boxShows("SD card size:" + report.substr(25, 5) + ", used:" + report.substr(51, 4) + "."));
    screenshot("camera-settings-sd-card");
    clickBoxButton("Format");
    EXPECT_TRUE(boxShows("Are you sure to format your SD card?"));
    clickBoxButton("OK");
    EXPECT_EQ(sent.back().payload, "{\"command\":7}\n");

    deliver(88, R"({"status":1,"command":7})", kCameraAddr);
    EXPECT_TRUE(boxShows("The SD card format is finished!"));
    const size_t before = sent.size();
    clickBoxButton("OK");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().payload, "{\"command\":6}\n");

    // A report too short for its fixed places is shown as it came.
    deliver(88, R"({"status":1,"command":6,"message":"card ok"})", kCameraAddr);
    EXPECT_TRUE(boxShows("card ok"));
    clickBoxButton("Format");
    clickBoxButton("Cancel");
    deliver(88, R"({"status":0,"command":4})", kCameraAddr);
    EXPECT_TRUE(boxShows("The Camera doesn't support SD card!"));
}

TEST_F(CameraSettingViewInputGLTest, FirmwareCheckOffersOnlyANewerVersionAndFollowsTheUpgrade) {
    ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
    // The answer to a request this page did not make (camera mode's
    // sign-in asks on the same command) is not the page's.
    deliver(8, R"({"status":0,"message":"Error"})");
    EXPECT_EQ(box(), nullptr);
    sent.clear();
    ASSERT_NO_FATAL_FAILURE(clickRow("Update Firmware"));
    expectLast(8, 0xFE, kServer);
    EXPECT_EQ(sent.back().payload, "{\"type\":\"ABC\"}\n");

    const std::string older =
        R"({"status":1,"type":"f","versions":[{"type":"ABC","url":"http://fw/a","md5":"m5","version_number":"002.002.029"}]})";
    deliver(8, older);
    EXPECT_TRUE(boxShows("Latest Firmware: 002.002.029"));
    EXPECT_EQ(findInTree<ui::Button>(box(), [](ui::Button* b) { return b->getTitleText() == "Update Now"; }), nullptr)
        << "never a downgrade";
    clickBoxButton("OK");
    EXPECT_EQ(sent.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(clickRow("Update Firmware"));
    const std::string newer =
        R"({"status":1,"type":"f","versions":[{"type":"ABC","url":"http://fw/a","md5":"m5","version_number":"002.002.031"}]})";
    deliver(8, newer);
    clickBoxButton("Update Now");
    expectLast(88, 0xFD, kCameraAddr);
    const MYJson::Value upgrade = lastPayload();
    EXPECT_EQ(upgrade["command"].asInt(), 2);
    EXPECT_EQ(upgrade["url"].asString(), "http://fw/a");
    EXPECT_EQ(upgrade["downMd5"].asString(), "m5");
    EXPECT_EQ(upgrade["version_number"].asString(), "002.002.031");
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutUpgrade);
    screenshot("camera-settings-upgrade-progress");

    deliver(88, R"({"status":1,"command":2})", kCameraAddr);
    EXPECT_TRUE(boxShows("Update Firmware Success"));
    EXPECT_EQ(middleType(), "Main");
}

// On the upgrade progress page the list's rows are gone: a rename brought
// meanwhile changes nothing there (and reads no row), the page stays.
TEST_F(CameraSettingViewInputGLTest, ARenameWhileTheUpgradeProgressPageIsShownLeavesThePageAsItIs) {
    const strTag_Camera_Info camera = settingsCamera(true);
    AccountData::getInstance()->setCameraList(oneCamera(listedCamera(camera, camera.name, camera.parameters)));
    ASSERT_NO_FATAL_FAILURE(openSettings(camera));
    ASSERT_NO_FATAL_FAILURE(clickRow("Update Firmware"));
    deliver(8, R"({"status":1,"type":"f","versions":[{"type":"ABC","url":"http://fw/a","md5":"m5","version_number":"002.002.031"}]})");
    clickBoxButton("Update Now");
    ASSERT_EQ(page()->getPageShown(), CameraSettingView::kLayoutUpgrade);

    MYJson::Value elsewhere = QelUtils::getJsonFromString(camera.parameters);
    elsewhere["firmware"] = "002.002.031";
    AccountData::getInstance()->updateCameraData(listedCamera(camera, "Side door", QelUtils::getFastString(elsewhere)));
    frames(3);
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutUpgrade);
    EXPECT_FALSE(nodeShows(page()->getListView(), "Side door"));
    deliver(88, R"({"status":1,"command":2})", kCameraAddr);
    EXPECT_EQ(middleType(), "Main");
}

// A rename brought while the Wi-Fi page holds the list's rows: back on the
// list, the name row the person left shows it and the flip switched before
// stays the person's.
TEST_F(CameraSettingViewInputGLTest, ARenameWhileTheWifiPageIsShownIsOnTheListItGoesBackTo) {
    const strTag_Camera_Info camera = settingsCamera(true);
    AccountData::getInstance()->setCameraList(oneCamera(listedCamera(camera, camera.name, camera.parameters)));
    ASSERT_NO_FATAL_FAILURE(openSettings(camera));
    CameraSettingView* settings = page();
    clickOn(switchRow(settings, "Flip Vertically")->getSwitch());
    ASSERT_NO_FATAL_FAILURE(clickRow("Update Wifi"));
    ASSERT_EQ(settings->getPageShown(), CameraSettingView::kLayoutWifi);

    AccountData::getInstance()->updateCameraData(listedCamera(camera, "Side door", camera.parameters));
    frames(3);
    EXPECT_EQ(settings->getPageShown(), CameraSettingView::kLayoutWifi);
    auto* bar = findInTree<TopBar>(settings, [](TopBar*) { return true; });
    ASSERT_NE(bar, nullptr);
    clickOn(bar->getLeftButton());
    frames(2);
    ASSERT_EQ(settings->getPageShown(), CameraSettingView::kLayoutSettings);
    EXPECT_EQ(nameRow(settings)->getString(), "Side door");
    EXPECT_TRUE(switchRow(settings, "Flip Vertically")->getState());
}

TEST_F(CameraSettingViewInputGLTest, DeleteRemovesTheCameraOrItsHub) {
    struct Case {
        int hubId;
        int cmd;
        const char* payload;
    };
    const Case cases[] = {{0, 33, "{\"cameraId\":2001}\n"}, {5, 113, "{\"hubId\":5}\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        // The Z-Wave model, whose answer to 150 takes the overlay away.
        shell::registry().startZWaveModel = [] {};
        MYJson::Value hubs(MYJson::arrayValue);
        if (c.hubId != 0) {
            MYJson::Value hub(MYJson::objectValue);
            hub["id"] = c.hubId;
            hub["name"] = "Hall hub";
            hubs.append(hub);
        }
        AccountData::getInstance()->setHubList(hubs);
        strTag_Camera_Info camera = settingsCamera(true);
        camera.hubId = c.hubId;
        ASSERT_NO_FATAL_FAILURE(openSettings(camera));
        sent.clear();
        ASSERT_NO_FATAL_FAILURE(clickDelete());
        EXPECT_TRUE(boxShows("Are you sure to delete this camera?"));
        EXPECT_TRUE(sent.empty());
        clickBoxButton("OK");
        ASSERT_EQ(sent.size(), 1u);
        expectLast(c.cmd, 0xFE, kServer);
        EXPECT_EQ(sent.back().payload, c.payload);
        deliver(static_cast<uint8_t>(c.cmd), R"({"status":1})");
        expectLast(150, 0xFE, kServer);
        EXPECT_EQ(middleType(), "Main");
        EXPECT_TRUE(busy()) << "until the Z-Wave model's answer to 150";
        HideLoading();
        frames(1);
    }
}

TEST_F(CameraSettingViewInputGLTest, RemovalWithoutAZWaveModelLeavesTheHomePageFree) {
    ASSERT_FALSE(shell::registry().startZWaveModel);
    ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
    sent.clear();
    page()->getListView()->jumpToBottom();
    frames(1);
    auto* remove = findInTree<ui::Button>(page()->getListView(),
                                        [](ui::Button* b) { return b->getTitleText() == "Delete this camera"; });
    ASSERT_NE(remove, nullptr);
    clickOn(remove);
    frames(2);
    clickBoxButton("OK");
    ASSERT_EQ(sent.size(), 1u);
    deliver(33, R"({"status":1})");
    expectLast(150, 0xFE, kServer);
    EXPECT_EQ(middleType(), "Main");
    EXPECT_FALSE(busy()) << "nothing would take the overlay away";
}

TEST_F(CameraSettingViewInputGLTest, CameraModeEntryLeavesCameraModeAndSignsOut) {
    AccountData::getInstance()->setCurMode(2);
    const strTag_Camera_Info camera = settingsCamera(false);
    ASSERT_NO_FATAL_FAILURE(openSettings(camera, true));
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].cmd, 36);
    EXPECT_EQ(sent[0].payload, "{}");
    EXPECT_EQ(sent[1].cmd, 131);
    EXPECT_EQ(sent[2].cmd, 35);
    EXPECT_TRUE(nodeShows(page()->getListView(), "Switch to normal App mode"));
    EXPECT_TRUE(nodeShows(page()->getListView(), "Logout"));
    EXPECT_FALSE(nodeShows(page()->getListView(), "Delete this camera"));
    screenshot("camera-settings-camera-mode");

    // A save in camera mode goes to the server, then to the other ends.
    sent.clear();
    clickDone();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, 34);
    EXPECT_EQ(sent[0].crypto, 0xFE);
    EXPECT_EQ(sent[0].destination, kServer);
    EXPECT_EQ(sent[1].cmd, 39);
    EXPECT_EQ(sent[1].destination, 0xFFFFFFFEu);
    deliver(34, R"({"status":0,"message":"Refused here"})");
    EXPECT_TRUE(boxShows("Refused here"));
    clickBoxButton("OK");

    sent.clear();
    ASSERT_NO_FATAL_FAILURE(clickRow("Switch to normal App mode"));
    EXPECT_TRUE(boxShows("Are you sure to exit camera mode?"));
    clickBoxButton("Cancel");
    EXPECT_TRUE(sent.empty());
    ASSERT_NO_FATAL_FAILURE(clickRow("Switch to normal App mode"));
    clickBoxButton("OK");
    EXPECT_EQ(streamRestarts, 1) << "the streams stop before the mode frame";
    expectLast(19, 0xFE, kServer);
    EXPECT_EQ(sent.back().payload, "{\"mode\":1}\n");
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 1);

    // An unknown mode in the reply keeps the mode in force.
    deliver(19, R"({"status":1,"mode":0})");
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 1);
    EXPECT_TRUE(boxShows("Oops! Something went wrong. Try again!"));
    clickBoxButton("OK");

    page()->getListView()->jumpToBottom();
    frames(1);
    auto* logout = findInTree<UITemplateLayout>(page()->getListView(),
                                              [](UITemplateLayout* row) { return nodeShows(row, "Logout"); });
    ASSERT_NE(logout, nullptr);
    clickOn(logout);
    frames(3);
    EXPECT_EQ(streamRestarts, 2);
    expectLast(29, 0xFD, kServer);
    EXPECT_EQ(sent.back().payload, "{}");
    EXPECT_EQ(loginModes, std::vector<int>{1});
    EXPECT_EQ(loginScenes, 1);
}

TEST_F(CameraSettingViewInputGLTest, LeavingCameraModeSaysWhenTheLinkIsDownOrTheServerRefuses) {
    AccountData::getInstance()->setCurMode(2);
    ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(false), true));

    // Link down: the user is told, the streams run on and camera mode stays.
    session.setLinked(false);
    sent.clear();
    ASSERT_NO_FATAL_FAILURE(clickRow("Switch to normal App mode"));
    clickBoxButton("OK");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    EXPECT_FALSE(busy());
    EXPECT_EQ(streamRestarts, 0);
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 2);
    screenshot("camera-settings-leave-camera-mode-link-down");
    clickBoxButton("OK");

    // Link back: the request goes out under the busy overlay; a refusal
    // takes the overlay down and says so, and the page stays for a retry.
    session.setLinked(true);
    ASSERT_NO_FATAL_FAILURE(clickRow("Switch to normal App mode"));
    clickBoxButton("OK");
    expectLast(19, 0xFE, kServer);
    EXPECT_TRUE(busy());
    EXPECT_EQ(streamRestarts, 1);
    deliver(19, R"({"status":0,"message":"Refused here"})");
    EXPECT_FALSE(busy());
    EXPECT_TRUE(boxShows("Oops! Something went wrong. Try again!"));
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", 0), 0);
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 2);
    clickBoxButton("OK");
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutSettings);

    // Still camera mode: a save goes to the server, not to the device.
    sent.clear();
    clickDone();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].cmd, 34);
    EXPECT_EQ(sent[0].destination, kServer);
}

TEST_F(CameraSettingViewInputGLTest, AFailedDriveCheckOpensTheAuthorisationPageInTheBrowser) {
    const TempHome home;
    const std::string bin = home.path() + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    const std::string record = home.path() + "/opened.txt";
    {
        std::ofstream stub(bin + "/xdg-open");
        stub << "#!/bin/sh\nprintf '%s' \"$1\" > " << record << ".part && mv " << record << ".part " << record
             << "\n";
    }
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0700), 0);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    const std::string web = WEBSERVERIP;
    WEBSERVERIP = "https://web.example";
    AccountData::getInstance()->setAccountId(42);

    ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
    deliver(136, R"({"status":1})");
    deliver(136, R"({"status":0})");
    std::string opened;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (opened.empty() && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(record);
        std::getline(in, opened);
        if (opened.empty()) {
            std::this_thread::yield();
        }
    }
    setenv("PATH", path.c_str(), 1);
    WEBSERVERIP = web;
    EXPECT_EQ(opened, "https://web.example/token/google?state=42");
}

TEST_F(CameraSettingViewInputGLTest, FirmwarePageHearsOnlyItsCameraAndOpensTheSettingsWhenItIsOffline) {
    LoadMiddlePart(UpdateFirmware::createLayout(WINSIZE, settingsCamera(true)), "VideoPlayView", "Video", true);
    frames(3);
    screenshot("update-firmware-page");
    deliver(88, R"({"status":0,"command":2})", 2002);
    EXPECT_EQ(box(), nullptr) << "another camera's answer changes nothing";
    EXPECT_NE(dynamic_cast<UpdateFirmware*>(control()->getMiddlePart()->getPage()), nullptr);
    deliver(88, R"({"status":1,"command":3})", kCameraAddr);
    EXPECT_EQ(box(), nullptr);

    deliver(88, R"({"status":0,"command":2})", kCameraAddr);
    EXPECT_TRUE(boxShows("The device is offline currently."));
    clickBoxButton("OK");
    frames(2);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(middleType(), "CameraSettingView");
    EXPECT_EQ(page()->getCameraInfo().id, 2001u);

    // Back from a page opened by the firmware page leads home.
    deliver(131, R"({"status":1,"list":[]})");
    deliver(35, cameraRecordReply(settingsCamera(true)));
    auto* bar = findInTree<TopBar>(page(), [](TopBar*) { return true; });
    ASSERT_NE(bar, nullptr);
    clickOn(bar->getLeftButton());
    frames(2);
    EXPECT_EQ(middleType(), "Main");
}

TEST_F(CameraSettingViewInputGLTest, WifiPageChecksItsRowsSendsTheNetworkAndGoesBackToTheList) {
    ASSERT_NO_FATAL_FAILURE(openSettings(settingsCamera(true)));
    ASSERT_NO_FATAL_FAILURE(clickRow("Update Wifi"));
    ASSERT_EQ(page()->getPageShown(), CameraSettingView::kLayoutWifi);
    auto* bar = findInTree<TopBar>(page(), [](TopBar*) { return true; });
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->getRightButton()->isVisible()) << "no save on the Wi-Fi page";
    auto row = [this](const std::string& title) {
        return findInTree<ItemPopEditBox>(page()->getListView(), [&](ItemPopEditBox* box) {
            return box->getTitleText() != nullptr && box->getTitleText()->getString() == title;
        });
    };
    ItemPopEditBox* name = row("Wifi AP");
    ItemPopEditBox* password = row("Wifi password");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(name->getString(), "") << "this desktop reports no Wi-Fi name";
    screenshot("camera-settings-wifi");

    auto* bottom = findInTree<BottomButton>(page()->getListView(), [](BottomButton*) { return true; });
    ASSERT_NE(bottom, nullptr);
    ui::Button* next = bottom->getRightButton();
    ASSERT_NE(next, nullptr);
    sent.clear();
    clickOn(next);
    frames(2);
    EXPECT_TRUE(boxShows("Please input wifi ssid!"));
    clickBoxButton("OK");
    name->setString("HomeNet");
    clickOn(next);
    frames(2);
    EXPECT_TRUE(boxShows("Please input Password!"));
    clickBoxButton("OK");
    EXPECT_TRUE(sent.empty()) << "an empty name or password is never sent";

    password->setString("s3cret pass");
    clickOn(next);
    frames(2);
    ASSERT_EQ(sent.size(), 1u);
    expectLast(88, 0xFD, kCameraAddr);
    EXPECT_EQ(sent.back().payload, "{\"command\":1,\"wifipassword\":\"s3cret pass\",\"wifissid\":\"HomeNet\"}\n");
    EXPECT_TRUE(busy());

    // A refusal leaves the page; back rebuilds the list with its save button.
    deliver(88, R"({"status":0,"command":1})", kCameraAddr);
    EXPECT_TRUE(boxShows("The device is offline currently."));
    clickBoxButton("OK");
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutWifi);
    clickOn(bar->getLeftButton());
    frames(2);
    EXPECT_EQ(page()->getPageShown(), CameraSettingView::kLayoutSettings);
    EXPECT_TRUE(bar->getRightButton()->isVisible());

    ASSERT_NO_FATAL_FAILURE(clickRow("Update Wifi"));
    deliver(88, R"({"status":1,"command":1})", kCameraAddr);
    EXPECT_EQ(middleType(), "Main");
}

// A delete whose answer was lost is read back from the account's list, the
// camera list for a camera and the hub list for its hub: a device no longer
// listed leaves the page as the delete's acceptance would; only otherwise is
// the delete told failed, the page staying. The delete goes once. (A suite
// of its own: its waits on the stepped clock take a while.)
class CameraSettingViewLostAnswerInputGLTest : public CameraSettingViewInputGLTest {
protected:
    void TearDown() override {
        session.replyWith(nullptr); // the server below goes with the test
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        CameraSettingViewInputGLTest::TearDown();
    }
    // Flips the switch of the list row titled title, scrolled into view.
    void flipSwitch(const std::string& title) {
        auto* row = findInTree<ItemSwitchButtonStd>(page()->getListView(),
                                                    [&](ItemSwitchButtonStd* r) { return nodeShows(r, title); });
        ASSERT_NE(row, nullptr) << title;
        const bool before = row->getState();
        scrollTo(row);
        clickOn(row->getSwitch());
        frames(2);
        ASSERT_NE(row->getState(), before) << title;
    }
    // The page's sign that it waits to read whether its save was made.
    bool checkingSignShown() const {
        Node* sign = page() != nullptr ? page()->getChildByName("checking") : nullptr;
        return sign != nullptr && sign->isVisible();
    }
    // The server's camera record, a save kept into it as the server keeps it.
    static void keep(strTag_Camera_Info& record, const std::string& save) {
        const MYJson::Value edit = QelUtils::getJsonFromString(save);
        record.name = edit["name"].asString();
        record.parameters = edit["parameters"].asString();
    }
    const lostanswer::Page stepped() {
        return lostanswer::onTheRunningScene(session, [this](double seconds) { idle(seconds); }, [this] { frame(); });
    }
    size_t logged(const LogCapture& log, const std::string& line) const {
        const std::vector<std::string> lines = log.lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    // The server's side of the saves: the camera's record it holds, which
    // saves (counted from 1) it makes and answers, which reads of the
    // record (35, counted from 1) it answers; the device is in camera mode.
    struct Server {
        strTag_Camera_Info held;
        std::vector<std::string> saves; // the payloads of the saves (34) sent
        int reads = 0;
        std::function<bool(size_t)> makes = [](size_t) { return true; };
        std::function<bool(size_t)> answersSave = [](size_t) { return false; };
        std::function<bool(int)> answersRead = [](int) { return true; };
    };
    // The page opened on the camera, then the server answering as above.
    void openAndServe(const strTag_Camera_Info& camera, Server& server, bool fromCameraMode = false) {
        ASSERT_NO_FATAL_FAILURE(openSettings(camera, fromCameraMode));
        server.held = camera;
        asked.clear();
        session.replyWith([this, &server](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            asked.push_back(frame.cmd);
            switch (frame.cmd) {
            case FRAME_CMD_DEVICE_MODE:
                return std::string(R"({"status":1,"mode":2})");
            case FRAME_CMD_CAMERA_EDIT:
                server.saves.push_back(frame.payload);
                if (server.makes(server.saves.size())) {
                    keep(server.held, frame.payload);
                }
                if (!server.answersSave(server.saves.size())) {
                    return std::nullopt; // its answer goes with the connection, or never comes
                }
                return std::string(R"({"status":1})");
            case FRAME_CMD_CAMERA_GET:
                if (!server.answersRead(++server.reads)) {
                    return std::nullopt;
                }
                return cameraRecordReply(server.held);
            default:
                return std::nullopt;
            }
        });
    }

    MYJson::Value cameras; // the server's lists
    MYJson::Value hubs;
    std::vector<uint8_t> asked; // the commands sent after the page opened, in order
};

// A save whose answer is lost (with the connection, or never sent) may
// have been made: the page reads the camera's record back, only it, under
// its checking sign, and compares it with the save. Held, the page leaves
// as an answered save does; not held, it says so and keeps the rows as
// chosen. The save goes once, and the log says it was sent once.
TEST_F(CameraSettingViewLostAnswerInputGLTest, ASaveWhoseAnswerWasLostIsComparedWithTheRecordReadBack) {
    for (const lostanswer::Case& c : lostanswer::kCases) {
        SCOPED_TRACE(c.name);
        Server server;
        server.makes = [&c](size_t) { return c.carriedOut; };
        ASSERT_NO_FATAL_FAILURE(openAndServe(settingsCamera(true), server));
        LogCapture log;
        lostanswer::enterNewConnection(session);
        ASSERT_NO_FATAL_FAILURE(flipSwitch("Audio"));
        clickDone();
        session.drain();
        frames(2);
        ASSERT_EQ(asked, (std::vector<uint8_t>{FRAME_CMD_DEVICE_MODE, FRAME_CMD_CAMERA_EDIT}));
        ASSERT_TRUE(busy());

        lostanswer::loseTheAnswer(c, session, stepped());

        ASSERT_GE(asked.size(), 3u);
        EXPECT_EQ(asked[2], FRAME_CMD_CAMERA_GET) << "the record read back (the plans not)";
        EXPECT_EQ(std::count(asked.begin(), asked.end(), FRAME_CMD_CAMERA_EDIT), 1) << "nothing sent again";
        EXPECT_EQ(std::count(asked.begin(), asked.end(), FRAME_CMD_STORAGE_SPACES), 0);
        EXPECT_EQ(logged(log, "CameraSettingView: saved camera 2001"), 1u);
        if (c.carriedOut) {
            EXPECT_EQ(middleType(), "Main") << "as the save's acceptance";
            EXPECT_EQ(box(), nullptr);
        } else {
            ASSERT_NE(page(), nullptr) << "the page stays";
            EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextOopsTryAgain))) << "the server has just answered";
            auto* audio = findInTree<ItemSwitchButtonStd>(page()->getListView(),
                                                          [](ItemSwitchButtonStd* r) { return nodeShows(r, "Audio"); });
            ASSERT_NE(audio, nullptr);
            EXPECT_TRUE(audio->getState()) << "switched on: the rows as chosen, for another Done";
            clickBoxButton("OK");
        }
        session.replyWith(nullptr);
    }
}

// A save whose answer was lost and that the server never got, while the
// camera was renamed elsewhere: the record read back shows the new name in
// the name row the person left, the switch the person changed stays as
// chosen, and the next Done sends both.
TEST_F(CameraSettingViewLostAnswerInputGLTest, TheRecordReadBackAfterALostSaveShowsInTheRowsLeftAndTheNextDoneSendsIt) {
    const lostanswer::Case& lost = lostanswer::kCases[1]; // never got, the connection left
    ASSERT_FALSE(lost.carriedOut);
    Server server;
    server.makes = [](size_t save) { return save > 1; };
    server.answersSave = [](size_t save) { return save > 1; };
    ASSERT_NO_FATAL_FAILURE(openAndServe(settingsCamera(true), server));
    lostanswer::enterNewConnection(session);
    ASSERT_NO_FATAL_FAILURE(flipSwitch("Audio"));
    clickDone();
    session.drain();
    frames(2);
    ASSERT_EQ(server.saves.size(), 1u);
    server.held.name = "Side door"; // renamed on another device meanwhile

    lostanswer::loseTheAnswer(lost, session, stepped());
    ASSERT_NE(page(), nullptr) << "the page stays";
    EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextOopsTryAgain)));
    clickBoxButton("OK");
    auto* name = findInTree<ItemPopEditBox>(page()->getListView(), [](ItemPopEditBox* row) {
        return row->getTitleText() != nullptr && row->getTitleText()->getString() == "Camera Name";
    });
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "Side door") << "the record read back";
    auto* audio = findInTree<ItemSwitchButtonStd>(page()->getListView(),
                                                  [](ItemSwitchButtonStd* r) { return nodeShows(r, "Audio"); });
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->getState()) << "the person's switch";

    clickDone();
    session.drain();
    frames(2);
    ASSERT_EQ(server.saves.size(), 2u);
    const MYJson::Value save = QelUtils::getJsonFromString(server.saves.back());
    EXPECT_EQ(save["name"].asString(), "Side door");
    EXPECT_EQ(QelUtils::getJsonFromString(save["parameters"].asString())["has_audio"].asInt(), 1);
    EXPECT_EQ(middleType(), "Main");
    session.replyWith(nullptr);
}

// A Done pressed after a lost save whose read-back told nothing (its answer
// lost too): the record is read back first, under the checking sign, and
// the save pressed goes once when the server does not hold it. Pressed with
// nothing changed over a save the server holds, nothing goes and the page
// leaves as an answered save does.
TEST_F(CameraSettingViewLostAnswerInputGLTest, ADonePressedAfterALostSaveGoesOnceWhenTheRecordReadLacksIt) {
    struct Press {
        const char* name;
        bool firstMade;    // the server made the lost save
        bool flip;         // Flip Vertically switched on before the second Done
        bool sentAgain;    // the second Done's save goes
    } presses[] = {
        {"the first made, another change pressed", true, true, true},
        {"the first not made, another change pressed", false, true, true},
        {"the first made, the same pressed again", true, false, false},
        {"the first not made, the same pressed again", false, false, true},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        Server server;
        server.makes = [&p](size_t save) { return save > 1 || p.firstMade; };
        server.answersSave = [](size_t save) { return save > 1; }; // the first lost, the link holding
        server.answersRead = [](int read) { return read > 1; };   // the first read-back's answer lost too
        ASSERT_NO_FATAL_FAILURE(openAndServe(settingsCamera(true), server));
        std::vector<std::string>& saves = server.saves;
        const int& reads = server.reads;
        LogCapture log;
        lostanswer::enterNewConnection(session);
        const lostanswer::Page stepping = stepped();
        ASSERT_NO_FATAL_FAILURE(flipSwitch("Audio"));
        clickDone();
        session.drain();
        frames(2);
        ASSERT_EQ(saves.size(), 1u);

        stepping.wait(lostanswer::kOverlaySeconds + 0.5);
        EXPECT_FALSE(busy()) << "the save's overlay gone at its time-out";
        EXPECT_EQ(box(), nullptr);
        stepping.wait(lostanswer::kPastTheAsk - lostanswer::kOverlaySeconds - 0.5);
        ASSERT_EQ(reads, 1) << "the record read back";
        EXPECT_FALSE(busy()) << "no overlay of its own: the checking sign alone";
        EXPECT_TRUE(checkingSignShown());
        clickDone();
        EXPECT_EQ(saves.size(), 1u) << "a Done while the record is read is refused";
        EXPECT_EQ(box(), nullptr) << "without a word: the sign says the page waits";

        stepping.wait(lostanswer::kPastTheAsk);
        EXPECT_FALSE(checkingSignShown()) << "the read-back told nothing: the page takes presses";
        EXPECT_EQ(box(), nullptr);
        if (p.flip) {
            ASSERT_NO_FATAL_FAILURE(flipSwitch("Flip Vertically"));
        }
        clickDone();
        EXPECT_EQ(reads, 2) << "read first";
        EXPECT_EQ(saves.size(), 1u) << "not sent before the record is read";
        EXPECT_FALSE(busy());
        EXPECT_TRUE(checkingSignShown());
        for (int round = 0; round < 3; ++round) { // the record's answer, the save and its answer
            session.drain();
            frames(2);
        }
        ASSERT_EQ(saves.size(), p.sentAgain ? 2u : 1u);
        if (p.sentAgain) {
            const MYJson::Value parameters =
                QelUtils::getJsonFromString(QelUtils::getJsonFromString(saves.back())["parameters"].asString());
            EXPECT_EQ(parameters["IsOvertrunCamera"].asBool(), p.flip);
            EXPECT_EQ(parameters["has_audio"].asInt(), 1) << "the first Done's change with it";
        }
        EXPECT_EQ(logged(log, "CameraSettingView: saved camera 2001"), p.sentAgain ? 2u : 1u)
            << "said for each save sent";
        EXPECT_EQ(middleType(), "Main") << "as an answered save";
        EXPECT_EQ(box(), nullptr);
        session.replyWith(nullptr);
    }
}

TEST_F(CameraSettingViewLostAnswerInputGLTest, ADeleteWhoseAnswerWasLostIsReadBackFromTheCameraOrHubList) {
    struct Device {
        const char* name;
        int hubId;
        uint8_t remove;
        uint8_t list;
    } devices[] = {{"a camera", 0, FRAME_CMD_CAMERA_DELETE, FRAME_CMD_CAMERA_LIST},
                   {"its hub", 5, FRAME_CMD_HUB_DELETE, FRAME_CMD_HUB_LIST}};
    const auto listed = [](uint32_t id, uint32_t addrId) {
        MYJson::Value device(MYJson::objectValue);
        device["id"] = id;
        device["addr_id"] = addrId;
        return device;
    };
    for (const Device& d : devices) {
        for (const lostanswer::Case& c : lostanswer::kCases) {
            SCOPED_TRACE(std::string(d.name) + ", " + c.name);
            // The server's lists: the camera and another, the hub and another.
            cameras = MYJson::Value(MYJson::arrayValue);
            cameras.append(listed(2001, kCameraAddr));
            cameras.append(listed(2002, 2002));
            hubs = MYJson::Value(MYJson::arrayValue);
            hubs.append(listed(5, 7005));
            hubs.append(listed(6, 7006));
            MYJson::Value known(MYJson::arrayValue);
            known.append(hubs[0]);
            AccountData::getInstance()->setHubList(known);
            strTag_Camera_Info camera = settingsCamera(true);
            camera.hubId = d.hubId;
            ASSERT_NO_FATAL_FAILURE(openSettings(camera));
            if (c.carriedOut) { // gone: a new hub may take the deleted one's id, under its own address
                MYJson::Value& list = d.remove == FRAME_CMD_HUB_DELETE ? hubs : cameras;
                MYJson::Value kept(MYJson::arrayValue);
                kept.append(d.remove == FRAME_CMD_HUB_DELETE ? listed(5, 7105) : list[1]);
                list = kept;
            }
            asked.clear();
            const Device device = d;
            session.replyWith([this, device](const RecordingSession::Frame& frame) -> std::optional<std::string> {
                asked.push_back(frame.cmd);
                if (frame.cmd != device.list) {
                    return std::nullopt; // the delete's answer goes with the connection, or never comes
                }
                MYJson::Value answer(MYJson::objectValue);
                answer["status"] = 1;
                answer["list"] = device.list == FRAME_CMD_HUB_LIST ? hubs : cameras;
                return QelUtils::getFastString(answer);
            });
            lostanswer::enterNewConnection(session);
            ASSERT_NO_FATAL_FAILURE(clickDelete());
            clickBoxButton("OK");
            ASSERT_EQ(asked, std::vector<uint8_t>{d.remove});
            ASSERT_TRUE(busy());

            lostanswer::loseTheAnswer(c, session,
                                      lostanswer::onTheRunningScene(
                                          session, [this](double seconds) { idle(seconds); }, [this] { frame(); }));

            ASSERT_GE(asked.size(), 2u);
            EXPECT_EQ(asked[1], d.list) << "the list read back";
            EXPECT_EQ(std::count(asked.begin(), asked.end(), d.remove), 1) << "nothing sent again";
            if (c.carriedOut) {
                EXPECT_EQ(middleType(), "Main") << "as the delete's acceptance";
                EXPECT_EQ(box(), nullptr);
            } else {
                EXPECT_NE(page(), nullptr) << "the page stays";
                EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextOopsTryAgain))) << "the server has just answered";
                clickBoxButton("OK");
            }
            session.replyWith(nullptr);
        }
    }
}

// In camera mode the save's notice to the devices (39) goes with the save
// itself: for the Done pressed after a lost save, once the record read
// finds it not made, right after its 34, and never for a save not sent.
TEST_F(CameraSettingViewLostAnswerInputGLTest, InCameraModeTheNoticeOfASavePressedAfterALostOneGoesOnlyWithIt) {
    AccountData::getInstance()->setCurMode(2);
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "another change pressed" : "the same pressed again");
        Server server;
        server.answersSave = [](size_t save) { return save > 1; }; // made, the first one's answer lost
        server.answersRead = [](int read) { return read > 1; };   // the first read-back's answer lost too
        ASSERT_NO_FATAL_FAILURE(openAndServe(settingsCamera(false), server, true));
        const int& reads = server.reads;
        lostanswer::enterNewConnection(session);
        const lostanswer::Page stepping = stepped();
        clickDone();
        ASSERT_EQ(asked, (std::vector<uint8_t>{FRAME_CMD_CAMERA_EDIT, FRAME_CMD_CAMERA_SAVED}));
        stepping.wait(lostanswer::kPastTheAsk);
        stepping.wait(lostanswer::kPastTheAsk); // the read-back told nothing
        ASSERT_EQ(reads, 1);
        if (changed) {
            ASSERT_NO_FATAL_FAILURE(flipSwitch("Flip Vertically"));
        }
        clickDone();
        ASSERT_EQ(asked.back(), FRAME_CMD_CAMERA_GET) << "no notice before the record is read";
        for (int round = 0; round < 3; ++round) {
            session.drain();
            frames(2);
        }
        std::vector<uint8_t> expected{FRAME_CMD_CAMERA_EDIT, FRAME_CMD_CAMERA_SAVED, FRAME_CMD_CAMERA_GET,
                                      FRAME_CMD_CAMERA_GET};
        if (changed) {
            expected.push_back(FRAME_CMD_CAMERA_EDIT);
            expected.push_back(FRAME_CMD_CAMERA_SAVED);
        }
        EXPECT_EQ(std::vector<uint8_t>(asked.begin(), asked.begin() + std::min(asked.size(), expected.size())),
                  expected);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), FRAME_CMD_CAMERA_SAVED), changed ? 2 : 1);
        session.replyWith(nullptr);
    }
}

} // namespace
} // namespace tess::test
