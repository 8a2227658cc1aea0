// What the ALSA sink and source share: opening the user's "default" device
// for 16-bit interleaved PCM, and the real-time pace of the stand-ins that
// have no device clock (the null sink, the tone microphone).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

typedef struct _snd_pcm snd_pcm_t;

constexpr const char* kAlsaDeviceName = "default";

// The default device opened non-blocking for playback or capture (ALSA's
// stream values) at the format, with room for bufferCount buffers; null
// (logged with the prefix) when it does not open or refuses the format.
snd_pcm_t* openAlsaPcm(int stream, const char* logPrefix, unsigned sampleRate, unsigned channels,
                       size_t framesPerBuffer, unsigned bufferCount);

// Buffer n ends n buffer durations after the first wait began, so waking
// late once does not slow the buffers after it. One thread waits;
// interrupt() may come from any thread, resume() only while none waits.
class RealTimePace {
public:
    explicit RealTimePace(unsigned sampleRate) : _sampleRate(sampleRate == 0 ? 1 : sampleRate) {}

    // Waits until frameCount more frames have passed; false when interrupted.
    bool wait(size_t frameCount);
    // Cuts a wait short; this and later waits return false at once.
    void interrupt();
    // Waits again, counting from the next one.
    void resume();

private:
    const unsigned _sampleRate;
    std::mutex _waitMutex;
    std::condition_variable _wake;
    bool _interrupted = false;        // guarded by _waitMutex
    bool _clockStarted = false;       // waiting thread only
    uint64_t _framesScheduled = 0;    // waiting thread only
    std::chrono::steady_clock::time_point _clockStart; // waiting thread only
};
