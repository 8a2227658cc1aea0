// The stream dump recorder's three files, checked byte for byte against
// what was fed: hand-made payloads and the packets of a real clip.
#include "app/video/StreamDump.h"

#include "app/common/MYJson.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// The three paths stay the same within a test, so a second recorder built from them meets the
// files the first one left.
class StreamDumpTest : public tess::test::TempHomeTest {
protected:
    std::string data() const { return home.file("dump.bin"); }
    std::string config() const { return home.file("dump.json"); }
    std::string index() const { return home.file("index.json"); }
};

TEST_F(StreamDumpTest, PayloadsGoBackToBackAndPositionsCountTheBytesBefore) {
    {
        // The braces end the recorder's life before the files are compared: while it lives the
        // index still reads as empty, and its entries appear once it is destroyed.
        NvRecorderTest recorder(data(), config(), index());
        // The return value is the position before the write. Ten bytes move it from 0 to 10, the
        // empty write leaves it there, and the next 3 + 17 bytes bring it to 30 for the last one.
        EXPECT_EQ(recorder.writeVideoData(std::string(10, 'a')), 0);
        EXPECT_EQ(recorder.writeVideoData(""), 10); // nothing written
        // The explicit length 3 keeps the leading zero byte; built from the bare literal, the
        // string would end at that byte and be empty.
        EXPECT_EQ(recorder.writeVideoData(std::string("\0\x01\xff", 3) + std::string(17, 'b')), 10);
        EXPECT_EQ(recorder.writeVideoData("c"), 30);
        // The arguments are position, size, stream index, flags and timestamp, as the expected
        // index below shows. The second entry's negative time checks that the sign survives.
        recorder.appendPacket(0, 10, 0, 1, 40);
        recorder.appendPacket(10, 20, 1, 0, -5);
        EXPECT_EQ(tess::test::readFile(index()), ""); // the index waits for the end
    }
    EXPECT_EQ(tess::test::readFile(data()), std::string(10, 'a') + std::string("\0\x01\xff", 3) +
                                                std::string(17, 'b') + "c");
    // The keys come out in alphabetical order, not in argument order, on one line with a newline
    // at the end. The comparison is exact, so a change of layout alone fails it.
    EXPECT_EQ(tess::test::readFile(index()),
              "[{\"dataPos\":0,\"flags\":1,\"size\":10,\"stream_index\":0,\"timestamp\":40},"
              "{\"dataPos\":10,\"flags\":0,\"size\":20,\"stream_index\":1,\"timestamp\":-5}]\n");

    // A second recorder on the same files starts again from nothing.
    {
        // Positions restart at 0 although the first run left 31 bytes. No packet is appended here,
        // so the index must become an empty array instead of keeping the two old entries.
        NvRecorderTest again(data(), config(), index());
        EXPECT_EQ(again.writeVideoData("xyz"), 0);
        EXPECT_EQ(again.writeVideoData("w"), 3);
    }
    EXPECT_EQ(tess::test::readFile(data()), "xyzw");
    EXPECT_EQ(tess::test::readFile(index()), "[]\n");
}

TEST_F(StreamDumpTest, TheConfigurationHoldsTheFourteenHeaderValuesUnderTheirKeys) {
    NvRecorderTest recorder(data(), config(), index());
    // The large values sit at the edge of their types: 4294967295 would read -1 if it passed
    // through a signed 32-bit integer, and 65535 likewise through a signed 16-bit one.
    recorder.writeConfig(0, 0x31637661u, 1280, 65535, 1, 90000, "01640028ffe1", 1, 4294967295u, 2, 48000, 1,
                         48000, "1190");
    // Read while the recorder is still alive: unlike the index, the configuration is on disk as
    // soon as writeConfig returns.
    EXPECT_EQ(tess::test::readFile(config()),
              "{\"audio_channels\":2,\"audio_codec_tag\":4294967295,\"audio_extradata_hex\":\"1190\","
              "\"audio_sample_rate\":48000,\"audio_stream_index\":1,\"audio_timebase_den\":48000,"
              "\"audio_timebase_num\":1,\"video_codec_tag\":828601953,\"video_extradata_hex\":\"01640028ffe1\","
              "\"video_height\":65535,\"video_stream_index\":0,\"video_time_base_den\":90000,"
              "\"video_time_base_num\":1,\"video_width\":1280}\n");
    // Written anew each time; the texts are kept as given.
    recorder.writeConfig(2, 0, 0, 0, 0, 0, "not hex \"", -1, 0, 0, 0, 0, 0, "");
    const std::string second = tess::test::readFile(config());
    MYJson::Value parsed;
    ASSERT_TRUE(MYJson::Reader().parse(second, parsed));
    // Most values of the second call are zero or empty, yet all fourteen keys must be there: none
    // is dropped for its value.
    EXPECT_EQ(parsed.size(), 14u);
    EXPECT_EQ(parsed["video_stream_index"].asInt(), 2);
    EXPECT_EQ(parsed["audio_stream_index"].asInt(), -1);
    // The quote has to be escaped in the file for the parse above to succeed, and comes back here
    // as the plain character.
    EXPECT_EQ(parsed["video_extradata_hex"].asString(), "not hex \"");
    EXPECT_EQ(parsed["audio_extradata_hex"].asString(), "");
}

TEST_F(StreamDumpTest, ADataFileThatDidNotOpenLeavesPositionsAtZeroAndStillWritesTheOthers) {
    const std::string missing = home.file("no-such-folder/dump.bin");
    // The recorder is created and destroyed inside the capture, so whatever its constructor and
    // destructor print counts as well.
    const std::string printed = tess::test::captureStdout([&] {
        NvRecorderTest recorder(missing, config(), index());
        EXPECT_EQ(recorder.writeVideoData("abc"), 0);
        EXPECT_EQ(recorder.writeVideoData(""), 0);
        // Were the lengths counted without a file, this call would return 3 for the "abc" before
        // it.
        EXPECT_EQ(recorder.writeVideoData("de"), 0);
        recorder.writeConfig(0, 0, 2, 2, 1, 1000, "", -1, 0, 0, 0, 1, 1000, "");
        recorder.appendPacket(0, 3, 0, 1, 0);
    });
    EXPECT_EQ(printed, "fp ERROR\nfp ERROR\n");
    EXPECT_FALSE(tess::test::readFile(config()).empty());
    // The entry is kept as the caller gave it, although the three bytes it describes were never
    // stored.
    EXPECT_EQ(tess::test::readFile(index()),
              "[{\"dataPos\":0,\"flags\":1,\"size\":3,\"stream_index\":0,\"timestamp\":0}]\n");
}

TEST_F(StreamDumpTest, EmptyConfigurationAndIndexPathsWriteOnlyTheData) {
    {
        NvRecorderTest recorder(data(), "", "");
        recorder.writeConfig(0, 0, 2, 2, 1, 1000, "", -1, 0, 0, 0, 1, 1000, "");
        EXPECT_EQ(recorder.writeVideoData("abc"), 0);
        // The scope ends right after this call, so the destructor also runs with a packet pending
        // and no index path to write it to.
        recorder.appendPacket(0, 3, 0, 1, 0);
    }
    EXPECT_EQ(tess::test::readFile(data()), "abc");
}

// What was handed to the recorder for one packet, kept so that the files can be compared after the
// demuxer has released its buffers.
struct FedPacket {
    std::string payload;
    int streamIndex;
    int flags;
    int timestamp;
};

TEST_F(StreamDumpTest, AClipsPacketsCanBeReadBackFromTheDump) {
    tess::test::media::ClipSpec spec; // odd-sided video and sound
    spec.videoFrames = 12;
    const std::string clip = home.file("clip.mp4");
    ASSERT_TRUE(tess::test::media::makeClip(spec, clip));

    AVFormatContext* input = nullptr;
    ASSERT_EQ(avformat_open_input(&input, clip.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    std::vector<FedPacket> fed;
    {
        NvRecorderTest recorder(data(), config(), index());
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            // The payload is copied by pointer and size because compressed data may hold zero
            // bytes, and because av_packet_unref below gives up the packet's buffer.
            FedPacket one{std::string(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size)),
                          packet->stream_index, packet->flags, static_cast<int>(packet->pts)};
            // The write comes first, since the position it returns is what ties the index entry to
            // its bytes in the data file.
            const int64_t position = recorder.writeVideoData(one.payload);
            recorder.appendPacket(static_cast<int>(position), packet->size, one.streamIndex, one.flags,
                                  one.timestamp);
            fed.push_back(one);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    // Twelve video frames were asked for, so more than twelve packets means that sound packets
    // were fed too.
    ASSERT_GT(fed.size(), 12u); // the pictures and the sound

    const std::string dumped = tess::test::readFile(data());
    MYJson::Value entries;
    ASSERT_TRUE(MYJson::Reader().parse(tess::test::readFile(index()), entries));
    // An assertion that ends the test, because the loop below uses the same index for both lists.
    ASSERT_EQ(entries.size(), fed.size());
    // Sum of the payload sizes so far: packets of 10 and 20 bytes are expected at 0 and 10, and a
    // third at 30.
    size_t expectedPosition = 0;
    std::string joined;
    for (MYJson::ArrayIndex i = 0; i < entries.size(); ++i) {
        const MYJson::Value& entry = entries[i];
        const FedPacket& one = fed[i];
        EXPECT_EQ(entry["dataPos"].asInt64(), static_cast<int64_t>(expectedPosition)) << i;
        EXPECT_EQ(entry["size"].asInt(), static_cast<int>(one.payload.size())) << i;
        EXPECT_EQ(entry["stream_index"].asInt(), one.streamIndex) << i;
        EXPECT_EQ(entry["flags"].asInt(), one.flags) << i;
        EXPECT_EQ(entry["timestamp"].asInt(), one.timestamp) << i;
        EXPECT_EQ(dumped.substr(entry["dataPos"].asUInt(), entry["size"].asUInt()), one.payload) << i;
        expectedPosition += one.payload.size();
        joined += one.payload;
    }
    // Catches what the entry-by-entry check cannot see, such as extra bytes after the last packet.
    EXPECT_EQ(dumped, joined);
}

} // namespace
