/*
 * Turns characters into 8-bit coverage bitmaps with FreeType and copies them into atlas pages.
 * createFontObject opens a face over file bytes shared in a use-counted cache, and createFontAtlas
 * builds the atlas and prepares its fixed glyph set. For each glyph, getGlyphBitmap picks the face
 * that has the character, renders it and, for an outlined font, composes ring and fill;
 * renderCharAt must then receive that bitmap, because it is what frees a composite. Fallback fonts
 * are further objects of the same class, owned by the font that opened them. The library, the byte
 * cache, the open-face count and the fallback names are shared by the whole process.
 */
#include "engine/2d/FontFreeType.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/GlyphDistanceField.h"
#include "engine/2d/LabelCharacters.h"
#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FontLookup.h"
#include "engine/renderer/Texture2D.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace tess {
namespace {

// FT_LOAD_RENDER fills the slot's bitmap within the load call, so getGlyphBitmap can read it
// straight after FT_Load_Char.
constexpr FT_Int32 kLoadGlyph = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;            // 0x8004
// Without hinting the outline is not fitted to the pixel grid, so the distance map is built from
// the scaled shape itself.
constexpr FT_Int32 kLoadDistanceFieldGlyph = kLoadGlyph | FT_LOAD_NO_HINTING;    // 0x8006
// Serves both as the clipping bound and as the row stride in renderCharAt, so it has to equal the
// real page size.
constexpr int kPageSide = 512; // FontAtlas::CacheTextureWidth and Height
constexpr char32_t kReplacementCharacter = labelchars::kReplacementCharacter;

// The bytes of one font file and how many fonts read them. FreeType faces
// read the bytes in place, so an entry outlives every face opened on it
// (unordered_map nodes never move).
struct _DataRef {
    Data data;
    unsigned int referenceCount = 0;
};
// Keyed by the path exactly as given. An entry is added by the first font that asks for it and
// erased by the destructor of the last one holding it.
std::unordered_map<std::string, _DataRef> s_cacheFontData;
// Fallback fonts count too, since they pass through createFontObject like the others.
unsigned int s_openFaces = 0; // faces of living fonts, on the one library
std::vector<std::string> s_fallbackFontNames;

// Gives 95 characters: the 94 printable ones from 0x21 to 0x7E, then the space.
std::string makeNEHE() {
    std::string text;
    for (char c = 0x21; c <= 0x7E; ++c) text.push_back(c);
    text.push_back(' ');
    return text;
}

std::string makeASCII() {
    std::string text = "\"!";
    for (char c = 0x23; c <= 0x7E; ++c) text.push_back(c);
    // These code points need two UTF-8 bytes: 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
    // 0xA9. The range stops at 0xFE, so 0xFF is not in the set.
    for (unsigned code = 0xA1; code <= 0xFE; ++code) {
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    text.push_back(' ');
    return text;
}

// Must stay above the static members that take c_str() of these strings: initialisation within one
// source file runs from top to bottom, and the pointers stay valid because the strings are const.
const std::string kGlyphNEHE = makeNEHE();
const std::string kGlyphASCII = makeASCII();

} // namespace

const int FontFreeType::DistanceMapSpread = kDistanceMapSpread;
const char* const FontFreeType::_glyphASCII = kGlyphASCII.c_str();
const char* const FontFreeType::_glyphNEHE = kGlyphNEHE.c_str();
FT_Library FontFreeType::_FTlibrary = nullptr;
bool FontFreeType::_FTInitialized = false;

FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize,
                                   GlyphCollection glyphs, const char* customGlyphs,
                                   bool distanceFieldEnabled, int outline) {
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->setGlyphCollection(glyphs, customGlyphs);
    // createFontObject may stop halfway. The release then runs the destructor, which undoes just
    // the steps that were completed.
    if (!font->createFontObject(fontName, fontSize)) {
        font->release();
        return nullptr;
    }
    return font;
}

bool FontFreeType::initFreeType() {
    // A failed start leaves the flag false, so the next call tries again.
    if (!_FTInitialized && FT_Init_FreeType(&_FTlibrary) == 0) {
        _FTInitialized = true;
    }
    return _FTInitialized;
}

FT_Library FontFreeType::getFTLibrary() {
    (void)initFreeType();
    return _FTInitialized ? _FTlibrary : nullptr;
}

void FontFreeType::shutdownFreeType() {
    // Ending the library closes every face it opened: fonts still alive
    // would be left reading freed faces.
    TESS_CHECK(s_openFaces == 0, "FontFreeType::shutdownFreeType: fonts are still open");
    if (_FTInitialized) {
        // Clearing the pointer and the flag lets a later getFTLibrary start a new library.
        FT_Done_FreeType(_FTlibrary);
        _FTlibrary = nullptr;
        _FTInitialized = false;
    }
}

unsigned int FontFreeType::getOpenFontCount() {
    return s_openFaces;
}

void FontFreeType::setFallbackFontNames(std::vector<std::string> fontNames) {
    s_fallbackFontNames = std::move(fontNames);
}

const std::vector<std::string>& FontFreeType::getFallbackFontNames() {
    return s_fallbackFontNames;
}

unsigned int FontFreeType::getFontDataUseCount(const std::string& fontName) {
    // Uses find rather than operator[], so that asking about a path adds no entry to the cache.
    auto it = s_cacheFontData.find(fontName);
    return it == s_cacheFontData.end() ? 0 : it->second.referenceCount;
}

// The outline wins over the distance field here, so renderCharAt never has to combine the two.
// _outline keeps the unscaled width, which openFallback passes on to be scaled once in the new
// font.
FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled && outline <= 0), _outline(outline) {
    if (outline > 0) {
        _outlineSize = float(outline) * Texture2D::getContentScaleFactor();
        FT_Library library = getFTLibrary();
        if (library != nullptr && FT_Stroker_New(library, &_stroker) == 0) {
            // The radius is in 26.6 fixed point: an outline of 2 at scale 1.5 is 3 pixels, passed
            // as 192. If no stroker could be made, _outlineSize stays set and getGlyphBitmap fails
            // for each glyph that has ink.
            FT_Stroker_Set(_stroker, FT_Fixed(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            _stroker = nullptr;
        }
    }
}

FontFreeType::~FontFreeType() {
    for (FontFreeType* fallback : _fallbacks) {
        fallback->release();
    }
    if (_stroker != nullptr) {
        FT_Stroker_Done(_stroker);
    }
    // The face goes before the font data below, because FreeType reads those bytes until the face
    // is closed.
    if (_fontRef != nullptr) {
        FT_Done_Face(_fontRef);
        --s_openFaces;
    }
    // Tested apart from _fontRef: a font whose file was empty or refused has no face but still
    // counts as a user of the cache entry.
    if (_holdsFontData) {
        auto it = s_cacheFontData.find(_fontName);
        if (it != s_cacheFontData.end() && --it->second.referenceCount == 0) {
            s_cacheFontData.erase(it);
        }
    }
}

void FontFreeType::setGlyphCollection(GlyphCollection glyphs, const char* customGlyphs) {
    _usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM) {
        // Copied, so the caller's text need not outlive the call; null counts as an empty set. The
        // pointer getGlyphCollection gives for CUSTOM points into this string and lasts until it
        // is next changed.
        _customGlyphs = customGlyphs != nullptr ? customGlyphs : "";
    }
}

const char* FontFreeType::getGlyphCollection() const {
    switch (_usedGlyphs) {
    case GlyphCollection::NEHE:
        return _glyphNEHE;
    case GlyphCollection::ASCII:
        return _glyphASCII;
    case GlyphCollection::CUSTOM:
        return _customGlyphs.c_str();
    default:
        return nullptr;
    }
}

bool FontFreeType::createFontObject(const std::string& fontName, int fontSize) {
    _fontName = fontName;
    _fontSize = fontSize;
    auto it = s_cacheFontData.find(fontName);
    if (it != s_cacheFontData.end()) {
        ++it->second.referenceCount;
    } else {
        // The entry is made and counted before the read, even if the read yields nothing. The
        // failed font gives its use back when released, so if no other font holds the entry, a
        // later create reads the file again.
        it = s_cacheFontData.emplace(fontName, _DataRef{}).first;
        it->second.referenceCount = 1;
        it->second.data = FileUtils::getInstance()->getDataFromFile(fontName);
    }
    _holdsFontData = true;
    const Data& data = it->second.data;
    if (data.isNull()) {
        return false;
    }

    FT_Library library = getFTLibrary();
    FT_Face face = nullptr;
    if (library == nullptr ||
        FT_New_Memory_Face(library, data.getBytes(), FT_Long(data.getSize()), FT_Long(_faceIndex), &face) != 0) {
        return false;
    }

    // From here until _fontRef is set, each failure must close the face itself, since the
    // destructor knows nothing of it yet.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Encoding found = FT_ENCODING_NONE;
        for (FT_Int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = face->charmaps[i]->encoding;
                break;
            }
        }
        if (found == FT_ENCODING_NONE || FT_Select_Charmap(face, found) != 0) {
            FT_Done_Face(face);
            return false;
        }
        // A face without a Unicode map uses its first map of a known encoding. Characters are then
        // codes of that encoding, which turns off the fallback search and the replacement mark.
        _encoding = found;
    }

    const float scale = Texture2D::getContentScaleFactor();
    // FreeType takes 26.6 units, and at 72 dpi a point is one pixel: size 12 at scale 2 gives
    // 1536, which is 24 pixels.
    const auto size = FT_F26Dot6(64.0f * float(fontSize) * scale);
    if (FT_Set_Char_Size(face, size, size, 72, 72) != 0) {
        FT_Done_Face(face);
        return false;
    }
    // The font now owns the face; the count rises here and falls in the destructor where the face
    // is closed.
    _fontRef = face;
    ++s_openFaces;
    _lineHeight = int(face->size->metrics.height >> 6);
    return true;
}

FontAtlas* FontFreeType::createFontAtlas() {
    // Only the first call builds an atlas and gives up the creator's reference. Later calls return
    // the same pointer and release nothing.
    if (_fontAtlas == nullptr) {
        _fontAtlas = new FontAtlas(*this);
        // A DYNAMIC font starts with an empty atlas; the test also keeps the null from
        // getGlyphCollection out of the conversion.
        if (_usedGlyphs != GlyphCollection::DYNAMIC) {
            std::u16string utf16;
            if (StringUtils::UTF8ToUTF16(getGlyphCollection(), utf16)) {
                (void)_fontAtlas->prepareLetterDefinitions(utf16);
            }
        }
        // Copied to a local so that no member is read after the release.
        FontAtlas* atlas = _fontAtlas;
        // From here the font lives as long as its atlas.
        release();
        return atlas;
    }
    return _fontAtlas;
}

int* FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                    int& outNumLetters) const {
    if (_fontRef == nullptr) {
        return nullptr;
    }
    outNumLetters = int(text.length());
    if (outNumLetters == 0) {
        return nullptr;
    }
    // Zero-filled, so the first character, second units of pairs and faces without kerning read 0.
    // For A, a character of two units, then V, the values sit at 0, 1 and 3, and index 2 stays 0.
    // The caller owns the array and frees it with delete[].
    int* sizes = new int[size_t(outNumLetters)]();
    if (FT_HAS_KERNING(_fontRef)) {
        char32_t previous = 0;
        for (size_t at = 0; at < text.size();) {
            size_t units = 1;
            const char32_t character = labelchars::codePointAt(text, at, &units);
            if (at > 0) {
                sizes[at] = getHorizontalKerningForChars(previous, character);
            }
            previous = character;
            at += units;
        }
    }
    return sizes;
}

int FontFreeType::getHorizontalKerningForChars(char32_t firstChar, char32_t secondChar) const {
    if (_fontRef == nullptr) {
        return 0;
    }
    const FT_UInt first = FT_Get_Char_Index(_fontRef, firstChar);
    const FT_UInt second = FT_Get_Char_Index(_fontRef, secondChar);
    // Index 0 means this face lacks the character. A character drawn by a fallback therefore gets
    // no kerning, as the two glyphs come from different faces.
    if (first == 0 || second == 0) {
        return 0;
    }
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) != 0) {
        return 0;
    }
    // The value is in 26.6 units and negative when the pair moves closer: -128 gives -2 pixels.
    return int(kerning.x >> 6);
}

int FontFreeType::getFontAscender() const {
    return _fontRef == nullptr ? 0 : int(_fontRef->size->metrics.ascender >> 6);
}

FontFreeType* FontFreeType::openFallback(const std::string& fontName, int faceIndex) {
    auto* fallback = new FontFreeType(_distanceFieldEnabled, _outline);
    // Both fields must be set before createFontObject, which reads _faceIndex to choose the face
    // within the file.
    fallback->_isFallback = true;
    fallback->_faceIndex = faceIndex;
    // Fallbacks are searched by code point, so a face that opens with another encoding is
    // rejected; the release below closes it.
    if (fallback->createFontObject(fontName, _fontSize) && fallback->_encoding == FT_ENCODING_UNICODE) {
        return fallback;
    }
    fallback->release();
    return nullptr;
}

FontFreeType* FontFreeType::fontWithChar(char32_t charCode) {
    if (_fontRef != nullptr && FT_Get_Char_Index(_fontRef, charCode) != 0) {
        return this;
    }
    // Stopping at a fallback keeps the search one level deep, even if two fonts are each on the
    // other's list. Codes of another encoding are not code points, so no other face can be asked
    // about them.
    if (_isFallback || _encoding != FT_ENCODING_UNICODE) {
        return nullptr;
    }
    if (!_fallbacksOpened) {
        // Set before the loop, so names that fail to open are not tried again for every missing
        // character.
        _fallbacksOpened = true;
        for (const std::string& name : s_fallbackFontNames) {
            if (name == _fontName) {
                continue;
            }
            if (FontFreeType* fallback = openFallback(name, 0)) {
                _fallbacks.push_back(fallback);
            }
        }
    }
    // Also covers installed fonts opened for earlier characters, so the system lookup runs only
    // when none of them helps.
    for (FontFreeType* fallback : _fallbacks) {
        if (FT_Get_Char_Index(fallback->_fontRef, charCode) != 0) {
            return fallback;
        }
    }
    return installedFontWithChar(charCode);
}

FontFreeType* FontFreeType::installedFontWithChar(char32_t charCode) {
    for (const InstalledFace& face : installedFacesFor(charCode)) {
        // The index is part of the key because one file can hold several faces, and one may fail
        // where another opens.
        const std::string key = face.file + "#" + std::to_string(face.index);
        if (std::find(_unopenedInstalled.begin(), _unopenedInstalled.end(), key) != _unopenedInstalled.end()) {
            continue;
        }
        const bool opened = std::any_of(_fallbacks.begin(), _fallbacks.end(), [&](const FontFreeType* fallback) {
            return fallback->_fontName == face.file && fallback->_faceIndex == face.index;
        });
        if (opened) {
            continue; // its face lacks the character after all
        }
        FontFreeType* fallback = openFallback(face.file, face.index);
        if (fallback == nullptr) {
            // A face FreeType cannot size (a bitmap-only or colour font).
            _unopenedInstalled.push_back(key);
            continue;
        }
        // Kept even if the test below finds that the character is missing, so the face is not
        // opened again; the loop then tries the next one.
        _fallbacks.push_back(fallback);
        if (FT_Get_Char_Index(fallback->_fontRef, charCode) != 0) {
            return fallback;
        }
    }
    return nullptr;
}

bool FontFreeType::hasGlyphFor(char32_t charCode) {
    return _fontRef != nullptr && (_encoding != FT_ENCODING_UNICODE || fontWithChar(charCode) != nullptr);
}

unsigned char* FontFreeType::getGlyphBitmap(char32_t charCode, long& outWidth, long& outHeight,
                                            Rect& outRect, int& xAdvance) {
    // Resets the size and the advance only; outWidth and outHeight keep whatever they held.
    auto fail = [&]() -> unsigned char* {
        outRect.size = Size(0, 0);
        xAdvance = 0;
        return nullptr;
    };
    if (_fontRef == nullptr) {
        return fail();
    }
    if (_encoding == FT_ENCODING_UNICODE) {
        FontFreeType* drawing = fontWithChar(charCode);
        if (drawing == nullptr) {
            // No font draws it: one replacement mark, from whichever has it
            // (else this face's own missing-glyph box).
            charCode = kReplacementCharacter;
            drawing = fontWithChar(charCode);
        }
        if (drawing != nullptr && drawing != this) {
            // The call goes no deeper, because the chosen font finds the character in its own
            // face. The plain buffer returned belongs to that fallback and lasts until its next
            // glyph.
            return drawing->getGlyphBitmap(charCode, outWidth, outHeight, outRect, xAdvance);
        }
    }
    const FT_Int32 flags = _distanceFieldEnabled ? kLoadDistanceFieldGlyph : kLoadGlyph;
    if (FT_Load_Char(_fontRef, charCode, flags) != 0) {
        return fail();
    }
    FT_GlyphSlot slot = _fontRef->glyph;
    const FT_Glyph_Metrics& metrics = slot->metrics;
    // Metrics are 26.6 units with y up, while outRect has y down: a top bearing of 640 becomes an
    // origin y of -10.
    outRect.origin.x = float(metrics.horiBearingX >> 6);
    outRect.origin.y = -float(metrics.horiBearingY >> 6);
    outRect.size = Size(float(metrics.width >> 6), float(metrics.height >> 6));
    xAdvance = int(slot->metrics.horiAdvance >> 6);
    outWidth = long(slot->bitmap.width);
    outHeight = long(slot->bitmap.rows);

    // Pages take rows packed without gaps; FreeType may pad or flip them.
    unsigned char* bitmap = slot->bitmap.buffer;
    const int pitch = slot->bitmap.pitch;
    // With width 5 and pitch 8, five bytes are taken from each eight. A negative pitch stores the
    // bottom row first, so for three rows, output row 0 reads source row 2.
    if (bitmap != nullptr && outWidth > 0 && outHeight > 0 && pitch != int(outWidth)) {
        _packedGlyph.resize(size_t(outWidth) * size_t(outHeight));
        const long rowBytes = std::abs(pitch);
        for (long y = 0; y < outHeight; ++y) {
            const long sourceRow = pitch > 0 ? y : outHeight - 1 - y;
            std::memcpy(&_packedGlyph[size_t(y * outWidth)], bitmap + sourceRow * rowBytes,
                        size_t(std::min(outWidth, rowBytes)));
        }
        bitmap = _packedGlyph.data();
    }

    if (_outlineSize <= 0.0f) {
        return bitmap;
    }

    // A glyph without ink (a space) keeps its advance and has no image to
    // outline.
    if (bitmap == nullptr || outWidth <= 0 || outHeight <= 0) {
        return nullptr;
    }

    // Outlined: the fill and the ring composed into two bytes a pixel.
    const size_t fillBytes = size_t(outWidth) * size_t(outHeight);
    // getGlyphBitmapWithOutline loads the glyph into the same slot again, which may overwrite
    // FreeType's bitmap, so the fill is saved first.
    auto* copyBitmap = new unsigned char[fillBytes];
    std::memcpy(copyBitmap, bitmap, fillBytes);
    FT_BBox bbox;
    unsigned char* outlineBitmap = getGlyphBitmapWithOutline(charCode, bbox);
    if (outlineBitmap == nullptr) {
        delete[] copyBitmap;
        return fail();
    }

    // Both boxes are put in whole pixels with y up from the baseline. An origin y of -10 and a
    // height of 12 give a top of 10 and a bottom of -2.
    const long glyphMinX = long(outRect.origin.x);
    const long glyphMaxX = long(outRect.origin.x + float(outWidth));
    const long glyphMinY = long(-float(outHeight) - outRect.origin.y);
    const long glyphMaxY = long(-outRect.origin.y);
    const long outlineMinX = bbox.xMin >> 6;
    const long outlineMaxX = bbox.xMax >> 6;
    const long outlineMinY = bbox.yMin >> 6;
    const long outlineMaxY = bbox.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineHeight = outlineMaxY - outlineMinY;

    // The composite covers the union of both boxes. With the fill spanning x 1 to 9 and the ring
    // -1 to 11, it starts at -1, is 12 wide, and the fill is drawn from column 2.
    const long blendImageMinX = std::min(outlineMinX, glyphMinX);
    const long blendImageMaxY = std::max(outlineMaxY, glyphMaxY);
    const long blendWidth = std::max(outlineMaxX, glyphMaxX) - blendImageMinX;
    const long blendHeight = blendImageMaxY - std::min(outlineMinY, glyphMinY);
    if (blendWidth <= 0 || blendHeight <= 0) {
        delete[] outlineBitmap;
        delete[] copyBitmap;
        return fail();
    }

    const size_t blendBytes = size_t(blendWidth) * size_t(blendHeight) * 2;
    auto* blendImage = new unsigned char[blendBytes]();
    // Channel 0 is the ring and 1 the fill. In an image 12 wide, the fill byte of pixel (3, 1) is
    // at (12 + 3) * 2 + 1 = 31.
    auto put = [&](long x, long y, int channel, unsigned char value) {
        if (x >= 0 && x < blendWidth && y >= 0 && y < blendHeight) {
            blendImage[size_t(y * blendWidth + x) * 2 + size_t(channel)] = value;
        }
    };
    long px = outlineMinX - blendImageMinX;
    // Row 0 is the top of the image, so vertical offsets are measured down from the highest y.
    long py = blendImageMaxY - outlineMaxY;
    for (long y = 0; y < outlineHeight; ++y) {
        for (long x = 0; x < outlineWidth; ++x) {
            put(px + x, py + y, 0, outlineBitmap[y * outlineWidth + x]);
        }
    }
    px = glyphMinX - blendImageMinX;
    py = blendImageMaxY - glyphMaxY;
    // Still needs the fill's own width and height; the out parameters may take the composite's
    // size only after this loop.
    for (long y = 0; y < outHeight; ++y) {
        for (long x = 0; x < outWidth; ++x) {
            put(px + x, py + y, 1, copyBitmap[y * outWidth + x]);
        }
    }

    outRect.origin.x = float(blendImageMinX);
    // Moves the image down by the outline width: a top of 12 with an outline of 2 gives -10, level
    // with the same glyph without an outline. The x origin and the advance get no such correction.
    outRect.origin.y = -float(blendImageMaxY) + _outlineSize;
    outRect.size = Size(float(blendWidth), float(blendHeight));
    outWidth = blendWidth;
    outHeight = blendHeight;
    delete[] outlineBitmap;
    delete[] copyBitmap;
    return blendImage;
}

unsigned char* FontFreeType::getGlyphBitmapWithOutline(char32_t charCode, FT_BBox& bbox) {
    if (_fontRef == nullptr || _stroker == nullptr) {
        return nullptr;
    }
    // FT_LOAD_NO_BITMAP skips embedded bitmaps, as the stroker can only work on an outline.
    if (FT_Load_Char(_fontRef, charCode, FT_LOAD_NO_BITMAP) != 0 ||
        _fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return nullptr;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0) {
        return nullptr;
    }
    unsigned char* result = nullptr;
    // Replaces the glyph with its outside border and destroys the copy taken from the slot, so
    // there is a single glyph to free at the end.
    FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        // Grid fitting widens the box to whole pixels, so the shifts by 6 here and in
        // getGlyphBitmap lose nothing.
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
        const long width = (bbox.xMax - bbox.xMin) >> 6;
        const long rows = (bbox.yMax - bbox.yMin) >> 6;
        if (width > 0 && rows > 0) {
            result = new unsigned char[size_t(width) * size_t(rows)]();
            FT_Bitmap bitmap;
            std::memset(&bitmap, 0, sizeof bitmap);
            bitmap.buffer = result;
            bitmap.width = unsigned(width);
            bitmap.rows = unsigned(rows);
            // A positive pitch equal to the width means top row first and no padding, which is how
            // getGlyphBitmap indexes the result.
            bitmap.pitch = int(width);
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            bitmap.num_grays = 256;

            FT_Raster_Params params;
            std::memset(&params, 0, sizeof params);
            params.source = outline;
            params.target = &bitmap;
            params.flags = FT_RASTER_FLAG_AA;
            // Brings the box's lower left corner to (0, 0), since anything at negative coordinates
            // would fall outside the bitmap. bbox keeps the original position, which the caller
            // needs to line up ring and fill.
            FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
            FT_Outline_Render(_FTlibrary, outline, &params);
        }
    }
    FT_Done_Glyph(glyph);
    return result;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap,
                                long bitmapWidth, long bitmapHeight) {
    auto inPage = [](long x, long y) { return x >= 0 && x < kPageSide && y >= 0 && y < kPageSide; };
    if (_distanceFieldEnabled) {
        // The map is larger than the glyph by the spread on each side, so posX and posY name the
        // corner of the margin, not of the ink. If there is no map, the page stays untouched.
        unsigned char* distanceMap = makeDistanceMap(bitmap, bitmapWidth, bitmapHeight);
        if (distanceMap == nullptr) {
            return;
        }
        const long width = bitmapWidth + 2 * DistanceMapSpread;
        const long height = bitmapHeight + 2 * DistanceMapSpread;
        for (long y = 0; y < height; ++y) {
            for (long x = 0; x < width; ++x) {
                if (inPage(posX + x, posY + y)) {
                    dest[(posY + y) * kPageSide + posX + x] = distanceMap[y * width + x];
                }
            }
        }
        std::free(distanceMap);
    } else if (_outlineSize > 0.0f) {
        for (long y = 0; y < bitmapHeight; ++y) {
            for (long x = 0; x < bitmapWidth; ++x) {
                if (inPage(posX + x, posY + y)) {
                    // Pages of outlined fonts hold two bytes a pixel: position (10, 2) starts at
                    // (2 * 512 + 10) * 2 = 2068.
                    const long index = ((posY + y) * kPageSide + posX + x) * 2;
                    const long source = (y * bitmapWidth + x) * 2;
                    dest[index] = bitmap[source];
                    dest[index + 1] = bitmap[source + 1];
                }
            }
        }
        // Frees the composite even when all its pixels were clipped, so the caller must not use or
        // free it afterwards. The other two branches leave the bitmap alone, as it belongs to
        // FreeType or to _packedGlyph.
        delete[] bitmap;
    } else {
        for (long y = 0; y < bitmapHeight; ++y) {
            for (long x = 0; x < bitmapWidth; ++x) {
                if (inPage(posX + x, posY + y)) {
                    dest[(posY + y) * kPageSide + posX + x] = bitmap[y * bitmapWidth + x];
                }
            }
        }
    }
}

} // namespace tess
