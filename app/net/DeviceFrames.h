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
// Received, they are measured as every other frame is (PayloadBounds.h)
// before anything reads them: the camera's record and the commands are
// small JSON texts. A talk-back sound is bytes, a marker and one packet,
// and is refused past the size of the speaker's record. A refusal's log
// line names the command and the size alone.
//
// Constants and pure functions: any thread.
#pragma once

#include "app/net/FrameCommands.h"

#include <cstddef>
#include <cstdint>

namespace netlink {

// The commands a viewer sends to a camera device, in order of code.
constexpr uint8_t kDeviceCommands[] = {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_CAMERA_PAN_TILT, FRAME_CMD_PLAYER_SOUND,
                                       FRAME_CMD_CAMERA_COMMAND};

// The most a talk-back sound for a device may carry: its marker byte and
// one packet of the record the speaker keeps (the audio controller's
// 8,192 bytes; it drops a longer packet).
constexpr size_t kMaxTalkBackPayload = 1 + 8192;

// The crypto byte of every device-bound send: plain (kCryptoNone), the only
// form the cameras' firmware reads.
[[nodiscard]] int deviceFrameCrypto();

// Whether one of the device commands is a request addressed to a device:
// any destination but the server's (serverframe::kNoDestination). Replies
// and frames for the server itself are not device-bound.
[[nodiscard]] bool isDeviceBound(uint8_t cmd, uint8_t type, uint32_t destination);

// Whether a device-bound frame's payload is of a size its device reads:
// a talk-back sound of at most kMaxTalkBackPayload bytes; the other
// commands are bounded by their measure alone.
[[nodiscard]] bool deviceFrameSizeTaken(uint8_t cmd, uint8_t type, uint32_t destination, size_t payloadSize);

} // namespace netlink
