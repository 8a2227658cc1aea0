// The TrueType font request and the system-font text description: the
// outline turning the distance field off, copies, and the defaults.
#include "engine/2d/Font.h"

#include "engine/platform/Device.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// Only an outline above 0 overrides the requested distance field. 0 and -1 leave it on, and the
// outline value is stored as given, so -1 isn't clamped to 0.
TEST(TTFConfig, APositiveOutlineTurnsTheDistanceFieldOff) {
    struct Case {
        int outline;
        bool distanceField;
    };
    for (const Case& c : {Case{2, false}, Case{0, true}, Case{-1, true}}) {
        const _ttfConfig config("fonts/arial.ttf", 20, GlyphCollection::DYNAMIC, nullptr, true,
                                c.outline);
        EXPECT_EQ(config.distanceFieldEnabled, c.distanceField) << c.outline;
        EXPECT_EQ(config.outlineSize, c.outline);
    }
    const _ttfConfig empty;
    EXPECT_EQ(empty.fontFilePath, "");
    EXPECT_EQ(empty.fontSize, 12);
    EXPECT_EQ(empty.glyphs, GlyphCollection::DYNAMIC);
    EXPECT_EQ(empty.customGlyphs, nullptr);
    EXPECT_FALSE(empty.distanceFieldEnabled);
    EXPECT_EQ(empty.outlineSize, 0);
}

TEST(TTFConfig, CopiesShareTheCustomTextButNotThePath) {
    const char* custom = "abc";
    _ttfConfig source("a.ttf", 10, GlyphCollection::CUSTOM, custom);
    _ttfConfig copy = source;
    // Changing the source after the copy shows that the path is a string of the copy's own.
    source.fontFilePath = "b.ttf";
    EXPECT_EQ(copy.fontFilePath, "a.ttf");
    // This compares addresses, not text. The config holds just the pointer, so the caller's
    // characters must outlive the config and its copies.
    EXPECT_EQ(copy.customGlyphs, custom);
    EXPECT_EQ(copy.glyphs, GlyphCollection::CUSTOM);
}

TEST(FontDefinition, DefaultsCentreHorizontallyWithAWhiteFillAndNoEffects) {
    const FontDefinition definition;
    // The enums are compared as numbers, so reordering their values would fail here. With RIGHT
    // and BOTTOM at 2, the defaults are 1, centred, across and 0, the top, down.
    EXPECT_EQ(int(definition._horizontalAlignment), 1);
    EXPECT_EQ(int(definition._verticalAlignment), 0);
    EXPECT_EQ(definition._fontSize, 0);
    EXPECT_TRUE(definition._fontName.empty());
    EXPECT_EQ(definition._fillColor, Color3B::WHITE);
    EXPECT_EQ(definition._fillAlpha, 255);
    EXPECT_FALSE(definition._shadow._shadowEnabled);
    EXPECT_EQ(definition._shadow._shadowBlur, 0);
    EXPECT_FALSE(definition._stroke._strokeEnabled);
    EXPECT_EQ(definition._stroke._strokeColor, Color3B::BLACK);
    EXPECT_EQ(definition._stroke._strokeAlpha, 255);
    EXPECT_EQ(int(TextHAlignment::RIGHT), 2);
    EXPECT_EQ(int(TextVAlignment::BOTTOM), 2);

    FontDefinition copy = definition;
    copy._fontName = "x";
    // The name is held by value, so filling in a copy leaves the definition it came from
    // unchanged.
    EXPECT_TRUE(definition._fontName.empty());
}

} // namespace
} // namespace tess
