// The program's two-way audio endpoint: the microphone through an input
// queue, the speaker through an output queue, both 16-bit signed mono PCM
// at 8000 Hz in buffers of 2048 bytes (1024 samples, 128 ms), three per
// queue. The microphone is the ALSA capture device, or a tone microphone
// when none opens; the speaker is the ALSA playback device, or a null
// speaker that plays nothing in real time.
//
// Each recorded buffer goes to the raw callback (the PCM and its peak level
// in whole dB, truncated toward zero) and to the encoded callback (the
// buffer as AAC-LC: ADTS frames in mode 1, raw access units in every other
// mode). While the status is 1 or a received packet waits, recorded buffers
// are dropped: the microphone is muted while talk-back plays.
//
// pushAudioData queues packets for the speaker: ADTS AAC frames (decoded)
// or raw PCM. A packet holds at most kMaxPacketBytes, a PCM packet at most
// one buffer (kBufferBytes); longer ones are dropped, logged once per kind.
// With nothing queued the speaker plays silence of the previous length.
//
// Threads: the creator's thread (the main thread) creates and deletes the
// controller and calls start, stop, pause and restart; any thread may push
// and clean packets and read or set the status. The record callbacks run on
// the input queue's thread, the playback on the output queue's thread. Set
// the callbacks before recording starts.
#pragma once

#include <functional>
#include <memory>
#include <string>

class AudioControllerInternal;

class AudioController {
public:
    // Modes of the creators.
    static constexpr int kModeTalkBack = 1;     // a viewer talking to a camera: ADTS output
    static constexpr int kModeAlarm = 2;        // the alarm siren
    static constexpr int kModeCameraMode = 45679; // this computer as a camera
    static constexpr int kBufferBytes = 2048;
    static constexpr int kMaxPacketBytes = 8192;
    static constexpr int kSampleRate = 8000;

    // Builds both queues and primes their buffers; neither runs. A failed
    // set-up is logged; the controller then records nothing.
    explicit AudioController(int mode);
    ~AudioController();
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    void startRecord();
    // Stops the microphone at once, waiting for its thread.
    void stopRecord();
    void pauseRecord();
    // Both arguments are unused.
    void startPlay(int = 0, int = 0);
    // Stops the speaker at once; the buffers it held are dropped.
    void stopPlay();
    void pausePlay();
    // New queues, both running; received packets are dropped.
    void restart();

    void pushAudioData(const std::string& packet, bool isAAC);
    void cleanAudioData();
    int getAudioDataSize() const;

    void setCurStatus(int status);
    int getCurStatus() const;

    void addRecordCallback(std::function<void(std::string)> callback);
    void addRecordRawCallback(std::function<void(std::string, int)> callback);

    // Which devices run: the tone microphone (known once recording has
    // started: the capture device opens then), the null speaker.
    bool usesToneMicrophone() const;
    bool usesNullSpeaker() const;

private:
    std::unique_ptr<AudioControllerInternal> _internal;
};
