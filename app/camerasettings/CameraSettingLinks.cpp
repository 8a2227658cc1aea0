#include "app/camerasettings/CameraSettingLinks.h"

#include "app/net/FrameCommands.h"
#include "app/net/ServerChangeMgr.h"

namespace camerasettings {

namespace {

CameraSettingLinks makeLinks() {
    CameraSettingLinks made;
    made.sendFrame = [](uint8_t cmd, uint8_t type, const std::string& payload, int crypto, uint32_t destination) {
        return ServerChangeMgr::getInstance()->sendFrameIfLinked(cmd, type, payload, crypto, destination);
    };
    return made;
}

} // namespace

CameraSettingLinks& links() {
    static CameraSettingLinks instance = makeLinks();
    return instance;
}

bool sendFrame(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination) {
    const CameraSettingLinks& current = links();
    return current.sendFrame && current.sendFrame(cmd, FRAME_CMD_REQ, payload, crypto, destination);
}

} // namespace camerasettings
