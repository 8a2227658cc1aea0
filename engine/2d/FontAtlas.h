// The glyph store labels draw from: page textures and, per character (a
// code point of any plane), the letter's cell in a page with how to place
// it. A TrueType atlas fills its
// 512 x 512 pages itself, on demand: prepareLetterDefinitions renders the
// letters of a text not seen before into a CPU copy of the current page and
// uploads the rows it changed, opening a new page when one is full (never
// writing past a page). Bitmap-font and char-map atlases are filled once by
// their fonts through addTexture, addLetterDefinition and setLineHeight.
//
// Pages are A8 (coverage, or a distance field), or AI88 for an outlined
// font (outline coverage, then fill coverage). The atlas retains its font
// and its pages; it is shared between labels by the atlas cache.
//
// purgeTexturesAtlas posts "__ts_PURGE_FONTATLAS" then "__ts_RESET_FONTATLAS"
// (user data: the atlas) through the Director's dispatcher for a TrueType
// atlas of more than one page, so labels give the atlas back and build a
// fresh one. Main thread only.
#pragma once

#include "engine/base/Ref.h"

#include <iconv.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tess {

class EventCustom;
class Font;
class FontFreeType;
class Texture2D;

struct FontLetterDefinition {
    float u = 0;        // cell left in its page (TrueType: points)
    float v = 0;        // cell top
    float width = 0;    // cell size, same unit
    float height = 0;
    float offsetX = 0;  // pen to cell left, pixels
    float offsetY = 0;  // line top (ascender) down to cell top, pixels
    int textureIndex = 0;
    bool valid = false; // the letter can be laid out (a cell, or an advance)
    int advanceX = 0;   // pixels
};

class FontAtlas : public Ref {
public:
    static const int CacheTextureWidth;
    static const int CacheTextureHeight;
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void addLetterDefinition(char32_t character, const FontLetterDefinition& letterDefinition);
    // Copies a stored definition out and returns its `valid`; false (out
    // untouched) when the letter has none.
    bool getLetterDefinitionForChar(char32_t character, FontLetterDefinition& letterDefinition);

    // Whether the letter is drawn as the replacement mark: no face of the
    // font (its fallbacks included) has it (TrueType only).
    bool isDrawnAsReplacement(char32_t character) const { return _replacedLetters.count(character) != 0; }
    // Renders the letters of the text not defined yet (TrueType only); true
    // when at least one new letter was processed. A surrogate pair is one
    // letter, kept under its code point.
    bool prepareLetterDefinitions(const std::u16string& utf16String);

    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot);
    const std::map<long, Texture2D*>& getTextures() const { return _atlasTextures; }
    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float newHeight) { _lineHeight = newHeight; }
    const Font* getFont() const { return _font; }

    // Each new character with the code FreeType is asked to render, in the
    // order of first appearance in the text.
    using CharCodes = std::vector<std::pair<char32_t, char32_t>>;
    void findNewCharacters(const std::u16string& u16Text, CharCodes& charCodeMap);
    void conversionU16TOGB2312(const std::u16string& u16Text, CharCodes& charCodeMap);

    void purgeTexturesAtlas();
    void listenRendererRecreated(EventCustom* event);

    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void relaseTextures();

    // The page being filled and the pen in it, pixels (for tests).
    int getCurrentPage() const { return _currentPage; }
    float getCurrentPageOrigX() const { return _currentPageOrigX; }
    float getCurrentPageOrigY() const { return _currentPageOrigY; }

private:
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    [[nodiscard]] bool addNewPage();
    void uploadRows(int firstRow, int rowCount);
    void postPurgeAndReset();

    std::map<long, Texture2D*> _atlasTextures; // retained
    std::unordered_map<char32_t, FontLetterDefinition> _letterDefinitions;
    std::unordered_set<char32_t> _replacedLetters;
    float _lineHeight = 0;
    Font* _font = nullptr;                 // retained
    FontFreeType* _fontFreeType = nullptr; // the same font when TrueType
    iconv_t _iconv = iconv_t(-1);
    bool _iconvOpened = false; // an open was tried (the handle may be invalid)
    int _currentPage = 0;
    unsigned char* _currentPageData = nullptr;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
};

} // namespace tess
