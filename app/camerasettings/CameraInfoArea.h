// The camera information editor's registrations: the shell's entries for
// the editor of a camera (the camera view's settings of a camera of a type
// other than 1, the hub editor's camera list, the schedule list's way
// back) and for the home page's "Add Camera" tile (the editor for a new
// camera), and the capture layer's image slot of the QR-code scanner.
// Called once by the program's main before the application runs,
// and by the area's tests.
#pragma once

namespace camerasettings {

void registerCameraInfoArea();

} // namespace camerasettings
