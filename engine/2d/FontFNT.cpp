/*
 * Reads bitmap-font descriptions, in text or binary form, and turns them into kerning values and
 * letter atlases. FNTConfigLoadFile parses a file once and shares the resulting configuration
 * between fonts; parseConfigFile picks the form from the first bytes, and both parsers fill the
 * same glyph and kerning tables. FontFNT::create then makes sure the page image loads, and
 * createFontAtlas converts the parsed glyphs into letter definitions. A parse reports success by
 * returning the set of character codes, so a null set means the configuration must not be used.
 */
#include "engine/2d/FontFNT.h"

#include "engine/2d/FontAtlas.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/base/Map.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tess {
namespace {

// Text form: one line at a time in a buffer of this many bytes, its last
// one the terminating zero.
constexpr size_t kLineBufferSize = 512;
// Binary form: the header ("BMF" and the version byte), a block header
// (type and 32-bit size), and the block sizes and record sizes read.
constexpr size_t kBinaryHeaderSize = 4;
constexpr unsigned char kBinaryVersion = 3;
// One type byte plus four size bytes; the size counts the block's content without this header.
constexpr size_t kBlockHeaderSize = 5;
constexpr unsigned char kBlockInfo = 1;
constexpr unsigned char kBlockCommon = 2;
constexpr unsigned char kBlockPages = 3;
constexpr unsigned char kBlockChars = 4;
constexpr unsigned char kBlockKerning = 5;
constexpr size_t kInfoBlockMinSize = 11;   // padding in bytes 7 to 10
constexpr size_t kCommonBlockMinSize = 10; // page count in bytes 8 and 9
// Bytes 0 to 17 are read; the last two of each record are stepped over.
constexpr size_t kCharRecordSize = 20;
constexpr size_t kKerningRecordSize = 10;

// Parsed configurations by the file name as requested. Null until the first load and again after
// FontFNT::purgeCachedData.
Map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

// Offsets, advances and kerning amounts can be negative: the bytes FE FF load as 65534 and become
// -2.
int16_t loadS16LE(const unsigned char* p) { return int16_t(bytes::loadU16LE(p)); }

// Values of a text line: each key is searched from where the previous value
// began, and its value scanned after optional white space. False when the
// key is missing or no number follows it.
class LineScanner {
public:
    explicit LineScanner(const char* line) : _cursor(line) {}

    // A plain substring search that moves the cursor only on a match, to just behind the key. Keys
    // must therefore be asked for in the order they stand in the line: after "id=" in "char id=65
    // x=2", the cursor is at "65 x=2" and "x=" is found from there.
    bool seek(const char* key) {
        const char* found = std::strstr(_cursor, key);
        if (found == nullptr) return false;
        _cursor = found + std::strlen(key);
        return true;
    }
    // The end pointer tells a missing number from a real 0. The cursor stays at the start of the
    // value; only readIntList moves on to _valueEnd.
    bool readLong(long& out) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(_cursor, &end, 10);
        if (end == _cursor) return false;
        out = value;
        _valueEnd = end;
        return true;
    }
    bool readInt(const char* key, int& out) {
        long value = 0;
        if (!seek(key) || !readLong(value)) return false;
        // Clamped instead of cut, so a number too large for an int becomes INT_MAX and keeps its
        // sign.
        out = int(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
        return true;
    }
    bool readShort(const char* key, short& out) {
        long value = 0;
        if (!seek(key) || !readLong(value)) return false;
        out = short(value); // the low 16 bits, as a 16-bit scan keeps them
        return true;
    }
    bool readUnsigned(const char* key, unsigned int& out) {
        if (!seek(key)) return false;
        char* end = nullptr;
        // strtoul accepts a minus sign and wraps, so "id=-1" is read as 4294967295.
        const unsigned long value = std::strtoul(_cursor, &end, 10);
        if (end == _cursor) return false;
        out = unsigned(value);
        return true;
    }
    bool readFloat(const char* key, float& out) {
        if (!seek(key)) return false;
        char* end = nullptr;
        const float value = std::strtof(_cursor, &end);
        if (end == _cursor) return false;
        out = value;
        return true;
    }
    // "%d,%d,%d,%d" after the key.
    bool readIntList(const char* key, int* values, int count) {
        // Values scanned before a failure stay in the array, so callers use it only after true.
        if (!seek(key)) return false;
        for (int i = 0; i < count; ++i) {
            long value = 0;
            if (!readLong(value)) return false;
            values[i] = int(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
            _cursor = _valueEnd;
            if (i + 1 < count) {
                // The comma must directly follow the number, while white space after it is skipped
                // by the next scan: "1, 2" passes and "1 ,2" fails.
                if (*_cursor != ',') return false;
                ++_cursor;
            }
        }
        return true;
    }

private:
    const char* _cursor;
    const char* _valueEnd = nullptr;
};

// A side passed as 0 fits, which lets the text parser test width and height one at a time.
bool pageSizeFits(int width, int height) {
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    return width <= maxTextureSize && height <= maxTextureSize;
}

} // namespace

// The caller gets no reference of its own and must retain the result to keep it. A file that fails
// is not remembered, so the next request parses it again.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile) {
    if (s_configurations == nullptr) {
        s_configurations = new Map<std::string, BMFontConfiguration*>();
    }
    BMFontConfiguration* configuration = s_configurations->at(fntFile);
    if (configuration == nullptr) {
        configuration = BMFontConfiguration::create(fntFile);
        if (configuration != nullptr) {
            s_configurations->insert(fntFile, configuration);
        }
    }
    return configuration;
}

// The two paths differ in who drops the creation reference: the autorelease pool on success,
// release at once on failure.
BMFontConfiguration* BMFontConfiguration::create(const std::string& FNTfile) {
    auto* configuration = new BMFontConfiguration();
    if (configuration->initWithFNTfile(FNTfile)) {
        configuration->autorelease();
        return configuration;
    }
    configuration->release();
    return nullptr;
}

BMFontConfiguration::~BMFontConfiguration() {
    purgeFontDefDictionary();
    purgeKerningDictionary();
    _atlasName.clear();
    delete _characterSet;
}

// The tables are emptied first because the parsers append to them. The old content is gone even
// when the new file fails; _characterSet is then null, though some glyphs may already have been
// added.
bool BMFontConfiguration::initWithFNTfile(const std::string& FNTfile) {
    purgeFontDefDictionary();
    purgeKerningDictionary();
    delete _characterSet;
    _characterSet = parseConfigFile(FNTfile);
    return _characterSet != nullptr;
}

std::string BMFontConfiguration::description() const {
    return StringUtils::format("<BMFontConfiguration = %08zX | Glphys:%d Kernings:%d | Image = %s>",
                               reinterpret_cast<size_t>(this), int(_fontDefs.size()),
                               int(_kerningPairs.size()), _atlasName.c_str());
}

// The result points into the _fontDefs vector, so it holds only until a definition is added or the
// table is purged.
const _BMFontDef* BMFontConfiguration::findFontDef(unsigned int charID) const {
    auto it = _fontDefIndex.find(charID);
    return it == _fontDefIndex.end() ? nullptr : &_fontDefs[it->second];
}

int BMFontConfiguration::findKerningAmount(unsigned int key) const {
    auto it = _kerningAmounts.find(key);
    return it == _kerningAmounts.end() ? 0 : it->second;
}

void BMFontConfiguration::purgeFontDefDictionary() {
    _fontDefs.clear();
    _fontDefIndex.clear();
}

void BMFontConfiguration::purgeKerningDictionary() {
    _kerningPairs.clear();
    _kerningAmounts.clear();
}

// The index is taken before the push, so it is the position the new definition will get. emplace
// keeps an existing entry: with code 65 at positions 3 and 9, findFontDef returns position 3,
// while the list holds both.
void BMFontConfiguration::addFontDef(const _BMFontDef& definition) {
    _fontDefIndex.emplace(definition.charID, _fontDefs.size());
    _fontDefs.push_back(definition);
}

// As with glyphs, the first amount given for a key is the one findKerningAmount returns.
void BMFontConfiguration::addKerning(unsigned int key, int amount) {
    _kerningPairs.emplace_back(key, amount);
    _kerningAmounts.emplace(key, amount);
}

// Returns a new set the caller owns, which initWithFNTfile stores in _characterSet. Glyphs,
// kerning, padding, line height and image name are written straight into the members along the
// way.
std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& controlFile) {
    Data data = FileUtils::getInstance()->getDataFromFile(controlFile);
    if (data.isNull()) {
        assertFailed("BMFontConfiguration::parseConfigFile | Open file error.");
        return nullptr;
    }
    const unsigned char* bytes = data.getBytes();
    const auto size = size_t(data.getSize());
    // The binary form is known by its first three bytes; anything else is taken as text.
    if (size >= 3 && std::memcmp(bytes, "BMF", 3) == 0) {
        return parseBinaryConfigFile(bytes, size, controlFile);
    }
    if (bytes[0] == 0) {
        log("tess: Error parsing FNTfile %s", controlFile.c_str());
        return nullptr;
    }

    auto* validCharsString = new std::set<unsigned int>();
    const char* text = reinterpret_cast<const char*>(bytes);
    char line[kLineBufferSize];
    size_t position = 0;
    bool failed = false;
    // Every line counts, the last one too when no line feed ends it.
    while (position < size && !failed) {
        const void* feed = std::memchr(text + position, '\n', size - position);
        const size_t lineEnd = feed != nullptr ? size_t(static_cast<const char*>(feed) - text) : size;
        // A line longer than 511 bytes is cut, and its rest is skipped because position moves past
        // the line feed, not past the copied part.
        const size_t length = std::min(lineEnd - position, kLineBufferSize - 1);
        std::memcpy(line, text + position, length);
        line[length] = '\0';
        // For a last line without a line feed this is size + 1, which ends the loop just as well.
        position = lineEnd + 1;

        // Lines are told apart by their beginnings, so the order matters: "chars c" has to come
        // before "char", which is also a prefix of "chars count=95". Lines matching none are
        // ignored. A carriage return before the line feed stays in the buffer, where the number
        // scans stop in front of it.
        if (std::strncmp(line, "info face", 9) == 0) {
            parseInfoArguments(line);
        } else if (std::strncmp(line, "common lineHeight", 17) == 0) {
            failed = !parseCommonArguments(line);
        } else if (std::strncmp(line, "page id", 7) == 0) {
            failed = !parseImageFileName(line, controlFile);
        } else if (std::strncmp(line, "chars c", 7) == 0) {
            // the character count: not needed
        } else if (std::strncmp(line, "char", 4) == 0) {
            _BMFontDef characterDefinition;
            // A character line lacking one of its fields is dropped alone and the file still
            // loads, unlike a bad common or page line, which ends the parse.
            if (parseCharacterDefinition(line, &characterDefinition)) {
                addFontDef(characterDefinition);
                validCharsString->insert(characterDefinition.charID);
            }
        } else if (std::strncmp(line, "kerning first", 13) == 0) {
            parseKerningEntry(line);
        }
    }
    // Only the set is freed here; what the earlier lines put into the members stays until the
    // configuration is purged or destroyed.
    if (failed) {
        delete validCharsString;
        return nullptr;
    }
    return validCharsString;
}

// Walks the blocks after the 4-byte header, with remains holding the bytes from cursor to the end
// of the data. Each size is tested against remains before the cursor moves, so no block is read
// past the end. Blocks of an unknown type are stepped over by their size.
std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data,
                                                                   unsigned long size,
                                                                   const std::string& controlFile) {
    auto fail = [](const char* message) -> std::set<unsigned int>* {
        assertFailed(message);
        return nullptr;
    };
    // The caller has checked three bytes only, and the version is the fourth.
    if (size < kBinaryHeaderSize) {
        return fail("BMFontConfiguration: the binary file ends inside its header");
    }
    if (data[3] != kBinaryVersion) {
        return fail("Only version 3 is supported");
    }

    // Held by a unique_ptr so that every failing return frees it; release at the end passes it to
    // the caller.
    auto validCharsString = std::make_unique<std::set<unsigned int>>();
    size_t remains = size - kBinaryHeaderSize;
    const unsigned char* cursor = data + kBinaryHeaderSize;
    while (remains > 0) {
        // One to four bytes left after the last block also count as a failure.
        if (remains < kBlockHeaderSize) {
            return fail("BMFontConfiguration: a block header runs past the end of the file");
        }
        const unsigned char blockId = cursor[0];
        const size_t blockSize = bytes::loadU32LE(cursor + 1);
        cursor += kBlockHeaderSize;
        remains -= kBlockHeaderSize;
        // Compared with what remains instead of adding the size to the cursor, so a huge size
        // cannot overflow the sum.
        if (blockSize > remains) {
            return fail("BMFontConfiguration: a block runs past the end of the file");
        }
        const unsigned char* block = cursor;

        if (blockId == kBlockInfo) {
            if (blockSize < kInfoBlockMinSize) {
                return fail("BMFontConfiguration: the info block is too short");
            }
            _padding.top = block[7];
            _padding.right = block[8];
            _padding.bottom = block[9];
            _padding.left = block[10];
        } else if (blockId == kBlockCommon) {
            if (blockSize < kCommonBlockMinSize) {
                return fail("BMFontConfiguration: the common block is too short");
            }
            _commonHeight = bytes::loadU16LE(block);
            // Width and height of the page, in bytes 4 to 7 of the block.
            if (!pageSizeFits(bytes::loadU16LE(block + 4), bytes::loadU16LE(block + 6))) {
                return fail("LabelBMFont: page can't be larger than supported");
            }
            if (bytes::loadU16LE(block + 8) != 1) {
                return fail("BitfontAtlas: only supports 1 page");
            }
        } else if (blockId == kBlockPages) {
            const void* end = std::memchr(block, '\0', blockSize);
            if (end == nullptr) {
                return fail("Block size should be less then string");
            }
            // Reads up to the first zero, which the test above has found inside the block. Bytes
            // of the block behind that zero are ignored.
            const std::string name(reinterpret_cast<const char*>(block));
            _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, controlFile);
        } else if (blockId == kBlockChars) {
            // The count comes from the block size. A tail shorter than a record is left out: 50
            // bytes hold 2 records, and the 10 left over are passed with the block.
            for (size_t i = 0; i < blockSize / kCharRecordSize; ++i) {
                const unsigned char* record = block + i * kCharRecordSize;
                _BMFontDef definition;
                definition.charID = bytes::loadU32LE(record);
                definition.rect = Rect(float(bytes::loadU16LE(record + 4)), float(bytes::loadU16LE(record + 6)),
                                       float(bytes::loadU16LE(record + 8)), float(bytes::loadU16LE(record + 10)));
                definition.xOffset = loadS16LE(record + 12);
                definition.yOffset = loadS16LE(record + 14);
                definition.xAdvance = loadS16LE(record + 16);
                addFontDef(definition);
                validCharsString->insert(definition.charID);
            }
        } else if (blockId == kBlockKerning) {
            for (size_t i = 0; i < blockSize / kKerningRecordSize; ++i) {
                const unsigned char* record = block + i * kKerningRecordSize;
                // A record is two 32-bit codes and a signed 16-bit amount. The key comes from the
                // same kerningKey function that getHorizontalKerningForChars uses, so stored and
                // asked pairs match.
                addKerning(kerningKey(bytes::loadU32LE(record), bytes::loadU32LE(record + 4)),
                           loadS16LE(record + 8));
            }
        }
        cursor += blockSize;
        remains -= blockSize;
    }
    return validCharsString.release();
}

void BMFontConfiguration::parseInfoArguments(const char* line) {
    LineScanner scanner(line);
    int values[4];
    // Read into a local array first, so the padding changes only when all four numbers are there.
    if (scanner.readIntList("padding=", values, 4)) {
        _padding.top = values[0];
        _padding.right = values[1];
        _padding.bottom = values[2];
        _padding.left = values[3];
    }
}

// False only for a page that is too large or a page count other than 1. A missing key ends the
// reading with true, and what was read before it is kept.
bool BMFontConfiguration::parseCommonArguments(const char* line) {
    LineScanner scanner(line);
    int lineHeight = 0;
    if (!scanner.readInt("lineHeight=", lineHeight)) return true;
    _commonHeight = lineHeight;
    int pageWidth = 0;
    int pageHeight = 0;
    if (!scanner.readInt("scaleW=", pageWidth)) return true;
    if (!pageSizeFits(pageWidth, 0)) {
        assertFailed("LabelBMFont: page can't be larger than supported");
        return false;
    }
    if (!scanner.readInt("scaleH=", pageHeight)) return true;
    if (!pageSizeFits(0, pageHeight)) {
        assertFailed("LabelBMFont: page can't be larger than supported");
        return false;
    }
    int pages = 0;
    if (scanner.readInt("pages=", pages) && pages != 1) {
        assertFailed("BitfontAtlas: only supports 1 page");
        return false;
    }
    return true;
}

bool BMFontConfiguration::parseImageFileName(const char* line, const std::string& fntFile) {
    int pageId = -1;
    // Only page 0 is accepted; a line without a number fails as well.
    if (std::sscanf(line, "page id=%d", &pageId) != 1 || pageId != 0) {
        assertFailed("LabelBMFont file could not be found");
        return false;
    }
    const char* open = std::strchr(line, '"');
    const char* close = open != nullptr ? std::strchr(open + 1, '"') : nullptr;
    if (close == nullptr) {
        return true; // no quoted name: the line says nothing usable
    }
    // Takes what stands between the quotes, so file="my font.png" keeps its space. The name is
    // then resolved relative to the font file.
    const std::string name(open + 1, close);
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
    return true;
}

// The reads are chained in the order the fields stand in the line, as LineScanner needs, and the
// first missing one stops the chain. The definition may be partly filled on false, so the caller
// adds it only on true.
bool BMFontConfiguration::parseCharacterDefinition(const char* line,
                                                   _BMFontDef* characterDefinition) {
    LineScanner scanner(line);
    float x = 0, y = 0, width = 0, height = 0;
    if (!scanner.readUnsigned("id=", characterDefinition->charID) || !scanner.readFloat("x=", x) ||
        !scanner.readFloat("y=", y) || !scanner.readFloat("width=", width) ||
        !scanner.readFloat("height=", height) ||
        !scanner.readShort("xoffset=", characterDefinition->xOffset) ||
        !scanner.readShort("yoffset=", characterDefinition->yOffset) ||
        !scanner.readShort("xadvance=", characterDefinition->xAdvance)) {
        return false;
    }
    characterDefinition->rect = Rect(x, y, width, height);
    return true;
}

void BMFontConfiguration::parseKerningEntry(const char* line) {
    LineScanner scanner(line);
    int first = 0, second = 0, amount = 0;
    // All three numbers are needed; an entry without one of them is dropped silently.
    if (scanner.readInt("first=", first) && scanner.readInt("second=", second) &&
        scanner.readInt("amount=", amount)) {
        addKerning(kerningKey(unsigned(first), unsigned(second)), amount);
    }
}

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = FNTConfigLoadFile(fntFilePath);
    if (configuration == nullptr) {
        return nullptr;
    }
    TextureCache* cache = TextureCache::getInstance();
    // Loads the image now, so that a missing one fails here and not later. The texture is not kept
    // by the font; createFontAtlas asks the cache for it again.
    if (cache == nullptr || cache->addImage(configuration->getAtlasName()) == nullptr) {
        return nullptr;
    }
    auto* font = new FontFNT(configuration, imageOffset);
    font->autorelease();
    return font;
}

// Fonts still alive keep their configuration through their own reference. The next
// FNTConfigLoadFile makes a new map and parses the files afresh.
void FontFNT::purgeCachedData() {
    if (s_configurations != nullptr) {
        s_configurations->clear();
        delete s_configurations;
        s_configurations = nullptr;
    }
}

FontFNT::FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset)
    : _configuration(theContfig) {
    _configuration->retain();
    const float scale = Texture2D::getContentScaleFactor();
    // Converted to the unit of the letter cells, so createFontAtlas can add it directly: an offset
    // of (10, 4) at scale 2 is kept as (5, 2).
    _imageOffset = Vec2(imageOffset.x / scale, imageOffset.y / scale);
}

FontFNT::~FontFNT() { _configuration->release(); }

// Entry i is the kerning between letters i - 1 and i, and entry 0 stays 0: with A-V at -2 and V-A
// at -1, "AVA" gives 0, -2, -1. There is one entry per 16-bit unit. The array is made with new[]
// and passes to the caller; an empty text gives null and a count of 0.
int* FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                               int& outNumLetters) const {
    outNumLetters = int(text.length());
    if (outNumLetters == 0) {
        return nullptr;
    }
    int* sizes = new int[size_t(outNumLetters)]();
    for (int i = 1; i < outNumLetters; ++i) {
        sizes[i] = getHorizontalKerningForChars(text[size_t(i) - 1], text[size_t(i)]);
    }
    return sizes;
}

int FontFNT::getHorizontalKerningForChars(unsigned short firstChar,
                                          unsigned short secondChar) const {
    // Spares the key and the lookup for fonts without kerning.
    if (!_configuration->hasKerning()) {
        return 0;
    }
    return _configuration->findKerningAmount(BMFontConfiguration::kerningKey(firstChar, secondChar));
}

// Returns an atlas carrying its creation reference, or null. The atlas is made first, so each
// failing path has to release it, which also drops the reference it took on this font.
FontAtlas* FontFNT::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);
    const std::set<unsigned int>* characters = _configuration->getCharacterSet();
    // Glyphs, a character set and a line height are all required; a height of 0 is what remains
    // when the file gave none.
    if (_configuration->getFontDefDictionary().empty() || characters == nullptr ||
        characters->empty() || _configuration->getCommonHeight() == 0) {
        atlas->release();
        return nullptr;
    }
    atlas->setLineHeight(float(_configuration->getCommonHeight()));

    const float scale = Texture2D::getContentScaleFactor();
    for (const _BMFontDef& definition : _configuration->getFontDefDictionary()) {
        FontLetterDefinition letter;
        // Cell position and size are divided by the content scale, while offsets and advance stay
        // in pixels. At scale 2, x = 64 with a stored image offset of 5 gives u = 64 / 2 + 5 = 37.
        letter.u = definition.rect.origin.x / scale + _imageOffset.x;
        letter.v = definition.rect.origin.y / scale + _imageOffset.y;
        letter.width = definition.rect.size.width / scale;
        letter.height = definition.rect.size.height / scale;
        letter.offsetX = float(definition.xOffset);
        letter.offsetY = float(definition.yOffset);
        letter.textureIndex = 0;
        letter.valid = true;
        letter.advanceX = definition.xAdvance;
        atlas->addLetterDefinition(char16_t(definition.charID & 0xFFFF), letter);
    }

    TextureCache* cache = TextureCache::getInstance();
    // The image may have left the cache since create, so it is requested again and can still fail.
    Texture2D* texture = cache != nullptr ? cache->addImage(_configuration->getAtlasName()) : nullptr;
    if (texture == nullptr) {
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    return atlas;
}

} // namespace tess
