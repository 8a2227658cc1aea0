/*
 * Sorts device-bound requests from other traffic by a search of kDeviceCommands, and the size test
 * builds on that answer: a device-bound talk-back payload of 8,193 bytes is taken, one of 8,194 is
 * not.
 */
#include "app/net/DeviceFrames.h"

#include "app/net/ServerFrame.h"

namespace netlink {

int deviceFrameCrypto() { return kCryptoNone; }

bool isDeviceBound(uint8_t cmd, uint8_t type, uint32_t destination) {
    if (type != FRAME_CMD_REQ || destination == serverframe::kNoDestination) {
        return false;
    }
    for (uint8_t device : kDeviceCommands) {
        if (cmd == device) {
            return true;
        }
    }
    return false;
}

bool deviceFrameSizeTaken(uint8_t cmd, uint8_t type, uint32_t destination, size_t payloadSize) {
    return cmd != FRAME_CMD_PLAYER_SOUND || !isDeviceBound(cmd, type, destination) ||
           payloadSize <= kMaxTalkBackPayload;
}

} // namespace netlink
