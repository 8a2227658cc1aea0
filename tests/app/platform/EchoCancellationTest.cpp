/*
 * Tests echo cancelling from the inside out: the canceller on plain arrays, the volume arithmetic,
 * then the shared unit and the AAC recorder. The unit is a single shared object that outlives each
 * test, so both tests that run it stop it at their end. They use a missing ALSA device and need no
 * sound hardware. Captured blocks arrive through callbacks and are gathered in Blocks, on which
 * the tests wait.
 */
#include "app/platform/EchoCancellation.h"
#include "app/platform/EchoCancellationUnit.h"

#include "tests/app/platform/AlsaTestConfig.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(20);

// The mean square of the samples from from up to, but not including, to. The range must not be
// empty, or the division is 0 / 0.
double energy(const std::vector<int16_t>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t index = from; index < to; ++index) {
        sum += static_cast<double>(samples[index]) * samples[index];
    }
    return sum / static_cast<double>(to - from);
}

TEST(EchoCanceller, TakesADelayedEchoOfThePlayedSoundOutOfTheCapturedSound) {
    constexpr int kRate = 8000;
    constexpr size_t kFrames = 6 * kRate;
    constexpr size_t kDelay = 40; // 5 ms from speaker to microphone
    std::vector<int16_t> played(kFrames);
    uint32_t seed = 12345;
    for (int16_t& sample : played) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise in each
        // run. The upper 16 bits, less 32768, cover the int16 range, and a quarter of that stays
        // within -8192 to 8191.
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) - 32768) / 4;
    }
    std::vector<int16_t> captured(kFrames, 0);
    for (size_t index = kDelay; index < kFrames; ++index) {
        captured[index] = static_cast<int16_t>(played[index - kDelay] / 2);
    }
    // cancel works in place on captured, so the sound as heard must be kept for the comparison.
    const std::vector<int16_t> heard = captured;
    EchoCanceller canceller(kRate);
    ASSERT_TRUE(canceller.isValid());
    for (size_t offset = 0; offset < kFrames; offset += 1024) {
        // 48000 frames are 46 blocks of 1024 and a last one of 896, which must not run past the
        // end.
        const size_t count = std::min<size_t>(1024, kFrames - offset);
        canceller.cancel(captured.data() + offset, played.data() + offset, count);
    }
    // Over the last second the echo is at least 20 dB down.
    const double before = energy(heard, kFrames - kRate, kFrames);
    const double after = energy(captured, kFrames - kRate, kFrames);
    // -20 dB means that less than a hundredth of the energy is left. Only the last second counts,
    // which gives the canceller five seconds to adapt.
    EXPECT_LT(10 * std::log10(after / before), -20.0);
}

TEST(EchoCancellationVolume, ScalesByTheGainOfTheVolumeTruncatedAndClamped) {
    struct Case {
        float volume;
        int16_t in;
        int16_t out;
    };
    // Volumes 97 to 99 leave a sample as it is and 100 doubles it, so 20000 would become 40000 and
    // is held at 32767. At 96, sample 1001 comes out as 500, without a fraction or rounding up.
    const Case cases[] = {
        {0, 1000, 0},        {-5, 1000, 0},      {50, 1000, 20},     {50, -1000, -20},
        {97, 1234, 1234},    {98, 1234, 1234},   {98.5f, 1234, 1234}, {99, 1234, 1234},
        {100, 1234, 2468},   {100, 20000, 32767}, {100, -20000, -32768}, {96, 1001, 500},
    };
    for (const Case& c : cases) {
        // No case expects 7, so an output that was never written cannot pass.
        int16_t out = 7;
        EchoCancellationUnit::volume_control(&out, &c.in, 2, c.volume);
        EXPECT_EQ(out, c.out) << "volume " << c.volume << ", sample " << c.in;
    }
    // in_len counts bytes: the odd byte is left alone.
    const int16_t in[2] = {100, 100};
    int16_t out[2] = {0, 0};
    // Three bytes hold one whole sample. Had the second been processed too, out[1] would be 200.
    EchoCancellationUnit::volume_control(out, in, 3, 100);
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[1], 0);
}

class EchoCancellationUnitTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_TRUE(tess::test::useMissingAlsaDevice(home)); }
};

// Captured blocks and how many arrived, with a wait.
class Blocks {
public:
    void add(std::string block) {
        _blocks.change([&](std::vector<std::string>& all) { all.push_back(std::move(block)); });
    }
    bool waitFor(size_t count, std::chrono::milliseconds limit = kWaitLimit) {
        return _blocks.waitFor([&](const std::vector<std::string>& all) { return all.size() >= count; }, limit);
    }
    std::vector<std::string> blocks() const { return _blocks.get(); }

private:
    tess::test::Awaited<std::vector<std::string>> _blocks;
};

TEST_F(EchoCancellationUnitTest, RunsFromTheFirstUseHandsCapturedBlocksOnlyWhileNeededAndSwitchesBypass) {
    EchoCancellationUnit* unit = EchoCancellationUnit::shared();
    EXPECT_EQ(unit, EchoCancellationUnit::shared());
    EXPECT_FALSE(unit->isCloseService());
    EXPECT_EQ(unit->echoCancellationStatus(), 0u);
    const AudioStreamFormat& format = unit->streamFormat();
    EXPECT_EQ(format.sampleRate, 8000);
    EXPECT_EQ(format.bytesPerPacket, 2u);
    EXPECT_EQ(format.channelsPerFrame, 1u);

    Blocks blocks;
    unit->setInputCallback([&](AudioBufferList* list) {
        // The bytes are copied into a string inside the callback, so the test does not depend on
        // the buffer list afterwards.
        blocks.add(std::string(static_cast<const char*>(list->mBuffers[0].mData),
                               list->mBuffers[0].mDataByteSize));
    });
    // Silence is not an event: five block times without input needed.
    EXPECT_FALSE(blocks.waitFor(1, std::chrono::milliseconds(5 * 128)));
    unit->startInput();
    ASSERT_TRUE(blocks.waitFor(2));
    for (const std::string& block : blocks.blocks()) {
        // 1024 samples of 2 bytes, which last 128 ms at 8000 Hz: the block time used in the silent
        // wait above.
        EXPECT_EQ(block.size(), 2048u);
    }

    unit->closeEchoCancellation();
    // Status 1 means the cancelling is bypassed and 0 that it is active. A stopped unit reports 1
    // as well.
    EXPECT_EQ(unit->echoCancellationStatus(), 1u);
    unit->openEchoCancellation();
    EXPECT_EQ(unit->echoCancellationStatus(), 0u);

    unit->stop();
    EXPECT_TRUE(unit->isCloseService());
    EXPECT_EQ(unit->echoCancellationStatus(), 1u);
    unit->openEchoCancellation(); // stopped: nothing changes
    EXPECT_EQ(unit->echoCancellationStatus(), 1u);

    // A stopped unit is rebuilt by the next start; its callbacks were cleared.
    Blocks again;
    // Only the number of blocks matters here, so empty strings are stored.
    unit->setInputCallback([&](AudioBufferList*) { again.add({}); });
    unit->startInput();
    EXPECT_FALSE(unit->isCloseService());
    EXPECT_EQ(unit->echoCancellationStatus(), 0u);
    EXPECT_TRUE(again.waitFor(2));
    // The callback refers to a local of this test, while the unit lives on. Stopping clears the
    // callback before that local goes.
    unit->stop();
}

TEST_F(EchoCancellationUnitTest, RecordsTheMicrophoneAsAacFramedAsTheModeAsks) {
    for (const int mode : {1, 45679}) {
        // Declared outside the recorder's scope, so it outlives the recorder whose callback fills
        // it and can be read once recording is over.
        Blocks blocks;
        {
            EchoCancellation recorder(mode);
            recorder.addRecordCallback([&](std::string aac) {
                if (!aac.empty()) {
                    blocks.add(std::move(aac));
                }
            });
            recorder.startRecord();
            ASSERT_TRUE(blocks.waitFor(3)) << mode;
            recorder.stopRecord();
        }
        for (const std::string& unit : blocks.blocks()) {
            // An ADTS header is at least 7 bytes and starts with twelve set bits. The mask skips
            // the version and checksum bits, so 0xF1 and 0xF9 both match. The casts matter where
            // char is signed: 0xFF would read as -1.
            const bool adts = unit.size() > 7 && static_cast<uint8_t>(unit[0]) == 0xFF &&
                              (static_cast<uint8_t>(unit[1]) & 0xF6) == 0xF0;
            // Mode 1 must put the header before each unit, and the other mode must leave it out.
            EXPECT_EQ(adts, mode == 1) << mode;
        }
    }
    EchoCancellationUnit::shared()->stop();
}

} // namespace
