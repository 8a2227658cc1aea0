#include "app/p2p/P2PArea.h"

#include "app/net/NetHooks.h"
#include "app/p2p/P2PClient.h"

namespace p2p {

void registerP2PArea() {
    netlink::registry().p2pClientFactory = [](const std::string& host, int port, int type) {
        return std::make_unique<P2PClient>(host, port, static_cast<uint8_t>(type));
    };
}

} // namespace p2p
