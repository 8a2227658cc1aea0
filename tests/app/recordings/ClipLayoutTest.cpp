// The clip layout against clips written by the python writer (openssl's
// ciphers): heads, tables, units and records read back as written, heads
// refused for the faults that make them useless, records cut at the
// filler rules; and our own writer gives the writer's bytes.
#include "app/recordings/ClipLayout.h"

#include "tests/app/recordings/ClipFixture.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

using cliplayout::HeadResult;

// writeClip returns the clip's bytes together with the offsets and key sizes it used, and the
// reader has to arrive at the same values. Second 2 is emptied so that a gap lies between two
// seconds with data.
TEST(ClipLayoutTest, ReadsTheHeadTablesUnitsAndRecordsTheWriterWrote) {
    TempHome home;
    ClipSpecification spec = sampleClip(4);
    spec.seconds[2].clear(); // a second without data
    const WrittenClip clip = writeClip(spec, home.file("clip.fm"));
    ASSERT_FALSE(clip.bytes.empty());

    cliplayout::ClipHead head;
    ASSERT_EQ(HeadResult::Ok, cliplayout::readClipHead(clip.bytes, kTestServerKey, head));
    EXPECT_EQ(uint32_t(640), uint32_t(head.header.width));
    EXPECT_EQ(uint32_t(360), uint32_t(head.header.height));
    EXPECT_EQ(uint32_t(16000u), uint32_t(head.header.audio_sample_rate));
    EXPECT_EQ(0x31637661u, uint32_t(head.header.video_codec_tag));
    EXPECT_EQ(uint32_t(1000), uint32_t(head.header.time_base));
    EXPECT_EQ(uint32_t(4), uint32_t(head.header.length));
    EXPECT_EQ(spec.videoExtradata, head.videoExtradata);
    EXPECT_EQ(spec.audioExtradata, head.audioExtradata);
    // The tables are compared over every slot, the empty second 2 included, so a reader that went
    // wrong only around the gap would still be caught.
    for (size_t s = 0; s < cliplayout::kSecondSlots; ++s) {
        EXPECT_EQ(clip.offsets[s], cliplayout::secondOffset(head.header, s)) << s;
        EXPECT_EQ(clip.keys[s], cliplayout::keySize(head.header, s)) << s;
    }
    EXPECT_TRUE(cliplayout::secondHasData(head.header, 0));
    EXPECT_FALSE(cliplayout::secondHasData(head.header, 2));

    // Second 1: its key unit, then its other records up to second 3's start.
    const std::string data = clip.bytes.substr(cliplayout::kHeadSize);
    // Offsets count from the end of the head, which is why the head was cut off the bytes above.
    // The key unit lies first in its second and the other records follow it directly.
    const size_t keyAt = clip.offsets[1];
    const size_t restAt = keyAt + clip.keys[1];
    std::vector<std::string> records;
    // The key unit and the rest of a second are encrypted apart, so each is decrypted on its own
    // before it is cut. cutRecords appends to the vector it is given, and the two calls together
    // build one list in stored order.
    cliplayout::cutRecords(cliplayout::decryptUnit(kTestCameraKey, data.data() + keyAt, clip.keys[1]), records);
    cliplayout::cutRecords(cliplayout::decryptUnit(kTestCameraKey, data.data() + restAt, clip.offsets[3] - restAt),
                           records);
    // stored() is a whole record as it lies in the unit, head and payload, which is also the form
    // cutRecords returns.
    std::vector<std::string> expected;
    for (const ClipRecord& record : spec.seconds[1]) {
        expected.push_back(record.stored());
    }
    EXPECT_EQ(expected, records);
}

// Heads are compared decrypted and only over their used part, because their filler differs from
// one writing to the next. The key unit has no such freedom and is compared as encrypted bytes.
TEST(ClipLayoutTest, OurWriterGivesTheBytesOfTheIndependentWriter) {
    TempHome home;
    const ClipSpecification spec = sampleClip(3);
    const WrittenClip clip = writeClip(spec, home.file("clip.fm"));
    ASSERT_FALSE(clip.bytes.empty());
    cliplayout::ClipHead head;
    ASSERT_EQ(HeadResult::Ok, cliplayout::readClipHead(clip.bytes, kTestServerKey, head));
    const std::string written =
        cliplayout::encodeClipHead(head.header, head.videoExtradata, head.audioExtradata, kTestServerKey);
    // The same header and extradata; the rest of the head is filler of
    // pseudo-random bytes, new at every writing.
    std::string theirs;
    std::string ours;
    cliplayout::ClipHead again;
    // The optional last argument receives the whole decrypted head, filler included, which the
    // fields of ClipHead do not show.
    ASSERT_EQ(HeadResult::Ok, cliplayout::readClipHead(clip.bytes, kTestServerKey, head, &theirs));
    ASSERT_EQ(HeadResult::Ok, cliplayout::readClipHead(written, kTestServerKey, again, &ours));
    // The header and both extradata blocks lie back to back at the start of the head, and
    // everything behind them is filler.
    const size_t used = kVideoHeaderSize + spec.videoExtradata.size() + spec.audioExtradata.size();
    ASSERT_EQ(cliplayout::kHeadSize, ours.size());
    EXPECT_EQ(theirs.substr(0, used), ours.substr(0, used));
    // Guards against a writer that leaves the filler as zero bytes.
    EXPECT_NE(std::string(cliplayout::kHeadSize - used, '\0'), ours.substr(used));
    const std::string writtenAgain =
        cliplayout::encodeClipHead(head.header, head.videoExtradata, head.audioExtradata, kTestServerKey);
    // The same input under the same key still gives another head, so written heads cannot be
    // compared byte for byte.
    EXPECT_NE(written, writtenAgain);

    std::string plain;
    for (const ClipRecord& record : spec.seconds[0]) {
        // buildRecord takes the flag byte as it is to be written. The mark bit has to be put in by
        // the caller, or cutRecords would take the record for filler.
        plain += cliplayout::buildRecord(record.flags | cliplayout::kRecordMark, record.time, record.payload);
    }
    // Only the first record of a second goes into its key unit, so its stored size says where to
    // cut the joined records.
    const std::string keyPlain = plain.substr(0, spec.seconds[0][0].stored().size());
    EXPECT_EQ(clip.bytes.substr(cliplayout::kHeadSize, clip.keys[0]),
              cliplayout::encryptUnit(kTestCameraKey, keyPlain));
}

// Each row departs from a good head in one respect, and the first row sits just inside the limit
// that the second one crosses.
TEST(ClipLayoutTest, RefusesHeadsThatCannotServe) {
    TempHome home;
    struct Case {
        const char* what;
        int timeBase;
        int length;
        std::string key;
        size_t cut; // bytes of the head given
        HeadResult expected;
    };
    const Case cases[] = {
        {"length 70 is taken", 1000, 70, kTestServerKey, cliplayout::kHeadSize, HeadResult::Ok},
        {"length 71 is not", 1000, 71, kTestServerKey, cliplayout::kHeadSize, HeadResult::BadLength},
        {"time base 0", 0, 3, kTestServerKey, cliplayout::kHeadSize, HeadResult::BadTimeBase},
        {"a key of another size", 1000, 3, "short", cliplayout::kHeadSize, HeadResult::Undecryptable},
        {"707 bytes", 1000, 3, kTestServerKey, cliplayout::kHeadSize - 1, HeadResult::Short},
    };
    for (const Case& c : cases) {
        // The clip holds two seconds of data whatever length its head claims. That does no harm
        // here, since readClipHead is given the head alone.
        ClipSpecification spec = sampleClip(2);
        spec.timeBase = c.timeBase;
        spec.length = c.length;
        const WrittenClip clip = writeClip(spec, home.file("clip.fm"));
        ASSERT_FALSE(clip.bytes.empty()) << c.what;
        cliplayout::ClipHead head;
        // The cut gives at most kHeadSize bytes, 708, and the last row one byte less, which is
        // already refused as Short before any field is of use.
        EXPECT_EQ(c.expected, cliplayout::readClipHead(clip.bytes.substr(0, c.cut), c.key, head)) << c.what;
    }
}

// A head whose extradata sizes cannot be met is reported as ShortExtradata, yet its header is
// still filled in, so a caller may go on with the header fields.
TEST(ClipLayoutTest, ExtradataLongerThanTheHeadKeepsTheHeaderOnly) {
    t_VideoHeader header{};
    header.time_base = 1000;
    header.length = 5;
    std::string head = cliplayout::encodeClipHead(header, "", "", kTestServerKey);
    ASSERT_EQ(cliplayout::kHeadSize, head.size());
    // Claim 200 bytes of video extradata: more than the sealed head holds.
    header.video_extra_size = 200;
    // The head is put together by hand, because the claimed 200 bytes are not there and
    // encodeClipHead is not the means to write such a head.
    std::string plain = cliplayout::headerToWire(header);
    plain.resize(cliplayout::kHeadSize, '\0');
    unsigned char iv[16] = {};
    // The first 4 bytes stay in the clear and the other 704 are encrypted, which is 44 whole AES
    // blocks of 16 bytes.
    head = plain.substr(0, 4) + EncodeCBCAES(kTestServerKey, plain.substr(4), iv);
    cliplayout::ClipHead read;
    EXPECT_EQ(HeadResult::ShortExtradata, cliplayout::readClipHead(head, kTestServerKey, read));
    EXPECT_EQ(uint32_t(5), uint32_t(read.header.length));
    EXPECT_TRUE(read.videoExtradata.empty());
    // encodeClipHead reports a refusal as an empty string, so its result has to be tested before
    // it is written anywhere.
    EXPECT_TRUE(cliplayout::encodeClipHead(header, std::string(120, 'x'), "", kTestServerKey).empty());
}

// A record is a 9 byte head and its payload. Cutting ends as Filler when fewer than 9 bytes are
// left or the next byte lacks the mark bit, and as Overrun when a marked head asks for more
// payload than the unit has.
TEST(ClipLayoutTest, CutsRecordsAtTheFillerRules) {
    const std::string two = cliplayout::buildRecord(0x82, 1, "abcde") + cliplayout::buildRecord(0x80, 2, "xyz");
    struct Case {
        const char* what;
        std::string plain;
        size_t records;
        cliplayout::CutEnd end;
    };
    // 9 + 5 is 14 bytes, so 2 filler bytes bring it to one 16 byte block. Cut to 12 bytes it keeps
    // its head but only 3 of the 5 payload bytes, which makes an Overrun.
    const std::string fourteen = cliplayout::buildRecord(0x80, 7, "12345");
    const Case cases[] = {
        {"two records and 12 filler bytes", two + std::string(12, '\0'), 2, cliplayout::CutEnd::Filler},
        {"9 + 5 bytes and 2 filler bytes", fourteen + std::string(2, '\0'), 1, cliplayout::CutEnd::Filler},
        {"9 + 5 bytes and 3 filler bytes", fourteen + std::string(3, '\0'), 1, cliplayout::CutEnd::Filler},
        {"a record ending the unit exactly", fourteen, 1, cliplayout::CutEnd::Filler},
        {"an empty record ending the unit", cliplayout::buildRecord(0x81, 9, ""), 1, cliplayout::CutEnd::Filler},
        {"8 bytes of a head", fourteen.substr(0, 8), 0, cliplayout::CutEnd::Filler},
        {"a head whose payload is cut", fourteen.substr(0, 12), 0, cliplayout::CutEnd::Overrun},
        {"no mark bit", std::string(1, '\x02') + two.substr(1), 0, cliplayout::CutEnd::Filler},
        {"a size beyond the unit", cliplayout::buildRecord(0x80, 1, "ab").substr(0, 5) + std::string("\x7f\xff\xff\xff", 4) +
                                       std::string(20, 'q'),
         0, cliplayout::CutEnd::Overrun},
    };
    for (const Case& c : cases) {
        std::vector<std::string> records;
        EXPECT_EQ(c.end, cliplayout::cutRecords(c.plain, records)) << c.what;
        EXPECT_EQ(c.records, records.size()) << c.what;
        // The cut in place finds the same records where they lie.
        std::vector<cliplayout::RecordSpan> spans;
        EXPECT_EQ(c.end, cliplayout::cutRecordSpans(c.plain.data(), c.plain.size(), spans)) << c.what;
        // The loop below indexes records by the spans, so the counts must be equal before it runs.
        ASSERT_EQ(records.size(), spans.size()) << c.what;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(records[i], c.plain.substr(spans[i].offset, spans[i].size)) << c.what;
        }
    }
}

// decryptUnitInto spares the caller a fresh buffer for each unit. The price is that the buffer's
// own size says nothing about the unit, and only the length may be used to read it.
TEST(ClipLayoutTest, AKeptBufferIsReusedWithoutClearingAndTheLengthSaysWhatIsNew) {
    const std::string small = cliplayout::encryptUnit(kTestCameraKey, cliplayout::buildRecord(0x80, 1, "abc"));
    const std::string large =
        cliplayout::encryptUnit(kTestCameraKey, cliplayout::buildRecord(0x82, 2, std::string(100, 'k')));
    std::string kept;
    // Starts at a value no call here should leave, so a length that was not written would show.
    size_t length = 99;
    ASSERT_TRUE(cliplayout::decryptUnitInto(kTestCameraKey, large.data(), large.size(), kept, &length));
    EXPECT_EQ(large.size(), length);
    EXPECT_EQ(cliplayout::decryptUnit(kTestCameraKey, large.data(), large.size()), kept.substr(0, length));
    // A shorter unit after it: the buffer keeps its size, the length is the unit's.
    ASSERT_TRUE(cliplayout::decryptUnitInto(kTestCameraKey, small.data(), small.size(), kept, &length));
    EXPECT_EQ(small.size(), length);
    // The bytes from length up to kept.size() are still those of the larger unit and must not be
    // cut into records.
    EXPECT_EQ(large.size(), kept.size());
    EXPECT_EQ(cliplayout::decryptUnit(kTestCameraKey, small.data(), small.size()), kept.substr(0, length));
    // Refusals leave a length of 0.
    EXPECT_FALSE(cliplayout::decryptUnitInto(kTestCameraKey, small.data(), 15, kept, &length));
    EXPECT_EQ(0u, length);
    // A key of the wrong size is refused in the same way as a unit of 15 bytes, one short of an
    // AES block.
    EXPECT_FALSE(cliplayout::decryptUnitInto("bad key", small.data(), small.size(), kept, &length));
    EXPECT_EQ(0u, length);
}

TEST(ClipLayoutTest, UnitsShorterThanABlockOrUnderAForeignKeyGiveNothing) {
    const std::string unit = cliplayout::encryptUnit(kTestCameraKey, cliplayout::buildRecord(0x82, 0, "key frame"));
    EXPECT_TRUE(cliplayout::decryptUnit(kTestCameraKey, unit.data(), 15).empty());
    EXPECT_TRUE(cliplayout::decryptUnit("bad key", unit.data(), unit.size()).empty());
    // Decrypting does not strip the filler: the plain unit is as long as the encrypted one, and
    // cutRecords finds where the records end.
    EXPECT_EQ(unit.size(), cliplayout::decryptUnit(kTestCameraKey, unit.data(), unit.size()).size());
}

} // namespace
} // namespace tess::test
