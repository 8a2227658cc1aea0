// The camera-mode page's server commands: talk-back sound (80), an edit of
// this computer's camera (34) and the link's error notices (0).
//
// Commands 34 and 80 act only when they came over the signed-in server
// link, and an edit only when it names the own camera: anything else that
// reaches the bus (a LAN or relay connection, another camera's id) is
// dropped without an answer.
#include "app/cameramode/CameraMain.h"

#include "app/account/AccountData.h"
#include "app/account/CameraParameters.h"
#include "app/cameramode/CameraController.h"
#include "app/cameramode/CameraData.h"
#include "app/cameramode/CameraModeLinks.h"
#include "app/cameramode/TalkBack.h"
#include "app/common/Globals.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/net/DeviceFrames.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/platform/AudioController.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SelectItem.h"
#include "app/shell/NetErrorExit.h"
#include "engine/base/Log.h"

namespace params = account::parameters;

namespace {

constexpr int kTalkPlaying = 1;
constexpr int kTalkEnded = 2;

} // namespace

void CameraMain::onServerFrameEvent(const netlink::Reply& frame) {
    switch (frame.cmd) {
    case FRAME_CMD_PLAYER_SOUND:
    case FRAME_CMD_CAMERA_EDIT: {
        const cameramode::CameraModeLinks& links = cameramode::links();
        if (!(links.fromSignedInLink && links.fromSignedInLink(frame))) {
            return;
        }
        if (frame.cmd == FRAME_CMD_PLAYER_SOUND) {
            onTalkBack(frame.payload);
        } else if (frame.type == FRAME_CMD_REQ) {
            onCameraEdit(frame);
        }
        return;
    }
    case FRAME_CMD_NET_ERROR:
        onNetError(frame.payload);
        return;
    default:
        return;
    }
}

void CameraMain::onTalkBack(const std::string& payload) {
    if (SHOW_ALERM) {
        return;
    }
    AudioController* audio = cameraController != nullptr ? cameraController->getAudioController() : nullptr;
    if (audio == nullptr) {
        return;
    }
    std::string sound;
    if (cameramode::readTalkBack(payload, &sound) == cameramode::TalkBack::Sound) {
        audio->setCurStatus(kTalkPlaying);
        // The audio controller refuses (and logs once) a packet longer than its record.
        audio->pushAudioData(sound, true);
    } else {
        audio->setCurStatus(kTalkEnded);
    }
}

void CameraMain::onCameraEdit(const netlink::Reply& frame) {
    const std::string& payload = frame.payload;
    const MYJson::Value& edit = frame.json;
    const int64_t named = edit.isObject() && edit.isMember("cameraId") ? edit["cameraId"].asInt64() : 0;
    if (named <= 0) {
        return;
    }
    const uint32_t own = AccountData::getInstance()->getCameraInfo().id;
    if (own == 0 || static_cast<uint64_t>(named) != own) {
        tess::log("CameraMain: camera edit for %lld refused, not this camera", static_cast<long long>(named));
        return;
    }
    if (CameraData* camera = dynamic_cast<CameraData*>(AccountData::getInstance()->getCameraData())) {
        // This device's own address stays its record's: an edit from a
        // viewer does not move it.
        const strTag_Camera_Info before = camera->getCameraInfo();
        camera->setCameraData(payload);
        strTag_Camera_Info edited = camera->getCameraInfo();
        edited.addrId = before.addrId;
        edited.ipAddress = before.ipAddress;
        camera->setCameraInfo(edited);
    }
    const MYJson::Value parameters = QelUtils::getJsonFromWire(edit["parameters"].asString());
    const bool live = params::isLive(parameters);
    tess::log("CameraMain: camera edit applied, live %d", live ? 1 : 0);
    if (live) {
        setLiveCamera(true);
        restart();
    } else {
        setLiveCamera(false);
        stop();
    }
    netlink::Session& session = netlink::session();
    (void)session.sendFrame(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress);
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    (void)session.sendFrame(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_RES, QelUtils::getFastString(reply),
                            netlink::deviceFrameCrypto(), frame.source);
}

void CameraMain::onNetError(const std::string& payload) {
    shell::NetErrorActions actions;
    actions.showBox = [this](const std::string& message, const std::function<void(tess::Ref*)>& closed) {
        if (isLandscape) {
            showMessageBox2(message, "", this, closed);
            return;
        }
        showMessageBox(message, "", closed);
    };
    shell::actOnNetError("CameraMain", shell::netErrorCode(payload), actions);
}
