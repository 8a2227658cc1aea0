// The fake back end's cloud recordings: a camera's stored clip made from
// the live clip, and a small web server on loopback that serves such clips
// by byte ranges, as the cloud storage serves a recording's file.
//
// A stored clip is laid out as the hub's recording store leaves a finished
// one: the 708-byte header block (the 589-byte header with "header_type"
// 0xF2, its per-second index and "length" filled in, the video and sound
// set-up data, pseudo-random fill), its first four bytes in the clear and
// the other 704 sealed with AES-CBC under the account's server key from the
// zero vector; then the packet area, where each second opens with a key
// frame sealed alone under the camera key and the records after it up to
// the next second's key frame follow as one chain, each piece zero-filled
// to whole blocks and sealed from the zero vector. A key frame opens a
// second when it lies in a later whole second (since the clip's first key
// frame) than the last one indexed; any other travels in the chain.
//
// The web server answers GET (and HEAD) for the names it holds: a "Range:
// bytes=FIRST-LAST" (or "FIRST-", or "-COUNT") with 206 and its
// Content-Range, no range with 200 and the whole file, a range that starts
// past the end with 416, an unknown name with 404. Connections stay open
// between requests (HTTP/1.1 unless "Connection: close", HTTP/1.0 with
// "Connection: keep-alive"), as the recording readers expect. One thread
// serves every connection; each answered request is a line to the log sink.
#pragma once

#include "tests/support/fakeserver/FakeLiveStream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace fakeserver {

// The stored clip of `seconds` seconds (1 to 60): the live clip's records
// played on, looping, from its start. "" with the reason in *error when a
// key is not 16, 24 or 32 bytes, or when the clip's first record is not a
// key frame.
std::string sealStoredClip(const LiveClip& clip, int seconds, const std::string& serverKey,
                           const std::string& cameraKey, std::string* error);

class ClipStore {
public:
    ClipStore();
    ~ClipStore();
    ClipStore(const ClipStore&) = delete;
    ClipStore& operator=(const ClipStore&) = delete;

    // Listens on 127.0.0.1 (port 0: any free one); false when it cannot.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return boundPort; }
    // "127.0.0.1:<port>", the bucket a recording item names for this store.
    std::string host() const;

    // Serves the bytes as /<name>; a name already held is replaced.
    void put(const std::string& name, std::shared_ptr<const std::string> bytes);
    void setLogSink(std::function<void(const std::string&)> sink);
    size_t requestsAnswered() const { return answered.load(); }

    // At most this many connections at once, and this much request text
    // waiting on one; a connection past either is closed.
    static constexpr size_t kMaxConnections = 64;
    static constexpr size_t kMaxRequestBytes = 16384;

private:
    struct Connection;
    void serve();
    // Answers the whole requests in the connection's input; false when the
    // connection is to close once its output is written.
    bool answer(Connection& connection);
    std::string respond(const std::string& request, bool* keepOpen);

    int listenFd = -1;
    uint16_t boundPort = 0;
    std::atomic<bool> running{false};
    std::atomic<size_t> answered{0};
    std::thread thread;
    mutable std::mutex mutex; // guards files and sink
    std::map<std::string, std::shared_ptr<const std::string>> files;
    std::function<void(const std::string&)> sink;
};

} // namespace fakeserver
