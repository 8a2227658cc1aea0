// The local video server's request cutting, POST body reading, reply texts
// and credential check, as plain functions.
#include "app/hub/localvideo/LocalVideoAuth.h"
#include "app/hub/localvideo/LocalVideoRequest.h"

#include "app/common/MD5.h"
#include "engine/base/Clock.h"
#include "engine/base/UserDefault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace localvideo;

struct ParseCase {
    const char* name;
    std::string request;
    std::string method, path, first, second;
    bool methodCut = false, pathCut = false, firstCut = false, secondCut = false;
};

TEST(LocalVideoRequestTest, RequestLinesAreCutIntoMethodPathAndTheTwoQueryValues) {
    const std::string longPath = "/" + std::string(70, 'p');
    const std::string longUser = std::string(80, 'u');
    const std::vector<ParseCase> cases = {
        {"picture stream", "GET /video.mjpeg?user=admin&pwd=0123abcd HTTP/1.1\r\nHost: x\r\n\r\n", "GET",
         "/video.mjpeg", "admin", "0123abcd"},
        {"names are not read", "GET /video.mjpeg?a=u&b=d HTTP/1.1\r\n\r\n", "GET", "/video.mjpeg", "u", "d"},
        {"no query: the headers give the values", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", "GET", "/",
         "h\r\n\r\n", ""},
        {"request ends after the second value", "GET /v?a=1&b=2", "GET", "/v", "1", "2"},
        {"request ends after the first value", "GET /v?a=1", "GET", "/v", "1", ""},
        {"method only", "PUT", "PUT", "", "", ""},
        {"empty", "", "", "", "", ""},
        {"over-long method", "OPTIONS / HTTP/1.1\r\n\r\n", "OPTI", "/", "", "", true},
        {"the stream word with a line feed", "GET_VIDEO\n", "GET_", "", "", "", true},
        {"over-long path", "GET " + longPath + " HTTP/1.1\r\n\r\n", "GET", longPath.substr(0, 63), "", "", false,
         true},
        {"over-long user", "GET /video.mjpeg?u=" + longUser + "&p=x HTTP/1.1", "GET", "/video.mjpeg",
         longUser.substr(0, 63), "x", false, false, true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpRequest request = parseRequest(c.request);
        EXPECT_EQ(c.method, request.method.text);
        EXPECT_EQ(c.path, request.path.text);
        EXPECT_EQ(c.methodCut, request.method.cut);
        EXPECT_EQ(c.pathCut, request.path.cut);
        EXPECT_EQ(c.firstCut, request.firstValue.cut);
        EXPECT_EQ(c.secondCut, request.secondValue.cut);
        EXPECT_EQ(c.first, request.firstValue.text);
        EXPECT_EQ(c.second, request.secondValue.text);
        EXPECT_LE(request.position, c.request.size());
    }
}

TEST(LocalVideoRequestTest, ReadingStopsAtTheHeadersEndTheExactStreamWordOrAFullBuffer) {
    EXPECT_TRUE(requestComplete("GET / HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(requestComplete("GET / HTTP/1.1\r\n"));
    EXPECT_TRUE(requestComplete("GET_VIDEO"));
    EXPECT_FALSE(requestComplete("GET_VID"));
    EXPECT_TRUE(requestComplete(std::string(kMaxRequestBytes, 'a')));
    EXPECT_TRUE(isVideoRequest("GET_VIDEO"));
    for (const char* other : {"GET_VIDEO\n", "GET_VIDE", "get_video", " GET_VIDEO"}) {
        EXPECT_FALSE(isVideoRequest(other)) << other;
    }
    EXPECT_TRUE(couldBecomeVideoRequest("GET_"));
    EXPECT_FALSE(couldBecomeVideoRequest("GET "));
    EXPECT_FALSE(couldBecomeVideoRequest("GET_VIDEO"));
    EXPECT_EQ("GET /", requestText(std::string("GET /\0rest", 10)));
}

TEST(LocalVideoRequestTest, APostBodyIsTheLastContentLengthBytesUpToACarriageReturn) {
    struct Case {
        const char* name;
        std::string request;
        bool found;
        std::string body;
    };
    const std::string longBody(150, 'b');
    // The request line's parse runs on over the headers when the target has
    // no query of two values, and the reading starts where it stopped.
    const std::vector<Case> cases = {
        {"body after the headers", "POST /x?a=1&b=2 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", true, "hello"},
        {"body up to a carriage return", "POST /x?a=1&b=2 HTTP/1.1\r\nContent-Length: 7\r\n\r\nab\r\ncde", true,
         "ab"},
        {"no Content-Length line", "POST /x?a=1&b=2 HTTP/1.1\r\nHost: h\r\n\r\nhello", false, ""},
        {"the line taken by the query values", "POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", false, ""},
        {"a count past the text", "POST /x?a=1&b=2 HTTP/1.1\r\nContent-Length: 99999\r\n\r\nhello", true, ""},
        {"a count past any number",
         "POST /x?a=1&b=2 HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\nhi", true, ""},
        {"no colon", "POST /x?a=1&b=2 HTTP/1.1\r\nContent-Length\r\n\r\nhi", true, ""},
        {"a body over 99 characters is cut",
         "POST /x?a=1&b=2 HTTP/1.1\r\nContent-Length: 150\r\n\r\n" + longBody, true, longBody.substr(0, 99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpRequest request = parseRequest(c.request);
        const PostBody post = readPostBody(c.request, request.position);
        EXPECT_EQ(c.found, post.found);
        EXPECT_EQ(c.body, post.body);
    }
}

TEST(LocalVideoRequestTest, RepliesAreTheServersExactBytes) {
    const std::string page404 = "<html><title>Tessaview Error</title><body>\r\n 404\r\n <p>GET: Can't find the /"
                                "<hr><h3>Tessaview Video Server<h3></body>";
    EXPECT_EQ(page404, notFoundPage("/"));
    EXPECT_EQ("HTTP/1.1 404 OK\r\nConnection: Close\r\ncontent-length:" + std::to_string(page404.size()) +
                  "\r\n\r\n" + page404,
              response(notFoundPage("/"), 404));
    EXPECT_EQ("<html><title>Tessaview Error</title><body>\r\n 501\r\n <p>PUT: Httpd does not implement this "
              "method<hr><h3>Tessaview Video Server<h3></body>",
              notImplementedPage("PUT"));
    EXPECT_EQ("<html><title>Tessaview Error</title><body>\r\n 401\r\n<p>401 - Unauthorized :Access is denied due "
              "to invalid credentials.<hr><h3>You do not have permission to view this directory or page using the "
              "credentials that you supplied.<h3></body>",
              unauthorizedPage());
    EXPECT_EQ("\r\n--myboundary\r\nContent-Type: image/jpeg\r\nWidth: 4\r\nHeight: 2\r\nContent-Encode: "
              "true\r\nContent-DeLength: 32\r\nContent-Length: 32\r\n\r\n",
              picturePartHeader(4, 2, 32, 32));
    EXPECT_EQ(0u, pictureStreamHead().find("HTTP/1.1 200 OK\r\nConnection: close\r\nServer: LocalServer\r\n"));
}

TEST(LocalVideoRequestTest, EchoedPathsAndMethodsAreEscaped) {
    EXPECT_EQ("&lt;b&gt;&amp;&quot;&#39;", escapeHtml("<b>&\"'"));
    const std::string page = notFoundPage("/<script>alert(1)</script>");
    EXPECT_EQ(std::string::npos, page.find("<script>"));
    EXPECT_NE(std::string::npos, page.find("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_NE(std::string::npos, notImplementedPage("<i>").find(" <p>&lt;i&gt;: Httpd"));
    EXPECT_EQ("/a??b?", printable("/a\r\nb\x7f"));
    EXPECT_EQ("a??b?", printable("a\r\nb\x80"));
}

TEST(LocalVideoRequestTest, CredentialsMatchTheUserAndTheLowercaseDigestOfThePassword) {
    const std::string digest = md5("secret");
    std::string upper = digest;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    ASSERT_NE(digest, upper);
    struct Case {
        const char* name;
        Token user, digest;
        std::string recordUser, recordPassword;
        bool match;
    };
    const std::vector<Case> cases = {
        {"right", {"admin"}, {digest}, "admin", "secret", true},
        {"upper-case digest", {"admin"}, {upper}, "admin", "secret", false},
        {"wrong user", {"admim"}, {digest}, "admin", "secret", false},
        {"user prefix", {"adm"}, {digest}, "admin", "secret", false},
        {"missing values", {""}, {""}, "admin", "secret", false},
        {"the password in clear", {"admin"}, {"secret"}, "admin", "secret", false},
        {"a cut user", {"admin", true}, {digest}, "admin", "secret", false},
        {"a record without credentials", {""}, {md5("")}, "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.match, credentialsMatch(c.user, c.digest, c.recordUser, c.recordPassword)) << c.name;
    }
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_FALSE(constantTimeEquals("a", ""));
    EXPECT_FALSE(constantTimeEquals("ab", "abc"));
    EXPECT_FALSE(constantTimeEquals(std::string("a\0", 2), "a"));
}

// The suite shares one process: no test finds the peers another signed in.
struct NoTrustedPeers {
    NoTrustedPeers() { tess::UserDefault::getInstance()->deleteValueForKey(CredentialGate::kTrustedPeersKey); }
    ~NoTrustedPeers() { tess::UserDefault::getInstance()->deleteValueForKey(CredentialGate::kTrustedPeersKey); }
};

class CredentialGateTest : public ::testing::Test {
protected:
    void SetUp() override { tess::Clock::setManual(1700000000000000LL, 1000000); }
    void TearDown() override { tess::Clock::useSystem(); }
    NoTrustedPeers cleared; // before the gate, which reads them when it is made
    CredentialGate gate;
};

TEST_F(CredentialGateTest, APeerIsRefusedAfterFiveFailuresUntilTheWindowHasPassed) {
    const uint32_t peer = 0x0100007F;
    const uint32_t other = 0x0200007F;
    for (int attempt = 0; attempt < CredentialGate::kMaxFailures; ++attempt) {
        EXPECT_TRUE(gate.allowed(peer)) << attempt;
        gate.recordFailure(peer);
    }
    EXPECT_FALSE(gate.allowed(peer));
    EXPECT_TRUE(gate.allowed(other)) << "other peers go on";
    tess::Clock::advance(59 * 1000000LL);
    EXPECT_FALSE(gate.allowed(peer));
    tess::Clock::advance(2 * 1000000LL);
    EXPECT_TRUE(gate.allowed(peer));
}

TEST_F(CredentialGateTest, ASuccessClearsThePeersFailures) {
    const uint32_t peer = 0x0100007F;
    for (int attempt = 0; attempt < CredentialGate::kMaxFailures - 1; ++attempt) {
        gate.recordFailure(peer);
    }
    gate.recordSuccess(peer);
    gate.recordFailure(peer);
    EXPECT_TRUE(gate.allowed(peer));
}

// A peer rotating addresses spends the budget of all peers together: the
// locked address stays locked, strangers are refused unchecked, a peer that
// signed in before is still checked.
TEST_F(CredentialGateTest, RotatingAddressesNeverUnlockALockedPeer) {
    const uint32_t locked = 0x0100007F;
    const uint32_t viewer = 0x0900007F;
    gate.recordSuccess(viewer);
    for (int attempt = 0; attempt < CredentialGate::kMaxFailures; ++attempt) {
        gate.recordFailure(locked);
    }
    int checked = 0;
    for (uint32_t peer = 0x0A00007F; peer < 0x0A00007F + (300u << 24); peer += 1u << 24) {
        if (gate.allowed(peer)) {
            ++checked;
            gate.recordFailure(peer);
        }
        tess::Clock::advance(1000);
    }
    EXPECT_EQ(CredentialGate::kOverallFailures - CredentialGate::kMaxFailures, checked);
    EXPECT_FALSE(gate.allowed(locked));
    EXPECT_FALSE(gate.allowed(0x0B00107F)) << "a stranger while the budget is spent";
    EXPECT_TRUE(gate.allowed(viewer)) << "a peer that signed in before";
    tess::Clock::advance(61 * 1000000LL);
    EXPECT_TRUE(gate.allowed(locked));
    EXPECT_TRUE(gate.allowed(0x0B00107F));
}

} // namespace
