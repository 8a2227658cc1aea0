// tess_storage_host --port P --address ID --home DIR --server-key HEX
// [--email E --password W]: the test host of the stored-recording frame
// server. It signs in to the fake back end (registration server on port P)
// through the program's own server link, as the hub whose record carries
// the address id ID, and serves the clips under DIR/storage/ to the
// viewers whose requests the link brings, until it is interrupted. The
// server key deciphers the clips' heads. Writes "serving as ID" once it is
// signed in, and one line per stream started or ended.
#include "tests/support/storagehost/StorageLink.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/recordings/LocalStorageServer.h"
#include "engine/platform/FileUtils.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

int usage() {
    std::fprintf(stderr, "usage: tess_storage_host --port P --address ID --home DIR --server-key HEX\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    long port = 0;
    unsigned long address = 0;
    std::string home;
    std::string serverKey;
    std::string email = "user@example.com";
    std::string password = "secret";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--port") {
            port = std::strtol(value.c_str(), nullptr, 10);
        } else if (option == "--address") {
            address = std::strtoul(value.c_str(), nullptr, 10);
        } else if (option == "--home") {
            home = value;
        } else if (option == "--server-key") {
            serverKey = QelUtils::HexStringtoString(value);
        } else if (option == "--email") {
            email = value;
        } else if (option == "--password") {
            password = value;
        } else {
            return usage();
        }
    }
    if (port <= 0 || port > 65535 || address == 0 || address >= 0xFFFFFFFFul || home.empty() ||
        serverKey.size() != 16) {
        return usage();
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    tess::FileUtils::getInstance()->setWritablePath(home + "/");
    tess::test::StorageLink link(static_cast<uint16_t>(port), static_cast<uint32_t>(address));
    AccountData::getInstance()->setServerKey(serverKey);
    if (!link.signIn(email, password, 3)) {
        std::printf("sign-in failed\n");
        return 1;
    }
    // Hears the requests of the link's bus; acts only on those the signed-in
    // link brings to this address.
    LocalStorageServer server;
    std::printf("serving as %lu\n", address);
    size_t streams = 0;
    auto last = std::chrono::steady_clock::now();
    while (!stopRequested) {
        const auto now = std::chrono::steady_clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        link.pump(dt);
        server.update(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (server.streams().size() != streams) {
            streams = server.streams().size();
            std::printf("streams %zu\n", streams);
        }
    }
    return 0;
}
