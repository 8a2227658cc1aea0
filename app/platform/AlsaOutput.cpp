#include "app/platform/AlsaOutput.h"

#include "engine/base/Log.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace {

constexpr const char* kAlsaDeviceName = "default";
// How long one wait for room in the device may last before the write looks
// again whether it was interrupted.
constexpr int kAlsaWaitSliceMs = 20;

} // namespace

AudioSinkCounters AudioSink::counters() const {
    std::lock_guard<std::mutex> lock(_countersMutex);
    return _counters;
}

void AudioSink::noteWriteStart() {
    std::lock_guard<std::mutex> lock(_countersMutex);
    if (!_started) {
        _started = true;
        _firstWriteStart = std::chrono::steady_clock::now();
    }
}

void AudioSink::noteWritten(size_t frameCount) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(_countersMutex);
    _counters.buffersPlayed += 1;
    _counters.framesPlayed += frameCount;
    _counters.playingTime = now - _firstWriteStart;
}

std::unique_ptr<AlsaSink> AlsaSink::open(unsigned sampleRate, unsigned channels,
                                         size_t framesPerBuffer, unsigned bufferCount) {
    if (sampleRate == 0 || channels == 0) {
        return nullptr;
    }
    snd_pcm_t* pcm = nullptr;
    int status = snd_pcm_open(&pcm, kAlsaDeviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (status < 0) {
        tess::log("APlayer: no ALSA device \"%s\": %s", kAlsaDeviceName, snd_strerror(status));
        return nullptr;
    }
    const double latencySeconds =
        static_cast<double>(framesPerBuffer) * bufferCount / static_cast<double>(sampleRate);
    status = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                                sampleRate, 1, static_cast<unsigned>(latencySeconds * 1e6));
    if (status < 0) {
        tess::log("APlayer: ALSA device \"%s\" refuses %u Hz, %u channels: %s", kAlsaDeviceName,
                  sampleRate, channels, snd_strerror(status));
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AlsaSink>(new AlsaSink(pcm, channels));
}

AlsaSink::~AlsaSink() {
    snd_pcm_close(_pcm);
}

bool AlsaSink::write(const int16_t* frames, size_t frameCount) {
    noteWriteStart();
    size_t done = 0;
    while (done < frameCount) {
        if (_interrupted) {
            return true;
        }
        const snd_pcm_sframes_t written =
            snd_pcm_writei(_pcm, frames + done * _channels, frameCount - done);
        if (written >= 0) {
            done += static_cast<size_t>(written);
            continue;
        }
        if (written == -EAGAIN) {
            snd_pcm_wait(_pcm, kAlsaWaitSliceMs);
            continue;
        }
        // An underrun or a suspend: start the device again and go on.
        if (snd_pcm_recover(_pcm, static_cast<int>(written), 1) < 0) {
            tess::log("APlayer: ALSA write failed: %s", snd_strerror(static_cast<int>(written)));
            return false;
        }
    }
    noteWritten(frameCount);
    return true;
}

void AlsaSink::resume() {
    // A stop cut the device short: what it held is dropped, and it plays
    // again from an empty buffer.
    snd_pcm_drop(_pcm);
    snd_pcm_prepare(_pcm);
    _interrupted = false;
}

bool NullSink::write(const int16_t*, size_t frameCount) {
    noteWriteStart();
    if (!_clockStarted) {
        _clockStarted = true;
        _clockStart = std::chrono::steady_clock::now();
    }
    _framesScheduled += frameCount;
    // The deadline counts from the first write, so waking late once does not
    // slow the buffers after it.
    // Whole seconds apart, so that days of playing do not overflow.
    const uint64_t seconds = _framesScheduled / _sampleRate;
    const uint64_t nanoseconds = (_framesScheduled % _sampleRate) * 1000000000ull / _sampleRate;
    const auto deadline = _clockStart + std::chrono::seconds(seconds) +
                          std::chrono::nanoseconds(nanoseconds);
    std::unique_lock<std::mutex> lock(_waitMutex);
    _wake.wait_until(lock, deadline, [this] { return _interrupted; });
    const bool interrupted = _interrupted;
    lock.unlock();
    if (!interrupted) {
        noteWritten(frameCount);
    }
    return true;
}

void NullSink::interrupt() {
    {
        std::lock_guard<std::mutex> lock(_waitMutex);
        _interrupted = true;
    }
    _wake.notify_all();
}

void NullSink::resume() {
    std::lock_guard<std::mutex> lock(_waitMutex);
    _interrupted = false;
    _clockStarted = false;
    _framesScheduled = 0;
}

std::unique_ptr<AudioSink> openAudioSink(unsigned sampleRate, unsigned channels,
                                         size_t framesPerBuffer, unsigned bufferCount) {
    if (auto alsa = AlsaSink::open(sampleRate, channels, framesPerBuffer, bufferCount)) {
        tess::log("APlayer: playing through ALSA device \"%s\" (%u Hz, %u channels)",
                  kAlsaDeviceName, sampleRate, channels);
        return alsa;
    }
    tess::log("APlayer: playing into the null sink (%u Hz, %u channels)", sampleRate, channels);
    return std::make_unique<NullSink>(sampleRate);
}
