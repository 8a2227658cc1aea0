// Relayed video by destination address id, as the service's relay sends a
// device's stream blocks only to the viewer they are addressed to, and the
// test viewer that keeps what is sent to it.
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {

std::vector<WireFrame> FakeBackend::testViewerVideo() const {
    std::lock_guard<std::mutex> lock(mutex);
    return testViewerFrames;
}

bool FakeBackend::routeVideo(const Connection& from, const WireFrame& frame) {
    if (frame.dst == kTestViewerAddress) {
        std::lock_guard<std::mutex> lock(mutex);
        testViewerFrames.push_back(frame);
        return true;
    }
    const Connection* holder = nullptr;
    for (const Connection& c : connections) {
        if (c.role == Role::Primary && c.addressId != 0 && c.addressId == frame.dst && !c.broken) {
            holder = &c;
        }
    }
    if (holder == nullptr || holder->socketId.empty()) {
        return false;
    }
    WireFrame relayed = frame;
    relayed.crypto = kCryptoNone;
    for (Connection& c : connections) {
        if (&c != &from && c.role == Role::Viewer && c.socketId == holder->socketId) {
            relayed.seq = ++c.videoSequence;
            sendTo(c, encode(relayed, ""));
        }
    }
    return true;
}

} // namespace fakeserver
