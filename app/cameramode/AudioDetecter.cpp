/*
 * Turns a stream of sound levels into start and end reports. The state goes from calibrating to
 * quiet, then back and forth between quiet and loud; switching detection on or off returns it to
 * calibrating, and levels that arrive while it is off are dropped.
 */
#include "app/cameramode/AudioDetecter.h"

#include "app/cameramode/CameraModeHooks.h"
#include "engine/base/Clock.h"

namespace {

// When the floor last dropped to a new minimum, process-wide (detect only).
int64_t g_floorTimeUs = 0;

void reportSound(bool on) {
    const auto& hook = cameramode::hooks().updateSoundStatus;
    if (hook) {
        hook(on);
    }
}

} // namespace

AudioDetecter::AudioDetecter(int sensitivity) : _step(sensitivity) {}

void AudioDetecter::turnOnDetection() {
    _on = true;
    _state = kCalibrating;
}

void AudioDetecter::turnOffDetection() {
    _on = false;
    _state = kCalibrating;
}

void AudioDetecter::detect(int level) {
    if (!_on) {
        return;
    }
    const int64_t nowUs = tess::Clock::wallMicros();
    const int64_t nowSeconds = nowUs / 1000000;
    switch (_state.load()) {
    case kCalibrating: {
        if (static_cast<int>(_calibration.size()) < kCalibrationLevels) {
            _calibration.push_back(level);
            return;
        }
        int sum = 0;
        for (int index = 0; index < kCalibrationLevels; ++index) {
            sum += _calibration[static_cast<size_t>(index)];
        }
        // Computed on the call after the last sample, whose own level is not judged. The mean is
        // an integer: a sum of 610 over 20 levels gives 30.
        _floor = sum / kCalibrationLevels;
        _state = kQuiet;
        return;
    }
    case kQuiet:
        if (level < _floor) {
            _floor = level;
            g_floorTimeUs = nowUs;
        }
        // With no new minimum for over a second, each quiet call lifts the floor by 1, so a
        // lasting rise in background noise is followed. This stands before the spacing check so
        // that tracking goes on during those 10 s.
        if (nowUs - g_floorTimeUs > kFloorRiseAfterUs) {
            _floor = _floor + 1;
        }
        if (nowSeconds - _lastEventSeconds < kEventSpacingSeconds) {
            return;
        }
        if (level >= threshold()) {
            _lastEventSeconds = nowSeconds;
            _state = kLoud;
            reportSound(true);
        }
        return;
    case kLoud:
        // The delay counts from the start of the event: begun at second 100 with a delay of 5, it
        // cannot end before 105, however quiet it gets.
        if (level < threshold() && nowSeconds - _lastEventSeconds >= _delaySeconds) {
            _state = kQuiet;
            reportSound(false);
        }
        return;
    default:
        return;
    }
}
