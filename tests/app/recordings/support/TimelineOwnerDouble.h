// The camera view as the recording timeline sees it, for tests: recordings
// and offline periods by time, the lookups the timeline made, and the plays
// it asked for. A play may run a test's reaction (the camera view re-anchors
// its timeline when it plays). Main thread only.
#pragma once

#include "app/recordings/TimelineOwner.h"

#include <functional>
#include <list>
#include <vector>

namespace tess::test {

class TimelineOwnerDouble : public RecordingTimelineOwner {
public:
    struct Span {
        long from = 0; // Unix s, inclusive
        long to = 0;   // Unix s, exclusive
        VideoRecordData recording;
    };

    // A recording covering [from, to).
    VideoRecordData& addRecording(long from, long to, int64_t eventTimeMs = 0) {
        Span span;
        span.from = from;
        span.to = to;
        span.recording.startTime = static_cast<int64_t>(from) * 1000;
        span.recording.endTime = static_cast<int64_t>(to) * 1000;
        span.recording.eventTime = eventTimeMs;
        spans.push_back(span);
        return spans.back().recording;
    }
    void addOffline(long from, long to) { offline.push_back({from, to, {}}); }

    VideoRecordData* getRecording(long t, int* isOffline) override {
        lookups.push_back(t);
        *isOffline = 0;
        for (const Span& span : offline) {
            if (t >= span.from && t < span.to) {
                *isOffline = 1;
            }
        }
        for (Span& span : spans) {
            if (t >= span.from && t < span.to) {
                return &span.recording;
            }
        }
        return nullptr;
    }
    void checkRecording(VideoRecordData* record) override { checked.push_back(record); }
    void playVideoByTime(long t) override {
        plays.push_back(t);
        if (onPlay) {
            onPlay(t);
        }
    }

    std::list<Span> spans; // stable addresses: the timeline keeps pointers for a frame
    std::vector<Span> offline;
    std::vector<long> lookups;
    std::vector<VideoRecordData*> checked;
    std::vector<long> plays;
    std::function<void(long)> onPlay;
};

} // namespace tess::test
