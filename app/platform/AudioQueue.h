// Audio queues over ALSA: a ring of at most three buffers that one thread of
// the queue moves through the device, handing each finished buffer back to
// its owner through the queue's callback (on that thread). The owner fills
// or empties it and enqueues it again.
//
// - AudioOutputQueue plays each queued buffer through a sink (the ALSA
//   device, or the null sink when none opens or the device fails), with
//   volume and pan applied just before it plays, then hands it back.
// - AudioInputQueue fills each queued buffer from a source (the ALSA
//   capture device, or the tone microphone), measures its peak level, then
//   hands it back. The device is opened at the queue's first start().
//
// Threads: buffers are allocated and enqueued first, then start() and
// stop() come from the owner's thread (one at a time); enqueue() may also
// be called from the callback. stop() waits for the queue's thread: a
// buffer being moved is cut short and put back at the head of the ring, so
// a later start() goes on with the same buffers in the same order. A queue
// must not be stopped from its own callback. Buffers belong to the queue and
// live as long as it does.
#pragma once

#include "app/platform/AlsaInput.h"
#include "app/platform/AlsaOutput.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// The sound format, as the owner describes it.
struct AudioStreamFormat {
    double sampleRate = 0;
    uint32_t formatId = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
};

constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636D; // "lpcm"
constexpr uint32_t kAudioFormatFlagIsSignedInteger = 4;
constexpr uint32_t kAudioFormatFlagIsPacked = 8;

// Signed 16-bit interleaved PCM at a rate the devices take.
bool isPlayableFormat(const AudioStreamFormat& format);

// One buffer that circulates between the queue and its owner.
struct AudioQueueBuffer {
    uint8_t* audioData = nullptr;
    uint32_t audioDataBytesCapacity = 0;
    uint32_t audioDataByteSize = 0;
};

class AudioBufferQueue {
public:
    static constexpr unsigned kMaxBuffers = 3;
    static constexpr int kStatusOk = 0;
    static constexpr int kStatusQueueFull = -28; // -ENOSPC
    static constexpr int kStatusNoMemory = -12;  // -ENOMEM

    using Callback = void (*)(void* userData, AudioBufferQueue* queue, AudioQueueBuffer* buffer);
    using RunningListener = void (*)(void* userData, AudioBufferQueue* queue);

    AudioBufferQueue(const AudioStreamFormat& format, Callback callback, void* userData);
    virtual ~AudioBufferQueue();
    AudioBufferQueue(const AudioBufferQueue&) = delete;
    AudioBufferQueue& operator=(const AudioBufferQueue&) = delete;

    const AudioStreamFormat& format() const { return _format; }

    // Null when three buffers exist already or memory is short.
    [[nodiscard]] AudioQueueBuffer* allocateBuffer(uint32_t byteSize);
    // kStatusQueueFull when every buffer is queued already.
    int enqueue(AudioQueueBuffer* buffer);
    int start();
    int stop();
    bool isRunning() const { return _running; }

    // Told of each start and stop, on the owner's thread.
    void addListener(RunningListener listener, void* userData);
    void removeListener();

protected:
    // Moves one buffer through the device, on the queue's thread.
    virtual void transfer(AudioQueueBuffer* buffer) = 0;
    // Cuts a waiting transfer short (any thread).
    virtual void interruptTransfer() = 0;
    // Readies the device for transfers after a stop (owner's thread, the
    // queue's thread not running).
    virtual void resumeTransfer() = 0;
    // Every derived destructor stops the queue before its device goes.
    void stopBeforeDestruction() { (void)stop(); }

private:
    void notifyListener();
    void run();

    const AudioStreamFormat _format;
    const Callback _callback;
    void* const _userData;

    // Owner's thread only.
    AudioQueueBuffer _buffers[kMaxBuffers];
    std::unique_ptr<uint8_t[]> _storage[kMaxBuffers];
    unsigned _allocated = 0;

    std::mutex _mutex;
    std::condition_variable _wake;
    AudioQueueBuffer* _ring[kMaxBuffers] = {}; // guarded by _mutex
    unsigned _ringHead = 0;                    // guarded by _mutex
    unsigned _queuedCount = 0;                 // guarded by _mutex
    bool _stopRequested = false;               // guarded by _mutex
    std::thread _thread;                       // started and joined by the owner
    std::atomic<bool> _running{false};

    std::mutex _listenerMutex;
    RunningListener _listener = nullptr; // guarded by _listenerMutex
    void* _listenerData = nullptr;       // guarded by _listenerMutex
};

class AudioOutputQueue final : public AudioBufferQueue {
public:
    // The sink is opened for buffers of framesPerBuffer frames.
    AudioOutputQueue(const AudioStreamFormat& format, size_t framesPerBuffer, Callback callback,
                     void* userData);
    ~AudioOutputQueue() override;

    void setVolume(float volume);
    void setPan(float pan);

    // Readies the sink to play the buffers queued so far: 0, or the sink's
    // negative error code.
    int prime() { return _activeSink.load()->prepare(); }
    bool isUsingNullSink() const { return _activeSink.load()->isNullSink(); }
    AudioSinkCounters counters() const { return _activeSink.load()->counters(); }

protected:
    void transfer(AudioQueueBuffer* buffer) override;
    void interruptTransfer() override;
    void resumeTransfer() override;

private:
    void applyGain(AudioQueueBuffer* buffer) const;

    std::atomic<float> _volume{1.0f};
    std::atomic<float> _pan{0.0f};
    std::unique_ptr<AudioSink> _sink;
    NullSink _fallbackSink;
    std::atomic<AudioSink*> _activeSink{nullptr};
};

class AudioInputQueue final : public AudioBufferQueue {
public:
    // Peak level of silence, in decibels below full scale.
    static constexpr float kSilenceLevelDb = -120.0f;

    AudioInputQueue(const AudioStreamFormat& format, size_t framesPerBuffer, Callback callback,
                    void* userData);
    ~AudioInputQueue() override;

    // Level metering: off until switched on.
    void enableLevelMetering(bool on) { _metering = on; }
    // Peak of the first channel of the latest filled buffer, in dB full
    // scale (0 loudest, kSilenceLevelDb for silence); kSilenceLevelDb while
    // metering is off or before the first buffer.
    float currentPeakLevelDb() const { return _peakLevelDb; }

    // Whether the queue records the tone microphone; known from the first
    // start(), which opens the capture device (false before it).
    bool isUsingToneSource() const {
        const AudioSource* source = _activeSource.load();
        return source != nullptr && source->isToneSource();
    }

protected:
    void transfer(AudioQueueBuffer* buffer) override;
    void interruptTransfer() override;
    void resumeTransfer() override;

private:
    std::unique_ptr<AudioSource> _source; // opened by the first start()
    ToneSource _fallbackSource;
    size_t _framesPerBuffer;
    std::atomic<AudioSource*> _activeSource{nullptr};
    std::atomic<bool> _metering{false};
    std::atomic<float> _peakLevelDb{kSilenceLevelDb};
};

// Peak of the first of `channels` interleaved channels, in dB full scale.
float peakLevelDb(const int16_t* samples, size_t frameCount, unsigned channels);
