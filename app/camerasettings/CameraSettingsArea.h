// The camera settings area's registrations with the shell: the settings
// page of a camera and the firmware upgrade page become the shell's makers
// (the camera view, the home page and the other callers open them through
// shell::registry()). The program's main calls it once at start-up, before
// the application runs; tests call it too. Main thread only.
#pragma once

namespace camerasettings {

void registerCameraSettingsArea();

} // namespace camerasettings
