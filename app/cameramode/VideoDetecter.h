// Motion and face detection over the camera's NV12 frames.
//
// The capture callback offers frames with updateImage (at most one waits;
// later ones are dropped until it is taken); the detection thread runs one
// cycle per detect call. Each cycle keeps the device's still image current
// (scaled to at most 480 pixels wide, RGBA: to the preview while it shows
// live video and as the account's snapshot), searches the luminance plane
// for faces while a person check is pending, and, with detection on, runs
// background subtraction on the scaled Cb plane to report the start and end
// of motion through cameramode::hooks().
//
// Motion states: 0 arming (the background model learns), 1 still, 2 moving.
// An event lasts at least the delay time; a new one needs 30 s after the
// start of the previous. In the people alarm mode (4), motion arms a person
// check instead of raising a motion event.
//
// The face cascade is read once per process from "res/trained.bin" (the
// layout facecascade.h describes); without a whole cascade the person check
// is skipped and motion detection works as usual.
//
// Threads: updateImage on the capture thread, detect on the detection
// thread, the setters on the main thread (atomic; they take effect at the
// next cycle). The preview is used from the detection thread: its owner
// stops the detection thread before the preview goes.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/video/background_segm.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Where the detector shows the live still image (the camera preview node).
class CameraPreview {
public:
    virtual ~CameraPreview() = default;
    virtual bool getPause() = 0;
    // An RGBA image, at most 480 pixels wide.
    virtual void updateFrame(const cv::Mat& rgba) = 0;
};

class VideoDetecter {
public:
    enum State { kArming = 0, kStill = 1, kMoving = 2 };
    static constexpr int kAlarmModePeople = 4;
    static constexpr int64_t kEventSpacingSeconds = 30;
    static constexpr int kMaxFaces = 10;
    static constexpr int kStillWidth = 480;

    explicit VideoDetecter(int sensitivity);
    ~VideoDetecter();
    VideoDetecter(const VideoDetecter&) = delete;
    VideoDetecter& operator=(const VideoDetecter&) = delete;

    // Keeps a copy of an 8-bit single-channel NV12 frame (3H/2 rows of W
    // bytes) and the preview to show it on (may be null), unless a frame
    // already waits.
    void updateImage(const cv::Mat& frame, CameraPreview* player);
    void detect();

    void setSensitivity(int s) { _sensitivity = s == 0 ? 1 : s; }
    void setSensitivityRatio(int r) { _ratio = r; }
    void turnOnDetection();
    void turnOffDetection();
    void setDelayTime(int seconds);

    int state() const { return _state; }
    // The width and height a moving region must exceed, in pixels of the
    // motion image.
    static void sizeThresholds(int sensitivity, int ratio, int width, int height, float* widthOut,
                               float* heightOut);
    // A person check is pending (process-wide).
    static bool personCheckPending();
    // True once a whole cascade has been read.
    static bool cascadeLoaded();

private:
    bool regionMoves(const cv::Mat& motion);
    void stepStateMachine(bool moving, int64_t nowSeconds);

    std::mutex _frameLock; // guards _held and _preview
    cv::Mat _held;
    CameraPreview* _preview = nullptr;

    cv::Mat _foreground;
    cv::Ptr<cv::BackgroundSubtractorMOG2> _model;
    std::atomic<int> _sensitivity;
    std::atomic<int> _ratio{1};
    std::atomic<int> _state{kArming};
    std::atomic<bool> _on{false};
    std::atomic<int> _delaySeconds{3};
    std::atomic<int64_t> _lastEventSeconds{0};
    std::vector<uint8_t> _faceBuffer; // one luminance plane, sized from the frame
};
