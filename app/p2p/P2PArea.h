// The peer-to-peer area's registration: the server link's maker of the one
// P2PClient (netlink::registry().p2pClientFactory). The program's main calls
// it before the application runs, and tests that want a real client too.
#pragma once

namespace p2p {

void registerP2PArea();

} // namespace p2p
