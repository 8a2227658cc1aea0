// The fake back end's cloud storage as the client meets it: what it
// refuses, and what it keeps across requests.
#include "app/net/FrameCommands.h"
#include "tests/support/fakeserver/FakeBackend.h"

#include <gtest/gtest.h>

#include <string>

namespace fake_storage_service_test {

using fakeserver::FakeBackend;
using fakeserver::parseJson;

constexpr const char* kScript = R"({
  "storageSpaces":[{"id":8,"camera_id":501,"plan":"norvale_7d","active":1,"subscription_id":"sub-8"}],
  "purchaseGroups":[{"id":9,"camera_id":0,"plan":"norvale_7d","group_id":"A","product_id":"store.7d"}],
  "plans":[{"plan_id":"norvale_7d","plan_name":"7 Days","price":4.99,"amount":4.99,"currency":"USD"}]})";

class FakeStorageServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.loadAccount(kScript)); }
    Json::Value ask(uint8_t cmd, const std::string& request, Json::Value* pushed = nullptr) {
        Json::Value ignored;
        return backend.answerStorageRequest(cmd, parseJson(request), pushed != nullptr ? pushed : &ignored);
    }
    FakeBackend backend;
};

TEST_F(FakeStorageServiceTest, RequestsItCannotCarryOutAreRefusedWithAMessage) {
    struct Case {
        uint8_t cmd;
        const char* request;
        const char* message;
    } cases[] = {
        {FRAME_CMD_STORAGE_BIND, R"({"billingId":77,"cameraId":501})", "No such storage space"},
        {FRAME_CMD_STORAGE_BIND, R"({"billingId":8,"cameraId":999})", "No such camera"},
        {FRAME_CMD_STORAGE_CANCEL, R"({"subscriptionId":"sub-77"})", "No such subscription"},
        {FRAME_CMD_STORAGE_CANCEL, R"({"subscriptionId":""})", "No such subscription"},
        {FRAME_CMD_PLAN_PAY, R"({"planId":"gone"})", "No such plan"},
        {FRAME_CMD_PAY_CLIENT_TOKEN, R"({"customer_id":"","planId":"gone"})", "No such plan"},
        {FRAME_CMD_PAY_NONCE, R"({"payment_method_nonce":"","planId":"norvale_7d","type_payment":"card"})",
         "The payment was declined"},
    };
    for (const Case& c : cases) {
        Json::Value pushed;
        const Json::Value answer = ask(c.cmd, c.request, &pushed);
        EXPECT_EQ(answer["status"].asInt(), 0) << c.request;
        EXPECT_EQ(answer["message"].asString(), c.message) << c.request;
        EXPECT_TRUE(pushed.isNull()) << "no purchase result for " << c.request;
    }
    EXPECT_EQ(ask(FRAME_CMD_STORAGE_SPACES, "{}")["list"].size(), 2u) << "nothing changed";
    EXPECT_TRUE(ask(FRAME_CMD_NEWS, "{}").isNull()) << "not a storage request";
}

TEST_F(FakeStorageServiceTest, AttachingMovesTheCameraAndAPurchaseAddsASpace) {
    EXPECT_EQ(ask(FRAME_CMD_STORAGE_BIND, R"({"billingId":9,"cameraId":501})")["status"].asInt(), 1);
    Json::Value list = ask(FRAME_CMD_STORAGE_SPACES, "{}")["list"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["camera_id"].asUInt(), 0u) << "a camera holds one space";
    EXPECT_EQ(list[1]["camera_id"].asUInt(), 501u);
    EXPECT_EQ(list[1]["group_id"].asString(), "A");

    EXPECT_EQ(ask(FRAME_CMD_STORAGE_CANCEL, R"({"subscriptionId":"sub-8"})")["status"].asInt(), 1);
    EXPECT_EQ(ask(FRAME_CMD_STORAGE_SPACES, "{}")["list"][0]["active"].asInt(), 0);

    Json::Value pushed;
    EXPECT_EQ(ask(FRAME_CMD_PLAN_PAY, R"({"planId":"norvale_7d"})", &pushed)["status"].asInt(), 1);
    EXPECT_EQ(pushed["status"].asInt(), 1) << "the store's purchase result follows";
    list = ask(FRAME_CMD_STORAGE_SPACES, "{}")["list"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]["id"].asInt(), 10) << "after the highest id, before the groups' spaces";
    EXPECT_EQ(list[1]["camera_id"].asUInt(), 0u);
    EXPECT_EQ(list[1]["subscription_id"].asString(), "sub-10");

    fakeserver::Account declining = backend.currentAccount();
    declining.payment = 0;
    backend.setAccount(declining);
    EXPECT_EQ(ask(FRAME_CMD_PLAN_PAY, R"({"planId":"norvale_7d"})")["status"].asInt(), 0);
    EXPECT_EQ(ask(FRAME_CMD_PAY_CLIENT_TOKEN, R"({"customer_id":"","planId":"norvale_7d"})")["client_token"].asString(),
              "fake-client-token-norvale_7d");
}

TEST_F(FakeStorageServiceTest, ScriptsWithMalformedStorageAreRefused) {
    for (const char* script : {R"({"purchaseGroups":{}})", R"({"purchaseGroups":[{"id":1}]})",
                               R"({"purchaseGroups":[{"id":1,"group_id":""}]})", R"({"e2eeSpaces":1})",
                               R"({"payment":"yes"})"}) {
        EXPECT_FALSE(backend.loadAccount(script)) << script;
    }
    ASSERT_TRUE(backend.loadAccount(R"({"e2eeSpaces":[{"DID":"TV1-0502","end":4100000000}]})"));
    const Json::Value answer = ask(FRAME_CMD_E2EE_LIST, "{}");
    EXPECT_EQ(answer["status"].asInt(), 1);
    EXPECT_EQ(answer["info"][0]["DID"].asString(), "TV1-0502");
}

} // namespace fake_storage_service_test
