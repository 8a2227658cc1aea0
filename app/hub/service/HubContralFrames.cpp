// The hub service's server frames: a viewer's live requests (83), the
// security status (48), a viewer's hub settings (114) and the recorders'
// upload addresses (176).
#include "app/hub/service/HubContral.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/hub/ftp/CameraFtp.h"
#include "app/hub/stream/CloudRecorder.h"
#include "app/hub/stream/ConstRecordingClient.h"
#include "app/hub/service/HubOwnRecords.h"
#include "app/hub/stream/RecordingClient.h"
#include "app/hub/stream/RelayClient.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/shell/ShellRegistry.h"
#include "app/video/StreamAddress.h"

namespace {

constexpr uint8_t kLiveRequest = FRAME_CMD_PLAY_REQUEST;           // 83
constexpr uint8_t kSecurityStatus = FRAME_CMD_SECURITY_STATUS_BROADCAST; // 48
constexpr uint8_t kUploadAddress = FRAME_CMD_B2_UPLOAD_URL;          // 176
constexpr int kLiveStart = 1;
constexpr int kLiveKeep = 2;
constexpr int kLiveStop = 3;
constexpr int kArmStatusAlarm = 9;
constexpr const char* kOwnMakeAddress = "127.0.0.1:22345"; // cameras of type 1

bool isUnsigned32(const MYJson::Value& value) {
    return value.isIntegral() && value.asLargestInt() >= 0 && value.asLargestInt() <= 0xFFFFFFFFLL;
}

// An unsigned camera id of an object member; 0 when missing or not one.
uint32_t idOf(const MYJson::Value& object, const char* key) {
    return object.isObject() && object.isMember(key) && isUnsigned32(object[key])
               ? static_cast<uint32_t>(object[key].asLargestUInt())
               : 0;
}

std::string statusOne() {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    return QelUtils::getFastString(reply);
}

} // namespace

void HubContral::onServerFrameEvent(const netlink::Reply& frame) {
    if (frame.cmd == kLiveRequest && frame.type == FRAME_CMD_REQ) {
        liveRequest(frame);
    } else if (frame.cmd == kSecurityStatus) {
        securityStatus(frame);
    } else if (frame.cmd == FRAME_CMD_HUB_UPDATE && frame.type == FRAME_CMD_REQ) {
        hubSettings(frame);
    } else if (frame.cmd == kUploadAddress) {
        uploadAddress(frame);
    }
}

void HubContral::replyServed(uint8_t cmd, uint32_t destination) {
    (void)netlink::session().sendFrame(cmd, FRAME_CMD_RES, statusOne(), kCryptoNone, destination);
}

// ----- Live requests (83) ---------------------------------------------------

void HubContral::liveRequest(const netlink::Reply& frame) {
    const MYJson::Value& request = frame.json;
    if (!request.isObject() || !request.isMember("command") || !request["command"].isIntegral()) {
        return;
    }
    const int command = request["command"].asInt();
    const uint32_t ownId = AccountData::getInstance()->getCameraInfo().id;
    if (command == kLiveStart) {
        // Only the camera's id is taken from the request: everything else
        // comes from the account's own record of that camera.
        startLive(frame, idOf(request["cameraInfo"], "id"));
    } else if (command == kLiveKeep) {
        const uint32_t cameraId = idOf(request, "cameraId");
        if (ownId != 0 && cameraId == ownId) {
            if (m_pRecordingClient != nullptr && m_pRecordingClient->IsRuning()) {
                m_pRecordingClient->setAckOK();
            }
        } else if (EncryptVideoClient* client = getVideoClient(cameraId)) {
            if (client->IsRuning()) {
                client->setAckOK();
            }
        }
    } else if (command == kLiveStop) {
        const uint32_t cameraId = idOf(request, "cameraId");
        if (ownId != 0 && cameraId == ownId) {
            if (m_pRecordingClient != nullptr) {
                m_pRecordingClient->setPuse(true);
            }
        } else {
            stopVideoClient2(cameraId);
        }
    }
}

void HubContral::startLive(const netlink::Reply& frame, uint32_t cameraId) {
    if (cameraId == 0) {
        return; // names no camera
    }
    AccountData* account = AccountData::getInstance();
    const uint32_t viewer = frame.source;
    if (cameraId == account->getCameraInfo().id) {
        netlink::session().openVideoConnect();
        if (m_pRecordingClient == nullptr) {
            m_pRecordingClient = new RecordingClient(viewer, cameraId);
            m_pRecordingClient->init();
        }
        m_pRecordingClient->start();
        replyServed(kLiveRequest, viewer);
        return;
    }

    // A LAN camera of this hub, as the account's camera list has it.
    const strTag_Camera_Info camera = account->getCameraInfoByID(cameraId);
    const int ownHub = hub::ownHubRecord().id;
    if (camera.id != cameraId || ownHub == 0 || camera.hubId != ownHub) {
        return; // not a camera of this hub: ignored
    }
    std::string url;
    if (camera.type == 1) {
        // The service's own make: its stream would be served on this
        // computer's loopback RTSP port, which nothing here serves.
        const strTag_Camera_Info own = account->getCameraInfo();
        const std::string password = account->getCameraPassword();
        url = "rtsp://" + percentEncodeUserInfo(own.username) + ":" +
              percentEncodeUserInfo(password.empty() ? own.password : password) + "@" + kOwnMakeAddress + "/";
    } else {
        if (camera.parameters.empty()) {
            return;
        }
        const MYJson::Value parameters = QelUtils::getJsonFromWire(camera.parameters);
        const bool attached = parameters.isObject() && parameters.isMember("cameraHubId") &&
                              parameters["cameraHubId"].isIntegral() && parameters["cameraHubId"].asInt() > 0;
        url = attached ? hubCameraStreamUrl(camera) : std::string();
    }

    EncryptVideoClient* current = getVideoClient(cameraId);
    if (current != nullptr && current->IsRuning()) {
        current->setService(true); // one viewer per camera: the first keeps the stream
        return;
    }
    if (current != nullptr) {
        removeVideoClient(cameraId);
        m_listDelVideoClient.push_back(current);
    }
    netlink::session().openVideoConnect();
    auto* client = new EncryptVideoClient(url, viewer, cameraId, false);
    client->init();
    client->setService(true);
    client->start();
    m_listVideoClient.push_back(client);
    replyServed(kLiveRequest, viewer);
}

// ----- Security status (48) -------------------------------------------------

void HubContral::securityStatus(const netlink::Reply& frame) {
    const MYJson::Value& status = frame.json;
    if (!status.isObject() || !status.isMember("arm_status") || !status["arm_status"].isIntegral()) {
        return; // no status to act on
    }
    AccountData* account = AccountData::getInstance();
    const shell::ShellRegistry& shell = shell::registry();
    if (status["arm_status"].asInt() == kArmStatusAlarm) {
        if (hub::ownHubSirenEnabled() && !account->getIsAlarm()) {
            account->setIsAlarm(true);
            if (shell.showAlarm) {
                shell.showAlarm();
            }
        }
    } else if (account->getIsAlarm()) {
        account->setIsAlarm(false);
        if (shell.hideAlarm) {
            shell.hideAlarm();
        }
    }
}

// ----- Hub settings from a viewer (114) --------------------------------------

void HubContral::hubSettings(const netlink::Reply& frame) {
    const MYJson::Value& request = frame.json;
    if (!request.isObject() || !request["name"].isString() || !request["parameters"].isString()) {
        return;
    }
    const std::string name = request["name"].asString();
    const MYJson::Value asked = QelUtils::getJsonFromWire(request["parameters"].asString());
    if (name.empty() || name.size() > kMaxHubNameBytes || name.find('\0') != std::string::npos ||
        !asked.isObject() || !asked["siren"].isIntegral() ||
        (asked["siren"].asInt() != 0 && asked["siren"].asInt() != 1)) {
        return;
    }
    // Our own record's parameters with the viewer's siren: the viewer
    // changes the name and the siren, nothing else of the hub.
    const strTag_Hub_Info own = hub::ownHubRecord();
    MYJson::Value parameters = QelUtils::getJsonFromWire(own.parameters);
    if (!parameters.isObject()) {
        parameters = MYJson::Value(MYJson::objectValue);
    }
    parameters["siren"] = asked["siren"].asInt();
    MYJson::Value settings(MYJson::objectValue);
    settings["hubId"] = own.id;
    settings["name"] = name;
    settings["parameters"] = QelUtils::getFastString(parameters);
    const std::string text = QelUtils::getFastString(settings);
    hub::applyOwnHubSettings(text);
    (void)netlink::session().sendFrame(FRAME_CMD_HUB_UPDATE, FRAME_CMD_REQ, text, kCryptoAES, netlink::kServerAddress);
    replyServed(FRAME_CMD_HUB_UPDATE, frame.source);
}

// ----- Upload address (176) -------------------------------------------------

void HubContral::uploadAddress(const netlink::Reply& frame) {
    const MYJson::Value& reply = frame.json;
    if (!reply.isObject() || !reply["status"].isIntegral() || reply["status"].asInt() != 1) {
        return;
    }
    const std::string url = reply["uploadUrl"].isString() ? reply["uploadUrl"].asString() : std::string();
    const std::string token =
        reply["authorizationToken"].isString() ? reply["authorizationToken"].asString() : std::string();
    if (ConstRecordingClient* ownRecorder = m_pConstRecordingClient.load()) {
        ownRecorder->updateUrl(frame.sequence, url, token);
    }
    for (EncryptVideoB2Client* recorder : m_listVideoB2Client) {
        recorder->updateUrl(frame.sequence, url, token);
    }
}
