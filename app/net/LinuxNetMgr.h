// The primary server link: one TCP connection at a time to the server that
// SERVERIP and SERVERPORT name, its receive thread (connects when needed,
// reads, cuts frames, dispatches them to the bus) and its sender thread
// (queued frames in batches, the keep-alive byte) and its FTP-control
// thread (the recording store's receiver check, once a second). Reconnects by itself
// after read errors, a silent server, a Wi-Fi change or a requested drop,
// and resumes the sign-in with a relogin request when a session is held.
//
// Threads: the receive thread is the only one that opens and closes the
// socket; any other thread that wants the link down asks (setIsDisConnect,
// or Disconnect called elsewhere, which shuts the socket down and leaves
// the close to the receive thread). Every write holds m_sendLock, and the
// receive thread closes the socket under it too, so a writer never meets a
// reused descriptor. Process, checkNetworkStatus and the accessors run on
// the main thread; sendFrame on any thread. Each shared member names the
// lock that guards it; no two locks are ever held together. The link
// owns threads beyond its own three: the video connection's, the
// peer-to-peer client's and the LAN socket's; shutDown ends them all, and
// the program's end and the tests' main end the process-wide link so
// (endProcessLink) before the process's static objects go.
//
// Time: the idle times grow only by the dt given to Process, so tests step
// them; the connect and write waits are bounded by the constants below.
// Only whole frames, keep-alive bytes and the growth of a frame younger
// than one socket time-out reset the receive idle time, so a server that
// trickles a frame or streams junk is dropped like a silent one.
#pragma once

#include "app/common/LinuxLock.h"
#include "app/net/ConnectState.h"
#include "app/net/FtpUpload.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerFrame.h"
#include "app/net/SocketIo.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sockaddr;

namespace netlink {
class CameraViewLink;
class P2PClientLink;
}
namespace qel {
class EventCustonListenerManager;
}
namespace tess {
class Scheduler;
}

class LinuxNetMgr : public netlink::CameraViewRegistration {
public:
    static constexpr int kReadBufferSize = 16384;
    static constexpr int kReceiveBufferSize = 16384;
    static constexpr int kSendBufferSize = 131072;
    static constexpr int kDefaultSocketTimeout = 15;   // seconds
    static constexpr int kDefaultHeartBeatTimeout = 5; // seconds
    static constexpr float kKeepAliveInterval = 3.0f;  // seconds
    static constexpr float kWifiCheckInterval = 3.0f;  // seconds
    static constexpr int64_t kBackgroundLimit = 10;    // seconds
    // Camera (2) and hub (3) mode keep their link however long the window
    // stays minimised: they are devices of the account, not viewers.
    static constexpr bool keepsLinkInBackground(int mode) { return mode == 2 || mode == 3; }
    static constexpr int kReceivePauseMs = 1000;
    static constexpr int kSenderPauseMs = 100;
    static constexpr int kFtpControlPauseMs = 1000;
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kWriteWaitMs = 5000;
    // The program's end writes what it has within this, however many frames
    // are left and whatever the socket takes: a server that stopped reading
    // holds the window no longer.
    static constexpr int kEndWriteBudgetMs = 1000;
    static constexpr uint32_t kMaxSequence = 100000000;
    static constexpr int kP2PPort = 9000;
    static constexpr double kDiscardLogInterval = 1.0; // seconds between notes of discarded bytes

    // The frame counter after a frame took `current`: one more, back to 1
    // once that passes kMaxSequence (0 is used only by the first frame). A
    // value already past the limit also goes back to 1.
    static constexpr uint32_t nextSequence(uint32_t current) {
        return current >= kMaxSequence ? 1 : current + 1;
    }

    static LinuxNetMgr* getInstance();
    static LinuxNetMgr* m_pLinuxNetMgr;

    // A link of its own that delivers to the given bus (null: the
    // process-wide bus). Nothing runs until init.
    explicit LinuxNetMgr(qel::EventCustonListenerManager* bus = nullptr);
    // Ends every thread as shutDown does and closes the socket (tests; the
    // process-wide link is never destroyed, endProcessLink ends its threads).
    virtual ~LinuxNetMgr();
    LinuxNetMgr(const LinuxNetMgr&) = delete;
    LinuxNetMgr& operator=(const LinuxNetMgr&) = delete;

    bool init();
    // What the server's error code 3 runs on the main thread, after the
    // session key and mode are cleared: the session manager registers its
    // switch back to the registration server and its scheduler.
    void setServerSignOutHandler(tess::Scheduler* scheduler, std::function<void()> handler);

    virtual bool ConnectIpv4(const sockaddr* address, unsigned port);
    virtual bool ConnectIpv6(const sockaddr* address, unsigned port);
    virtual bool Connect(const char* host, unsigned port);
    virtual void Disconnect();
    virtual void Send(const char* buffer, unsigned length);
    virtual void Run();
    virtual void Process(float dt);
    virtual int getSocketTimeout() const { return m_iSocketTimeout; }
    virtual void setSocketTimeout(int seconds) { m_iSocketTimeout = seconds; }
    virtual int getHeartBeatTimeout() const { return m_iHeartBeatTimeout; }
    virtual void setHeartBeatTimeout(int seconds) { m_iHeartBeatTimeout = seconds; }

    // --- sending ---------------------------------------------------------
    // Both log each frame with its masked payload, except a device-bound
    // one (DeviceFrames.h), which leaves no line, sent or refused; the
    // receive side leaves such requests out of its log as well.
    bool sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                   uint32_t destination);
    bool sendFrame2(uint8_t cmd, uint8_t type, const std::string& payload, int* sequence,
                    int crypto, uint32_t destination);
    bool SendFrame();
    void SendKeepaliveRpt();
    // The program ends: no sender pass may follow. The sender thread ends,
    // what waits for it is written now, and from here each frame is
    // written as it is sent, on the sending thread, after any that wait:
    // sendFrame answers true only once its frame is written. Every write
    // from the first call on ends within kEndWriteBudgetMs of it (a write
    // under way on the sender thread too); a frame the socket has no room
    // for after that is not written, and the log says so. A second call
    // writes only what waits. Main thread.
    void writeFramesAtOnce();
    bool writesFramesAtOnce() const { return writeAtOnce; }

    // --- receiving -------------------------------------------------------
    bool NetProcess();
    int __ReadPack(char* buffer, int size);
    void onFrameEvent(uint8_t crypto, const std::string& block);

    // --- state -----------------------------------------------------------
    void setIsDisConnect(bool flag);
    bool getIsDisConnect();
    bool CheckIsDisconnect() const;
    // A netlink::ConnectState (ConnectState.h); any value is stored.
    void SetConnectState(int state);
    int GetConnectState();
    void checkNetworkStatus();
    bool IsRunning() const { return receiveRunning; }
    bool IsRunning2() const { return senderRunning; }
    bool IsRunning3() const { return ftpRunning; }
    // Stops the receive, sender and FTP-control threads and the video
    // connection and waits for them (tests; a later Run starts them again).
    void stopThreads();
    // The link's end: stopThreads, then the peer-to-peer client's and the
    // LAN socket's threads end, joined, and the LAN socket goes. Afterwards
    // no thread of the link runs and none starts again (Run and
    // openVideoConnect do nothing); sends find no socket and fail. Main
    // thread, once every caller that the threads call back is done with.
    void shutDown();
    bool isShutDown() const { return shutDownDone; }

    std::string getCurrentHost();
    // Connected (or connecting) to a server other than the registration server.
    bool onApplicationServer();
    unsigned getCurrentPort();
    // The relogin request that resumes the account's session (the public
    // key, user id, mode and AES key as "token"); "" while the account
    // holds no session.
    static std::string reloginPayload();
    // Relogin requests the link has handed to its sender after a connect,
    // so far: the session manager watches each one for its answer.
    uint64_t reloginsSent() const { return reloginCount; }
    // The number of the connection made last (0: none yet); each connect
    // takes the next.
    uint64_t connectionNumber() const { return m_connectionNumber; }
    // The connection whose relogin could not go at its connect for want of
    // the server's key (0: none), taken once: the session manager sends it
    // when the key comes.
    uint64_t takeReloginOwed() { return reloginOwed.exchange(0); }
    // While the session manager spaces out the relogins of a server that
    // refused them, a connect to that server (host and port as connected
    // to) sends no relogin of its own: the manager sends each in its turn,
    // however often the connection is made again. An empty host ends the
    // hold. Any thread.
    void holdRelogins(const std::string& host, unsigned port);
    // While the re-login page waits at Try Again (ServerChangeMgr::
    // holdReloginsUntilTryAgain) a connect, to whatever server, sends no
    // relogin of its own. Any thread.
    void holdReloginsForPage(bool hold) { reloginsHeldForPage = hold; }
    // While the server's sign-out is owed (Session::setSignOutOwed) a
    // connect sends no relogin: it marks the sign-out due, taken once by
    // the session manager, which has the shell sign out. Any thread.
    void setSignOutOwed(bool owed) { signOutOwed = owed; }
    bool isSignOutOwed() const { return signOutOwed; }
    bool takeSignOutDue() { return signOutDue.exchange(false); }
    int GetSocket() const { return m_socket; }
    bool getIsIpv6() const { return m_bIsIpv6; }
    std::string getHostIP();
    bool getIsLoginSuccess() const { return m_bIsLoginSuccess; }
    netlink::P2PClientLink* getP2PClient() const { return m_pP2PClient.get(); }
    void SetCurSeverID(unsigned char id) { m_nCurSeverID = id; }
    unsigned char GetCurSeverID() const { return m_nCurSeverID; }
    void SetCurSeverData(void* data) { m_pCurSeverData = data; }
    void* GetCurSeverData() const { return m_pCurSeverData; }

    // --- side channels ---------------------------------------------------
    void pushUploadFile(FTP_UPLOAD_DATA* record);
    FTP_UPLOAD_DATA* getUploadFile(int fileId);
    void removeUploadFile(int fileId);
    void updateUploadFile(int fileId, int status);
    void openVideoConnect();
    void stopVideoConnect();
    bool checkVideoConnect();
    bool VideoConnectIsLoginSuccess();
    bool sendP2PFrame(uint32_t kind, const std::string& data);
    // One datagram through the LAN discovery socket; nothing without one.
    void sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload);
    void sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                      const std::string& destination);
    // Hands the camera view the stream records that come over the
    // peer-to-peer link: a media record (type, camera id, length, body).
    // False without a view or for a record of 9 bytes or less.
    bool recvP2PFrame(const std::string& data);
    bool sendP2PFrame2(uint32_t kind, const std::string& data);

    // The camera view that shows a stream now (null: none).
    void setVideoPlayView(netlink::CameraViewLink* view);
    netlink::CameraViewLink* getVideoPlayView();
    // Calls use(view) with the registered view (or null) while holding the
    // registration, so a view that unregisters itself before it goes away
    // waits for the call to end and is never used afterwards.
    template <class Use>
    void withVideoPlayView(Use&& use) {
        AutoLinuxLock lock(&m_videoViewLock);
        use(m_pVideoPlayView);
    }
    void withCameraView(const std::function<void(netlink::CameraViewLink*)>& use) override {
        withVideoPlayView(use);
    }

    // Frames waiting for the sender thread (tests and diagnostics).
    size_t queuedFrameCount();

private:
    static std::array<double, 256> filledWith(double value) {
        std::array<double, 256> values;
        values.fill(value);
        return values;
    }
    bool connectOne(int family, const sockaddr* address, size_t addressLength, unsigned port);
    bool buildAndRoute(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                       uint32_t destination, int* sequence, bool second);
    void resumeSignIn();
    void closeOwnedSocket();
    void waitOnReceive(int milliseconds);
    void wake();
    void receiveLoop();
    void senderLoop();
    void ftpControlLoop();
    void onSignedOutByServer();
    void applyReloginRule();
    bool onReceiveThread() const;
    void noteStreamLife(const std::string& chunk, bool partialBefore, int frames, bool partialAfter);
    // Frames bound to that connection and still waiting on the bus are not taken.
    void leaveConnection(uint64_t number);
    void noteDiscardedChunk(size_t bytes);
    // A frame of that command refused in the clear: one line a command at
    // most every kDiscardLogInterval, counting those since (anyone on the
    // path may send them as fast as the link reads).
    void noteRefusedInTheClear(uint8_t cmd, uint8_t type);
    // The receive thread still runs, or no thread was ever started (a
    // caller that steps the link by hand).
    bool receiveRunningOrDirect() const { return receiveRunning || !receiveThread.joinable(); }
    // One whole write on the socket, within the end's budget once it began.
    netio::WriteResult writeOnSocket(int fd, const char* bytes, size_t length, size_t* written);
    // A frame of the end left unwritten: its line, and once the budget's
    // when the budget ran out on a full socket.
    void notWrittenAtTheEnd(const std::string& cmdName, const std::string& typeName, bool logged, bool timedOut);

    // A frame waiting for the sender thread, with what its lines name.
    struct QueuedFrame {
        uint8_t cmd = 0;
        uint8_t type = 0;
        bool logged = true; // a device-bound frame leaves no line
        std::string bytes;
    };

    std::atomic<int> m_iSocketTimeout{kDefaultSocketTimeout};
    std::atomic<int> m_iHeartBeatTimeout{kDefaultHeartBeatTimeout};
    std::string m_currentHost; // m_hostLock
    unsigned m_currentPort = 0; // m_hostLock
    std::string m_reloginHoldHost; // m_hostLock: see holdRelogins ("": none)
    unsigned m_reloginHoldPort = 0; // m_hostLock
    LinuxLock m_hostLock;

    std::atomic<int> m_socket{-1};
    LinuxLock m_sendLock; // every write on m_socket, and its close
    bool m_bIsDisConnect = false; // m_stateLock
    // m_stateLock: a drop asked for while the receive thread connects (the
    // server endpoint moved meanwhile): the connection that completes is
    // dropped and made again instead of taken as the link.
    bool m_bDropWhenConnected = false;
    // A netlink::ConnectState; changed under m_stateLock (together with
    // m_bIsDisConnect), read without it by CheckIsDisconnect and the sends.
    std::atomic<int> m_nConnectState{netlink::kNeverConnected};
    LinuxLock m_stateLock;
    std::atomic<bool> closeRequested{false}; // Disconnect asked off the receive thread

    unsigned char m_nCurSeverID = 0;
    void* m_pCurSeverData = nullptr;
    float m_fRecvIdleTime = 0; // m_recvIdleLock
    float m_fPartialFrameAge = 0; // m_recvIdleLock: seconds since the pending frame began
    bool m_bPartialFrame = false; // m_recvIdleLock: the parser holds part of a frame
    double m_discardLoggedAt = -1; // receive thread: engine monotonic seconds
    int m_discardsUnlogged = 0;    // receive thread
    std::array<double, 256> m_clearRefusalLoggedAt = filledWith(-1.0); // receive thread, by command
    std::array<int, 256> m_clearRefusalsUnlogged{};                    // receive thread, by command
    LinuxLock m_recvIdleLock;
    float m_fWifiCheckTime = 0; // main thread
    float m_fSendIdleTime = 0;  // m_sendIdleLock
    LinuxLock m_sendIdleLock;
    std::atomic<bool> m_bIsIpv6{false};
    std::string m_strHostIP; // m_hostLock
    std::vector<QueuedFrame> m_sendQueue; // m_sendQueueLock
    LinuxLock m_sendQueueLock;
    std::string m_strWifiName; // main thread
    serverframe::FrameParser parser; // receive thread
    std::list<FTP_UPLOAD_DATA*> m_uploadList; // m_uploadLock
    LinuxLock m_uploadLock;
    std::unique_ptr<netlink::VideoConnectionLink> m_pVideoConnect; // m_videoLock
    LinuxLock m_videoLock;
    std::unique_ptr<netlink::LanUdpLink> m_pLanUdp; // m_lanLock: made by init, ended by shutDown
    LinuxLock m_lanLock;
    netlink::CameraViewLink* m_pVideoPlayView = nullptr; // m_videoViewLock
    LinuxLock m_videoViewLock;
    std::unique_ptr<netlink::P2PClientLink> m_pP2PClient; // m_p2pLock
    LinuxLock m_p2pLock;
    std::atomic<bool> m_bIsLoginSuccess{false};
    std::atomic<uint64_t> reloginCount{0};
    std::atomic<uint64_t> reloginOwed{0}; // see takeReloginOwed
    std::atomic<bool> signOutOwed{false}; // see setSignOutOwed
    std::atomic<bool> reloginsHeldForPage{false}; // see holdReloginsForPage
    std::atomic<bool> signOutDue{false};  // see setSignOutOwed
    // The number of the connection made last (m_stateLock when it changes);
    // a sign-in answer is bound to the connection it was read on.
    std::atomic<uint64_t> m_connectionNumber{0};

    qel::EventCustonListenerManager* bus;
    tess::Scheduler* signOutScheduler = nullptr; // signOutLock
    std::function<void()> signOutHandler;        // signOutLock
    LinuxLock signOutLock;
    std::atomic<bool> receiveRunning{false};
    std::atomic<bool> senderRunning{false};
    std::atomic<bool> ftpRunning{false};
    std::atomic<bool> shutDownDone{false};
    std::atomic<bool> writeAtOnce{false}; // see writeFramesAtOnce
    // netio::steadyMicros by which the end's writes are done (0: not ending),
    // and the cut that tells a write already waiting.
    std::atomic<int64_t> endWriteDeadline{0};
    netio::WakeSignal endWriteCut;
    std::atomic<bool> endBudgetTold{false};
    std::thread ftpThread;
    std::mutex ftpPauseMutex;
    std::condition_variable ftpPause; // cut short by stopThreads
    std::thread receiveThread;
    std::thread senderThread;
    netio::WakeSignal wakeSignal; // cuts the receive thread's pauses short
};
