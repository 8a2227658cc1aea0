// The hub area's registration: the recording store as the recorded-video
// sources' reader of stored clips and as the server link's keeper of the
// Google Drive tokens; the hub service's hooks; the hub screen as the
// shell's and camera mode's hub page; the mode chooser and the edit-hub page
// in the shell registry. The program's main calls it after the recordings
// area, and tests that reach the store through the lower areas.
#pragma once

namespace hub {

void registerHubArea();

} // namespace hub
