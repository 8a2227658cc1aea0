#include "app/cameraview/CameraViewArea.h"

#include "app/cameraview/VideoPlayView.h"
#include "app/shell/ShellRegistry.h"

namespace cameraview {

void registerCameraViewArea() {
    shell::registry().videoPlayView = [](const tess::Size& size, const strTag_Camera_Info& camera, bool history,
                                         long long startTime, bool callMode) -> tess::Node* {
        return VideoPlayView::createLayout(size, camera, history, startTime, callMode);
    };
}

} // namespace cameraview
