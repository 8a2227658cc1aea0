// The UPnP client in a network namespace of its own, against a gateway in
// a second namespace across a veth pair (the LAN side; the gateway has a
// WAN side of its own): miniupnpd with its nftables chains, cross-checked
// by upnpc, and a python3 fake gateway for the failure cases.
#include "app/lan/UPnPPortMap.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/app/lan/MiniupnpdGateway.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using lantest::GatewayNetwork;
using lantest::kClientAddress;
using lantest::kGatewayAddress;
using lantest::upnpcList;

// Short waits, so the cases that get no answer still end in seconds. With answerMs at 1500, three
// requests that each run into their answer wait take about 4.5 s, well under the 10 s the silent
// case allows.
UPnPPortMap::Waits quickWaits() {
    UPnPPortMap::Waits waits;
    waits.ssdpMs = 3000;
    waits.connectMs = 2000;
    waits.answerMs = 1500;
    return waits;
}

TEST(UPnPPortMap, FindsMiniupnpdAndAddsListsAndDeletesAMapping) {
    LAN_TEST_IN_NAMESPACE();
    GatewayNetwork network;
    tess::test::ProgramRunner daemon;
    // An ASSERT inside the helper only returns from the helper, so without this wrapper the test
    // would go on with a gateway that never came up.
    ASSERT_NO_FATAL_FAILURE(lantest::startMiniupnpd(network, daemon));

    UPnPPortMap map;
    ASSERT_EQ(map.init(), 0) << daemon.output();
    EXPECT_EQ(map.getRouterIP(), kGatewayAddress);
    EXPECT_EQ(map.getRouterPort(), "5555");
    EXPECT_EQ(map.getControlURL(), "/ctl/IPConn");
    EXPECT_EQ(map.getExternalIPAddress(), "45.45.45.45");

    // The description is left unset here, so the first mapping covers a request without one and
    // the copy below covers a request with one.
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
    // Looks entries up by external port, so the test does not depend on the order in which the
    // gateway lists them. A port that is missing gives a default entry, whose empty fields then
    // fail the comparisons below.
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
        // Starts from a mapping the gateway has already accepted and spoils only the port or the
        // address, so the refusal can have no other cause. Ports 0 and 65536 lie just outside the
        // valid range, and the markup rows would break out of their XML element if they were
        // pasted into the body.
        UPnPPortMap::PortMapInfo bad = camera;
        bad.externalPort = port;
        bad.localIP = address;
        EXPECT_EQ(map.addPortMapping(bad), -1) << port << " " << address;
    }
    // A bad mapping that had slipped through would show up here as a third entry.
    EXPECT_EQ(map.getPortMappingList().size(), 2u);

    // A positive result is no proof that the mapping is gone, since it counts the bytes of the
    // reply. The empty list and upnpc's own view below are the proof.
    EXPECT_GT(map.deletePortMapping(camera), 0);
    EXPECT_GT(map.deletePortMapping(named), 0);
    EXPECT_TRUE(map.getPortMappingList().empty());
    EXPECT_EQ(upnpcList().find("18080->"), std::string::npos);
    daemon.stop();
}

// Runs the python3 script in the gateway's namespace, where its mode selects how it misbehaves. It
// checks with EXPECT because a constructor cannot use the ASSERT macros, so a failed start is
// reported but the caller's block still runs.
class FakeGateway {
public:
    FakeGateway(const lantest::PeerNamespace& gateway, const std::string& mode) {
        EXPECT_TRUE(process.start(gateway.inside({"/usr/bin/python3",
                                                  tess::test::inputPath("app/lan", "lan_fake_gateway.py"), mode,
                                                  kGatewayAddress}),
                                  tess::test::artifactPath("lan-fake-gateway-" + mode + ".log")));
        // The client must not search before the script says it is ready, or init() would fail for
        // a reason the case is not about.
        EXPECT_TRUE(process.waitFor("ready")) << process.output();
    }
    // Public, so that the cases can wait for the script's lines and print its output on failure.
    tess::test::ProgramRunner process;
};

// Each block holds its own gateway and client, and both end with the block, so the next mode
// starts without them. The namespaces are shared by all the blocks. An ASSERT that fails in one
// block ends the whole test, and the later modes are then not run.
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
        // Pins the length of the search datagram and the address it left from. It waits for the
        // line because the script is another process, whose output may arrive late.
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
        // Started after init(), so the time spent on the search does not count against the limit.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(map.addPortMapping(camera), -1);
        // Starts as true so that the check below shows the call itself cleared it.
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
        // This gateway never reports the end of its table, so only the client's own cap ends the
        // loop. The last port below shows at which entry it stopped.
        ASSERT_EQ(entries.size(), static_cast<size_t>(UPnPPortMap::kMaxListedEntries));
        EXPECT_EQ(entries.back().externalPort, "10255");
    }
    {
        FakeGateway fake(network.peer, "other-host");
        UPnPPortMap map(quickWaits());
        EXPECT_LT(map.init(), 0);
        // init() must turn this gateway down before it fetches anything, so the script has no
        // request to report.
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
        // Without a port in the gateway's location, the client falls back to HTTP's default, 80.
        // The external address below differs from kExternalAddress by its last digit, so it can
        // only have come from this script.
        EXPECT_EQ(map.getRouterPort(), "80");
        EXPECT_EQ(map.getExternalIPAddress(), "45.45.45.46");
    }
}

} // namespace
