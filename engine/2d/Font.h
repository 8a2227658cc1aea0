// The source of letters behind a label: it builds the label's glyph atlas
// (engine/2d/FontAtlas.h), answers the kerning between neighbouring letters
// and gives a line height. TrueType (FontFreeType), bitmap-font (FontFNT)
// and character-map (FontCharMap) fonts derive from it; they are made only
// by the atlas cache (engine/2d/FontAtlasCache.h), and each font lives as
// long as the atlas it built.
//
// Also here: the request for a TrueType font at one size (`_ttfConfig`),
// which labels hand to the atlas cache, and the glyph sets a TrueType font
// can render in advance. Main thread only.
#pragma once

#include "engine/base/Ref.h"

#include <string>

namespace tess {

class FontAtlas;

// Glyphs a TrueType font renders when its atlas is built.
enum class GlyphCollection {
    DYNAMIC = 0, // none: letters enter the atlas as texts need them
    NEHE = 1,    // printable ASCII and a space
    ASCII = 2,   // printable ASCII, U+00A1 to U+00FE and a space
    CUSTOM = 3,  // the caller's text
};

// A TrueType font request. A positive outline always turns the distance
// field off.
struct _ttfConfig {
    std::string fontFilePath;
    int fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr; // not owned; copied when the font is made
    bool distanceFieldEnabled = false;
    int outlineSize = 0; // points; 0 or less: none

    _ttfConfig(const char* filePath = "", int size = 12,
               const GlyphCollection& glyphCollection = GlyphCollection::DYNAMIC,
               const char* customGlyphCollection = nullptr, bool useDistanceField = false,
               int outline = 0)
        : fontFilePath(filePath != nullptr ? filePath : ""),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField),
          outlineSize(outline) {
        if (outline > 0) {
            distanceFieldEnabled = false;
        }
    }
};

class Font : public Ref {
public:
    ~Font() override = default;

    // Builds the font's atlas on the first call and returns it (later calls
    // return the same one); null on failure.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning value per UTF-16 unit of the text (element i: between
    // unit i - 1 and unit i, element 0 is 0), in a new array the caller
    // frees with delete[]; null when the font has none. `outNumLetters`
    // gets the letter count where an array is possible.
    virtual int* getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                  int& outNumLetters) const = 0;
    // The line height in pixels.
    virtual int getFontMaxHeight() const { return 0; }
};

} // namespace tess
