#include "app/net/FrameCommand.h"

#include "app/net/FrameCommands.h"

#include <cstdio>

namespace {

std::string unknownName(int code) {
    char text[24];
    std::snprintf(text, sizeof text, "FRAME_CMD_UNKNOW(0x%02x)", code & 0xFF);
    return text;
}

} // namespace

std::string getCMDName(int command) {
    switch (command) {
#define TESS_FRAME_COMMAND_NAME(name, code, logged) \
    case code:                                      \
        return (logged) ? std::string(#name) : unknownName(command);
        TESS_FRAME_COMMANDS(TESS_FRAME_COMMAND_NAME)
#undef TESS_FRAME_COMMAND_NAME
    default:
        return unknownName(command);
    }
}

std::string getCMDType(int type) {
    switch (type) {
#define TESS_FRAME_TYPE_NAME(name, code) \
    case code:                           \
        return #name;
        TESS_FRAME_TYPES(TESS_FRAME_TYPE_NAME)
#undef TESS_FRAME_TYPE_NAME
    default:
        return unknownName(type);
    }
}
