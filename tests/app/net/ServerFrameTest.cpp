#include "app/net/ServerFrame.h"

#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "tests/app/net/NetTestKeys.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

using namespace serverframe;

namespace {

struct Delivered {
    uint8_t crypto;
    InnerHeader header;
    std::string payload;
};

class Collector {
public:
    FrameParser parser;
    std::vector<Delivered> frames;
    std::string aesKey = nettest::accountKey();

    void feed(const std::string& chunk) {
        parser.onSocketData(chunk, aesKey, [this](uint8_t crypto, const std::string& block) {
            Delivered d{crypto, {}, {}};
            EXPECT_TRUE(parseInnerBlock(block, d.header, d.payload));
            frames.push_back(d);
        });
    }
    std::vector<std::string> payloads() const {
        std::vector<std::string> out;
        for (const Delivered& d : frames) {
            out.push_back(d.payload);
        }
        return out;
    }
};

InnerHeader header(uint32_t seq, uint8_t command = 0x11, uint8_t type = 1) {
    return InnerHeader{seq, 0x01020304, kNoDestination, command, type};
}

std::string plainFrame(uint32_t seq, const std::string& payload) {
    return buildFrame(kCryptoNone, header(seq), payload, "", "");
}

std::string aesFrame(uint32_t seq, const std::string& payload) {
    return buildFrame(kCryptoAES, header(seq), payload, "", nettest::accountKey());
}

std::string hexOf(const std::string& bytes) {
    return QelUtils::aToHexString(bytes);
}

} // namespace

TEST(ServerFrameTest, CryptoValuesMapToTheirBytesAndEverythingElseIsPlain) {
    const std::pair<int, uint8_t> cases[] = {
        {255, kCryptoRSA}, {254, kCryptoAES}, {253, kCryptoNone},
        {0, kCryptoNone},  {1, kCryptoNone},  {-1, kCryptoNone}, {511, kCryptoNone}};
    for (const auto& [crypto, expected] : cases) {
        EXPECT_EQ(cryptoByteFor(crypto), expected) << crypto;
    }
}

TEST(ServerFrameTest, FrameSizesFollowTheProtectionOfEachCryptoByte) {
    const std::string& rsaKey = nettest::serverKeys().publicPem;
    ASSERT_FALSE(rsaKey.empty());
    struct Case {
        size_t payloadLength;
        int crypto;
        size_t bodyLength;
    };
    const Case cases[] = {
        {7, 253, 25},  {7, 254, 32},  {7, 255, 128},
        {14, 253, 32}, {14, 254, 48}, {14, 255, 128}, // a whole block of padding
        {0, 253, 18},  {110, 255, 128}, {111, 255, 256},
    };
    for (const Case& c : cases) {
        const std::string frame = buildFrame(c.crypto, header(1), std::string(c.payloadLength, 'x'),
                                             rsaKey, nettest::accountKey());
        ASSERT_EQ(frame.size(), c.bodyLength + 7) << c.payloadLength << " " << c.crypto;
        EXPECT_EQ(static_cast<uint8_t>(frame[0]), kStartByte);
        EXPECT_EQ(static_cast<uint8_t>(frame[1]), cryptoByteFor(c.crypto));
        EXPECT_EQ(hexOf(frame.substr(2, 4)),
                  hexOf(std::string{0, 0, static_cast<char>(c.bodyLength >> 8),
                                    static_cast<char>(c.bodyLength & 0xFF)}));
        EXPECT_EQ(static_cast<uint8_t>(frame.back()), checksum(frame, 1, frame.size() - 1));
    }
}

TEST(ServerFrameTest, PlainFrameMatchesAnIndependentPythonEncoder) {
    const std::string payload = "{\"status\":1}";
    const std::string script =
        "import struct,sys\n"
        "p=sys.argv[1].encode()\n"
        "inner=struct.pack('>IIIBBI',7,0x01020304,0xFFFFFFFF,0x11,1,len(p))+p\n"
        "head=bytes([0xFF,0xFD])+struct.pack('>I',len(inner))\n"
        "c=0xFF\n"
        "for b in (head+inner)[1:]: c^=b\n"
        "print((head+inner+bytes([c])).hex())\n";
    const tess::test::RunResult result = tess::test::runPython(script, {payload});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(hexOf(plainFrame(7, payload)) + "\n", result.output);
}

TEST(ServerFrameTest, AesBodyMatchesTheOpensslCommand) {
    tess::test::TempHome home;
    const std::string inner = buildInnerBlock(header(3), "{\"a\":1}");
    ASSERT_TRUE(tess::test::writeFile(home.file("inner.bin"), inner));
    ASSERT_TRUE(tess::test::runTool({"openssl", "enc", "-aes-128-cbc", "-K",
                                     hexOf(nettest::accountKey()), "-iv",
                                     std::string(32, '0'), "-in", home.file("inner.bin"),
                                     "-out", home.file("body.bin")}));
    const std::string frame = aesFrame(3, "{\"a\":1}");
    EXPECT_EQ(hexOf(frame.substr(heardSize, frame.size() - kFrameOverhead)),
              hexOf(tess::test::readFile(home.file("body.bin"))));
}

TEST(ServerFrameTest, RsaBodyOpensWithThePrivateKeyToTheZeroFilledInnerBlock) {
    const nettest::RsaKeyPair& keys = nettest::serverKeys();
    const std::string payload = "{\"publicKey\":\"k\"}";
    const std::string frame = buildFrame(255, header(9, 18, 0), payload, keys.publicPem, "");
    ASSERT_FALSE(frame.empty());
    const std::string opened = DecodeRSAData(keys.privatePem, frame.substr(6, 128), 128);
    InnerHeader read;
    std::string readPayload;
    ASSERT_TRUE(parseInnerBlock(opened, read, readPayload));
    EXPECT_EQ(read.sequence, 9u);
    EXPECT_EQ(read.command, 18);
    EXPECT_EQ(readPayload, payload); // the zero fill stays behind the length
}

TEST(ServerFrameTest, ProtectionFailureGivesNoFrame) {
    EXPECT_EQ(buildFrame(255, header(1), "{}", "", ""), "");
    EXPECT_EQ(buildFrame(254, header(1), "{}", "", ""), "");
    EXPECT_EQ(buildFrame(254, header(1), "{}", "", "short"), "");
}

TEST(ServerFrameTest, InnerBlockShorterThanItsHeaderIsRefused) {
    InnerHeader read;
    std::string payload;
    EXPECT_FALSE(parseInnerBlock(std::string(17, '\0'), read, payload));
    // A declared length beyond the block is cut to what is there.
    std::string block = buildInnerBlock(header(1), "abc");
    block[17] = 100;
    ASSERT_TRUE(parseInnerBlock(block, read, payload));
    EXPECT_EQ(payload, "abc");
}

namespace {

// The checksum as the wire defines it, one byte at a time.
uint8_t checksumByteByByte(const std::string& data, size_t from, size_t to) {
    uint8_t sum = 0xFF;
    for (size_t i = from; i < to && i < data.size(); ++i) {
        sum ^= static_cast<uint8_t>(data[i]);
    }
    return sum;
}

} // namespace

TEST(ServerFrameTest, ChecksumEqualsTheByteByByteXorForEveryLengthAndOffset) {
    std::string bytes;
    for (size_t i = 0; i < 16384 + 40; ++i) {
        bytes += static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    struct Range {
        size_t from;
        size_t length;
    };
    std::vector<Range> ranges;
    for (size_t from : {0u, 1u, 3u, 6u, 7u, 9u}) {
        for (size_t length = 0; length <= 17; ++length) {
            ranges.push_back({from, length});
        }
        for (size_t length : {31u, 32u, 33u, 39u, 40u, 63u, 64u, 65u, 16384u, 16389u}) {
            ranges.push_back({from, length});
        }
    }
    for (const Range& range : ranges) {
        const std::string data = bytes.substr(0, range.from + range.length);
        EXPECT_EQ(checksum(data, range.from, data.size()),
                  checksumByteByByte(data, range.from, data.size()))
            << range.from << " + " << range.length;
    }
    // Ends past the data and empty ranges read nothing beyond it.
    const std::string data = bytes.substr(0, 21);
    EXPECT_EQ(checksum(data, 3, 4000), checksumByteByByte(data, 3, 21));
    EXPECT_EQ(checksum(data, 30, 40), 0xFF);
    EXPECT_EQ(checksum(data, 9, 2), 0xFF);
    EXPECT_EQ(checksum("", 0, 0), 0xFF);
}

TEST(ServerFrameTest, WholeFrameEqualsItsBodyProtectedAndWrappedStepByStep) {
    std::string payload;
    for (size_t i = 0; i < 16384; ++i) {
        payload += static_cast<char>(i * 7);
    }
    for (int crypto : {254, 253}) {
        for (size_t length : {0u, 1u, 13u, 14u, 15u, 30u, 1000u, 16384u}) {
            SCOPED_TRACE(std::to_string(crypto) + " " + std::to_string(length));
            const std::string part = payload.substr(0, length);
            const uint8_t cryptoByte = cryptoByteFor(crypto);
            const std::string stepwise = wrapBody(
                cryptoByte,
                protectBody(cryptoByte, buildInnerBlock(header(5), part), "", nettest::accountKey()));
            EXPECT_EQ(hexOf(buildFrame(crypto, header(5), part, "", nettest::accountKey())),
                      hexOf(stepwise));
        }
    }
}

TEST(ServerFrameParserTest, EveryFrameOfAStreamArrivesWhereverTheChunksAreCut) {
    const std::string stream = std::string(2, '\xFE') + plainFrame(1, "one") + "\xFE" +
                               aesFrame(2, "two two two two two") + "\xFE\xFE" +
                               plainFrame(3, "three") + "\xFE";
    const std::vector<std::string> expected = {"one", "two two two two two", "three"};
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Collector c;
        c.feed(stream.substr(0, cut));
        c.feed(stream.substr(cut));
        EXPECT_EQ(c.payloads(), expected) << "cut at " << cut;
        EXPECT_TRUE(c.parser.pending().empty()) << "cut at " << cut;
    }
    for (size_t first = 1; first < stream.size(); ++first) {
        for (size_t second = first + 1; second < stream.size(); second += 3) {
            Collector c;
            c.feed(stream.substr(0, first));
            c.feed(stream.substr(first, second - first));
            c.feed(stream.substr(second));
            ASSERT_EQ(c.payloads(), expected) << first << "/" << second;
        }
    }
}

TEST(ServerFrameParserTest, HalfAFrameWaitsInTheBufferForItsSecondHalf) {
    const std::string third = plainFrame(3, "third");
    Collector c;
    c.feed(plainFrame(1, "a") + plainFrame(2, "b") + third.substr(0, 10));
    EXPECT_EQ(c.payloads(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c.parser.pending(), third.substr(0, 10));
    c.feed(third.substr(10));
    EXPECT_EQ(c.payloads(), (std::vector<std::string>{"a", "b", "third"}));
    ASSERT_EQ(c.frames.size(), 3u);
    EXPECT_EQ(c.frames[2].header.sequence, 3u);
    EXPECT_EQ(c.frames[2].header.source, 0x01020304u);
    EXPECT_EQ(c.frames[2].crypto, kCryptoNone);
}

TEST(ServerFrameParserTest, HeaderFieldsAndCryptoByteReachTheSink) {
    Collector c;
    c.feed(buildFrame(254, InnerHeader{42, 7, 9, 0x30, 0}, "{\"x\":2}", "", nettest::accountKey()));
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames[0].crypto, kCryptoAES);
    EXPECT_EQ(c.frames[0].header.sequence, 42u);
    EXPECT_EQ(c.frames[0].header.source, 7u);
    EXPECT_EQ(c.frames[0].header.destination, 9u);
    EXPECT_EQ(c.frames[0].header.command, 0x30);
    EXPECT_EQ(c.frames[0].header.type, 0);
    EXPECT_EQ(c.frames[0].payload, "{\"x\":2}");
}

TEST(ServerFrameParserTest, KeepAliveBytesAloneDeliverNothingAndLeaveNothing) {
    Collector c;
    c.feed(std::string(5, '\xFE'));
    EXPECT_TRUE(c.frames.empty());
    EXPECT_TRUE(c.parser.pending().empty());
    c.feed(plainFrame(1, "x"));
    EXPECT_EQ(c.payloads(), std::vector<std::string>{"x"});
}

// Faults that break the framing: the rest of the data is dropped, and the
// stream is picked up again by a chunk that begins with a frame.
TEST(ServerFrameParserTest, FramingFaultsDropTheRestOfTheData) {
    std::string badCrypto = plainFrame(1, "a");
    badCrypto[1] = '\xFC';
    std::string tooLong = "\xFF\xFD" + std::string("\x00\x40\x00\x01", 4) + "rest";
    struct Case {
        const char* name;
        std::string chunk;
        std::vector<std::string> delivered;
        const char* logLine;
    };
    const Case cases[] = {
        {"leading garbage", std::string(1, '\0') + plainFrame(1, "a"), {}, nullptr},
        {"garbage after a frame", plainFrame(1, "a") + "G" + plainFrame(2, "b"), {"a"}, nullptr},
        {"crypto byte below 0xFD", badCrypto + plainFrame(2, "b"), {}, "\n*****加密 type error!!******\n"},
        {"length above 4 MiB", tooLong, {},
         "\n*****len error!!****** announced 4194305 bytes, the limit is 4194304\n"},
    };
    for (const Case& c : cases) {
        tess::test::LogCapture log;
        Collector collector;
        collector.feed(c.chunk);
        EXPECT_EQ(collector.payloads(), c.delivered) << c.name;
        EXPECT_TRUE(collector.parser.pending().empty()) << c.name;
        if (c.logLine != nullptr) {
            EXPECT_TRUE(log.contains(c.logLine)) << c.name;
        }
        collector.feed(plainFrame(3, "again"));
        EXPECT_EQ(collector.payloads().back(), "again") << c.name;
    }
}

TEST(ServerFrameParserTest, LengthOfExactlyFourMebibytesIsAcceptedAndAwaited) {
    tess::test::LogCapture log;
    Collector c;
    const std::string head = "\xFF\xFD" + std::string("\x00\x40\x00\x00", 4);
    c.feed(head + "partial");
    EXPECT_EQ(c.parser.pending().size(), head.size() + 7);
    EXPECT_TRUE(log.lines().empty());
}

// A checksum fault or an RSA body leaves the framing intact: that one frame
// is passed over and the frames behind it in the chunk still arrive.
TEST(ServerFrameParserTest, IntactFramesThatCannotBeUsedAreSkippedOne) {
    std::string corrupt = plainFrame(1, "bad");
    corrupt.back() = static_cast<char>(corrupt.back() ^ 0x01);
    std::string corruptBody = plainFrame(1, "bad");
    corruptBody[20] = 'X';
    const std::string rsa = buildFrame(255, header(1), "{}", nettest::serverKeys().publicPem, "");
    ASSERT_FALSE(rsa.empty());
    struct Case {
        const char* name;
        std::string frame;
        bool logsChecksum;
    };
    const Case cases[] = {
        {"altered checksum byte", corrupt, true},
        {"altered body byte", corruptBody, true},
        {"RSA body", rsa, false},
    };
    for (const Case& c : cases) {
        tess::test::LogCapture log;
        Collector collector;
        collector.feed(plainFrame(0, "before") + c.frame + "\xFE" + plainFrame(2, "after"));
        EXPECT_EQ(collector.payloads(), (std::vector<std::string>{"before", "after"})) << c.name;
        EXPECT_EQ(log.contains("\n*****checksum error!!******\n"), c.logsChecksum) << c.name;
    }
}

// Frames of every size up to a few socket reads, plain and AES, with
// keep-alive bytes between them, cut into reads of every size up to a few
// socket reads: each arrives once, whole and in order, and nothing is left.
TEST(ServerFrameParserTest, MixedFramesArriveWholeWhateverTheReadSizes) {
    std::mt19937 random(104);
    for (int round = 0; round < 40; ++round) {
        std::string stream;
        std::vector<std::string> expected;
        for (uint32_t seq = 1; seq <= 12; ++seq) {
            std::string payload(random() % 40000, '\0');
            for (char& c : payload) {
                c = static_cast<char>(random());
            }
            stream += random() % 2 == 0 ? plainFrame(seq, payload) : aesFrame(seq, payload);
            stream.append(random() % 3, '\xFE');
            if (!payload.empty()) {
                expected.push_back(payload);
            }
        }
        Collector c;
        for (size_t at = 0; at < stream.size();) {
            const size_t piece = std::min<size_t>(1 + random() % 50000, stream.size() - at);
            c.feed(stream.substr(at, piece));
            at += piece;
        }
        ASSERT_EQ(c.payloads(), expected) << "round " << round;
        EXPECT_TRUE(c.parser.pending().empty()) << "round " << round;
    }
}

// The checksum of a frame that arrives in pieces is summed piece by piece:
// a frame with one byte changed, anywhere, is refused wherever it is cut,
// and the frame behind it still arrives.
TEST(ServerFrameParserTest, AChangedByteIsFoundWhereverTheFrameIsCut) {
    const std::string good = plainFrame(1, "a payload of some length to change");
    const std::string next = plainFrame(2, "next");
    for (size_t changed = heardSize; changed < good.size(); ++changed) {
        std::string corrupt = good;
        corrupt[changed] = static_cast<char>(corrupt[changed] ^ 0x20);
        const std::string stream = corrupt + next;
        for (size_t first = 1; first < corrupt.size(); ++first) {
            for (size_t second = first + 1; second <= corrupt.size(); second += 5) {
                Collector c;
                c.feed(stream.substr(0, first));
                c.feed(stream.substr(first, second - first));
                c.feed(stream.substr(second));
                ASSERT_EQ(c.payloads(), std::vector<std::string>{"next"})
                    << "byte " << changed << " changed, cut at " << first << "/" << second;
            }
        }
    }
}

TEST(ServerFrameParserTest, EmptyPayloadIsConsumedAndOneByteIsDelivered) {
    Collector c;
    c.feed(plainFrame(1, "") + plainFrame(2, "z"));
    EXPECT_EQ(c.payloads(), std::vector<std::string>{"z"});
    EXPECT_TRUE(c.parser.pending().empty());
}

TEST(ServerFrameParserTest, AesBodyThatDoesNotDecodeIsConsumedAndParsingGoesOn) {
    // 20 bytes: not whole AES blocks.
    Collector c;
    c.feed(wrapBody(kCryptoAES, std::string(20, 'q')) + plainFrame(2, "next"));
    EXPECT_EQ(c.payloads(), std::vector<std::string>{"next"});
}

TEST(ServerFrameParserTest, ClearForgetsAPartialFrame) {
    Collector c;
    c.feed(plainFrame(1, "abc").substr(0, 9));
    ASSERT_FALSE(c.parser.pending().empty());
    c.parser.clear();
    c.feed(plainFrame(2, "def"));
    EXPECT_EQ(c.payloads(), std::vector<std::string>{"def"});
}

TEST(ServerFrameParserTest, MalformedStreamFixturesNeverDeliverGarbage) {
    // Each fixture is a recorded stream with one fault; see inputs/README.
    const std::pair<const char*, size_t> fixtures[] = {
        {"truncated-header.bin", 0},
        {"checksum-then-good.bin", 1},
    };
    for (const auto& [name, count] : fixtures) {
        const std::string bytes = tess::test::readFile(tess::test::inputPath("app/net", name));
        ASSERT_FALSE(bytes.empty()) << name;
        Collector c;
        c.feed(bytes);
        EXPECT_EQ(c.frames.size(), count) << name;
        for (const Delivered& d : c.frames) {
            EXPECT_EQ(d.payload, "{\"status\":1}") << name;
        }
    }
}

// The largest frames the parser takes, read as the link reads them (16 KiB
// at a time) between two small ones: each arrives whole and in order, the
// pending bytes are exactly the front of the frame being read after every
// read, and they stay where they are while the frame grows, so no read
// copies the bytes read before it again.
TEST(ServerFrameParserTest, AFrameOfFourMebibytesReadInSocketReadsArrivesWholeAndIsNotCopiedPerRead) {
    constexpr size_t kSocketRead = 16384;
    std::string bigPayload(kMaxBodyLength - 64, '\0');
    for (size_t i = 0; i < bigPayload.size(); ++i) {
        bigPayload[i] = static_cast<char>('a' + i % 26);
    }
    struct Case {
        const char* name;
        std::string frame;
    };
    const Case cases[] = {
        {"plain", plainFrame(2, bigPayload)},
        {"AES", aesFrame(2, bigPayload)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_LE(row.frame.size(), kMaxBodyLength + kFrameOverhead);
        const std::string before = plainFrame(1, "before");
        const std::string after = plainFrame(3, "after");
        const std::string next = plainFrame(4, "next");
        const std::string stream = before + row.frame + after + next.substr(0, 5);
        const size_t bigStart = before.size();
        const size_t bigEnd = bigStart + row.frame.size();
        Collector c;
        size_t movedBytes = 0;
        const char* pendingAt = nullptr;
        size_t pendingSize = 0;
        for (size_t fed = 0; fed < stream.size();) {
            const size_t piece = std::min(kSocketRead, stream.size() - fed);
            c.feed(stream.substr(fed, piece));
            fed += piece;
            const std::string& pending = c.parser.pending();
            if (fed < bigEnd) {
                ASSERT_EQ(pending.size(), fed - bigStart) << "after " << fed << " bytes";
                ASSERT_EQ(static_cast<uint8_t>(pending[0]), kStartByte);
                ASSERT_EQ(c.frames.size(), 1u) << "after " << fed << " bytes";
            }
            if (pendingAt != nullptr && !pending.empty() && pending.data() != pendingAt) {
                movedBytes += pendingSize;
            }
            pendingAt = pending.empty() ? nullptr : pending.data();
            pendingSize = pending.size();
        }
        EXPECT_EQ(c.parser.pending(), next.substr(0, 5));
        ASSERT_EQ(c.frames.size(), 3u);
        EXPECT_EQ(c.frames[0].payload, "before");
        EXPECT_EQ(c.frames[1].header.sequence, 2u);
        EXPECT_TRUE(c.frames[1].payload == bigPayload) << "the big payload arrived changed";
        EXPECT_EQ(c.frames[2].payload, "after");
        // Read again for each of its 256 reads, the frame's front was moved
        // about 500 MiB; kept in place, it is not moved at all.
        EXPECT_LE(movedBytes, row.frame.size()) << "bytes of the pending frame moved to make room";
    }
}
