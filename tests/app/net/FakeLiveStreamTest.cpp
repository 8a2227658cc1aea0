// The fake back end's camera stream packing and its protected copy of the
// camera key, checked against other readers: the openssl program for the
// cipher text, the client's own code for the key's protected copy.
#include "app/common/AuthCode.h"
#include "app/common/QelUtils.h"
#include "tests/app/net/StreamTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeLiveStream.h"

#include <gtest/gtest.h>


namespace {

using fakeserver::LiveClip;
using fakeserver::LiveStream;
using fakeserver::RelayPacker;

using nettest::be32;

class FakeLiveStreamTest : public tess::test::TempHomeTest {
protected:
    static std::string decrypt(const std::string& key, const std::string& cipher) {
        return nettest::opensslDecrypt(key, cipher);
    }
};

// The sender's packing: whole blocks go out as records come, the rest of a
// chain is flushed zero-padded before a key record, which is encrypted
// alone; the runs of one chain decrypt as one.
TEST_F(FakeLiveStreamTest, RunsFormOneChainAndAKeyRecordStandsAlone) {
    for (const std::string& key : {std::string("0123456789abcdef"), std::string(32, 'k')}) {
        RelayPacker packer(key, 7);
        const std::string first = RelayPacker::record(0x80, 10, "abcdef"); // 15 bytes
        const std::string second = RelayPacker::record(0x81, 20, "");      // 9 bytes
        const std::string third = RelayPacker::record(0x80, 30, std::string(40, 'x'));
        EXPECT_TRUE(packer.pack(0x80, 10, "abcdef", false).empty()) << "less than a block waits";
        const auto one = packer.pack(0x81, 20, "", false);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].substr(0, 5), std::string("\x03\0\0\0\x07", 5));
        EXPECT_EQ(one[0].size(), 5u + 16u) << "one whole block, 8 bytes kept";
        const auto two = packer.pack(0x80, 30, std::string(40, 'x'), false);
        ASSERT_EQ(two.size(), 1u);
        const auto keyed = packer.pack(0x82, 1000, "key frame", true);
        ASSERT_EQ(keyed.size(), 2u) << "the chain's rest, then the key record";
        EXPECT_EQ(keyed[0][0], 3);
        EXPECT_EQ(keyed[1].substr(0, 9), std::string("\x02\0\0\0\x07\0\0\x03\xe8", 9)) << "kind, camera, time";

        std::string chain;
        for (const auto& run : {one[0], two[0], keyed[0]}) {
            chain += run.substr(5);
        }
        ASSERT_EQ(chain.size() % 16, 0u);
        std::string plain = first + second + third;
        plain.resize(chain.size(), '\0');
        EXPECT_EQ(decrypt(key, chain), plain) << key.size() << "-byte key";

        std::string keyPlain = RelayPacker::record(0x82, 1000, "key frame");
        keyPlain.resize(32, '\0');
        EXPECT_EQ(decrypt(key, keyed[1].substr(9)), keyPlain);
        // After a key record a new chain starts from the zero vector.
        const auto after = packer.pack(0x80, 1010, std::string(7, 'y'), false);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(decrypt(key, after[0].substr(5)), RelayPacker::record(0x80, 1010, std::string(7, 'y')));
    }
}

// Key frames every 500 ms: a key record when the frame falls in another
// second than the last key record and more than 1000 ms after it, or
// while no key record has left a second other than 0.
TEST_F(FakeLiveStreamTest, KeyFramesBecomeKeyRecordsAsTheCamerasSenderPicksThem) {
    const std::string delimiter = std::string("\0\0\0\1\x09\xf0", 6);
    const std::string parameterSets = std::string("\0\0\0\1\x67\x42\0\0\0\1\x68\xce", 12);
    const std::string slice = std::string("\0\0\0\1\x65\x88", 6);
    // The parameter sets before the first delimiter go with the first picture.
    std::string stream = parameterSets;
    for (int i = 0; i < 10; ++i) {
        stream += delimiter + slice;
    }
    const auto clip = LiveClip::fromStreams(stream, "", 2, 16, 16);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->length(), 5000u);
    EXPECT_EQ(clip->videoSetup(), parameterSets);
    ASSERT_EQ(clip->records().size(), 10u);
    EXPECT_EQ(clip->records()[0].payload, parameterSets + delimiter + slice);
    EXPECT_EQ(clip->records()[1].payload, delimiter + slice);
    const auto start = LiveStream::Clock::now();
    LiveStream live(clip, "0123456789abcdef", 9, start);
    const auto payloads = live.due(start + std::chrono::milliseconds(4500));
    ASSERT_FALSE(payloads.empty());
    EXPECT_EQ(payloads[0][0], 1) << "the header first";
    EXPECT_EQ(payloads[0].size(), 5u + 708u) << "a short header block is filled to 708 bytes";
    std::vector<uint32_t> keyTimes;
    for (const std::string& payload : payloads) {
        if (payload[0] == 2) {
            keyTimes.push_back(be32(payload, 5));
        }
    }
    EXPECT_EQ(keyTimes, (std::vector<uint32_t>{0, 500, 1000, 2500, 4000}));
    EXPECT_EQ(live.recordsSent(), 10u);
    EXPECT_TRUE(live.due(start + std::chrono::milliseconds(4999)).empty()) << "the next record is due at 5000";
    // The loop goes on with later times.
    const auto looped = live.due(start + std::chrono::milliseconds(5000));
    EXPECT_EQ(live.recordsSent(), 11u);
    ASSERT_FALSE(looped.empty());
}

// The account script's camera key and code: the copy the server hands out
// opens with the client's own code under that code, and only under it.
TEST_F(FakeLiveStreamTest, TheScriptedCodeOpensTheServersCopyOfTheCameraKey) {
    fakeserver::FakeBackend backend;
    ASSERT_TRUE(backend.loadAccount(R"({"cameraKey":"000102030405060708090a0b0c0d0e0f","authCode":"Open Sesame"})"));
    const std::string copy = QelUtils::HexStringtoString(backend.signInAccount().userAuthKey());
    const authcode::OpenedKey opened = authcode::openWithCode("Open Sesame", copy);
    ASSERT_EQ(opened.result, authcode::OpenResult::Opened);
    EXPECT_EQ(opened.accountKey, QelUtils::HexStringtoString("000102030405060708090a0b0c0d0e0f"));
    EXPECT_NE(authcode::openWithCode("open sesame", copy).result, authcode::OpenResult::Opened);

    // A key that is not 16 bytes is refused; without a code no copy is kept.
    fakeserver::FakeBackend other;
    EXPECT_FALSE(other.loadAccount(R"({"cameraKey":"0011"})"));
    EXPECT_FALSE(other.loadAccount(R"({"cameraKey":"zz0102030405060708090a0b0c0d0e0f"})"));
    ASSERT_TRUE(other.loadAccount(R"({"cameraKey":"000102030405060708090a0b0c0d0e0f"})"));
    EXPECT_EQ(other.signInAccount().userAuthKey(), "");
    EXPECT_EQ(other.currentAccount().cameras.size(), 3u);
}

} // namespace
