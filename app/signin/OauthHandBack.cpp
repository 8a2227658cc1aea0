// The social sign-in's hand-back over a per-user local socket.
#include "app/signin/OauthHandBack.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace signin {

namespace {

bool fillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        return false;
    }
    return credentials.uid == getuid();
}

bool isValidText(const std::string& text) {
    if (text.empty() || text.size() > OauthHandBack::kMaxText) {
        return false;
    }
    for (unsigned char c : text) {
        if (c < 0x21 || c > 0x7E) {
            return false;
        }
    }
    return text.rfind("type=", 0) == 0 || text.rfind("uuid=", 0) == 0 ||
           text.find("&type=") != std::string::npos || text.find("&uuid=") != std::string::npos;
}

// A blocking unix-socket client connected to the path, or -1.
int connectTo(const std::string& path) {
    sockaddr_un address;
    if (!fillAddress(path, &address)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    timeval timeout{OauthHandBack::kForwardTimeoutMs / 1000, (OauthHandBack::kForwardTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

OauthHandBack::~OauthHandBack() {
    stop();
}

std::string OauthHandBack::socketPath() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir == nullptr || dir[0] != '/') {
        return "";
    }
    struct stat info {};
    if (stat(dir, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0) {
        return "";
    }
    std::string path(dir);
    if (path.back() != '/') {
        path += '/';
    }
    return path + kSocketName;
}

bool OauthHandBack::start() {
    if (m_listenFd >= 0) {
        return true;
    }
    const std::string path = socketPath();
    sockaddr_un address;
    if (!fillAddress(path, &address)) {
        tess::log("social sign-in: no private runtime directory for the hand-back");
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int probe = errno == EADDRINUSE ? connectTo(path) : -1;
        if (probe >= 0) {
            // Another of this user's programs is waiting for a hand-back.
            close(probe);
            close(fd);
            tess::log("social sign-in: another window is waiting for the hand-back");
            return false;
        }
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || unlink(path.c_str()) != 0 ||
            bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            tess::log("social sign-in: the hand-back socket could not be made");
            return false;
        }
    }
    chmod(path.c_str(), 0600);
    if (listen(fd, kBacklog) != 0) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    m_listenFd = fd;
    m_path = path;
    return true;
}

void OauthHandBack::stop() {
    dropClient();
    if (m_listenFd >= 0) {
        close(m_listenFd);
        m_listenFd = -1;
        unlink(m_path.c_str());
        m_path.clear();
    }
}

void OauthHandBack::dropClient() {
    if (m_clientFd >= 0) {
        close(m_clientFd);
        m_clientFd = -1;
    }
    m_buffer.clear();
}

bool OauthHandBack::poll(std::string* text) {
    if (m_listenFd < 0) {
        return false;
    }
    if (m_clientFd < 0) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        if (!peerIsThisUser(fd)) {
            close(fd);
            tess::log("social sign-in: a hand-back from another user was refused");
            return false;
        }
        m_clientFd = fd;
        m_clientSince = tess::Clock::monotonicMicros();
        m_buffer.clear();
    }
    char chunk[512];
    for (;;) {
        const ssize_t got = read(m_clientFd, chunk, sizeof chunk);
        if (got > 0) {
            m_buffer.append(chunk, static_cast<size_t>(got));
            if (m_buffer.size() > kMaxText) {
                dropClient();
                return false;
            }
            continue;
        }
        if (got == 0) {
            std::string received = m_buffer;
            dropClient();
            while (!received.empty() && (received.back() == '\n' || received.back() == '\r')) {
                received.pop_back();
            }
            if (!isValidText(received)) {
                tess::log("social sign-in: a malformed hand-back was ignored");
                return false;
            }
            if (text != nullptr) {
                *text = received;
            }
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            dropClient();
            return false;
        }
        break;
    }
    if (tess::Clock::monotonicMicros() - m_clientSince > kClientTimeoutMicros) {
        dropClient();
    }
    return false;
}

std::string OauthHandBack::handBackText(const std::string& argument) {
    const size_t query = argument.find('?');
    const std::string text = query == std::string::npos ? argument : argument.substr(query + 1);
    return isValidText(text) ? text : "";
}

bool OauthHandBack::forward(const std::string& text) {
    if (!isValidText(text)) {
        return false;
    }
    const int fd = connectTo(socketPath());
    if (fd < 0) {
        return false;
    }
    bool sent = peerIsThisUser(fd);
    size_t offset = 0;
    while (sent && offset < text.size()) {
        const ssize_t wrote = send(fd, text.data() + offset, text.size() - offset, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            sent = false;
            break;
        }
        offset += static_cast<size_t>(wrote);
    }
    close(fd);
    return sent;
}

} // namespace signin
