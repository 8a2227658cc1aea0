// Distance fields of small coverage bitmaps whose values follow from the
// transform by hand: the centre, side and corner values of solid squares,
// the edge value of a half-covered pixel, empty input and the saturation
// far inside and outside.
#include "engine/2d/GlyphDistanceField.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace tess {
namespace {

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using Field = std::unique_ptr<unsigned char, FreeDeleter>;

Field field(const std::vector<unsigned char>& bitmap, long w, long h) {
    return Field(makeDistanceMap(bitmap.data(), w, h));
}

TEST(GlyphDistanceField, EmptyBitmapHasNoEdgeAndIsAllZero) {
    const std::vector<unsigned char> bitmap(4 * 2, 0);
    Field out = field(bitmap, 4, 2);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 10 * 8; ++i) ASSERT_EQ(out.get()[i], 0) << i;
}

TEST(GlyphDistanceField, SinglePixelGivesTheSymmetricSevenBySevenField) {
    Field out = field({255}, 1, 1);
    ASSERT_NE(out, nullptr);
    auto at = [&](int x, int y) { return int(out.get()[y * 7 + x]); };
    EXPECT_EQ(at(3, 3), 136);
    for (auto [x, y] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}}) EXPECT_EQ(at(x, y), 120);
    for (auto [x, y] : {std::pair{2, 2}, {4, 2}, {2, 4}, {4, 4}}) EXPECT_EQ(at(x, y), 116);
    for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 6}, {6, 6}}) EXPECT_EQ(at(x, y), 71);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(at(x, y), at(6 - x, y)) << x << "," << y;
            EXPECT_EQ(at(x, y), at(x, 6 - y)) << x << "," << y;
        }
    }
}

TEST(GlyphDistanceField, ThreeByThreeSquareRisesTowardsItsCentre) {
    Field out = field(std::vector<unsigned char>(9, 255), 3, 3);
    ASSERT_NE(out, nullptr);
    auto at = [&](int x, int y) { return int(out.get()[y * 9 + x]); };
    EXPECT_EQ(at(4, 4), 152);
    for (int y = 3; y <= 5; ++y) {
        for (int x = 3; x <= 5; ++x) {
            if (x != 4 || y != 4) {
                EXPECT_EQ(at(x, y), 136) << x << "," << y;
            }
        }
    }
    for (int k = 3; k <= 5; ++k) {
        EXPECT_EQ(at(2, k), 120);
        EXPECT_EQ(at(6, k), 120);
        EXPECT_EQ(at(k, 2), 120);
        EXPECT_EQ(at(k, 6), 120);
    }
}

TEST(GlyphDistanceField, HalfCoveredPixelLiesOnTheEdge) {
    Field out = field({128}, 1, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out.get()[3 * 7 + 3], 128);
}

TEST(GlyphDistanceField, SaturatesFarOutsideAndFarInside) {
    // A 20 x 20 solid square: its centre is 10 pixels from every side, more
    // than the 127 / 16 that reaches 255; the field's corners lie about
    // 4.2 pixels out, and a 1 x 40 bar's far corners well over 8.
    const int side = 20;
    Field square = field(std::vector<unsigned char>(side * side, 255), side, side);
    ASSERT_NE(square, nullptr);
    const int w = side + 6;
    EXPECT_EQ(square.get()[(w / 2) * w + w / 2], 255);

    Field bar = field(std::vector<unsigned char>(40, 255), 40, 1);
    ASSERT_NE(bar, nullptr);
    // The last row of the 46 x 7 field, under the bar's middle, is 3 pixel
    // centres below the bar's row, so 2.5 pixels outside its edge.
    EXPECT_EQ(bar.get()[6 * 46 + 23], 128 - 16 * 2.5);
    // The field's corner is about 4.2 from the bar's corner: still above 0.
    EXPECT_GT(bar.get()[0], 0);
}

TEST(GlyphDistanceField, FieldEightPixelsOutIsZero) {
    // One pixel in the corner of a 12 x 12 bitmap: the far corner of the
    // 18 x 18 field is more than 8 pixels away.
    std::vector<unsigned char> bitmap(12 * 12, 0);
    bitmap[0] = 255;
    Field out = field(bitmap, 12, 12);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out.get()[18 * 18 - 1], 0);
}

} // namespace
} // namespace tess
