// The schedules area's registration with the shell: the schedule list of a
// camera becomes the shell's schedulesListPage (the camera settings page
// and the camera information editor open it through shell::registry(),
// passing themselves as the back view in camera and hub mode). The
// program's main calls it once at start-up; tests call it too. Main thread
// only.
#pragma once

namespace schedules {

void registerSchedulesArea();

} // namespace schedules
