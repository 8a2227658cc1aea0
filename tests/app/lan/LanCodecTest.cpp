// The local-network codecs: the direct link's stream cutter, the set-up
// replies, the discovery frames and the UPnP readers and checks.
#include "app/lan/LanFrame.h"
#include "app/lan/LanStream.h"
#include "app/lan/UPnPText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lanstream::StreamCutter;

// What one cutter delivered over a whole stream. The record type is kept as an int, so a failed
// comparison prints it as a number and not as a character.
struct Cut {
    std::vector<std::string> headers;
    std::vector<std::pair<int, std::string>> records;
    StreamCutter::Result last = StreamCutter::Result::Ok;
};

// Feeds one cutter the stream in consecutive reads that end at the given offsets. The offsets must
// rise and stay within the stream, since each length is end - from in unsigned arithmetic. With
// cuts {3} and a stream of 10 bytes the reads are [0, 3) and [3, 10).
Cut feedInPieces(const std::string& stream, const std::vector<size_t>& cuts) {
    Cut out;
    StreamCutter cutter;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    // The stream's end is always the last cut, so an empty list means one read of everything.
    ends.push_back(stream.size());
    for (size_t end : ends) {
        // Feeding goes on whatever the result is, so last tells only how the final read ended.
        out.last = cutter.feed(
            stream.data() + from, end - from, [&](const std::string& header) { out.headers.push_back(header); },
            [&](uint8_t type, const std::string& body) { out.records.emplace_back(type, body); });
        from = end;
    }
    return out;
}

// The explicit length is needed: built from the bare literal, the string would end at its first
// byte, which is zero.
const std::string kHeader = std::string("\x00\x01head\xff", 7);

// One header and four records, 47 bytes in all. Types 0 and 255 are the ends of what the type byte
// can hold, and the record of type 0 has an empty body, so it is complete as soon as its length is
// read.
std::string sampleStream() {
    return lanstream::buildHeaderRecord(kHeader) + lanstream::buildDataRecord(2, "key-body") +
           lanstream::buildDataRecord(3, std::string("\x00chunk", 6)) + lanstream::buildDataRecord(0, "") +
           lanstream::buildDataRecord(255, "last");
}

// The two lengths differ in both width and byte order. 300 is 0x012C and goes out as 2C 01 in two
// bytes; 258 is 0x0102 and goes out as 00 00 01 02 in four, behind the type byte. Both values need
// two different bytes, so a swapped order would show.
TEST(LanStreamCutter, TheHeaderLengthIsLittleEndianAndTheRecordLengthBigEndian) {
    std::string header(300, 'h');
    const std::string record = lanstream::buildHeaderRecord(header);
    EXPECT_EQ(record.substr(0, 2), std::string("\x2c\x01", 2));
    EXPECT_EQ(lanstream::buildDataRecord(3, std::string(258, 'b')).substr(0, 5), std::string("\x03\x00\x00\x01\x02", 5));
    const Cut cut = feedInPieces(record, {});
    ASSERT_EQ(cut.headers.size(), 1u);
    EXPECT_EQ(cut.headers[0], header);
}

TEST(LanStreamCutter, EverySplitPointGivesTheSameHeaderAndRecordsInOrder) {
    const std::string stream = sampleStream();
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "key-body"}, {3, std::string("\x00chunk", 6)}, {0, ""}, {255, "last"}};
    // One read, two reads split at every byte, and one byte per read.
    std::vector<std::vector<size_t>> splits = {{}};
    // Starts at 1 because a cut at 0 would only put an empty read before the whole stream.
    for (size_t at = 1; at < stream.size(); ++at) {
        splits.push_back({at});
    }
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < stream.size(); ++at) {
        everyByte.push_back(at);
    }
    // With the end that feedInPieces adds, this list makes every read exactly one byte long.
    splits.push_back(everyByte);
    for (const std::vector<size_t>& cuts : splits) {
        const Cut cut = feedInPieces(stream, cuts);
        ASSERT_EQ(cut.headers.size(), 1u) << cuts.size();
        EXPECT_EQ(cut.headers[0], kHeader);
        EXPECT_EQ(cut.records, expected) << (cuts.empty() ? 0 : cuts[0]);
    }
}

TEST(LanStreamCutter, NothingIsDeliveredBeforeItIsWhole) {
    // The header record takes bytes 0 to 8 (two of length, seven of text). The record's type is
    // byte 9, its length bytes 10 to 13 and its body bytes 14 to 19, so the stream is 20 bytes
    // long.
    const std::string stream = lanstream::buildHeaderRecord(kHeader) + lanstream::buildDataRecord(3, "abcdef");
    // A first read of one byte; the header without its last byte; the record
    // cut after its type byte, inside its length and inside its body.
    for (size_t end : {size_t{1}, size_t{8}, size_t{10}, size_t{12}, size_t{15}, stream.size() - 1}) {
        const Cut cut = feedInPieces(stream.substr(0, end), {});
        // Nine bytes complete the header, and it is delivered then, without waiting for the record
        // behind it.
        EXPECT_EQ(cut.headers.size(), end >= 9 ? 1u : 0u) << end;
        EXPECT_TRUE(cut.records.empty()) << end;
    }
}

TEST(LanStreamCutter, AnEmptyHeaderIsTakenAndAnOversizedRecordStopsTheCutter) {
    Cut cut = feedInPieces(lanstream::buildHeaderRecord(""), {});
    ASSERT_EQ(cut.headers.size(), 1u);
    EXPECT_EQ(cut.headers[0], "");

    StreamCutter cutter;
    int records = 0;
    // The third piece is a bare record head stating a body of 0x00400001 bytes, one more than 4
    // MiB. The good record before it is still delivered from the same read; the one after it is
    // not, because the cutter no longer knows where a record starts.
    const std::string stream = lanstream::buildHeaderRecord("h") + lanstream::buildDataRecord(3, "ok") +
                               std::string("\x03\x00\x40\x00\x01", 5) + lanstream::buildDataRecord(3, "after");
    EXPECT_EQ(cutter.feed(stream.data(), stream.size(), nullptr, [&](uint8_t, const std::string&) { ++records; }),
              StreamCutter::Result::TooLarge);
    EXPECT_EQ(records, 1);
    EXPECT_EQ(cutter.buffered(), 0u); // the stated body is never buffered
    // The refusal lasts: even a single further byte gets the same result, so a stream that failed
    // once cannot be resumed with this cutter.
    EXPECT_EQ(cutter.feed("x", 1, nullptr, nullptr), StreamCutter::Result::TooLarge);

    // The largest allowed body is waited for, not refused.
    StreamCutter big;
    std::string head = lanstream::buildHeaderRecord("h");
    head += '\x03';
    tess::bytes::appendU32BE(head, lanstream::kMaxRecordBody);
    EXPECT_EQ(big.feed(head.data(), head.size(), nullptr, nullptr), StreamCutter::Result::Ok);
}

// The camera id is written big-endian, and the header follows without a length of its own: it is
// whatever remains after the first five bytes. An empty header therefore leaves a payload of
// exactly five.
TEST(LanStreamCutter, TheHeaderFrameCarriesKindOneTheCameraIdAndTheHeader) {
    EXPECT_EQ(lanstream::headerFramePayload(0x01020304, "HDR"), std::string("\x01\x01\x02\x03\x04HDR", 8));
    EXPECT_EQ(lanstream::headerFramePayload(7, ""), std::string("\x01\x00\x00\x00\x07", 5));
}

// A reply is a two-byte little-endian length and then that many bytes of text. takeReply removes
// one reply per call from the front of the buffer and leaves the buffer as it was when it returns
// false, so the caller can append more and try again.
TEST(LanSetupReplies, AReplyIsTakenOnceElevenBytesAndTheWholeReplyAreThere) {
    struct Case {
        std::string buffered;
        bool taken;
        std::string reply;
        size_t left;
    };
    // Complete by its own length (2 + 8), yet refused until an eleventh byte is there. In the
    // fourth case the length says 32 but only 12 bytes follow, so all 14 stay. In the last, the
    // first reply takes 14 of 18 bytes and the second stays whole.
    const std::string shortReply = std::string("\x08\x00", 2) + "{\"a\":12}"; // 10 bytes in all
    const std::string twoReplies = std::string("\x0c\x00", 2) + "{\"status\":1}" + std::string("\x02\x00", 2) + "{}";
    const std::vector<Case> cases = {
        {"", false, "", 0},
        {shortReply, false, "", 10},
        {shortReply + "x", true, "{\"a\":12}", 1},
        {std::string("\x20\x00", 2) + "{\"status\":1}", false, "", 14},
        {twoReplies, true, "{\"status\":1}", 4},
    };
    for (const Case& c : cases) {
        std::string buffer = c.buffered;
        std::string reply;
        EXPECT_EQ(lanstream::takeReply(buffer, reply), c.taken) << c.buffered;
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(buffer.size(), c.left);
    }
}

// ----- Discovery frames -----------------------------------------------------

std::vector<lanframe::Frame> cutDatagram(const std::string& datagram) {
    std::vector<lanframe::Frame> frames;
    // Frames are collected in the order they lie in the datagram.
    lanframe::forEachFrame(datagram.data(), datagram.size(),
                           [&](const lanframe::Frame& frame) { frames.push_back(frame); });
    return frames;
}

// On the wire the crypto byte comes straight after the start byte, ahead of command and type,
// while buildFrame takes it third. The payload length follows as four big-endian bytes, which
// makes the head eight bytes long.
TEST(LanDiscoveryFrame, TheAnnouncementBytesArriveAsCommandTypeAndCrypto) {
    const std::string bytes("\xFF\xFD\x02\x03\x00\x00\x00\x02\x7B\x7D", 10);
    EXPECT_EQ(lanframe::buildFrame(2, 3, 0xFD, "{}"), bytes);
    const std::vector<lanframe::Frame> frames = cutDatagram(bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, 2);
    EXPECT_EQ(frames[0].type, 3);
    EXPECT_EQ(frames[0].crypto, 0xFD);
    EXPECT_EQ(frames[0].payload, "{}");
}

TEST(LanDiscoveryFrame, OnlyWholeFramesOfAtLeastTenBytesAreDelivered) {
    const std::string a = lanframe::buildFrame(1, 2, 0xFD, "{\"status\":1}");
    const std::string b = lanframe::buildFrame(4, 2, 0xFD, "{}");
    struct Case {
        std::string datagram;
        size_t frames;
    };
    // The head is eight bytes, so the ten-byte minimum means a payload of at least two. Cutting
    // stops at the first bad frame and does not look for a later start byte, which is why b is
    // lost behind "junk". The two huge lengths matter because adding the head in 32 bits would
    // wrap: 0xFFFFFFF8 + 8 is 0 and 0xFFFFFFFF + 8 is 7, and both would seem to fit.
    const std::vector<Case> cases = {
        {a + b, 2},
        {a + b + "\xFF\xFD", 2},                               // a tail too short for a frame
        {a + "junk" + b, 1},                                   // bytes that start no frame stop the cut
        {lanframe::buildFrame(2, 3, 0xFD, ""), 0},              // an empty payload
        {lanframe::buildFrame(2, 3, 0xFD, "{"), 0},             // one byte: nine in all
        {std::string("\xFE") + a.substr(1), 0},                 // no start byte
        {a.substr(0, a.size() - 1), 0},                         // a length past the datagram
        {std::string("\xFF\xFD\x02\x03\xFF\xFF\xFF\xF8{}", 10), 0}, // a length near 2^32
        {a + std::string("\xFF\xFD\x02\x03\xFF\xFF\xFF\xFF{}", 10) + b, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cutDatagram(c.datagram).size(), c.frames) << c.datagram.size();
    }
    const std::vector<lanframe::Frame> two = cutDatagram(a + b);
    EXPECT_EQ(two[0].command, 1);
    EXPECT_EQ(two[1].command, 4);
}

// ----- UPnP -------------------------------------------------------------------

TEST(UPnPTexts, TheSearchIs138BytesAndTheTemplatesFillInOrder) {
    // The size is compared with the string's length, so the constant does not count the closing
    // null.
    EXPECT_EQ(std::string(upnp::MSearchRequest).size(), upnp::kMSearchRequestSize);
    EXPECT_EQ(std::string(upnp::MSearchRequest),
              "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 30\r\n"
              "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n");
    // Each call fills one mark, the leftmost left: "1 [A] [B]", then "1 2 [B]". A mark that is not
    // there changes nothing. Templates that repeat a mark depend on this call order.
    std::string text = "[A] [A] [B]";
    upnp::replaceFirst(text, "[A]", "1");
    upnp::replaceFirst(text, "[A]", "2");
    upnp::replaceFirst(text, "[C]", "3");
    EXPECT_EQ(text, "1 2 [B]");
}

TEST(UPnPTexts, TheLocationIsCutInAnyCaseWithPort80WhenNoneIsNamed) {
    struct Case {
        std::string answer;
        bool found;
        std::string host, port, path;
    };
    // The search must stay inside the Location line. In the third case the colon in "x:1/2" is no
    // port, and in the fifth the slash in "/y" is no path. The last case fails because its line
    // has no end, so the path might be cut short.
    const std::vector<Case> cases = {
        {"HTTP/1.1 200 OK\r\nLocation: http://192.168.1.1:5000/rootDesc.xml\r\nST: x\r\n\r\n", true, "192.168.1.1",
         "5000", "/rootDesc.xml"},
        {"HTTP/1.1 200 OK\r\nLOCATION: http://10.0.0.1:80/a/b.xml\r\n\r\n", true, "10.0.0.1", "80", "/a/b.xml"},
        {"HTTP/1.1 200 OK\r\nlocation:http://10.0.0.2/desc.xml\r\nSERVER: x:1/2\r\n\r\n", true, "10.0.0.2", "80",
         "/desc.xml"},
        {"HTTP/1.1 200 OK\r\nST: x\r\n\r\n", false, "", "", ""},
        {"HTTP/1.1 200 OK\r\nLocation: http://10.0.0.3:1900\r\nX: /y\r\n", false, "", "", ""},
        {"HTTP/1.1 200 OK\r\nLocation: http://10.0.0.3:1900/no-line-end", false, "", "", ""},
    };
    for (const Case& c : cases) {
        upnp::Location location;
        EXPECT_EQ(upnp::cutLocation(c.answer, location), c.found) << c.answer;
        // Only a successful cut says anything about the fields; what they hold after a failure is
        // not checked.
        if (c.found) {
            EXPECT_EQ(location.host, c.host);
            EXPECT_EQ(location.port, c.port);
            EXPECT_EQ(location.path, c.path);
        }
    }
}

TEST(UPnPTexts, OnlyStatus200ExactlySucceeds) {
    // The code is the text between the first space and the next one, or the end, and is compared
    // as a whole. In the third case that text is "200\r\nServer:", and "2000" does not pass for
    // beginning with 200.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"HTTP/1.1 200 OK\r\n\r\n", true},
        {"HTTP/1.0 200 Fine\r\n", true},
        {"HTTP/1.1 200\r\nServer: a b\r\n", false}, // no space behind the code
        {"HTTP/1.1 500 Internal Server Error\r\n", false},
        {"HTTP/1.1 2000 OK\r\n", false},
        {"", false},
        {"200", true}, // no space at all: the whole reply is the code
        {"X 200", true},
    };
    for (const auto& [reply, ok] : cases) {
        EXPECT_EQ(upnp::succeeded(reply), ok) << reply;
    }
}

// The first match wins, a missing end tag gives everything up to the end, and spaces are kept.
// Tags with other case or with attributes do not match. An absent element gives an empty string,
// just as an empty one would.
TEST(UPnPTexts, ElementValuesAndTheControlUrlAreFoundByExactTags) {
    EXPECT_EQ(upnp::elementValue("<A>1</A><A>2</A>", "A"), "1");
    EXPECT_EQ(upnp::elementValue("<A>12", "A"), "12");
    EXPECT_EQ(upnp::elementValue("<B>1</B>", "A"), "");
    EXPECT_EQ(upnp::elementValue("<a>1</a><A x='1'>2</A>", "A"), "");
    EXPECT_EQ(upnp::elementValue("<NewExternalIPAddress> 1.2.3.4 </NewExternalIPAddress>", "NewExternalIPAddress"),
              " 1.2.3.4 ");

    std::string url;
    const std::string several =
        "<service><serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>"
        "<controlURL>/ctl/L3F</controlURL></service><service>"
        "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:2</serviceType>"
        "<controlURL>/ctl/IPConn</controlURL></service>";
    // The URL must come from the service that matched: the first controlURL in the text belongs to
    // Layer3Forwarding. Version 2 of WANIPConnection is accepted as well.
    ASSERT_TRUE(upnp::findControlURL(several, url));
    EXPECT_EQ(url, "/ctl/IPConn");
    EXPECT_FALSE(upnp::findControlURL(
        "<serviceType>urn:schemas-upnp-org:service:WANPPPConnection:1</serviceType><controlURL>/p</controlURL>", url));
    // The service name alone is not enough; it has to stand inside a serviceType element.
    EXPECT_FALSE(upnp::findControlURL("urn:schemas-upnp-org:service:WANIPConnection:1<controlURL>/open", url));
}

TEST(UPnPTexts, WhatGoesIntoABodyIsCheckedOrEscaped) {
    // The ampersands that the escapes bring in are not escaped again: "<" gives "&lt;" and not
    // "&amp;lt;".
    EXPECT_EQ(upnp::xmlEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    for (const char* good : {"1", "80", "65535"}) {
        EXPECT_TRUE(upnp::validPort(good)) << good;
    }
    // Digits only, from 1 to 65535: signs, spaces and letters are refused, not skipped.
    for (const char* bad : {"", "0", "65536", "-1", "80 ", "8o", "123456", "+80"}) {
        EXPECT_FALSE(upnp::validPort(bad)) << bad;
    }
    EXPECT_TRUE(upnp::validIPv4("192.168.1.20"));
    // All four parts are required, although inet_aton would read this short form as an address.
    EXPECT_FALSE(upnp::validIPv4("192.168.1"));
    EXPECT_FALSE(upnp::validIPv4("1.2.3.4</NewInternalClient>"));
}

TEST(UPnPTexts, AGatewayIsTrustedOnlyAtItsSendersPrivateAddress) {
    struct Case {
        const char* location;
        const char* sender;
        bool trusted;
    };
    const std::vector<Case> cases = {
        {"192.168.1.1", "192.168.1.1", true},  {"10.1.2.3", "10.1.2.3", true},
        {"172.16.0.1", "172.16.0.1", true},    {"172.31.255.1", "172.31.255.1", true},
        {"169.254.7.7", "169.254.7.7", true},  {"127.0.0.1", "127.0.0.1", true},
        {"192.168.1.1", "192.168.1.2", false}, {"8.8.8.8", "8.8.8.8", false},
        {"172.32.0.1", "172.32.0.1", false},   {"gateway.local", "gateway.local", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upnp::trustedGateway(c.location, c.sender), c.trusted) << c.location << " from " << c.sender;
    }
}

} // namespace
