// The in-memory stream input: the byte-order converters on hand-made wire
// bytes, the streams built from a header, the packets taken from the view,
// and a real clip's packets fed through it and decoded against the
// reference decode of the clip itself.
#include "app/video/MemoryInput.h"

#include "tests/support/LogCapture.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/ClipPackets.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace {

// Writes byte by byte, so the wire order does not depend on the host: 0x0123 becomes 01 then 23 on
// any machine. It also works at odd addresses, which the header layout needs.
void putU16BE(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Highest byte first, as in putU16BE: 0x11223344 becomes 11 22 33 44. The caller must have four
// bytes of room at p.
void putU32BE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The header's values as a sender states them.
struct HeaderValues {
    // MKTAG puts its first letter in the lowest byte, so this tag is 0x31637661 and goes onto the
    // big-endian wire as 31 63 76 61, the letters in reverse.
    uint32_t videoTag = MKTAG('a', 'v', 'c', '1');
    uint16_t width = 1280;
    uint16_t height = 720;
    uint32_t audioTag = MKTAG('m', 'p', '4', 'a');
    uint8_t channels = 1;
    uint32_t sampleRate = 16000;
    uint16_t timeScale = 1000;
    uint16_t videoExtradataLength = 0;
    uint16_t audioExtradataLength = 0;
    // Only the count the header states. wireHeader fills all the index slots whatever this says,
    // so a test can state fewer or more entries than there are slots.
    uint16_t entries = 0;
};

// The 589 wire bytes (big-endian), index entry i holding 0x01020300 + i.
std::vector<uint8_t> wireHeader(const HeaderValues& v) {
    // The size splits into 29 bytes of fixed fields and 140 index entries of 4 bytes: 29 + 560 =
    // 589. The zero fill covers bytes 1 to 3, which no field below writes.
    std::vector<uint8_t> bytes(kVideoHeaderSize, 0);
    // A non-zero lead byte, so that a converter that touched the first four bytes would show up in
    // the comparison with the wire copy.
    bytes[0] = 0xA5;
    putU32BE(&bytes[4], v.videoTag);
    putU16BE(&bytes[8], v.width);
    putU16BE(&bytes[10], v.height);
    putU32BE(&bytes[12], v.audioTag);
    bytes[16] = v.channels;
    // The single channel byte at 16 pushes this four-byte field to offset 17 and the later ones to
    // odd offsets too. The fields are packed with no alignment gaps.
    putU32BE(&bytes[17], v.sampleRate);
    putU16BE(&bytes[21], v.timeScale);
    putU16BE(&bytes[23], v.videoExtradataLength);
    putU16BE(&bytes[25], v.audioExtradataLength);
    putU16BE(&bytes[27], v.entries);
    // Each slot gets its own value, so an entry that is swapped, skipped or taken from the wrong
    // place can be told apart. Entry 0 is the bytes 01 02 03 00.
    for (size_t i = 0; i < 2 * kVideoHeaderSecondSlots; ++i) {
        putU32BE(&bytes[29 + 4 * i], 0x01020300u + uint32_t(i));
    }
    return bytes;
}

// Gives the header as the stream builder expects it, with fields in host order: the wire bytes are
// copied over the struct and then converted in place. Tests that are not about the conversion
// itself start from here.
t_VideoHeader hostHeader(const HeaderValues& v) {
    const std::vector<uint8_t> bytes = wireHeader(v);
    t_VideoHeader header;
    std::memcpy(&header, bytes.data(), kVideoHeaderSize);
    (void)video_read_header(&header);
    return header;
}

// Owns one format context for a test's scope. A failed ASSERT returns from the test at once, and
// the destructor still frees the context together with the streams built in it.
struct Context {
    Context() : ic(avformat_alloc_context()) {}
    ~Context() { avformat_free_context(ic); }
    AVFormatContext* ic;
};

// Converts a header in place for several stated counts and checks three zones: the fields, the
// index entries up to the count, and the bytes that must stay as they were.
TEST(MemoryInputTest, TheHeaderConverterTurnsTheFieldsAndOnlyTheCountedEntries) {
    struct Row {
        uint16_t count;
        size_t converted;
    };
    // The converted number is the smaller of the count and the 140 slots. A count of 200 or 65535
    // must not carry the swap past the last slot, yet the length field still reports the count as
    // stated.
    const Row rows[] = {{0, 0}, {3, 3}, {139, 139}, {140, 140}, {200, 140}, {65535, 140}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        HeaderValues v;
        v.videoTag = MKTAG('H', '2', '6', '4');
        v.width = 641;
        // Values with the top bit set (here, in the channels and in the sample rate) would come
        // out negative if a field were read as signed.
        v.height = 0xFEDC;
        v.audioTag = 0x000000FF;
        v.channels = 0x82;
        v.sampleRate = 0x89ABCDEF;
        v.timeScale = 90;
        v.videoExtradataLength = 0x0123;
        v.audioExtradataLength = 0x4567;
        v.entries = row.count;
        // The header sits inside a larger buffer whose tail must stay as it is.
        std::vector<uint8_t> buffer = wireHeader(v);
        // Kept as the untouched original, since the conversion overwrites the buffer. The entries
        // past the count are compared with it.
        const std::vector<uint8_t> wire = buffer;
        buffer.resize(kVideoHeaderSize + 64, 0x5A);
        auto* header = reinterpret_cast<t_VideoHeader*>(buffer.data());

        EXPECT_EQ(video_read_header(header), nullptr);

        const t_VideoHeader h = *header;
        // The unary plus makes a temporary value. EXPECT_EQ takes its arguments by reference, and
        // a reference must not bind to a packed field at an odd address, such as the sample rate
        // at byte 17.
        EXPECT_EQ(+h.video_codec_tag, uint32_t(MKTAG('H', '2', '6', '4')));
        EXPECT_EQ(+h.width, 641);
        EXPECT_EQ(+h.height, 0xFEDC);
        EXPECT_EQ(+h.audio_codec_tag, 0xFFu);
        EXPECT_EQ(+h.audio_channels, 0x82);
        EXPECT_EQ(+h.audio_sample_rate, 0x89ABCDEFu);
        EXPECT_EQ(+h.time_base, 90);
        EXPECT_EQ(+h.video_extra_size, 0x0123);
        EXPECT_EQ(+h.audio_extra_size, 0x4567);
        EXPECT_EQ(+h.length, row.count);
        EXPECT_EQ(std::memcmp(buffer.data(), wire.data(), 4), 0); // the lead bytes are not read
        for (size_t i = 0; i < 2 * kVideoHeaderSecondSlots; ++i) {
            // The two arrays lie back to back and the count runs through both: entries 0 to 69 are
            // in key_offset and entry 70 is key_size[0], at byte 29 + 280 = 309.
            const uint32_t entry =
                i < kVideoHeaderSecondSlots ? h.key_offset[i] : h.key_size[i - kVideoHeaderSecondSlots];
            if (i < row.converted) {
                EXPECT_EQ(entry, 0x01020300u + i) << i;
            } else {
                // Past the count the wire order stays. With a count of 3, entry 3 still holds the
                // bytes 01 02 03 03.
                EXPECT_EQ(std::memcmp(&buffer[29 + 4 * i], &wire[29 + 4 * i], 4), 0) << i;
            }
        }
        EXPECT_TRUE(std::all_of(buffer.begin() + kVideoHeaderSize, buffer.end(),
                                [](uint8_t b) { return b == 0x5A; }));
    }
}

// The record is a type byte, a time at 1, a size at 5 and a pointer at 9. The converter swaps the
// two numbers in place and stores a buffer of the stated size in the pointer, which the caller
// then frees.
TEST(MemoryInputTest, ThePacketRecordConverterAllocatesOnlySizesWithinTheLimit) {
    struct Row {
        uint32_t size;
        int result;
        bool data;
    };
    // The limit itself is still allowed and one more is refused. Size 0 is a success without a
    // buffer, so a null pointer alone does not mean failure; the result has to be checked.
    const Row rows[] = {{0, 0, false}, {1, 0, true}, {70000, 0, true}, {kVideoPacketMaxSize, 0, true},
                        {kVideoPacketMaxSize + 1, -1, false}, {0xFFFFFFFFu, -1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        uint8_t record[kVideoPacketRecordSize];
        // Fills the pointer slot with non-null garbage. The rows that expect no buffer therefore
        // pass only if the converter writes a null pointer there, also when it refuses the size.
        std::memset(record, 0xEE, sizeof record);
        record[0] = 3;
        putU32BE(record + 1, 0x11223344);
        putU32BE(record + 5, row.size);

        EXPECT_EQ(video_read_packet(record), row.result);

        uint32_t time = 0;
        uint32_t size = 0;
        uint8_t* data = nullptr;
        // Copied out with memcpy because the fields start at offsets 1, 5 and 9, where a direct
        // read through a typed pointer would be misaligned.
        std::memcpy(&time, record + 1, 4);
        std::memcpy(&size, record + 5, 4);
        std::memcpy(&data, record + 9, sizeof data);
        EXPECT_EQ(record[0], 3);
        EXPECT_EQ(time, 0x11223344u);
        // The size is expected in host order in the refused rows too, so the swap does not depend
        // on the allocation.
        EXPECT_EQ(size, row.size);
        EXPECT_EQ(data != nullptr, row.data);
        if (data != nullptr) {
            data[row.size - 1] = 1; // the whole size is writable (ASan checks)
        }
        std::free(data);
    }
}

// The parser answers with the number of bytes it used, so a caller can step to the next packet, or
// with -1 when it takes nothing.
TEST(MemoryInputTest, AWirePacketIsTakenOnlyWhenItsPayloadIsAllThere) {
    const std::string payload = "\x00\x00\x00\x01\x65payload";
    std::vector<uint8_t> one(kVideoPacketHeaderSize);
    one[0] = kVideoPacketKeyFrame;
    putU32BE(&one[1], 4294967295u);
    putU32BE(&one[5], uint32_t(payload.size()));
    one.insert(one.end(), payload.begin(), payload.end());

    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        long taken;
    };
    // Three bytes of a next packet follow. They must not be counted, so the answer is the same as
    // for the packet alone.
    std::vector<uint8_t> followed = one;
    followed.insert(followed.end(), {9, 9, 9});
    std::vector<uint8_t> tooLarge(kVideoPacketHeaderSize, 0);
    putU32BE(&tooLarge[5], kVideoPacketMaxSize + 1);
    // A packet with a stated size of 0 is complete as soon as its header is there, so the answer
    // is the header's length and not -1.
    std::vector<uint8_t> empty(kVideoPacketHeaderSize, 0);
    empty[0] = kVideoPacketAudio;
    const Row rows[] = {
        {"whole", one, long(one.size())},
        {"followed by more", followed, long(one.size())},
        {"one byte short", std::vector<uint8_t>(one.begin(), one.end() - 1), -1},
        {"header cut", std::vector<uint8_t>(one.begin(), one.begin() + 8), -1},
        {"nothing", {}, -1},
        {"above the limit", tooLarge, -1},
        {"empty payload", empty, long(kVideoPacketHeaderSize)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        t_VideoPacket packet;
        // A stale size set beforehand: the checks after a refusal show that the parser resets the
        // packet and does not merely leave it alone.
        packet.data_size = 77;
        const long taken = video_parse_packet(row.bytes.data(), row.bytes.size(), &packet);
        EXPECT_EQ(taken, row.taken);
        if (taken < 0) {
            EXPECT_EQ(packet.data_size, 0u);
            EXPECT_EQ(packet.data, nullptr);
        }
        std::free(packet.data);
    }

    t_VideoPacket packet;
    ASSERT_EQ(video_parse_packet(one.data(), one.size(), &packet), long(one.size()));
    EXPECT_EQ(packet.type, kVideoPacketKeyFrame);
    EXPECT_EQ(packet.timestamp, 4294967295u);
    ASSERT_EQ(packet.data_size, payload.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet.data), packet.data_size), payload);
    std::free(packet.data);
}

// An unknown tag is not an error of the build: the call still answers 0 and adds both streams, so
// the stream indexes stay fixed. Such a stream has no codec id and the type UNKNOWN.
TEST(MemoryInputTest, CodecTagsOfEitherFamilyNameTheCodecAndOnlyADecoderGivesAType) {
    struct Row {
        uint32_t videoTag;
        uint32_t audioTag;
        AVCodecID videoId;
        AVCodecID audioId;
    };
    // The same codec is named once by an MP4-style tag and once by a RIFF-style one: 'avc1' and
    // 'H264' both give H.264, 'mp4a' and the WAVE format number 0x00FF both give AAC.
    const Row rows[] = {
        {MKTAG('a', 'v', 'c', '1'), MKTAG('m', 'p', '4', 'a'), AV_CODEC_ID_H264, AV_CODEC_ID_AAC},
        {MKTAG('H', '2', '6', '4'), 0x00FF, AV_CODEC_ID_H264, AV_CODEC_ID_AAC},
        {MKTAG('h', 'v', 'c', '1'), MKTAG('a', 'l', 'a', 'w'), AV_CODEC_ID_HEVC, AV_CODEC_ID_PCM_ALAW},
        {MKTAG('M', 'J', 'P', 'G'), 0x0001, AV_CODEC_ID_MJPEG, AV_CODEC_ID_PCM_S16LE},
        {MKTAG('z', 'z', 'z', 'z'), MKTAG('z', 'z', 'z', 'z'), AV_CODEC_ID_NONE, AV_CODEC_ID_NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.videoId);
        HeaderValues v;
        v.videoTag = row.videoTag;
        v.audioTag = row.audioTag;
        const t_VideoHeader header = hostHeader(v);
        Context context;
        ASSERT_EQ(video_build_streams(context.ic, &header, nullptr, 0, nullptr, 0, 1), 0);
        ASSERT_EQ(context.ic->nb_streams, 2u);
        const AVCodecParameters* video = context.ic->streams[kMemoryVideoStream]->codecpar;
        const AVCodecParameters* audio = context.ic->streams[kMemoryAudioStream]->codecpar;
        EXPECT_EQ(video->codec_id, row.videoId);
        EXPECT_EQ(audio->codec_id, row.audioId);
        EXPECT_EQ(video->codec_type, row.videoId == AV_CODEC_ID_NONE ? AVMEDIA_TYPE_UNKNOWN : AVMEDIA_TYPE_VIDEO);
        EXPECT_EQ(audio->codec_type, row.audioId == AV_CODEC_ID_NONE ? AVMEDIA_TYPE_UNKNOWN : AVMEDIA_TYPE_AUDIO);
    }
}

// Follows one full header into the streams and then into the recorder's info, which must state the
// same facts from the same input.
TEST(MemoryInputTest, AnH264AndAacHeaderGivesTwoStreamsWithPaddedSetUpData) {
    const uint8_t avcC[] = {0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE1, 0x00, 0x04, 0x67, 0x64, 0x00, 0x1F};
    HeaderValues v;
    v.channels = 2;
    v.sampleRate = 48000;
    v.videoExtradataLength = sizeof avcC;
    const t_VideoHeader header = hostHeader(v);
    // More bytes are there than the header states: only its length is taken.
    std::vector<uint8_t> received(avcC, avcC + sizeof avcC);
    received.push_back(0x77);

    Context context;
    // The last argument is 0 here and 1 in the other tests. With 0 the line with the picture size
    // is expected on stdout.
    const std::string printed = tess::test::captureStdout([&] {
        EXPECT_EQ(video_build_streams(context.ic, &header, received.data(), received.size(), nullptr, 0, 0), 0);
    });
    EXPECT_EQ(printed, "v_stream width 1280 height 720\n");
    ASSERT_EQ(context.ic->nb_streams, 2u);
    ASSERT_NE(context.ic->iformat, nullptr);
    EXPECT_EQ(context.ic->iformat, av_find_input_format("mp4"));

    const AVStream* video = context.ic->streams[0];
    EXPECT_EQ(video->index, 0);
    EXPECT_EQ(video->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video->codecpar->width, 1280);
    EXPECT_EQ(video->codecpar->height, 720);
    EXPECT_EQ(video->codecpar->format, AV_PIX_FMT_YUV420P);
    // The time base is one over the header's time scale, so a scale of 1000 makes each timestamp
    // unit a millisecond. av_cmp_q answers 0 for equal fractions.
    EXPECT_EQ(av_cmp_q(video->time_base, AVRational{1, 1000}), 0);
    ASSERT_EQ(video->codecpar->extradata_size, int(sizeof avcC));
    EXPECT_EQ(std::memcmp(video->codecpar->extradata, avcC, sizeof avcC), 0);
    // FFmpeg's bit readers may read past the end of the set-up data, so it needs this many zero
    // bytes behind it. It also proves the length was respected: a copied 0x77 would sit at index
    // 12 and fail the first check.
    for (int i = 0; i < AV_INPUT_BUFFER_PADDING_SIZE; ++i) {
        ASSERT_EQ(video->codecpar->extradata[sizeof avcC + i], 0) << i;
    }

    const AVStream* audio = context.ic->streams[1];
    EXPECT_EQ(audio->index, 1);
    EXPECT_EQ(audio->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(audio->codecpar->sample_rate, 48000);
    EXPECT_EQ(audio->codecpar->ch_layout.nb_channels, 2);
    EXPECT_EQ(audio->codecpar->bits_per_coded_sample, 16);
    EXPECT_EQ(av_cmp_q(audio->time_base, AVRational{1, 1000}), 0);
    // No audio set-up data: a zeroed buffer of FFmpeg's slack, size 0.
    ASSERT_NE(audio->codecpar->extradata, nullptr);
    EXPECT_EQ(audio->codecpar->extradata_size, 0);
    for (int i = 0; i < AV_INPUT_BUFFER_PADDING_SIZE; ++i) {
        ASSERT_EQ(audio->codecpar->extradata[i], 0) << i;
    }

    t_VideoRecorderInfo info;
    // Takes the same header and blocks but no format context, so the result does not depend on the
    // streams built above.
    ASSERT_TRUE(video_recorder_info(&header, received.data(), received.size(), nullptr, 0, &info));
    EXPECT_EQ(info.videoStream, 0);
    EXPECT_EQ(info.videoCodecTag, uint32_t(MKTAG('a', 'v', 'c', '1')));
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 720);
    EXPECT_EQ(av_cmp_q(info.videoTimeBase, AVRational{1, 1000}), 0);
    EXPECT_EQ(info.videoExtradata, std::string(reinterpret_cast<const char*>(avcC), sizeof avcC));
    EXPECT_EQ(info.audioStream, 1);
    EXPECT_EQ(info.audioCodecTag, uint32_t(MKTAG('m', 'p', '4', 'a')));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleRate, 48000);
    EXPECT_EQ(av_cmp_q(info.audioTimeBase, AVRational{1, 1000}), 0);
    EXPECT_EQ(info.audioExtradata, "");
}

// Each row is given to both the stream builder and the recorder's info, and the two must agree on
// whether the header is acceptable. A refusal is all or nothing: bad audio lengths also leave the
// video stream out.
TEST(MemoryInputTest, LengthsPastTheDataOrTheLimitsAddNoStream) {
    const std::vector<uint8_t> block(8192, 0x42);
    struct Row {
        const char* name;
        uint16_t timeScale;
        uint16_t videoLength;
        size_t videoAvailable;
        bool videoPresent;
        uint16_t audioLength;
        size_t audioAvailable;
        bool audioPresent;
        bool built;
    };
    // A block is accepted when its stated length is within the limit and within the bytes
    // available: 40 of 40 passes, 41 of 40 does not. A null block with a length above 0 is refused
    // whatever is said to be available. A time scale of 0 is refused as well, as it would make the
    // time base 1/0.
    const Row rows[] = {
        {"both within", 1000, 40, 40, true, 2, 2, true, true},
        {"limits exactly", 1000, kVideoExtradataMaxLength, 8192, true, kVideoExtradataMaxLength, 8192, true, true},
        {"time scale 0", 0, 0, 0, false, 0, 0, false, false},
        {"video one past", 1000, 41, 40, true, 0, 0, false, false},
        {"video without a block", 1000, 1, 100, false, 0, 0, false, false},
        {"audio one past", 1000, 0, 0, false, 3, 2, true, false},
        {"audio without a block", 1000, 0, 0, false, 2, 2, false, false},
        {"video above the limit", 1000, kVideoExtradataMaxLength + 1, 8192, true, 0, 0, false, false},
        {"audio above the limit", 1000, 0, 0, false, kVideoExtradataMaxLength + 1, 8192, true, false},
        {"largest stated", 1000, 65535, 8192, true, 65535, 8192, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HeaderValues v;
        v.timeScale = row.timeScale;
        v.videoExtradataLength = row.videoLength;
        v.audioExtradataLength = row.audioLength;
        const t_VideoHeader header = hostHeader(v);
        const uint8_t* videoBlock = row.videoPresent ? block.data() : nullptr;
        const uint8_t* audioBlock = row.audioPresent ? block.data() : nullptr;
        Context context;
        const int result =
            video_build_streams(context.ic, &header, videoBlock, row.videoAvailable, audioBlock, row.audioAvailable, 1);
        t_VideoRecorderInfo info;
        // A value no header can give, so that a write to the info during a refused call would be
        // seen.
        info.width = -7;
        const bool recorded =
            video_recorder_info(&header, videoBlock, row.videoAvailable, audioBlock, row.audioAvailable, &info);
        EXPECT_EQ(recorded, row.built);
        if (row.built) {
            EXPECT_EQ(result, 0);
            ASSERT_EQ(context.ic->nb_streams, 2u);
            EXPECT_EQ(context.ic->streams[0]->codecpar->extradata_size, row.videoLength);
            EXPECT_EQ(context.ic->streams[1]->codecpar->extradata_size, row.audioLength);
            EXPECT_EQ(info.videoExtradata.size(), row.videoLength);
            EXPECT_EQ(info.audioExtradata.size(), row.audioLength);
        } else {
            EXPECT_EQ(result, AVERROR_INVALIDDATA);
            EXPECT_EQ(context.ic->nb_streams, 0u);
            EXPECT_EQ(info.width, -7); // untouched
        }
    }
}

TEST(MemoryInputTest, AnImpossibleSampleRateLeavesTheAudioStreamWithoutAType) {
    HeaderValues v;
    // As a signed int, which is what FFmpeg keeps the rate in, this would be -1. The build still
    // succeeds and the video stream is unaffected; only the audio stream loses its type, and its
    // rate must not be negative.
    v.sampleRate = 0xFFFFFFFFu;
    const t_VideoHeader header = hostHeader(v);
    Context context;
    ASSERT_EQ(video_build_streams(context.ic, &header, nullptr, 0, nullptr, 0, 1), 0);
    ASSERT_EQ(context.ic->nb_streams, 2u);
    EXPECT_EQ(context.ic->streams[0]->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(context.ic->streams[1]->codecpar->codec_type, AVMEDIA_TYPE_UNKNOWN);
    EXPECT_GE(context.ic->streams[1]->codecpar->sample_rate, 0);
}

TEST(MemoryInputTest, AContextThatHasStreamsGetsNoMore) {
    const t_VideoHeader header = hostHeader(HeaderValues());
    Context context;
    ASSERT_EQ(video_build_streams(context.ic, &header, nullptr, 0, nullptr, 0, 1), 0);
    // Registered before the call that breaks the rule. That call must answer below 0 and leave the
    // two existing streams in place.
    tess::test::LogCapture::expectBrokenPrecondition("video_build_streams needs");
    EXPECT_LT(video_build_streams(context.ic, &header, nullptr, 0, nullptr, 0, 1), 0);
    EXPECT_EQ(context.ic->nb_streams, 2u);
}

// Makes a payload on the malloc heap, because video_take_packet takes over the view packet's
// buffer and releases it. At least one byte is asked for, since malloc(0) may answer null and a
// null pointer has its own meaning in these tests.
uint8_t* mallocCopy(const std::string& bytes) {
    auto* data = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
    std::memcpy(data, bytes.data(), bytes.size());
    return data;
}

// Taking a packet moves it out of the view: the AVPacket gets a buffer of its own and the view
// packet ends up empty, with a null pointer and size 0, so it cannot be taken or freed twice.
TEST(MemoryInputTest, AViewPacketBecomesItsOwnReferenceCountedPacket) {
    struct Row {
        uint8_t flags;
        uint32_t time;
        int streamIndex;
        bool key;
    };
    // The audio bit alone picks the stream, and the key bit counts only for video. The last row
    // sets the four high bits as well, which must change neither.
    const Row rows[] = {
        {0, 40, 0, false},
        {kVideoPacketKeyFrame, 0, 0, true},
        {kVideoPacketAudio, 1000, 1, false},
        {kVideoPacketAudio | kVideoPacketKeyFrame, 7, 1, false}, // audio never carries the key flag
        {0xF0 | kVideoPacketKeyFrame, 4294967295u, 0, true},     // zero-extended, never negative
    };
    // The length is given because the text starts with zero bytes: five escaped bytes and the six
    // characters of " bytes" make 11.
    const std::string payload("\x00\x00\x01\x09\x10 bytes", 11);
    for (const Row& row : rows) {
        // Cast to int so that the trace shows a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(row.flags));
        t_VideoPacket viewPacket;
        viewPacket.type = row.flags;
        viewPacket.timestamp = row.time;
        viewPacket.data_size = uint32_t(payload.size());
        viewPacket.data = mallocCopy(payload);
        AVPacket* packet = av_packet_alloc();

        ASSERT_EQ(video_take_packet(&viewPacket, packet), kVideoTakeTaken);

        EXPECT_EQ(viewPacket.data, nullptr); // freed; ASan reports a leak otherwise
        EXPECT_EQ(viewPacket.data_size, 0u);
        // A packet with a buf is reference counted, so it can be kept or passed on after the view
        // packet is gone.
        ASSERT_NE(packet->buf, nullptr);
        ASSERT_EQ(packet->size, int(payload.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(packet->data), payload.size()), payload);
        // The largest time, 4294967295, must stay that number in the 64-bit field. Passing through
        // a signed 32-bit value would turn it into -1.
        EXPECT_EQ(packet->pts, int64_t(row.time));
        EXPECT_EQ(packet->dts, int64_t(row.time));
        EXPECT_EQ(packet->duration, 0);
        // FFmpeg's value for an unknown byte position, as the packet does not come from a file.
        EXPECT_EQ(packet->pos, -1);
        EXPECT_EQ(packet->stream_index, row.streamIndex);
        EXPECT_EQ((packet->flags & AV_PKT_FLAG_KEY) != 0, row.key);
        av_packet_free(&packet);
    }
}

// The answers tell apart nothing to take, a size without data, and a size above the limit. Size 0
// is judged first: with or without a buffer it counts as nothing queued.
TEST(MemoryInputTest, EmptyDatalessAndOversizedViewPacketsAreNotTaken) {
    struct Row {
        const char* name;
        uint32_t size;
        bool data;
        int answer;
        bool printed; // "vpacket.data NULL"
    };
    const Row rows[] = {
        {"none queued", 0, false, kVideoTakeNone, false},
        {"size 0 with a buffer", 0, true, kVideoTakeNone, false},
        {"size without data", 100, false, kVideoTakeNoData, true},
        {"above the limit", kVideoPacketMaxSize + 1, true, kVideoTakeRefused, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        t_VideoPacket viewPacket;
        viewPacket.type = kVideoPacketKeyFrame;
        viewPacket.data_size = row.size;
        // The buffer is smaller than a refused size states: nothing may read it.
        viewPacket.data = row.data ? mallocCopy("abc") : nullptr;
        AVPacket* packet = av_packet_alloc();
        int answer = 0;
        const std::string printed =
            tess::test::captureStdout([&] { answer = video_take_packet(&viewPacket, packet); });
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(printed.find("vpacket.data NULL\n") != std::string::npos, row.printed) << printed;
        // Holds in each row, also where a buffer was given: a packet that is not taken still gives
        // up its buffer, so the caller must not use or free it afterwards.
        EXPECT_EQ(viewPacket.data, nullptr);
        EXPECT_EQ(packet->data, nullptr);
        EXPECT_EQ(packet->buf, nullptr);
        av_packet_free(&packet);
    }
}

// A real clip taken apart into view packets and a header by the clip
// helper (tests/support/media/ClipPackets.h), then decoded from the
// streams the header built.
class MemoryInputClipTest : public tess::test::TempHomeTest {};

// Collects what both decoders produce, in the form of the reference decode: one tightly packed
// string for each picture and one run of interleaved samples for the sound.
struct Decoded {
    tess::test::media::VideoDecode video;
    std::vector<int16_t> samples;
    int sampleRate = 0;
    int channels = 0;
    // Goes up by one for each video packet sent, whatever its flag; the clip test uses it to
    // recognise the first one.
    int keyPackets = 0;
};

// Fetches the frames the decoder has ready, which may be none or several for one packet. EAGAIN
// (more input needed) and EOF (fully flushed) are the normal ends and answer true; any other error
// answers false.
bool receiveAll(AVCodecContext* codec, AVFrame* frame, Decoded* out) {
    for (;;) {
        const int received = avcodec_receive_frame(codec, frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return false;
        }
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            const auto format = static_cast<AVPixelFormat>(frame->format);
            // Alignment 1 leaves out the padding at the end of each row, so pictures can be
            // compared byte for byte whatever line size the decoder used.
            const int size = av_image_get_buffer_size(format, frame->width, frame->height, 1);
            // The size is negative when FFmpeg reports an error. Without the max it would turn
            // into a huge size_t.
            std::string picture(size_t(std::max(size, 0)), '\0');
            av_image_copy_to_buffer(reinterpret_cast<uint8_t*>(picture.data()), size, frame->data, frame->linesize,
                                    format, frame->width, frame->height, 1);
            out->video.width = frame->width;
            out->video.height = frame->height;
            out->video.pixelFormat = frame->format;
            out->video.pictures.push_back(std::move(picture));
        } else {
            // The native AAC decoder gives planar float; S16 interleaved, as
            // the reference gives it.
            out->sampleRate = frame->sample_rate;
            out->channels = frame->ch_layout.nb_channels;
            // Time outside and channel inside gives the interleaved order: for stereo left 0,
            // right 0, left 1, right 1. In planar audio each channel has its own plane in
            // extended_data.
            for (int i = 0; i < frame->nb_samples; ++i) {
                for (int c = 0; c < out->channels; ++c) {
                    const float value = reinterpret_cast<const float*>(frame->extended_data[c])[i];
                    const long scaled = std::lrint(double(value) * 32768.0);
                    // 0.5 becomes 16384, but a full-scale 1.0 becomes 32768, one more than an
                    // int16_t holds. The clamp makes it 32767 instead of letting it wrap to
                    // -32768.
                    out->samples.push_back(int16_t(std::clamp(scaled, -32768L, 32767L)));
                }
            }
        }
        av_frame_unref(frame);
    }
}

// Sets up a decoder from the stream's parameters alone. It answers null on any failure, after
// freeing the half-made context; on success the caller owns the context. An unknown codec id gives
// no decoder, and then avcodec_open2 fails.
AVCodecContext* openDecoder(const AVStream* stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr || avcodec_parameters_to_context(codec, stream->codecpar) < 0 ||
        avcodec_open2(codec, decoder, nullptr) < 0) {
        avcodec_free_context(&codec);
        return nullptr;
    }
    // Tells the decoder the unit of the packets' timestamps, which it cannot learn from the
    // packets themselves here.
    codec->pkt_timebase = stream->time_base;
    return codec;
}

TEST_F(MemoryInputClipTest, AClipsPacketsDecodeFromTheHeaderBuiltStreamsAsTheClipItselfDoes) {
    tess::test::media::ClipSpec spec; // odd sides (4:4:4) and sound
    spec.videoFrames = 12;
    const std::string clip = home.file("clip.mp4");
    ASSERT_TRUE(tess::test::media::makeClip(spec, clip));
    tess::test::media::VideoDecode referenceVideo;
    ASSERT_TRUE(tess::test::media::decodeVideo(clip, &referenceVideo));
    tess::test::media::AudioDecode referenceAudio;
    ASSERT_TRUE(tess::test::media::decodeAudio(clip, &referenceAudio));

    tess::test::media::ClipPackets demuxed;
    ASSERT_TRUE(tess::test::media::demuxClip(clip, &demuxed));
    // The 12 pictures need packets of their own, so a count above 12 means there are others
    // besides them.
    ASSERT_GT(demuxed.packets.size(), 12u);
    ASSERT_NE(demuxed.header.audio_codec_tag, 0u); // the clip has its sound stream
    Context context;
    const auto* videoBlock = reinterpret_cast<const uint8_t*>(demuxed.videoExtradata.data());
    const auto* audioBlock = reinterpret_cast<const uint8_t*>(demuxed.audioExtradata.data());
    ASSERT_EQ(video_build_streams(context.ic, &demuxed.header, videoBlock, demuxed.videoExtradata.size(), audioBlock,
                                  demuxed.audioExtradata.size(), 1),
              0);
    // The decoders see only what the header and the two set-up blocks put into the streams, not
    // the clip file. Wrong set-up data would show here or in the decoded output.
    AVCodecContext* video = openDecoder(context.ic->streams[kMemoryVideoStream]);
    AVCodecContext* audio = openDecoder(context.ic->streams[kMemoryAudioStream]);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);

    Decoded decoded;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool firstIsKey = false;
    bool ok = true;
    for (const tess::test::media::ClipPacket& clipPacket : demuxed.packets) {
        // A fresh view packet for each round, because taking it empties it.
        t_VideoPacket viewPacket = tess::test::media::viewPacket(clipPacket);
        ASSERT_EQ(video_take_packet(&viewPacket, packet), kVideoTakeTaken);
        AVCodecContext* codec = packet->stream_index == kMemoryVideoStream ? video : audio;
        // The counter rises only for video packets, so the flag is read from the first video
        // packet even if sound comes before it.
        if (codec == video && decoded.keyPackets++ == 0) {
            firstIsKey = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        }
        // After the first failure nothing more is sent, but the loop goes on so that each packet
        // is still taken and released.
        ok = ok && avcodec_send_packet(codec, packet) >= 0 && receiveAll(codec, frame, &decoded);
        av_packet_unref(packet);
    }
    // A null packet starts the flush. Decoders may hold frames back, for example to reorder
    // pictures, and without this step the last ones would be missing from the counts below.
    for (AVCodecContext* codec : {video, audio}) {
        ok = ok && avcodec_send_packet(codec, nullptr) >= 0 && receiveAll(codec, frame, &decoded);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // Checked only after everything is freed, because a failed ASSERT leaves the test at once.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(firstIsKey);

    EXPECT_EQ(decoded.video.width, referenceVideo.width);
    EXPECT_EQ(decoded.video.height, referenceVideo.height);
    EXPECT_EQ(decoded.video.pixelFormat, referenceVideo.pixelFormat);
    ASSERT_EQ(decoded.video.pictures.size(), referenceVideo.pictures.size());
    for (size_t i = 0; i < referenceVideo.pictures.size(); ++i) {
        // Compared inside EXPECT_TRUE so that a mismatch prints the picture's number and not two
        // whole pictures of raw bytes.
        EXPECT_TRUE(decoded.video.pictures[i] == referenceVideo.pictures[i]) << "picture " << i;
    }
    EXPECT_EQ(decoded.sampleRate, referenceAudio.sampleRate);
    EXPECT_EQ(decoded.channels, referenceAudio.channels);
    ASSERT_EQ(decoded.samples.size(), referenceAudio.samples.size());
    // Sound is compared with a tolerance, in 16-bit sample steps, because it passes through float
    // and is rounded. The pictures above must match exactly. The equal sample counts are asserted
    // first.
    EXPECT_LT(tess::test::media::rmsDifference(decoded.samples, referenceAudio.samples), 2.0);
}

} // namespace
