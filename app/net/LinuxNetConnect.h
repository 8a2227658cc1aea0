// The video connection: a second TCP connection to the server the primary
// link uses (SERVERIP and SERVERPORT at the moment it connects). It carries
// the relayed video of command 0x54 both ways, its own login (0x5A in
// camera and hub mode, 0x5B in viewer mode) and the 0x5D replies of the
// recorded-video sources, in the same frame format as the primary link,
// with its own frame counter, idle time-out and keep-alive byte.
//
// The primary link owns the one instance (LinuxNetMgr::openVideoConnect
// makes it, handing itself over as the camera view's registration, and
// calls init once, then start on every call). init leaves it stopped: the
// receive thread polls once a second and connects only after start. Every disconnect that closed a socket stops it again until the
// next start; there is no reconnect of its own.
//
// Threads: the receive thread connects, logs in, reads, parses and hands
// video packets to the camera view; it alone opens and closes the socket.
// Disconnect on any other thread (the main thread's time-out and stop, a
// sender that lost the stream) shuts the socket down and leaves the close
// to the receive thread; the close happens under m_sendLock, so a writer
// never meets a reused descriptor. The keep-alive thread sleeps until
// Process takes the keep-alive time above 4 s, then writes the byte 0xFE. sendFrame runs on the caller's
// thread and writes the whole frame at once, waiting a bounded time while
// the socket is full. Process and start/stop run on the main thread. Each
// shared member names its lock; no two locks are held together and none
// is held while calling out of the class.
//
// Time: the idle and keep-alive times grow only by the seconds given to
// Process; connects and writes are bounded by the constants below.
#pragma once

#include "app/common/LinuxLock.h"
#include "app/net/ConnectState.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerFrame.h"
#include "app/net/SocketIo.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sockaddr;
namespace netlink {
class CameraViewRegistration;
}
namespace qel {
class EventCustonListenerManager;
}

class LinuxNetConnect : public netlink::VideoConnectionLink {
public:
    static constexpr int kReadBufferSize = 16384;
    static constexpr int kReceiveBufferSize = 65536;
    static constexpr int kSendBufferSize = 8192;
    static constexpr int kReceiveWaitMs = 3000;  // one read waits this long for bytes
    static constexpr int kReceivePauseMs = 1000; // after an empty or failed read
    static constexpr float kKeepAliveInterval = 4.0f; // seconds; the byte leaves above it
    static constexpr int kIdleTimeout = 20;           // whole seconds; fires above it
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kWriteWaitMs = 5000; // a write that makes no progress this long fails
    static constexpr uint32_t kMaxSequence = 100000000;

    // Video payload (command 0x54): sub-type, camera id, then the packet;
    // a key packet has four more bytes before it.
    static constexpr uint8_t kVideoHeader = 1;
    static constexpr uint8_t kVideoKeyPacket = 2;
    static constexpr uint8_t kVideoPacket = 3;
    static constexpr size_t kVideoPacketOffset = 5;
    static constexpr size_t kVideoKeyPacketOffset = 9;

    // The number the next frame takes after `current`: one more, back to 1
    // once that would pass kMaxSequence. The first frame after Run is 1.
    static constexpr uint32_t nextSequence(uint32_t current) {
        return current >= kMaxSequence ? 1 : current + 1;
    }

    // A connection that hands video to the camera view registered with
    // `owner` (the link that owns it; null: video goes nowhere) and posts
    // frames on `bus` (null: the process-wide bus). Nothing runs until init.
    explicit LinuxNetConnect(netlink::CameraViewRegistration* owner = nullptr,
                             qel::EventCustonListenerManager* bus = nullptr);
    // Stops and joins both threads, then closes the socket.
    ~LinuxNetConnect() override;
    LinuxNetConnect(const LinuxNetConnect&) = delete;
    LinuxNetConnect& operator=(const LinuxNetConnect&) = delete;

    virtual bool ConnectIpv4(const sockaddr* address, unsigned port);
    virtual bool ConnectIpv6(const sockaddr* address, unsigned port);
    // A numeric IPv4 address in network byte order.
    virtual bool Connect(uint32_t address, unsigned port);
    // Resolves the host and connects to the first address that answers.
    virtual bool Connect(const char* host, unsigned port);
    void Process(float seconds) override;
    virtual void Send(const char* buffer, unsigned length);
    virtual void Run();
    virtual void Disconnect();
    virtual std::string getServerAddress() const { return m_serverAddress; }
    virtual void setServerAddress(const std::string& address) { m_serverAddress = address; }
    virtual int getServerPort() const { return m_serverPort; }
    virtual void setServerPort(int port) { m_serverPort = port; }

    // Stopped, then the two threads; true.
    bool init();
    void start() override;
    void stop() override;
    // A netlink::ConnectState (ConnectState.h).
    int GetConnectState() override;
    bool IsLoginSuccess() override;
    bool GetIsStop();
    void setSocketId(int socket);
    int getSocketId();
    bool IsRunning() const { return m_bRunning; }
    bool IsRunning2() const { return m_bRunning2; }

    // The receive step: true when bytes were read and parsed.
    bool NetProcess();
    int __ReadPack(char* buffer, int size);
    void SendKeepaliveRpt();

    // Builds and writes one frame at once (255 RSA with the server key, 254
    // AES with the account key, anything else plain). False when the
    // connection is not up, the body cannot be protected or the write
    // failed; a frame that went out only in part drops the connection.
    bool sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                   uint32_t destination) override;
    // The receive parser, fed each chunk read (receive thread).
    void onSocketData(const std::string& chunk);
    // One received inner block: video to the camera view, login answers,
    // the rest to the bus (receive thread).
    void onFrameEvent(const std::string& block);

    // Stops both threads and waits for them (tests).
    void stopThreads();

private:
    bool connectOne(int family, const sockaddr* address, size_t addressLength, unsigned port);
    bool sessionAllowsLogin();
    void sendLogin();
    void onLoginAnswer(const std::string& payload, bool viewer, uint32_t sequence, uint32_t source,
                       uint32_t destination, uint8_t type);
    void onVideoData(const std::string& payload, uint32_t sequence, uint32_t source,
                     uint32_t destination, uint8_t type);
    void postToBus(uint32_t sequence, uint32_t source, uint32_t destination, uint8_t cmd, uint8_t type,
                   std::string payload);
    void setConnectState(int state);
    void resetRecvIdle();
    void closeOwnedSocket();
    void closeIfRequested();
    bool onReceiveThread() const;
    void pause(int milliseconds);
    void wake();
    // The keep-alive thread's sleep, ended by signalKeepalive (a due byte
    // or the threads' stop).
    void waitForKeepalive();
    void signalKeepalive();
    uint32_t takeSequence();

    friend void NetProcessProc2(LinuxNetConnect* connection);
    friend void NetKeepaliveRpt2(LinuxNetConnect* connection);

    std::string m_serverAddress; // construction and the accessors only
    int m_serverPort = 0;
    std::atomic<bool> m_bRunning{false};
    std::thread m_pNetThread;
    std::atomic<bool> m_bRunning2{false};
    std::thread m_pKeepaliveThread;

    std::atomic<int> m_socket{-1}; // written under m_socketLock; closed under m_sendLock
    LinuxLock m_socketLock;
    LinuxLock m_sendLock; // every write on m_socket, and its close
    std::atomic<bool> closeRequested{false}; // Disconnect asked off the receive thread

    int m_nConnectState = netlink::kNeverConnected; // m_stateLock
    bool m_bLoginSuccess = false; // m_stateLock
    bool m_bLoginSent = false;    // m_stateLock
    bool m_bIsStop = false;       // m_stateLock
    LinuxLock m_stateLock;
    float m_fRecvIdleTime = 0; // m_recvIdleLock
    LinuxLock m_recvIdleLock;
    float m_fKeepaliveTime = 0; // m_keepaliveLock
    LinuxLock m_keepaliveLock;
    bool m_keepaliveSignalled = false; // m_keepaliveWaitMutex
    std::mutex m_keepaliveWaitMutex;
    std::condition_variable m_keepaliveWait;
    serverframe::FrameParser m_recvBuffer; // receive thread
    uint32_t m_nSeq = 0;                   // m_seqLock
    LinuxLock m_seqLock;

    netlink::CameraViewRegistration* owner;
    qel::EventCustonListenerManager* bus;
    netio::WakeSignal wakeSignal; // cuts the receive thread's waits short
};

// The bodies of the two threads; each returns at once for null.
void NetProcessProc2(LinuxNetConnect* connection);
void NetKeepaliveRpt2(LinuxNetConnect* connection);
