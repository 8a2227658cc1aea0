#include "app/p2p/P2PPacket.h"

#include <gtest/gtest.h>

namespace {

TEST(P2PPacket, HeaderIsTypeSourceAndDestinationBigEndian) {
    EXPECT_EQ(p2p::header(0x91, 0x01020304, 0xA0B0C0D0),
              std::string("\x91\x01\x02\x03\x04\xA0\xB0\xC0\xD0", 9));
    const std::string unregistered = p2p::header(p2p::kRegister, p2p::kNoPeerId, 0);
    EXPECT_EQ(unregistered.substr(1, 4), std::string(4, '\xFF'));
    EXPECT_EQ(p2p::readU32(unregistered, p2p::kSourceOffset), 0xFFFFFFFFu);
    EXPECT_EQ(p2p::readU16(std::string("\xA2\x37", 2), 0), 41527);
    EXPECT_EQ(p2p::readAddress(std::string("\xCB\x00\x71\x05", 4), 0), "203.0.113.5");
}

TEST(P2PPacket, EachTypeNeedsItsWholeLayout) {
    struct Case {
        uint8_t type;
        size_t length;
    };
    const Case cases[] = {
        {p2p::kRegisterDone, 16},   {p2p::kPunchRequest, 19}, {p2p::kPeerReady, 19},
        {p2p::kServerRelayReady, 13}, {p2p::kRemoteOffline, 13}, {p2p::kPeerOffline, 13},
        {p2p::kDetectInternalPeer, 19}, {p2p::kDataRequest, 17}, {p2p::kResponseData, 17},
        {p2p::kDataConfirm, 21},    {p2p::kRequestClosed, 13}, {p2p::kPause, 13},
        {p2p::kReRegister, 9},      {p2p::kPunch, 9},          {p2p::kRemoteReady, 9},
        {p2p::kInternalDetect, 9},  {p2p::kHeartBeat, 9},      {0x42, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(p2p::minimumLength(c.type), c.length);
        std::string packet = p2p::header(c.type, 1, 2);
        packet.resize(c.length);
        EXPECT_TRUE(p2p::isWhole(packet));
        packet.pop_back();
        EXPECT_FALSE(p2p::isWhole(packet));
    }
    EXPECT_FALSE(p2p::isWhole(""));
}

TEST(P2PPacket, StreamKeyPrintsBothIdsSigned) {
    EXPECT_EQ(p2p::streamKey(5, 77), "5/77");
    EXPECT_EQ(p2p::streamKey(0xFFFFFFFF, 0x80000000), "-1/-2147483648");
}

TEST(P2PPacket, ServerAndPeerMessagesAreApart) {
    for (int type = 0; type < 256; ++type) {
        EXPECT_FALSE(p2p::isServerMessage(static_cast<uint8_t>(type)) &&
                     p2p::isPeerMessage(static_cast<uint8_t>(type)))
            << type;
    }
    for (uint8_t type : {0x02, 0x04, 0x07, 0x09, 0x10, 0x11, 0x12}) {
        EXPECT_TRUE(p2p::isServerMessage(type)) << static_cast<int>(type);
    }
    for (uint8_t type : {0x05, 0x08, 0x13, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95}) {
        EXPECT_TRUE(p2p::isPeerMessage(type)) << static_cast<int>(type);
    }
}

} // namespace
