#include "app/platform/EchoCancellationUnit.h"

#include "engine/base/Log.h"

#include <speex/speex_echo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSampleRate = 8000;
constexpr uint32_t kBufferBytes = 2048;
constexpr size_t kBufferFrames = kBufferBytes / 2;
// Played frames kept for capture to match; older ones are dropped.
constexpr size_t kMaxFarEndFrames = 8 * kBufferFrames;

AudioStreamFormat unitFormat() {
    AudioStreamFormat format;
    format.sampleRate = kSampleRate;
    format.formatId = kAudioFormatLinearPCM;
    format.formatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    format.framesPerPacket = 1;
    format.bytesPerFrame = 2;
    format.bytesPerPacket = format.bytesPerFrame * format.framesPerPacket;
    format.channelsPerFrame = 1;
    format.bitsPerChannel = 16;
    return format;
}

} // namespace

struct SpeexEchoState_;

EchoCanceller::EchoCanceller(int sampleRate) : _cleaned(kBlockFrames) {
    _state = reinterpret_cast<SpeexEchoState_*>(speex_echo_state_init(kBlockFrames, kFilterFrames));
    if (_state != nullptr) {
        int rate = sampleRate;
        speex_echo_ctl(reinterpret_cast<SpeexEchoState*>(_state), SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    }
}

EchoCanceller::~EchoCanceller() {
    if (_state != nullptr) {
        speex_echo_state_destroy(reinterpret_cast<SpeexEchoState*>(_state));
    }
}

void EchoCanceller::cancel(int16_t* captured, const int16_t* played, size_t frameCount) {
    if (_state == nullptr) {
        return;
    }
    for (size_t offset = 0; offset + kBlockFrames <= frameCount; offset += kBlockFrames) {
        speex_echo_cancellation(reinterpret_cast<SpeexEchoState*>(_state), captured + offset,
                                played + offset, _cleaned.data());
        std::memcpy(captured + offset, _cleaned.data(), kBlockFrames * sizeof(int16_t));
    }
}

void EchoCanceller::reset() {
    if (_state != nullptr) {
        speex_echo_state_reset(reinterpret_cast<SpeexEchoState*>(_state));
    }
}

EchoCancellationUnit* EchoCancellationUnit::shared() {
    static EchoCancellationUnit* instance = [] {
        auto* unit = new EchoCancellationUnit();
        unit->init();
        return unit;
    }();
    return instance;
}

EchoCancellationUnit::EchoCancellationUnit() : _streamFormat(unitFormat()) {}

EchoCancellationUnit::~EchoCancellationUnit() {
    stop();
}

void EchoCancellationUnit::init() {
    _status = 1;
    _closeService = true;
    startService();
}

void EchoCancellationUnit::startService() {
    std::lock_guard<std::mutex> lock(_controlMutex);
    if (!_closeService) {
        return;
    }
    if (!startGraph()) {
        return;
    }
    _closeService = false;
    tess::log("startService完成");
}

bool EchoCancellationUnit::startGraph() {
    {
        std::lock_guard<std::mutex> lock(_echoMutex);
        if (!_canceller) {
            _canceller = std::make_unique<EchoCanceller>(kSampleRate);
        }
        _canceller->reset();
        _farEnd.clear();
    }
    _input = std::make_unique<AudioInputQueue>(_streamFormat, kBufferFrames, inputCallback, this);
    _output = std::make_unique<AudioOutputQueue>(_streamFormat, kBufferFrames, renderCallback, this);
    for (unsigned index = 0; index < AudioBufferQueue::kMaxBuffers; ++index) {
        AudioQueueBuffer* in = _input->allocateBuffer(kBufferBytes);
        AudioQueueBuffer* out = _output->allocateBuffer(kBufferBytes);
        if (in == nullptr || out == nullptr) {
            disable("allocating the audio buffers");
            _input.reset();
            _output.reset();
            return false;
        }
        (void)_input->enqueue(in);
        std::memset(out->audioData, 0, kBufferBytes);
        out->audioDataByteSize = kBufferBytes;
        (void)_output->enqueue(out);
    }
    (void)_input->start();
    (void)_output->start();
    bool cancelling = false;
    {
        std::lock_guard<std::mutex> lock(_echoMutex);
        cancelling = _canceller->isValid();
    }
    if (!cancelling) {
        disable("setting up the echo canceller");
    } else {
        _status = _bypass ? 1 : 0;
    }
    return true;
}

void EchoCancellationUnit::disable(const char* step) {
    tess::log("Error: %s failed; the microphone passes without echo cancellation", step);
    _bypass = true;
    _status = 1;
}

void EchoCancellationUnit::stopGraph() {
    if (_closeService) {
        return;
    }
    if (_output) {
        (void)_output->stop();
    }
    if (_input) {
        (void)_input->stop();
    }
    _output.reset();
    _input.reset();
    _closeService = true;
    _status = 1;
}

void EchoCancellationUnit::startInput() {
    startService();
    _needInput = true;
}

void EchoCancellationUnit::stopInput() {
    _needInput = false;
}

void EchoCancellationUnit::startOutput() {
    startService();
    _needOutput = true;
}

void EchoCancellationUnit::stopOutput() {
    _needOutput = false;
}

void EchoCancellationUnit::stop() {
    setInputCallback(nullptr);
    setOutputCallback(nullptr);
    std::lock_guard<std::mutex> lock(_controlMutex);
    stopGraph();
}

void EchoCancellationUnit::openEchoCancellation() {
    openOrCloseEchoCancellation(0);
}

void EchoCancellationUnit::closeEchoCancellation() {
    openOrCloseEchoCancellation(1);
}

void EchoCancellationUnit::openOrCloseEchoCancellation(uint32_t bypass) {
    if (_closeService) {
        return;
    }
    bool cancelling = false;
    {
        std::lock_guard<std::mutex> lock(_echoMutex);
        cancelling = _canceller && _canceller->isValid();
    }
    if (!cancelling) {
        return; // disabled: stays bypassed
    }
    if (_bypass != (bypass != 0)) {
        _bypass = bypass != 0;
        _status = bypass != 0 ? 1 : 0;
    }
}

void EchoCancellationUnit::setInputCallback(InputCallback callback) {
    std::shared_ptr<const InputCallback> next;
    if (callback) {
        next = std::make_shared<const InputCallback>(std::move(callback));
    }
    std::atomic_store(&_inputCallback, next);
}

void EchoCancellationUnit::setOutputCallback(OutputCallback callback) {
    std::shared_ptr<const OutputCallback> next;
    if (callback) {
        next = std::make_shared<const OutputCallback>(std::move(callback));
    }
    std::atomic_store(&_outputCallback, next);
}

void EchoCancellationUnit::inputCallback(void* userData, AudioBufferQueue* queue,
                                         AudioQueueBuffer* buffer) {
    static_cast<EchoCancellationUnit*>(userData)->onCaptured(buffer);
    (void)queue->enqueue(buffer);
}

void EchoCancellationUnit::renderCallback(void* userData, AudioBufferQueue* queue,
                                          AudioQueueBuffer* buffer) {
    static_cast<EchoCancellationUnit*>(userData)->onRender(buffer);
    (void)queue->enqueue(buffer);
}

void EchoCancellationUnit::onCaptured(AudioQueueBuffer* buffer) {
    auto* samples = reinterpret_cast<int16_t*>(buffer->audioData);
    const size_t frames = buffer->audioDataByteSize / 2;
    {
        // What was played in the meantime is the echo to take out.
        std::lock_guard<std::mutex> lock(_echoMutex);
        std::vector<int16_t> played(frames, 0);
        const size_t matched = std::min(frames, _farEnd.size());
        std::copy(_farEnd.begin(), _farEnd.begin() + static_cast<std::ptrdiff_t>(matched), played.begin());
        _farEnd.erase(_farEnd.begin(), _farEnd.begin() + static_cast<std::ptrdiff_t>(matched));
        if (!_bypass && _canceller) {
            _canceller->cancel(samples, played.data(), frames);
        }
    }
    if (!_needInput) {
        return;
    }
    const std::shared_ptr<const InputCallback> callback = std::atomic_load(&_inputCallback);
    if (callback) {
        AudioBufferList list;
        list.mBuffers[0].mNumberChannels = 1;
        list.mBuffers[0].mDataByteSize = buffer->audioDataByteSize;
        list.mBuffers[0].mData = buffer->audioData;
        (*callback)(&list);
    }
}

void EchoCancellationUnit::onRender(AudioQueueBuffer* buffer) {
    buffer->audioDataByteSize = buffer->audioDataBytesCapacity;
    std::memset(buffer->audioData, 0, buffer->audioDataByteSize);
    if (_needOutput) {
        const std::shared_ptr<const OutputCallback> callback = std::atomic_load(&_outputCallback);
        if (callback) {
            AudioBufferList list;
            list.mBuffers[0].mNumberChannels = 1;
            list.mBuffers[0].mDataByteSize = buffer->audioDataByteSize;
            list.mBuffers[0].mData = buffer->audioData;
            (*callback)(&list, buffer->audioDataByteSize / 2);
            buffer->audioDataByteSize = std::min(list.mBuffers[0].mDataByteSize, buffer->audioDataBytesCapacity);
        }
    }
    const auto* samples = reinterpret_cast<const int16_t*>(buffer->audioData);
    std::lock_guard<std::mutex> lock(_echoMutex);
    _farEnd.insert(_farEnd.end(), samples, samples + buffer->audioDataByteSize / 2);
    if (_farEnd.size() > kMaxFarEndFrames) {
        _farEnd.erase(_farEnd.begin(),
                      _farEnd.begin() + static_cast<std::ptrdiff_t>(_farEnd.size() - kMaxFarEndFrames));
    }
}

void EchoCancellationUnit::volume_control(int16_t* out_buf, const int16_t* in_buf, int in_len,
                                          float in_vol) {
    float gain = in_vol - 98.0f;
    if (gain > -98.0f && gain < 0.0f) {
        gain = 1.0f / (-gain);
    } else if (gain >= 0.0f && gain <= 1.0f) {
        gain = 1.0f;
    } else if (gain <= -98.0f) {
        gain = 0.0f;
    }
    for (int index = 0; index < in_len / 2; ++index) {
        const float scaled = std::trunc(static_cast<float>(in_buf[index]) * gain);
        out_buf[index] = static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }
}
