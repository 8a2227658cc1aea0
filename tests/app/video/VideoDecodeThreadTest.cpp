// The decode thread's pacing: how long a packet waits before it is decoded
// and when the anchor between stream and wall-clock time moves, for live
// video and for a recording's playback, frame by frame on given clocks.
#include "app/video/VideoDecodeThread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Step {
    int64_t dts;         // the packet's time, ms
    uint32_t now;        // the wall clock, ms
    uint32_t wait;       // expected wait, ms
    uint32_t anchorWall; // the anchor afterwards
    uint32_t anchorStream;
};

struct Case {
    const char* name;
    bool live;
    std::vector<Step> steps;
};

TEST(LivePacingTest, PacketsWaitOrMoveTheAnchorAsTheRuleSays) {
    // Every case starts with a packet at 1000 ms on a wall clock at 50000 ms:
    // the anchor, decoded without waiting.
    const Step anchor{1000, 50000, 0, 50000, 1000};
    const Case cases[] = {
        {"live 150 ms early waits 150", true, {anchor, {1150, 50000, 150, 50000, 1000}}},
        {"live 200 ms early still waits 200", true, {anchor, {1200, 50000, 200, 50000, 1000}}},
        {"live 201 ms early moves the anchor and waits 100", true, {anchor, {1201, 50000, 100, 50000, 1201}}},
        {"live on time waits nothing", true, {anchor, {1040, 50040, 0, 50000, 1000}}},
        {"live 500 ms late goes on at once", true, {anchor, {1000, 50500, 0, 50000, 1000}}},
        {"live 1000 ms late keeps the anchor", true, {anchor, {1000, 51000, 0, 50000, 1000}}},
        {"live 1001 ms late moves the anchor", true, {anchor, {1000, 51001, 0, 51001, 1000}}},
        {"recording 3000 ms early waits 3 s", false, {anchor, {4000, 50000, 3000, 50000, 1000}}},
        {"recording 10000 ms early still waits 10 s", false, {anchor, {11000, 50000, 10000, 50000, 1000}}},
        {"recording 10001 ms early moves the anchor", false, {anchor, {11001, 50000, 100, 50000, 11001}}},
        {"recording 12000 ms early moves the anchor", false, {anchor, {13000, 50000, 100, 50000, 13000}}},
        {"recording any late packet moves the anchor", false, {anchor, {1000, 50001, 0, 50001, 1000}}},
        {"a paced run keeps its anchor",
         true,
         {anchor, {1040, 50010, 30, 50000, 1000}, {1080, 50040, 40, 50000, 1000}, {1120, 50081, 39, 50000, 1000}}},
        // The 32-bit wall clock wraps: differences stay right across it.
        {"live across the wall clock's wrap",
         true,
         {{1000, 0xFFFFFFF0u, 0, 0xFFFFFFF0u, 1000}, {1100, 0x00000010u, 68, 0xFFFFFFF0u, 1000}}},
        // A packet without a time counts as 0, before any anchor.
        {"recording: a packet without a time re-anchors at 0",
         false,
         {anchor, {AV_NOPTS_VALUE, 50020, 0, 50020, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LivePacing pacing;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(livePacingDelay(&pacing, step.dts, step.now, c.live), step.wait);
            EXPECT_EQ(pacing.startWallMs, step.anchorWall);
            EXPECT_EQ(pacing.startStreamMs, step.anchorStream);
        }
    }
}

TEST(LivePacingTest, AFreshAnchorTakesTheNextTimedPacket) {
    LivePacing pacing;
    // A first packet at time 0 sets only the wall clock; the next timed
    // packet becomes the anchor's stream time and waits nothing.
    EXPECT_EQ(livePacingDelay(&pacing, 0, 7000, false), 0u);
    EXPECT_EQ(pacing.startStreamMs, 0u);
    EXPECT_EQ(livePacingDelay(&pacing, 5000, 7000, false), 0u);
    EXPECT_EQ(pacing.startStreamMs, 5000u);
    EXPECT_EQ(livePacingDelay(&pacing, 5040, 7000, false), 40u);
}

} // namespace
