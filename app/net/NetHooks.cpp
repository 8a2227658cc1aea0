#include "app/net/NetHooks.h"

#include <atomic>
#include <mutex>

namespace netlink {

namespace {

AccountHooks defaultAccount;
ShellHooks defaultShell;
StorageHooks defaultStorage;
FtpControlHooks defaultFtpControl;
std::atomic<AccountHooks*> accountHooks{&defaultAccount};
std::atomic<ShellHooks*> shellHooks{&defaultShell};
std::atomic<StorageHooks*> storageHooks{&defaultStorage};
std::atomic<FtpControlHooks*> ftpControlHooks{&defaultFtpControl};

std::mutex factoryMutex; // guards the factories
P2PClientFactory p2pFactory;
VideoConnectionFactory videoFactory;
LanUdpFactory lanFactory;

} // namespace

AccountHooks& account() { return *accountHooks.load(); }
ShellHooks& shell() { return *shellHooks.load(); }
StorageHooks& storage() { return *storageHooks.load(); }
FtpControlHooks& ftpControl() { return *ftpControlHooks.load(); }

void setAccountHooks(AccountHooks* hooks) { accountHooks = hooks != nullptr ? hooks : &defaultAccount; }
void setShellHooks(ShellHooks* hooks) { shellHooks = hooks != nullptr ? hooks : &defaultShell; }
void setStorageHooks(StorageHooks* hooks) { storageHooks = hooks != nullptr ? hooks : &defaultStorage; }
void setFtpControlHooks(FtpControlHooks* hooks) {
    ftpControlHooks = hooks != nullptr ? hooks : &defaultFtpControl;
}

void setP2PClientFactory(P2PClientFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    p2pFactory = std::move(factory);
}

void setVideoConnectionFactory(VideoConnectionFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    videoFactory = std::move(factory);
}

std::unique_ptr<P2PClientLink> makeP2PClient(const std::string& host, int port, int type) {
    P2PClientFactory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex);
        factory = p2pFactory;
    }
    return factory ? factory(host, port, type) : nullptr;
}

std::unique_ptr<VideoConnectionLink> makeVideoConnection() {
    VideoConnectionFactory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex);
        factory = videoFactory;
    }
    return factory ? factory() : nullptr;
}

void setLanUdpFactory(LanUdpFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    lanFactory = std::move(factory);
}

std::unique_ptr<LanUdpLink> makeLanUdp() {
    LanUdpFactory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex);
        factory = lanFactory;
    }
    return factory ? factory() : nullptr;
}

} // namespace netlink
