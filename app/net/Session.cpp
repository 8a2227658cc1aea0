#include "app/net/Session.h"

#include "app/net/ConnectState.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "engine/base/Director.h"

namespace netlink {

namespace {

// Forwards to the link's and the session manager's singletons, made on
// first use, as the areas did before the seam.
class LinkSession final : public Session {
public:
    bool sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                   uint32_t destination) override {
        return LinuxNetMgr::getInstance()->sendFrame(cmd, type, payload, crypto, destination);
    }
    bool sendFrame2(uint8_t cmd, uint8_t type, const std::string& payload, int* sequence, int crypto,
                    uint32_t destination) override {
        int ignored = 0;
        return LinuxNetMgr::getInstance()->sendFrame2(cmd, type, payload, sequence != nullptr ? sequence : &ignored,
                                                      crypto, destination);
    }
    bool queueFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                    uint32_t destination) override {
        return ServerChangeMgr::getInstance()->sendFrame(cmd, type, payload, crypto, destination);
    }
    bool queueFrameIfLinked(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                            uint32_t destination) override {
        return ServerChangeMgr::getInstance()->sendFrameIfLinked(cmd, type, payload, crypto, destination);
    }
    bool sendP2PFrame(uint32_t kind, const std::string& data) override {
        return LinuxNetMgr::getInstance()->sendP2PFrame(kind, data);
    }
    bool sendP2PFrame2(uint32_t kind, const std::string& data) override {
        return LinuxNetMgr::getInstance()->sendP2PFrame2(kind, data);
    }
    void sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                      const std::string& address) override {
        if (address.empty()) {
            LinuxNetMgr::getInstance()->sendUDPFrame(cmd, type, crypto, payload);
        } else {
            LinuxNetMgr::getInstance()->sendUDPFrame(cmd, type, crypto, payload, address);
        }
    }
    bool isLinked() override {
        LinuxNetMgr* link = LinuxNetMgr::getInstance();
        return !link->CheckIsDisconnect() && link->GetConnectState() == kConnected;
    }
    int connectState() override { return LinuxNetMgr::getInstance()->GetConnectState(); }
    bool isLoginSuccess() override { return LinuxNetMgr::getInstance()->getIsLoginSuccess(); }
    bool checkVideoConnect() override { return LinuxNetMgr::getInstance()->checkVideoConnect(); }
    bool isRegisterServer() override { return ServerChangeMgr::getInstance()->isRegisterServer(); }
    std::string hostIP() override { return LinuxNetMgr::getInstance()->getHostIP(); }
    qel::EventCustonListenerManager& bus() override { return *qel::EventCustonListenerManager::getInstance(); }
    tess::Scheduler* scheduler() override { return tess::Director::getInstance()->getScheduler(); }
};

} // namespace

Session& linkSession() {
    // Never destroyed: a thread still sending while the process's static
    // objects go finds it whole.
    static Session* const instance = new LinkSession();
    return *instance;
}

Session& session() {
    Session* registered = registry().session;
    return registered != nullptr ? *registered : linkSession();
}

} // namespace netlink
