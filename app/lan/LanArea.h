// The local-network area's registration with the areas below it: the
// server link's maker of its LAN discovery socket (a LinuxUDP over the
// process-wide account store and key), through which the session's
// datagrams go (netlink::session().sendUDPFrame). The program's main calls
// it once at start-up, before the link is made; tests call it too. Main
// thread only.
#pragma once

namespace lan {

void registerLanArea();

} // namespace lan
