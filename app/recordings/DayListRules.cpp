#include "app/recordings/DayListRules.h"

#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"

#include <ctime>

namespace daylist {
namespace {

bool contains(const std::string& text, const char* phrase) {
    return text.find(phrase) != std::string::npos;
}
bool beginsWith(const std::string& text, const char* phrase) {
    return text.rfind(phrase, 0) == 0;
}
bool namesRecording(const std::string& extra) {
    return !extra.empty() && (contains(extra, "files") || contains(extra, "MobileCameraRecording"));
}

struct NameIcon {
    const char* phrase;
    const char* icon;
};

const NameIcon kArmPhrases[] = {
    {"arm stay", "events-arm-stay-icon.png"},
    {"arm away", "events-arm-away-icon.png"},
    {"disarm", "events-arm-disarm-icon.png"},
};
constexpr const char* kAlarmIcon = "events-alarm-video-icon.png";
constexpr const char* kUnknownDeviceIcon = "events-zwave-unknow-icon.png";

struct TypeIcon {
    const char* type;
    const char* icon;
};
const TypeIcon kCameraKinds[] = {
    {"motion", "events-motion-icon.png"},
    {"sound", "events-sound-icon.png"},
    {"camera offline", kAlarmIcon},
    {"camera online", kAlarmIcon},
};
// Device events told apart by their name; "unlocked" before "locked".
const NameIcon kDevicePhrases[] = {
    {"open", "events-zwave-open-icon.png"},
    {"closed", "events-zwave-close-icon.png"},
    {"motion detected", "events-zwave-motion-icon.png"},
    {"motion restore", "events-zwave-stop-icon.png"},
    {"unlocked", "events-zwave-unlock-icon.png"},
    {"locked", "events-zwave-lock-icon.png"},
    {"is on", "events-zwave-on-icon.png"},
    {"is off", "events-zwave-off-icon.png"},
    {"tamper restore", kUnknownDeviceIcon},
    {"tamper", kUnknownDeviceIcon},
};

bool securityKind(const std::string& type) {
    return type == "arm" || type == "alarm";
}

const char* cameraKindIcon(const std::string& type) {
    for (const TypeIcon& kind : kCameraKinds) {
        if (type == kind.type) {
            return kind.icon;
        }
    }
    return nullptr;
}

std::string armIcon(const std::string& type, const std::string& name, bool (*test)(const std::string&, const char*)) {
    for (const NameIcon& arm : kArmPhrases) {
        if (test(name, arm.phrase)) {
            return arm.icon;
        }
    }
    return type == "alarm" ? kAlarmIcon : "";
}

} // namespace

EventKind accountEventKind(const std::string& type, const std::string& name, const std::string& extra) {
    EventKind kind;
    if (securityKind(type)) {
        kind.icon = armIcon(type, name, contains);
        return kind;
    }
    kind.hasRecording = namesRecording(extra);
    if (const char* icon = cameraKindIcon(type)) {
        kind.icon = icon;
        return kind;
    }
    kind.icon = kUnknownDeviceIcon;
    for (const NameIcon& device : kDevicePhrases) {
        if (contains(name, device.phrase)) {
            kind.icon = device.icon;
            break;
        }
    }
    return kind;
}

EventKind cameraEventKind(const std::string& type, const std::string& name, const std::string& extra) {
    EventKind kind;
    if (securityKind(type)) {
        kind.icon = armIcon(type, name, beginsWith);
        return kind;
    }
    if (const char* icon = cameraKindIcon(type)) {
        kind.icon = icon;
    }
    kind.hasRecording = namesRecording(extra);
    const MYJson::Value parsed = QelUtils::getJsonFromWire(extra);
    if (parsed.isMember("files")) {
        kind.expiredTime = parsed["files"][0]["expired_time"].asUInt64();
    } else {
        kind.expiredTime = parsed["expired_time"].asUInt64();
    }
    return kind;
}

std::string remainingStorageText(int64_t expiryMs, int64_t nowSeconds, const std::string& expiredText, bool* expired) {
    const int64_t remaining = expiryMs / 1000 - nowSeconds;
    if (remaining <= 0) {
        *expired = true;
        return expiredText;
    }
    *expired = false;
    const int minutes = static_cast<int>(remaining / 60);
    const int hours = minutes / 60;
    const int days = hours / 24;
    std::string text = " TTL:";
    if (days > 0) {
        text += QelUtils::itoa(days, 0) + (days > 1 ? " days " : " day ");
    }
    if (hours > 0) {
        const int hour = hours % 24;
        text += fillStringByInt(static_cast<unsigned short>(hour)) + (hour > 1 ? " hrs " : " hr ");
    }
    const int minute = minutes % 60;
    text += fillStringByInt(static_cast<unsigned short>(minute)) + (minute > 1 ? " mins" : " min");
    return text;
}

std::string eventDayPayload(const std::string& date, int eventId, bool forCamera, uint32_t cameraId) {
    MYJson::Value payload;
    payload["date"] = date;
    payload["dir"] = false;
    payload["limit"] = kEventPageLimit;
    if (forCamera) {
        payload["cameraId"] = static_cast<MYJson::UInt>(cameraId);
    }
    if (eventId != 0) {
        payload["eventId"] = eventId;
        payload["compare"] = true;
    }
    return QelUtils::getFastString(payload);
}

std::string archivePayload(uint32_t cameraId, int64_t startMs, int64_t endMs, bool forward) {
    MYJson::Value payload;
    payload["cameraId"] = static_cast<MYJson::UInt>(cameraId);
    payload["start"] = static_cast<MYJson::Int64>(startMs);
    payload["end"] = static_cast<MYJson::Int64>(endMs);
    payload["Limit"] = kArchiveLimit;
    payload["ScanIndexForward"] = forward;
    payload["tag"] = kArchiveTag;
    return QelUtils::getFastString(payload);
}

VideoRecordData recordingFromItem(const MYJson::Value& item) {
    VideoRecordData record;
    record.cameraId = static_cast<uint32_t>(item["camera_id"].asUInt64());
    record.startTime = item["start_time"].asInt64();
    record.endTime = item["end_time"].asInt64();
    record.url = item["filename"].asString();
    record.cameraType = static_cast<int32_t>(item["camera_type"].asInt64());
    record.expiredTime = item["expired_time"].asInt64();
    if (record.expiredTime - record.startTime > kLongestExpiryMs) {
        record.expiredTime = -1;
    }
    return record;
}

int recordingSeconds(const VideoRecordData& record) {
    return static_cast<int>((record.endTime - record.startTime) / 1000);
}

int64_t localMidnightMs(int year, int month, int day) {
    std::tm broken{};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_isdst = -1; // the day's own offset, not today's
    const std::time_t seconds = std::mktime(&broken);
    return static_cast<int64_t>(seconds) * 1000;
}

std::string clockText(int hour, int minute) {
    const std::string minutes = fillStringByInt(static_cast<unsigned short>(minute));
    if (hour < 12) {
        return fillStringByInt(static_cast<unsigned short>(hour)) + ":" + minutes + " AM";
    }
    if (hour == 12) {
        return "12:" + minutes + " PM";
    }
    return fillStringByInt(static_cast<unsigned short>(hour - 12)) + ":" + minutes + " PM";
}

} // namespace daylist
