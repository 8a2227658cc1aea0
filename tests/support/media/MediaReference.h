// Test media for the player: clips made at test time by gst-launch-1.0
// (H.264 and AAC in MP4 or MPEG-TS), and reference decodes of them straight
// through libavformat, libavcodec and libswresample, apart from the player,
// to compare what the player gives against.
//
//     tess::test::media::ClipSpec spec;           // 721 x 405, 16 kHz mono
//     spec.container = tess::test::media::Container::Ts;
//     ASSERT_TRUE(tess::test::media::makeClip(spec, home.file("clip.ts")));
//     tess::test::media::AudioDecode sound;
//     ASSERT_TRUE(tess::test::media::decodeAudio(home.file("clip.ts"), &sound));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test::media {

enum class Container { Mp4, Ts };

struct ClipSpec {
    Container container = Container::Mp4;
    // The picture. An odd side needs 4:4:4 (High 4:4:4 profile), since
    // H.264 has no odd 4:2:0 sides; even sides are coded as 4:2:0.
    bool video = true;
    int width = 721;
    int height = 405;
    int framesPerSecond = 25;
    int videoFrames = 25;
    // Frames from one key frame to the next at most; 0 leaves it to the
    // encoder (one key frame at the start of a short clip). A player that
    // joins a stream late needs them often.
    int keyFrameInterval = 0;
    // The sound: a sine of audioFrequency Hz, AAC-LC.
    bool audio = true;
    int sampleRate = 16000;
    int channels = 1;
    int audioBuffers = 16; // of 1024 samples each
    int audioFrequency = 440;
};

// Runs gst-launch-1.0 (argument vector, no shell); true when the file was
// written. The pipeline it ran is in `pipelineFor`.
bool makeClip(const ClipSpec& spec, const std::string& path);
std::vector<std::string> pipelineFor(const ClipSpec& spec, const std::string& path);

struct VideoDecode {
    int width = 0;
    int height = 0;
    int pixelFormat = -1; // an AVPixelFormat
    // One string per picture: the planes one after another, each row
    // without padding (as av_image_copy_to_buffer with alignment 1 lays it out).
    std::vector<std::string> pictures;
    std::vector<int64_t> timestamps; // best-effort, in the stream's time base
};

struct AudioDecode {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // S16, interleaved
};

// The first video stream's pictures in decoding order's output order.
bool decodeVideo(const std::string& path, VideoDecode* out);
// H.264 access units (Annex B) decoded one by one with the given set-up
// data (the parameter sets): the pictures as decodeVideo gives them. False
// when the decoder refuses a unit or a picture changes its size.
bool decodeH264Units(const std::string& extradata, const std::vector<std::string>& units, VideoDecode* out);

// The first audio stream as S16 interleaved, resampled to rate and channel
// count when they are given (0 keeps the stream's own).
bool decodeAudio(const std::string& path, AudioDecode* out, int rate = 0, int channels = 0);

// Root-mean-square difference of two S16 runs over their common length,
// for comparisons within a resampler's tolerance.
double rmsDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t offsetInB = 0);

} // namespace tess::test::media
