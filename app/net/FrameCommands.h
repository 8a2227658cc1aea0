// The vocabulary of the server frame: every command code the program sends
// or handles, the two frame types and the crypto bytes, declared once in
// the tables below. The constants, the log names of getCMDName and
// getCMDType (FrameCommand.h) and the tests' checks all come from these
// tables, so a new area adds its commands here and nowhere else.
//
// A command marked `logged` shows its name in the link's log lines
// ("OnFrame(FRAME_CMD_USER_LOGIN,FRAME_CMD_RES):..."); the others log in
// the unknown form, FRAME_CMD_UNKNOW(0x54). Whether a command is logged by
// name is part of the link's log format: change it only with the protocol.
//
// Header only, constants only: any thread, and the fake back end of the
// tests uses the same values without linking the client's link.
#pragma once

#include <cstdint>

// X(name, code, logged), in order of code. A code appears once: getCMDName
// switches over this list, so a repeated code does not compile.
#define TESS_FRAME_COMMANDS(X)                                  \
    X(FRAME_CMD_NET_ERROR, 0x00, true)                          \
    X(FRAME_CMD_HEART_BEAT, 0x01, true)                         \
    X(FRAME_CMD_GET_ADDR_ID, 0x02, true)                        \
    X(FRAME_CMD_GET_SERVER_KEY, 0x03, false)                    \
    X(FRAME_CMD_DEVICE_MODE, 0x04, false)                       \
    X(FRAME_CMD_DISPATCH, 0x05, false)                          \
    X(FRAME_CMD_SET_REGION, 0x06, false)                        \
    X(FRAME_CMD_RESET_SECURITY_CODE, 0x07, false)               \
    X(FRAME_CMD_FIRMWARE_VERSIONS, 0x08, false)                 \
    X(FRAME_CMD_NEWS_ANSWER, 0x0E, false)                       \
    X(FRAME_CMD_REGISTER, 0x0F, true)                           \
    X(FRAME_CMD_SOCIAL_LOGIN, 0x10, false)                      \
    X(FRAME_CMD_USER_LOGIN, 0x11, true)                         \
    X(FRAME_CMD_USER_RELOGIN, 0x12, true)                       \
    X(FRAME_CMD_USER_SET_MODE, 0x13, true)                      \
    X(FRAME_CMD_USER_ADD, 0x14, true)                           \
    X(FRAME_CMD_USER_REMOVE, 0x15, true)                        \
    X(FRAME_CMD_USER_SET_PIN, 0x16, true)                       \
    X(FRAME_CMD_USER_SET_INFO, 0x17, true)                      \
    X(FRAME_CMD_USER_SET_ACTIVATED, 0x18, true)                 \
    X(FRAME_CMD_USER_SET_PASSWORD, 0x19, true)                  \
    X(FRAME_CMD_USER_GET_INFO, 0x1A, true)                      \
    X(FRAME_CMD_USER_GET_LIST, 0x1B, true)                      \
    X(FRAME_CMD_USER_FORGOT_PASSWORD, 0x1C, true)               \
    X(FRAME_CMD_USER_LOGOUT, 0x1D, true)                        \
    X(FRAME_CMD_USER_DEVICE_AUTH, 0x1E, false)                  \
    X(FRAME_CMD_CAMERA_ADD, 0x20, true)                         \
    X(FRAME_CMD_CAMERA_DELETE, 0x21, true)                      \
    X(FRAME_CMD_CAMERA_EDIT, 0x22, true)                        \
    X(FRAME_CMD_CAMERA_GET, 0x23, true)                         \
    X(FRAME_CMD_CAMERA_LIST, 0x24, true)                        \
    X(FRAME_CMD_CAMERA_PLAY, 0x25, true)                        \
    X(FRAME_CMD_CAMERA_STOP, 0x26, true)                        \
    X(FRAME_CMD_CAMERA_SAVED, 0x27, false)                      \
    X(FRAME_CMD_CAMERA_PAN_TILT, 0x28, false)                   \
    X(FRAME_CMD_SECURITY_STATUS_BROADCAST, 0x30, true)          \
    X(FRAME_CMD_SECURITY_GET_STATUS, 0x31, true)                \
    X(FRAME_CMD_SECURITY_DISARM, 0x32, true)                    \
    X(FRAME_CMD_SECURITY_AWAY, 0x33, true)                      \
    X(FRAME_CMD_SECURITY_STAY, 0x34, true)                      \
    X(FRAME_CMD_GET_TIMEZONE, 0x35, false)                      \
    X(FRAME_CMD_SET_TIMEZONE, 0x36, false)                      \
    X(FRAME_CMD_EVENT_BROADCAST, 0x40, true)                    \
    X(FRAME_CMD_EVENT_PRODUCE, 0x41, true)                      \
    X(FRAME_CMD_EVENT_GET_LIST, 0x42, true)                     \
    X(FRAME_CMD_FTP_FILE, 0x43, false)                          \
    X(FRAME_CMD_PUSH_TOKEN, 0x45, false)                        \
    X(FRAME_CMD_PLAYER_SOUND, 0x50, true)                       \
    X(FRAME_CMD_PLAYER_VIDEO, 0x51, true)                       \
    X(FRAME_CMD_ARCHIVE, 0x52, false)                           \
    X(FRAME_CMD_PLAY_REQUEST, 0x53, false)                      \
    X(FRAME_CMD_VIDEO_DATA, 0x54, false)                        \
    X(FRAME_CMD_PLAYER_CAMERA_CHANNEL, 0x56, false)             \
    X(FRAME_CMD_UPLOAD_RECORD, 0x57, false)                     \
    X(FRAME_CMD_CAMERA_COMMAND, 0x58, false)                    \
    X(FRAME_CMD_DEVICE_ANSWER, 0x59, false)                     \
    X(FRAME_CMD_CAMERA_LOGIN, 0x5A, false)                      \
    X(FRAME_CMD_VIEWER_LOGIN, 0x5B, false)                      \
    X(FRAME_CMD_RECORD_REPLY, 0x5D, false)                      \
    X(FRAME_CMD_SCHEDULE_ADD, 0x60, false)                      \
    X(FRAME_CMD_SCENE_RUN, 0x61, false)                         \
    X(FRAME_CMD_SCENE_LIST, 0x62, false)                        \
    X(FRAME_CMD_SCENE_ADD, 0x65, false)                         \
    X(FRAME_CMD_SCHEDULE_EDIT, 0x63, false)                     \
    X(FRAME_CMD_SCHEDULE_DELETE, 0x64, false)                   \
    X(FRAME_CMD_SCHEDULE_LIST, 0x66, false)                     \
    X(FRAME_CMD_SCENE_EDIT, 0x67, false)                        \
    X(FRAME_CMD_SCENE_DELETE, 0x68, false)                      \
    X(FRAME_CMD_TRIGGER_ADD, 0x69, false)                       \
    X(FRAME_CMD_TRIGGER_LIST, 0x6A, false)                      \
    X(FRAME_CMD_TRIGGER_EDIT, 0x6B, false)                      \
    X(FRAME_CMD_TRIGGER_DELETE, 0x6C, false)                    \
    X(FRAME_CMD_HUB_DELETE, 0x71, false)                        \
    X(FRAME_CMD_HUB_UPDATE, 0x72, false)                        \
    X(FRAME_CMD_HUB_RECORD, 0x73, false)                        \
    X(FRAME_CMD_HUB_LIST, 0x74, false)                          \
    X(FRAME_CMD_SOURCE_VENDOR_SEARCH, 0x75, true)               \
    X(FRAME_CMD_SOURCE_MODEL_SEARCH, 0x76, true)                \
    X(FRAME_CMD_USER_DEVICE_LIST, 0x79, false)                  \
    X(FRAME_CMD_USER_DEVICE_REMOVE, 0x7A, false)                \
    X(FRAME_CMD_USER_DEVICE_SET_ACTIVATED, 0x7B, false)         \
    X(FRAME_CMD_USER_SET_AUTH_KEY, 0x7C, false)                 \
    X(FRAME_CMD_USER_VERIFY_PASSWORD, 0x7D, false)              \
    X(FRAME_CMD_PAY_CLIENT_TOKEN, 0x80, false)                  \
    X(FRAME_CMD_PAY_NONCE, 0x81, false)                         \
    X(FRAME_CMD_STORAGE_SPACES, 0x83, false)                    \
    X(FRAME_CMD_STORAGE_CANCEL, 0x84, false)                    \
    X(FRAME_CMD_STORAGE_BIND, 0x85, false)                      \
    X(FRAME_CMD_PLAN_PAY, 0x86, false)                          \
    X(FRAME_CMD_PLAN_LIST, 0x87, false)                         \
    X(FRAME_CMD_GOOGLE_DRIVE, 0x88, false)                      \
    X(FRAME_CMD_GOOGLE_DRIVE_REVOKE, 0x89, false)               \
    X(FRAME_CMD_GOOGLE_DRIVE_FOLDER, 0x8A, false)               \
    X(FRAME_CMD_GOOGLE_DRIVE_TOKEN, 0x8C, false)                \
    X(FRAME_CMD_STORE_PURCHASE, 0x8E, false)                    \
    X(FRAME_CMD_ZWAVE_PUSH, 0x90, false)                        \
    X(FRAME_CMD_ZWAVE_ADD_DEVICE, 0x91, false)                  \
    X(FRAME_CMD_ZWAVE_REMOVE_DEVICE, 0x92, false)               \
    X(FRAME_CMD_ZWAVE_STOP, 0x93, false)                        \
    X(FRAME_CMD_ZWAVE_RESET, 0x94, false)                       \
    X(FRAME_CMD_ZWAVE_CONTROLLERS, 0x95, false)                 \
    X(FRAME_CMD_ZWAVE_DEVICES, 0x96, false)                     \
    X(FRAME_CMD_ZWAVE_VALUE_GET, 0x97, false)                   \
    X(FRAME_CMD_ZWAVE_VALUE_SET, 0x98, false)                   \
    X(FRAME_CMD_ZWAVE_DEVICE_SAVE, 0x99, false)                 \
    X(FRAME_CMD_ZWAVE_NODE_FAILED_TEST, 0x9A, false)            \
    X(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE, 0x9B, false)          \
    X(FRAME_CMD_ZWAVE_UPDATE_NETWORK, 0x9C, false)              \
    X(FRAME_CMD_ZWAVE_CONFIG_SET, 0x9D, false)                  \
    X(FRAME_CMD_ZWAVE_UNSENT_REPLY, 0x9F, false)                \
    X(FRAME_CMD_ZWAVE_ICONS, 0xA0, false)                       \
    X(FRAME_CMD_ZWAVE_MODELS, 0xA1, false)                      \
    X(FRAME_CMD_ZWAVE_DISCOVERY, 0xA2, false)                   \
    X(FRAME_CMD_B2_UPLOAD_URL, 0xB0, false)                     \
    X(FRAME_CMD_IAM_GET_KEY, 0xB1, true)                        \
    X(FRAME_CMD_E2EE_LIST, 0xB3, false)                         \
    X(FRAME_CMD_NEWS, 0xB4, false)

// X(name, code): the type byte of the inner header; getCMDType logs these names.
#define TESS_FRAME_TYPES(X) \
    X(FRAME_CMD_REQ, 0)     \
    X(FRAME_CMD_RES, 1)

// X(name, byte): the crypto byte after the start byte. The send calls take
// it as an int, and any value but RSA and AES goes out plain.
#define TESS_FRAME_CRYPTO(X) \
    X(kCryptoRSA, 0xFF)      \
    X(kCryptoAES, 0xFE)      \
    X(kCryptoNone, 0xFD)

// The relayed live stream's request: the "command" its JSON carries beside
// the camera id, and the codes of a refusal as the relay answers them.
constexpr int kRelayStreamStart = 1;
constexpr int kRelayStreamKeepAlive = 2;
constexpr int kRelayStreamStop = 3;
constexpr unsigned kRelayNoSuchStream = 143;      // not on this link (as after it signed in again)
constexpr unsigned kRelayCameraUnavailable = 144; // not the account's, or switched off

#define TESS_FRAME_COMMAND_CONSTANT(name, code, logged) constexpr uint8_t name = code;
#define TESS_FRAME_CONSTANT(name, code) constexpr uint8_t name = code;
TESS_FRAME_COMMANDS(TESS_FRAME_COMMAND_CONSTANT)
TESS_FRAME_TYPES(TESS_FRAME_CONSTANT)
TESS_FRAME_CRYPTO(TESS_FRAME_CONSTANT)
#undef TESS_FRAME_CONSTANT
#undef TESS_FRAME_COMMAND_CONSTANT
