// A camera controller that records what the camera-mode page asks of it, in
// order, as lines ("selectResolution 1280:720 1"), with a real audio
// controller in talk-back mode behind getAudioController (nothing plays:
// its output is never started). The lens size lists are the test's.
#pragma once

#include "app/cameramode/CameraController.h"
#include "app/platform/AudioController.h"

#include <memory>
#include <string>
#include <vector>

namespace tess::test {

class RecordingController : public CameraController {
public:
    explicit RecordingController(std::vector<std::string>* calls) : calls(calls) {}

    void start() override { note("start"); }
    void stop() override { note("stop"); }
    void pushAudioData(const std::string& bytes, bool isAcc) override {
        note("pushAudioData " + std::to_string(bytes.size()) + (isAcc ? " aac" : " pcm"));
    }
    void restartAudio() override { note("restartAudio"); }
    FFmpegEncoder* getFFmpegEncoder() override { return nullptr; }
    void cleanAudioData() override { note("cleanAudioData"); }
    AudioController* getAudioController() override { return audio.get(); }
    void turnOnVideoDetection() override { note("turnOnVideoDetection"); }
    void turnOffVideoDetection() override { note("turnOffVideoDetection"); }
    void setVideoDetectionSensitivity(int value) override { note("setVideoDetectionSensitivity", value); }
    void setVideoDetectionSensitivityRatio(int value) override { note("setVideoDetectionSensitivityRatio", value); }
    void setVideoDetectionDelayTime(int value) override { note("setVideoDetectionDelayTime", value); }
    void turnOnAudioDetection() override { note("turnOnAudioDetection"); }
    void turnOffAudioDetection() override { note("turnOffAudioDetection"); }
    void setAudioDetectionSensitivity(int value) override { note("setAudioDetectionSensitivity", value); }
    void setAudioDetectionSensitivityRatio(int value) override { note("setAudioDetectionSensitivityRatio", value); }
    void setAudioDetectionDelayTime(int value) override { note("setAudioDetectionDelayTime", value); }
    std::vector<std::string> getCameraNames() override { return {"Back Camera"}; }
    std::vector<std::string> getCameraResolutionByName(std::string name) override {
        return name == "Back Camera" ? backSizes : frontSizes;
    }
    void selectCameraByName(std::string name) override { note("selectCameraByName " + name); }
    bool selectResolution(std::string name, int index) override {
        note("selectResolution " + name + " " + std::to_string(index));
        return true;
    }
    void selectBitRate(int value) override { note("selectBitRate", value); }
    void selectFrameRate(int value) override { note("selectFrameRate", value); }
    void turnOffCameraVideo() override { note("turnOffCameraVideo"); }
    void turnOnCameraVideo() override { note("turnOnCameraVideo"); }
    void turnOnCameraAudio() override { note("turnOnCameraAudio"); }
    void turnOffCameraAudio() override { note("turnOffCameraAudio"); }
    void setTorchInNight(bool on) override { note(std::string("setTorchInNight ") + (on ? "1" : "0")); }
    void turnOffLEDLight() override { note("turnOffLEDLight"); }
    void turnOnLEDLight() override { note("turnOnLEDLight"); }
    bool getLEDLightOnOff() override { return false; }
    void setVideoOrientation() override {}
    void updateBitrate(int value) override { note("updateBitrate", value); }
    void updateBitrateRatio(float) override {}

    std::vector<std::string> backSizes{"1920:1080", "1280:720", "640:480"};
    std::vector<std::string> frontSizes{"1280:720", "640:480"};
    std::unique_ptr<AudioController> audio = std::make_unique<AudioController>(1);

private:
    void note(const std::string& line) { calls->push_back(line); }
    void note(const std::string& name, int value) { calls->push_back(name + " " + std::to_string(value)); }

    std::vector<std::string>* calls;
};

} // namespace tess::test
