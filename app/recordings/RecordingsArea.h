// The recordings area's registrations: the playlist's request queue
// (NetCameraEventsV3) as the kept-alive queue of the ranged readers
// (keptAliveQueue, RecordingHooks.h), and the side menu's events page in
// the shell's page registry. The program's main calls registerRecordingsArea
// before the application runs; tests call it, or the part they need.
// Main thread.
#pragma once

namespace recordings {

void registerRecordingsArea();
// The day list screens' entries alone (the events page).
void registerRecordingScreens();

} // namespace recordings
