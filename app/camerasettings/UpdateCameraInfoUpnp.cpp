#include "app/camerasettings/UpdateCameraInfoUpnp.h"

#include "app/camerasettings/UpdateCameraInfoRules.h"
#include "app/net/Session.h"
#include "engine/base/JoiningThread.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <list>
#include <mutex>
#include <system_error>

namespace camerainfo {

namespace {
constexpr int kGatewayWaitMs = 5000;
constexpr int kConnectWaitMs = 3000;
constexpr int kAnswerWaitMs = 5000;
constexpr const char* kProtocol = "TCP";

// The mapping threads, held for the process's lifetime: a finished one is
// joined (at once) at the next start, the others when the process ends.
class MappingThreads {
public:
    ~MappingThreads() { joinAll(); }

    // Starts body on a new thread; throws std::system_error as a thread does.
    void run(std::function<void()> body) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_entries.remove_if([](const std::unique_ptr<Entry>& entry) { return entry->finished.load(); });
        auto entry = std::make_unique<Entry>();
        Entry* running = entry.get();
        running->thread.start([running, body = std::move(body)](const std::atomic<bool>& /*stop*/) {
            body();
            running->finished = true;
        });
        m_entries.push_back(std::move(entry));
    }

    void joinAll() {
        std::list<std::unique_ptr<Entry>> taken;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            taken.swap(m_entries);
        }
        taken.clear(); // each thread joins as its entry goes
    }

private:
    struct Entry {
        std::atomic<bool> finished{false};
        tess::JoiningThread thread; // last: joined before the flag goes
    };
    std::mutex m_mutex;
    std::list<std::unique_ptr<Entry>> m_entries; // m_mutex
};

MappingThreads& mappingThreads() {
    static MappingThreads threads;
    return threads;
}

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
        // The page does not wait for the exchange, which may take its full
        // waits: the process-lifetime owner holds the thread and joins it.
        // The thread holds only copies and the shared job, and finds the
        // main thread's scheduler when it is done, so it never reaches a
        // scheduler that went while it ran.
        mappingThreads().run([job, request, waits, done]() {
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
        });
    } catch (const std::system_error& error) {
        tess::log("UpdateCameraInfo: the router mapping cannot start: %s", error.what());
        return nullptr;
    }
    return job;
}

void UpnpMappingJob::joinMappingJobs() { mappingThreads().joinAll(); }

} // namespace camerainfo
