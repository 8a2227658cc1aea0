#include "app/lan/LanArea.h"

#include "app/lan/LinuxUDP.h"
#include "app/net/NetHooks.h"

namespace lan {

void registerLanArea() {
    netlink::registry().lanUdpFactory = [] { return std::make_unique<LinuxUDP>(); };
}

} // namespace lan
