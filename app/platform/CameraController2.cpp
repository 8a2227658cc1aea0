#include "app/platform/CameraController2.h"

#include "app/common/Globals.h"
#include "app/platform/PlatformRegistry.h"
#include "engine/base/Log.h"

#include <opencv2/core/mat.hpp>

namespace {

constexpr const char* kCaptureQueueLabel = "myEncoderH264Queue";

} // namespace

CameraControllerIOS2::CameraControllerIOS2() = default;

CameraControllerIOS2::~CameraControllerIOS2() {
    // The session goes first, so no frame reaches a half-destroyed object.
    captureSession.reset();
    currentVideoDevice.reset();
}

void CameraControllerIOS2::initCameraController() {
    m_videoEnable = true;
    bIsRuning = false;
    currentVideoDevice.reset();
    m_cursessionPreset = CaptureSize{};
    captureSession = std::make_unique<CaptureSession>(kCaptureQueueLabel);
    captureSession->setFrameCallback([this](const CaptureFrame& frame) { captureOutput(frame); });
}

std::optional<CaptureDevice> CameraControllerIOS2::chooseDevice(const std::vector<CaptureDevice>& devices) {
    std::optional<CaptureDevice> chosen;
    for (const CaptureDevice& device : devices) {
        if (device.position == CapturePosition::Back) {
            chosen = device;
        }
    }
    return chosen;
}

std::optional<CaptureSize> CameraControllerIOS2::choosePreset(const CaptureDevice& device) {
    for (const CaptureSize& preset : {kPreset640x480, kPreset1280x720}) {
        if (device.supports(preset.width, preset.height)) {
            return preset;
        }
    }
    return std::nullopt;
}

bool CameraControllerIOS2::startCamera() {
    const std::optional<CaptureDevice> device = chooseDevice(listVideoDevices());
    if (!device) {
        return false;
    }
    const std::optional<CaptureSize> preset = choosePreset(*device);
    if (!preset) {
        return false;
    }
    currentVideoDevice = device;
    m_cursessionPreset = *preset;
    captureSession->removeInput();
    if (!captureSession->setInput(*device, *preset)) {
        tess::log("Error: [captureSession canAddInput:videoDeviceInput] failed");
    }
    return true;
}

void CameraControllerIOS2::start() {
    if (bIsRuning) {
        return;
    }
    bIsRuning = true;
    (void)startCamera();
    captureSession->startRunning();
}

void CameraControllerIOS2::stop() {
    if (!bIsRuning) {
        return;
    }
    bIsRuning = false;
    captureSession->stopRunning();
}

void CameraControllerIOS2::captureOutput(const CaptureFrame& frame) {
    if (!bIsRuning || isBackgroud) {
        return;
    }
    if (frame.hasBrightness) {
        brightnessValue = frame.brightness;
    }
    if (frame.luma == nullptr || frame.chroma == nullptr) {
        return; // a frame whose pixels cannot be had is skipped
    }
    const auto& sink = platform::registry().scannerImage;
    if (sink) {
        sink(nv12Image(frame));
    }
}

CameraControllerInternal2::CameraControllerInternal2() : _platform(std::make_unique<CameraControllerIOS2>()) {
    _platform->initCameraController();
}

CameraControllerInternal2::~CameraControllerInternal2() = default;

void CameraControllerInternal2::start() {
    _platform->start();
}

void CameraControllerInternal2::stop() {
    _platform->stop();
}

CameraController2* createCameraControllerInstance2() {
    return new CameraControllerInternal2();
}
