// The intake against cipher text made by the openssl program (AES-CBC, no
// padding, an all-zero vector), for 128-, 192- and 256-bit camera keys.
#include "app/video/StreamIntake.h"

#include "app/common/QelUtils.h"
#include "tests/app/video/StreamRecordFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using streamintake::StreamIntake;

namespace {

// The key's bytes are printable so the test's key text is the AES key.
std::string keyOfBits(int bits) { return std::string("0123456789abcdefghijklmnopqrstuv").substr(0, bits / 8); }

// openssl enc over whole blocks from a zero vector.
std::string encrypt(const std::string& key, const std::string& plain) {
    EXPECT_EQ(plain.size() % 16, 0u) << "the test's plain text is whole blocks";
    const std::string cipher = "aes-" + std::to_string(key.size() * 8) + "-cbc";
    const tess::test::RunResult run = tess::test::runProgram(
        {"openssl", "enc", "-" + cipher, "-nopad", "-K", QelUtils::aToHexString(key), "-iv", std::string(32, '0')}, plain);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.size(), plain.size());
    return run.output;
}

using cameraviewtest::packetRecord;

std::string payload(size_t size, char seed) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) {
        bytes += static_cast<char>(seed + i % 23);
    }
    return bytes;
}

std::string fillToBlock(std::string plain) {
    plain.append((16 - plain.size() % 16) % 16, '\0');
    return plain;
}

struct Taken {
    std::vector<std::pair<std::string, bool>> records;
    StreamIntake::RecordSink sink() {
        return [this](const std::string& bytes, bool fromKey) { records.emplace_back(bytes, fromKey); };
    }
};

class StreamIntakeTest : public ::testing::TestWithParam<int> {
protected:
    std::string key = keyOfBits(GetParam());
    StreamIntake intake;
    Taken taken;
    void push(const std::string& data, bool isKey) { intake.push(key, data, isKey, taken.sink()); }
};

INSTANTIATE_TEST_SUITE_P(KeySizes, StreamIntakeTest, ::testing::Values(128, 192, 256));

// Three records of one chain (a key frame, a video and an audio packet),
// delivered as three runs whose ends fall 7 bytes into the second record
// and 40 bytes into the third: each record comes out whole, in order, once.
TEST_P(StreamIntakeTest, RunsOfOneChainCutAcrossRecordsGiveEveryRecordInOrder) {
    const std::string first = packetRecord(0x82, 1000, payload(16, 'a'));  // 25 bytes
    const std::string second = packetRecord(0x80, 1040, payload(22, 'k'));  // 31 bytes: ends at 56
    const std::string third = packetRecord(0x81, 1041, payload(50, 'A'));   // 59 bytes: ends at 115
    const std::string plain = fillToBlock(first + second + third);
    ASSERT_EQ(plain.size(), 128u);
    const std::string cipher = encrypt(key, plain);

    push(cipher.substr(0, 32), false); // 25 + 7
    ASSERT_EQ(taken.records.size(), 1u);
    EXPECT_EQ(intake.buffered(), 7u);
    push(cipher.substr(32, 64), false); // 56 + 40
    ASSERT_EQ(taken.records.size(), 2u);
    push(cipher.substr(96), false);
    ASSERT_EQ(taken.records.size(), 3u);

    EXPECT_EQ(taken.records[0], std::make_pair(first, false));
    EXPECT_EQ(taken.records[1], std::make_pair(second, false));
    EXPECT_EQ(taken.records[2], std::make_pair(third, false));
    EXPECT_EQ(intake.buffered(), 13u) << "the block fill waits: fewer than 10 bytes";
}

// Whatever the chain holds, a key record is decrypted from a zero vector and
// handed on whole; the runs after it decrypt from a new chain.
TEST_P(StreamIntakeTest, KeyRecordStartsFromZeroVectorWhateverCameBefore) {
    const std::string before = encrypt(key, fillToBlock(packetRecord(0x80, 5, payload(40, 'x'))));
    push(before.substr(0, 32), false); // half a record waits, the vector has moved
    ASSERT_TRUE(taken.records.empty());

    const std::string keyPlain = fillToBlock(packetRecord(0x82, 9000, payload(30, 'K')));
    push(encrypt(key, keyPlain), true);
    const std::string next = packetRecord(0x80, 9040, payload(7, 'n'));
    push(encrypt(key, fillToBlock(next)), false);

    ASSERT_EQ(taken.records.size(), 2u);
    EXPECT_EQ(taken.records[0], std::make_pair(keyPlain, true)) << "block fill included";
    EXPECT_EQ(taken.records[1], std::make_pair(next, false));
    EXPECT_EQ(intake.buffered(), 0u);
}

// A record with an empty payload at the end of the buffer (9 bytes) waits
// for a tenth byte; the next run releases it and its successor.
TEST_P(StreamIntakeTest, NineByteEmptyRecordWaitsForTheNextRun) {
    const std::string lead = packetRecord(0x80, 1, payload(14, 'a')); // 23 bytes
    const std::string empty = packetRecord(0x80, 2, "");               // 9 bytes: 32 in all
    const std::string last = packetRecord(0x81, 3, payload(7, 'z'));   // 16 bytes
    const std::string cipher = encrypt(key, lead + empty + last);

    push(cipher.substr(0, 32), false);
    ASSERT_EQ(taken.records.size(), 1u);
    EXPECT_EQ(intake.buffered(), 9u);
    push(cipher.substr(32), false);
    ASSERT_EQ(taken.records.size(), 3u);
    EXPECT_EQ(taken.records[1].first, empty);
    EXPECT_EQ(taken.records[2].first, last);
}

// A head without bit 7, or stating more than a packet may hold, stops the
// cut: later runs queue nothing until a key record empties the buffer.
TEST_P(StreamIntakeTest, BadHeadStopsTheCutUntilTheNextKeyRecord) {
    std::string huge = packetRecord(0x80, 1, "");
    huge[5] = '\x7f'; // length 0x7f000000
    for (const std::string& badHead : {packetRecord(0x00, 1, payload(20, 'b')), huge}) {
        SCOPED_TRACE(QelUtils::aToHexString(badHead.substr(0, 9)));
        taken.records.clear();
        const std::string good = packetRecord(0x80, 2, payload(23, 'g')); // 32 bytes
        const std::string cipher = encrypt(key, fillToBlock(badHead) + good);
        const size_t badSize = fillToBlock(badHead).size();
        push(cipher.substr(0, badSize), false);
        push(cipher.substr(badSize), false);
        EXPECT_TRUE(taken.records.empty());
        EXPECT_EQ(intake.buffered(), badSize + good.size());

        const std::string keyPlain = fillToBlock(packetRecord(0x82, 3, payload(10, 'k')));
        push(encrypt(key, keyPlain), true);
        push(encrypt(key, good), false);
        ASSERT_EQ(taken.records.size(), 2u);
        EXPECT_EQ(taken.records[0].first, keyPlain);
        EXPECT_EQ(taken.records[1].first, good);
    }
}

class StreamIntakeRefusedKeyTest : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Refused, StreamIntakeRefusedKeyTest, ::testing::Values(0, 15, 17, 31));

// A key of another length decrypts nothing: key records hand on an empty
// record, runs add nothing.
TEST_P(StreamIntakeRefusedKeyTest, RefusedKeyYieldsNothing) {
    StreamIntake intake;
    Taken taken;
    const std::string badKey(static_cast<size_t>(GetParam()), 'k');
    const std::string data(64, '\x80');
    intake.push(badKey, data, true, taken.sink());
    intake.push(badKey, data, false, taken.sink());
    ASSERT_EQ(taken.records.size(), 1u);
    EXPECT_TRUE(taken.records[0].first.empty());
    EXPECT_EQ(intake.buffered(), 0u);
}

// A trailing partial block is dropped; a run shorter than a block adds
// nothing and leaves the chain where it was.
TEST(StreamIntakeBlocks, PartialBlocksAreDropped) {
    const std::string key = keyOfBits(128);
    StreamIntake intake;
    Taken taken;
    const std::string first = packetRecord(0x80, 1, payload(23, 'p')); // 32 bytes
    const std::string cipher = encrypt(key, first);
    intake.push(key, cipher.substr(0, 15), false, taken.sink());
    EXPECT_EQ(intake.buffered(), 0u);
    intake.push(key, cipher + "tail", false, taken.sink());
    ASSERT_EQ(taken.records.size(), 1u);
    EXPECT_EQ(taken.records[0].first, first);
}

// Bytes that never form a record cannot pile up: past the cap the buffer is
// emptied with a log line and runs are dropped until the next key record.
TEST(StreamIntakeCap, OverflowEmptiesTheBufferUntilTheNextKeyRecord) {
    const std::string key = keyOfBits(128);
    StreamIntake intake;
    Taken taken;
    tess::test::LogCapture log;
    // A stalled head, then runs of zero bytes: its length is never reached.
    const std::string stalled = encrypt(key, fillToBlock(packetRecord(0x00, 1, payload(7, 's'))));
    intake.push(key, stalled, false, taken.sink());
    const std::string run(1 << 20, '\0');
    size_t pushed = stalled.size();
    while (!intake.awaitingKeyRecord()) {
        ASSERT_LE(pushed, streamintake::kIntakeBufferMaxSize) << "the cap never acted";
        pushed += run.size();
        intake.push(key, run, false, taken.sink());
    }
    EXPECT_EQ(intake.buffered(), 0u);
    const std::string line = "StreamIntake: " + std::to_string(pushed) + " bytes wait uncut, past " +
                             std::to_string(streamintake::kIntakeBufferMaxSize) +
                             ": dropped until the next key record";
    EXPECT_TRUE(log.contains(line));

    const std::string good = packetRecord(0x80, 2, payload(23, 'g'));
    intake.push(key, encrypt(key, good), false, taken.sink());
    EXPECT_TRUE(taken.records.empty()) << "runs are dropped while the cap holds";
    EXPECT_EQ(intake.buffered(), 0u);

    const std::string keyPlain = fillToBlock(packetRecord(0x82, 3, payload(4, 'k')));
    intake.push(key, encrypt(key, keyPlain), true, taken.sink());
    intake.push(key, encrypt(key, good), false, taken.sink());
    EXPECT_FALSE(intake.awaitingKeyRecord());
    ASSERT_EQ(taken.records.size(), 2u);
    EXPECT_EQ(taken.records[1].first, good);
}

} // namespace
