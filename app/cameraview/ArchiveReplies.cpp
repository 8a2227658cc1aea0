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

size_t ArchiveReplies::fileItems(VideoRecordIntervalData& window, const MYJson::Value& items, bool markExpiry,
                                 const std::function<bool(int64_t start)>& accept) {
    if (!items.isArray()) {
        return 0;
    }
    const RecordingHosts hosts = recordingHostsFromSettings();
    size_t filed = 0;
    for (MYJson::ArrayIndex i = 0; i < items.size(); ++i) {
        if (!accept(items[i]["start_time"].asInt64())) {
            continue;
        }
        VideoRecordData record = recordingFromArchiveItem(items[i], hosts);
        if (markExpiry) {
            record.isExpired = isExpiredNow(record.expiredTime);
        }
        window.recordings.push_back(std::move(record));
        ++filed;
    }
    // The bound keeps the newest: the oldest go, counted for the line the
    // end of the window's pages writes.
    if (window.recordings.size() > kMaxWindowRecordings) {
        const size_t excess = window.recordings.size() - kMaxWindowRecordings;
        window.recordings.erase(window.recordings.begin(),
                                window.recordings.begin() + static_cast<std::ptrdiff_t>(excess));
        window.droppedRecordings += excess;
    }
    return filed;
}

void ArchiveReplies::finishList(VideoRecordIntervalData& window, bool replyHadItems) {
    if (window.recordings.empty() && !replyHadItems) {
        window.motionState = kMarksComplete;
        return;
    }
    window.motionState = kMarksRequested;
    window.motionDeadline = tess::Clock::wallNow().seconds + RecordingWindowList::kMarksRetrySeconds;
    m_windowList.getMotionEvents(window.startTime, window.endTime, "CurVideoData");
}

bool ArchiveReplies::updateRecordingList(const std::string& text, int64_t playTime) {
    const MYJson::Value reply = QelUtils::getJsonFromWire(text);
    if (!reply.isObject() || !reply.isMember("status") || reply["tag"].asString() != "updateRecording") {
        return false;
    }
    const int64_t start = reply["start"].asInt64();
    const int64_t end = reply["end"].asInt64();
    VideoRecordIntervalData* answered = nullptr;
    bool nextPage = false;
    for (VideoRecordIntervalData& window : m_members.windows) {
        if (window.endTime != end ||
            (window.requestState != kRequestIdle && window.requestState != kRequestSent)) {
            continue;
        }
        // Pages taken already (the window waits for the next one, asked or
        // lost and to be asked again): the first page answered once more is
        // what the window holds, and is not taken again.
        const bool pagesTaken = !window.recordings.empty();
        if (window.startTime == start) {
            if (pagesTaken) {
                return false;
            }
            answered = &window;
            break;
        }
        // A page asked for after the window's first one.
        if (pagesTaken && window.recordings.front().startTime < start && start <= end) {
            answered = &window;
            nextPage = true;
            break;
        }
    }
    if (reply["status"].asInt() != kStatusSuccess) {
        if (answered != nullptr) {
            answered->requestState = kRequestFailed;
            if (nextPage) { // the pages it has stay, with their marks
                RecordingWindowList::endPages(*answered);
                finishList(*answered, false);
            }
        }
        return false;
    }
    int64_t knownTo = end;
    if (answered != nullptr) {
        const MYJson::Value& items = reply["data"]["Items"];
        const bool hasItems = items.isArray() && !items.empty();
        if (!nextPage) {
            RecordingWindowList::endPages(*answered); // a list from the window's start
        }
        size_t filed = 0;
        if (hasItems && reply["ScanIndexForward"].asBool()) {
            filed = fileItems(*answered, items, true, [answered, nextPage](int64_t itemStart) {
                return !nextPage || answered->recordings.empty() || answered->recordings.back().startTime < itemStart;
            });
        }
        if (m_windowList.askForNextPage(*answered, hasItems ? items.size() : 0, filed, "updateRecording")) {
            // Play starts only where the list is known: up to the last start filed.
            knownTo = answered->recordings.back().startTime;
        } else {
            answered->requestState = kRequestLoaded;
            finishList(*answered, hasItems);
        }
    }
    updateRecordingOfflineData();
    return start <= playTime && playTime <= knownTo;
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
