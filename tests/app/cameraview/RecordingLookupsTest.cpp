#include "tests/app/cameraview/TimelineFixture.h"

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
