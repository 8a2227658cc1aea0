/*
 * Pins the byte layout, the bounds and the cursor rules of CNetData, which packs fields into a
 * buffer owned by the caller and unpacks them again. Add and Del calls move one shared cursor,
 * which GetDataLen reports; they return its new position, or -1 when they refuse. A round trip is
 * therefore Prepare, the Add calls, Reset to go back to the start, and the Del calls in the same
 * order. A table of field kinds drives the first two tests, while the later ones take up strings,
 * raw copies, misuse and the small protocol descriptor.
 */
#include "app/net/CNetData.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the bytes from the start up to the cursor, so it shows the packed data only while packing,
// before a Reset or a new Prepare moves the cursor back.
Bytes written(const CNetData& packer) {
    return Bytes(packer.GetData(), packer.GetData() + packer.GetDataLen());
}

// One field kind: how to write a sample value, the bytes it must give, and
// how to read it back and compare.
struct FieldCase {
    const char* label;
    std::function<int(CNetData&)> add;
    // Its size also serves as the field's width in the tests, both for the expected cursor and for
    // the capacity.
    Bytes bytes;
    // Returns what the Del call returned and tells through same whether the value matched.
    std::function<int(CNetData&, bool& same)> del;
};

// Callers name T outright, because the literal alone would deduce another type: 0xAB is an int,
// while DelByte takes a uint8_t&.
template <typename T>
std::function<int(CNetData&, bool&)> readsBack(int (CNetData::*del)(T&), T expected) {
    return [del, expected](CNetData& packer, bool& same) {
        // Zeroed first, and no sample in the table is zero, so a read that stores nothing cannot
        // pass as a match.
        T value{};
        const int result = (packer.*del)(value);
        // Compares the bits, so one template serves the integers and the float alike.
        same = std::memcmp(&value, &expected, sizeof(T)) == 0;
        return result;
    };
}

// Integers go out with the high byte first, but the float goes out low byte first: 1.0f is
// 0x3F800000 and is written 00 00 80 3F. The int sample -16909061 is 0xFEFDFCFB, four different
// bytes, so any swap of two would show.
std::vector<FieldCase> fieldCases() {
    return {
        {"byte", [](CNetData& p) { return p.AddByte(0xAB); }, {0xAB},
         readsBack<uint8_t>(&CNetData::DelByte, 0xAB)},
        {"char", [](CNetData& p) { return p.AddChar('z'); }, {'z'},
         readsBack<char>(&CNetData::DelChar, 'z')},
        {"word", [](CNetData& p) { return p.AddWord(0x1234); }, {0x12, 0x34},
         readsBack<uint16_t>(&CNetData::DelWord, 0x1234)},
        {"short", [](CNetData& p) { return p.AddShort(-2); }, {0xFF, 0xFE},
         readsBack<int16_t>(&CNetData::DelShort, -2)},
        {"dword", [](CNetData& p) { return p.AddDword(1); }, {0, 0, 0, 1},
         readsBack<uint32_t>(&CNetData::DelDword, 1)},
        {"int", [](CNetData& p) { return p.AddInt(-16909061); }, {0xFE, 0xFD, 0xFC, 0xFB},
         readsBack<int32_t>(&CNetData::DelInt, -16909061)},
        {"uint64", [](CNetData& p) { return p.AddUint64(1); }, {0, 0, 0, 0, 0, 0, 0, 1},
         readsBack<uint64_t>(&CNetData::DelUint64, 1)},
        {"int64", [](CNetData& p) { return p.AddInt64(INT64_MIN + 0x0102); },
         {0x80, 0, 0, 0, 0, 0, 0x01, 0x02},
         readsBack<int64_t>(&CNetData::DelInt64, INT64_MIN + 0x0102)},
        {"float", [](CNetData& p) { return p.AddFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F},
         readsBack<float>(&CNetData::DelFloat, 1.0f)},
    };
}

TEST(CNetData, EachFieldIsWrittenInItsByteOrderAndReadBack) {
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.label);
        unsigned char buffer[16];
        std::memset(buffer, 0x55, sizeof buffer);
        CNetData packer;
        packer.Prepare(buffer, sizeof buffer);
        // A leading byte puts the field under test at offset 1, which checks unaligned access and
        // that the result is the cursor and not the field's width: a dword gives 5, not 4.
        ASSERT_EQ(packer.AddByte(0x07), 1);
        EXPECT_EQ(c.add(packer), 1 + static_cast<int>(c.bytes.size()));
        Bytes expected{0x07};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(written(packer), expected);

        // Moves the cursor back to the start and leaves the bytes in place for the Del calls.
        packer.Reset();
        uint8_t first = 0;
        ASSERT_EQ(packer.DelByte(first), 1);
        bool same = false;
        EXPECT_EQ(c.del(packer, same), 1 + static_cast<int>(c.bytes.size()));
        EXPECT_TRUE(same);
    }
}

TEST(CNetData, AFieldThatWouldPassTheCapacityChangesNothing) {
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.label);
        const int width = static_cast<int>(c.bytes.size());
        unsigned char buffer[16];
        std::memset(buffer, 0x55, sizeof buffer);
        CNetData packer;
        // The leading char takes one byte of this, so each field is exactly one byte short: a
        // dword finds three left of the four it needs.
        packer.Prepare(buffer, width); // room for exactly one field
        ASSERT_EQ(packer.AddChar('a'), 1);
        EXPECT_EQ(c.add(packer), -1);
        EXPECT_EQ(packer.GetDataLen(), 1);
        // Starts at 1, so it covers the bytes left within the capacity as well as those past it. A
        // field must be checked whole before its first byte is stored.
        for (int i = 1; i < 16; ++i) {
            EXPECT_EQ(buffer[i], 0x55) << i;
        }
        // Reading past the end leaves the output untouched as well.
        packer.Reset();
        char skipped = 0;
        ASSERT_EQ(packer.DelChar(skipped), 1);
        bool same = true;
        EXPECT_EQ(c.del(packer, same), -1);
        EXPECT_EQ(packer.GetDataLen(), 1);
    }
}

TEST(CNetData, NineteenCharsFillANineteenByteBuffer) {
    unsigned char buffer[19];
    CNetData packer;
    packer.Prepare(buffer, sizeof buffer);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(packer.AddChar(static_cast<char>('a' + i)), i + 1);
    }
    // The buffer may be filled to its last byte, and only the twentieth char is refused, with the
    // cursor left at 19.
    EXPECT_EQ(packer.AddChar('x'), -1);
    EXPECT_EQ(packer.GetDataLen(), 19);
}

TEST(CNetData, WithThreeBytesLeftADwordIsRefusedButAWordFits) {
    unsigned char buffer[3] = {9, 9, 9};
    CNetData packer;
    packer.Prepare(buffer, sizeof buffer);
    EXPECT_EQ(packer.AddDword(0x01020304), -1);
    EXPECT_EQ(buffer[0], 9);
    // The refused dword left the cursor at 0, so a smaller field can still follow and ends at 2.
    EXPECT_EQ(packer.AddWord(0x0A0B), 2);
    EXPECT_EQ(written(packer), (Bytes{0x0A, 0x0B}));
}

TEST(CNetData, DwordReadsBigEndian) {
    unsigned char buffer[4] = {0x00, 0x00, 0x01, 0x00};
    CNetData packer;
    // Prepare alone is enough for reading a buffer that is already filled. The bytes 00 00 01 00
    // give 256; read low byte first they would give 65536.
    packer.Prepare(buffer, sizeof buffer);
    uint32_t value = 0;
    EXPECT_EQ(packer.DelDword(value), 4);
    EXPECT_EQ(value, 256u);
}

TEST(CNetData, ANewPackerRefusesEveryFieldButAnEmptyCopy) {
    CNetData packer;
    EXPECT_EQ(packer.GetData(), nullptr);
    EXPECT_EQ(packer.AddByte(1), -1);
    uint8_t value = 7;
    EXPECT_EQ(packer.DelByte(value), -1);
    EXPECT_EQ(value, 7);
    const char source = 'q';
    // A copy of no bytes needs no room, so it succeeds even without a buffer and returns the
    // cursor, 0.
    EXPECT_EQ(packer.AddBuf(&source, 0), 0);
    EXPECT_EQ(packer.GetDataLen(), 0);
}

TEST(CNetData, PrepareAfterUseStartsOverAndMisuseIsReported) {
    // Both messages are announced before the calls that cause them.
    tess::test::LogCapture::expectBrokenPrecondition("CNetData::Prepare: capacity must not be negative");
    tess::test::LogCapture::expectBrokenPrecondition("CNetData::Prepare: a buffer with room needs a pointer");
    unsigned char first[4];
    unsigned char second[2];
    CNetData packer;
    packer.Prepare(first, sizeof first);
    ASSERT_EQ(packer.AddWord(1), 2);
    packer.Prepare(second, sizeof second);
    EXPECT_EQ(packer.GetData(), second);
    EXPECT_EQ(packer.GetDataLen(), 0);

    tess::test::LogCapture log;
    // A refused Prepare keeps the earlier buffer and its cursor, so the word below still lands in
    // second and fills its two bytes.
    packer.Prepare(nullptr, 8);
    packer.Prepare(first, -1);
    EXPECT_EQ(packer.GetData(), second);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(packer.AddWord(2), 2);
}

TEST(CNetData, StrnlenStopsAtTheFirstZeroOrTheLimit) {
    EXPECT_EQ(CNetData::Strnlen("abc", 10), 3);
    EXPECT_EQ(CNetData::Strnlen("abcdef", 3), 3);
    // The limit would allow five characters, but the zero at index 2 ends the count.
    EXPECT_EQ(CNetData::Strnlen("ab\0cd", 5), 2);
    EXPECT_EQ(CNetData::Strnlen("abc", 0), 0);
    EXPECT_EQ(CNetData::Strnlen(nullptr, 4), 0);
}

TEST(CNetData, CountedStringsAreWrittenWithABigEndianCount) {
    struct Row {
        const char* label;
        // A std::string, so that a row can hold text with a zero inside it.
        std::string text;
        // Counts the terminator, so at most maxSize - 1 characters are written: a size of 4 cuts
        // "abcdef" to "abc". Sizes 1 and 0 both leave only the two count bytes.
        int maxSize;
        Bytes bytes;
    };
    const Row rows[] = {
        {"whole", "abc", 10, {0x00, 0x03, 'a', 'b', 'c'}},
        {"cut to the buffer", "abcdef", 4, {0x00, 0x03, 'a', 'b', 'c'}},
        {"embedded zero", std::string("ab\0cd", 5), 10, {0x00, 0x02, 'a', 'b'}},
        {"room for the terminator only", "abc", 1, {0x00, 0x00}},
        {"no room at all", "abc", 0, {0x00, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        unsigned char buffer[16];
        CNetData packer;
        packer.Prepare(buffer, sizeof buffer);
        EXPECT_EQ(packer.AddString(row.text.c_str(), row.maxSize),
                  static_cast<int>(row.bytes.size()));
        EXPECT_EQ(written(packer), row.bytes);
    }
}

TEST(CNetData, ACountedStringThatDoesNotFitIsNotStarted) {
    unsigned char buffer[4] = {7, 7, 7, 7};
    CNetData packer;
    packer.Prepare(buffer, sizeof buffer);
    // Needs two count bytes and three characters, five in all, against a buffer of four. The whole
    // length is checked before the count is written, so the first byte keeps its 7 and "ab" then
    // fits exactly.
    EXPECT_EQ(packer.AddString("abc", 10), -1);
    EXPECT_EQ(packer.GetDataLen(), 0);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(packer.AddString(nullptr, 10), -1);
    EXPECT_EQ(packer.AddString("ab", 10), 4);
}

TEST(CNetData, ALongTextIsCutToWhatTheCountCanSay) {
    const std::string text(70000, 'x');
    std::vector<unsigned char> buffer(80000);
    CNetData packer;
    packer.Prepare(buffer.data(), static_cast<int>(buffer.size()));
    // The size passed leaves room for all 70000 characters, so the cut comes from the 16-bit
    // count, whose largest value is 65535.
    EXPECT_EQ(packer.AddString(text.c_str(), static_cast<int>(text.size()) + 1), 2 + 65535);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xFF);
}

TEST(CNetData, CountedStringsReadBackWithATerminator) {
    unsigned char buffer[16];
    CNetData packer;
    packer.Prepare(buffer, sizeof buffer);
    ASSERT_EQ(packer.AddString("hello", 16), 7);
    // An empty string still writes its two count bytes, moving the cursor from 7 to 9.
    ASSERT_EQ(packer.AddString("", 16), 9);
    // The current length becomes the new capacity and the cursor goes back to 0. With the full 16
    // bytes the third read below would take its count from bytes that were never set.
    packer.Prepare(buffer, packer.GetDataLen()); // read only what was written
    // Exactly "hello" and its terminator, the smallest output that can take it.
    char out[6];
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(packer.DelString(out, sizeof out), 7);
    EXPECT_STREQ(out, "hello");
    EXPECT_EQ(packer.DelString(out, sizeof out), 9);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(packer.DelString(out, sizeof out), -1); // nothing left for the count
    EXPECT_EQ(packer.GetDataLen(), 9);
}

TEST(CNetData, ACountedStringThatDoesNotFitTheOutputLeavesTheCursorAfterTheCount) {
    unsigned char buffer[12] = {0x00, 0x0A, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    CNetData packer;
    packer.Prepare(buffer, sizeof buffer);
    char out[10];
    std::memset(out, 'Z', sizeof out);
    // The ten characters need eleven bytes with the terminator. The count has been consumed by
    // then, so a caller cannot simply retry with a larger output: the cursor stands at 2, on the
    // text.
    EXPECT_EQ(packer.DelString(out, sizeof out), -1);
    EXPECT_EQ(packer.GetDataLen(), 2);
    EXPECT_EQ(out[0], 'Z');

    // A count that claims more bytes than the buffer holds.
    unsigned char lying[4] = {0x00, 0x05, 'a', 'b'};
    // The output has room this time, so the refusal comes from the input: the count says 5 and two
    // bytes remain.
    packer.Prepare(lying, sizeof lying);
    char big[16];
    EXPECT_EQ(packer.DelString(big, sizeof big), -1);
    EXPECT_EQ(packer.GetDataLen(), 2);
    EXPECT_EQ(packer.DelString(nullptr, 16), -1);
}

TEST(CNetData, RawBytesAreCopiedAndBadArgumentsRefused) {
    unsigned char buffer[6];
    CNetData packer;
    packer.Prepare(buffer, sizeof buffer);
    const unsigned char source[4] = {1, 2, 3, 4};
    EXPECT_EQ(packer.AddBuf(source, 4), 4);
    // Four bytes are taken and two remain, so the copy is refused whole, with no part of it
    // written.
    EXPECT_EQ(packer.AddBuf(source, 4), -1);
    EXPECT_EQ(packer.AddBuf(source, -1), -1);
    EXPECT_EQ(packer.AddBuf(nullptr, 1), -1);
    EXPECT_EQ(packer.GetDataLen(), 4);
    packer.Reset();
    unsigned char out[4] = {};
    EXPECT_EQ(packer.DelBuf(nullptr, 1), -1);
    EXPECT_EQ(packer.DelBuf(out, -1), -1);
    // Reads are bounded by the capacity, here 6, so seven bytes are refused from the very start.
    EXPECT_EQ(packer.DelBuf(out, 7), -1);
    EXPECT_EQ(packer.DelBuf(out, 4), 4);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{1, 2, 3, 4}));
    // The cursor is at 4, so adding this length to it would overflow an int. The bounds check has
    // to hold without forming that sum.
    EXPECT_EQ(packer.AddBuf(source, INT32_MAX), -1);
}

TEST(CNetData, AProtocolDescriptorHoldsWhatItIsGiven) {
    CSDProtocol protocol;
    EXPECT_TRUE(protocol.GetName().empty());
    protocol.SetName("relay");
    protocol.SetMinMsgId(3);
    protocol.SetMaxMsgId(0xFFFFFFFF);
    // GetMsgList gives access to the descriptor's own list, so the push is still there when it is
    // asked for again.
    protocol.GetMsgList().push_back(5);
    EXPECT_EQ(protocol.GetName(), "relay");
    EXPECT_EQ(protocol.GetMinMsgId(), 3u);
    EXPECT_EQ(protocol.GetMaxMsgId(), 0xFFFFFFFFu);
    EXPECT_EQ(protocol.GetMsgList().size(), 1u);
}

} // namespace
