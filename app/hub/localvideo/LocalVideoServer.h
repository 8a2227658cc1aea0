// Camera mode's local video server: TCP port 18080 on every local IPv4
// address. A viewer on the local network sends "GET_VIDEO" and receives this
// computer's live stream (stream head in clear, then records encrypted under
// the camera key); an HTTP GET of "/video.mjpeg" with the camera's user name
// and the MD5 of its password receives encrypted snapshot pictures every
// 500 ms; other requests get the error pages of LocalVideoRequest.h.
//
// One listening thread (ProcessProc3) accepts connections and hands each,
// as a `task`, to a pool of 7 workers; a worker serves its connection from
// the first byte read to the close. The hub service starts the server in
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
// "GET_VIDEO", 4095 bytes have come or the receive time-out passes; every
// token of it has a fixed capacity. A connection ends with shutdown, a short
// drain of what the peer still sends, and close.
#pragma once

#include "app/hub/localvideo/LocalVideoAuth.h"
#include "app/hub/localvideo/LocalVideoPool.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
    StreamPacker m_packer;
};

struct LocalVideoOptions {
    uint16_t port = 18080;        // 0: any free port (see LocalVideoServer::port)
    int receiveTimeoutMs = 5000;  // for the whole request
    int sendTimeoutMs = 10000;    // per send
    int workers = 7;
};

class LocalVideoServer {
public:
    static constexpr uint16_t kDefaultPort = 18080;
    static constexpr int kBacklog = 10;
    static constexpr int kAcceptPauseMs = 100; // about 10 new connections a second
    static constexpr int kDrainMs = 1000;      // what a closing connection waits for the peer's end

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

    // Connections accepted and waiting for a worker, and those being served.
    size_t queuedConnections();
    size_t activeConnections();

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
};

// The listener's thread body: accepts connections until the server stops,
// then closes the listening socket and stops the pool.
void ProcessProc3(LocalVideoServer* server);
