// The connection machinery the two local-network TCP clients share
// (LinuxTcpClient, the direct video link, and LinuxTcpClient2, the set-up
// dialogue): one worker thread that makes the connect attempts and reads,
// the resolution of a host text, the connect of one address, sends, the
// connection state and the one way down.
//
// Connects are non-blocking and wait at most kConnectTimeoutMs; every wait
// of the worker (connect, receive, the pause after a pass that read
// nothing) is cut short when the owner stops the worker. The worker owns
// the socket and is the only thread that closes it: Disconnect from
// another thread shuts it down (which wakes a blocked receive), marks the
// link disconnected and asks the worker to connect no more; the worker, or
// the owner after the join, closes it.
//
// Threads: the owner's thread (start, Disconnect, stop) and the worker
// (everything else). Descriptor and flags are atomics; the connection
// state is read and written under stateLock, each send under sendLock
// (taken before stateLock where both are held).
#pragma once

#include "app/common/LinuxLock.h"
#include "app/net/SocketIo.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace lan {

class LanTcpConnection {
public:
    static constexpr int kReadBufferSize = 16384;
    static constexpr int kReceiveBufferSize = 131072;
    static constexpr int kSendBufferSize = 8192;
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kSendWaitMs = 5000;
    static constexpr int kIdlePauseMs = 1000;

    // m_nConnectState values.
    static constexpr int kNeverConnected = 0;
    static constexpr int kConnected = 1;
    static constexpr int kDisconnected = 2;
    static constexpr int kConnecting = 3;

    LanTcpConnection(const LanTcpConnection&) = delete;
    LanTcpConnection& operator=(const LanTcpConnection&) = delete;

    // Resolves the host (any family, in the resolver's order) and connects
    // to the first address that answers; a name that does not resolve is
    // tried once as a dotted quad. Worker thread.
    [[nodiscard]] virtual bool Connect(const char* host, unsigned int port);
    // One address: a sockaddr_in / sockaddr_in6 whose port is replaced, or
    // an IPv4 address in network order. Worker thread.
    [[nodiscard]] virtual bool ConnectIpv4(void* address, unsigned int port);
    [[nodiscard]] virtual bool ConnectIpv6(void* address, unsigned int port);
    [[nodiscard]] virtual bool Connect(unsigned int ip, unsigned int port);
    virtual void Process(float /*dt*/) {}
    // Writes all bytes (bounded wait); the result is not looked at.
    virtual void Send(const char* data, unsigned int length);
    // Ends the connection; nothing when already down. From the owner's
    // thread it also ends the link: no connect is made after it.
    virtual void Disconnect();
    void onFrameEvent(std::string /*frame*/) {}

    [[nodiscard]] int GetConnectState();
    [[nodiscard]] bool IsRunning() const { return m_isRunning; }

protected:
    LanTcpConnection();
    // Stops the worker; the derived destructor calls it first.
    virtual ~LanTcpConnection();

public:
    // The worker's one pass: receives and hands the bytes on when
    // connected, else makes the derived connect attempt; false when it read
    // nothing (a pause follows), true right after a connect (read at once).
    virtual bool NetProcess();
    // Receives when connected (>0 bytes, 0 or less when nothing came or the
    // connection ended), else runs connectAttempt and gives 0.
    int __ReadPack(void* buffer, int size);

protected:
    // Worker: the derived client's connect step (when and how often it
    // tries, what it sends after a connect).
    virtual void connectAttempt() = 0;
    // Worker: bytes received.
    virtual void onBytes(const char* bytes, size_t length) = 0;
    // The connection ended by itself (refused, closed, broken, refused
    // input), not by the owner. Worker thread.
    virtual void onConnectionLost() {}

    void startWorker();
    // Clears the running flag, shuts the socket down, wakes and joins the
    // worker, closes the socket.
    void stopWorker();
    // Waits for data or the stop: >0 bytes read; 0 the device closed; -1
    // an error; both of those disconnect (logged "nErr < 0 : %d") and
    // report the loss. kNothingRead when woken without data.
    static constexpr int kNothingRead = -2;
    int receive(void* buffer, int size);
    // The connect attempts are over for good (the owner disconnected or
    // stopped the worker).
    [[nodiscard]] bool stopRequested() const { return m_stopRequested; }
    [[nodiscard]] bool onWorker() const;
    // Worker: closes a socket the link left shut down.
    void closeIfDisconnected();

private:
    bool connectOne(int family, const void* address, size_t length, unsigned int port, const char* failure);
    void workerLoop();
    void pause(int milliseconds);
    void closeSocket();

    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_stopRequested{false};
    std::thread m_recvThread;
    std::atomic<std::thread::id> workerId{}; // set by the worker as it starts
    std::atomic<int> m_socket{-1};
    LinuxLock m_sendLock;
    int m_nConnectState = kNeverConnected; // m_stateLock
    LinuxLock m_stateLock;
    netio::WakeSignal wake; // raised once, by the stop; never drained
    std::vector<char> readBuffer = std::vector<char>(kReadBufferSize); // worker
};

} // namespace lan
