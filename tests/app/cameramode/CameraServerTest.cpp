/*
 * Feeds small hand-made H.264 units and audio frames into CameraServer and checks the records that
 * its numbered slots hand back. A reader claims a slot, gets a user id and passes both to every
 * read; a queue takes nothing until a key frame arrives, and falls back to that waiting state
 * after a refusal, an oversized read or too long a delay. The clock is set by hand, so delays,
 * timestamps and bit-rate windows come out exact. The server and the account are singletons shared
 * through the fixture, which sets the server up and destroys it around each test.
 */
#include "app/cameramode/CameraServer.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraController.h"
#include "tests/app/cameramode/NullCameraController.h"
#include "engine/base/Clock.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using tess::test::LogCapture;
constexpr size_t kReaderCapacity = 1 << 20;

std::vector<uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int value : values) {
        out.push_back(static_cast<uint8_t>(value));
    }
    return out;
}

// A NAL unit of the type, its second byte and a body of n bytes.
std::vector<uint8_t> nal(int type, size_t size, uint8_t fill = 0xAB) {
    std::vector<uint8_t> unit(size, fill);
    // The low five bits hold the H.264 unit type, so type 5 gives 0x65 (an IDR slice) and type 1
    // gives 0x61. The size counts this byte, so it must be at least 1.
    unit[0] = static_cast<uint8_t>(0x60 | type);
    return unit;
}

// A record as read; the header's fields copied out of the packed header.
struct Record {
    // 1 means a record was copied out, 0 that there is nothing to deliver, and -1 that the id does
    // not hold the slot.
    int result = 0;
    // Stays 0xFF when a read yields no record, so a test that compares only the flags does not see
    // a zero that could pass for a frame type.
    uint8_t flags = 0xFF;
    uint32_t timestamp = 0;
    uint32_t length = 0;
    std::vector<uint8_t> payload;
};

class CameraServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock counts in microseconds and moves only through advance(), so units fed
        // without an advance between them share one time.
        tess::Clock::setManual(1700000000000000LL, 1000000);
        account = AccountData::getInstance();
        account->setCurWidth(640);
        account->setCurHeight(480);
        server = CameraServer::getInstance(0, 4194304, nullptr, nullptr);
        server->motionBufferStart();
        server->remoteServerConnect();
    }
    void TearDown() override {
        // The next test's getInstance must build a new server: the slot test expects its ids to
        // start at 1, whatever ran before it. This happens while the clock is still manual.
        CameraServer::Destory();
        tess::Clock::useSystem();
    }
    // Units go in without a start code; the server puts 00 00 00 01 before each when it builds a
    // record.
    void feed(const std::vector<uint8_t>& unit) { server->videoFeed(unit.data(), unit.size(), false, false); }
    void feedAudio(const std::vector<uint8_t>& frame) { server->audioFeed(frame.data(), frame.size()); }
    // SPS, PPS and an IDR slice, as the hand-off gives a key frame.
    void feedKeyFrame(size_t idrBytes = 50) {
        // The parameter sets must come before the IDR slice, because the server stores them and
        // writes them into the key frame's record. They make no record of their own: these three
        // feeds give one read.
        feed(sps);
        feed(pps);
        feed(nal(5, idrBytes, 0x11));
    }
    Record read(int slot, int userId, size_t capacity = kReaderCapacity) {
        Record record;
        std::vector<uint8_t> out(capacity);
        PacketHeader header{};
        // The capacity passed on is what lets the server hold back a record too long for the
        // buffer, so the length used below stays within it.
        record.result = server->getData(slot, userId, &header, out.data(), capacity);
        if (record.result == 1) {
            record.flags = header.flags;
            record.timestamp = header.timestamp;
            record.length = header.length;
            record.payload.assign(out.begin(), out.begin() + record.length);
        }
        return record;
    }
    static std::vector<uint8_t> withStartCode(const std::vector<uint8_t>& unit) {
        std::vector<uint8_t> out = {0, 0, 0, 1};
        out.insert(out.end(), unit.begin(), unit.end());
        return out;
    }

    const std::vector<uint8_t> sps = bytes({0x67, 0x64, 0x00, 0x1F, 0xAC, 0xD9, 0x40, 0x50, 0x05, 0xBB});
    const std::vector<uint8_t> pps = bytes({0x68, 0xEB, 0xE3, 0xCB});
    AccountData* account = nullptr;
    CameraServer* server = nullptr;
};

TEST_F(CameraServerTest, TheStreamHeadForAnSpsOf10AndAPpsOf4BytesIs613Bytes) {
    // Claims slot 1, the slot whose head is read below.
    const int userId = server->startRemoteGetData();
    ASSERT_GT(userId, 0);
    std::vector<uint8_t> head(708, 0xEE);
    EXPECT_EQ(server->getPacketHead(1, userId, head.data(), head.size()), 0) << "no parameter sets yet";
    EXPECT_EQ(server->getPacketHead(6, userId, head.data(), head.size()), -1);
    EXPECT_EQ(server->getPacketHead(3, userId, head.data(), head.size()), -1) << "no client";
    feed(sps);
    EXPECT_EQ(server->getPacketHead(1, userId, head.data(), head.size()), 0) << "no PPS yet";
    feed(pps);
    // One byte short of the 613 needed, to pin the exact limit.
    EXPECT_EQ(server->getPacketHead(1, userId, head.data(), 612), CameraClient::kHeadTooLong)
        << "a head longer than the caller's area";
    EXPECT_EQ(head[0], 0xEE) << "is not written at all";
    ASSERT_EQ(server->getPacketHead(1, 12345, head.data(), head.size()), 613) << "the user id plays no part";

    // The head is 589 leading bytes, of which all but the first 29 are zero, then each parameter
    // set behind a start code (14 + 8 = 22 bytes), then two audio bytes: 589 + 22 + 2 = 613.
    std::vector<uint8_t> expected(589, 0);
    const std::vector<uint8_t> fixed = bytes({0xF1, 0x00, 0x02, 0x00, 0x31, 0x63, 0x76, 0x61, 0x02, 0x80,
                                              0x01, 0xE0, 0x61, 0x34, 0x70, 0x6D, 0x01, 0x00, 0x00, 0x1F,
                                              0x40, 0x03, 0xE8, 0x00, 0x16, 0x00, 0x02, 0x00, 0x00});
    std::copy(fixed.begin(), fixed.end(), expected.begin());
    for (const auto* set : {&sps, &pps}) {
        const std::vector<uint8_t> coded = withStartCode(*set);
        expected.insert(expected.end(), coded.begin(), coded.end());
    }
    expected.push_back(0x0D);
    expected.push_back(0x88);
    EXPECT_EQ(std::vector<uint8_t>(head.begin(), head.begin() + 613), expected);
    EXPECT_EQ(head[613], 0xEE) << "nothing written past the head";

    std::vector<uint8_t> extra(64);
    // The same 22 bytes that stand at offset 589 of the head, here without anything around them.
    EXPECT_EQ(server->getVideoExtraData(1, userId, extra.data()), 22);
    EXPECT_EQ(std::vector<uint8_t>(extra.begin(), extra.begin() + 22),
              std::vector<uint8_t>(expected.begin() + 589, expected.begin() + 611));
    uint8_t audio[2];
    EXPECT_EQ(CameraClient::getAudioExtraData(audio), 2);
    EXPECT_EQ(audio[0], 0x0D);
    EXPECT_EQ(audio[1], 0x88);
}

TEST_F(CameraServerTest, AClaimStartsAtTheNextKeyFrameAndRecordsKeepTheirLayout) {
    LogCapture log;
    const int userId = server->startRemote0GetData();
    ASSERT_GT(userId, 0);
    feed(nal(1, 30));
    feedAudio({0x21, 0x10, 0x05});
    EXPECT_EQ(read(0, userId).result, 0) << "nothing before the first key frame";
    // The number is the free space of the empty queue, 3 MiB less one byte, which shows that
    // neither the slice nor the sound was stored.
    EXPECT_TRUE(log.contains("camera buffer waiting for I-Frame 3145727"));

    feed(nal(6, 12)); // SEI: dropped
    tess::Clock::advance(40000);
    feedKeyFrame(50);
    tess::Clock::advance(40000);
    const std::vector<uint8_t> slice = nal(1, 30);
    feed(slice);
    const std::vector<uint8_t> aac = {0x21, 0x10, 0x05, 0x99};
    feedAudio(aac);

    tess::Clock::advance(5000);
    const Record key = read(0, userId);
    ASSERT_EQ(key.result, 1);
    EXPECT_EQ(key.flags, CameraClient::kVideoKeyFrame);
    // The key frame was fed at 40 ms and read at 40 + 40 + 5 = 85 ms, so a feed-time stamp would
    // give 40 here.
    EXPECT_EQ(key.timestamp, 85u) << "the time of reading";
    std::vector<uint8_t> expected = withStartCode(sps);
    for (const auto& part : {withStartCode(pps), withStartCode(nal(5, 50, 0x11))}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(key.payload, expected);
    EXPECT_EQ(key.length, 50u + 10 + 4 + 12);

    const Record frame = read(0, userId);
    ASSERT_EQ(frame.result, 1);
    EXPECT_EQ(frame.flags, CameraClient::kVideoFrame);
    EXPECT_EQ(frame.payload, withStartCode(slice));
    const Record sound = read(0, userId);
    ASSERT_EQ(sound.result, 1);
    EXPECT_EQ(sound.flags, CameraClient::kAudioFrame);
    EXPECT_EQ(sound.payload, aac);
    EXPECT_EQ(read(0, userId).result, 0);
    EXPECT_EQ(read(0, userId + 1).result, -1) << "another id's claim";
}

// The start codes of the SPS and PPS are written even when the sets are empty, so the record is 4
// + 4 + 4 + 20 = 32 bytes. An IDR slice alone is enough to open the queue.
TEST_F(CameraServerTest, AnIdrBeforeAnyParameterSetCarriesThreeStartCodesInARow) {
    const int userId = server->startRemote0GetData();
    const std::vector<uint8_t> idr = nal(5, 20);
    feed(idr);
    const Record key = read(0, userId);
    ASSERT_EQ(key.result, 1);
    std::vector<uint8_t> expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    expected.insert(expected.end(), idr.begin(), idr.end());
    EXPECT_EQ(key.payload, expected);
    EXPECT_EQ(key.length, 20u + 12);
}

TEST_F(CameraServerTest, ClaimsTakeSlotsTwoToFiveAndTakeOverFiveWhenAllAreBusy) {
    int slots[5] = {};
    int ids[5] = {};
    for (int index = 0; index < 5; ++index) {
        ids[index] = server->startGetData(&slots[index]);
    }
    // The fifth claim finds 2 to 5 taken and displaces the holder of slot 5, so ids 4 and 5 were
    // both given that slot and only 5 still counts.
    EXPECT_EQ(std::vector<int>(slots, slots + 5), (std::vector<int>{2, 3, 4, 5, 5}));
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(ids[index], index + 1) << "one counter for every claim";
    }
    feedKeyFrame();
    feed(nal(1, 8));
    EXPECT_EQ(read(5, ids[3]).result, -1) << "slot 5's former holder is out";
    EXPECT_EQ(read(5, ids[4]).result, 1) << "the new holder reads what is queued";

    // A stale id ends nothing; the holder's own id ends (and for 3 to 5
    // deletes) the claim.
    server->endGetData(3, ids[0]);
    EXPECT_EQ(read(3, ids[1]).result, 1);
    server->endGetData(3, ids[1]);
    EXPECT_EQ(read(3, ids[1]).result, -1);
    int slot = 0;
    EXPECT_EQ(server->startGetData(&slot), 6);
    EXPECT_EQ(slot, 3) << "the freed slot is claimed again";
    server->endGetData(2, ids[0]);
    EXPECT_EQ(read(2, ids[0]).result, -1) << "slot 2 keeps its client, free again";
    EXPECT_EQ(server->startGetData(&slot), 7);
    EXPECT_EQ(slot, 2);
    server->endGetData(7, 1); // not a slot: ignored
}

// Every claim ends, so all three old ids read -1. Slot 1 can still build its head at once, while
// slot 0 answers 0 until an SPS and a PPS are fed again.
TEST_F(CameraServerTest, RestartAllKeepsOnlyTheRemoteSlotsParameterSets) {
    const int remote = server->startRemoteGetData();
    const int motion = server->startRemote0GetData();
    int slot = 0;
    const int local = server->startGetData(&slot);
    feedKeyFrame();
    server->restartAll();
    std::vector<uint8_t> head(708);
    EXPECT_EQ(server->getPacketHead(1, remote, head.data(), head.size()), 613);
    EXPECT_EQ(server->getPacketHead(0, motion, head.data(), head.size()), 0);
    EXPECT_EQ(read(0, motion).result, -1);
    EXPECT_EQ(read(1, remote).result, -1);
    EXPECT_EQ(read(2, local).result, -1);
    const int again = server->startRemote0GetData();
    feed(sps);
    feed(pps);
    EXPECT_EQ(server->getPacketHead(0, again, head.data(), head.size()), 613);
}

TEST_F(CameraServerTest, AKeyFrameReadMoreThan1500MsBehindIsDeliveredAndTheQueueStartsOver) {
    LogCapture log;
    const int userId = server->startRemote0GetData();
    feedKeyFrame();
    feed(nal(1, 10));
    // Delay is the time between the record being read and the newest feed, not the time of the
    // read, so the slice after this advance is what makes the key frame late.
    tess::Clock::advance(1501000);
    feed(nal(1, 10)); // the newest feed is 1501 ms later
    const Record key = read(0, userId);
    ASSERT_EQ(key.result, 1);
    EXPECT_EQ(key.flags, CameraClient::kVideoKeyFrame);
    EXPECT_EQ(read(0, userId).result, 0) << "the queue was emptied";
    // Free space at the moment of the reset, with the two slices still queued: each takes 10
    // bytes, a 4-byte start code and a 9-byte header, and 3145727 - 2 * 23 = 3145681.
    EXPECT_TRUE(log.contains("camera buffer max delay reached 3145681, reset"));
    feed(nal(1, 10));
    EXPECT_EQ(read(0, userId).result, 0) << "waiting for the next key frame";
    feedKeyFrame();
    EXPECT_EQ(read(0, userId).flags, CameraClient::kVideoKeyFrame);

    // 1500 ms behind is still in time.
    feedKeyFrame();
    tess::Clock::advance(1500000);
    feed(nal(1, 10));
    EXPECT_EQ(read(0, userId).result, 1);
    EXPECT_EQ(read(0, userId).result, 1);
}

TEST_F(CameraServerTest, ARecordLargerThanTheReadersBufferIsNotCopiedAndTheSlotWaitsForAKeyFrame) {
    const int userId = server->startRemote0GetData();
    feedKeyFrame(5000);
    feed(nal(1, 10));
    // The record is 5000 + 26 = 5026 bytes against room for 1000. The result is the same 0 as for
    // an empty queue, and the slice behind it is lost too.
    EXPECT_EQ(read(0, userId, 1000).result, 0);
    EXPECT_EQ(read(0, userId).result, 0) << "emptied";
    feed(nal(1, 10));
    EXPECT_EQ(read(0, userId).result, 0);
    feedKeyFrame(100);
    EXPECT_EQ(read(0, userId, 1000).result, 1);
}

TEST_F(CameraServerTest, ARecordThatDoesNotFitIsRefusedAndTheSlotWaitsForTheNextKeyFrame) {
    LogCapture log;
    int slot = 0;
    const int userId = server->startGetData(&slot); // 2,097,151 bytes
    ASSERT_EQ(slot, 2);
    feedKeyFrame(100);
    // Key frames need 512 KiB to spare beyond themselves.
    feed(nal(5, 1600000));
    // The first key frame takes 100 + 26 + 9 = 135 bytes, leaving 2097151 - 135 = 2097016. The
    // second would fit by itself, but its 1600026 bytes plus the 524288 to spare come to 2124314.
    EXPECT_TRUE(log.contains("camera buffer full 2097016"));
    feed(nal(1, 10));
    ASSERT_EQ(read(slot, userId).flags, CameraClient::kVideoKeyFrame);
    EXPECT_EQ(read(slot, userId).result, 0) << "the slice after the refused key frame waited";
    // An ordinary frame larger than what is free.
    feedKeyFrame(100);
    feed(nal(1, 2097010));
    // The earlier reads emptied the queue, so the free space is again 2097016. With start code and
    // header the slice needs 2097010 + 4 + 9 = 2097023, 7 bytes too many.
    EXPECT_TRUE(log.contains("camera buffer PADDINGBUFFERSIZE not enough 2097016"));
}

// Records the bit rates the fan-out asks for.
class BitrateRecorder final : public tess::test::NullCameraController {
public:
    std::vector<int> rates;
    void updateBitrate(int bitsPerSecond) override { rates.push_back(bitsPerSecond); }
};

// The local slot is read in step with the remote one and has the same backlog, so a single
// recorded rate shows that only slot 1 steers the encoder. All units are fed at one time, so the
// hour that passes later does not count as delay.
TEST_F(CameraServerTest, ABacklogOnTheRemoteSlotLowersTheBitRateEveryThreeSecondsAndAnHourLaterRestoresIt) {
    BitrateRecorder controller;
    account->setCameraController(&controller);
    const int remote = server->startRemoteGetData();
    int slot = 0;
    const int local = server->startGetData(&slot);
    feedKeyFrame(1000);
    for (int index = 0; index < 20; ++index) {
        feed(nal(1, 1000));
    }
    // Reading one record a second leaves more than 5 queued.
    for (int second = 0; second < 7; ++second) {
        ASSERT_EQ(read(1, remote).result, 1);
        ASSERT_EQ(read(slot, local).result, 1);
        tess::Clock::advance(1000000);
    }
    // The window opened at the read of 0 s and closes at the read of 4 s,
    // more than 3 s later, with the bytes of the five records read in it.
    ASSERT_EQ(controller.rates.size(), 1u) << "the local slot changes nothing";
    // The key frame is 1000 + 26 bytes and each slice 1000 + 4, so 5042 bytes * 8 / 3 gives 13445
    // bits per second. At the read of 3 s exactly 3 s have passed, which is not yet enough to
    // close the window.
    EXPECT_EQ(controller.rates[0], static_cast<int>((1026 + 4 * 1004) * 8 / 3));
    // The backlog drains to 5 at once; an hour after the reduction the rate
    // is restored.
    for (int index = 0; index < 9; ++index) {
        ASSERT_EQ(read(1, remote).result, 1);
    }
    ASSERT_EQ(controller.rates.size(), 1u);
    tess::Clock::advance(3600000000LL);
    ASSERT_EQ(read(1, remote).result, 1);
    ASSERT_EQ(controller.rates.size(), 2u);
    // A rate of 0 is the request to go back to the normal rate.
    EXPECT_EQ(controller.rates[1], 0);
    // The account outlives this test's local controller, so the pointer is cleared before the
    // controller is destroyed and before TearDown ends the server.
    account->setCameraController(nullptr);
}

} // namespace
