// The program's own server link (its process-wide link, session manager,
// event bus and account store) signed in to the fake back end on
// loopback, for the programs of the storage-frame tests: the viewer test
// and the frame server's host each run one. The sign-in goes the way the
// sign-in page's does: the registration server's address and key, the
// dispatch request, the switch to the application server it names and the
// login there in the mode given. The main thread is driven by pump.
#pragma once

#include "engine/base/Scheduler.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tess::test {

class StorageLink {
public:
    // `address`: the address id this install already holds ("SRC"; a hub's
    // record carries it), or 0 to be given one by the registration server.
    StorageLink(uint16_t registrationPort, uint32_t address);
    // Stops the link's threads, as the program does at its exit, so that
    // none outlives what it calls.
    ~StorageLink();
    StorageLink(const StorageLink&) = delete;
    StorageLink& operator=(const StorageLink&) = delete;

    // Signs in; true once the application server has accepted the login.
    bool signIn(const std::string& email, const std::string& password, int mode, double seconds = 30);
    // One main-thread step: the scheduler (bus, account jobs) and the link's check.
    void pump(float dt = 0.02f);
    bool pumpUntil(const std::function<bool()>& condition, double seconds = 30);

private:
    Scheduler scheduler;
};

} // namespace tess::test
