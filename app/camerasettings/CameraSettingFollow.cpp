// The settings list following the camera's record while the page is open:
// each row the person has not changed shows the record as the account
// lists it now, so Done carries the person's changes over that record.
#include "app/account/CameraParameters.h"
#include "app/camerasettings/CameraRecordFollow.h"
#include "app/camerasettings/CameraSettingRules.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/RecordField.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/base/Log.h"
#include "engine/ui/UIText.h"

namespace params = account::parameters;

using namespace camerasettings;

namespace {

// The choices of the pick rows the record fills.
constexpr int kTorchChoices = 2;
constexpr int kAlarmTypeChoices = 5;
constexpr int kSensorTypeChoices = 3;
constexpr int kBandwidthChoices = 2;

struct RowValues {
    bool live;
    bool audio;
    bool flip;
    bool motion;
    bool sound;
    int torch;
    int motionSensitivity;
    int soundSensitivity;
    int alarmType;
    int sensorType;
    int bandwidth;
    std::string ntscPal;
};

// What the list build puts in each row for the record's parameters.
RowValues rowValues(const MYJson::Value& read) {
    RowValues values;
    values.live = params::integer(read, params::kLive) != 0;
    values.audio = params::integer(read, params::kAudio) != 0;
    values.flip = params::isFlipped(read);
    values.motion = params::integer(read, params::kMotionDetect) != 0;
    values.sound = params::integer(read, params::kSoundDetect) != 0;
    values.torch = choiceShown(params::integer(read, params::kTorchMode), kTorchChoices);
    values.motionSensitivity = read[params::kMotionSensitivity].asInt();
    values.soundSensitivity = read[params::kSoundSensitivity].asInt();
    values.alarmType = choiceShown(read["alarm_mode"].asInt(), kAlarmTypeChoices);
    values.sensorType = choiceShown(read["sensor_type"].asInt(), kSensorTypeChoices);
    values.bandwidth = choiceShown(read["video_bandwidth"].asInt(), kBandwidthChoices);
    values.ntscPal = read["ntsc_pal"].asInt() == 1 ? "1" : "2";
    return values;
}

} // namespace

void CameraSettingView::followCameraRecord() {
    const strTag_Camera_Info listed = listedCamera(m_cameraInfo.id);
    if (listed.id == 0 || sameListedFields(listed, m_listedSeen)) {
        return;
    }
    m_listedSeen = listed;
    if (sameListedFields(listed, m_cameraInfo)) {
        return;
    }
    takeListedFields(listed, m_cameraInfo);
    tess::log("CameraSettingView: camera %u as the account lists it now", m_cameraInfo.id);
    followRows();
}

void CameraSettingView::seedRecordFields() {
    const auto textOf = [](const ItemPopEditBox* row) { return row != nullptr ? row->getString() : std::string(); };
    m_nameField = widgets::RecordField<std::string>(textOf(m_pCameraName));
    m_ipField = widgets::RecordField<std::string>(textOf(m_pCameraIp));
    const auto state = [](const ItemSwitchButtonStd* row) { return row != nullptr && row->getState(); };
    m_liveField = widgets::RecordField<bool>(state(m_pLiveSwitch));
    m_audioField = widgets::RecordField<bool>(state(m_pAudioSwitch));
    m_flipField = widgets::RecordField<bool>(state(m_pFlipSwitch));
    m_motionField = widgets::RecordField<bool>(state(m_pMotionSwitch));
    m_soundField = widgets::RecordField<bool>(state(m_pSoundSwitch));
    const auto index = [](const ItemSelectListStd* row) { return row != nullptr ? row->getState() : -1; };
    m_torchField = widgets::RecordField<int>(index(m_pTorchMode));
    m_alarmTypeField = widgets::RecordField<int>(index(m_pAlarmType));
    m_sensorTypeField = widgets::RecordField<int>(index(m_pSensorType));
    m_bandwidthField = widgets::RecordField<int>(index(m_pBandwidthMode));
    const auto percent = [](const tess::ui::Slider* slider) { return slider != nullptr ? slider->getPercent() : 0; };
    m_motionSensitivityField = widgets::RecordField<int>(percent(m_pMotionSlider));
    m_soundSensitivityField = widgets::RecordField<int>(percent(m_pSoundSlider));
    m_ntscPalField = widgets::RecordField<std::string>(m_pNtscPal != nullptr ? m_pNtscPal->getPopItemData().key
                                                                             : std::string());
    const auto keyOf = [](UIEditCellButton* cell) {
        return cell != nullptr ? cell->getPopItemData().key : std::string(kPlanKeyNone);
    };
    m_planField = widgets::RecordField<std::string>(keyOf(SelectCloundStorage));
    m_recordingTypeField = widgets::RecordField<std::string>(keyOf(m_pRecordingType));
    m_listedSeen = listedCamera(m_cameraInfo.id);
}

void CameraSettingView::followRows() {
    if (m_pCameraName == nullptr) {
        return; // no list built yet: it is built from the record as it is then
    }
    if (m_nLayoutType != kLayoutSettings && m_nLayoutType != kLayoutWifi) {
        return; // the upgrade progress page took the rows away
    }
    const MYJson::Value read = rowParameters(m_cameraInfo.parameters);
    const RowValues record = rowValues(read);
    int shown = 0; // rows that now show the record's new value
    shown += widgets::followCell(m_nameField, m_pCameraName, m_cameraInfo.name);
    shown += widgets::followCell(m_ipField, m_pCameraIp, m_cameraInfo.ipAddress);
    shown += widgets::followCell(m_liveField, m_pLiveSwitch, record.live);
    shown += widgets::followCell(m_audioField, m_pAudioSwitch, record.audio);
    shown += widgets::followCell(m_flipField, m_pFlipSwitch, record.flip);
    shown += widgets::followCell(m_torchField, m_pTorchMode, record.torch);
    shown += widgets::followCell(m_motionField, m_pMotionSwitch, record.motion);
    shown += widgets::followCell(m_soundField, m_pSoundSwitch, record.sound);
    if (widgets::followCell(m_motionSensitivityField, m_pMotionSlider, record.motionSensitivity)) {
        actionCallback(m_pMotionSlider); // its number beside it
        ++shown;
    }
    if (widgets::followCell(m_soundSensitivityField, m_pSoundSlider, record.soundSensitivity)) {
        actionCallback(m_pSoundSlider);
        ++shown;
    }
    shown += widgets::followCell(m_alarmTypeField, m_pAlarmType, record.alarmType);
    shown += widgets::followCell(m_sensorTypeField, m_pSensorType, record.sensorType);
    shown += widgets::followCell(m_ntscPalField, m_pNtscPal, record.ntscPal);
    shown += followPlan(read);
    if (widgets::followCell(m_bandwidthField, m_pBandwidthMode, record.bandwidth)) {
        // The pane of the mode the record now gives, laid out from it.
        if (m_pBandwidthMode->getState() == 1) {
            showManualBandwidth();
        } else {
            showAutoBandwidth();
        }
        ++shown;
    } else {
        followPane(read);
    }
    tess::log("CameraSettingView: %d rows of camera %u show the record's new values", shown, m_cameraInfo.id);
}

// ---------------------------------------------------------------------------
// The plan and recording type cells

bool CameraSettingView::followPlan(const MYJson::Value& read) {
    if (SelectCloundStorage == nullptr) {
        return false;
    }
    StorageSpaceData space;
    const PopItemData plan = planChoice(read, space);
    if (widgets::followCell(m_planField, SelectCloundStorage, plan.key)) {
        // A choice the record gives: what it stands for, and the type it
        // records. Nothing is bound or detached here: the record holds it.
        if (SelectCloundStorage->getPopItemData().key == plan.key) {
            m_storageSpace = space;
        } else {
            SelectCloundStorage->setSelectPopItemData(PopItemData{kPlanKeyNone, Language::GetShowStringByKey(kTextNone)});
            m_storageSpace = noStorageSpace();
        }
        chooseRecordingType(read);
        m_recordingTypeField = widgets::RecordField<std::string>(m_pRecordingType != nullptr
                                                                     ? m_pRecordingType->getPopItemData().key
                                                                     : std::string(kPlanKeyNone));
        return true;
    }
    // Saved locally, the type is the record's own, and the person may pick it.
    if (m_storageSpace.id == kStorageIdLocal && read["video_save_local"].asInt() == 1) {
        return widgets::followCell(m_recordingTypeField, m_pRecordingType, read["recording_type"].asInt() == 1 ? "1" : "0");
    }
    return false;
}

// ---------------------------------------------------------------------------
// The video pane

std::string CameraSettingView::paneRecord(const MYJson::Value& parameters, bool manual, bool ownSizes) {
    MYJson::Value values(MYJson::arrayValue);
    if (!manual) {
        values.append(parameters["video_level"]);
        return QelUtils::getFastString(values);
    }
    const bool backLens = params::integer(parameters, params::kUseBackCamera) == 1;
    const bool listed = parameters.isMember("cameraVideoSizes");
    values.append(parameters[listed ? "cameraVideoSizes" : backLens ? "backVideoSizes" : "frontVideoSizes"]);
    values.append(parameters[listed ? "video_quality" : backLens ? "back_video_index" : "front_video_index"]);
    const ManualVideoKeys keys = manualVideoKeys(ownSizes, params::integer(parameters, params::kUseBackCamera));
    values.append(parameters[keys.sizeText]);
    values.append(parameters[keys.bitRate]);
    values.append(parameters[keys.frameRate]);
    return QelUtils::getFastString(values);
}

std::string CameraSettingView::paneShown() const {
    MYJson::Value values(MYJson::arrayValue);
    values.append(m_pVideoLevel != nullptr ? m_pVideoLevel->getState() : -1);
    values.append(m_pVideoSize != nullptr ? m_pVideoSize->getPopItemData().key : std::string());
    values.append(m_pBitrate != nullptr ? m_pBitrate->getState() : -1);
    values.append(m_pFramerate != nullptr ? m_pFramerate->getState() : -1);
    return QelUtils::getFastString(values);
}

void CameraSettingView::seedPaneFields(const MYJson::Value& parameters) {
    m_paneRecord = paneRecord(parameters, m_pVideoLevel == nullptr, m_bHasVideoSizes);
    m_paneShownAtLayout = paneShown();
}

void CameraSettingView::followPane(const MYJson::Value& parameters) {
    if (m_pBandwidthLayout == nullptr || m_pBandwidthMode == nullptr) {
        return;
    }
    const bool manual = m_pVideoLevel == nullptr;
    const std::string record = paneRecord(parameters, manual, m_bHasVideoSizes);
    if (record == m_paneRecord) {
        return;
    }
    if (paneShown() != m_paneShownAtLayout) {
        m_paneRecord = record; // the person's choices stand
        return;
    }
    if (manual) {
        showManualBandwidth();
    } else {
        showAutoBandwidth();
    }
}
