// The router port mapping the camera form asks for: the camera's video
// port forwarded from a TCP port of the router's public address, through
// the UPnP client on a worker thread.
//
// runMapping is the whole exchange, blocking: the values are checked first
// (dotted IPv4, ports 1-65535), so a value that fails sends nothing and
// reads as a refused mapping; then the gateway is found, its external
// address read, the mapping added and looked up in the router's list.
// Every wait of the client is bounded by the waits given.
//
// UpnpMappingJob runs it on a thread of its own and hands the outcome to
// the main thread through the scheduler's main-thread queue (looked up when
// the exchange ends), where the callback runs unless the job was cancelled
// first. The job object is
// shared by the thread and its owner; cancel (main thread) only stops the
// callback, the exchange ends by its own waits.
//
// The threads are never detached: a process-lifetime owner holds each one
// (the page does not wait for it), joins the finished ones at the next
// start and joins the rest when the process ends (joinMappingJobs, then its
// own destruction), so no exchange outlives what it reaches. Joining waits
// at most the client's bounded waits.
#pragma once

#include "app/lan/UPnPPortMap.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>


namespace camerainfo {

struct MappingRequest {
    std::string localIP;
    std::string localPort;
    std::string externalPort;
};

struct MappingOutcome {
    enum class Result {
        NoGateway, // no gateway answered: nothing is shown
        Refused,   // a value failed its check, or the router refused or lacks the mapping
        Mapped,    // the router lists the mapping
    };
    Result result = Result::NoGateway;
    bool externalAddressRead = false; // false: the public IP row is left alone
    std::string externalAddress;      // the router's answer ("" when it gave none)
};

// The waits of the form's client: a gateway that does not answer in 5 s
// counts as none.
[[nodiscard]] UPnPPortMap::Waits formWaits();

[[nodiscard]] MappingOutcome runMapping(const MappingRequest& request, const UPnPPortMap::Waits& waits);

class UpnpMappingJob {
public:
    using Done = std::function<void(const MappingOutcome&)>;

    // Starts the exchange; done runs on the main thread, posted through the
    // session's scheduler (netlink::session().scheduler(), the Director's)
    // as it is when the exchange ends. Null when there is no scheduler or
    // the thread cannot be started.
    [[nodiscard]] static std::shared_ptr<UpnpMappingJob> start(const MappingRequest& request,
                                                               const UPnPPortMap::Waits& waits, Done done);
    // The callback will not run (main thread).
    void cancel() { cancelled = true; }
    [[nodiscard]] bool finished() const { return done_.load(); }
    // Waits for every mapping thread still running (the process's end; tests).
    static void joinMappingJobs();

private:
    UpnpMappingJob() = default;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done_{false};
};

} // namespace camerainfo
