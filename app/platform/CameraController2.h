// The capture-only camera controller of the QR-code scanner: the
// computer's camera without encoding, detection, audio or a stream. Each
// captured frame goes, as an 8-bit NV12 image of (height x 1.5) rows,
// to platform::registry().scannerImage, on the capture thread
// "myEncoderH264Queue".
//
// The device is the last back-facing one in the platform's order (none: no
// frames); the capture size is 640 x 480 where it offers that, else
// 1280 x 720, else nothing is captured.
//
// Threads: create, start, stop and delete on the main thread. Deleting the
// controller stops its capture first, so no frame is delivered afterwards.
// The caller owns what createCameraControllerInstance2 returns.
#pragma once

#include "app/platform/VideoCapture.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class CameraController2 {
public:
    virtual ~CameraController2() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The platform capture object behind the interface.
class CameraControllerIOS2 {
public:
    CameraControllerIOS2();
    ~CameraControllerIOS2();

    void initCameraController();
    void start();
    void stop();
    // Chooses the device and preset and gives them to the session; false
    // when nothing can be captured.
    bool startCamera();

    // The rules of startCamera, over a device list.
    static std::optional<CaptureDevice> chooseDevice(const std::vector<CaptureDevice>& devices);
    static std::optional<CaptureSize> choosePreset(const CaptureDevice& device);

    bool isRunning() const { return bIsRuning; }
    float latestBrightness() const { return brightnessValue; }

private:
    void captureOutput(const CaptureFrame& frame);

    std::unique_ptr<CaptureSession> captureSession;
    std::optional<CaptureDevice> currentVideoDevice;
    CaptureSize m_cursessionPreset;
    bool m_videoEnable = false;
    std::atomic<bool> bIsRuning{false};
    std::atomic<float> brightnessValue{0.0f};
};

class CameraControllerInternal2 final : public CameraController2 {
public:
    CameraControllerInternal2();
    ~CameraControllerInternal2() override;
    void start() override;
    void stop() override;

private:
    std::unique_ptr<CameraControllerIOS2> _platform;
};

CameraController2* createCameraControllerInstance2();
