// The LAN camera relay client's packet writer, delivery paths and
// lifecycle, through a link that records every frame (the stream thread
// waits for a video connection the link never reports, so the test drives
// the writer itself); the cipher text is opened with openssl.
#include "app/hub/stream/RelayClient.h"
#include "app/hub/stream/RelayClientStream.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/net/FrameCommands.h"
#include "engine/base/Clock.h"
#include "tests/app/hub/RelaySession.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kKey = "fedcba9876543210";
constexpr uint32_t kViewer = 0x1234;
constexpr uint32_t kCamera = 77;

using SentFrame = hub::test::RelayFrame;

std::string decrypt(const std::string& cipher) {
    unsigned char iv[16] = {};
    return DecodeCBCAES(kKey, cipher, iv);
}

std::string record(uint8_t flags, uint32_t time, const std::string& payload) {
    std::string out(1, static_cast<char>(flags));
    uint32_t t = htonl(time);
    uint32_t s = htonl(static_cast<uint32_t>(payload.size()));
    out.append(reinterpret_cast<const char*>(&t), 4);
    out.append(reinterpret_cast<const char*>(&s), 4);
    return out + payload;
}

std::string padded(std::string plain) {
    plain.append((16 - plain.size() % 16) % 16, '\0');
    return plain;
}

class RelayClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccountData::getInstance()->setCameraKey(kKey);
        tess::Clock::setManual(1700000000000000, 1000000000);
        link.session.setVideoConnected(false);
        link.onEachFrame([](const hub::test::RelaySession::Frame& frame) {
            if (!hub::test::RelaySession::isPeer(frame)) {
                EXPECT_EQ(frame.type, 0);
                EXPECT_EQ(frame.crypto, kCryptoNone);
            } else {
                EXPECT_EQ(frame.kind, 1u);
            }
        });
        client = std::make_unique<EncryptVideoClient>("rtsp://user:pa%40ss@127.0.0.1:1/none", kViewer, kCamera, false);
        client->init();
    }
    void TearDown() override {
        client.reset();
        tess::Clock::useSystem();
        AccountData::getInstance()->setCameraKey("");
    }

    long write(uint8_t flags, uint32_t time, std::string payload, bool key) {
        payloads.push_back(std::move(payload));
        t_VideoPacket packet;
        packet.type = flags;
        packet.timestamp = time;
        packet.data_size = static_cast<uint32_t>(payloads.back().size());
        packet.data = reinterpret_cast<uint8_t*>(&payloads.back()[0]);
        return client->video_write_packet(&packet, key);
    }

    hub::test::RelaySession link;
    std::unique_ptr<EncryptVideoClient> client;
    std::vector<std::string> payloads;
};

TEST_F(RelayClientTest, KeyRecordsGoWholeUnderAFreshChainAndOrdinaryRecordsAsContinuationBlocks) {
    client->setService(true);
    EXPECT_EQ(client->getHeaderMode(), 2);
    client->start();
    // 14 bytes pending before the key record: flushed first, padded.
    EXPECT_NE(write(0x80, 900, std::string(5, 'a'), false), 0);
    EXPECT_TRUE(link.take().empty());
    EXPECT_NE(write(0x82, 1000, std::string(30, 'k'), true), 0);
    EXPECT_NE(write(0x80, 1040, std::string(7, 'b'), false), 0);
    EXPECT_NE(write(0x81, 1050, std::string(40, 'c'), false), 0);
    auto frames = link.take();
    ASSERT_EQ(frames.size(), 4u);
    for (const SentFrame& f : frames) {
        EXPECT_EQ(f.cmd, FRAME_CMD_VIDEO_DATA);
        EXPECT_EQ(f.destination, kViewer);
        EXPECT_FALSE(f.peer);
        EXPECT_EQ(f.payload.substr(1, 4), std::string("\x00\x00\x00\x4D", 4));
    }
    EXPECT_EQ(frames[0].payload[0], PACKET_TYPE_DATA);
    EXPECT_EQ(decrypt(frames[0].payload.substr(5)), padded(record(0x80, 900, std::string(5, 'a'))));
    EXPECT_EQ(frames[1].payload[0], PACKET_TYPE_KEY);
    EXPECT_EQ(frames[1].payload.substr(5, 4), std::string("\x00\x00\x03\xE8", 4));
    EXPECT_EQ(decrypt(frames[1].payload.substr(9)), padded(record(0x82, 1000, std::string(30, 'k'))));
    // After the key record the ordinary records start a chain of their own.
    EXPECT_EQ(frames[2].payload[0], PACKET_TYPE_DATA);
    EXPECT_EQ(frames[3].payload[0], PACKET_TYPE_DATA);
    EXPECT_EQ(frames[2].payload.size(), 5u + 16u);
    const std::string after = record(0x80, 1040, std::string(7, 'b')) + record(0x81, 1050, std::string(40, 'c'));
    EXPECT_EQ(decrypt(frames[2].payload.substr(5) + frames[3].payload.substr(5)), after.substr(0, 64));
}

TEST_F(RelayClientTest, SlowOrFailedRelaySendsDropOrdinaryRecordsUntilAKeyRecordGetsThroughInTime) {
    client->setService(true);
    client->start();
    link.sendDelayMicros = 5000000; // the key record's send takes 5 s
    EXPECT_NE(write(0x82, 1000, std::string(16, 'k'), true), 0);
    EXPECT_TRUE(client->getSendFailed());
    link.sendDelayMicros = 0;
    link.take();
    EXPECT_NE(write(0x80, 1040, std::string(64, 'x'), false), 0); // dropped, the stream goes on
    EXPECT_TRUE(link.take().empty());
    EXPECT_NE(write(0x82, 3000, std::string(16, 'k'), true), 0);
    EXPECT_FALSE(client->getSendFailed());
    link.take();
    EXPECT_NE(write(0x80, 3040, std::string(64, 'y'), false), 0);
    EXPECT_EQ(link.take().size(), 1u);

    // A failed send with the video connection up: the relay stays on, the
    // loss is counted; with the connection down the relay goes off and the
    // next record ends the stream.
    link.relayAccepts = false;
    link.session.setVideoConnected(true);
    EXPECT_NE(write(0x80, 3080, std::string(64, 'z'), false), 0);
    EXPECT_TRUE(client->getService());
    EXPECT_TRUE(client->getSendFailed());
    EXPECT_EQ(client->getSendFailedNum(), 1u);
    link.session.setVideoConnected(false);
    // Ordinary records are dropped until the key record, which finds no path left.
    EXPECT_NE(write(0x80, 4000, std::string(64, 'w'), false), 0);
    EXPECT_EQ(write(0x82, 5000, std::string(16, 'k'), true), 0);
    EXPECT_FALSE(client->getService());
}

TEST_F(RelayClientTest, PeerBlocksCarryTheirLengthAndAFailedPeerSendSwitchesThePeerOff) {
    client->setP2P(true);
    EXPECT_EQ(client->getHeaderMode(), 1);
    client->start();
    EXPECT_NE(write(0x82, 1000, std::string(20, 'k'), true), 0);
    EXPECT_NE(write(0x80, 1040, std::string(23, 'p'), false), 0);
    auto frames = link.take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].peer);
    EXPECT_EQ(frames[0].payload.substr(0, 9), std::string("\x02\x00\x00\x00\x4D\x00\x00\x00\x20", 9));
    EXPECT_EQ(decrypt(frames[0].payload.substr(9)), padded(record(0x82, 1000, std::string(20, 'k'))));
    EXPECT_EQ(frames[1].payload.substr(0, 9), std::string("\x03\x00\x00\x00\x4D\x00\x00\x00\x20", 9));
    link.peerAccepts = false;
    EXPECT_EQ(write(0x80, 1080, std::string(40, 'q'), false), 0);
    EXPECT_FALSE(client->getP2P());
    // Peer off never stops the client by itself.
    EXPECT_TRUE(client->IsRuning());
}

TEST_F(RelayClientTest, HeaderGoesToEveryPathAndIsResentOnlyToANewlySwitchedOnPath) {
    client->setService(true);
    client->start();
    t_VideoHeader header{};
    header.width = 640;
    header.height = 360;
    header.video_extra_size = 3;
    EXPECT_EQ(client->video_write_header(header, "vvv", ""), 589);
    EXPECT_EQ(client->getHeaderMode(), 0);
    auto frames = link.take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload.size(), 5u + 708u);
    EXPECT_EQ(frames[0].payload[0], PACKET_TYPE_HEADER);
    EXPECT_EQ(frames[0].payload.substr(5, 4), std::string("\xF1\x00\x02\x00", 4));
    EXPECT_EQ(frames[0].payload.substr(5 + 589, 3), "vvv");
    client->setService(true); // already on: nothing to resend
    EXPECT_EQ(client->getHeaderMode(), 0);
    client->setP2P(true);
    EXPECT_EQ(client->getHeaderMode(), 1);
    EXPECT_EQ(client->video_write_header2(completeStreamHeader(header), "vvv", ""), 589);
    frames = link.take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].peer);
    EXPECT_EQ(frames[0].payload.substr(5, 4), std::string("\x00\x00\x02\xC4", 4)); // 708
}

TEST_F(RelayClientTest, StopsSendTheStopSignalOnceAndAcknowledgementsKeepTheRelayRunning) {
    client->setService(true);
    client->start();
    for (int tick = 0; tick < 400; ++tick) { // 40 s with a keep-alive every 10 s
        if (tick % 100 == 0) {
            client->setAckOK();
        }
        client->update(0.1f);
    }
    EXPECT_TRUE(client->IsRuning());
    EXPECT_TRUE(link.take().empty());
    int ticks = 0;
    while (client->IsRuning() && ticks < 300) {
        client->update(0.1f);
        ++ticks;
    }
    EXPECT_FALSE(client->IsRuning());
    // The last keep-alive came 10 s before: cut off 20 s after it.
    EXPECT_GE(ticks, 100);
    EXPECT_LE(ticks, 102);
    client->stop();
    client->stop2();
    auto frames = link.take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].cmd, FRAME_CMD_PLAY_REQUEST);
    EXPECT_EQ(frames[0].destination, kViewer);
    EXPECT_EQ(frames[0].payload, "{\"cameraId\":77,\"signal\":1}\n");
    // The thread ends once running is cleared and marks the client deletable.
    client->stop2();
    EXPECT_TRUE(client->getIsDel());
}

TEST_F(RelayClientTest, SwitchingTheOnlyPathOffStopsAtOnceAndANotRunningClientSendsNothing) {
    client->stop();
    EXPECT_TRUE(link.take().empty());
    client->setService(true);
    client->start();
    client->setService(false);
    EXPECT_FALSE(client->IsRuning());
    auto frames = link.take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].cmd, FRAME_CMD_PLAY_REQUEST);
}

} // namespace

namespace {

TEST(RelayClientStormTest, StartAndStopStormsEndEveryThread) {
    hub::test::RelaySession link;
    link.session.setVideoConnected(false); // every thread waits for the video connection
    for (int round = 0; round < 40; ++round) {
        auto client = std::make_unique<EncryptVideoClient>("rtsp://127.0.0.1:1/none", kViewer, kCamera, false);
        client->init();
        client->setService(true);
        client->start();
        if (round % 2 == 0) {
            client->stop(); // let go; the destructor waits for the thread
        } else {
            client->start(); // a second start ends the first thread first
            client->stop2();
            EXPECT_TRUE(client->getIsDel());
        }
    }
    // One stop signal per stop that found the client running: every round,
    // plus the restart of the odd rounds.
    EXPECT_EQ(link.take().size(), 60u);
}

} // namespace
