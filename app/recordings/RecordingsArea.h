// The recorded-video sources' registration: the playlist's request queue
// (NetCameraEventsV3) as the kept-alive queue of the ranged readers
// (keptAliveQueue, RecordingHooks.h). The program's main calls it before
// the application runs, and tests that fetch through the queue.
#pragma once

namespace recordings {

void registerRecordingsArea();

} // namespace recordings
