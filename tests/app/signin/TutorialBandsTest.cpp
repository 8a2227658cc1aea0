// The tutorial's height bands and their offsets: strict limits at 1300,
// 1130 and 900, the offset truncated toward zero.
#include "app/signin/TutorialScene.h"

#include <gtest/gtest.h>

namespace {

TEST(TutorialBands, LimitsFallIntoTheLowerBand) {
    struct Case {
        float height;
        int band;
        int offset;
    };
    const Case cases[] = {
        {1301, 1, 0}, {1300, 2, 85},  {1131, 2, 0},  {1130, 3, 115}, {1129.9f, 3, 114},
        {901, 3, 0},  {900, 4, 0},    {853, 4, 0},   {2000, 1, 0},   {1200, 2, 35},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TutorialScene::heightBand(c.height), c.band) << c.height;
        EXPECT_EQ(TutorialScene::bandOffset(c.height), c.offset) << c.height;
    }
}

} // namespace
