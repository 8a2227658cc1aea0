// The hub service's registrations: the hub screen's and camera mode's calls
// into it and the local video server it starts in camera mode. The
// peer-to-peer transport's play requests and the FTP receiver's alarms reach
// the running service only (HubContral::onRunning); none of them creates it
// off the main thread.
#include "app/hub/service/HubServiceArea.h"

#include "app/cameramode/CameraModeHooks.h"
#include "app/hub/HubRegistry.h"
#include "app/hub/localvideo/LocalVideoServer.h"
#include "app/hub/service/HubContral.h"
#include "app/p2p/P2PHooks.h"
#include "app/shell/ShellRegistry.h"

#include <thread>

namespace hub {

namespace {

class ServicePeerLink : public p2p::HubContralLink {
public:
    void p2pPlayAck() override {
        HubContral::onRunning([](HubContral& service) { service.p2pPlayAck(); });
    }
    void startP2PPlay() override {
        HubContral::onRunning([](HubContral& service) { service.startP2PPlay(); });
    }
    void stopP2PPlay() override {
        HubContral::onRunning([](HubContral& service) { service.stopP2PPlay(); });
    }
};

class ServiceFtpLink : public CameraFtpLink {
public:
    void pushCameraAlarm(int cameraId) override { pushCameraAlarmToService(static_cast<uint32_t>(cameraId)); }
};

} // namespace

std::shared_ptr<CameraFtpLink> makeServiceFtpLink() { return std::make_shared<ServiceFtpLink>(); }

void pushCameraAlarmToService(uint32_t cameraId) {
    HubContral::onRunning([cameraId](HubContral& service) { service.pushCameraAlarm(cameraId); });
}

void registerHubService() {
    HubContral::setMainThread(std::this_thread::get_id());
    static ServicePeerLink peerLink;
    p2p::registry().hub = &peerLink;

    HubRegistry& hub = registry();
    hub.makeVideoServer = [] { return std::make_unique<LocalVideoServer>(); };
    hub.startService = [] { (void)HubContral::getInstance(); };
    hub.destroyService = [] { HubContral::Destory(); };
    hub.cameraInAlarm = [](uint32_t cameraId) {
        HubContral* service = HubContral::getRunningInstance();
        return service != nullptr && service->getCameraAlarmData(cameraId);
    };
    hub.cameraRecording = [](uint32_t cameraId) {
        HubContral* service = HubContral::getRunningInstance();
        return service != nullptr && service->getIsRecording(cameraId);
    };

    // The program's end ends the hub mode page's service too (that page,
    // unlike camera mode's, leaves it running when it goes).
    shell::ShellRegistry& pages = shell::registry();
    pages.endDeviceMode = [endCameraMode = pages.endDeviceMode] {
        if (endCameraMode) {
            endCameraMode();
        }
        HubContral::Destory();
    };

    cameramode::CameraModeHooks& camera = cameramode::hooks();
    camera.startHubService = [] { HubContral::getInstance(); };
    camera.destroyHubService = [] { HubContral::Destory(); };
    camera.stopVideoClient2 = [](uint32_t cameraId) {
        if (HubContral* service = HubContral::getRunningInstance()) {
            service->stopVideoClient2(cameraId);
        }
    };
    camera.getIsRecording = [](uint32_t cameraId) {
        HubContral* service = HubContral::getRunningInstance();
        return service != nullptr && service->getIsRecording(cameraId);
    };
    camera.resetBitrateRatio = [] {
        if (HubContral* service = HubContral::getRunningInstance()) {
            service->resetBitrateRatio();
        }
    };
}

} // namespace hub
