// Clip addresses (their grammar, the error lines, the types and what the
// factory makes of them) and the status codes of getPacket.
#include "app/recordings/NetCameraFileV3.h"

#include "app/recordings/NetCameraFileOtherClient.h"
#include "app/recordings/NetCameraFileService.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/UserDefault.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>

namespace tess::test {
namespace {

// A source whose status, clock base and packets the test sets.
class ScriptedSource : public NetCameraFileV3 {
public:
    // The address only satisfies the constructor; packets come from the deque.
    ScriptedSource() : NetCameraFileV3("http://cloud.example", "/a/abc.fm", 7, "", "", 0, 0) {}
    // An empty string tells the base class that no packet is ready. Declaring this overload hides
    // the base's getPacket(packet), which the using line below brings back for the test.
    std::string getPacket() override {
        // Counted even when there is nothing to give, so a test can tell whether the status alone
        // decided the result.
        ++asked;
        if (packets.empty()) {
            return std::string();
        }
        std::string next = packets.front();
        packets.pop_front();
        return next;
    }
    using NetCameraFileV3::getPacket;
    void setLastActive(int64_t seconds) { m_lastActiveTime = seconds; }
    std::deque<std::string> packets;
    int asked = 0;
};

TEST(NetCameraFileV3Test, AddressesParseAndClassifyByTheGrammar) {
    struct Case {
        std::string url;
        // Compared with the port when the host is the local storage: port 1234 is the own store
        // for 1234 and another hub's for 99.
        uint32_t srcAddrId;
        int type;
        const char* checkLine;   // "" when the address parses
        const char* resolveLine; // the same fault as resolveURL reports it
    };
    const std::string local = std::string("http://") + kDefaultLocalStorageHost;
    // The scheme is matched by case, so "HTTP" is a protocol error. That check also comes first:
    // the ftp address has no path either, but the protocol is what gets reported.
    const Case cases[] = {
        {"http://cloud.example/a/abc.fm", 1, kFileTypeCloud, "", ""},
        {"https://cloud.example:8443/a/b.fm?alt=media", 1, kFileTypeCloud, "", ""},
        {local + ":1234/clip.fm", 1234, kFileTypeOwnStorage, "", ""},
        {local + ":1234/clip.fm", 99, kFileTypeOtherHub, "", ""},
        {"HTTP://cloud.example/a.fm", 1, kFileTypeInvalid, "error 3273 : protocol error1", "error 3273 : protocol error3"},
        {"ftp://cloud.example", 1, kFileTypeInvalid, "error 3273 : protocol error1", "error 3273 : protocol error3"},
        {"http://cloud.example", 1, kFileTypeInvalid, "error 3984 : Can't find path", "error 3984 : Can't find path"},
        {"http://cloud.example:/a.fm", 1, kFileTypeInvalid, "error 3984 : format error", "error 3984 : format error"},
        {"cloud.example/a.fm", 1, kFileTypeInvalid, "error 3247 : format error", "error 3247 : format error"},
    };
    for (const Case& c : cases) {
        // A new capture for each address, so a line logged for an earlier one cannot satisfy this
        // check.
        LogCapture log;
        EXPECT_EQ(c.type, checkFileType(c.url, c.srcAddrId)) << c.url;
        if (*c.checkLine) {
            EXPECT_TRUE(log.contains(c.checkLine)) << c.url;
            ClipAddress address;
            // The caller supplies the text for a protocol fault, and the other faults have fixed
            // texts. That is why the two expected lines differ only in the protocol rows.
            EXPECT_EQ(c.resolveLine, parseClipAddress(c.url, "error 3273 : protocol error3", address)) << c.url;
        }
    }
}

TEST(NetCameraFileV3Test, ParsedPartsOfAnAddress) {
    struct Case {
        std::string host;
        std::string path;
        uint32_t port;
        std::string urlPath;
        std::string fileName;
    };
    // The port is read from its leading digits: "12ab" gives 12 and "ab" gives 0. An http address
    // without a port gets 80. Query and fragment are cut from the logged path and the file name.
    const Case cases[] = {
        {"http://cloud.example", "/a/abc.fm", 80, "/a/abc.fm", "abc.fm"},
        {"https://cloud.example:8443", "/a/b.fm?alt=media", 8443, "/a/b.fm", "b.fm"},
        {"http://cloud.example", "/a:9/c.fm", 80, "/a:9/c.fm", "c.fm"}, // a ":" after the path's "/" is no port
        {"http://cloud.example", "/", 80, "/", ""},
        {"http://cloud.example:12ab", "/x.fm", 12, "/x.fm", "x.fm"},
        {"http://cloud.example:ab", "/x.fm", 0, "/x.fm", "x.fm"},
        {"http://cloud.example", "/b2?fileId=4_z#frag", 80, "/b2", "b2"},
    };
    for (const Case& c : cases) {
        ClipAddress address;
        ASSERT_EQ("", parseClipAddress(c.host + c.path, "", address)) << c.path;
        EXPECT_EQ(c.port, address.port) << c.host;
        EXPECT_EQ("cloud.example", address.hostname);
        // Starts after the direct parse, so the lines found below come from createFile.
        LogCapture log;
        AutoreleasePool pool;
        NetCameraFileV3* source = NetCameraFileV3::createFile(c.host, c.path, 1, "", "", 0, 0, false);
        ASSERT_NE(nullptr, source);
        EXPECT_TRUE(log.contains("path:" + c.urlPath)) << c.path;
        EXPECT_TRUE(log.contains("port:" + std::to_string(c.port))) << c.path;
        // getPath() returns the path as it was given, query included, unlike the file name checked
        // below.
        EXPECT_EQ(c.path, source->getPath());
        EXPECT_EQ(NetCameraFileV3::CameraFile_Started, source->getStatus());
        EXPECT_EQ(c.fileName, static_cast<NetCameraFileService*>(source)->fileName()) << c.path;
    }
}

TEST(NetCameraFileV3Test, TheFactoryPicksTheSourceByAddressAndMakesNothingForOthers) {
    // Holds the sources made below until the test ends; none is retained.
    AutoreleasePool pool;
    EXPECT_EQ(nullptr, NetCameraFileV3::createFile("ftp://cloud.example", "/a.fm", 1, "", "", 0, 0, false));
    // Another hub's store: the hub-stored source.
    EXPECT_NE(nullptr, dynamic_cast<NetCameraFileOtherClient*>(NetCameraFileV3::createFile(
                           std::string("http://") + kDefaultLocalStorageHost + ":5", "/a.fm", 1, "", "", 0, 0, false)));
    EXPECT_NE(nullptr, dynamic_cast<NetCameraFileService*>(NetCameraFileV3::createFile(
                           std::string("http://") + kDefaultLocalStorageHost + ":5", "/a.fm", 5, "", "", 0, 0, false)));
}

TEST(NetCameraFileV3Test, TheLocalStorageHostIsASetting) {
    // Once the setting names another host, the default one is an ordinary cloud address.
    UserDefault::getInstance()->setStringForKey(kLocalStorageHostSetting, "hubstore");
    EXPECT_EQ(kFileTypeOwnStorage, checkFileType("http://hubstore:5/a.fm", 5));
    EXPECT_EQ(kFileTypeCloud, checkFileType(std::string("http://") + kDefaultLocalStorageHost + ":5/a.fm", 5));
    // The setting is shared by the whole process, so it goes back to the default for the tests
    // that follow.
    UserDefault::getInstance()->setStringForKey(kLocalStorageHostSetting, kDefaultLocalStorageHost);
}

TEST(NetCameraFileV3Test, GetPacketReportsStatusAndTimeOut) {
    // The clock stands still, so the idle times are exact and 30 and 31 seconds can be told apart.
    Clock::setManual(1'000'000'000'000'000, 0);
    const int64_t now = Clock::wallNow().seconds;
    struct Case {
        NetCameraFileV3::CameraFileStatus status;
        bool running;
        int64_t idleSeconds;
        bool hasPacket;
        GetPacketStatus expected;
        bool asksSource;
    };
    // Thirty idle seconds are still in time, 31 are not. While starting, the status decides alone
    // and a waiting packet is ignored. While reading, the source is asked first, so a packet
    // counts even after 31 seconds. A complete source never times out: empty, it is finished after
    // 100 seconds too.
    const Case cases[] = {
        {NetCameraFileV3::CameraFile_Reading, false, 0, true, GetPacket_Stopped, false},
        {NetCameraFileV3::CameraFile_Stopped, true, 0, true, GetPacket_Stopped, false},
        {NetCameraFileV3::CameraFile_Started, true, 30, true, GetPacket_Starting, false},
        {NetCameraFileV3::CameraFile_HeaderAsked, true, 31, true, GetPacket_StartTimedOut, false},
        {NetCameraFileV3::CameraFile_Reading, true, 31, true, GetPacket_Success, true},
        {NetCameraFileV3::CameraFile_Reading, true, 30, false, GetPacket_Waiting, true},
        {NetCameraFileV3::CameraFile_Reading, true, 31, false, GetPacket_DataTimedOut, true},
        {NetCameraFileV3::CameraFile_Complete, true, 100, false, GetPacket_Finished, true},
    };
    for (const Case& c : cases) {
        // Made with new and no pool, so the reference belongs to the test and is given up by the
        // release() at the end of the round.
        auto* source = new ScriptedSource();
        source->setStatus(c.status);
        if (!c.running) {
            source->stop();
        }
        // Set after setStatus() and stop(), so the idle time is exact whatever those calls do to
        // it.
        source->setLastActive(now - c.idleSeconds);
        if (c.hasPacket) {
            source->packets.push_back("record");
        }
        std::string packet;
        EXPECT_EQ(c.expected, source->getPacket(packet)) << c.status << " idle " << c.idleSeconds;
        EXPECT_EQ(c.asksSource ? 1 : 0, source->asked);
        // The caller's string stays empty unless the result is success.
        EXPECT_EQ(c.expected == GetPacket_Success ? "record" : "", packet);
        source->release();
    }
    // The clock is shared by the process, and the checks above do not end the test when they fail,
    // so this line is still reached.
    Clock::useSystem();
}

} // namespace
} // namespace tess::test
