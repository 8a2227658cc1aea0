// A UPnP gateway for the tests of the UPnP client and of the forms that
// use it: miniupnpd with its nftables chains in a second network
// namespace, reached from the test's namespace across the veth pair
// lan1 (192.168.77.2, here) - lan0 (192.168.77.1, the gateway), with a
// WAN side of its own (wan0, 45.45.45.45). It maps external ports
// 1024-65535 to clients of 192.168.77.0/24 and refuses the rest.
//
// Made inside a test that runs in its own namespace (LanNamespace.h).
#pragma once

#include "tests/app/lan/LanNamespace.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace lantest {

inline constexpr const char* kGatewayAddress = "192.168.77.1";
inline constexpr const char* kClientAddress = "192.168.77.2";
inline constexpr const char* kExternalAddress = "45.45.45.45";
// System tools by their full paths: /usr/sbin is not on a user's PATH.
inline constexpr const char* kNftables = "/usr/sbin/nft";
inline constexpr const char* kMiniupnpd = "/usr/sbin/miniupnpd";

inline constexpr const char* kGatewayRules = R"(table inet filter {
  chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; }
  chain miniupnpd { }
  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
  chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }
  chain prerouting_miniupnpd { }
  chain postrouting_miniupnpd { }
}
)";

inline constexpr const char* kGatewayConfig = R"(ext_ifname=wan0
listening_ip=lan0
http_port=5555
enable_natpmp=no
enable_upnp=yes
secure_mode=no
system_uptime=yes
uuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b
allow 1024-65535 192.168.77.0/24 1-65535
deny 0-65535 0.0.0.0/0 0-65535
)";

inline std::string writeArtifact(const std::string& name, const std::string& text) {
    const std::string path = tess::test::artifactPath(name);
    std::ofstream(path) << text;
    return path;
}

// The client's namespace and the gateway's, joined by lan1 - lan0.
class GatewayNetwork {
public:
    GatewayNetwork() {
        peer.addLink("lan1", {std::string(kClientAddress) + "/24"}, "lan0", {std::string(kGatewayAddress) + "/24"});
        mustRun({"ip", "route", "add", "default", "via", kGatewayAddress, "dev", "lan1"});
    }
    PeerNamespace peer;
};

// The routes, rules and daemon of the gateway: started in network's peer
// and found by a search from here (upnpc's, each waiting up to 2 s).
inline void startMiniupnpd(const GatewayNetwork& network, tess::test::ProgramRunner& daemon) {
    const PeerNamespace& gateway = network.peer;
    mustRun(gateway.inside({"ip", "link", "add", "wan0", "type", "veth", "peer", "name", "wan1"}));
    mustRun(gateway.inside({"ip", "addr", "add", std::string(kExternalAddress) + "/24", "dev", "wan0"}));
    mustRun(gateway.inside({"ip", "link", "set", "wan0", "up"}));
    mustRun(gateway.inside({"ip", "link", "set", "wan1", "up"}));
    mustRun(gateway.inside({"ip", "route", "add", "default", "via", "45.45.45.1", "dev", "wan0"}));
    mustRun(gateway.inside({kNftables, "-f", writeArtifact("miniupnpd.nft", kGatewayRules)}));

    const std::string pidFile = tess::test::artifactPath("miniupnpd.pid");
    std::remove(pidFile.c_str()); // a file left by an earlier run would stop the daemon
    ASSERT_TRUE(daemon.start(gateway.inside({kMiniupnpd, "-d", "-f",
                                             writeArtifact("miniupnpd.conf", kGatewayConfig), "-P", pidFile}),
                             tess::test::artifactPath("miniupnpd.log")));
    ASSERT_TRUE(daemon.waitFor("HTTP listening on port")) << daemon.output();
    // The daemon answers searches a moment after it listens.
    bool found = false;
    for (int attempt = 0; attempt < 10 && !found; ++attempt) {
        found = tess::test::runProgram({"upnpc", "-m", "lan1", "-s"}).output.find(
                    std::string("ExternalIPAddress = ") + kExternalAddress) != std::string::npos;
    }
    ASSERT_TRUE(found) << daemon.output();
}

// The gateway's table as upnpc lists it.
inline std::string upnpcList() {
    return tess::test::runProgram({"upnpc", "-u", "http://192.168.77.1:5555/rootDesc.xml", "-l"}).output;
}

} // namespace lantest
