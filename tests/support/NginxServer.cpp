#include "tests/support/NginxServer.h"

#include "tests/support/FreePort.h"
#include "tests/support/TempHome.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tess::test {

namespace {

constexpr std::chrono::seconds kStartDeadline{30};
constexpr std::chrono::milliseconds kConnectRetry{10};

bool accepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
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
    const auto ports = freePortPair();
    _port = ports.first;
    _tlsPort = tls.certificateFile.empty() ? 0 : ports.second;
    if (_port == 0) {
        return false;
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
        return false;
    }

    if (!_nginx.start({findNginx(), "-p", _folder + "/", "-c", configPath, "-e", _folder + "/error.log"},
                      _folder + "/nginx.out")) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!_nginx.running()) {
            return false;
        }
        if (accepts(_port) && (_tlsPort == 0 || accepts(_tlsPort))) {
            return true;
        }
        std::this_thread::sleep_for(kConnectRetry);
    }
    return false;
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
