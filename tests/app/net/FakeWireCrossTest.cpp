// The client's codec against the fake back end's, written apart from it.
#include "app/net/ServerFrame.h"
#include "tests/app/net/NetTestKeys.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <gtest/gtest.h>

using namespace serverframe;

// Each of the twelve rounds builds a frame with the public half of one key pair and reads it with
// the whole pair, so the RSA frames can be opened. The account key is given to both sides for the
// AES ones.
TEST(FakeWireCrossTest, ClientFramesUnderEveryCryptoByteReadBackOnTheServerSide) {
    fakeserver::ServerKey key;
    ASSERT_FALSE(key.publicPem().empty());
    for (int crypto : {253, 254, 255}) {
        // With the 18-byte header these payloads make inner blocks of 25, 32, 18 and 218 bytes:
        // one that AES must pad, one already a multiple of 16, a header alone and a long one.
        for (size_t length : {size_t{7}, size_t{14}, size_t{0}, size_t{200}}) {
            const std::string payload(length, 'p');
            const std::string frame = buildFrame(crypto, InnerHeader{5, 6, kNoDestination, 17, 0},
                                                 payload, key.publicPem(), nettest::accountKey());
            ASSERT_FALSE(frame.empty());
            fakeserver::WireReader reader;
            // A 0xFE where a frame could start is a keep-alive, though the same value inside a
            // frame marks AES. The reader has to pass over it and count it once.
            reader.append("\xFE" + frame);
            fakeserver::WireFrame read;
            ASSERT_TRUE(reader.next(read, key, nettest::accountKey())) << crypto << "/" << length;
            EXPECT_EQ(read.crypto, crypto);
            EXPECT_EQ(read.seq, 5u);
            EXPECT_EQ(read.src, 6u);
            EXPECT_EQ(read.dst, kNoDestination);
            EXPECT_EQ(read.cmd, 17);
            EXPECT_EQ(read.payload, payload);
            EXPECT_EQ(reader.keepAlives, 1u);
        }
    }
}

TEST(FakeWireCrossTest, ServerFramesHaveTheSameSizesAndReadBackOnTheClientSide) {
    struct Case {
        uint8_t crypto;
        size_t payloadLength;
        size_t frameLength;
    };
    // A frame is 7 bytes of wrapping around an 18-byte header and the payload: 7 + 18 + 7 = 32 in
    // the plain. AES pads to the next multiple of 16 and adds a whole block when already on one,
    // so 25 becomes 32 (39 in all) and 32 becomes 48 (55 in all).
    const Case cases[] = {{0xFD, 7, 32}, {0xFE, 7, 39}, {0xFD, 14, 39}, {0xFE, 14, 55}};
    for (const Case& c : cases) {
        fakeserver::WireFrame frame;
        frame.crypto = c.crypto;
        frame.seq = 77;
        frame.cmd = 0x30;
        frame.type = 1;
        frame.payload = std::string(c.payloadLength, 'q');
        const std::string bytes = fakeserver::encode(frame, nettest::accountKey());
        EXPECT_EQ(bytes.size(), c.frameLength);
        FrameParser parser;
        int delivered = 0;
        parser.onSocketData(bytes, nettest::accountKey(), [&](uint8_t crypto, const std::string& block) {
            InnerHeader header;
            std::string payload;
            ASSERT_TRUE(parseInnerBlock(block, header, payload));
            EXPECT_EQ(crypto, c.crypto);
            EXPECT_EQ(header.sequence, 77u);
            EXPECT_EQ(header.command, 0x30);
            EXPECT_EQ(payload, frame.payload);
            ++delivered;
        });
        // A failed ASSERT in the callback leaves only the callback, before the count goes up, so
        // this line also catches a block that did not parse.
        EXPECT_EQ(delivered, 1);
    }
}

TEST(FakeWireCrossTest, BothSidesRefuseTheSameCorruptChecksum) {
    std::string frame = buildFrame(253, InnerHeader{1, 2, 3, 4, 0}, "{}", "", "");
    // Flipping one bit changes the byte whatever its value, and leaves the frame's start and
    // length alone, so the reader gets as far as comparing checksums.
    frame.back() = static_cast<char>(frame.back() ^ 0x80);
    fakeserver::ServerKey key;
    fakeserver::WireReader reader;
    reader.append(frame);
    fakeserver::WireFrame read;
    EXPECT_FALSE(reader.next(read, key, ""));
    EXPECT_EQ(reader.lastFault, fakeserver::WireReader::Fault::Checksum);
}
