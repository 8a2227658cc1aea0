#include "tests/app/cameraview/TimelineFixture.h"

#include <algorithm>
#include <optional>

namespace tess::test {
namespace {

using namespace recording_timeline;

class RecordingLookupsTest : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        windowList.initVideoRecordIntervalList(kNow - 20 * 3600);
        store.offlineRequesting = false;
        take();
        for (VideoRecordIntervalData& w : store.windows) {
            w.requestState = kRequestLoaded;
        }
    }
    // A second of the sixth window given as minutes:seconds after its start.
    int64_t at(int minutes, int seconds) const { return sixthStart() + minutes * 60 + seconds; }
    int64_t sixthStart() const { return std::next(store.windows.begin(), 5)->startTime / 1000; }
};

// The searches over the window list (30 s) and over the played window's
// copy (60 s, and a time before the first recording gives the first).
TEST_F(RecordingLookupsTest, NeighbourTolerances) {
    struct Case {
        const char* what;
        std::vector<std::pair<int64_t, int64_t>> recordings; // minute*60+second after the window start
        int64_t t;
        int listResult;  // index, -1 none
        int copyResult;
    };
    const Case cases[] = {
        {"inside", {{0, 50}, {90, 140}}, 30, 0, 0},
        {"15 s against 25 s", {{0, 50}, {90, 140}}, 65, 0, 0},
        {"20 s each way: the one examined first", {{0, 50}, {90, 140}}, 70, 1, 1},
        {"35 s each way", {{0, 50}, {120, 170}}, 85, -1, 1},
        {"65 s each way", {{0, 50}, {180, 230}}, 115, -1, -1},
        {"a second after the last", {{0, 50}, {90, 140}}, 141, -1, -1},
        {"ten minutes before the first", {{700, 750}, {760, 800}}, 100, -1, 0},
        {"guess overshoots, walks back", {{0, 600}, {610, 620}, {630, 640}}, 300, 0, 0},
        {"guess undershoots, walks on", {{0, 5}, {6, 8}, {9, 10}, {11, 400}}, 200, 3, 3},
        {"gap, guess below", {{0, 10}, {12, 14}, {16, 18}, {300, 360}}, 290, 3, 3},
        {"no recordings", {}, 100, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoRecordIntervalData& w = window(6);
        w.recordings.clear();
        for (const auto& [start, end] : c.recordings) {
            w.recordings.push_back(recording(sixthStart() + start, sixthStart() + end));
        }
        store.playWindow = w;
        int offline = 7;
        const VideoRecordData* fromList = lookups.getRecording(static_cast<long>(sixthStart() + c.t), &offline);
        EXPECT_EQ(offline, 0);
        EXPECT_EQ(fromList, c.listResult < 0 ? nullptr : &w.recordings[c.listResult]);
        int index = -5;
        offline = 7;
        const VideoRecordData* fromCopy = lookups.getCurValidRecording(sixthStart() + c.t, &index, &offline);
        if (c.copyResult < 0) {
            EXPECT_EQ(fromCopy, nullptr);
            EXPECT_EQ(index, -5);
            EXPECT_EQ(offline, 0);
        } else {
            EXPECT_EQ(fromCopy, &store.playWindow.recordings[c.copyResult]);
            EXPECT_EQ(index, c.copyResult);
            EXPECT_EQ(offline, 7);
        }
    }
}

// In a window's first minute, before its first recording, the older
// window's last recording may still run: it is found there.
TEST_F(RecordingLookupsTest, FirstMinuteLooksIntoTheOlderWindow) {
    VideoRecordIntervalData& newer = window(6);
    VideoRecordIntervalData& older = window(7);
    const int64_t start = newer.startTime / 1000;
    older.recordings.push_back(recording(start - 50, start + 20));
    newer.recordings.push_back(recording(start + 45, start + 100));
    int offline = 0;
    EXPECT_EQ(lookups.getRecording(static_cast<long>(start + 10), &offline), &older.recordings[0]);
    // Past the first minute, or once the newer window's recording began, no.
    EXPECT_EQ(lookups.getRecording(static_cast<long>(start + 50), &offline), &newer.recordings[0]);
    // The oldest window has no older one to look into: it is searched itself.
    VideoRecordIntervalData& oldest = window(12);
    const int64_t oldestStart = oldest.startTime / 1000;
    oldest.recordings.push_back(recording(oldestStart + 40, oldestStart + 90));
    oldest.offlinePeriods.push_back({oldestStart, oldestStart + 30});
    EXPECT_EQ(lookups.getRecording(static_cast<long>(oldestStart + 15), &offline), nullptr);
    EXPECT_EQ(offline, 1);
}

// The played window's copy for a time a few seconds after the window's
// start: the clip running then began in the older window, which lists it.
// The copy carries that clip in front, so that playback finds it, and the
// start offset into it is the time's own; in every other case the copy
// holds the window's recordings only.
TEST_F(RecordingLookupsTest, TheCopyCarriesTheOlderWindowsClipRunningAtThePlayTime) {
    struct Case {
        const char* what;
        std::vector<std::pair<int64_t, int64_t>> older; // s from the newer window's start
        std::vector<std::pair<int64_t, int64_t>> newer;
        int64_t t;             // s from the newer window's start
        bool withTime = true;  // the copy is made for a time (not for a step button)
        bool olderExpired = false;
        bool carried = false;  // the copy begins with the older window's last clip
        int startIndex = -1;   // getCurValidRecording at t
        int64_t offset = 0;    // t - that recording's start, s
    };
    const Case cases[] = {
        {"5 s after the edge, clip began 20 s before it", {{-200, -141}, {-20, 39}}, {{40, 99}, {100, 159}}, 5,
         true, false, true, 0, 25},
        {"the edge itself", {{-20, 39}}, {{40, 99}}, 0, true, false, true, 0, 20},
        {"the window has no recordings", {{-30, 29}}, {}, 5, true, false, true, 0, 35},
        {"the window's own clip runs at t", {{-20, 39}}, {{3, 62}}, 5, true, false, false, 0, 2},
        {"the older clip ended before t", {{-60, 4}}, {{40, 99}}, 5, true, false, false, 0, 0},
        {"the older clip ended before the edge", {{-70, -11}}, {{40, 99}}, 5, true, false, false, 0, 0},
        {"t past the older clip, inside the window's", {{-20, 39}}, {{40, 99}}, 45, true, false, false, 0, 5},
        {"the older clip is about to expire", {{-20, 39}}, {{40, 99}}, 5, true, true, false, 0, 0},
        {"a step button: the window's first recording", {{-20, 39}}, {{40, 99}}, 0, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoRecordIntervalData& newer = window(6);
        VideoRecordIntervalData& older = window(7);
        const int64_t edge = newer.startTime / 1000;
        older.recordings.clear();
        newer.recordings.clear();
        for (const auto& [start, end] : c.older) {
            older.recordings.push_back(recording(edge + start, edge + end));
        }
        for (const auto& [start, end] : c.newer) {
            newer.recordings.push_back(recording(edge + start, edge + end));
        }
        if (c.olderExpired) {
            older.recordings.back().expiredTime = (kNow + 5) * 1000;
        }
        const int64_t t = edge + c.t;
        lookups.copyPlayWindow(newer, c.withTime ? std::optional<int64_t>(t * 1000) : std::nullopt);
        const VideoRecordIntervalData& copy = store.playWindow;
        EXPECT_EQ(copy.startTime, newer.startTime);
        EXPECT_EQ(copy.endTime, newer.endTime);
        ASSERT_EQ(copy.recordings.size(), newer.recordings.size() + (c.carried ? 1 : 0));
        if (c.carried) {
            EXPECT_EQ(copy.recordings.front().url, older.recordings.back().url);
        }
        for (size_t i = 0; i < newer.recordings.size(); ++i) {
            EXPECT_EQ(copy.recordings[i + (c.carried ? 1 : 0)].url, newer.recordings[i].url);
        }
        EXPECT_EQ(older.recordings.back().isExpired, c.olderExpired);
        if (copy.recordings.empty()) {
            continue;
        }
        // Playback from the slider at t picks the clip and the offset in it.
        int index = -1;
        int offline = 0;
        const VideoRecordData* start = lookups.getCurValidRecording(t, &index, &offline);
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(index, c.startIndex);
        EXPECT_EQ(std::max<int64_t>(0, t - start->startTime / 1000), c.offset);
        // The playlist's file hand-over finds each file of the copy by its path.
        for (size_t i = 0; i < copy.recordings.size(); ++i) {
            EXPECT_EQ(lookups.getFileDateByName(copy.recordings[i].url), static_cast<int>(i));
        }
    }
    // The oldest window has no older one to carry from.
    VideoRecordIntervalData& oldest = window(12);
    oldest.recordings = {recording(oldest.startTime / 1000 + 40, oldest.startTime / 1000 + 99)};
    lookups.copyPlayWindow(oldest, (oldest.startTime / 1000 + 5) * 1000);
    ASSERT_EQ(store.playWindow.recordings.size(), 1u);
    EXPECT_EQ(store.playWindow.recordings[0].url, oldest.recordings[0].url);
}

// A start in a window's first minute, before its first recording, waits
// while the older window's list has not come in; a time past that minute,
// or inside the window's first recording, never waits.
TEST_F(RecordingLookupsTest, AStartInTheFirstMinuteAwaitsTheOlderList) {
    struct Case {
        const char* what;
        uint8_t olderState;
        int64_t firstStart; // the window's first recording, s from its start; -1 none
        int64_t t;          // s from the window's start
        bool awaits;
    };
    const Case cases[] = {
        {"older not asked yet", kRequestIdle, 70, 5, true},
        {"older asked", kRequestSent, 70, 5, true},
        {"older loaded", kRequestLoaded, 70, 5, false},
        {"older refused", kRequestFailed, 70, 5, false},
        {"the window has no recordings", kRequestSent, -1, 5, true},
        {"the last second of the first minute", kRequestSent, 70, 59, true},
        {"a minute in", kRequestSent, 70, 60, false},
        {"inside the window's first recording", kRequestSent, 40, 45, false},
    };
    VideoRecordIntervalData& newer = window(6);
    const int64_t edge = newer.startTime / 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newer.recordings.clear();
        if (c.firstStart >= 0) {
            newer.recordings.push_back(recording(edge + c.firstStart, edge + c.firstStart + 59));
        }
        window(7).requestState = c.olderState;
        EXPECT_EQ(lookups.awaitsOlderList(newer, (edge + c.t) * 1000), c.awaits);
    }
    // The oldest window has no older list to wait for.
    window(12).recordings.clear();
    EXPECT_FALSE(lookups.awaitsOlderList(window(12), (window(12).startTime / 1000 + 5) * 1000));
}

// Once the window's marks are in, the copy becomes a plain copy of the
// window again, and keeps the clip it carried from the older window in
// front, so the playlist's next file hand-over still finds the one playing.
TEST_F(RecordingLookupsTest, TheMarkedWindowKeepsTheCarriedClip) {
    VideoRecordIntervalData& newer = window(6);
    VideoRecordIntervalData& older = window(7);
    const int64_t edge = newer.startTime / 1000;
    older.recordings = {recording(edge - 20, edge + 39)};
    newer.recordings = {recording(edge + 40, edge + 99), recording(edge + 100, edge + 159)};
    lookups.copyPlayWindow(newer, (edge + 5) * 1000);
    ASSERT_EQ(store.playWindow.recordings.size(), 3u);
    newer.motionState = kMarksComplete;
    newer.recordings[1].eventTime = (edge + 120) * 1000;
    lookups.takeMarkedWindow(newer);
    const VideoRecordIntervalData& copy = store.playWindow;
    EXPECT_EQ(copy.motionState, kMarksComplete);
    ASSERT_EQ(copy.recordings.size(), 3u);
    EXPECT_EQ(copy.recordings[0].url, older.recordings[0].url);
    EXPECT_EQ(copy.recordings[2].eventTime, (edge + 120) * 1000);
    EXPECT_EQ(lookups.getFileDateByName(older.recordings[0].url), 0);
    EXPECT_EQ(lookups.getFileDateByName(newer.recordings[1].url), 2);
    // A copy that carries nothing becomes the window exactly.
    lookups.copyPlayWindow(newer, (edge + 50) * 1000);
    lookups.takeMarkedWindow(newer);
    ASSERT_EQ(store.playWindow.recordings.size(), 2u);
    EXPECT_EQ(store.playWindow.recordings[0].url, newer.recordings[0].url);
}

TEST_F(RecordingLookupsTest, StatusTexts) {
    VideoRecordIntervalData& w = window(6);
    w.recordings.push_back(recording(at(10, 0), at(11, 0)));
    w.recordings.push_back(recording(at(20, 0), at(21, 0)));
    w.recordings[1].isExpired = true;
    w.offlinePeriods.push_back({at(40, 0), at(50, 0)});
    EXPECT_EQ(lookups.recordingStatus(static_cast<long>(at(10, 30))), RecordingLookups::Status::Playable);
    EXPECT_EQ(lookups.recordingStatus(static_cast<long>(at(20, 30))), RecordingLookups::Status::Expired);
    EXPECT_EQ(lookups.recordingStatus(static_cast<long>(at(45, 0))), RecordingLookups::Status::Offline);
    EXPECT_EQ(lookups.recordingStatus(static_cast<long>(at(30, 0))), RecordingLookups::Status::Standby);
    // Outside every window: standby.
    EXPECT_EQ(lookups.recordingStatus(static_cast<long>(kNow + 86400)), RecordingLookups::Status::Standby);
    // A window without recordings still knows its offline periods.
    window(8).offlinePeriods.push_back({window(8).startTime / 1000 + 5, window(8).startTime / 1000 + 50});
    int offline = 0;
    EXPECT_EQ(lookups.getRecording(static_cast<long>(window(8).startTime / 1000 + 20), &offline), nullptr);
    EXPECT_EQ(offline, 1);
    // The copy knows its own.
    store.playWindow = window(8);
    int index = -1;
    EXPECT_EQ(lookups.getCurValidRecording(window(8).startTime / 1000 + 20, &index, &offline), nullptr);
    EXPECT_EQ(offline, 1);
}

// The played window's copy follows the timeline and keeps that window near
// the middle of the list.
TEST_F(RecordingLookupsTest, RefreshFollowsThePlayTimeAndCentresTheWindow) {
    struct Case {
        int position;
        int newPosition;
    };
    const Case cases[] = {{2, 6}, {10, 6}, {5, 5}, {4, 4}, {7, 7}, {8, 6}, {3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        windowList.initVideoRecordIntervalList(kNow - 40 * 3600);
        store.offlineRequesting = false;
        take();
        const int64_t start = window(c.position).startTime;
        const RecordingLookups::Refresh refresh = lookups.refreshPlayWindow(static_cast<long>(start / 1000 + 100), windowList);
        EXPECT_EQ(refresh.result, RecordingLookups::kPlayWindowFound);
        EXPECT_TRUE(refresh.copyReplaced);
        EXPECT_EQ(store.playWindow.startTime, start);
        EXPECT_EQ(window(c.newPosition).startTime, start);
        EXPECT_EQ(store.windows.size(), 12u);
    }
    // A play time after the newest window slides one forward and finds none.
    const VideoRecordIntervalData copy = store.playWindow;
    const int64_t newestEnd = window(1).endTime;
    const RecordingLookups::Refresh after = lookups.refreshPlayWindow(static_cast<long>(newestEnd / 1000 + 10), windowList);
    EXPECT_EQ(after.result, 0);
    EXPECT_EQ(window(1).startTime, newestEnd + 1000);
    EXPECT_EQ(store.playWindow.startTime, copy.startTime);
    // No window holds a time before the oldest one: nothing moves.
    const int64_t oldestStart = window(12).startTime;
    EXPECT_EQ(lookups.refreshPlayWindow(static_cast<long>(oldestStart / 1000 - 10), windowList).result, 0);
    EXPECT_EQ(window(12).startTime, oldestStart);
}

TEST_F(RecordingLookupsTest, RefreshLeavesOutRecordingsAboutToExpire) {
    VideoRecordIntervalData& w = window(5);
    const int64_t base = w.startTime / 1000;
    w.recordings = {recording(base + 10, base + 70), recording(base + 80, base + 140),
                    recording(base + 150, base + 210)};
    w.recordings[0].expiredTime = (kNow + 5) * 1000;
    w.recordings[1].expiredTime = (kNow + 20) * 1000;
    w.recordings[2].isExpired = true;
    RecordingLookups::Refresh refresh = lookups.refreshPlayWindow(static_cast<long>(base + 100), windowList);
    EXPECT_TRUE(refresh.copyReplaced);
    ASSERT_EQ(store.playWindow.recordings.size(), 1u);
    EXPECT_EQ(store.playWindow.recordings[0].startTime, (base + 80) * 1000);
    EXPECT_TRUE(w.recordings[0].isExpired);
    EXPECT_FALSE(w.recordings[1].isExpired);
    // Again in the same window: the copy stays as it was.
    store.playWindow.recordings[0].motionData = "kept";
    refresh = lookups.refreshPlayWindow(static_cast<long>(base + 200), windowList);
    EXPECT_EQ(refresh.result, RecordingLookups::kPlayWindowFound);
    EXPECT_FALSE(refresh.copyReplaced);
    EXPECT_EQ(store.playWindow.recordings[0].motionData, "kept");
}

// The timeline's play time moving inside the window of the copy: the copy
// stays, but carries the older window's clip exactly while that clip runs
// at the play time, as a drag ends there.
TEST_F(RecordingLookupsTest, RefreshCarriesTheOlderClipWhileItRunsAtThePlayTime) {
    VideoRecordIntervalData& newer = window(6);
    VideoRecordIntervalData& older = window(7);
    const int64_t edge = newer.startTime / 1000;
    older.recordings = {recording(edge - 20, edge + 39)};
    newer.recordings = {recording(edge + 40, edge + 99)};
    RecordingLookups::Refresh refresh = lookups.refreshPlayWindow(static_cast<long>(edge + 300), windowList);
    EXPECT_TRUE(refresh.copyReplaced);
    ASSERT_EQ(store.playWindow.recordings.size(), 1u);
    store.playWindow.recordings[0].motionData = "kept";
    refresh = lookups.refreshPlayWindow(static_cast<long>(edge + 5), windowList);
    EXPECT_FALSE(refresh.copyReplaced);
    ASSERT_EQ(store.playWindow.recordings.size(), 2u);
    EXPECT_EQ(store.playWindow.recordings[0].url, older.recordings[0].url);
    EXPECT_EQ(store.playWindow.recordings[1].motionData, "kept");
    refresh = lookups.refreshPlayWindow(static_cast<long>(edge + 6), windowList);
    EXPECT_EQ(store.playWindow.recordings.size(), 2u) << "carried once";
    refresh = lookups.refreshPlayWindow(static_cast<long>(edge + 50), windowList);
    ASSERT_EQ(store.playWindow.recordings.size(), 1u);
    EXPECT_EQ(store.playWindow.recordings[0].motionData, "kept");
    // Coming from another window straight into the carried clip.
    (void)lookups.refreshPlayWindow(static_cast<long>(window(5).startTime / 1000 + 100), windowList);
    refresh = lookups.refreshPlayWindow(static_cast<long>(edge + 10), windowList);
    EXPECT_TRUE(refresh.copyReplaced);
    ASSERT_EQ(store.playWindow.recordings.size(), 2u);
    EXPECT_EQ(store.playWindow.recordings[0].url, older.recordings[0].url);
}

TEST_F(RecordingLookupsTest, LookupsByTimeNameAndIndex) {
    VideoRecordIntervalData& w = window(3);
    const int64_t base = w.startTime / 1000;
    w.recordings = {recording(base + 10, base + 70), recording(base + 100, base + 160)};
    EXPECT_EQ(lookups.getRecordingByTime(static_cast<long>(base + 100)), &w.recordings[1]);
    EXPECT_EQ(lookups.getRecordingByTime(static_cast<long>(base + 80)), nullptr); // no tolerance
    store.playWindow = w;
    EXPECT_EQ(lookups.getFileDateByName(w.recordings[1].url), 1);
    EXPECT_EQ(lookups.getFileDateByName("/none"), -1);
    EXPECT_EQ(lookups.getFileDateByIndex(0), &store.playWindow.recordings[0]);
    EXPECT_EQ(lookups.getFileDateByIndex(-1), nullptr);
    EXPECT_EQ(lookups.getFileDateByIndex(2), nullptr);
}

} // namespace
} // namespace tess::test
