#include "app/platform/AudioController.h"

#include "app/platform/AudioQueue.h"
#include "app/platform/CAACDecoder.h"
#include "app/platform/CAACEncoder.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <mutex>

namespace {

constexpr unsigned kBuffersPerQueue = 3;
constexpr double kBufferSeconds = 0.5;
constexpr int kStatusTalkBackPlaying = 1;
constexpr uint32_t kBytesPerSample = 2;

// min(rate x bytes per packet x seconds, 2048) bytes.
uint32_t deriveBufferSize(const AudioStreamFormat& format, double seconds) {
    const double bytes = format.sampleRate * format.bytesPerPacket * seconds;
    return static_cast<uint32_t>(std::min(bytes, static_cast<double>(AudioController::kBufferBytes)));
}

AudioStreamFormat cameraAudioFormat() {
    AudioStreamFormat format;
    format.sampleRate = AudioController::kSampleRate;
    format.formatId = kAudioFormatLinearPCM;
    format.formatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    format.bytesPerPacket = kBytesPerSample;
    format.framesPerPacket = 1;
    format.bytesPerFrame = kBytesPerSample;
    format.channelsPerFrame = 1;
    format.bitsPerChannel = 16;
    return format;
}

} // namespace

class AudioControllerInternal {
public:
    struct AudioData {
        bool isAAC = false;
        int32_t size = 0;
        std::array<uint8_t, AudioController::kMaxPacketBytes> data{};
    };

    explicit AudioControllerInternal(int mode) : _mode(mode) {}
    virtual ~AudioControllerInternal();

    virtual bool init();

    void startRecord();
    void stopRecord();
    void pauseRecord();
    void startPlay();
    void stopPlay();
    void pausePlay();
    void restart();

    void pushAudioData(const std::string& packet, bool isAAC);
    void cleanAudioData();
    int getAudioDataSize() const;

    void setCurStatus(int status) { _status = status; }
    int getCurStatus() const { return _status; }

    void addRecordCallback(std::function<void(std::string)> callback);
    void addRecordRawCallback(std::function<void(std::string, int)> callback);

    bool usesToneMicrophone() const { return _input && _input->isUsingToneSource(); }
    bool usesNullSpeaker() const { return !_output || _output->isUsingNullSink(); }

private:
    static void recordCallback(void* userData, AudioBufferQueue* queue, AudioQueueBuffer* buffer);
    static void playCallback(void* userData, AudioBufferQueue* queue, AudioQueueBuffer* buffer);
    void onRecorded(AudioQueueBuffer* buffer);
    void onPlayed(AudioQueueBuffer* buffer);
    // Steps 1 to 5 of the set-up: queues, metering, buffers.
    bool buildQueues();
    void disposeQueues();

    CAACEncoder _encoder; // input queue's thread once recording
    CAACDecoder _decoder; // output queue's thread once playing
    std::unique_ptr<AudioInputQueue> _input;   // creator's thread
    std::unique_ptr<AudioOutputQueue> _output; // creator's thread
    bool _recording = false; // creator's thread
    bool _playing = false;   // creator's thread
    AudioStreamFormat _inputFormat;
    AudioStreamFormat _outputFormat;
    AudioQueueBuffer* _buffers[2 * kBuffersPerQueue] = {}; // 0-2 input, 3-5 output
    std::atomic<int> _status{0};
    const int _mode;

    mutable std::mutex _packetMutex;
    std::list<AudioData> _packets; // guarded by _packetMutex

    std::mutex _callbackMutex;
    std::function<void(std::string)> _encodedCallback;   // guarded by _callbackMutex
    std::function<void(std::string, int)> _rawCallback;  // guarded by _callbackMutex

    std::atomic<bool> _loggedLongPacket{false};
    // Output queue's thread: whether the current run of received sound was logged.
    bool _playingNoted = false;
    void notePlaying(const int16_t* samples, int count);
    std::atomic<bool> _loggedLongPcm{false};
    // The AAC of one recorded buffer (input queue's thread).
    std::array<uint8_t, AudioController::kMaxPacketBytes> _encodedScratch{};
};

AudioControllerInternal::~AudioControllerInternal() {
    if (_output) {
        (void)_output->stop();
    }
    if (_input) {
        (void)_input->stop();
    }
    cleanAudioData();
    _encoder.closeEncoder();
    _decoder.closeDecoder();
    disposeQueues();
}

bool AudioControllerInternal::buildQueues() {
    _inputFormat = cameraAudioFormat();
    _outputFormat = _inputFormat;
    const uint32_t bufferBytes = deriveBufferSize(_inputFormat, kBufferSeconds);
    const size_t framesPerBuffer = bufferBytes / _inputFormat.bytesPerFrame;
    _input = std::make_unique<AudioInputQueue>(_inputFormat, framesPerBuffer, recordCallback, this);
    _output = std::make_unique<AudioOutputQueue>(_outputFormat, framesPerBuffer, playCallback, this);
    _input->enableLevelMetering(true);
    for (unsigned index = 0; index < kBuffersPerQueue; ++index) {
        AudioQueueBuffer* in = _input->allocateBuffer(bufferBytes);
        if (in == nullptr) {
            tess::log("Error allocating buffer %d\n", index);
            return false;
        }
        _buffers[index] = in;
        if (_input->enqueue(in) != AudioBufferQueue::kStatusOk) {
            tess::log("Error enqueuing buffer %d\n", index);
            return false;
        }
        AudioQueueBuffer* out = _output->allocateBuffer(bufferBytes);
        _buffers[kBuffersPerQueue + index] = out;
        if (out != nullptr) {
            out->audioDataByteSize = bufferBytes;
            std::memset(out->audioData, 0, bufferBytes);
            (void)_output->enqueue(out);
        }
    }
    return true;
}

void AudioControllerInternal::disposeQueues() {
    _input.reset();
    _output.reset();
    for (AudioQueueBuffer*& buffer : _buffers) {
        buffer = nullptr;
    }
}

bool AudioControllerInternal::init() {
    const bool built = buildQueues();
    if (!built) {
        return false;
    }
    const bool adts = _mode == AudioController::kModeTalkBack;
    if (_encoder.openEncoder(AudioController::kSampleRate, 1, adts) != 0) {
        tess::log("AudioController: the AAC encoder did not open");
    }
    if (_decoder.openDecoder() != CAACDecoder::kOk) {
        tess::log("AudioController: the AAC decoder did not open");
    }
    return true;
}

void AudioControllerInternal::startRecord() {
    if (_recording || !_input) {
        return;
    }
    (void)_input->start();
    _recording = true;
}

void AudioControllerInternal::stopRecord() {
    if (!_recording) {
        return;
    }
    (void)_input->stop();
    _recording = false;
}

void AudioControllerInternal::pauseRecord() {
    if (_input) {
        (void)_input->stop();
    }
    _recording = false;
}

void AudioControllerInternal::startPlay() {
    if (_playing || !_output) {
        return;
    }
    (void)_output->start();
    _playing = true;
}

void AudioControllerInternal::stopPlay() {
    if (!_playing) {
        return;
    }
    (void)_output->stop();
    // Stopped at once: what the buffers still held is not played.
    for (unsigned index = kBuffersPerQueue; index < 2 * kBuffersPerQueue; ++index) {
        if (AudioQueueBuffer* buffer = _buffers[index]) {
            std::memset(buffer->audioData, 0, buffer->audioDataBytesCapacity);
        }
    }
    _playing = false;
}

void AudioControllerInternal::pausePlay() {
    if (_output) {
        (void)_output->stop();
    }
    _playing = false;
}

void AudioControllerInternal::restart() {
    stopPlay();
    stopRecord();
    // A paused queue's thread has ended too, so the queues can go.
    disposeQueues();
    _recording = false;
    _playing = false;
    cleanAudioData();
    if (!buildQueues()) {
        return;
    }
    startRecord();
    startPlay();
}

void AudioControllerInternal::pushAudioData(const std::string& packet, bool isAAC) {
    if (packet.size() > AudioController::kMaxPacketBytes) {
        if (!_loggedLongPacket.exchange(true)) {
            tess::log("AudioController: dropped a packet of %zu bytes (at most %d)", packet.size(),
                      AudioController::kMaxPacketBytes);
        }
        return;
    }
    if (!isAAC && packet.size() > static_cast<size_t>(AudioController::kBufferBytes)) {
        if (!_loggedLongPcm.exchange(true)) {
            tess::log("AudioController: dropped a PCM packet of %zu bytes (at most %d)",
                      packet.size(), AudioController::kBufferBytes);
        }
        return;
    }
    std::lock_guard<std::mutex> lock(_packetMutex);
    AudioData& data = _packets.emplace_back();
    data.isAAC = isAAC;
    data.size = static_cast<int32_t>(packet.size());
    std::memcpy(data.data.data(), packet.data(), packet.size());
}

void AudioControllerInternal::cleanAudioData() {
    std::lock_guard<std::mutex> lock(_packetMutex);
    _packets.clear();
}

int AudioControllerInternal::getAudioDataSize() const {
    std::lock_guard<std::mutex> lock(_packetMutex);
    return static_cast<int>(_packets.size());
}

void AudioControllerInternal::addRecordCallback(std::function<void(std::string)> callback) {
    std::lock_guard<std::mutex> lock(_callbackMutex);
    _encodedCallback = std::move(callback);
}

void AudioControllerInternal::addRecordRawCallback(std::function<void(std::string, int)> callback) {
    std::lock_guard<std::mutex> lock(_callbackMutex);
    _rawCallback = std::move(callback);
}

void AudioControllerInternal::recordCallback(void* userData, AudioBufferQueue* queue,
                                             AudioQueueBuffer* buffer) {
    static_cast<AudioControllerInternal*>(userData)->onRecorded(buffer);
    (void)queue->enqueue(buffer);
}

void AudioControllerInternal::playCallback(void* userData, AudioBufferQueue* queue,
                                           AudioQueueBuffer* buffer) {
    static_cast<AudioControllerInternal*>(userData)->onPlayed(buffer);
    (void)queue->enqueue(buffer);
}

void AudioControllerInternal::onRecorded(AudioQueueBuffer* buffer) {
    if (_status == kStatusTalkBackPlaying || getAudioDataSize() > 0) {
        return;
    }
    std::function<void(std::string)> encoded;
    std::function<void(std::string, int)> raw;
    {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        encoded = _encodedCallback;
        raw = _rawCallback;
    }
    if (raw) {
        const int level = static_cast<int>(_input->currentPeakLevelDb());
        raw(std::string(reinterpret_cast<const char*>(buffer->audioData), buffer->audioDataByteSize),
            level);
    }
    if (encoded) {
        const int channels = static_cast<int>(_inputFormat.channelsPerFrame);
        const auto* samples = reinterpret_cast<const int16_t*>(buffer->audioData);
        const int sampleCount = static_cast<int>(buffer->audioDataByteSize / kBytesPerSample);
        const int step = channels * CAACEncoder::kFrameLength;
        size_t gathered = 0;
        for (int offset = 0; offset < sampleCount; offset += step) {
            uint8_t* output = nullptr;
            int outputBytes = 0;
            const int remaining = sampleCount - offset;
            if (_encoder.applyEncoder(samples + offset, std::min(remaining, step), &output,
                                      &outputBytes) != 0 ||
                outputBytes <= 0) {
                continue;
            }
            const size_t copied = std::min(static_cast<size_t>(outputBytes),
                                           _encodedScratch.size() - gathered);
            std::memcpy(_encodedScratch.data() + gathered, output, copied);
            gathered += copied;
        }
        encoded(std::string(reinterpret_cast<const char*>(_encodedScratch.data()), gathered));
    }
}

void AudioControllerInternal::notePlaying(const int16_t* samples, int count) {
    int peak = 0;
    for (int index = 0; index < count; ++index) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[index])));
    }
    // Once per run of sound (received or the siren), at its first audible buffer.
    if (!_playingNoted && peak > 0) {
        _playingNoted = true;
        tess::log("AudioController: playing received sound, peak %d", peak);
    }
}

void AudioControllerInternal::onPlayed(AudioQueueBuffer* buffer) {
    std::memset(buffer->audioData, 0, buffer->audioDataByteSize);
    AudioData packet;
    bool havePacket = false;
    {
        std::lock_guard<std::mutex> lock(_packetMutex);
        if (!_packets.empty()) {
            packet = _packets.front();
            _packets.pop_front();
            havePacket = true;
        }
    }
    if (!havePacket) {
        _playingNoted = false;
        return;
    }
    if (packet.size == 0) {
        return;
    }
    if (packet.isAAC) {
        buffer->audioDataByteSize = buffer->audioDataBytesCapacity;
        uint8_t* input[] = {packet.data.data()};
        const unsigned int sizes[] = {static_cast<unsigned int>(packet.size)};
        unsigned int valid = sizes[0];
        (void)_decoder.fillData(input, sizes, &valid);
        const int capacity = static_cast<int>(buffer->audioDataBytesCapacity / kBytesPerSample);
        if (_decoder.applyDecoder(reinterpret_cast<int16_t*>(buffer->audioData), capacity) !=
            CAACDecoder::kOk) {
            std::memset(buffer->audioData, 0, buffer->audioDataBytesCapacity);
        }
        notePlaying(reinterpret_cast<const int16_t*>(buffer->audioData), capacity);
        return;
    }
    const uint32_t bytes = std::min(static_cast<uint32_t>(packet.size), buffer->audioDataBytesCapacity);
    std::memcpy(buffer->audioData, packet.data.data(), bytes);
    buffer->audioDataByteSize = bytes;
    notePlaying(reinterpret_cast<const int16_t*>(buffer->audioData), static_cast<int>(bytes / kBytesPerSample));
}

AudioController::AudioController(int mode) : _internal(std::make_unique<AudioControllerInternal>(mode)) {
    (void)_internal->init();
}

AudioController::~AudioController() = default;

void AudioController::startRecord() { _internal->startRecord(); }
void AudioController::stopRecord() { _internal->stopRecord(); }
void AudioController::pauseRecord() { _internal->pauseRecord(); }
void AudioController::startPlay(int, int) { _internal->startPlay(); }
void AudioController::stopPlay() { _internal->stopPlay(); }
void AudioController::pausePlay() { _internal->pausePlay(); }
void AudioController::restart() { _internal->restart(); }

void AudioController::pushAudioData(const std::string& packet, bool isAAC) {
    _internal->pushAudioData(packet, isAAC);
}

void AudioController::cleanAudioData() { _internal->cleanAudioData(); }
int AudioController::getAudioDataSize() const { return _internal->getAudioDataSize(); }
void AudioController::setCurStatus(int status) { _internal->setCurStatus(status); }
int AudioController::getCurStatus() const { return _internal->getCurStatus(); }

void AudioController::addRecordCallback(std::function<void(std::string)> callback) {
    _internal->addRecordCallback(std::move(callback));
}

void AudioController::addRecordRawCallback(std::function<void(std::string, int)> callback) {
    _internal->addRecordRawCallback(std::move(callback));
}

bool AudioController::usesToneMicrophone() const { return _internal->usesToneMicrophone(); }
bool AudioController::usesNullSpeaker() const { return _internal->usesNullSpeaker(); }
