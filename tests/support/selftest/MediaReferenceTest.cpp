// The test media helper: gst-launch-1.0 makes the clips the player's tests
// read, and the reference decodes give their pictures and sound apart from
// the player.
#include "tests/support/media/MediaReference.h"

#include "tests/support/TempHome.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using tess::test::media::AudioDecode;
using tess::test::media::ClipSpec;
using tess::test::media::Container;
using tess::test::media::VideoDecode;

class MediaReferenceTest : public tess::test::TempHomeTest {};

// Zero crossings of one channel, a measure of the sine's frequency: a
// swing counts once it passes a threshold on the other side, so coding
// noise near zero adds none.
size_t crossings(const AudioDecode& sound, int channel) {
    constexpr int kThreshold = 2000;
    size_t count = 0;
    int side = 0; // -1 below, +1 above, 0 not yet known
    for (size_t i = static_cast<size_t>(channel); i < sound.samples.size(); i += static_cast<size_t>(sound.channels)) {
        const int sample = sound.samples[i];
        const int now = sample > kThreshold ? 1 : sample < -kThreshold ? -1 : side;
        count += side != 0 && now != side ? 1 : 0;
        side = now;
    }
    return count;
}

// Normalised correlation of two runs over their common length.
double correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST_F(MediaReferenceTest, ClipsOfEachContainerRateAndLayoutDecodeToWhatWasMade) {
    struct Case {
        Container container;
        int rate;
        int channels;
    };
    const Case cases[] = {{Container::Mp4, 8000, 1},  {Container::Mp4, 16000, 1}, {Container::Mp4, 48000, 2},
                          {Container::Ts, 16000, 2}, {Container::Ts, 48000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, " +
                     (c.container == Container::Mp4 ? "MP4" : "MPEG-TS"));
        ClipSpec spec;
        spec.container = c.container;
        spec.sampleRate = c.rate;
        spec.channels = c.channels;
        spec.videoFrames = 10;
        const std::string path = home.file(c.container == Container::Mp4 ? "clip.mp4" : "clip.ts");
        ASSERT_TRUE(tess::test::media::makeClip(spec, path));

        AudioDecode sound;
        ASSERT_TRUE(tess::test::media::decodeAudio(path, &sound));
        EXPECT_EQ(sound.sampleRate, c.rate);
        EXPECT_EQ(sound.channels, c.channels);
        // 16 buffers of 1024 samples went in; AAC adds a priming frame or so.
        const size_t frames = sound.samples.size() / static_cast<size_t>(c.channels);
        EXPECT_GE(frames, 15u * 1024u);
        EXPECT_LE(frames, 19u * 1024u);
        // A 440 Hz sine crosses zero about 880 times a second.
        const double seconds = static_cast<double>(frames) / c.rate;
        EXPECT_NEAR(static_cast<double>(crossings(sound, 0)) / seconds, 880.0, 60.0);
    }
}

TEST_F(MediaReferenceTest, AnOddPictureIsFourFourFourAtItsOwnSize) {
    ClipSpec spec;
    spec.audio = false;
    spec.videoFrames = 12;
    ASSERT_TRUE(tess::test::media::makeClip(spec, home.file("odd.mp4")));
    VideoDecode pictures;
    ASSERT_TRUE(tess::test::media::decodeVideo(home.file("odd.mp4"), &pictures));
    EXPECT_EQ(pictures.width, 721);
    EXPECT_EQ(pictures.height, 405);
    EXPECT_EQ(pictures.pixelFormat, AV_PIX_FMT_YUV444P);
    ASSERT_EQ(pictures.pictures.size(), 12u);
    EXPECT_EQ(pictures.pictures[0].size(), 721u * 405u * 3u);

    spec.width = 640;
    spec.height = 360;
    ASSERT_TRUE(tess::test::media::makeClip(spec, home.file("even.mp4")));
    ASSERT_TRUE(tess::test::media::decodeVideo(home.file("even.mp4"), &pictures));
    EXPECT_EQ(pictures.pixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(pictures.pictures[0].size(), 640u * 360u * 3u / 2u);
}

TEST_F(MediaReferenceTest, ResamplingKeepsTheSoundWithinTolerance) {
    ClipSpec spec;
    spec.video = false;
    spec.sampleRate = 16000;
    ASSERT_TRUE(tess::test::media::makeClip(spec, home.file("tone.mp4")));
    AudioDecode own;
    AudioDecode doubled;
    ASSERT_TRUE(tess::test::media::decodeAudio(home.file("tone.mp4"), &own));
    ASSERT_TRUE(tess::test::media::decodeAudio(home.file("tone.mp4"), &doubled, 16000, 2));
    ASSERT_EQ(doubled.channels, 2);
    // The same rate in two channels: both channels are the mono sound
    // (scaled by the resampler's up-mix).
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    for (size_t i = 0; i + 1 < doubled.samples.size(); i += 2) {
        left.push_back(doubled.samples[i]);
        right.push_back(doubled.samples[i + 1]);
    }
    EXPECT_EQ(tess::test::media::rmsDifference(left, right), 0.0);
    EXPECT_GT(correlation(own.samples, left), 0.99);
    AudioDecode tripled;
    ASSERT_TRUE(tess::test::media::decodeAudio(home.file("tone.mp4"), &tripled, 48000, 1));
    EXPECT_NEAR(double(tripled.samples.size()), 3.0 * double(own.samples.size()), 64.0);
    EXPECT_GT(tess::test::media::rmsDifference(own.samples, std::vector<int16_t>(own.samples.size(), 0)), 2000.0)
        << "a sound, not silence";
}

TEST_F(MediaReferenceTest, AFileThatIsNoMediaDecodesToNothing) {
    const std::string path = home.file("junk.mp4");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a clip at all", file);
    std::fclose(file);
    VideoDecode pictures;
    AudioDecode sound;
    EXPECT_FALSE(tess::test::media::decodeVideo(path, &pictures));
    EXPECT_FALSE(tess::test::media::decodeAudio(path, &sound));
    EXPECT_FALSE(tess::test::media::decodeAudio(home.file("missing.mp4"), &sound));
}

} // namespace
