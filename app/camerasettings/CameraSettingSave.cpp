// "Done": the rows read back into the camera record and the save sent.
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

    // An answer lost with the connection the link left may hide a save
    // made: once signed in again the list shows the record as the server
    // holds it.
    AskStyle saving = waitStyle();
    saving.recheck = [this] { sendOpeningRequests(0); };
    if (viewer) {
        (void)askFor(FRAME_CMD_CAMERA_EDIT, save.payload, netlink::deviceFrameCrypto(), m_cameraInfo.addrId, saving);
    } else {
        m_strSaveParameters = save.payload;
        if (askFor(FRAME_CMD_CAMERA_EDIT, save.payload, kCryptoAES, netlink::kServerAddress, saving)) {
            (void)sendFrame(FRAME_CMD_CAMERA_SAVED, save.payload, kCryptoAES, netlink::kDevicesAddress);
        }
    }
    tess::log("CameraSettingView: saved camera %u", m_cameraInfo.id);
}
