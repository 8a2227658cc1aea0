// The hub area's registry: what one part of the hub reaches in another (the
// screens in the service, the store in the upload providers, the service in
// camera mode's encoder) without including it. Every entry starts null; the
// hub area's registration (HubArea.h) fills them, and tests replace entries
// and put them back (tests/support/ScopedRegistration.h). Main thread; read
// by the store and the caches when they are made, by the service when it
// starts, and by the hub screen while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class LocalVideoServer;

namespace hub {

class CloudCacheEnvironment;
class CloudUploader;
class DriveQueue;

struct HubRegistry {
    // ----- The store and the caches ------------------------------------------

    CloudUploader* cloudUploader = nullptr;
    // Made by the store when it is created, from this maker; null: no Drive.
    std::function<std::unique_ptr<DriveQueue>()> makeDriveQueue;
    // Camera mode's encoder bitrate, as a share of its configured one (0.2
    // to 1); null until camera mode registers it.
    std::function<void(float)> updateBitrateRatio;

    // ----- The service ---------------------------------------------------------

    // The local video server camera mode starts (null, or a null result: none).
    std::function<std::unique_ptr<LocalVideoServer>()> makeVideoServer;
    // The recorders' cache environment (null: the process-wide one).
    std::shared_ptr<CloudCacheEnvironment> cacheEnvironment;

    // ----- The hub screen's calls into the service -------------------------------

    // Creates the service if none runs (HubContral::getInstance), and ends it.
    std::function<void()> startService;
    std::function<void()> destroyService;
    // Whether the running service holds an alarm for the camera, and whether
    // it records it; false while none runs.
    std::function<bool(uint32_t cameraId)> cameraInAlarm;
    std::function<bool(uint32_t cameraId)> cameraRecording;
};

HubRegistry& registry();

} // namespace hub
