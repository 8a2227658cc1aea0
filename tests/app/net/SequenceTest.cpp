// The link's frame numbering: 0 once, then 1 up to 100000000, then back to 1.
#include "app/net/LinuxNetMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Evaluated while compiling, so the build itself breaks if nextSequence stops being constexpr.
static_assert(LinuxNetMgr::nextSequence(0) == 1, "usable where a constant is needed");

TEST(Sequence, NextNumberFollowsTheCounterAndWrapsPastTheLimit) {
    struct Row {
        uint32_t current;
        uint32_t next;
    };
    // Values past the limit also give 1 rather than counting on, so 0xFFFFFFFF cannot overflow to
    // 0.
    const Row rows[] = {
        {0, 1},
        {1, 2},
        {12345, 12346},
        {99999998, 99999999},
        {99999999, 100000000},
        {100000000, 1},
        {100000001, 1},
        {0x7FFFFFFF, 1},
        {0xFFFFFFFF, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LinuxNetMgr::nextSequence(row.current), row.next) << row.current;
    }
}

TEST(Sequence, FramesAroundTheWrapAreNumberedWithoutZeroOrTheLimitTwice) {
    uint32_t counter = 99999998;
    std::vector<uint32_t> taken;
    for (int i = 0; i < 5; ++i) {
        // The counter is recorded before it advances, so the starting value counts as a used
        // number and the fourth pass is the first after the wrap.
        taken.push_back(counter);
        counter = LinuxNetMgr::nextSequence(counter);
    }
    EXPECT_EQ(taken, (std::vector<uint32_t>{99999998, 99999999, 100000000, 1, 2}));
}

} // namespace
