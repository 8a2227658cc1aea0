// PeerSocket: the UDP layer under the peer-to-peer transport. One IPv4
// datagram socket bound to 41527 plus the client type, one receive thread
// that hands every datagram to the virtual handle_receive, three ways of
// sending a packet (to a peer of the table, to an explicit address, as a
// broadcast) and the peer table. It knows the 9-byte header (P2PPacket.h)
// but no packet type; P2PClient gives the types their meaning.
//
// Threads: the receive thread is the only one that opens and closes the
// socket. Another thread that wants it reopened (disConnect, a change of
// role) shuts it down and leaves the close to the receive thread, which
// then binds a new one on the port of the then current client type. Sends
// run on any thread, each one datagram; they hold the descriptor shared so
// the receive thread never closes it under a send. The peer table is
// touched only under tableLock, which no send holds across its system call.
// The own id, local port, client type, running flag and descriptor are
// atomics.
//
// A derived class stops the thread (stop) at the start of its destructor,
// so no handler runs on a half-destroyed object.
//
// Detached sockets (tests, the fuzz target): no socket and no thread;
// "binding" only sets the local port, and every datagram goes to the
// outlet. A running socket may be given an outlet too, which then takes
// its sends in place of the system.
#pragma once

#include "app/common/LinuxLock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

namespace p2p {

struct Peer {
    uint32_t peerId = 0;
    std::string ip;  // where the peer is reached (itself, or the relaying server)
    int port = 0;
    time_t activeTime = 0; // engine wall-clock seconds
    bool isLinked = false;  // a packet came from it since its entry was reset
    bool isOffline = false; // reported offline; cleared by its next packet
    bool isPaused = false;

    // Clears the flags, stores id, address and port, stamps the time; true.
    bool init(uint32_t id, const std::string& address, int peerPort);
};

class PeerSocket {
public:
    static constexpr size_t kReceiveBufferSize = 20480;
    static constexpr int kSocketTimeoutSeconds = 2;
    static constexpr int kRetryPauseMs = 1000;
    static constexpr int kPassPauseMs = 1;
    static constexpr int kIdleWaitMs = 2000;
    static constexpr const char* kBroadcastAddress = "255.255.255.255";

    // Takes every datagram in place of the system: the packet, the dotted
    // address and the port. Its result is the send's.
    using Outlet = std::function<bool(const std::string& packet, const std::string& address, int port)>;

    PeerSocket();
    ~PeerSocket();
    PeerSocket(const PeerSocket&) = delete;
    PeerSocket& operator=(const PeerSocket&) = delete;

    // Starts the receive thread (detached: binds at once instead) and makes
    // standard output unbuffered for the trace lines; true once started.
    bool init();
    [[nodiscard]] bool isRuning() const { return running; }
    // Creates and binds the socket on 41527 plus the client type (receive
    // thread); true on success.
    [[nodiscard]] bool socketInit();
    // Asks for the socket to be closed: on the receive thread it closes at
    // once, elsewhere it is shut down and the receive thread closes it and
    // binds a new one on its next pass.
    void disConnect();
    // The receive loop; returns once the running flag is cleared.
    void netProcess();
    // Clears the running flag, wakes and joins the thread (idempotent).
    void stop();

    // To a peer of the table: false when it is not there or has no address.
    bool sendUDPData(uint8_t type, uint32_t destination, const std::string& data);
    // To an explicit address: false for an empty address.
    bool sendUDPData(uint8_t type, uint32_t destination, const std::string& data,
                     const std::string& address, int port);
    // A broadcast to 255.255.255.255 on the port given.
    bool sendUDPDataAny(uint8_t type, uint32_t destination, const std::string& data, int port);

    virtual void handle_receive(std::string data, std::string address, int port);
    virtual void registToServer();

    [[nodiscard]] uint32_t getOwnPeerId() const { return ownPeerId; }
    [[nodiscard]] int getLocalPort() const { return localPort; }
    [[nodiscard]] uint8_t getClientType() const { return clientType; }
    // A copy of a table entry; false when the id is not there.
    [[nodiscard]] bool findPeer(uint32_t peerId, Peer* out);
    [[nodiscard]] size_t peerCount();

protected:
    // Set before init.
    void setDetached(bool value) { detached = value; }
    void setOutlet(Outlet value) { outlet = std::move(value); }
    // Called on the receive thread after every successful bind.
    virtual void onBound() {}
    // Called on the receive thread once per pass, before it waits.
    virtual void onPass() {}
    // How long a pass waits for a datagram (ms).
    virtual int passWaitMs() { return kIdleWaitMs; }
    [[nodiscard]] bool onReceiveThread() const;

    std::atomic<uint32_t> ownPeerId{0xFFFFFFFF};
    std::map<uint32_t, Peer> peers; // tableLock
    LinuxLock tableLock;
    std::atomic<int> localPort{0};
    std::atomic<uint8_t> clientType{0};
    std::atomic<bool> running{false};

private:
    bool sendPacket(const std::string& packet, const std::string& address, int port);
    void closeSocket();
    void pauseBeforeRetry();

    std::thread receiveThread;
    std::atomic<int> descriptor{-1};
    std::shared_mutex descriptorLock; // shared by sends, exclusive for the close
    std::atomic<bool> reopenRequested{false};
    std::mutex pauseMutex;
    std::condition_variable pauseWake; // cut short by stop
    bool detached = false;
    Outlet outlet;
};

} // namespace p2p
