// The UPnP client in a network namespace of its own, against a gateway in
// a second namespace across a veth pair (the LAN side; the gateway has a
// WAN side of its own): miniupnpd with its nftables chains, cross-checked
// by upnpc, and a python3 fake gateway for the failure cases.
#include "app/lan/UPnPPortMap.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

constexpr const char* kGatewayAddress = "192.168.77.1";
constexpr const char* kClientAddress = "192.168.77.2";

const char* const kRules = R"(table inet filter {
  chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; }
  chain miniupnpd { }
  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
  chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }
  chain prerouting_miniupnpd { }
  chain postrouting_miniupnpd { }
}
)";

const char* const kConfig = R"(ext_ifname=wan0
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

std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = tess::test::artifactPath(name);
    std::ofstream(path) << text;
    return path;
}

// The client's namespace and the gateway's, joined by lan1 - lan0.
class GatewayNetwork {
public:
    GatewayNetwork() {
        peer.addLink("lan1", {std::string(kClientAddress) + "/24"}, "lan0", {std::string(kGatewayAddress) + "/24"});
        lantest::mustRun({"ip", "route", "add", "default", "via", kGatewayAddress, "dev", "lan1"});
    }
    lantest::PeerNamespace peer;
};

UPnPPortMap::Waits quickWaits() {
    UPnPPortMap::Waits waits;
    waits.ssdpMs = 3000;
    waits.connectMs = 2000;
    waits.answerMs = 1500;
    return waits;
}

std::string upnpcList() {
    return tess::test::runProgram({"upnpc", "-u", "http://192.168.77.1:5555/rootDesc.xml", "-l"}).output;
}

TEST(UPnPPortMap, FindsMiniupnpdAndAddsListsAndDeletesAMapping) {
    LAN_TEST_IN_NAMESPACE();
    GatewayNetwork network;
    const lantest::PeerNamespace& gateway = network.peer;
    lantest::mustRun(gateway.inside({"ip", "link", "add", "wan0", "type", "veth", "peer", "name", "wan1"}));
    lantest::mustRun(gateway.inside({"ip", "addr", "add", "45.45.45.45/24", "dev", "wan0"}));
    lantest::mustRun(gateway.inside({"ip", "link", "set", "wan0", "up"}));
    lantest::mustRun(gateway.inside({"ip", "link", "set", "wan1", "up"}));
    lantest::mustRun(gateway.inside({"ip", "route", "add", "default", "via", "45.45.45.1", "dev", "wan0"}));
    lantest::mustRun(gateway.inside({"nft", "-f", writeFile("miniupnpd.nft", kRules)}));

    const std::string pidFile = tess::test::artifactPath("miniupnpd.pid");
    std::remove(pidFile.c_str()); // a file left by an earlier run would stop the daemon
    tess::test::ProgramRunner daemon;
    ASSERT_TRUE(daemon.start(gateway.inside({"/usr/sbin/miniupnpd", "-d", "-f", writeFile("miniupnpd.conf", kConfig),
                                             "-P", pidFile}),
                             tess::test::artifactPath("miniupnpd.log")));
    ASSERT_TRUE(daemon.waitFor("HTTP listening on port")) << daemon.output();
    // The daemon answers searches a moment after it listens: wait until
    // upnpc's own search finds it (each search waits up to 2 s).
    bool found = false;
    for (int attempt = 0; attempt < 10 && !found; ++attempt) {
        found = tess::test::runProgram({"upnpc", "-m", "lan1", "-s"}).output.find("ExternalIPAddress = 45.45.45.45") !=
                std::string::npos;
    }
    ASSERT_TRUE(found) << daemon.output();

    UPnPPortMap map;
    ASSERT_EQ(map.init(), 0) << daemon.output();
    EXPECT_EQ(map.getRouterIP(), kGatewayAddress);
    EXPECT_EQ(map.getRouterPort(), "5555");
    EXPECT_EQ(map.getControlURL(), "/ctl/IPConn");
    EXPECT_EQ(map.getExternalIPAddress(), "45.45.45.45");

    UPnPPortMap::PortMapInfo camera;
    camera.localIP = kClientAddress;
    camera.localPort = "8080";
    camera.externalPort = "18080";
    camera.protocolName = "TCP";
    EXPECT_EQ(map.addPortMapping(camera), 0);
    UPnPPortMap::PortMapInfo named = camera;
    named.externalPort = "18081";
    named.description = "hall <cam> & door";
    EXPECT_EQ(map.addPortMapping(named), 0);

    const std::list<UPnPPortMap::PortMapInfo> entries = map.getPortMappingList();
    ASSERT_EQ(entries.size(), 2u);
    const auto entryFor = [&entries](const std::string& externalPort) {
        for (const UPnPPortMap::PortMapInfo& entry : entries) {
            if (entry.externalPort == externalPort) {
                return entry;
            }
        }
        return UPnPPortMap::PortMapInfo();
    };
    const UPnPPortMap::PortMapInfo plain = entryFor("18080");
    EXPECT_EQ(plain.localIP, kClientAddress);
    EXPECT_EQ(plain.localPort, "8080");
    EXPECT_EQ(plain.protocolName, "TCP");
    EXPECT_EQ(entryFor("18081").description, "hall &lt;cam&gt; &amp; door"); // as the gateway writes it
    const std::string listed = upnpcList();
    EXPECT_NE(listed.find("TCP 18080->192.168.77.2:8080"), std::string::npos) << listed;
    // The escaped description made a well-formed body; the gateway's reply
    // carries it escaped again, and neither reader decodes entities.
    EXPECT_NE(listed.find("TCP 18081->192.168.77.2:8080  'hall &lt;cam&gt; &amp; door'"), std::string::npos) << listed;

    // Refused before anything is sent.
    for (const auto& [port, address] : std::vector<std::pair<std::string, std::string>>{
             {"0", kClientAddress}, {"65536", kClientAddress}, {"80</NewExternalPort>", kClientAddress},
             {"18090", "192.168.77"}, {"18090", "192.168.77.2</NewInternalClient>"}}) {
        UPnPPortMap::PortMapInfo bad = camera;
        bad.externalPort = port;
        bad.localIP = address;
        EXPECT_EQ(map.addPortMapping(bad), -1) << port << " " << address;
    }
    EXPECT_EQ(map.getPortMappingList().size(), 2u);

    EXPECT_GT(map.deletePortMapping(camera), 0);
    EXPECT_GT(map.deletePortMapping(named), 0);
    EXPECT_TRUE(map.getPortMappingList().empty());
    EXPECT_EQ(upnpcList().find("18080->"), std::string::npos);
    daemon.stop();
}

class FakeGateway {
public:
    FakeGateway(const lantest::PeerNamespace& gateway, const std::string& mode) {
        EXPECT_TRUE(process.start(gateway.inside({"/usr/bin/python3",
                                                  tess::test::inputPath("app/lan", "lan_fake_gateway.py"), mode,
                                                  kGatewayAddress}),
                                  tess::test::artifactPath("lan-fake-gateway-" + mode + ".log")));
        EXPECT_TRUE(process.waitFor("ready")) << process.output();
    }
    tess::test::ProgramRunner process;
};

TEST(UPnPPortMap, FakeGatewaysFailAsTheyShould) {
    LAN_TEST_IN_NAMESPACE();
    GatewayNetwork network;
    UPnPPortMap::PortMapInfo camera;
    camera.localIP = kClientAddress;
    camera.localPort = "8080";
    camera.externalPort = "18080";
    camera.protocolName = "TCP";

    {
        FakeGateway fake(network.peer, "fault");
        UPnPPortMap map(quickWaits());
        ASSERT_EQ(map.init(), 0) << fake.process.output();
        EXPECT_EQ(map.getControlURL(), "/ctl/fake");
        EXPECT_EQ(map.addPortMapping(camera), -1);
        EXPECT_EQ(map.getExternalIPAddress(), "");
        EXPECT_TRUE(map.getPortMappingList().empty());
        EXPECT_GT(map.deletePortMapping(camera), 0); // delete reports the bytes read, whatever they say
        EXPECT_TRUE(fake.process.waitFor("search 138 bytes from 192.168.77.2")) << fake.process.output();
    }
    {
        FakeGateway fake(network.peer, "no-reason");
        UPnPPortMap map(quickWaits());
        ASSERT_EQ(map.init(), 0);
        EXPECT_EQ(map.addPortMapping(camera), -1);
        EXPECT_EQ(map.getExternalIPAddress(), "");
    }
    {
        FakeGateway fake(network.peer, "silent");
        UPnPPortMap map(quickWaits());
        ASSERT_EQ(map.init(), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(map.addPortMapping(camera), -1);
        bool success = true;
        map.getGenericPortMappingEntry(0, success);
        EXPECT_FALSE(success);
        EXPECT_EQ(map.getExternalIPAddress(), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)); // three bounded answers
    }
    {
        FakeGateway fake(network.peer, "endless");
        UPnPPortMap map(quickWaits());
        ASSERT_EQ(map.init(), 0);
        const std::list<UPnPPortMap::PortMapInfo> entries = map.getPortMappingList();
        ASSERT_EQ(entries.size(), static_cast<size_t>(UPnPPortMap::kMaxListedEntries));
        EXPECT_EQ(entries.back().externalPort, "10255");
    }
    {
        FakeGateway fake(network.peer, "other-host");
        UPnPPortMap map(quickWaits());
        EXPECT_LT(map.init(), 0);
        EXPECT_EQ(fake.process.output().find("http GET"), std::string::npos);
    }
    {
        FakeGateway fake(network.peer, "desc-404");
        UPnPPortMap map(quickWaits());
        EXPECT_LT(map.init(), 0);
        EXPECT_EQ(map.getControlURL(), "");
    }
    {
        FakeGateway fake(network.peer, "portless");
        UPnPPortMap map(quickWaits());
        ASSERT_EQ(map.init(), 0) << fake.process.output();
        EXPECT_EQ(map.getRouterPort(), "80");
        EXPECT_EQ(map.getExternalIPAddress(), "45.45.45.46");
    }
}

} // namespace
