// The HTTP side of camera mode's local video server (TCP 18080): cutting
// one request into its method, path and the two query values, reading a
// POST body, and the exact reply texts (status line, the three error pages,
// the picture stream's head and part headers).
//
// Plain functions over bytes: no sockets, no account, any thread. Every
// token has a fixed capacity; a longer token keeps only its first
// `capacity` characters and is marked cut. A cut method, path or value
// never matches anything (a cut method is not GET or POST, a cut value
// fails the credential check), and what the error pages echo is capped and
// HTML-escaped.
#pragma once

#include <cstddef>
#include <string>

namespace localvideo {

constexpr size_t kRequestCapacity = 4096;                 // the request buffer
constexpr size_t kMaxRequestBytes = kRequestCapacity - 1; // bytes read at most
constexpr size_t kMethodCapacity = 4;
constexpr size_t kPathCapacity = 63;
constexpr size_t kFirstValueCapacity = 63;  // the camera's user name
constexpr size_t kSecondValueCapacity = 63; // the MD5 of its password (32)
constexpr size_t kBodyCapacity = 99;

constexpr const char* kVideoRequest = "GET_VIDEO"; // opens the encrypted live stream
constexpr const char* kPicturePath = "/video.mjpeg";
constexpr const char* kRequestEnd = "\r\n\r\n";

struct Token {
    std::string text; // at most the field's capacity
    bool cut = false; // the request held more than the capacity
};

struct HttpRequest {
    Token method;
    Token path;
    Token firstValue;  // value of the first query parameter (names are not read)
    Token secondValue; // value of the second one
    size_t position = 0; // where the request line's parse stopped (the POST reading starts there)
};

// The request as text: the bytes up to the first NUL, as a C string of the
// received bytes reads.
[[nodiscard]] std::string requestText(const std::string& received);

// Whether the received bytes are exactly the live-stream request.
[[nodiscard]] bool isVideoRequest(const std::string& received);
// Whether more bytes could still turn the received ones into the live-stream
// request (a proper prefix of it).
[[nodiscard]] bool couldBecomeVideoRequest(const std::string& received);
// Whether the reading of a request is over: the end of the headers has come,
// the live-stream request is complete, or the buffer is full.
[[nodiscard]] bool requestComplete(const std::string& received);

// The request line and query values of a request text, with one running
// position: method up to a space; path up to a space or "?"; then, while
// inside the text, over the next "=", the first value up to a space or
// "&", over the next "=", the second value up to a space or the end.
[[nodiscard]] HttpRequest parseRequest(const std::string& text);

struct PostBody {
    bool found = false; // a line holding "Content-Length" came before the end
    std::string body;   // at most kBodyCapacity characters, up to a carriage return
};
// The body of a POST: the first line from `position` on that holds
// "Content-Length" gives the count after its first ":"; the body starts that
// many bytes before the end of the text (a count past the text gives an
// empty body) and runs to its first carriage return.
[[nodiscard]] PostBody readPostBody(const std::string& text, size_t position);

// "&", "<", ">", '"' and "'" as entities.
[[nodiscard]] std::string escapeHtml(const std::string& text);
// Control bytes and bytes above 0x7E as "?", for one log line.
[[nodiscard]] std::string printable(const std::string& text);

// "HTTP/1.1 <code> OK\r\nConnection: Close\r\ncontent-length:<n>\r\n\r\n" and
// the body: the reason phrase is "OK" for every code.
[[nodiscard]] std::string response(const std::string& body, int code);
[[nodiscard]] std::string notFoundPage(const std::string& path);          // 404
[[nodiscard]] std::string notImplementedPage(const std::string& method);  // 501
[[nodiscard]] std::string unauthorizedPage();                              // 401

// The head of the picture stream, multipart with the boundary "myboundary".
[[nodiscard]] std::string pictureStreamHead();
// One picture part's header: the snapshot's size in pixels, its plain length
// and the encrypted length that follows.
[[nodiscard]] std::string picturePartHeader(int width, int height, unsigned long plainLength,
                                            unsigned long cipherLength);

} // namespace localvideo
