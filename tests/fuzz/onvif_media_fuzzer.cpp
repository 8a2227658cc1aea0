// Camera replies through the ONVIF media chain (ONVIFHelper::getMediaUri):
// GetCapabilities, GetProfiles, GetStreamUri and GetSnapshotUri, in the
// bare form and, when that gives no stream host, again with a WS-Security
// header, each over a real HTTP exchange with a camera on loopback that
// answers with the input's replies.
//
// The input is up to eight replies, split at "\n@@\n"; the camera answers
// the exchanges in turn with them (the last one again once they run out).
// A reply's first byte picks the HTTP status now and then (0x01: 401,
// 0x02: 500; the byte is then left out of the body). Whatever the replies,
// a stream address found has a decimal port and a path from "/".
#include "app/onvif/ONVIFHelper.h"
#include "tests/fuzz/FuzzHome.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMaxReplies = 8;
const std::string kSeparator = "\n@@\n";

std::mutex repliesLock;
std::vector<std::string> replies;
size_t answered = 0;
int listener = -1;
uint16_t port = 0;

std::string nextReply() {
    std::lock_guard<std::mutex> hold(repliesLock);
    if (replies.empty()) {
        return "";
    }
    const std::string& reply = replies[std::min(answered, replies.size() - 1)];
    ++answered;
    return reply;
}

// Reads the request's head and its body (Content-Length bytes), then
// answers and closes.
void serve(int client) {
    std::string request;
    char buffer[4096];
    size_t bodyStart = std::string::npos;
    size_t length = 0;
    while (true) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(got));
        if (bodyStart == std::string::npos) {
            const size_t end = request.find("\r\n\r\n");
            if (end == std::string::npos) {
                continue;
            }
            bodyStart = end + 4;
            const size_t field = request.find("Content-Length: ");
            length = field != std::string::npos && field < end ? std::strtoul(request.c_str() + field + 16, nullptr, 10)
                                                               : 0;
        }
        if (request.size() >= bodyStart + length) {
            break;
        }
    }
    std::string body = nextReply();
    const char* status = "200 OK";
    if (!body.empty() && (body[0] == '\x01' || body[0] == '\x02')) {
        status = body[0] == '\x01' ? "401 Unauthorized" : "500 Internal Server Error";
        body.erase(0, 1);
    }
    const std::string answer = std::string("HTTP/1.1 ") + status + "\r\nContent-Type: application/soap+xml\r\n" +
                               "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                               body;
    size_t sent = 0;
    while (sent < answer.size()) {
        const ssize_t put = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) {
            break;
        }
        sent += static_cast<size_t>(put);
    }
    ::close(client);
}

void startCamera() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::abort();
    }
    port = ntohs(address.sin_port);
    std::thread([] {
        while (true) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client >= 0) {
                serve(client);
            }
        }
    }).detach();
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-onvif-media");
    startCamera();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::lock_guard<std::mutex> hold(repliesLock);
        replies.clear();
        answered = 0;
        size_t from = 0;
        while (replies.size() < kMaxReplies) {
            const size_t at = input.find(kSeparator, from);
            replies.push_back(input.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) {
                break;
            }
            from = at + kSeparator.size();
        }
    }
    const ONVIFHelper::MediaInfo media =
        ONVIFHelper::getMediaUri("127.0.0.1", std::to_string(port), "/onvif/device_service", "admin", "secret");
    if (!media.host.empty() && (!allDigits(media.port) || media.mediaPath.empty() || media.mediaPath[0] != '/')) {
        std::abort();
    }
    return 0;
}
