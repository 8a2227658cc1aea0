// The camera view's intake entry and its stream control replies, on a page
// object that is never put on screen (no player is made without a video
// area). The frames it hears come from a test's server on a bus of its
// own; without one, the server link has no connection, so every send is
// refused and logged.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/LinuxNetMgr.h"
#include "engine/base/AutoreleasePool.h"
#include "tests/app/video/StreamRecordFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kCamera = 77;
const std::string kCameraKey("fedcba9876543210", 16);

class PageUnderTest : public VideoPlayView {
public:
    PageUnderTest() {
        m_cameraInfo.id = kCamera;
        m_cameraInfo.type = 0; // plays from its own address: startRealVideo logs its direct start
    }
    ~PageUnderTest() override = default;
};

// The sends reach the process-wide server link, which starts its threads
// on first use; they stop before the process ends.
struct Page {
    PageUnderTest* view = new PageUnderTest();
    ~Page() {
        view->release();
        LinuxNetMgr::getInstance()->stopThreads();
    }
    PageUnderTest* operator->() const { return view; }
};

using cameraviewtest::filledRecord;

// A run that is one record (25 bytes) and the first 7 bytes of the next.
std::string firstRunOfAChain() {
    unsigned char iv[16] = {0};
    return EncodeCBCAES(kCameraKey, filledRecord(0x82, 16) + filledRecord(0x80, 40).substr(0, 7), iv);
}

size_t count(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(prefix, 0) == 0;
    }));
}

// Nothing is decrypted before a stream runs in live mode, so a run that
// comes early leaves the chain alone and the first real run decrypts.
TEST(VideoPlayViewStream, RunsBeforeTheStartLeaveTheChainAlone) {
    tess::AutoreleasePool pool;
    AccountData::getInstance()->setCameraKey(kCameraKey);
    Page page;
    const std::string run = firstRunOfAChain();
    page->pushVideoPacket(run, false);
    page->m_isVideoStarted = true; // started but not live
    page->pushVideoPacket(run, false);
    EXPECT_EQ(page->m_liveFeed.intakeBuffered(), 0u);

    page->m_isRealTime = true;
    page->pushVideoPacket(run, false);
    EXPECT_EQ(page->m_liveFeed.intakeBuffered(), 7u) << "the first record cut, 7 bytes of the next wait";
    // The peer-to-peer entry is the same intake.
    page->pushP2PVideoPacket(run, true);
    EXPECT_EQ(page->m_liveFeed.intakeBuffered(), 0u) << "a key record starts the chain again";
    AccountData::getInstance()->setCameraKey("");
}

// Live play stopped in the middle of a record (for history play, say) and
// started again: the new stream's records, whose times start again from
// zero, reach the queue; the head the last stream left in the intake takes
// no part in them.
TEST(VideoPlayViewStream, ANewStreamStartsWithAFreshIntake) {
    tess::AutoreleasePool pool;
    AccountData::getInstance()->setCameraKey(kCameraKey);
    Page page;
    page->m_isRealTime = true;
    page->m_isVideoStarted = true;
    unsigned char iv[16] = {0};
    using cameraviewtest::packetRecord;
    const std::string oldStream = packetRecord(0x82, 14000, std::string(25, 'k')) +
                                  packetRecord(0x80, 14040, std::string(40, 'p')).substr(0, 14);
    page->pushVideoPacket(EncodeCBCAES(kCameraKey, oldStream, iv), false);
    ASSERT_EQ(page->m_liveFeed.intakeBuffered(), 14u) << "a whole head and 5 bytes of its payload wait";
    page->stopVideo1();
    const size_t queued = page->m_liveFeed.queuedPackets(); // the old stream's key frame

    // The new stream's first key record comes before its header: dropped.
    const std::string key = packetRecord(0x82, 0, std::string(30, 'K'));
    unsigned char keyIv[16] = {0};
    page->pushVideoPacket(EncodeCBCAES(kCameraKey, key, keyIv), true);
    page->startVideo1(); // the header taken (no player here: the page has no video area)
    page->m_isVideoStarted = true;
    const std::string run = packetRecord(0x80, 66, std::string(23, 'a')) + packetRecord(0x80, 133, std::string(23, 'b'));
    unsigned char runIv[16] = {0};
    page->pushVideoPacket(EncodeCBCAES(kCameraKey, run, runIv), false);
    EXPECT_EQ(page->m_liveFeed.queuedPackets(), queued + 2);
    EXPECT_EQ(page->m_liveFeed.timeBase().first, 66) << "the queue's time starts at the new stream's first record";
    const std::string next = packetRecord(0x82, 1000, std::string(30, 'L'));
    unsigned char nextIv[16] = {0};
    page->pushVideoPacket(EncodeCBCAES(kCameraKey, next, nextIv), true);
    EXPECT_EQ(page->m_liveFeed.queuedPackets(), queued + 3) << "the next key frame is not earlier than the queue's start";
    page->m_liveFeed.clearVideoPacket();
    AccountData::getInstance()->setCameraKey("");
}

TEST(VideoPlayViewStream, EmptyQueueGivesTheEmptyPacketAndNoPlayedEntry) {
    tess::AutoreleasePool pool;
    Page page;
    const t_VideoPacket packet = page->getVideoPacket();
    EXPECT_EQ(packet.data_size, 0u);
    EXPECT_EQ(packet.data, nullptr);
    EXPECT_FALSE(page->m_liveFeed.hasPlayed());

    // An audio packet is handed out but never dated.
    t_VideoPacket audio;
    audio.type = kVideoPacketAudio;
    audio.data_size = 1;
    audio.data = static_cast<uint8_t*>(malloc(1));
    t_VideoPacket video;
    video.type = kVideoPacketKeyFrame;
    video.timestamp = 100;
    video.data_size = 1;
    video.data = static_cast<uint8_t*>(malloc(1));
    audio.timestamp = 100;
    // Queued at their own times (a time base of 1 and 1), then rebased.
    const video::FeedGate live{true, true, false};
    page->m_liveFeed.setTimeBase({1, 1, 0});
    ASSERT_EQ(page->m_liveFeed.pushVideoPacket(audio, live), video::PacketAdmission::Queued);
    ASSERT_EQ(page->m_liveFeed.pushVideoPacket(video, live), video::PacketAdmission::Queued);
    page->m_liveFeed.setTimeBase({5000, 40, 0});
    for (int i = 0; i < 2; ++i) {
        free(page->getVideoPacket().data);
    }
    ASSERT_EQ(page->m_liveFeed.playedCount(), 1u);
    VideoPlayView::VideoPlayData played;
    ASSERT_TRUE(page->m_liveFeed.takePlayed(false, &played));
    EXPECT_EQ(played.time, 100 + 5000 - 40);
    EXPECT_EQ(played.flags, kVideoPacketKeyFrame);
    EXPECT_FALSE(page->sendP2PFrame2(1, "anything"));
}

MYJson::Value controlReply(int status, int command, unsigned code) {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = status;
    reply["command"] = command;
    reply["code"] = code;
    return reply;
}

// The server's side: a bus of the test's own and the recording session over
// it, installed while it lives; the page hears the frames sent on it.
struct Server {
    qel::EventCustonListenerManager bus{nullptr};
    tess::test::RecordingSession session{&bus};
    void deliver(VideoPlayView& view, uint8_t command, uint8_t type, const std::string& payload) {
        view.hearServerFrames();
        session.push(command, payload, type, 1, 1);
        session.drain();
    }
    void deliver(VideoPlayView& view, uint8_t command, uint8_t type, const MYJson::Value& payload) {
        deliver(view, command, type, QelUtils::getFastString(payload));
    }
};

// A failed stream control reply while live: code 144 gives up (the stream
// stops), any other code starts live play again; a keep-alive answer, the
// answer to a stop, a success and a pending relay start change nothing.
TEST(VideoPlayViewStream, StreamControlRepliesGiveUpOrRetry) {
    const struct {
        const char* what;
        MYJson::Value reply;
        bool servicePending;
        size_t stops;
        size_t restarts;
    } cases[] = {
        {"code 144 gives up", controlReply(0, 1, 144), false, 1, 0},
        {"code 143 retries", controlReply(0, 1, 143), false, 1, 1},
        {"a broken reply retries", MYJson::Value(), false, 1, 1},
        {"success", controlReply(1, 1, 144), false, 0, 0},
        {"keep-alive answer", controlReply(0, 2, 143), false, 0, 0},
        {"the answer to a stop", controlReply(0, 3, 143), false, 0, 0},
        {"relay start pending", controlReply(0, 1, 143), true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tess::AutoreleasePool pool;
        Page page;
        page->m_isRealTime = true;
        page->m_isServicePlay = c.servicePending;
        tess::test::LogCapture log;
        Server server;
        server.deliver(*page.view, FRAME_CMD_PLAY_REQUEST, FRAME_CMD_RES, c.reply);
        EXPECT_EQ(count(log.lines(), "VideoPlayView::stopVideo1"), c.stops);
        EXPECT_EQ(count(log.lines(), "VideoPlayView::startVideo2"), c.restarts);
    }
}

TEST(VideoPlayViewStream, SignalPushRestartsOnlyWhileLiveAndNoRelayStartIsPending) {
    for (bool servicePending : {false, true}) {
        tess::AutoreleasePool pool;
        Page page;
        page->m_isRealTime = true;
        page->m_isServicePlay = servicePending;
        tess::test::LogCapture log;
        MYJson::Value push(MYJson::objectValue);
        push["signal"] = 1;
        push["cameraId"] = kCamera + 5; // not compared
        Server server;
        server.deliver(*page.view, FRAME_CMD_PLAY_REQUEST, FRAME_CMD_REQ, push);
        EXPECT_EQ(count(log.lines(), "VideoPlayView::startVideo2"), servicePending ? 0u : 1u);
    }
}

// Relay records while the page shows a recording: a pending relay start is
// told to stop, once.
TEST(VideoPlayViewStream, RelayRecordsOutsideLiveStopAPendingRelayOnce) {
    tess::AutoreleasePool pool;
    Server server;
    Page page;
    page->m_isServicePlay = true;
    std::string header(1, '\1');
    for (int shift = 24; shift >= 0; shift -= 8) {
        header += static_cast<char>((kCamera >> shift) & 0xff);
    }
    header += std::string(kVideoHeaderSize, '\0');
    for (int i = 0; i < 2; ++i) {
        server.deliver(*page.view, FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, header);
    }
    EXPECT_FALSE(page->m_isServicePlay);
    EXPECT_FALSE(page->m_isVideoStarted);
    const std::string stop = "{\"cameraId\":" + std::to_string(kCamera) + ",\"command\":3}";
    size_t stops = 0;
    for (const auto& frame : server.session.frames(FRAME_CMD_PLAY_REQUEST)) {
        stops += frame.payload.find(stop) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(stops, 1u);
}

// A stop while a relay start waits for its header stops the relay's stream
// too (the relay began it with the start), once; with no start awaiting its
// header, or outside live play, the stop sends nothing.
TEST(VideoPlayViewStream, AStopWhileTheRelayStartAwaitsItsHeaderStopsTheRelaysStream) {
    const struct {
        const char* what;
        float headerWait;
        bool live;
        bool videoRequested;
        size_t stops;
    } cases[] = {
        {"the header awaited", 9.5f, true, false, 1},
        {"no start awaits its header", 0.0f, true, false, 0},
        {"not live", 9.5f, false, false, 0},
        {"the device's direct link", 9.5f, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tess::AutoreleasePool pool;
        tess::test::RecordingSession session;
        Page page;
        page->m_isRealTime = c.live;
        page->m_isVideoRequested = c.videoRequested;
        page->m_relayHeaderWait = c.headerWait;
        page->stopVideo1();
        page->stopVideo1();
        size_t stops = 0;
        for (const auto& frame : session.frames(FRAME_CMD_PLAY_REQUEST)) {
            const MYJson::Value request = QelUtils::getJsonFromString(frame.payload);
            stops += request["cameraId"].asUInt() == kCamera && request["command"].asInt() == 3 ? 1 : 0;
        }
        EXPECT_EQ(stops, c.stops);
    }
}

// The per-frame keep-alive (command 2 to the server every 2 s) is for a
// live stream that comes over the relay only: a stream from the local
// network (its start still marked, whether the device's direct link or the
// player's own connection) or from a peer keeps no relay alive.
TEST(VideoPlayViewStream, KeepAliveGoesOutOnlyForARelayedLiveStream) {
    const struct {
        const char* what;
        bool videoRequested;
        bool localVideo;
        bool peer;
        bool live;
        size_t keepAlives;
    } cases[] = {
        {"relayed live stream", false, false, false, true, 1},
        {"the device's direct link", true, false, false, true, 0},
        {"the player's own connection", true, true, false, true, 0},
        {"a peer's stream", false, false, true, true, 0},
        {"a recording", false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tess::AutoreleasePool pool;
        tess::test::RecordingSession session;
        Page page;
        page->m_isVideoStarted = true;
        page->m_isRealTime = c.live;
        page->m_isVideoRequested = c.videoRequested;
        page->m_isLocalVideo = c.localVideo;
        page->m_isP2PPlay = c.peer;
        page->update(1.5f);
        page->update(1.0f); // 2.5 s: one keep-alive is due
        size_t sent = 0;
        for (const auto& frame : session.frames(FRAME_CMD_PLAY_REQUEST)) {
            const MYJson::Value request = QelUtils::getJsonFromString(frame.payload);
            sent += request["cameraId"].asUInt() == kCamera && request["command"].asInt() == 2 ? 1 : 0;
        }
        EXPECT_EQ(sent, c.keepAlives);
    }
}

} // namespace
