#include "app/camerasettings/CameraSettingRules.h"

#include "app/account/AccountData.h"
#include "app/account/CameraParameters.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"

#include <cstdlib>
#include <utility>

namespace params = account::parameters;

namespace camerasettings {

namespace {

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

} // namespace

// ---------------------------------------------------------------------------
// Video pane

long long monthlyEstimateGB(long long kbps) { return kbps * kSecondsPerMonth / 8 / 1024 / 1024; }

std::string monthlyEstimateForText(const std::string& bitRateText) {
    if (bitRateText.empty()) {
        return "";
    }
    const long long kbps = std::atoll(bitRateText.substr(0, bitRateText.size() - 1).c_str());
    return QelUtils::itoa(static_cast<int>(monthlyEstimateGB(kbps)), 0);
}

int bitRateIndexAfterResolutionPick(const std::string& size) {
    const std::vector<std::string> parts = QelUtils::split(size, ":");
    if (parts.size() == 2 && std::atoi(parts[1].c_str()) < kLowResolutionHeight) {
        return kResolutionPickLowBitRate;
    }
    return kResolutionPickBitRate;
}

std::string manualEstimate(const std::string& size, int bitRateIndex) {
    const std::vector<int> rates = QelUtils::getBitRateInt(size);
    if (rates.empty()) {
        return "";
    }
    const bool inside = bitRateIndex >= 0 && static_cast<size_t>(bitRateIndex) < rates.size();
    const int kbps = rates[inside ? static_cast<size_t>(bitRateIndex) : 0];
    return QelUtils::itoa(static_cast<int>(monthlyEstimateGB(kbps)), 0);
}

std::vector<std::string> frameRateChoices() {
    std::vector<std::string> choices;
    for (int rate = 1; rate <= kFrameRateChoices; ++rate) {
        choices.push_back(QelUtils::itoa(rate, 0));
    }
    return choices;
}

ManualVideoKeys manualVideoKeys(bool hasVideoSizes, int useBackCamera) {
    if (hasVideoSizes) {
        return {"video_size", "video_quality", "video_bitrate", "video_framerate"};
    }
    if (useBackCamera == 1) {
        return {"back_video_size", "back_video_index", "back_video_bitrate", "back_video_framerate"};
    }
    return {"front_video_size", "front_video_index", "front_video_bitrate", "front_video_framerate"};
}

// ---------------------------------------------------------------------------
// Storage plan

std::string e2eePlanInForce(const E2EEStorageSpaceData& record, uint64_t now) {
    if (record.DID.empty()) {
        return "";
    }
    if (record.const_start < now && now < record.motion_start) {
        return record.const_plan_id;
    }
    if (record.motion_start <= now && now < record.end) {
        return record.motion_plan_id;
    }
    return "";
}

std::string planLabelText(const std::string& stored) {
    static const struct {
        const char* label;
        int tag;
    } kLabels[] = {
        {"4 hours storage space", kText4HoursStorageSpace},   {"24 hours storage space", kText24HoursStorageSpace},
        {"72 hours storage space", kText72HoursStorageSpace}, {"10 days storage space", kText10DaysStorageSpace},
        {"30 days storage space", kText30DaysStorageSpace},
    };
    for (const auto& entry : kLabels) {
        if (stored == entry.label) {
            return text(entry.tag);
        }
    }
    return stored;
}

bool offersUnattachedSpace(const StorageSpaceData& space, bool hasVideoSizes, const std::string& serialNumber) {
    if (space.type == "Ostrel") {
        return hasVideoSizes;
    }
    if (space.type == "Mobile") {
        return !hasVideoSizes;
    }
    if (space.type == "Ostrel_type") {
        const std::vector<std::string> pieces = QelUtils::split(serialNumber, "-");
        return hasVideoSizes && space.sub_type == pieces.front();
    }
    if (space.type == "DID_type") {
        return hasVideoSizes && space.sub_type == serialNumber;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Saving

namespace {

MYJson::Value parsedParameters(const std::string& text) {
    MYJson::Value value;
    MYJson::Reader reader(MYJson::Features::commentsRefused());
    (void)reader.parse(text, value, true);
    if (!value.isObject()) {
        // Members cannot be set on a value that is not an object; a record
        // whose parameters do not parse is saved from the rows alone.
        value = MYJson::Value(MYJson::objectValue);
    }
    return value;
}

bool sameStream(const MYJson::Value& a, const MYJson::Value& b, const char* const* sizeKeys, size_t sizeCount,
                const char* const* numberKeys, size_t numberCount) {
    for (size_t i = 0; i < sizeCount; ++i) {
        if (a[sizeKeys[i]].asString() != b[sizeKeys[i]].asString()) {
            return false;
        }
    }
    for (size_t i = 0; i < numberCount; ++i) {
        if (a[numberKeys[i]].asInt() != b[numberKeys[i]].asInt()) {
            return false;
        }
    }
    return true;
}

bool streamChanged(const MYJson::Value& written, const MYJson::Value& stored, bool hasVideoSizes) {
    if (hasVideoSizes) {
        static const char* const kSizes[] = {"video_size"};
        static const char* const kNumbers[] = {"video_bitrate", "video_framerate"};
        return !sameStream(written, stored, kSizes, 1, kNumbers, 2);
    }
    static const char* const kSizes[] = {"back_video_size", "front_video_size"};
    static const char* const kNumbers[] = {"back_video_bitrate", "back_video_framerate", "front_video_bitrate",
                                           "front_video_framerate"};
    return !sameStream(written, stored, kSizes, 2, kNumbers, 4);
}

} // namespace

SaveResult buildSavePayload(const SaveInputs& inputs, const strTag_Camera_Info& camera) {
    SaveResult result;
    MYJson::Value record(MYJson::objectValue);
    record["cameraId"] = MYJson::Value(static_cast<MYJson::UInt>(camera.id));
    record["name"] = inputs.name;
    record["username"] = camera.username;
    record["password"] = camera.password;
    record["hub_id"] = MYJson::Value(static_cast<MYJson::UInt>(camera.hubId));
    record["mac_address"] = camera.macAddress;
    record["ip_address"] = camera.ipAddress;
    record["http_port"] = 0;
    record["rtsp_port"] = camera.rtspPort;
    record["type"] = 1;

    const MYJson::Value stored = parsedParameters(camera.parameters);
    MYJson::Value parameters = stored;
    params::setSwitch(parameters, params::kLive, inputs.live);
    params::setSwitch(parameters, params::kAudio, inputs.audio);
    parameters["video_save_local"] = inputs.storageSpaceId == kStorageIdLocal ? 1 : 0;
    parameters["e2ee_storage"] = inputs.storageSpaceId == kStorageIdDefaultE2EE;
    result.detachPlan =
        inputs.storageSpaceId == kStorageIdLocal || inputs.storageSpaceId == kStorageIdDefaultE2EE;
    parameters[params::kTorchMode] = inputs.hasTorchRow ? inputs.torchMode : 0;
    parameters[params::kMotionSensitivity] = inputs.motionSensitivity;
    parameters[params::kSoundSensitivity] = inputs.soundSensitivity;
    params::setSwitch(parameters, params::kMotionDetect, inputs.motionDetect);
    params::setSwitch(parameters, params::kSoundDetect, inputs.soundDetect);
    if (inputs.hasNtscPalCell) {
        const int chosen = std::atoi(inputs.ntscPalKey.c_str());
        if (chosen != stored["ntsc_pal"].asInt()) {
            parameters["ntsc_pal"] = chosen;
            result.ntscPalChanged = true;
        }
    }
    parameters["alarm_mode"] = inputs.alarmMode;
    parameters["recording"] = 2;
    parameters["sensor_type"] = inputs.sensorType;
    params::setFlipped(parameters, inputs.flip);
    parameters["video_bandwidth"] = inputs.bandwidthMode;
    if (inputs.bandwidthMode == 0) {
        parameters["video_level"] = inputs.videoLevel;
    } else {
        const ManualVideoKeys keys = manualVideoKeys(inputs.hasVideoSizes, params::integer(parameters, params::kUseBackCamera));
        parameters[keys.sizeText] = inputs.videoSizeText;
        parameters[keys.sizeIndex] = std::atoi(inputs.videoSizeKey.c_str());
        parameters[keys.bitRate] = inputs.bitRate;
        parameters[keys.frameRate] = inputs.frameRate;
    }
    parameters["recording_type"] = inputs.recordingTypeKey == "1" ? 1 : 0;

    record["parameters"] = QelUtils::getFastString(parameters);
    result.payload = QelUtils::getFastString(record);
    result.liveChanged = inputs.live != camera.isLive;
    result.streamChanged = result.liveChanged || streamChanged(parameters, stored, inputs.hasVideoSizes);
    result.parameters = parameters;
    return result;
}

int saveRefusal(const SaveInputs& inputs, bool freeMobilePlan) {
    if (inputs.name.empty()) {
        return kTextInputCameraName;
    }
    if (inputs.storageSpaceId > 0 && freeMobilePlan && (inputs.bandwidthMode != 0 || inputs.videoLevel != 0)) {
        return kTextFreeRecordingLimits;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Replies

DeviceReply deviceReplyOutcome(int status, int command) {
    struct Row {
        int status;
        int command; // -1: any other command
        DeviceReply reply;
    };
    static const Row kRows[] = {
        {1, 1, {true, DeviceOutcome::Home}},
        {1, 2, {true, DeviceOutcome::UpgradeDone}},
        {1, 3, {true, DeviceOutcome::Home}},
        {1, 4, {false, DeviceOutcome::AskCardDetails}},
        {1, 5, {false, DeviceOutcome::AskCardDetails}},
        {1, 6, {true, DeviceOutcome::CardDetails}},
        {1, 7, {true, DeviceOutcome::CardFormatted}},
        {1, 0, {true, DeviceOutcome::UpgradeFirmwareText}},
        {1, -1, {false, DeviceOutcome::Nothing}},
        {0, 2, {true, DeviceOutcome::UpgradeFailed}},
        {0, 4, {true, DeviceOutcome::NoSdSupport}},
        {0, 5, {true, DeviceOutcome::CardNotDetected}},
        {0, 6, {true, DeviceOutcome::CardNeedsFormat}},
        {0, 7, {true, DeviceOutcome::FormatFailed}},
        {0, -1, {true, DeviceOutcome::Offline}},
        {2, 6, {true, DeviceOutcome::CardNotDetected}},
        {2, -1, {true, DeviceOutcome::Nothing}},
    };
    for (const Row& row : kRows) {
        if (row.status == status && (row.command == command || row.command == -1)) {
            return row.reply;
        }
    }
    return {false, DeviceOutcome::Nothing};
}

std::string sdCardText(const std::string& report) {
    if (report.size() < kCardUsedAt) {
        return report;
    }
    return "SD card size:" + report.substr(kCardSizeAt, kCardSizeLength) + ", used:" +
           report.substr(kCardUsedAt, kCardUsedLength) + ".";
}

std::string deviceTypeOfSerial(const std::string& serialNumber) {
    const std::vector<std::string> pieces = QelUtils::split(serialNumber, "-");
    return pieces.size() >= 2 ? pieces.front() : std::string();
}

FirmwareOffer firmwareOffer(const MYJson::Value& reply, const MYJson::Value& parameters) {
    FirmwareOffer offer;
    if (reply["status"].asInt() != 1 || !reply["type"].isString() || reply["type"].asString().empty()) {
        offer.showMessage = true;
        return offer;
    }
    const std::string deviceType = deviceTypeOfSerial(parameters["serial_number"].asString());
    if (deviceType.empty()) {
        return offer;
    }
    const MYJson::Value& versions = reply["versions"];
    if (versions.isArray()) {
        for (MYJson::ArrayIndex i = 0; i < versions.size(); ++i) {
            const MYJson::Value& entry = versions[i];
            if (entry["type"].asString() == deviceType) {
                offer.url = entry["url"].asString();
                offer.md5 = entry["md5"].asString();
                offer.version = entry["version_number"].asString();
                break;
            }
        }
    }
    const std::string current = parameters["firmware"].asString();
    if (offer.url.empty() || offer.md5.empty() || offer.version.empty()) {
        // The service offers nothing for this camera: the camera has the
        // latest firmware there is, and the user is told so.
        offer = FirmwareOffer();
        offer.show = true;
        offer.text = text(kTextCurrentFirmware) + current + "\n" + text(kTextLatestFirmware) + current + " ";
        return offer;
    }
    offer.show = true;
    offer.text = text(kTextCurrentFirmware) + current + "\n" + text(kTextLatestFirmware) + offer.version + " ";
    // Never a downgrade, nor the same version written otherwise.
    offer.offerUpdate =
        !current.empty() && !AccountData::getInstance()->checkCameraVersionByValue(current, offer.version);
    return offer;
}

} // namespace camerasettings
