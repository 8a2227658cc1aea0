#include "tests/support/fakeserver/FakeBackend.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <json/json.h>
#include <list>
#include <sstream>

namespace fakeserver {

namespace {

std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

Json::Value parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::istringstream in(text);
    std::string errors;
    if (!Json::parseFromStream(builder, in, &value, &errors)) {
        return Json::Value();
    }
    return value;
}

// The list a viewer's home page shows, as a sign-in or mode reply carries it.
Json::Value viewerModeInfo(const Account& account) {
    Json::Value info(Json::objectValue);
    info["cameraList"] = account.cameras;
    info["hubList"] = account.hubs;
    return info;
}

Json::Value camera(uint32_t id, const char* name, uint32_t addrId, const char* serial) {
    Json::Value record(Json::objectValue);
    record["id"] = id;
    record["name"] = name;
    record["type"] = 1;
    record["addr_id"] = addrId;
    record["hub_id"] = 0;
    Json::Value parameters(Json::objectValue);
    parameters["serial_number"] = serial;
    parameters["firmware"] = "1.0.0";
    record["parameters"] = compact(parameters); // the server sends it as text
    return record;
}

} // namespace

Json::Value Account::defaultCameras() {
    Json::Value list(Json::arrayValue);
    list.append(camera(501, "Front door", 2001, "TV1-0501"));
    list.append(camera(502, "Garage", 2002, "TV1-0502"));
    return list;
}

Json::Value Account::defaultHubs() {
    Json::Value list(Json::arrayValue);
    Json::Value hub(Json::objectValue);
    hub["id"] = 601;
    hub["account_id"] = 42;
    hub["type"] = 1;
    hub["name"] = "Hall hub";
    hub["addr_id"] = 3001;
    hub["is_activated"] = 1;
    hub["parameters"] = "{}";
    list.append(hub);
    return list;
}

FakeBackend::FakeBackend() = default;

FakeBackend::~FakeBackend() {
    stop();
}

bool FakeBackend::start(uint16_t port) {
    listenFd = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd < 0) {
        return false;
    }
    const int yes = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd, 8) != 0 ||
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listenFd);
        listenFd = -1;
        return false;
    }
    boundPort = ntohs(address.sin_port);
    running = true;
    thread = std::thread([this] { serve(); });
    return true;
}

void FakeBackend::stop() {
    running = false;
    if (thread.joinable()) {
        thread.join();
    }
    if (listenFd >= 0) {
        close(listenFd);
        listenFd = -1;
    }
}

void FakeBackend::setAccount(const Account& newAccount) {
    std::lock_guard<std::mutex> lock(mutex);
    account = newAccount;
}

bool FakeBackend::loadAccount(const std::string& jsonText) {
    const Json::Value script = parse(jsonText);
    if (!script.isObject()) {
        return false;
    }
    Account loaded;
    loaded.addressId = script.get("addressId", loaded.addressId).asUInt();
    loaded.userId = script.get("userId", loaded.userId).asInt();
    loaded.email = script.get("email", loaded.email).asString();
    loaded.password = script.get("password", loaded.password).asString();
    loaded.timezone = script.get("timezone", loaded.timezone).asString();
    for (const char* name : {"cameras", "hubs", "news"}) {
        if (script.isMember(name) && !script[name].isArray()) {
            return false;
        }
    }
    loaded.cameras = script.get("cameras", loaded.cameras);
    loaded.hubs = script.get("hubs", loaded.hubs);
    loaded.news = script.get("news", loaded.news);
    setAccount(loaded);
    return true;
}

void FakeBackend::setAppServer(const std::string& host, uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex);
    appServerHost = host;
    appServerPort = port;
}

void FakeBackend::sendSignOut() {
    WireFrame frame;
    frame.cmd = FRAME_CMD_NET_ERROR;
    frame.type = FRAME_CMD_RES;
    frame.payload = "{\"code\":3}";
    sendFrameToAll(frame);
}

void FakeBackend::dropConnections() {
    dropRequested = true;
}

void FakeBackend::sendRawToAll(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    outbox.emplace_back(Audience::All, bytes);
}

void FakeBackend::sendFrameToAll(const WireFrame& frame) {
    sendRawToAll(encode(frame, ""));
}

void FakeBackend::sendFrameToViewers(const WireFrame& frame) {
    std::lock_guard<std::mutex> lock(mutex);
    outbox.emplace_back(Audience::Viewers, encode(frame, ""));
}

void FakeBackend::setVideoLoginAnswer(int status) {
    std::lock_guard<std::mutex> lock(mutex);
    videoLoginAnswer = status;
}

void FakeBackend::setKeepAliveInterval(std::chrono::milliseconds interval) {
    keepAliveMs = interval.count();
}

size_t FakeBackend::videoLoginsAccepted() const {
    std::lock_guard<std::mutex> lock(mutex);
    return videoLogins;
}

std::vector<WireFrame> FakeBackend::received() const {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

size_t FakeBackend::streamFaults() const {
    std::lock_guard<std::mutex> lock(mutex);
    return faults;
}

size_t FakeBackend::keepAlivesReceived() const {
    std::lock_guard<std::mutex> lock(mutex);
    return keepAlives;
}

bool FakeBackend::sendTo(Connection& connection, const std::string& bytes) {
    connection.lastWrite = std::chrono::steady_clock::now();
    return writeAll(connection.fd, bytes);
}

void FakeBackend::sendKeepAlives() {
    const std::chrono::milliseconds interval(keepAliveMs.load());
    if (interval.count() <= 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    for (Connection& c : connections) {
        if (now - c.lastWrite >= interval && sendTo(c, std::string(1, kKeepAliveByte))) {
            {
                std::lock_guard<std::mutex> lock(keepAliveMutex);
                ++keepAlivesOut;
            }
            keepAliveWritten.notify_all();
        }
    }
}

bool FakeBackend::waitForKeepAlives(size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock<std::mutex> lock(keepAliveMutex);
    return keepAliveWritten.wait_for(lock, deadline, [&] { return keepAlivesOut.load() >= count; });
}

bool FakeBackend::writeAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

void FakeBackend::serve() {
    while (running) {
        if (dropRequested.exchange(false)) {
            for (Connection& c : connections) {
                close(c.fd);
            }
            connections.clear();
        }
        std::vector<std::pair<Audience, std::string>> pending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pending.swap(outbox);
        }
        for (const auto& [audience, bytes] : pending) {
            for (Connection& c : connections) {
                if (audience == Audience::All || c.role == Role::Viewer) {
                    sendTo(c, bytes);
                }
            }
        }
        std::vector<pollfd> fds;
        fds.push_back({listenFd, POLLIN, 0});
        for (Connection& c : connections) {
            fds.push_back({c.fd, POLLIN, 0});
        }
        sendKeepAlives();
        if (poll(fds.data(), fds.size(), 20) <= 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            const int fd = accept(listenFd, nullptr, nullptr);
            if (fd >= 0) {
                Connection connection;
                connection.fd = fd;
                connection.lastWrite = std::chrono::steady_clock::now();
                connections.push_back(std::move(connection));
                ++accepted;
            }
        }
        size_t index = 1;
        for (auto it = connections.begin(); it != connections.end() && index < fds.size(); ++index) {
            if ((fds[index].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                ++it;
                continue;
            }
            char buffer[16384];
            const ssize_t n = recv(it->fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                close(it->fd);
                it = connections.erase(it);
                continue;
            }
            it->reader.append(std::string(buffer, static_cast<size_t>(n)));
            WireFrame frame;
            const size_t before = it->reader.keepAlives;
            // A frame that cannot be opened is skipped; the ones behind it
            // are still read.
            while (it->reader.next(frame, serverKey, it->aesKey) ||
                   it->reader.lastFault == WireReader::Fault::Undecodable) {
                if (it->reader.lastFault == WireReader::Fault::Undecodable) {
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    log.push_back(frame);
                }
                handle(*it, frame);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                keepAlives += it->reader.keepAlives - before;
                if (it->reader.lastFault != WireReader::Fault::None) {
                    ++faults;
                }
            }
            ++it;
        }
    }
    for (Connection& c : connections) {
        close(c.fd);
    }
    connections.clear();
}

void FakeBackend::reply(Connection& connection, const WireFrame& request, uint8_t crypto,
                        const std::string& payload) {
    WireFrame answer;
    answer.crypto = crypto;
    answer.seq = sequence++;
    answer.src = 0;
    answer.dst = request.src;
    answer.cmd = request.cmd;
    answer.type = FRAME_CMD_RES;
    answer.payload = payload;
    sendTo(connection, encode(answer, connection.aesKey));
}

void FakeBackend::handle(Connection& connection, const WireFrame& frame) {
    Account current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = account;
    }
    const Json::Value request = parse(frame.payload);
    Json::Value answer(Json::objectValue);
    switch (frame.cmd) {
    case FRAME_CMD_GET_ADDR_ID: // with the registration server's key
        answer["status"] = 1;
        answer["addrId"] = current.addressId;
        answer["publicKey"] = serverKey.publicPem();
        reply(connection, frame, kCryptoNone, compact(answer));
        break;
    case FRAME_CMD_GET_SERVER_KEY:
        answer["status"] = 1;
        answer["info"]["public_key"] = serverKey.publicPem();
        reply(connection, frame, kCryptoNone, compact(answer));
        break;
    case FRAME_CMD_DISPATCH: { // the application server that holds the account
        std::lock_guard<std::mutex> lock(mutex);
        const bool known = (request.isObject() && request.get("email", "").asString() == current.email) ||
                           accountService->dispatchKnows(current, request);
        answer["status"] = known && appServerPort != 0 ? 1 : 0;
        if (answer["status"].asInt() == 1) {
            answer["serverInfo"]["server_ip"] = appServerHost;
            answer["serverInfo"]["server_port"] = appServerPort;
            // The sign-in page takes the address and password to sign in
            // with from the reply.
            answer["email"] = request.get("email", "").asString();
            answer["password"] = request.get("password", "").asString();
            if (request.isMember("type")) { // the social sign-in's identity, handed back
                answer["type"] = request.get("type", "").asString();
                answer["uuid"] = request.get("uuid", "").asString();
            }
        } else {
            answer["message"] = known ? "No application server" : "No such account";
        }
        reply(connection, frame, kCryptoNone, compact(answer));
        break;
    }
    case FRAME_CMD_SOCIAL_LOGIN:
    case FRAME_CMD_USER_LOGIN:
    case FRAME_CMD_USER_RELOGIN: {
        connection.aesKey = fromHex(request.get("token", "").asString());
        const bool ok = frame.cmd == FRAME_CMD_USER_RELOGIN ? request.get("userId", 0).asInt() == current.userId
                        : frame.cmd == FRAME_CMD_SOCIAL_LOGIN
                            ? accountService->socialSignsIn(request)
                            : accountService->passwordSignsIn(current, request.get("email", "").asString(),
                                                             request.get("password", "").asString());
        answer["status"] = ok ? 1 : 0;
        if (ok) {
            answer["mode"] = request.get("mode", 0).asInt();
            const std::string socketId = "socket-" + std::to_string(accepted.load());
            answer["userId"] = current.userId;
            answer["socketId"] = socketId;
            sessions[socketId] = Session{current.userId, connection.aesKey};
            answer["token"] = request.get("token", "").asString(); // kept by the client for its re-login
            accountService->decorateSignIn(current, answer);
            if (answer["mode"].asInt() == 1) {
                answer["modeInfo"] = viewerModeInfo(current);
            }
        } else {
            answer["message"] = "Wrong e-mail address or password";
        }
        reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compact(answer));
        break;
    }
    case FRAME_CMD_CAMERA_LOGIN:
    case FRAME_CMD_VIEWER_LOGIN:
        if (frame.type == FRAME_CMD_REQ) {
            videoLogin(connection, frame);
        }
        break;
    case FRAME_CMD_VIDEO_DATA:
        if (connection.role == Role::Camera) {
            relayVideo(connection, frame);
        }
        break;
    default:
        if (frame.type == FRAME_CMD_REQ && answerHome(frame.cmd, request, &answer)) {
            reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compact(answer));
        } else if (accountService->answer(frame.cmd, current, request, &answer)) {
            reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compact(answer));
        }
        break;
    }
}

bool FakeBackend::answerHome(uint8_t cmd, const Json::Value& request, Json::Value* reply) {
    Json::Value& out = *reply;
    std::lock_guard<std::mutex> lock(mutex);
    const bool object = request.isObject();
    switch (cmd) {
    case FRAME_CMD_SET_REGION:
        region = object ? request.get("region", "").asString() : "";
        out["status"] = 1;
        return true;
    case FRAME_CMD_USER_SET_MODE: {
        const int mode = object ? request.get("mode", 0).asInt() : 0;
        if (mode < 1 || mode > 3) {
            out["status"] = 0;
            out["message"] = "Bad mode";
            return true;
        }
        out["status"] = 1;
        out["mode"] = mode;
        if (mode == 1) {
            out["modeInfo"] = viewerModeInfo(account);
        } else if (mode == 2) {
            Json::Value info(Json::objectValue);
            info["id"] = 700 + account.userId;
            info["name"] = "This device";
            info["addr_id"] = account.addressId;
            out["modeInfo"]["cameraInfo"] = info;
        } else {
            Json::Value info(Json::objectValue);
            info["id"] = 800 + account.userId;
            info["name"] = "This device";
            info["addr_id"] = account.addressId;
            out["modeInfo"]["hubInfo"] = info;
        }
        return true;
    }
    case FRAME_CMD_CAMERA_LIST:
        out["status"] = 1;
        out["list"] = account.cameras;
        return true;
    case FRAME_CMD_GET_TIMEZONE:
        out["status"] = 1;
        out["timezone"] = account.timezone;
        return true;
    case FRAME_CMD_SET_TIMEZONE:
        if (object && request["timezone"].isString() && !request["timezone"].asString().empty()) {
            account.timezone = request["timezone"].asString();
            out["status"] = 1;
        } else {
            out["status"] = 0;
            out["message"] = "No time zone";
        }
        return true;
    case FRAME_CMD_HUB_LIST:
        out["status"] = 1;
        out["list"] = account.hubs;
        return true;
    case FRAME_CMD_NEWS: // the latest news
        out["status"] = 1;
        out["type"] = object ? request.get("type", "latest").asString() : "latest";
        out["list"] = account.news;
        return true;
    default:
        return false;
    }
}

// The video connection's login names the session of a sign-in on this
// server: its user id, its key as hex text and its socket id, and says
// which end it is (socket type 3 a viewer with 0x5B, 2 a camera with 0x5A).
void FakeBackend::videoLogin(Connection& connection, const WireFrame& frame) {
    const Json::Value request = parse(frame.payload);
    const bool viewer = frame.cmd == FRAME_CMD_VIEWER_LOGIN;
    const Session* session = nullptr;
    if (request.isObject() && request["socketId"].isString()) {
        const auto found = sessions.find(request["socketId"].asString());
        session = found != sessions.end() ? &found->second : nullptr;
    }
    const bool valid = frame.crypto == kCryptoRSA && session != nullptr && request["userId"].isInt() &&
                       request["userId"].asInt() == session->userId && request["token"].isString() &&
                       request["token"].asString() == toHex(session->aesKey) &&
                       request["socketType"].isInt() && request["socketType"].asInt() == (viewer ? 3 : 2);
    int status = valid ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (videoLoginAnswer != 0) {
            status = videoLoginAnswer;
        }
        if (status == 1) {
            ++videoLogins;
        }
    }
    if (session != nullptr) {
        connection.aesKey = session->aesKey;
    }
    connection.role = status == 1 ? (viewer ? Role::Viewer : Role::Camera) : Role::Primary;
    Json::Value answer(Json::objectValue);
    answer["status"] = status;
    reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compact(answer));
}

// What the server's relay does with a camera's video: the same payload,
// in the clear, to every viewer.
void FakeBackend::relayVideo(const Connection& from, const WireFrame& frame) {
    WireFrame relayed = frame;
    relayed.crypto = kCryptoNone;
    relayed.seq = sequence++;
    const std::string bytes = encode(relayed, "");
    for (Connection& c : connections) {
        if (&c != &from && c.role == Role::Viewer) {
            sendTo(c, bytes);
        }
    }
}

} // namespace fakeserver
