// Where the input queue's buffers come from: an ALSA capture device, or the
// tone microphone, which gives a steady tone at the pace a device would
// when no device opens.
//
// A source fills whole buffers of signed 16-bit interleaved PCM in the
// machine's byte order. Both are used by one thread, the input queue's;
// interrupt() may be called from any thread to cut a waiting read short,
// resume() only while no read runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

typedef struct _snd_pcm snd_pcm_t;

class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Fills frameCount frames; false when the device failed. An
    // interrupted read returns true with the frames it had not filled
    // left as they were.
    [[nodiscard]] virtual bool read(int16_t* frames, size_t frameCount) = 0;
    virtual void interrupt() = 0;
    // Reads again after an interrupt, from fresh input.
    virtual void resume() = 0;
    virtual bool isToneSource() const = 0;
};

// The capture device "default" of the user's ALSA configuration.
class AlsaSource final : public AudioSource {
public:
    // Null when the device cannot be opened for the format.
    static std::unique_ptr<AlsaSource> open(unsigned sampleRate, unsigned channels,
                                            size_t framesPerBuffer, unsigned bufferCount);
    ~AlsaSource() override;

    bool read(int16_t* frames, size_t frameCount) override;
    void interrupt() override { _interrupted = true; }
    void resume() override;
    bool isToneSource() const override { return false; }

private:
    AlsaSource(snd_pcm_t* pcm, unsigned channels) : _pcm(pcm), _channels(channels) {}

    snd_pcm_t* _pcm;
    unsigned _channels;
    std::atomic<bool> _interrupted{false};
};

// A sine of kFrequencyHz at kAmplitude on every channel, in real time:
// buffer n is ready n buffer durations after the first read began.
class ToneSource final : public AudioSource {
public:
    static constexpr double kFrequencyHz = 440.0;
    static constexpr int16_t kAmplitude = 8192; // a quarter of full scale, -12 dB

    ToneSource(unsigned sampleRate, unsigned channels)
        : _sampleRate(sampleRate == 0 ? 1 : sampleRate), _channels(channels == 0 ? 1 : channels) {}

    bool read(int16_t* frames, size_t frameCount) override;
    void interrupt() override;
    void resume() override;
    bool isToneSource() const override { return true; }

    // Sample n of the tone (what every channel carries).
    static int16_t toneSample(uint64_t index, unsigned sampleRate);

private:
    const unsigned _sampleRate;
    const unsigned _channels;
    std::mutex _waitMutex;
    std::condition_variable _wake;
    bool _interrupted = false;         // guarded by _waitMutex
    bool _clockStarted = false;        // reading thread only
    uint64_t _framesRead = 0;          // reading thread only
    uint64_t _toneIndex = 0;           // reading thread only
    std::chrono::steady_clock::time_point _clockStart; // reading thread only
};

// The ALSA capture device when it opens, else the tone microphone; logs
// which one records.
std::unique_ptr<AudioSource> openAudioSource(unsigned sampleRate, unsigned channels,
                                             size_t framesPerBuffer, unsigned bufferCount);
