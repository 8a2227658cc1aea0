// The sound output of the video player: an output queue of three buffers
// that a pull callback fills with signed 16-bit interleaved PCM.
//
// The player owns no sound of its own. Once started, its output thread plays
// the queued buffers in turn; each buffer that comes back empty is handed to
// the pull callback (on that output thread), which fills all of it, and goes
// back into the queue. A buffer holds channels x 1024 bytes (512 frames
// whatever the channel count); the first three buffers that play are
// silent. The sound goes to ALSA's "default" device, or into a null sink
// that takes buffers at the device's pace when no device opens.
//
// Threads: set-up, start, stop, volume and pan come from the owner's
// threads (one at a time); the pull callback runs on the output thread and
// must not block. After StopPlaying returns, the callback is never called
// again, and a new set-up is needed to play again. Failures are logged; no
// call reports one.
#pragma once

#include "app/platform/AudioQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Fills byteCount bytes at buffer with sound; userData as given at set-up.
using AudioQueuePullCallback = void (*)(void* userData, uint8_t* buffer, int byteCount);

class AudioQueuePlayer {
public:
    static constexpr unsigned kBufferCount = 3;
    static constexpr uint32_t kBytesPerBufferPerChannel = 1024;

    AudioQueuePlayer();
    ~AudioQueuePlayer();
    AudioQueuePlayer(const AudioQueuePlayer&) = delete;
    AudioQueuePlayer& operator=(const AudioQueuePlayer&) = delete;

    // Makes the queue for the format (16-bit signed PCM; the description is
    // overwritten with the queue's own), its three silent buffers, primes
    // it and listens to its running state. A queue still set up from an
    // earlier call is stopped and disposed of first.
    void SetupAudioQueueForPlaying(AudioStreamFormat* format, AudioQueuePullCallback callback,
                                   void* obj);
    void StartPlaying();
    // Stops at once and disposes of the queue; no callback runs afterwards.
    void StopPlaying();

    // Refills and re-queues one returned buffer; 0 (and the buffer stays out)
    // when not running, else the status of queueing it again.
    int putAVPacketsIntoAudioQueue(AudioQueueBuffer* buffer);
    // Whether the queue's output is running.
    bool getAudioQueuePlayerRunningStatus() const;

    // 0.0 (silent) to 1.0 (as given); other values are clamped.
    void SetVolume(float volume);
    // -1.0 (left only) to 1.0 (right only) for two or more channels; no
    // effect on mono. Other values are clamped.
    void SetupAudioQueuePan(float pan);

    // 0 when the queue can tell its current time (it is playing), -1
    // otherwise; the time itself is not returned.
    int TimeGet() const;
    // Disposes of the queue at once (no callback runs afterwards).
    void Dispose();
    int32_t getStatus() const { return AudioStatus; }

    // Nothing to stop on this system.
    static void StopEcho() {}

    uint32_t getBufferByteSize() const { return bufferByteSize; }
    // True when the null sink plays; false for the ALSA device or no queue.
    bool isUsingNullSink() const;
    // What the sink of the current queue has played (zero without a queue).
    AudioSinkCounters sinkCounters() const;

private:
    friend void HandleOutputBuffer(void* userData, AudioBufferQueue* queue,
                                   AudioQueueBuffer* buffer);
    friend void CheckAudioQueuePlayerRunningStatus(void* userData, AudioBufferQueue* queue);

    void disposeQueue();

    std::unique_ptr<AudioOutputQueue> mQueue;
    AudioQueueBuffer* mBuffers[kBufferCount] = {};
    uint32_t bufferByteSize = 0;
    std::atomic<bool> mIsRunning{false};
    int32_t AudioStatus = 0;
    AudioQueuePullCallback m_AudioCallback = nullptr;
    void* m_AudioCallback_Obj = nullptr;
    bool m_bIsEchoCancellation = false;
};

// The queue's output callback: hands the returned buffer to the player.
void HandleOutputBuffer(void* userData, AudioBufferQueue* queue, AudioQueueBuffer* buffer);
// The running-state listener: logs start and stop.
void CheckAudioQueuePlayerRunningStatus(void* userData, AudioBufferQueue* queue);
