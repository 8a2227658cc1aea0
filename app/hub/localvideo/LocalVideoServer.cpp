#include "app/hub/localvideo/LocalVideoServer.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/hub/OwnDevices.h"
#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <vector>

std::atomic<bool> stRunning{false};

namespace {

constexpr int kCameraMode = 2;
constexpr int kPicturePauseMs = 500;
constexpr size_t kDrainChunk = 4096;

void setTimeout(int fd, int option, int ms) {
    timeval value{};
    value.tv_sec = ms / 1000;
    value.tv_usec = (ms % 1000) * 1000;
    (void)setsockopt(fd, SOL_SOCKET, option, &value, sizeof(value));
}

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

} // namespace

// ----- The server ---------------------------------------------------------------

LocalVideoServer::LocalVideoServer(LocalVideoOptions options) : m_options(options) {}

LocalVideoServer::~LocalVideoServer() { stop(); }

bool LocalVideoServer::start() {
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_started) {
            return true;
        }
    }
    stRunning.store(true);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        tess::log("socket error\n");
        return false;
    }
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        tess::log("setsockopt: %s", std::strerror(errno));
        close(fd);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(m_options.port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        tess::log("bind error\n");
        close(fd);
        return false;
    }
    if (listen(fd, kBacklog) != 0) {
        tess::log("listen error\n");
        close(fd);
        return false;
    }
    socklen_t length = sizeof(address);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_boundPort.store(ntohs(address.sin_port));
    }
    if (pipe2(m_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        tess::log("local video server: no wake pipe: %s", std::strerror(errno));
        close(fd);
        return false;
    }
    // Accepts never wait: the listener serves its waiting connections too.
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        tess::log("local video server: fcntl: %s", std::strerror(errno));
        close(fd);
        return false;
    }
    m_pool = std::make_unique<threadpool<task>>(m_options.workers, kMaxQueued);
    try {
        m_pool->start();
    } catch (const std::exception& error) {
        // No worker could be kept: no server.
        tess::log("local video server: workers did not start: %s", error.what());
        m_pool.reset();
        closeWake();
        close(fd);
        return false;
    }
    m_listenFd = fd;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_started = true;
        m_stopping = false;
    }
    m_listener.start([this](const std::atomic<bool>&) { ProcessProc3(this); });
    return true;
}

void LocalVideoServer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (!m_started) {
            return;
        }
        m_stopping = true;
        // The workers own these sockets; they see the end and close them.
        for (int fd : m_active) {
            shutdown(fd, SHUT_RDWR);
        }
    }
    m_stateChanged.notify_all();
    stRunning.store(false);
    const char wake = 1;
    (void)!write(m_wakeFds[1], &wake, 1);
    if (m_listener.joinable()) {
        m_listener.join();
    }
    m_pool->stop();
    m_pool->join();
    while (task* unserved = m_pool->getTask()) {
        unserved->closeUnserved();
        delete unserved;
    }
    m_pool.reset();
    closeWake();
    m_boundPort.store(0);
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_started = false;
    m_stopping = false;
}

void LocalVideoServer::closeWake() {
    for (int& fd : m_wakeFds) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

bool LocalVideoServer::running() const {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_started && !m_stopping && stRunning.load();
}

bool LocalVideoServer::pause(int ms) {
    std::unique_lock<std::mutex> lock(m_stateLock);
    m_stateChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
    return !m_stopping && stRunning.load();
}

size_t LocalVideoServer::queuedConnections() {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_pool ? m_pool->queued() : 0;
}

size_t LocalVideoServer::activeConnections() {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_active.size();
}

bool LocalVideoServer::attach(int fd) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_stopping) {
        return false;
    }
    m_active.insert(fd);
    return true;
}

void LocalVideoServer::detachAndClose(int fd) {
    // Under the lock, so that stop() never shuts down a number reused after the close.
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_active.erase(fd);
    close(fd);
}

bool LocalVideoServer::admit(uint32_t peer) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    int& held = m_perAddress[peer];
    if (held >= kMaxPerAddress) {
        return false;
    }
    ++held;
    return true;
}

int LocalVideoServer::heldBy(uint32_t peer) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    const auto it = m_perAddress.find(peer);
    return it != m_perAddress.end() ? it->second : 0;
}

void LocalVideoServer::release(uint32_t peer) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    auto it = m_perAddress.find(peer);
    if (it != m_perAddress.end() && --it->second <= 0) {
        m_perAddress.erase(it);
    }
}

bool LocalVideoServer::knownPeer(uint32_t peer) {
    return hub::isOwnCameraAddress(localvideo::peerText(peer)) || m_gate.signedInBefore(peer);
}

bool LocalVideoServer::claimStream(uint32_t peer, int fd, bool known) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_streaming.insert({peer, Stream{fd, known, false}}).second;
}

bool LocalVideoServer::streamWanted(uint32_t peer) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    const auto it = m_streaming.find(peer);
    return it != m_streaming.end() && !it->second.ending && !m_stopping;
}

void LocalVideoServer::endStream(uint32_t peer) {
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_streaming.erase(peer);
    }
    m_stateChanged.notify_all();
}

bool LocalVideoServer::endAStrangersStream() {
    std::unique_lock<std::mutex> lock(m_stateLock);
    auto stranger = std::find_if(m_streaming.begin(), m_streaming.end(),
                                 [](const auto& entry) { return !entry.second.known && !entry.second.ending; });
    if (stranger == m_streaming.end()) {
        return false;
    }
    const uint32_t peer = stranger->first;
    stranger->second.ending = true;
    // Its worker owns the socket and closes it; the shutdown makes its next
    // send fail at once. The fd stays open while the stream is listed.
    shutdown(stranger->second.fd, SHUT_RDWR);
    tess::log("local video server: a known peer takes a stranger's stream slot");
    return m_stateChanged.wait_for(lock, std::chrono::milliseconds(kTakeOverWaitMs), [&] {
        return m_stopping || m_streaming.find(peer) == m_streaming.end();
    }) && !m_stopping;
}

namespace {

void dispose(task* connection) {
    connection->closeUnserved();
    delete connection;
}

// The waiting connection a newcomer ends when the set is full: the oldest
// (the set is in order of accept) of the address that holds most of it; of
// addresses holding as many, the one whose oldest came first.
template <typename Waiting>
size_t oldestOfMostCrowded(const std::vector<Waiting>& waiting) {
    std::map<uint32_t, std::pair<size_t, size_t>> held; // peer: count, index of its oldest
    for (size_t index = 0; index < waiting.size(); ++index) {
        auto found = held.emplace(waiting[index].peer, std::make_pair(size_t{0}, index)).first;
        ++found->second.first;
    }
    size_t chosen = 0;
    size_t most = 0;
    for (const auto& entry : held) {
        const auto [count, oldest] = entry.second;
        if (count > most || (count == most && oldest < chosen)) {
            most = count;
            chosen = oldest;
        }
    }
    return chosen;
}

} // namespace

// Accepted connections wait here, costing no worker, until their first
// bytes come; then they go to the pool, or are closed when it is full.
void ProcessProc3(LocalVideoServer* server) {
    struct Waiting {
        task* connection;
        uint32_t peer;
        std::chrono::steady_clock::time_point deadline;
    };
    std::vector<Waiting> waiting;
    std::vector<pollfd> watched;
    const int listenFd = server->m_listenFd;
    while (stRunning.load()) {
        watched.assign({{listenFd, POLLIN, 0}, {server->m_wakeFds[0], POLLIN, 0}});
        int timeoutMs = -1;
        for (const Waiting& entry : waiting) {
            watched.push_back({entry.connection->connfd, POLLIN, 0});
            const int left = millisecondsUntil(entry.deadline);
            timeoutMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
        }
        if (poll(watched.data(), watched.size(), timeoutMs) < 0) {
            if (errno == EINTR) {
                continue;
            }
            tess::log("local video server: poll failed: %s", std::strerror(errno));
            break;
        }
        if (watched[1].revents != 0) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        std::vector<Waiting> still;
        for (size_t index = 0; index < waiting.size(); ++index) {
            task* connection = waiting[index].connection;
            if (watched[index + 2].revents != 0) {
                if (!server->m_pool->append_task(connection)) {
                    dispose(connection); // every worker busy and the queue full
                }
            } else if (now >= waiting[index].deadline) {
                tess::log("goto read failed");
                dispose(connection);
            } else {
                still.push_back(waiting[index]);
            }
        }
        waiting.swap(still);
        for (int accepted = 0; (watched[0].revents & POLLIN) && accepted < LocalVideoServer::kAcceptsPerWake;
             ++accepted) {
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                    (void)server->pause(LocalVideoServer::kAcceptErrorPauseMs); // out of descriptors: no busy loop
                }
                break;
            }
            if (!server->admit(peer.sin_addr.s_addr)) {
                close(fd);
                continue;
            }
            if (waiting.size() >= LocalVideoServer::kMaxWaiting) {
                const size_t crowded = oldestOfMostCrowded(waiting);
                tess::log("local video server: every waiting place is held, the oldest of the most crowded "
                          "address is closed");
                dispose(waiting[crowded].connection);
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(crowded));
            }
            setTimeout(fd, SO_SNDTIMEO, server->options().sendTimeoutMs);
            waiting.push_back({new task(fd, server, peer.sin_addr.s_addr), peer.sin_addr.s_addr,
                               now + std::chrono::milliseconds(server->options().firstLineTimeoutMs)});
        }
        server->m_waiting.store(waiting.size());
    }
    for (const Waiting& entry : waiting) {
        dispose(entry.connection);
    }
    server->m_waiting.store(0);
    close(listenFd);
    server->m_pool->stop();
}

// ----- One connection -------------------------------------------------------

task::task(int fd, LocalVideoServer* server, uint32_t peerAddress)
    : connfd(fd), m_server(server), m_peerAddress(peerAddress),
      m_packer([this](const std::string& cipher) { return sendVideoPackData(cipher); }) {}

task::~task() { m_server->release(m_peerAddress); }

void task::closeUnserved() { close(connfd); }

void task::doit() {
    if (!m_server->attach(connfd)) {
        close(connfd);
        return;
    }
    std::string received;
    if (readRequest(received) == ReadOutcome::Request) {
        if (localvideo::isVideoRequest(received)) {
            runVideoStream();
        } else {
            serveHttp(received);
        }
    }
    finish();
}

task::ReadOutcome task::readRequest(std::string& received) {
    const auto whole = m_acceptedAt + std::chrono::milliseconds(m_server->options().receiveTimeoutMs);
    const auto firstLine =
        std::min(whole, m_acceptedAt + std::chrono::milliseconds(m_server->options().firstLineTimeoutMs));
    char buffer[localvideo::kRequestCapacity];
    bool failed = false;
    while (!localvideo::requestComplete(received)) {
        const bool lineSeen = received.find('\n') != std::string::npos;
        pollfd watched{connfd, POLLIN, 0};
        const int ready = poll(&watched, 1, millisecondsUntil(lineSeen ? whole : firstLine));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 && !lineSeen) {
            received.clear(); // no first line in time: not served at all
        }
        if (ready <= 0) {
            failed = true; // time-out or error
            break;
        }
        const ssize_t count = recv(connfd, buffer, localvideo::kMaxRequestBytes - received.size(), 0);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            failed = true;
            break;
        }
        received.append(buffer, static_cast<size_t>(count));
    }
    if (!received.empty()) {
        return ReadOutcome::Request;
    }
    if (failed) {
        tess::log("goto read failed");
        return ReadOutcome::Failed;
    }
    return ReadOutcome::Closed;
}

void task::serveHttp(const std::string& received) {
    const std::string text = localvideo::requestText(received);
    const localvideo::HttpRequest request = localvideo::parseRequest(text);
    // The query values carry credentials: only the path goes to the log.
    tess::log("%s", localvideo::printable(request.path.text).c_str());
    const bool get = !request.method.cut && request.method.text == "GET";
    const bool post = !request.method.cut && request.method.text == "POST";
    if (get && !request.path.cut && request.path.text == localvideo::kPicturePath) {
        runPictureStream(request.firstValue, request.secondValue);
    } else if (get) {
        response_get(request.path.text);
    } else if (post) {
        const localvideo::PostBody body = localvideo::readPostBody(text, request.position);
        if (body.found) {
            response_post(request.path.text, body.body);
        }
    } else {
        (void)response(localvideo::notImplementedPage(request.method.text), 501);
    }
}

long task::response(const std::string& body, int code) {
    long sent = 0;
    (void)sendWhole(localvideo::response(body, code), &sent);
    return sent;
}

void task::response_get(const std::string& path) { (void)response(localvideo::notFoundPage(path), 404); }

void task::response_post(const std::string&, const std::string&) {}

void task::runPictureStream(const localvideo::Token& user, const localvideo::Token& digest) {
    localvideo::CredentialGate& gate = m_server->gate();
    if (!gate.allowed(m_peerAddress)) {
        tess::log("/video.mjpeg: too many failed sign-ins from this peer, refused");
        (void)response(localvideo::unauthorizedPage(), 401);
        return;
    }
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfo();
    if (!localvideo::credentialsMatch(user, digest, camera.username, camera.password)) {
        gate.recordFailure(m_peerAddress);
        (void)response(localvideo::unauthorizedPage(), 401);
        return;
    }
    gate.recordSuccess(m_peerAddress);
    if (!sendWhole(localvideo::pictureStreamHead())) {
        return;
    }
    while (true) {
        if (!response_file()) {
            tess::log("response_file /video.mjpeg failed");
            return;
        }
        tess::log("response_file(AccountData::getInstance()->getSnapshotData())");
        if (!m_server->pause(kPicturePauseMs)) {
            return;
        }
    }
}

bool task::response_file() {
    AccountData* account = AccountData::getInstance();
    if (account->getCurMode() != kCameraMode || !m_server->running()) {
        return false;
    }
    int width = 0;
    int height = 0;
    const std::string picture = account->getSnapshotData(&width, &height);
    // Each picture is decrypted on its own: its chain starts afresh.
    unsigned char iv[kStreamCipherBlock];
    std::memcpy(iv, StreamPacker::kInitialIv, sizeof(iv));
    const std::string cipher = EncodeCBCAES(account->getCameraKey(), picture, iv);
    const std::string header = localvideo::picturePartHeader(width, height, picture.size(), cipher.size());
    if (!sendWhole(header)) {
        return false;
    }
    // No picture yet (or no usable key): nothing to send ends the stream.
    return !cipher.empty() && sendWhole(cipher);
}

bool task::sendWhole(const std::string& bytes, long* sent) {
    const ssize_t count = send(connfd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent != nullptr) {
        *sent = count < 0 ? 0 : static_cast<long>(count);
    }
    return count >= 0 && static_cast<size_t>(count) == bytes.size() && !bytes.empty();
}

void task::finish() {
    // The end first, then what the peer still sends is read away, so that a
    // close with unread bytes does not reset the connection under the reply.
    shutdown(connfd, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LocalVideoServer::kDrainMs);
    char buffer[kDrainChunk];
    while (true) {
        pollfd watched{connfd, POLLIN, 0};
        const int ready = poll(&watched, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || recv(connfd, buffer, sizeof(buffer), 0) <= 0) {
            break;
        }
    }
    m_server->detachAndClose(connfd);
}
