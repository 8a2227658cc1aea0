// Received bytes on the video connection: parsed in chunks cut where the
// input's first byte says, and every frame handed to the connection's own
// handling (login answers, video for a registered camera view, recorded-
// video replies). Each packet handed to the view must be a tail of a frame
// that arrived; and the log masking of whatever is logged must not fail on
// any text, however long.
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetConnect.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/LogMask.h"
#include "engine/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class View : public netlink::CameraViewLink {
public:
    int getCameraId() override { return 7; }
    void pushVideoPacket(const std::string& packet, bool) override {
        if (packet.size() > input.size()) {
            std::abort();
        }
        handed += packet.size();
    }
    std::string input;
    size_t handed = 0;
};

struct World {
    World() {
        tess::setLogSink([](const std::string&) {});
        owner.setVideoPlayView(&view);
    }
    qel::EventCustonListenerManager bus{nullptr};
    LinuxNetMgr owner{&bus};
    View view;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size == 0) {
        return 0;
    }
    const size_t step = static_cast<size_t>(data[0] % 32) + 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    world.view.input = bytes;
    LinuxNetConnect connection(&world.owner, &world.bus);
    for (size_t at = 0; at < bytes.size(); at += step) {
        connection.onSocketData(bytes.substr(at, step));
    }
    world.bus.update(0.1f);
    (void)maskSecretsForLog(bytes);
    return 0;
}
