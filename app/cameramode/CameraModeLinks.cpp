#include "app/cameramode/CameraModeLinks.h"

#include "app/cameramode/CameraControllerInternal.h"
#include "app/common/Globals.h"
#include "app/common/Utils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"

namespace cameramode {

namespace {

CameraModeLinks programLinks() {
    CameraModeLinks made;
    made.sendFrame = [](uint8_t cmd, uint8_t type, const std::string& payload, int crypto, uint32_t destination) {
        return LinuxNetMgr::getInstance()->sendFrame(cmd, type, payload, crypto, destination);
    };
    made.sendUDPFrame = [](uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload) {
        LinuxNetMgr::getInstance()->sendUDPFrame(cmd, type, crypto, payload);
    };
    made.fromSignedInLink = [](const EventCustonServerFrame& frame) {
        LinuxNetMgr* link = LinuxNetMgr::getInstance();
        return link->getIsLoginSuccess() && SRCADDRID.load() != 0 && frame.getDst() == SRCADDRID.load();
    };
    made.makeController = [](CameraPreview* preview) { return createCameraControllerInstance(preview); };
    made.hasTorch = [] { return Utils::checkSupportLight(); };
    return made;
}

} // namespace

CameraModeLinks& links() {
    static CameraModeLinks instance = programLinks();
    return instance;
}

} // namespace cameramode
