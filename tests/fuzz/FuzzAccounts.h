// The fake back end's account scripts (tests/support/fakeserver/accounts),
// for fuzzers that start from a real account: the script as JSON, and the
// server replies that carry the Z-Wave installation's parts.
//
//     const std::string signIn = tess::fuzz::zwaveReply(FRAME_CMD_USER_LOGIN);
#pragma once

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace tess::fuzz {

inline MYJson::Value accountScript(const std::string& name) {
    std::ifstream in(TESS_FUZZ_SOURCE_ROOT "/tests/support/fakeserver/accounts/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return QelUtils::getJsonFromString(text.str());
}

// {"status":1,key:list}.
inline std::string listReply(const MYJson::Value& list, const char* key = "list") {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply[key] = list;
    return QelUtils::getFastString(reply);
}

// The Z-Wave installation's sign-in reply (FRAME_CMD_USER_LOGIN: its
// controllers and devices), icon list (FRAME_CMD_ZWAVE_ICONS) or model
// catalogue (FRAME_CMD_ZWAVE_MODELS).
inline std::string zwaveReply(uint8_t cmd) {
    const MYJson::Value script = accountScript("zwave")["zwave"];
    if (cmd == FRAME_CMD_ZWAVE_ICONS) {
        return listReply(script["icons"], "icons");
    }
    if (cmd == FRAME_CMD_ZWAVE_MODELS) {
        return listReply(script["models"], "models");
    }
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["zwaveControllerList"] = script["controllers"];
    reply["zwaveDeviceList"] = script["devices"];
    return QelUtils::getFastString(reply);
}

} // namespace tess::fuzz
