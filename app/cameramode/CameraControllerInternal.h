// Camera mode's controller: the computer's camera and microphone turned
// into a stream. CameraControllerInternal forwards every operation of the
// CameraController interface to the platform capture object,
// CameraControllerIOS, which owns the capture session, the H.264 encoder and
// its hand-off to the fan-out, the audio controller in camera-mode set-up,
// the AAC encoder and its thread, the motion detector and its 200 ms thread,
// the sound detector and the automatic torch at night.
//
// Captured frames (NV12, on the capture thread "myEncoderH264Queue") are
// encoded and, at most one at a time, offered to the motion detector with
// the preview. Microphone chunks go to the sound detector and, cut into
// 2048-byte PCM frames, to the AAC encoder. While the program is in the
// background (isBackgroud) frames and chunks are dropped; the first frame
// after isStopEncoder was set opens a new compression session.
//
// Threads: create, start, stop, the settings and delete on the main thread;
// updateBitrate and updateBitrateRatio from any thread. Deleting the
// controller does not stop it: its owner stops it first.
#pragma once

#include "app/cameramode/CameraController.h"
#include "app/cameramode/H264HwEncoderImpl.h"
#include "app/platform/VideoCapture.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class AudioController;
class AudioDetecter;
class AudioEncoder;
class CameraPreview;
class FFmpegEncoder;
class VideoDetecter;

// A device's frame-rate range, frames per second.
struct FrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
};

class CameraControllerIOS : public H264HwEncoderImplDelegate {
public:
    static constexpr int kPcmFrameBytes = 2048;
    static constexpr int kDefaultBitRate = 131072;
    static constexpr float kNightBrightness = -4.8f;
    static constexpr int64_t kTorchHoldUs = 900000000; // 15 minutes
    static constexpr int64_t kDetectorQuietUs = 1000000;

    explicit CameraControllerIOS(CameraPreview* player);
    ~CameraControllerIOS() override;
    CameraControllerIOS(const CameraControllerIOS&) = delete;
    CameraControllerIOS& operator=(const CameraControllerIOS&) = delete;

    void start();
    void stop();
    bool startCamera();

    void pushAudioData(const std::string& bytes, bool isAAC);
    void restartAudio();
    void cleanAudioData();
    FFmpegEncoder* getFFmpegEncoder() { return videoEncoder.get(); }
    AudioController* getAudioController() { return m_audioController.get(); }
    VideoDetecter* videoDetecter() { return m_videoDetecter.get(); }
    AudioDetecter* audioDetecter() { return m_audioDetecter.get(); }

    std::vector<std::string> getCameraResolutionsByName(const std::string& name);
    void selectCameraByName(const std::string& name);
    bool selectResolution(const std::string& name, int index);
    void selectBitRate(int bitsPerSecond) { m_bitRate = bitsPerSecond; }
    void selectFrameRate(int framesPerSecond) { m_frameRate = framesPerSecond; }
    void turnOnCameraVideo() { m_videoEnable = true; }
    void turnOffCameraVideo() { m_videoEnable = false; }
    void turnOnCameraAudio();
    void turnOffCameraAudio();
    void torchInNight(bool on) { m_bTorchInNight = on; }
    void turnOnLEDLight();
    void turnOffLEDLight();
    bool getLEDLightOnOff();
    void updateBitrate(int bitsPerSecond);
    void updateBitrateRatio(float ratio);

    // The capture callback, on the capture thread.
    void captureOutput(const CaptureFrame& frame);
    // The microphone callback, on the audio controller's thread.
    void audioRecordRawCallback(const std::string& chunk, int level);

    // The frame rate the device would give for a request: the request when
    // a range holds it, else the nearest end of the ranges (-1: none).
    static int actualFrameRate(const std::vector<FrameRateRange>& ranges, int requested);
    // Cuts `chunk` after the `carry` bytes into whole frames of
    // kPcmFrameBytes, handed to `emit` in order; keeps the rest in `carry`.
    static void cutPcmFrames(std::vector<uint8_t>& carry, const std::string& chunk,
                             const std::function<void(std::vector<uint8_t>)>& emit);

    bool isRunning() const;
    CaptureSize videoSize() const { return {static_cast<int>(m_videoWidth), static_cast<int>(m_videoHeight)}; }
    int bitRate() const { return m_bitRate; }
    H264HwEncoderImpl& encoder() { return h264Encoder; }

private:
    void initCameraController();
    void gotSpsPps(const std::string& sps, const std::string& pps) override;
    void gotEncodedData(const std::string& data, bool isKeyFrame) override;
    void detectLoop();
    void switchTorch(bool on);

    std::unique_ptr<FFmpegEncoder> videoEncoder;
    std::unique_ptr<AudioEncoder> audioEncoder;
    std::thread threadAudio;
    std::thread threadVideoDetect;
    std::unique_ptr<CaptureSession> captureSession;
    std::optional<CaptureDevice> currentVideoDevice;
    H264HwEncoderImpl h264Encoder;
    std::unique_ptr<VideoDetecter> m_videoDetecter;
    std::atomic<bool> m_detectRunning{false}; // the detector thread loops while set
    std::mutex m_detectWaitLock;
    std::condition_variable m_detectWake;
    std::unique_ptr<AudioDetecter> m_audioDetecter;
    CameraPreview* m_cameraPlayer = nullptr;
    std::unique_ptr<AudioController> m_audioController;
    std::atomic<uint32_t> m_videoWidth{0};
    std::atomic<uint32_t> m_videoHeight{0};
    std::atomic<int> m_bitRate{kDefaultBitRate};
    std::atomic<int> m_frameRate{1};
    std::vector<CaptureDevice> m_cameraDeviceNames;
    std::string m_currentResolution;
    std::optional<CaptureSize> m_cursessionPreset;
    std::string m_currentCamera;
    std::atomic<bool> m_videoEnable{true};
    std::atomic<bool> m_bTorchInNight{false};
    std::atomic<float> brightnessValue{0.0f};
    std::vector<uint8_t> m_pcmCarry; // the audio callback only
};

class CameraControllerInternal : public CameraController {
public:
    explicit CameraControllerInternal(CameraPreview* player);
    ~CameraControllerInternal() override;

    void start() override;
    void stop() override;
    void pushAudioData(const std::string& bytes, bool isAcc) override;
    void restartAudio() override;
    FFmpegEncoder* getFFmpegEncoder() override;
    void cleanAudioData() override;
    AudioController* getAudioController() override;
    void turnOnVideoDetection() override;
    void turnOffVideoDetection() override;
    void setVideoDetectionSensitivity(int sensitivity) override;
    void setVideoDetectionSensitivityRatio(int ratio) override;
    void setVideoDetectionDelayTime(int delay) override;
    void turnOnAudioDetection() override;
    void turnOffAudioDetection() override;
    void setAudioDetectionSensitivity(int sensitivity) override;
    void setAudioDetectionSensitivityRatio(int ratio) override;
    void setAudioDetectionDelayTime(int delay) override;
    std::vector<std::string> getCameraNames() override;
    std::vector<std::string> getCameraResolutionByName(std::string name) override;
    void selectCameraByName(std::string name) override;
    bool selectResolution(std::string name, int index) override;
    void selectBitRate(int bitsPerSecond) override;
    void selectFrameRate(int framesPerSecond) override;
    void turnOffCameraVideo() override;
    void turnOnCameraVideo() override;
    void turnOnCameraAudio() override;
    void turnOffCameraAudio() override;
    void setTorchInNight(bool on) override;
    void turnOffLEDLight() override;
    void turnOnLEDLight() override;
    bool getLEDLightOnOff() override;
    void setVideoOrientation() override;
    void updateBitrate(int bitsPerSecond) override;
    void updateBitrateRatio(float ratio) override;

    CameraControllerIOS* platform() { return _platform.get(); }

private:
    std::unique_ptr<CameraControllerIOS> _platform;
};

// A new controller on the preview node (may be null); the caller owns it.
CameraController* createCameraControllerInstance(CameraPreview* player);
