// One FontAtlas per font request, shared by every label that asks for it:
// the first request builds the font and its atlas, later ones get another
// reference on the same atlas, and the atlas is forgotten when its last
// user gives it back. Keys: a TrueType file with "df" when the distance
// field is used, the size, "_outline_" and the outline; a bitmap-font or
// char-map file with "0"; a char map from a texture or an image named by
// "name:" and its cell size and first character, then "0". The glyph set
// and a bitmap font's image offset are decided by the first request.
//
// The map holds no reference of its own. Requests return null (caching
// nothing) when the font cannot be built. Main thread only.
#pragma once

#include "engine/2d/Font.h"
#include "engine/math/Vec2.h"

#include <string>
#include <unordered_map>

namespace tess {

class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    FontAtlasCache() = delete;

    static std::string generateFontName(const std::string& fontFileName, int size,
                                        bool useDistanceField);

    // Each returns an atlas carrying one reference for the caller, who
    // gives it back with releaseFontAtlas; null when the font fails.
    [[nodiscard]] static FontAtlas* getFontAtlasTTF(const _ttfConfig* config);
    [[nodiscard]] static FontAtlas* getFontAtlasFNT(const std::string& fontFileName,
                                                    const Vec2& imageOffset = Vec2::ZERO);
    [[nodiscard]] static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    [[nodiscard]] static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth,
                                                        int itemHeight, int startCharMap);
    [[nodiscard]] static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile,
                                                        int itemWidth, int itemHeight,
                                                        int startCharMap);

    // Drops the caller's reference; the last one also forgets the entry.
    // False for null or an atlas the cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);

    // Asks every atlas to purge its pages (multi-page TrueType atlases post
    // their purge and reset events); removes no entry itself.
    static void purgeCachedData();

private:
    static std::unordered_map<std::string, FontAtlas*> _atlasMap;
};

} // namespace tess
