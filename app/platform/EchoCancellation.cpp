#include "app/platform/EchoCancellation.h"

#include "app/platform/CAACEncoder.h"
#include "app/platform/EchoCancellationUnit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kScratchBytes = 2048;

// Shared by every instance: the encoder, the callback and the lock that
// keeps the capture thread's encoding apart from an instance's open and
// close on the main thread.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}
CAACEncoder& m_encoder2() {
    static CAACEncoder encoder; // guarded by sharedMutex()
    return encoder;
}
std::function<void(std::string)>& m_pAudioRecordCallback2() {
    static std::function<void(std::string)> callback; // guarded by sharedMutex()
    return callback;
}

void encodeCaptured(AudioBufferList* list) {
    if (list == nullptr || list->mBuffers[0].mData == nullptr) {
        return;
    }
    std::function<void(std::string)> callback;
    std::array<uint8_t, kScratchBytes> scratch{};
    size_t copied = 0;
    {
        std::lock_guard<std::mutex> lock(sharedMutex());
        if (!m_pAudioRecordCallback2()) {
            return;
        }
        callback = m_pAudioRecordCallback2();
        const AudioBuffer& buffer = list->mBuffers[0];
        uint8_t* output = nullptr;
        int outputBytes = 0;
        if (m_encoder2().applyEncoder(static_cast<const int16_t*>(buffer.mData),
                                      static_cast<int>(buffer.mDataByteSize / 2), &output,
                                      &outputBytes) == 0 &&
            outputBytes > 0) {
            copied = std::min(static_cast<size_t>(outputBytes), scratch.size());
            std::memcpy(scratch.data(), output, copied);
        }
    }
    callback(std::string(reinterpret_cast<const char*>(scratch.data()), copied));
}

} // namespace

class EchoCancellationInternal {
public:
    explicit EchoCancellationInternal(int mode) : _mode(mode) {
        std::lock_guard<std::mutex> lock(sharedMutex());
        m_pAudioRecordCallback2() = nullptr;
    }
    virtual ~EchoCancellationInternal() = default;

    virtual bool init() {
        std::lock_guard<std::mutex> lock(sharedMutex());
        return m_encoder2().openEncoder(8000, 1, _mode == 1) == 0;
    }

    void startRecord() {
        if (_recording) {
            return;
        }
        EchoCancellationUnit* unit = EchoCancellationUnit::shared();
        unit->setInputCallback(encodeCaptured);
        unit->startInput();
        _recording = true;
    }
    void stopRecord() {
        if (!_recording) {
            return;
        }
        EchoCancellationUnit::shared()->stopInput();
        _recording = false;
    }
    void pauseRecord() { _recording = false; }
    void restart() {
        stopRecord();
        startRecord();
    }
    void setCurStatus(int status) { _status = status; }
    int getCurStatus() const { return _status; }

private:
    bool _recording = false;
    std::atomic<int> _status{0};
    const int _mode;
};

EchoCancellation::EchoCancellation(int mode) : _internal(std::make_unique<EchoCancellationInternal>(mode)) {
    (void)_internal->init();
}

EchoCancellation::~EchoCancellation() {
    {
        std::lock_guard<std::mutex> lock(sharedMutex());
        m_encoder2().closeEncoder();
    }
    _internal.reset();
}

void EchoCancellation::startRecord() { _internal->startRecord(); }
void EchoCancellation::stopRecord() { _internal->stopRecord(); }
void EchoCancellation::pauseRecord() { _internal->pauseRecord(); }
void EchoCancellation::restart() { _internal->restart(); }
void EchoCancellation::setCurStatus(int status) { _internal->setCurStatus(status); }
int EchoCancellation::getCurStatus() const { return _internal->getCurStatus(); }

void EchoCancellation::addRecordCallback(std::function<void(std::string)> callback) {
    std::lock_guard<std::mutex> lock(sharedMutex());
    m_pAudioRecordCallback2() = std::move(callback);
}
