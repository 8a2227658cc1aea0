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

constexpr int kStatusOk = AudioBufferQueue::kStatusOk;
constexpr int kStatusBadFormat = -EINVAL;
constexpr int kStatusNoQueue = -ENODEV;
constexpr int kStatusNoMemory = AudioBufferQueue::kStatusNoMemory;
// Between removing the running-state listener and disposing of the queue.
constexpr auto kStopSettleTime = std::chrono::milliseconds(1);

} // namespace

void HandleOutputBuffer(void* userData, AudioBufferQueue*, AudioQueueBuffer* buffer) {
    if (userData != nullptr) {
        (void)static_cast<AudioQueuePlayer*>(userData)->putAVPacketsIntoAudioQueue(buffer);
    }
}

void CheckAudioQueuePlayerRunningStatus(void* userData, AudioBufferQueue*) {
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
        mQueue = std::make_unique<AudioOutputQueue>(*format, kBytesPerBufferPerChannel / 2,
                                                    HandleOutputBuffer, this);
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
