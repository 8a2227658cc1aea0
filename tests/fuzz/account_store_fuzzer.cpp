// Server replies and local-network answers through the account store: one
// store whose frames go to the recording session (dropped after each
// input), in a temporary home with the file secret store and a manual clock. The first
// byte picks the handler (and, for LAN answers, the command), the rest is
// the reply. Every few inputs the store's tick runs, so the timed passes
// over what the replies left see it too.
#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "engine/base/Clock.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

class QuietLink : public account::AccountLink {
public:
    void process(float) override {}
};

QuietLink* quietLink = nullptr;
// What the store sends is kept here and dropped after each input.
tess::test::RecordingSession* session = nullptr;
AccountData* store = nullptr;
unsigned inputs = 0;

// The LAN answers the store reads: hand-over, announcement, Wi-Fi answer
// and Wi-Fi done (1 to 4), as answers (type 2) or announcements (type 3),
// and one command it does not know.
constexpr uint8_t kLanCommandCount = 5;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)tess::test::useScratchHome("tess-fuzz-account");
    unsetenv("DBUS_SESSION_BUS_ADDRESS"); // the file secret store, never a keyring
    tess::Clock::setManual(1800000000LL * 1000000LL, 1000000LL);
    session = new tess::test::RecordingSession();
    session->setHostIP("127.0.0.1");
    quietLink = new QuietLink();
    store = new AccountData(quietLink);
    store->init(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 10) {
    case 0: store->saveLoginInfo(reply); break;
    case 1: store->parseAccountInfo(reply); break;
    case 2: store->setCameraList(reply); break;
    case 3: store->setHubList(reply); break;
    case 4: store->setStorageSpaceData(reply); break;
    case 5: store->updatePlanInfo(reply); break;
    case 6: store->updateE2EEStorageSpaceList(reply); break;
    case 7: store->setCameraScheduleData(reply); break;
    default:
        store->recvUDPData(static_cast<uint8_t>(1 + (data[0] / 10) % kLanCommandCount),
                           static_cast<uint8_t>(2 + (data[0] / 50) % 2), 0xFD, reply,
                           "127.0.0." + std::to_string(1 + data[0] % 8));
        break;
    }
    if (++inputs % 16 == 0) {
        tess::Clock::advance(1100000);
        store->update(1.1f);
    }
    session->clear();
    return 0;
}
