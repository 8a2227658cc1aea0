// A camera controller that does nothing: no camera, no sizes, no encoder,
// no audio. Tests derive from it and override only what they look at.
#pragma once

#include "app/cameramode/CameraController.h"

#include <string>
#include <vector>

namespace tess::test {

class NullCameraController : public CameraController {
public:
    void start() override {}
    void stop() override {}
    void pushAudioData(const std::string&, bool) override {}
    void restartAudio() override {}
    FFmpegEncoder* getFFmpegEncoder() override { return nullptr; }
    void cleanAudioData() override {}
    AudioController* getAudioController() override { return nullptr; }
    void turnOnVideoDetection() override {}
    void turnOffVideoDetection() override {}
    void setVideoDetectionSensitivity(int) override {}
    void setVideoDetectionSensitivityRatio(int) override {}
    void setVideoDetectionDelayTime(int) override {}
    void turnOnAudioDetection() override {}
    void turnOffAudioDetection() override {}
    void setAudioDetectionSensitivity(int) override {}
    void setAudioDetectionSensitivityRatio(int) override {}
    void setAudioDetectionDelayTime(int) override {}
    std::vector<std::string> getCameraNames() override { return {}; }
    std::vector<std::string> getCameraResolutionByName(std::string) override { return {}; }
    void selectCameraByName(std::string) override {}
    bool selectResolution(std::string, int) override { return false; }
    void selectBitRate(int) override {}
    void selectFrameRate(int) override {}
    void turnOffCameraVideo() override {}
    void turnOnCameraVideo() override {}
    void turnOnCameraAudio() override {}
    void turnOffCameraAudio() override {}
    void setTorchInNight(bool) override {}
    void turnOffLEDLight() override {}
    void turnOnLEDLight() override {}
    bool getLEDLightOnOff() override { return false; }
    void setVideoOrientation() override {}
    void updateBitrate(int) override {}
    void updateBitrateRatio(float) override {}
};

} // namespace tess::test
