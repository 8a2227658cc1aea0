// What camera mode calls in areas built above it: the local-event manager
// (sound and motion statuses) and, later, the hub-side service. Each entry
// is a std::function with a null default: until its area registers it, the
// call does nothing. Registration happens at start-up from that area's
// registration function, before camera mode runs; the detectors' threads
// only read the entries.
#pragma once

#include <functional>

namespace cameramode {

struct CameraModeHooks {
    // EventManage::updateSoundStatus: a sound event began (true) or ended.
    std::function<void(bool)> updateSoundStatus;
};

CameraModeHooks& hooks();

} // namespace cameramode
