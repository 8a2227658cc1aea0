// The subnet scan in a network namespace of its own, against python3
// listeners on port 80 of some loopback addresses.
#include "app/lan/IPDiscovery.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

const char* const kListeners = R"(
import socket, sys
listeners = []
for address in sys.argv[1:]:
    s = socket.socket()
    s.bind((address, 80))
    s.listen(8)
    listeners.append(s)
print("listening", flush=True)
import threading
threading.Event().wait()
)";

TEST(IPDiscovery, FindsTheHostsThatAcceptOnPort80OnceEach) {
    LAN_TEST_IN_NAMESPACE();
    tess::test::ProgramRunner listeners;
    ASSERT_TRUE(listeners.start({"/usr/bin/python3", "-c", kListeners, "127.0.0.2", "127.0.0.5", "127.0.0.9"},
                                tess::test::artifactPath("lan-scan-listeners.log")));
    ASSERT_TRUE(listeners.waitFor("listening")) << listeners.output();

    IPDiscovery scan;
    scan.setNetworkID("127.0.0");
    scan.setScope(1, 9); // .9 is where the scope ends: not scanned
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(scan.discovery(), (std::vector<std::string>{"127.0.0.2", "127.0.0.5"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // A second scan keeps what it found and lists nothing twice.
    scan.setScope(5, 10);
    EXPECT_EQ(scan.discovery(), (std::vector<std::string>{"127.0.0.2", "127.0.0.5", "127.0.0.9"}));
    // An empty scope scans nothing.
    scan.setScope(10, 10);
    EXPECT_EQ(scan.discovery().size(), 3u);
}

} // namespace
