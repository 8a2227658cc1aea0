// Where the audio-queue player's buffers go: an ALSA playback device, or a
// null sink that takes buffers at the pace a device would when no device
// opens.
//
// A sink takes whole buffers of signed 16-bit interleaved PCM in the
// machine's byte order and returns once the buffer is handed on (ALSA) or
// once its playing time has passed (null sink). Both are used by one thread,
// the player's output thread; interrupt() may be called from any thread to
// cut a waiting write short. Each sink keeps its own counters, which any
// thread may read.
#pragma once

#include "app/platform/AlsaDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

typedef struct _snd_pcm snd_pcm_t;

// What a sink has played so far.
struct AudioSinkCounters {
    uint64_t buffersPlayed = 0;
    uint64_t framesPlayed = 0;
    // From the start of the first write to the end of the last one.
    std::chrono::nanoseconds playingTime{0};
};

class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Plays one buffer of frameCount frames; false when the device failed
    // and the buffer was not played.
    [[nodiscard]] virtual bool write(const int16_t* frames, size_t frameCount) = 0;
    // Wakes a write that waits; that write and later ones return at once.
    virtual void interrupt() = 0;
    // Takes writes again after an interrupt, as if none had been played
    // yet; only while no write runs.
    virtual void resume() = 0;
    // Readies the device to play before the first buffer comes; 0, or the
    // device's negative error code.
    virtual int prepare() { return 0; }
    virtual bool isNullSink() const = 0;

    AudioSinkCounters counters() const;

protected:
    // Called by write() around each played buffer.
    void noteWriteStart();
    void noteWritten(size_t frameCount);

private:
    mutable std::mutex _countersMutex;
    AudioSinkCounters _counters;        // guarded by _countersMutex
    bool _started = false;              // guarded by _countersMutex
    std::chrono::steady_clock::time_point _firstWriteStart; // guarded by _countersMutex
};

// The device "default" of the user's ALSA configuration.
class AlsaSink final : public AudioSink {
public:
    // Null when the device cannot be opened for the format.
    static std::unique_ptr<AlsaSink> open(unsigned sampleRate, unsigned channels,
                                          size_t framesPerBuffer, unsigned bufferCount);
    ~AlsaSink() override;

    bool write(const int16_t* frames, size_t frameCount) override;
    void interrupt() override { _interrupted = true; }
    void resume() override;
    int prepare() override;
    bool isNullSink() const override { return false; }

private:
    AlsaSink(snd_pcm_t* pcm, unsigned channels) : _pcm(pcm), _channels(channels) {}

    snd_pcm_t* _pcm;
    unsigned _channels;
    std::atomic<bool> _interrupted{false};
};

// Plays nothing, in real time: buffer n ends n buffer durations after the
// first write began.
class NullSink final : public AudioSink {
public:
    explicit NullSink(unsigned sampleRate) : _pace(sampleRate) {}

    bool write(const int16_t* frames, size_t frameCount) override;
    void interrupt() override { _pace.interrupt(); }
    void resume() override { _pace.resume(); }
    bool isNullSink() const override { return true; }

private:
    RealTimePace _pace;
};

// The ALSA device when it opens, else the null sink; logs which one plays.
std::unique_ptr<AudioSink> openAudioSink(unsigned sampleRate, unsigned channels,
                                         size_t framesPerBuffer, unsigned bufferCount);
