// The ADTS framing of AAC sound: configurations written bit by bit in the
// tests from the standard's field tables, the headers checked byte by byte,
// and the framing of a real AAC clip (gst-launch-1.0, avenc_aac) compared
// with libavformat's own ADTS muxer and decoded by libavcodec.
#include "app/hub/stream/AdtsFraming.h"

#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

using tess::test::TempHome;

// Bytes from a string of '0' and '1' (other characters are spacing), the
// last byte filled with zero bits.
std::string bitsToBytes(const std::string& bits) {
    // For example "00010 0100 0010 000" is regrouped as 00010010 00010000 and gives the bytes 12
    // 10.
    std::string out;
    int count = 0;
    unsigned char current = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') {
            continue;
        }
        current = static_cast<unsigned char>((current << 1) | (c == '1'));
        if (++count == 8) {
            out.push_back(static_cast<char>(current));
            count = 0;
            current = 0;
        }
    }
    if (count > 0) {
        // Leftover bits move to the top of the last byte, since bit streams are read from the
        // highest bit down: "0001" becomes 10 in hex, not 01.
        out.push_back(static_cast<char>(current << (8 - count)));
    }
    return out;
}

std::string hex(const uint8_t* data, size_t size) {
    std::string out;
    // Two digits and the terminating NUL that snprintf writes.
    char two[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(two, sizeof(two), "%02X", data[i]);
        out += two;
    }
    return out;
}

// FFmpeg's log lines of error level while the object lives.
class FfmpegLogCapture {
public:
    // FFmpeg has one log callback for the whole process and takes a plain function pointer, so the
    // lines are kept in static storage. Captures must therefore not overlap; each one starts by
    // clearing what the one before it left.
    FfmpegLogCapture() {
        lines().clear();
        av_log_set_callback(&FfmpegLogCapture::callback);
    }
    // This puts back FFmpeg's default callback, not one that may have been set before the capture.
    ~FfmpegLogCapture() { av_log_set_callback(av_log_default_callback); }
    std::vector<std::string> take() {
        // The lines are returned as a copy and stay in place, so a second call gives the same
        // lines again.
        std::lock_guard<std::mutex> hold(mutex());
        return lines();
    }

private:
    static std::vector<std::string>& lines() {
        // Being local to the function, the vector is created on first use, and likewise the mutex
        // below.
        static std::vector<std::string> all;
        return all;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static void callback(void*, int level, const char* format, va_list args) {
        // FFmpeg's levels grow as messages get less serious, so this drops warnings and
        // information and keeps errors and anything graver.
        if (level > AV_LOG_ERROR) {
            return;
        }
        char line[512];
        // A line longer than 511 characters is cut to fit. The line end that belongs to the
        // message is kept, which is why the expected texts below end in one.
        std::vsnprintf(line, sizeof(line), format, args);
        // FFmpeg may log from threads of its own, so adding a line takes the same lock as reading
        // them.
        std::lock_guard<std::mutex> hold(mutex());
        lines().push_back(line);
    }
};

// The context is released with av_free, in line with the other buffers FFmpeg's allocator hands
// out, and not with delete.
struct AdtsFree {
    void operator()(ADTSContext* adts) const { av_free(adts); }
};
using AdtsPtr = std::unique_ptr<ADTSContext, AdtsFree>;

// Builds a codec context holding nothing but the configuration and parses it. The codec context is
// gone when this returns, so the tests also depend on the ADTS context keeping no pointer into its
// extradata.
AdtsPtr parseConfig(const std::string& config) {
    AVCodecContext* codec = avcodec_alloc_context3(nullptr);
    // The extradata must come from FFmpeg's allocator, because avcodec_free_context frees it, and
    // must end in zeroed padding, because FFmpeg's bit readers may read past the end.
    codec->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(codec->extradata, config.data(), config.size());
    codec->extradata_size = static_cast<int>(config.size());
    AdtsPtr adts(adts_parse_header(nullptr, codec));
    avcodec_free_context(&codec);
    return adts;
}

// The framed packet as a string; "" for a null result (with its length
// checked to be 0).
std::string frame(ADTSContext* adts, const std::string& payload) {
    AVPacket* packet = av_packet_alloc();
    // For an empty payload the packet stays as allocated, without data and with size 0.
    if (!payload.empty()) {
        EXPECT_EQ(av_new_packet(packet, static_cast<int>(payload.size())), 0);
        std::memcpy(packet->data, payload.data(), payload.size());
    }
    // Starting from -1 shows whether the call sets the length even when it returns null.
    int length = -1;
    uint8_t* framed = packet_add_adts(adts, packet, nullptr, &length);
    // The packet is freed before the result is read, so the framed bytes must be a buffer of their
    // own, also when the sound passes through unframed.
    av_packet_free(&packet);
    if (framed == nullptr) {
        EXPECT_EQ(length, 0);
        return "";
    }
    std::string out(reinterpret_cast<const char*>(framed), static_cast<size_t>(length));
    // The returned buffer belongs to the caller.
    av_free(framed);
    return out;
}

// For a refused configuration the three numbers are placeholders that the test does not look at;
// it checks the logged line instead.
struct ConfigCase {
    const char* name;
    const char* bits;
    bool accepted;
    int objectType;
    int sampleRateIndex;
    int channelConf;
    const char* error; // the logged line of a refusal
};

TEST(AdtsFramingTest, ConfigurationsOfAacObjectTypesAreTakenAndOthersLeaveFramingOff) {
    // Each string holds 5 bits of object type, 4 of rate index, 4 of channels and three flags.
    // ADTS stores the type less one, so AAC LC, type 2, is expected as 1. Type 31 is an escape
    // with 6 more bits counted from 32, and rate index 15 is followed by a 24-bit frequency. The
    // first string cut short has exactly 24 bits, so no filler bit can stand in for its missing
    // third flag.
    const ConfigCase cases[] = {
        {"AAC Main, 48 kHz, mono", "00001 0011 0001 000", true, 0, 3, 1, ""},
        {"AAC LC, 44.1 kHz, stereo", "00010 0100 0010 000", true, 1, 4, 2, ""},
        {"AAC SSR, 22.05 kHz, 5.1", "00011 0111 0110 000", true, 2, 7, 6, ""},
        {"AAC LTP, 8 kHz, 7.1", "00100 1011 0111 000", true, 3, 11, 7, ""},
        {"AAC LC, 7.35 kHz", "00010 1100 0001 000", true, 1, 12, 1, ""},
        {"explicit SBR over AAC LC: the core's type and rate", "00101 0110 0010 0011 00010 000", true, 1, 6, 2,
         ""},
        {"object type 0", "00000 0100 0010 000", false, 0, 0, 0, "MPEG-4 AOT 0 is not allowed in ADTS\n"},
        {"object type 6 (scalable)", "00110 0100 0010 000", false, 0, 0, 0, "MPEG-4 AOT 6 is not allowed in ADTS\n"},
        {"escaped object type 32", "11111 000000 0100 0010 000", false, 0, 0, 0,
         "MPEG-4 AOT 32 is not allowed in ADTS\n"},
        {"explicit sampling frequency", "00010 1111 000000001011101110000000 0010 000", false, 0, 0, 0,
         "Escape sample rate index illegal in ADTS\n"},
        {"960-sample frames", "00010 0100 0010 100", false, 0, 0, 0,
         "960/120 MDCT window is not allowed in ADTS\n"},
        {"depends on a core coder", "00010 0100 0010 010 00000000000000 0", false, 0, 0, 0,
         "Scalable configurations are not allowed in ADTS\n"},
        {"extension flag", "00010 0100 0010 001", false, 0, 0, 0, "Extension flag is not allowed in ADTS\n"},
        {"cut short in the flags", "00101 0110 0010 0011 00010 00", false, 0, 0, 0, "AudioSpecificConfig cut short\n"},
        {"cut short in the type", "0001", false, 0, 0, 0, "AudioSpecificConfig cut short\n"},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture starts before the parse and is renewed for each case, so each one sees its
        // own lines only.
        FfmpegLogCapture log;
        AdtsPtr adts = parseConfig(bitsToBytes(c.bits));
        ASSERT_NE(adts, nullptr);
        EXPECT_EQ(adts->writeAdts != 0, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(adts->objectType, c.objectType);
            EXPECT_EQ(adts->sampleRateIndex, c.sampleRateIndex);
            EXPECT_EQ(adts->channelConf, c.channelConf);
            EXPECT_EQ(adts->pceSize, 0);
            EXPECT_TRUE(log.take().empty());
        } else {
            // Comparing with a list of one line also checks that a refusal is logged just once.
            EXPECT_EQ(log.take(), std::vector<std::string>{c.error});
            // Refused: the sound passes on unchanged.
            EXPECT_EQ(frame(adts.get(), "raw unit"), "raw unit");
        }
    }
}

// The decoder is called directly here, since adts_parse_header gives back a context even for a
// refused configuration and does not show the error code.
TEST(AdtsFramingTest, DecodeReturnsInvalidDataForEveryRefusal) {
    ADTSContext adts{};
    const std::string lc = bitsToBytes("00010 0100 0010 000");
    EXPECT_EQ(adts_decode_extradata(nullptr, &adts, reinterpret_cast<const uint8_t*>(lc.data()), 2), 0);
    EXPECT_EQ(adts.writeAdts, 1);
    ADTSContext refused{};
    const std::string escape = bitsToBytes("00010 1111 000000001011101110000000 0010 000");
    FfmpegLogCapture log;
    EXPECT_EQ(adts_decode_extradata(nullptr, &refused, reinterpret_cast<const uint8_t*>(escape.data()),
                                    static_cast<int>(escape.size())),
              AVERROR_INVALIDDATA);
    EXPECT_EQ(refused.writeAdts, 0);
    // A size of 0 is refused although the pointer leads to a valid configuration.
    EXPECT_EQ(adts_decode_extradata(nullptr, &refused, reinterpret_cast<const uint8_t*>(lc.data()), 0),
              AVERROR_INVALIDDATA);
}

TEST(AdtsFramingTest, HeaderCarriesProfileRateChannelsAndLengthUpTo8191Bytes) {
    AdtsPtr adts = parseConfig(bitsToBytes("00010 0100 0010 000")); // AAC LC, 44.1 kHz, stereo
    ASSERT_TRUE(adts->writeAdts);
    // 371 bytes of payload and the 7-byte header make 378.
    const std::string framed = frame(adts.get(), std::string(371, '\x5A'));
    ASSERT_EQ(framed.size(), 378u);
    // FF F1 50 80, then the length 378, fullness 0x7FF and no further blocks.
    EXPECT_EQ(hex(reinterpret_cast<const uint8_t*>(framed.data()), 7), "FFF150802F5FFC");
    EXPECT_EQ(framed.substr(7), std::string(371, '\x5A'));

    struct LengthCase {
        // The length field has 13 bits and includes the header, so 8184 bytes of payload are the
        // most a frame can take: 8184 + 7 = 8191.
        int payload;
        size_t framed; // 0: refused
    } lengths[] = {{1, 8}, {8184, 8191}, {8185, 0}, {100000, 0}};
    for (const LengthCase& c : lengths) {
        SCOPED_TRACE(c.payload);
        FfmpegLogCapture log;
        const std::string out = frame(adts.get(), std::string(static_cast<size_t>(c.payload), 'x'));
        EXPECT_EQ(out.size(), c.framed);
        if (c.framed == 0) {
            const std::string expected =
                "ADTS frame size too large: " + std::to_string(c.payload + 7) + " (max 8191)\n";
            EXPECT_EQ(log.take(), std::vector<std::string>{expected});
        } else {
            const auto* b = reinterpret_cast<const uint8_t*>(out.data());
            // Puts the length together again from the two low bits of byte 3, all of byte 4 and
            // the three high bits of byte 5.
            const size_t field = (size_t{b[3] & 0x03u} << 11) | (size_t{b[4]} << 3) | (b[5] >> 5);
            EXPECT_EQ(field, c.framed);
        }
    }
    uint8_t header[7];
    // The last argument is the size of a program config element, which counts towards the limit: 7
    // + 8180 + 4 is 8191 and fits, while one byte more does not.
    EXPECT_EQ(adts_write_frame_header(adts.get(), header, 8180, 4), 0);
    EXPECT_EQ(adts_write_frame_header(adts.get(), header, 8180, 5), AVERROR_INVALIDDATA);
    EXPECT_EQ(adts_write_frame_header(adts.get(), header, -1, 0), AVERROR_INVALIDDATA);
}

TEST(AdtsFramingTest, MissingConfigurationOrEmptyPacketsLeaveSoundUnchanged) {
    // Without a codec context there is still a result, with framing switched off, so callers can
    // go on to pass packets through it.
    AdtsPtr none(adts_parse_header(nullptr, nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->writeAdts, 0);
    EXPECT_EQ(frame(none.get(), "abc"), "abc");

    AVCodecContext* codec = avcodec_alloc_context3(nullptr);
    AdtsPtr noExtradata(adts_parse_header(nullptr, codec));
    avcodec_free_context(&codec);
    EXPECT_EQ(noExtradata->writeAdts, 0);

    AdtsPtr lc = parseConfig(bitsToBytes("00010 0100 0010 000"));
    // An empty packet gives no output whether framing is on or off; in particular it does not
    // become a bare 7-byte header.
    EXPECT_EQ(frame(lc.get(), ""), "");
    EXPECT_EQ(frame(none.get(), ""), "");
}

// A program config element: one front single channel element (tag 0) and
// one front pair (tag 1), an LFE (tag 2), a stereo mixdown, a coupling
// element and a 3-byte comment; the GASpecificConfig flags before it.
const char* kPceFields = "0000 01 1000 0010 0000 0000 01 000 0001 0 1 0011 0 00000 10001 0010 11111";
// The first byte is the comment's length, 3, and the others are the letters A, B and C.
const char* kPceComment = "00000011 01000001 01000010 01000011";

// Joins the configuration's first bits, the element's fields and its comment into one
// AudioSpecificConfig.
std::string configWithPce(const std::string& head, const std::string& fields, const std::string& comment) {
    std::string bits;
    // The spacing is removed first, because the alignment below is worked out from the number of
    // real bits.
    for (char c : head + fields) {
        if (c == '0' || c == '1') {
            bits += c;
        }
    }
    // 16 bits of configuration and 57 of fields make 73, so 7 zeros bring it to 80. The outer
    // remainder makes the filler 0 rather than 8 when the bits already end on a byte.
    bits.append((8 - bits.size() % 8) % 8, '0'); // the element's alignment, from the configuration's start
    return bitsToBytes(bits + comment);
}

TEST(AdtsFramingTest, ChannelConfigurationZeroSendsTheProgramConfigElementWithTheFirstFrameOnly) {
    // AAC LC, 16 kHz, channel configuration 0, flags 000, then the element.
    AdtsPtr adts = parseConfig(configWithPce("00010 1000 0000 000", kPceFields, kPceComment));
    ASSERT_NE(adts, nullptr);
    ASSERT_TRUE(adts->writeAdts);
    EXPECT_EQ(adts->channelConf, 0);
    // Element id 101, the fields, alignment from the element's own start, the comment.
    std::string bits = "101";
    for (const char* c = kPceFields; *c != '\0'; ++c) {
        if (*c == '0' || *c == '1') {
            bits += *c;
        }
    }
    // In the packet the element starts with its 3-bit id, so 3 + 57 = 60 bits need 4 zeros here
    // instead of 7. The stored element therefore cannot be a plain copy of the configuration's
    // bits; it has to be aligned anew before the comment.
    bits.append((8 - bits.size() % 8) % 8, '0');
    const std::string expected = bitsToBytes(bits + kPceComment);
    ASSERT_EQ(adts->pceSize, static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(adts->pceData), expected.size()), expected);

    const std::string first = frame(adts.get(), std::string(20, 'p'));
    // 8 bytes of fields and 4 of comment lie between the 7-byte header and the payload: 7 + 12 +
    // 20 = 39.
    ASSERT_EQ(first.size(), 7 + expected.size() + 20);
    EXPECT_EQ(first.substr(7, expected.size()), expected);
    EXPECT_EQ(first.substr(7 + expected.size()), std::string(20, 'p'));
    const std::string second = frame(adts.get(), std::string(20, 'q'));
    ASSERT_EQ(second.size(), 27u);
    EXPECT_EQ(second.substr(7), std::string(20, 'q'));
    // The size is back at 0 once the element has been sent, so the later frames carry header and
    // payload alone.
    EXPECT_EQ(adts->pceSize, 0);

    // The largest element there is: 15 of each channel element kind, 3
    // LFE, 7 data and 15 coupling elements, every mixdown, 255 comment
    // bytes; it fits the state's 320 bytes.
    std::string big = "1111 01 1000 1111 1111 1111 11 111 1111 1 0001 1 0010 1 011";
    for (int i = 0; i < 45; ++i) {
        big += " 10101";
    }
    // LFE and data elements both take a bare 4-bit tag, so the 3 and the 7 are added together.
    for (int i = 0; i < 10; ++i) {
        big += " 0110";
    }
    for (int i = 0; i < 15; ++i) {
        big += " 01010";
    }
    std::string longComment = "11111111";
    for (int i = 0; i < 255; ++i) {
        longComment += "01111010";
    }
    AdtsPtr large = parseConfig(configWithPce("00010 1000 0000 000", big, longComment));
    ASSERT_TRUE(large->writeAdts);
    EXPECT_LE(large->pceSize, kAdtsPceCapacity);
    // The end of the comment is checked because a copy that stopped early would show there first.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(large->pceData) + large->pceSize - 255, 255),
              std::string(255, 'z'));
}

TEST(AdtsFramingTest, ProgramConfigElementCutShortLeavesFramingOff) {
    const std::string whole = configWithPce("00010 1000 0000 000", kPceFields, kPceComment);
    // The whole configuration is 14 bytes. The cuts fall early in the element, later among its
    // fields, and one byte before the end of the comment.
    for (size_t cut : {size_t{3}, size_t{6}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        FfmpegLogCapture log;
        AdtsPtr adts = parseConfig(whole.substr(0, cut));
        EXPECT_EQ(adts->writeAdts, 0);
        // Nothing of a half-read element is kept, so no later frame could send it.
        EXPECT_EQ(adts->pceSize, 0);
        EXPECT_EQ(log.take(), std::vector<std::string>{"Program config element cut short\n"});
    }
}

// The AAC packets of a clip, with its configuration.
struct AacTrack {
    std::string config;
    std::vector<std::string> packets;
    // Owned by the track and freed by its destructor. A copied track would free it a second time,
    // so tracks are passed by reference or pointer.
    AVCodecParameters* parameters = nullptr;
    AVRational timeBase{1, 1};
    // One time for each entry of packets, at the same index.
    std::vector<int64_t> pts;
    ~AacTrack() { avcodec_parameters_free(&parameters); }
};

bool readAac(const std::string& path, AacTrack* track) {
    AVFormatContext* input = nullptr;
    // A failed open leaves no context behind, so there is nothing to close on this path.
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) != 0) {
        return false;
    }
    bool ok = avformat_find_stream_info(input, nullptr) >= 0;
    const int index = ok ? av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    // The index is tested first, as it is -1 when the stream information failed or no audio stream
    // was found.
    ok = index >= 0 && input->streams[index]->codecpar->codec_id == AV_CODEC_ID_AAC;
    if (ok) {
        const AVCodecParameters* par = input->streams[index]->codecpar;
        track->config.assign(reinterpret_cast<const char*>(par->extradata), static_cast<size_t>(par->extradata_size));
        track->parameters = avcodec_parameters_alloc();
        avcodec_parameters_copy(track->parameters, par);
        track->timeBase = input->streams[index]->time_base;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            // Packets of other streams are passed over but still released below.
            if (packet->stream_index == index) {
                track->packets.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
                track->pts.push_back(packet->pts);
            }
            // Each successful read hands over a new reference, which must be dropped before the
            // packet is used for the next one.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    // Reached on success and on failure after the open, so the input is closed either way.
    avformat_close_input(&input);
    return ok && !track->packets.empty();
}

// The track written by libavformat's ADTS muxer.
std::string muxAdts(const AacTrack& track) {
    // Any failure ends in an empty string, which the calling test refuses before it compares.
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "adts", nullptr) < 0) {
        return "";
    }
    AVStream* stream = avformat_new_stream(output, nullptr);
    avcodec_parameters_copy(stream->codecpar, track.parameters);
    stream->time_base = track.timeBase;
    std::string out;
    // The muxer writes into a growing memory buffer instead of a file.
    if (avio_open_dyn_buf(&output->pb) == 0 && avformat_write_header(output, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        for (size_t i = 0; i < track.packets.size(); ++i) {
            av_new_packet(packet, static_cast<int>(track.packets[i].size()));
            std::memcpy(packet->data, track.packets[i].data(), track.packets[i].size());
            // AAC packets are decoded in the order they are played, so one time serves for both.
            packet->pts = packet->dts = track.pts[i];
            packet->stream_index = 0;
            av_write_frame(output, packet);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        av_write_trailer(output);
        uint8_t* bytes = nullptr;
        // Closing hands the buffer over to the caller, so it is copied and then released with
        // av_free.
        const int size = avio_close_dyn_buf(output->pb, &bytes);
        out.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
        av_free(bytes);
        // The I/O context is already closed, so the output must not keep a pointer to it.
        output->pb = nullptr;
    }
    avformat_free_context(output);
    return out;
}

std::string frameTrack(const AacTrack& track, const std::string& config) {
    // One context serves the whole track, because it remembers whether the program config element
    // has already gone out.
    AdtsPtr adts = parseConfig(config);
    EXPECT_TRUE(adts->writeAdts);
    std::string out;
    for (const std::string& packet : track.packets) {
        const std::string framed = frame(adts.get(), packet);
        // At least, not exactly, 7 bytes more: the first frame may also hold the element.
        EXPECT_GE(framed.size(), packet.size() + 7);
        out += framed;
    }
    return out;
}

TEST(AdtsFramingTest, FramedClipSoundEqualsLibavformatsAdtsAndDecodes) {
    TempHome home;
    tess::test::media::ClipSpec spec;
    spec.video = false;
    spec.sampleRate = 44100;
    spec.channels = 2;
    spec.audioBuffers = 24;
    ASSERT_TRUE(tess::test::media::makeClip(spec, home.file("clip.mp4")));
    AacTrack track;
    ASSERT_TRUE(readAac(home.file("clip.mp4"), &track));

    const std::string ours = frameTrack(track, track.config);
    const std::string reference = muxAdts(track);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(ours.size(), reference.size());
    // Compared as a plain truth value, so that a failure prints the first 16 bytes of each side
    // and not the two whole streams.
    EXPECT_TRUE(ours == reference) << "first bytes " << hex(reinterpret_cast<const uint8_t*>(ours.data()), 16)
                                   << " against " << hex(reinterpret_cast<const uint8_t*>(reference.data()), 16);

    ASSERT_TRUE(tess::test::writeFile(home.file("ours.aac"), ours));
    tess::test::media::AudioDecode framed;
    tess::test::media::AudioDecode original;
    ASSERT_TRUE(tess::test::media::decodeAudio(home.file("ours.aac"), &framed));
    ASSERT_TRUE(tess::test::media::decodeAudio(home.file("clip.mp4"), &original));
    EXPECT_EQ(framed.sampleRate, 44100);
    EXPECT_EQ(framed.channels, 2);
    // ADTS has no place to mark samples for skipping, so the framed sound may decode to more
    // samples than the clip but not to fewer.
    ASSERT_GE(framed.samples.size(), original.samples.size());
    ASSERT_GT(original.samples.size(), 0u);
    // The clip's decode may leave out the encoder's priming samples at the start.
    const size_t offset = framed.samples.size() - original.samples.size();
    EXPECT_LT(tess::test::media::rmsDifference(original.samples, framed.samples, offset), 1.0);
}

TEST(AdtsFramingTest, ProgramConfigElementBeforeTheFirstFrameDecodesLikeTheChannelConfiguration) {
    TempHome home;
    tess::test::media::ClipSpec spec;
    spec.video = false; // 16 kHz mono
    ASSERT_TRUE(tess::test::media::makeClip(spec, home.file("mono.mp4")));
    AacTrack track;
    ASSERT_TRUE(readAac(home.file("mono.mp4"), &track));
    // The same sound announced by channel configuration 0 and an element
    // holding one front single channel element (tag 0).
    const std::string config =
        configWithPce("00010 1000 0000 000", "0000 01 1000 0001 0000 0000 00 000 0000 0 0 0 00000", "00000000");
    // Both files hold the same AAC packets and differ in the configuration used for framing, so
    // any difference in sound would come from the headers or the element.
    ASSERT_TRUE(tess::test::writeFile(home.file("pce.aac"), frameTrack(track, config)));
    ASSERT_TRUE(tess::test::writeFile(home.file("plain.aac"), frameTrack(track, track.config)));
    tess::test::media::AudioDecode withPce;
    tess::test::media::AudioDecode plain;
    ASSERT_TRUE(tess::test::media::decodeAudio(home.file("pce.aac"), &withPce));
    ASSERT_TRUE(tess::test::media::decodeAudio(home.file("plain.aac"), &plain));
    EXPECT_EQ(withPce.channels, 1);
    EXPECT_EQ(withPce.sampleRate, 16000);
    ASSERT_GT(plain.samples.size(), 0u);
    // The samples must match exactly, without a tolerance, since the same decoder gets the same
    // packets.
    EXPECT_EQ(withPce.samples, plain.samples);
}

} // namespace
