#include "app/hub/localvideo/LocalVideoRequest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace localvideo {

namespace {

constexpr const char* kPageHead = "<html><title>Tessaview Error</title>";
constexpr const char* kPageBodyStart = "<body>\r\n";
constexpr const char* kPageFoot = "<hr><h3>Tessaview Video Server<h3></body>";
constexpr const char* kContentLengthName = "Content-Length";
constexpr size_t kMaxCountDigits = 19; // a count past any text is as good as infinite

// The bytes from `position` up to the first of `stops` (or the end), cut at
// `capacity`; `position` is left on the stopping byte or at the end.
Token takeToken(const std::string& text, size_t& position, const char* stops, size_t capacity) {
    size_t end = text.find_first_of(stops, position);
    if (end == std::string::npos) {
        end = text.size();
    }
    Token token;
    const size_t length = end - position;
    token.cut = length > capacity;
    token.text = text.substr(position, token.cut ? capacity : length);
    position = end;
    return token;
}

void stepOver(const std::string& text, size_t& position) {
    if (position < text.size()) {
        ++position;
    }
}

// Moves to the next of `stops` and over it, or to the end.
void skipPast(const std::string& text, size_t& position, const char* stops) {
    const size_t found = text.find_first_of(stops, position);
    position = found == std::string::npos ? text.size() : found + 1;
}

unsigned long long leadingCount(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    unsigned long long count = 0;
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < kMaxCountDigits) {
        count = count * 10 + static_cast<unsigned>(text[at] - '0');
        ++at;
        ++digits;
    }
    return count;
}

} // namespace

std::string requestText(const std::string& received) {
    const size_t nul = received.find('\0');
    return nul == std::string::npos ? received : received.substr(0, nul);
}

bool isVideoRequest(const std::string& received) { return received == kVideoRequest; }

bool couldBecomeVideoRequest(const std::string& received) {
    const size_t length = std::strlen(kVideoRequest);
    return received.size() < length && received.compare(0, received.size(), kVideoRequest, received.size()) == 0;
}

bool requestComplete(const std::string& received) {
    return isVideoRequest(received) || received.size() >= kMaxRequestBytes ||
           received.find(kRequestEnd) != std::string::npos;
}

HttpRequest parseRequest(const std::string& text) {
    HttpRequest request;
    size_t& at = request.position;
    request.method = takeToken(text, at, " ", kMethodCapacity);
    stepOver(text, at);
    request.path = takeToken(text, at, " ?", kPathCapacity);
    stepOver(text, at);
    if (at < text.size()) {
        skipPast(text, at, "= ");
    }
    if (at < text.size()) {
        request.firstValue = takeToken(text, at, " &", kFirstValueCapacity);
        stepOver(text, at);
    }
    if (at < text.size()) {
        skipPast(text, at, "= ");
    }
    if (at < text.size()) {
        request.secondValue = takeToken(text, at, " ", kSecondValueCapacity);
    }
    return request;
}

PostBody readPostBody(const std::string& text, size_t position) {
    PostBody post;
    size_t at = position;
    while (at < text.size()) {
        const size_t lineEnd = text.find('\r', at);
        const std::string line = text.substr(at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
        if (line.find(kContentLengthName) != std::string::npos) {
            post.found = true;
            const size_t colon = line.find(':');
            const unsigned long long count = colon == std::string::npos ? 0 : leadingCount(line.substr(colon + 1));
            if (count <= text.size()) {
                const size_t start = text.size() - static_cast<size_t>(count);
                size_t end = text.find('\r', start);
                if (end == std::string::npos) {
                    end = text.size();
                }
                post.body = text.substr(start, std::min(end - start, kBodyCapacity));
            }
            return post;
        }
        if (lineEnd == std::string::npos) {
            break;
        }
        at = lineEnd + 1;
        if (at < text.size() && text[at] == '\n') {
            ++at;
        }
    }
    return post;
}

std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            c = '?';
        }
    }
    return out;
}

std::string response(const std::string& body, int code) {
    char head[128];
    std::snprintf(head, sizeof(head), "HTTP/1.1 %d OK\r\nConnection: Close\r\ncontent-length:%d\r\n\r\n", code,
                  static_cast<int>(body.size()));
    return head + body;
}

std::string notFoundPage(const std::string& path) {
    return std::string(kPageHead) + kPageBodyStart + " 404\r\n" + " <p>GET: Can't find the " + escapeHtml(path) +
           kPageFoot;
}

std::string notImplementedPage(const std::string& method) {
    return std::string(kPageHead) + kPageBodyStart + " 501\r\n" + " <p>" + escapeHtml(method) +
           ": Httpd does not implement this method" + kPageFoot;
}

std::string unauthorizedPage() {
    return std::string(kPageHead) + kPageBodyStart + " 401\r\n" +
           "<p>401 - Unauthorized :Access is denied due to invalid credentials." +
           "<hr><h3>You do not have permission to view this directory or page using the credentials that you "
           "supplied.<h3></body>";
}

std::string pictureStreamHead() {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nServer: LocalServer\r\nCache-Control: no-store, no-cache, "
           "must-revalidate, pre-check=0, post-check=0, max-age=0\r\nPragma: no-cache\r\nContent-Type: "
           "multipart/x-mixed-replace;boundary=myboundary\r\n\r\n";
}

std::string picturePartHeader(int width, int height, unsigned long plainLength, unsigned long cipherLength) {
    char header[256];
    std::snprintf(header, sizeof(header),
                  "\r\n--myboundary\r\nContent-Type: image/jpeg\r\nWidth: %d\r\nHeight: %d\r\nContent-Encode: "
                  "true\r\nContent-DeLength: %lu\r\nContent-Length: %lu\r\n\r\n",
                  width, height, plainLength, cipherLength);
    return header;
}

} // namespace localvideo
