// Sound detection: fed one peak level (whole dB) per recorded microphone
// buffer, it learns the background from the first 20 levels, tracks its
// floor, and reports the start and end of a loud period through
// cameramode::hooks().updateSoundStatus.
//
// Threshold: floor + step x ratio + 10 dB. An event lasts at least the
// delay time and a new one cannot start within 10 s of the previous start.
// Times come from the engine clock.
//
// Threads: detect runs on the audio input thread; the setters on the main
// thread. Every field the setters touch is atomic and takes effect at the
// next call.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class AudioDetecter {
public:
    static constexpr int kCalibrationLevels = 20;
    static constexpr int64_t kFloorRiseAfterUs = 1000000;
    static constexpr int64_t kEventSpacingSeconds = 10;
    enum State { kCalibrating = 0, kQuiet = 1, kLoud = 2 };

    explicit AudioDetecter(int sensitivity);

    void detect(int level);
    void setSensitivity(int sensitivity) { _step = 10 - sensitivity; }
    void setSensitivityRatio(int ratio) { _ratio = ratio; }
    void turnOnDetection();
    void turnOffDetection();
    void setDelayTime(int seconds) { _delaySeconds = seconds; }

    int state() const { return _state; }
    int floor() const { return _floor; }
    int threshold() const { return _floor + _step * _ratio + 10; }

private:
    std::atomic<int> _step;
    std::atomic<int> _ratio{10};
    std::atomic<int> _state{kCalibrating};
    std::atomic<int> _floor{0};
    std::vector<int> _calibration; // detect only
    std::atomic<bool> _on{true};
    std::atomic<int> _delaySeconds{5};
    int64_t _lastEventSeconds = 0; // detect only
};
