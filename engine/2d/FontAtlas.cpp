/*
 * Packs the glyphs of one font into 512 by 512 texture pages and records where each character's
 * cell lies. For a FreeType font, prepareLetterDefinitions() does the work: findNewCharacters()
 * pairs unknown characters with font codes, their bitmaps are drawn into a memory copy of the
 * current page, and the touched rows are uploaded. Only the current page has such a copy; finished
 * pages exist just as textures. The pen position lasts between calls, so later texts go on filling
 * the same page. For other fonts, textures and definitions come in through addTexture() and
 * addLetterDefinition().
 */
#include "engine/2d/FontAtlas.h"

#include "engine/2d/Font.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/LabelCharacters.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/math/Geometry.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace tess {
namespace {

constexpr int kPageWidth = 512;
constexpr int kPageHeight = 512;
// 262144 bytes at one byte per pixel. uploadRows() divides the buffer size by this to learn the
// bytes per pixel.
constexpr int kPageBytesA8 = kPageWidth * kPageHeight;
// Split evenly over both sides, it leaves a one-pixel border around a glyph.
constexpr int kEdgeExtension = 2;

} // namespace

const int FontAtlas::CacheTextureWidth = kPageWidth;
const int FontAtlas::CacheTextureHeight = kPageHeight;
// Custom events sent by postPurgeAndReset(), purge first and reset second, with the atlas's
// address as user data.
const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__ts_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__ts_RESET_FONTATLAS";

// Holds a reference to the font until the destructor. A font that is not FreeType gets no page
// buffer and no first page here.
FontAtlas::FontAtlas(Font& theFont) : _font(&theFont) {
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (_fontFreeType == nullptr) {
        return;
    }
    _lineHeight = float(_font->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    _letterEdgeExtend = kEdgeExtension;
    if (_fontFreeType->isDistanceFieldEnabled()) {
        // Room for the distance field's spread on both sides of the glyph.
        _letterPadding += 2 * FontFreeType::DistanceMapSpread;
    }
    _currentPageDataSize = kPageBytesA8;
    if (_fontFreeType->getOutlineSize() > 0.0f) {
        _lineHeight += 2 * _fontFreeType->getOutlineSize();
        // Outlined fonts use AI88 pages, two bytes per pixel, so the buffer grows to 524288 bytes.
        _currentPageDataSize *= 2;
    }
    // The trailing parentheses zero the buffer; addNewPage() uploads it as it is, so the first
    // texture starts blank.
    _currentPageData = new unsigned char[size_t(_currentPageDataSize)]();
    (void)addNewPage();
}

FontAtlas::~FontAtlas() {
    _font->release();
    relaseTextures();
    delete[] _currentPageData;
    // A failed iconv_open() also sets the opened flag but leaves the value -1, which must not be
    // closed.
    if (_iconvOpened && _iconv != iconv_t(-1)) {
        iconv_close(_iconv);
    }
}

// Needs a FreeType font and a page buffer that is already cleared, because its content becomes the
// new texture. The texture is filed under the current page number, which the caller raises
// beforehand.
bool FontAtlas::addNewPage() {
    const bool outlined = _fontFreeType->getOutlineSize() > 0.0f;
    auto* texture = new Texture2D();
    if (_antialiasEnabled) {
        texture->setAntiAliasTexParameters();
    } else {
        texture->setAliasTexParameters();
    }
    const bool made = texture->initWithData(
        _currentPageData, _currentPageDataSize,
        outlined ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8, kPageWidth,
        kPageHeight, Size(float(kPageWidth), float(kPageHeight)));
    addTexture(texture, _currentPage);
    // Gives up the reference from new; the one taken by addTexture() keeps the page alive until
    // relaseTextures().
    texture->release();
    return made;
}

void FontAtlas::relaseTextures() {
    for (auto& page : _atlasTextures) {
        page.second->release();
    }
    _atlasTextures.clear();
}

void FontAtlas::addLetterDefinition(char32_t character,
                                    const FontLetterDefinition& letterDefinition) {
    _letterDefinitions[character] = letterDefinition;
}

// False has two meanings. For an unknown character the output is left untouched; for a known one
// with nothing to show or advance it is filled in, but marked invalid.
bool FontAtlas::getLetterDefinitionForChar(char32_t character,
                                           FontLetterDefinition& letterDefinition) {
    auto it = _letterDefinitions.find(character);
    if (it == _letterDefinitions.end()) {
        return false;
    }
    letterDefinition = it->second;
    return letterDefinition.valid;
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
    texture->retain();
    _atlasTextures[slot] = texture;
}

Texture2D* FontAtlas::getTexture(int slot) {
    auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

// Adds one pair of character and font code for each character without a definition. An unsupported
// encoding adds none, which makes prepareLetterDefinitions() return false.
void FontAtlas::findNewCharacters(const std::u16string& u16Text, CharCodes& charCodeMap) {
    std::vector<char32_t> newChars;
    std::unordered_set<char32_t> seen;
    for (size_t at = 0; at < u16Text.size();) {
        size_t units = 1;
        const char32_t c = labelchars::codePointAt(u16Text, at, &units);
        at += units;
        // Definitions are stored only later, so the set is what stops a letter repeated within
        // this text from being rendered twice.
        if (_letterDefinitions.count(c) == 0 && seen.insert(c).second) {
            newChars.push_back(c);
        }
    }
    if (newChars.empty()) {
        return;
    }
    switch (_fontFreeType->getEncoding()) {
    case FT_ENCODING_UNICODE:
        for (char32_t c : newChars) {
            charCodeMap.emplace_back(c, c);
        }
        break;
    case FT_ENCODING_GB2312: {
        // GB2312 has nothing beyond the Basic Multilingual Plane: such a
        // letter asks for code 0, as one the conversion cannot take.
        std::u16string basic;
        for (char32_t c : newChars) {
            if (c <= 0xFFFF) {
                basic.push_back(char16_t(c));
            } else {
                charCodeMap.emplace_back(c, 0);
            }
        }
        conversionU16TOGB2312(basic, charCodeMap);
        break;
    }
    default:
        log("FontAtlas::findNewCharacters: Unsupported encoding:%d",
            int(_fontFreeType->getEncoding()));
        break;
    }
}

// Converts the whole text at once, then walks the bytes to hand out codes. For U+0041 U+4E2D the
// bytes are 41 D6 D0: the first unit keeps its own value and moves on one byte, the second gets
// 0xD6 * 256 + 0xD0 = 0xD6D0 and moves on two.
void FontAtlas::conversionU16TOGB2312(const std::u16string& u16Text, CharCodes& charCodeMap) {
    const size_t length = u16Text.length();
    const size_t bytes = length * 2;
    std::vector<unsigned char> gb2312(bytes, 0);
    const FT_Encoding encoding = _fontFreeType->getEncoding();
    if (encoding == FT_ENCODING_GB2312) {
        // Opened once and kept until the destructor; a failure is remembered too, so opening is
        // not tried again.
        if (!_iconvOpened) {
            _iconv = iconv_open("gb2312", "utf-16le");
            _iconvOpened = true;
        }
        if (_iconv == iconv_t(-1)) {
            log("conversion from utf16 to gb2312 not available");
        } else {
            // The text's units as little-endian bytes, whatever the host.
            std::vector<char> utf16le(bytes);
            for (size_t i = 0; i < length; ++i) {
                utf16le[i * 2] = char(u16Text[i] & 0xFF);
                utf16le[i * 2 + 1] = char(u16Text[i] >> 8);
            }
            char* in = utf16le.data();
            size_t inLeft = bytes;
            char* out = reinterpret_cast<char*>(gb2312.data());
            size_t outLeft = bytes;
            // Null buffers reset the descriptor, which is reused and may have stopped midway
            // through an earlier text.
            iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
            // A character GB2312 lacks stops the conversion; the rest of
            // the buffer stays zero.
            (void)iconv(_iconv, &in, &inLeft, &out, &outLeft);
        }
    } else {
        log("Unsupported encoding:%d", int(encoding));
    }

    size_t p = 0;
    for (char16_t c : u16Text) {
        if (c > 255) {
            const uint16_t high = p < bytes ? gb2312[p] : 0;
            const uint16_t low = p + 1 < bytes ? gb2312[p + 1] : 0;
            charCodeMap.emplace_back(c, char32_t(high * 256 + low));
            p += 2;
        } else {
            charCodeMap.emplace_back(c, char32_t(c));
            p += 1;
        }
    }
}

// Sends full-width rows, which lie next to each other in the buffer and need no repacking. Callers
// may ask for more rows than remain; the count is cut at the page's end.
void FontAtlas::uploadRows(int firstRow, int rowCount) {
    rowCount = std::min(rowCount, kPageHeight - firstRow);
    Texture2D* page = getTexture(_currentPage);
    if (page == nullptr || rowCount <= 0) {
        return;
    }
    const int bytesPerPixel = _currentPageDataSize / kPageBytesA8;
    (void)page->updateWithData(_currentPageData + size_t(firstRow) * kPageWidth * bytesPerPixel, 0,
                               firstRow, kPageWidth, rowCount);
}

// True means new definitions were stored. False is not necessarily a failure: it is also the
// answer when the text holds no new character.
bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16String) {
    if (_fontFreeType == nullptr) {
        return false;
    }
    CharCodes codes;
    findNewCharacters(utf16String, codes);
    if (codes.empty()) {
        return false;
    }

    const int halfPadding = _letterPadding / 2;
    const int halfExtend = _letterEdgeExtend / 2;
    const float scaleFactor = Texture2D::getContentScaleFactor();
    // First row this call may change on the current page. Rows already holding earlier glyphs can
    // be sent again, since the buffer still has them.
    float startY = _currentPageOrigY;

    // Finishes the current page (its rows from startY on go up) and starts
    // filling an empty one.
    auto openNextPage = [&]() {
        // The order matters: upload while the buffer and page number still belong to the old page,
        // then clear the buffer, then raise the number, and only then create the texture from the
        // blank buffer.
        uploadRows(int(startY), int(float(kPageHeight) - startY));
        startY = 0;
        _currentPageOrigY = 0;
        _currentPageOrigX = 0;
        _currLineHeight = 0;
        std::memset(_currentPageData, 0, size_t(_currentPageDataSize));
        ++_currentPage;
        (void)addNewPage();
    };

    for (const auto& [character, code] : codes) {
        FontLetterDefinition definition;
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        if (!_fontFreeType->hasGlyphFor(code)) {
            _replacedLetters.insert(character);
        }
        // Also fills in the advance, which the branch without a bitmap relies on.
        unsigned char* bitmap = _fontFreeType->getGlyphBitmap(code, bitmapWidth, bitmapHeight,
                                                              rect, definition.advanceX);
        if (bitmap != nullptr && bitmapWidth > 0 && bitmapHeight > 0) {
            definition.valid = true;
            // The cell is the glyph plus padding and border: a 20 by 24 rectangle with no padding
            // gives 22 by 26.
            definition.width = rect.size.width + float(_letterPadding + _letterEdgeExtend);
            definition.height = rect.size.height + float(_letterPadding + _letterEdgeExtend);
            definition.offsetX = rect.origin.x + float(halfPadding + halfExtend);
            definition.offsetY = float(_fontAscender) + rect.origin.y - float(halfPadding + halfExtend);

            // At pen x 500 a 22-pixel cell would end at 522, past 512, so the pen drops by the
            // height of the finished row.
            if (_currentPageOrigX + definition.width > float(kPageWidth)) {
                _currentPageOrigY += float(_currLineHeight);
                _currLineHeight = 0;
                _currentPageOrigX = 0;
                // Tests a whole line height rather than this glyph, so a page is closed as soon as
                // another full line no longer fits.
                if (_currentPageOrigY + _lineHeight >= float(kPageHeight)) {
                    openNextPage();
                }
            }
            // A cell taller than the line height can reach past the last
            // row: it goes to a fresh page instead.
            if (_currentPageOrigY > 0 &&
                _currentPageOrigY + definition.height > float(kPageHeight)) {
                // On row 0 the cell stays where it is, since a fresh page would offer no more
                // height.
                openNextPage();
            }
            // The row is as tall as its tallest cell, this one included; a
            // hinted bitmap can be shorter than the glyph's rectangle, which
            // sizes the cell.
            const int rowNeeded = int(std::max(bitmapHeight, long(rect.size.height))) +
                                  _letterPadding + _letterEdgeExtend + 1;
            // For a bitmap and rectangle 24 rows high without padding, rowNeeded is 24 + 2 + 1 =
            // 27; the extra row separates this row from the next.
            _currLineHeight = std::max(_currLineHeight, rowNeeded);
            _fontFreeType->renderCharAt(_currentPageData, int(_currentPageOrigX + float(halfExtend)),
                                        int(_currentPageOrigY + float(halfExtend)), bitmap,
                                        bitmapWidth, bitmapHeight);

            definition.u = _currentPageOrigX;
            definition.v = _currentPageOrigY;
            definition.textureIndex = _currentPage;
            // Uses the full width in pixels plus a one-pixel gap, so it has to precede the
            // clamping and scaling below.
            _currentPageOrigX += definition.width + 1;
            // A glyph larger than a page keeps the part the page holds.
            definition.width = std::min(definition.width, float(kPageWidth) - definition.u);
            definition.height = std::min(definition.height, float(kPageHeight) - definition.v);

            // From here on the values are no longer texture pixels: at scale factor 2 a width of
            // 22 becomes 11 and a u of 100 becomes 50. The clamps above compare with the page size
            // and so had to come first.
            definition.width /= scaleFactor;
            definition.height /= scaleFactor;
            definition.u /= scaleFactor;
            definition.v /= scaleFactor;
        } else {
            // A character without a bitmap, such as a space, still counts as valid if it moves the
            // pen of the text.
            definition.valid = definition.advanceX != 0;
            _currentPageOrigX += 1;
        }
        // Invalid results are stored as well, which keeps findNewCharacters() from asking for them
        // again.
        _letterDefinitions[character] = definition;
    }

    // The band of rows touched: down to the line height below the pen, or
    // further where a cell of the current row is taller than a line.
    const float band = std::max(_lineHeight, float(_currLineHeight));
    // With startY 0, the pen on row 54 and a band of 30, rows 0 to 83 go up in a single update.
    uploadRows(int(startY), int(_currentPageOrigY - startY + band));
    return true;
}

void FontAtlas::postPurgeAndReset() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (dispatcher == nullptr) {
        return;
    }
    // The listeners of the first event may give back the last references
    // and destroy this atlas: nothing of it is read afterwards.
    void* self = this;
    dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, self);
    dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, self);
}

void FontAtlas::purgeTexturesAtlas() {
    if (_fontFreeType != nullptr && _atlasTextures.size() > 1) {
        // Has to stay the last step, as this atlas may be gone when the call returns. An atlas
        // with a single page is left alone.
        postPurgeAndReset();
    }
}

// Unlike purgeTexturesAtlas(), this acts whatever the number of pages.
void FontAtlas::listenRendererRecreated(EventCustom* /*event*/) {
    if (_fontFreeType != nullptr) {
        postPurgeAndReset();
    }
}

void FontAtlas::setAntiAliasTexParameters() {
    if (_antialiasEnabled) {
        return;
    }
    // addNewPage() reads this flag too, so pages made later get the same filtering as the existing
    // ones changed below.
    _antialiasEnabled = true;
    for (auto& page : _atlasTextures) {
        page.second->setAntiAliasTexParameters();
    }
}

void FontAtlas::setAliasTexParameters() {
    if (!_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = false;
    for (auto& page : _atlasTextures) {
        page.second->setAliasTexParameters();
    }
}

} // namespace tess
