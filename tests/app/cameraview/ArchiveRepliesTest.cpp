#include "tests/app/cameraview/TimelineFixture.h"

#include "app/net/FrameCommands.h"
#include "tests/support/LogCapture.h"

#include <algorithm>

namespace tess::test {
namespace {

using namespace recording_timeline;

class ArchiveRepliesTest : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        windowList.initVideoRecordIntervalList(kNow - 20 * 3600);
        store.offlineRequesting = false;
        take();
        for (VideoRecordIntervalData& w : store.windows) {
            w.requestState = kRequestSent;
        }
    }
    std::vector<RecordingSession::Frame> marksRequests() {
        std::vector<RecordingSession::Frame> marks;
        for (RecordingSession::Frame& r : take()) {
            if (jsonOf(r)["tag"].asString() == "CurVideoData") {
                marks.push_back(r);
            }
        }
        return marks;
    }
};

TEST_F(ArchiveRepliesTest, RepliesFillOrFailTheirWindow) {
    VideoRecordIntervalData& w3 = window(3);
    VideoRecordIntervalData& w4 = window(4);
    // An offline period inside each of the two windows.
    store.offlinePeriods.push_back({w3.startTime / 1000 + 100, w3.startTime / 1000 + 200});
    store.offlinePeriods.push_back({w4.startTime / 1000 + 100, w4.startTime / 1000 + 200});
    const int64_t playIn3 = w3.startTime + 60000;

    // Status 0: failed, nothing else happens.
    EXPECT_FALSE(replies.updateRecordingList(archiveReply(0, w4.startTime, w4.endTime, MYJson::Value()),
                                             w4.startTime + 1));
    EXPECT_EQ(w4.requestState, kRequestFailed);
    EXPECT_TRUE(w4.offlinePeriods.empty());
    EXPECT_TRUE(take().empty());

    // Status 1 without items: loaded, marks complete, no marks request,
    // offline periods attached, and playback moves when it covers the play time.
    EXPECT_TRUE(replies.updateRecordingList(archiveReply(1, w3.startTime, w3.endTime, MYJson::Value()), playIn3));
    EXPECT_EQ(w3.requestState, kRequestLoaded);
    EXPECT_EQ(w3.motionState, kMarksComplete);
    EXPECT_TRUE(take().empty());
    ASSERT_EQ(w3.offlinePeriods.size(), 1u);
    ASSERT_EQ(w4.offlinePeriods.size(), 1u); // now attached with the success
    EXPECT_FALSE(replies.updateRecordingList(archiveReply(1, w3.startTime, w3.endTime, MYJson::Value()),
                                             w3.endTime + 1));

    // A second reply for a loaded window fills nothing, but still moves
    // playback; one for a failed window changes nothing.
    MYJson::Value items(MYJson::arrayValue);
    items.append(item(w3.startTime + 1000, w3.startTime + 61000, (kNow + 3600) * 1000));
    EXPECT_TRUE(replies.updateRecordingList(archiveReply(1, w3.startTime, w3.endTime, items), playIn3));
    EXPECT_TRUE(w3.recordings.empty());
    EXPECT_FALSE(replies.updateRecordingList(archiveReply(1, w4.startTime, w4.endTime, items), 0));
    EXPECT_EQ(w4.requestState, kRequestFailed);
    EXPECT_TRUE(marksRequests().empty());

    // A range no window has: offline periods are still attached.
    store.offlinePeriods.push_front({window(1).startTime / 1000 + 10, window(1).startTime / 1000 + 20});
    EXPECT_FALSE(replies.updateRecordingList(archiveReply(1, 5, 6, items), 0));
    EXPECT_EQ(window(1).offlinePeriods.size(), 1u);

    // Not JSON, no status, another tag: nothing.
    const std::string withoutStatus = archiveReply(1, window(5).startTime, window(5).endTime, items);
    MYJson::Value noStatus = QelUtils::getJsonFromString(withoutStatus);
    noStatus.removeMember("status");
    MYJson::Value otherTag = QelUtils::getJsonFromString(withoutStatus);
    otherTag["tag"] = "updateAdd";
    for (const std::string& text : {std::string("{not json"), QelUtils::getFastString(noStatus),
                                    QelUtils::getFastString(otherTag), std::string("[1,2]")}) {
        EXPECT_FALSE(replies.updateRecordingList(text, window(5).startTime + 1));
    }
    EXPECT_EQ(window(5).requestState, kRequestSent);
    EXPECT_TRUE(window(5).recordings.empty());
}

TEST_F(ArchiveRepliesTest, ItemsBecomeRecordingsWithExpiryMarks) {
    VideoRecordIntervalData& w = window(6);
    const int64_t nowMs = kNow * 1000;
    MYJson::Value items(MYJson::arrayValue);
    items.append(item(w.startTime + 1000, w.startTime + 61000, nowMs + 10000)); // expires within 10 s
    items.append(item(w.startTime + 62000, w.startTime + 122000, nowMs + 11000));
    MYJson::Value noExpiry = item(w.startTime + 123000, w.startTime + 183000, 0);
    noExpiry.removeMember("expired_time");
    items.append(noExpiry);
    EXPECT_FALSE(replies.updateRecordingList(archiveReply(1, w.startTime, w.endTime, items), 0));
    ASSERT_EQ(w.recordings.size(), 3u);
    EXPECT_TRUE(w.recordings[0].isExpired);
    EXPECT_FALSE(w.recordings[1].isExpired);
    EXPECT_TRUE(w.recordings[2].isExpired);
    EXPECT_EQ(w.recordings[1].startTime, w.startTime + 62000);
    EXPECT_EQ(w.recordings[1].host, "https://bucket.example");
    EXPECT_EQ(w.recordings[1].url, "/clip" + std::to_string(w.startTime + 62000));
    EXPECT_EQ(w.recordings[1].cameraId, kCameraId);
    EXPECT_EQ(w.motionState, kMarksRequested);
    EXPECT_EQ(w.motionDeadline, kNow + 20);
    std::vector<RecordingSession::Frame> marks = marksRequests();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].cmd, FRAME_CMD_EVENT_GET_LIST);
    EXPECT_EQ(jsonOf(marks[0])["from"].asInt64(), w.startTime / 1000);
    EXPECT_EQ(jsonOf(marks[0])["to"].asInt64(), w.endTime / 1000);

    // Items listed newest first are not read, but the marks are still asked.
    VideoRecordIntervalData& backwards = window(7);
    EXPECT_FALSE(replies.updateRecordingList(archiveReply(1, backwards.startTime, backwards.endTime, items, false), 0));
    EXPECT_TRUE(backwards.recordings.empty());
    EXPECT_EQ(backwards.requestState, kRequestLoaded);
    EXPECT_EQ(backwards.motionState, kMarksRequested);
    EXPECT_EQ(marksRequests().size(), 1u);
}

// A window of two hours holds at most one recording a second: a reply
// past that bound, from whoever sends it, keeps the bound's newest (the
// present, and what the timeline opens on); the oldest go, with one line
// once the window's pages have ended.
TEST_F(ArchiveRepliesTest, AWindowsListPastWhatACameraRecordsKeepsTheNewestWithOneLine) {
    VideoRecordIntervalData& w = window(6);
    const int64_t nowMs = kNow * 1000;
    const size_t bound = kMaxWindowRecordings;
    MYJson::Value items(MYJson::arrayValue);
    for (size_t i = 0; i < bound + 5; ++i) {
        items.append(item(w.startTime + static_cast<int64_t>(i), w.startTime + static_cast<int64_t>(i) + 1,
                          nowMs + 3600000));
    }
    LogCapture log;
    EXPECT_FALSE(replies.updateRecordingList(archiveReply(1, w.startTime, w.endTime, items), 0));
    ASSERT_EQ(w.recordings.size(), bound);
    EXPECT_EQ(w.recordings.front().startTime, w.startTime + 5);
    EXPECT_EQ(w.recordings.back().startTime, w.startTime + static_cast<int64_t>(bound) + 4);
    // A reply as long as the limit: what follows is asked for.
    std::vector<RecordingSession::Frame> sent = take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(jsonOf(sent[0])["start"].asInt64(), w.recordings.back().startTime + 1);
    EXPECT_FALSE(log.contains("dropped")) << "said once the list is whole";
    EXPECT_FALSE(replies.updateRecordingList(
        archiveReply(1, jsonOf(sent[0])["start"].asInt64(), w.endTime, MYJson::Value()), 0));
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("dropped") != std::string::npos; }),
              1);
    EXPECT_TRUE(log.contains("RecordingWindowList: the window " + std::to_string(w.startTime) + "-" +
                             std::to_string(w.endTime) +
                             " holds more recordings than the 7200 it keeps; its 5 oldest are dropped, the newest "
                             "kept"));
    // Loaded, and its marks are asked for.
    EXPECT_EQ(w.requestState, kRequestLoaded);
    EXPECT_EQ(w.motionState, kMarksRequested);
    sent = take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(jsonOf(sent[0])["tag"].asString(), "CurVideoData");
}

// The server's query gives at most the request's limit (1200) of a
// window's recordings, oldest first: a full page may not be all, so the
// rest is asked for from just after its last recording, page by page,
// until a page comes back shorter; the window is loaded and its marks are
// asked for once, when its list is whole. Recordings of the neighbouring
// windows stay out. Past the bound (9,000 recordings: 1.25 a second) the
// pages go on to the window's end, and the newest 7,200 are kept.
TEST_F(ArchiveRepliesTest, AWindowsWholeListComesPageByPage) {
    for (const int count : {0, 1, 1199, 1200, 1201, 1500, 2400, 3601, 7200, 9000}) {
        SCOPED_TRACE(count);
        VideoRecordIntervalData& w = window(6);
        w.recordings.clear();
        w.requestState = kRequestIdle;
        w.motionState = kMarksNotLoaded;
        const Json::Value inside = evenRecordings(kCameraId, w.startTime, w.endTime, count, 700, kNow * 1000);
        const Json::Value store = joined(
            joined(evenRecordings(kCameraId, w.startTime - 600000, w.startTime - 1000, 50, 700, kNow * 1000), inside),
            evenRecordings(kCameraId, w.endTime + 1000, w.endTime + 600000, 50, 700, kNow * 1000));
        LogCapture log;
        windowList.getArchiveByRecordList(w.startTime + 1);
        const Answered answered = answerArchive(store);

        const int kept = std::min(count, static_cast<int>(kMaxWindowRecordings));
        ASSERT_EQ(w.recordings.size(), static_cast<size_t>(kept));
        for (int i = 0; i < kept; ++i) {
            ASSERT_EQ(w.recordings[static_cast<size_t>(i)].startTime, inside[count - kept + i]["start_time"].asInt64())
                << i;
        }
        const size_t pages = static_cast<size_t>(count / 1200 + 1);
        ASSERT_EQ(answered.requests.size(), pages);
        for (size_t page = 0; page < pages; ++page) {
            const MYJson::Value& request = answered.requests[page];
            EXPECT_EQ(request["tag"].asString(), "updateRecording");
            EXPECT_EQ(request["Limit"].asInt(), 1200);
            EXPECT_TRUE(request["ScanIndexForward"].asBool());
            EXPECT_EQ(request["end"].asInt64(), w.endTime);
            EXPECT_EQ(request["start"].asInt64(),
                      page == 0 ? w.startTime
                                : inside[static_cast<int>(page * 1200 - 1)]["start_time"].asInt64() + 1);
        }
        EXPECT_EQ(w.requestState, kRequestLoaded);
        EXPECT_EQ(w.motionState, count == 0 ? kMarksComplete : kMarksRequested);
        ASSERT_EQ(answered.others.size(), count == 0 ? 0u : 1u) << "the marks, once";
        if (count > 0) {
            EXPECT_EQ(jsonOf(answered.others[0])["tag"].asString(), "CurVideoData");
        }
        const std::vector<std::string> lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("dropped") != std::string::npos; }),
                  count > kept ? 1 : 0);
        EXPECT_EQ(log.contains("RecordingWindowList: the window " + std::to_string(w.startTime) + "-" +
                               std::to_string(w.endTime) +
                               " holds more recordings than the 7200 it keeps; its 1800 oldest are dropped, the "
                               "newest kept"),
                  count == 9000);
    }
}

// While a window's pages come it stays requested, with a deadline for
// each page; it shows the recordings it has, and playback moves to the
// play time only once the list holding it is known. A page lost on the
// way is asked again on its own, two seconds after its deadline, as long
// as it does not come: what the window took stays, and the marks of it
// are asked meanwhile (once, and again every 20 s while unanswered). The
// first page answered again is not taken again.
TEST_F(ArchiveRepliesTest, ALostPageIsAskedAgainAloneAndWhatWasTakenIsKeptWithItsMarks) {
    for (VideoRecordIntervalData& other : store.windows) {
        other.requestState = kRequestLoaded;
    }
    VideoRecordIntervalData& w = window(6);
    w.requestState = kRequestIdle;
    const Json::Value store = evenRecordings(kCameraId, w.startTime, w.endTime, 1500, 4000, kNow * 1000);
    const int64_t late = store[1400]["start_time"].asInt64() + 1000; // in the last page's part
    windowList.getArchiveByRecordList(w.startTime + 1);
    std::vector<RecordingSession::Frame> sent = take();
    ASSERT_EQ(sent.size(), 1u);
    const std::string firstPage = archiveAnswer(store, sent[0].payload);
    EXPECT_FALSE(replies.updateRecordingList(firstPage, late));
    ASSERT_EQ(w.recordings.size(), 1200u);
    EXPECT_EQ(w.requestState, kRequestSent);
    EXPECT_EQ(w.requestDeadline, kNow + 20);
    EXPECT_EQ(w.motionState, kMarksNotLoaded);
    sent = take();
    ASSERT_EQ(sent.size(), 1u);
    const int64_t pageStart = w.recordings.back().startTime + 1;
    EXPECT_EQ(jsonOf(sent[0])["start"].asInt64(), pageStart);
    const std::string pageRequest = sent[0].payload;

    // The next page never comes: 90 s on the stepped clock.
    std::vector<int64_t> pagesAskedAt; // Unix s
    size_t marksAsked = 0;
    for (int frame = 0; frame < 4 * 90; ++frame) {
        runFrames(1);
        for (const RecordingSession::Frame& r : take()) {
            const MYJson::Value request = jsonOf(r);
            if (r.cmd == FRAME_CMD_ARCHIVE) {
                EXPECT_EQ(request["start"].asInt64(), pageStart) << "the page alone, never the window whole";
                EXPECT_EQ(request["end"].asInt64(), w.endTime);
                pagesAskedAt.push_back(now());
            } else if (request["tag"].asString() == "CurVideoData") {
                EXPECT_EQ(request["from"].asInt64(), w.startTime / 1000);
                EXPECT_EQ(request["to"].asInt64(), w.endTime / 1000);
                ++marksAsked;
            }
        }
        ASSERT_EQ(w.recordings.size(), 1200u) << "what was taken stays";
    }
    ASSERT_EQ(pagesAskedAt.size(), 3u);
    EXPECT_EQ(pagesAskedAt[0] - kNow, 23);
    EXPECT_EQ(pagesAskedAt[1] - pagesAskedAt[0], 23);
    EXPECT_EQ(pagesAskedAt[2] - pagesAskedAt[1], 23);
    EXPECT_EQ(w.motionState, kMarksRequested);
    EXPECT_EQ(marksAsked, 4u) << "at the first loss, then every 20 s while unanswered";

    // The first page answered again changes nothing; the page, when it
    // comes, completes the list and its marks are asked again.
    EXPECT_FALSE(replies.updateRecordingList(firstPage, late));
    EXPECT_EQ(w.recordings.size(), 1200u);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(replies.updateRecordingList(archiveAnswer(store, pageRequest), late));
    ASSERT_EQ(w.recordings.size(), 1500u);
    for (size_t i = 1; i < w.recordings.size(); ++i) {
        ASSERT_LT(w.recordings[i - 1].startTime, w.recordings[i].startTime) << i;
    }
    EXPECT_EQ(w.requestState, kRequestLoaded);
    sent = take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(jsonOf(sent[0])["tag"].asString(), "CurVideoData");

    // A second answer of that page changes nothing.
    EXPECT_TRUE(replies.updateRecordingList(archiveAnswer(store, pageRequest), late));
    EXPECT_EQ(w.recordings.size(), 1500u);
}

// A path whose every answer is the same full page, whatever the request's
// start, ends the pages: one that brings nothing new is the last. So does
// a full page whose last recording starts at the window's very end, and
// a path that brings one recording more with each full page: after the
// most pages a window is asked in, with a line.
TEST_F(ArchiveRepliesTest, APageThatBringsNothingNewEndsThePages) {
    VideoRecordIntervalData& w = window(6);
    w.requestState = kRequestIdle;
    const Json::Value store = evenRecordings(kCameraId, w.startTime, w.endTime, 1200, 900, kNow * 1000);
    windowList.getArchiveByRecordList(w.startTime + 1);
    const std::vector<RecordingSession::Frame> first = take();
    ASSERT_EQ(first.size(), 1u);
    const std::string page = archiveAnswer(store, first[0].payload);
    EXPECT_FALSE(replies.updateRecordingList(page, 0));
    const std::vector<RecordingSession::Frame> next = take();
    ASSERT_EQ(next.size(), 1u);
    MYJson::Value samePage = QelUtils::getJsonFromString(page);
    samePage["start"] = jsonOf(next[0])["start"];
    EXPECT_FALSE(replies.updateRecordingList(QelUtils::getFastString(samePage), 0));
    EXPECT_EQ(w.recordings.size(), 1200u);
    EXPECT_EQ(w.requestState, kRequestLoaded);
    const std::vector<RecordingSession::Frame> after = take();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(jsonOf(after[0])["tag"].asString(), "CurVideoData");

    VideoRecordIntervalData& older = window(7);
    older.requestState = kRequestIdle;
    const Json::Value toTheEnd =
        joined(evenRecordings(kCameraId, older.startTime, older.endTime, 1199, 900, kNow * 1000),
               evenRecordings(kCameraId, older.endTime, older.endTime + 1, 1, 900, kNow * 1000));
    windowList.getArchiveByRecordList(older.startTime + 1);
    const Answered answered = answerArchive(toTheEnd);
    EXPECT_EQ(answered.requests.size(), 1u);
    EXPECT_EQ(older.recordings.size(), 1200u);
    EXPECT_EQ(older.requestState, kRequestLoaded);
    EXPECT_EQ(older.motionState, kMarksRequested);

    // Each full page holds the last one's recordings and one more.
    VideoRecordIntervalData& creeping = window(8);
    creeping.requestState = kRequestIdle;
    LogCapture log;
    windowList.getArchiveByRecordList(creeping.startTime + 1);
    size_t requests = 0;
    for (std::vector<RecordingSession::Frame> asked = take(); !asked.empty(); asked = take()) {
        for (const RecordingSession::Frame& r : asked) {
            if (r.cmd != FRAME_CMD_ARCHIVE) {
                continue;
            }
            ++requests;
            ASSERT_LE(requests, 100u) << "the pages end";
            const int64_t from = jsonOf(r)["start"].asInt64();
            MYJson::Value items(MYJson::arrayValue);
            for (int i = 0; i < 1200; ++i) {
                const int64_t start = from - 1199 + i; // all but the last taken already
                items.append(item(start, start + 1, (kNow + 3600) * 1000));
            }
            (void)replies.updateRecordingList(archiveReply(1, from, creeping.endTime, items), 0);
        }
    }
    const size_t most = static_cast<size_t>(RecordingWindowList::kMaxPagesAfterTheFirst) + 1;
    EXPECT_EQ(requests, most);
    EXPECT_EQ(creeping.requestState, kRequestLoaded);
    EXPECT_EQ(creeping.motionState, kMarksRequested);
    EXPECT_TRUE(log.contains("RecordingWindowList: the window " + std::to_string(creeping.startTime) + "-" +
                             std::to_string(creeping.endTime) + " is not whole after " + std::to_string(most) +
                             " pages; what follows its recording of " +
                             std::to_string(creeping.recordings.back().startTime) + " is not asked"));
}

TEST_F(ArchiveRepliesTest, OfflinePeriodsAreTrimmedAndSpreadOverTheWindows) {
    const int64_t newestEnd = window(1).endTime / 1000;
    const int64_t oldestStart = window(12).startTime / 1000;
    for (size_t count : {120u, 121u}) {
        SCOPED_TRACE(count);
        store.offlinePeriods.clear();
        for (VideoRecordIntervalData& w : store.windows) {
            w.offlinePeriods.clear();
        }
        store.offlineFromTime = 1;
        store.offlineToTime = 2;
        // Newest first: two after the windows, the rest inside, two before.
        store.offlinePeriods.push_back({newestEnd + 500, newestEnd + 600});
        store.offlinePeriods.push_back({newestEnd + 100, newestEnd + 200});
        const size_t inside = count - 4;
        for (size_t i = 0; i < inside; ++i) {
            const int64_t start = newestEnd - 300 - static_cast<int64_t>(i) * 600;
            store.offlinePeriods.push_back({start, start + 100});
        }
        store.offlinePeriods.push_back({oldestStart - 200, oldestStart - 100});
        store.offlinePeriods.push_back({oldestStart - 500, oldestStart - 400});
        replies.updateRecordingOfflineData();
        if (count == 120) {
            EXPECT_EQ(store.offlinePeriods.size(), 120u);
            EXPECT_EQ(store.offlineFromTime, 1);
            EXPECT_EQ(store.offlineToTime, 2);
        } else {
            EXPECT_EQ(store.offlinePeriods.size(), 117u);
            EXPECT_EQ(store.offlineToTime, newestEnd);
            EXPECT_EQ(store.offlineFromTime, oldestStart);
        }
        size_t attached = 0;
        for (const VideoRecordIntervalData& w : store.windows) {
            for (const CameraOfflineData& p : w.offlinePeriods) {
                EXPECT_LT(w.startTime / 1000, p.endTime);
                EXPECT_GT(w.endTime / 1000, p.startTime);
                ++attached;
            }
        }
        EXPECT_EQ(attached, inside);
    }

    // A period running from one window into the next newer one belongs to
    // both; windows that have periods keep theirs.
    store.offlinePeriods.clear();
    for (VideoRecordIntervalData& w : store.windows) {
        w.offlinePeriods.clear();
    }
    const int64_t boundary = window(3).endTime / 1000;
    store.offlinePeriods.push_back({boundary - 1000, boundary + 1000});
    window(5).offlinePeriods.push_back({1, 2});
    replies.updateRecordingOfflineData();
    ASSERT_EQ(window(2).offlinePeriods.size(), 1u);
    ASSERT_EQ(window(3).offlinePeriods.size(), 1u);
    EXPECT_TRUE(window(4).offlinePeriods.empty());
    ASSERT_EQ(window(5).offlinePeriods.size(), 1u);
    EXPECT_EQ(window(5).offlinePeriods[0].startTime, 1);
    store.offlinePeriods.push_front({boundary - 500, boundary - 400});
    replies.updateRecordingOfflineData();
    EXPECT_EQ(window(3).offlinePeriods.size(), 1u);
}

TEST_F(ArchiveRepliesTest, HubRecordingsTheHubDroppedAreExpired) {
    struct Case {
        const char* storage;
        int64_t endSeconds;
        int64_t hubFirst;
        bool expired;
    };
    const Case cases[] = {
        {"localStrage", 999, 1000, true},  {"localStrage", 1000, 1000, false},
        {"localStrage", 10, 0, false},     {"S3", 999, 1000, false},
        {"localStrage", 999'999, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storage + std::to_string(c.endSeconds));
        store.hubFirstFileTime = c.hubFirst;
        VideoRecordData r = recording(c.endSeconds - 60, c.endSeconds);
        r.endTime += 999; // the division truncates
        r.storageType = c.storage;
        replies.checkRecording(&r);
        EXPECT_EQ(r.isExpired, c.expired);
    }
    VideoRecordData expired = recording(0, 10);
    expired.isExpired = true;
    replies.checkRecording(&expired);
    EXPECT_TRUE(expired.isExpired);
    replies.checkRecording(nullptr);
}

TEST_F(ArchiveRepliesTest, MotionDataGoesToEveryRecordingHoldingTheEvent) {
    VideoRecordIntervalData& newest = window(1);
    const int64_t base = newest.startTime / 1000;
    newest.recordings = {recording(base + 10, base + 70), recording(base + 60, base + 120),
                         recording(base + 130, base + 190)};
    VideoRecordData d;
    d.eventTime = (base + 65) * 1000;
    d.motionData = std::string("\x83\0\0\0\0\0\0\0\x01Z", 10);
    EXPECT_TRUE(replies.updateMotionData(d));
    EXPECT_EQ(newest.recordings[0].motionData, d.motionData);
    EXPECT_EQ(newest.recordings[1].motionData, d.motionData);
    EXPECT_TRUE(newest.recordings[2].motionData.empty());
    d.eventTime = 5000;
    EXPECT_TRUE(replies.updateMotionData(d));
}

} // namespace
} // namespace tess::test
