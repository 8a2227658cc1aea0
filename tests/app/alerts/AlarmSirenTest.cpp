// The siren's feed and file: a copy of "warning.pcm" is queued in chunks of
// 2048 bytes with the rest last and never an empty chunk; the file the build
// writes is read back by python3: whole 16-bit samples, 2 seconds at 8000
// Hz, and its two tones found by a DFT of its first two half-seconds.
#include "app/alerts/AlarmScene.h"

#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

namespace alarmsirentest {

std::vector<size_t> chunkSizes(size_t bytes) {
    std::string pcm(bytes, '\0');
    for (size_t index = 0; index < bytes; ++index) {
        pcm[index] = static_cast<char>(index * 7);
    }
    std::vector<size_t> sizes;
    std::string joined;
    for (const std::string& chunk : Alarm::sirenChunks(pcm)) {
        sizes.push_back(chunk.size());
        joined += chunk;
    }
    EXPECT_EQ(joined, pcm) << "the chunks keep the file's order";
    return sizes;
}

TEST(AlarmSirenTest, TheSirenIsQueuedInWholeChunksThenItsRest) {
    const std::vector<std::pair<size_t, std::vector<size_t>>> cases = {
        {5000, {2048, 2048, 904}},
        {4096, {2048, 2048}},
        {2049, {2048, 1}},
        {100, {100}},
        {0, {}},
    };
    for (const auto& [bytes, sizes] : cases) {
        EXPECT_EQ(chunkSizes(bytes), sizes) << bytes << " bytes";
    }
}

TEST(AlarmSirenTest, TheBuiltSirenIsTwoSecondsOfTwoTonesAt8000Hz) {
    const std::string script = R"(
import cmath, math, struct, sys
data = open(sys.argv[1], 'rb').read()
if len(data) == 0 or len(data) % 2:
    print('bad size', len(data)); sys.exit(1)
samples = struct.unpack('<%dh' % (len(data) // 2), data)
print('seconds %.3f' % (len(samples) / 8000.0))
print('peak', max(abs(s) for s in samples))
def strongest(segment):
    best, best_hz = 0.0, 0
    for hz in range(200, 2001, 10):
        w = -2j * math.pi * hz / 8000.0
        power = abs(sum(s * cmath.exp(w * n) for n, s in enumerate(segment)))
        if power > best:
            best, best_hz = power, hz
    return best_hz
print('tones', strongest(samples[0:4000]), strongest(samples[4000:8000]))
)";
    const tess::test::RunResult result = tess::test::runPython(script, {tess::test::buildRoot() + "/resources/warning.pcm"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("seconds 2.000\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("tones 960 640\n"), std::string::npos) << result.output;
    const size_t peak = result.output.find("peak ");
    ASSERT_NE(peak, std::string::npos);
    const int loudest = std::stoi(result.output.substr(peak + 5));
    EXPECT_GT(loudest, 10000); // audible
    EXPECT_LT(loudest, 32767); // never clipped
}

} // namespace alarmsirentest
