/*
 * Checks the plain value types used for drawing: colours with byte and float channels, texture
 * coordinates, vertices, quads and blend factors. What can be known at compile time, such as
 * constants and memory layouts, is checked by static_assert, so a break there stops the build
 * before a test runs. The tests then cover named values, defaults, comparisons and the conversions
 * between colour forms, which lose precision in one direction.
 */
#include "engine/base/Types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace tess {
namespace {

// Usable in constant expressions, hence constant-initialised: globals built
// from them during static initialisation see their values in any order.
static_assert(Color3B::WHITE.r == 255 && Color3B::GRAY.g == 166);
static_assert(Color4B::WHITE.a == 255 && Color4B::GRAY.b == 166);
static_assert(Color4F::BLACK.a == 1.0f);
static_assert(BlendFunc::DISABLE.src == 1 && BlendFunc::DISABLE.dst == 0);
// Compiles only while the named colour is itself a constant expression.
constexpr Color3B kGlobalFromConstant = Color3B::YELLOW;
static_assert(kGlobalFromConstant.b == 0);

// The layouts the GPU reads: no gaps, fields in order.
static_assert(sizeof(Color3B) == 3 && sizeof(Color4B) == 4 && sizeof(Color4F) == 16);
static_assert(sizeof(Tex2F) == 8 && sizeof(BlendFunc) == 8);
// Two floats of position take 8 bytes, the four colour bytes end at 12, and two floats of texture
// coordinates end at 20.
static_assert(sizeof(V2F_C4B_T2F) == 20 && offsetof(V2F_C4B_T2F, colors) == 8 &&
              offsetof(V2F_C4B_T2F, texCoords) == 12);
static_assert(sizeof(V2F_C4B_T2F_Triangle) == 60);
static_assert(sizeof(V3F_C4B_T2F) == 24 && offsetof(V3F_C4B_T2F, colors) == 12 &&
              offsetof(V3F_C4B_T2F, texCoords) == 16);
// At 24 bytes a vertex the order in memory is tl, bl, tr, br. Quad3 below is ordered bl, br, tl,
// tr, so the corners of one cannot be copied onto the other as a block.
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96 && offsetof(V3F_C4B_T2F_Quad, bl) == 24 &&
              offsetof(V3F_C4B_T2F_Quad, tr) == 48 && offsetof(V3F_C4B_T2F_Quad, br) == 72);
static_assert(sizeof(Quad3) == 48 && offsetof(Quad3, br) == 12 && offsetof(Quad3, tl) == 24 &&
              offsetof(Quad3, tr) == 36);

TEST(Types, NamedColoursHaveTheirValuesInEveryForm) {
    struct Case {
        const char* name;
        const Color3B& c3;
        const Color4B& c4;
        const Color4F& c4f;
        uint8_t r, g, b;
        float fr, fg, fb;
    };
    // The byte and float forms are checked as separate values, not as conversions of each other.
    // ORANGE agrees, as 0.5 * 255 truncates to 127, but GRAY has 166 in bytes while 0.65 converts
    // to 165.
    const Case cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, 255, 255, 255, 1, 1, 1},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, 255, 255, 0, 1, 1, 0},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, 0, 0, 255, 0, 0, 1},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, 0, 255, 0, 0, 1, 0},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, 255, 0, 0, 1, 0, 0},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, 255, 0, 255, 1, 0, 1},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, 0, 0, 0, 0, 0, 0},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, 255, 127, 0, 1, 0.5f, 0},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, 166, 166, 166, 0.65f, 0.65f, 0.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.c3, Color3B(c.r, c.g, c.b));
        EXPECT_EQ(c.c4, Color4B(c.r, c.g, c.b, 255));
        EXPECT_EQ(c.c4f, Color4F(c.fr, c.fg, c.fb, 1.0f));
    }
}

TEST(Types, DefaultsAreAllZero) {
    EXPECT_EQ(Color3B(), Color3B(0, 0, 0));
    // A default colour has alpha 0 and not 255, so it is fully transparent black.
    EXPECT_EQ(Color4B(), Color4B(0, 0, 0, 0));
    EXPECT_EQ(Color4F(), Color4F(0, 0, 0, 0));
    // A const object without an initialiser compiles only if the type sets its own members, so
    // this line also guards the default values.
    const Tex2F tex;
    EXPECT_EQ(tex.u, 0.0f);
    EXPECT_EQ(tex.v, 0.0f);
    const V3F_C4B_T2F vertex;
    EXPECT_TRUE(vertex.vertices == Vec3(0, 0, 0));
    EXPECT_EQ(vertex.colors, Color4B());
    EXPECT_EQ(vertex.texCoords.u, 0.0f);
    const Quad3 quad;
    for (const Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        EXPECT_TRUE(*corner == Vec3(0, 0, 0));
    }
}

TEST(Types, ByteColoursConvertBetweenThreeAndFourChannels) {
    const Color4B withAlpha(Color3B(10, 20, 30));
    // The missing alpha is filled in as opaque; the other way round, the alpha of 7 is simply
    // lost.
    EXPECT_EQ(withAlpha, Color4B(10, 20, 30, 255));
    const Color3B dropped(Color4B(40, 50, 60, 7));
    EXPECT_EQ(dropped, Color3B(40, 50, 60));
}

TEST(Types, FloatChannelsBecomeBytesTimes255Truncated) {
    struct Case {
        float value;
        uint8_t byte;
    };
    // Converting a NaN or an out-of-range float to an integer type is undefined in C++, so the
    // value has to be limited before the cast.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Outside 0..1 the result is held to the byte range (and NaN to 0).
    const Case cases[] = {{0.0f, 0},   {1.0f, 255},   {0.5f, 127},  {0.999f, 254}, {1.0f / 255.0f, 1},
                          {0.65f, 165}, {-0.5f, 0},   {2.0f, 255},  {nan, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The value goes into the first and last channel, with fixed 0 and 1 between them, so
        // mixed-up channels would show. As an example, 0.999 * 255 = 254.745 becomes 254, not 255.
        const Color4B converted(Color4F(c.value, 0.0f, 1.0f, c.value));
        EXPECT_EQ(converted, Color4B(c.byte, 0, 255, c.byte));
    }
}

TEST(Types, ByteChannelsBecomeFloatsDividedBy255) {
    const Color4F converted(Color4B(0, 51, 255, 127));
    // The expected values use the same float division, so they can be compared exactly; 51 / 255
    // is 0.2.
    EXPECT_EQ(converted, Color4F(0.0f, 51 / 255.0f, 1.0f, 127 / 255.0f));
}

TEST(Types, MixedInequalityConvertsToTheLeftHandForm) {
    const Color4F half(0.5f, 0.0f, 0.0f, 1.0f);
    const Color4B near(127, 0, 0, 255);
    // As floats 127/255 is not 0.5; as bytes 0.5 is 127.
    EXPECT_TRUE(half != near);
    // The right side becomes bytes first, and 0.5 turns into 127, so the two are equal here.
    // Swapping the operands of such a comparison can change its answer.
    EXPECT_FALSE(near != half);
    EXPECT_FALSE(Color4F::WHITE != Color4B::WHITE);
    EXPECT_FALSE(Color4B::WHITE != Color4F::WHITE);
    EXPECT_TRUE(Color4B::BLACK != Color4F::WHITE);
}

TEST(Types, EqualityComparesEveryChannel) {
    // Each pair differs in a single channel, so a comparison that leaves that channel out fails.
    EXPECT_NE(Color3B(1, 2, 3), Color3B(1, 2, 4));
    EXPECT_NE(Color3B(1, 2, 3), Color3B(0, 2, 3));
    EXPECT_NE(Color4B(1, 2, 3, 4), Color4B(1, 2, 3, 5));
    EXPECT_NE(Color4F(0, 0, 0, 1), Color4F(0, 0, 0, 0));
}

TEST(Types, BlendFunctionsAreSourceThenDestinationFactors) {
    struct Case {
        const char* name;
        const BlendFunc& blend;
        uint32_t src;
        uint32_t dst;
    };
    // GL_ZERO 0, GL_ONE 1, GL_SRC_ALPHA 0x0302, GL_ONE_MINUS_SRC_ALPHA 0x0303.
    const Case cases[] = {
        {"DISABLE", BlendFunc::DISABLE, 1, 0},
        {"ALPHA_PREMULTIPLIED", BlendFunc::ALPHA_PREMULTIPLIED, 1, 0x0303},
        {"ALPHA_NON_PREMULTIPLIED", BlendFunc::ALPHA_NON_PREMULTIPLIED, 0x0302, 0x0303},
        {"ADDITIVE", BlendFunc::ADDITIVE, 0x0302, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.blend.src, c.src);
        EXPECT_EQ(c.blend.dst, c.dst);
        EXPECT_TRUE(c.blend == (BlendFunc{c.src, c.dst}));
    }
    EXPECT_TRUE(BlendFunc::DISABLE != BlendFunc::ADDITIVE);
}

TEST(Types, QuadCopiesCornerByCorner) {
    V3F_C4B_T2F_Quad quad;
    // The braces follow the vertex's field order: position, colour, texture coordinates.
    quad.tl = {Vec3(1, 2, 3), Color4B::RED, Tex2F(0, 1)};
    quad.bl = {Vec3(4, 5, 6), Color4B::GREEN, Tex2F(0, 0)};
    quad.tr = {Vec3(7, 8, 9), Color4B::BLUE, Tex2F(1, 1)};
    quad.br = {Vec3(10, 11, 12), Color4B::WHITE, Tex2F(1, 0)};
    const V3F_C4B_T2F_Quad copy = quad;
    EXPECT_TRUE(copy.br.vertices == Vec3(10, 11, 12));
    EXPECT_EQ(copy.tr.colors, Color4B::BLUE);
    EXPECT_EQ(copy.tl.texCoords.v, 1.0f);
    // Comparing raw bytes is valid because the vertices have no padding: four times 24 bytes is
    // the full 96.
    EXPECT_EQ(std::memcmp(&copy, &quad, sizeof quad), 0);
}

} // namespace
} // namespace tess
