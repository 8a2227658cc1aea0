// Camera mode's local video server: TCP port 18080 on every local IPv4
// address. A viewer on the local network sends "GET_VIDEO" and receives this
// computer's live stream (stream head in clear, then records encrypted under
// the camera key); an HTTP GET of "/video.mjpeg" with the camera's user name
// and the MD5 of its password receives encrypted snapshot pictures every
// 500 ms; other requests get the error pages of LocalVideoRequest.h.
//
// One listening thread (ProcessProc3) accepts connections and keeps each,
// as a `task`, until its first bytes arrive (at most kMaxWaiting, each for
// firstLineTimeoutMs), then hands it to a pool of 7 workers (at most
// kMaxQueued waiting for one); a worker serves its connection from the
// first byte read to the close. So idle connections hold no worker. When
// the waiting set is full, a newcomer ends the oldest waiting connection of
// the address that holds most of the set, so a crowd of idle connections
// from a few addresses never shuts the server to a bystander. A peer
// address holds at most kMaxPerAddress connections and one "GET_VIDEO"
// stream; what does not fit is closed at once.
//
// "GET_VIDEO" carries no credential (a viewer's direct link sends those 9
// bytes and nothing else), so anyone on the network may hold a stream; what
// it receives is encrypted under the camera key. A stream takes a free
// camera slot; with none free, a known peer (an address of one of the
// account's cameras, or one that signed in to the picture stream before)
// ends a stranger's stream and takes its slot, anyone else is closed. No
// stranger ends a known peer's stream. The hub service starts the server in
// camera mode only and stops it first in its teardown:
//
//     LocalVideoServer* server = new LocalVideoServer();   // port 18080
//     if (!server->start()) { ...console "bind error" and the like; no server... }
//     ...
//     server->stop();          // or delete it: the destructor stops it
//
// start() sets stRunning, makes the listening socket on the calling thread
// and starts the listener; it fails (false) when the socket cannot be made,
// bound or listened on. stop() clears stRunning, wakes the listener and
// joins it, ends the connections being served (shutdown) and closes those
// still queued, then joins the workers: it returns once no thread of the
// server runs, within about 100 ms. start() may be called again after stop().
// Both from one thread (the hub service's, the main thread).
//
// A request is read until its headers end (CRLFCRLF), it is exactly
// "GET_VIDEO", 4095 bytes have come or the receive time-out (from the
// accept) passes; its first line must have come within firstLineTimeoutMs
// of the accept; every
// token of it has a fixed capacity. A connection ends with shutdown, a short
// drain of what the peer still sends, and close.
#pragma once

#include "app/hub/localvideo/LocalVideoAuth.h"
#include "app/hub/localvideo/LocalVideoPool.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// The server runs while it is set: set by start(), cleared by stop(). Read by
// the listener and the workers.
extern std::atomic<bool> stRunning;

class LocalVideoServer;

// One accepted connection, owned by the pool from append_task on; the worker
// deletes it after doit(). The stream's packing state (pending plain bytes
// and chaining vector) is the packer's.
class task {
public:
    // peerAddress: admitted by the server (LocalVideoServer::admit); the
    // destructor gives its place back.
    task(int fd, LocalVideoServer* server, uint32_t peerAddress);
    ~task(); // does not touch the socket
    task(const task&) = delete;
    task& operator=(const task&) = delete;

    // Serves the connection completely and closes connfd.
    void doit();
    // A queued connection that will never be served: closes connfd.
    void closeUnserved();

    // "HTTP/1.1 <code> OK" with the body, in one send; the count sent.
    long response(const std::string& body, int code);
    void response_get(const std::string& path);
    void response_post(const std::string& path, const std::string& body);
    // One picture part; false when the picture stream must end.
    [[nodiscard]] bool response_file();

    // The live stream's steps. video_write_packet converts the packet's time
    // and size to big-endian in place and gives 0 when the stream must end.
    uint32_t video_write_packet(t_VideoPacket& packet, bool isKey);
    [[nodiscard]] bool pushVideoPackData(const std::string& record);
    void resetIV();
    [[nodiscard]] bool sendVideoPackData(const std::string& chunk);

    int connfd;

private:
    enum class ReadOutcome { Request, Closed, Failed };
    ReadOutcome readRequest(std::string& received);
    void serveHttp(const std::string& received);
    void runPictureStream(const localvideo::Token& user, const localvideo::Token& digest);
    void runVideoStream();
    // The whole of the bytes in one send; false otherwise.
    [[nodiscard]] bool sendWhole(const std::string& bytes, long* sent = nullptr);
    void finish();

    LocalVideoServer* m_server; // outlives every task
    uint32_t m_peerAddress;     // network order
    std::chrono::steady_clock::time_point m_acceptedAt = std::chrono::steady_clock::now();
    StreamPacker m_packer;
};

struct LocalVideoOptions {
    uint16_t port = 18080;        // 0: any free port (see LocalVideoServer::port)
    int receiveTimeoutMs = 5000;  // for the whole request
    int firstLineTimeoutMs = 2000; // for its first line
    int sendTimeoutMs = 10000;    // per send
    int workers = 7;
};

class LocalVideoServer {
public:
    static constexpr uint16_t kDefaultPort = 18080;
    static constexpr int kBacklog = 10;
    static constexpr size_t kMaxWaiting = 64;   // accepted, no byte yet
    static constexpr size_t kMaxQueued = 16;    // with their first bytes, waiting for a worker
    static constexpr int kMaxPerAddress = 4;    // connections of one peer address
    static constexpr int kAcceptsPerWake = 16;  // the listener's other work goes on between
    static constexpr int kAcceptErrorPauseMs = 100;
    static constexpr int kDrainMs = 1000;      // what a closing connection waits for the peer's end
    static constexpr int kTakeOverWaitMs = 3000; // for a stranger's stream to give its slot back

    explicit LocalVideoServer(LocalVideoOptions options = {});
    ~LocalVideoServer();
    LocalVideoServer(const LocalVideoServer&) = delete;
    LocalVideoServer& operator=(const LocalVideoServer&) = delete;

    [[nodiscard]] bool start();
    void stop();

    // The port listened on while started (the one chosen for a port of 0).
    uint16_t port() const { return m_boundPort.load(); }
    const LocalVideoOptions& options() const { return m_options; }
    // While this is true a connection goes on; false once stop() began.
    bool running() const;
    // Waits up to ms; false at once when the server stops meanwhile.
    bool pause(int ms);

    // Connections accepted and waiting for their first bytes, waiting for a
    // worker, and those being served.
    size_t waitingConnections() const { return m_waiting.load(); }
    size_t queuedConnections();
    size_t activeConnections();

    // A place for one more connection of the peer (network order): false
    // when it holds kMaxPerAddress. Every task gives its place back.
    [[nodiscard]] bool admit(uint32_t peer);
    // The places the peer holds (a task gives its own back as it ends,
    // after its connection is closed).
    int heldBy(uint32_t peer);
    void release(uint32_t peer);
    // Whether the peer (network order) is one of the account's cameras or
    // signed in to the picture stream before.
    [[nodiscard]] bool knownPeer(uint32_t peer);
    // The peer's one live stream on its connection fd: false while it has
    // one. A stream goes on while streamWanted; endStream gives it up.
    [[nodiscard]] bool claimStream(uint32_t peer, int fd, bool known);
    [[nodiscard]] bool streamWanted(uint32_t peer);
    void endStream(uint32_t peer);
    // For a known peer with every slot held: ends one stranger's stream
    // (its connection is shut down) and waits up to kTakeOverWaitMs until
    // it has ended. False when no stranger streams or the server stops.
    [[nodiscard]] bool endAStrangersStream();

    localvideo::CredentialGate& gate() { return m_gate; }

    // A worker's connection: registered while served so that stop() can end
    // it; attach is false when the server is stopping (the caller then
    // closes the socket itself). detachAndClose closes it.
    [[nodiscard]] bool attach(int fd);
    void detachAndClose(int fd);

private:
    friend void ProcessProc3(LocalVideoServer* server);
    void closeWake();

    const LocalVideoOptions m_options;
    std::atomic<uint16_t> m_boundPort{0};
    int m_listenFd = -1;      // the listener's from start() on; it closes it
    int m_wakeFds[2] = {-1, -1};
    tess::JoiningThread m_listener;   // started by start(), joined by stop()
    std::unique_ptr<threadpool<task>> m_pool;
    localvideo::CredentialGate m_gate;

    mutable std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    bool m_started = false;   // guarded by m_stateLock
    bool m_stopping = false;  // guarded by m_stateLock
    std::set<int> m_active;   // guarded by m_stateLock
    std::map<uint32_t, int> m_perAddress; // guarded by m_stateLock: places held
    struct Stream {
        int fd;
        bool known;
        bool ending; // a known peer ends it for its slot
    };
    std::map<uint32_t, Stream> m_streaming; // guarded by m_stateLock
    std::atomic<size_t> m_waiting{0};     // written by the listener
};

// The listener's thread body: accepts connections until the server stops,
// then closes the listening socket and stops the pool.
void ProcessProc3(LocalVideoServer* server);
