#include "app/camerasettings/UpdateCameraInfoUpnp.h"

#include "app/camerasettings/UpdateCameraInfoRules.h"
#include "app/net/Session.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <system_error>
#include <thread>

namespace camerainfo {

namespace {
constexpr int kGatewayWaitMs = 5000;
constexpr int kConnectWaitMs = 3000;
constexpr int kAnswerWaitMs = 5000;
constexpr const char* kProtocol = "TCP";
} // namespace

UPnPPortMap::Waits formWaits() {
    UPnPPortMap::Waits waits;
    waits.ssdpMs = kGatewayWaitMs;
    waits.connectMs = kConnectWaitMs;
    waits.answerMs = kAnswerWaitMs;
    return waits;
}

MappingOutcome runMapping(const MappingRequest& request, const UPnPPortMap::Waits& waits) {
    MappingOutcome outcome;
    if (!validMappingValues(request.localIP, request.localPort, request.externalPort)) {
        outcome.result = MappingOutcome::Result::Refused;
        return outcome;
    }
    UPnPPortMap client(waits);
    if (client.init() != 0) {
        outcome.result = MappingOutcome::Result::NoGateway;
        return outcome;
    }
    outcome.externalAddress = client.getExternalIPAddress();
    outcome.externalAddressRead = true;
    UPnPPortMap::PortMapInfo info;
    info.localIP = request.localIP;
    info.localPort = request.localPort;
    info.externalPort = request.externalPort;
    info.protocolName = kProtocol;
    if (client.addPortMapping(info) != 0) {
        outcome.result = MappingOutcome::Result::Refused;
        return outcome;
    }
    outcome.result = MappingOutcome::Result::Refused;
    for (const UPnPPortMap::PortMapInfo& entry : client.getPortMappingList()) {
        if (entry.externalPort == request.externalPort) {
            outcome.result = MappingOutcome::Result::Mapped;
            break;
        }
    }
    return outcome;
}

std::shared_ptr<UpnpMappingJob> UpnpMappingJob::start(const MappingRequest& request, const UPnPPortMap::Waits& waits,
                                                      Done done) {
    if (netlink::session().scheduler() == nullptr) {
        return nullptr;
    }
    std::shared_ptr<UpnpMappingJob> job(new UpnpMappingJob());
    try {
        // Not joined: the exchange may take its full waits, which no screen
        // should wait for. The thread holds only copies and the shared job,
        // and finds the main thread's scheduler when it is done, so it never
        // reaches a scheduler that went while it ran.
        std::thread([job, request, waits, done]() {
            const MappingOutcome outcome = runMapping(request, waits);
            job->done_ = true;
            tess::Scheduler* scheduler = netlink::session().scheduler();
            if (scheduler == nullptr) {
                return;
            }
            scheduler->performFunctionInMainThread([job, outcome, done]() {
                if (!job->cancelled && done) {
                    done(outcome);
                }
            });
        }).detach();
    } catch (const std::system_error& error) {
        tess::log("UpdateCameraInfo: the router mapping cannot start: %s", error.what());
        return nullptr;
    }
    return job;
}

} // namespace camerainfo
