// The motion-thumbnail decoder against a real encoder: a key frame made by
// gst-launch-1.0's x264enc decodes to the same RGBA picture as bare
// libavcodec and a bilinear swscale conversion give, a packet the decoder
// rejects writes its error line and the next one decodes, and the
// conversion is rebuilt only when the picture size changes.
#include "app/recordings/ThumbnailDecoder.h"

#include "tests/app/recordings/support/KeyFrame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tess::test::LogCapture;

t_VideoPacket packetOf(std::string& bytes, uint8_t flags = kVideoPacketKeyFrame) {
    t_VideoPacket packet;
    packet.type = flags;
    packet.timestamp = 1000;
    packet.data_size = static_cast<uint32_t>(bytes.size());
    packet.data = reinterpret_cast<uint8_t*>(&bytes[0]);
    return packet;
}

std::vector<VideoDataFrame> decodeAll(ThumbnailDecoder& decoder, std::string bytes) {
    std::vector<VideoDataFrame> frames;
    decoder.decode(
        packetOf(bytes), [&](VideoDataFrame frame) { frames.push_back(std::move(frame)); }, [] { return true; });
    return frames;
}

class ThumbnailDecoderTest : public ::testing::Test {
protected:
    std::string keyFrame(int width, int height) {
        const std::string path = home.file("key-" + std::to_string(width) + "x" + std::to_string(height) + ".h264");
        EXPECT_TRUE(tess::test::makeKeyFrame(width, height, path));
        return tess::test::readFileBytes(path);
    }
    tess::test::TempHome home;
};

TEST_F(ThumbnailDecoderTest, KeyFrameDecodesToTheReferencePictureAndLogsTheFirstSize) {
    const std::string key = keyFrame(640, 360);
    ASSERT_FALSE(key.empty());
    std::string reference;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(tess::test::referenceRgba(key, &reference, &width, &height));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 360);

    LogCapture log;
    ThumbnailDecoder decoder;
    ASSERT_TRUE(decoder.open());
    const std::vector<VideoDataFrame> frames = decodeAll(decoder, key);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].width, 640);
    EXPECT_EQ(frames[0].height, 360);
    ASSERT_EQ(frames[0].data.size(), 921600u);
    EXPECT_TRUE(frames[0].data == reference) << "the picture differs from bare libavcodec and swscale";
    EXPECT_TRUE(log.contains("decoderVideoData width:0 height:0  frame->width:640 frame->height:360"));
    EXPECT_EQ(decoder.frameCount(), 1);

    // A second thumbnail of the same size reuses the conversion.
    log.clear();
    ASSERT_EQ(decodeAll(decoder, key).size(), 1u);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(decoder.frameCount(), 2);
}

TEST_F(ThumbnailDecoderTest, NewSizeRebuildsTheConversion) {
    const std::string small = keyFrame(320, 180);
    const std::string large = keyFrame(640, 360);
    LogCapture log;
    ThumbnailDecoder decoder;
    ASSERT_TRUE(decoder.open());
    ASSERT_EQ(decodeAll(decoder, small).size(), 1u);
    const std::vector<VideoDataFrame> frames = decodeAll(decoder, large);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data.size(), 640u * 360u * 4u);
    EXPECT_TRUE(log.contains("decoderVideoData width:320 height:180  frame->width:640 frame->height:360"));
}

TEST_F(ThumbnailDecoderTest, RejectedPacketWritesItsErrorAndTheNextOneDecodes) {
    const std::string key = keyFrame(640, 360);
    ThumbnailDecoder decoder;
    ASSERT_TRUE(decoder.open());
    ASSERT_EQ(decodeAll(decoder, key).size(), 1u);

    // A slice NAL unit whose header has the forbidden bit set: the decoder
    // refuses the packet.
    std::string corrupt("\x00\x00\x00\x01\xe5\x88\x84\x00\x33\xff\xff\xff", 12);
    testing::internal::CaptureStderr();
    const std::vector<VideoDataFrame> none = decodeAll(decoder, corrupt);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(none.empty());
    EXPECT_NE(errors.find("Error while decoding frame 1\n"), std::string::npos) << errors;

    const std::vector<VideoDataFrame> next = decodeAll(decoder, key);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].width, 640);
}

TEST_F(ThumbnailDecoderTest, StoppedDecoderDeliversNothing) {
    const std::string key = keyFrame(320, 180);
    ThumbnailDecoder decoder;
    ASSERT_TRUE(decoder.open());
    std::string bytes = key;
    int delivered = 0;
    EXPECT_EQ(decoder.decode(
                  packetOf(bytes), [&](VideoDataFrame) { ++delivered; }, [] { return false; }),
              0);
    EXPECT_EQ(delivered, 0);
}

} // namespace
