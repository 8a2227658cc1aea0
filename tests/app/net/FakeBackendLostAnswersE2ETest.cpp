// The fake back end's lost answers: the command is carried out as ever,
// only its answer never reaches the requester while the connection holds,
// as behind a relay that drops the server's frames. Bare clients on
// loopback ask and read what arrives.
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeLostAnswers.h"
#include "tests/support/fakeserver/FakeWireClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

using fakeserver::FakeBackend;
using fakeserver::FakeWireClient;
using fakeserver::LostAnswers;
using fakeserver::WireFrame;

constexpr uint32_t kViewerAddress = 7001;
constexpr uint32_t kCameraAddress = 2001; // "Front door": no device connection holds it

WireFrame request(uint8_t cmd, uint32_t dst, const std::string& payload) {
    WireFrame frame;
    frame.cmd = cmd;
    frame.type = FRAME_CMD_REQ;
    frame.dst = dst;
    frame.payload = payload;
    frame.crypto = kCryptoAES;
    return frame;
}

std::string edit(const std::string& name) {
    return R"({"cameraId":501,"name":")" + name + R"(","parameters":"{\"serial_number\":\"TV1-0501\",\"is_live\":1}"})";
}

TEST(FakeLostAnswers, ListsOfCommandsAndCounts) {
    struct Case {
        const char* text;
        bool taken;
        std::map<uint8_t, long> entries;
    } cases[] = {
        {"34", true, {{34, LostAnswers::kEvery}}},
        {"34:1", true, {{34, 1}}},
        {"34:1,35:2", true, {{34, 1}, {35, 2}}},
        {"34:1,34:2", true, {{34, 3}}},
        {"34:1,34", true, {{34, LostAnswers::kEvery}}},
        {"0,255:7", true, {{0, LostAnswers::kEvery}, {255, 7}}},
        {"", false, {}},
        {"256", false, {}},
        {"34:0", false, {}},
        {"34:", false, {}},
        {"34,", false, {}},
        {"-3", false, {}},
        {"34:1 ", false, {}},
        {"x34", false, {}},
    };
    for (const Case& c : cases) {
        std::map<uint8_t, long> entries;
        EXPECT_EQ(LostAnswers::parse(c.text, &entries), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(entries, c.entries) << c.text;
        }
        LostAnswers lost;
        EXPECT_EQ(lost.arm(c.text), c.taken) << c.text;
    }
}

TEST(FakeLostAnswers, EachEntryCountsDownOnItsOwnAndLaterOnesAdd) {
    LostAnswers lost;
    ASSERT_TRUE(lost.arm("34:2,35:1"));
    long left = 0;
    EXPECT_TRUE(lost.take(34, &left));
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(lost.take(35, &left));
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(lost.take(35)) << "its count lost";
    EXPECT_FALSE(lost.take(36)) << "never armed";
    ASSERT_TRUE(lost.arm("34:1"));
    EXPECT_TRUE(lost.take(34, &left));
    EXPECT_EQ(left, 1) << "the later entry adds to the count left";
    EXPECT_TRUE(lost.take(34));
    EXPECT_FALSE(lost.take(34));
    lost.arm(18, LostAnswers::kEvery);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lost.take(18, &left));
        EXPECT_EQ(left, LostAnswers::kEvery);
    }
    lost.clear();
    EXPECT_FALSE(lost.take(18));
}

class FakeBackendLostAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        server.setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(linesMutex);
            lines.push_back(line);
        });
        ASSERT_TRUE(server.start());
        client = std::make_unique<FakeWireClient>("viewer-key-16byt");
        ASSERT_TRUE(client->connectTo(server.port()));
        ASSERT_TRUE(client->signIn(kViewerAddress, "user@example.com", "secret", 1));
    }
    // The next answer the client reads: the one to a request of its own
    // sent after the request under test (the serve thread handles a
    // connection's frames in order, so an answer to the first would come
    // first).
    uint8_t nextAnswerAfter(const WireFrame& sent) {
        EXPECT_TRUE(client->send(sent));
        EXPECT_TRUE(client->send(request(FRAME_CMD_GET_TIMEZONE, FakeBackend::kServerAddress, "{}")));
        uint8_t first = 0;
        WireFrame got;
        while (client->next(got)) {
            if (got.type != FRAME_CMD_RES) {
                continue;
            }
            first = first == 0 ? got.cmd : first;
            if (got.cmd == FRAME_CMD_GET_TIMEZONE) {
                return first; // all that was to come for the two has come
            }
        }
        ADD_FAILURE() << "no answer to the second request";
        return first;
    }
    size_t linesOf(const std::string& text) {
        std::lock_guard<std::mutex> lock(linesMutex);
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
    }

    std::mutex linesMutex; // the log's, before the server that writes it
    std::vector<std::string> lines;
    FakeBackend server;
    std::unique_ptr<FakeWireClient> client;
};

TEST_F(FakeBackendLostAnswers, ALostAnswersCommandIsCarriedOutAndOnlyItsAnswerStaysUnsent) {
    server.lostAnswers().arm(FRAME_CMD_CAMERA_EDIT, 1);
    // Sent to the camera's address, which the server answers as the camera.
    EXPECT_EQ(nextAnswerAfter(request(FRAME_CMD_CAMERA_EDIT, kCameraAddress, edit("Front step"))),
              FRAME_CMD_GET_TIMEZONE)
        << "the edit's answer lost";
    EXPECT_EQ(server.currentAccount().cameras[0]["name"].asString(), "Front step") << "the edit made";
    EXPECT_EQ(linesOf("lost the answer to 34 (0 more to lose)"), 1u);

    EXPECT_EQ(nextAnswerAfter(request(FRAME_CMD_CAMERA_EDIT, kCameraAddress, edit("Front gate"))),
              FRAME_CMD_CAMERA_EDIT)
        << "its one answer lost, the next one goes";
    EXPECT_EQ(server.currentAccount().cameras[0]["name"].asString(), "Front gate");
}

TEST_F(FakeBackendLostAnswers, EveryAnswerOfACommandIsLostTheSignInsToo) {
    ASSERT_TRUE(server.lostAnswers().arm("35,18:1"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nextAnswerAfter(request(FRAME_CMD_CAMERA_GET, FakeBackend::kServerAddress, R"({"cameraId":501})")),
                  FRAME_CMD_GET_TIMEZONE);
    }
    EXPECT_EQ(linesOf("lost the answer to 35 (every one lost)"), 3u);

    // The relogin is taken (the session goes on), its answer lost once.
    const std::string relogin = R"({"userId":)" + std::to_string(server.currentAccount().userId) +
                                R"(,"token":"7669657765722d6b65792d3136627974"})";
    EXPECT_EQ(nextAnswerAfter(request(FRAME_CMD_USER_RELOGIN, FakeBackend::kServerAddress, relogin)),
              FRAME_CMD_GET_TIMEZONE);
    EXPECT_EQ(linesOf("lost the answer to 18 (0 more to lose)"), 1u);
    EXPECT_EQ(nextAnswerAfter(request(FRAME_CMD_USER_RELOGIN, FakeBackend::kServerAddress, relogin)),
              FRAME_CMD_USER_RELOGIN);
    server.lostAnswers().clear();
    EXPECT_EQ(nextAnswerAfter(request(FRAME_CMD_CAMERA_GET, FakeBackend::kServerAddress, R"({"cameraId":501})")),
              FRAME_CMD_CAMERA_GET);
}

} // namespace
