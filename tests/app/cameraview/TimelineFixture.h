// A recordings timeline without a view: the members in a store of their
// own, the window list, the replies and the lookups over them, the engine
// clock held at a fixed second, and every request the list sends kept in
// order with its payload parsed.
#pragma once

#include "app/cameraview/ArchiveReplies.h"
#include "app/cameraview/RecordingLookups.h"
#include "app/cameraview/RecordingWindowList.h"
#include "app/common/QelUtils.h"
#include "engine/base/Clock.h"
#include "app/net/FrameCommands.h"
#include "tests/app/cameraview/ArchiveStore.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {

class TimelineFixture : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1'700'000'000; // Unix s the clock starts at
    static constexpr uint32_t kCameraId = 4242;

    void SetUp() override {
        Clock::setManual(kNow * 1'000'000, 0);
        windowList.setCameraId(kCameraId);
    }
    void TearDown() override { Clock::useSystem(); }

    static int64_t now() { return Clock::wallNow().seconds; }
    // Steps the clock and runs the per-frame requests, frame by frame.
    void runFrames(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) {
            Clock::advance(static_cast<int64_t>(dt * 1'000'000));
            windowList.updateRequests(dt);
        }
    }
    // Every request the list queued since the last take, in order.
    std::vector<RecordingSession::Frame> take() { return session.take(); }
    static MYJson::Value jsonOf(const RecordingSession::Frame& request) {
        return QelUtils::getJsonFromString(request.payload);
    }
    // The n-th window, 1 = newest.
    VideoRecordIntervalData& window(int position) {
        auto it = store.windows.begin();
        std::advance(it, position - 1);
        return *it;
    }
    static VideoRecordData recording(int64_t startSeconds, int64_t endSeconds) {
        VideoRecordData r;
        r.startTime = startSeconds * 1000;
        r.endTime = endSeconds * 1000;
        r.expiredTime = (kNow + 86400) * 1000;
        r.url = "/clip" + std::to_string(startSeconds);
        return r;
    }
    // One item of a recording list reply.
    static MYJson::Value item(int64_t startMs, int64_t endMs, int64_t expiredMs) {
        MYJson::Value v;
        v["start_time"] = static_cast<long long>(startMs);
        v["end_time"] = static_cast<long long>(endMs);
        v["expired_time"] = static_cast<long long>(expiredMs);
        v["camera_id"] = kCameraId;
        v["storage_type"] = "S3";
        v["protocol"] = "https";
        v["bucket"] = "bucket.example";
        v["filename"] = "clip" + std::to_string(startMs);
        return v;
    }
    // The "updateRecording" reply text of a range.
    static std::string archiveReply(int status, int64_t start, int64_t end, const MYJson::Value& items,
                                    bool forward = true) {
        MYJson::Value reply;
        reply["cameraId"] = kCameraId;
        reply["status"] = status;
        reply["tag"] = "updateRecording";
        reply["start"] = static_cast<long long>(start);
        reply["end"] = static_cast<long long>(end);
        reply["ScanIndexForward"] = forward;
        reply["data"]["Items"] = items.isNull() ? MYJson::Value(MYJson::arrayValue) : items;
        return QelUtils::getFastString(reply);
    }

    // The server's side of the recording lists: each recording-list
    // request the list has sent is answered from `recordings` through the
    // back end's query and the answer filed, again while answers bring new
    // requests. What was asked and answered, in order: each request, and
    // whether its answer moved playback to playTime (Unix ms); the other
    // requests sent meanwhile.
    struct Answered {
        std::vector<MYJson::Value> requests;
        std::vector<bool> movesPlay;
        std::vector<RecordingSession::Frame> others;
    };
    Answered answerArchive(const Json::Value& recordings, int64_t playTime = 0) {
        Answered answered;
        for (bool asked = true; asked;) {
            asked = false;
            for (RecordingSession::Frame& request : take()) {
                if (request.cmd != FRAME_CMD_ARCHIVE) {
                    answered.others.push_back(std::move(request));
                    continue;
                }
                asked = true;
                answered.requests.push_back(jsonOf(request));
                answered.movesPlay.push_back(
                    replies.updateRecordingList(archiveAnswer(recordings, request.payload), playTime));
            }
        }
        return answered;
    }

    RecordingTimelineStore store;
    // Keeps every request the list queues, in order (main thread).
    RecordingSession session;
    RecordingWindowList windowList{store.members()};
    ArchiveReplies replies{store.members(), windowList};
    RecordingLookups lookups{store.members()};
};

} // namespace tess::test
