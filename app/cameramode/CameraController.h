// The interface through which the camera-mode page, its driver and server
// commands, the stream fan-out and the hub side drive camera mode's
// capture, encoding, detection and audio. The one implementation is made
// by createCameraControllerInstance; the controller in use is reached
// through AccountData::getCameraController (null while no camera-mode page
// exists).
//
// Threads: updateBitrate comes from the fan-out's reader threads and
// updateBitrateRatio from the recording clients' threads; everything else
// from the main thread. Deleting a controller tears its platform side
// down; its owner stops it first.
#pragma once

#include <string>
#include <vector>

class AudioController;
class FFmpegEncoder;

class CameraController {
public:
    virtual ~CameraController() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pushAudioData(const std::string& bytes, bool isAcc) = 0;
    virtual void restartAudio() = 0;
    virtual FFmpegEncoder* getFFmpegEncoder() = 0;
    virtual void cleanAudioData() = 0;
    virtual AudioController* getAudioController() = 0;
    virtual void turnOnVideoDetection() = 0;
    virtual void turnOffVideoDetection() = 0;
    virtual void setVideoDetectionSensitivity(int sensitivity) = 0;
    virtual void setVideoDetectionSensitivityRatio(int ratio) = 0;
    virtual void setVideoDetectionDelayTime(int delay) = 0;
    virtual void turnOnAudioDetection() = 0;
    virtual void turnOffAudioDetection() = 0;
    virtual void setAudioDetectionSensitivity(int sensitivity) = 0;
    virtual void setAudioDetectionSensitivityRatio(int ratio) = 0;
    virtual void setAudioDetectionDelayTime(int delay) = 0;
    virtual std::vector<std::string> getCameraNames() = 0;
    virtual std::vector<std::string> getCameraResolutionByName(std::string name) = 0;
    virtual void selectCameraByName(std::string name) = 0;
    virtual bool selectResolution(std::string name, int index) = 0;
    virtual void selectBitRate(int bitsPerSecond) = 0;
    virtual void selectFrameRate(int framesPerSecond) = 0;
    virtual void turnOffCameraVideo() = 0;
    virtual void turnOnCameraVideo() = 0;
    virtual void turnOnCameraAudio() = 0;
    virtual void turnOffCameraAudio() = 0;
    virtual void setTorchInNight(bool on) = 0;
    virtual void turnOffLEDLight() = 0;
    virtual void turnOnLEDLight() = 0;
    virtual bool getLEDLightOnOff() = 0;
    virtual void setVideoOrientation() = 0;
    // 0 restores the selected bit rate on the running session; any other
    // value becomes its average bit rate. The selected rate stays.
    virtual void updateBitrate(int bitsPerSecond) = 0;
    // Ignored unless 0.2 < ratio <= 1: the selected rate times the ratio,
    // at least 128 bits per second.
    virtual void updateBitrateRatio(float ratio) = 0;
};
