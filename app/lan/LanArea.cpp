#include "app/lan/LanArea.h"

#include "app/account/AccountLinks.h"
#include "app/lan/LinuxUDP.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"

namespace lan {

void registerLanArea() {
    netlink::registry().lanUdpFactory = [] { return std::make_unique<LinuxUDP>(); };
    account::registry().udpSender = [](uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                                       const std::string& address) {
        LinuxNetMgr::getInstance()->sendUDPFrame(cmd, type, crypto, payload, address);
    };
}

} // namespace lan
