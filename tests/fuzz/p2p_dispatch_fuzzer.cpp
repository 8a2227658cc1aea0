// Datagrams from the network through the peer-to-peer dispatch, into a
// viewer and a camera-side client without sockets, mixed with the camera
// view's and the stream sources' calls and the timers. The input is a run
// of steps: an operation byte, a 2-byte big-endian length, then that many
// bytes. Both
// clients start registered, each with the other introduced by the relay,
// so the stream handlers are reached. Whatever arrives, no client serves
// more than four streams and every link status is one of its four codes.
#include "app/p2p/HttpRequest.h"
#include "app/p2p/P2PClient.h"
#include "app/p2p/P2PPacket.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kServer = "10.0.0.1";
constexpr int kServerPort = 9000;
constexpr uint32_t kViewerId = 5;
constexpr uint32_t kCameraId = 6;

class DiscardingOutlet : public p2p::RecordOutlet {
public:
    void liveRecord(const std::string&) override {}
    void storedRecord(uint32_t, const std::string&) override {}
};

std::unique_ptr<p2p::P2PClient> makeClient(uint8_t type, uint32_t id, uint32_t other,
                                           DiscardingOutlet* outlet) {
    p2p::P2PClient::Options options;
    options.startSocket = false;
    options.outlet = [](const std::string&, const std::string&, int) { return true; };
    options.records = outlet;
    auto client = std::make_unique<p2p::P2PClient>(kServer, kServerPort, type, options);
    std::string done = p2p::header(p2p::kRegisterDone, 0, id);
    done += std::string("\xC0\x00\x02\x01\x9C\x41\x01", 7);
    client->handle_receive(done, kServer, kServerPort);
    if (type == 0) {
        client->connectToPeer(other);
    }
    client->handle_receive(p2p::header(p2p::kServerRelayReady, 0, 0) + p2p::u32(other), kServer,
                           kServerPort);
    return client;
}

void check(p2p::P2PClient& client, uint32_t other) {
    const int status = client.checkConnectStatus(other);
    if (client.servedStreamCount() > p2p::P2PClient::kMaxServedStreams || status < -1 || status > 2) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DiscardingOutlet outlet;
    auto viewer = makeClient(0, kViewerId, kCameraId, &outlet);
    auto camera = makeClient(1, kCameraId, kViewerId, &outlet);
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t operation = data[at];
        const size_t length = std::min<size_t>(static_cast<size_t>(data[at + 1] << 8 | data[at + 2]),
                                               size - at - 3);
        const std::string bytes(reinterpret_cast<const char*>(data) + at + 3, length);
        at += 3 + length;
        p2p::P2PClient& target = (operation & 1) != 0 ? *camera : *viewer;
        // From the rendezvous server (either port), the relayed peer, or elsewhere.
        const char* address = (operation & 6) == 6 ? "10.0.0.9" : kServer;
        const int port = (operation & 2) != 0 ? kServerPort + 1 : kServerPort;
        switch (operation >> 3 & 7) {
        case 0:
        case 1:
        case 2:
            target.handle_receive(bytes, address, port);
            break;
        case 3:
            camera->sendP2PData(1, bytes);
            break;
        case 4:
            viewer->sentRequestToPeer(kCameraId, 1 + operation % 3, operation);
            break;
        case 5:
            viewer->sendPausePeer(kCameraId, true, operation);
            viewer->requestClosed(kCameraId, operation);
            break;
        case 6:
            target.runTimers();
            break;
        default:
            target.setP2PClient(static_cast<uint8_t>(operation >> 7));
            break;
        }
        check(*viewer, kCameraId);
        check(*camera, kViewerId);
    }
    return 0;
}
