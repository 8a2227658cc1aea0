// The dormant entry of the standalone player and, beside it, an AAC decoding
// example.
//
// tvPlayVideo would start the standalone player (app/tvplay) for a camera
// view, and tvPlayUIUpdate would hand the live player each picture that
// player shows (MediaDisplay.h). The camera view calls them only when the
// process-wide switch USER_TVPLAY (app/common/Globals.h) is set, and
// nothing sets it. The player core does not link the standalone player:
// that player would register its entry and its event loop here
// (setTvPlayHooks) in a build that plays through it. No such build exists
// yet, so with no hooks the entry only marks itself started and the poll
// only hands over pictures.
//
// audio_decode_example decodes an ADTS AAC file to raw interleaved signed
// 16-bit PCM through libavcodec's parser and send/receive decoding; nothing
// in the program calls it. Failures are printed on standard error and
// returned: unlike the example it follows, it never ends the process.
//
// Threads: tvPlayVideo and setTvPlayHooks on the main thread; tvPlayUIUpdate
// on the live player's thread; the example on any thread.
#pragma once

#include <cstdint>

namespace video {
class PlayViewLink;  // the camera view (PlayViewBridge.h)
}

// What the standalone player gives the entry: its main, one pass of its
// event loop, and its two teardown calls (stop: detach from the view and
// ask the player to stop; shut down: close it). Any may be null.
struct TvPlayHooks {
    int (*tvplay)(int argc, char** argv, video::PlayViewLink* view);
    void (*event_loop)(void);
    void (*stop_video_play)(void) = nullptr;
    void (*stop_event_loop)(void) = nullptr;
};

// Installs the standalone player's hooks (all null: none). Main thread,
// before any entry or poll.
void setTvPlayHooks(const TvPlayHooks& hooks);

// The camera view's teardown of the standalone player, through the hooks:
// stop, then shut down. Without hooks they do nothing. Main thread.
void tvPlayStop();
void tvPlayShutdown();

extern "C" {

// Starts the standalone player on `url` for `view`: the command line
// "tvplay" "-framedrop" "-loglevel" "error", then "-fflags" "nobuffer" when
// the address begins with "rtsp" or "http" (small letters only), then the
// address; then marks the entry started (m_video_started) with no picture
// ready. A null url is a broken precondition.
void tvPlayVideo(const char* url, video::PlayViewLink* view);

// The live player's poll: with the entry started, runs one pass of the
// standalone player's event loop and takes the newest shown picture when
// there is one. Then got is 1 and data holds a malloc'd copy of size bytes
// (the caller frees it with free()), laid out as MediaDisplay.h says, with
// its width, height, format (an AVPixelFormat) and pts; otherwise got is 0
// and the rest is left alone. Null out-pointers are a broken precondition.
void tvPlayUIUpdate(uint8_t** data, uint64_t* size, int* width, int* height, int* got, double* pts,
                    int* format);

// Decodes the AAC file inFile (ADTS) into outFile. 0 when done; 1 after
// printing why not: "Codec not found\n", "Could not allocate audio codec
// context\n", "Could not open codec\n", "Could not open %s\n",
// "Could not allocate audio frame\n", "Error while decoding\n",
// "Failed to calculate data size\n". Also 1, without a message, when the
// output cannot be opened or written.
int audio_decode_example(const char* outFile, const char* inFile);
// Runs the example on "beep.aac" into "test.pcm", both in the folder the
// build fixes (the working directory); the example's result.
int audio_decode(void);

}  // extern "C"

// One decoded sample as the example writes it: clamped to [-1, 1], scaled
// by 32767, rounded half away from zero.
int16_t audioExampleSample(float sample);
