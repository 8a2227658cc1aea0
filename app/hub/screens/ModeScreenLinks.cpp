/*
 * Passes a mode screen's command to the session as a request frame, handing the session's answer
 * back unchanged.
 */
#include "app/hub/screens/ModeScreenLinks.h"

#include "app/net/FrameCommands.h"
#include "app/net/Session.h"

namespace hub {

bool sendModeScreenRequest(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination) {
    return netlink::session().queueFrameIfLinked(cmd, FRAME_CMD_REQ, payload, crypto, destination);
}

} // namespace hub
