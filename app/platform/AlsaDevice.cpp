#include "app/platform/AlsaDevice.h"

#include "engine/base/Log.h"

#include <alsa/asoundlib.h>

snd_pcm_t* openAlsaPcm(int stream, const char* logPrefix, unsigned sampleRate, unsigned channels,
                       size_t framesPerBuffer, unsigned bufferCount) {
    if (sampleRate == 0 || channels == 0) {
        return nullptr;
    }
    const bool capture = stream == SND_PCM_STREAM_CAPTURE;
    snd_pcm_t* pcm = nullptr;
    int status = snd_pcm_open(&pcm, kAlsaDeviceName, static_cast<snd_pcm_stream_t>(stream),
                              SND_PCM_NONBLOCK);
    if (status < 0) {
        tess::log("%s: no ALSA %sdevice \"%s\": %s", logPrefix, capture ? "capture " : "",
                  kAlsaDeviceName, snd_strerror(status));
        return nullptr;
    }
    const double latencySeconds =
        static_cast<double>(framesPerBuffer) * bufferCount / static_cast<double>(sampleRate);
    status = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                                sampleRate, 1, static_cast<unsigned>(latencySeconds * 1e6));
    if (status < 0) {
        tess::log("%s: ALSA %sdevice \"%s\" refuses %u Hz, %u channels: %s", logPrefix,
                  capture ? "capture " : "", kAlsaDeviceName, sampleRate, channels,
                  snd_strerror(status));
        snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

bool RealTimePace::wait(size_t frameCount) {
    if (!_clockStarted) {
        _clockStarted = true;
        _clockStart = std::chrono::steady_clock::now();
    }
    _framesScheduled += frameCount;
    // Whole seconds apart, so that days of playing do not overflow.
    const uint64_t seconds = _framesScheduled / _sampleRate;
    const uint64_t nanoseconds = (_framesScheduled % _sampleRate) * 1000000000ull / _sampleRate;
    const auto deadline =
        _clockStart + std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds);
    std::unique_lock<std::mutex> lock(_waitMutex);
    _wake.wait_until(lock, deadline, [this] { return _interrupted; });
    return !_interrupted;
}

void RealTimePace::interrupt() {
    {
        std::lock_guard<std::mutex> lock(_waitMutex);
        _interrupted = true;
    }
    _wake.notify_all();
}

void RealTimePace::resume() {
    std::lock_guard<std::mutex> lock(_waitMutex);
    _interrupted = false;
    _clockStarted = false;
    _framesScheduled = 0;
}
