// Design points as window pixels: the program's 640-unit design space in
// its own 525 x 700 window and in a wide window (stretched), and a design
// area of a test's own.
#include "tests/support/DesignSpace.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

TEST(DesignSpace, TheProgramsDesignIs640WideAndAtLeast853High) {
    struct Row {
        Size window;
        float designHeight;
    };
    const Row rows[] = {
        {Size(525, 700), 640.0f * 700.0f / 525.0f}, // the program's window: proportional
        {Size(640, 1280), 1280.0f},
        {Size(1000, 700), 853.0f}, // wide: 853, stretched
        {Size(640, 853), 853.0f},
    };
    for (const Row& row : rows) {
        const Size design = programDesignSize(row.window);
        EXPECT_FLOAT_EQ(design.width, 640.0f);
        EXPECT_FLOAT_EQ(design.height, row.designHeight) << row.window.width << "x" << row.window.height;
    }
}

TEST(DesignSpace, DesignPointsLandInWindowPixelsFromTheTopLeft) {
    struct Row {
        Vec2 design;
        Size window;
        Vec2 pixel;
    };
    const Row rows[] = {
        {Vec2(0, 0), Size(525, 700), Vec2(0, 700)},                      // bottom left
        {Vec2(640, 640.0f * 700.0f / 525.0f), Size(525, 700), Vec2(525, 0)}, // top right
        {Vec2(320, 320), Size(525, 700), Vec2(262.5f, 700 - 262.5f)},    // one scale both ways
        {Vec2(320, 426.5f), Size(1000, 700), Vec2(500, 350)},            // stretched: its own scale each way
    };
    for (const Row& row : rows) {
        const Vec2 pixel = programWindowPixelOf(row.design, row.window);
        EXPECT_NEAR(pixel.x, row.pixel.x, 1e-3) << row.design.x << "," << row.design.y;
        EXPECT_NEAR(pixel.y, row.pixel.y, 1e-3) << row.design.x << "," << row.design.y;
    }
}

TEST(DesignSpace, ATestsOwnDesignAreaMapsTheSameWay) {
    const Vec2 pixel = windowPixelOf(Vec2(160, 120), Size(320, 160), Size(640, 320));
    EXPECT_FLOAT_EQ(pixel.x, 320);
    EXPECT_FLOAT_EQ(pixel.y, 80);
}

} // namespace
} // namespace tess::test
