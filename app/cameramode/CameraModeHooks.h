// What camera mode calls in areas built above it: the local-event manager
// (sound, motion and person statuses), the hub-side service and its
// screen. Each entry
// is a std::function with a null default: until its area registers it, the
// call does nothing. Registration happens at start-up from that area's
// registration function, before camera mode runs; the detectors' threads
// only read the entries.
#pragma once

#include <cstdint>
#include <functional>

namespace tess {
class Node;
}

namespace cameramode {

struct CameraModeHooks {
    // EventManage::updateSoundStatus: a sound event began (true) or ended.
    std::function<void(bool)> updateSoundStatus;
    // EventManage::updateMotionStatus: a motion event began (true) or ended.
    std::function<void(bool)> updateMotionStatus;
    // EventManage::updatePeopleStatus: a person was seen.
    std::function<void(bool)> updatePeopleStatus;
    // EventManage::getSoundStatus / getMotionStatus: whether a sound or a
    // motion event is running (the camera-mode page's lamp); false without.
    std::function<bool()> getSoundStatus;
    std::function<bool()> getMotionStatus;

    // ----- The device-side service (HubContral) and the hub screen
    // HubContral::getInstance: creates and starts the service on first use.
    std::function<void()> startHubService;
    // HubContral::Destory: the service goes; the next start makes a new one.
    std::function<void()> destroyHubService;
    // HubContral::stopVideoClient2(cameraId): ends this camera's relay clients.
    std::function<void(uint32_t cameraId)> stopVideoClient2;
    // HubContral::getIsRecording(cameraId).
    std::function<bool(uint32_t cameraId)> getIsRecording;
    // HubContral::resetBitrateRatio: the own camera's recorder back to full rate.
    std::function<void()> resetBitrateRatio;
    // HubLayout::create(size) with backView as its back view (kept by the
    // hub screen); null when there is none.
    std::function<tess::Node*(float width, float height, tess::Node* backView)> hubPage;
};

CameraModeHooks& hooks();

} // namespace cameramode
