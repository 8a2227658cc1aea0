// The greys a program test reads off a window picture in memory agree with
// ImageMagick's reading of the same picture written out.
#include "tests/support/GLTestWindow.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace tess::test {
namespace {

// Eight by six: a black left half, a white square at (5,1)-(6,2) on a grey
// right half, and one red, one green and one blue pixel along the bottom
// row (origin top left, as the window's pointer coordinates).
WindowPicture fixture() {
    WindowPicture picture;
    picture.width = 8;
    picture.height = 6;
    picture.pixels.assign(48, Rgba{0, 0, 0, 255});
    const auto set = [&](int x, int y, Rgba colour) {
        picture.pixels[static_cast<size_t>(picture.height - 1 - y) * picture.width + x] = colour;
    };
    for (int y = 0; y < 6; ++y) {
        for (int x = 4; x < 8; ++x) {
            set(x, y, Rgba{100, 150, 200, 255});
        }
    }
    for (const int y : {1, 2}) {
        set(5, y, Rgba{255, 255, 255, 255});
        set(6, y, Rgba{255, 255, 255, 255});
    }
    set(0, 5, Rgba{255, 0, 0, 255});
    set(1, 5, Rgba{0, 255, 0, 255});
    set(2, 5, Rgba{0, 0, 255, 255});
    return picture;
}

double imageMagick(const std::string& shot, const char* what, int x, int y, int width, int height) {
    const RunResult result = runProgram({"convert", shot, "-crop",
                                         std::to_string(width) + "x" + std::to_string(height) + "+" +
                                             std::to_string(x) + "+" + std::to_string(y),
                                         "+repage", "-colorspace", "gray", "-format", what, "info:"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return std::atof(result.output.c_str());
}

class ProgramSessionGreyTest : public TempHomeTest {};

TEST_F(ProgramSessionGreyTest, BrightestAndMeanAgreeWithImageMagick) {
    const WindowPicture picture = fixture();
    const std::string shot = home.file("fixture.png");
    ASSERT_TRUE(writePNG(shot, picture.width, picture.height, picture.pixels));
    const struct {
        int x, y, width, height;
    } rectangles[] = {
        {0, 0, 4, 5}, // black only
        {4, 0, 4, 6}, // grey with the white square
        {4, 3, 4, 3}, // grey only
        {0, 5, 1, 1}, // red
        {1, 5, 1, 1}, // green
        {2, 5, 1, 1}, // blue
        {0, 0, 8, 6}, // all of it
    };
    for (const auto& r : rectangles) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                     std::to_string(r.height));
        EXPECT_NEAR(ProgramSession::brightest(picture, r.x, r.y, r.width, r.height),
                    imageMagick(shot, "%[fx:maxima]", r.x, r.y, r.width, r.height), 1e-4);
        EXPECT_NEAR(ProgramSession::meanGrey(picture, r.x, r.y, r.width, r.height),
                    imageMagick(shot, "%[fx:mean]", r.x, r.y, r.width, r.height), 1e-4);
    }
}

// A picture of the given size, black but for white rectangles (x, y, width, height).
WindowPicture withWhite(int width, int height, std::initializer_list<std::array<int, 4>> boxes) {
    WindowPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 255});
    for (const auto& box : boxes) {
        for (int y = box[1]; y < box[1] + box[3]; ++y) {
            for (int x = box[0]; x < box[0] + box[2]; ++x) {
                picture.pixels[static_cast<size_t>(height - 1 - y) * width + x] = Rgba{255, 255, 255, 255};
            }
        }
    }
    return picture;
}

// On a ground of one colour at the corners, the box is ImageMagick's (whose
// box of pixels along the left or top edge is off: those are below).
TEST_F(ProgramSessionGreyTest, TheBrightBoxOnAPlainGroundIsImageMagicks) {
    const struct {
        const char* what;
        WindowPicture picture;
        double threshold;
    } cases[] = {
        {"one box inside", withWhite(20, 10, {{5, 2, 4, 5}}), 0.5},
        {"two boxes inside", withWhite(20, 10, {{2, 1, 3, 2}, {12, 6, 5, 2}}), 0.5},
        {"a dark hole in a bright ground", withWhite(20, 10, {{0, 0, 20, 4}, {0, 4, 7, 6}, {9, 4, 11, 6}}), 0.5},
        {"only the fixture's white over the threshold", fixture(), 0.57},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shot = home.file("box.png");
        ASSERT_TRUE(writePNG(shot, c.picture.width, c.picture.height, c.picture.pixels));
        EXPECT_EQ(ProgramSession::brightBox(c.picture, 0, 0, c.picture.width, c.picture.height - 1, c.threshold),
                  ProgramSession::brightBox(shot, 0, 0, c.picture.width, c.picture.height - 1, c.threshold));
    }
}

TEST_F(ProgramSessionGreyTest, ABrightBoxOfNothingOrOutsideThePicture) {
    EXPECT_EQ(ProgramSession::brightBox(withWhite(20, 10, {}), 0, 0, 20, 10, 0.5), "0x0+0+0");
    EXPECT_EQ(ProgramSession::brightBox(withWhite(20, 10, {{0, 0, 20, 10}}), 0, 0, 20, 10, 0.5), "0x0+0+0");
    EXPECT_EQ(ProgramSession::brightBox(withWhite(20, 10, {{3, 3, 2, 2}}), 2, 2, 4, 4, 0.5), "2x2+1+1");
    EXPECT_EQ(ProgramSession::brightBox(withWhite(20, 10, {{0, 3, 1, 4}}), 0, 0, 20, 10, 0.5), "1x4+0+3");
    EXPECT_EQ(ProgramSession::brightBox(withWhite(20, 10, {{6, 0, 5, 1}}), 0, 0, 20, 10, 0.5), "5x1+6+0");
    EXPECT_EQ(ProgramSession::brightBox(fixture(), 0, 0, 8, 6, 0.55), "7x6+1+0") << "grey, white and the green pixel";
    EXPECT_EQ(ProgramSession::brightBox(fixture(), 0, 0, 8, 6, 0.75), "2x2+5+1") << "the white square only";
    EXPECT_EQ(ProgramSession::brightBox(withWhite(4, 4, {}), 2, 2, 3, 3, 0.5), "");
}

TEST_F(ProgramSessionGreyTest, ARectangleNotWhollyInsideReadsAsMinusOne) {
    const WindowPicture picture = fixture();
    for (const auto& r : {std::array<int, 4>{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 1}, {0, 5, 1, 2}, {0, 0, 0, 3}}) {
        EXPECT_EQ(ProgramSession::brightest(picture, r[0], r[1], r[2], r[3]), -1.0);
        EXPECT_EQ(ProgramSession::meanGrey(picture, r[0], r[1], r[2], r[3]), -1.0);
    }
    EXPECT_EQ(ProgramSession::brightest(WindowPicture{}, 0, 0, 1, 1), -1.0);
}

} // namespace
} // namespace tess::test
