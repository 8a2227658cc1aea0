// The stream connection's header, header block body, key record choice and
// packet times.
#include "app/hub/stream/RelayClientStream.h"

#include "app/common/QelUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(RelayClientStreamTest, CompletedHeaderHasItsLeadTimeScaleAndBigEndianFields) {
    t_VideoHeader header{};
    header.video_codec_tag = 0x31637661; // "avc1" as av_codec_get_tag gives it
    header.width = 1920;
    header.height = 1080;
    header.audio_codec_tag = 0x6134706d; // "mp4a"
    header.audio_channels = 2;
    header.audio_sample_rate = 44100;
    header.video_extra_size = 0x0123;
    header.audio_extra_size = 5;
    for (size_t i = 0; i < kVideoHeaderSecondSlots; ++i) {
        header.key_offset[i] = 0xFFFFFFFFu;
        header.key_size[i] = 0xFFFFFFFFu;
    }
    const t_VideoHeader host = header;
    const t_VideoHeader wire = completeStreamHeader(header);
    EXPECT_EQ(std::memcmp(&header, &host, sizeof header), 0) << "the host-order header is left as it is";
    const std::string bytes(reinterpret_cast<const char*>(&wire), kVideoHeaderSize);
    EXPECT_EQ(QelUtils::aToHexString(bytes.substr(0, 29)),
              QelUtils::aToHexString(std::string("\xF1\x00\x02\x00", 4) + "1cva" + std::string("\x07\x80\x04\x38", 4) +
                                     "a4pm" + std::string("\x02\x00\x00\xAC\x44\x03\xE8\x01\x23\x00\x05\x00\x00", 13)));
    EXPECT_EQ(bytes.substr(29, 280), std::string(280, '\0'));
    // The second table is not the live stream's to clear.
    EXPECT_EQ(bytes.substr(309), std::string(280, '\xFF'));
}

TEST(RelayClientStreamTest, HeaderBodyIsFilledTo708BytesAndRefusesOversizeExtradata) {
    const t_VideoHeader header = completeStreamHeader(t_VideoHeader{});
    struct Case {
        size_t video;
        size_t audio;
        size_t body; // 0: refused
    } cases[] = {
        {40, 21, 708},             // 650 bytes: 58 bytes of fill
        {100, 61, 750},            // 750 bytes: no fill
        {119, 0, 708},             // exactly 708
        {0x10000, 0, 0},           // longer than the 16-bit length field
        {10, 0x10000, 0},
        {0xFFFF, 2, 589 + 0xFFFF + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        const std::string video(c.video, 'v');
        const std::string audio(c.audio, 'a');
        const std::string body = streamHeaderBody(header, video, audio);
        ASSERT_EQ(body.size(), c.body);
        if (c.body != 0) {
            EXPECT_EQ(body.substr(0, kVideoHeaderSize),
                      std::string(reinterpret_cast<const char*>(&header), kVideoHeaderSize));
            EXPECT_EQ(body.substr(kVideoHeaderSize, c.video + c.audio), video + audio);
        }
    }
}

TEST(RelayClientStreamTest, KeyRecordsAreAtLeastASecondApartInAnotherSecond) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keyFrames;
        std::vector<bool> taken;
    } cases[] = {
        {"every 500 ms from 1000 ms", {1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500},
         {true, false, false, true, false, false, true, false}},
        {"a first key record below 1000 ms leaves the next free", {0, 500, 900, 1200, 1900},
         {true, true, true, true, false}},
        {"times jumping back", {50000, 2000, 2400, 3000, 3100}, {true, true, false, false, true}},
        {"exactly 1000 ms later is not enough", {5000, 6000, 6001}, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRecordChooser chooser;
        for (size_t i = 0; i < c.keyFrames.size(); ++i) {
            EXPECT_EQ(chooser.take(c.keyFrames[i]), c.taken[i]) << c.keyFrames[i];
        }
    }
}

TEST(RelayClientStreamTest, TimesAreRoundedToNearestMillisecondAndCutTo32Bits) {
    struct Case {
        int64_t time;
        AVRational base;
        uint32_t ms;
    } cases[] = {
        {90000, {1, 90000}, 1000},
        {45, {1, 90000}, 1},          // half a millisecond: away from zero
        {44, {1, 90000}, 0},
        {-45, {1, 90000}, 0xFFFFFFFFu},
        {int64_t{5000000} * 1000, {1, 1000}, static_cast<uint32_t>(int64_t{5000000} * 1000)},
        {3, {1, 8000}, 0},            // 0.375 ms
        {4, {1, 8000}, 1},            // 0.5 ms
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streamTimeMs(c.time, c.base), c.ms) << c.time << " in 1/" << c.base.den;
    }
}

} // namespace
