#include "app/net/LinuxNetConnect.h"

#include "app/common/Globals.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/ConnectState.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommand.h"
#include "app/net/FrameCommands.h"
#include "app/net/JsonMember.h"
#include "app/net/LogMask.h"
#include "app/net/PayloadBounds.h"
#include "app/net/SocketIo.h"
#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr int kViewerMode = 1;
constexpr int kViewerSocketType = 3;
constexpr int kDeviceSocketType = 2;

} // namespace

void NetProcessProc2(LinuxNetConnect* connection) {
    if (connection == nullptr) {
        return;
    }
    while (connection->m_bRunning) {
        if (!connection->NetProcess() && connection->m_bRunning) {
            connection->pause(LinuxNetConnect::kReceivePauseMs);
        }
    }
}

void NetKeepaliveRpt2(LinuxNetConnect* connection) {
    if (connection == nullptr) {
        return;
    }
    while (connection->m_bRunning2 && connection->m_bRunning) {
        connection->SendKeepaliveRpt();
        connection->waitForKeepalive();
    }
}

LinuxNetConnect::LinuxNetConnect(netlink::CameraViewRegistration* owner, qel::EventCustonListenerManager* bus)
    : m_serverAddress(getServerIp()), m_serverPort(SERVERPORT), owner(owner), bus(bus) {}

LinuxNetConnect::~LinuxNetConnect() {
    stopThreads();
    Disconnect();
    closeOwnedSocket(); // also a socket left between a connect and its state
}

bool LinuxNetConnect::init() {
    {
        AutoLinuxLock lock(&m_stateLock);
        m_bIsStop = true;
    }
    if (bus == nullptr) {
        bus = qel::EventCustonListenerManager::getInstance();
    }
    Run();
    return true;
}

void LinuxNetConnect::Run() {
    if (m_bRunning) {
        return;
    }
    {
        AutoLinuxLock lock(&m_seqLock);
        m_nSeq = 0;
    }
    m_bRunning = true;
    m_pNetThread = std::thread(NetProcessProc2, this);
    m_bRunning2 = true;
    m_pKeepaliveThread = std::thread(NetKeepaliveRpt2, this);
}

void LinuxNetConnect::stopThreads() {
    m_bRunning = false;
    m_bRunning2 = false;
    wake();
    signalKeepalive();
    if (m_pNetThread.joinable()) {
        m_pNetThread.join();
    }
    if (m_pKeepaliveThread.joinable()) {
        m_pKeepaliveThread.join();
    }
}

void LinuxNetConnect::start() {
    {
        AutoLinuxLock lock(&m_stateLock);
        m_bIsStop = false;
    }
    tess::log("LinuxNetConnect::start");
    wake();
}

void LinuxNetConnect::stop() {
    Disconnect();
}

int LinuxNetConnect::GetConnectState() {
    AutoLinuxLock lock(&m_stateLock);
    return m_nConnectState;
}

bool LinuxNetConnect::IsLoginSuccess() {
    AutoLinuxLock lock(&m_stateLock);
    return m_bLoginSuccess;
}

bool LinuxNetConnect::GetIsStop() {
    AutoLinuxLock lock(&m_stateLock);
    return m_bIsStop;
}

void LinuxNetConnect::setConnectState(int state) {
    AutoLinuxLock lock(&m_stateLock);
    m_nConnectState = state;
}

void LinuxNetConnect::setSocketId(int socket) {
    AutoLinuxLock lock(&m_socketLock);
    m_socket = socket;
}

int LinuxNetConnect::getSocketId() {
    AutoLinuxLock lock(&m_socketLock);
    return m_socket;
}

void LinuxNetConnect::resetRecvIdle() {
    AutoLinuxLock lock(&m_recvIdleLock);
    m_fRecvIdleTime = 0;
}

bool LinuxNetConnect::onReceiveThread() const {
    // With no receive thread (a caller stepping the connection by hand, or
    // after the threads were joined) the caller owns the socket.
    return !m_pNetThread.joinable() || std::this_thread::get_id() == m_pNetThread.get_id();
}

void LinuxNetConnect::wake() {
    wakeSignal.raise();
}

void LinuxNetConnect::signalKeepalive() {
    {
        std::lock_guard<std::mutex> lock(m_keepaliveWaitMutex);
        m_keepaliveSignalled = true;
    }
    m_keepaliveWait.notify_one();
}

void LinuxNetConnect::waitForKeepalive() {
    std::unique_lock<std::mutex> lock(m_keepaliveWaitMutex);
    m_keepaliveWait.wait(lock, [this] { return m_keepaliveSignalled || !m_bRunning2 || !m_bRunning; });
    m_keepaliveSignalled = false;
}

void LinuxNetConnect::pause(int milliseconds) {
    wakeSignal.pause(GetIsStop() ? -1 : m_socket.load(), milliseconds);
}

// ---------------------------------------------------------------------------
// Connecting

bool LinuxNetConnect::Connect(const char* host, unsigned port) {
    TESS_CHECK(host != nullptr, "LinuxNetConnect::Connect needs a host", false);
    if (m_socket != -1) {
        closeOwnedSocket();
        m_recvBuffer.clear();
        setConnectState(netlink::kDisconnected);
    }
    if (port < 1 || port > 65535) {
        tess::log("LinuxNetConnect::Connect: port %u is outside 1-65535", port);
        return false;
    }
    addrinfo* list = netio::resolveStream(host);
    if (list == nullptr) {
        tess::log("getaddrinfo != 0");
        in_addr numeric{};
        if (inet_pton(AF_INET, host, &numeric) != 1) {
            return false;
        }
        return Connect(numeric.s_addr, port);
    }
    bool connected = false;
    bool anAttemptFailed = false;
    // The walk ends early when the threads are being stopped.
    for (addrinfo* entry = list; entry != nullptr && !connected && (m_bRunning || !m_pNetThread.joinable());
         entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            connected = ConnectIpv4(entry->ai_addr, port);
        } else if (entry->ai_family == AF_INET6) {
            connected = ConnectIpv6(entry->ai_addr, port);
        } else {
            continue;
        }
        anAttemptFailed = anAttemptFailed || !connected;
    }
    freeaddrinfo(list);
    if (connected && anAttemptFailed) {
        // An earlier address refused and its disconnect stopped the
        // connection; the one that answered is meant to be used.
        AutoLinuxLock lock(&m_stateLock);
        m_bIsStop = false;
    }
    return connected;
}

bool LinuxNetConnect::ConnectIpv4(const sockaddr* address, unsigned port) {
    return connectOne(AF_INET, address, sizeof(sockaddr_in), port);
}

bool LinuxNetConnect::ConnectIpv6(const sockaddr* address, unsigned port) {
    return connectOne(AF_INET6, address, sizeof(sockaddr_in6), port);
}

bool LinuxNetConnect::Connect(uint32_t address, unsigned port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    return connectOne(AF_INET, reinterpret_cast<const sockaddr*>(&target), sizeof target, port);
}

bool LinuxNetConnect::connectOne(int family, const sockaddr* address, size_t addressLength,
                                 unsigned port) {
    TESS_CHECK(address != nullptr, "LinuxNetConnect needs an address to connect to", false);
    if (port < 1 || port > 65535) {
        tess::log("LinuxNetConnect::Connect: port %u is outside 1-65535", port);
        return false;
    }
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setSocketId(fd);
    setConnectState(netlink::kConnecting);
    bool ok = false;
    if (fd >= 0) {
        netio::prepareSocket(fd, kReceiveBufferSize, kSendBufferSize);
        sockaddr_storage target{};
        netio::addressWithPort(target, address, addressLength, family, static_cast<uint16_t>(port));
        ok = netio::connectWithin(fd, reinterpret_cast<sockaddr*>(&target), addressLength, wakeSignal.fd(),
                                  kConnectTimeoutMs);
    }
    if (!ok) {
        setConnectState(netlink::kConnectFailed);
        Disconnect();
        return false;
    }
    resetRecvIdle();
    return true;
}

void LinuxNetConnect::closeOwnedSocket() {
    AutoLinuxLock lock(&m_sendLock);
    int fd = -1;
    {
        AutoLinuxLock socketLock(&m_socketLock);
        fd = m_socket.exchange(-1);
    }
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
}

void LinuxNetConnect::closeIfRequested() {
    if (closeRequested.exchange(false)) {
        closeOwnedSocket();
        m_recvBuffer.clear();
    }
}

void LinuxNetConnect::Disconnect() {
    int fd = -1;
    {
        // The state check and the move to 2 are one step, so of two threads
        // that disconnect at once only one touches the socket.
        AutoLinuxLock lock(&m_stateLock);
        if (m_nConnectState == netlink::kDisconnected ||
            m_nConnectState == netlink::kConnecting) {
            return;
        }
        fd = m_socket;
        if (fd != -1) {
            m_bIsStop = true;
            m_nConnectState = netlink::kDisconnected;
            m_bLoginSuccess = false;
            m_bLoginSent = false;
        }
    }
    tess::log("LinuxNetConnect::Disconnect start");
    if (fd == -1) {
        return;
    }
    if (onReceiveThread()) {
        closeOwnedSocket();
        m_recvBuffer.clear();
    } else {
        // The receive thread may be reading this socket: end the traffic
        // now and leave the close (and the parser's bytes) to it.
        shutdown(fd, SHUT_RDWR);
        closeRequested = true;
        wake();
    }
    tess::log("LinuxNetConnect::Disconnect OK");
    AutoLinuxLock lock(&m_keepaliveLock);
    m_fKeepaliveTime = 0;
}

// ---------------------------------------------------------------------------
// Receiving

bool LinuxNetConnect::NetProcess() {
    static thread_local char szReadBuf[kReadBufferSize];
    const int n = __ReadPack(szReadBuf, kReadBufferSize);
    closeIfRequested();
    if (n <= 0) {
        return false;
    }
    resetRecvIdle();
    onSocketData(std::string(szReadBuf, static_cast<size_t>(n)));
    return true;
}

int LinuxNetConnect::__ReadPack(char* buffer, int size) {
    TESS_CHECK(buffer != nullptr && size > 0, "__ReadPack needs a buffer", -1);
    closeIfRequested();
    if (GetIsStop()) {
        return 0;
    }
    if (m_socket == -1) {
        const std::string host = getServerIp();
        if (!Connect(host.c_str(), SERVERPORT)) {
            tess::log("LinuxNetConnect Connect error");
            return 0;
        }
        setConnectState(netlink::kConnected);
        sendLogin();
    }
    bool loginPending = false;
    {
        AutoLinuxLock lock(&m_stateLock);
        loginPending = !m_bLoginSuccess && !m_bLoginSent;
    }
    if (loginPending) {
        sendLogin();
    }
    const int fd = m_socket;
    if (fd == -1) {
        return 0;
    }
    // One read, waiting up to kReceiveWaitMs for bytes; a start or a stop
    // cuts the wait short.
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeSignal.fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, kReceiveWaitMs);
    if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        if ((fds[1].revents & POLLIN) != 0) {
            wakeSignal.drain();
        }
        return -1; // as a read that timed out
    }
    const ssize_t n = recv(fd, buffer, static_cast<size_t>(size), 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Disconnect();
    }
    return static_cast<int>(n);
}

void LinuxNetConnect::onSocketData(const std::string& chunk) {
    m_recvBuffer.onSocketData(chunk, netlink::account().getAESKey(),
                              [this](uint8_t /*crypto*/, const std::string& block) { onFrameEvent(block); });
}

void LinuxNetConnect::postToBus(uint32_t sequence, uint32_t source, uint32_t destination, uint8_t cmd,
                                uint8_t type, std::string payload) {
    if (bus != nullptr) {
        bus->pushNetworkRecData(EventCustonServerFrame::CRYPTO_NONE, sequence, source, destination, cmd,
                                type, std::move(payload));
    }
}

void LinuxNetConnect::onFrameEvent(const std::string& block) {
    serverframe::InnerHeader header;
    if (block.size() < serverframe::heardSize2) {
        return;
    }
    header.sequence = QelUtils::networkStringPointToUint32(block, serverframe::kSequenceOffset);
    header.source = QelUtils::networkStringPointToUint32(block, serverframe::kSourceOffset);
    header.destination = QelUtils::networkStringPointToUint32(block, serverframe::kDestinationOffset);
    header.command = static_cast<uint8_t>(block[serverframe::kCommandOffset]);
    header.type = static_cast<uint8_t>(block[serverframe::kTypeOffset]);
    std::string payload = block.substr(serverframe::heardSize2);
    auto logFrame = [&] {
        tess::log("LinuxNetConnect::OnFrame(%s,%s)\n", getCMDName(header.command).c_str(),
                  getCMDType(header.type).c_str());
    };
    switch (header.command) {
    case FRAME_CMD_VIDEO_DATA:
        onVideoData(payload, header.sequence, header.source, header.destination, header.type);
        return;
    case FRAME_CMD_CAMERA_LOGIN:
    case FRAME_CMD_VIEWER_LOGIN:
        if (header.type != FRAME_CMD_RES) {
            return;
        }
        // Read here, on the receive thread: measured first, as the session
        // link measures what it reads. An answer past the bounds is never
        // read, so it holds no accepting "status": it is refused as an
        // answer that is no JSON object, at once, and the refusal the camera
        // view hears carries none of it.
        if (!netlink::jsonTextWithinBounds(header.command, header.type, payload)) {
            tess::log("LinuxNetConnect::OnFrame(%s,%s): %zu bytes past the bounds of a payload; read as a refusal",
                      getCMDName(header.command).c_str(), getCMDType(header.type).c_str(), payload.size());
            payload.clear();
        }
        if (header.command == FRAME_CMD_CAMERA_LOGIN) {
            logFrame();
        }
        onLoginAnswer(payload, header.command == FRAME_CMD_VIEWER_LOGIN, header.sequence, header.source,
                      header.destination, header.type);
        return;
    case FRAME_CMD_RECORD_REPLY:
        if (header.type != FRAME_CMD_RES) {
            return;
        }
        logFrame();
        postToBus(header.sequence, header.source, header.destination, header.command, header.type,
                  std::move(payload));
        return;
    default:
        return;
    }
}

void LinuxNetConnect::onLoginAnswer(const std::string& payload, bool viewer, uint32_t sequence,
                                    uint32_t source, uint32_t destination, uint8_t type) {
    if (netjson::intOf(QelUtils::getJsonFromWire(payload), "status") == 1) {
        AutoLinuxLock lock(&m_stateLock);
        m_bLoginSuccess = true;
        return;
    }
    Disconnect();
    if (viewer) {
        // The camera view learns of the refusal through its play replies.
        postToBus(sequence, source, destination, FRAME_CMD_PLAY_REQUEST, type, payload);
    }
}

void LinuxNetConnect::onVideoData(const std::string& payload, uint32_t sequence, uint32_t source,
                                  uint32_t destination, uint8_t type) {
    if (owner == nullptr || payload.size() < kVideoPacketOffset) {
        return;
    }
    const uint8_t subType = static_cast<uint8_t>(payload[0]);
    const uint32_t cameraId = QelUtils::networkStringPointToUint32(payload, 1);
    bool header = false;
    owner->withCameraView([&](netlink::CameraViewLink* view) {
        if (view == nullptr || static_cast<uint32_t>(view->getCameraId()) != cameraId) {
            return;
        }
        if (subType == kVideoHeader) {
            header = true;
        } else if (subType == kVideoKeyPacket) {
            if (payload.size() < kVideoKeyPacketOffset) {
                return;
            }
            view->pushVideoPacket(payload.substr(kVideoKeyPacketOffset), true);
            tess::log("LinuxNetConnect::recive VideoKeyPacket PACKET_TYPE_KEY Time:%s",
                      QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
        } else if (subType == kVideoPacket) {
            view->pushVideoPacket(payload.substr(kVideoPacketOffset), false);
        }
    });
    if (header) {
        tess::log("LinuxNetConnect::OnFrame(%s,%s)\n", getCMDName(FRAME_CMD_VIDEO_DATA).c_str(),
                  getCMDType(type).c_str());
        postToBus(sequence, source, destination, FRAME_CMD_VIDEO_DATA, type, payload);
    }
}

// ---------------------------------------------------------------------------
// Login

bool LinuxNetConnect::sessionAllowsLogin() {
    netlink::AccountHooks& account = netlink::account();
    return !account.getSessionKey().empty() && !account.getSocketId().empty() && account.getCurMode() != 0;
}

void LinuxNetConnect::sendLogin() {
    if (!sessionAllowsLogin()) {
        return;
    }
    if (getServerRsaKey().empty()) {
        // Protected with nothing, the login would reach the server empty
        // and still count as sent; it waits for the key instead.
        tess::log("LinuxNetConnect: no server key yet, the login waits");
        return;
    }
    netlink::AccountHooks& account = netlink::account();
    const bool viewer = account.getCurMode() == kViewerMode;
    MYJson::Value login(MYJson::objectValue);
    login["userId"] = account.getContactNbr();
    login["token"] = QelUtils::aToHexString(account.getAESKey());
    login["socketId"] = account.getSocketId();
    login["socketType"] = viewer ? kViewerSocketType : kDeviceSocketType;
    (void)sendFrame(viewer ? FRAME_CMD_VIEWER_LOGIN : FRAME_CMD_CAMERA_LOGIN, FRAME_CMD_REQ,
                    QelUtils::getFastString(login), kCryptoRSA, serverframe::kNoDestination);
    AutoLinuxLock lock(&m_stateLock);
    m_bLoginSent = true;
}

// ---------------------------------------------------------------------------
// Sending

uint32_t LinuxNetConnect::takeSequence() {
    AutoLinuxLock lock(&m_seqLock);
    m_nSeq = nextSequence(m_nSeq);
    return m_nSeq;
}

void LinuxNetConnect::Send(const char* buffer, unsigned length) {
    TESS_CHECK(buffer != nullptr || length == 0, "Send needs a buffer", );
    size_t written = 0;
    netio::WriteResult result = netio::WriteResult::Done;
    {
        AutoLinuxLock lock(&m_sendLock);
        const int fd = m_socket;
        if (fd == -1) {
            return;
        }
        result = netio::writeWhole(fd, buffer, length, kWriteWaitMs, &written);
    }
    if (result != netio::WriteResult::Done && written > 0) {
        Disconnect(); // part of the bytes went out: the stream is lost
    }
}

void LinuxNetConnect::SendKeepaliveRpt() {
    bool due = false;
    {
        AutoLinuxLock lock(&m_keepaliveLock);
        due = m_fKeepaliveTime > kKeepAliveInterval;
    }
    if (!due) {
        return;
    }
    const char keepAlive = static_cast<char>(serverframe::kKeepAliveByte);
    Send(&keepAlive, 1);
    AutoLinuxLock lock(&m_keepaliveLock);
    m_fKeepaliveTime = 0;
}

bool LinuxNetConnect::sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                                uint32_t destination) {
    const std::string cmdName = getCMDName(cmd);
    const std::string typeName = getCMDType(type);
    const int socket = m_socket;
    const int state = GetConnectState();
    if (socket == -1 || state != netlink::kConnected) {
        tess::log("LinuxNetConnect::sendFrame error (%s,%s) m_socket:%d m_nConnectState:%d\n", cmdName.c_str(),
                  typeName.c_str(), socket, state);
        return false;
    }
    tess::log("LinuxNetConnect::sendFrame(%s,%s):%s\n", cmdName.c_str(), typeName.c_str(),
              maskSecretsForLog(payload).c_str());
    serverframe::InnerHeader header;
    header.sequence = takeSequence();
    header.source = SRCADDRID;
    header.destination = destination;
    header.command = cmd;
    header.type = type;
    const uint8_t cryptoByte = serverframe::cryptoByteFor(crypto);
    const std::string body = serverframe::protectBody(
        cryptoByte, serverframe::buildInnerBlock(header, payload),
        cryptoByte == kCryptoRSA ? getServerRsaKey() : std::string(),
        cryptoByte == kCryptoAES ? netlink::account().getAESKey() : std::string());
    if (body.empty()) {
        tess::log(cryptoByte == kCryptoAES
                      ? "EncodeAES(AccountData::getInstance()->getAESKey(),data2);"
                      : "LinuxNetConnect::sendFrame: the server key cannot protect the frame");
        return false;
    }
    const std::string frame = serverframe::wrapBody(cryptoByte, body);
    netio::WriteResult result = netio::WriteResult::Failed;
    size_t written = 0;
    {
        AutoLinuxLock lock(&m_sendLock);
        const int fd = m_socket;
        if (fd != -1) {
            result = netio::writeWhole(fd, frame.data(), frame.size(), kWriteWaitMs, &written);
        }
    }
    if (result == netio::WriteResult::Done) {
        return true;
    }
    tess::log("send error : %d", netio::writeResultValue(written));
    if (written > 0) {
        Disconnect(); // half a frame went out: the stream is lost
    }
    return false;
}

// ---------------------------------------------------------------------------
// The periodic tick (main thread)

void LinuxNetConnect::Process(float seconds) {
    if (m_socket == -1) {
        return;
    }
    int idleSeconds = 0;
    {
        AutoLinuxLock lock(&m_recvIdleLock);
        m_fRecvIdleTime += seconds;
        idleSeconds = static_cast<int>(m_fRecvIdleTime);
    }
    bool keepaliveDue = false;
    {
        AutoLinuxLock lock(&m_keepaliveLock);
        m_fKeepaliveTime += seconds;
        keepaliveDue = m_fKeepaliveTime > kKeepAliveInterval;
    }
    if (keepaliveDue) {
        signalKeepalive(); // the byte leaves now, not at the thread's next look
    }
    if (idleSeconds > kIdleTimeout) {
        tess::log("LinuxNetConnect socket timeout");
        resetRecvIdle();
        if (!GetIsStop()) {
            Disconnect();
        }
    }
}
