#include "engine/base/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tess::bytes {
namespace {

// Eight bytes whose every position is told apart by its value.
const std::string kBytes("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

// One bounded read at an offset into a buffer of a length: whether it is
// taken, and what each reader gives when it is.
struct Edge {
    const char* name;
    size_t length;
    size_t offset;
    bool fits16;
    bool fits32;
    bool fits64;
};

constexpr size_t kMax = std::numeric_limits<size_t>::max();

const Edge kEdges[] = {
    {"at the start", 8, 0, true, true, true},
    {"last whole 16-bit value", 8, 6, true, false, false},
    {"last whole 32-bit value", 8, 4, true, true, false},
    {"one past the last 16-bit value", 8, 7, false, false, false},
    {"one past the last 32-bit value", 8, 5, true, false, false},
    {"one past the last 64-bit value", 8, 1, true, true, false},
    {"at the end", 8, 8, false, false, false},
    {"past the end", 8, 9, false, false, false},
    {"empty buffer", 0, 0, false, false, false},
    {"offset near SIZE_MAX", 8, kMax, false, false, false},
    {"offset + 2 wraps", 8, kMax - 1, false, false, false},
    {"offset + 4 wraps", 8, kMax - 3, false, false, false},
    {"offset + 8 wraps", 8, kMax - 7, false, false, false},
    {"a negative offset turned unsigned", 8, static_cast<size_t>(-4), false, false, false},
};

uint64_t expectedBE(size_t offset, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(kBytes[offset + i]);
    }
    return value;
}

uint64_t expectedLE(size_t offset, size_t width) {
    uint64_t value = 0;
    for (size_t i = width; i > 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(kBytes[offset + i - 1]);
    }
    return value;
}

TEST(ByteOrderTest, ReadersTakeOnlyValuesWhollyInsideTheBuffer) {
    constexpr uint64_t kUntouched = 0xA5A5A5A5A5A5A5A5ull;
    for (const Edge& edge : kEdges) {
        SCOPED_TRACE(edge.name);
        const void* data = kBytes.data();
        uint16_t be16 = static_cast<uint16_t>(kUntouched), le16 = be16;
        uint32_t be32 = static_cast<uint32_t>(kUntouched), le32 = be32;
        uint64_t be64 = kUntouched, le64 = kUntouched;
        EXPECT_EQ(readU16BE(data, edge.length, edge.offset, &be16), edge.fits16);
        EXPECT_EQ(readU16LE(data, edge.length, edge.offset, &le16), edge.fits16);
        EXPECT_EQ(readU32BE(data, edge.length, edge.offset, &be32), edge.fits32);
        EXPECT_EQ(readU32LE(data, edge.length, edge.offset, &le32), edge.fits32);
        EXPECT_EQ(readU64BE(data, edge.length, edge.offset, &be64), edge.fits64);
        EXPECT_EQ(readU64LE(data, edge.length, edge.offset, &le64), edge.fits64);
        // A refused read leaves the output alone; a taken one reads the bytes
        // at the offset in the order asked for.
        EXPECT_EQ(be16, edge.fits16 ? expectedBE(edge.offset, 2) : static_cast<uint16_t>(kUntouched));
        EXPECT_EQ(le16, edge.fits16 ? expectedLE(edge.offset, 2) : static_cast<uint16_t>(kUntouched));
        EXPECT_EQ(be32, edge.fits32 ? expectedBE(edge.offset, 4) : static_cast<uint32_t>(kUntouched));
        EXPECT_EQ(le32, edge.fits32 ? expectedLE(edge.offset, 4) : static_cast<uint32_t>(kUntouched));
        EXPECT_EQ(be64, edge.fits64 ? expectedBE(edge.offset, 8) : kUntouched);
        EXPECT_EQ(le64, edge.fits64 ? expectedLE(edge.offset, 8) : kUntouched);

        // The std::string forms agree when the length is the string's.
        if (edge.length == kBytes.size()) {
            uint32_t fromString = 0;
            EXPECT_EQ(readU32BE(kBytes, edge.offset, &fromString), edge.fits32);
            if (edge.fits32) {
                EXPECT_EQ(fromString, be32);
            }
        }
    }
}

TEST(ByteOrderTest, SingleBytesAndNullArgumentsAreBounded) {
    uint8_t byte = 0;
    EXPECT_TRUE(readU8(kBytes.data(), kBytes.size(), 7, &byte));
    EXPECT_EQ(byte, 8);
    EXPECT_FALSE(readU8(kBytes.data(), kBytes.size(), 8, &byte));
    EXPECT_FALSE(readU8(kBytes.data(), 0, 0, &byte));
    EXPECT_EQ(byte, 8);

    uint32_t value = 7;
    EXPECT_FALSE(readU32BE(nullptr, 8, 0, &value));
    EXPECT_FALSE(readU32BE(kBytes.data(), kBytes.size(), 0, nullptr));
    EXPECT_EQ(value, 7u);

    const std::string empty;
    EXPECT_FALSE(readU16BE(empty, 0, nullptr));
    uint16_t small = 3;
    EXPECT_FALSE(readU16LE(empty, 0, &small));
    EXPECT_EQ(small, 3);
}

TEST(ByteOrderTest, HighBitsSurviveTheReaders) {
    const std::string high("\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8", 8);
    uint32_t be = 0, le = 0;
    ASSERT_TRUE(readU32BE(high, 0, &be));
    ASSERT_TRUE(readU32LE(high, 0, &le));
    EXPECT_EQ(be, 0xFFFEFDFCu);
    EXPECT_EQ(le, 0xFCFDFEFFu);
    uint64_t be64 = 0;
    ASSERT_TRUE(readU64BE(high, 0, &be64));
    EXPECT_EQ(be64, 0xFFFEFDFCFBFAF9F8ull);
    EXPECT_EQ(loadU16BE(high.data() + 6), 0xF9F8);
    EXPECT_EQ(loadU16LE(high.data() + 6), 0xF8F9);
}

TEST(ByteOrderTest, AppendersWriteTheOrderTheReadersRead) {
    const uint64_t values[] = {0, 1, 0x7F, 0x80, 0xFF, 0x1234, 0xFFFF, 0x01020304, 0xFFFFFFFFu,
                               0x8000000000000000ull, 0x0102030405060708ull, std::numeric_limits<uint64_t>::max()};
    for (uint64_t value : values) {
        SCOPED_TRACE(value);
        std::string out = "head";
        appendU8(out, static_cast<uint8_t>(value));
        appendU16BE(out, static_cast<uint16_t>(value));
        appendU16LE(out, static_cast<uint16_t>(value));
        appendU32BE(out, static_cast<uint32_t>(value));
        appendU32LE(out, static_cast<uint32_t>(value));
        appendU64BE(out, value);
        appendU64LE(out, value);
        ASSERT_EQ(out.size(), 4u + 1 + 2 + 2 + 4 + 4 + 8 + 8);
        EXPECT_EQ(out.substr(0, 4), "head");

        size_t at = 4;
        uint8_t u8 = 0;
        uint16_t be16 = 0, le16 = 0;
        uint32_t be32 = 0, le32 = 0;
        uint64_t be64 = 0, le64 = 0;
        ASSERT_TRUE(readU8(out.data(), out.size(), at, &u8));
        ASSERT_TRUE(readU16BE(out, at += 1, &be16));
        ASSERT_TRUE(readU16LE(out, at += 2, &le16));
        ASSERT_TRUE(readU32BE(out, at += 2, &be32));
        ASSERT_TRUE(readU32LE(out, at += 4, &le32));
        ASSERT_TRUE(readU64BE(out, at += 4, &be64));
        ASSERT_TRUE(readU64LE(out, at += 8, &le64));
        EXPECT_EQ(at + 8, out.size());
        EXPECT_EQ(u8, static_cast<uint8_t>(value));
        EXPECT_EQ(be16, static_cast<uint16_t>(value));
        EXPECT_EQ(le16, static_cast<uint16_t>(value));
        EXPECT_EQ(be32, static_cast<uint32_t>(value));
        EXPECT_EQ(le32, static_cast<uint32_t>(value));
        EXPECT_EQ(be64, value);
        EXPECT_EQ(le64, value);
    }
    // Network order is most significant byte first.
    std::string wire;
    appendU32BE(wire, 0x0A0B0C0Du);
    EXPECT_EQ(wire, std::string("\x0A\x0B\x0C\x0D", 4));
    wire.clear();
    appendU32LE(wire, 0x0A0B0C0Du);
    EXPECT_EQ(wire, std::string("\x0D\x0C\x0B\x0A", 4));
}

TEST(ByteOrderTest, StoresWriteInPlaceWhatTheAppendersAppendAndNothingBeside) {
    // Each store lands between two guard bytes, over a buffer of its width.
    struct Store {
        const char* name;
        size_t width;
        void (*store)(void*, uint64_t);
        void (*append)(std::string&, uint64_t);
    };
    const Store stores[] = {
        {"U16BE", 2, [](void* p, uint64_t v) { storeU16BE(p, static_cast<uint16_t>(v)); },
         [](std::string& o, uint64_t v) { appendU16BE(o, static_cast<uint16_t>(v)); }},
        {"U16LE", 2, [](void* p, uint64_t v) { storeU16LE(p, static_cast<uint16_t>(v)); },
         [](std::string& o, uint64_t v) { appendU16LE(o, static_cast<uint16_t>(v)); }},
        {"U32BE", 4, [](void* p, uint64_t v) { storeU32BE(p, static_cast<uint32_t>(v)); },
         [](std::string& o, uint64_t v) { appendU32BE(o, static_cast<uint32_t>(v)); }},
        {"U32LE", 4, [](void* p, uint64_t v) { storeU32LE(p, static_cast<uint32_t>(v)); },
         [](std::string& o, uint64_t v) { appendU32LE(o, static_cast<uint32_t>(v)); }},
        {"U64BE", 8, [](void* p, uint64_t v) { storeU64BE(p, v); },
         [](std::string& o, uint64_t v) { appendU64BE(o, v); }},
        {"U64LE", 8, [](void* p, uint64_t v) { storeU64LE(p, v); },
         [](std::string& o, uint64_t v) { appendU64LE(o, v); }},
    };
    const uint64_t values[] = {0, 0x80, 0xFFFF, 0x01020304, 0x8000000000000000ull, 0x0102030405060708ull,
                               std::numeric_limits<uint64_t>::max()};
    for (const Store& store : stores) {
        for (uint64_t value : values) {
            SCOPED_TRACE(std::string(store.name) + " " + std::to_string(value));
            std::string expected;
            store.append(expected, value);
            ASSERT_EQ(expected.size(), store.width);
            std::string buffer(store.width + 2, '\x5A');
            store.store(&buffer[1], value);
            EXPECT_EQ(buffer.substr(1, store.width), expected);
            EXPECT_EQ(buffer.front(), '\x5A');
            EXPECT_EQ(buffer.back(), '\x5A');
        }
    }
    // A stored value reads back, also from an odd address.
    unsigned char bytes[9] = {};
    storeU32BE(bytes + 1, 0xFFFEFDFCu);
    EXPECT_EQ(loadU32BE(bytes + 1), 0xFFFEFDFCu);
    storeU64LE(bytes + 1, 0x0102030405060708ull);
    EXPECT_EQ(loadU64LE(bytes + 1), 0x0102030405060708ull);
    EXPECT_EQ(bytes[1], 0x08);
    EXPECT_EQ(bytes[8], 0x01);
}

} // namespace
} // namespace tess::bytes
