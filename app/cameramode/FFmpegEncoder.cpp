#include "app/cameramode/FFmpegEncoder.h"

#include "app/cameramode/CameraServer.h"
#include "app/common/Globals.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
constexpr int kNalSlice = 1;
constexpr int kNalIdr = 5;
constexpr int kWindowSeconds = 5;

struct HandOff {
    std::mutex mutex;
    std::unique_ptr<uint8_t[]> lastFrame{new uint8_t[FFmpegEncoder::kPictureCapacity]};
    size_t lastFrameSize = 0;       // guarded by mutex
    bool lastFrameKey = false;      // guarded by mutex
    bool dropping = false;          // the pending picture outgrew the buffer; guarded by mutex
    int64_t lastTime = 0;           // guarded by mutex
    uint32_t lastSize = 0;          // guarded by mutex
    int64_t frameRateTime = 0;      // guarded by mutex
    int frameRate = 0;              // guarded by mutex
};

// Never destroyed: the capture thread may still hand a picture over while
// exit() destroys the process's static objects.
HandOff& handOff() {
    static HandOff* const state = new HandOff();
    return *state;
}

CameraServer* fanOut() {
    return CameraServer::getInstance(0, 4194304, nullptr, nullptr);
}

} // namespace

FFmpegEncoder::FFmpegEncoder(int codecId) : _codecId(codecId) {}

void FFmpegEncoder::stopRun() {
    _running = false;
}

void FFmpegEncoder::resetHandOff() {
    HandOff& state = handOff();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.lastFrameSize = 0;
    state.lastFrameKey = false;
    state.dropping = false;
    state.lastTime = 0;
    state.lastSize = 0;
    state.frameRateTime = 0;
    state.frameRate = 0;
}

int FFmpegEncoder::pushFrame(const uint8_t* nal, unsigned int length, bool key) {
    if (nal == nullptr || length == 0) {
        return 0;
    }
    HandOff& state = handOff();
    std::lock_guard<std::mutex> lock(state.mutex);
    const int type = nal[0] & 0x1F;
    if (type != kNalSlice && type != kNalIdr) {
        fanOut()->videoFeed(nal, length, key, false);
    } else if (length > 1 && (nal[1] == 0x00 || nal[1] == 0x01)) {
        // A further slice of the current picture.
        if (!state.dropping && state.lastFrameSize + sizeof(kStartCode) + length <= kPictureCapacity) {
            std::memcpy(state.lastFrame.get() + state.lastFrameSize, kStartCode, sizeof(kStartCode));
            std::memcpy(state.lastFrame.get() + state.lastFrameSize + sizeof(kStartCode), nal, length);
            state.lastFrameSize += sizeof(kStartCode) + length;
        } else if (!state.dropping) {
            tess::log("video picture larger than %zu bytes dropped", kPictureCapacity);
            state.dropping = true;
            state.lastFrameSize = 0;
        }
    } else {
        if (state.lastFrameSize > 0) {
            fanOut()->videoFeed(state.lastFrame.get(), state.lastFrameSize, state.lastFrameKey, false);
        }
        state.dropping = false;
        if (length <= kPictureCapacity) {
            std::memcpy(state.lastFrame.get(), nal, length);
            state.lastFrameSize = length;
            state.lastFrameKey = key;
        } else {
            tess::log("video picture larger than %zu bytes dropped", kPictureCapacity);
            state.lastFrameSize = 0;
            state.dropping = true;
        }
    }

    const int64_t now = tess::Clock::wallMicros();
    if (now - state.lastTime <= kWindowUs) {
        state.lastSize += length;
    } else {
        if (state.lastSize != 0) {
            const double kilobits = static_cast<double>(state.lastSize) * 8 / 1024 / kWindowSeconds;
            BIT_RATE = static_cast<int>(kilobits);
            tess::log("rtsp video stream bit rate: %f Kb", kilobits);
        }
        state.lastTime = now;
        state.lastSize = 0;
    }
    if (now - state.frameRateTime > kWindowUs) {
        if (state.frameRate > 0) {
            FRAME_RATE = state.frameRate / kWindowSeconds;
            tess::log("video frameRate: %f", state.frameRate / static_cast<double>(kWindowSeconds));
        }
        state.frameRateTime = now;
        state.frameRate = 0;
    }
    ++state.frameRate;
    return state.frameRate;
}
