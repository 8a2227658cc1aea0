// The alerts' requests through the link to the fake back end: the
// notification settings asked for (53) come back as the script's groups in
// JSON texts, a save (54) replaces them, and the next request reads the
// saved ones; the list of system messages (180 "list", RSA) answers with
// the account's news, and an answer to a message (14) reaches the server.
#include "app/alerts/NewsAnswers.h"
#include "app/alerts/NotificationOptions.h"

#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "tests/app/net/SignInFixture.h"

namespace alertsfakebackendtest {

class AlertsFakeBackendE2ETest : public nettest::SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        ASSERT_TRUE(application.loadAccount(R"({
            "notificationSettings": {
              "alert_option": {"motion": 1, "sound": 0, "sensor": 0, "device": 0, "arm": 0},
              "push_option": {"motion": 0, "sound": 1, "sensor": 1, "device": 0, "arm": 1},
              "notification_option": {"activated": true, "when": 1, "interval": 20}},
            "news": [{"id": 7, "title": "Firmware", "content": "Update.", "url": "https://example.com/fw"}]
        })"));
        seam = netlink::makeLinkSession(link.get(), session.get(), &bus, &scheduler);
        netlink::registry().session = seam.get();
        signIn();
    }
    void TearDown() override {
        netlink::registry().session = nullptr;
        seam.reset();
        SignInFixture::TearDown();
    }
    // Sends through the seam and waits for the reply of that command.
    MYJson::Value ask(uint8_t cmd, const std::string& body, int crypto) {
        const size_t before = replies(cmd);
        EXPECT_TRUE(seam->sendFrame(cmd, FRAME_CMD_REQ, body, crypto, netlink::kServerAddress));
        EXPECT_TRUE(pumpUntil([&] { return replies(cmd) > before; })) << "no reply to " << int(cmd);
        for (auto it = recorder.frames.rbegin(); it != recorder.frames.rend(); ++it) {
            if (it->getCmd() == cmd && it->getType() == FRAME_CMD_RES) {
                return QelUtils::getJsonFromString(it->getPayload());
            }
        }
        return MYJson::Value();
    }
    size_t replies(uint8_t cmd) const {
        size_t count = 0;
        for (const auto& frame : recorder.frames) {
            count += frame.getCmd() == cmd && frame.getType() == FRAME_CMD_RES ? 1 : 0;
        }
        return count;
    }
    std::unique_ptr<netlink::Session> seam;
};

TEST_F(AlertsFakeBackendE2ETest, TheNotificationGroupsAreReadAsTextsAndSavedBack) {
    MYJson::Value reply = ask(FRAME_CMD_GET_TIMEZONE, alerts::optionsRequest(), kCryptoAES);
    EXPECT_EQ(reply["status"].asInt(), 1);
    EXPECT_EQ(reply["alert_option"].asString(), "{\"arm\":0,\"device\":0,\"motion\":1,\"sensor\":0,\"sound\":0}");
    EXPECT_EQ(reply["notification_option"].asString(), "{\"activated\":true,\"interval\":20,\"when\":1}");
    EXPECT_TRUE(reply["push_option"].isString());

    alerts::NotificationValues saved;
    saved.interval = 45;
    saved.alert = {false, false, true, false, false};
    ASSERT_EQ(ask(FRAME_CMD_SET_TIMEZONE, alerts::saveRequest(saved), kCryptoAES)["status"].asInt(), 1);
    reply = ask(FRAME_CMD_GET_TIMEZONE, alerts::optionsRequest(), kCryptoAES);
    EXPECT_EQ(reply["alert_option"].asString(), "{\"arm\":0,\"device\":0,\"motion\":0,\"sensor\":1,\"sound\":0}");
    EXPECT_EQ(reply["push_option"].asString(), "{\"arm\":0,\"device\":0,\"motion\":0,\"sensor\":0,\"sound\":0}");
    EXPECT_EQ(reply["notification_option"].asString(), "{\"activated\":false,\"interval\":45,\"when\":0}");

    // The time zone's request asks for no group and gets none.
    reply = ask(FRAME_CMD_GET_TIMEZONE, "{\"timezone\":true}\n", kCryptoAES);
    EXPECT_EQ(reply["status"].asInt(), 1);
    EXPECT_FALSE(reply.isMember("alert_option"));
}

TEST_F(AlertsFakeBackendE2ETest, TheMessageListComesAsAskedAndAnAnswerReachesTheServer) {
    const MYJson::Value reply = ask(FRAME_CMD_NEWS, "{\"type\":\"list\"}\n", kCryptoRSA);
    EXPECT_EQ(reply["status"].asInt(), 1);
    EXPECT_EQ(reply["type"].asString(), "list");
    ASSERT_EQ(reply["list"].size(), 1u);
    EXPECT_EQ(reply["list"][0u]["id"].asInt(), 7);

    alerts::sendNewsAnswer(7, "later");
    ASSERT_TRUE(pumpUntil([&] { return nettest::countReceived(application, FRAME_CMD_NEWS_ANSWER) == 1; }));
    for (const auto& frame : application.received()) {
        if (frame.cmd == FRAME_CMD_NEWS_ANSWER) {
            EXPECT_EQ(frame.payload, "[{\"action\":\"later\",\"news_id\":7}]\n");
            EXPECT_EQ(frame.crypto, kCryptoAES);
        }
    }
}

} // namespace alertsfakebackendtest
