/*
 * Resolves each hooks interface to the registered object or a shared default, and runs the
 * registered makers. The accessors read the registry on every call, so a changed member takes
 * effect at the next call.
 */
#include "app/net/NetHooks.h"

namespace netlink {

namespace {

// Made on first use and kept to the very end of the process (never
// destroyed): see the header.
template <typename Hooks>
Hooks& lasting() {
    // One instance per Hooks type; C++ makes this initialisation thread-safe, so first calls may
    // race.
    static Hooks* const instance = new Hooks();
    return *instance;
}

template <typename Hooks>
Hooks& registeredOr(Hooks* registered) {
    return registered != nullptr ? *registered : lasting<Hooks>();
}

} // namespace

NetRegistry& registry() { return lasting<NetRegistry>(); }

AccountHooks& account() { return registeredOr(registry().account); }
ShellHooks& shell() { return registeredOr(registry().shell); }
StorageHooks& storage() { return registeredOr(registry().storage); }
FtpControlHooks& ftpControl() { return registeredOr(registry().ftpControl); }

std::unique_ptr<P2PClientLink> makeP2PClient(const std::string& host, int port, int type) {
    const P2PClientFactory& factory = registry().p2pClientFactory;
    // Calling an empty std::function would throw, hence the test; callers must be ready for a null
    // pointer.
    return factory ? factory(host, port, type) : nullptr;
}

std::unique_ptr<VideoConnectionLink> makeVideoConnection() {
    const VideoConnectionFactory& factory = registry().videoConnectionFactory;
    return factory ? factory() : nullptr;
}

std::unique_ptr<LanUdpLink> makeLanUdp() {
    const LanUdpFactory& factory = registry().lanUdpFactory;
    return factory ? factory() : nullptr;
}

} // namespace netlink
