/*
 * Turns a grid image into a font whose letters are equal cells. The three create overloads form a
 * chain: the configuration file yields an image path and numbers, the path yields a texture, and
 * the texture overload builds the font. createFontAtlas later does the cutting, from the texture
 * size and the cell size, and hands the texture to the atlas as its single page.
 */
#include "engine/2d/FontCharMap.h"

#include "engine/2d/FontAtlas.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace tess {
namespace {

constexpr int kConfigurationVersion = 1;

// Looks up with find because the dictionary is const; a missing key yields an empty Value.
Value lookUp(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? Value() : it->second;
}

// Cells of no width or height would cut the image into nothing.
bool cellSizeUsable(int itemWidth, int itemHeight) {
    if (itemWidth <= 0 || itemHeight <= 0) {
        assertFailed("FontCharMap: the item width and height must be above 0");
        return false;
    }
    return true;
}

Texture2D* loadImage(const std::string& path) {
    TextureCache* cache = TextureCache::getInstance();
    return cache != nullptr ? cache->addImage(path) : nullptr;
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    const std::string pathStr = FileUtils::getInstance()->fullPathForFilename(plistFile);
    const size_t slash = pathStr.find_last_of('/');
    const std::string relPathStr = (slash == std::string::npos ? pathStr : pathStr.substr(0, slash)) + "/";

    const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(pathStr);
    // Checked before the other keys are read, so a file of another version never has its numbers
    // used.
    if (lookUp(dict, "version").asInt() != kConfigurationVersion) {
        assertFailed("Unsupported version. Upgrade the engine version");
        return nullptr;
    }
    // The image is looked for beside the configuration file: "/res/digits.plist" naming
    // "digits.png" gives "/res/digits.png".
    const std::string textureFilename = relPathStr + lookUp(dict, "textureFilename").asString();
    const int width = lookUp(dict, "itemWidth").asInt();
    const int height = lookUp(dict, "itemHeight").asInt();
    const int startChar = lookUp(dict, "firstChar").asInt();
    return create(textureFilename, width, height, startChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight,
                                 int startCharMap) {
    // Tested before loading, so an unusable cell size does not put an image into the texture
    // cache.
    if (!cellSizeUsable(itemWidth, itemHeight)) {
        return nullptr;
    }
    Texture2D* texture = loadImage(charMapFile);
    if (texture == nullptr) {
        return nullptr;
    }
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight,
                                 int startCharMap) {
    TESS_CHECK(texture != nullptr, "FontCharMap: a char map needs a loaded texture", nullptr);
    // Repeated here because callers can enter with a texture directly; createFontAtlas divides by
    // both numbers.
    if (!cellSizeUsable(itemWidth, itemHeight)) {
        return nullptr;
    }
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    font->autorelease();
    return font;
}

// Null stands for no kerning at all, and outNumLetters is left as the caller set it.
int* FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& /*text*/,
                                                   int& /*outNumLetters*/) const {
    return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);

    // Taken in pixels because the cell size is in pixels too. The divisions drop a partial cell at
    // the right or bottom edge: a width of 100 with cells of 16 gives 6 per row.
    const Size size = _texture->getContentSizeInPixels();
    const int itemsPerColumn = int(size.height / float(_itemHeight));
    const int itemsPerRow = int(size.width / float(_itemWidth));
    atlas->setLineHeight(float(_itemHeight));

    // Cell positions and sizes are divided by the content scale, while the line height and the
    // advance stay in pixels. At scale 2 a 16 x 32 cell becomes 8 x 16 with an advance of 16.
    const float scale = Texture2D::getContentScaleFactor();
    FontLetterDefinition letter;
    letter.offsetX = 0;
    letter.offsetY = 0;
    letter.textureIndex = 0;
    letter.valid = true;
    letter.width = float(_itemWidth) / scale;
    letter.height = float(_itemHeight) / scale;
    letter.advanceX = _itemWidth;

    // Runs on across the rows. With 16 cells per row and a first code of 32, row 1, column 1 is
    // code 32 + 16 + 1 = 49, the digit 1.
    int charId = _mapStartChar;
    for (int row = 0; row < itemsPerColumn; ++row) {
        for (int col = 0; col < itemsPerRow; ++col) {
            letter.u = float(_itemWidth * col) / scale;
            letter.v = float(_itemHeight * row) / scale;
            atlas->addLetterDefinition(char16_t(charId & 0xFFFF), letter);
            ++charId;
        }
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace tess
