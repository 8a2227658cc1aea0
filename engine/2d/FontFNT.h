// Bitmap fonts described by a ".fnt" file (its text form, or its binary
// form of version 3): BMFontConfiguration is the parsed file (character
// rectangles, offsets and advances in the one atlas image, kerning pairs,
// line height, padding, the image path resolved beside the file, the set of
// character codes), shared per path through a process-wide cache that
// FNTConfigLoadFile fills; FontFNT is the font over one configuration,
// building an atlas with a letter per character and answering kerning.
//
// Both tables keep their entries in file order. Loading checks log
// "Assert failed: %s" with their message and make the load fail, caching
// nothing: an unreadable or empty file, a binary version other than 3, a
// page larger than the GPU's maximum texture size, more than one page, a
// page id other than 0, and any binary block or record that does not fit
// in the data. A text line is read up to its line feed or the end of the
// data; lines longer than 511 bytes are cut there; a line lacking one of
// its keys (or holding them out of order) is skipped.
//
// Main (GL) thread only; nothing is locked.
#pragma once

#include "engine/2d/Font.h"
#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tess {

class BMFontConfiguration;

struct _BMFontDef {
    unsigned int charID = 0;
    Rect rect;
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
};

struct _BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The shared configuration for the path (spelled as given), loading it on
// first use; null when it cannot be loaded. The caller gets no reference of
// its own.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

class BMFontConfiguration : public Ref {
public:
    // Autoreleased; null when the file does not load.
    static BMFontConfiguration* create(const std::string& FNTfile);

    BMFontConfiguration() = default;
    ~BMFontConfiguration() override;

    [[nodiscard]] bool initWithFNTfile(const std::string& FNTfile);
    std::string description() const;

    std::set<unsigned int>* getCharacterSet() const { return _characterSet; }
    const std::string& getAtlasName() const { return _atlasName; }
    int getCommonHeight() const { return _commonHeight; }
    const _BMFontPadding& getPadding() const { return _padding; }

    // Definitions in file order (a character listed twice appears twice).
    const std::vector<_BMFontDef>& getFontDefDictionary() const { return _fontDefs; }
    // The first definition with that character ID, or null.
    const _BMFontDef* findFontDef(unsigned int charID) const;
    bool hasKerning() const { return !_kerningAmounts.empty(); }
    // The amount of the first pair added under the key (first << 16 | low
    // 16 bits of second); 0 when there is none.
    int findKerningAmount(unsigned int key) const;
    size_t getKerningCount() const { return _kerningAmounts.size(); }

    void purgeFontDefDictionary();
    void purgeKerningDictionary();

    // The key of a kerning pair: the first code shifted left by 16 in 32
    // bits, OR the low 16 bits of the second.
    static unsigned int kerningKey(unsigned int first, unsigned int second) {
        return (first << 16) | (second & 0xFFFF);
    }

private:
    std::set<unsigned int>* parseConfigFile(const std::string& controlFile);
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* data, unsigned long size,
                                                  const std::string& controlFile);
    [[nodiscard]] bool parseCharacterDefinition(const char* line, _BMFontDef* characterDefinition);
    void parseInfoArguments(const char* line);
    [[nodiscard]] bool parseCommonArguments(const char* line);
    [[nodiscard]] bool parseImageFileName(const char* line, const std::string& fntFile);
    void parseKerningEntry(const char* line);
    void addFontDef(const _BMFontDef& definition);
    void addKerning(unsigned int key, int amount);

    std::vector<_BMFontDef> _fontDefs;
    std::unordered_map<unsigned int, size_t> _fontDefIndex; // first of each ID
    int _commonHeight = 0;
    _BMFontPadding _padding;
    std::string _atlasName;
    std::vector<std::pair<unsigned int, int>> _kerningPairs; // file order
    std::unordered_map<unsigned int, int> _kerningAmounts;   // first of each key
    std::set<unsigned int>* _characterSet = nullptr;         // owned
};

class FontFNT : public Font {
public:
    // Autoreleased; null when the configuration or its image does not load.
    // The offset is in pixels.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Empties the shared configuration cache; fonts keep what they hold.
    static void purgeCachedData();

    FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset = Vec2::ZERO);
    ~FontFNT() override;

    int* getHorizontalKerningForTextUTF16(const std::u16string& text,
                                          int& outNumLetters) const override;
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;
    // A new atlas with one letter per character and the image as page 0;
    // null when the file defines no characters or no line height, or the
    // image cannot be loaded.
    FontAtlas* createFontAtlas() override;

    const BMFontConfiguration* getConfiguration() const { return _configuration; }

private:
    BMFontConfiguration* _configuration; // retained
    Vec2 _imageOffset;                   // points
};

} // namespace tess
