// The echo-cancelled audio path: one process-wide unit that runs the
// microphone and the speaker together (8000 Hz, 16-bit signed mono) and
// removes what the speaker played from what the microphone hears before
// it hands captured blocks to its client.
//
// EchoCanceller is the filter alone (an adaptive echo canceller over
// blocks of kBlockFrames): the far end is what was played, the near end
// what was captured. EchoCancellationUnit runs it between an input and an
// output queue: each block to be played is asked of bl_output (silence
// when none is set or output is not needed) and remembered as the far end;
// each captured block is cleaned against it and handed to bl_input while
// input is needed.
//
// Failures do not end the process: where the canceller or a queue cannot
// be set up, the unit logs it and passes the microphone on uncancelled
// (status 1, the echo path disabled).
//
// Threads: control calls come from the main thread; bl_input and
// bl_output run on the queues' threads and are exchanged atomically, so a
// callback always runs either the old or the new function, whole.
#pragma once

#include "app/platform/AudioQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct SpeexEchoState_;

// A block of audio handed to the unit's callbacks.
struct AudioBuffer {
    uint32_t mNumberChannels = 1;
    uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};
struct AudioBufferList {
    uint32_t mNumberBuffers = 1;
    AudioBuffer mBuffers[1];
};

class EchoCanceller {
public:
    static constexpr int kBlockFrames = 128;   // 16 ms at 8 kHz
    static constexpr int kFilterFrames = 1024; // echoes up to 128 ms

    explicit EchoCanceller(int sampleRate);
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller&) = delete;
    EchoCanceller& operator=(const EchoCanceller&) = delete;

    bool isValid() const { return _state != nullptr; }
    // Cleans frameCount captured frames in place against as many played
    // ones; whole blocks only (a tail shorter than a block stays as it was).
    void cancel(int16_t* captured, const int16_t* played, size_t frameCount);
    void reset();

private:
    SpeexEchoState_* _state = nullptr;
    std::vector<int16_t> _cleaned; // one block
};

class EchoCancellationUnit {
public:
    using InputCallback = std::function<void(AudioBufferList*)>;
    using OutputCallback = std::function<void(AudioBufferList*, uint32_t frameCount)>;

    static EchoCancellationUnit* shared();

    void init();
    void startService();
    void startInput();
    void stopInput();
    void startOutput();
    void stopOutput();
    // Clears both callbacks and stops the queues.
    void stop();
    void openEchoCancellation();
    void closeEchoCancellation();
    // Bypass non-zero: the microphone passes uncancelled (status 1).
    void openOrCloseEchoCancellation(uint32_t bypass);

    void setInputCallback(InputCallback callback);
    void setOutputCallback(OutputCallback callback);

    // 0 while cancelling, 1 while bypassed, stopped or disabled.
    unsigned echoCancellationStatus() const { return _status; }
    bool isCloseService() const { return _closeService; }
    const AudioStreamFormat& streamFormat() const { return _streamFormat; }

    // Scales in_len bytes of samples by the gain of in_vol: 0 and below
    // mute, below 98 give 1 / (98 - in_vol), 98 to 99 give 1, above 99
    // amplify by in_vol - 98; truncated toward zero and clamped.
    static void volume_control(int16_t* out_buf, const int16_t* in_buf, int in_len, float in_vol);

    ~EchoCancellationUnit();

private:
    EchoCancellationUnit();
    bool startGraph();
    void stopGraph();
    void disable(const char* step);
    static void inputCallback(void* userData, AudioBufferQueue* queue, AudioQueueBuffer* buffer);
    static void renderCallback(void* userData, AudioBufferQueue* queue, AudioQueueBuffer* buffer);
    void onCaptured(AudioQueueBuffer* buffer);
    void onRender(AudioQueueBuffer* buffer);

    const AudioStreamFormat _streamFormat;
    std::mutex _controlMutex; // guards the queues' life (main thread's calls)
    std::unique_ptr<AudioInputQueue> _input;
    std::unique_ptr<AudioOutputQueue> _output;
    std::atomic<unsigned> _status{1};
    std::atomic<bool> _closeService{true};
    std::atomic<bool> _needInput{false};
    std::atomic<bool> _needOutput{false};
    std::atomic<bool> _bypass{false};
    std::shared_ptr<const InputCallback> _inputCallback;   // std::atomic_load/store only
    std::shared_ptr<const OutputCallback> _outputCallback; // std::atomic_load/store only

    std::mutex _echoMutex;
    std::unique_ptr<EchoCanceller> _canceller; // guarded by _echoMutex
    std::vector<int16_t> _farEnd;              // played, not yet matched; guarded by _echoMutex
};
