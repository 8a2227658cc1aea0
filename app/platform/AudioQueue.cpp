#include "app/platform/AudioQueue.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr uint32_t kBitsPerSample = 16;

int16_t scaleSample(int16_t sample, float gain) {
    const long scaled = std::lrint(static_cast<float>(sample) * gain);
    return static_cast<int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
}

} // namespace

bool isPlayableFormat(const AudioStreamFormat& format) {
    return format.formatId == kAudioFormatLinearPCM &&
           (format.formatFlags & kAudioFormatFlagIsSignedInteger) != 0 &&
           format.bitsPerChannel == kBitsPerSample && format.channelsPerFrame > 0 &&
           format.bytesPerFrame == format.channelsPerFrame * (kBitsPerSample / 8) &&
           format.sampleRate >= 1 && format.sampleRate <= 1e6;
}

float peakLevelDb(const int16_t* samples, size_t frameCount, unsigned channels) {
    int peak = 0;
    for (size_t frame = 0; frame < frameCount; ++frame) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[frame * channels])));
    }
    if (peak == 0) {
        return AudioInputQueue::kSilenceLevelDb;
    }
    const float level = 20.0f * std::log10(static_cast<float>(peak) / 32768.0f);
    return std::max(level, AudioInputQueue::kSilenceLevelDb);
}

AudioBufferQueue::AudioBufferQueue(const AudioStreamFormat& format, Callback callback,
                                   void* userData)
    : _format(format), _callback(callback), _userData(userData) {}

AudioBufferQueue::~AudioBufferQueue() {
    TESS_ASSERT(!_thread.joinable(), "An audio queue's owner stops it before its device goes");
}

AudioQueueBuffer* AudioBufferQueue::allocateBuffer(uint32_t byteSize) {
    if (_allocated == kMaxBuffers || byteSize == 0) {
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[byteSize]);
    if (!storage) {
        return nullptr;
    }
    AudioQueueBuffer& buffer = _buffers[_allocated];
    buffer.audioData = storage.get();
    buffer.audioDataBytesCapacity = byteSize;
    buffer.audioDataByteSize = 0;
    _storage[_allocated] = std::move(storage);
    ++_allocated;
    return &buffer;
}

int AudioBufferQueue::enqueue(AudioQueueBuffer* buffer) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_queuedCount == kMaxBuffers) {
            return kStatusQueueFull;
        }
        _ring[(_ringHead + _queuedCount) % kMaxBuffers] = buffer;
        ++_queuedCount;
    }
    _wake.notify_one();
    return kStatusOk;
}

int AudioBufferQueue::start() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_thread.joinable()) {
            return kStatusOk;
        }
        resumeTransfer();
        _stopRequested = false;
        _running = true;
        _thread = std::thread([this] { run(); });
    }
    notifyListener();
    return kStatusOk;
}

int AudioBufferQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_thread.joinable()) {
            return kStatusOk;
        }
        _stopRequested = true;
    }
    _wake.notify_all();
    interruptTransfer();
    if (_thread.get_id() == std::this_thread::get_id()) {
        tess::assertFailed("An audio queue cannot be stopped from its own callback");
        return kStatusOk;
    }
    _thread.join();
    _running = false;
    notifyListener();
    return kStatusOk;
}

void AudioBufferQueue::addListener(RunningListener listener, void* userData) {
    std::lock_guard<std::mutex> lock(_listenerMutex);
    _listener = listener;
    _listenerData = userData;
}

void AudioBufferQueue::removeListener() {
    std::lock_guard<std::mutex> lock(_listenerMutex);
    _listener = nullptr;
    _listenerData = nullptr;
}

void AudioBufferQueue::notifyListener() {
    std::lock_guard<std::mutex> lock(_listenerMutex);
    if (_listener) {
        _listener(_listenerData, this);
    }
}

void AudioBufferQueue::run() {
    for (;;) {
        AudioQueueBuffer* buffer = nullptr;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopRequested || _queuedCount > 0; });
            if (_stopRequested) {
                return;
            }
            buffer = _ring[_ringHead];
            _ringHead = (_ringHead + 1) % kMaxBuffers;
            --_queuedCount;
        }
        transfer(buffer);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopRequested) {
                // Cut short: it goes first again at the next start.
                _ringHead = (_ringHead + kMaxBuffers - 1) % kMaxBuffers;
                _ring[_ringHead] = buffer;
                ++_queuedCount;
                return;
            }
        }
        _callback(_userData, this, buffer);
    }
}

AudioOutputQueue::AudioOutputQueue(const AudioStreamFormat& format, size_t framesPerBuffer,
                                   Callback callback, void* userData)
    : AudioBufferQueue(format, callback, userData),
      _fallbackSink(static_cast<unsigned>(format.sampleRate)) {
    _sink = openAudioSink(static_cast<unsigned>(format.sampleRate), format.channelsPerFrame,
                          framesPerBuffer, kMaxBuffers);
    _activeSink = _sink.get();
}

AudioOutputQueue::~AudioOutputQueue() {
    stopBeforeDestruction();
}

void AudioOutputQueue::setVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioOutputQueue::setPan(float pan) {
    _pan = std::clamp(pan, -1.0f, 1.0f);
}

void AudioOutputQueue::applyGain(AudioQueueBuffer* buffer) const {
    const float volume = _volume;
    const float pan = _pan;
    const unsigned channels = format().channelsPerFrame;
    float left = volume;
    float right = volume;
    if (channels >= 2) {
        left *= pan > 0 ? 1.0f - pan : 1.0f;
        right *= pan < 0 ? 1.0f + pan : 1.0f;
    }
    if (left == 1.0f && right == 1.0f) {
        return;
    }
    auto* samples = reinterpret_cast<int16_t*>(buffer->audioData);
    const size_t frames = buffer->audioDataByteSize / format().bytesPerFrame;
    for (size_t frame = 0; frame < frames; ++frame) {
        int16_t* first = samples + frame * channels;
        for (unsigned channel = 0; channel < channels; ++channel) {
            const float gain = channel == 0 ? left : channel == 1 ? right : volume;
            first[channel] = scaleSample(first[channel], gain);
        }
    }
}

void AudioOutputQueue::transfer(AudioQueueBuffer* buffer) {
    applyGain(buffer);
    const size_t frames = buffer->audioDataByteSize / format().bytesPerFrame;
    const auto* samples = reinterpret_cast<const int16_t*>(buffer->audioData);
    AudioSink* sink = _activeSink;
    if (!sink->write(samples, frames)) {
        // The device went away: keep the same pace without it, so the
        // owner still refills its buffers.
        tess::log("AudioOutput: the ALSA device failed; playing into the null sink");
        _activeSink = &_fallbackSink;
        (void)_fallbackSink.write(samples, frames);
    }
}

void AudioOutputQueue::interruptTransfer() {
    _sink->interrupt();
    _fallbackSink.interrupt();
}

void AudioOutputQueue::resumeTransfer() {
    _sink->resume();
    _fallbackSink.resume();
}

AudioInputQueue::AudioInputQueue(const AudioStreamFormat& format, size_t framesPerBuffer,
                                 Callback callback, void* userData)
    : AudioBufferQueue(format, callback, userData),
      _fallbackSource(static_cast<unsigned>(format.sampleRate), format.channelsPerFrame),
      _framesPerBuffer(framesPerBuffer) {}

AudioInputQueue::~AudioInputQueue() {
    stopBeforeDestruction();
}

void AudioInputQueue::transfer(AudioQueueBuffer* buffer) {
    const unsigned channels = format().channelsPerFrame;
    const size_t frames = buffer->audioDataBytesCapacity / format().bytesPerFrame;
    auto* samples = reinterpret_cast<int16_t*>(buffer->audioData);
    AudioSource* source = _activeSource;
    if (!source->read(samples, frames)) {
        tess::log("AudioInput: the ALSA device failed; recording the tone microphone");
        _activeSource = &_fallbackSource;
        (void)_fallbackSource.read(samples, frames);
    }
    buffer->audioDataByteSize = static_cast<uint32_t>(frames * format().bytesPerFrame);
    if (_metering) {
        _peakLevelDb = peakLevelDb(samples, frames, channels);
    }
}

void AudioInputQueue::interruptTransfer() {
    if (_source) {
        _source->interrupt();
    }
    _fallbackSource.interrupt();
}

void AudioInputQueue::resumeTransfer() {
    // The capture device is opened at the first start, not with the queue:
    // a queue made for a controller that only plays never holds the
    // microphone.
    if (!_source) {
        _source = openAudioSource(static_cast<unsigned>(format().sampleRate), format().channelsPerFrame,
                                  _framesPerBuffer, kMaxBuffers);
        _activeSource = _source.get();
    } else {
        _source->resume();
    }
    _fallbackSource.resume();
}
