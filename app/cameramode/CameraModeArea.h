// Camera mode's registrations with the areas below it: its own camera and
// hub records become the account store's makers (account::registry()), its
// page the shell's camera-mode scene, and the running page the camera
// settings page's links (restart, stop, parameters, live switch, the
// stream server's restart). The program's main calls it once at start-up,
// before the application runs; tests call it too. Main thread only.
#pragma once

namespace cameramode {

void registerCameraModeArea();

} // namespace cameramode
