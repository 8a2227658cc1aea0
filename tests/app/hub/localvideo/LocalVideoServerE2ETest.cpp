// The local video server on a free port, against real peers: curl for the
// HTTP pages, md5sum for the picture stream's digest, a python peer for the
// exact bytes, the picture stream and the "GET_VIDEO" stream, openssl for
// decrypting what they carry; plain sockets for silent and idle clients.
#include "app/hub/localvideo/LocalVideoServer.h"
#include "app/lan/LanStream.h"
#include "engine/base/Clock.h"

#include "tests/app/hub/LocalVideoPeer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace localvideotest;
using tess::test::LogCapture;

constexpr int kReceiveTimeoutMs = 1500;
constexpr uint32_t kLoopback = INADDR_LOOPBACK; // 127.0.0.1; 127.0.0.0/8 serves as other peers

// The loopback address a.b.c.d, host order.
uint32_t addressOf(const std::string& dotted) {
    in_addr address{};
    EXPECT_EQ(1, inet_pton(AF_INET, dotted.c_str(), &address)) << dotted;
    return ntohl(address.s_addr);
}

// The status code of the reply's first line ("HTTP/1.1 401 OK": "401"),
// "none" when the connection ends before a whole line.
std::string statusCodeOf(int fd) {
    std::string line;
    while (line.find("\r\n") == std::string::npos) {
        const std::string byte = readExactly(fd, 1);
        if (byte.empty()) {
            return "none";
        }
        line += byte;
    }
    const size_t from = line.find(' ');
    const size_t to = from == std::string::npos ? from : line.find(' ', from + 1);
    return to == std::string::npos ? "none" : line.substr(from + 1, to - from - 1);
}

std::string md5sumOf(const std::string& text) {
    const tess::test::RunResult run = tess::test::runProgram({"md5sum"}, text);
    EXPECT_EQ(0, run.exitCode);
    return run.output.substr(0, 32);
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

struct PlainRecord {
    uint8_t flags = 0;
    uint32_t time = 0;
    std::string payload;
};

// The records of a decrypted group: each starts with bit 7 set; the zero
// bytes a flush leaves are stepped over. False when a record runs past the end.
bool cutRecords(const std::string& plain, std::vector<PlainRecord>* records) {
    size_t at = 0;
    while (at < plain.size()) {
        if ((static_cast<uint8_t>(plain[at]) & 0x80) == 0) {
            ++at;
            continue;
        }
        if (at + 9 > plain.size()) {
            return false;
        }
        PlainRecord record;
        record.flags = static_cast<uint8_t>(plain[at]);
        record.time = readU32BE(plain, at + 1);
        const uint32_t size = readU32BE(plain, at + 5);
        if (at + 9 + size > plain.size()) {
            return false;
        }
        record.payload = plain.substr(at + 9, size);
        records->push_back(record);
        at += 9 + size;
    }
    return true;
}

class LocalVideoServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        enterCameraMode();
        camera = CameraServer::getInstance(0, 4194304, nullptr, nullptr);
        server = makeServer();
        ASSERT_TRUE(server->start());
        port = server->port();
        ASSERT_NE(0, port);
    }
    void TearDown() override {
        server.reset();
        CameraServer::Destory();
        leaveCameraMode();
    }
    static std::unique_ptr<LocalVideoServer> makeServer(uint16_t port = 0, int workers = 7,
                                                        int receiveTimeoutMs = kReceiveTimeoutMs,
                                                        int firstLineTimeoutMs = 2000) {
        LocalVideoOptions options;
        options.port = port;
        options.workers = workers;
        options.receiveTimeoutMs = receiveTimeoutMs;
        options.firstLineTimeoutMs = firstLineTimeoutMs;
        return std::make_unique<LocalVideoServer>(options);
    }
    // The fixture's server replaced by one of these workers and deadlines, on a free port.
    void restartServer(int workers, int receiveTimeoutMs, int firstLineTimeoutMs) {
        server = makeServer(0, workers, receiveTimeoutMs, firstLineTimeoutMs);
        ASSERT_TRUE(server->start());
        port = server->port();
    }
    std::string url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(port) + target;
    }
    std::string pictureTarget(const std::string& digest) const {
        return std::string("/video.mjpeg?user=") + kUser + "&pwd=" + digest;
    }
    // Before a peer connects again from an address: the server gives an
    // address's place back only once the worker that answered it has closed
    // the connection, which on loaded cores can come after the peer has read
    // the answer, closed and connected again; a peer a few connections ahead
    // of the workers would meet the address's bound (closed at once), not
    // what the test asks about.
    void waitUntilTheAddressHoldsNothing(uint32_t source) {
        EXPECT_TRUE(waitUntil([&] { return server->heldBy(htonl(source)) == 0; }))
            << "the address's connections are never given back: " << server->heldBy(htonl(source));
    }
    // The status code of one picture-stream sign-in with the digest from the
    // loopback address source (host order), the peer closing once it has
    // read the status line.
    std::string signIn(uint32_t source, const std::string& digest) {
        waitUntilTheAddressHoldsNothing(source);
        const int fd = connectTo(port, INADDR_LOOPBACK, source);
        if (fd < 0) {
            ADD_FAILURE() << "connection refused";
            return "refused";
        }
        const std::string code = sendText(fd, "GET " + pictureTarget(digest) + " HTTP/1.1\r\n\r\n")
                                     ? statusCodeOf(fd)
                                     : "unsent";
        close(fd);
        return code;
    }
    // Each step "a.b.c.d:right" or "a.b.c.d:wrong": one sign-in from that
    // address with the password's digest or a wrong one; the status codes on
    // one line.
    std::string signIns(const std::vector<std::string>& steps) {
        const std::string right = md5sumOf(kPassword);
        std::string codes;
        for (const std::string& step : steps) {
            const size_t colon = step.find(':');
            const std::string digest = step.substr(colon + 1) == "right" ? right : std::string(32, '0');
            codes += (codes.empty() ? "" : " ") + signIn(addressOf(step.substr(0, colon)), digest);
        }
        return codes + "\n";
    }

    // Before the server: it is dropped only once every worker has ended.
    LogCapture log;
    CameraServer* camera = nullptr;
    std::unique_ptr<LocalVideoServer> server;
    uint16_t port = 0;
};

TEST_F(LocalVideoServerTest, CurlGetsThe404PageForAnyOtherPath) {
    const tess::test::RunResult run = curl({url("/")});
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("< HTTP/1.1 404 OK")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("< Connection: Close"));
    const std::string page = localvideo::notFoundPage("/");
    EXPECT_NE(std::string::npos, run.output.find("< content-length:" + std::to_string(page.size())));
    EXPECT_NE(std::string::npos, run.output.find(page));
}

TEST_F(LocalVideoServerTest, RepliesCarryTheExactBytesAndEchoPathsEscaped) {
    EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/"), 404),
              rawExchange(port, {"GET / HTTP/1.1\r\nHost: x\r\n\r\n"}));
    const std::string escaped = rawExchange(port, {"GET /<script>x</script> HTTP/1.1\r\n\r\n"});
    EXPECT_EQ(std::string::npos, escaped.find("<script>"));
    EXPECT_NE(std::string::npos, escaped.find("GET: Can't find the /&lt;script&gt;x&lt;/script&gt;<hr>"));
    const std::string longPath = "/" + std::string(200, 'a');
    EXPECT_EQ(localvideo::response(localvideo::notFoundPage(longPath.substr(0, 63)), 404),
              rawExchange(port, {"GET " + longPath + " HTTP/1.1\r\n\r\n"}))
        << "the echoed path is capped";
}

TEST_F(LocalVideoServerTest, OtherMethodsGetThe501PageNamingThem) {
    const tess::test::RunResult run = curl({"-X", "PUT", url("/video.mjpeg")});
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("< HTTP/1.1 501 OK")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(localvideo::notImplementedPage("PUT")));
    // The stream word followed by a line feed is an HTTP request of a long method.
    EXPECT_EQ(localvideo::response(localvideo::notImplementedPage("GET_"), 501),
              rawExchange(port, {"GET_VIDEO\n"}));
}

TEST_F(LocalVideoServerTest, APostGetsNoReplyAndIsClosed) {
    EXPECT_EQ("", rawExchange(port, {"POST /x?a=1&b=2 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"}));
    EXPECT_EQ("", rawExchange(port, {"POST /x HTTP/1.1\r\nHost: x\r\n\r\n"}));
}

TEST_F(LocalVideoServerTest, ThePictureStreamRefusesAnUpperCaseDigestAndAMissingQuery) {
    const std::string digest = md5sumOf(kPassword);
    for (const std::string& target : {pictureTarget(upperCase(digest)), std::string("/video.mjpeg"),
                                      std::string("/video.mjpeg?user=camuse&pwd=") + digest}) {
        SCOPED_TRACE(target);
        const tess::test::RunResult run = curl({url(target)});
        EXPECT_EQ(0, run.exitCode) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("< HTTP/1.1 401 OK")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(localvideo::unauthorizedPage()));
    }
}

TEST_F(LocalVideoServerTest, ThePictureStreamOpensForTheDigestAndEndsWithoutAPicture) {
    const tess::test::RunResult run = curl({url(pictureTarget(md5sumOf(kPassword)))});
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("< HTTP/1.1 200 OK")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("< Content-Type: multipart/x-mixed-replace;boundary=myboundary"));
    EXPECT_NE(std::string::npos, run.output.find(localvideo::picturePartHeader(0, 0, 0, 0)))
        << "no snapshot yet: one empty part, then the end";
    EXPECT_TRUE(log.contains("response_file /video.mjpeg failed"));
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(std::string::npos, line.find(md5sumOf(kPassword))) << "the query is never logged: " << line;
    }
}

TEST_F(LocalVideoServerTest, PicturesArriveEncryptedUnderTheCameraKeyEachFromTheZeroVector) {
    std::string pixels;
    for (int index = 0; index < 5 * 3 * 4; ++index) {
        pixels += static_cast<char>(index * 7 + 1);
    }
    AccountData::getInstance()->setSnapshotData(reinterpret_cast<const unsigned char*>(pixels.data()),
                                                static_cast<uint32_t>(pixels.size()), 5, 3);
    const std::vector<std::string> lines =
        peer({"pictures", std::to_string(port), pictureTarget(md5sumOf(kPassword)), "2"});
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("head " + toHex(localvideo::pictureStreamHead()), lines[0]);
    for (size_t index = 1; index < lines.size(); ++index) {
        std::istringstream in(lines[index]);
        std::string word, block, body;
        in >> word >> block >> body;
        EXPECT_EQ(localvideo::picturePartHeader(5, 3, 60, 64), fromHex(block));
        const std::string plain = opensslDecrypt(fromHex(body));
        ASSERT_EQ(64u, plain.size());
        EXPECT_EQ(pixels, plain.substr(0, 60));
        EXPECT_EQ(std::string(4, '\0'), plain.substr(60));
    }
}

TEST_F(LocalVideoServerTest, RepeatedFailuresLockThePeerOutOfThePictureStream) {
    for (int attempt = 0; attempt < localvideo::CredentialGate::kMaxFailures; ++attempt) {
        waitUntilTheAddressHoldsNothing(kLoopback);
        const tess::test::RunResult run = curl({url(pictureTarget("00000000000000000000000000000000"))});
        EXPECT_NE(std::string::npos, run.output.find("< HTTP/1.1 401 OK")) << attempt;
    }
    waitUntilTheAddressHoldsNothing(kLoopback);
    const tess::test::RunResult right = curl({url(pictureTarget(md5sumOf(kPassword)))});
    EXPECT_NE(std::string::npos, right.output.find("< HTTP/1.1 401 OK")) << "refused without a check";
}

// A peer locked out, then 300 other addresses failing: the locked one stays
// locked, strangers are refused unchecked once all together failed 20
// times, a viewer that signed in before still gets the stream.
TEST_F(LocalVideoServerTest, RotatingAddressesNeverUnlockALockedPeer) {
    const uint32_t viewer = addressOf("127.0.0.9");
    const std::string right = md5sumOf(kPassword);
    const std::string wrong(32, '0');
    EXPECT_EQ("200", signIn(viewer, right));
    for (int attempt = 0; attempt < 5; ++attempt) {
        EXPECT_EQ("401", signIn(kLoopback, wrong)) << "the locked peer's attempt " << attempt;
    }
    int strangers = 0;
    for (int index = 0; index < 300; ++index) {
        const std::string source = "127.0." + std::to_string(1 + index / 200) + "." + std::to_string(1 + index % 200);
        strangers += signIn(addressOf(source), wrong) == "401" ? 1 : 0;
    }
    EXPECT_EQ(300, strangers);
    EXPECT_EQ("401", signIn(kLoopback, right)) << "the locked peer";
    EXPECT_EQ("401", signIn(addressOf("127.0.3.1"), right)) << "a stranger";
    EXPECT_EQ("200", signIn(viewer, right)) << "the viewer";
    EXPECT_TRUE(log.contains("/video.mjpeg: too many failed sign-ins from this peer, refused"));
}

// The account's cameras: one by its record's address, one by the address
// in its parameters.
void listTheAccountsCameras() {
    AccountData::getInstance()->setCameraList(QelUtils::getJsonFromString(
        R"([{"id":7,"type":2,"ip_address":"127.0.0.77"},)"
        R"({"id":8,"type":2,"parameters":"{\"cameraIP\":\"127.0.0.78\"}"}])"));
}

// Twenty strangers' failures spend the budget of all peers: the account's
// cameras still sign in, a stranger is checked once each 60 / 20 s of the
// engine clock, and a viewer that signed in is known to the next server.
TEST_F(LocalVideoServerTest, TheBudgetSpentTheAccountsCamerasSignInAndStrangersAtALowRate) {
    tess::Clock::setManual(1700000000000000, 5000000000);
    listTheAccountsCameras();
    EXPECT_EQ("200\n", signIns({"127.0.0.9:right"}));
    ASSERT_NO_FATAL_FAILURE(restartServer(7, kReceiveTimeoutMs, 2000));
    std::vector<std::string> strangers;
    std::string refused;
    for (int n = 1; n <= localvideo::CredentialGate::kOverallFailures; ++n) {
        strangers.push_back("127.0.5." + std::to_string(n) + ":wrong");
        refused += n == 1 ? "401" : " 401";
    }
    EXPECT_EQ(refused + "\n", signIns(strangers));
    EXPECT_EQ("200 200 200 401\n",
              signIns({"127.0.0.77:right", "127.0.0.78:right", "127.0.0.9:right", "127.0.6.1:right"}));
    tess::Clock::advance(3000000);
    EXPECT_EQ("200 401 200\n", signIns({"127.0.6.1:right", "127.0.6.2:right", "127.0.6.1:right"}));
    AccountData::getInstance()->setCameraList(QelUtils::getJsonFromString("[]"));
    tess::Clock::useSystem();
}

// A stranger guessing from ten addresses (two failures each, none locked)
// spends the budget and asks first each time the check is due; a viewer
// with the right digest at an address that has not failed still gets its
// own check.
TEST_F(LocalVideoServerTest, AGuesserNeverTakesTheCheckOfAViewerThatHasNotFailed) {
    tess::Clock::setManual(1700000000000000, 5000000000);
    std::vector<std::string> guesses;
    for (int round = 0; round < 2; ++round) {
        for (int n = 1; n <= 10; ++n) {
            guesses.push_back("127.0.7." + std::to_string(n) + ":wrong");
        }
    }
    EXPECT_EQ(20u * 4u, signIns(guesses).size());
    for (int round = 1; round <= 5; ++round) {
        tess::Clock::advance(3000000);
        const std::string guesser = "127.0.7." + std::to_string(round) + ":wrong";
        const std::string viewer = "127.0.8." + std::to_string(round) + ":right";
        EXPECT_EQ("401 401 200\n", signIns({guesser, guesser, viewer})) << "round " << round;
    }
    tess::Clock::useSystem();
}

// Parses the python peer's lines of a "GET_VIDEO" stream.
struct VideoStream {
    std::string head;
    std::vector<std::pair<int, std::string>> records;
};

VideoStream videoStream(const std::vector<std::string>& lines) {
    VideoStream stream;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "head") {
            std::string hex;
            in >> hex;
            stream.head = fromHex(hex);
        } else if (word == "record") {
            int type = 0;
            std::string hex;
            in >> type >> hex;
            stream.records.emplace_back(type, fromHex(hex));
        }
    }
    return stream;
}

TEST_F(LocalVideoServerTest, GetVideoSendsTheHeadThenKeyRecordsAndChunksThatOpensslDecrypts) {
    StreamFeeder feeder(camera);
    const VideoStream stream = videoStream(peer({"video", std::to_string(port), "3"}));
    const StreamUnits& units = feeder.units;
    ASSERT_EQ(units.headLength(), stream.head.size());
    EXPECT_EQ(bytesOf({0xF1, 0x00, 0x02, 0x00}), stream.head.substr(0, 4));
    EXPECT_EQ(units.startCode + units.sps + units.startCode + units.pps, stream.head.substr(589, 22));
    ASSERT_GE(stream.records.size(), 4u);
    EXPECT_EQ(2, stream.records[0].first) << "a stream starts with a key record";

    std::string group; // the chunks since the last key record
    int keys = 0;
    int completeGroups = 0;
    uint32_t lastTime = 0;
    for (const auto& [type, body] : stream.records) {
        ASSERT_TRUE(type == 2 || type == 3) << type;
        ASSERT_EQ(0u, body.size() % 16);
        ASSERT_GE(body.size(), 16u);
        if (type == 3) {
            group += body;
            continue;
        }
        if (keys > 0) {
            // The group before a key record ends flushed, on a block boundary.
            std::vector<PlainRecord> records;
            ASSERT_TRUE(cutRecords(opensslDecrypt(group), &records));
            int audio = 0;
            int inter = 0;
            for (const PlainRecord& record : records) {
                EXPECT_GE(record.time, lastTime);
                lastTime = record.time;
                if (record.flags == 0x81) {
                    EXPECT_EQ(units.audio, record.payload);
                    ++audio;
                } else {
                    EXPECT_EQ(0x80, record.flags);
                    EXPECT_EQ(units.interPayload(), record.payload);
                    ++inter;
                }
            }
            EXPECT_GT(audio, 0);
            EXPECT_GT(inter, 0);
            ++completeGroups;
        }
        group.clear();
        ++keys;
        const std::string plain = opensslDecrypt(body);
        const std::string payload = units.keyPayload();
        EXPECT_EQ((9 + payload.size() + 15) / 16 * 16, body.size());
        EXPECT_EQ(0x82, static_cast<uint8_t>(plain[0]));
        EXPECT_EQ(payload.size(), readU32BE(plain, 5));
        EXPECT_EQ(payload, plain.substr(9, payload.size()));
        EXPECT_EQ(std::string(plain.size() - 9 - payload.size(), '\0'), plain.substr(9 + payload.size()));
        EXPECT_GE(readU32BE(plain, 1), lastTime);
        lastTime = readU32BE(plain, 1);
    }
    EXPECT_EQ(3, keys);
    EXPECT_EQ(2, completeGroups);
}

TEST_F(LocalVideoServerTest, TheViewersDirectLinkReaderCutsTheStream) {
    StreamFeeder feeder(camera);
    const int fd = connectTo(port);
    ASSERT_TRUE(sendText(fd, lanstream::kVideoRequest));
    lanstream::StreamCutter cutter;
    std::string head;
    std::vector<std::pair<uint8_t, size_t>> records;
    int keys = 0;
    while (keys < 2) {
        const std::string bytes = readExactly(fd, 1, 20000);
        ASSERT_EQ(1u, bytes.size()) << "the stream ended early";
        ASSERT_EQ(lanstream::StreamCutter::Result::Ok,
                  cutter.feed(
                      bytes.data(), bytes.size(), [&](const std::string& header) { head = header; },
                      [&](uint8_t type, const std::string& body) {
                          records.emplace_back(type, body.size());
                          keys += type == lanstream::kKeyRecord ? 1 : 0;
                      }));
    }
    close(fd);
    EXPECT_EQ(feeder.units.headLength(), head.size());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(lanstream::kKeyRecord, records.front().first);
    for (const auto& [type, size] : records) {
        EXPECT_TRUE(type == lanstream::kKeyRecord || type == lanstream::kDataRecord);
        EXPECT_EQ(0u, size % 16);
    }
}

TEST_F(LocalVideoServerTest, GetVideoSplitOverTwoSegmentsStillOpensTheStream) {
    StreamFeeder feeder(camera);
    const VideoStream stream = videoStream(peer({"video", std::to_string(port), "1", "split"}));
    EXPECT_EQ(feeder.units.headLength(), stream.head.size());
    ASSERT_FALSE(stream.records.empty());
    EXPECT_EQ(2, stream.records[0].first);
}

TEST_F(LocalVideoServerTest, AViewerThatLeavesReleasesItsCameraSlot) {
    StreamFeeder feeder(camera);
    (void)peer({"video", std::to_string(port), "1"});
    // The stream ends at its next send after the viewer has gone and gives
    // its slot back: the camera goes on giving packets until then (with
    // none, nothing would tell the stream the viewer left).
    EXPECT_TRUE(waitUntil([this] { return server->activeConnections() == 0; }));
    int slot = -1;
    const int userId = camera->startGetData(&slot);
    EXPECT_GT(userId, 0);
    EXPECT_EQ(2, slot);
    camera->endGetData(slot, userId);
}

TEST_F(LocalVideoServerTest, AViewerBeforeTheEncodersParameterSetsGetsNothingAndIsClosed) {
    const int fd = connectTo(port);
    ASSERT_TRUE(sendText(fd, "GET_VIDEO"));
    bool closed = false;
    EXPECT_EQ("", readToClose(fd, &closed)) << "about 5 s of asking for the head, then the end";
    EXPECT_TRUE(closed);
    close(fd);
    EXPECT_TRUE(log.contains("extraLength0"));
}

TEST_F(LocalVideoServerTest, AStreamHeadLongerThanTheHeadBufferIsNotSent) {
    StreamUnits units;
    units.sps = std::string(1, '\x67') + std::string(799, '\x44');
    StreamFeeder feeder(camera, units);
    const int fd = connectTo(port);
    ASSERT_TRUE(sendText(fd, "GET_VIDEO"));
    bool closed = false;
    EXPECT_EQ("", readToClose(fd, &closed));
    EXPECT_TRUE(closed);
    close(fd);
    EXPECT_TRUE(log.contains("stream head is longer than 708, not sent"));
}

// "GET_VIDEO" from the loopback address source (host order).
int startVideoStream(uint16_t port, uint32_t source) {
    const int fd = connectTo(port, INADDR_LOOPBACK, source);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(sendText(fd, "GET_VIDEO"));
    return fd;
}

// The stream head's length and bytes, as the feeder's units make it.
bool readStreamHead(int fd, const StreamUnits& units) {
    return readExactly(fd, 2).size() == 2 && readExactly(fd, units.headLength()).size() == units.headLength();
}

// A viewer streams; four strangers ask for streams too: three take the free
// slots, the fourth and a second stream of the viewer's address are closed,
// and every stream that was running goes on.
TEST_F(LocalVideoServerTest, StrangersStreamsNeverEndAViewersStream) {
    StreamFeeder feeder(camera);
    auto startStream = [&](uint32_t source) { return startVideoStream(port, source); };
    auto readHead = [&](int fd) { return readStreamHead(fd, feeder.units); };
    const int viewer = startStream(kLoopback);
    ASSERT_TRUE(readHead(viewer));
    std::vector<int> strangers;
    for (uint32_t source = kLoopback + 1; source <= kLoopback + 4; ++source) {
        strangers.push_back(startStream(source));
        if (source < kLoopback + 4) {
            ASSERT_TRUE(readHead(strangers.back())) << "a free slot for stranger " << (source - kLoopback);
        }
    }
    for (int refused : {strangers.back(), startStream(kLoopback)}) {
        bool closed = false;
        EXPECT_EQ("", readToClose(refused, &closed)) << "no slot taken over, no second stream of one address";
        EXPECT_TRUE(closed);
        close(refused);
    }
    strangers.pop_back();
    EXPECT_TRUE(log.contains("local video server: every stream slot is held, closed"));
    EXPECT_TRUE(log.contains("local video server: this address has a stream already, closed"));
    for (int fd : {viewer, strangers[0], strangers[1], strangers[2]}) {
        EXPECT_EQ(std::string(1, '\x02'), readExactly(fd, 1)) << "each goes on with its first key record";
        close(fd);
    }
}

// Four strangers hold every stream slot. One of the account's cameras and
// a viewer that signed in to the picture stream before each end a
// stranger's stream and take its slot; a stranger asking then is closed,
// and the two strangers left stream on.
TEST_F(LocalVideoServerTest, KnownPeersTakeAStrangersSlotWhileStrangersHoldThemAll) {
    listTheAccountsCameras();
    EXPECT_EQ("200\n", signIns({"127.0.0.9:right"}));
    StreamFeeder feeder(camera);
    auto startStream = [&](uint32_t source) { return startVideoStream(port, source); };
    auto readHead = [&](int fd) { return readStreamHead(fd, feeder.units); };
    std::vector<uint32_t> strangers;
    std::vector<int> strangerFds;
    for (uint32_t source = kLoopback + 1; source <= kLoopback + 4; ++source) {
        strangers.push_back(source);
        strangerFds.push_back(startStream(source));
        ASSERT_TRUE(readHead(strangerFds.back())) << "a free slot for stranger " << (source - kLoopback);
    }
    std::vector<int> known;
    for (uint32_t source : {kLoopback + 76, kLoopback + 8}) { // 127.0.0.77, 127.0.0.9
        known.push_back(startStream(source));
        ASSERT_TRUE(readHead(known.back())) << "a slot for known peer " << (source - kLoopback + 1);
        EXPECT_EQ(std::string(1, '\x02'), readExactly(known.back(), 1)) << "its first key record";
    }
    EXPECT_TRUE(log.contains("local video server: a known peer takes a stranger's stream slot"));
    const int late = startStream(kLoopback + 5);
    bool closed = false;
    EXPECT_EQ("", readToClose(late, &closed));
    EXPECT_TRUE(closed) << "every slot is held, two by known peers";
    close(late);
    // Two strangers' connections come to their end (read away what they
    // still got); the other two are still served.
    std::vector<bool> ended(strangers.size(), false);
    ASSERT_TRUE(waitUntil([&] {
        char buffer[4096];
        for (size_t index = 0; index < strangers.size(); ++index) {
            ssize_t got = 0;
            while (!ended[index] && (got = recv(strangerFds[index], buffer, sizeof(buffer), MSG_DONTWAIT)) > 0) {
            }
            ended[index] = ended[index] || got == 0;
        }
        return std::count(ended.begin(), ended.end(), true) == 2;
    }));
    for (size_t index = 0; index < strangers.size(); ++index) {
        if (!ended[index]) {
            EXPECT_EQ(1, server->heldBy(htonl(strangers[index]))) << "stranger " << index + 1 << " streams on";
        }
        close(strangerFds[index]);
    }
    for (int fd : known) {
        close(fd);
    }
    AccountData::getInstance()->setCameraList(QelUtils::getJsonFromString("[]"));
}

TEST_F(LocalVideoServerTest, ASilentClientIsClosedWithoutAReplyAfterTheReceiveTimeOut) {
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    bool closed = false;
    EXPECT_EQ("", readToClose(fd, &closed));
    EXPECT_TRUE(closed);
    close(fd);
    EXPECT_TRUE(waitUntil([&] { return log.contains("goto read failed"); }));
}

// Sixty idle connections of sixty addresses hold no worker: a request of
// another peer is answered by the one worker while they wait.
TEST_F(LocalVideoServerTest, IdleConnectionsHoldNoWorker) {
    ASSERT_NO_FATAL_FAILURE(restartServer(1, 60000, 60000));
    std::vector<int> idle;
    for (uint32_t index = 1; index <= 60; ++index) {
        idle.push_back(connectTo(port, INADDR_LOOPBACK, kLoopback + 256 + index));
        ASSERT_GE(idle.back(), 0);
    }
    ASSERT_TRUE(waitUntil([this] { return server->waitingConnections() == 60; })) << server->waitingConnections();
    EXPECT_EQ(0u, server->activeConnections());
    EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/now"), 404), rawExchange(port, {"GET /now HTTP/1.1\r\n\r\n"}));
    EXPECT_EQ(60u, server->waitingConnections());
    for (int fd : idle) {
        close(fd);
    }
}

// One address holds four connections: a fifth is closed at once, another
// address is served, and a place given back is the address's again.
TEST_F(LocalVideoServerTest, OneAddressHoldsAtMostFourConnections) {
    const uint32_t crowded = kLoopback + 7;
    std::vector<int> held;
    for (int index = 0; index < LocalVideoServer::kMaxPerAddress; ++index) {
        held.push_back(connectTo(port, INADDR_LOOPBACK, crowded));
    }
    ASSERT_TRUE(waitUntil([this] { return server->waitingConnections() == 4; }));
    const int fifth = connectTo(port, INADDR_LOOPBACK, crowded);
    bool closed = false;
    EXPECT_EQ("", readToClose(fifth, &closed));
    EXPECT_TRUE(closed);
    close(fifth);
    const int other = connectTo(port, INADDR_LOOPBACK, kLoopback + 8);
    ASSERT_TRUE(sendText(other, "GET /other HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/other"), 404), readToClose(other, &closed));
    close(other);
    close(held.back());
    held.pop_back();
    // The closed one's task gives its place back as it ends.
    ASSERT_TRUE(waitUntil([this] {
        return server->waitingConnections() == 3 && server->heldBy(htonl(crowded)) == 3;
    }));
    const int again = connectTo(port, INADDR_LOOPBACK, crowded);
    ASSERT_TRUE(sendText(again, "GET /again HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/again"), 404), readToClose(again, &closed));
    close(again);
    for (int fd : held) {
        close(fd);
    }
}

// Sixty-four idle connections of sixteen addresses fill the waiting set.
// Each of twelve bystanders' requests ends the oldest waiting connection of
// the most crowded address and is answered; the crowd then fills the place
// again.
TEST_F(LocalVideoServerTest, AFullWaitingSetEndsTheCrowdedAddresssOldestAndServesABystander) {
    ASSERT_NO_FATAL_FAILURE(restartServer(7, 60000, 60000));
    struct Idle {
        uint32_t source;
        int fd;
    };
    std::vector<Idle> crowd;
    for (uint32_t address = 0; address < 16; ++address) {
        for (int n = 0; n < LocalVideoServer::kMaxPerAddress; ++n) {
            crowd.push_back({kLoopback + 1024 + address, connectTo(port, INADDR_LOOPBACK, kLoopback + 1024 + address)});
            ASSERT_GE(crowd.back().fd, 0);
        }
    }
    ASSERT_EQ(LocalVideoServer::kMaxWaiting, crowd.size());
    ASSERT_TRUE(waitUntil([this] { return server->waitingConnections() == LocalVideoServer::kMaxWaiting; }));
    int served = 0;
    for (uint32_t bystander = 0; bystander < 12; ++bystander) {
        const int fd = connectTo(port, INADDR_LOOPBACK, kLoopback + 2048 + bystander);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendText(fd, "GET /b HTTP/1.1\r\n\r\n"));
        bool closed = false;
        served += readToClose(fd, &closed) == localvideo::response(localvideo::notFoundPage("/b"), 404) ? 1 : 0;
        close(fd);
        // The first of the crowd is the oldest of an address holding four:
        // the earlier places given back are filled again by newer ones.
        const Idle ended = crowd[bystander];
        EXPECT_EQ("", readToClose(ended.fd, &closed, 5000)) << bystander;
        EXPECT_TRUE(closed) << bystander;
        close(ended.fd);
        ASSERT_TRUE(waitUntil([&] { return server->heldBy(htonl(ended.source)) == 3; }));
        crowd.push_back({ended.source, connectTo(port, INADDR_LOOPBACK, ended.source)});
        ASSERT_TRUE(waitUntil([this] { return server->waitingConnections() == LocalVideoServer::kMaxWaiting; }));
    }
    EXPECT_EQ(12, served) << "bystander requests served";
    EXPECT_TRUE(log.contains("local video server: every waiting place is held, the oldest of the most crowded "
                             "address is closed"));
    for (size_t index = 12; index < crowd.size(); ++index) {
        close(crowd[index].fd);
    }
}

// With the one worker busy and the queue full, what does not fit is closed
// without a reply; the queued requests are answered once the worker is free.
TEST_F(LocalVideoServerTest, AFullQueueClosesTheConnectionThatDoesNotFit) {
    ASSERT_NO_FATAL_FAILURE(restartServer(1, 60000, 2000));
    const int busy = connectTo(port, INADDR_LOOPBACK, kLoopback + 512);
    ASSERT_TRUE(sendText(busy, "GET /busy HTTP/1.1\r\n")); // a line, the headers never end
    ASSERT_TRUE(waitUntil([this] { return server->activeConnections() == 1; }));
    std::vector<int> queued;
    for (uint32_t index = 1; index <= LocalVideoServer::kMaxQueued; ++index) {
        queued.push_back(connectTo(port, INADDR_LOOPBACK, kLoopback + 512 + index));
        ASSERT_TRUE(sendText(queued.back(), "GET /q HTTP/1.1\r\n\r\n"));
        ASSERT_TRUE(waitUntil([&] { return server->queuedConnections() == index; }));
    }
    const int over = connectTo(port, INADDR_LOOPBACK, kLoopback + 600);
    ASSERT_TRUE(sendText(over, "GET /over HTTP/1.1\r\n\r\n"));
    bool closed = false;
    EXPECT_EQ("", readToClose(over, &closed));
    EXPECT_TRUE(closed);
    close(over);
    close(busy);
    for (int fd : queued) {
        EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/q"), 404), readToClose(fd, &closed));
        close(fd);
    }
}

// Bytes without a line end do not hold a connection for the whole receive
// time: its first line has a deadline of its own.
TEST_F(LocalVideoServerTest, ARequestWithoutItsFirstLineIsClosedAtTheFirstLineDeadline) {
    ASSERT_NO_FATAL_FAILURE(restartServer(7, 600000, 300));
    for (const char* start : {"", "GET /slow"}) {
        const int fd = connectTo(port);
        if (*start != '\0') {
            ASSERT_TRUE(sendText(fd, start));
        }
        bool closed = false;
        EXPECT_EQ("", readToClose(fd, &closed)) << start;
        EXPECT_TRUE(closed) << start;
        close(fd);
    }
}

TEST_F(LocalVideoServerTest, StopEndsServedAndQueuedConnectionsAndTheServerStartsAgain) {
    ASSERT_NO_FATAL_FAILURE(restartServer(1, 60000, 60000));
    const int served = connectTo(port);
    ASSERT_TRUE(sendText(served, "GET /"));
    ASSERT_TRUE(waitUntil([this] { return server->activeConnections() == 1; }));
    const int queued = connectTo(port);
    ASSERT_TRUE(sendText(queued, "GET /"));
    ASSERT_TRUE(waitUntil([this] { return server->queuedConnections() == 1; }));
    const int waiting = connectTo(port);
    ASSERT_TRUE(waitUntil([this] { return server->waitingConnections() == 1; }));

    server->stop();
    EXPECT_FALSE(stRunning.load());
    EXPECT_EQ(0u, server->activeConnections());
    EXPECT_EQ(0u, server->waitingConnections());
    for (int fd : {served, queued, waiting}) {
        bool closed = false;
        (void)readToClose(fd, &closed, 5000);
        EXPECT_TRUE(closed) << "the stopped server left no connection open";
        close(fd);
    }
    const int refused = connectTo(port);
    EXPECT_LT(refused, 0) << "nothing listens any more";
    if (refused >= 0) {
        close(refused);
    }

    // Camera mode entered again: the same port once more.
    server = makeServer(port);
    ASSERT_TRUE(server->start());
    EXPECT_TRUE(stRunning.load());
    EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/again"), 404),
              rawExchange(port, {"GET /again HTTP/1.1\r\n\r\n"}));
}

TEST_F(LocalVideoServerTest, StopEndsRunningStreamsAndGivesTheirSlotsBack) {
    StreamFeeder feeder(camera);
    AccountData::getInstance()->setSnapshotData(reinterpret_cast<const unsigned char*>("0123456789abcdef"), 16, 2,
                                                2);
    const std::string digest = md5sumOf(kPassword);
    std::thread video([this] {
        const tess::test::RunResult run = tess::test::runProgram(
            {"python3", tess::test::inputPath("app/hub", "local_video_peer.py"), "video", std::to_string(port),
             "1000000"});
        EXPECT_NE(0, run.exitCode) << "the stream ended under the peer";
    });
    std::thread pictures([this, digest] {
        const tess::test::RunResult run =
            tess::test::runProgram({"python3", tess::test::inputPath("app/hub", "local_video_peer.py"), "pictures",
                                    std::to_string(port), pictureTarget(digest), "1000000"});
        EXPECT_NE(0, run.exitCode) << "the stream ended under the peer";
    });
    // A connection being served is not yet a stream: the video stream takes
    // its camera slot once its request is read, and logs the length of the
    // head it then sends; the picture stream logs its first part. (No
    // assert before the peers' threads are joined: the stop ends them.)
    const std::string headSent = "extraLength" + std::to_string(feeder.units.headLength());
    EXPECT_TRUE(waitUntil([&] { return log.contains(headSent); }));
    EXPECT_TRUE(waitUntil([&] { return log.contains("response_file(AccountData::getInstance()->getSnapshotData())"); }));
    EXPECT_EQ(2u, server->activeConnections());
    int slot = -1;
    const int probe = camera->startGetData(&slot);
    EXPECT_EQ(3, slot) << "the stream holds slot 2";
    camera->endGetData(slot, probe);

    server->stop();
    video.join();
    pictures.join();
    const int userId = camera->startGetData(&slot);
    EXPECT_EQ(2, slot) << "slot 2 was given back";
    camera->endGetData(slot, userId);
}

TEST_F(LocalVideoServerTest, ASecondListenerOnTheSamePortFailsAndTheFirstServesOn) {
    std::unique_ptr<LocalVideoServer> second = makeServer(port);
    EXPECT_FALSE(second->start());
    EXPECT_TRUE(log.contains("bind error\n"));
    second.reset();
    EXPECT_TRUE(stRunning.load());
    EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/first"), 404),
              rawExchange(port, {"GET /first HTTP/1.1\r\n\r\n"}));
}

TEST_F(LocalVideoServerTest, ThePictureStreamEndsWhenCameraModeEnds) {
    AccountData::getInstance()->setSnapshotData(reinterpret_cast<const unsigned char*>("0123456789abcdef"), 16, 2,
                                                2);
    const int fd = connectTo(port);
    ASSERT_TRUE(sendText(fd, "GET " + pictureTarget(md5sumOf(kPassword)) + " HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return log.contains("response_file(AccountData::getInstance()->getSnapshotData())"); }));
    AccountData::getInstance()->setCurMode(3);
    bool closed = false;
    const std::string received = readToClose(fd, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(0u, received.find("HTTP/1.1 200 OK"));
    EXPECT_TRUE(log.contains("response_file /video.mjpeg failed"));
    close(fd);
}

} // namespace
