// The request and response objects, and the client's behaviour that needs
// no server: a request without a method, the member-function callback, the
// settings, and the life cycle of the singleton.
#include "tests/engine/network/HttpTestSupport.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tess::test {
namespace {

using network::HttpClient;
using network::HttpRequest;
using network::HttpResponse;

// A new request starts with one reference, owned by the test, so the single release at the end is
// enough to free it.
TEST(HttpRequest, NewRequestIsEmptyWithTypeUnknown) {
    auto* request = new HttpRequest();
    EXPECT_EQ(HttpRequest::Type::UNKNOWN, request->getRequestType());
    EXPECT_STREQ("", request->getUrl());
    // An unset tag reads as an empty string, not null. Receiver::onAnswer below relies on this
    // kind of result when it builds a std::string straight from getTag().
    ASSERT_NE(nullptr, request->getTag());
    EXPECT_STREQ("", request->getTag());
    EXPECT_TRUE(request->getHeaders().empty());
    EXPECT_FALSE(request->getCallback());
    EXPECT_EQ(nullptr, request->getTarget());
    EXPECT_EQ(nullptr, static_cast<network::SEL_HttpResponse>(request->getSelector()));
    EXPECT_EQ(nullptr, request->getRequestData());
    EXPECT_EQ(0, request->getRequestDataSize());

    request->setRequestData("abc", 3);
    // Stops the test on null, since the memcmp below would otherwise read through a null pointer.
    // The size is the count passed in, 3, without the closing zero of the literal, so the bytes
    // are compared by length and not as a string.
    ASSERT_NE(nullptr, request->getRequestData());
    EXPECT_EQ(3, request->getRequestDataSize());
    EXPECT_EQ(0, std::memcmp("abc", request->getRequestData(), 3));
    request->setHeaders({"Range: bytes=0-1", "X-A: b"});
    EXPECT_EQ((std::vector<std::string>{"Range: bytes=0-1", "X-A: b"}), request->getHeaders());
    request->release();
}

// Follows the reference count: 1 from new, 2 once the response holds the request, and 1 again
// after the response is released. The test's own reference keeps the request valid for that last
// reading.
TEST(HttpResponse, HoldsOneReferenceToItsRequest) {
    auto* request = new HttpRequest();
    auto* response = new HttpResponse(request);
    EXPECT_EQ(2u, request->getReferenceCount());
    EXPECT_EQ(request, response->getHttpRequest());
    EXPECT_FALSE(response->isSucceed());
    EXPECT_TRUE(response->getResponseData()->empty());
    EXPECT_TRUE(response->getResponseHeader()->empty());
    EXPECT_STREQ("", response->getErrorBuffer());
    response->setErrorBuffer("");
    EXPECT_STREQ("", response->getErrorBuffer());
    response->setErrorBuffer("boom");
    EXPECT_STREQ("boom", response->getErrorBuffer());
    response->release();
    EXPECT_EQ(1u, request->getReferenceCount());
    request->release();

    // A response without a request can be destroyed.
    (new HttpResponse(nullptr))->release();
}

// A target of the member-function callback.
class Receiver : public Ref {
public:
    // Copies the tag into a string, because the request may be freed once its delivery is over.
    void onAnswer(HttpClient*, HttpResponse* response) {
        answers.push_back(response->getHttpRequest()->getTag());
    }
    std::vector<std::string> answers;
};

// The client is a singleton, so settings and log lines could leak from one test to the next.
// Destroying it after each test lets the next one begin with a fresh client and its defaults.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance(); }
    void TearDown() override { EXPECT_TRUE(destroyClientAndWait(logCapture)); }
    // As a member it exists before the test body runs, so it also catches what the client logs
    // while being constructed.
    LogCapture logCapture;
};

TEST_F(HttpClientTest, RequestWithoutMethodIsDeliveredAsFailedWithAnErrorText) {
    DeliveryLog log;
    HttpClient* client = HttpClient::getInstance();
    for (bool immediate : {false, true}) {
        HttpRequest* request = makeRequest(HttpRequest::Type::UNKNOWN, "http://127.0.0.1:1/",
                                           immediate ? "immediate" : "queued", log);
        immediate ? client->sendImmediate(request) : client->send(request);
        // The test gives up its reference right after sending, so the client must hold one of its
        // own until the answer is delivered.
        request->release();
    }
    // Must be an ASSERT: with an empty log the loop below would check nothing and pass. The loop
    // does not depend on which of the two answers comes first. A code of -1 means that no HTTP
    // status was received.
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    for (const Delivery& d : log.deliveries()) {
        EXPECT_FALSE(d.succeed) << d.tag;
        EXPECT_EQ(-1, d.code);
        EXPECT_NE("", d.error);
        EXPECT_TRUE(d.onMainThread);
    }
}

TEST_F(HttpClientTest, MemberFunctionCallbackIsUsedWhenNoFunctionIsSet) {
    auto* receiver = new Receiver();
    auto* request = new HttpRequest();
    request->setTag("selector");
    // The cast turns a pointer to a Receiver member into the general callback type, which is valid
    // because the target passed with it is a Receiver. The request retains that target, taking its
    // count from 1 to 2.
    request->setResponseCallback(receiver, static_cast<network::SEL_HttpResponse>(&Receiver::onAnswer));
    EXPECT_EQ(2u, receiver->getReferenceCount());
    EXPECT_EQ(receiver, request->getTarget());
    // No URL or method is set, so no server is involved; the callback runs for the failed answer
    // too, and only its tag matters here.
    HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return !receiver->answers.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"selector"}, receiver->answers);
    // The request, freed after its delivery, gave its reference back.
    EXPECT_TRUE(pumpUntil([&] { return receiver->getReferenceCount() == 1; }));
    receiver->release();
}

TEST_F(HttpClientTest, NullRequestsAreIgnored) {
    HttpClient* client = HttpClient::getInstance();
    client->send(nullptr);
    client->sendImmediate(nullptr);
    DeliveryLog log;
    // A real request sent behind the null ones: its delivery shows that they neither crashed the
    // client nor blocked the queue.
    HttpRequest* request = makeRequest(HttpRequest::Type::UNKNOWN, "", "after", log);
    client->send(request);
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    EXPECT_EQ("after", log.deliveries()[0].tag);
}

TEST_F(HttpClientTest, SettingsHaveTheirDefaultsAndChange) {
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(30, client->getTimeoutForConnect());
    EXPECT_EQ(60, client->getTimeoutForRead());
    EXPECT_EQ("", client->getCookieFilename());
    EXPECT_EQ("", client->getSSLVerification());
    client->setTimeoutForConnect(5);
    client->setTimeoutForRead(7);
    EXPECT_EQ(5, client->getTimeoutForConnect());
    EXPECT_EQ(7, client->getTimeoutForRead());
    // A null name selects the default file in the writable path, while any other name is used as
    // given.
    client->enableCookies(nullptr);
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath() + "cookieFile.txt", client->getCookieFilename());
    client->enableCookies("/tmp/cookies.txt");
    EXPECT_EQ("/tmp/cookies.txt", client->getCookieFilename());
    client->setSSLVerification("/tmp/ca.pem");
    EXPECT_EQ("/tmp/ca.pem", client->getSSLVerification());
}

TEST_F(HttpClientTest, ShutDownTwiceIsReportedAndANewClientFollows) {
    HttpClient* first = HttpClient::getInstance();
    EXPECT_EQ(first, HttpClient::getInstance());
    EXPECT_TRUE(logCapture.contains("In the constructor of HttpClient!"));
    // Never started a thread: deleted at once by the shut-down.
    HttpClient::destroyInstance();
    EXPECT_TRUE(logCapture.contains("HttpClient destructor"));
    // Without this, the constructor line of the first client would still be in the capture and
    // satisfy the last check, even if no new client were made.
    logCapture.clear();
    HttpClient::destroyInstance();
    EXPECT_TRUE(logCapture.contains("HttpClient singleton is nullptr"));
    HttpClient::getInstance();
    EXPECT_TRUE(logCapture.contains("In the constructor of HttpClient!"));
}

} // namespace
} // namespace tess::test
