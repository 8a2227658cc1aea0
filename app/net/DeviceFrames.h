// Frames for a camera device: requests that the server relays, unread, to
// one camera's address id instead of answering them itself. Four commands
// travel this way: the camera edit with the camera's whole record (34),
// pan-tilt (40), talk-back sound (80) and the device commands (88).
//
// Every device-bound send takes its crypto byte from deviceFrameCrypto, so
// the form they travel in is chosen in one place. The link leaves such
// frames out of its log, sent or received: they carry the camera's record,
// the user's voice and the camera's Wi-Fi credentials.
//
// Constants and pure functions: any thread.
#pragma once

#include "app/net/FrameCommands.h"

#include <cstdint>

namespace netlink {

// The commands a viewer sends to a camera device, in order of code.
constexpr uint8_t kDeviceCommands[] = {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_CAMERA_PAN_TILT, FRAME_CMD_PLAYER_SOUND,
                                       FRAME_CMD_CAMERA_COMMAND};

// The crypto byte of every device-bound send: plain (kCryptoNone), the only
// form the cameras' firmware reads.
[[nodiscard]] int deviceFrameCrypto();

// Whether one of the device commands is a request addressed to a device:
// any destination but the server's (serverframe::kNoDestination). Replies
// and frames for the server itself are not device-bound.
[[nodiscard]] bool isDeviceBound(uint8_t cmd, uint8_t type, uint32_t destination);

} // namespace netlink
