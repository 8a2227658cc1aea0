// The camera view's event-list replies (command 66): the camera's offline
// periods for the timeline, loaded first, then backwards and forwards
// span by span, and the motion and sound marks of a window's recordings.
#include "app/cameraview/VideoPlayView.h"


#include <cstdint>
#include <vector>

namespace {

constexpr int kStatusOk = 1;
constexpr int64_t kMarkToleranceMs = 2000;
// The latest second (and, negated, the earliest) whose milliseconds and
// tolerance fit in 64 bits; an event beyond it marks nothing.
constexpr int64_t kLatestMarkSecond = (INT64_MAX - kMarkToleranceMs) / 1000;
constexpr size_t kEventKindOffset = 7; // "camera " before "offline" / "online"

enum class EventKind { Offline, Online, Other };

EventKind kindOf(const MYJson::Value& event) {
    const std::string name = event["name"].asString();
    if (name.size() <= kEventKindOffset) {
        return EventKind::Other;
    }
    return name.compare(kEventKindOffset, std::string::npos, "offline") == 0 ? EventKind::Offline
                                                                              : EventKind::Online;
}

int64_t timeOf(const MYJson::Value& event) { return event["unixTimeStamp"].asInt64(); }

// The server's times are any 64-bit number: a span's edges step one second
// only where that second exists.
bool isNextSecond(int64_t t, int64_t previous) { return previous < INT64_MAX && t == previous + 1; }

bool secondBefore(int64_t t, int64_t* before) {
    if (t == INT64_MIN) {
        return false;
    }
    *before = t - 1;
    return true;
}

VideoPlayView::OfflineEventMark markOf(const MYJson::Value& event) {
    VideoPlayView::OfflineEventMark mark;
    mark.eventId = event["id"].asUInt64();
    mark.unixTimeStamp = static_cast<uint64_t>(timeOf(event));
    mark.isOffline = kindOf(event) == EventKind::Offline;
    return mark;
}

// Walks events newest first: an offline event opens a period that ends at
// the next newer online event, or at `openEnd` when none came yet; of two
// offline events in a row the newer starts the period. Periods are
// appended to `periods` newest first.
void appendPeriods(const MYJson::Value& events, int64_t openEnd, std::list<CameraOfflineData>& periods) {
    int64_t newer = 0;
    bool newerIsOnline = true;
    for (MYJson::ArrayIndex i = 0; i < events.size(); ++i) {
        const EventKind kind = kindOf(events[i]);
        const int64_t t = timeOf(events[i]);
        if (kind == EventKind::Offline) {
            if (newer == 0) {
                periods.push_back({t, openEnd});
            } else if (newerIsOnline) {
                periods.push_back({t, newer});
            }
            newer = t;
            newerIsOnline = false;
        } else if (kind == EventKind::Online) {
            newer = t;
            newerIsOnline = true;
        }
    }
}

bool isOfflineTag(const std::string& tag) {
    return tag == "OfflineEvents" || tag == "BackOfflineEvents" || tag == "LastOfflineEvents" ||
           tag == "AddOfflineEvents";
}

} // namespace

void VideoPlayView::onEventReply(const MYJson::Value& reply) {
    if (reply["status"].asInt() != kStatusOk) {
        const int64_t from = reply["from"].asInt64();
        const int64_t to = reply["to"].asInt64();
        for (VideoRecordIntervalData& window : m_videoRecordIntervalList) {
            if (window.startTime / 1000 == from && window.endTime / 1000 == to) {
                if (window.motionState == 1) {
                    window.motionState = 3;
                }
                break;
            }
        }
        return;
    }
    const std::string tag = reply["tag"].asString();
    if (isOfflineTag(tag)) {
        m_isOfflineRequesting = false;
    }
    if (tag == "OfflineEvents") {
        takeFirstOfflineEvents(reply);
    } else if (tag == "BackOfflineEvents") {
        takeOlderOfflineEvents(reply);
    } else if (tag == "LastOfflineEvents" || tag == "AddOfflineEvents") {
        takeNewerOfflineEvents(reply, tag == "AddOfflineEvents");
    } else {
        takeMotionMarks(reply);
    }
}

void VideoPlayView::takeFirstOfflineEvents(const MYJson::Value& reply) {
    const MYJson::Value& events = reply["eventList"];
    if (!events.isArray() || events.empty() || m_offlineFromTime != 0) {
        return;
    }
    const MYJson::Value& newest = events[0u];
    const MYJson::Value& oldest = events[events.size() - 1];
    m_offlineToTime = reply["to"].asInt64();
    m_offlineFromTime = static_cast<int64_t>(events.size()) < reply["Limit"].asInt64() ? reply["from"].asInt64()
                                                                                        : timeOf(oldest);
    m_firstOfflineEvent = markOf(newest);
    m_lastOfflineEvent = markOf(oldest);
    appendPeriods(events, m_offlineToTime, m_cameraOfflineList);
    int64_t loadedBefore = 0;
    if (!m_videoRecordIntervalList.empty() && secondBefore(m_offlineFromTime, &loadedBefore) &&
        m_videoRecordIntervalList.back().startTime / 1000 < loadedBefore) {
        getOfflineEvents(m_videoRecordIntervalList.back().startTime / 1000, loadedBefore, "BackOfflineEvents");
        return;
    }
    updateRecordingOfflineData();
}

void VideoPlayView::takeOlderOfflineEvents(const MYJson::Value& reply) {
    const MYJson::Value& events = reply["eventList"];
    if (!isNextSecond(m_offlineFromTime, reply["to"].asInt64()) || !events.isArray() || events.empty()) {
        return;
    }
    m_offlineFromTime = reply["from"].asInt64();
    // The last reply ended on an online event and supposed the camera
    // offline from its span's start (the oldest period). An offline event
    // newest in this reply gives the real start of that period instead.
    if (kindOf(events[0u]) == EventKind::Offline && !m_lastOfflineEvent.isOffline && !m_cameraOfflineList.empty() &&
        m_cameraOfflineList.back().endTime == static_cast<int64_t>(m_lastOfflineEvent.unixTimeStamp)) {
        m_cameraOfflineList.pop_back();
    }
    appendPeriods(events, static_cast<int64_t>(m_lastOfflineEvent.unixTimeStamp), m_cameraOfflineList);
    const MYJson::Value& oldest = events[events.size() - 1];
    m_lastOfflineEvent = markOf(oldest);
    if (kindOf(oldest) == EventKind::Online) {
        m_cameraOfflineList.push_back({m_offlineFromTime, timeOf(oldest)});
    }
    updateRecordingOfflineData();
}

void VideoPlayView::takeNewerOfflineEvents(const MYJson::Value& reply, bool newestWindowAnew) {
    const int64_t to = reply["to"].asInt64();
    if (!isNextSecond(reply["from"].asInt64(), m_offlineToTime)) {
        return; // not joined on to the loaded span: its events may be known
    }
    const MYJson::Value& events = reply["eventList"];
    // A period open at the front: the newest known event was an offline one.
    CameraOfflineData* open = nullptr;
    if (m_firstOfflineEvent.isOffline && !m_cameraOfflineList.empty() &&
        m_cameraOfflineList.front().endTime == m_offlineToTime) {
        open = &m_cameraOfflineList.front();
    }
    // Oldest to newest: an online event ends what is open; an offline event
    // opens a new period (of two in a row, the newer one starts it).
    std::vector<CameraOfflineData> added; // oldest first
    bool newOpen = false;
    const MYJson::ArrayIndex count = events.isArray() ? events.size() : 0;
    for (MYJson::ArrayIndex i = count; i-- > 0;) {
        const EventKind kind = kindOf(events[i]);
        const int64_t t = timeOf(events[i]);
        if (kind == EventKind::Offline) {
            if (open != nullptr) {
                continue; // still offline since the open period began
            }
            if (newOpen) {
                added.back().startTime = t;
            } else {
                added.push_back({t, to});
                newOpen = true;
            }
        } else if (kind == EventKind::Online) {
            if (open != nullptr) {
                open->endTime = t;
                open = nullptr;
            } else if (newOpen) {
                added.back().endTime = t;
                newOpen = false;
            }
        }
    }
    if (open != nullptr) {
        open->endTime = to; // offline all through the span
    }
    for (const CameraOfflineData& period : added) {
        m_cameraOfflineList.push_front(period);
    }
    for (MYJson::ArrayIndex i = 0; i < count; ++i) {
        if (kindOf(events[i]) != EventKind::Other) {
            m_firstOfflineEvent = markOf(events[i]);
            break;
        }
    }
    m_offlineToTime = to;
    if (newestWindowAnew && !m_videoRecordIntervalList.empty()) {
        m_videoRecordIntervalList.front().offlinePeriods.clear();
    }
    updateRecordingOfflineData();
}

void VideoPlayView::takeMotionMarks(const MYJson::Value& reply) {
    const int64_t from = reply["from"].asInt64();
    const int64_t to = reply["to"].asInt64();
    VideoRecordIntervalData* window = nullptr;
    for (VideoRecordIntervalData& candidate : m_videoRecordIntervalList) {
        if (candidate.startTime / 1000 == from && candidate.endTime / 1000 == to) {
            window = &candidate;
            break;
        }
    }
    if (window == nullptr) {
        return;
    }
    if (window->motionState == 1) {
        window->motionState = 2;
    }
    const MYJson::Value& events = reply["eventList"];
    if (window->recordings.empty() || !events.isArray()) {
        return;
    }
    std::vector<VideoRecordData>& recordings = window->recordings;
    const auto marks = [](const VideoRecordData& record, int64_t t) {
        return record.eventTime == 0 && record.startTime <= t + kMarkToleranceMs &&
               record.endTime >= t - kMarkToleranceMs;
    };
    for (MYJson::ArrayIndex i = 0; i < events.size(); ++i) {
        const int64_t second = timeOf(events[i]);
        if (second > kLatestMarkSecond || second < -kLatestMarkSecond) {
            continue;
        }
        const int64_t t = second * 1000;
        for (size_t r = 0; r < recordings.size(); ++r) {
            if (!marks(recordings[r], t)) {
                continue;
            }
            recordings[r].eventTime = t;
            if (r + 1 < recordings.size() && marks(recordings[r + 1], t)) {
                recordings[r + 1].eventTime = t;
            }
            break;
        }
    }
}
