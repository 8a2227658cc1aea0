// The plans area's registration with the shell: the cloud storage screen
// becomes the shell's cloudStoragePage (the day lists, the camera settings
// page, the camera information editor and the Z-Wave event history open it
// through shell::registry(), with a back view outside viewer mode). The
// program's main calls it once at start-up; tests call it too. Main thread
// only.
#pragma once

namespace plans {

void registerPlansArea();

} // namespace plans
