// The camera's stream address: network position, credentials, scheme, and
// what FFmpeg may open through it (checked against FFmpeg itself, with a
// clip file and an HTTP server on loopback).
#include "app/video/StreamAddress.h"

#include "app/net/NetRecords.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

strTag_Camera_Info cameraWith(const std::string& parameters, const std::string& user = "",
                              const std::string& password = "") {
    strTag_Camera_Info camera;
    camera.id = 77;
    camera.type = 0;
    camera.username = user;
    camera.password = password;
    camera.ipAddress = "203.0.113.9";
    camera.rtspPort = 8554;
    camera.parameters = parameters;
    return camera;
}

constexpr const char* kLocalCamera =
    R"({"video_protocol":"rtsp","videoAddress":"/live.sdp","cameraIP":"192.168.1.50","cameraPort":554})";

TEST(StreamAddressTest, TheHostAndPortFollowTheNetworkPosition) {
    struct Case {
        const char* what;
        const char* hostIp;
        const char* parameters;
        const char* url;
    };
    const Case cases[] = {
        {"same /24: the camera's local address", "192.168.1.7", kLocalCamera, "rtsp://192.168.1.50:554/live.sdp"},
        {"other /24: the public address", "192.168.2.7", kLocalCamera, "rtsp://203.0.113.9:8554/live.sdp"},
        {"only the first three numbers count", "192.168.10.50", kLocalCamera, "rtsp://203.0.113.9:8554/live.sdp"},
        {"own address unknown, no cameraIP: local with empty host", "", R"({"cameraPort":554})", "rtsp://:554/"},
        {"own address unknown, a cameraIP: public", "", kLocalCamera, "rtsp://203.0.113.9:8554/live.sdp"},
        {"port as text reads 0", "10.0.0.2", R"({"cameraIP":"10.0.0.3","cameraPort":"554"})", "rtsp://10.0.0.3:0/"},
        {"path without its slash", "10.0.0.2", R"({"cameraIP":"10.0.0.3","cameraPort":1,"videoAddress":"a/b"})",
         "rtsp://10.0.0.3:1/a/b"},
        {"empty path", "10.0.0.2", R"({"cameraIP":"10.0.0.3","cameraPort":1,"videoAddress":""})",
         "rtsp://10.0.0.3:1/"},
        {"not JSON: defaults, same-network test on an empty cameraIP", "10.0.0.2", "{oops", "rtsp://203.0.113.9:8554/"},
        {"not JSON, own address unknown", "", "{\"cameraIP\":\"10.0.0.3\"", "rtsp://:0/"},
        {"empty scheme is rtsp", "10.0.0.2", R"({"video_protocol":""})", "rtsp://203.0.113.9:8554/"},
        {"another allowed scheme", "10.0.0.2", R"({"video_protocol":"http","videoAddress":"/v.ts"})",
         "http://203.0.113.9:8554/v.ts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buildCameraStreamUrl(cameraWith(c.parameters), c.hostIp), c.url) << c.what;
    }
}

TEST(StreamAddressTest, CredentialsAreWrittenOnlyWhenBothAreGivenAndAreEncoded) {
    struct Case {
        const char* user;
        const char* password;
        const char* url;
    };
    const Case cases[] = {
        {"admin", "secret", "rtsp://admin:secret@203.0.113.9:8554/"},
        {"admin", "", "rtsp://203.0.113.9:8554/"},
        {"", "secret", "rtsp://203.0.113.9:8554/"},
        {"", "", "rtsp://203.0.113.9:8554/"},
        // Reserved characters cannot end the user information early or
        // start a path, query or fragment.
        {"ad:m@in", "p/w?#[] %", "rtsp://ad%3Am%40in:p%2Fw%3F%23%5B%5D%20%25@203.0.113.9:8554/"},
        {"a.b_c-d~e", "x@evil.example:1/", "rtsp://a.b_c-d~e:x%40evil.example%3A1%2F@203.0.113.9:8554/"},
        {"\xE7\x94\xA8", "\x01", "rtsp://%E7%94%A8:%01@203.0.113.9:8554/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buildCameraStreamUrl(cameraWith("{}", c.user, c.password), "10.0.0.2"), c.url) << c.user;
    }
}

TEST(StreamAddressTest, QueuedStreamCamerasAndRefusedSchemesHaveNoAddress) {
    strTag_Camera_Info queued = cameraWith(kLocalCamera, "admin", "secret");
    queued.type = 1;
    EXPECT_EQ(buildCameraStreamUrl(queued, "192.168.1.7"), "");
    queued.parameters = "not json";
    EXPECT_EQ(buildCameraStreamUrl(queued, ""), "");

    for (const char* scheme : {"file", "pipe", "concat", "subfile", "crypto", "udp", "tcp", "ftp", "data", "RTSP",
                               "rtsp ", "rtmpt", "hls+http"}) {
        const std::string parameters = std::string(R"({"video_protocol":")") + scheme + R"(","videoAddress":"x"})";
        EXPECT_EQ(buildCameraStreamUrl(cameraWith(parameters), "10.0.0.2"), "") << scheme;
    }
    for (const char* scheme : {"rtsp", "rtsps", "rtmp", "http", "https"}) {
        EXPECT_TRUE(isAllowedStreamScheme(scheme)) << scheme;
        const std::string parameters = std::string(R"({"video_protocol":")") + scheme + "\"}";
        EXPECT_EQ(buildCameraStreamUrl(cameraWith(parameters), "10.0.0.2"),
                  std::string(scheme) + "://203.0.113.9:8554/");
    }
}

TEST(StreamAddressTest, LoggedAddressesCarryNoCredentials) {
    const std::string url =
        buildCameraStreamUrl(cameraWith(kLocalCamera, "ad:m@in", "p/w?#[] %"), "192.168.1.7");
    const std::string logged = streamUrlForLog(url);
    EXPECT_EQ(logged, "rtsp://***@192.168.1.50:554/live.sdp");
    EXPECT_EQ(streamUrlForLog("rtsp://192.168.1.50:554/live.sdp"), "rtsp://192.168.1.50:554/live.sdp");
}

// Opens `url` with the camera whitelist (or none) and reports FFmpeg's result.
int openWith(const std::string& url, bool whitelist) {
    AVDictionary* options = nullptr;
    if (whitelist) {
        av_dict_set(&options, "protocol_whitelist", streamProtocolWhitelist(), 0);
    }
    av_dict_set(&options, "rw_timeout", "5000000", 0);
    AVFormatContext* context = nullptr;
    const int result = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    avformat_close_input(&context);
    return result;
}

class StreamWhitelistTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        tess::test::media::ClipSpec spec;
        spec.container = tess::test::media::Container::Ts;
        spec.width = 64;
        spec.height = 48;
        spec.videoFrames = 5;
        spec.audio = false;
        clip = home.file("clip.ts");
        ASSERT_TRUE(tess::test::media::makeClip(spec, clip));
    }
    std::string clip;
};

TEST_F(StreamWhitelistTest, LocalFilesAndNestedProtocolsAreRefused) {
    ASSERT_EQ(openWith(clip, false), 0); // the clip itself opens
    for (const std::string& url : {clip, "file:" + clip, "concat:" + clip + "|" + clip,
                                   "subfile,,start,0,end,0,,:" + clip, "cache:" + clip, "async:file:" + clip}) {
        EXPECT_LT(openWith(url, true), 0) << url;
    }
}

// A one-file HTTP server on loopback that asks for Basic credentials and
// keeps the Authorization headers it was sent.
class BasicAuthServer {
public:
    explicit BasicAuthServer(std::string body) : body(std::move(body)) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener, 4) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
            worker = std::thread([this] { serve(); });
        }
    }
    ~BasicAuthServer() {
        stop = true;
        if (worker.joinable()) {
            worker.join();
        }
        close(listener);
    }
    std::vector<std::string> authorizations() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    uint16_t port = 0;

private:
    void serve() {
        while (!stop) {
            pollfd waiting{listener, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int client = accept(listener, nullptr, nullptr);
            if (client >= 0) {
                answer(client);
                close(client);
            }
        }
    }
    void answer(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{client, POLLIN, 0};
            if (poll(&readable, 1, 5000) <= 0) {
                return;
            }
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<size_t>(got));
        }
        const std::string header = "\r\nAuthorization: ";
        const size_t at = request.find(header);
        std::string reply;
        if (at == std::string::npos) {
            reply = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"camera\"\r\n"
                    "Content-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            const size_t start = at + header.size();
            {
                std::lock_guard<std::mutex> lock(mutex);
                seen.push_back(request.substr(start, request.find("\r\n", start) - start));
            }
            reply = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body;
        }
        for (size_t sent = 0; sent < reply.size();) {
            const ssize_t put = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) {
                return;
            }
            sent += static_cast<size_t>(put);
        }
    }

    std::string body;
    int listener = -1;
    std::atomic<bool> stop{false};
    std::thread worker;
    std::mutex mutex;
    std::vector<std::string> seen; // guarded by mutex
};

TEST_F(StreamWhitelistTest, AnEncodedLoginReachesTheServerAsTyped) {
    BasicAuthServer server(tess::test::readFile(clip));
    ASSERT_NE(server.port, 0);
    const std::string parameters = R"({"video_protocol":"http","videoAddress":"clip.ts","cameraIP":"127.0.0.1",)"
                                   R"("cameraPort":)" +
                                   std::to_string(server.port) + "}";
    const std::string url = buildCameraStreamUrl(cameraWith(parameters, "ad:m@in", "p/w?#[] %"), "127.0.0.2");
    ASSERT_EQ(openWith(url, true), 0) << streamUrlForLog(url);
    const std::vector<std::string> sent = server.authorizations();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "Basic YWQ6bUBpbjpwL3c/I1tdICU="); // base64 of "ad:m@in:p/w?#[] %"
}

} // namespace
