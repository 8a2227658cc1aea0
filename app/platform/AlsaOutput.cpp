#include "app/platform/AlsaOutput.h"

#include "engine/base/Log.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace {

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
    snd_pcm_t* pcm = openAlsaPcm(SND_PCM_STREAM_PLAYBACK, "APlayer", sampleRate, channels,
                                 framesPerBuffer, bufferCount);
    return pcm ? std::unique_ptr<AlsaSink>(new AlsaSink(pcm, channels)) : nullptr;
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

int AlsaSink::prepare() { return snd_pcm_prepare(_pcm); }

bool NullSink::write(const int16_t*, size_t frameCount) {
    noteWriteStart();
    if (_pace.wait(frameCount)) {
        noteWritten(frameCount);
    }
    return true;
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
