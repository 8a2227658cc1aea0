// What camera mode calls in areas built above it: the local-event manager
// (sound, motion and person statuses) and, later, the hub-side service. Each entry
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
    // EventManage::updateMotionStatus: a motion event began (true) or ended.
    std::function<void(bool)> updateMotionStatus;
    // EventManage::updatePeopleStatus: a person was seen.
    std::function<void(bool)> updatePeopleStatus;
};

CameraModeHooks& hooks();

} // namespace cameramode
