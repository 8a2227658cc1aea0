/*
 * Runs the primary TCP link to the server and the side channels hung on it: the video connection,
 * peer-to-peer client, LAN socket and FTP control. The receive thread alone connects while it
 * runs, through __ReadPack; bytes then pass from NetProcess through the parser to onFrameEvent,
 * which acts on a few commands and posts the rest to the bus. Outgoing frames are built in
 * buildAndRoute and either written on the caller's thread or queued for the sender thread, every
 * write under m_sendLock. Other threads never close the socket while the receive thread runs: they
 * set a flag or shut it down, and the receive thread does the reset. Process supplies the time
 * behind the idle time-out and the keep-alive, and shutDown must come last, since init, Run and
 * openVideoConnect turn back after it.
 */
#include "app/net/LinuxNetMgr.h"

#include "app/common/Globals.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/net/ClearFrames.h"
#include "app/net/ConnectState.h"
#include "app/net/DeviceFrames.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommand.h"
#include "app/net/FrameCommands.h"
#include "app/net/JsonMember.h"
#include "app/net/LinuxNetConnect.h"
#include "app/net/LogMask.h"
#include "app/net/PayloadBounds.h"
#include "app/net/SocketIo.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

LinuxNetMgr* LinuxNetMgr::m_pLinuxNetMgr = nullptr;

namespace {

// The frame numbers run over the whole process, shared by every link object
// and both send calls.
uint32_t icounttt = 0;
LinuxLock sequenceLock; // guards icounttt

// The "code" in a FRAME_CMD_NET_ERROR payload that onFrameEvent takes as the server signing the
// account out.
constexpr int kSignedOutCode = 3;

// Hands out the current number and then advances it, so the first frame of the process carries 0.
// Reading and advancing share one hold of the lock; two senders could otherwise take the same
// number.
uint32_t takeSequence() {
    AutoLinuxLock lock(&sequenceLock);
    const uint32_t sequence = icounttt;
    icounttt = LinuxNetMgr::nextSequence(icounttt);
    return sequence;
}

// Parses a payload as JSON; false when it is not JSON at all.
bool parseJson(const std::string& text, MYJson::Value& value) {
    MYJson::Reader reader(MYJson::Features::commentsRefused());
    return reader.parse(text, value);
}

using netjson::intOf;

} // namespace

// call_once makes concurrent first callers wait until init has finished, so none gets a link
// without its bus. For the same reason nothing init calls on this thread may come back here: it
// would wait for itself.
LinuxNetMgr* LinuxNetMgr::getInstance() {
    static std::once_flag once;
    std::call_once(once, [] {
        m_pLinuxNetMgr = new LinuxNetMgr(nullptr);
        m_pLinuxNetMgr->init();
    });
    return m_pLinuxNetMgr;
}

LinuxNetMgr::LinuxNetMgr(qel::EventCustonListenerManager* bus) : bus(bus) {}

// shutDown joins the threads first, so the socket is closed when no reader of this link is left on
// it.
LinuxNetMgr::~LinuxNetMgr() {
    shutDown();
    closeOwnedSocket();
    {
        AutoLinuxLock lock(&m_videoLock);
        m_pVideoConnect.reset();
    }
}

bool LinuxNetMgr::init() {
    // The bus and the LAN socket come first: the receive thread uses both
    // from its first connect on.
    if (bus == nullptr) {
        // A bus given to the constructor is kept; the process-wide one is only the fallback. Until
        // this runs bus may be null, which is why leaveConnection and connectOne test it.
        bus = qel::EventCustonListenerManager::getInstance();
    }
    if (shutDownDone) {
        return false;
    }
    {
        AutoLinuxLock lock(&m_lanLock);
        if (!m_pLanUdp) {
            m_pLanUdp = netlink::makeLanUdp();
            if (m_pLanUdp) {
                m_pLanUdp->init();
            }
        }
    }
    // Taken before the threads start and before Process compares names, so the first periodic
    // check does not see a change of network and drop a fresh connection.
    m_strWifiName = Utils::getWifiName();
    Run();
    return true;
}

// Scheduler and handler are replaced under one lock, so onSignedOutByServer never pairs the
// scheduler of one registration with the handler of another.
void LinuxNetMgr::setServerSignOutHandler(tess::Scheduler* scheduler, std::function<void()> handler) {
    AutoLinuxLock lock(&signOutLock);
    signOutScheduler = scheduler;
    signOutHandler = std::move(handler);
}

// A second call while running does nothing. The flags are raised before their threads start,
// because each loop tests its flag first and would return at once on a false one; the sender and
// FTP loops also test receiveRunning.
void LinuxNetMgr::Run() {
    if (receiveRunning || shutDownDone) {
        return;
    }
    receiveRunning = true;
    senderRunning = true;
    receiveThread = std::thread([this] { receiveLoop(); });
    senderThread = std::thread([this] { senderLoop(); });
    ftpRunning = true;
    ftpThread = std::thread([this] { ftpControlLoop(); });
}

// Joins every thread, so it must not be called on one of them. The receive and sender flags fall
// before wake, so a receive thread woken from its pause sees the stop and does not begin another
// round.
void LinuxNetMgr::stopThreads() {
    receiveRunning = false;
    senderRunning = false;
    wake();
    if (receiveThread.joinable()) {
        receiveThread.join();
    }
    if (senderThread.joinable()) {
        senderThread.join();
    }
    {
        // The flag changes under the mutex the wait uses. Without it the change and the notify
        // could fall between the loop's test and its sleep, and the join would last a whole
        // kFtpControlPauseMs.
        std::lock_guard<std::mutex> lock(ftpPauseMutex);
        ftpRunning = false;
    }
    ftpPause.notify_all();
    if (ftpThread.joinable()) {
        ftpThread.join();
        // Runs only after the join, when checkFtpConnect can no longer be in progress on that
        // thread.
        netlink::ftpControl().stopFtp();
    }
    // The video connection's threads are the manager's too: none may run on
    // past this (at exit they would outlive the libraries they call). It is
    // taken out under its lock and ended outside it, since its own threads
    // take that lock on their way out; a later openVideoConnect makes a new one.
    std::unique_ptr<netlink::VideoConnectionLink> video;
    {
        AutoLinuxLock lock(&m_videoLock);
        video = std::move(m_pVideoConnect);
    }
    video.reset();
}

void LinuxNetMgr::shutDown() {
    // Set before the threads are stopped: a sign-in answer still being handled on the receive
    // thread would otherwise have openVideoConnect make a new connection behind the one being
    // ended.
    shutDownDone = true;
    stopThreads();
    // Neither is taken out or ended under its lock: their threads call back
    // into the link (peer-to-peer sends, the store's LAN answers) on their
    // way out. The peer-to-peer client stays, since the camera view holds
    // it by pointer; the LAN socket is only reached through the link.
    netlink::P2PClientLink* p2pClient = nullptr;
    {
        AutoLinuxLock lock(&m_p2pLock);
        p2pClient = m_pP2PClient.get();
    }
    if (p2pClient != nullptr) {
        p2pClient->endThreads();
    }
    std::unique_ptr<netlink::LanUdpLink> lan;
    {
        AutoLinuxLock lock(&m_lanLock);
        lan = std::move(m_pLanUdp);
    }
    lan.reset();
}

// Before Run and after the join, receiveThread has the id that stands for no thread, which equals
// no running thread's id, so the answer is then false for every caller.
bool LinuxNetMgr::onReceiveThread() const {
    return std::this_thread::get_id() == receiveThread.get_id();
}

void LinuxNetMgr::wake() {
    wakeSignal.raise();
}

void LinuxNetMgr::waitOnReceive(int milliseconds) {
    wakeSignal.pause(m_socket, milliseconds);
}

// A round that read nothing pauses, so a failing connect is not retried in a tight loop; a round
// that read bytes goes straight on. The second test of the flag skips the pause once a stop was
// asked for.
void LinuxNetMgr::receiveLoop() {
    while (receiveRunning) {
        if (!NetProcess() && receiveRunning) {
            waitOnReceive(kReceivePauseMs);
        }
    }
}

// SendFrame returns false when there was nothing to send or the socket failed, and only then does
// the loop sleep. That pause is the longest a newly queued frame waits for an idle sender.
void LinuxNetMgr::senderLoop() {
    while (senderRunning && receiveRunning) {
        if (!SendFrame()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSenderPauseMs));
        }
    }
}

void LinuxNetMgr::ftpControlLoop() {
    while (ftpRunning && receiveRunning) {
        netlink::ftpControl().checkFtpConnect();
        std::unique_lock<std::mutex> lock(ftpPauseMutex);
        // The predicate lets stopThreads end the pause early and sends a spurious wake-up back to
        // sleep for the rest of the time.
        ftpPause.wait_for(lock, std::chrono::milliseconds(kFtpControlPauseMs), [this] { return !ftpRunning; });
    }
}

// ---------------------------------------------------------------------------
// Connecting

bool LinuxNetMgr::Connect(const char* host, unsigned port) {
    TESS_CHECK(host != nullptr, "Connect needs a host", false);
    // The port is later narrowed to 16 bits in connectOne, where 65536 would turn into 0, so the
    // range is checked while the value is still whole.
    if (port < 1 || port > 65535) {
        tess::log("Connect: port %u is outside 1-65535", port);
        return false;
    }
    // From here until connectOne settles the state, setIsDisConnect(true) records a wish to drop
    // instead of acting, and connectOne honours it.
    SetConnectState(netlink::kConnecting);
    {
        AutoLinuxLock lock(&m_hostLock);
        m_currentHost = host;
        m_currentPort = port;
    }
    addrinfo* list = netio::resolveStream(host);
    if (list == nullptr) {
        // The registration server is also known by a numeric address, used when its name does not
        // resolve. The recursion goes one level at most: the second call passes the address
        // itself, for which this condition is false.
        if (REGISTER_SERVERR_DOMAIN == host && REGISTER_SERVERR_IP != host) {
            setServerIp(REGISTER_SERVERR_IP);
            tess::log("m_currentHost == REGISTER_SERVERR_DOMAIN");
            return Connect(REGISTER_SERVERR_IP.c_str(), port);
        }
        tess::log("m_currentHost != REGISTER_SERVERR_DOMAIN");
        return false;
    }
    bool connected = false;
    // Addresses are tried in the resolver's order until one connects or the receive thread is told
    // to stop. Entries of other families are passed over, and the list is freed only after the
    // last use of its addresses.
    for (addrinfo* entry = list; entry != nullptr && !connected && receiveRunningOrDirect(); entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            connected = ConnectIpv4(entry->ai_addr, port);
        } else if (entry->ai_family == AF_INET6) {
            connected = ConnectIpv6(entry->ai_addr, port);
        }
    }
    freeaddrinfo(list);
    return connected;
}

bool LinuxNetMgr::ConnectIpv4(const sockaddr* address, unsigned port) {
    return connectOne(AF_INET, address, sizeof(sockaddr_in), port);
}

bool LinuxNetMgr::ConnectIpv6(const sockaddr* address, unsigned port) {
    return connectOne(AF_INET6, address, sizeof(sockaddr_in6), port);
}

// Connects one socket to one address, waiting at most kConnectTimeoutMs, and settles the link's
// state. True means that a connection was made, not that it may be used: after a drop asked for
// meanwhile it is already marked for leaving, so the caller tests getIsDisConnect.
bool LinuxNetMgr::connectOne(int family, const sockaddr* address, size_t addressLength,
                             unsigned port) {
    TESS_CHECK(address != nullptr, "ConnectIpv4/ConnectIpv6 need an address", false);
    if (m_socket != -1) {
        Disconnect();
    }
    // SOCK_CLOEXEC keeps a program started by this process from inheriting the descriptor and
    // holding the connection open.
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Published before the connect, so that a Disconnect on another thread finds the descriptor to
    // shut down, and the failure path below closes it through the same call as any other.
    m_socket = fd;
    netio::prepareSocket(fd, kReceiveBufferSize, kSendBufferSize);
    // sockaddr_storage has room for an IPv4 or an IPv6 address; the copy takes the port from the
    // argument, since the resolver was given only a host.
    sockaddr_storage target{};
    netio::addressWithPort(target, address, addressLength, family, static_cast<uint16_t>(port));
    char text[INET6_ADDRSTRLEN] = "";
    if (family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&target)->sin_addr, text, sizeof text);
    }
    const bool ok = netio::connectWithin(fd, reinterpret_cast<sockaddr*>(&target), addressLength, wakeSignal.fd(),
                                         kConnectTimeoutMs);
    if (!ok) {
        if (family == AF_INET) {
            tess::log("error 3845 : Can`t connect server ==> %s %d", text, static_cast<int>(port));
        }
        Disconnect();
        return false;
    }
    bool dropAsked = false;
    {
        // Reading the wish to drop and leaving kConnecting happen under one hold of the lock
        // setIsDisConnect takes. A request therefore comes either before, and is read here, or
        // after, and meets a connected link; none falls between.
        AutoLinuxLock lock(&m_stateLock);
        dropAsked = m_bDropWhenConnected;
        m_bDropWhenConnected = false;
        // A drop asked for while connecting holds for this connection: it
        // never counts as the link, so no caller takes the old server for
        // the current one.
        m_bIsDisConnect = m_bIsDisConnect || dropAsked;
        m_nConnectState = dropAsked ? netlink::kDisconnected : netlink::kConnected;
        // Each connection gets its own number, which the bus uses to tell the answers of the
        // current connection from those of one being left. A connection to be dropped is entered
        // and left in the same step, so its answers never count.
        const uint64_t number = ++m_connectionNumber;
        if (bus != nullptr) {
            bus->enterConnection(number);
        }
        if (dropAsked) {
            leaveConnection(number);
        }
    }
    if (dropAsked) {
        tess::log("LinuxNetMgr: a reconnect was asked for while connecting to %s port %u; connecting again",
                  getCurrentHost().c_str(), port);
    }
    // The local address is for the log and getHostIP only. When it cannot be read the connection
    // stands and the text is empty.
    sockaddr_storage local{};
    socklen_t localLength = sizeof local;
    char localText[128] = "";
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
        tess::log("Getsockname Error!");
    } else {
        getnameinfo(reinterpret_cast<sockaddr*>(&local), localLength, localText, sizeof localText,
                    nullptr, 0, NI_NUMERICHOST);
    }
    tess::log("-------%s------\n", localText);
    {
        AutoLinuxLock lock(&m_hostLock);
        m_strHostIP = localText;
    }
    m_bIsIpv6 = family == AF_INET6;
    return true;
}

// Taking m_sendLock waits for a write in progress, and the exchange lets only one caller close the
// descriptor. Without the lock a writer could go on with a number the system has already given to
// another socket.
void LinuxNetMgr::closeOwnedSocket() {
    AutoLinuxLock lock(&m_sendLock);
    const int fd = m_socket.exchange(-1);
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
}

void LinuxNetMgr::Disconnect() {
    {
        // Cleared even when there is no socket, so idle time of an old connection cannot count
        // against the next one.
        AutoLinuxLock lock(&m_recvIdleLock);
        m_fRecvIdleTime = 0;
        m_fPartialFrameAge = 0;
        m_bPartialFrame = false;
    }
    const int fd = m_socket;
    if (fd == -1) {
        return;
    }
    // A read error or the server's close: no answer comes on it any more.
    leaveConnection(m_connectionNumber);
    // Two paths follow. Off the receive thread the work is only begun here and __ReadPack finishes
    // it when it finds closeRequested; on that thread, or when it does not run, the close and the
    // whole reset happen now.
    if (receiveRunning && !onReceiveThread()) {
        // The receive thread may be reading this socket: stop the traffic
        // now and leave the close and the reset to it.
        shutdown(fd, SHUT_RDWR);
        {
            AutoLinuxLock lock(&m_stateLock);
            m_nConnectState = netlink::kDisconnected;
        }
        closeRequested = true;
        wake();
        return;
    }
    closeOwnedSocket();
    {
        AutoLinuxLock lock(&m_stateLock);
        // Both drop flags concern the connection just closed. Left set, m_bIsDisConnect would make
        // __ReadPack disconnect the next one as well.
        m_bIsDisConnect = false;
        m_bDropWhenConnected = false;
        m_nConnectState = netlink::kDisconnected;
    }
    m_bIsLoginSuccess = false;
    // The bytes of an unfinished frame belong to the old stream; joined to the first bytes of the
    // new one they would spoil its first frame.
    parser.clear();
    {
        AutoLinuxLock lock(&m_sendQueueLock);
        // Queued frames are dropped, not carried over, so a true from sendFrame does not promise
        // that the frame was written.
        m_sendQueue.clear();
    }
    {
        AutoLinuxLock lock(&m_sendIdleLock);
        m_fSendIdleTime = 0;
    }
    {
        AutoLinuxLock lock(&m_hostLock);
        m_currentHost.clear();
        m_currentPort = 0;
    }
    netlink::account().setSocketId("");
    {
        AutoLinuxLock lock(&m_p2pLock);
        if (m_pP2PClient) {
            // The client is stopped but kept, as others hold a pointer to it; __ReadPack starts it
            // again after the next connect.
            m_pP2PClient->stopConnect();
        }
    }
    stopVideoConnect();
}

// ---------------------------------------------------------------------------
// Receiving

bool LinuxNetMgr::NetProcess() {
    // Read straight into a reused string: no copy of the bytes and no
    // allocation per read.
    static thread_local std::string chunk;
    // Back to full size before each read, as the resize below cut it to the bytes received; the
    // capacity stays, so there is no new allocation.
    chunk.resize(kReadBufferSize);
    const int n = __ReadPack(&chunk[0], kReadBufferSize);
    if (n <= 0) {
        return false;
    }
    chunk.resize(static_cast<size_t>(n));
    // Taken before the parser runs, because noteStreamLife must know whether this chunk continued
    // a frame or began on a frame boundary.
    const bool partialBefore = !parser.pending().empty();
    // Compared after parsing to learn whether this chunk held a frame refused for its length; the
    // parser's callback is not the sign used for that.
    const uint64_t refusedBefore = parser.refusedForLength();
    int frames = 0;
    parser.onSocketData(chunk, netlink::account().getAESKey(), [this, &frames](uint8_t crypto, const std::string& block) {
        ++frames;
        onFrameEvent(crypto, block);
    });
    if (parser.refusedForLength() != refusedBefore) {
        // Whichever request it answered will not hear from it.
        bus->pushRefusedFrame();
    }
    noteStreamLife(chunk, partialBefore, frames, !parser.pending().empty());
    return true;
}

// Decides whether a chunk counts as life on the link, given how many whole frames it completed and
// whether a frame was unfinished before and after it. The chunk must not be empty, since its first
// byte is read; NetProcess calls this only after a read of at least one byte.
void LinuxNetMgr::noteStreamLife(const std::string& chunk, bool partialBefore, int frames, bool partialAfter) {
    const uint8_t first = static_cast<uint8_t>(chunk[0]);
    // Keep-alive bytes count only on a frame boundary. Inside an unfinished frame the same value
    // is ordinary content, so a chunk of it proves nothing.
    const bool keepAlive = !partialBefore && chunk.find_first_not_of(static_cast<char>(serverframe::kKeepAliveByte)) ==
                                                 std::string::npos;
    if (!partialBefore && first != serverframe::kStartByte && first != serverframe::kKeepAliveByte) {
        noteDiscardedChunk(chunk.size());
    }
    // Only whole frames, keep-alive bytes and the growth of a frame younger
    // than one socket time-out keep the link alive: a server that trickles
    // a frame or streams junk is dropped as a silent one is.
    bool alive = frames > 0 || keepAlive;
    AutoLinuxLock lock(&m_recvIdleLock);
    if (partialAfter) {
        if (!partialBefore || frames > 0) {
            m_fPartialFrameAge = 0; // a new frame began in this chunk
        }
        // With a time-out of 10, a frame that began 6 seconds ago still keeps the link alive with
        // each chunk. Once its age reaches 10 its further bytes no longer reset the idle time, and
        // Process drops the link unless a whole frame arrives.
        alive = alive || m_fPartialFrameAge < static_cast<float>(m_iSocketTimeout);
    }
    m_bPartialFrame = partialAfter;
    if (alive) {
        m_fRecvIdleTime = 0;
    }
}

void LinuxNetMgr::noteDiscardedChunk(size_t bytes) {
    const double current = tess::Clock::monotonicSeconds();
    // At most one note per kDiscardLogInterval, and a negative time means none was written yet. If
    // one chunk is logged and five more come within the interval, those are only counted, and the
    // next one after it is logged with "5 more".
    if (m_discardLoggedAt >= 0 && current - m_discardLoggedAt < kDiscardLogInterval) {
        ++m_discardsUnlogged;
        return;
    }
    if (m_discardsUnlogged > 0) {
        tess::log("recv: %zu bytes that start no frame were discarded (%d more such chunks since the last note)",
                  bytes, m_discardsUnlogged);
    } else {
        tess::log("recv: %zu bytes that start no frame were discarded", bytes);
    }
    m_discardLoggedAt = current;
    m_discardsUnlogged = 0;
}

void LinuxNetMgr::noteRefusedInTheClear(uint8_t cmd, uint8_t type) {
    const double current = tess::Clock::monotonicSeconds();
    // Time and count are kept per command, so a flood of one refused command does not hide the
    // first refusal of another. The command is a byte taken from the frame, so both arrays need an
    // entry for each of its 256 values.
    double& loggedAt = m_clearRefusalLoggedAt[cmd];
    int& unlogged = m_clearRefusalsUnlogged[cmd];
    if (loggedAt >= 0 && current - loggedAt < kDiscardLogInterval) {
        ++unlogged;
        return;
    }
    if (unlogged > 0) {
        tess::log("OnFrame(%s,%s): in the clear, but the server sends it under the account's key; not taken (%d more "
                  "such frames since the last note)",
                  getCMDName(cmd).c_str(), getCMDType(type).c_str(), unlogged);
    } else {
        tess::log("OnFrame(%s,%s): in the clear, but the server sends it under the account's key; not taken",
                  getCMDName(cmd).c_str(), getCMDType(type).c_str());
    }
    loggedAt = current;
    unlogged = 0;
}

// Does the receive thread's whole round: carry out a requested drop, connect if there is no
// socket, then one recv. A positive result is a count of bytes; 0 or less means nothing to parse,
// whether through a time-out, a failed connect or a closed stream, and NetProcess treats these
// alike.
int LinuxNetMgr::__ReadPack(char* buffer, int size) {
    TESS_CHECK(buffer != nullptr && size > 0, "__ReadPack needs a buffer", -1);
    // closeRequested comes from Disconnect on another thread, getIsDisConnect from
    // setIsDisConnect. The exchange consumes the first, and Disconnect clears the second.
    if (closeRequested.exchange(false) || getIsDisConnect()) {
        Disconnect();
        // A pause before connecting again, so a link that keeps being dropped does not hammer the
        // server. A stop may have come during it, hence the test that follows.
        waitOnReceive(kReceivePauseMs);
        if (!receiveRunningOrDirect()) {
            return 0;
        }
    }
    if (m_socket == -1) {
        // Connecting from before the endpoint is read: a drop asked for
        // from here on (the endpoint moved) holds for the connection made.
        SetConnectState(netlink::kConnecting);
        const std::string host = getServerIp();
        const unsigned port = SERVERPORT;
        if (!Connect(host.c_str(), port)) {
            if (host == REGISTER_SERVERR_DOMAIN) {
                setServerIp(REGISTER_SERVERR_IP);
                tess::log("m_currentHost == REGISTER_SERVERR_DOMAIN");
                Connect(REGISTER_SERVERR_IP.c_str(), port);
            }
            return 0;
        }
        if (getIsDisConnect()) {
            return 0; // dropped as soon as made: the next call connects where the endpoint now points
        }
        // Comes only after the test for a drop, so no relogin goes out on a connection that is
        // about to be left.
        resumeSignIn();
        {
            AutoLinuxLock lock(&m_p2pLock);
            // The peer-to-peer client needs the address the server assigns. While SRCADDRID is 0
            // none is made; a client kept from an earlier connection is started again instead of
            // being made anew.
            if (SRCADDRID != 0) {
                if (!m_pP2PClient) {
                    m_pP2PClient = netlink::makeP2PClient(REGISTER_SERVERR_IP, kP2PPort, 0);
                } else {
                    m_pP2PClient->startConnect();
                }
            }
        }
        // The discovery socket follows the address family of the link.
        AutoLinuxLock lanLock(&m_lanLock);
        if (m_pLanUdp && m_pLanUdp->getIsIpv6() != m_bIsIpv6) {
            m_pLanUdp->disConnect();
        }
    }
    const int fd = m_socket;
    if (fd == -1) {
        return 0;
    }
    const ssize_t n = recv(fd, buffer, static_cast<size_t>(size), 0);
    // These three errors mean only that no bytes came in time or that a signal interrupted the
    // wait. The connection stands and the next round reads again; whether it is dead is for the
    // idle time-out to decide.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        tess::log("recv error:%ld", static_cast<long>(n));
        Disconnect();
    } else if (n == 0) {
        // The server closed its side; waiting for the time-out would leave
        // the link dead for seconds.
        tess::log("recv: the server closed the connection");
        Disconnect();
    }
    return static_cast<int>(n);
}

// An empty result means there is no session to resume. The token is the account's AES key in
// hexadecimal, so this payload must go out only under the server's RSA key, as resumeSignIn sends
// it.
std::string LinuxNetMgr::reloginPayload() {
    netlink::AccountHooks& account = netlink::account();
    if (account.getSessionKey().empty()) {
        return "";
    }
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    request["userId"] = account.getContactNbr();
    request["mode"] = account.getCurMode();
    request["token"] = QelUtils::aToHexString(account.getAESKey());
    return QelUtils::getFastString(request);
}

// Names the server that gets no automatic relogin after refusing one. An empty host lifts the
// hold, and other servers are not affected by it.
void LinuxNetMgr::holdRelogins(const std::string& host, unsigned port) {
    AutoLinuxLock lock(&m_hostLock);
    m_reloginHoldHost = host;
    m_reloginHoldPort = host.empty() ? 0 : port;
}

// Sends at most one relogin for a new connection. The order of the tests matters: an owed sign-out
// goes before everything else, then the page's hold, then the refusal by this server, and the
// missing key last, as only that case leaves a relogin owed.
void LinuxNetMgr::resumeSignIn() {
    const std::string payload = reloginPayload();
    if (payload.empty()) {
        return;
    }
    if (signOutOwed) {
        tess::log("LinuxNetMgr: the server's sign-out is owed; no relogin goes, the account signs out");
        signOutDue = true;
        return;
    }
    if (reloginsHeldForPage) {
        tess::log("LinuxNetMgr: the re-login page waits for Try Again; no relogin goes on this connection");
        return;
    }
    {
        AutoLinuxLock lock(&m_hostLock);
        // Host and port must both match: a hold on port 9000 does not stop a relogin to the same
        // host on port 9001.
        if (!m_reloginHoldHost.empty() && m_reloginHoldHost == m_currentHost && m_reloginHoldPort == m_currentPort) {
            tess::log("LinuxNetMgr: the server refused the last relogin; the next waits for its turn");
            return;
        }
    }
    if (getServerRsaKey().empty()) {
        // The key is being learned again (a server that did not answer was
        // taken for a replaced one): nothing could read the relogin yet.
        tess::log("LinuxNetMgr: the relogin waits for the server's key");
        // The connection's number is stored, not a plain flag, so the debt can be told from one of
        // an earlier connection.
        reloginOwed = m_connectionNumber.load();
        return;
    }
    // True normally means queued, so reloginCount counts relogins handed to the link and not those
    // the server received or answered.
    if (sendFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_REQ, payload, kCryptoRSA, serverframe::kNoDestination)) {
        ++reloginCount;
    }
}

// Any server other than the registration server counts, and that one is known by its name or
// address together with its port: the same host on another port is an application server. With no
// current host the answer is false.
bool LinuxNetMgr::onApplicationServer() {
    const std::string host = getCurrentHost();
    if (host.empty()) {
        return false;
    }
    const bool registration =
        (host == REGISTER_SERVERR_DOMAIN || host == REGISTER_SERVERR_IP) && getCurrentPort() == REGISTER_SERVERR_PORT;
    return !registration;
}

// Takes one decrypted block through its checks in a fixed order: known protection, full header,
// allowed in the clear, size, shape of the JSON. Only then does anything act on the payload. It
// runs inside the parser's callback on the receive thread, so it must not linger.
void LinuxNetMgr::onFrameEvent(uint8_t crypto, const std::string& block) {
    if (crypto != kCryptoRSA && crypto != kCryptoAES && crypto != kCryptoNone) {
        return;
    }
    // A block of exactly the header's size passes and has an empty payload; anything shorter would
    // have the reads below run past its end.
    if (block.size() < serverframe::heardSize2) {
        return;
    }
    const uint32_t sequence = QelUtils::networkStringPointToUint32(block, serverframe::kSequenceOffset);
    const uint32_t source = QelUtils::networkStringPointToUint32(block, serverframe::kSourceOffset);
    const uint32_t destination = QelUtils::networkStringPointToUint32(block, serverframe::kDestinationOffset);
    const uint8_t cmd = static_cast<uint8_t>(block[serverframe::kCommandOffset]);
    const uint8_t type = static_cast<uint8_t>(block[serverframe::kTypeOffset]);
    if (!netlink::clearFrameTaken(crypto, cmd, onApplicationServer(), !netlink::account().getSessionKey().empty())) {
        noteRefusedInTheClear(cmd, type);
        return;
    }
    std::string payload = block.substr(serverframe::heardSize2);
    if (!netlink::deviceFrameSizeTaken(cmd, type, destination, payload.size())) {
        tess::log("OnFrame(%s,%s): %zu bytes, more than a sound packet of %zu; not taken", getCMDName(cmd).c_str(),
                  getCMDType(type).c_str(), payload.size(), netlink::kMaxTalkBackPayload);
        return;
    }
    // Every payload's JSON text is measured before anything reads it, a
    // device's and a recording list's too; a stream record has none.
    const netlink::PayloadShape shape = netlink::measurePayload(netlink::jsonTextOf(cmd, type, payload));
    if (!netlink::payloadWithinBounds(shape)) {
        tess::log("OnFrame(%s,%s): %zu bytes holding more than %zu values or %zu levels of nesting; not taken",
                  getCMDName(cmd).c_str(), getCMDType(type).c_str(), payload.size(), netlink::kMaxPayloadValues,
                  netlink::kMaxPayloadDepth);
        return;
    }
    // Used before the payload is moved to the bus at the end of the method; it refers to the same
    // string and would log an empty one afterwards.
    auto logFrame = [&] {
        if (netlink::isDeviceBound(cmd, type, destination)) {
            return; // a viewer's request for this computer as a camera
        }
        tess::log("OnFrame(%s,%s):%s", getCMDName(cmd).c_str(), getCMDType(type).c_str(),
                  maskSecretsForLog(payload).c_str());
    };

    MYJson::Value json;
    // Stays 0 for all but the sign-in answers, which alone are tied to the connection they came
    // on.
    uint64_t boundConnection = 0;
    switch (cmd) {
    // Passed on without a log line, as these payloads are bulk data.
    case FRAME_CMD_VIDEO_DATA:
    case FRAME_CMD_ARCHIVE:
        break;
    case FRAME_CMD_FTP_FILE:
        // Consumed here and never posted to the bus. Only a reply with "sequence" present and 0
        // sets the upload's status: "status" 1 gives 1, any other value gives -1.
        if (parseJson(payload, json) && json.isObject() && json.isMember("sequence") &&
            intOf(json, "sequence") == 0) {
            updateUploadFile(intOf(json, "fileId"), intOf(json, "status") == 1 ? 1 : -1);
        }
        return;
    case FRAME_CMD_NET_ERROR:
        logFrame();
        if (!parseJson(payload, json)) {
            return;
        }
        // The sign-out is only scheduled here when there is a scheduler; the error frame still
        // goes on to the bus, so its listeners hear of it too.
        if (intOf(json, "code") == kSignedOutCode) {
            onSignedOutByServer();
        }
        break;
    case FRAME_CMD_SOCIAL_LOGIN:
    case FRAME_CMD_USER_LOGIN:
    case FRAME_CMD_USER_RELOGIN:
        if (!parseJson(payload, json)) {
            if (cmd != FRAME_CMD_USER_RELOGIN) {
                return;
            }
            // An answer to the relogin that does not read is no sign-in,
            // but it is an answer: the session manager counts it as a refusal.
            json = MYJson::Value();
        }
        // A sign-in holds for the connection it was answered on: once the
        // link leaves it (for another server, or to connect again) the
        // answer signs nothing in, here or on the main thread.
        boundConnection = m_connectionNumber;
        if (bus->connectionLeft(boundConnection)) {
            tess::log("OnFrame(%s,%s): the answer of a connection being left; not taken", getCMDName(cmd).c_str(),
                      getCMDType(type).c_str());
            return;
        }
        if (cmd == FRAME_CMD_USER_RELOGIN && m_bIsLoginSuccess) {
            // One sign-in a connection: a relogin sent again while the
            // first was still unanswered (the server's key asked for
            // again) is answered too, and that answer signs nothing in
            // twice, nor loads the account twice.
            tess::log("OnFrame(%s,%s): this connection is signed in already; the answer of a relogin sent again "
                      "is not taken",
                      getCMDName(cmd).c_str(), getCMDType(type).c_str());
            return;
        }
        if (intOf(json, "status") == 1) {
            // Set before the video connection is opened and before the answer is posted, so a
            // listener that reacts to the answer already finds the link signed in. It lasts until
            // Disconnect, which keeps a second relogin answer on this connection out.
            m_bIsLoginSuccess = true;
            openVideoConnect();
        }
        logFrame();
        break;
    default:
        logFrame();
        break;
    }
    bus->pushNetworkRecData(static_cast<EventCustonServerFrame::Crypto>(crypto), sequence, source,
                            destination, cmd, type, std::move(payload), boundConnection);
}

// Runs on the receive thread, so the handler is copied out under the lock and called on the main
// thread. The lambda holds the copy and not this object, so a later change of registration does
// not reach a sign-out already scheduled.
void LinuxNetMgr::onSignedOutByServer() {
    tess::Scheduler* scheduler = nullptr;
    std::function<void()> handler;
    {
        AutoLinuxLock lock(&signOutLock);
        scheduler = signOutScheduler;
        handler = signOutHandler;
    }
    auto signOut = [handler] {
        // Cleared before the handler runs: with an empty session key reloginPayload gives nothing,
        // so if the handler moves the link to another server no relogin goes out there.
        netlink::account().setSessionKey("");
        netlink::account().setCurMode(0);
        if (handler) {
            handler();
        }
    };
    if (scheduler != nullptr) {
        scheduler->performFunctionInMainThread(signOut);
    } else {
        tess::log("LinuxNetMgr: signed out by the server, no session manager to switch servers");
        netlink::account().setSessionKey("");
        netlink::account().setCurMode(0);
    }
}

// ---------------------------------------------------------------------------
// Sending

void LinuxNetMgr::Send(const char* buffer, unsigned length) {
    TESS_CHECK(buffer != nullptr || length == 0, "Send needs a buffer", );
    bool broken = false;
    {
        AutoLinuxLock lock(&m_sendLock);
        const int fd = m_socket;
        if (fd != -1) {
            size_t written = 0;
            // Only a write that stopped part way breaks the stream. If no byte went out, the
            // server's parser is still on a frame boundary and the connection can be kept.
            broken = writeOnSocket(fd, buffer, length, &written) != netio::WriteResult::Done && written > 0;
        }
    }
    if (broken) {
        // Done after m_sendLock is released, since it takes m_stateLock and calls the bus.
        setIsDisConnect(true);
    }
}

void LinuxNetMgr::SendKeepaliveRpt() {
    const char keepAlive = static_cast<char>(serverframe::kKeepAliveByte);
    Send(&keepAlive, 1);
}

// Leaves out the frame's number and sends a viewer login over the video connection; sendFrame2
// returns the number and keeps that login on this link.
bool LinuxNetMgr::sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                            uint32_t destination) {
    return buildAndRoute(cmd, type, payload, crypto, destination, nullptr, false);
}

// The number stored through sequence lets the caller match an answer to its request. It is stored
// before the write, so it may be set even when the result is false; a frame sent over the video
// connection leaves it untouched.
bool LinuxNetMgr::sendFrame2(uint8_t cmd, uint8_t type, const std::string& payload, int* sequence,
                             int crypto, uint32_t destination) {
    return buildAndRoute(cmd, type, payload, crypto, destination, sequence, true);
}

// Both send calls end here, and second tells them apart. False means the frame will not be sent
// whole; true means written for the immediate commands and otherwise only queued.
bool LinuxNetMgr::buildAndRoute(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                                uint32_t destination, int* sequence, bool second) {
    if (cmd == FRAME_CMD_VIDEO_DATA || (!second && cmd == FRAME_CMD_VIEWER_LOGIN)) {
        // The connection, once made, lives as long as the link, so the write
        // (which may wait while the socket is full) runs outside the lock.
        netlink::VideoConnectionLink* video = nullptr;
        {
            AutoLinuxLock lock(&m_videoLock);
            video = m_pVideoConnect.get();
        }
        return video != nullptr && video->sendFrame(cmd, type, payload, crypto, destination);
    }
    const std::string cmdName = getCMDName(cmd);
    const std::string typeName = getCMDType(type);
    const bool logged = !netlink::isDeviceBound(cmd, type, destination);
    // Without an assigned address the header's source would be 0, so until one arrives only the
    // request for it may go out.
    if (CheckIsDisconnect() || GetConnectState() != netlink::kConnected ||
        (SRCADDRID == 0 && cmd != FRAME_CMD_GET_ADDR_ID)) {
        if (logged && second) {
            tess::log("sendFrame error (%s,%s)\n", cmdName.c_str(), typeName.c_str());
        } else if (logged) {
            tess::log("sendFrame(%s,%s):%s   error\n", cmdName.c_str(), typeName.c_str(),
                      maskSecretsForLog(payload).c_str());
        }
        return false;
    }
    if (logged) {
        tess::log(second ? "sendFrame(%s,%s):%s" : "sendFrame(%s,%s):%s\n", cmdName.c_str(),
                  typeName.c_str(), maskSecretsForLog(payload).c_str());
    }
    serverframe::InnerHeader header;
    // Taken before the body is protected, so a frame that cannot be encrypted uses up a number;
    // gaps in the sequence are normal.
    header.sequence = takeSequence();
    if (sequence != nullptr) {
        *sequence = static_cast<int>(header.sequence);
    }
    header.source = SRCADDRID;
    header.destination = destination;
    header.command = cmd;
    header.type = type;
    const uint8_t cryptoByte = serverframe::cryptoByteFor(crypto);
    // Each key is passed only for the protection that uses it. An empty result means that the body
    // could not be protected, and the frame is then refused, not sent in the clear.
    const std::string body =
        serverframe::protectBody(cryptoByte, serverframe::buildInnerBlock(header, payload),
                                 cryptoByte == kCryptoRSA ? getServerRsaKey() : std::string(),
                                 cryptoByte == kCryptoAES ? netlink::account().getAESKey()
                                                                       : std::string());
    if (body.empty()) {
        tess::log(second ? "EncodeAES(AccountData::getInstance()->getAESKey(),data2);" : "加密 错误");
        return false;
    }
    std::string frame = serverframe::wrapBody(cryptoByte, body);

    // Read once, so that the flush before the write and the report after it agree even if
    // writeFramesAtOnce runs meanwhile.
    const bool atOnce = writeAtOnce;
    // These skip the queue and are written on the caller's thread, so they may overtake frames
    // queued earlier and may block the caller up to the write time-out. FRAME_CMD_PLAYER_SOUND is
    // immediate only through sendFrame, FRAME_CMD_PLAYER_CAMERA_CHANNEL only through sendFrame2.
    const bool immediate = atOnce || cmd == FRAME_CMD_FTP_FILE ||
                           (second ? cmd == FRAME_CMD_PLAYER_CAMERA_CHANNEL : cmd == FRAME_CMD_PLAYER_SOUND);
    if (!immediate) {
        // The frame is complete when it is queued, so its number and keys are those of the moment
        // of the call and not of the write.
        AutoLinuxLock lock(&m_sendQueueLock);
        m_sendQueue.push_back(QueuedFrame{cmd, type, logged, std::move(frame)});
        return true;
    }
    if (atOnce) {
        (void)SendFrame(); // what was queued before it goes first
    }
    // Starts as a failure, so a socket closed since the check above gives false with nothing
    // written.
    netio::WriteResult result = netio::WriteResult::Failed;
    size_t written = 0;
    {
        AutoLinuxLock lock(&m_sendLock);
        const int fd = m_socket;
        if (fd != -1) {
            result = writeOnSocket(fd, frame.data(), frame.size(), &written);
        }
    }
    if (result != netio::WriteResult::Done) {
        if (second && cmd == FRAME_CMD_PLAYER_CAMERA_CHANNEL) {
            tess::log("FRAME_CMD_PLAYER_CAMERA_CHANNEL send error %d", netio::writeResultValue(written));
        } else if (atOnce) {
            notWrittenAtTheEnd(cmdName, typeName, logged, result == netio::WriteResult::TimedOut);
        }
        if (written > 0) {
            setIsDisConnect(true); // half a frame went out: the stream is lost
        }
        return false;
    }
    return true;
}

// Callers hold m_sendLock, so frames never mix on the wire. Every write carries the same end
// deadline and cut, which lets writeFramesAtOnce shorten one already waiting on a full socket.
netio::WriteResult LinuxNetMgr::writeOnSocket(int fd, const char* bytes, size_t length, size_t* written) {
    return netio::writeWholeBy(fd, bytes, length, kWriteWaitMs, endWriteDeadline, endWriteCut.fd(), written);
}

void LinuxNetMgr::notWrittenAtTheEnd(const std::string& cmdName, const std::string& typeName, bool logged,
                                     bool timedOut) {
    // The exhausted budget is told once for the whole program, however many frames it leaves
    // behind; each frame that may be logged still gets its own line.
    if (timedOut && endWriteDeadline != 0 && netio::steadyMicros() >= endWriteDeadline &&
        !endBudgetTold.exchange(true)) {
        tess::log("LinuxNetMgr: the socket took nothing for the %d ms the program's end writes in; what is left is "
                  "not sent",
                  kEndWriteBudgetMs);
    }
    if (logged) {
        tess::log("sendFrame(%s,%s): not written before the link ends", cmdName.c_str(), typeName.c_str());
    }
}

// One pass of the sender: writes everything queued, or a keep-alive byte when the link has been
// quiet too long. False tells senderLoop to sleep. It also runs on callers' threads once frames
// are written at once.
bool LinuxNetMgr::SendFrame() {
    std::vector<QueuedFrame> batch;
    {
        AutoLinuxLock lock(&m_sendQueueLock);
        // The swap empties the queue in one short step, so callers of sendFrame can go on queueing
        // while this batch waits on a full socket.
        batch.swap(m_sendQueue);
    }
    if (batch.empty()) {
        bool due = false;
        {
            AutoLinuxLock lock(&m_sendIdleLock);
            // The idle time grows only in Process, so without its calls no keep-alive leaves. It
            // is reset under the same lock, so two passes cannot both find the byte due.
            if (m_fSendIdleTime > kKeepAliveInterval) {
                m_fSendIdleTime = 0;
                due = true;
            }
        }
        if (!due) {
            return false;
        }
        SendKeepaliveRpt();
        return true;
    }
    {
        AutoLinuxLock lock(&m_sendIdleLock);
        m_fSendIdleTime = 0;
    }
    bool failed = false;
    bool broken = false;
    {
        AutoLinuxLock lock(&m_sendLock);
        // m_sendLock is held for the whole batch, so no immediate frame can come between its
        // frames, and the socket cannot be closed under it.
        for (auto frame = batch.begin(); frame != batch.end(); ++frame) {
            const int fd = m_socket;
            if (fd == -1) {
                break;
            }
            size_t written = 0;
            const netio::WriteResult result = writeOnSocket(fd, frame->bytes.data(), frame->bytes.size(), &written);
            if (result == netio::WriteResult::Done) {
                continue;
            }
            // Take a batch of A, B and C where B times out. With no byte of B written, B alone is
            // given up and C is still tried. With 10 of its 50 bytes written, the loop stops,
            // because C would be read as the rest of B.
            broken = written > 0;
            if (result == netio::WriteResult::TimedOut) {
                tess::log("LinuxNetMgr::SendFrame() Timeout ");
                if (writeAtOnce) {
                    // The end: each frame given up is named, those a broken
                    // stream leaves too.
                    for (auto left = frame; left != (broken ? batch.end() : frame + 1); ++left) {
                        notWrittenAtTheEnd(getCMDName(left->cmd), getCMDType(left->type), left->logged, true);
                    }
                }
                if (broken) {
                    break;
                }
                continue;
            }
            tess::log("LinuxNetMgr::SendFrame() error ");
            // An error other than a time-out ends the batch: the frames after this one are given
            // up, since they would meet the same socket.
            failed = true;
            break;
        }
    }
    if (broken) {
        setIsDisConnect(true); // half a frame went out: the stream is lost
    }
    return !failed;
}

void LinuxNetMgr::writeFramesAtOnce() {
    // The setup happens on the first call only; each later call just flushes the queue. The sender
    // thread is joined below, so this must not run on it.
    if (!writeAtOnce.exchange(true)) {
        // Set before the cut, so a write the cut wakes finds it.
        endWriteDeadline = netio::steadyMicros() + int64_t{kEndWriteBudgetMs} * 1000;
        endWriteCut.raise();
        // From here the senders write; the sender thread's pass would race
        // them for the order of the frames.
        senderRunning = false;
        // Waits for the pass in progress, which the deadline and the cut above keep short. The
        // thread is then no longer joinable, and stopThreads passes over it.
        if (senderThread.joinable()) {
            senderThread.join();
        }
    }
    (void)SendFrame();
}

size_t LinuxNetMgr::queuedFrameCount() {
    AutoLinuxLock lock(&m_sendQueueLock);
    return m_sendQueue.size();
}

// ---------------------------------------------------------------------------
// State

void LinuxNetMgr::setIsDisConnect(bool flag) {
    bool requested = false;
    {
        AutoLinuxLock lock(&m_stateLock);
        // The socket is not touched here: the mark makes the receive thread's next __ReadPack
        // disconnect and connect again. Repeated requests do nothing, as the state has left
        // kConnected after the first.
        if (m_nConnectState == netlink::kConnected) {
            m_bIsDisConnect = flag;
            m_nConnectState = netlink::kDisconnected;
            requested = true;
            if (flag) {
                // Called while the state lock is still held, so connectOne cannot raise the number
                // in between and have the new connection marked as left.
                leaveConnection(m_connectionNumber);
            }
        } else if (flag && m_nConnectState == netlink::kConnecting) {
            // No connection exists to drop yet. The wish waits for connectOne, which marks the new
            // connection as disconnected as soon as it is made; a failed attempt clears it in
            // Disconnect.
            m_bDropWhenConnected = true;
        }
    }
    if (requested) {
        wake();
    }
}

void LinuxNetMgr::leaveConnection(uint64_t number) {
    if (bus != nullptr) {
        bus->leaveConnection(number);
    }
}

bool LinuxNetMgr::getIsDisConnect() {
    AutoLinuxLock lock(&m_stateLock);
    return m_bIsDisConnect;
}

// True also while a socket exists but is still connecting or is marked for a drop, so no frame is
// accepted in those states.
bool LinuxNetMgr::CheckIsDisconnect() const {
    return m_socket == -1 || m_nConnectState != netlink::kConnected;
}

void LinuxNetMgr::SetConnectState(int state) {
    AutoLinuxLock lock(&m_stateLock);
    m_nConnectState = state;
}

int LinuxNetMgr::GetConnectState() {
    AutoLinuxLock lock(&m_stateLock);
    return m_nConnectState;
}

std::string LinuxNetMgr::getCurrentHost() {
    AutoLinuxLock lock(&m_hostLock);
    return m_currentHost;
}

unsigned LinuxNetMgr::getCurrentPort() {
    AutoLinuxLock lock(&m_hostLock);
    return m_currentPort;
}

std::string LinuxNetMgr::getHostIP() {
    AutoLinuxLock lock(&m_hostLock);
    return m_strHostIP;
}

void LinuxNetMgr::Process(float dt) {
    int iTimeout = 0;
    // Idle time counts only while there is a socket; the wait between two connects does not use up
    // the time-out.
    if (m_socket != -1) {
        {
            AutoLinuxLock lock(&m_recvIdleLock);
            m_fRecvIdleTime += dt;
            if (m_bPartialFrame) {
                m_fPartialFrameAge += dt;
            }
            // Cut to whole seconds and compared with "greater than": with a time-out of 10, an
            // idle time of 10.9 gives 10 and is allowed, and 11.0 is the first to fire.
            iTimeout = static_cast<int>(m_fRecvIdleTime);
        }
        {
            AutoLinuxLock lock(&m_sendIdleLock);
            m_fSendIdleTime += dt;
        }
        AutoLinuxLock lock(&m_p2pLock);
        if (m_pP2PClient) {
            m_pP2PClient->update(dt);
        }
    }
    m_fWifiCheckTime += dt;
    // On the call that checks the network name the idle time-out is not looked at; it keeps its
    // value and is judged on the next call.
    if (m_fWifiCheckTime > kWifiCheckInterval) {
        m_fWifiCheckTime = 0;
        const std::string name = Utils::getWifiName();
        if (name != m_strWifiName) {
            m_strWifiName = name;
            tess::log("strWifiName != m_strWifiName");
            setIsDisConnect(true);
        }
    } else if (iTimeout > m_iSocketTimeout) {
        {
            AutoLinuxLock lock(&m_recvIdleLock);
            // Reset at once, so the time-out is reported once and not again on every call until
            // the receive thread has closed the socket.
            m_fRecvIdleTime = 0;
        }
        tess::log("iTimeout > m_iSocketTimeout");
        setIsDisConnect(true);
    }
    // Outside the socket test, so the video connection gets its time even while this link has no
    // socket.
    AutoLinuxLock lock(&m_videoLock);
    if (m_pVideoConnect) {
        m_pVideoConnect->Process(dt);
    }
}

void LinuxNetMgr::applyReloginRule() {
    if (reloginsHeldForPage) {
        // The re-login page shows Try Again: it stays as it is, for the
        // press (a page opened over it would end its attempt once more).
        tess::log("LinuxNetMgr: the re-login page waits for Try Again; it stays");
        return;
    }
    const std::string part = netlink::shell().getCurPartName();
    // Only these three parts lead to the re-login page; any other page stays in front while the
    // link connects again behind it.
    if (part == "Video" || part == "Home" || part == "Settings") {
        netlink::shell().GotoReloginScene();
    }
}

// Checks at once what Process checks only periodically, and adds the time spent in the background.
// Clearing the timer puts the next periodic check a full interval away.
void LinuxNetMgr::checkNetworkStatus() {
    m_fWifiCheckTime = 0;
    const std::string name = Utils::getWifiName();
    if (name != m_strWifiName) {
        m_strWifiName = name;
        Disconnect();
        applyReloginRule();
    } else if (UTIME_ENTER_BACKGROUND != 0 && !keepsLinkInBackground(netlink::account().getCurMode()) &&
               tess::Clock::wallNow().seconds - UTIME_ENTER_BACKGROUND > kBackgroundLimit) {
        Disconnect();
        applyReloginRule();
    }
}

// ---------------------------------------------------------------------------
// Side channels

void LinuxNetMgr::pushUploadFile(FTP_UPLOAD_DATA* record) {
    // The list keeps the caller's pointer and never deletes the record. The caller must call
    // removeUploadFile before freeing it, because updateUploadFile writes through the pointer on
    // the receive thread.
    TESS_CHECK(record != nullptr, "pushUploadFile needs a record", );
    AutoLinuxLock lock(&m_uploadLock);
    m_uploadList.push_back(record);
}

FTP_UPLOAD_DATA* LinuxNetMgr::getUploadFile(int fileId) {
    // The lock covers the search only, so the caller must make sure by itself that the returned
    // record stays alive. Null means no record has this id.
    AutoLinuxLock lock(&m_uploadLock);
    for (FTP_UPLOAD_DATA* record : m_uploadList) {
        if (record->fileId == static_cast<uint32_t>(fileId)) {
            return record;
        }
    }
    return nullptr;
}

void LinuxNetMgr::removeUploadFile(int fileId) {
    AutoLinuxLock lock(&m_uploadLock);
    // Takes every record with this id out of the list without freeing any; lookups and status
    // updates stop at the first match.
    m_uploadList.remove_if([fileId](FTP_UPLOAD_DATA* record) {
        return record->fileId == static_cast<uint32_t>(fileId);
    });
}

void LinuxNetMgr::updateUploadFile(int fileId, int status) {
    AutoLinuxLock lock(&m_uploadLock);
    for (FTP_UPLOAD_DATA* record : m_uploadList) {
        if (record->fileId == static_cast<uint32_t>(fileId)) {
            record->status = status;
            return;
        }
    }
}

void LinuxNetMgr::openVideoConnect() {
    if (shutDownDone) {
        return;
    }
    // Held from the test to the start, so two sign-ins cannot make two connections, and
    // stopVideoConnect cannot come between making and starting.
    AutoLinuxLock lock(&m_videoLock);
    if (!m_pVideoConnect) {
        m_pVideoConnect = netlink::makeVideoConnection();
    }
    if (!m_pVideoConnect) {
        // Used when makeVideoConnection supplies nothing. It is initialised before it is stored,
        // so code that finds m_pVideoConnect set never meets one without its threads; it connects
        // only after the start below.
        auto made = std::make_unique<LinuxNetConnect>(this, bus);
        made->init();
        m_pVideoConnect = std::move(made);
    }
    if (m_pVideoConnect) {
        m_pVideoConnect->start();
    }
}

void LinuxNetMgr::stopVideoConnect() {
    AutoLinuxLock lock(&m_videoLock);
    if (m_pVideoConnect) {
        m_pVideoConnect->stop();
    }
}

bool LinuxNetMgr::checkVideoConnect() {
    AutoLinuxLock lock(&m_videoLock);
    return m_pVideoConnect && m_pVideoConnect->GetConnectState() == netlink::kConnected;
}

bool LinuxNetMgr::VideoConnectIsLoginSuccess() {
    AutoLinuxLock lock(&m_videoLock);
    return m_pVideoConnect && m_pVideoConnect->IsLoginSuccess();
}

bool LinuxNetMgr::sendP2PFrame(uint32_t kind, const std::string& data) {
    AutoLinuxLock lock(&m_p2pLock);
    if (!m_pP2PClient) {
        return false;
    }
    // Kind 1 goes out as given. Every other kind gets a prefix: the byte 0x01 and the length of
    // the data as a 32-bit number in network order, so 300 bytes of data are sent as 305.
    if (kind == 1) {
        return m_pP2PClient->sendP2PData(1, data);
    }
    std::string wrapped(1, '\x01');
    wrapped += QelUtils::uint32ToNetworkString(static_cast<uint32_t>(data.size()));
    wrapped += data;
    return m_pP2PClient->sendP2PData(kind, wrapped);
}

// Goes through the registered camera view, unlike sendP2PFrame, which uses the client directly.
// Without a view nothing is sent and the result is false.
bool LinuxNetMgr::sendP2PFrame2(uint32_t kind, const std::string& data) {
    bool sent = false;
    withVideoPlayView([&](netlink::CameraViewLink* view) {
        sent = view != nullptr && view->sendP2PFrame2(kind, data);
    });
    return sent;
}

bool LinuxNetMgr::recvP2PFrame(const std::string& data) {
    constexpr size_t kBodyOffset = 9;
    constexpr uint8_t kHeader = 1;
    constexpr uint8_t kKeyFrame = 2;
    constexpr uint8_t kFrame = 3;
    bool handled = false;
    withVideoPlayView([&](netlink::CameraViewLink* view) {
        // Type in byte 0, camera id in bytes 1 to 4, body from byte 9. Nine bytes hold no body and
        // are refused, so ten is the shortest packet taken.
        if (view == nullptr || data.size() <= kBodyOffset) {
            return;
        }
        // Set before the camera id and type are checked: true means a view was there for a packet
        // long enough, not that the view used it. A packet for another camera is logged and
        // dropped, yet counts as handled.
        handled = true;
        const uint8_t type = static_cast<uint8_t>(data[0]);
        const uint32_t cameraId = QelUtils::networkStringPointToUint32(data, 1);
        if (static_cast<uint32_t>(view->getCameraId()) != cameraId) {
            tess::log("itype%d -- %u", type, cameraId);
            return;
        }
        const std::string body = data.substr(kBodyOffset);
        if (type == kHeader) {
            view->pushP2PHeardPacket(body);
            tess::log("recvP2PFrame VideoKeyPacket PACKET_TYPE_HEADER Time:%s",
                      QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
        } else if (type == kKeyFrame) {
            view->pushP2PVideoPacket(body, true);
            tess::log("recvP2PFrame VideoKeyPacket PACKET_TYPE_KEY Time:%s",
                      QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
        } else if (type == kFrame) {
            view->pushP2PVideoPacket(body, false);
        }
    });
    return handled;
}

void LinuxNetMgr::setVideoPlayView(netlink::CameraViewLink* view) {
    AutoLinuxLock lock(&m_videoViewLock);
    m_pVideoPlayView = view;
}

netlink::CameraViewLink* LinuxNetMgr::getVideoPlayView() {
    // The lock protects the pointer, not the view behind it, which may be unregistered as soon as
    // this returns.
    AutoLinuxLock lock(&m_videoViewLock);
    return m_pVideoPlayView;
}

void LinuxNetMgr::sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload) {
    // The lock is held during the send, so shutDown cannot take the socket out from under it;
    // after shutDown the frame is dropped silently.
    AutoLinuxLock lock(&m_lanLock);
    if (m_pLanUdp) {
        m_pLanUdp->sendFrame(cmd, type, crypto, payload);
    }
}

void LinuxNetMgr::sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                               const std::string& destination) {
    AutoLinuxLock lock(&m_lanLock);
    if (m_pLanUdp) {
        m_pLanUdp->sendFrame(cmd, type, crypto, payload, destination);
    }
}
