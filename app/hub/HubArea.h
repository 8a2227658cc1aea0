// The hub area's registration: the recording store as the recorded-video
// sources' reader of stored clips, and the storage providers of the cloud
// caches and the store. The program's main calls it after the recordings
// area, and tests that reach the store through the lower areas.
#pragma once

namespace hub {

void registerHubArea();

} // namespace hub
