// The camera view's recordings timeline as data: the members of the view
// that hold its twelve two-hour windows, the camera's offline periods and
// the window being played. The window list (RecordingWindowList), the
// recording-list replies (ArchiveReplies) and the lookups (RecordingLookups)
// work on these members through one RecordingTimelineMembers, so the view
// owns the data and the three can be tested without a view:
// RecordingTimelineStore holds a set of its own for that.
//
// Times: windows and recordings in Unix milliseconds, offline periods and
// the lookups in Unix seconds; milliseconds become seconds by a division
// that truncates toward zero.
//
// Main thread only; nothing here takes a lock.
#pragma once

#include "app/recordings/VideoRecordData.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

namespace recording_timeline {
constexpr int kWindowCount = 12;
constexpr int64_t kWindowSeconds = 7200;
constexpr int64_t kWindowMs = kWindowSeconds * 1000;
constexpr int64_t kWindowSpanMs = kWindowMs - 1000; // endTime - startTime of a full window
// A camera records at most one clip a second, so no real window holds more
// recordings than this: the bound against a path that sends replies
// without end. Past it a window keeps its newest recordings (the present,
// and what the timeline opens on), and its oldest go with one line.
constexpr size_t kMaxWindowRecordings = static_cast<size_t>(kWindowSeconds);

// Window request states (requestState).
constexpr uint8_t kRequestIdle = 0;
constexpr uint8_t kRequestSent = 1;
constexpr uint8_t kRequestLoaded = 2;
constexpr uint8_t kRequestFailed = 3;
// Mark request states (motionState).
constexpr uint8_t kMarksNotLoaded = 0;
constexpr uint8_t kMarksRequested = 1;
constexpr uint8_t kMarksComplete = 2;

inline int64_t toSeconds(int64_t ms) {
    return ms / 1000;
}
} // namespace recording_timeline

// References to the view's members (none owned).
struct RecordingTimelineMembers {
    std::list<VideoRecordIntervalData>& windows;  // twelve once laid; front newest, no gaps
    std::list<CameraOfflineData>& offlinePeriods; // received so far, newest first
    VideoRecordIntervalData& playWindow;          // copy of the played window, expired left out
    int64_t& offlineFromTime;                     // Unix s covered by offline replies; 0 none
    int64_t& offlineToTime;
    bool& offlineRequesting;         // an offline request is in flight
    std::string& offlineRequestText; // its JSON text, sent again until answered
    float& intervalRefreshTime;      // s since the last live-edge refresh
    int64_t& hubFirstFileTime;       // Unix s: oldest clip the recording hub holds; 0 unknown
};

// A set of timeline members owned by one object, for tests and benchmarks.
struct RecordingTimelineStore {
    std::list<VideoRecordIntervalData> windows;
    std::list<CameraOfflineData> offlinePeriods;
    VideoRecordIntervalData playWindow;
    int64_t offlineFromTime = 0;
    int64_t offlineToTime = 0;
    bool offlineRequesting = false;
    std::string offlineRequestText;
    float intervalRefreshTime = 0.0f;
    int64_t hubFirstFileTime = 0;

    RecordingTimelineMembers members() {
        return {windows,           offlinePeriods,     playWindow,          offlineFromTime, offlineToTime,
                offlineRequesting, offlineRequestText, intervalRefreshTime, hubFirstFileTime};
    }
};
