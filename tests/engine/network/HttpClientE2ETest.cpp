// The HTTP client against real servers on loopback: nginx (files, ranges,
// redirects, 404, TLS with a CA and certificate made by openssl) and a
// python3 peer for what nginx will not do (a slow answer, a stall, a body
// cut short), plus a port nobody listens on. Every answer must arrive once,
// on the main thread, with what curl gets from the same URL.
#include "tests/engine/network/HttpTestSupport.h"

#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NginxServer.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace tess::test {
namespace {

using network::HttpClient;
using network::HttpRequest;
using Type = HttpRequest::Type;

constexpr const char* kSmallBody = "hello from nginx\n";
constexpr size_t kRangeFileBytes = 64 * 1024;
// The read time-out while the stalling peer is asked: short, so the test
// ends soon; the transfers that should succeed take milliseconds.
constexpr int kShortReadTimeoutSeconds = 2;

std::string rangeFileBytes() {
    std::string bytes(kRangeFileBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
    return bytes;
}

// Text that packs well: its gzip file, served as it stands, announces a
// length far below the body the client decodes from it.
std::string packedText() {
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i) {
        text += "line " + std::to_string(i % 97) + " of a text that repeats itself\n";
    }
    return text;
}

// Header lines without the Date line, which changes with the second.
std::string withoutDate(const std::string& header) {
    std::istringstream lines(header);
    std::string line;
    std::string out;
    while (std::getline(lines, line)) {
        if (line.rfind("Date:", 0) != 0) {
            out += line + "\n";
        }
    }
    return out;
}

class HttpClientE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::getInstance();
        ASSERT_TRUE(writeFile(nginx.root() + "/small.txt", kSmallBody));
        ASSERT_TRUE(writeFile(nginx.root() + "/range.bin", rangeFileBytes()));
        ASSERT_TRUE(makeTestCertificates(nginx.folder())) << "openssl could not make the test CA";
        std::filesystem::create_directories(nginx.root() + "/packed");
        ASSERT_TRUE(writeFile(nginx.root() + "/packed/text.txt", packedText()));
        ASSERT_TRUE(runTool({"gzip", "-k", "-9", nginx.root() + "/packed/text.txt"}));
        ASSERT_TRUE(nginx.start("location = /moved { return 302 /small.txt; } location /packed/ { gzip_static on; }",
                                testTls(nginx)))
            << nginx.lastError();

        // On a port the system picks, which the peer reports.
        ASSERT_TRUE(peer.start({"/usr/bin/python3", inputPath("engine/network", "http_peer.py"), "0"},
                               artifactPath("http_peer.log")));
        peerPort = peer.waitForPort("listening ");
        ASSERT_NE(0, peerPort) << peer.output();
        client = HttpClient::getInstance();
    }

    void TearDown() override {
        if (client) {
            EXPECT_TRUE(destroyClientAndWait(logCapture));
        }
    }

    std::string caFile() const { return nginx.folder() + "/ca.pem"; }
    std::string peerUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(peerPort) + path;
    }

    void sendAndRelease(bool immediate, HttpRequest* request) {
        if (immediate) {
            client->sendImmediate(request);
        } else {
            client->send(request);
        }
        request->release();
    }

    LogCapture logCapture;
    Director* director = nullptr;
    NginxServer nginx;
    ProgramRunner peer;
    uint16_t peerPort = 0;
    HttpClient* client = nullptr;
    DeliveryLog log;
};

struct AnswerCase {
    const char* tag;
    Type type;
    std::string url;
    std::vector<std::string> headers;
    bool succeed;
    long code;
    std::string body;          // checked when not empty
    std::string errorContains; // checked when not empty; failures before a status always carry some text
};

TEST_F(HttpClientE2ETest, AnswersCarryStatusSuccessBodyAndErrorTextThroughBothRoads) {
    const std::string range = rangeFileBytes();
    const uint16_t refusedPort = freePort();
    client->setSSLVerification(caFile());
    client->setTimeoutForRead(kShortReadTimeoutSeconds);
    const std::vector<AnswerCase> cases = {
        {"file", Type::GET, nginx.url("/small.txt"), {}, true, 200, kSmallBody, ""},
        {"range", Type::GET, nginx.url("/range.bin"), {"Range:  bytes=100-199"}, true, 206,
         range.substr(100, 100), ""},
        {"missing", Type::GET, nginx.url("/missing.txt"), {}, false, 404, "", ""},
        {"refused", Type::GET, "http://127.0.0.1:" + std::to_string(refusedPort) + "/", {}, false, -1, "",
         ""},
        {"get redirect", Type::GET, nginx.url("/moved"), {}, true, 200, kSmallBody, ""},
        {"post redirect", Type::POST, nginx.url("/moved"), {}, false, 302, "", ""},
        // The redirect is followed: the file itself refuses DELETE.
        {"delete redirect", Type::DELETE, nginx.url("/moved"), {}, false, 405, "", ""},
        {"no method", Type::UNKNOWN, nginx.url("/small.txt"), {}, false, -1, "", "no method"},
        {"tls", Type::GET, nginx.tlsUrl("/small.txt"), {}, true, 200, kSmallBody, ""},
        {"tls wrong name", Type::GET, nginx.tlsUrl("/small.txt", "127.0.0.2"), {}, false, -1, "", ""},
        {"cut short", Type::GET, peerUrl("/truncated"), {}, false, -1, "", ""},
        {"stall", Type::GET, peerUrl("/stall"), {}, false, -1, "", "imed out"},
    };
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "sendImmediate" : "send");
        DeliveryLog answers;
        for (const AnswerCase& c : cases) {
            sendAndRelease(immediate, makeRequest(c.type, c.url, c.tag, answers, c.headers));
        }
        ASSERT_TRUE(pumpUntil([&] { return answers.size() == cases.size(); })) << answers.size();
        for (const AnswerCase& c : cases) {
            SCOPED_TRACE(c.tag);
            EXPECT_EQ(1u, answers.count(c.tag));
            Delivery got;
            ASSERT_TRUE(answers.find(c.tag, &got));
            EXPECT_TRUE(got.onMainThread);
            EXPECT_EQ(c.succeed, got.succeed);
            EXPECT_EQ(c.code, got.code);
            if (!c.body.empty()) {
                EXPECT_EQ(c.body, got.body);
            }
            if (c.succeed) {
                EXPECT_EQ("", got.error);
            } else if (c.code == -1) {
                EXPECT_NE("", got.error);
            }
            if (!c.errorContains.empty()) {
                EXPECT_NE(std::string::npos, got.error.find(c.errorContains)) << got.error;
            }
        }
        if (!immediate) {
            // Queued answers keep the order of sending.
            std::vector<std::string> order;
            for (const Delivery& d : answers.deliveries()) {
                order.push_back(d.tag);
            }
            std::vector<std::string> sent;
            for (const AnswerCase& c : cases) {
                sent.push_back(c.tag);
            }
            EXPECT_EQ(sent, order);
        }
    }
}

TEST_F(HttpClientE2ETest, WithoutTheTestCaTheSystemTrustStoreRefusesTheServer) {
    ASSERT_EQ("", client->getSSLVerification());
    sendAndRelease(false, makeRequest(Type::GET, nginx.tlsUrl("/small.txt"), "tls", log));
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    Delivery got;
    ASSERT_TRUE(log.find("tls", &got));
    EXPECT_FALSE(got.succeed);
    EXPECT_EQ(-1, got.code);
    EXPECT_NE("", got.error);
    EXPECT_EQ("", got.body);
}

TEST_F(HttpClientE2ETest, QueuedAnswersKeepSendOrderWhileImmediateOnesComeAsTheyEnd) {
    // Queued: the fast request waits behind the slow one, which the peer
    // answers after a second without it; the answers come in send order.
    {
        DeliveryLog answers;
        sendAndRelease(false, makeRequest(Type::GET, peerUrl("/slow"), "slow", answers));
        sendAndRelease(false, makeRequest(Type::GET, peerUrl("/fast"), "fast", answers));
        ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
        const std::vector<Delivery> got = answers.deliveries();
        EXPECT_EQ((std::vector<std::string>{"slow", "fast"}), (std::vector<std::string>{got[0].tag, got[1].tag}));
        for (const Delivery& d : got) {
            EXPECT_TRUE(d.succeed);
            EXPECT_EQ(d.tag, d.body);
        }
    }
    // Sent at once: the slow one is held by the peer until the test lets it
    // go, so the fast answer must be delivered while the slow one is still
    // under way, however the machine schedules the two threads.
    {
        DeliveryLog answers;
        sendAndRelease(true, makeRequest(Type::GET, peerUrl("/slow-until-released"), "slow", answers));
        sendAndRelease(true, makeRequest(Type::GET, peerUrl("/fast"), "fast", answers));
        ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
        EXPECT_EQ("fast", answers.deliveries()[0].tag);
        ASSERT_EQ("released", runProgram({"curl", "-s", peerUrl("/release")}).output);
        ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
        const std::vector<Delivery> got = answers.deliveries();
        EXPECT_EQ("slow", got[1].tag);
        for (const Delivery& d : got) {
            EXPECT_TRUE(d.succeed);
            EXPECT_EQ(d.tag, d.body);
        }
    }
}

TEST_F(HttpClientE2ETest, HeaderAndBodyBytesEqualWhatCurlReceives) {
    struct Case {
        const char* tag;
        std::string url;
        std::vector<std::string> headers;
    };
    const std::vector<Case> cases = {
        {"file", nginx.url("/small.txt"), {}},
        {"range", nginx.url("/range.bin"), {"Range: bytes=1000-40999"}},
        {"whole", nginx.url("/range.bin"), {}},
        {"missing", nginx.url("/missing.txt"), {}},
    };
    for (const Case& c : cases) {
        sendAndRelease(false, makeRequest(Type::GET, c.url, c.tag, log, c.headers));
    }
    ASSERT_TRUE(pumpUntil([&] { return log.size() == cases.size(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string headerFile = nginx.folder() + "/curl-header";
        const std::string bodyFile = nginx.folder() + "/curl-body";
        std::vector<std::string> argv = {"curl", "-s", "-D", headerFile, "-o", bodyFile};
        for (const std::string& header : c.headers) {
            argv.push_back("-H");
            argv.push_back(header);
        }
        argv.push_back(c.url);
        ASSERT_TRUE(runTool(argv));
        Delivery got;
        ASSERT_TRUE(log.find(c.tag, &got));
        EXPECT_EQ(withoutDate(readFile(headerFile)), withoutDate(got.header));
        EXPECT_EQ(readFile(bodyFile), got.body);
        EXPECT_NE(std::string::npos, got.header.find("\r\nDate: ")) << "the Date line was compared away only";
    }
}

TEST_F(HttpClientE2ETest, ABodyLongerThanItsAnnouncedLengthArrivesWhole) {
    // The length the server announces sizes the body up front; a packed
    // answer decodes to more than that and must still arrive whole.
    sendAndRelease(false, makeRequest(Type::GET, nginx.url("/packed/text.txt"), "packed", log));
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    Delivery got;
    ASSERT_TRUE(log.find("packed", &got));
    EXPECT_NE(std::string::npos, got.header.find("Content-Encoding: gzip")) << got.header;
    EXPECT_EQ(packedText(), got.body);
}

TEST_F(HttpClientE2ETest, ManyImmediateRequestsAtOnceAreEachDeliveredOnce) {
    constexpr int kRequests = 48;
    const std::string range = rangeFileBytes();
    std::atomic<int> destroyed{0};
    for (int i = 0; i < kRequests; ++i) {
        const int first = i * 1000;
        const std::string header = "Range: bytes=" + std::to_string(first) + "-" + std::to_string(first + 999);
        auto* request = new CountedRequest(&destroyed);
        sendAndRelease(true, makeRequest(Type::GET, nginx.url("/range.bin"), std::to_string(i), log, {header},
                                         request));
    }
    ASSERT_TRUE(pumpUntil([&] { return log.size() == kRequests; }));
    for (int i = 0; i < kRequests; ++i) {
        Delivery got;
        ASSERT_TRUE(log.find(std::to_string(i), &got));
        EXPECT_EQ(1u, log.count(std::to_string(i)));
        EXPECT_EQ(206, got.code);
        EXPECT_EQ(range.substr(i * 1000, 1000), got.body);
        EXPECT_TRUE(got.onMainThread);
    }
    // Each request was freed once its answer had been delivered.
    EXPECT_TRUE(pumpUntil([&] { return destroyed.load() == kRequests; }));
}

TEST_F(HttpClientE2ETest, ShutDownWhileTransfersRunDeliversWhatWasQueuedAndFreesEverything) {
    client->setTimeoutForRead(kShortReadTimeoutSeconds);
    std::atomic<int> destroyed{0};
    auto counted = [&] { return new CountedRequest(&destroyed); };
    // The queue: a file, then a stall that holds the network thread.
    sendAndRelease(false, makeRequest(Type::GET, nginx.url("/small.txt"), "queued file", log, {}, counted()));
    sendAndRelease(false, makeRequest(Type::GET, peerUrl("/stall"), "queued stall", log, {}, counted()));
    sendAndRelease(false, makeRequest(Type::GET, nginx.url("/small.txt"), "behind the stall", log, {}, counted()));
    sendAndRelease(true, makeRequest(Type::GET, peerUrl("/stall"), "immediate stall", log, {}, counted()));
    // Both stalls have reached the peer: the first file is done and its
    // delivery waits in the main-thread queue, which has not run yet.
    ASSERT_TRUE(peer.waitFor("request /stall\nrequest /stall")) << peer.output();
    constexpr int kImmediateFiles = 16;
    for (int i = 0; i < kImmediateFiles; ++i) {
        sendAndRelease(true, makeRequest(Type::GET, nginx.url("/range.bin"), "immediate " + std::to_string(i), log,
                                         {}, counted()));
    }

    HttpClient::destroyInstance();
    client = nullptr;
    EXPECT_TRUE(logCapture.contains("HttpClient::destroyInstance begin"));
    EXPECT_TRUE(logCapture.contains("HttpClient::destroyInstance() finished!"));
    ASSERT_TRUE(pumpUntil([&] { return logCapture.contains("HttpClient destructor"); }));

    // The delivery queued before the shut-down ran against a live client.
    EXPECT_EQ(1u, log.count("queued file"));
    // Nothing was queued after it: the stalls ended in their time-out.
    EXPECT_EQ(0u, log.count("queued stall"));
    EXPECT_EQ(0u, log.count("behind the stall"));
    EXPECT_EQ(0u, log.count("immediate stall"));
    for (const Delivery& d : log.deliveries()) {
        EXPECT_EQ(1u, log.count(d.tag)) << d.tag;
        EXPECT_TRUE(d.onMainThread);
    }
    EXPECT_EQ(3 + 1 + kImmediateFiles, destroyed.load());

    // A second shut-down finds nothing; a new client serves again.
    HttpClient::destroyInstance();
    EXPECT_TRUE(logCapture.contains("HttpClient singleton is nullptr"));
    client = HttpClient::getInstance();
    DeliveryLog again;
    sendAndRelease(false, makeRequest(Type::GET, nginx.url("/small.txt"), "again", again));
    ASSERT_TRUE(pumpUntil([&] { return again.size() == 1; }));
    Delivery got;
    ASSERT_TRUE(again.find("again", &got));
    EXPECT_EQ(kSmallBody, got.body);
}

} // namespace
} // namespace tess::test
