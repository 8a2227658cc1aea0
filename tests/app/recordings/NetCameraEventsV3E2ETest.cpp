// The playlist's request queue and its kept-alive clients against real
// peers on loopback: nginx serving a clip written by the python writer,
// the python range peer (right answers, a 200 for a 206, a stall that
// never answers) and a port nobody listens on. Answers come back through
// the playlist's per-frame update, which the pump runs with the scheduler.
#include "app/recordings/NetCameraEventsV3.h"

#include "app/recordings/RecordingsArea.h"
#include "engine/base/Clock.h"
#include "tests/app/recordings/ClipFixture.h"
#include "tests/engine/network/HttpTestSupport.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NginxServer.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

namespace tess::test {
namespace {

using Request = HttpKeepLiveClient::t_Request;
using Response = HttpKeepLiveClient::t_ResponseData;

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

VideoRecordData recording(const std::string& host, const std::string& path) {
    VideoRecordData data;
    data.host = host;
    data.url = path;
    return data;
}

class NetCameraEventsV3E2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance();
        recordings::registerRecordingsArea();
        playlist = NetCameraEventsV3::getInstance();
        playlist->setServerKey(kTestServerKey);
        playlist->setCameraKey(kTestCameraKey);
        spec = sampleClip(8);
        clip = writeClip(spec, nginx.root() + "/clip.fm");
        ASSERT_FALSE(clip.bytes.empty());
    }
    void TearDown() override {
        playlist->clearAll();
        setKeptAliveQueue(nullptr);
        Clock::useSystem();
        EXPECT_TRUE(destroyClientAndWait(logCapture));
    }

    // Pumps the scheduler and the playlist's hand-back until done.
    bool pump(const std::function<bool()>& done) {
        return pumpUntil([&] {
            playlist->update(kPumpFrameSeconds);
            return done();
        });
    }

    bool startPeer() {
        peerPort = freePort();
        return peerPort != 0 &&
               peer.start({"/usr/bin/python3", inputPath("app/recordings", "range_peer.py"), std::to_string(peerPort),
                           nginx.root()},
                          artifactPath("range_peer.log")) &&
               peer.waitFor("listening");
    }
    std::string peerHost(const char* name = "127.0.0.1") const {
        return std::string("http://") + name + ":" + std::to_string(peerPort);
    }

    // A request whose answer is appended to answers.
    Request request(const std::string& path, uint32_t first, uint32_t last, const std::string& tag) {
        Request r;
        r.strPath = path;
        r.strTag = tag;
        r.rangeStart = first;
        r.rangeEnd = last;
        r.callback = [this](Response response) {
            answers.push_back(response);
            return true;
        };
        return r;
    }

    LogCapture logCapture;
    NginxServer nginx;
    ProgramRunner peer;
    uint16_t peerPort = 0;
    ClipSpecification spec;
    WrittenClip clip;
    NetCameraEventsV3* playlist = nullptr;
    std::vector<Response> answers;
};

TEST_F(NetCameraEventsV3E2ETest, AnswersCarryTheStatusTagAndOnlyTheirOwnBytesOverKeptConnections) {
    ASSERT_TRUE(startPeer()) << peer.output();
    struct Case {
        const char* path;
        uint32_t first;
        uint32_t last;
        int32_t code;
        std::string body;
    };
    const Case cases[] = {
        {"/ok/clip.fm", 0, 707, 206, clip.bytes.substr(0, 708)},
        {"/ok/clip.fm", 708, 900, 206, clip.bytes.substr(708, 193)},
        {"/ok/clip.fm", 10, 10, 206, clip.bytes.substr(10, 1)},
        {"/full/clip.fm", 0, 15, 200, clip.bytes},
        {"/ok/missing.fm", 0, 15, 404, ""},
        {"/ok/clip.fm", 100, 199, 206, clip.bytes.substr(100, 100)},
    };
    // One at a time, each answer awaited before the next is queued.
    for (const Case& c : cases) {
        answers.clear();
        const std::string tag = std::string(c.path) + "@" + std::to_string(c.first);
        const uint64_t id = playlist->pushRequest(peerHost(), request(c.path, c.first, c.last, tag));
        ASSERT_NE(0u, id);
        ASSERT_TRUE(pump([&] { return !answers.empty(); })) << tag;
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(id, answers[0].requestId) << tag;
        EXPECT_EQ(tag, answers[0].strTag);
        EXPECT_EQ(c.code, answers[0].code) << tag;
        EXPECT_EQ(0u, answers[0].strHeaders.find("HTTP/1.")) << answers[0].strHeaders;
        EXPECT_EQ(hexOf(c.body), hexOf(answers[0].strBody)) << tag;
        EXPECT_EQ(0u, playlist->pendingCount());
    }
    const std::string requests = peer.output();
    EXPECT_EQ(1u, countOf(requests, "request /ok/clip.fm  bytes=0-707 from ")) << requests;
    // Six requests over at most three kept connections.
    std::set<std::string> ports;
    for (size_t at = requests.find(" from "); at != std::string::npos; at = requests.find(" from ", at + 1)) {
        ports.insert(requests.substr(at + 6, requests.find('\n', at) - at - 6));
    }
    EXPECT_LE(ports.size(), 3u) << requests;
    EXPECT_EQ(3u, playlist->clientCount());

    // A port nobody listens on: code 0, nothing received, id and tag kept.
    answers.clear();
    const std::string refused = "http://127.0.0.1:" + std::to_string(freePort());
    const uint64_t id = playlist->pushRequest(refused, request("/clip.fm", 0, 707, "refused"));
    ASSERT_TRUE(pump([&] { return !answers.empty(); }));
    EXPECT_EQ(id, answers[0].requestId);
    EXPECT_EQ("refused", answers[0].strTag);
    EXPECT_EQ(0, answers[0].code);
    EXPECT_EQ("", answers[0].strHeaders);
    EXPECT_EQ("", answers[0].strBody);
    EXPECT_EQ(refused, playlist->lastHost());
}

TEST_F(NetCameraEventsV3E2ETest, TlsPeersAreVerifiedAgainstTheEngineClientsAuthorities) {
    ASSERT_TRUE(makeTestCertificates(nginx.folder())) << "openssl could not make the test CA";
    NginxServer::Tls tls;
    tls.certificateFile = nginx.folder() + "/server.pem";
    tls.keyFile = nginx.folder() + "/server.key";
    tls.extraAddress = "127.0.0.2";
    ASSERT_TRUE(nginx.start("", tls)) << nginx.lastError();
    const std::string port = std::to_string(nginx.tlsPort());
    struct Case {
        const char* what;
        std::string host;
        bool trustTestCA;
        int32_t code;
    };
    const Case cases[] = {
        {"trusted", "https://127.0.0.1:" + port, true, 206},
        {"a name the certificate lacks", "https://127.0.0.2:" + port, true, 0},
        {"an authority nobody trusts", "https://127.0.0.1:" + port, false, 0},
    };
    for (const Case& c : cases) {
        network::HttpClient::getInstance()->setSSLVerification(c.trustTestCA ? nginx.folder() + "/ca.pem" : "");
        playlist->clearHttpKeepLiveClientList(); // clients take the authorities when made
        answers.clear();
        playlist->pushRequest(c.host, request("/clip.fm", 0, 707, c.what));
        ASSERT_TRUE(pump([&] { return !answers.empty(); })) << c.what;
        EXPECT_EQ(c.code, answers[0].code) << c.what;
        EXPECT_EQ(c.code == 206 ? hexOf(clip.bytes.substr(0, 708)) : "", hexOf(answers[0].strBody)) << c.what;
    }
}

TEST_F(NetCameraEventsV3E2ETest, QueueHandsOutIdsKeepsAtMost101WaitingAndDropsThemForANewHost) {
    ASSERT_TRUE(startPeer()) << peer.output();
    const std::string host = peerHost();
    // Refused requests take no id.
    EXPECT_EQ(0u, playlist->pushRequest("", request("/stall/clip.fm", 0, 1, "t")));
    EXPECT_EQ(0u, playlist->pushRequest(host, request("/stall/clip.fm", 0, 1, "")));
    EXPECT_EQ(3u, playlist->clientCount());
    // The three workers take one request each and wait on the stalled
    // peer. Ids grow by one per queued request (1 first in a fresh process).
    const uint64_t base = playlist->pushRequest(host, request("/stall/clip.fm", 0, 1, "taken"));
    ASSERT_NE(0u, base);
    for (uint64_t n = 1; n <= 2; ++n) {
        EXPECT_EQ(base + n, playlist->pushRequest(host, request("/stall/clip.fm", 0, 1, "taken")));
    }
    ASSERT_TRUE(pumpUntil([&] { return countOf(peer.output(), "request /stall/clip.fm  bytes=0-1 ") == 3; }))
        << peer.output();
    EXPECT_EQ(0u, playlist->getRequest().requestId); // every request is taken
    EXPECT_EQ(3u, playlist->pendingCount());

    std::vector<uint64_t> expected = {base, base + 1, base + 2};
    for (uint64_t n = 3; n <= 100; ++n) {
        EXPECT_EQ(base + n, playlist->pushRequest(host, request("/stall/clip.fm", 0, 1, "waiting")));
        expected.push_back(base + n);
    }
    EXPECT_EQ(expected, playlist->pendingIds());
    // Full: the newest waiting request gives way, the oldest keep their places.
    for (uint64_t n = 101; n <= 102; ++n) {
        EXPECT_EQ(base + n, playlist->pushRequest(host, request("/stall/clip.fm", 0, 1, "late")));
        expected.back() = base + n;
        EXPECT_EQ(expected, playlist->pendingIds());
        EXPECT_TRUE(logCapture.contains("NetCameraEventsV3::pushRequest m_RequestList.size() > 100"));
    }
    EXPECT_EQ(base + 3, playlist->getRequest().requestId); // the oldest not taken

    // Break-point play waits while more than 20 requests are pending.
    const std::vector<VideoRecordData> list = {recording(host, "/ok/clip.fm")};
    playlist->clearRequestList();
    for (int n = 0; n < 21; ++n) {
        playlist->pushRequest(host, request("/stall/clip.fm", 0, 1, "pending"));
    }
    playlist->getVideoData(list, 1, host, "/ok/clip.fm", 1, 0, nullptr, false);
    EXPECT_FALSE(playlist->IsRunning());
    playlist->removeRequest(playlist->pendingIds().back());
    playlist->getVideoData(list, 1, host, "/ok/clip.fm", 1, 0, nullptr, false);
    EXPECT_TRUE(playlist->IsRunning());
    EXPECT_EQ(3, playlist->getPlayMode());

    // A new host drops everything of the old one and makes three new
    // clients; the stalled transfers are aborted, not waited out.
    for (int n = 0; n < 5; ++n) {
        playlist->pushRequest(host, request("/stall/clip.fm", 0, 1, "old"));
    }
    const auto before = std::chrono::steady_clock::now();
    const uint64_t id = playlist->pushRequest(peerHost("localhost"), request("/stall/clip.fm", 0, 1, "new"));
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, std::chrono::seconds(HttpKeepLiveClient::kLowSpeedSeconds / 3));
    EXPECT_EQ(std::vector<uint64_t>{id}, playlist->pendingIds());
    EXPECT_EQ(3u, playlist->clientCount());
    EXPECT_EQ(peerHost("localhost"), playlist->lastHost());
    EXPECT_TRUE(answers.empty());
}

TEST_F(NetCameraEventsV3E2ETest, ClientCountsOutsideOneToFiveMakeNoClient) {
    const std::string host = "http://127.0.0.1:" + std::to_string(freePort());
    struct Case {
        std::string host;
        int count;
        size_t made;
    };
    const Case cases[] = {{host, 0, 0}, {host, 6, 0}, {"", 3, 0}, {host, 1, 1}, {host, 5, 5}};
    for (const Case& c : cases) {
        playlist->createHttpKeepLiveClient(c.host, c.count);
        EXPECT_EQ(c.made, playlist->clientCount()) << c.count;
        playlist->clearHttpKeepLiveClientList();
        EXPECT_EQ(0u, playlist->clientCount());
        EXPECT_EQ("", playlist->lastHost());
    }
}

TEST_F(NetCameraEventsV3E2ETest, BreakPointPlayFetchesOneKeyFrameThroughTheQueue) {
    ASSERT_TRUE(nginx.start()) << nginx.lastError();
    const std::string host = "http://127.0.0.1:" + std::to_string(nginx.port());
    const std::vector<VideoRecordData> list = {recording(host, "/clip.fm"), recording(host, "/clip.fm")};
    std::vector<std::string> delivered;
    const auto collect = [&](NetCameraFileV3*, std::string data) { delivered.push_back(data); };
    playlist->getVideoData(list, 1, host, "/clip.fm", 1, 3, collect, false);
    ASSERT_TRUE(pump([&] { return !delivered.empty(); }));
    EXPECT_EQ(0u, delivered[0].find(spec.seconds[3][0].stored()));
    std::string packet;
    EXPECT_EQ(GetPacket_Finished, playlist->getPacket(packet));
    // Another second of the same file: one more key part, no new head.
    playlist->getVideoData(list, 1, host, "/clip.fm", 1, 6, collect, false);
    ASSERT_TRUE(pump([&] { return delivered.size() == 2; }));
    EXPECT_EQ(0u, delivered[1].find(spec.seconds[6][0].stored()));
    EXPECT_EQ(3u, playlist->clientCount());
    EXPECT_EQ(host, playlist->lastHost());
}

TEST_F(NetCameraEventsV3E2ETest, ATimedOutSourceIsRestartedOnceThenPlayMovesOn) {
    ASSERT_TRUE(startPeer()) << peer.output();
    ASSERT_TRUE(nginx.start()) << nginx.lastError();
    network::HttpClient::getInstance()->setTimeoutForRead(1);
    const std::string nginxHost = "http://127.0.0.1:" + std::to_string(nginx.port());
    playlist->updateCacheList({recording(peerHost(), "/stall/clip.fm"), recording(nginxHost, "/clip.fm")});
    Clock::setManual(Clock::wallMicros(), Clock::monotonicMicros());
    playlist->restart(1, 1, 0, 0, false);
    std::string packet;
    EXPECT_EQ(GetPacket_Starting, playlist->getPacket(packet));
    const int64_t pastTimeOut = (NetCameraFileV3::kTimeoutSeconds + 1) * 1'000'000;
    Clock::advance(pastTimeOut);
    EXPECT_EQ(GetPacket_Waiting, playlist->getPacket(packet)); // restarted
    EXPECT_EQ(1, playlist->getCurCache()->retryCount);
    EXPECT_EQ(1, playlist->getCurPlayIndex());
    Clock::advance(pastTimeOut);
    // The second time-out moves to the next file, which plays whole.
    std::vector<std::string> played;
    int status = GetPacket_Waiting;
    ASSERT_TRUE(pump([&] {
        status = playlist->getPacket(packet);
        if (status == GetPacket_Success) {
            played.push_back(packet);
        }
        return status != GetPacket_Success && status != GetPacket_Waiting && status != GetPacket_Starting;
    }));
    EXPECT_EQ(2, playlist->getCurPlayIndex());
    EXPECT_EQ(storedRecords(spec), played);
    EXPECT_EQ(NetCameraEventsV3::GetPacket_EndOfList, status);
}

TEST_F(NetCameraEventsV3E2ETest, MotionThumbnailIsRefusedWhileItsSourceIsBusy) {
    ASSERT_TRUE(startPeer()) << peer.output();
    network::HttpClient::getInstance()->setTimeoutForRead(1);
    EXPECT_TRUE(playlist->getMotionVideoData(1, peerHost(), "/stall/clip.fm", 0, 2, nullptr, false));
    ASSERT_NE(nullptr, playlist->motionSource());
    EXPECT_TRUE(playlist->motionSource()->getIsRunning());
    EXPECT_FALSE(playlist->getMotionVideoData(1, peerHost(), "/stall/other.fm", 0, 2, nullptr, false));
    EXPECT_EQ("/stall/clip.fm", playlist->motionSource()->getPath());
}

// Workers take and answer while the main thread queues, changes host and
// drops requests; every answer handed back is its own request's.
TEST_F(NetCameraEventsV3E2ETest, WorkersAnswerWhileTheMainThreadQueuesChangesHostAndClears) {
    ASSERT_TRUE(nginx.start()) << nginx.lastError();
    const std::string hosts[] = {"http://127.0.0.1:" + std::to_string(nginx.port()),
                                 "http://localhost:" + std::to_string(nginx.port())};
    std::map<uint64_t, std::pair<uint32_t, uint32_t>> asked;
    size_t wrong = 0;
    size_t handed = 0;
    for (int round = 0; round < 12; ++round) {
        const std::string& host = hosts[round % 2 == 0 || round % 3 == 0 ? 0 : 1];
        for (uint32_t n = 0; n < 15; ++n) {
            const uint32_t first = static_cast<uint32_t>((round * 97 + n * 31) % (clip.bytes.size() - 120));
            const uint32_t last = first + n * 7;
            Request r = request("/clip.fm", first, last, "r");
            r.callback = [&, first, last](Response response) {
                ++handed;
                const auto found = asked.find(response.requestId);
                if (found == asked.end() || found->second != std::make_pair(first, last) || response.code != 206 ||
                    response.strBody != clip.bytes.substr(first, last - first + 1)) {
                    ++wrong;
                }
                return true;
            };
            const uint64_t id = playlist->pushRequest(host, r);
            asked[id] = {first, last};
        }
        if (round % 4 == 3) {
            playlist->clearRequestList();
        }
        pump([&] { return playlist->pendingCount() < 5; });
    }
    ASSERT_TRUE(pump([&] { return playlist->pendingCount() == 0; }));
    playlist->update(0);
    EXPECT_EQ(0u, wrong);
    EXPECT_GT(handed, 0u);
}

} // namespace
} // namespace tess::test
