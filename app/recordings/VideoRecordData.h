// A camera's stored recordings as the screens and the playlist pass them
// around: one recording file, one two-hour window of the camera view's
// timeline with the state of its requests, and one period in which the
// camera was offline. Plain values: copies share nothing, and they carry no
// lock of their own (a holder that shares one between threads guards it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One recording file of a camera, as one item of the server's recording
// list, or the recording that holds one event.
struct VideoRecordData {
    int64_t startTime = 0;   // Unix ms ("start_time")
    int64_t endTime = 0;     // Unix ms ("end_time")
    int64_t expiredTime = 0; // Unix ms at which the file is deleted ("expired_time")
    int64_t eventTime = 0;   // Unix ms of the event inside it; 0 for none ("event_time")
    bool isExpired = false;  // the file can no longer be played
    std::string url;         // request path and query on its server
    std::string host;        // protocol "://" host
    std::string storageType; // "googleDrive", "B2", "localStrage", else an S3 bucket
    std::string protocol;    // "http" when the item gives none
    int32_t cameraType = 0;
    uint32_t cameraId = 0;
    std::string motionData; // the fetched motion thumbnail: 9-byte packet header + payload

    VideoRecordData() = default;
    VideoRecordData(const VideoRecordData&) = default;
    VideoRecordData& operator=(const VideoRecordData&) = default;
    // Takes the strings (the source's are left empty) and copies the rest.
    VideoRecordData(VideoRecordData&& other) noexcept
        : startTime(other.startTime), endTime(other.endTime), expiredTime(other.expiredTime),
          eventTime(other.eventTime), isExpired(other.isExpired), url(std::move(other.url)),
          host(std::move(other.host)), storageType(std::move(other.storageType)),
          protocol(std::move(other.protocol)), cameraType(other.cameraType), cameraId(other.cameraId),
          motionData(std::move(other.motionData)) {
        other.url.clear();
        other.host.clear();
        other.storageType.clear();
        other.protocol.clear();
        other.motionData.clear();
    }
    VideoRecordData& operator=(VideoRecordData&& other) noexcept {
        if (this != &other) {
            *this = static_cast<const VideoRecordData&>(other);
            other.url.clear();
            other.host.clear();
            other.storageType.clear();
            other.protocol.clear();
            other.motionData.clear();
        }
        return *this;
    }
};

// One period in which the camera was offline, Unix seconds.
struct CameraOfflineData {
    int64_t startTime = 0;
    int64_t endTime = 0;
};

// One two-hour window of the camera view's timeline.
struct VideoRecordIntervalData {
    int64_t startTime = 0; // first ms of the window: endTime - 7,199,000
    int64_t endTime = 0;   // last ms of the window
    // The recording-list request: 0 not yet sent, 1 sent and unanswered,
    // 2 list received, 3 the server answered with a failure.
    uint8_t requestState = 0;
    int64_t requestDeadline = 0; // Unix s after which a sent request counts as lost
    float requestDelay = 0.0f;   // seconds left before the request goes out
    // The event-mark request: 0 not sent, 1 sent and unanswered, 2 answered
    // (or not needed for an empty list), 3 failed (not sent again).
    uint8_t motionState = 0;
    int64_t motionDeadline = 0; // Unix s after which the mark request is sent again
    std::vector<VideoRecordData> recordings;     // in the server's order
    std::vector<CameraOfflineData> offlinePeriods; // those overlapping the window
    // While its list comes page by page: the pages asked after the first,
    // and the oldest recordings the window's bound has let go meanwhile
    // (logged once the list is whole).
    int pagesAsked = 0;
    size_t droppedRecordings = 0;
};
