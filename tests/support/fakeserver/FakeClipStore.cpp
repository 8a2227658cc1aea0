/*
 * Builds the bytes of a stored clip and serves named byte strings over HTTP on the loopback
 * interface. sealStoredClip repeats a live clip's records up to the wanted length and returns a
 * sealed head block followed by separately sealed packet pieces; put files bytes under a name for
 * the server. After start, one thread runs serve, which polls all sockets, hands received text to
 * answer, and lets respond turn each complete request into output that later turns send. The mutex
 * covers the stored files and the log sink, which other threads may set, while the connections are
 * local to the serving thread.
 */
#include "tests/support/fakeserver/FakeClipStore.h"

#include "tests/support/fakeserver/FakeWire.h"
#include "tests/support/fakeserver/LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <list>
#include <random>
#include <vector>

namespace fakeserver {

namespace {

constexpr size_t kHeaderSize = 589;
// The part after the plain lead must be whole AES blocks: 708 - 4 = 704 = 44 * 16. Changing either
// size has to keep that multiple.
constexpr size_t kHeadBlock = 708;
constexpr size_t kPlainLead = 4;
constexpr size_t kLengthAt = 27;
// Two tables of kSlots four-byte entries, one per second, follow each other and fill the header
// exactly: 29 + 70 * 4 = 309, and 309 + 70 * 4 = 589, which is kHeaderSize.
constexpr size_t kOffsetTableAt = 29;
constexpr size_t kKeyTableAt = 309;
constexpr int kSlots = 70;
constexpr int kLongestClip = 60; // seconds: the store starts a new clip at the 60th
constexpr char kFinishedClip = '\xF2';
// A fixed seed makes the filler, and so the whole sealed clip, the same on each run for the same
// input.
constexpr uint32_t kFillSeed = 0x7e55a;

// Writes big-endian over existing bytes; the string must already reach past at + 1, since nothing
// here grows it.
void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>((v >> 8) & 0xFF);
    s[at + 1] = static_cast<char>(v & 0xFF);
}

// Big-endian as well: 0x00012345 is stored as 00 01 23 45. The four bytes must already exist.
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    }
}

// The three AES key lengths: 128, 192 and 256 bits.
bool usableKey(const std::string& key) {
    return key.size() == 16 || key.size() == 24 || key.size() == 32;
}

// One piece of the packet area: zero-filled to whole blocks, sealed from
// the zero vector.
std::string sealPiece(const std::string& key, std::string plain) {
    // Rounds up to the next multiple of 16, so 1000 bytes become 1008 and 1008 stay 1008. The
    // vector is fresh for each piece, which lets a reader decrypt one piece without those before
    // it.
    plain.resize((plain.size() + 15) / 16 * 16, '\0');
    std::string iv(16, '\0');
    return aesCbcBlocks(key, iv, plain, true);
}

} // namespace

// Returns the head block followed by the packet area, or an empty string with the reason in *error
// when an argument is unusable. The head is sealed with serverKey, the packets with cameraKey. A
// live clip shorter than the wanted time is repeated, its record times shifted by one clip length
// per pass.
std::string sealStoredClip(const LiveClip& clip, int seconds, const std::string& serverKey,
                           const std::string& cameraKey, std::string* error) {
    // The caller may pass a null error; the empty result alone then tells of the failure.
    auto fail = [error](const char* why) {
        if (error != nullptr) {
            *error = why;
        }
        return std::string();
    };
    if (!usableKey(serverKey) || !usableKey(cameraKey)) {
        return fail("a key is not 16, 24 or 32 bytes");
    }
    if (seconds < 1 || seconds > kLongestClip) {
        return fail("a stored clip lasts 1 to 60 seconds");
    }
    // The loop below relies on these checks: a length of 0 would keep time from advancing from
    // pass to pass, a short header block would put the table writes outside the string, and a clip
    // opening with another record would place a chain before the first key frame.
    if (clip.records().empty() || clip.length() == 0 || clip.records().front().flags != LiveClip::kVideoKey ||
        clip.headerBlock().size() < kHeaderSize) {
        return fail("the clip does not open with a key frame");
    }
    std::string header = clip.headerBlock().substr(0, kHeaderSize);
    // Byte 0 lies in the plain lead, so this mark can be read without the server key.
    header[0] = kFinishedClip;
    std::string area;
    // Records gathered since the last indexed key frame; they are sealed together as one piece
    // when the next such key frame or the end arrives.
    std::string chain;
    int lastSecond = -1;
    const uint64_t end = static_cast<uint64_t>(seconds) * 1000;
    // Has no end condition of its own: the function returns from inside once a record's time
    // reaches the end.
    for (uint64_t loop = 0;; ++loop) {
        for (const ClipRecord& record : clip.records()) {
            // With a clip of 4000 ms, the record at 500 ms gets 500, then 4500, then 8500 on
            // successive passes.
            const uint64_t time = loop * clip.length() + record.time;
            if (time >= end) {
                if (!chain.empty()) {
                    area += sealPiece(cameraKey, chain);
                }
                // The field takes the last second that has an indexed key frame, counted from 0: a
                // 10 second clip with a key frame in each second stores 9.
                put16(header, kLengthAt, static_cast<uint32_t>(lastSecond));
                std::string block = header + clip.videoSetup() + clip.audioSetup();
                std::mt19937 fill(kFillSeed);
                // After the 589 header bytes, 119 remain for both setups. Filler takes up what
                // they leave, and the resize below cuts what goes beyond.
                while (block.size() < kHeadBlock) {
                    block += static_cast<char>(fill() & 0xFF);
                }
                block.resize(kHeadBlock);
                std::string iv(16, '\0');
                const std::string sealed = aesCbcBlocks(serverKey, iv, block.substr(kPlainLead), true);
                return block.substr(0, kPlainLead) + sealed + area;
            }
            const std::string plain = RelayPacker::record(record.flags, static_cast<uint32_t>(time), record.payload);
            const int second = static_cast<int>(time / 1000);
            // Only the first key frame of a second gets a table entry and a piece of its own; a
            // further one in that second joins the chain. With key frames at 0, 500 and 1000 ms,
            // those at 0 and 1000 are indexed. A second without a key frame leaves its entries as
            // the live header had them.
            if (record.flags == LiveClip::kVideoKey && second > lastSecond && second < kSlots) {
                // The chain has to go out before the offset is taken, because area.size() must be
                // the place where the key frame's piece begins.
                if (!chain.empty()) {
                    area += sealPiece(cameraKey, chain);
                    chain.clear();
                }
                const std::string key = sealPiece(cameraKey, plain);
                put32(header, kOffsetTableAt + 4 * static_cast<size_t>(second), static_cast<uint32_t>(area.size()));
                // This is the sealed size, padding included, so offset and size together cut out
                // exactly one decryptable piece.
                put32(header, kKeyTableAt + 4 * static_cast<size_t>(second), static_cast<uint32_t>(key.size()));
                area += key;
                lastSecond = second;
            } else {
                chain += plain;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The web server

struct ClipStore::Connection {
    int fd = -1;
    std::string in;
    std::string out;
    // How much of out has been sent; a send may take only part, and the next one continues from
    // here.
    size_t written = 0;
    bool closing = false; // closed once its output is written
};

namespace {

std::string lower(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char above 0x7F can give.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A decimal number of the whole text; false when it is not one.
bool number(const std::string& text, uint64_t* value) {
    // At most 18 digits, so the value stays below 10^18 and the conversion cannot overflow 64
    // bits. On failure *value is left untouched, which parseRange relies on.
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return false;
    }
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

enum class RangeKind { None, Satisfiable, Unsatisfiable, Malformed };

// "bytes=FIRST-LAST", "bytes=FIRST-" or "bytes=-COUNT" of a file of `size`
// bytes, the last byte cut to the file's end.
RangeKind parseRange(const std::string& value, uint64_t size, uint64_t* first, uint64_t* last) {
    const std::string text = trimmed(value);
    if (text.empty()) {
        return RangeKind::None;
    }
    // The unit is matched in any letter case. A list of several ranges counts as malformed, which
    // respond answers with the whole file.
    if (lower(text.substr(0, 6)) != "bytes=" || text.find(',') != std::string::npos) {
        return RangeKind::Malformed;
    }
    const std::string spec = trimmed(text.substr(6));
    const size_t dash = spec.find('-');
    if (dash == std::string::npos) {
        return RangeKind::Malformed;
    }
    const std::string from = trimmed(spec.substr(0, dash));
    const std::string to = trimmed(spec.substr(dash + 1));
    uint64_t a = 0;
    uint64_t b = 0;
    // The suffix form asks for the last bytes: "bytes=-200" of 1000 bytes gives 800 to 999, and a
    // count above the size gives the whole file.
    if (from.empty()) {
        if (!number(to, &b) || b == 0) {
            // b is 0 here either way, so the text is parsed again to tell a real "-0", which is
            // unsatisfiable, from text that is no number.
            return b == 0 && number(to, &b) ? RangeKind::Unsatisfiable : RangeKind::Malformed;
        }
        *first = size > b ? size - b : 0;
        *last = size == 0 ? 0 : size - 1;
        return size == 0 ? RangeKind::Unsatisfiable : RangeKind::Satisfiable;
    }
    if (!number(from, &a) || (!to.empty() && (!number(to, &b) || b < a))) {
        return RangeKind::Malformed;
    }
    // Also catches every start in an empty file, so size - 1 below cannot wrap. For 1000 bytes,
    // "900-5000" is cut to 900-999, while "1000-" is unsatisfiable.
    if (a >= size) {
        return RangeKind::Unsatisfiable;
    }
    *first = a;
    *last = to.empty() ? size - 1 : std::min(b, size - 1);
    return RangeKind::Satisfiable;
}

std::string statusLine(int code) {
    switch (code) {
    case 200:
        return "HTTP/1.1 200 OK\r\n";
    case 206:
        return "HTTP/1.1 206 Partial Content\r\n";
    case 400:
        return "HTTP/1.1 400 Bad Request\r\n";
    case 404:
        return "HTTP/1.1 404 Not Found\r\n";
    case 405:
        return "HTTP/1.1 405 Method Not Allowed\r\n";
    // Stands for 416; a new code in respond needs its own case here or it goes out as 416.
    default:
        return "HTTP/1.1 416 Range Not Satisfiable\r\n";
    }
}

} // namespace

ClipStore::ClipStore() = default;

ClipStore::~ClipStore() {
    // A std::thread still joinable when destroyed ends the program, so serving has to be stopped
    // before the members go.
    stop();
}

bool ClipStore::start(uint16_t port) {
    listenFd = openLoopbackListener(port, 16, boundPort, SOCK_CLOEXEC);
    if (listenFd < 0) {
        return false;
    }
    // serve accepts until accept4 fails; on a blocking socket that last call would hang and stall
    // every open connection.
    fcntl(listenFd, F_SETFL, fcntl(listenFd, F_GETFL) | O_NONBLOCK);
    // Must be set before the thread starts, since serve leaves its loop as soon as it reads false.
    running = true;
    thread = std::thread([this] { serve(); });
    return true;
}

void ClipStore::stop() {
    stopServing(running, thread, listenFd);
}

std::string ClipStore::host() const {
    return "127.0.0.1:" + std::to_string(boundPort);
}

// The name carries no leading slash, as respond strips it from the path. Putting a name again
// replaces its bytes, while a response being built keeps the old ones through its own shared
// pointer.
void ClipStore::put(const std::string& name, std::shared_ptr<const std::string> bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    files[name] = std::move(bytes);
}

void ClipStore::setLogSink(std::function<void(const std::string&)> newSink) {
    std::lock_guard<std::mutex> lock(mutex);
    sink = std::move(newSink);
}

// Builds the full response to one request, given without its closing blank line, and sets
// *keepOpen to whether the connection may go on. Checks run in order: 400 for a bad request line,
// 405 for a method other than GET or HEAD, 404 for an unknown name, then the range.
std::string ClipStore::respond(const std::string& request, bool* keepOpen) {
    const size_t lineEnd = request.find("\r\n");
    const std::string requestLine = request.substr(0, lineEnd);
    std::vector<std::string> words;
    for (size_t at = 0; at < requestLine.size();) {
        const size_t blank = requestLine.find(' ', at);
        const size_t stop = blank == std::string::npos ? requestLine.size() : blank;
        if (stop > at) {
            words.push_back(requestLine.substr(at, stop - at));
        }
        at = stop + 1;
    }
    std::map<std::string, std::string> headers; // by lower-case name
    for (size_t at = lineEnd == std::string::npos ? request.size() : lineEnd + 2; at < request.size();) {
        size_t end = request.find("\r\n", at);
        if (end == std::string::npos) {
            end = request.size();
        }
        const std::string line = request.substr(at, end - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // A header given twice keeps its last value.
            headers[lower(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
        }
        at = end + 2;
    }
    const bool wellFormed = words.size() == 3 && words[2].rfind("HTTP/1.", 0) == 0 && !words[1].empty() &&
                            words[1][0] == '/';
    // HTTP/1.1 stays open unless the client says "close"; HTTP/1.0 closes unless it says
    // "keep-alive". A malformed request always closes.
    const std::string connectionHeader = lower(headers["connection"]);
    *keepOpen = wellFormed && (words[2] == "HTTP/1.0" ? connectionHeader == "keep-alive" : connectionHeader != "close");
    const bool head = wellFormed && words[0] == "HEAD";
    // Query and fragment are dropped, so "/a?x=1" looks up "a".
    std::string path = wellFormed ? words[1].substr(0, words[1].find_first_of("?#")) : std::string();
    std::shared_ptr<const std::string> file;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = files.find(path.empty() ? std::string() : path.substr(1));
        if (found != files.end()) {
            file = found->second;
        }
    }
    int code = 0;
    uint64_t first = 0;
    uint64_t last = 0;
    std::string extra;
    if (!wellFormed) {
        code = 400;
    } else if (words[0] != "GET" && !head) {
        code = 405;
    } else if (file == nullptr) {
        code = 404;
    } else {
        const auto found = headers.find("range");
        switch (parseRange(found == headers.end() ? "" : found->second, file->size(), &first, &last)) {
        case RangeKind::None:
        case RangeKind::Malformed: // an unreadable range is ignored, as web servers do
            code = 200;
            last = file->empty() ? 0 : file->size() - 1;
            break;
        case RangeKind::Satisfiable:
            code = 206;
            extra = "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                    std::to_string(file->size()) + "\r\n";
            break;
        case RangeKind::Unsatisfiable:
            code = 416;
            extra = "Content-Range: bytes */" + std::to_string(file->size()) + "\r\n";
            break;
        }
    }
    std::string body;
    if (code == 200 || code == 206) {
        // last is inclusive, hence the + 1: 900 to 999 is 100 bytes.
        body = file->empty() ? std::string() : file->substr(first, last - first + 1);
        extra += "Accept-Ranges: bytes\r\nContent-Type: application/octet-stream\r\n";
    }
    // Errors carry Content-Length: 0, so a client on a kept connection knows where the response
    // ends.
    std::string out = statusLine(code) + extra + "Content-Length: " + std::to_string(body.size()) + "\r\n" +
                      "Connection: " + (*keepOpen ? "keep-alive" : "close") + "\r\n\r\n";
    // HEAD still reports the length that GET would send, so the body is left out only after the
    // header is built.
    if (!head) {
        out += body;
    }
    std::function<void(const std::string&)> log;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Copied under the lock but called outside it, so a sink may itself call put or setLogSink
        // without deadlocking.
        log = sink;
    }
    if (log) {
        const auto range = headers.find("range");
        log("clip store " + (words.empty() ? std::string("?") : words[0]) + " " + path +
            (range != headers.end() ? " " + range->second : std::string()) + ": " + std::to_string(code));
    }
    ++answered;
    return out;
}

// Answers each complete request in the input, several if the client sent them together, and leaves
// a partial one for the next read. Returns false when the connection must close after its output:
// the last request ended it, or an unfinished one has grown past kMaxRequestBytes.
bool ClipStore::answer(Connection& connection) {
    for (;;) {
        const size_t end = connection.in.find("\r\n\r\n");
        if (end == std::string::npos) {
            return connection.in.size() <= kMaxRequestBytes;
        }
        const std::string request = connection.in.substr(0, end);
        connection.in.erase(0, end + 4);
        bool keepOpen = false;
        connection.out += respond(request, &keepOpen);
        if (!keepOpen) {
            return false;
        }
    }
}

void ClipStore::serve() {
    std::list<Connection> connections;
    while (running) {
        std::vector<pollfd> fds;
        fds.push_back({listenFd, POLLIN, 0});
        for (const Connection& c : connections) {
            // While output is pending the connection waits for writing, not reading, so a client
            // that does not read its responses cannot make out grow with further requests.
            fds.push_back({c.fd, static_cast<short>(c.written < c.out.size() ? POLLOUT : POLLIN), 0});
        }
        // The 100 ms timeout bounds how long a cleared running flag goes unnoticed when no socket
        // is active. After EINTR the revents are still 0, and the turn does nothing.
        if (poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) {
            break;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            for (;;) {
                const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    break;
                }
                // Accepted and closed at once, rather than left waiting in the listen queue.
                if (connections.size() >= kMaxConnections) {
                    close(fd);
                    continue;
                }
                Connection connection;
                connection.fd = fd;
                connections.push_back(std::move(connection));
            }
        }
        size_t index = 1;
        for (auto it = connections.begin(); it != connections.end(); ++index) {
            Connection& c = *it;
            bool drop = false;
            // The index advances for dropped connections too, so it keeps matching the poll list
            // built before any erase. Connections accepted in this turn lie past its end and get
            // no events until the next one.
            const short events = index < fds.size() && fds[index].fd == c.fd ? fds[index].revents : 0;
            if ((events & POLLOUT) != 0) {
                // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise
                // SIGPIPE and by default end the whole process.
                const ssize_t n = send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
                if (n > 0) {
                    c.written += static_cast<size_t>(n);
                } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    drop = true;
                }
                if (c.written == c.out.size()) {
                    c.out.clear();
                    c.written = 0;
                    drop = drop || c.closing;
                }
            } else if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char buffer[4096];
                const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    c.in.append(buffer, static_cast<size_t>(n));
                    c.closing = !answer(c);
                    // With output left, the drop waits until the write branch has sent it all;
                    // with none, no later write would trigger it.
                    drop = c.closing && c.out.empty();
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    drop = true;
                }
            }
            if (drop) {
                close(c.fd);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Only client sockets are closed here; the listening one is handed to stopServing by stop.
    for (Connection& c : connections) {
        close(c.fd);
    }
}

} // namespace fakeserver
