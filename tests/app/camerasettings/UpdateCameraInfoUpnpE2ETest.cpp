// The camera form's router mapping against a real gateway: miniupnpd in a
// network namespace of its own, the form's side in another (the test's),
// across a veth pair with private addresses that exist only inside them.
// The exchange runs as the form runs it, on its worker thread, and its
// outcome comes back through the session's scheduler's main-thread queue.
#include "app/camerasettings/UpdateCameraInfoUpnp.h"

#include "engine/base/Scheduler.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/app/lan/MiniupnpdGateway.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using camerainfo::MappingOutcome;
using camerainfo::MappingRequest;

constexpr const char* kCameraAddress = "192.168.77.40";

UPnPPortMap::Waits quickWaits() {
    UPnPPortMap::Waits waits;
    waits.ssdpMs = 3000;
    waits.connectMs = 2000;
    waits.answerMs = 1500;
    return waits;
}

// Runs the mapping as the form does and waits for its outcome on this
// thread's scheduler (the exchange itself ends by its bounded waits).
std::optional<MappingOutcome> mapOnWorker(const MappingRequest& request) {
    tess::Scheduler scheduler;
    tess::test::RecordingSession session(nullptr, &scheduler); // the scheduler the job posts through
    std::optional<MappingOutcome> delivered;
    const auto job = camerainfo::UpnpMappingJob::start(request, quickWaits(),
                                                       [&delivered](const MappingOutcome& outcome) { delivered = outcome; });
    EXPECT_NE(job, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (job != nullptr && !delivered && std::chrono::steady_clock::now() < deadline) {
        scheduler.update(0.01f);
        if (!delivered) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the worker posts when its exchange ends
        }
    }
    return delivered;
}

TEST(UpdateCameraInfoUpnp, MapsTheCameraThroughMiniupnpdAndReportsRefusals) {
    LAN_TEST_IN_NAMESPACE();
    lantest::GatewayNetwork network;
    tess::test::ProgramRunner daemon;
    ASSERT_NO_FATAL_FAILURE(lantest::startMiniupnpd(network, daemon));

    // Added and found in the router's list; the public address comes back.
    std::optional<MappingOutcome> outcome = mapOnWorker({kCameraAddress, "554", "18554"});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->result, MappingOutcome::Result::Mapped);
    EXPECT_TRUE(outcome->externalAddressRead);
    EXPECT_EQ(outcome->externalAddress, lantest::kExternalAddress);
    EXPECT_NE(lantest::upnpcList().find("TCP 18554->192.168.77.40:554"), std::string::npos) << lantest::upnpcList();

    // The same request again is accepted again.
    outcome = mapOnWorker({kCameraAddress, "554", "18554"});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->result, MappingOutcome::Result::Mapped);

    // A port the router's rules keep for itself: refused by the router.
    outcome = mapOnWorker({kCameraAddress, "554", "80"});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->result, MappingOutcome::Result::Refused);
    EXPECT_TRUE(outcome->externalAddressRead) << "the address was read before the refusal";
    EXPECT_EQ(lantest::upnpcList().find("TCP 80->"), std::string::npos);

    // Values that could change the request's body: refused before anything
    // reaches the router, which still lists the one mapping.
    const MappingRequest tampered[] = {
        {"192.168.77.40</NewInternalClient><x>", "554", "18555"},
        {kCameraAddress, "554<", "18555"},
        {kCameraAddress, "554", "18555&amp;"},
        {kCameraAddress, "", "18555"},
        {"cam.local", "554", "18555"},
    };
    const std::string before = daemon.output();
    for (const MappingRequest& request : tampered) {
        outcome = mapOnWorker(request);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->result, MappingOutcome::Result::Refused) << request.localIP << " " << request.localPort;
        EXPECT_FALSE(outcome->externalAddressRead) << "no gateway was asked";
    }
    EXPECT_EQ(daemon.output(), before) << "the gateway heard nothing of them";
    const std::string listed = lantest::upnpcList();
    EXPECT_EQ(listed.find("18555"), std::string::npos) << listed;
    daemon.stop();
}

TEST(UpdateCameraInfoUpnp, NoGatewayEndsWithinTheWaitsAndShowsNothing) {
    LAN_TEST_IN_NAMESPACE();
    lantest::GatewayNetwork network; // a network with no UPnP gateway on it
    const auto start = std::chrono::steady_clock::now();
    const std::optional<MappingOutcome> outcome = mapOnWorker({kCameraAddress, "554", "18554"});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->result, MappingOutcome::Result::NoGateway);
    EXPECT_FALSE(outcome->externalAddressRead) << "the public address row is left alone";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
