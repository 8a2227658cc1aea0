#include "app/video/PacketQueue.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace tess::test {
namespace {

using namespace video;

std::string record(uint8_t flags, uint32_t time, uint32_t size, size_t payloadBytes) {
    std::string r(1, static_cast<char>(flags));
    for (uint32_t v : {time, size}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            r.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    }
    r.append(payloadBytes, 'p');
    return r;
}

t_VideoPacket packet(uint8_t flags, uint32_t time) {
    t_VideoPacket p;
    p.type = flags;
    p.timestamp = time;
    p.data_size = 4;
    p.data = static_cast<uint8_t*>(std::malloc(4));
    std::memcpy(p.data, "abcd", 4);
    return p;
}

class PacketQueueTest : public ::testing::Test {
protected:
    ~PacketQueueTest() override {
        for (t_VideoPacket& p : packets) {
            std::free(p.data);
        }
    }
    video::PacketQueue& queue() { return q; }
    PacketAdmission admit(uint8_t flags, uint32_t time, bool live = false, bool timelapse = false) {
        return admitPacket(queue(), packet(flags, time), live, timelapse);
    }

    video::PacketQueue q;
    std::list<t_VideoPacket>& packets = q.packets;
    std::mutex& mutex = q.mutex;
    int32_t& start = q.startTimestamp;
    int32_t& base = q.baseTimestamp;
    int32_t& last = q.lastTimestamp;
};

TEST_F(PacketQueueTest, RecordsAreReadOrRefused) {
    t_VideoPacket p;
    ASSERT_TRUE(readPacketRecord(&p, record(0x82, 0x01020304, 3, 3)));
    EXPECT_EQ(p.type, 0x82);
    EXPECT_EQ(p.timestamp, 0x01020304u);
    ASSERT_EQ(p.data_size, 3u);
    EXPECT_EQ(std::memcmp(p.data, "ppp", 3), 0);
    std::free(p.data);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case refused[] = {
        {"20 bytes saying 100", record(0, 1, 100, 11)},
        {"30 bytes saying 2^32 - 8", record(0, 1, 0xFFFFFFF8u, 21)},
        {"shorter than the header", std::string("\x02\0\0", 3)},
        {"empty", std::string()},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(readPacketRecord(&p, c.bytes));
        EXPECT_EQ(p.data_size, 0u);
        EXPECT_EQ(p.data, nullptr);
        EXPECT_TRUE(log.contains("VideoPlayView::videoReadPacket error strData.size()" + std::to_string(c.bytes.size())));
        EXPECT_EQ(admitPacket(queue(), p, false, false), PacketAdmission::Ignored);
    }
    EXPECT_TRUE(packets.empty());
}

TEST_F(PacketQueueTest, QueueTimeRebasesOntoOneTimeline) {
    base = 500;
    EXPECT_EQ(admit(0x02, 900), PacketAdmission::Queued);
    EXPECT_EQ(packets.back().timestamp, 500u);
    EXPECT_EQ(start, 900);
    EXPECT_EQ(admit(0x00, 850), PacketAdmission::DroppedEarly);
    EXPECT_EQ(admit(0x01, 1900), PacketAdmission::Queued);
    EXPECT_EQ(packets.back().timestamp, 1500u);
    EXPECT_EQ(last, 1500);
    // A hand-over: the next file continues 100 ms after the last packet.
    base = last + 100;
    start = 0;
    EXPECT_EQ(admit(0x02, 70), PacketAdmission::Queued);
    EXPECT_EQ(packets.back().timestamp, 1600u);
    // Record times past 2^31 keep unsigned arithmetic.
    start = 0;
    base = 1700;
    EXPECT_EQ(admit(0x00, 0xF0000000u), PacketAdmission::Queued);
    EXPECT_EQ(packets.back().timestamp, 1700u);
    EXPECT_EQ(admit(0x00, 0xF0000000u + 40), PacketAdmission::Queued);
    EXPECT_EQ(packets.back().timestamp, 1740u);
}

// History play drops a jump of more than 10 s, and the last time stays;
// live and timelapse play admit it.
TEST_F(PacketQueueTest, HistoryDropsTimeJumps) {
    struct Case {
        bool live;
        bool timelapse;
        uint32_t time;
        PacketAdmission expected;
        int32_t lastAfter;
    };
    const Case cases[] = {
        {false, false, 31000, PacketAdmission::DroppedJump, 20000},
        {false, false, 30000, PacketAdmission::Queued, 30000},
        {false, false, 15000, PacketAdmission::Queued, 15000},
        {true, false, 31000, PacketAdmission::Queued, 31000},
        {false, true, 31000, PacketAdmission::Queued, 31000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        start = 1;
        base = 1;
        last = 20000;
        EXPECT_EQ(admit(0x00, c.time, c.live, c.timelapse), c.expected);
        EXPECT_EQ(last, c.lastAfter);
    }
    // After a drop later packets of the same file further out are dropped too.
    start = 1;
    base = 1;
    last = 20000;
    EXPECT_EQ(admit(0x00, 31000), PacketAdmission::DroppedJump);
    EXPECT_EQ(admit(0x00, 31040), PacketAdmission::DroppedJump);
    EXPECT_EQ(admit(0x00, 29000), PacketAdmission::Queued);
}

TEST_F(PacketQueueTest, LiveKeyFrameCutsQueuedVideoBeyondSixty) {
    struct Case {
        size_t queued;
        uint8_t incoming;
        size_t after;
    };
    // 61 queued: 10 audio, 2 key frames, 49 other video.
    const Case cases[] = {
        {61, 0x02, 13}, // key frame: audio, key frames and the new one stay
        {60, 0x02, 61}, // exactly 60: nothing removed
        {61, 0x01, 62}, // audio never cuts
        {61, 0x00, 62}, // nor a non-key frame
        {61, 0x03, 62}, // an audio packet with the key bit is audio
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queued);
        for (t_VideoPacket& p : packets) {
            std::free(p.data);
        }
        packets.clear();
        start = 1;
        base = 1;
        last = 0;
        for (size_t i = 0; i < c.queued; ++i) {
            const uint8_t flags = i < 10 ? 0x01 : (i == 20 || i == 40) ? 0x02 : 0x00;
            packets.push_back(packet(flags, static_cast<uint32_t>(i)));
        }
        LogCapture log;
        EXPECT_EQ(admit(c.incoming, 1000, true), PacketAdmission::Queued);
        EXPECT_EQ(packets.size(), c.after);
        if (c.after == 13) {
            const std::vector<std::string> lines = log.lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("-----void VideoPlayView::pushVideoPacket:", 0), 0u);
            EXPECT_NE(lines[0].find("  time:1000 m_uStarttimestamp:1 m_listVideoPacket.size:61-----"),
                      std::string::npos);
            uint32_t previous = 0;
            for (const t_VideoPacket& p : packets) {
                EXPECT_TRUE((p.type & kVideoPacketAudio) != 0 || (p.type & kVideoPacketKeyFrame) != 0);
                EXPECT_GE(p.timestamp, previous);
                previous = p.timestamp;
            }
        }
    }
}

TEST_F(PacketQueueTest, QueueHoldsAtMost301) {
    start = 1;
    base = 1;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(admit(0x00, 1 + static_cast<uint32_t>(i)), PacketAdmission::Queued);
    }
    EXPECT_EQ(admit(0x00, 400), PacketAdmission::Queued); // 300 queued: appended
    EXPECT_EQ(packets.size(), 301u);
    EXPECT_EQ(admit(0x00, 401), PacketAdmission::DroppedFull);
    EXPECT_EQ(packets.size(), 301u);
}

// Two producers (live receive, history play) and the decoder taking: every
// packet is either taken or freed, never both (the sanitizers check).
TEST_F(PacketQueueTest, ProducersAndTheDecoderShareTheQueue) {
    constexpr int kPerProducer = 3000;
    std::atomic<int> producersLeft{2};
    std::atomic<int> taken{0};
    std::atomic<int> refused{0};
    auto produce = [&](bool live) {
        for (int i = 0; i < kPerProducer; ++i) {
            if (admitPacket(queue(), packet(i % 25 == 0 ? 0x02 : 0x00, 1 + static_cast<uint32_t>(i)), live, !live) !=
                PacketAdmission::Queued) {
                ++refused;
            }
        }
        --producersLeft;
    };
    std::thread consumer([&] {
        for (;;) {
            t_VideoPacket p;
            bool got = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!packets.empty()) {
                    p = packets.front();
                    packets.pop_front();
                    got = true;
                }
            }
            if (got) {
                std::free(p.data);
                ++taken;
            } else if (producersLeft.load() == 0) {
                return;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::thread liveThread(produce, true);
    std::thread historyThread(produce, false);
    liveThread.join();
    historyThread.join();
    consumer.join();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(packets.empty());
    EXPECT_GT(taken.load(), 0);
    // Cut packets are freed inside the queue; the rest were taken or refused.
    EXPECT_LE(taken.load() + refused.load(), 2 * kPerProducer);
}

} // namespace
} // namespace tess::test
