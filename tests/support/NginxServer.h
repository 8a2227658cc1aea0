// A real nginx on loopback for tests and benchmarks of HTTP clients, never
// the system's service: its configuration, document root, logs, pid file
// and temporary folders live in a new temporary folder, it runs in the
// foreground ("daemon off") as a child of the test, and it listens on
// 127.0.0.1 at a port the system picks, plus a TLS port when a certificate
// is given (the sockets are bound by the test and handed to nginx, so no
// other process can take a port before nginx has it).
//
//     NginxServer nginx;
//     ASSERT_TRUE(writeFile(nginx.root() + "/a.txt", "hello"));
//     ASSERT_TRUE(nginx.start("location = /moved { return 302 /a.txt; }"));
//     std::string url = nginx.url("/a.txt");
//
// One thread uses an object; the destructor stops nginx and removes the
// folder.
#pragma once

#include "tests/support/ProgramRunner.h"

#include <cstdint>
#include <string>

namespace tess::test {

class NginxServer {
public:
    struct Tls {
        std::string certificateFile; // PEM, the chain the server presents
        std::string keyFile;         // PEM
        // Addresses besides 127.0.0.1 the TLS server listens on (e.g.
        // "127.0.0.2", to reach it by a name its certificate lacks).
        std::string extraAddress;
    };

    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // The document root (exists from construction on): files written here
    // are served.
    const std::string& root() const { return _root; }
    // The temporary folder, for the test's own files.
    const std::string& folder() const { return _folder; }

    // Starts nginx with the extra directives inside each server block, and
    // a TLS server when tls.certificateFile is set; true once it accepts
    // connections (false, with nginx's error log in lastError(), when it
    // did not start or accept within the deadline).
    [[nodiscard]] bool start(const std::string& extraServerDirectives = "", const Tls& tls = Tls());
    void stop();

    uint16_t port() const { return _port; }
    uint16_t tlsPort() const { return _tlsPort; }
    std::string url(const std::string& path) const;
    std::string tlsUrl(const std::string& path, const std::string& host = "127.0.0.1") const;
    std::string lastError() const;

private:
    std::string _folder;
    std::string _root;
    uint16_t _port = 0;
    uint16_t _tlsPort = 0;
    ProgramRunner _nginx;
};

} // namespace tess::test
