/*
 * Turns a byte string into textured quads, one per byte, in the atlas inherited from AtlasNode.
 * The file-based initialisers resolve a texture, cell size and first code, then hand over to the
 * texture form, which prepares the atlas before setting the string. Setting a string makes room,
 * stores the text, rebuilds the quads and then updates the content size and draw count. Geometry
 * and texture coordinates are written only by the rebuild, while a colour change rewrites just the
 * vertex colours of the quads already there.
 */
#include "engine/2d/LabelAtlas.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <new>

namespace tess {
namespace {

constexpr int kCharMapVersion = 1;

} // namespace

LabelAtlas* LabelAtlas::create() {
    return autoreleaseIfInitialised(new (std::nothrow) LabelAtlas(), [](LabelAtlas*) { return true; });
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
    return autoreleaseIfInitialised(new (std::nothrow) LabelAtlas(), [&](LabelAtlas* label) {
        return label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& fntFile) {
    return autoreleaseIfInitialised(new (std::nothrow) LabelAtlas(),
                                    [&](LabelAtlas* label) { return label->initWithString(string, fntFile); });
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // Without a texture cache a null texture is passed on, so that case and a failed image load
    // meet in the texture form below.
    Texture2D* texture = cache != nullptr ? cache->addImage(charMapFile) : nullptr;
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth,
                                int itemHeight, int startCharMap) {
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, int(string.size()))) {
        return false;
    }
    // Must be set before setString, which builds the quads at once and subtracts this code from
    // each byte.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fntFile);
    const size_t slash = path.rfind('/');
    // The image name in the configuration is relative to the configuration file:
    // "fonts/digits.plist" gives the folder "fonts/".
    const std::string folder = (slash == std::string::npos ? path : path.substr(0, slash)) + "/";

    ValueMap dict = files->getValueMapFromFile(path);
    const auto version = dict.find("version");
    // A missing version entry is refused just like a different one, before any other key is read.
    if (version == dict.end() || version->second.asInt() != kCharMapVersion) {
        assertFailed("Unsupported version. Upgrade the engine version");
        return false;
    }
    // A missing key reads as 0, so without "firstChar" the cells count from byte value 0.
    auto intOf = [&dict](const char* key) {
        const auto it = dict.find(key);
        return it == dict.end() ? 0 : it->second.asInt();
    };
    const auto textureName = dict.find("textureFilename");
    const std::string texturePath =
        folder + (textureName == dict.end() ? std::string() : textureName->second.asString());
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The configuration gives cell sizes in pixels, while the node works in points. At a content
    // scale of 2, an itemWidth of 32 becomes 16 here, and updateAtlasValues multiplies it back to
    // 32 when it cuts the texture.
    const int width = int(float(intOf("itemWidth")) / scale);
    const int height = int(float(intOf("itemHeight")) / scale);
    const int startChar = intOf("firstChar");
    return initWithString(string, texturePath, width, height, startChar);
}

void LabelAtlas::setString(const std::string& label) {
    FrameDirty::mark();
    const ssize_t length = ssize_t(label.size());
    if (_textureAtlas != nullptr && length > _textureAtlas->getTotalQuads()) {
        if (!_textureAtlas->resizeCapacity(length)) {
            log("LabelAtlas: no room for a text of %zd characters", length);
        }
    }
    // Stored before the rebuild, because updateAtlasValues reads _string and not the argument.
    _string = label;
    updateAtlasValues();
    // The width counts bytes, not characters: five bytes in cells 16 wide give 80, and a two-byte
    // UTF-8 character takes two tiles.
    setContentSize(Size(float(length * _itemWidth), float(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues() {
    // Also keeps the division and remainder by _itemsPerRow below from running with zero.
    if (_itemsPerRow == 0 || _textureAtlas == nullptr) {
        return;
    }
    const ssize_t length = ssize_t(_string.size());
    TESS_CHECK(length <= _textureAtlas->getCapacity(), "updateAtlasValues: Invalid String length");

    Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = float(texture->getPixelsWide());
    const float textureHigh = float(texture->getPixelsHigh());
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = _ignoreContentScaleFactor ? float(_itemWidth) : float(_itemWidth) * scale;
    const float itemHeightInPixels = _ignoreContentScaleFactor ? float(_itemHeight) : float(_itemHeight) * scale;
    const int cellCount = _itemsPerRow * _itemsPerColumn;

    // Fetched anew on each rebuild, since setString may just have resized the store.
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    for (ssize_t i = 0; i < length; ++i) {
        // The outer cast wraps a byte below the first code to a high number: with a first code of
        // 46, byte 32 gives -14, which becomes 242 and fails the cell count test in a small map.
        const int cell = uint8_t(uint8_t(_string[size_t(i)]) - _mapStartChar);
        V3F_C4B_T2F_Quad& quad = quads[i];
        const float left = float(i * _itemWidth);
        if (cell >= cellCount) {
            // No cell in the image: the tile keeps its place and draws nothing.
            quad = V3F_C4B_T2F_Quad();
            // All four corners share one point, so the quad has no area, yet it keeps its index
            // and the next tile still starts one cell further on.
            quad.bl.vertices = quad.br.vertices = quad.tl.vertices = quad.tr.vertices = Vec3(left, 0, 0);
            quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
            continue;
        }
        const int row = cell / _itemsPerRow;
        const int column = cell % _itemsPerRow;

        // With 16 cells per row, cell 18 lies in row 1, column 2. For cells 32 pixels wide in a
        // texture of 512, it spans 64/512 = 0.125 to 0.1875 across.
        const float texLeft = float(column) * itemWidthInPixels / textureWide;
        const float texRight = texLeft + itemWidthInPixels / textureWide;
        const float texTop = float(row) * itemHeightInPixels / textureHigh;
        const float texBottom = texTop + itemHeightInPixels / textureHigh;

        quad.tl.texCoords = Tex2F(texLeft, texTop);
        quad.tr.texCoords = Tex2F(texRight, texTop);
        quad.bl.texCoords = Tex2F(texLeft, texBottom);
        quad.br.texCoords = Tex2F(texRight, texBottom);

        const float right = float(i * _itemWidth + _itemWidth);
        quad.bl.vertices = Vec3(left, 0, 0);
        quad.br.vertices = Vec3(right, 0, 0);
        quad.tl.vertices = Vec3(left, float(_itemHeight), 0);
        quad.tr.vertices = Vec3(right, float(_itemHeight), 0);

        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    }
    if (length > 0) {
        _textureAtlas->setDirty(true);
        FrameDirty::mark();
        const ssize_t totalQuads = _textureAtlas->getTotalQuads();
        // The total only grows here: going from 3 quads to 5 bytes adds 2, while a shorter text
        // leaves the total alone and setString lowers _quadsToDraw instead.
        if (length > totalQuads) {
            _textureAtlas->increaseTotalQuadsWith(length - totalQuads);
        }
    }
}

void LabelAtlas::updateColor() {
    FrameDirty::mark();
    if (_textureAtlas == nullptr) {
        return;
    }
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Scales the colour by the opacity, truncating: 200 at opacity 128 becomes 100. Alpha itself
    // stays as it is.
    if (_isOpacityModifyRGB) {
        const float scale = _displayedOpacity / 255.0f;
        color.r = uint8_t(int(color.r * scale));
        color.g = uint8_t(int(color.g * scale));
        color.b = uint8_t(int(color.b * scale));
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    // Bounded by the capacity as well as the text, so the loop stays inside the quad store.
    const ssize_t length = std::min(ssize_t(_string.size()), _textureAtlas->getCapacity());
    for (ssize_t index = 0; index < length; ++index) {
        quads[index].bl.colors = color;
        quads[index].br.colors = color;
        quads[index].tl.colors = color;
        quads[index].tr.colors = color;
        _textureAtlas->updateQuad(&quads[index], index);
    }
}

std::string LabelAtlas::getDescription() const {
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

} // namespace tess
