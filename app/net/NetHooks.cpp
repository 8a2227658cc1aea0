#include "app/net/NetHooks.h"

namespace netlink {

namespace {

AccountHooks defaultAccount;
ShellHooks defaultShell;
StorageHooks defaultStorage;
FtpControlHooks defaultFtpControl;

template <typename Hooks>
Hooks& registeredOr(Hooks* registered, Hooks& fallback) {
    return registered != nullptr ? *registered : fallback;
}

} // namespace

NetRegistry& registry() {
    static NetRegistry instance;
    return instance;
}

AccountHooks& account() { return registeredOr(registry().account, defaultAccount); }
ShellHooks& shell() { return registeredOr(registry().shell, defaultShell); }
StorageHooks& storage() { return registeredOr(registry().storage, defaultStorage); }
FtpControlHooks& ftpControl() { return registeredOr(registry().ftpControl, defaultFtpControl); }

std::unique_ptr<P2PClientLink> makeP2PClient(const std::string& host, int port, int type) {
    const P2PClientFactory& factory = registry().p2pClientFactory;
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
