// Server replies through the session manager's handler: the first byte
// picks the command among those it handles (or any byte), the second the
// frame type and the manager's state, the rest is the payload. The manager
// runs over a link that never connects, with the hooks' null defaults and
// settings in a temporary home; whatever arrives must leave it in one of
// its states, with a bounded queue.
#include "app/common/Globals.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/ServerChangeMgr.h"
#include "engine/base/Clock.h"
#include "tests/support/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const uint8_t kCommands[] = {2, 3, 5, 8, 18, 36, 64, 102, 131, 135, 136, 177, 179};

struct Session {
    qel::EventCustonListenerManager bus{nullptr};
    std::unique_ptr<LinuxNetMgr> link = std::make_unique<LinuxNetMgr>(&bus);
    std::unique_ptr<ServerChangeMgr> manager = std::make_unique<ServerChangeMgr>(nullptr, link.get(), &bus);
};

Session* session = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)tess::test::useScratchHome("tess-fuzz-home");
    unsetenv("DBUS_SESSION_BUS_ADDRESS"); // the file secret store, never a keyring
    tess::Clock::setManual(1800000000LL * 1000000LL, 0);
    REGISTER_SERVERR_DOMAIN = "127.0.0.1";
    REGISTER_SERVERR_IP = "127.0.0.1";
    REGISTER_SERVERR_PORT = 9; // never reached: the link is never run
    session = new Session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t pick = data[0];
    const uint8_t cmd = pick < 2 * sizeof kCommands ? kCommands[pick % sizeof kCommands] : pick;
    const uint8_t type = data[1] & 1;
    session->manager->setChangeStatus(static_cast<ServerChangeMgr::Status>((data[1] >> 1) % 7));
    EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_NONE, 1, 0, 0, cmd, type,
                                 std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    session->manager->onServerFrameEvent(&frame);
    session->manager->update(0.1f);
    tess::Clock::advance(100000);
    const int status = session->manager->getStatus();
    if (status < ServerChangeMgr::REGISTER_SERVER_CONNECT || status > ServerChangeMgr::APP_SERVER_READY) {
        std::abort();
    }
    if (session->manager->queuedCount() > 1000) {
        session->manager->cleanQueue();
    }
    return 0;
}
