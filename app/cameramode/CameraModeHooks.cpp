#include "app/cameramode/CameraModeHooks.h"

namespace cameramode {

CameraModeHooks& hooks() {
    static CameraModeHooks instance;
    return instance;
}

} // namespace cameramode
