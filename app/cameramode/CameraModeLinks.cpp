#include "app/cameramode/CameraModeLinks.h"

#include "app/cameramode/CameraControllerInternal.h"
#include "app/common/Globals.h"
#include "app/common/Utils.h"
#include "app/net/Reply.h"
#include "app/net/Session.h"

namespace cameramode {

namespace {

CameraModeLinks programLinks() {
    CameraModeLinks made;
    made.fromSignedInLink = [](const netlink::Reply& frame) {
        return netlink::session().isLoginSuccess() && SRCADDRID.load() != 0 && frame.destination == SRCADDRID.load();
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
