// The hub service's recording control, alarms, detection events and
// peer-to-peer play.
#include "app/hub/service/HubContral.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraData.h"
#include "app/common/QelUtils.h"
#include "app/hub/HubRegistry.h"
#include "app/hub/stream/CloudRecorder.h"
#include "app/hub/stream/ConstRecordingClient.h"
#include "app/hub/stream/LocalRecordingClient.h"
#include "app/hub/stream/RecordingClient.h"
#include "app/hub/stream/RelayClient.h"
#include "engine/base/Log.h"

// ----- Recording control ----------------------------------------------------

void HubContral::startRecordingByCameraId(uint32_t cameraId) {
    tess::log("startRecordingByCameraId : %d", static_cast<int>(cameraId));
    if (getVideoB2ClientByCameraId(cameraId) != nullptr) {
        return;
    }
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(cameraId);
    if (camera.ipAddress.empty()) {
        return;
    }
    const MYJson::Value parameters = QelUtils::getJsonFromWire(camera.parameters);
    const int cameraHubId = parameters.isObject() && parameters.isMember("cameraHubId")
                                ? parameters["cameraHubId"].asInt()
                                : 0;
    tess::log("cameraHubId : %d", cameraHubId);
    if (cameraHubId <= 0) {
        return;
    }
    // The address from the account's record, credentials percent-encoded;
    // "" for an address that is not a plain IP literal and port.
    const std::string url = hubCameraStreamUrl(camera);
    if (url.empty()) {
        return;
    }
    auto* recorder = new EncryptVideoB2Client(url, 0, cameraId, hub::registry().cacheEnvironment);
    recorder->init();
    recorder->start();
    m_listVideoB2Client.push_back(recorder);
}

void HubContral::stopRecordingByCameraId(uint32_t cameraId) {
    for (auto it = m_listVideoB2Client.begin(); it != m_listVideoB2Client.end(); ++it) {
        if ((*it)->getCameraId() == cameraId) {
            delete *it;
            m_listVideoB2Client.erase(it);
            return;
        }
    }
}

bool HubContral::getIsRecording(uint32_t cameraId) {
    const int type = AccountData::getInstance()->getRecordingType();
    if (type == RECORDING_TYPE_B2 || type == RECORDING_TYPE_S3_LOCAL) {
        ConstRecordingClient* ownRecorder = m_pConstRecordingClient.load();
        if (ownRecorder != nullptr && ownRecorder->getCameraId() == cameraId) {
            return ownRecorder->getIsRecording();
        }
        EncryptVideoB2Client* recorder = getVideoB2ClientByCameraId(cameraId);
        return recorder != nullptr && recorder->getIsRecording();
    }
    if (m_pRecordingClient != nullptr && m_pRecordingClient->getCameraId() == cameraId) {
        return m_pRecordingClient->IsRuning();
    }
    EncryptVideoClient* relay = getVideoClient(cameraId);
    return relay != nullptr && relay->IsRuning();
}

void HubContral::resetBitrateRatio() {
    if (ConstRecordingClient* ownRecorder = m_pConstRecordingClient.load()) {
        ownRecorder->resetBitrateRatio();
    }
}

// ----- Alarms ---------------------------------------------------------------

void HubContral::pushCameraAlarm(uint32_t cameraId) {
    std::lock_guard<std::mutex> hold(m_alarmMutex);
    for (CameraAlarmData& alarm : m_listCameraAlarm) {
        if (alarm.nCameraId == cameraId) {
            alarm.fRemainTime = kAlarmHold;
            return;
        }
    }
    m_listCameraAlarm.push_back(CameraAlarmData{cameraId, kAlarmHold});
}

bool HubContral::getCameraAlarmData(uint32_t cameraId, CameraAlarmData* out) {
    std::lock_guard<std::mutex> hold(m_alarmMutex);
    for (const CameraAlarmData& alarm : m_listCameraAlarm) {
        if (alarm.nCameraId == cameraId) {
            if (out != nullptr) {
                *out = alarm;
            }
            return true;
        }
    }
    return false;
}

size_t HubContral::alarmCount() {
    std::lock_guard<std::mutex> hold(m_alarmMutex);
    return m_listCameraAlarm.size();
}

// ----- Detection events -----------------------------------------------------

void HubContral::markOwnMotion(bool (*wanted)(int alertType)) {
    AccountData* account = AccountData::getInstance();
    int alertType = 0;
    if (auto* own = dynamic_cast<CameraData*>(account->getCameraData())) {
        alertType = own->getAlertType();
    } else { // the plain record: its parameters' "alarm_mode" all the same
        const MYJson::Value parameters = QelUtils::getJsonFromWire(account->getCameraInfo().parameters);
        alertType = parameters.isObject() && parameters["alarm_mode"].isIntegral() ? parameters["alarm_mode"].asInt() : 0;
    }
    ConstRecordingClient* ownRecorder = m_pConstRecordingClient.load();
    if (wanted(alertType) && ownRecorder != nullptr) {
        ownRecorder->setMotionStatus(1);
    }
}

void HubContral::motionEvent() {
    markOwnMotion([](int type) { return type == 1 || type == 3; });
}

void HubContral::soundEvent() {
    markOwnMotion([](int type) { return type == 2 || type == 3; });
}

void HubContral::peopleEvent() {
    markOwnMotion([](int type) { return type == 4; });
}

void HubContral::ftpMotionEvent(uint32_t cameraId) {
    if (AccountData::getInstance()->getAlertTypeById(cameraId) == 0) {
        return;
    }
    if (EncryptVideoB2Client* recorder = getVideoB2ClientByCameraId(cameraId)) {
        recorder->setMotionStatus(1);
    }
}

// ----- Peer-to-peer play ----------------------------------------------------

void HubContral::startP2PPlay() {
    if (m_pLocalRecordingClient == nullptr) {
        m_pLocalRecordingClient = new LocalRecordingClient(0, AccountData::getInstance()->getCameraInfo().id);
    }
    if (!m_pLocalRecordingClient->IsRuning()) {
        m_pLocalRecordingClient->init();
        m_pLocalRecordingClient->setP2P(true);
        m_pLocalRecordingClient->start();
    }
    tess::log("HubContral::startP2PPlay");
}

void HubContral::p2pPlayAck() {
    if (m_pLocalRecordingClient != nullptr) {
        m_pLocalRecordingClient->setAckOK();
    }
    tess::log("HubContral::p2pPlayAck");
}

void HubContral::stopP2PPlay() {
    if (m_pLocalRecordingClient != nullptr) {
        m_pLocalRecordingClient->stop();
    }
    tess::log("HubContral::stopP2PPlay");
}
