// "Done": the rows read back into the camera record and the save sent.
// A save whose answer is lost is read back: the record the server holds is
// compared with what was saved.
//
// Every check that can stop the save (the name, a free plan's limit, a
// device address that is this program's own, the device's mode) comes
// before anything is sent or marked, and the plan detach goes out only
// with the save itself.
#include "app/account/AccountData.h"
#include "app/camerasettings/CameraSettingCommands.h"
#include "app/camerasettings/CameraSettingRules.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/DeviceFrames.h"
#include "app/net/Session.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/base/Log.h"

using namespace camerasettings;

namespace {

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

bool switchState(const ItemSwitchButtonStd* row) { return row != nullptr && row->getState(); }
int selectIndex(const ItemSelectListStd* row) { return row != nullptr ? row->getState() : 0; }
int sliderPercent(const tess::ui::Slider* slider) { return slider != nullptr ? slider->getPercent() : 0; }

} // namespace

void CameraSettingView::doneCallback(tess::Ref*) {
    if (m_pCameraName == nullptr) {
        return;
    }
    // What the person left unchanged goes as the account lists it now.
    followCameraRecord();
    SaveInputs inputs;
    inputs.name = m_pCameraName->getString();
    inputs.live = switchState(m_pLiveSwitch);
    inputs.audio = switchState(m_pAudioSwitch);
    inputs.flip = switchState(m_pFlipSwitch);
    inputs.motionDetect = switchState(m_pMotionSwitch);
    inputs.soundDetect = switchState(m_pSoundSwitch);
    inputs.motionSensitivity = sliderPercent(m_pMotionSlider);
    inputs.soundSensitivity = sliderPercent(m_pSoundSlider);
    inputs.hasTorchRow = m_pTorchMode != nullptr;
    inputs.torchMode = selectIndex(m_pTorchMode);
    inputs.alarmMode = selectIndex(m_pAlarmType);
    inputs.sensorType = selectIndex(m_pSensorType);
    inputs.bandwidthMode = selectIndex(m_pBandwidthMode);
    inputs.videoLevel = selectIndex(m_pVideoLevel);
    if (m_pVideoSize != nullptr) {
        inputs.videoSizeKey = m_pVideoSize->getPopItemData().key;
        inputs.videoSizeText = m_pVideoSize->getPopItemData().text;
    }
    inputs.bitRate = selectIndex(m_pBitrate);
    inputs.frameRate = selectIndex(m_pFramerate);
    inputs.hasNtscPalCell = m_pNtscPal != nullptr;
    if (m_pNtscPal != nullptr) {
        inputs.ntscPalKey = m_pNtscPal->getPopItemData().key;
    }
    inputs.recordingTypeKey = m_pRecordingType != nullptr ? m_pRecordingType->getPopItemData().key : kPlanKeyNone;
    inputs.storageSpaceId = m_storageSpace.id;
    inputs.hasVideoSizes = m_bHasVideoSizes;

    AccountData* account = AccountData::getInstance();
    bool freeMobilePlan = false;
    if (m_storageSpace.id > 0) {
        const StorageSpaceData space = account->getStorageSpaceDataById(m_storageSpace.id);
        freeMobilePlan = space.sub_type == "free" && space.type == "Mobile";
    }
    if (const int refusal = saveRefusal(inputs, freeMobilePlan)) {
        showMessageBox(text(refusal), "", nullptr);
        return;
    }

    const bool viewer = account->getCurMode() == 1;
    if (viewer && m_cameraInfo.addrId == SRCADDRID.load()) {
        showMessageBox(text(kTextCameraOffline), "", nullptr);
        return;
    }
    if (viewer && m_bCheckDeviceMode) {
        MYJson::Value question(MYJson::objectValue);
        question["addrId"] = MYJson::Value(static_cast<MYJson::UInt>(m_cameraInfo.addrId));
        (void)askFor(FRAME_CMD_DEVICE_MODE, QelUtils::getFastString(question), kCryptoAES, netlink::kServerAddress,
                     waitStyle());
        return;
    }

    const SaveResult save = buildSavePayload(inputs, m_cameraInfo);
    if (save.detachPlan) {
        const StorageSpaceData attached = account->getStorageSpaceDataByCameraId(m_cameraInfo.id);
        if (attached.id != -1) {
            MYJson::Value detach(MYJson::objectValue);
            detach["billingId"] = attached.id;
            detach["cameraId"] = 0;
            (void)sendFrame(FRAME_CMD_STORAGE_BIND, QelUtils::getFastString(detach), kCryptoAES, netlink::kServerAddress);
        }
    }
    if (save.liveChanged) {
        tess::log("----%s----\n", m_cameraInfo.parameters.c_str());
        tess::log("====%s====\n", QelUtils::getFastString(save.parameters).c_str());
    }
    m_bStreamChanged = m_bStreamChanged || save.streamChanged;
    m_bNtscPalChanged = m_bNtscPalChanged || save.ntscPalChanged;
    m_bSaving = true;

    // Sent to the camera's device in the viewer, to the server in camera
    // and hub mode (with its notice to the devices beside it).
    AskStyle saving = savingStyle(save.payload);
    saving.onSent = [this, viewer, payload = save.payload] {
        if (!viewer) {
            m_strSaveParameters = payload;
            (void)sendFrame(FRAME_CMD_CAMERA_SAVED, payload, kCryptoAES, netlink::kDevicesAddress);
        }
        tess::log("CameraSettingView: saved camera %u", m_cameraInfo.id);
    };
    if (viewer) {
        (void)askFor(FRAME_CMD_CAMERA_EDIT, save.payload, netlink::deviceFrameCrypto(), m_cameraInfo.addrId, saving);
    } else {
        (void)askFor(FRAME_CMD_CAMERA_EDIT, save.payload, kCryptoAES, netlink::kServerAddress, saving);
    }
}

// ---------------------------------------------------------------------------
// A save whose answer was lost

AskStyle CameraSettingView::savingStyle(const std::string& payload) {
    // The save may have been made though its answer went with the
    // connection, or never came: the record is read back and compared with
    // what was saved. A save pressed meanwhile is read back for itself.
    AskStyle style = waitStyle();
    style.recheck = [this, payload] { readBackSave(payload); };
    return style;
}

void CameraSettingView::readBackSave(const std::string& payload) {
    netlink::Request request;
    request.cmd = FRAME_CMD_CAMERA_GET;
    request.payload = cameraIdPayload(m_cameraInfo.id);
    request.crypto = kCryptoAES;
    request.destination = netlink::kServerAddress;
    if (ask(request, [this, payload](const netlink::Reply& reply) { saveReadBack(reply, payload); },
            savingStyle(payload))) {
        tess::log("CameraSettingView: the record of camera %u read back", m_cameraInfo.id);
    }
}

void CameraSettingView::saveReadBack(const netlink::Reply& reply, const std::string& payload) {
    const MYJson::Value& record = reply.json["info"];
    if (!record.isObject()) {
        readBackTellsNothing(); // no record to look at
        return;
    }
    takeCameraRecord(record);
    if (!recordHoldsSave(payload, record)) {
        // Not made: the rows keep what was chosen for another Done, or the
        // save pressed meanwhile goes.
        tess::log("CameraSettingView: the server does not hold the save of camera %u", m_cameraInfo.id);
        tellChangeNotMade();
        return;
    }
    tess::log("CameraSettingView: the server holds the save of camera %u whose answer was lost", m_cameraInfo.id);
    if (AccountData::getInstance()->getCurMode() != 1) {
        m_strSaveParameters = payload;
    }
    leaveSaved();
}

bool CameraSettingView::recordHoldsSave(const std::string& savePayload, const MYJson::Value& record) {
    const MYJson::Value save = QelUtils::getJsonFromWire(savePayload);
    if (!save.isObject() || !record.isObject() || !record["name"].isString() ||
        record["name"].asString() != save["name"].asString()) {
        return false;
    }
    const MYJson::Value saved = QelUtils::getJsonFromWire(save["parameters"].asString());
    const MYJson::Value held =
        record["parameters"].isString() ? QelUtils::getJsonFromWire(record["parameters"].asString()) : MYJson::Value();
    if (!saved.isObject() || !held.isObject()) {
        return false;
    }
    for (const std::string& key : saved.getMemberNames()) {
        if (!held.isMember(key) || !QelUtils::sameJsonValue(saved[key], held[key])) {
            return false;
        }
    }
    return true;
}
