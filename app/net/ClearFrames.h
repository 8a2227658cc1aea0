// Which frames the application server's link takes in the clear once the
// session key is set.
//
// The service sends and answers some commands in the clear (crypto byte
// 0xFD): the address id, the server key, the dispatch, the clip files'
// answers, the device commands a peer device sends through it, the
// sign-out, the stream's relay. What a Z-Wave hub or an alarm panel sends
// through it may reach us as the device sent it, so those frames are taken
// in the clear too. The commands below the service protects with the
// account's key once a session holds one: the sign-in and account replies,
// the account's lists, the notices shown from them, and the Z-Wave value
// push, which the server sends for each value a hub reports, as it sends
// the account's other pushes of its devices (cameras, hubs, devices, the
// account broadcast): unasked and as often as anyone on the path would
// send it. A frame of one of these in the clear on the application server,
// after the session key is set, did not come from the service (anyone on
// the TCP path could send it) and is dropped. A command not listed is
// taken in the clear as before.
//
// The recording archive replies (82) are taken however they come: the
// service may send the recording lists in the clear, and a list is
// measured before it is read, as every payload is. The stream's
// relay (84) is taken so too: a camera or hub writes its records in the
// clear and the service passes them on as they came (the records are
// sealed with the camera key inside).
//
// Constants and pure functions: any thread.
#pragma once

#include "app/net/FrameCommands.h"

#include <cstdint>

namespace netlink {

// The commands that travel only under the account's key once signed in,
// in order of code.
constexpr uint8_t kProtectedOnceSignedIn[] = {
    FRAME_CMD_RESET_SECURITY_CODE,
    FRAME_CMD_SOCIAL_LOGIN,
    FRAME_CMD_USER_LOGIN,
    FRAME_CMD_USER_RELOGIN,
    FRAME_CMD_USER_SET_MODE,
    FRAME_CMD_USER_ADD,
    FRAME_CMD_USER_REMOVE,
    FRAME_CMD_USER_SET_PIN,
    FRAME_CMD_USER_SET_INFO,
    FRAME_CMD_USER_SET_ACTIVATED,
    FRAME_CMD_USER_SET_PASSWORD,
    FRAME_CMD_USER_GET_INFO,
    FRAME_CMD_USER_GET_LIST,
    FRAME_CMD_USER_DEVICE_AUTH,
    FRAME_CMD_CAMERA_LIST,
    FRAME_CMD_EVENT_BROADCAST,
    FRAME_CMD_SCHEDULE_LIST,
    FRAME_CMD_HUB_LIST,
    FRAME_CMD_USER_DEVICE_LIST,
    FRAME_CMD_USER_SET_AUTH_KEY,
    FRAME_CMD_USER_VERIFY_PASSWORD,
    FRAME_CMD_STORAGE_SPACES,
    FRAME_CMD_PLAN_LIST,
    FRAME_CMD_GOOGLE_DRIVE,
    FRAME_CMD_GOOGLE_DRIVE_TOKEN,
    FRAME_CMD_ZWAVE_PUSH,
    FRAME_CMD_IAM_GET_KEY,
    FRAME_CMD_E2EE_LIST,
};

// Whether a frame of that crypto byte and command is taken: false only for
// a protected command in the clear on the application server with the
// session key set.
[[nodiscard]] bool clearFrameTaken(int crypto, uint8_t cmd, bool onApplicationServer, bool sessionKeySet);

} // namespace netlink
