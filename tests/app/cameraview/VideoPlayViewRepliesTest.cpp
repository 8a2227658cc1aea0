// The camera view's own handling of server frames and player reports, on a
// page object that is never put on screen: relay records and their
// sequence check, event replies (offline periods and motion marks),
// recording-list replies, and the played-list bookkeeping of drawn frames.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "tests/app/cameraview/ArchiveStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kCamera = 4321;

class PageUnderTest : public VideoPlayView {
public:
    PageUnderTest() { m_cameraInfo.id = kCamera; }
    ~PageUnderTest() override = default;
};

// A page held by the test (the node's reference count owns it), hearing
// the frames the test's server sends on a bus of its own.
struct Page {
    qel::EventCustonListenerManager bus{nullptr};
    tess::test::RecordingSession session{&bus};
    PageUnderTest* view = new PageUnderTest();
    Page() { view->hearServerFrames(); }
    ~Page() { view->release(); }
    PageUnderTest* operator->() const { return view; }
    // A frame from the server, delivered by the bus's drain.
    void deliver(uint8_t command, uint8_t type, const std::string& payload, uint32_t sequence = 0) {
        session.push(command, payload, type, 1, sequence);
        session.drain();
    }
};

std::string relayPayload(uint8_t kind, uint32_t camera, const std::string& body) {
    std::string payload(1, static_cast<char>(kind));
    for (int shift = 24; shift >= 0; shift -= 8) {
        payload += static_cast<char>((camera >> shift) & 0xff);
    }
    return payload + body;
}

std::string json(const MYJson::Value& value) { return QelUtils::getFastString(value); }

MYJson::Value event(const char* name, int64_t time, uint64_t id = 1) {
    MYJson::Value e(MYJson::objectValue);
    e["name"] = name;
    e["unixTimeStamp"] = static_cast<MYJson::Int64>(time);
    e["id"] = static_cast<MYJson::UInt64>(id);
    return e;
}

MYJson::Value eventReply(const char* tag, int64_t from, int64_t to, const std::vector<MYJson::Value>& events,
                         int limit = 120) {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["tag"] = tag;
    reply["from"] = static_cast<MYJson::Int64>(from);
    reply["to"] = static_cast<MYJson::Int64>(to);
    reply["Limit"] = limit;
    MYJson::Value list(MYJson::arrayValue);
    for (const MYJson::Value& e : events) {
        list.append(e);
    }
    reply["eventList"] = list;
    return reply;
}

std::vector<std::pair<int64_t, int64_t>> periods(const VideoPlayView& view) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const CameraOfflineData& period : view.m_cameraOfflineList) {
        out.emplace_back(period.startTime, period.endTime);
    }
    return out;
}

VideoRecordIntervalData window(int64_t startMs, int64_t endMs) {
    VideoRecordIntervalData w;
    w.startTime = startMs;
    w.endTime = endMs;
    return w;
}

VideoRecordData recording(int64_t startMs, int64_t endMs) {
    VideoRecordData r;
    r.startTime = startMs;
    r.endTime = endMs;
    return r;
}

using Pairs = std::vector<std::pair<int64_t, int64_t>>;

// ----- relay records ------------------------------------------------------

TEST(VideoPlayViewRelay, SequenceGapsAreLoggedOnceAndRepeatsPassSilently) {
    tess::AutoreleasePool pool;
    Page page;
    VideoPlayView::lastSeqNum = 0;
    tess::test::LogCapture log;
    const std::string run = relayPayload(3, kCamera, std::string(32, 'x'));
    const std::string key = relayPayload(2, kCamera, std::string(36, 'k'));
    for (uint32_t sequence : {7u, 7u, 8u}) {
        page.deliver(FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, run, sequence);
    }
    page.deliver(FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, key, 10);
    page.deliver(FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, run, 9);
    const std::vector<std::string> lines = log.lines();
    std::vector<std::string> gaps;
    for (const std::string& line : lines) {
        if (line.rfind("----sequenceId:", 0) == 0) {
            gaps.push_back(line);
        }
    }
    // 10 after 8 is a gap; 9 after 10 is a step back (a huge unsigned gap).
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0], "----sequenceId:10  lastSeqNum:8-----");
    EXPECT_EQ(gaps[1], "----sequenceId:9  lastSeqNum:10-----");
    EXPECT_EQ(VideoPlayView::lastSeqNum, 9u);
}

TEST(VideoPlayViewRelay, RecordsOfAnotherCameraAndShortRecordsAreIgnored) {
    tess::AutoreleasePool pool;
    Page page;
    VideoPlayView::lastSeqNum = 0;
    page.deliver(FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, relayPayload(3, kCamera + 1, std::string(32, 'x')), 5);
    page.deliver(FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, relayPayload(3, kCamera, ""), 6);
    EXPECT_EQ(VideoPlayView::lastSeqNum, 0u);
}

// A header record that does not hold what it states starts nothing and
// leaves the direct link's wait running.
TEST(VideoPlayViewRelay, ShortHeaderRecordIsDropped) {
    tess::AutoreleasePool pool;
    Page page;
    page->m_isRealTime = true;
    page->m_isLocalWaiting = true;
    std::string header(kVideoHeaderSize, '\0');
    header[24] = 4; // video extradata length 4, none present
    page.deliver(FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, relayPayload(1, kCamera, header + "ab"));
    EXPECT_FALSE(page->m_isVideoStarted);
    EXPECT_TRUE(page->m_isLocalWaiting);
    EXPECT_EQ(page->getExtradata1(), nullptr);
}

// ----- offline periods ------------------------------------------------------

TEST(VideoPlayViewOffline, FirstLoadGivesPeriodsNewestFirst) {
    tess::AutoreleasePool pool;
    Page page;
    page->m_videoRecordIntervalList.push_back(window(100000, 1000000)); // starts at 100 s
    page->m_isOfflineRequesting = true;
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("OfflineEvents", 0, 1000,
                            {event("camera offline", 500, 3), event("camera online", 400, 2),
                             event("camera offline", 300, 1)})));
    EXPECT_FALSE(page->m_isOfflineRequesting);
    EXPECT_EQ(periods(*page.view), (Pairs{{500, 1000}, {300, 400}}));
    EXPECT_TRUE(page->m_firstOfflineEvent.isOffline);
    EXPECT_EQ(page->m_firstOfflineEvent.unixTimeStamp, 500u);
    EXPECT_EQ(page->m_firstOfflineEvent.eventId, 3u);
    EXPECT_TRUE(page->m_lastOfflineEvent.isOffline);
    EXPECT_EQ(page->m_lastOfflineEvent.unixTimeStamp, 300u);
    EXPECT_EQ(page->m_offlineFromTime, 0) << "fewer events than the limit: loaded from \"from\"";
    EXPECT_EQ(page->m_offlineToTime, 1000);
}

TEST(VideoPlayViewOffline, FirstLoadRulesTable) {
    const struct {
        const char* what;
        std::vector<MYJson::Value> events;
        int limit;
        Pairs expected;
        int64_t fromTime;
    } cases[] = {
        {"two offline events in a row: one period from the newer",
         {event("camera offline", 800), event("camera offline", 700), event("camera online", 600)}, 120,
         {{800, 1000}}, 0},
        {"a seven-letter name is neither kind",
         {event("offline", 900), event("camera online", 600), event("camera offline", 500)}, 120, {{500, 600}}, 0},
        {"a full page loads from its oldest event",
         {event("camera online", 900), event("camera offline", 850)}, 2, {{850, 900}}, 850},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tess::AutoreleasePool pool;
        Page page;
        page->m_videoRecordIntervalList.push_back(window(2000000, 3000000)); // after every event
        page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
                json(eventReply("OfflineEvents", 0, 1000, c.events, c.limit)));
        EXPECT_EQ(periods(*page.view), c.expected);
        EXPECT_EQ(page->m_offlineFromTime, c.fromTime);
    }
}

// A loaded span that does not reach the oldest window's start asks for the
// older events; their reply joins on, and a period the last older reply
// supposed (offline since its span's start) is replaced by the real one.
TEST(VideoPlayViewOffline, OlderRepliesJoinOnAndReplaceTheSupposedPeriod) {
    tess::AutoreleasePool pool;
    Page page;
    page->m_videoRecordIntervalList.push_back(window(100000, 1000000));
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("OfflineEvents", 0, 1000, {event("camera offline", 900), event("camera online", 800)}, 2)));
    ASSERT_EQ(page->m_offlineFromTime, 800);
    EXPECT_EQ(periods(*page.view), (Pairs{{900, 1000}}));

    // A reply that does not join on is ignored whole.
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("BackOfflineEvents", 500, 700, {event("camera online", 650)})));
    EXPECT_EQ(page->m_offlineFromTime, 800);

    // Oldest event online: offline supposed from the span's start.
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("BackOfflineEvents", 600, 799, {event("camera online", 650)})));
    EXPECT_EQ(page->m_offlineFromTime, 600);
    EXPECT_EQ(periods(*page.view), (Pairs{{900, 1000}, {600, 650}}));
    EXPECT_FALSE(page->m_lastOfflineEvent.isOffline);

    // The next older reply's newest event is the offline one before it.
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("BackOfflineEvents", 100, 599, {event("camera offline", 550), event("camera online", 200)})));
    EXPECT_EQ(periods(*page.view), (Pairs{{900, 1000}, {550, 650}, {100, 200}}));
    EXPECT_EQ(page->m_offlineFromTime, 100);
}

// Newer events merge into the front: an open front period ends at the
// first online event, a newest offline event leaves one open to "to", and
// a reply that does not join on adds nothing.
TEST(VideoPlayViewOffline, NewerRepliesCloseTheOpenPeriodAndAdvance) {
    tess::AutoreleasePool pool;
    Page page;
    page->m_videoRecordIntervalList.push_back(window(100000, 1000000));
    page->m_videoRecordIntervalList.front().offlinePeriods.push_back({1, 2});
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("OfflineEvents", 0, 1000, {event("camera offline", 900)})));
    ASSERT_EQ(periods(*page.view), (Pairs{{900, 1000}}));

    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("AddOfflineEvents", 1001, 2000,
                            {event("camera offline", 1800, 9), event("camera online", 1500), event("camera online", 1200)})));
    EXPECT_EQ(periods(*page.view), (Pairs{{1800, 2000}, {900, 1200}}));
    EXPECT_EQ(page->m_offlineToTime, 2000);
    EXPECT_TRUE(page->m_firstOfflineEvent.isOffline);
    EXPECT_EQ(page->m_firstOfflineEvent.eventId, 9u);
    // The newest window (100 s to 1000 s) is attached anew: the stale period
    // is gone and the one it overlaps is there.
    const std::vector<CameraOfflineData>& attached = page->m_videoRecordIntervalList.front().offlinePeriods;
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached.front().startTime, 900);
    EXPECT_EQ(attached.front().endTime, 1200);

    // The same span again does not join on.
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("LastOfflineEvents", 1001, 2000, {event("camera online", 1900)})));
    EXPECT_EQ(periods(*page.view), (Pairs{{1800, 2000}, {900, 1200}}));

    // No events: still offline, the open period reaches the new end.
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, json(eventReply("LastOfflineEvents", 2001, 3000, {})));
    EXPECT_EQ(periods(*page.view), (Pairs{{1800, 3000}, {900, 1200}}));
    EXPECT_EQ(page->m_offlineToTime, 3000);
}

TEST(VideoPlayViewOffline, FailedReplyMarksOnlyTheAskingWindowAndKeepsTheRequestPending) {
    tess::AutoreleasePool pool;
    Page page;
    page->m_videoRecordIntervalList.push_back(window(8000000, 9000000));
    page->m_videoRecordIntervalList.push_back(window(6000000, 7000000));
    page->m_videoRecordIntervalList.back().motionState = 1;
    page->m_isOfflineRequesting = true;
    MYJson::Value reply = eventReply("OfflineEvents", 6000, 7000, {});
    reply["status"] = 0;
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, json(reply));
    EXPECT_EQ(page->m_videoRecordIntervalList.back().motionState, 3);
    EXPECT_EQ(page->m_videoRecordIntervalList.front().motionState, 0);
    EXPECT_TRUE(page->m_isOfflineRequesting);
}

// Times at the ends of the 64-bit range: no span edge steps past them, so
// no reply joins on there and no request reaches before the first second.
TEST(VideoPlayViewOffline, SpanEdgesAtTheEndsOfTimeStepNoFurther) {
    constexpr int64_t kMax = INT64_MAX;
    constexpr int64_t kMin = INT64_MIN;
    const struct {
        const char* name;
        MYJson::Value first;
        MYJson::Value next; // null: none
        Pairs expected;
    } cases[] = {
        {"first load from the first second", eventReply("OfflineEvents", kMin, 1000, {event("camera offline", 900)}),
         MYJson::Value(), Pairs{{900, 1000}}},
        {"first load whose oldest event is the first second",
         eventReply("OfflineEvents", 0, 1000, {event("camera offline", kMin)}, 1), MYJson::Value(),
         Pairs{{kMin, 1000}}},
        {"older events ending at the last second",
         eventReply("OfflineEvents", 0, 1000, {event("camera offline", kMin)}, 1),
         eventReply("BackOfflineEvents", 0, kMax, {event("camera online", 50)}), Pairs{{kMin, 1000}}},
        {"newer events after a span ending at the last second",
         eventReply("OfflineEvents", 0, kMax, {event("camera offline", 900)}),
         eventReply("LastOfflineEvents", kMin, kMax, {event("camera online", 950)}), Pairs{{900, kMax}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tess::AutoreleasePool pool;
        Page page;
        page->m_videoRecordIntervalList.push_back(window(100000, 1000000));
        page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, json(c.first));
        EXPECT_FALSE(page->m_isOfflineRequesting) << "no request reaches before the first second";
        if (!c.next.isNull()) {
            page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES, json(c.next));
        }
        EXPECT_EQ(periods(*page.view), c.expected);
    }
}

// ----- motion marks ---------------------------------------------------------

TEST(VideoPlayViewMotion, MarksFreeRecordingsWithinTwoSecondsAndAtMostTwoPerEvent) {
    tess::AutoreleasePool pool;
    Page page;
    VideoRecordIntervalData w = window(1000000, 2000000);
    w.motionState = 1;
    const int64_t t = 1500000;
    w.recordings = {recording(t - 10000, t - 2001), recording(t - 9000, t - 2000), recording(t - 1000, t + 1000),
                    recording(t + 1000, t + 3000), recording(t + 1900, t + 5000)};
    page->m_videoRecordIntervalList.push_back(w);
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("CurVideoData", 1000, 2000, {event("motion", t / 1000), event("sound", t / 1000)})));
    const VideoRecordIntervalData& marked = page->m_videoRecordIntervalList.front();
    EXPECT_EQ(marked.motionState, 2);
    const std::vector<int64_t> expected = {0, t, t, t, t};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(marked.recordings[i].eventTime, expected[i]) << "recording " << i;
    }
}

TEST(VideoPlayViewMotion, EventsAtTheEndsOfTimeMarkNothing) {
    tess::AutoreleasePool pool;
    Page page;
    VideoRecordIntervalData w = window(1000000, 2000000);
    w.recordings = {recording(INT64_MIN, -1), recording(0, INT64_MAX)};
    page->m_videoRecordIntervalList.push_back(w);
    page.deliver(FRAME_CMD_EVENT_GET_LIST, FRAME_CMD_RES,
            json(eventReply("CurVideoData", 1000, 2000,
                            {event("motion", INT64_MAX), event("motion", INT64_MIN),
                             event("sound", INT64_MAX / 1000), event("sound", -(INT64_MAX / 1000))})));
    const VideoRecordIntervalData& marked = page->m_videoRecordIntervalList.front();
    EXPECT_EQ(marked.recordings[0].eventTime, 0);
    EXPECT_EQ(marked.recordings[1].eventTime, 0);
}

// ----- recording lists ------------------------------------------------------

MYJson::Value archiveItem(int64_t start, const char* storage, const char* protocol, const char* bucket) {
    MYJson::Value item(MYJson::objectValue);
    item["start_time"] = static_cast<MYJson::Int64>(start);
    item["end_time"] = static_cast<MYJson::Int64>(start + 10000);
    item["storage_type"] = storage;
    item["protocol"] = protocol;
    item["bucket"] = bucket;
    item["filename"] = "clip.bin";
    item["camera_id"] = kCamera;
    return item;
}

TEST(VideoPlayViewArchive, NewRecordingsOfTheNewestWindowAreAppendedInOrderWithTheirAddresses) {
    tess::AutoreleasePool pool;
    Page page;
    const int64_t nowMs = tess::Clock::wallNow().seconds * 1000;
    VideoRecordIntervalData w = window(nowMs - 3600000, nowMs + 3600000);
    w.recordings.push_back(recording(nowMs - 60000, nowMs - 50000));
    page->m_videoRecordIntervalList.push_back(w);
    MYJson::Value reply(MYJson::objectValue);
    reply["cameraId"] = kCamera;
    reply["status"] = 1;
    reply["tag"] = "updateAdd";
    reply["ScanIndexForward"] = true;
    MYJson::Value items(MYJson::arrayValue);
    items.append(archiveItem(nowMs - 60000, "S3", "https", "plain-bucket")); // same start: dropped
    items.append(archiveItem(nowMs - 70000, "S3", "https", "plain-bucket")); // older: dropped
    items.append(archiveItem(nowMs - 40000, "googleDrive", "", ""));
    items.append(archiveItem(nowMs - 30000, "S3", "https", "cam-video0-eu"));
    reply["data"]["Items"] = items;
    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, json(reply));

    const std::vector<VideoRecordData>& recordings = page->m_videoRecordIntervalList.front().recordings;
    ASSERT_EQ(recordings.size(), 3u);
    EXPECT_EQ(recordings[1].host, "http://www.googleapis.com");
    EXPECT_EQ(recordings[1].url, "/drive/v3/files/clip.bin?alt=media");
    EXPECT_EQ(recordings[2].host, "http://cam-video0-eu.s3-website.cn-north-1.amazonaws.com.cn");
    EXPECT_EQ(recordings[2].url, "/clip.bin");

    // Another camera's reply, and one in the other order, change nothing.
    reply["ScanIndexForward"] = false;
    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, json(reply));
    reply["ScanIndexForward"] = true;
    reply["cameraId"] = kCamera + 1;
    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, json(reply));
    EXPECT_EQ(page->m_videoRecordIntervalList.front().recordings.size(), 3u);
}

MYJson::Value updateAddReply(const std::vector<int64_t>& starts) {
    MYJson::Value reply(MYJson::objectValue);
    reply["cameraId"] = kCamera;
    reply["status"] = 1;
    reply["tag"] = "updateAdd";
    reply["ScanIndexForward"] = true;
    reply["data"]["Items"] = MYJson::Value(MYJson::arrayValue);
    for (const int64_t start : starts) {
        reply["data"]["Items"].append(archiveItem(start, "S3", "https", "plain-bucket"));
    }
    return reply;
}

std::vector<int64_t> starts(const std::vector<VideoRecordData>& recordings) {
    std::vector<int64_t> out;
    for (const VideoRecordData& r : recordings) {
        out.push_back(r.startTime);
    }
    return out;
}

// Anyone on the path can send these replies: a recording is the newest
// window's only when it starts inside it and not after now.
TEST(VideoPlayViewArchive, NewRecordingsOutsideTheNewestWindowOrAfterNowAreNotAppended) {
    tess::AutoreleasePool pool;
    Page page;
    const int64_t nowMs = tess::Clock::wallNow().seconds * 1000;
    const VideoRecordIntervalData w = window(nowMs - 3600000, nowMs + 3600000);
    page->m_videoRecordIntervalList.push_back(w);
    page->m_videoRecordIntervalList.push_back(window(w.startTime - 7200000, w.startTime));
    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES,
                 json(updateAddReply({
                     w.startTime - 1000,  // before the window: the older window's
                     w.startTime,         // the window's first moment
                     nowMs - 600000,      // inside
                     nowMs + 60000,       // inside the window, but after now
                     w.endTime,           // the next window's
                     w.endTime + 86400000, // a day ahead
                     nowMs - 1000,        // inside: what came after now moved nothing
                 })));
    EXPECT_EQ(starts(page->m_videoRecordIntervalList.front().recordings),
              (std::vector<int64_t>{w.startTime, nowMs - 600000, nowMs - 1000}));
    EXPECT_TRUE(page->m_videoRecordIntervalList.back().recordings.empty()) << "nothing filed into older windows";
}

// A window of two hours holds at most one recording a second: past that
// bound the newest window keeps its newest recordings (the present) and
// its oldest go, with one line a reply.
TEST(VideoPlayViewArchive, NewRecordingsPastWhatACameraRecordsInTheWindowPushOutTheOldestWithOneLogLine) {
    tess::AutoreleasePool pool;
    Page page;
    const int64_t nowMs = tess::Clock::wallNow().seconds * 1000;
    VideoRecordIntervalData w = window(nowMs - 7100000, nowMs + 99000);
    const auto bound = static_cast<int64_t>(recording_timeline::kMaxWindowRecordings);
    for (int64_t i = 0; i < bound - 1; ++i) {
        w.recordings.push_back(recording(w.startTime + i * 900, w.startTime + i * 900 + 800));
    }
    page->m_videoRecordIntervalList.push_back(w);
    tess::test::LogCapture log;
    const int64_t next = w.startTime + bound * 900;
    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES,
                 json(updateAddReply({next, next + 100, next + 200, next + 300})));
    const std::vector<VideoRecordData>& recordings = page->m_videoRecordIntervalList.front().recordings;
    ASSERT_EQ(recordings.size(), static_cast<size_t>(bound));
    EXPECT_EQ(recordings.back().startTime, next + 300);
    EXPECT_EQ(recordings.front().startTime, w.startTime + 3 * 900);
    const std::string window = "RecordingWindowList: the window " + std::to_string(w.startTime) + "-" +
                               std::to_string(w.endTime) + " holds more recordings than the 7200 it keeps; its ";
    EXPECT_EQ(log.lines(), std::vector<std::string>{window + "3 oldest are dropped, the newest kept"});

    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, json(updateAddReply({next + 400})));
    EXPECT_EQ(recordings.size(), static_cast<size_t>(bound));
    EXPECT_EQ(recordings.back().startTime, next + 400);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{window + "3 oldest are dropped, the newest kept",
                                                     window + "1 oldest are dropped, the newest kept"}))
        << "one line for each reply past the bound";
}

// The live edge's refresh asks for what the newest window got since its
// last recording; the server's query gives at most the limit (1200) of
// them, so a full answer is asked on from its last item until all the
// server holds is in the window: 1,500 recordings, one every 4.6 s.
TEST(VideoPlayViewArchive, TheNewestWindowTakesEveryRecordingTheServerHoldsPageByPage) {
    tess::AutoreleasePool pool;
    Page page;
    const int64_t nowMs = tess::Clock::wallNow().seconds * 1000;
    page->m_videoRecordIntervalList.push_back(window(nowMs - 7100000, nowMs + 99000));
    VideoRecordIntervalData& w = page->m_videoRecordIntervalList.front();
    w.requestState = recording_timeline::kRequestLoaded;
    const Json::Value store =
        tess::test::evenRecordings(kCamera, w.startTime, w.startTime + 1500 * 4600, 1500, 4000, nowMs);
    for (int i = 0; i < 100; ++i) { // what the window had
        const int64_t start = store[i]["start_time"].asInt64();
        w.recordings.push_back(recording(start, start + 4000));
    }
    std::vector<MYJson::Value> asked;
    page.session.replyWith([&](const tess::test::RecordingSession::Frame& frame) -> std::optional<std::string> {
        if (frame.cmd != FRAME_CMD_ARCHIVE) {
            return std::nullopt;
        }
        asked.push_back(QelUtils::getJsonFromString(frame.payload));
        return tess::test::archiveAnswer(store, frame.payload);
    });
    page->m_recordingWindows.setCameraId(kCamera);
    page->m_recordingWindows.updateLiveEdge(31.0f, true);
    for (size_t answered = 0; answered != asked.size();) {
        answered = asked.size();
        page.session.drain();
    }
    ASSERT_EQ(w.recordings.size(), 1500u);
    for (size_t i = 0; i < w.recordings.size(); ++i) {
        ASSERT_EQ(w.recordings[i].startTime, store[static_cast<Json::ArrayIndex>(i)]["start_time"].asInt64()) << i;
    }
    ASSERT_EQ(asked.size(), 2u);
    for (const MYJson::Value& request : asked) {
        EXPECT_EQ(request["tag"].asString(), "updateAdd");
        EXPECT_EQ(request["Limit"].asInt(), 1200);
        EXPECT_EQ(request["end"].asInt64(), w.endTime);
    }
    EXPECT_EQ(asked[1]["start"].asInt64(), w.recordings[1299].startTime + 1) << "on from the first answer's last item";
}

TEST(VideoPlayViewArchive, OldestRecordingNeedsExactlyOneItem) {
    tess::AutoreleasePool pool;
    Page page;
    MYJson::Value reply(MYJson::objectValue);
    reply["cameraId"] = kCamera;
    reply["status"] = 1;
    reply["tag"] = "getRecordingStartTime";
    reply["data"]["Items"] = MYJson::Value(MYJson::arrayValue);
    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, json(reply));
    EXPECT_EQ(page->m_recordingStartTime, 0);
    reply["data"]["Items"].append(archiveItem(1234567, "S3", "", "b"));
    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, json(reply));
    EXPECT_EQ(page->m_recordingStartTime, 1234567);
    reply["data"]["Items"].append(archiveItem(7654321, "S3", "", "b"));
    page.deliver(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, json(reply));
    EXPECT_EQ(page->m_recordingStartTime, 1234567);
}

// ----- drawn frames ---------------------------------------------------------

TEST(VideoPlayViewFrames, ANewPictureStepsThePlayedListAndLiveCatchesUp) {
    for (bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "history");
        tess::AutoreleasePool pool;
        Page page;
        page->m_isRealTime = live;
        t_VideoHeader header{};
        header.time_base = 1000;
        page->takeStreamDescription(header, "", "");
        for (int i = 0; i < 62; ++i) {
            page->m_liveFeed.notePlayed({0, 5000 + i * 40});
        }
        page->updatePtsTime(1.0);
        EXPECT_EQ(page->m_liveFeed.playedCount(), live ? 60u : 61u);
        EXPECT_EQ(page->m_filePtsTime, 5);
    }
}

TEST(VideoPlayViewFrames, MissingPicturesWhileTheArchiveIsAskedShowLoadingAfter240) {
    tess::AutoreleasePool pool;
    Page page;
    page->m_isArchiveRequested = true;
    for (int i = 0; i < 240; ++i) {
        page->updatePtsTime(-1.0);
    }
    EXPECT_EQ(page->getChildByName("loading"), nullptr);
    page->updatePtsTime(-1.0);
    EXPECT_NE(page->getChildByName("loading"), nullptr);
    EXPECT_EQ(page->m_missingFrameCount, 0);
    page->updatePtsTime(2.0);
    EXPECT_EQ(page->getChildByName("loading"), nullptr);
}

// The list's last file came whole from a source faster than real time:
// the view steps forward once, when the player has shown what it was
// given (queue empty, every taken picture drawn), or when the queued
// seconds and a margin have passed without that; a step of the user's
// in between acts at once and is the only one.
TEST(VideoPlayViewFrames, TheListsLastFilePlaysOutBeforeTheViewStepsForward) {
    enum class Then { Nothing, ShowAll, UserSteps };
    struct Case {
        const char* name;
        int queued;             // packets left in the player, one a second up to second 59
        Then then;              // at 1 s of the wait
        float secondsBefore;    // no step forward up to here
        float secondsAfter;     // one step forward by here
    };
    const Case cases[] = {
        {"nothing left: at once", 0, Then::Nothing, 0.0f, 0.0f},
        {"shown after a second", 3, Then::ShowAll, 1.0f, 1.05f},
        {"never shown: queued seconds and the margin", 3, Then::Nothing, 5.9f, 6.1f},
        {"the user's own step", 3, Then::UserSteps, 0.5f, 0.5f},
    };
    constexpr float kFrame = 1.0f / 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tess::AutoreleasePool pool;
        Page page;
        t_VideoHeader header{};
        header.time_base = 1000;
        page->takeStreamDescription(header, "", "");
        page->m_isPlayHistory = true;
        page->m_isVideoStarted = true;
        page->m_fileDuration = 60;
        page->m_filePtsTime = 56;
        for (int i = 0; i < c.queued; ++i) {
            t_VideoPacket packet;
            packet.timestamp = static_cast<uint32_t>((60 - c.queued + i) * 1000);
            packet.data_size = 4;
            packet.data = static_cast<uint8_t*>(std::malloc(4));
            page->pushVideoPacket(packet);
        }
        page->m_lastQueuedSecond = 59;
        const auto steps = [&] {
            size_t n = 0;
            for (const tess::test::RecordingSession::Frame& f : page.session.frames()) {
                n += f.payload.find("\"history_end\"") != std::string::npos ? 1 : 0;
            }
            return n;
        };
        page->stepForwardAfterPlayOut(); // the playlist's end of list
        float waited = 0.0f;
        const auto wait = [&](float until) {
            while (waited + kFrame / 2 < until && page->m_isPlayHistory) {
                page->updateListPlayOut(kFrame);
                waited += kFrame;
            }
        };
        if (c.secondsAfter > 0.0f) {
            EXPECT_FALSE(page->m_isArchiveRequested) << "no more packets are pulled";
            wait(std::min(c.secondsBefore, 1.0f));
            EXPECT_EQ(steps(), 0u) << "still playing out at " << waited << " s";
        }
        if (c.then == Then::ShowAll) {
            while (page->m_liveFeed.queuedPackets() != 0) {
                std::free(page->getVideoPacket().data);
            }
            while (page->m_liveFeed.hasPlayed()) {
                page->updatePtsTime(1.0);
            }
        } else if (c.then == Then::UserSteps) {
            page->right2Callback(page.view);
            EXPECT_EQ(steps(), 1u) << "the user's step acts at once";
        }
        wait(c.secondsBefore);
        EXPECT_EQ(steps(), c.then == Then::UserSteps || c.secondsAfter == 0.0f ? 1u : 0u) << waited << " s";
        wait(c.secondsAfter);
        EXPECT_EQ(steps(), 1u) << waited << " s";
        // Nothing more follows, however long the view keeps running.
        for (int i = 0; i < 600; ++i) {
            page->updateListPlayOut(kFrame);
        }
        EXPECT_EQ(steps(), 1u);
        EXPECT_FALSE(page->m_isPlayHistory) << "live past the newest recording";
    }
}

} // namespace
