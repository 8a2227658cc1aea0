// Doubles of the direct link's neighbours: the recording camera view (what
// the link hands it from its worker, and which thread asked it to fall
// back), and a bus subscriber that records the header frames posted.
#pragma once

#include "app/lan/LanStream.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/NetHooks.h"
#include "tests/support/RecordingCameraView.h"
#include "tests/support/Wait.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lantest {

using Packet = tess::test::ViewPacket;

// The shared recording view, for the camera the direct link's tests name.
class RecordingView : public tess::test::RecordingCameraView {
public:
    static constexpr int kCameraId = 4242;

    RecordingView() : RecordingCameraView(kCameraId) {}
    std::vector<Packet> packets() const { return taken(); }
};

struct Frame {
    int crypto = 0;
    uint32_t sequence = 0;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint8_t command = 0;
    uint8_t type = 0;
    std::string payload;
};

// The header frames (command 84, the one command the direct link posts)
// posted on a bus, heard from construction on; called on the thread that
// drains the bus (the test's).
class RecordingFrames {
public:
    explicit RecordingFrames(qel::EventCustonListenerManager& bus)
        : subscription(bus.subscribe(lanstream::kHeaderFrameCommand, [this](const netlink::Reply& reply) {
              received.push_back({reply.crypto, reply.sequence, reply.source, reply.destination, reply.cmd, reply.type,
                                  reply.payload});
          })) {}
    size_t count() const { return received.size(); }
    const std::vector<Frame>& all() const { return received; }

private:
    std::vector<Frame> received;
    netlink::Subscription subscription; // last: ends before the list goes
};

// Pumps (the main-thread queue, the bus) until the condition holds or the
// deadline passes, looking again every 2 ms.
inline bool pumpUntil(const std::function<bool()>& condition, const std::function<void()>& pump,
                      std::chrono::seconds deadline) {
    return tess::test::waitUntil(condition, deadline, pump, std::chrono::milliseconds(2));
}

} // namespace lantest
