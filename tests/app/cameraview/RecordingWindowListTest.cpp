#include "tests/app/cameraview/TimelineFixture.h"

#include "app/net/FrameCommands.h"

#include <map>
#include <utility>
#include <vector>

namespace tess::test {
namespace {

using namespace recording_timeline;

class RecordingWindowListTest : public TimelineFixture {
protected:
    // One row of a table: the clock back at the start, nothing sent, no
    // offline request in flight.
    void startCase() {
        Clock::setManual(kNow * 1'000'000, 0);
        session.clear();
        store.offlineRequesting = false;
    }
    // Checks the twelve windows: two hours each, newest first, no gaps.
    void expectContiguous() {
        ASSERT_EQ(store.windows.size(), static_cast<size_t>(kWindowCount));
        const VideoRecordIntervalData* newer = nullptr;
        for (const VideoRecordIntervalData& w : store.windows) {
            EXPECT_EQ(w.endTime - w.startTime, kWindowSpanMs);
            if (newer != nullptr) {
                EXPECT_EQ(w.endTime, newer->startTime - 1000);
            }
            newer = &w;
        }
    }
};

// Laying the windows around a time: the window holding it is asked for on
// the next frame, each neighbour one second later per step of distance.
// When the time lies in the first minute of its window, the clip running
// at it may have begun in the older window: that one goes on the next
// frame too. Up to 14 hours back the windows end at the present; window p
// (1 = newest) starts 7200 p - 1 s back.
TEST_F(RecordingWindowListTest, LaysTwelveWindowsAndAsksTheFocusFirst) {
    struct Case {
        const char* what;
        int64_t secondsBack;
        int focus;
        int alsoFirst;       // the older window asked with the focus, or 0
        int64_t anchorFromT; // newest end - t, or -1 for "the present"
    };
    const Case cases[] = {
        {"at now", 0, 1, 0, -1},
        {"the first second of the newest window", 7199, 1, 2, -1},
        {"5 s into the third window", 21599 - 5, 3, 4, -1},
        {"59 s into the third window", 21599 - 59, 3, 4, -1},
        {"a minute into the third window", 21599 - 60, 3, 0, -1},
        {"the middle of the third window", 18000, 3, 0, -1},
        {"the last second of the third window", 14400, 3, 0, -1},
        {"13 hours back", 13 * 3600, 7, 0, -1},
        {"20 s into the seventh window, 14 hours back", 50399 - 20, 7, 8, -1},
        {"14 hours and 20 s back", 14 * 3600 + 20, 6, 0, 43199 - 60},
        {"20 hours back", 20 * 3600, 6, 0, 43199 - 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        const int64_t t = kNow - c.secondsBack;
        windowList.initVideoRecordIntervalList(t);
        expectContiguous();
        const int64_t anchor = c.anchorFromT < 0 ? kNow : t + c.anchorFromT;
        EXPECT_EQ(window(1).endTime, anchor * 1000);
        // The focus window holds t; twenty hours back it starts a minute
        // before it.
        EXPECT_LE(window(c.focus).startTime, t * 1000);
        EXPECT_GE(window(c.focus).endTime, t * 1000);
        if (c.anchorFromT >= 0) {
            EXPECT_EQ(window(c.focus).startTime, (t - 60) * 1000);
        }
        // The offline periods up to the anchor are asked for at once.
        std::vector<RecordingSession::Frame> requests = take();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].cmd, FRAME_CMD_EVENT_GET_LIST);
        EXPECT_EQ(jsonOf(requests[0])["tag"].asString(), "OfflineEvents");
        EXPECT_EQ(jsonOf(requests[0])["from"].asInt64(), 0);
        EXPECT_EQ(jsonOf(requests[0])["to"].asInt64(), anchor);
        EXPECT_EQ(jsonOf(requests[0])["Limit"].asInt(), 120);
        EXPECT_FALSE(jsonOf(requests[0])["dir"].asBool());
        EXPECT_EQ(jsonOf(requests[0])["cameraId"].asUInt(), kCameraId);
        EXPECT_EQ(jsonOf(requests[0])["type"][0].asString(), "camera offline");
        EXPECT_EQ(jsonOf(requests[0])["type"][1].asString(), "camera online");
        store.offlineRequesting = false; // answered: no resend among the archive requests

        // Frame by frame (0.25 s), note when each window is asked for.
        std::map<int64_t, int> sentAtFrame; // window start -> frame
        for (int frame = 1; frame <= 48; ++frame) {
            runFrames(1);
            for (const RecordingSession::Frame& r : take()) {
                ASSERT_EQ(r.cmd, FRAME_CMD_ARCHIVE);
                EXPECT_EQ(jsonOf(r)["tag"].asString(), "updateRecording");
                EXPECT_EQ(jsonOf(r)["Limit"].asInt(), 1200);
                EXPECT_TRUE(jsonOf(r)["ScanIndexForward"].asBool());
                EXPECT_TRUE(sentAtFrame.emplace(jsonOf(r)["start"].asInt64(), frame).second);
            }
        }
        ASSERT_EQ(sentAtFrame.size(), static_cast<size_t>(kWindowCount));
        for (int position = 1; position <= kWindowCount; ++position) {
            const int distance = position == c.alsoFirst ? 0 : std::abs(position - c.focus);
            const VideoRecordIntervalData& w = window(position);
            EXPECT_EQ(sentAtFrame[w.startTime], std::max(1, distance * 4)) << "window " << position;
            EXPECT_EQ(w.requestState, kRequestSent);
            EXPECT_EQ(session.size(), 0u);
        }
    }
}

// An event's row opens the view a second before the event, inside the clip
// that began ten seconds before it. Whatever the event's age, the window
// asked first (answered as the archive does, with the clips that start in
// its range) holds that clip, so playback opens it and not the next one.
TEST_F(RecordingWindowListTest, TheWindowAskedFirstHoldsTheClipRunningAtAnOldEvent) {
    const int64_t ages[] = {60, 13 * 3600, 14 * 3600 - 20, 14 * 3600 + 20, 14 * 3600 + 1200, 20 * 3600,
                            24 * 3600 - 5};
    for (const int64_t age : ages) {
        SCOPED_TRACE(age);
        startCase();
        const int64_t event = kNow - age;
        const int64_t t = event - 1;
        // One-minute clips from two minutes before the event on.
        std::vector<std::pair<int64_t, int64_t>> clips;
        for (int64_t start = event - 130; start < event + 200; start += 60) {
            clips.emplace_back(start, start + 60);
        }
        windowList.initVideoRecordIntervalList(t);
        take();
        windowList.getArchiveByRecordList(t * 1000);
        std::vector<RecordingSession::Frame> requests = take();
        ASSERT_EQ(requests.size(), 1u);
        const int64_t from = jsonOf(requests[0])["start"].asInt64();
        const int64_t to = jsonOf(requests[0])["end"].asInt64();
        MYJson::Value items(MYJson::arrayValue);
        for (const auto& [start, end] : clips) {
            if (from <= start * 1000 && start * 1000 <= to) {
                items.append(item(start * 1000, end * 1000, (kNow + 86400) * 1000));
            }
        }
        (void)replies.updateRecordingList(archiveReply(1, from, to, items), t * 1000);
        const VideoRecordData* playing = lookups.getRecordingByTime(t);
        ASSERT_NE(playing, nullptr) << "no clip at the play time in the window asked first";
        EXPECT_EQ(playing->startTime, (event - 10) * 1000);
    }
}

// The view opening on a time (an event's row: a second before the event,
// ten seconds into its clip) asks at once for the window holding it, and
// the list runs on frame by frame (0.25 s); every recording list is
// answered as soon as it is asked for, as the archive does: with the clips
// that start in its range. The clip running at the time is found (as the
// timeline finds it, across a window edge) by the first frame, also when
// that clip began in the older window, just before the edge.
TEST_F(RecordingWindowListTest, TheClipRunningAtTheOpenedTimeIsFoundByTheFirstFrame) {
    // Window p (1 = newest) starts 7200 p - 1 s before now, up to 14 h back.
    auto edge = [](int position) { return int64_t{7200} * position - 1; };
    struct Case {
        const char* what;
        int64_t eventAge; // s before now
    };
    const Case cases[] = {
        {"a minute back", 60},
        {"clip begins 5 s before the newest window's start", edge(1) - 5},
        {"clip begins 9 s before the third window's start", edge(3) - 1},
        {"clip begins at the third window's start", edge(3) - 10},
        {"clip begins 5 s before the seventh window's start", edge(7) - 5},
        {"13 hours back", 13 * 3600},
        {"14 hours and 20 s back", 14 * 3600 + 20},
        {"20 hours back", 20 * 3600},
        {"almost a day back", 24 * 3600 - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        const int64_t event = kNow - c.eventAge;
        const int64_t t = event - 1;
        // One-minute clips from two minutes before the event on.
        MYJson::Value clips(MYJson::arrayValue);
        for (int64_t start = event - 130; start < event + 200; start += 60) {
            clips.append(item(start * 1000, (start + 60) * 1000, (kNow + 86400) * 1000));
        }
        auto answerWhatWasAsked = [&] {
            for (const RecordingSession::Frame& r : take()) {
                if (r.cmd != FRAME_CMD_ARCHIVE) {
                    continue;
                }
                const int64_t from = jsonOf(r)["start"].asInt64();
                const int64_t to = jsonOf(r)["end"].asInt64();
                MYJson::Value items(MYJson::arrayValue);
                for (const MYJson::Value& clip : clips) {
                    if (from <= clip["start_time"].asInt64() && clip["start_time"].asInt64() <= to) {
                        items.append(clip);
                    }
                }
                (void)replies.updateRecordingList(archiveReply(1, from, to, items), t * 1000);
            }
        };
        windowList.initVideoRecordIntervalList(t);
        take();
        windowList.getArchiveByRecordList(t * 1000);
        answerWhatWasAsked();
        int foundAtFrame = -1;
        for (int frame = 0; frame <= 8 && foundAtFrame < 0; ++frame) {
            if (frame > 0) {
                runFrames(1);
                answerWhatWasAsked();
            }
            const VideoRecordData* running = lookups.getRecording(t, nullptr);
            if (running != nullptr) {
                foundAtFrame = frame;
                EXPECT_EQ(running->startTime, (event - 10) * 1000);
            }
        }
        EXPECT_GE(foundAtFrame, 0) << "the clip at the time is never found";
        EXPECT_LE(foundAtFrame, 1) << "the clip at the time comes " << foundAtFrame << " frames late";
    }
}

// A reply lost past its 20 s deadline makes the window idle; it is asked
// again two seconds later, and again after each loss, without limit.
TEST_F(RecordingWindowListTest, LostRepliesAreAskedAgainTwoSecondsAfterTheDeadline) {
    windowList.initVideoRecordIntervalList(kNow);
    store.offlineRequesting = false;
    take();
    std::vector<int64_t> newestSentAt; // Unix s
    for (int frame = 0; frame < 4 * 60; ++frame) {
        runFrames(1);
        for (const RecordingSession::Frame& r : take()) {
            if (jsonOf(r)["start"].asInt64() == window(1).startTime) {
                newestSentAt.push_back(now());
            }
        }
    }
    ASSERT_EQ(newestSentAt.size(), 3u);
    // Deadline = send + 20; lost once the clock is past it; then 2 s.
    EXPECT_EQ(newestSentAt[1] - newestSentAt[0], 23);
    EXPECT_EQ(newestSentAt[2] - newestSentAt[1], 23);
}

// Loaded and failed windows are never asked again; marks are asked again
// every 20 s while unanswered, in seconds.
TEST_F(RecordingWindowListTest, AnsweredWindowsStayAndMarksRepeat) {
    windowList.initVideoRecordIntervalList(kNow);
    window(1).requestState = kRequestLoaded;
    window(1).motionState = kMarksRequested;
    window(1).motionDeadline = kNow + 20;
    window(2).requestState = kRequestFailed;
    store.offlineRequesting = false;
    for (int position = 3; position <= kWindowCount; ++position) {
        window(position).requestState = kRequestLoaded;
    }
    take();
    std::vector<int64_t> marksAt;
    for (int frame = 0; frame < 4 * 70; ++frame) {
        runFrames(1);
        for (const RecordingSession::Frame& r : take()) {
            ASSERT_EQ(r.cmd, FRAME_CMD_EVENT_GET_LIST);
            EXPECT_EQ(jsonOf(r)["tag"].asString(), "CurVideoData");
            EXPECT_TRUE(jsonOf(r)["dir"].asBool());
            EXPECT_EQ(jsonOf(r)["from"].asInt64(), window(1).startTime / 1000);
            EXPECT_EQ(jsonOf(r)["to"].asInt64(), window(1).endTime / 1000);
            EXPECT_EQ(jsonOf(r)["type"][0].asString(), "motion");
            EXPECT_EQ(jsonOf(r)["type"][1].asString(), "sound");
            marksAt.push_back(now());
        }
    }
    ASSERT_EQ(marksAt.size(), 3u);
    EXPECT_EQ(marksAt[0], kNow + 21);
    EXPECT_EQ(marksAt[1] - marksAt[0], 21);
    EXPECT_EQ(window(2).requestState, kRequestFailed);
}

// One offline request at a time: a second is dropped with its range; the
// one in flight goes again every 5 s until it is answered.
TEST_F(RecordingWindowListTest, OneOfflineRequestInFlightRepeatedEveryFiveSeconds) {
    windowList.getOfflineEvents(10, 20, "LastOfflineEvents");
    windowList.getOfflineEvents(30, 40, "BackOfflineEvents");
    std::vector<RecordingSession::Frame> requests = take();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(jsonOf(requests[0])["from"].asInt64(), 10);
    EXPECT_FALSE(jsonOf(requests[0]).isMember("Limit"));
    EXPECT_EQ(store.offlineRequestText, requests[0].payload);
    std::vector<int64_t> resentAt;
    for (int frame = 0; frame < 4 * 12; ++frame) {
        runFrames(1);
        for (const RecordingSession::Frame& r : take()) {
            EXPECT_EQ(r.payload, requests[0].payload);
            resentAt.push_back(now());
        }
    }
    // Below zero after 5 s: the frame after the fifth second.
    ASSERT_EQ(resentAt.size(), 2u);
    EXPECT_EQ(resentAt[1] - resentAt[0], 5);
    store.offlineRequesting = false; // the reply handler's mark
    runFrames(4 * 12);
    EXPECT_TRUE(take().empty());
    windowList.getOfflineEvents(30, 40, "BackOfflineEvents");
    ASSERT_EQ(take().size(), 1u);
}

TEST_F(RecordingWindowListTest, SlidesKeepTwelveWindowsAndAskForNewOfflineRanges) {
    const int64_t t = kNow - 20 * 3600;
    windowList.initVideoRecordIntervalList(t);
    store.offlineRequesting = false;
    take();
    const std::list<VideoRecordIntervalData> laid = store.windows;

    // Out of range, and no move at all: nothing changes, nothing is sent.
    for (int n : {0, 12, -1}) {
        windowList.moveForwarRecordList(n);
        windowList.movebackRecordList(n);
    }
    EXPECT_EQ(store.windows.front().startTime, laid.front().startTime);
    EXPECT_TRUE(take().empty());

    // Two windows back: the new oldest ones wait one and two seconds more.
    store.offlineFromTime = laid.back().startTime / 1000; // the loaded range starts at the oldest window
    const float oldestDelay = laid.back().requestDelay;
    windowList.movebackRecordList(2);
    expectContiguous();
    EXPECT_EQ(window(1).startTime, std::next(laid.begin(), 2)->startTime);
    EXPECT_FLOAT_EQ(window(11).requestDelay, oldestDelay + 1.0f);
    EXPECT_FLOAT_EQ(window(12).requestDelay, oldestDelay + 2.0f);
    EXPECT_EQ(window(12).requestState, kRequestIdle);
    std::vector<RecordingSession::Frame> requests = take();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(jsonOf(requests[0])["tag"].asString(), "BackOfflineEvents");
    EXPECT_EQ(jsonOf(requests[0])["from"].asInt64(), window(12).startTime / 1000);
    EXPECT_EQ(jsonOf(requests[0])["to"].asInt64(), store.offlineFromTime - 1);
    store.offlineRequesting = false;

    // Three forward: newer windows, one offline request for the new range.
    store.offlineToTime = laid.front().endTime / 1000;
    windowList.moveForwarRecordList(3);
    expectContiguous();
    EXPECT_EQ(window(1).endTime, laid.front().endTime + kWindowMs);
    requests = take();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(jsonOf(requests[0])["tag"].asString(), "LastOfflineEvents");
    EXPECT_EQ(jsonOf(requests[0])["from"].asInt64(), store.offlineToTime + 1);
    EXPECT_EQ(jsonOf(requests[0])["to"].asInt64(), window(1).endTime / 1000);
}

// At the live edge the list does not move forward and asks for nothing.
TEST_F(RecordingWindowListTest, ForwardStopsAtTheLiveEdge) {
    windowList.initVideoRecordIntervalList(kNow - 100);
    store.offlineRequesting = false;
    take();
    const int64_t newestEnd = window(1).endTime;
    windowList.moveForwarRecordList(3);
    EXPECT_EQ(window(1).endTime, newestEnd);
    EXPECT_TRUE(take().empty());
    // Two minutes and a second later one window fits, then the edge stops it.
    Clock::advance(121 * 1'000'000);
    windowList.moveForwarRecordList(3);
    EXPECT_EQ(window(1).endTime, newestEnd + kWindowMs);
    expectContiguous();
}

TEST_F(RecordingWindowListTest, RequestPayloads) {
    windowList.getRecordingStartTime();
    windowList.initVideoRecordIntervalList(kNow);
    const std::vector<RecordingSession::Frame> all = take();
    ASSERT_GE(all.size(), 1u);
    const MYJson::Value& first = jsonOf(all[0]);
    EXPECT_EQ(all[0].cmd, FRAME_CMD_ARCHIVE);
    EXPECT_EQ(first["tag"].asString(), "getRecordingStartTime");
    EXPECT_EQ(first["start"].asInt64(), 0);
    EXPECT_EQ(first["end"].asInt64(), kNow * 1000);
    EXPECT_EQ(first["Limit"].asInt(), 1);
    EXPECT_TRUE(first["ScanIndexForward"].asBool());
    EXPECT_EQ(first["cameraId"].asUInt(), kCameraId);
    EXPECT_EQ(all[0].payload.back(), '\n'); // the compact one-line form
    EXPECT_EQ(all[0].payload.find('\n'), all[0].payload.size() - 1);

    // The window that holds t is asked at once, and only while idle.
    const int64_t t = window(3).startTime + 5000;
    windowList.getArchiveByRecordList(t);
    windowList.getArchiveByRecordList(t);
    std::vector<RecordingSession::Frame> requests = take();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(jsonOf(requests[0])["start"].asInt64(), window(3).startTime);
    EXPECT_EQ(jsonOf(requests[0])["end"].asInt64(), window(3).endTime);
    EXPECT_EQ(window(3).requestState, kRequestSent);
    EXPECT_EQ(window(3).requestDeadline, kNow + 20);
}

// Every 30 s the newest window asks for what was recorded since its last
// recording; an empty newest window first reaches back into the second.
TEST_F(RecordingWindowListTest, LiveEdgeRefresh) {
    windowList.initVideoRecordIntervalList(kNow);
    store.offlineRequesting = false;
    store.offlineToTime = kNow;
    for (VideoRecordIntervalData& w : store.windows) {
        w.requestState = kRequestLoaded;
    }
    take();
    // The present has left the newest window: while live, after two minutes
    // past its end, the list slides once and the new window is filled by
    // refreshes only.
    Clock::advance(125 * 1'000'000);
    windowList.updateLiveEdge(31.0f, false);
    EXPECT_EQ(window(1).endTime, kNow * 1000);
    windowList.updateLiveEdge(31.0f, true);
    EXPECT_EQ(window(1).startTime, kNow * 1000 + 1000);
    EXPECT_EQ(window(1).requestState, kRequestLoaded);
    EXPECT_FLOAT_EQ(store.intervalRefreshTime, 61.0f);
    store.offlineRequesting = false;
    take();

    // Empty newest window, the second's last recording ending 30 s before
    // its end: the boundary moves to that recording's end.
    VideoRecordIntervalData& second = window(2);
    second.recordings.push_back(recording(kNow - 600, kNow - 30));
    windowList.updateLiveEdge(0.0f, true);
    EXPECT_EQ(second.endTime, (kNow - 30) * 1000 - 1);
    EXPECT_EQ(window(1).startTime, (kNow - 30) * 1000);
    std::vector<RecordingSession::Frame> requests = take();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(jsonOf(requests[0])["tag"].asString(), "updateAdd");
    EXPECT_EQ(jsonOf(requests[0])["start"].asInt64(), second.startTime);
    EXPECT_EQ(jsonOf(requests[0])["end"].asInt64(), window(1).endTime);
    EXPECT_EQ(jsonOf(requests[1])["tag"].asString(), "updateAdd");
    EXPECT_EQ(jsonOf(requests[1])["start"].asInt64(), window(1).startTime);
    EXPECT_EQ(jsonOf(requests[2])["tag"].asString(), "AddOfflineEvents");
    EXPECT_EQ(jsonOf(requests[2])["from"].asInt64(), kNow + 1);
    EXPECT_EQ(jsonOf(requests[2])["to"].asInt64(), window(1).endTime / 1000);
    store.offlineRequesting = false;

    // Within 30 s nothing happens; then without such a recording the
    // boundary moves one minute back.
    windowList.updateLiveEdge(29.0f, true);
    EXPECT_TRUE(take().empty());
    second.recordings.clear();
    const int64_t newestStart = window(1).startTime;
    windowList.updateLiveEdge(2.0f, true);
    EXPECT_EQ(window(1).startTime, newestStart - 60000);
    requests = take();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(jsonOf(requests[0])["start"].asInt64(), newestStart - 60000);
    store.offlineRequesting = false;

    // The newest window has recordings: ask from a second before the last
    // one's end once that end is more than a minute old.
    window(1).recordings.push_back(recording(kNow + 100, kNow + 110));
    Clock::advance(40 * 1'000'000);
    windowList.updateLiveEdge(31.0f, true);
    EXPECT_TRUE(take().empty()); // now = last end + 55
    Clock::advance(10 * 1'000'000);
    windowList.updateLiveEdge(31.0f, true);
    requests = take();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(jsonOf(requests[0])["tag"].asString(), "updateAdd");
    EXPECT_EQ(jsonOf(requests[0])["start"].asInt64(), (kNow + 110) * 1000 - 1000);
    EXPECT_EQ(jsonOf(requests[0])["end"].asInt64(), window(1).endTime);
    EXPECT_EQ(jsonOf(requests[1])["tag"].asString(), "AddOfflineEvents");
}

} // namespace
} // namespace tess::test
