// The three own-camera clients reading camera mode's stream fan-out
// (CameraServer) while the synthetic camera (libavfilter's test picture,
// libx264, the tone microphone's AAC) feeds it: the server relay's header,
// group and chunk frames, its pause, resume and acknowledgement time-out;
// the peer client's blocks, its ended runs and released slots, its local
// clip; the continuous recorder's cloud clip and reports. Every stream is
// decrypted and its pictures decoded.
#include "app/hub/stream/CloudRecorder.h"
#include "app/hub/stream/ConstRecordingClient.h"
#include "app/hub/stream/LocalRecordingClient.h"
#include "app/hub/stream/RecordingClient.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraControllerInternal.h"
#include "app/common/Crypto.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/hub/store/RecordingStore.h"
#include "app/net/FrameCommands.h"
#include "app/platform/PlatformRegistry.h"
#include "engine/base/Clock.h"
#include "tests/app/hub/ClipReadBack.h"
#include "tests/app/hub/RecorderEnvironment.h"
#include "tests/app/platform/AlsaTestConfig.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/TempHome.h"
#include "tests/support/FolderGrowth.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef"; // AES-256
constexpr uint32_t kViewer = 0x7001;
constexpr uint32_t kOwnCamera = 5;

using Sent = tess::test::RecordingSession::Frame;

// The peer sends carry no command and no destination.
bool viaPeer(const Sent& frame) { return frame.road == tess::test::RecordingSession::Road::P2P; }

// The recording session's frames as the own-camera clients' tests read
// them; the relay and the peer sends answer apart, and a relay send can
// take (clock) time.
class OwnLink {
public:
    using Frame = tess::test::RecordingSession::Frame;
    using Road = tess::test::RecordingSession::Road;
    OwnLink() {
        session.answerWith([this](const Frame& frame) {
            return frame.road == Road::P2P ? peerAccepts.load() : relayAccepts.load();
        });
        session.onFrame([this](const Frame& frame) {
            const bool peer = frame.road == Road::P2P;
            if (peer) {
                EXPECT_EQ(frame.kind, 1u);
            } else {
                EXPECT_EQ(frame.type, 0);
                if (frame.cmd == FRAME_CMD_NEWS_ANSWER || frame.cmd == FRAME_CMD_UPLOAD_RECORD) {
                    EXPECT_EQ(frame.crypto, kCryptoAES);
                } else {
                    EXPECT_EQ(frame.crypto, kCryptoNone);
                }
            }
            frames.change([&](std::vector<Frame>& all) { all.push_back(frame); });
            const int64_t delay = delayMicros.load();
            if (!peer && delay > 0) {
                tess::Clock::advance(delay);
            }
        });
    }

    template <typename Done>
    bool waitUntil(Done done, std::chrono::milliseconds deadline = 60s) {
        return frames.waitFor(done, deadline);
    }
    std::vector<Sent> all() const { return frames.get(); }
    size_t size() const {
        return frames.read([](const std::vector<Sent>& all) { return all.size(); });
    }

    tess::test::Awaited<std::vector<Sent>> frames;
    std::atomic<bool> relayAccepts{true};
    std::atomic<bool> peerAccepts{true};
    std::atomic<int64_t> delayMicros{0};
    tess::test::RecordingSession session; // last: installed while the above exist
};

size_t countBlocks(const std::vector<Sent>& frames, uint8_t type, bool peer) {
    size_t n = 0;
    for (const Sent& f : frames) {
        n += viaPeer(f) == peer && (peer || f.cmd == FRAME_CMD_VIDEO_DATA) && !f.payload.empty() &&
             static_cast<uint8_t>(f.payload[0]) == type;
    }
    return n;
}

std::string decryptFromZero(const std::string& cipher) {
    unsigned char iv[16] = {};
    return DecodeCBCAES(kKey, cipher, iv);
}

uint32_t be32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return ntohl(v);
}

// A stream of blocks (relay: body from byte 5, key blocks with a time
// first; peer: body from byte 9) read as a viewer does. The head's video
// extradata and the records, in order.
struct ViewedStream {
    std::string videoExtradata;
    std::vector<std::string> records;
    std::vector<uint32_t> groupTimes;
};

void viewBlocks(const std::vector<Sent>& blocks, bool peer, ViewedStream* out) {
    std::string chain;
    bool inGroup = false;
    auto closeGroup = [&] {
        if (inGroup && !chain.empty()) {
            (void)cliplayout::cutRecords(decryptFromZero(chain), out->records);
        }
        chain.clear();
    };
    for (const Sent& b : blocks) {
        if (viaPeer(b) != peer || b.payload.size() < 5 || (!peer && b.cmd != FRAME_CMD_VIDEO_DATA)) {
            continue;
        }
        ASSERT_EQ(be32(b.payload, 1), kOwnCamera);
        const uint8_t type = static_cast<uint8_t>(b.payload[0]);
        const size_t bodyAt = peer ? 9 : 5;
        if (type == PACKET_TYPE_HEADER) {
            ASSERT_EQ(b.payload.size(), bodyAt + 708);
            if (peer) {
                EXPECT_EQ(be32(b.payload, 5), 708u);
            }
            t_VideoHeader head;
            std::memcpy(&head, b.payload.data() + bodyAt, sizeof(head));
            EXPECT_EQ(head.header_type, 0xF1);
            EXPECT_EQ(ntohl(head.video_codec_tag), static_cast<uint32_t>(('a') | ('v' << 8) | ('c' << 16) | ('1' << 24)));
            out->videoExtradata = b.payload.substr(bodyAt + 589, ntohs(head.video_extra_size));
            continue;
        }
        if (type == PACKET_TYPE_KEY) {
            closeGroup();
            const size_t cipherAt = peer ? 9 : 9; // relay: the time; peer: the plain size
            const std::string cipher = b.payload.substr(cipherAt);
            ASSERT_EQ(cipher.size() % 16, 0u);
            std::vector<std::string> key;
            (void)cliplayout::cutRecords(decryptFromZero(cipher), key);
            ASSERT_EQ(key.size(), 1u);
            EXPECT_EQ(static_cast<uint8_t>(key[0][0]), 0x82);
            if (peer) {
                EXPECT_EQ(be32(b.payload, 5), key[0].size() - 9) << "a peer key block's field: the plain size";
            } else {
                EXPECT_EQ(be32(b.payload, 5), hub::test::recordTime(key[0])) << "a relay key block's time";
            }
            out->groupTimes.push_back(hub::test::recordTime(key[0]));
            out->records.push_back(key[0]);
            inGroup = true;
            continue;
        }
        ASSERT_EQ(type, PACKET_TYPE_DATA);
        const std::string cipher = b.payload.substr(bodyAt);
        ASSERT_EQ(cipher.size() % 16, 0u);
        ASSERT_FALSE(cipher.empty());
        if (peer) {
            EXPECT_EQ(be32(b.payload, 5), cipher.size());
        }
        chain += cipher;
    }
    closeGroup();
}

void expectStreamDecodes(const ViewedStream& stream) {
    ASSERT_FALSE(stream.videoExtradata.empty());
    ASSERT_GE(stream.groupTimes.size(), 2u);
    EXPECT_GT(stream.groupTimes[0], 1000u) << "no group starts in the first second of a claim";
    for (size_t i = 1; i < stream.groupTimes.size(); ++i) {
        EXPECT_GT(stream.groupTimes[i] - stream.groupTimes[i - 1], 1000u);
    }
    size_t audio = 0;
    for (const std::string& r : stream.records) {
        const uint8_t flags = static_cast<uint8_t>(r[0]);
        EXPECT_TRUE(flags == 0x80 || flags == 0x81 || flags == 0x82) << static_cast<int>(flags);
        audio += flags == 0x81;
    }
    EXPECT_GT(audio, 0u);
    const std::vector<std::string> units = hub::test::videoUnits(stream.records);
    tess::test::media::VideoDecode decoded;
    ASSERT_TRUE(tess::test::media::decodeH264Units(stream.videoExtradata, units, &decoded));
    EXPECT_EQ(decoded.width, 640);
    EXPECT_EQ(decoded.height, 480);
    EXPECT_GE(decoded.pictures.size() + 2, units.size());
}

class OwnCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tess::test::useMissingAlsaDevice(home));
        isBackgroud = false;
        isStopEncoder = false;
        AccountData::getInstance()->setCameraKey(kKey);
        server = ownCameraServer();
        server->motionBufferStart();
        server->remoteServerConnect();
    }
    void TearDown() override {
        if (controller) {
            controller->stop();
            controller.reset();
        }
        CameraServer::Destory();
        AccountData::getInstance()->setCameraKey("");
    }
    void startCamera() {
        CaptureDevice device = syntheticCamera();
        device.sizes = {kPreset640x480};
        platform::registry().videoDevices = [device] { return std::vector<CaptureDevice>{device}; };
        controller.reset(createCameraControllerInstance(nullptr));
        ASSERT_TRUE(controller->selectResolution("640:480", 0));
        controller->selectBitRate(400000);
        controller->start();
    }

    tess::test::ScopedRegistration<platform::PlatformRegistry> saved{platform::registry()};
    tess::test::TempHome home;
    CameraServer* server = nullptr;
    std::unique_ptr<CameraController> controller;
    OwnLink link;
};

} // namespace

TEST(OwnGroupMarker, AKeyFrameBeginsAGroupMoreThanASecondAfterTheLastMarked) {
    struct Step {
        uint8_t flags;
        uint32_t time;
        bool begins;
    };
    const Step steps[] = {
        {2, 800, false},   // the first key frame of a claim at 800 ms
        {2, 1000, false},  // exactly one second after the start
        {0, 2500, false},  // not a key frame
        {1, 2600, false},  // audio
        {2, 1001 + 0, true},
        {2, 2001, false},  // 1000 ms after the last marked
        {2, 2002, true},
        {2, 1500, false},  // before the last marked one (the clock went back)
        {2, 4000, true},
    };
    OwnGroupMarker marker;
    for (const Step& s : steps) {
        EXPECT_EQ(marker.take(s.flags, s.time), s.begins) << static_cast<int>(s.flags) << " at " << s.time;
    }
}

TEST(OwnHeaderBlock, FillsToSevenHundredEightBytesAndKeepsTheHead) {
    std::vector<uint8_t> head(589 + 35, 0x5A);
    const std::string block = ownHeaderBlock(head.data(), head.size());
    ASSERT_EQ(block.size(), 708u);
    EXPECT_EQ(block.substr(0, head.size()), std::string(head.size(), '\x5A'));
    const std::vector<uint8_t> full(708, 1);
    EXPECT_EQ(ownHeaderBlock(full.data(), full.size()).size(), 708u);
}

TEST(OwnStreamHead, AHeadLongerThanTheAreaIsRefusedWithoutTouchingIt) {
    CameraServer* server = ownCameraServer();
    server->remoteServerConnect();
    const int id = server->startRemoteGetData();
    ASSERT_GT(id, 0);
    struct Case {
        size_t spsBytes;
        int expected;
    };
    // The head: 589 bytes, start code + SPS, start code + PPS (4 bytes), 2 bytes of AAC set-up.
    const Case cases[] = {{20, 589 + 4 + 20 + 4 + 4 + 2}, {105, 708}, {106, kOwnHeadTooLong}, {400, kOwnHeadTooLong}};
    for (const Case& c : cases) {
        std::vector<uint8_t> sps(c.spsBytes, 0x11);
        sps[0] = 0x67;
        const std::vector<uint8_t> pps = {0x68, 0xEE, 0x3C, 0x80};
        server->videoFeed(sps.data(), sps.size(), false, false);
        server->videoFeed(pps.data(), pps.size(), false, false);
        std::vector<uint8_t> area(kOwnHeadSize + 16, 0xCC);
        EXPECT_EQ(readOwnStreamHead(server, 1, id, area.data()), c.expected) << c.spsBytes;
        EXPECT_EQ(area[kOwnHeadSize], 0xCC) << "nothing written past the area";
        if (c.expected == kOwnHeadTooLong) {
            EXPECT_EQ(area[0], 0xCC);
        }
    }
    CameraServer::Destory();
}

TEST_F(OwnCameraTest, ServerRelaySendsTheHeadAfterLoginThenGroupsAndChunksThatDecryptAndDecode) {
    startCamera();
    link.session.setLoginSuccess(false);
    auto client = std::make_unique<RecordingClient>(kViewer, kOwnCamera);
    client->init();
    client->start();
    EXPECT_FALSE(link.waitUntil([](const std::vector<Sent>& f) { return !f.empty(); }, 300ms))
        << "nothing before the server login";
    link.session.setLoginSuccess(true);
    ASSERT_TRUE(link.waitUntil([](const std::vector<Sent>& f) { return countBlocks(f, PACKET_TYPE_KEY, false) >= 3; }));
    std::vector<Sent> frames = link.all();
    ASSERT_EQ(frames[0].cmd, FRAME_CMD_VIDEO_DATA);
    EXPECT_EQ(frames[0].payload.size(), 713u);
    EXPECT_EQ(static_cast<uint8_t>(frames[0].payload[0]), PACKET_TYPE_HEADER);
    for (const Sent& f : frames) {
        EXPECT_EQ(f.destination, kViewer);
        if (static_cast<uint8_t>(f.payload[0]) == PACKET_TYPE_DATA) {
            EXPECT_EQ((f.payload.size() - 5) % 16, 0u);
        } else if (static_cast<uint8_t>(f.payload[0]) == PACKET_TYPE_KEY) {
            EXPECT_EQ((f.payload.size() - 9) % 16, 0u);
        }
    }
    ViewedStream stream;
    viewBlocks(frames, false, &stream);
    expectStreamDecodes(stream);

    // The viewer's stop request pauses: the thread keeps draining slot 1 and
    // nothing reaches the viewer; a start resumes with the head and the
    // next group start.
    client->setPuse(true);
    EXPECT_FALSE(link.waitUntil([](const std::vector<Sent>&) { return false; }, 200ms)); // a write in flight lands
    const size_t paused = link.size();
    EXPECT_FALSE(link.waitUntil([&](const std::vector<Sent>& f) { return f.size() > paused; }, 2500ms))
        << "paused: nothing delivered";
    client->start();
    EXPECT_FALSE(client->getPuse());
    ASSERT_TRUE(link.waitUntil([&](const std::vector<Sent>& f) {
        return countBlocks(std::vector<Sent>(f.begin() + static_cast<std::ptrdiff_t>(paused), f.end()),
                           PACKET_TYPE_KEY, false) >= 1;
    }));
    frames = link.all();
    ASSERT_GT(frames.size(), paused + 1);
    EXPECT_EQ(static_cast<uint8_t>(frames[paused].payload[0]), PACKET_TYPE_HEADER);
    EXPECT_EQ(static_cast<uint8_t>(frames[paused + 1].payload[0]), PACKET_TYPE_KEY);

    // Destruction stops first: the stop signal names this viewer and camera.
    // It is sent before the thread is joined, so the blocks of a packet the
    // thread was writing may still follow it; nothing else does.
    const size_t beforeDestruction = link.size();
    client.reset();
    frames = link.all();
    const auto signal = std::find_if(frames.begin() + static_cast<std::ptrdiff_t>(beforeDestruction), frames.end(),
                                     [](const Sent& f) { return f.cmd == FRAME_CMD_PLAY_REQUEST; });
    ASSERT_NE(signal, frames.end()) << "no stop signal";
    EXPECT_EQ(signal->destination, kViewer);
    EXPECT_EQ(signal->payload, "{\"cameraId\":5,\"signal\":1}\n");
    for (auto after = signal + 1; after != frames.end(); ++after) {
        EXPECT_EQ(after->cmd, FRAME_CMD_VIDEO_DATA) << "only a block in flight after the stop signal";
    }
}

TEST_F(OwnCameraTest, ServerRelayPausesAfterTwentySecondsOfTicksWithoutAcknowledgement) {
    link.session.setLoginSuccess(false); // the thread waits for the login; the ticks are the main thread's
    RecordingClient client(kViewer, kOwnCamera);
    client.init();
    client.update(50.0f);
    EXPECT_FALSE(client.getPuse()) << "not running: no timer";
    client.start();
    for (int i = 0; i < 150; ++i) {
        client.update(0.1f);
    }
    client.setAckOK();
    for (int i = 0; i < 199; ++i) {
        client.update(0.1f);
    }
    EXPECT_FALSE(client.getPuse()) << "19.9 s since the last keep-alive";
    client.update(0.1f);
    client.update(0.1f);
    EXPECT_TRUE(client.getPuse());
    EXPECT_TRUE(client.getFirst());
    EXPECT_FALSE(client.getSendHead());
    EXPECT_EQ(client.getAckTimer(), 0.0f);
    client.update(30.0f);
    EXPECT_TRUE(client.getPuse());
    client.start(); // the viewer asks again: one thread still
    EXPECT_FALSE(client.getPuse());
    client.stop();
    client.stop2();
    EXPECT_TRUE(client.getIsDel());
    size_t signals = 0;
    for (const Sent& f : link.all()) {
        signals += f.cmd == FRAME_CMD_PLAY_REQUEST;
    }
    EXPECT_EQ(signals, 1u) << "one stop signal per thread";
}

TEST_F(OwnCameraTest, PeerClientSendsItsBlocksEndsWhenThePeersGoAndReleasesItsSlot) {
    startCamera();
    LocalRecordingClient client(0, kOwnCamera);
    client.init();
    client.setP2P(true);
    client.start();
    ASSERT_TRUE(link.waitUntil([](const std::vector<Sent>& f) { return countBlocks(f, PACKET_TYPE_KEY, true) >= 2; }));
    EXPECT_EQ(client.lastSlot(), 2);
    // The peers go: the next delivery fails and the run ends by itself.
    link.peerAccepts = false;
    ASSERT_TRUE(tess::test::waitUntil([&] { return !client.IsRuning(); }, 30s));
    std::vector<Sent> frames = link.all();
    ASSERT_TRUE(viaPeer(frames[0]));
    EXPECT_EQ(frames[0].payload.size(), 9u + 708u);
    ViewedStream stream;
    viewBlocks(frames, true, &stream);
    expectStreamDecodes(stream);

    // The next request starts a fresh run on the same slot (the ended run
    // gave it back) with a new header block; the ended worker is joined first.
    const size_t before = frames.size();
    link.peerAccepts = true;
    client.init();
    client.setP2P(true);
    client.start();
    ASSERT_TRUE(link.waitUntil([&](const std::vector<Sent>& f) { return f.size() > before; }));
    EXPECT_EQ(client.lastSlot(), 2);
    frames = link.all();
    EXPECT_EQ(static_cast<uint8_t>(frames[before].payload[0]), PACKET_TYPE_HEADER);
    client.stop();
    EXPECT_FALSE(client.IsRuning());

    // Without any peer the header block is not taken: the run ends at its
    // first delivery and gives the slot back.
    link.peerAccepts = false;
    client.init();
    client.setP2P(true);
    client.start();
    EXPECT_TRUE(tess::test::waitUntil([&] { return !client.IsRuning(); }, 30s));
    EXPECT_FALSE(client.getP2P());
    int slot = -1;
    const int id = server->startGetData(&slot);
    EXPECT_EQ(slot, 2) << "slot 2 is free again";
    server->endGetData(slot, id);
}

TEST_F(OwnCameraTest, PeerClientInLocalModeKeepsItsClipInTheStore) {
    startCamera();
    const std::string serverKey = "fedcba9876543210";
    hub::LocalStorage store(home.path() + "/");
    ASSERT_TRUE(store.setKey(serverKey, kKey));
    LocalRecordingClient client(0, kOwnCamera);
    client.setClipStore(&store);
    client.init();
    client.setLocal(true);
    client.start();
    uintmax_t size = 0;
    (void)tess::test::waitForFolderBytes(store.cachePath(), 150000, 60s, &size);
    ASSERT_GE(size, 150000u);
    EXPECT_EQ(client.lastSlot(), 0);
    client.stop2();
    // The client sends nothing; the store reports its clip (87) itself.
    for (const Sent& frame : link.all()) {
        EXPECT_EQ(frame.cmd, FRAME_CMD_UPLOAD_RECORD);
    }
    std::vector<std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(store.storagePath())) {
        stored.push_back(entry.path().string());
    }
    ASSERT_EQ(stored.size(), 1u) << "the run's end keeps the clip";
    std::ifstream in(stored[0], std::ios::binary);
    hub::test::ClipRead clip;
    ASSERT_TRUE(hub::test::readClipBack(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                                        serverKey, kKey, &clip))
        << clip.why;
    EXPECT_EQ(+clip.head.header.width, 640);
    tess::test::media::VideoDecode decoded;
    const std::vector<std::string> units = hub::test::videoUnits(clip.records);
    ASSERT_TRUE(tess::test::media::decodeH264Units(clip.head.videoExtradata, units, &decoded));
    EXPECT_EQ(decoded.width, 640);
}

TEST_F(OwnCameraTest, ContinuousRecorderFeedsItsCloudCacheAndReportsStartAndStop) {
    startCamera();
    tess::test::ScopedRegistration<hub::HubRegistry> savedHub{hub::registry()};
    hub::test::CapturingUploader uploader;
    hub::registry().cloudUploader = &uploader;
    auto env = std::make_shared<hub::test::RecorderEnvironment>();
    ConstRecordingClient recorder(0, kOwnCamera, env);
    EXPECT_FALSE(recorder.getIsRecording()) << "no cache before init";
    recorder.updateUrl(1, "https://example.invalid/up", "token"); // nothing to pass it to yet
    recorder.resetBitrateRatio();
    recorder.init();
    recorder.start();
    recorder.setMotionStatus(1);
    ASSERT_TRUE(uploader.waitForClip(90s));
    recorder.stop2();
    EXPECT_FALSE(recorder.IsRuning());
    std::vector<std::string> reports;
    for (const Sent& f : link.all()) {
        if (f.cmd == FRAME_CMD_UPLOAD_RECORD) {
            continue; // the cache's report of the stored clip
        }
        ASSERT_EQ(f.cmd, FRAME_CMD_NEWS_ANSWER);
        EXPECT_EQ(f.destination, 0xFFFFFFFFu);
        reports.push_back(QelUtils::getJsonFromString(f.payload)[0]["camera_activity"].asString());
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"record_start", "record_stop"}));
    const std::vector<hub::test::CapturingUploader::Clip> clips = uploader.clips.get();
    hub::test::ClipRead clip;
    ASSERT_TRUE(hub::test::readClipBack(clips[0].bytes, hub::test::RecorderEnvironment::kServerKey, kKey, &clip))
        << clip.why;
    EXPECT_EQ(+clip.head.header.width, 640);
    EXPECT_EQ(+clip.head.header.audio_extra_size, 2);
    size_t audio = 0;
    for (const std::string& r : clip.records) {
        audio += static_cast<uint8_t>(r[0]) == 0x81;
    }
    EXPECT_GT(audio, 0u);
    tess::test::media::VideoDecode decoded;
    const std::vector<std::string> units = hub::test::videoUnits(clip.records);
    ASSERT_TRUE(tess::test::media::decodeH264Units(clip.head.videoExtradata, units, &decoded));
    EXPECT_EQ(decoded.height, 480);
}

TEST_F(OwnCameraTest, ContinuousRecorderWithoutAHeadReportsOnlyTheStart) {
    // Slot 0 exists but nothing feeds it.
    ConstRecordingClient recorder(0, kOwnCamera, std::make_shared<hub::test::RecorderEnvironment>());
    recorder.init();
    recorder.start();
    ASSERT_TRUE(link.waitUntil([](const std::vector<Sent>& f) { return !f.empty(); }));
    EXPECT_TRUE(tess::test::waitUntil([&] { return !recorder.IsRuning(); }, 30s));
    ASSERT_EQ(link.all().size(), 1u);
    EXPECT_NE(link.all()[0].payload.find("record_start"), std::string::npos);
    // A camera key AES does not take starts no run at all.
    AccountData::getInstance()->setCameraKey("short");
    recorder.stop2();
    recorder.start();
    EXPECT_TRUE(tess::test::waitUntil([&] { return !recorder.IsRuning(); }, 10s));
    EXPECT_EQ(link.all().size(), 1u);
}

// Clients started, paused, resumed, stopped and deleted in quick
// succession while the camera streams and their workers read: nothing is
// touched after it is gone (AddressSanitizer watches), every worker ends,
// and the fan-out still serves a client afterwards.
TEST_F(OwnCameraTest, StartAndStopStormsWhileWorkersStream) {
    startCamera();
    tess::test::ScopedRegistration<hub::HubRegistry> savedHub{hub::registry()};
    hub::test::CapturingUploader uploader;
    hub::registry().cloudUploader = &uploader;
    auto env = std::make_shared<hub::test::RecorderEnvironment>();
    for (int round = 0; round < 8; ++round) {
        auto relay = std::make_unique<RecordingClient>(kViewer, kOwnCamera);
        auto peer = std::make_unique<LocalRecordingClient>(0, kOwnCamera);
        relay->init();
        relay->start();
        peer->init();
        peer->setP2P(true);
        peer->start();
        peer->start(); // a second start while the run is on starts nothing
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 97 % 400)); // let the workers get going
        relay->setPuse(true);
        relay->start();
        relay->update(25.0f);
        if (round % 2 == 0) {
            peer->stop();
            peer->init();
            peer->setP2P(true);
            peer->start();
            relay.reset();
            peer.reset();
        } else {
            relay->stop();
            peer.reset();
            relay.reset();
        }
    }
    for (int round = 0; round < 3; ++round) {
        ConstRecordingClient recorder(0, kOwnCamera, env);
        recorder.init();
        recorder.start();
        recorder.setMotionStatus(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + round * 200));
        recorder.stop2();
        EXPECT_FALSE(recorder.IsRuning());
        recorder.init();
        recorder.start();
    }
    // Afterwards a relay still gets the head and a group start.
    const size_t before = link.size();
    RecordingClient relay(kViewer, kOwnCamera);
    relay.init();
    relay.start();
    ASSERT_TRUE(link.waitUntil([&](const std::vector<Sent>& f) {
        return countBlocks(std::vector<Sent>(f.begin() + static_cast<std::ptrdiff_t>(before), f.end()),
                           PACKET_TYPE_KEY, false) >= 1;
    }));
}

// The server relay's writer driven directly while its thread waits for the
// login: group starts alone under a restarted chain, chunks of whole
// blocks, and the slow- and failed-send rules on the engine clock.
TEST(RecordingClientWriter, GroupStartsChunksAndTheSendFailureRules) {
    AccountData::getInstance()->setCameraKey(kKey);
    tess::Clock::setManual(1700000000000000LL, 5000000000LL);
    OwnLink link;
    link.session.setLoginSuccess(false);
    RecordingClient client(kViewer, kOwnCamera);
    client.init();
    client.start();
    std::vector<std::string> payloads;
    auto write = [&](uint8_t flags, uint32_t time, size_t size, bool group) {
        payloads.emplace_back(size, static_cast<char>(0x40 + payloads.size()));
        t_VideoPacket packet;
        packet.type = flags;
        packet.timestamp = time;
        packet.data_size = static_cast<uint32_t>(size);
        packet.data = reinterpret_cast<uint8_t*>(&payloads.back()[0]);
        return client.video_write_packet(&packet, group);
    };
    EXPECT_EQ(write(0x82, 2000, 100, true), 100u);
    EXPECT_EQ(write(0x80, 2040, 7, false), 7u); // 16 record bytes: one chunk
    EXPECT_EQ(write(0x81, 2050, 3, false), 3u); // 12 bytes: pending
    std::vector<Sent> frames = link.all();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload.size(), 9u + 112u);
    EXPECT_EQ(be32(frames[0].payload, 5), 2000u);
    EXPECT_EQ(decryptFromZero(frames[0].payload.substr(9)).substr(0, 9),
              std::string("\x82\x00\x00\x07\xD0\x00\x00\x00\x64", 9));
    EXPECT_EQ(frames[1].payload.size(), 5u + 16u);

    // A group start flushes the pending 12 bytes (filled to a block) first.
    EXPECT_EQ(write(0x82, 3100, 20, true), 20u);
    frames = link.all();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(static_cast<uint8_t>(frames[2].payload[0]), PACKET_TYPE_DATA);
    EXPECT_EQ(frames[2].payload.size(), 5u + 16u);
    EXPECT_EQ(static_cast<uint8_t>(frames[3].payload[0]), PACKET_TYPE_KEY);

    // A chunk that takes 4 s is delivered but marks the relay failing:
    // ordinary records are dropped until a group start goes through in time.
    link.delayMicros = 4000000;
    EXPECT_EQ(write(0x80, 3200, 30, false), 30u);
    EXPECT_TRUE(client.getSendFailed());
    link.delayMicros = 0;
    const size_t before = link.size();
    EXPECT_EQ(write(0x80, 3300, 30, false), 30u) << "dropped, not refused";
    EXPECT_EQ(link.size(), before);
    EXPECT_EQ(write(0x82, 4400, 20, true), 20u);
    EXPECT_FALSE(client.getSendFailed());

    // A refused send: with the video connection up the stream goes on; down, the write fails.
    link.relayAccepts = false;
    EXPECT_EQ(write(0x82, 5500, 20, true), 20u);
    EXPECT_TRUE(client.getSendFailed());
    link.session.setVideoConnected(false);
    EXPECT_EQ(write(0x82, 6600, 20, true), 0u);
    link.relayAccepts = true;
    link.session.setVideoConnected(true);
    EXPECT_EQ(write(0x80, 6700, 0, false), 0u) << "an empty payload writes nothing";
    client.stop2();
    tess::Clock::useSystem();
    AccountData::getInstance()->setCameraKey("");
}
