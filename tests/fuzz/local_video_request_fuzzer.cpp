// The local video server's request reader: any bytes as one received
// request, cut into method, path and query values, read for a POST body,
// and echoed into the error pages. Every token stays within its field, the
// running position within the text, and nothing echoed keeps markup.
#include "app/hub/localvideo/LocalVideoRequest.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool holdsMarkup(const std::string& text) { return text.find_first_of("<>\"'") != std::string::npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > localvideo::kMaxRequestBytes) {
        size = localvideo::kMaxRequestBytes;
    }
    const std::string received(reinterpret_cast<const char*>(data), size);
    (void)localvideo::requestComplete(received);
    (void)localvideo::couldBecomeVideoRequest(received);
    if (localvideo::isVideoRequest(received)) {
        return 0;
    }
    const std::string text = localvideo::requestText(received);
    check(text.size() <= received.size() && text.find('\0') == std::string::npos);
    const localvideo::HttpRequest request = localvideo::parseRequest(text);
    check(request.position <= text.size());
    check(request.method.text.size() <= localvideo::kMethodCapacity);
    check(request.path.text.size() <= localvideo::kPathCapacity);
    check(request.firstValue.text.size() <= localvideo::kFirstValueCapacity);
    check(request.secondValue.text.size() <= localvideo::kSecondValueCapacity);
    const localvideo::PostBody post = localvideo::readPostBody(text, request.position);
    check(post.body.size() <= localvideo::kBodyCapacity);
    check(post.found || post.body.empty());

    const std::string escapedPath = localvideo::escapeHtml(request.path.text);
    const std::string escapedMethod = localvideo::escapeHtml(request.method.text);
    check(!holdsMarkup(escapedPath) && !holdsMarkup(escapedMethod));
    const std::string notFound = localvideo::notFoundPage(request.path.text);
    check(notFound.find(escapedPath) != std::string::npos);
    const std::string reply = localvideo::response(localvideo::notImplementedPage(request.method.text), 501);
    check(reply.compare(0, 16, "HTTP/1.1 501 OK\r") == 0);
    const std::string line = localvideo::printable(request.path.text);
    check(line.find_first_of("\r\n") == std::string::npos);
    return 0;
}
