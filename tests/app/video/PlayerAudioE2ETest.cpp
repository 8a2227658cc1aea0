// A clip's sound through the whole player core: its packets go to the audio
// component that stream_component_open starts, the decoder thread fills the
// sample queue, the output's callback converts and plays it into ALSA's file
// plugin, and what reached the file is the reference decode's S16 sound.
#include "app/video/PlayerAudio.h"
#include "app/video/PlayerDecoders.h"

#include "tests/app/platform/AlsaTestConfig.h"
#include "tests/app/video/PlayerStateFixture.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tess::test::PlayerState;
using tess::test::media::AudioDecode;
using tess::test::media::ClipSpec;
using tess::test::media::Container;

// Where playing went for the reference: how many of its samples came out
// in order, each within the resampler's tolerance, where the output may put
// whole blocks of its silence (256 samples, 512 bytes) between them, and
// whether something else came out instead.
struct Match {
    size_t matched = 0;
    bool diverged = false;
};
Match matchAllowingSilence(const std::vector<int16_t>& reference, const std::vector<int16_t>& played,
                           size_t from) {
    constexpr int kTolerance = 2;
    constexpr size_t kSilenceBlock = 256;
    Match match;
    size_t index = from;
    while (match.matched < reference.size() && index < played.size()) {
        // Zeros are alike: a block of them is taken for the output's silence
        // first (the clips' sound never holds one).
        size_t zeros = 0;
        while (zeros < kSilenceBlock && index + zeros < played.size() && played[index + zeros] == 0) {
            ++zeros;
        }
        if (zeros == kSilenceBlock) {
            index += kSilenceBlock;
            continue;
        }
        if (std::abs(reference[match.matched] - played[index]) <= kTolerance) {
            ++match.matched;
            ++index;
            continue;
        }
        if (index + zeros == played.size()) {
            break;  // stopped within a block of silence
        }
        match.diverged = true;
        break;
    }
    return match;
}

// Waits until the decoder has reached the end and the output has taken
// every decoded frame (the sample queue read under its lock).
bool waitUntilPlayedOut(VideoState* is, std::chrono::seconds limit) {
    return tess::test::waitUntil([is] {
        pthread_mutex_lock(is->sampq.mutex);
        const bool done = is->auddec.finished.load() != 0 && is->sampq.size - is->sampq.rindex_shown == 0;
        pthread_mutex_unlock(is->sampq.mutex);
        return done;
    }, limit);
}

class PlayerAudioE2ETest : public tess::test::TempHomeTest {};

TEST_F(PlayerAudioE2ETest, AClipsSoundPlaysIntoTheAlsaFileSinkAsTheReferenceDecodesIt) {
    struct Case {
        Container container;
        int rate;
        int channels;
    };
    const Case cases[] = {{Container::Mp4, 16000, 1}, {Container::Ts, 48000, 2}, {Container::Mp4, 8000, 1}};
    int run = 0;
    for (const Case& c : cases) {
        const bool mp4 = c.container == Container::Mp4;
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, " +
                     (mp4 ? "MP4" : "MPEG-TS"));
        ClipSpec spec;
        spec.container = c.container;
        spec.sampleRate = c.rate;
        spec.channels = c.channels;
        spec.videoFrames = 10;
        const std::string clip = home.file("clip" + std::to_string(run) + (mp4 ? ".mp4" : ".ts"));
        const std::string raw = home.file("played" + std::to_string(run) + ".raw");
        ++run;
        ASSERT_TRUE(tess::test::media::makeClip(spec, clip));
        AudioDecode reference;
        ASSERT_TRUE(tess::test::media::decodeAudio(clip, &reference, c.rate, c.channels));
        ASSERT_TRUE(tess::test::useAlsaFileSink(home, raw));

        {
            PlayerState state;
            ASSERT_TRUE(state.open(clip));
            VideoState* is = state.is;
            const int stream = state.streamOf(AVMEDIA_TYPE_AUDIO);
            ASSERT_EQ(stream_component_open(is, stream), 0);
            EXPECT_EQ(is->audio_tgt.freq, c.rate);
            EXPECT_EQ(is->audio_tgt.channels, c.channels);
            state.feed(stream, &is->audioq);
            ASSERT_TRUE(waitUntilPlayedOut(is, std::chrono::seconds(60)));
            EXPECT_FALSE(std::isnan(get_clock(&is->audclk)));
            stream_component_close(is, stream);
        }

        const std::vector<int16_t> played = tess::test::readSamples(raw);
        // Three silent buffers lead, then silence until the first frame.
        const size_t silentLead = 3 * 1024 * static_cast<size_t>(c.channels) / 2;
        ASSERT_GT(played.size(), silentLead);
        for (size_t index = 0; index < silentLead; ++index) {
            ASSERT_EQ(played[index], 0) << index;
        }
        // ALSA's null device takes sound as fast as it comes, faster than the
        // decoder makes it, so the output plays silence between frames
        // wherever the sample queue ran dry. Between those gaps the sound is
        // the reference's, sample for sample.
        const Match match = matchAllowingSilence(reference.samples, played, silentLead);
        EXPECT_FALSE(match.diverged) << "after " << match.matched << " samples";
        // The stop may drop what was still on its way to the file: the frame
        // being played and the output's three buffers.
        EXPECT_GE(match.matched + 3 * 1024 * static_cast<size_t>(c.channels), reference.samples.size());
    }
}

}  // namespace
