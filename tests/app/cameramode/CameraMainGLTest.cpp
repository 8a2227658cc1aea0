// The camera-mode page in the design window, with a stepped clock, a
// controller that records what it is asked, and the page's sends watched
// through camera mode's links: the page and its bars, the parameters that
// reach the controller, the signal lamp, the live switch and its reports,
// the camera-edit notice and the local-network announcement, the server
// commands (camera edit, talk-back, error notices), the back key, the
// teardown order and the minimised window.
#include "app/account/AccountData.h"
#include "app/cameramode/CameraData.h"
#include "app/cameramode/CameraMain.h"
#include "app/cameramode/CameraModeArea.h"
#include "app/cameramode/CameraModeHooks.h"
#include "app/cameramode/CameraModeLinks.h"
#include "app/cameramode/CameraPlayer.h"
#include "app/camerasettings/CameraSettingRegistry.h"
#include "app/common/Globals.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/Reply.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/SelectItem.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"
#include "tests/app/cameramode/RecordingController.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace tess::test {
namespace {

constexpr int64_t kNowSeconds = 1700000000;
constexpr uint32_t kOwnId = 701;
constexpr uint32_t kViewerAddress = 9100;

// The own camera's object as the server sends it at sign-in.
std::string signIn(const std::string& parameters) {
    MYJson::Value camera(MYJson::objectValue);
    camera["id"] = kOwnId;
    camera["name"] = "Desk";
    camera["username"] = "desk";
    camera["password"] = "camera-secret";
    camera["addr_id"] = 3003;
    camera["parameters"] = parameters;
    MYJson::Value root(MYJson::objectValue);
    root["cameraInfo"] = camera;
    return QelUtils::getFastString(root);
}

class CameraMainGLTest : public DesignWindowGLTest {
protected:
    CameraMainGLTest() : DesignWindowGLTest(kNowSeconds, true) {}

    void SetUp() override {
        DesignWindowGLTest::SetUp();
        cameramode::registerCameraModeArea();
        cameramode::CameraModeLinks& links = cameramode::links();
        session.onFrame([this](const RecordingSession::Frame& frame) {
            if (frame.road == RecordingSession::Road::Sent) {
                sent.push_back(frame);
            } else if (frame.road == RecordingSession::Road::Udp) {
                datagrams.push_back(frame);
            }
        });
        links.fromSignedInLink = [this](const netlink::Reply&) { return signedIn; };
        links.makeController = [this](CameraPreview*) -> CameraController* {
            auto* made = new RecordingController(&calls);
            controllers.push_back(made);
            return made;
        };
        links.hasTorch = [this] { return torch; };
        cameramode::hooks().getMotionStatus = [this] { return motion; };
        cameramode::hooks().getSoundStatus = [this] { return sound; };
        cameramode::hooks().getIsRecording = [this](uint32_t id) { return id == kOwnId && recording; };
        AccountData::getInstance()->setCurMode(2);
        own(R"({"is_live":1,"has_audio":1,"use_back_camera":1,"alarm_mode":1,"video_bandwidth":0,"video_level":0})");
    }
    void TearDown() override {
        scene->removeAllChildren();
        frame();
        AccountData::getInstance()->setCurMode(0);
        // The record asks the link for this computer's address, which
        // starts the link's threads: they end before the program.
        LinuxNetMgr::getInstance()->stopThreads();
        SHOW_ALERM = false;
        FRAME_RATE = 0;
        BIT_RATE = 0;
        DesignWindowGLTest::TearDown();
    }

    // The own camera, as a new sign-in gives it; what that sends is forgotten.
    void own(const std::string& parameters) {
        camera()->setCameraInfo(signIn(parameters));
        sent.clear();
    }
    static CameraData* camera() {
        auto* data = dynamic_cast<CameraData*>(AccountData::getInstance()->getCameraData());
        EXPECT_NE(data, nullptr) << "camera mode makes the store's own camera record";
        return data;
    }
    // The server's edit of the own record's parameters (nothing is sent).
    static void parameters(const std::string& text) {
        MYJson::Value object(MYJson::objectValue);
        object["id"] = kOwnId;
        object["parameters"] = text;
        camera()->setCameraData(QelUtils::getFastString(object));
    }

    CameraMain* open() {
        CameraMain* page = CameraMain::create();
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            page->loadlayout();
            scene->addChild(page);
            frame();
        }
        return page;
    }

    // A frame from a viewer through the server, delivered by the bus now.
    void serverSends(uint8_t cmd, uint8_t type, const std::string& payload) {
        session.push(cmd, payload, type, kViewerAddress, 7);
        session.drain();
    }
    std::string editPayload(uint32_t id, int live, const std::string& name = "Renamed") {
        MYJson::Value edit(MYJson::objectValue);
        edit["cameraId"] = id;
        edit["camera_handler_id"] = 0;
        edit["name"] = name;
        edit["username"] = "desk";
        edit["password"] = "camera-secret";
        edit["parameters"] = std::string(R"({"is_live":)") + std::to_string(live) +
                             R"(,"use_back_camera":1,"alarm_mode":3,"video_bandwidth":0,"video_level":2})";
        edit["addr_id"] = 6006; // a viewer's idea of the device's address
        edit["ip_address"] = "203.0.113.9";
        return QelUtils::getFastString(edit);
    }
    std::vector<const RecordingSession::Frame*> sentWith(uint8_t cmd) const {
        std::vector<const RecordingSession::Frame*> found;
        for (const RecordingSession::Frame& frame : sent) {
            if (frame.cmd == cmd) {
                found.push_back(&frame);
            }
        }
        return found;
    }
    bool called(const std::string& line) const { return std::find(calls.begin(), calls.end(), line) != calls.end(); }
    static std::string lamp(CameraMain* page) { return page->stateText->getString(); }

    ScopedRegistration<cameramode::CameraModeLinks> savedLinks{cameramode::links()};
    ScopedRegistration<cameramode::CameraModeHooks> savedHooks{cameramode::hooks()};
    ScopedRegistration<account::AccountRegistry> savedStore{account::registry()};
    ScopedRegistration<shell::ShellRegistry> savedShell{shell::registry()};
    ScopedRegistration<camerasettings::CameraSettingRegistry> savedSettings{camerasettings::registry()};
    std::vector<RecordingSession::Frame> sent;
    std::vector<RecordingSession::Frame> datagrams;
    RecordingSession session; // after what its observer fills
    std::vector<std::string> calls;
    std::vector<RecordingController*> controllers;
    bool signedIn = true;
    bool torch = false;
    bool motion = false;
    bool sound = false;
    bool recording = false;
};

TEST_F(CameraMainGLTest, OpensUprightWithItsControllerStartedAndTheSizesReported) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(AccountData::getInstance()->getCameraMain(), page);
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(AccountData::getInstance()->getCameraController(), controllers[0]);
    EXPECT_FALSE(page->isLandscape);
    EXPECT_TRUE(page->uprightTopBar->isVisible());
    EXPECT_FALSE(page->landscapeTopBar->isVisible());
    EXPECT_EQ(page->lensToggle->getParent(), nullptr) << "the upright arrangement has no lens toggle";
    EXPECT_EQ(page->getRotation(), 90);
    EXPECT_TRUE(page->liveSwitch->getSelStatus());
    EXPECT_EQ(lamp(page), "Idle");

    // Start-up: the sizes, the parameters, the start, then the four fixed settings.
    const std::vector<std::string> tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"start", "setVideoDetectionDelayTime 3", "setAudioDetectionDelayTime 3",
                                              "setAudioDetectionSensitivityRatio 4",
                                              "setVideoDetectionSensitivityRatio 15"}));
    const std::vector<const RecordingSession::Frame*> records = sentWith(FRAME_CMD_CAMERA_EDIT);
    ASSERT_EQ(records.size(), 1u);
    const MYJson::Value saved = QelUtils::getJsonFromString(records[0]->payload);
    const MYJson::Value savedParameters = QelUtils::getJsonFromString(saved["parameters"].asString());
    EXPECT_EQ(savedParameters["back_video_size"].asString(), "640:480");
    EXPECT_EQ(savedParameters["backVideoSizes"].size(), 3u);
    EXPECT_TRUE(called("selectResolution 1280:720 1")) << "automatic: the first size at most 720 high";
    screenshot("cameramode-01-page-open.png");
    EXPECT_EQ(pixel(320, kDesignHeight - 40), (Rgba{0, 0, 0, 255})) << "the black status bar at the top";
}

TEST_F(CameraMainGLTest, BackButtonLeavesCameraModeForTheSignedInChooserAloneInANewScene) {
    Node* chooser = nullptr;
    Size asked;
    shell::registry().changeModePage = [&](const Size& size) -> Node* {
        asked = size;
        chooser = ui::Layout::create();
        return chooser;
    };
    shell::registry().changeModeScene = []() -> Scene* {
        ADD_FAILURE() << "still signed in: not the signed-out chooser";
        return Scene::create();
    };
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    sent.clear();
    scene->retain(); // the fixture's scene comes back for the tear-down
    page->backButtonCallback(nullptr);
    frame();
    Scene* running = director->getRunningScene();
    EXPECT_NE(running, scene);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(asked.equals(WINSIZE));
    EXPECT_EQ(chooser->getParent(), running);
    for (Node* child : running->getChildren()) {
        EXPECT_EQ(dynamic_cast<CameraMain*>(child), nullptr);
    }
    director->replaceScene(scene);
    frame();
    scene->release();
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 0);
    const std::vector<const RecordingSession::Frame*> modes = sentWith(FRAME_CMD_USER_SET_MODE);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0]->payload, "{\"mode\":0}\n");
    EXPECT_EQ(modes[0]->type, FRAME_CMD_REQ);
    EXPECT_EQ(modes[0]->crypto, kCryptoAES);
    EXPECT_EQ(modes[0]->destination, 0xFFFFFFFFu);
}

TEST_F(CameraMainGLTest, BarsSlideAwayAtOnceAndATapBringsThemBackForFiveSeconds) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    step(0.6);
    EXPECT_FALSE(page->barsMoving);
    EXPECT_EQ(page->uprightTopBar->getPositionX(), 0) << "slid off the window's top";
    EXPECT_EQ(page->uprightBottomBar->getPositionX(), page->getContentSize().width + 80);
    page->playerControlCallback(nullptr);
    step(0.6);
    EXPECT_EQ(page->uprightTopBar->getPositionX(), 80);
    step(4.0);
    EXPECT_EQ(page->uprightTopBar->getPositionX(), 80) << "still up within five seconds";
    step(1.2);
    EXPECT_EQ(page->uprightTopBar->getPositionX(), 0);
    page->playerControlCallback(nullptr);
    step(0.6);
    page->playerControlCallback(nullptr); // shown: hides at once
    step(0.6);
    EXPECT_EQ(page->uprightTopBar->getPositionX(), 0);
}

TEST_F(CameraMainGLTest, ParametersReachTheControllerAsTheirKeysSay) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    const std::vector<int> tiers = QelUtils::getBitRateInt("1280:720");
    ASSERT_GE(tiers.size(), 2u);
    const std::string sizes = R"("backVideoSizes":["1920:1080","1280:720","640:480"],"frontVideoSizes":["1920:1080"])";
    struct Case {
        std::string parameters;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"{\"use_back_camera\":1,\"alarm_mode\":4,\"is_live\":1,\"has_audio\":1,\"sound_sensitivity\":6,"
         "\"motion_sensitivity\":7,\"video_bandwidth\":0,\"video_level\":1," + sizes + "}",
         {"selectCameraByName Back Camera", "setTorchInNight 0", "turnOnVideoDetection", "turnOffAudioDetection",
          "turnOnCameraAudio", "setAudioDetectionSensitivity 6", "setVideoDetectionSensitivity 7",
          "selectResolution 1280:720 1", "selectFrameRate 10", "selectBitRate 393216"}},
        {"{\"use_back_camera\":0,\"alarm_mode\":2,\"is_live\":0,\"has_audio\":1,\"video_bandwidth\":0,"
         "\"video_level\":5," + sizes + "}",
         {"selectCameraByName Front Camera", "setTorchInNight 0", "turnOffVideoDetection", "turnOnAudioDetection",
          "setAudioDetectionSensitivity 0", "setVideoDetectionSensitivity 0", "selectFrameRate 10"}},
        {"{\"use_back_camera\":0,\"alarm_mode\":3,\"is_live\":1,\"has_audio\":0,\"video_bandwidth\":1,"
         "\"front_video_size\":\"1280:720\",\"front_video_index\":2,\"front_video_bitrate\":99,"
         "\"front_video_framerate\":14}",
         {"selectCameraByName Front Camera", "setTorchInNight 0", "turnOnVideoDetection", "turnOnAudioDetection",
          "turnOffCameraAudio", "setAudioDetectionSensitivity 0", "setVideoDetectionSensitivity 0",
          "selectResolution 1280:720 2", "selectBitRate " + std::to_string(tiers[1] * 1024), "selectFrameRate 15"}},
        {"{\"use_back_camera\":1,\"video_bandwidth\":1,\"back_video_size\":\"1280:720\",\"back_video_index\":1,"
         "\"back_video_bitrate\":-1}",
         {"selectCameraByName Back Camera", "setTorchInNight 0", "setAudioDetectionSensitivity 0",
          "setVideoDetectionSensitivity 0", "selectResolution 1280:720 1",
          "selectBitRate " + std::to_string(tiers[0] * 1024)}},
        {"{\"use_back_camera\":1,\"video_bandwidth\":1,\"back_video_size\":\"720p\",\"back_video_bitrate\":0}",
         {"selectCameraByName Back Camera", "setTorchInNight 0", "setAudioDetectionSensitivity 0",
          "setVideoDetectionSensitivity 0", "selectResolution 720p 0"}},
        {"not json",
         {"selectCameraByName Front Camera", "setTorchInNight 0", "setAudioDetectionSensitivity 0",
          "setVideoDetectionSensitivity 0", "selectFrameRate 10", "selectBitRate 131072"}},
        {"{\"use_back_camera\":1,\"video_bandwidth\":0,\"backVideoSizes\":[\"1920:1080\",\"800x600\"]}",
         {"selectCameraByName Back Camera", "setTorchInNight 0", "setAudioDetectionSensitivity 0",
          "setVideoDetectionSensitivity 0", "selectFrameRate 10", "selectBitRate 131072"}},
    };
    for (const Case& c : cases) {
        parameters(c.parameters);
        calls.clear();
        page->setCameraParameters();
        EXPECT_EQ(calls, c.expected) << c.parameters;
    }
    // "has_audio" 1 with the camera not live: audio waits for the live switch.
    parameters(R"({"is_live":0,"has_audio":1})");
    page->setCameraParameters();
    EXPECT_FALSE(page->liveSwitch->getSelStatus());
    calls.clear();
    page->onOffCallback(nullptr);
    EXPECT_TRUE(called("turnOnCameraAudio"));
}

TEST_F(CameraMainGLTest, WithATorchTheModeDecidesBetweenTheToggleAndTheNightTorch) {
    torch = true;
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    parameters(R"({"use_back_camera":1,"torch_mode":1})");
    calls.clear();
    page->setCameraParameters();
    EXPECT_TRUE(page->torchToggle->isVisible());
    EXPECT_FALSE(called("setTorchInNight 1"));
    parameters(R"({"use_back_camera":1,"torch_mode":0})");
    calls.clear();
    page->setCameraParameters();
    EXPECT_FALSE(page->torchToggle->isVisible());
    EXPECT_TRUE(called("setTorchInNight 1"));
    calls.clear();
    page->torchToggleCallback(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"setTorchInNight 0", "turnOnLEDLight"}));
}

TEST_F(CameraMainGLTest, TheLampShowsMotionSoundRecordingIdleAndStopped) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    struct Case {
        bool motion;
        bool sound;
        bool recording;
        const char* detections; // the own record's parameters
        const char* text;
        bool red;
    };
    const Case cases[] = {
        {true, true, false, "{\"is_live\":1}", "Motion", true},
        {false, true, false, "{\"is_live\":1}", "Sound", true},
        {true, false, false, "{\"is_live\":1,\"motion_detect\":0}", "Idle", false},
        {false, true, true, "{\"is_live\":1,\"sound_detect\":0}", "Rec", true},
        {false, false, false, "{\"is_live\":1}", "Idle", false},
    };
    for (const Case& c : cases) {
        motion = c.motion;
        sound = c.sound;
        recording = c.recording;
        parameters(c.detections);
        frame();
        EXPECT_EQ(lamp(page), c.text) << c.detections;
        EXPECT_EQ(page->stateText->getColor() == Color3B::RED, c.red) << c.detections;
    }
    motion = true;
    page->onOffCallback(nullptr);
    frame();
    EXPECT_EQ(lamp(page), "Stopped") << "switched off, nothing else is painted";
    EXPECT_EQ(page->stateText->getColor(), Color3B::WHITE);
    screenshot("cameramode-02-lamp-stopped.png");
    page->onOffCallback(nullptr);
    frame();
    EXPECT_EQ(lamp(page), "Motion");
    page->barsTimeout = CameraMain::kBarsUpSeconds;
    page->showPlayerControl();
    step(0.6);
    screenshot("cameramode-03-lamp-motion.png");
    const Vec2 dot = centreOf(page->recIcon.get());
    EXPECT_GT(dot.y, kDesignHeight - 80) << "in the top bar";
    EXPECT_GT(pixel(dot.x, dot.y).r, 200) << "the red lamp";
    EXPECT_LT(pixel(dot.x, dot.y).g, 60);
    const float gap = page->stateText->getPositionX() - page->stateText->getContentSize().width -
                      page->recIcon->getPositionX();
    EXPECT_FLOAT_EQ(gap, 30) << "the Rec icon stays 30 left of the text";
}

TEST_F(CameraMainGLTest, TheLiveSwitchStopsAndStartsAndReportsEachChange) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    step(2);
    sent.clear();
    calls.clear();
    page->onOffCallback(nullptr);
    EXPECT_FALSE(page->liveSwitch->getSelStatus());
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_CAMERA_EDIT);
    EXPECT_EQ(sent[1].cmd, FRAME_CMD_CAMERA_SAVED);
    EXPECT_EQ(sent[1].destination, 0xFFFFFFFEu);
    EXPECT_NE(sent[1].payload.find("is_live\\\":0"), std::string::npos) << sent[1].payload;
    EXPECT_FALSE(AccountData::getInstance()->getCameraInfo().isLive);
    step(2);
    EXPECT_EQ(sentWith(FRAME_CMD_CAMERA_EDIT).size(), 1u) << "a stop arms no notice";

    sent.clear();
    calls.clear();
    page->onOffCallback(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "turnOnCameraAudio"}));
    ASSERT_EQ(sent.size(), 2u);
    sent.clear();
    step(0.9);
    EXPECT_TRUE(sent.empty()) << "the notice waits a second";
    step(0.3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_CAMERA_EDIT);
    EXPECT_EQ(sent[0].payload, "{\"cameraId\":701}\n");
    EXPECT_EQ(sent[0].crypto, kCryptoAES);
    EXPECT_EQ(sent[0].destination, 0xFFFFFFFFu);
    step(3);
    EXPECT_EQ(sent.size(), 1u) << "once per start";
}

TEST_F(CameraMainGLTest, TheCameraAnnouncesItselfOnceASecondAndShowsItsRates) {
    FRAME_RATE = 25;
    BIT_RATE = 512;
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    datagrams.clear();
    step(3.05);
    ASSERT_EQ(datagrams.size(), 3u);
    EXPECT_EQ(datagrams[0].cmd, 2);
    EXPECT_EQ(datagrams[0].type, 3);
    EXPECT_EQ(datagrams[0].crypto, 253);
    EXPECT_EQ(datagrams[0].payload,
              "{\"association\":true,\"name\":\"norvale_camera\",\"publickey\":\"\",\"serial_number\":\"701\"}\n");
    EXPECT_EQ(page->rateText->getString(), "Fps: 25  Bitrate: 512Kb");
}

TEST_F(CameraMainGLTest, AnEditOfTheOwnCameraIsAppliedForwardedAndAnswered) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    const std::string payload = editPayload(kOwnId, 1);
    sent.clear();
    calls.clear();
    serverSends(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, payload);
    EXPECT_EQ(AccountData::getInstance()->getCameraInfo().name, "Renamed");
    EXPECT_EQ(AccountData::getInstance()->getCameraInfo().addrId, 3003u) << "the edit's address id is not taken";
    EXPECT_TRUE(page->liveSwitch->getSelStatus());
    EXPECT_EQ(calls.front(), "stop") << "restart";
    EXPECT_TRUE(called("turnOnAudioDetection")) << "alarm mode 3 applied";
    EXPECT_TRUE(called("selectBitRate 1048576"));
    EXPECT_EQ(calls.back(), "start");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_CAMERA_EDIT);
    EXPECT_EQ(sent[0].type, FRAME_CMD_REQ);
    EXPECT_EQ(sent[0].payload, payload) << "forwarded unchanged";
    EXPECT_EQ(sent[0].crypto, kCryptoAES);
    EXPECT_EQ(sent[0].destination, 0xFFFFFFFFu);
    EXPECT_EQ(sent[1].cmd, FRAME_CMD_CAMERA_EDIT);
    EXPECT_EQ(sent[1].type, FRAME_CMD_RES);
    EXPECT_EQ(sent[1].payload, "{\"status\":1}\n");
    EXPECT_EQ(sent[1].crypto, kCryptoNone) << "device-bound replies travel plain";
    EXPECT_EQ(sent[1].destination, kViewerAddress);

    sent.clear();
    calls.clear();
    serverSends(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, editPayload(kOwnId, 0));
    EXPECT_FALSE(page->liveSwitch->getSelStatus());
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(sent.size(), 2u) << "still answered";
    step(2);
    const std::vector<const RecordingSession::Frame*> edits = sentWith(FRAME_CMD_CAMERA_EDIT);
    ASSERT_EQ(edits.size(), 3u) << "the first edit's restart armed the one notice";
    EXPECT_EQ(edits[2]->payload, "{\"cameraId\":701}\n");
}

TEST_F(CameraMainGLTest, EditsThatAreNotForThisCameraOrNotFromTheSignedInLinkAreDropped) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    struct Case {
        std::string payload;
        uint8_t type;
        bool fromLink;
        const char* why;
    };
    const Case cases[] = {
        {editPayload(kOwnId + 1, 1, "Other"), FRAME_CMD_REQ, true, "another camera's id"},
        {editPayload(0, 1, "Zero"), FRAME_CMD_REQ, true, "id 0"},
        {R"({"cameraId":-5,"name":"Neg"})", FRAME_CMD_REQ, true, "negative id"},
        {"not json", FRAME_CMD_REQ, true, "unparsable"},
        {editPayload(kOwnId, 1, "Reply"), FRAME_CMD_RES, true, "a reply"},
        {editPayload(kOwnId, 1, "Lan"), FRAME_CMD_REQ, false, "not over the signed-in link"},
    };
    for (const Case& c : cases) {
        sent.clear();
        calls.clear();
        signedIn = c.fromLink;
        serverSends(FRAME_CMD_CAMERA_EDIT, c.type, c.payload);
        EXPECT_TRUE(sent.empty()) << c.why;
        EXPECT_TRUE(calls.empty()) << c.why;
        EXPECT_EQ(AccountData::getInstance()->getCameraInfo().name, "Desk") << c.why;
    }
}

TEST_F(CameraMainGLTest, TalkBackSoundIsQueuedForTheSpeakerAndItsEndIsMarked) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    AudioController* audio = controllers[0]->getAudioController();
    ASSERT_NE(audio, nullptr);
    const auto talk = [&](const std::string& payload) {
        serverSends(FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, payload);
    };
    talk(std::string("\x01", 1) + std::string(200, '\x55'));
    EXPECT_EQ(audio->getCurStatus(), 1);
    EXPECT_EQ(audio->getAudioDataSize(), 1);
    talk(std::string("\x01", 1));
    EXPECT_EQ(audio->getAudioDataSize(), 2) << "a lone 1 queues an empty sound";
    talk(std::string("\x02", 1));
    EXPECT_EQ(audio->getCurStatus(), 2);
    audio->setCurStatus(0);
    talk("");
    EXPECT_EQ(audio->getCurStatus(), 2) << "an empty payload ends the talking";

    LogCapture log;
    talk(std::string("\x01", 1) + std::string(9000, '\x55'));
    talk(std::string("\x01", 1) + std::string(9000, '\x55'));
    EXPECT_EQ(audio->getAudioDataSize(), 2) << "longer than the audio record: dropped";
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("dropped a packet") != std::string::npos; }),
              1) << "logged once";

    audio->setCurStatus(0);
    SHOW_ALERM = true;
    talk(std::string("\x01", 1) + "abc");
    EXPECT_EQ(audio->getCurStatus(), 0) << "the alarm overlay drops talk-back";
    SHOW_ALERM = false;
    signedIn = false;
    talk(std::string("\x01", 1) + "abc");
    EXPECT_EQ(audio->getCurStatus(), 0) << "not from the signed-in link";
    EXPECT_EQ(audio->getAudioDataSize(), 2);

    // Off the stage (another page in front) the page still hears them.
    signedIn = true;
    page->retain();
    page->removeFromParentAndCleanup(false);
    ASSERT_FALSE(page->isRunning());
    talk(std::string("\x02", 1));
    EXPECT_EQ(audio->getCurStatus(), 2) << "heard off the stage";
    scene->addChild(page);
    page->release();
}

TEST_F(CameraMainGLTest, ErrorNoticesDropTheLinkOrIgnoreUnknownCodes) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    LogCapture log;
    for (const char* payload : {R"({"code":8})", R"({"code":0})", "nonsense"}) {
        serverSends(FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, payload);
    }
    EXPECT_EQ(scene->getChildByName("PopListView"), nullptr);
    EXPECT_FALSE(log.contains("FRAME_CMD_NET_ERROR"));
    serverSends(FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, R"({"code":2})");
    EXPECT_TRUE(log.contains("CameraMain: FRAME_CMD_NET_ERROR 2"));
    serverSends(FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, R"({"code":5})");
    frame();
    EXPECT_NE(scene->getChildByName("PopListView"), nullptr) << "the sign-in-again box";
}

TEST_F(CameraMainGLTest, TheSignInAgainBoxTakesThePlaceOfTheOpenExitQuestion) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    page->backView();
    ASSERT_NE(page->getChildByName("PopListView"), nullptr) << "the exit question";
    serverSends(FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, R"({"code":5})");
    frame();
    EXPECT_EQ(page->getChildByName("PopListView"), nullptr) << "one box at a time: the question went";
    Node* box = scene->getChildByName("PopListView");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(nodeShows(box, "Login error, please login again!"));
    screenshot("cameramode-05-sign-in-again-over-exit.png");
}

TEST_F(CameraMainGLTest, TheBackKeyOverTheSignInAgainBoxCountsItReadAsOnEveryScreen) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    serverSends(FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, R"({"code":5})");
    frame();
    ASSERT_TRUE(nodeShows(scene->getChildByName("PopListView"), "Login error, please login again!"));
    page->backView();
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    // Read once, as on the home page: the text is not told a second time.
    Scene* running = Director::getInstance()->getRunningScene();
    EXPECT_FALSE(nodeShows(running->getChildByName("PopListView"), "Login error, please login again!"));
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 0) << "signed out";
}

TEST_F(CameraMainGLTest, TheBackKeyAsksBeforeLeavingAndOtherwiseClosesWhatIsOpen) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    page->backView();
    Node* box = page->getChildByName("PopListView");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getRotation(), -90) << "turned with the upright arrangement";
    EXPECT_EQ(box->getPosition(), Vec2(page->getContentSize().width / 2, page->getContentSize().height / 2));
    screenshot("cameramode-04-exit-box.png");
    page->backView();
    frame();
    EXPECT_EQ(page->getChildByName("PopListView"), nullptr) << "a second back only closes the box";

    Node* loading = ui::Layout::create();
    loading->setName("loading");
    scene->addChild(loading);
    page->backView();
    EXPECT_EQ(page->getChildByName("PopListView"), nullptr) << "busy: nothing happens";
    loading->removeFromParent();
}

TEST_F(CameraMainGLTest, TeardownLeavesANewerPagesReferencesInPlace) {
    CameraMain* older = open();
    ASSERT_NE(older, nullptr);
    older->retain();
    older->removeFromParent();
    CameraMain* newer = open();
    ASSERT_NE(newer, nullptr);
    ASSERT_EQ(controllers.size(), 2u);
    calls.clear();
    older->release();
    frame();
    EXPECT_EQ(calls, std::vector<std::string>{"stop"}) << "the older page stops its own controller";
    EXPECT_EQ(AccountData::getInstance()->getCameraMain(), newer);
    EXPECT_EQ(AccountData::getInstance()->getCameraController(), controllers[1]);
    newer->removeFromParent();
    frame();
    EXPECT_EQ(AccountData::getInstance()->getCameraMain(), nullptr);
    EXPECT_EQ(AccountData::getInstance()->getCameraController(), nullptr);
}

TEST_F(CameraMainGLTest, TheSettingsPageReachesTheRunningPageThroughItsLinks) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    const camerasettings::CameraSettingRegistry& settings = camerasettings::registry();
    ASSERT_TRUE(settings.restartCamera && settings.stopCamera && settings.applyCameraParameters &&
                settings.setLiveCamera && settings.restartCameraStreams);
    calls.clear();
    settings.stopCamera();
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    settings.setLiveCamera(false);
    EXPECT_FALSE(page->liveSwitch->getSelStatus());
    calls.clear();
    settings.restartCamera();
    EXPECT_EQ(calls.front(), "stop");
    EXPECT_EQ(calls.back(), "start") << "the record is live";
    EXPECT_TRUE(page->liveSwitch->getSelStatus());
}

TEST_F(CameraMainGLTest, MinimisedThePreviewRestsWhileTheTickGoesOn) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    cv::Mat picture(270, 480, CV_8UC4, cv::Scalar(40, 160, 220, 255));
    cv::rectangle(picture, cv::Rect(180, 90, 120, 90), cv::Scalar(240, 240, 240, 255), cv::FILLED);
    page->cameraPlayer->updateFrame(picture);
    step(0.6);
    screenshot("cameramode-05-preview.png");
    const Rgba shown = pixel(320, 420);
    EXPECT_GT(shown.b, 150) << "the frame is on screen: " << shown;

    ASSERT_TRUE(shell::registry().pauseDevicePreview);
    shell::registry().pauseDevicePreview(true);
    datagrams.clear();
    step(2.05);
    EXPECT_TRUE(page->cameraPlayer->getPause()) << "the tick keeps it resting";
    EXPECT_EQ(datagrams.size(), 2u) << "the announcement goes on";
    screenshot("cameramode-06-preview-resting.png");
    EXPECT_LT(pixel(320, 420).b, 100) << "the placeholder";

    shell::registry().pauseDevicePreview(false);
    step(0.1);
    EXPECT_FALSE(page->cameraPlayer->getPause());
}

TEST_F(CameraMainGLTest, ThePreviewRestsAfterAMinuteWithoutATouch) {
    CameraMain* page = open();
    ASSERT_NE(page, nullptr);
    idle(59);
    EXPECT_FALSE(page->cameraPlayer->getPause());
    step(1.5);
    EXPECT_TRUE(page->cameraPlayer->getPause());
    touchBegin(Vec2(320, 420));
    touchEnd(Vec2(320, 420));
    step(0.05);
    EXPECT_FALSE(page->cameraPlayer->getPause()) << "a touch wakes it";
}

// ----- The preview node -------------------------------------------------------

class CameraPlayerGLTest : public DesignWindowGLTest {
protected:
    CameraPlayerGLTest() : DesignWindowGLTest(kNowSeconds, true) {}
};

TEST_F(CameraPlayerGLTest, ThePlaceholderCoversTheNode) {
    picture("video_placeholder.png", 320, 320, "#204060");
    CameraPlayer* player = CameraPlayer::createLayout(Size(640, 480));
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->getSprite()->getScale(), 2.0f);
    EXPECT_EQ(player->getSprite()->getPosition(), Vec2(320, 240));
}

TEST_F(CameraPlayerGLTest, FramesShowOnlyOnStageAndNotWhilePaused) {
    CameraPlayer* player = CameraPlayer::createLayout(Size(480, 270));
    ASSERT_NE(player, nullptr);
    Texture2D* placeholder = player->getSprite()->getTexture();
    const Rect rect = player->getSprite()->getTextureRect();
    player->showFrame(0);
    EXPECT_EQ(player->getSprite()->getTexture(), placeholder) << "no frame yet";
    player->updateFrame(cv::Mat(270, 480, CV_8UC4, cv::Scalar(255, 0, 0, 255)));
    player->showFrame(0);
    EXPECT_EQ(player->getSprite()->getTexture(), placeholder) << "not on stage";

    scene->addChild(player);
    step(0.1);
    EXPECT_NE(player->getSprite()->getTexture(), placeholder);
    EXPECT_TRUE(player->getSprite()->getTextureRect().size.equals(rect.size)) << "the placeholder's rectangle stays";

    player->setPause(true);
    Texture2D* paused = player->getSprite()->getTexture();
    player->setPause(true);
    step(0.1);
    EXPECT_EQ(player->getSprite()->getTexture(), paused);
    player->setPause(false);
    step(0.1);
    EXPECT_NE(player->getSprite()->getTexture(), paused) << "the stored frame again";
}

} // namespace
} // namespace tess::test
