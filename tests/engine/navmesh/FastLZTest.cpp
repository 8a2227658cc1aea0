// The FastLZ codec against hand-written streams of both levels, round trips
// at the sizes that matter, and damaged streams.
#include "engine/navmesh/FastLZ.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fastlztest {

using Bytes = std::vector<std::uint8_t>;

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform. Such
// data has hardly any repeats and ends up almost wholly as literals.
Bytes randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    return out;
}

// Text-like data: words from a small vocabulary, so matches of every length
// and distance occur.
Bytes repetitiveBytes(std::size_t n, std::uint32_t seed) {
    static const char* const kWords[] = {"tile ", "cache ", "layer ", "mesh ", "agent ", "obstacle ",
                                         "0000000000000000", "navigation ", "\x01\x02\x03\x04"};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        // The size is tested per character, so the last word may be cut short and the result has
        // exactly n bytes.
        for (; *w != 0 && out.size() < n; ++w) {
            out.push_back(static_cast<std::uint8_t>(*w));
        }
    }
    return out;
}

Bytes compressed(int level, const Bytes& input) {
    // The buffer is one byte larger than fastlz_bound; the round-trip test asserts separately that
    // the stream fits the bound itself. A result of 0 becomes an empty vector, which callers check
    // before they read the first byte.
    Bytes out(static_cast<std::size_t>(fastlz_bound(static_cast<int>(input.size()))) + 1);
    const int n = fastlz_compress_level(level, input.data(), static_cast<int>(input.size()), out.data());
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Decodes into a heap block of exactly maxout bytes, so that a write past it
// is caught by the address checker.
Bytes decompressed(const Bytes& stream, int maxout, int* count = nullptr) {
    // An output size of 0 still gets a one-byte block, so the decoder receives a real pointer,
    // while maxout itself is passed on unchanged.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[static_cast<std::size_t>(maxout > 0 ? maxout : 1)]);
    const int n = fastlz_decompress(stream.data(), static_cast<int>(stream.size()), block.get(), maxout);
    if (count != nullptr) {
        *count = n;
    }
    // Both a zero and a negative result give an empty vector; a test that must tell them apart
    // passes count.
    return Bytes(block.get(), block.get() + (n > 0 ? n : 0));
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Literal instructions for the given bytes, 32 at a time.
Bytes literalRuns(const Bytes& data) {
    Bytes out;
    for (std::size_t i = 0; i < data.size(); i += 32) {
        const std::size_t run = std::min<std::size_t>(32, data.size() - i);
        // The control byte holds the run length less one, 0 to 31, so 33 bytes become 0x1F with 32
        // bytes and then 0x00 with one. The top three bits of the first byte stay 0, which marks
        // level 1; for level 2 the caller sets 0x20 in it.
        out.push_back(static_cast<std::uint8_t>(run - 1));
        out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + run));
    }
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// In the table of damaged streams expected stays empty, because there the returned count is
// checked instead.
struct HandStream {
    const char* what;
    Bytes stream;
    Bytes expected;
};

TEST(FastLZ, HandWrittenStreamsOfBothLevelsDecodeToTheirBytes) {
    const Bytes far = randomBytes(9000, 7);
    const Bytes window = randomBytes(8192, 8);
    // A match byte holds a length field in its top three bits and the high part of the distance
    // below. 0x40 0x00 means 2 + 2 = 4 bytes from distance 1, which turns "a" into "aaaaa". Field
    // 7 adds length bytes: 0xE0 0xFF 0x00 copies 9 + 255 = 264 bytes, and at level 2 0xE0 0xFF
    // 0x0A 0x00 copies 9 + 255 + 10 = 274. The far match 0x7F 0xFF 0x03 0x28 copies 5 bytes from
    // 8192 + 808 = 9000 back.
    const std::vector<HandStream> cases = {
        {"level 1 literal run", {0x02, 'a', 'b', 'c'}, text("abc")},
        {"level 1 short overlapping match", {0x00, 'a', 0x40, 0x00}, text("aaaaa")},
        {"level 1 match with one length byte", {0x02, 'a', 'b', 'c', 0xE0, 0x00, 0x02}, text("abcabcabcabc")},
        {"level 1 longest match", {0x00, 'z', 0xE0, 0xFF, 0x00}, Bytes(265, 'z')},
        {"level 1 match 8192 back", concat({literalRuns(window), {0x3F, 0xFF}}),
         concat({window, Bytes(window.begin(), window.begin() + 3)})},
        {"level 2 literal run", {0x22, 'a', 'b', 'c'}, text("abc")},
        {"level 2 chained length", {0x20, 'x', 0xE0, 0xFF, 0x0A, 0x00}, Bytes(275, 'x')},
        {"level 2 far match", concat({literalRuns(far), {0x7F, 0xFF, 0x03, 0x28}}),
         concat({far, Bytes(far.begin(), far.begin() + 5)})},
    };
    for (const auto& c : cases) {
        Bytes stream = c.stream;
        // literalRuns writes level 1 streams, so the long level 2 cases get their level mark here.
        // The choice rests on the name prefix and the size; the short level 2 streams already
        // carry 0x20.
        if (std::string(c.what).rfind("level 2", 0) == 0 && c.stream.size() > 100) {
            stream[0] |= 0x20;
        }
        // The output limit equals the expected size, so the decoder must also accept a result that
        // fills the buffer exactly.
        EXPECT_EQ(decompressed(stream, static_cast<int>(c.expected.size())), c.expected) << c.what;
    }
}

TEST(FastLZ, TheSameMatchBytesMeanADifferentDistanceAtLevel2) {
    // 31/255 is the longest near distance at level 1 and the escape to a far
    // distance at level 2, where two more bytes follow.
    const Bytes window = randomBytes(8192, 9);
    Bytes level1 = concat({literalRuns(window), {0x3F, 0xFF}});
    Bytes level2 = level1;
    level2[0] |= 0x20;
    EXPECT_EQ(decompressed(level1, 9000).size(), 8195u);
    EXPECT_TRUE(decompressed(level2, 9000).empty()) << "a far distance needs two more bytes";
    // Two zero bytes add nothing to the far base of 8192, so the match now reaches the same three
    // bytes as at level 1.
    level2.push_back(0x00);
    level2.push_back(0x00);
    EXPECT_EQ(decompressed(level2, 9000), concat({window, Bytes(window.begin(), window.begin() + 3)}));
}

TEST(FastLZ, RoundTripsBothLevelsAtTheSizesThatMatter) {
    // The sizes sit around the limits of the format: 32 is the longest literal run, 8192 the
    // longest distance at level 1, and 65536 the size from which fastlz_compress picks level 2.
    const std::size_t sizes[] = {1, 2, 3, 4, 31, 32, 33, 100, 8191, 8192, 8193, 65535, 65536, 65537, 300000};
    std::uint32_t seed = 1;
    for (std::size_t n : sizes) {
        for (const Bytes& input : {randomBytes(n, seed), repetitiveBytes(n, seed + 1000), Bytes(n, 0x55)}) {
            for (int level : {1, 2}) {
                const Bytes stream = compressed(level, input);
                ASSERT_GT(stream.size(), 0u);
                ASSERT_LE(stream.size(), static_cast<std::size_t>(fastlz_bound(static_cast<int>(n))));
                // The top three bits of the first byte store the level less one.
                EXPECT_EQ(stream[0] >> 5, level - 1) << "level bits, size " << n;
                EXPECT_EQ(decompressed(stream, static_cast<int>(n)), input) << "level " << level << " size " << n;
            }
            ++seed;
        }
    }
}

TEST(FastLZ, RepetitiveDataShrinksAndLevel2ReachesFurtherBack) {
    // A 20,000-byte random block repeated: only level 2's far distances reach
    // the first copy.
    const Bytes block = randomBytes(20000, 3);
    const Bytes input = concat({block, block});
    const Bytes level1 = compressed(1, input);
    const Bytes level2 = compressed(2, input);
    // The copy lies 20000 bytes back, beyond the 8192 that level 1 can reach, so everything stays
    // literal and costs one control byte per 32 bytes, about 41250 in all. Level 2 spends about
    // 20625 bytes on the first block and has to cover the second with few, long matches.
    EXPECT_GT(level1.size(), 40000u);
    EXPECT_LT(level2.size(), 21000u);
    EXPECT_EQ(decompressed(level2, 40000), input);
    // Level 1 copies at most 264 bytes a match, in three instruction bytes,
    // between a literal run at each end.
    EXPECT_LE(compressed(1, Bytes(100000, 0)).size(), 4 + 3 * (100000 / 264 + 1));
    // A chained length needs one byte per 255 copied, about 392 here, so the limit leaves just a
    // few bytes for everything else.
    EXPECT_LT(compressed(2, Bytes(100000, 0)).size(), 400u);
}

TEST(FastLZ, CompressChoosesTheLevelBySize) {
    for (std::size_t n : {std::size_t{65535}, std::size_t{65536}}) {
        const Bytes input = repetitiveBytes(n, 5);
        Bytes out(static_cast<std::size_t>(fastlz_bound(static_cast<int>(n))));
        const int size = fastlz_compress(input.data(), static_cast<int>(n), out.data());
        ASSERT_GT(size, 0);
        EXPECT_EQ(out[0] >> 5, n < 65536 ? 0 : 1);
    }
}

TEST(FastLZ, EmptyAndInvalidArgumentsGiveZero) {
    // The first two bytes form a valid stream for "a", so the zero for an output size of -1 below
    // comes from that size and not from the data.
    std::uint8_t in[4] = {0x00, 'a', 0, 0};
    std::uint8_t out[16];
    EXPECT_EQ(fastlz_compress_level(1, in, 0, out), 0);
    EXPECT_EQ(fastlz_compress_level(3, in, 2, out), 0);
    EXPECT_EQ(fastlz_compress_level(0, in, 2, out), 0);
    EXPECT_EQ(fastlz_compress(in, -1, out), 0);
    EXPECT_EQ(fastlz_decompress(in, 0, out, 16), 0);
    EXPECT_EQ(fastlz_decompress(in, 2, out, -1), 0);
    EXPECT_EQ(fastlz_bound(-1), 0);
    EXPECT_EQ(fastlz_bound(0), 1);
}

TEST(FastLZ, DamagedStreamsGiveZeroAndWriteNothingPastTheOutput) {
    const Bytes input = repetitiveBytes(5000, 11);
    for (int level : {1, 2}) {
        const Bytes good = compressed(level, input);
        int count = -1;
        // Too small an output: every size below the whole.
        for (int maxout : {0, 1, 100, 4999}) {
            decompressed(good, maxout, &count);
            EXPECT_EQ(count, 0) << "level " << level << " maxout " << maxout;
        }
        // Cut inside an instruction: the count is 0; cut at an instruction's
        // end the stream is a shorter valid one, and decodes to a prefix.
        for (std::size_t cut = 1; cut < good.size(); ++cut) {
            const Bytes prefix(good.begin(), good.begin() + static_cast<long>(cut));
            const Bytes out = decompressed(prefix, 5000, &count);
            ASSERT_GE(count, 0);
            // An empty result passes as well. The output limit equals the input size, so the
            // comparison stays inside input.
            EXPECT_TRUE(std::equal(out.begin(), out.end(), input.begin())) << "cut " << cut;
        }
    }
    // The first stream asks for distance 6 when one byte has been written. 0x05 announces six
    // literals but two follow. In a level 2 chain each 0xFF demands another length byte. The last
    // two carry 2 and 7 in their top bits, which would be levels 3 and 8.
    const std::vector<HandStream> bad = {
        {"match before any output", {0x00, 'a', 0x40, 0x05}, {}},
        {"literal run longer than the input", {0x05, 'a', 'b'}, {}},
        {"missing distance byte", {0x00, 'a', 0x40}, {}},
        {"missing length byte", {0x00, 'a', 0xE0}, {}},
        {"level 2 chain without its end", {0x20, 'a', 0xE0, 0xFF, 0xFF}, {}},
        {"level 2 far distance cut", {0x20, 'a', 0x7F, 0xFF, 0x00}, {}},
        {"unknown level", {0x40, 'a'}, {}},
        {"unknown level 8", {0xE0, 'a'}, {}},
    };
    for (const auto& c : bad) {
        int count = -1;
        // 1000 bytes are ample for these streams, so a zero count comes from the damage and not
        // from a lack of room.
        decompressed(c.stream, 1000, &count);
        EXPECT_EQ(count, 0) << c.what;
    }
}

// A decoder that reads the format as its description gives it, apart from the
// project's own: it also stops only after a literal run, as the format's
// decoders do, so a stream whose last instruction is a match is refused.
// Empty for a stream it refuses.
Bytes strictlyDecoded(const Bytes& stream, std::size_t maxout) {
    if (stream.empty()) {
        return {};
    }
    const int level = (stream[0] >> 5) + 1;
    if (level != 1 && level != 2) {
        return {};
    }
    Bytes out;
    std::size_t ip = 0;
    bool endsWithLiterals = false;
    while (ip < stream.size()) {
        // The top bits of the very first byte are the level and are masked off, so a stream
        // necessarily begins with a literal run.
        const unsigned ctrl = ip == 0 ? stream[ip++] & 31u : stream[ip++];
        if (ctrl < 32) {
            const std::size_t run = ctrl + 1;
            // Comparing with the bytes left, instead of adding to ip, cannot wrap because ip never
            // exceeds the stream size.
            if (stream.size() - ip < run || out.size() + run > maxout) {
                return {};
            }
            out.insert(out.end(), stream.begin() + static_cast<long>(ip), stream.begin() + static_cast<long>(ip + run));
            ip += run;
            endsWithLiterals = true;
            continue;
        }
        std::size_t length = (ctrl >> 5) + 2;  // the three-bit field, plus 2
        if ((ctrl >> 5) == 7) {
            for (;;) {
                if (ip >= stream.size()) {
                    return {};
                }
                const unsigned extra = stream[ip++];
                length += extra;
                // Level 1 has exactly one extra length byte; level 2 goes on for as long as the
                // byte is 255.
                if (level == 1 || extra != 255) {
                    break;
                }
            }
        }
        if (ip >= stream.size()) {
            return {};
        }
        const unsigned low = stream[ip++];
        // Near distances are stored less one, so 31 and 255 give 31 * 256 + 255 + 1 = 8192. Level
        // 2 uses that pair as its escape, which leaves 8191 as its longest near distance.
        std::size_t distance = ((ctrl & 31u) << 8) + low + 1;
        if (level == 2 && (ctrl & 31u) == 31 && low == 255) {
            if (stream.size() - ip < 2) {
                return {};
            }
            // The two bytes are read high byte first, so the farthest reach is 8192 + 65535 =
            // 73727.
            distance = 8192 + (static_cast<std::size_t>(stream[ip]) << 8) + stream[ip + 1];
            ip += 2;
        }
        if (level == 1 && length > 264) {
            return {};
        }
        if (distance > out.size() || out.size() + length > maxout) {
            return {};
        }
        // The copy goes byte by byte because a match may read what it has just written: at
        // distance 1 it repeats the last byte.
        for (std::size_t i = 0; i < length; ++i) {
            out.push_back(out[out.size() - distance]);
        }
        endsWithLiterals = false;
    }
    return endsWithLiterals ? out : Bytes{};
}

TEST(FastLZ, EveryStreamEndsWithALiteralRunThatAStrictDecoderReads) {
    struct Case {
        std::size_t length;        // the whole input
        std::size_t repeat;        // the last bytes, a copy from `distance` back
        std::size_t distance;
    };
    // Distances 8191 and 8192 lie on either side of the switch to the far form at level 2, and
    // 73727 is the farthest it can express. Each input ends inside its repeat, where an encoder
    // could be tempted to finish on a match.
    const Case cases[] = {
        {4096, 1000, 300},        {4096, 3000, 900},         {20000, 8000, 8191},
        {20000, 8000, 8192},      {70000, 30000, 8000},      {70000, 30000, 12000},
        {200000, 120000, 5000},   {200000, 100000, 60000},   {300000, 200000, 73727},
        {300000, 250000, 1},      {65536, 65000, 1},         {9000, 500, 8500},
    };
    for (const Case& c : cases) {
        ASSERT_LE(c.distance, c.length - c.repeat) << "the repeat copies what comes before it";
        Bytes input = randomBytes(c.length - c.repeat, static_cast<std::uint32_t>(c.length + c.distance));
        while (input.size() < c.length) {
            // The vector grows while it is read, so a repeat longer than its distance becomes
            // periodic: 3000 bytes at distance 900 cycle through the same 900. Without the
            // assertion above, the index could wrap below zero.
            input.push_back(input[input.size() - c.distance]);
        }
        for (int level : {1, 2}) {
            const Bytes stream = compressed(level, input);
            ASSERT_FALSE(stream.empty());
            EXPECT_EQ(strictlyDecoded(stream, input.size()), input)
                << "level " << level << ", " << c.length << " bytes ending in " << c.repeat << " repeated from "
                << c.distance << " back";
            EXPECT_EQ(decompressed(stream, static_cast<int>(input.size())), input);
        }
    }
}

TEST(FastLZ, TheStrictDecoderRefusesAStreamEndingInAMatch) {
    // The check above is only worth as much as the decoder it asks.
    EXPECT_TRUE(strictlyDecoded({0x00, 'a', 0x40, 0x00}, 100).empty());
    // The same stream with one literal added is accepted, so the refusal above is due to the
    // ending alone.
    EXPECT_EQ(strictlyDecoded({0x00, 'a', 0x40, 0x00, 0x00, 'b'}, 100), text("aaaaab"));
    EXPECT_EQ(strictlyDecoded({0x22, 'a', 'b', 'c'}, 100), text("abc"));
}

TEST(FastLZ, RandomBytesNeverReadOrWritePastTheirBuffers) {
    std::mt19937 rng(42);
    for (int i = 0; i < 2000; ++i) {
        // Streams have 1 to 64 bytes and limits run from 0 to 299, so both the input and the
        // output can run out first. What they decode to does not matter; the exactly sized heap
        // block lets a memory checker catch a stray write.
        const Bytes junk = randomBytes(1 + rng() % 64, static_cast<std::uint32_t>(rng()));
        int count = -1;
        const Bytes out = decompressed(junk, static_cast<int>(rng() % 300), &count);
        EXPECT_GE(count, 0);
    }
}

}  // namespace fastlztest
