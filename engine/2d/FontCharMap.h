// Character maps: one image cut into a grid of equal cells, one character
// per cell, taken row by row from a first character code on. The font
// builds an atlas with a letter per cell and the image as page 0, and has no
// kerning. It is made from a char-map configuration file (a property list
// with "version" 1, "textureFilename" relative to the file's folder,
// "itemWidth", "itemHeight" and "firstChar"), from an image path with the
// cell size and first code, or from a loaded texture with the same numbers.
//
// create returns an autoreleased font, or null: an unsupported version
// (logged "Assert failed: Unsupported version. Upgrade the engine version"),
// an image that cannot be loaded, a null texture, or a cell width or height
// of 0 or less (logged). Main (GL) thread only.
#pragma once

#include "engine/2d/Font.h"

#include <string>

namespace tess {

class Texture2D;

class FontCharMap : public Font {
public:
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight,
                               int startCharMap);

    int* getHorizontalKerningForTextUTF16(const std::u16string& text,
                                          int& outNumLetters) const override;
    FontAtlas* createFontAtlas() override;

    ~FontCharMap() override = default;

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth),
          _itemHeight(itemHeight) {}

    Texture2D* _texture; // not retained: the texture cache or the caller keeps it
    int _mapStartChar;
    int _itemWidth;  // pixels
    int _itemHeight; // pixels
};

} // namespace tess
