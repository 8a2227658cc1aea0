// Camera mode's AAC encoder stage: the capture controller queues 2048-byte
// PCM frames (1024 samples, 8000 Hz mono); the encoder's own thread (run)
// encodes them one at a time as raw AAC-LC and hands each access unit to
// the stream fan-out's audioFeed. At most 10 frames wait; a full queue
// drops its oldest frame.
//
// Threads: SendNewFrame and SetupAudio come from the audio callback
// thread, run from the encoder thread, start, stopRun and destruction
// from the main thread. run waits for frames on a condition variable with
// no lock held; stopRun waits for a frame being encoded, empties the queue
// and wakes run, which returns.
#pragma once

#include "app/platform/CAACEncoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class AudioEncoder {
public:
    static constexpr size_t kMaxQueuedFrames = 10;
    using Frame = std::unique_ptr<std::vector<uint8_t>>;

    AudioEncoder();
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    void initEncoder(int sampleRate, int channels);
    void SetupAudio(int bytes);
    void SendNewFrame(Frame frame);
    void start();
    void run();
    void stopRun();
    bool isRunning() const { return _running; }
    int frameSize() const { return _frameSize; }

    // Copies of the frames waiting, oldest first.
    std::vector<std::vector<uint8_t>> queuedFrames() const;

private:
    void WriteFrame(Frame frame);

    std::atomic<int> _frameSize{-1};
    mutable std::mutex _queueLock;
    std::condition_variable _queueChanged;
    std::deque<Frame> _queue;            // guarded by _queueLock
    std::mutex _stateLock;               // held for each encoding step
    std::atomic<bool> _running{true};
    CAACEncoder _encoder;                // encoder thread, under _stateLock
};
