// Names of the server frames' command and type bytes (the table in
// FrameCommands.h), for the link's log lines only. Any thread; no state.
#pragma once

#include <string>

// The protocol's name for a command code, or "FRAME_CMD_UNKNOW(0x%02x)".
std::string getCMDName(int command);
// "FRAME_CMD_REQ" for 0, "FRAME_CMD_RES" for 1, else the unknown form.
std::string getCMDType(int type);
