// The camera view area's registration: fills the shell's camera view page
// (shell::registry().videoPlayView). The program's main calls it at
// start-up, after the shell area; tests call it too. Main thread only.
#pragma once

namespace cameraview {

void registerCameraViewArea();

} // namespace cameraview
