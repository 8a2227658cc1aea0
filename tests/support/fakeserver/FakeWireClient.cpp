/*
 * A blocking client for a server on the loopback address, one connection at a time. connectTo
 * comes first, then signIn, which sets the source that send stamps on frames from then on.
 * Received bytes collect in the reader, from which next takes one frame at a time; nextOf builds
 * on it to wait for a given command. The one AES key serves both directions.
 */
#include "tests/support/fakeserver/FakeWireClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <json/json.h>
#include <sstream>

namespace fakeserver {

FakeWireClient::FakeWireClient(std::string aesKey) : key(std::move(aesKey)) {}

FakeWireClient::~FakeWireClient() {
    close();
}

bool FakeWireClient::connectTo(uint16_t port) {
    // Ends any earlier connection and empties the reader, so that half a frame from it cannot run
    // into the new stream.
    close();
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    return true;
}

void FakeWireClient::close() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    reader = WireReader();
}

// True only for a JSON object with status 1. The answer's text is kept in lastSignIn even when the
// sign-in is refused.
bool FakeWireClient::signIn(uint32_t source, const std::string& email, const std::string& password, int mode,
                            std::chrono::milliseconds deadline) {
    sourceId = source;
    Json::Value login(Json::objectValue);
    login["email"] = email;
    login["password"] = password;
    login["mode"] = mode;
    login["token"] = toHex(key);
    WireFrame frame;
    frame.crypto = kCryptoNone; // the link sends it under RSA; the fake reads either
    frame.cmd = FRAME_CMD_USER_LOGIN;
    frame.type = FRAME_CMD_REQ;
    frame.payload = compactJson(login);
    WireFrame answer;
    if (!send(frame) || !nextOf(FRAME_CMD_USER_LOGIN, answer, deadline)) {
        return false;
    }
    lastSignIn = answer.payload;
    Json::Value reply;
    Json::CharReaderBuilder readerBuilder;
    std::istringstream in(answer.payload);
    std::string errors;
    return Json::parseFromStream(readerBuilder, in, &reply, &errors) && reply.isObject() &&
           reply.get("status", 0).asInt() == 1;
}

// The frame is a copy, so the caller's keeps its own src and seq. A number is used up even if
// sending then fails, and the count runs on over a reconnect.
bool FakeWireClient::send(WireFrame frame) {
    if (fd < 0) {
        return false;
    }
    frame.src = sourceId;
    frame.seq = sequence++;
    const std::string bytes = encode(frame, key);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
        // connection closed by the peer into an error instead of a SIGPIPE that would end the
        // process.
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

bool FakeWireClient::next(WireFrame& out, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (fd >= 0) {
        // The buffer is tried before the socket: one recv may have brought several frames, and
        // polling first could wait while one lies ready.
        if (reader.next(out, unused, key)) {
            return true;
        }
        if (reader.lastFault != WireReader::Fault::None) {
            return false;
        }
        // Worked out anew each round, so data trickling in cannot stretch the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[16384];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that the peer has closed the connection.
        if (n <= 0) {
            return false;
        }
        reader.append(std::string(buffer, static_cast<size_t>(n)));
    }
    return false;
}

// Frames of other commands met on the way are dropped, so wait for answers in the order they come.
// The deadline covers them all: of 500 ms, a push arriving after 200 leaves 300. After false, out
// may hold one of those dropped.
bool FakeWireClient::nextOf(uint8_t cmd, WireFrame& out, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !next(out, left)) {
            return false;
        }
        if (out.cmd == cmd) {
            return true;
        }
    }
}

} // namespace fakeserver
