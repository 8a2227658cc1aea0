#include "app/net/FrameCommand.h"

#include <cstdio>

namespace {

struct NamedCode {
    int code;
    const char* name;
};

constexpr NamedCode kCommandNames[] = {
    {0x00, "FRAME_CMD_NET_ERROR"},
    {0x01, "FRAME_CMD_HEART_BEAT"},
    {0x02, "FRAME_CMD_GET_ADDR_ID"},
    {0x0F, "FRAME_CMD_REGISTER"},
    {0x11, "FRAME_CMD_USER_LOGIN"},
    {0x12, "FRAME_CMD_USER_RELOGIN"},
    {0x13, "FRAME_CMD_USER_SET_MODE"},
    {0x14, "FRAME_CMD_USER_ADD"},
    {0x15, "FRAME_CMD_USER_REMOVE"},
    {0x16, "FRAME_CMD_USER_SET_PIN"},
    {0x17, "FRAME_CMD_USER_SET_INFO"},
    {0x18, "FRAME_CMD_USER_SET_ACTIVATED"},
    {0x19, "FRAME_CMD_USER_SET_PASSWORD"},
    {0x1A, "FRAME_CMD_USER_GET_INFO"},
    {0x1B, "FRAME_CMD_USER_GET_LIST"},
    {0x1C, "FRAME_CMD_USER_FORGOT_PASSWORD"},
    {0x1D, "FRAME_CMD_USER_LOGOUT"},
    {0x20, "FRAME_CMD_CAMERA_ADD"},
    {0x21, "FRAME_CMD_CAMERA_DELETE"},
    {0x22, "FRAME_CMD_CAMERA_EDIT"},
    {0x23, "FRAME_CMD_CAMERA_GET"},
    {0x24, "FRAME_CMD_CAMERA_LIST"},
    {0x25, "FRAME_CMD_CAMERA_PLAY"},
    {0x26, "FRAME_CMD_CAMERA_STOP"},
    {0x30, "FRAME_CMD_SECURITY_STATUS_BROADCAST"},
    {0x31, "FRAME_CMD_SECURITY_GET_STATUS"},
    {0x32, "FRAME_CMD_SECURITY_DISARM"},
    {0x33, "FRAME_CMD_SECURITY_AWAY"},
    {0x34, "FRAME_CMD_SECURITY_STAY"},
    {0x40, "FRAME_CMD_EVENT_BROADCAST"},
    {0x41, "FRAME_CMD_EVENT_PRODUCE"},
    {0x42, "FRAME_CMD_EVENT_GET_LIST"},
    {0x50, "FRAME_CMD_PLAYER_SOUND"},
    {0x51, "FRAME_CMD_PLAYER_VIDEO"},
    {0x75, "FRAME_CMD_SOURCE_VENDOR_SEARCH"},
    {0x76, "FRAME_CMD_SOURCE_MODEL_SEARCH"},
    {0xB1, "FRAME_CMD_IAM_GET_KEY"},
};

constexpr NamedCode kTypeNames[] = {
    {0, "FRAME_CMD_REQ"},
    {1, "FRAME_CMD_RES"},
};

template <size_t N>
std::string nameOf(const NamedCode (&table)[N], int code) {
    for (const NamedCode& entry : table) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    char text[24];
    std::snprintf(text, sizeof text, "FRAME_CMD_UNKNOW(0x%02x)", code & 0xFF);
    return text;
}

} // namespace

std::string getCMDName(int command) {
    return nameOf(kCommandNames, command);
}

std::string getCMDType(int type) {
    return nameOf(kTypeNames, type);
}
