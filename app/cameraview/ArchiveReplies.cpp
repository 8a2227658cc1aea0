#include "app/cameraview/ArchiveReplies.h"

#include "app/cameraview/RecordingAddress.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

using namespace recording_timeline;

namespace {
constexpr int kStatusSuccess = 1;
constexpr const char* kHubStorage = "localStrage";
} // namespace

ArchiveReplies::ArchiveReplies(RecordingTimelineMembers members, RecordingWindowList& windowList)
    : m_members(members), m_windowList(windowList) {}

bool ArchiveReplies::isExpiredNow(int64_t expiredTime) {
    return expiredTime - GetCurMillSecond() <= kExpiryMarginMs;
}

bool ArchiveReplies::updateRecordingList(const std::string& text, int64_t playTime) {
    const MYJson::Value reply = QelUtils::getJsonFromWire(text);
    if (!reply.isObject() || !reply.isMember("status") || reply["tag"].asString() != "updateRecording") {
        return false;
    }
    const int64_t start = reply["start"].asInt64();
    const int64_t end = reply["end"].asInt64();
    VideoRecordIntervalData* answered = nullptr;
    for (VideoRecordIntervalData& window : m_members.windows) {
        if (window.startTime == start && window.endTime == end &&
            (window.requestState == kRequestIdle || window.requestState == kRequestSent)) {
            answered = &window;
            break;
        }
    }
    if (reply["status"].asInt() != kStatusSuccess) {
        if (answered != nullptr) {
            answered->requestState = kRequestFailed;
        }
        return false;
    }
    if (answered != nullptr) {
        answered->requestState = kRequestLoaded;
        const MYJson::Value& items = reply["data"]["Items"];
        if (!items.isArray() || items.empty()) {
            answered->motionState = kMarksComplete;
        } else {
            if (reply["ScanIndexForward"].asBool()) {
                // The window asked for no more than its list's limit: a
                // longer reply keeps the limit's worth.
                const auto limit = static_cast<size_t>(RecordingWindowList::kArchiveLimit);
                const RecordingHosts hosts = recordingHostsFromSettings();
                for (MYJson::ArrayIndex i = 0; i < items.size(); ++i) {
                    if (answered->recordings.size() >= limit) {
                        tess::log("ArchiveReplies: a window's list holds its %zu recordings; the rest of the reply "
                                  "(%u items) is dropped",
                                  limit, static_cast<unsigned>(items.size() - i));
                        break;
                    }
                    VideoRecordData record = recordingFromArchiveItem(items[i], hosts);
                    record.isExpired = isExpiredNow(record.expiredTime);
                    answered->recordings.push_back(std::move(record));
                }
            }
            answered->motionState = kMarksRequested;
            answered->motionDeadline = tess::Clock::wallNow().seconds + RecordingWindowList::kMarksRetrySeconds;
            m_windowList.getMotionEvents(answered->startTime, answered->endTime, "CurVideoData");
        }
    }
    updateRecordingOfflineData();
    return start <= playTime && playTime <= end;
}

void ArchiveReplies::updateRecordingOfflineData() {
    std::list<VideoRecordIntervalData>& windows = m_members.windows;
    std::list<CameraOfflineData>& periods = m_members.offlinePeriods;
    if (windows.empty()) {
        return;
    }
    const int64_t newestEnd = toSeconds(windows.front().endTime);
    const int64_t oldestStart = toSeconds(windows.back().startTime);
    if (periods.size() > kOfflineTrimThreshold) {
        while (!periods.empty() && periods.front().startTime > newestEnd) {
            m_members.offlineToTime = newestEnd;
            periods.pop_front();
        }
        while (!periods.empty() && periods.back().endTime < oldestStart) {
            m_members.offlineFromTime = oldestStart;
            periods.pop_back();
        }
    }
    auto cursor = periods.begin();
    for (VideoRecordIntervalData& window : windows) {
        if (!window.offlinePeriods.empty()) {
            continue;
        }
        const int64_t a = toSeconds(window.startTime);
        const int64_t b = toSeconds(window.endTime);
        while (cursor != periods.end()) {
            if (a < cursor->endTime && b > cursor->startTime) {
                window.offlinePeriods.push_back(*cursor);
            }
            if (a < cursor->startTime) {
                ++cursor;
            } else {
                break;
            }
        }
    }
}

void ArchiveReplies::checkRecording(VideoRecordData* record) const {
    if (record == nullptr || record->isExpired) {
        return;
    }
    if (record->storageType == kHubStorage && toSeconds(record->endTime) < m_members.hubFirstFileTime) {
        record->isExpired = true;
    }
}

bool ArchiveReplies::updateMotionData(const VideoRecordData& d) {
    const int64_t e = toSeconds(d.eventTime);
    for (VideoRecordIntervalData& window : m_members.windows) {
        if (toSeconds(window.startTime) > e || e > toSeconds(window.endTime)) {
            continue;
        }
        for (VideoRecordData& record : window.recordings) {
            if (toSeconds(record.startTime) <= e && e <= toSeconds(record.endTime)) {
                record.motionData = d.motionData;
            }
        }
    }
    return true;
}
