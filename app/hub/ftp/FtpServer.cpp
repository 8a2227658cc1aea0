#include "app/hub/ftp/FtpServer.h"

#include "app/account/AccountData.h"
#include "engine/base/Log.h"
#include "engine/base/Clock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace hub {

namespace {

struct CommandRow {
    const char* word;
    bool takesArgument;
    const char* help; // no reply shows it
};

// In table order; a request's type is its row.
const CommandRow kCommands[] = {
    {"ABOR", false, "Abort transfer: ABOR"},
    {"BYE", false, "Logout or break the connection: BYE"},
    {"CDUP", false, "Change to parent directory: CDUP"},
    {"CWD", true, "Change working directory: CWD [directory-name]"},
    {"DELE", true, "Delete file: DELE file-name"},
    {"DIR", false, "Get directory listing: DIR [path-name]"},
    {"HELP", false, "Show help: HELP [command]"},
    {"LIST", false, "Get directory listing: LIST [path-name]"},
    {"MKD", true, "Make directory: MKD path-name"},
    {"NOOP", false, "Do nothing: NOOP"},
    {"PASS", true, "Supply a user password: PASS password"},
    {"PASV", false, "Set server in passive mode: PASV"},
    {"PORT", true, "Specify the client port number: PORT a0,a1,a2,a3,a4,a5"},
    {"PWD", false, "Get current directory: PWD"},
    {"QUIT", false, "Logout or break the connection: QUIT"},
    {"REST", true, "Set restart transfer marker: REST marker"},
    {"RETR", true, "Get file: RETR file-name"},
    {"RMD", true, "Remove directory: RMD path-name"},
    {"RNFR", true, "Specify old path name of file to be renamed: RNFR file-name"},
    {"RNTO", true, "Specify new path name of file to be renamed: RNTO file-name"},
    {"SIZE", true, "Get filesize: SIZE file-name"},
    {"STOR", true, "Store file: STOR file-name"},
    {"SYST", false, "Get operating system type: SYST"},
    {"TYPE", true, "Set filetype: TYPE [A | I]"},
    {"USER", true, "Supply a username: USER username"},
};
enum Type { CWD = 3, MKD = 8, PASS = 10, PASV = 11, PWD = 13, QUIT = 14, STOR = 21, SYST = 22, TYPE = 23, USER = 24 };

const char kGreeting[] = "220 Camera Hub Ftp Server\r\n";
const char kNotLoggedIn[] = "530 Not logged in\r\n";
const char kNoDataConnection[] = "425 Can't open data connection\r\n";
const char kNotStored[] = "451 Requested action aborted: local error in processing\r\n";
const char kTooLarge[] = "552 Requested file action aborted: exceeded storage allocation\r\n";

bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool peerAddress(int fd, std::string& address) {
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return false;
    }
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = peer.ss_family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&peer)->sin_addr)
                                                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr);
    if (!inet_ntop(peer.ss_family, raw, text, sizeof(text))) {
        return false;
    }
    address = text;
    return true;
}

int localPort(int fd) {
    sockaddr_storage local{};
    socklen_t length = sizeof(local);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return -1;
    }
    return local.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port)
                                      : ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
}

// The session's close resets the connection, so a peer still sending
// hears of the end at once.
void resetOnClose(int fd) {
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
}

} // namespace

FtpServer::FtpCommandRequest FtpServer::parseCommandLine(const std::string& line) {
    FtpCommandRequest request;
    const size_t wordEnd = std::min(line.find(' '), line.size());
    request.command = line.substr(0, wordEnd);
    for (char& c : request.command) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    for (size_t row = 0; row < sizeof(kCommands) / sizeof(kCommands[0]); ++row) {
        if (request.command == kCommands[row].word) {
            request.type = static_cast<int>(row);
            if (kCommands[row].takesArgument) {
                const size_t start = line.find_first_not_of(' ', wordEnd);
                request.argument = start == std::string::npos ? std::string() : line.substr(start);
            }
            break;
        }
    }
    return request;
}

FtpServer::FtpServer() {
    m_loginCheck = [](const std::string&, const std::string& password) {
        return sameText(password, AccountData::getInstance()->getFtpPassword());
    };
}

FtpServer::~FtpServer() { shutdownServer(); }

int FtpServer::startServer(std::string address, int port, SocketDelegate::SocketVersion version) {
    if (m_workThread.joinable()) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> hold(m_dataMutex);
        m_address = address;
    }
    m_socketVersion = version;
    m_listenSocket = m_socketDelegate.createNewUnicastStreamSocket(address, port, version, true);
    if (m_listenSocket < 0) {
        return -1;
    }
    m_socketDelegate.setnewConnectionCallback(m_listenSocket, [this](int l, int s) { onNewControlClient(l, s); });
    m_socketDelegate.setErrCallback(m_listenSocket, [this](int l) { onControlErr(l); });
    m_socketDelegate.start();
    m_isRuning = true;
    m_workThread.start([this](const std::atomic<bool>&) { workLoop(); });
    return 0;
}

int FtpServer::shutdownServer() {
    if (!m_workThread.joinable()) {
        return 0;
    }
    m_socketDelegate.shutdown();
    {
        std::lock_guard<std::mutex> hold(m_commandMutex);
        m_isRuning = false;
    }
    m_commandArrived.notify_all();
    m_workThread.join();
    return 0;
}

std::string FtpServer::getAddress() {
    std::lock_guard<std::mutex> hold(m_dataMutex);
    return m_address;
}

void FtpServer::setAddress(std::string address) {
    std::lock_guard<std::mutex> hold(m_dataMutex);
    m_address = std::move(address);
}

void FtpServer::onNewControlClient(int, int socket) {
    std::string address;
    if (!peerAddress(socket, address)) {
        m_socketDelegate.clearConnectedSocket(socket);
        return;
    }
    if (m_signIns.peerLocked(address)) {
        refuse(socket, address, "421 Too many failed logins from this address\r\n");
        return;
    }
    int evicted = -1;
    std::string refusal;
    {
        std::lock_guard<std::mutex> hold(m_commandMutex);
        refusal = placeFor(address, &evicted);
        if (refusal.empty()) {
            Session session;
            session.address = address;
            session.acceptedAt = session.lastActive = tess::Clock::monotonicSeconds();
            m_commandMap[socket] = session;
            std::lock_guard<std::mutex> holdSend(m_sendMutex);
            m_sendMap[socket] = kGreeting;
            m_closingAfterSend.erase(socket);
        }
    }
    if (!refusal.empty()) {
        refuse(socket, address, refusal);
        return;
    }
    tess::log("ftp: session %d accepted from %s", socket, address.c_str());
    if (evicted >= 0) {
        // Still the reactor's until it sees the end: only this thread closes it.
        tess::log("ftp: session %d not signed in, ended for a new one", evicted);
        resetOnClose(evicted);
        ::shutdown(evicted, SHUT_RDWR);
    }
    {
        std::lock_guard<std::mutex> hold(m_userMutex);
        UsernameAndPassword login;
        login.address = address;
        m_userMap[socket] = login;
    }
    m_socketDelegate.setSendCallback(socket, [this](int s, std::string& o, int& n) { onControlClientSend(s, o, n); });
    m_socketDelegate.setRecvCallback(socket, [this](int s, std::string& d, int& n) { onControlClientRecv(s, d, n); });
    m_socketDelegate.setCloseCallback(socket, [this](int s) { onControlClientClose(s); });
    m_socketDelegate.setErrCallback(socket, [this](int s) { onControlClientErr(s); });
}

std::string FtpServer::placeFor(const std::string& address, int* evicted) {
    size_t strangers = 0;
    size_t fromAddress = 0;
    int oldest = -1;
    double oldestAt = 0.0;
    for (const auto& entry : m_commandMap) {
        const Session& session = entry.second;
        if (session.loggedIn || session.closing) {
            continue;
        }
        ++strangers;
        fromAddress += session.address == address ? 1 : 0;
        if (oldest < 0 || session.acceptedAt < oldestAt) {
            oldest = entry.first;
            oldestAt = session.acceptedAt;
        }
    }
    if (fromAddress >= kMaxStrangersPerAddress) {
        return "421 Too many connections from this address\r\n";
    }
    if (strangers >= kMaxStrangers && oldest >= 0) {
        m_commandMap[oldest].closing = true;
        *evicted = oldest;
    }
    return std::string();
}

void FtpServer::refuse(int socket, const std::string& address, const std::string& reply) {
    tess::log("ftp: connection from %s refused: %s", address.c_str(), reply.substr(4, reply.size() - 6).c_str());
    (void)!::send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    m_socketDelegate.clearConnectedSocket(socket);
}

void FtpServer::onControlErr(int listenSocket) { m_socketDelegate.clearListenSocket(listenSocket); }

void FtpServer::onControlClientSend(int socket, std::string& out, int& length) {
    std::lock_guard<std::mutex> hold(m_sendMutex);
    auto it = m_sendMap.find(socket);
    if (it == m_sendMap.end()) {
        return;
    }
    if (!it->second.empty()) {
        out.swap(it->second); // every reply queued so far, at most kMaxUnsentReplyBytes
        length = static_cast<int>(out.size());
        return;
    }
    if (m_closingAfterSend.erase(socket)) {
        // Its replies are out: the reactor sees the end and closes the session.
        ::shutdown(socket, SHUT_RDWR);
    }
}

void FtpServer::onControlClientRecv(int socket, std::string& data, int& length) {
    bool overflow = false;
    {
        std::lock_guard<std::mutex> hold(m_commandMutex);
        auto it = m_commandMap.find(socket);
        if (it == m_commandMap.end()) {
            return;
        }
        Session& session = it->second;
        if (session.loggedIn) {
            session.lastActive = tess::Clock::monotonicSeconds();
        }
        session.input.append(data, 0, static_cast<size_t>(std::max(length, 0)));
        size_t start = 0;
        size_t end;
        while (!overflow && (end = session.input.find('\n', start)) != std::string::npos) {
            std::string line = session.input.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (session.commands.size() >= kMaxQueuedCommands) {
                overflow = true;
                break;
            }
            FtpCommandRequest request = line.size() > kMaxLineBytes ? FtpCommandRequest() : parseCommandLine(line);
            tess::log("ftp: session %d: %s %s", socket, request.command.c_str(),
                      request.type == PASS ? "****" : request.argument.c_str());
            session.commands.push_back(std::move(request));
        }
        session.input.erase(0, start);
        if (session.input.size() > kMaxLineBytes) {
            session.input.clear(); // no command is this long
            overflow = overflow || session.commands.size() >= kMaxQueuedCommands;
            session.commands.push_back(FtpCommandRequest());
        }
        ++m_wakes;
        m_commandArrived.notify_all();
    }
    if (overflow) {
        tess::log("ftp: session %d sends more than %zu commands unanswered, ended", socket, kMaxQueuedCommands);
        resetOnClose(socket);
        onControlClientClose(socket);
    }
}

void FtpServer::closePassive(int passive) {
    {
        std::lock_guard<std::mutex> hold(m_dataMutex);
        m_dataToControl.erase(passive);
    }
    m_socketDelegate.clearListenSocket(passive);
}

void FtpServer::clearControlSocket(int socket) {
    {
        std::lock_guard<std::mutex> hold(m_userMutex);
        m_userMap.erase(socket);
    }
    int passive = -1;
    {
        // A data connection already made runs to its own end.
        std::lock_guard<std::mutex> hold(m_dataMutex);
        auto it = m_passiveOf.find(socket);
        if (it != m_passiveOf.end()) {
            passive = it->second;
            m_passiveOf.erase(it);
        }
        m_dataOf.erase(socket);
    }
    if (passive >= 0) {
        closePassive(passive);
    }
    {
        // No STOR will take the bytes of its data connection now.
        std::lock_guard<std::mutex> hold(m_operationMutex);
        auto early = m_early.find(socket);
        if (early != m_early.end()) {
            if (early->second.held && !early->second.ended) {
                m_socketDelegate.holdInput(early->second.socket, false);
            }
            m_early.erase(early);
        }
    }
    {
        std::lock_guard<std::mutex> hold(m_commandMutex);
        m_commandMap.erase(socket);
    }
    {
        std::lock_guard<std::mutex> hold(m_sendMutex);
        m_sendMap.erase(socket);
        m_closingAfterSend.erase(socket);
    }
}

void FtpServer::onControlClientClose(int socket) {
    tess::log("ftp: session %d closed", socket);
    clearControlSocket(socket);
    m_socketDelegate.clearConnectedSocket(socket);
    if (m_sessionCloseCallback) {
        m_sessionCloseCallback(socket);
    }
}

void FtpServer::onControlClientErr(int socket) {
    tess::log("ftp: session %d failed", socket);
    clearControlSocket(socket);
    m_socketDelegate.clearConnectedSocket(socket);
    if (m_sessionErrCallback) {
        m_sessionErrCallback(socket);
    }
}

void FtpServer::queueReply(int socket, const std::string& reply) {
    std::lock_guard<std::mutex> hold(m_sendMutex);
    auto it = m_sendMap.find(socket);
    if (it == m_sendMap.end()) {
        return;
    }
    if (it->second.size() + reply.size() > kMaxUnsentReplyBytes) {
        // A peer that does not read its replies: the reactor sees the end
        // and forgets the session.
        tess::log("ftp: session %d leaves its replies unread, ended", socket);
        it->second.clear();
        resetOnClose(socket);
        ::shutdown(socket, SHUT_RDWR);
        return;
    }
    it->second += reply;
}

// Each pass takes one command of every session under m_commandMutex and
// answers them without it.
void FtpServer::workLoop() {
    struct Due {
        int socket;
        FtpCommandRequest request;
    };
    struct Waiting {
        int socket;
        std::string name;
        bool expired;
    };
    std::unique_lock<std::mutex> hold(m_commandMutex);
    while (m_isRuning) {
        const uint64_t wakes = m_wakes;
        const double now = tess::Clock::monotonicSeconds();
        std::vector<Due> due;
        std::vector<Waiting> waiting;
        for (auto& entry : m_commandMap) {
            Session& session = entry.second;
            if (session.storWaiting) {
                waiting.push_back({entry.first, session.storName, now - session.storSince > kDataWaitSeconds});
            } else if (!session.commands.empty()) {
                due.push_back({entry.first, std::move(session.commands.front())});
                session.commands.pop_front();
            }
        }
        endIdleSessions();
        hold.unlock();
        std::vector<Due> deferred;
        for (Due& command : due) {
            if (!answer(command.socket, command.request)) {
                deferred.push_back(std::move(command));
            }
        }
        std::vector<int> served;
        for (const Waiting& stor : waiting) {
            const DataState state = dataState(stor.socket);
            if (state == DataState::Connected) {
                startPut(stor.socket, stor.name);
            } else if (state == DataState::None || stor.expired) {
                queueReply(stor.socket, kNoDataConnection);
            } else {
                continue;
            }
            served.push_back(stor.socket);
        }
        hold.lock();
        for (const Due& command : deferred) {
            auto it = m_commandMap.find(command.socket);
            if (it != m_commandMap.end()) {
                it->second.storWaiting = true;
                it->second.storName = command.request.argument;
                it->second.storSince = now;
            }
        }
        for (int socket : served) {
            auto it = m_commandMap.find(socket);
            if (it != m_commandMap.end()) {
                it->second.storWaiting = false;
            }
        }
        if (due.empty() && served.empty()) {
            m_commandArrived.wait_for(hold, std::chrono::seconds(1), [&] { return m_wakes != wakes || !m_isRuning; });
        }
    }
}

FtpServer::DataState FtpServer::dataState(int socket) {
    bool listening;
    {
        std::lock_guard<std::mutex> hold(m_dataMutex);
        if (m_dataOf.count(socket)) {
            return DataState::Connected;
        }
        listening = m_passiveOf.count(socket) != 0;
    }
    {
        // A connection that already closed still holds its bytes for the put.
        std::lock_guard<std::mutex> hold(m_operationMutex);
        if (m_early.count(socket)) {
            return DataState::Connected;
        }
    }
    return listening ? DataState::Listening : DataState::None;
}

// The put takes the session's data connection with the bytes that came
// before it, all under m_operationMutex, so the reactor's later chunks and
// the connection's end follow the 125 and those bytes.
void FtpServer::startPut(int socket, const std::string& name) {
    {
        std::lock_guard<std::mutex> hold(m_operationMutex);
        if (!m_early.count(socket)) {
            queueReply(socket, kNoDataConnection); // a put runs on it already
            return;
        }
    }
    std::string file = name;
    const bool opened = !m_startPutCallback || m_startPutCallback(socket, file);
    std::lock_guard<std::mutex> hold(m_operationMutex);
    auto found = m_early.find(socket);
    if (found == m_early.end()) {
        queueReply(socket, kNoDataConnection);
        return;
    }
    EarlyData early = std::move(found->second);
    m_early.erase(found);
    // Until the reactor has seen its end (which it reports under this
    // lock), the data socket is open and may be shut from here.
    auto endConnection = [&] {
        if (!early.ended) {
            ::shutdown(early.socket, SHUT_RDWR);
        }
    };
    if (!opened) {
        tess::log("ftp: session %d: the upload cannot be stored", socket);
        queueReply(socket, kNotStored);
        endConnection();
        return;
    }
    m_operationMap[socket] = SOCKET_OPERATION_PUT;
    m_putBytes[socket] = 0;
    queueReply(socket, "125 Data connection already open; transfer starting.\r\n");
    if (!early.bytes.empty()) {
        const std::string refusal = deliverLocked(socket, early.bytes, static_cast<int>(early.bytes.size()));
        if (!refusal.empty()) {
            finishPutLocked(socket, true);
            queueReply(socket, refusal);
            endConnection();
            return;
        }
    }
    if (early.ended) {
        finishPutLocked(socket, early.failed);
    } else if (early.held) {
        m_socketDelegate.holdInput(early.socket, false);
    }
}

std::string FtpServer::deliverLocked(int control, std::string& data, int length) {
    uint64_t& bytes = m_putBytes[control];
    bytes += static_cast<uint64_t>(std::max(length, 0));
    if (bytes > kMaxUploadBytes) {
        tess::log("ftp: upload of session %d passes %llu bytes, cut off", control,
                  static_cast<unsigned long long>(kMaxUploadBytes));
        return kTooLarge;
    }
    if (m_doingPutCallback && !m_doingPutCallback(control, data, length)) {
        tess::log("ftp: session %d: the upload's bytes cannot be stored", control);
        return kNotStored;
    }
    return std::string();
}

void FtpServer::finishPutLocked(int control, bool failed) {
    m_operationMap.erase(control);
    m_putBytes.erase(control);
    if (failed) {
        if (m_errPutCallback) {
            m_errPutCallback(control);
        }
        return;
    }
    queueReply(control, "226 Closing data connection\r\n");
    if (m_endPutCallback) {
        m_endPutCallback(control);
    }
}

// Under m_commandMutex.
void FtpServer::endIdleSessions() {
    const double now = tess::Clock::monotonicSeconds();
    for (auto& entry : m_commandMap) {
        const double limit = entry.second.loggedIn ? kIdleSeconds : kLoginSeconds;
        if (now - entry.second.lastActive > limit && !entry.second.closing) {
            entry.second.closing = true;
            tess::log("ftp: session %d idle, ended", entry.first);
            std::lock_guard<std::mutex> holdSend(m_sendMutex);
            m_closingAfterSend[entry.first] = true;
        }
    }
}

bool FtpServer::answer(int socket, const FtpCommandRequest& request) {
    bool loggedIn;
    {
        std::lock_guard<std::mutex> hold(m_userMutex);
        auto it = m_userMap.find(socket);
        if (it == m_userMap.end()) {
            return true; // the session ended meanwhile
        }
        loggedIn = it->second.m_loggedIn;
    }
    switch (request.type) {
    case USER: {
        std::lock_guard<std::mutex> hold(m_userMutex);
        auto it = m_userMap.find(socket);
        if (it != m_userMap.end()) {
            it->second.userName = request.argument;
        }
        queueReply(socket, "331 Password required\r\n");
        return true;
    }
    case PASS: {
        bool accepted = false;
        bool ending = false;
        {
            std::lock_guard<std::mutex> hold(m_userMutex);
            auto found = m_userMap.find(socket);
            if (found == m_userMap.end()) {
                return true;
            }
            UsernameAndPassword& login = found->second;
            // An address over its failures, or a stranger while all addresses
            // together are, is refused without a check.
            const bool checked = !login.m_loggedIn && m_signIns.allowed(login.address);
            accepted = checked && m_loginCheck && m_loginCheck(login.userName, request.argument);
            if (login.m_loggedIn) {
                accepted = true; // a second PASS changes nothing
            } else if (accepted) {
                m_signIns.recordSuccess(login.address);
                login.password = request.argument;
                login.m_loggedIn = true;
                if (m_sessionOpenCallback) {
                    m_sessionOpenCallback(socket, login.userName, login.password);
                }
            } else {
                if (checked) {
                    m_signIns.recordFailure(login.address);
                }
                ending = ++login.failures >= kMaxPasswordFailures || !checked || m_signIns.peerLocked(login.address);
                tess::log("ftp: session %d: login of \"%s\" refused%s", socket, login.userName.c_str(),
                          checked ? "" : " unchecked: too many failed logins");
            }
        }
        if (accepted) {
            std::lock_guard<std::mutex> hold(m_commandMutex);
            auto session = m_commandMap.find(socket);
            if (session != m_commandMap.end()) {
                session->second.loggedIn = true;
                session->second.lastActive = tess::Clock::monotonicSeconds();
            }
        }
        queueReply(socket, accepted ? "230 User logged in\r\n" : kNotLoggedIn);
        if (ending) {
            std::lock_guard<std::mutex> hold(m_sendMutex);
            m_closingAfterSend[socket] = true;
        }
        return true;
    }
    case SYST:
        queueReply(socket, "215 UNIX \r\n");
        return true;
    case TYPE: {
        std::string type; // echoed without control characters
        for (char c : request.argument) {
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
                type += c;
            }
        }
        queueReply(socket, "200 Type set to " + type + "\r\n");
        return true;
    }
    case PWD:
        queueReply(socket, "257 \"/\" is the current directory\r\n");
        return true;
    case CWD:
        queueReply(socket, loggedIn ? "250 CWD command sucessful\r\n" : kNotLoggedIn);
        return true;
    case MKD:
        queueReply(socket, loggedIn ? "257 / mkd dir\r\n" : kNotLoggedIn);
        return true;
    case QUIT:
        queueReply(socket, "221 Goodbye\r\n");
        return true;
    case PASV: {
        if (!loggedIn) {
            queueReply(socket, kNotLoggedIn);
            return true;
        }
        int earlier = -1;
        {
            std::lock_guard<std::mutex> hold(m_dataMutex);
            auto it = m_passiveOf.find(socket);
            if (it != m_passiveOf.end()) {
                earlier = it->second;
                m_passiveOf.erase(it);
            }
        }
        if (earlier >= 0) {
            closePassive(earlier); // the new port replaces it
        }
        const std::string address = getAddress();
        const int passive = m_socketDelegate.createNewUnicastStreamSocket(address, 0, m_socketVersion, true);
        const int port = passive >= 0 ? localPort(passive) : -1;
        if (port <= 0 || m_socketVersion != SocketDelegate::IPV4) {
            if (passive >= 0) {
                m_socketDelegate.clearListenSocket(passive);
            }
            queueReply(socket, kNoDataConnection);
            return true;
        }
        {
            // Under the session's lock: a session ending meanwhile finds the
            // port and closes it, or this finds the session gone.
            std::lock_guard<std::mutex> holdUser(m_userMutex);
            if (!m_userMap.count(socket)) {
                m_socketDelegate.clearListenSocket(passive);
                return true;
            }
            std::lock_guard<std::mutex> hold(m_dataMutex);
            m_dataToControl[passive] = socket;
            m_passiveOf[socket] = passive;
        }
        m_socketDelegate.setnewConnectionCallback(passive, [this](int p, int s) { onNewDataClient(p, s); });
        std::string commas = address;
        for (char& c : commas) {
            if (c == '.') {
                c = ',';
            }
        }
        char tail[32];
        snprintf(tail, sizeof(tail), ",%d,%d).\r\n", port / 256, port % 256);
        const std::string reply = "227 Entering Passive Mode(" + commas + tail;
        tess::log("ftp: session %d: %s", socket, reply.c_str());
        queueReply(socket, reply);
        return true;
    }
    case STOR: {
        if (!loggedIn) {
            queueReply(socket, kNotLoggedIn);
            return true;
        }
        switch (dataState(socket)) {
        case DataState::Connected:
            startPut(socket, request.argument);
            return true;
        case DataState::Listening:
            return false; // the client is connecting: wait for it
        case DataState::None:
            queueReply(socket, kNoDataConnection);
            return true;
        }
        return true;
    }
    default:
        queueReply(socket, "502 Command not implemented\r\n");
        return true;
    }
}

void FtpServer::onNewDataClient(int passiveSocket, int socket) {
    int control = -1;
    {
        std::lock_guard<std::mutex> hold(m_dataMutex);
        auto it = m_dataToControl.find(passiveSocket);
        if (it != m_dataToControl.end()) {
            control = it->second;
        }
    }
    std::string dataPeer;
    std::string controlPeer;
    if (control < 0 || !peerAddress(socket, dataPeer) || !peerAddress(control, controlPeer) || dataPeer != controlPeer) {
        tess::log("ftp: data connection %d from %s refused", socket, dataPeer.c_str());
        m_socketDelegate.clearConnectedSocket(socket); // the passive port waits for the session's own peer
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_dataMutex);
        m_dataToControl.erase(passiveSocket);
        m_dataToControl[socket] = control;
        auto passive = m_passiveOf.find(control);
        if (passive != m_passiveOf.end() && passive->second == passiveSocket) {
            m_passiveOf.erase(passive);
        }
        m_dataOf[control] = socket;
    }
    {
        std::lock_guard<std::mutex> hold(m_operationMutex);
        auto earlier = m_early.find(control);
        if (earlier != m_early.end() && earlier->second.held && !earlier->second.ended) {
            m_socketDelegate.holdInput(earlier->second.socket, false); // replaced: its bytes are dropped
        }
        EarlyData early;
        early.socket = socket;
        m_early[control] = std::move(early);
    }
    m_socketDelegate.setSendCallback(socket, [this](int s, std::string& d, int& n) { onDataClientSend(s, d, n); });
    m_socketDelegate.setRecvCallback(socket, [this](int s, std::string& d, int& n) { onDataClientRecv(s, d, n); });
    m_socketDelegate.setCloseCallback(socket, [this](int s) { onDataClientClose(s); });
    m_socketDelegate.setErrCallback(socket, [this](int s) { onDataClientErr(s); });
    m_socketDelegate.clearListenSocket(passiveSocket);
    {
        std::lock_guard<std::mutex> hold(m_commandMutex); // a STOR may wait for this
        ++m_wakes;
    }
    m_commandArrived.notify_all();
}

// Nothing is ever sent on a data connection.
void FtpServer::onDataClientSend(int, std::string&, int&) {}

void FtpServer::onDataClientRecv(int socket, std::string& data, int& length) {
    int control = -1;
    {
        std::lock_guard<std::mutex> hold(m_dataMutex);
        auto it = m_dataToControl.find(socket);
        if (it != m_dataToControl.end()) {
            control = it->second;
        }
    }
    std::string refusal;
    {
        std::lock_guard<std::mutex> hold(m_operationMutex);
        auto early = m_early.find(control);
        if (control >= 0 && early != m_early.end() && early->second.socket == socket) {
            EarlyData& waiting = early->second;
            waiting.bytes.append(data, 0, static_cast<size_t>(std::max(length, 0)));
            if (waiting.bytes.size() >= kMaxEarlyBytes && !waiting.held) {
                waiting.held = true; // the rest waits for the put
                m_socketDelegate.holdInput(socket, true);
            }
            return;
        }
        auto it = m_operationMap.find(control);
        if (control < 0 || it == m_operationMap.end() || it->second != SOCKET_OPERATION_PUT) {
            return;
        }
        refusal = deliverLocked(control, data, length);
    }
    if (!refusal.empty()) {
        endData(socket, true);
        queueReply(control, refusal);
    }
}

// The socket is closed last: until then a put starting on the work
// thread may still shut it.
void FtpServer::endData(int socket, bool failed) {
    int control = -1;
    {
        std::lock_guard<std::mutex> hold(m_dataMutex);
        auto it = m_dataToControl.find(socket);
        if (it != m_dataToControl.end()) {
            control = it->second;
            m_dataToControl.erase(it);
            auto data = m_dataOf.find(control);
            if (data != m_dataOf.end() && data->second == socket) {
                m_dataOf.erase(data);
            }
        }
    }
    if (control >= 0) {
        std::lock_guard<std::mutex> hold(m_operationMutex);
        auto early = m_early.find(control);
        if (early != m_early.end() && early->second.socket == socket) {
            // Its bytes wait for the STOR.
            early->second.ended = true;
            early->second.failed = failed;
        } else {
            auto it = m_operationMap.find(control);
            if (it != m_operationMap.end()) {
                finishPutLocked(control, failed);
            }
        }
    }
    m_socketDelegate.clearConnectedSocket(socket);
}

void FtpServer::onDataClientClose(int socket) { endData(socket, false); }
void FtpServer::onDataClientErr(int socket) { endData(socket, true); }

} // namespace hub
