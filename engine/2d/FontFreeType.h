// A TrueType font at one integer size, opened with FreeType from the whole
// font file held in memory, rendering single glyphs as 8-bit coverage
// bitmaps for its atlas: plain, with an outline ring (two bytes a pixel:
// outline coverage, then fill coverage) or as distance fields
// (engine/2d/GlyphDistanceField.h). Sizes are in points, scaled to pixels by
// the content scale factor.
//
// The font file's bytes are read once per path and shared by every font on
// that path (use count); the FreeType library is one per process, started
// on first use and ended by shutdownFreeType (the Director's reset), after
// every font is gone (while one lives, shutdownFreeType is a broken
// precondition: logged, nothing done).
//
// Ownership: create returns one reference (not autoreleased); the first
// createFontAtlas hands it to the atlas, after which the font lives exactly
// as long as its atlas. Fails by returning null (missing, empty or
// unreadable file, no usable character map, a size FreeType refuses);
// nothing is logged. Main thread only; the shared state has no lock.
//
// A character the font's own face lacks is drawn from the first fallback
// font that has it (setFallbackFontNames: the program names its other
// interface fonts), else from the first installed font that has it
// (installedFacesFor, engine/platform/FontLookup.h), each opened at the
// same size and with the same effect; a character no font has is drawn as
// one replacement mark (U+FFFD). Characters are code points of any plane.
#pragma once

#include "engine/2d/Font.h"
#include "engine/math/Geometry.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

class FontFreeType : public Font {
public:
    // Margin in pixels on each side of a distance-field glyph.
    static const int DistanceMapSpread;

    // A font with both a distance field and an outline keeps the outline.
    [[nodiscard]] static FontFreeType* create(const std::string& fontName, int fontSize,
                                              GlyphCollection glyphs, const char* customGlyphs,
                                              bool distanceFieldEnabled = false, int outline = 0);

    [[nodiscard]] static bool initFreeType();
    static FT_Library getFTLibrary();
    static void shutdownFreeType();
    // How many fonts hold a face of the library now.
    static unsigned int getOpenFontCount();

    // The fonts asked, in order, for the characters a Unicode font lacks.
    // Fonts opened earlier keep the list they started with.
    static void setFallbackFontNames(std::vector<std::string> fontNames);
    static const std::vector<std::string>& getFallbackFontNames();

    // The glyph set's UTF-8 text; null for DYNAMIC.
    const char* getGlyphCollection() const;
    void setGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);

    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForTextUTF16(const std::u16string& text,
                                          int& outNumLetters) const override;
    // One value per UTF-16 unit: a character's kerning against the one
    // before it at its first unit, 0 at the second unit of a pair.
    int getHorizontalKerningForChars(char32_t firstChar, char32_t secondChar) const;
    int getFontMaxHeight() const override { return _lineHeight; }
    // The ascender in whole pixels.
    int getFontAscender() const;

    // Renders one glyph (a code point for a Unicode font, a GB2312 code for
    // a GB2312 one). `outRect` is measured from the pen on the baseline, x to
    // the right and y down. Plain and distance-field fonts return FreeType's
    // own buffer (valid until the next glyph); an outlined font returns a
    // new two-byte-a-pixel composite the caller owns (delete[], which
    // renderCharAt does). Null, with zero size and advance, on failure.
    unsigned char* getGlyphBitmap(char32_t charCode, long& outWidth, long& outHeight,
                                  Rect& outRect, int& xAdvance);
    // Whether the font or a fallback draws the character (else the
    // replacement mark stands for it); a font of another encoding draws
    // what its code gives.
    bool hasGlyphFor(char32_t charCode);
    // The outside border of the glyph stroked with the outline width, as a
    // new coverage buffer (delete[]) with its control box in 26.6 units;
    // null when the glyph has no outline.
    unsigned char* getGlyphBitmapWithOutline(char32_t charCode, FT_BBox& bbox);
    // Copies a glyph from getGlyphBitmap into a page buffer of 512-pixel
    // rows at (posX, posY): as its distance field, as two-byte pixels (and
    // frees the composite), or byte for byte. Pixels that would fall outside
    // the 512 x 512 page are dropped.
    void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap,
                      long bitmapWidth, long bitmapHeight);

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    FT_Encoding getEncoding() const { return _encoding; }
    const std::string& getFontName() const { return _fontName; }

    static const char* const _glyphASCII;
    static const char* const _glyphNEHE;

    // How many fonts currently use the cached bytes of a font file; 0 when
    // none are cached (for tests of the sharing).
    static unsigned int getFontDataUseCount(const std::string& fontName);

    ~FontFreeType() override;

private:
    FontFreeType(bool distanceFieldEnabled, int outline);
    [[nodiscard]] bool createFontObject(const std::string& fontName, int fontSize);
    // This font when its face has the character, else the first fallback
    // that has it (opened on first need); null when none has it.
    FontFreeType* fontWithChar(char32_t charCode);
    // A fallback on a font file (face `faceIndex` in it); null when it
    // cannot be opened as a Unicode font.
    FontFreeType* openFallback(const std::string& fontName, int faceIndex);
    // The installed font that has the character, opened on first need.
    FontFreeType* installedFontWithChar(char32_t charCode);

    static FT_Library _FTlibrary;
    static bool _FTInitialized;

    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr; // not retained: the atlas holds the font
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    bool _holdsFontData = false;
    int _fontSize = 0;
    int _outline = 0;
    int _faceIndex = 0;             // in the font file
    bool _isFallback = false;       // a fallback opens no fallbacks of its own
    bool _fallbacksOpened = false;
    std::vector<FontFreeType*> _fallbacks; // named ones, then installed; owned, one reference each
    std::vector<std::string> _unopenedInstalled; // "file#index" of installed faces that failed
    // Rows of a glyph whose FreeType bitmap is padded, packed without gaps.
    std::vector<unsigned char> _packedGlyph;
};

} // namespace tess
