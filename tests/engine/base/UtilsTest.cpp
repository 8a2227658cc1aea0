#include "engine/base/Clock.h"
#include "engine/base/Utils.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

TEST(Utils, NextPowerOfTwoIsTheSmallestNotBelow) {
    struct Case {
        int value;
        int expected;
    };
    const Case cases[] = {{0, 0},   {1, 1},     {2, 2},       {3, 4},         {5, 8},
                          {64, 64}, {65, 128},  {1000, 1024}, {1024, 1024},   {1025, 2048},
                          {(1 << 30) - 1, 1 << 30}, {1 << 30, 1 << 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(tsNextPOT(c.value), c.expected) << c.value;
    }
}

TEST(Utils, AtofReadsTheLeadingNumberCutSevenPlacesAfterThePoint) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"2.1 Mesa 22.3.6", 2.1},
        {"3", 3.0},
        {"-12.5e2", -1250.0},
        {"0.123456789", 0.1234567},
        {"1.00000009", 1.0000000},
        {"12.34567891e3", 12.3456789}, // the exponent is cut off too
        {"abc", 0.0},
        {"", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(utils::atof(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(utils::atof(nullptr), 0.0);
}

TEST(Utils, AtofCopiesAtMost256Characters) {
    // 300 digits: only the first 256 are read.
    const std::string digits(300, '1');
    EXPECT_DOUBLE_EQ(utils::atof(digits.c_str()), std::atof(digits.substr(0, 256).c_str()));
    // A point beyond the copy does not count.
    const std::string late = std::string(255, '0') + "1.5";
    EXPECT_DOUBLE_EQ(utils::atof(late.c_str()), 1.0);
    // A point near the end of the copy: the digits after it are those copied.
    const std::string nearEnd = std::string(250, '0') + "2.123456789";
    EXPECT_DOUBLE_EQ(utils::atof(nearEnd.c_str()), 2.1234);
}

TEST(Utils, TimeInMillisecondsFollowsTheEngineClock) {
    Clock::setManual(1772600767LL * 1000000 + 123999, 0);
    EXPECT_EQ(utils::getTimeInMilliseconds(), 1772600767LL * 1000 + 123);
    Clock::advance(1001);
    EXPECT_EQ(utils::getTimeInMilliseconds(), 1772600767LL * 1000 + 125);
    Clock::useSystem();
}

} // namespace
} // namespace tess
