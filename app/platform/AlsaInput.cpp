#include "app/platform/AlsaInput.h"

#include "engine/base/Log.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cmath>

namespace {

constexpr const char* kAlsaDeviceName = "default";
// How long one wait for captured frames may last before the read looks
// again whether it was interrupted.
constexpr int kAlsaWaitSliceMs = 20;
constexpr double kTwoPi = 6.283185307179586;

} // namespace

std::unique_ptr<AlsaSource> AlsaSource::open(unsigned sampleRate, unsigned channels,
                                             size_t framesPerBuffer, unsigned bufferCount) {
    if (sampleRate == 0 || channels == 0) {
        return nullptr;
    }
    snd_pcm_t* pcm = nullptr;
    int status = snd_pcm_open(&pcm, kAlsaDeviceName, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (status < 0) {
        tess::log("AudioInput: no ALSA capture device \"%s\": %s", kAlsaDeviceName,
                  snd_strerror(status));
        return nullptr;
    }
    const double latencySeconds =
        static_cast<double>(framesPerBuffer) * bufferCount / static_cast<double>(sampleRate);
    status = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                                sampleRate, 1, static_cast<unsigned>(latencySeconds * 1e6));
    if (status < 0) {
        tess::log("AudioInput: ALSA capture device \"%s\" refuses %u Hz, %u channels: %s",
                  kAlsaDeviceName, sampleRate, channels, snd_strerror(status));
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AlsaSource>(new AlsaSource(pcm, channels));
}

AlsaSource::~AlsaSource() {
    snd_pcm_close(_pcm);
}

bool AlsaSource::read(int16_t* frames, size_t frameCount) {
    size_t done = 0;
    while (done < frameCount) {
        if (_interrupted) {
            return true;
        }
        const snd_pcm_sframes_t got =
            snd_pcm_readi(_pcm, frames + done * _channels, frameCount - done);
        if (got > 0) {
            done += static_cast<size_t>(got);
            continue;
        }
        if (got == 0 || got == -EAGAIN) {
            snd_pcm_wait(_pcm, kAlsaWaitSliceMs);
            continue;
        }
        // An overrun or a suspend: start the device again and go on.
        if (snd_pcm_recover(_pcm, static_cast<int>(got), 1) < 0) {
            tess::log("AudioInput: ALSA read failed: %s", snd_strerror(static_cast<int>(got)));
            return false;
        }
        snd_pcm_start(_pcm);
    }
    return true;
}

void AlsaSource::resume() {
    // What the device captured while the queue stood is dropped.
    snd_pcm_drop(_pcm);
    snd_pcm_prepare(_pcm);
    _interrupted = false;
}

int16_t ToneSource::toneSample(uint64_t index, unsigned sampleRate) {
    const double phase = kTwoPi * kFrequencyHz * static_cast<double>(index % sampleRate) /
                         static_cast<double>(sampleRate);
    return static_cast<int16_t>(std::lround(kAmplitude * std::sin(phase)));
}

bool ToneSource::read(int16_t* frames, size_t frameCount) {
    if (!_clockStarted) {
        _clockStarted = true;
        _clockStart = std::chrono::steady_clock::now();
    }
    _framesRead += frameCount;
    // The buffer is ready once its last frame would have been captured;
    // counted from the first read, in whole seconds apart, as the null sink.
    const uint64_t seconds = _framesRead / _sampleRate;
    const uint64_t nanoseconds = (_framesRead % _sampleRate) * 1000000000ull / _sampleRate;
    const auto deadline =
        _clockStart + std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds);
    {
        std::unique_lock<std::mutex> lock(_waitMutex);
        _wake.wait_until(lock, deadline, [this] { return _interrupted; });
        if (_interrupted) {
            return true;
        }
    }
    for (size_t frame = 0; frame < frameCount; ++frame) {
        const int16_t sample = toneSample(_toneIndex++, _sampleRate);
        for (unsigned channel = 0; channel < _channels; ++channel) {
            frames[frame * _channels + channel] = sample;
        }
    }
    return true;
}

void ToneSource::interrupt() {
    {
        std::lock_guard<std::mutex> lock(_waitMutex);
        _interrupted = true;
    }
    _wake.notify_all();
}

void ToneSource::resume() {
    std::lock_guard<std::mutex> lock(_waitMutex);
    _interrupted = false;
    _clockStarted = false;
    _framesRead = 0;
}

std::unique_ptr<AudioSource> openAudioSource(unsigned sampleRate, unsigned channels,
                                             size_t framesPerBuffer, unsigned bufferCount) {
    if (auto alsa = AlsaSource::open(sampleRate, channels, framesPerBuffer, bufferCount)) {
        tess::log("AudioInput: recording from ALSA device \"%s\" (%u Hz, %u channels)",
                  kAlsaDeviceName, sampleRate, channels);
        return alsa;
    }
    tess::log("AudioInput: recording the tone microphone (%u Hz, %u channels)", sampleRate,
              channels);
    return std::make_unique<ToneSource>(sampleRate, channels);
}
