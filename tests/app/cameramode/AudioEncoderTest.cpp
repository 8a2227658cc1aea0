/*
 * Follows PCM blocks through the audio encoder: into its queue, through its loop and out as AAC
 * records of the camera server. The first two tests need no server and look at the queue's limit
 * and at stopping. The last one runs the loop on a thread of its own, reads the records back as a
 * client would, decodes them with libavcodec and measures the pitch of the tone. There the server
 * must exist and have seen a key frame before any audio is queued, and the loop must be joined
 * before the server is destroyed.
 */
#include "app/cameramode/AudioEncoder.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraServer.h"
#include "app/platform/AlsaInput.h"
#include "engine/base/Clock.h"
#include "tests/support/LogCapture.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using tess::test::LogCapture;

// One block filled with a single value, so that a frame can be told from the others by its first
// byte. The default of 2048 bytes is 1024 samples of 16 bits in mono, the length of one AAC frame.
AudioEncoder::Frame frameOf(uint8_t fill, size_t bytes = 2048) {
    return std::make_unique<std::vector<uint8_t>>(bytes, fill);
}

TEST(AudioEncoder, AFullQueueDropsItsOldestFrameWithOneLogLine) {
    LogCapture log;
    AudioEncoder encoder; // no thread runs: the queue only fills
    // Eleven frames go to a queue that holds ten: frame 1 is dropped when frame 11 comes in, so
    // position 0 ends up with the value 2.
    for (uint8_t index = 1; index <= 11; ++index) {
        encoder.SendNewFrame(frameOf(index));
    }
    const auto queued = encoder.queuedFrames();
    ASSERT_EQ(queued.size(), 10u);
    for (size_t index = 0; index < queued.size(); ++index) {
        EXPECT_EQ(queued[index][0], index + 2) << "frames 2 to 11, in order";
    }
    int full = 0;
    for (const std::string& line : log.lines()) {
        full += line == "@@@@input audio queue full @@@@";
    }
    EXPECT_EQ(full, 1);
}

TEST(AudioEncoder, StopRunEmptiesTheQueueAndEndsTheLoop) {
    AudioEncoder encoder;
    encoder.initEncoder(8000, 1);
    encoder.SetupAudio(2048);
    for (uint8_t index = 0; index < 4; ++index) {
        encoder.SendNewFrame(frameOf(index));
    }
    encoder.stopRun();
    EXPECT_TRUE(encoder.queuedFrames().empty());
    EXPECT_EQ(encoder.frameSize(), -1);
    EXPECT_FALSE(encoder.isRunning());
    std::thread loop([&] { encoder.run(); });
    // If run() did not see the stop, this join would never end and the test would hang instead of
    // failing.
    loop.join(); // returns at once
    // A stop is not final: start() sets the encoder running again.
    encoder.start();
    EXPECT_TRUE(encoder.isRunning());
}

// Raw AAC units decoded with the stream head's AudioSpecificConfig.
std::vector<int16_t> decodeWithHeadConfig(const std::vector<std::vector<uint8_t>>& units) {
    uint8_t config[2];
    CameraClient::getAudioExtraData(config);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // The context owns its extradata and avcodec_free_context releases it with av_free, so it has
    // to come from FFmpeg's allocator. The zeroed padding is required because the bit reader may
    // read past the two bytes.
    context->extradata = static_cast<uint8_t*>(av_mallocz(2 + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, config, 2);
    context->extradata_size = 2;
    std::vector<int16_t> samples;
    EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (const auto& unit : units) {
        av_new_packet(packet, static_cast<int>(unit.size()));
        std::memcpy(packet->data, unit.data(), unit.size());
        EXPECT_EQ(avcodec_send_packet(context, packet), 0);
        av_packet_unref(packet);
        // A unit need not give a frame at once, so the loop takes whatever is ready and stops at
        // the first non-zero result, which includes the plain request for more input.
        while (avcodec_receive_frame(context, frame) == 0) {
            EXPECT_EQ(frame->sample_rate, 8000);
            EXPECT_EQ(frame->ch_layout.nb_channels, 1);
            // FFmpeg's own AAC decoder delivers planar floats, and with one channel the first
            // plane holds all the samples.
            const auto* plane = reinterpret_cast<const float*>(frame->extended_data[0]);
            for (int index = 0; index < frame->nb_samples; ++index) {
                samples.push_back(static_cast<int16_t>(std::lrint(plane[index] * 32767.0f)));
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return samples;
}

TEST(AudioEncoder, EncodesQueuedPcmIntoAudioRecordsOfTheFanOutThatDecodeWithTheHeadsConfig) {
    // Only the program's clock stands still; the deadline further down uses steady_clock and keeps
    // running.
    tess::Clock::setManual(1700000000000000LL, 1000000);
    AccountData::getInstance();
    CameraServer* server = CameraServer::getInstance(0, 4194304, nullptr, nullptr);
    server->motionBufferStart();
    const int userId = server->startRemote0GetData();
    const std::vector<uint8_t> idr = {0x65, 0x88, 0x01, 0x02};
    server->videoFeed(idr.data(), idr.size(), true, false); // audio follows a key frame

    AudioEncoder encoder;
    encoder.initEncoder(8000, 1);
    encoder.start();
    encoder.SetupAudio(2048);
    std::thread loop([&] { encoder.run(); });
    constexpr int kFrames = 10; // as many as the queue holds
    for (int block = 0; block < kFrames; ++block) {
        auto frame = std::make_unique<std::vector<uint8_t>>(2048);
        auto* samples = reinterpret_cast<int16_t*>(frame->data());
        for (int index = 0; index < 1024; ++index) {
            // The sample number runs on across blocks (block 1 starts at 1024), so the tone has no
            // jump at a frame border that would add false crossings.
            samples[index] = ToneSource::toneSample(static_cast<uint64_t>(block * 1024 + index), 8000);
        }
        encoder.SendNewFrame(std::move(frame));
    }
    // The records come from the encoder thread: read until the units of all
    // but the encoder's first frames are there.
    std::vector<std::vector<uint8_t>> units;
    std::vector<uint8_t> out(1 << 20);
    PacketHeader header{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An encoder may hold back its first frames, so 8 of the 10 units are enough. The deadline
    // ends the wait if they never come.
    while (units.size() < kFrames - 2 && std::chrono::steady_clock::now() < deadline) {
        // Zero means that nothing is waiting yet, a negative result is a failure. Records other
        // than audio, such as the key frame fed above, are read and passed over.
        const int got = server->getData(0, userId, &header, out.data(), out.size());
        ASSERT_GE(got, 0);
        if (got == 0) {
            std::this_thread::yield();
            continue;
        }
        const uint8_t flags = header.flags;
        const uint32_t length = header.length;
        if (flags == CameraClient::kAudioFrame) {
            units.emplace_back(out.begin(), out.begin() + length);
        }
    }
    encoder.stopRun();
    loop.join();
    ASSERT_GE(units.size(), static_cast<size_t>(kFrames - 2));
    for (const auto& unit : units) {
        // An ADTS header begins with twelve set bits and a layer of 00. The mask 0xF6 leaves out
        // the version bit and the checksum bit, so both 0xF1 and 0xF9 would be caught.
        EXPECT_FALSE(unit.size() >= 2 && unit[0] == 0xFF && (unit[1] & 0xF6) == 0xF0) << "raw, no ADTS";
    }
    const std::vector<int16_t> decoded = decodeWithHeadConfig(units);
    ASSERT_GE(decoded.size(), 4096u);
    int crossings = 0;
    // The first 1024 samples are left out because the codec starts up in them. One rising crossing
    // is counted per period; with 8192 samples, 7167 steps remain, and one crossing too many or
    // too few shifts the result by about 1.1 Hz, well within the 10 allowed.
    for (size_t index = 1025; index < decoded.size(); ++index) {
        crossings += decoded[index - 1] < 0 && decoded[index] >= 0;
    }
    const double frequency = crossings * 8000.0 / static_cast<double>(decoded.size() - 1025);
    EXPECT_NEAR(frequency, ToneSource::kFrequencyHz, 10.0);
    CameraServer::Destory();
    tess::Clock::useSystem();
}

} // namespace
