// The camera-mode driver: start-up, the parameters applied to the capture
// controller, start, stop and restart, the per-frame tick, the back key and
// the teardown.
#include "app/cameramode/CameraMain.h"

#include "app/account/AccountData.h"
#include "app/account/CameraParameters.h"
#include "app/cameramode/CameraController.h"
#include "app/cameramode/CameraData.h"
#include "app/cameramode/CameraModeHooks.h"
#include "app/cameramode/CameraModeLinks.h"
#include "app/cameramode/CameraPlayer.h"
#include "app/cameramode/CameraServer.h"
#include "app/common/Globals.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/ShellRegistry.h"
#include "app/video/MediaAudio.h"
#include "app/widgets/SelectItem.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <string>
#include <vector>

namespace params = account::parameters;

namespace {

// startServices passes this figure when it asks for stream slot 0, and restartCameraStreams in
// CameraModeArea.cpp asks for the same slot with the same number written out.
constexpr int kRemoteBitrate = 4194304;
// Automatic bit rates by "video_level" 0, 1, 2.
constexpr int kAutoBitRates[] = {131072, 393216, 1048576};
// Goes out as "name" in the once-a-second announcement.
constexpr const char* kAnnounceName = "norvale_camera";

// A missing key and a stored 0 both come back as 0, so a caller that must tell them apart asks
// hasKey first. Without "video_bandwidth", for example, setCameraParameters takes the automatic
// branch.
int intOf(const MYJson::Value& object, const char* key) {
    return object.isObject() && object.isMember(key) ? object[key].asInt() : 0;
}

// Guards the settings for which 0 is a real choice: bit-rate index 0 means the first tier, while
// an absent key leaves the controller's bit rate as it was.
bool hasKey(const MYJson::Value& object, const char* key) { return object.isObject() && object.isMember(key); }

// Splits "width:height"; false unless it has exactly two parts.
bool sizeParts(const std::string& entry, std::vector<std::string>* parts) {
    *parts = QelUtils::split(entry, ":");
    // "1280:720" passes with the height in the second part; "720" gives one part and is refused.
    // The caller's vector is overwritten either way.
    return parts->size() == 2;
}

// The controller of this page in the store is cleared only while it is
// still this page's (a newer page may already have put its own there).
template <typename Getter, typename Setter, typename Value>
void clearIfOwn(Getter get, Setter set, Value* own) {
    if (get() == own) {
        set(nullptr);
    }
}

} // namespace

// ----- Start-up -------------------------------------------------------------

void CameraMain::startServices() {
    // The page goes into the store before any service starts, so a step that looks it up there
    // already finds it.
    AccountData::getInstance()->setCameraMain(this);
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    if (registered.startHubService) {
        registered.startHubService();
    }
    if (CameraServer* server = CameraServer::getInstance(0, kRemoteBitrate, nullptr, nullptr)) {
        server->motionBufferStart();
        server->remoteServerConnect();
    }
}

// Needs cameraPlayer to be built, since the controller is made on its raw pointer. With no maker
// registered the controller stays null, null is stored too, and only the lamp is painted.
void CameraMain::startController() {
    const cameramode::CameraModeLinks& links = cameramode::links();
    cameraController = links.makeController ? links.makeController(cameraPlayer.get()) : nullptr;
    AccountData::getInstance()->setCameraController(cameraController);
    if (cameraController != nullptr) {
        // Both lenses' size lists are handed to the camera data before setCameraParameters fetches
        // the camera info, so whatever the save changes there is already seen.
        const std::vector<std::string> back = cameraController->getCameraResolutionByName(kBackLens);
        const std::vector<std::string> front = cameraController->getCameraResolutionByName(kFrontLens);
        if (CameraData* camera = dynamic_cast<CameraData*>(AccountData::getInstance()->getCameraData())) {
            camera->saveCameraInfo(back, front);
        }
        setCameraParameters();
        // Capture follows the record's isLive flag, whereas the live switch set by
        // setCameraParameters follows the live value inside the parameters.
        if (AccountData::getInstance()->getCameraInfo().isLive) {
            cameraController->start();
        } else {
            cameraController->stop();
        }
        // These four belong to a new controller and are set once: restart and setCameraParameters
        // change the sensitivities but not the delays or ratios.
        cameraController->setVideoDetectionDelayTime(kDetectionDelay);
        cameraController->setAudioDetectionDelayTime(kDetectionDelay);
        cameraController->setAudioDetectionSensitivityRatio(kAudioSensitivityRatio);
        cameraController->setVideoDetectionSensitivityRatio(kVideoSensitivityRatio);
    }
    updateSignalLamp();
}

// ----- Parameters -----------------------------------------------------------

void CameraMain::setCameraParameters() {
    // The settings page can ask for this at a time when no controller exists; then nothing is
    // applied, and the live switch is not moved either.
    if (cameraController == nullptr) {
        return;
    }
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfo();
    const MYJson::Value parameters = QelUtils::getJsonFromWire(camera.parameters);
    const bool back = params::integer(parameters, params::kUseBackCamera) == 1;
    // Clears the flag and the selection along with the visibility, so a toggle shown again later
    // does not come back selected. The toggle may still be null.
    const auto hideTorch = [this] {
        torchOn = false;
        if (torchToggle != nullptr) {
            torchToggle->setSelStatus(false);
            torchToggle->setVisible(false);
        }
    };

    // Lens and torch.
    useBackLens = back;
    cameraController->selectCameraByName(back ? kBackLens : kFrontLens);
    const cameramode::CameraModeLinks& links = cameramode::links();
    // A torch counts only with the back lens chosen and a registered hasTorch link that confirms
    // it. Otherwise the toggle is hidden and the night torch is turned off.
    if (back && links.hasTorch && links.hasTorch()) {
        if (params::integer(parameters, params::kTorchMode) == 1) {
            if (torchToggle != nullptr) {
                torchToggle->setVisible(true);
            }
        } else {
            hideTorch();
            cameraController->setTorchInNight(true);
        }
    } else {
        hideTorch();
        cameraController->setTorchInNight(false);
    }

    // Detections.
    switch (intOf(parameters, "alarm_mode")) {
    case 1:
    case 4:
        cameraController->turnOnVideoDetection();
        cameraController->turnOffAudioDetection();
        break;
    case 2:
        cameraController->turnOffVideoDetection();
        cameraController->turnOnAudioDetection();
        break;
    case 3:
        cameraController->turnOnVideoDetection();
        cameraController->turnOnAudioDetection();
        break;
    default:
        break;
    }

    // Live and audio.
    const bool hasAudio = params::integer(parameters, params::kAudio) == 1;
    // The controller's audio is switched only for a live camera; otherwise it is left as it is.
    if (params::isLive(parameters)) {
        setLiveCamera(true);
        if (hasAudio) {
            cameraController->turnOnCameraAudio();
        } else {
            cameraController->turnOffCameraAudio();
        }
    } else {
        setLiveCamera(false);
    }
    // Records the parameter's choice even when the camera is not live and the controller's audio
    // was not touched.
    audioOn = hasAudio;

    cameraController->setAudioDetectionSensitivity(params::integer(parameters, params::kSoundSensitivity));
    cameraController->setVideoDetectionSensitivity(params::integer(parameters, params::kMotionSensitivity));

    // Video.
    std::vector<std::string> parts;
    // Zero or a missing key means automatic video: size, frame rate and bit rate are chosen here,
    // and the return keeps the per-lens keys below from overriding them.
    if (intOf(parameters, "video_bandwidth") == 0) {
        const MYJson::Value& sizes = parameters[back ? "backVideoSizes" : "frontVideoSizes"];
        for (MYJson::ArrayIndex index = 0; sizes.isArray() && index < sizes.size(); ++index) {
            const std::string entry = sizes[index].asString();
            // The first entry that fits wins, so the list's order matters. With "1920:1080",
            // "1280:720", "640:480" the second is chosen and passed on with index 1, its place in
            // the full list. If none fits, the resolution stays as it was.
            if (sizeParts(entry, &parts) && atoi(parts[1].c_str()) <= kAutoMaxHeight) {
                cameraController->selectResolution(entry, static_cast<int>(index));
                break;
            }
        }
        cameraController->selectFrameRate(kAutoFrameRate);
        const int level = intOf(parameters, "video_level");
        // Levels 0 to 2 index the table, so level 1 gives 393216; a level outside it leaves the
        // bit rate unchanged.
        if (level >= 0 && level < static_cast<int>(sizeof(kAutoBitRates) / sizeof(kAutoBitRates[0]))) {
            cameraController->selectBitRate(kAutoBitRates[level]);
        }
        return;
    }
    // Each lens has its own set of keys, such as "back_video_size" and "front_video_size", so
    // switching lenses brings back that lens's choices.
    const std::string prefix = back ? "back_" : "front_";
    const std::string sizeKey = prefix + "video_size";
    const std::string size = parameters[sizeKey].asString();
    if (hasKey(parameters, sizeKey.c_str())) {
        const int index = intOf(parameters, (prefix + "video_index").c_str());
        cameraController->selectResolution(size, index);
        tess::log("set %s camera size %s %d", back ? "back" : "front", size.c_str(), index);
    }
    const std::string bitRateKey = prefix + "video_bitrate";
    if (hasKey(parameters, bitRateKey.c_str())) {
        // The tiers depend on the size, so the stored value is only an index into this size's
        // list. Were the tiers 256, 512 and 1024, an index of 7 would fall back to 256 for the
        // back lens and 512 for the front, sent as 262144 or 524288 after the factor.
        const std::vector<int> tiers = QelUtils::getBitRateInt(size);
        const int index = intOf(parameters, bitRateKey.c_str());
        if (!tiers.empty()) {
            size_t chosen = 0;
            if (index >= 0 && index < static_cast<int>(tiers.size())) {
                chosen = static_cast<size_t>(index);
            } else if (!back && tiers.size() > 1) {
                // The front lens falls back to its second tier, where it has one.
                chosen = 1;
            }
            cameraController->selectBitRate(tiers[chosen] * kBitRateTierFactor);
        }
    }
    const std::string frameRateKey = prefix + "video_framerate";
    if (hasKey(parameters, frameRateKey.c_str())) {
        // The stored value is one below the rate: 14 selects 15 frames a second, and 0 selects 1.
        cameraController->selectFrameRate(intOf(parameters, frameRateKey.c_str()) + 1);
    }
}

// ----- Start, stop, restart -------------------------------------------------

void CameraMain::start() {
    // The notice is armed even without a controller; update counts it down and sends it.
    if (cameraController != nullptr) {
        cameraController->start();
    }
    editNoticeDelay = kEditNoticeDelay;
}

// Unlike start and restart, this arms no edit notice, and a notice already counting down still
// goes out.
void CameraMain::stop() {
    if (cameraController != nullptr) {
        cameraController->stop();
    }
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    if (registered.stopVideoClient2) {
        registered.stopVideoClient2(AccountData::getInstance()->getCameraInfo().id);
    }
}

// Viewers' video and the capture are both stopped before the parameters change, and capture starts
// again only once the new size, rates and lens are set. A restart within the second sets the
// notice delay back to full, so a quick series of edits ends in one notice.
void CameraMain::restart() {
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    if (registered.stopVideoClient2) {
        registered.stopVideoClient2(AccountData::getInstance()->getCameraInfo().id);
    }
    if (cameraController != nullptr) {
        cameraController->stop();
    }
    if (registered.resetBitrateRatio) {
        registered.resetBitrateRatio();
    }
    setCameraParameters();
    if (cameraController != nullptr) {
        // Read again here, since the edit that led to the restart may have turned the camera off;
        // then the controller stays stopped.
        if (AccountData::getInstance()->getCameraInfo().isLive) {
            cameraController->start();
        } else {
            cameraController->stop();
        }
    }
    editNoticeDelay = kEditNoticeDelay;
}

// Moves only the switch. Capture is not started or stopped here, so callers pair this with restart
// or stop.
void CameraMain::setLiveCamera(bool on) {
    if (liveSwitch != nullptr) {
        liveSwitch->setSelStatus(on);
    }
}

// ----- The tick ---------------------------------------------------------------

void CameraMain::update(float dt) {
    barsTimeout -= dt;
    // The request waits while the window is in the background, and is cleared before it is acted
    // on so that it runs once.
    if (Hide_Status && !isBackgroud) {
        Hide_Status = false;
        Utils::hideSystemStatusBar(true);
        hidePalyerControl();
    }
    // barsMoving keeps a second slide from starting while one is still running.
    if (barsTimeout < 0 && !barsMoving) {
        hidePalyerControl();
    }
    if (cameraPlayer != nullptr) {
        // The count stops growing once past the limit, so the preview stays paused until something
        // sets previewIdleTime back. Below the limit the tick resumes a paused player, so pausing
        // the player without raising the count lasts only until the next tick.
        if (previewIdleTime > kPreviewIdleSeconds) {
            if (!cameraPlayer->getPause()) {
                cameraPlayer->setPause(true);
            }
        } else {
            previewIdleTime += dt;
            if (cameraPlayer->getPause()) {
                cameraPlayer->setPause(false);
            }
        }
    }
    updateFrameRate();
    updateSignalLamp();

    // The delay has three states: above zero it counts down, below zero the notice is due, and
    // zero is idle. From 1.0 with ticks of 0.4 it goes 0.6, 0.2, then -1, and the following tick
    // sends and returns it to 0.
    if (editNoticeDelay < 0) {
        editNoticeDelay = 0;
        MYJson::Value notice(MYJson::objectValue);
        notice["cameraId"] = static_cast<MYJson::UInt>(AccountData::getInstance()->getCameraInfo().id);
        (void)netlink::session().sendFrame(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, QelUtils::getFastString(notice),
                                           kCryptoAES, netlink::kServerAddress);
    } else if (editNoticeDelay > 0) {
        editNoticeDelay -= dt;
        if (editNoticeDelay <= 0) {
            // A fixed negative value, because a countdown landing exactly on 0 would read as idle
            // and the notice would never be sent.
            editNoticeDelay = -1.0f;
        }
    }

    AccountData* account = AccountData::getInstance();
    account::SecurityDataLink* security = account->getSecurityData();
    // The alarm moves from the security data to the account, so it is shown once. While the
    // account's own flag is still set, a new alarm waits in the security data.
    if (!account->getIsAlarm() && security != nullptr && security->getIsAlarm()) {
        account->setIsAlarm(true);
        security->setIsAlarm(false);
        if (const std::function<void()>& showAlarm = shell::registry().showAlarm) {
            showAlarm();
        }
    }

    // Restarting from 0 drops the overshoot, so the gap is a little over the interval: ticks of
    // 0.3 send on every fourth, 1.2 seconds apart.
    announceTimer += dt;
    if (announceTimer > kAnnounceInterval) {
        announceTimer = 0;
        netlink::session().sendUDPFrame(kAnnounceCommand, kAnnounceType, kAnnounceFlag,
                                        announcement(account->getCameraInfo().id), "");
    }
}

std::string CameraMain::announcement(uint32_t cameraId) {
    MYJson::Value payload(MYJson::objectValue);
    payload["name"] = kAnnounceName;
    // Sent as decimal text, not as a number: id 1234 becomes "1234".
    payload["serial_number"] = std::to_string(cameraId);
    payload["publickey"] = "";
    payload["association"] = true;
    return QelUtils::getFastString(payload);
}

void CameraMain::updateFrameRate() {
    if (rateText == nullptr) {
        return;
    }
    const std::string rates =
        "Fps: " + std::to_string(FRAME_RATE.load()) + "  Bitrate: " + std::to_string(BIT_RATE.load()) + "Kb";
    // The text is built every tick but set only when a figure has changed.
    if (rates != rateText->getString()) {
        // Every 5 s at most: the hand-off measures over that window.
        tess::log("CameraMain: %s", rates.c_str());
        rateText->setString(rates);
    }
}

// ----- The back key -----------------------------------------------------------

void CameraMain::backView() {
    // One press does one thing, in this order: a loading screen swallows it, an open message box
    // closes, an open picker is removed, and only then comes the question about leaving.
    tess::Scene* running = tess::Director::getInstance()->getRunningScene();
    if (running == nullptr) {
        return;
    }
    if (running->getChildByName("loading") != nullptr) {
        return;
    }
    // As on every screen: the box closes as a tap beside it would, read.
    if (closeMessageBoxAsTapped(this)) {
        return;
    }
    if (tess::Node* pick = running->getChildByName("UIEditCellButton::showCallback")) {
        pick->removeFromParent();
        return;
    }
    showOKCancelBoxVideo(
        Language::getInstance()->getStringByKey(kTextSureToExitApp), "",
        [](tess::Ref*, PopListView::ButtonType) { tess::Director::getInstance()->end(); },
        [](tess::Ref*, PopListView::ButtonType) {});
}

// ----- Teardown ---------------------------------------------------------------

void CameraMain::endController() {
    // The destructor comes here again after endServices, and that second call ends at this test.
    if (cameraController == nullptr) {
        return;
    }
    AccountData* account = AccountData::getInstance();
    // The store lets go of the controller before it is deleted, so nobody can fetch a dangling
    // pointer from it.
    clearIfOwn([account] { return account->getCameraController(); },
               [account](CameraController* controller) { account->setCameraController(controller); },
               cameraController);
    stop_audio_echo();
    cameraController->stop();
    delete cameraController;
    // The page can live on after endServices, and its start, stop and restart test this pointer.
    cameraController = nullptr;
}

void CameraMain::endServices() {
    endController();
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    // The destructor calls this hook again when the page goes, so the hook has to bear a second
    // call.
    if (registered.destroyHubService) {
        registered.destroyHubService();
    }
}

CameraMain::~CameraMain() {
    AccountData* account = AccountData::getInstance();
    // The controller holds the player's raw pointer, so it must be gone before the player is
    // released.
    endController();
    cameraPlayer = nullptr; // after the controller that drew into it
    clearIfOwn([account] { return account->getCameraMain(); },
               [account](CameraMain* page) { account->setCameraMain(page); }, this);
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    if (registered.destroyHubService) {
        registered.destroyHubService();
    }
    m_frames.clear();
}
