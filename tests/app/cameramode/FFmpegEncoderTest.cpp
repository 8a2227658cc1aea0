#include "app/cameramode/FFmpegEncoder.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraServer.h"
#include "app/cameramode/H264HwEncoderImpl.h"
#include "app/common/Globals.h"
#include "app/platform/VideoCapture.h"
#include "engine/base/Clock.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kReaderCapacity = 1 << 20;

std::vector<uint8_t> slice(int type, uint8_t second, size_t size, uint8_t fill) {
    std::vector<uint8_t> unit(size, fill);
    unit[0] = static_cast<uint8_t>(0x60 | type);
    unit[1] = second;
    return unit;
}

std::vector<uint8_t> withStartCode(const std::vector<uint8_t>& unit) {
    std::vector<uint8_t> out = {0, 0, 0, 1};
    out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

struct Record {
    uint8_t flags = 0;
    std::vector<uint8_t> payload;
};

// A consumer of the fan-out's slot 1.
class FanOutFixture : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        tess::Clock::setManual(1700000000000000LL, 1000000);
        FFmpegEncoder::resetHandOff();
        AccountData::getInstance()->setCurWidth(320);
        AccountData::getInstance()->setCurHeight(240);
        server = CameraServer::getInstance(0, 4194304, nullptr, nullptr);
        server->remoteServerConnect();
        userId = server->startRemoteGetData();
    }
    void TearDown() override {
        CameraServer::Destory();
        tess::Clock::useSystem();
    }
    std::vector<Record> readAll() {
        std::vector<Record> records;
        std::vector<uint8_t> out(kReaderCapacity);
        PacketHeader header{};
        while (server->getData(1, userId, &header, out.data(), out.size()) == 1) {
            Record record;
            record.flags = header.flags;
            const uint32_t length = header.length;
            record.payload.assign(out.begin(), out.begin() + length);
            records.push_back(std::move(record));
        }
        return records;
    }
    CameraServer* server = nullptr;
    int userId = 0;
};

using HandOffTest = FanOutFixture;

TEST_F(HandOffTest, HoldsEachPictureUntilTheNextBeginsAndJoinsItsSlices) {
    FFmpegEncoder encoder(0);
    const std::vector<uint8_t> sps = {0x67, 0x64, 0x00, 0x1F};
    const std::vector<uint8_t> pps = {0x68, 0xEB, 0xE3};
    const std::vector<uint8_t> idr = slice(5, 0x88, 40, 0x11);
    const std::vector<uint8_t> idrMore = slice(5, 0x01, 30, 0x22);
    const std::vector<uint8_t> p1 = slice(1, 0x9A, 20, 0x33);
    const std::vector<uint8_t> p2 = slice(1, 0x9A, 25, 0x44);
    encoder.pushFrame(sps.data(), sps.size(), false);
    encoder.pushFrame(pps.data(), pps.size(), false);
    EXPECT_TRUE(readAll().empty()) << "parameter sets are kept, not queued";
    std::vector<uint8_t> head(708);
    EXPECT_EQ(server->getPacketHead(1, userId, head.data(), head.size()), 589 + 4 + 3 + 10) << "went out at once";

    encoder.pushFrame(idr.data(), idr.size(), true);
    encoder.pushFrame(idrMore.data(), idrMore.size(), true);
    EXPECT_TRUE(readAll().empty()) << "the first picture is held";
    encoder.pushFrame(p1.data(), p1.size(), false);
    std::vector<Record> records = readAll();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].flags, CameraClient::kVideoKeyFrame);
    std::vector<uint8_t> expected = withStartCode(sps);
    for (const auto& part : {withStartCode(pps), withStartCode(idr), withStartCode(idrMore)}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(records[0].payload, expected) << "both slices as one unit";

    encoder.pushFrame(p2.data(), p2.size(), false);
    records = readAll();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].flags, CameraClient::kVideoFrame);
    EXPECT_EQ(records[0].payload, withStartCode(p1));
}

TEST_F(HandOffTest, MeasuresTheBitRateAndUnitRateOverFiveSecondWindows) {
    FFmpegEncoder encoder(0);
    const std::vector<uint8_t> unit = slice(1, 0x9A, 400, 0x55);
    encoder.pushFrame(unit.data(), unit.size(), false); // opens both windows
    for (int index = 0; index < 249; ++index) {
        tess::Clock::advance(20000);
        encoder.pushFrame(unit.data(), unit.size(), false);
    }
    // 249 units counted into the bit-rate window (the first opened it),
    // 250 into the unit window.
    tess::Clock::advance(5000000 - 249 * 20000);
    encoder.pushFrame(unit.data(), unit.size(), false); // the 5 s mark: still inside
    tess::Clock::advance(1);
    BIT_RATE = -1;
    FRAME_RATE = -1;
    encoder.pushFrame(unit.data(), unit.size(), false);
    EXPECT_EQ(BIT_RATE.load(), 156) << "250 x 400 x 8 / 1024 / 5 = 156.25";
    EXPECT_EQ(FRAME_RATE.load(), 50) << "251 units / 5";
}

TEST_F(HandOffTest, APictureLargerThanTheBufferIsDroppedNotWrittenPastIt) {
    FFmpegEncoder encoder(0);
    const std::vector<uint8_t> big = slice(5, 0x88, FFmpegEncoder::kPictureCapacity - 10, 0x01);
    const std::vector<uint8_t> more = slice(5, 0x01, 100, 0x02);
    const std::vector<uint8_t> next = slice(1, 0x9A, 10, 0x03);
    encoder.pushFrame(big.data(), big.size(), true);
    encoder.pushFrame(more.data(), more.size(), true);
    encoder.pushFrame(next.data(), next.size(), false);
    EXPECT_TRUE(readAll().empty());
    const std::vector<uint8_t> idr = slice(5, 0x88, 10, 0x04);
    encoder.pushFrame(idr.data(), idr.size(), true);
    encoder.pushFrame(next.data(), next.size(), false);
    const std::vector<Record> records = readAll();
    ASSERT_EQ(records.size(), 1u) << "the slice after the dropped picture waited for a key frame";
    EXPECT_EQ(records[0].flags, CameraClient::kVideoKeyFrame);
}

// Feeds the encoder's output into the hand-off, as the capture controller does.
class HandOffDelegate final : public H264HwEncoderImplDelegate {
public:
    explicit HandOffDelegate(FFmpegEncoder* encoder) : _encoder(encoder) {}
    void gotSpsPps(const std::string& sps, const std::string& pps) override {
        ++parameterSets;
        push(sps, false);
        push(pps, false);
    }
    void gotEncodedData(const std::string& data, bool key) override { push(data, key); }
    int parameterSets = 0;

private:
    void push(const std::string& unit, bool key) {
        _encoder->pushFrame(reinterpret_cast<const uint8_t*>(unit.data()),
                            static_cast<unsigned>(unit.size()), key);
    }
    FFmpegEncoder* _encoder;
};

using H264EncoderTest = FanOutFixture;

TEST_F(H264EncoderTest, EncodesNv12FromAGstreamerPipelineIntoFanOutRecordsThatDecode) {
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    constexpr int kFrames = 130; // 5.2 s at 25 frames a second
    const std::string path = home.file("frames.nv12");
    ASSERT_EQ(tess::test::runProgram({"gst-launch-1.0", "-q", "videotestsrc", "pattern=ball",
                                      "num-buffers=" + std::to_string(kFrames), "!",
                                      "video/x-raw,format=NV12,width=320,height=240,framerate=25/1",
                                      "!", "filesink", "location=" + path})
                  .exitCode,
              0);
    const std::string raw = tess::test::readFile(path);
    const size_t frameBytes = kWidth * kHeight * 3 / 2;
    ASSERT_EQ(raw.size(), frameBytes * kFrames);

    FFmpegEncoder handOff(0);
    HandOffDelegate delegate(&handOff);
    H264HwEncoderImpl encoder;
    encoder.initWithConfiguration();
    encoder.setDelegate(&delegate);
    encoder.initEncode(kWidth, kHeight, 400000, 25);
    ASSERT_TRUE(encoder.hasSession());
    // The consumer reads as the frames come: a reader 1.5 s behind a key
    // frame would lose its queue.
    std::vector<Record> records;
    for (int index = 0; index < kFrames; ++index) {
        CaptureFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.luma = reinterpret_cast<const uint8_t*>(raw.data()) + index * frameBytes;
        frame.chroma = frame.luma + kWidth * kHeight;
        frame.lumaStride = kWidth;
        frame.chromaStride = kWidth;
        if (index == 60) {
            encoder.updateBitrate(150000); // while running
            EXPECT_EQ(encoder.currentBitrate(), 150000);
        }
        encoder.encode(frame);
        for (Record& record : readAll()) {
            records.push_back(std::move(record));
        }
        tess::Clock::advance(40000);
    }
    encoder.stopEncodeSession();
    encoder.updateBitrate(300000); // no session: no effect
    EXPECT_FALSE(encoder.hasSession());

    std::vector<uint8_t> head(708);
    const int headLength = server->getPacketHead(1, userId, head.data(), head.size());
    ASSERT_GT(headLength, 589 + 10);
    ASSERT_EQ(records.size(), static_cast<size_t>(kFrames - 1)) << "the last picture is still held";
    std::vector<std::string> units;
    std::vector<int> keyFrames;
    for (size_t index = 0; index < records.size(); ++index) {
        if (records[index].flags == CameraClient::kVideoKeyFrame) {
            keyFrames.push_back(static_cast<int>(index));
        }
        units.emplace_back(records[index].payload.begin(), records[index].payload.end());
    }
    ASSERT_FALSE(keyFrames.empty());
    EXPECT_EQ(keyFrames[0], 0);
    for (size_t index = 1; index < keyFrames.size(); ++index) {
        EXPECT_LE(keyFrames[index] - keyFrames[index - 1], 50) << "a key frame at least every 2 s";
    }
    EXPECT_GE(keyFrames.size(), 3u);
    EXPECT_EQ(delegate.parameterSets, static_cast<int>(keyFrames.size())) << "SPS and PPS with each";

    // The head's video extradata and the records decode apart from the
    // program, at the capture size.
    const std::string extradata(reinterpret_cast<const char*>(head.data()) + 589, headLength - 589 - 2);
    tess::test::media::VideoDecode decoded;
    ASSERT_TRUE(tess::test::media::decodeH264Units(extradata, units, &decoded));
    EXPECT_EQ(decoded.width, kWidth);
    EXPECT_EQ(decoded.height, kHeight);
    EXPECT_EQ(decoded.pictures.size(), units.size());
    EXPECT_EQ(head[8] << 8 | head[9], kWidth);
    EXPECT_EQ(head[10] << 8 | head[11], kHeight);
}

TEST_F(H264EncoderTest, AFailedSubmissionOpensANewSessionAtTheNextFrame) {
    FFmpegEncoder handOff(0);
    HandOffDelegate delegate(&handOff);
    H264HwEncoderImpl encoder;
    encoder.initWithConfiguration();
    encoder.setDelegate(&delegate);
    encoder.initEncode(64, 48, 100000, 25);
    std::vector<uint8_t> picture(64 * 48 * 3 / 2, 0x80);
    CaptureFrame wrong;
    wrong.width = 32; // not the session's size: refused
    wrong.height = 48;
    wrong.luma = picture.data();
    wrong.chroma = picture.data() + 64 * 48;
    wrong.lumaStride = 64;
    wrong.chromaStride = 64;
    encoder.encode(wrong);
    EXPECT_FALSE(encoder.hasSession());
    CaptureFrame right = wrong;
    right.width = 64;
    encoder.encode(right);
    EXPECT_TRUE(encoder.hasSession());
    EXPECT_EQ(delegate.parameterSets, 1);
}

} // namespace
