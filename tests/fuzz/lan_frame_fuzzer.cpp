// Datagrams of the LAN discovery socket through the frame cutter: every
// frame delivered lies whole within the datagram, and building a frame of
// its fields gives back its bytes.
#include "app/lan/LanFrame.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t covered = 0;
    lanframe::forEachFrame(bytes, size, [&](const lanframe::Frame& frame) {
        const std::string rebuilt = lanframe::buildFrame(frame.command, frame.type, frame.crypto, frame.payload);
        if (covered + rebuilt.size() > size || rebuilt.compare(0, std::string::npos, bytes + covered, rebuilt.size()) != 0) {
            std::abort();
        }
        covered += rebuilt.size();
    });
    return 0;
}
