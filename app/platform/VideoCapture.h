// Camera capture: the computer's video devices and a capture session that
// delivers their frames as NV12 (a Y plane, then interleaved CbCr) on a
// serial capture thread of its own.
//
// Devices are the V4L2 capture devices (/dev/video*), opened through
// libavdevice; where none exists, one synthetic camera (a moving test
// pattern from libavfilter's "testsrc2", paced in real time) stands in.
// Every device counts as back-facing, and none has a torch or reports the
// brightness of its frames. The device list can be replaced through
// platform::registry().videoDevices (tests list synthetic devices of their
// own that way).
//
// Threads: a session is configured, started, stopped and destroyed on one
// owner thread; the frame callback runs on the session's capture thread,
// one frame at a time, and a frame's planes are valid only during the call.
// Frames the callback is too slow for are dropped, never queued. Failures
// are logged; a session whose device does not open delivers no frame.
#pragma once

#include "app/platform/CaptureDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cv {
class Mat;
}

// One captured frame, NV12.
struct CaptureFrame {
    const uint8_t* luma = nullptr;
    const uint8_t* chroma = nullptr; // interleaved Cb, Cr
    int lumaStride = 0;
    int chromaStride = 0;
    int width = 0;
    int height = 0;
    // The brightness value of the frame's metadata (EV); hasBrightness is
    // false where the device reports none.
    bool hasBrightness = false;
    float brightness = 0.0f;
    int64_t timestampUs = 0; // presentation time from the session's start
};

// The presets of the capture controllers.
constexpr CaptureSize kPreset640x480{640, 480};
constexpr CaptureSize kPreset1280x720{1280, 720};
constexpr CaptureSize kPreset1920x1080{1920, 1080};

// Every video device in the platform's order (the registry's list when one
// is set); the synthetic camera when the system has none.
std::vector<CaptureDevice> listVideoDevices();
// The synthetic camera, supporting the three presets.
CaptureDevice syntheticCamera(const std::string& source = "testsrc2", int index = 0);

// An 8-bit, one-channel image of (height x 1.5) rows and width columns: the
// Y plane, then the CbCr plane, each row exactly width bytes.
cv::Mat nv12Image(const CaptureFrame& frame);

class CaptureSession {
public:
    using FrameCallback = std::function<void(const CaptureFrame&)>;
    static constexpr int kDefaultFrameRate = 25;

    explicit CaptureSession(std::string queueLabel);
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Chooses the device and size used from the next start; a running
    // session restarts with them. False for a size the device lacks.
    [[nodiscard]] bool setInput(const CaptureDevice& device, CaptureSize size,
                                int frameRate = kDefaultFrameRate);
    void removeInput();
    bool hasInput() const { return _hasInput; }
    // Set before the start.
    void setFrameCallback(FrameCallback callback);

    void startRunning();
    void stopRunning();
    bool isRunning() const { return _thread.joinable(); }
    const std::string& queueLabel() const { return _queueLabel; }

private:
    void run(CaptureDevice device, CaptureSize size, int frameRate);
    bool waitUntil(std::chrono::steady_clock::time_point deadline);

    const std::string _queueLabel;
    CaptureDevice _device;   // owner's thread
    CaptureSize _size;       // owner's thread
    int _frameRate = kDefaultFrameRate; // owner's thread
    bool _hasInput = false;  // owner's thread
    FrameCallback _callback; // set before the start; read by the capture thread
    std::thread _thread;     // started and joined by the owner
    std::atomic<bool> _stopRequested{false};
    std::mutex _waitMutex;
    std::condition_variable _wake;
};
