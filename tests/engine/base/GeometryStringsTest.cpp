/*
 * Checks the text parsers for points, sizes and rectangles against two tables of input text and
 * expected numbers. Each row is parsed and compared field by field, and text outside the accepted
 * form has to give zero in every field, not a partly read value.
 */
#include "engine/base/GeometryStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

TEST(GeometryStrings, PointAndSizeReadTheTwoNumbersOfABracePair) {
    struct Case {
        std::string text;
        float first;
        float second;
    };
    const Case cases[] = {
        {"{1,2}", 1, 2},
        {"{-1.5, 2.25}", -1.5f, 2.25f},
        {"{ 3 ,4 }", 3, 4},
        {"{x,5}", 0, 5}, // items are read as atof reads them
        // Not the form: zero.
        {"", 0, 0},
        {"1,2", 0, 0},
        {"{1,2", 0, 0},
        {"}1,2{", 0, 0},
        {"{1}", 0, 0},
        {"{1,2,3}", 0, 0},
        {"{,2}", 0, 0},
        {"{1,}", 0, 0},
        {"{}", 0, 0},
        {"{{1,2}}", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both parsers get the same text, which holds them to one rule: "{1,2,3}" must give 0 and
        // 0 from each, not 1 and 2.
        const Vec2 point = PointFromString(c.text);
        // Exact comparison works because fractions such as -1.5 and 2.25 have exact binary float
        // values.
        EXPECT_EQ(point.x, c.first);
        EXPECT_EQ(point.y, c.second);
        const Size size = SizeFromString(c.text);
        EXPECT_EQ(size.width, c.first);
        EXPECT_EQ(size.height, c.second);
    }
}

TEST(GeometryStrings, RectReadsTwoPointPairsInsideOuterBraces) {
    struct Case {
        std::string text;
        float x, y, width, height;
    };
    // "{{0,0},{32,16}" contains two complete pairs, yet width and height must be 0 because the
    // outer closing brace is missing.
    const Case cases[] = {
        {"{{0,0},{32,16}}", 0, 0, 32, 16},
        {"{{1.5,-2},{3,4}}", 1.5f, -2, 3, 4},
        {"{ {1,2} , {3,4} }", 1, 2, 3, 4},
        // Not the form: zero.
        {"", 0, 0, 0, 0},
        {"{0,0,32,16}", 0, 0, 0, 0},
        {"{{0,0},{32,16}", 0, 0, 0, 0},
        {"{{0,0}{32,16}}", 0, 0, 0, 0},
        {"{{0,0},{32}}", 0, 0, 0, 0},
        {"{{0,0,1},{32,16}}", 0, 0, 0, 0},
        {"{{,0},{32,16}}", 0, 0, 0, 0},
        {"{{0,0},32,16}", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Rect rect = RectFromString(c.text);
        EXPECT_EQ(rect.origin.x, c.x);
        EXPECT_EQ(rect.origin.y, c.y);
        EXPECT_EQ(rect.size.width, c.width);
        EXPECT_EQ(rect.size.height, c.height);
    }
}

} // namespace
} // namespace tess
