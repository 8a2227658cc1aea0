/*
 * Builds header records byte by byte and checks what readStreamHeaderRecord makes of them: the
 * fields in host order, then the video block and the audio block that follow the header. The
 * builder takes the stated lengths and the number of bytes really present separately, so a record
 * can promise more than it holds. The tests cover a complete record, the refusals, and the
 * smallest and largest lengths accepted.
 */
#include "app/video/StreamHeaderRecord.h"

#include "app/video/MemoryInput.h"

#include <gtest/gtest.h>

#include <string>

using streamintake::HeaderRecordResult;
using streamintake::readStreamHeaderRecord;
using streamintake::StreamHeaderRecord;

namespace {

// Overwrites two bytes in place, so the string must already reach offset + 1. 1280 is 0x0500 and
// is stored as 05 00; bits above the lowest sixteen are lost.
void putU16BE(std::string& bytes, size_t offset, size_t value) {
    bytes[offset] = static_cast<char>((value >> 8) & 0xff);
    bytes[offset + 1] = static_cast<char>(value & 0xff);
}

// A header as a sender writes it (big-endian), stating the two set-up
// lengths, followed by `present` bytes of set-up data.
std::string headerRecord(size_t videoLength, size_t audioLength, size_t present) {
    std::string bytes(kVideoHeaderSize, '\0');
    bytes[4] = 'a'; bytes[5] = 'v'; bytes[6] = 'c'; bytes[7] = '1';
    putU16BE(bytes, 8, 1280);
    putU16BE(bytes, 21, 1000);
    putU16BE(bytes, streamintake::kHeaderVideoExtradataLengthOffset, videoLength);
    putU16BE(bytes, streamintake::kHeaderAudioExtradataLengthOffset, audioLength);
    for (size_t i = 0; i < present; ++i) {
        // The first videoLength bytes are 'v' and the rest 'a', so a block cut at the wrong place
        // shows up as mixed letters.
        bytes += static_cast<char>(i < videoLength ? 'v' : 'a');
    }
    return bytes;
}

TEST(StreamHeaderRecord, ReadsTheHeaderInHostOrderAndBothSetUpBlocks) {
    // Bytes after the stated 20 + 5 must neither cause a refusal nor end up in the audio block.
    const std::string bytes = headerRecord(20, 5, 25) + "trailing";
    StreamHeaderRecord out;
    ASSERT_EQ(readStreamHeaderRecord(bytes.data(), bytes.size(), out), HeaderRecordResult::Ok);
    // The unary plus passes a promoted copy, so EXPECT_EQ does not bind a reference to the header
    // field itself.
    EXPECT_EQ(+out.header.time_base, 1000);
    EXPECT_EQ(+out.header.width, 1280);
    EXPECT_EQ(+out.header.video_extra_size, 20);
    EXPECT_EQ(+out.header.audio_extra_size, 5);
    EXPECT_EQ(out.videoExtradata, std::string(20, 'v'));
    EXPECT_EQ(out.audioExtradata, std::string(5, 'a'));
}

// Records that do not hold what they state are refused whole; the output
// keeps what it held.
TEST(StreamHeaderRecord, RefusesRecordsThatDoNotHoldWhatTheyState) {
    // The last case states 0xffff audio bytes and supplies none, yet expects ExtradataTooLong: the
    // limit takes precedence over missing data.
    const struct {
        const char* what;
        std::string bytes;
        HeaderRecordResult result;
    } cases[] = {
        {"empty", "", HeaderRecordResult::Short},
        {"a header cut short", headerRecord(0, 0, 0).substr(0, kVideoHeaderSize - 1), HeaderRecordResult::Short},
        {"one set-up byte missing", headerRecord(20, 5, 24), HeaderRecordResult::Short},
        {"audio block missing", headerRecord(0, 5, 0), HeaderRecordResult::Short},
        {"video block past the limit", headerRecord(kVideoExtradataMaxLength + 1, 0, kVideoExtradataMaxLength + 1),
         HeaderRecordResult::ExtradataTooLong},
        {"audio block past the limit", headerRecord(0, 0xffff, 0), HeaderRecordResult::ExtradataTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StreamHeaderRecord out;
        out.videoExtradata = "kept";
        EXPECT_EQ(readStreamHeaderRecord(c.bytes.data(), c.bytes.size(), out), c.result);
        EXPECT_EQ(out.videoExtradata, "kept");
        // Every record here but the empty one carries 1000 in this field, so 0 shows that the
        // header was not copied before the refusal.
        EXPECT_EQ(+out.header.time_base, 0);
    }
}

TEST(StreamHeaderRecord, ZeroLengthsAndTheLargestBlocksAreRead) {
    // The limit itself is still accepted, while one byte more is refused above. With length 0 the
    // record is the header alone.
    for (size_t length : {size_t(0), size_t(kVideoExtradataMaxLength)}) {
        const std::string bytes = headerRecord(length, length, 2 * length);
        StreamHeaderRecord out;
        ASSERT_EQ(readStreamHeaderRecord(bytes.data(), bytes.size(), out), HeaderRecordResult::Ok);
        EXPECT_EQ(out.videoExtradata.size(), length);
        EXPECT_EQ(out.audioExtradata.size(), length);
    }
}

} // namespace
