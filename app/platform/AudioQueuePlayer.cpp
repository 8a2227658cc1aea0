#include "app/platform/AudioQueuePlayer.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr unsigned kMaxQueueBuffers = AudioQueuePlayer::kBufferCount;
constexpr uint32_t kBitsPerSample = 16;
constexpr int kStatusOk = 0;
constexpr int kStatusBadFormat = -EINVAL;
constexpr int kStatusNoQueue = -ENODEV;
constexpr int kStatusQueueFull = -ENOSPC;
constexpr int kStatusNoMemory = -ENOMEM;
// Between removing the running-state listener and disposing of the queue.
constexpr auto kStopSettleTime = std::chrono::milliseconds(1);

bool isPlayableFormat(const AudioStreamFormat& format) {
    return format.formatId == kAudioFormatLinearPCM &&
           (format.formatFlags & kAudioFormatFlagIsSignedInteger) != 0 &&
           format.bitsPerChannel == kBitsPerSample && format.channelsPerFrame > 0 &&
           format.bytesPerFrame == format.channelsPerFrame * (kBitsPerSample / 8) &&
           format.sampleRate >= 1 && format.sampleRate <= 1e6;
}

int16_t scaleSample(int16_t sample, float gain) {
    const long scaled = std::lrint(static_cast<float>(sample) * gain);
    return static_cast<int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
}

} // namespace

// The output queue under the player: a ring of queued buffers that one
// output thread plays through a sink and hands back through the output
// callback. Buffers belong to the queue and live as long as it does.
class AudioOutputQueue {
public:
    using OutputCallback = void (*)(void* userData, AudioOutputQueue* queue,
                                    AudioQueueBuffer* buffer);
    using RunningListener = void (*)(void* userData, AudioOutputQueue* queue);

    AudioOutputQueue(const AudioStreamFormat& format, OutputCallback callback, void* userData)
        : _format(format), _callback(callback), _userData(userData),
          _framesPerBuffer(AudioQueuePlayer::kBytesPerBufferPerChannel / (kBitsPerSample / 8)),
          _fallbackSink(static_cast<unsigned>(format.sampleRate)) {
        _sink = openAudioSink(static_cast<unsigned>(format.sampleRate), format.channelsPerFrame,
                              _framesPerBuffer, AudioQueuePlayer::kBufferCount);
        _activeSink = _sink.get();
    }

    ~AudioOutputQueue() { stop(); }

    const AudioStreamFormat& format() const { return _format; }

    // Null when no more buffers can be had.
    AudioQueueBuffer* allocateBuffer(uint32_t byteSize) {
        if (_allocated == kMaxQueueBuffers || byteSize == 0) {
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

    int enqueue(AudioQueueBuffer* buffer) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_queuedCount == kMaxQueueBuffers) {
                return kStatusQueueFull;
            }
            _ring[(_ringHead + _queuedCount) % kMaxQueueBuffers] = buffer;
            ++_queuedCount;
        }
        _wake.notify_one();
        return kStatusOk;
    }

    // The buffers are already in the ring; nothing is decoded ahead.
    int prime() { return kStatusOk; }

    int start() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_thread.joinable()) {
                return kStatusOk;
            }
            _stopRequested = false;
            _running = true;
            _thread = std::thread([this] { run(); });
        }
        notifyListener();
        return kStatusOk;
    }

    // Stops at once: the buffer playing is cut short and no buffer is handed
    // back afterwards.
    int stop() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_thread.joinable()) {
                return kStatusOk;
            }
            _stopRequested = true;
        }
        _wake.notify_all();
        _sink->interrupt();
        _fallbackSink.interrupt();
        if (_thread.get_id() == std::this_thread::get_id()) {
            tess::assertFailed("An audio queue cannot be stopped from its own output callback");
            return kStatusOk;
        }
        _thread.join();
        _running = false;
        notifyListener();
        return kStatusOk;
    }

    bool isRunning() const { return _running; }

    void addListener(RunningListener listener, void* userData) {
        std::lock_guard<std::mutex> lock(_listenerMutex);
        _listener = listener;
        _listenerData = userData;
    }
    void removeListener() {
        std::lock_guard<std::mutex> lock(_listenerMutex);
        _listener = nullptr;
        _listenerData = nullptr;
    }

    void setVolume(float volume) { _volume = std::clamp(volume, 0.0f, 1.0f); }
    void setPan(float pan) { _pan = std::clamp(pan, -1.0f, 1.0f); }

    bool isUsingNullSink() const { return _activeSink.load()->isNullSink(); }
    AudioSinkCounters counters() const { return _activeSink.load()->counters(); }

private:
    void notifyListener() {
        std::lock_guard<std::mutex> lock(_listenerMutex);
        if (_listener) {
            _listener(_listenerData, this);
        }
    }

    // Applies volume and pan in place, just before the buffer plays.
    void applyGain(AudioQueueBuffer* buffer) const {
        const float volume = _volume;
        const float pan = _pan;
        const unsigned channels = _format.channelsPerFrame;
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
        const size_t frames = buffer->audioDataByteSize / _format.bytesPerFrame;
        for (size_t frame = 0; frame < frames; ++frame) {
            int16_t* first = samples + frame * channels;
            for (unsigned channel = 0; channel < channels; ++channel) {
                const float gain = channel == 0 ? left : channel == 1 ? right : volume;
                first[channel] = scaleSample(first[channel], gain);
            }
        }
    }

    void run() {
        for (;;) {
            AudioQueueBuffer* buffer = nullptr;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [this] { return _stopRequested || _queuedCount > 0; });
                if (_stopRequested) {
                    return;
                }
                buffer = _ring[_ringHead];
                _ringHead = (_ringHead + 1) % kMaxQueueBuffers;
                --_queuedCount;
            }
            applyGain(buffer);
            const size_t frames = buffer->audioDataByteSize / _format.bytesPerFrame;
            AudioSink* sink = _activeSink;
            if (!sink->write(reinterpret_cast<const int16_t*>(buffer->audioData), frames)) {
                // The device went away: keep the same pace without it, so the
                // player still pulls its sound.
                tess::log("APlayer: the ALSA device failed; playing into the null sink");
                _activeSink = &_fallbackSink;
                (void)_fallbackSink.write(reinterpret_cast<const int16_t*>(buffer->audioData),
                                          frames);
            }
            {
                std::lock_guard<std::mutex> lock(_mutex);
                if (_stopRequested) {
                    return;
                }
            }
            _callback(_userData, this, buffer);
        }
    }

    const AudioStreamFormat _format;
    const OutputCallback _callback;
    void* const _userData;
    const size_t _framesPerBuffer;

    // Owner's thread only.
    AudioQueueBuffer _buffers[kMaxQueueBuffers];
    std::unique_ptr<uint8_t[]> _storage[kMaxQueueBuffers];
    unsigned _allocated = 0;

    std::mutex _mutex;
    std::condition_variable _wake;
    AudioQueueBuffer* _ring[kMaxQueueBuffers] = {}; // guarded by _mutex
    unsigned _ringHead = 0;                         // guarded by _mutex
    unsigned _queuedCount = 0;                      // guarded by _mutex
    bool _stopRequested = false;                    // guarded by _mutex
    std::thread _thread;                            // started and joined by the owner
    std::atomic<bool> _running{false};

    std::mutex _listenerMutex;
    RunningListener _listener = nullptr; // guarded by _listenerMutex
    void* _listenerData = nullptr;       // guarded by _listenerMutex

    std::atomic<float> _volume{1.0f};
    std::atomic<float> _pan{0.0f};

    std::unique_ptr<AudioSink> _sink;
    NullSink _fallbackSink;
    std::atomic<AudioSink*> _activeSink{nullptr};
};

void HandleOutputBuffer(void* userData, AudioOutputQueue*, AudioQueueBuffer* buffer) {
    if (userData != nullptr) {
        (void)static_cast<AudioQueuePlayer*>(userData)->putAVPacketsIntoAudioQueue(buffer);
    }
}

void CheckAudioQueuePlayerRunningStatus(void* userData, AudioOutputQueue*) {
    auto* player = static_cast<AudioQueuePlayer*>(userData);
    if (player == nullptr) {
        return;
    }
    tess::log(player->getAudioQueuePlayerRunningStatus()
                  ? "APlayer: AudioQueueRunningStatus : start"
                  : "APlayer: AudioQueueRunningStatus : stop");
}

AudioQueuePlayer::AudioQueuePlayer() = default;

AudioQueuePlayer::~AudioQueuePlayer() {
    disposeQueue();
}

void AudioQueuePlayer::SetupAudioQueueForPlaying(AudioStreamFormat* format,
                                                 AudioQueuePullCallback callback, void* obj) {
    TESS_CHECK(format != nullptr, "AudioQueuePlayer needs a sound format to set up");
    // A queue left from an earlier set-up would keep pulling sound beside
    // the new one.
    disposeQueue();
    mIsRunning = false;
    m_AudioCallback = callback;
    m_AudioCallback_Obj = obj;
    m_bIsEchoCancellation = false;

    if (isPlayableFormat(*format)) {
        mQueue = std::make_unique<AudioOutputQueue>(*format, HandleOutputBuffer, this);
        *format = mQueue->format();
    } else {
        tess::log("Error creating audio output queue: %ld", static_cast<long>(kStatusBadFormat));
    }
    bufferByteSize = format->channelsPerFrame * kBytesPerBufferPerChannel;

    for (unsigned index = 0; index < kBufferCount; ++index) {
        AudioQueueBuffer* buffer = mQueue ? mQueue->allocateBuffer(bufferByteSize) : nullptr;
        if (buffer == nullptr) {
            tess::log("Error: Could not allocate audio queue buffer: %ld",
                      static_cast<long>(mQueue ? kStatusNoMemory : kStatusNoQueue));
            disposeQueue();
            return;
        }
        mBuffers[index] = buffer;
        buffer->audioDataByteSize = bufferByteSize;
        std::memset(buffer->audioData, 0, bufferByteSize);
        (void)mQueue->enqueue(buffer);
    }
    const int primed = mQueue->prime();
    if (primed != kStatusOk) {
        tess::log("AudioQueuePrime() error %ld", static_cast<long>(primed));
    }
    mQueue->addListener(CheckAudioQueuePlayerRunningStatus, this);
}

void AudioQueuePlayer::StartPlaying() {
    mIsRunning = true;
    const int status = mQueue ? mQueue->start() : kStatusNoQueue;
    if (status != kStatusOk) {
        tess::log("AudioQueueStart() error %ld", static_cast<long>(status));
    }
}

void AudioQueuePlayer::StopPlaying() {
    tess::log("AudioQueueStop for playing");
    const int status = mQueue ? mQueue->stop() : kStatusNoQueue;
    if (status != kStatusOk) {
        tess::log("AudioQueueStop error:%ld", static_cast<long>(status));
    }
    mIsRunning = false;
    if (mQueue) {
        mQueue->removeListener();
    }
    std::this_thread::sleep_for(kStopSettleTime);
    disposeQueue();
}

int AudioQueuePlayer::putAVPacketsIntoAudioQueue(AudioQueueBuffer* buffer) {
    if (!mIsRunning || buffer == nullptr || !mQueue) {
        return 0;
    }
    if (m_AudioCallback != nullptr) {
        m_AudioCallback(m_AudioCallback_Obj, buffer->audioData, static_cast<int>(bufferByteSize));
    } else {
        std::memset(buffer->audioData, 0, bufferByteSize);
    }
    buffer->audioDataByteSize = bufferByteSize;
    return mQueue->enqueue(buffer);
}

bool AudioQueuePlayer::getAudioQueuePlayerRunningStatus() const {
    return mQueue && mQueue->isRunning();
}

void AudioQueuePlayer::SetVolume(float volume) {
    if (mQueue) {
        mQueue->setVolume(volume);
    }
}

void AudioQueuePlayer::SetupAudioQueuePan(float pan) {
    if (mQueue) {
        mQueue->setPan(pan);
    }
}

int AudioQueuePlayer::TimeGet() const {
    return getAudioQueuePlayerRunningStatus() ? 0 : -1;
}

void AudioQueuePlayer::Dispose() {
    disposeQueue();
    tess::log("Dispose Apple Audio Queue");
}

bool AudioQueuePlayer::isUsingNullSink() const {
    return mQueue && mQueue->isUsingNullSink();
}

AudioSinkCounters AudioQueuePlayer::sinkCounters() const {
    return mQueue ? mQueue->counters() : AudioSinkCounters{};
}

void AudioQueuePlayer::disposeQueue() {
    if (!mQueue) {
        return;
    }
    // The output thread reaches mQueue while it refills: it ends first.
    (void)mQueue->stop();
    mQueue->removeListener();
    mQueue.reset();
    for (AudioQueueBuffer*& buffer : mBuffers) {
        buffer = nullptr;
    }
}
