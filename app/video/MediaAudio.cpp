#include "app/video/MediaAudio.h"

#include "engine/base/Log.h"

#include <mutex>

namespace {

// What the output reports as the bytes of one fill, whatever the format.
constexpr uint32_t kObtainedBufferBytes = 1024;
constexpr uint32_t kBytesPerSample = 2;
constexpr uint32_t kBitsPerSample = 16;

// The one sound output of the process; null when audio is closed. The lock
// keeps two players' threads that open and close their audio at once from
// racing on it.
std::mutex aqPlayerMutex;
AudioQueuePlayer* aqPlayer = nullptr; // guarded by aqPlayerMutex

} // namespace

AudioStreamFormat mediaAudioStreamFormat(const MP_AudioSpec& spec) {
    AudioStreamFormat format;
    format.sampleRate = spec.freq;
    format.formatId = kAudioFormatLinearPCM;
    format.formatFlags = kAudioFormatFlagIsSignedInteger;
    format.framesPerPacket = 1;
    format.bytesPerPacket = kBytesPerSample * spec.channels;
    format.bytesPerFrame = kBytesPerSample * spec.channels;
    format.channelsPerFrame = spec.channels;
    format.bitsPerChannel = kBitsPerSample;
    return format;
}

extern "C" int MP_OpenAudio(MP_AudioSpec* desired, MP_AudioSpec* obtained) {
    TESS_CHECK(desired != nullptr && obtained != nullptr,
               "MP_OpenAudio needs a desired and an obtained record", -1);
    AudioStreamFormat format = mediaAudioStreamFormat(*desired);
    {
        std::lock_guard<std::mutex> lock(aqPlayerMutex);
        if (aqPlayer == nullptr) {
            aqPlayer = new AudioQueuePlayer();
        }
        aqPlayer->SetupAudioQueueForPlaying(&format, desired->callback, desired->userdata);
        aqPlayer->StartPlaying();
    }
    *obtained = *desired;
    obtained->size = kObtainedBufferBytes;
    return 0;
}

extern "C" void MP_PauseAudio(int) {}

extern "C" void MP_CloseAudio(void) {
    std::lock_guard<std::mutex> lock(aqPlayerMutex);
    if (aqPlayer == nullptr) {
        return;
    }
    aqPlayer->StopPlaying();
    delete aqPlayer;
    aqPlayer = nullptr;
}

extern "C" void stop_audio_echo(void) {
    AudioQueuePlayer::StopEcho();
}
