#include "tests/support/NginxServer.h"

#include "tests/support/TempHome.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace tess::test {

namespace {

constexpr std::chrono::seconds kStartDeadline{30};
constexpr int kRunningLookMillis = 100;
constexpr int kListenBacklog = 511; // nginx's own
// Asked of the plain server until it answers: nginx serves then.
constexpr const char* kReadyPath = "/tess-nginx-ready";

// A listening socket on address:port (port 0: one the system picks), and
// the port it has; {-1, 0} when it cannot be had.
std::pair<int, uint16_t> listenOn(const std::string& address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {-1, 0};
    }
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(port);
    socklen_t length = sizeof bound;
    const int yes = 1;
    if (::inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1 ||
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || ::listen(fd, kListenBacklog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        ::close(fd);
        return {-1, 0};
    }
    return {fd, ntohs(bound.sin_port)};
}

// Whether nginx answers a request on 127.0.0.1:port before the deadline;
// false at once when it ends first. The socket listens from the start (a
// connection waits for nginx there), so only an answer tells that it serves.
bool answersBefore(uint16_t port, std::chrono::steady_clock::time_point deadline, const ProgramRunner& nginx) {
    const std::string request = std::string("GET ") + kReadyPath + " HTTP/1.0\r\n\r\n";
    while (nginx.running() && std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool sent =
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
        // The wait looks at nginx between its slices: one that fails to
        // start ends it.
        bool ended = !sent;
        bool answered = false;
        while (!ended && nginx.running() && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, kRunningLookMillis) == 1) {
                char head[5] = {};
                answered = ::recv(fd, head, sizeof head, MSG_WAITALL) == 5 && std::string(head, 5) == "HTTP/";
                ended = true;
            }
        }
        ::close(fd);
        if (answered) {
            return true;
        }
        if (ended) {
            // Refused, or closed without an answer: a new connection after a pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(kRunningLookMillis));
        }
    }
    return false;
}

std::string findNginx() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx"}) {
        if (::access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return "nginx";
}

} // namespace

NginxServer::NginxServer() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tess-nginx-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
        _folder = buffer.data();
        _root = _folder + "/www";
        ::mkdir(_root.c_str(), 0700);
    }
}

NginxServer::~NginxServer() {
    stop();
    if (!_folder.empty()) {
        removeTree(_folder);
    }
}

bool NginxServer::start(const std::string& extraServerDirectives, const Tls& tls) {
    if (_folder.empty()) {
        return false;
    }
    // The listening sockets are bound here, on ports the system picks, and
    // handed to nginx, which takes sockets it inherits (named in its NGINX
    // variable) for the "listen" lines of their addresses: no other process
    // can take a port between its choice and nginx's bind.
    std::vector<int> sockets;
    const auto closeAll = [&sockets] {
        for (int fd : sockets) {
            ::close(fd);
        }
        sockets.clear();
    };
    const auto plain = listenOn("127.0.0.1", 0);
    if (plain.first < 0) {
        return false;
    }
    sockets.push_back(plain.first);
    _port = plain.second;
    _tlsPort = 0;
    if (!tls.certificateFile.empty()) {
        // The extra address shares the TLS port: a new one when the port is
        // taken there.
        constexpr int kTlsAttempts = 8;
        for (int attempt = 0; attempt < kTlsAttempts && _tlsPort == 0; ++attempt) {
            const auto secure = listenOn("127.0.0.1", 0);
            if (secure.first < 0) {
                break;
            }
            const auto extra = tls.extraAddress.empty() ? std::make_pair(-1, uint16_t{0})
                                                        : listenOn(tls.extraAddress, secure.second);
            if (!tls.extraAddress.empty() && extra.first < 0) {
                ::close(secure.first);
                continue;
            }
            sockets.push_back(secure.first);
            if (extra.first >= 0) {
                sockets.push_back(extra.first);
            }
            _tlsPort = secure.second;
        }
        if (_tlsPort == 0) {
            closeAll();
            return false;
        }
    }

    std::string config;
    // Workers of a root master would run as nobody, who cannot read the
    // private temporary folder.
    if (::geteuid() == 0) {
        config += "user root;\n";
    }
    config += "daemon off;\nworker_processes 1;\n";
    config += "pid " + _folder + "/nginx.pid;\n";
    config += "error_log " + _folder + "/error.log warn;\n";
    config += "events { worker_connections 256; }\n";
    config += "http {\n";
    config += "  access_log off;\n";
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        config += std::string("  ") + temp + "_temp_path " + _folder + "/" + temp + ";\n";
    }
    config += "  default_type application/octet-stream;\n";
    config += "  server {\n    listen 127.0.0.1:" + std::to_string(_port) + ";\n";
    config += std::string("    location = ") + kReadyPath + " { access_log off; return 204; }\n";
    config += "    root " + _root + ";\n    " + extraServerDirectives + "\n  }\n";
    if (_tlsPort != 0) {
        config += "  server {\n    listen 127.0.0.1:" + std::to_string(_tlsPort) + " ssl;\n";
        if (!tls.extraAddress.empty()) {
            config += "    listen " + tls.extraAddress + ":" + std::to_string(_tlsPort) + " ssl;\n";
        }
        config += "    ssl_certificate " + tls.certificateFile + ";\n";
        config += "    ssl_certificate_key " + tls.keyFile + ";\n";
        config += "    root " + _root + ";\n    " + extraServerDirectives + "\n  }\n";
    }
    config += "}\n";
    const std::string configPath = _folder + "/nginx.conf";
    if (!writeFile(configPath, config)) {
        closeAll();
        return false;
    }

    // The program has them as 3, 4, ...; the test's copies close once it runs.
    std::string inherited = "NGINX=";
    for (size_t i = 0; i < sockets.size(); ++i) {
        inherited += std::to_string(3 + i) + ";";
    }
    const bool started =
        _nginx.start({findNginx(), "-p", _folder + "/", "-c", configPath, "-e", _folder + "/error.log"},
                     _folder + "/nginx.out", {inherited}, sockets);
    closeAll();
    if (!started) {
        return false;
    }
    // The TLS server is served by the same worker, from the same start.
    return answersBefore(_port, std::chrono::steady_clock::now() + kStartDeadline, _nginx);
}

void NginxServer::stop() {
    if (_nginx.running()) {
        _nginx.stop();
    }
}

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

std::string NginxServer::tlsUrl(const std::string& path, const std::string& host) const {
    return "https://" + host + ":" + std::to_string(_tlsPort) + path;
}

std::string NginxServer::lastError() const {
    return _nginx.output() + readFile(_folder + "/error.log");
}

} // namespace tess::test
