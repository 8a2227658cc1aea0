// The add button of the users list and the schedule list is a plain plus:
// ink along its two bars, none where a calendar's frame would stand (the
// add-user button once showed the schedule's calendar).
#include "engine/renderer/Image.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

namespace {

TEST(AddIconTest, TheAddButtonIsAPlusWithNoCalendarFrame) {
    tess::Image image;
    ASSERT_TRUE(image.initWithImageFileThreadSafe(tess::test::buildRoot() + "/resources/schedule-add-icon.png"));
    ASSERT_EQ(image.getWidth(), 48);
    ASSERT_EQ(image.getHeight(), 48);
    ASSERT_EQ(image.getBitPerPixel(), 32);
    auto alpha = [&](int x, int y) { return image.getData()[(static_cast<size_t>(y) * 48 + x) * 4 + 3]; };
    struct Point {
        int x;
        int y;
        bool ink;
    };
    const Point points[] = {
        {24, 24, true}, {24, 12, true}, {24, 36, true}, {12, 24, true}, {36, 24, true}, // the bars
        {6, 30, false}, {42, 30, false}, {30, 42, false}, {30, 19, false}, {16, 7, false}, // a calendar's frame
        {12, 12, false}, {36, 36, false},                                                  // the corners
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        if (p.ink) {
            EXPECT_GT(alpha(p.x, p.y), 200);
        } else {
            EXPECT_LT(alpha(p.x, p.y), 40);
        }
    }
}

} // namespace
