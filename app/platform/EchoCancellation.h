// The echo-cancelled microphone as AAC: the recording half of the audio
// controller's shape over the process-wide echo-cancellation unit. Each
// captured block (1024 samples, 8000 Hz mono) is encoded to AAC-LC (ADTS
// in mode 1, raw otherwise) and handed to the record callback, possibly
// empty while the encoder fills its first frame.
//
// The encoder and the record callback are shared by every instance, as
// the unit is: the newest instance's mode and callback hold. Threads:
// create, start, stop and delete on the main thread; the record callback
// runs on the unit's capture thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

class EchoCancellationInternal;

class EchoCancellation {
public:
    explicit EchoCancellation(int mode);
    ~EchoCancellation();
    EchoCancellation(const EchoCancellation&) = delete;
    EchoCancellation& operator=(const EchoCancellation&) = delete;

    void startRecord();
    void stopRecord();
    // Clears the recording flag only; capture goes on until the next stop
    // or start.
    void pauseRecord();
    void restart();
    void setCurStatus(int status);
    int getCurStatus() const;
    void addRecordCallback(std::function<void(std::string)> callback);

private:
    std::unique_ptr<EchoCancellationInternal> _internal;
};
