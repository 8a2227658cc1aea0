/*
 * Passes audio frames from a bounded queue through the encoder to the camera server. SendNewFrame
 * fills the queue and run drains it on its own thread. _queueLock guards the queue and _stateLock
 * each encoding step; where both are held, _stateLock is taken first.
 */
#include "app/cameramode/AudioEncoder.h"

#include "app/cameramode/CameraServer.h"
#include "engine/base/Log.h"

AudioEncoder::AudioEncoder() = default;

// The thread in run must have been joined before this, as run uses the members that go away here.
AudioEncoder::~AudioEncoder() {
    stopRun();
    std::lock_guard<std::mutex> state(_stateLock);
    _encoder.closeEncoder();
}

void AudioEncoder::initEncoder(int sampleRate, int channels) {
    std::lock_guard<std::mutex> state(_stateLock);
    (void)_encoder.openEncoder(static_cast<unsigned>(sampleRate), static_cast<unsigned>(channels), false);
}

void AudioEncoder::SetupAudio(int bytes) {
    std::lock_guard<std::mutex> state(_stateLock);
    _frameSize = bytes;
}

void AudioEncoder::SendNewFrame(Frame frame) {
    if (!frame) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_queue.size() >= kMaxQueuedFrames) {
            tess::log("@@@@input audio queue full @@@@");
            _queue.pop_front();
        }
        _queue.push_back(std::move(frame));
    }
    _queueChanged.notify_one();
}

// Needed after a stopRun, and before a thread enters run, which returns at once while the flag is
// false.
void AudioEncoder::start() {
    _running = true;
}

void AudioEncoder::run() {
    for (;;) {
        Frame frame;
        {
            std::unique_lock<std::mutex> lock(_queueLock);
            _queueChanged.wait(lock, [this] { return !_running || !_queue.empty(); });
            if (!_running) {
                return;
            }
            frame = std::move(_queue.front());
            _queue.pop_front();
        }
        std::lock_guard<std::mutex> state(_stateLock);
        // stopRun may come between taking the frame and getting the lock; the frame is then
        // dropped instead of encoded.
        if (!_running) {
            return;
        }
        WriteFrame(std::move(frame));
    }
}

void AudioEncoder::WriteFrame(Frame frame) {
    uint8_t* output = nullptr;
    int outputBytes = 0;
    // Bytes become 16-bit samples: 2048 give 1024. A frame size still at -1 gives 0 samples, which
    // the check below refuses.
    const int samples = std::min(_frameSize.load(), static_cast<int>(frame->size())) / 2;
    if (samples <= 0 ||
        _encoder.applyEncoder(reinterpret_cast<const int16_t*>(frame->data()), samples, &output,
                              &outputBytes) != 0) {
        tess::log("audio encode error\n");
        return;
    }
    CameraServer::getInstance(0, 4194304, nullptr, nullptr)
        ->audioFeed(output, static_cast<unsigned long>(outputBytes));
}

void AudioEncoder::stopRun() {
    {
        std::lock_guard<std::mutex> state(_stateLock);
        _running = false;
        _frameSize = -1;
        // Taken after the flag is cleared, so run has either seen the flag or is already waiting
        // when the notification comes. Without it the wake-up could be lost.
        std::lock_guard<std::mutex> lock(_queueLock);
        _queue.clear();
    }
    _queueChanged.notify_all();
}

std::vector<std::vector<uint8_t>> AudioEncoder::queuedFrames() const {
    std::lock_guard<std::mutex> lock(_queueLock);
    std::vector<std::vector<uint8_t>> frames;
    for (const Frame& frame : _queue) {
        frames.push_back(*frame);
    }
    return frames;
}
