// Packet records as every sender of a camera stream writes them (flags,
// big-endian time, big-endian payload length, payload), for the camera
// view's intake tests.
#pragma once

#include <cstdint>
#include <string>

namespace cameraviewtest {

inline std::string packetRecord(uint8_t flags, uint32_t time, const std::string& payload) {
    std::string bytes(1, static_cast<char>(flags));
    for (uint32_t value : {time, static_cast<uint32_t>(payload.size())}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xff);
        }
    }
    return bytes + payload;
}

// A record whose payload is `size` copies of `fill`, at time 0.
inline std::string filledRecord(uint8_t flags, size_t size, char fill = 'p') {
    return packetRecord(flags, 0, std::string(size, fill));
}

} // namespace cameraviewtest
