// The sound half of the player's media layer: opens and closes the one
// sound output of the process, which pulls signed 16-bit PCM from the
// player through the fill callback of its audio format record (MP_AudioSpec).
//
// Plain functions with C linkage, called on the player's threads that open
// and close its audio stream. The output is an AudioQueuePlayer
// (app/platform), made on the first open and forgotten at close; its fill
// callback runs on the output's own thread from the open until the close
// returns. Failures of the output are logged by it; the open always
// reports success and the obtained record as asked.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Signed 16-bit samples in the machine's byte order.
#define MP_AUDIO_S16SYS 0x9010

// Fills len bytes at stream with sound; userdata as in the record.
typedef void (*MP_AudioCallback)(void* userdata, uint8_t* stream, int len);

typedef struct MP_AudioSpec {
    int freq;          // samples per second
    uint16_t format;   // MP_AUDIO_S16SYS
    uint8_t channels;  // interleaved
    uint8_t silence;   // the byte value of silence
    uint16_t samples;  // samples per channel asked for one fill
    uint16_t padding;
    uint32_t size;     // bytes of one fill, as the output reports it
    MP_AudioCallback callback;
    void* userdata;
} MP_AudioSpec;

// Starts the sound output for desired's rate and channels, pulling through
// its callback; copies desired into obtained with a size of 1024 bytes.
// Returns 0 (-1 only for a null record).
int MP_OpenAudio(MP_AudioSpec* desired, MP_AudioSpec* obtained);
// Sound plays from the open to the close: nothing to do.
void MP_PauseAudio(int pause_on);
// Stops the sound output; no fill callback runs once this returns. Nothing
// when none is open.
void MP_CloseAudio(void);
// No echo cancellation runs on the output here: nothing to do.
void stop_audio_echo(void);

#ifdef __cplusplus
} // extern "C"

#include "app/platform/AudioQueuePlayer.h"

// The stream description MP_OpenAudio gives the output for a record.
AudioStreamFormat mediaAudioStreamFormat(const MP_AudioSpec& spec);
#endif
