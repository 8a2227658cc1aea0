/*
 * Maps a font request to a shared atlas through a string key. The getters differ only in the key
 * they compose and the font they can build; findOrBuild does the lookup, the building and the
 * storing for them. The map and the reference counts work together: a hit adds a reference,
 * releaseFontAtlas takes one off, and the entry goes with the last one. The key must therefore
 * carry whatever has to separate two atlases.
 */
#include "engine/2d/FontAtlasCache.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontCharMap.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/Texture2D.h"

#include <functional>
#include <vector>

namespace tess {

// Plain pointers that own nothing: an entry is valid only while some user still holds a reference,
// so users give atlases back through releaseFontAtlas, which removes the entry in time.
std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;

namespace {

// Counted before the closing "0" is added, so such a key has at most 250 characters.
constexpr size_t kImageKeyMaxLength = 249;

// The cached atlas under the key with one more reference, or the atlas of a
// newly built font stored under it (its creation reference the caller's).
FontAtlas* findOrBuild(std::unordered_map<std::string, FontAtlas*>& atlases,
                       const std::string& key, const std::function<Font*()>& makeFont) {
    auto it = atlases.find(key);
    if (it != atlases.end()) {
        it->second->retain();
        return it->second;
    }
    // Runs on a miss only. The font comes autoreleased and the new atlas retains it, so it lives
    // on with the atlas; when no atlas results, nothing is stored and a later request tries again.
    Font* font = makeFont();
    if (font == nullptr) {
        return nullptr;
    }
    FontAtlas* atlas = font->createFontAtlas();
    if (atlas == nullptr) {
        return nullptr;
    }
    atlases[key] = atlas;
    return atlas;
}

} // namespace

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size,
                                             bool useDistanceField) {
    std::string name = fontFileName;
    if (useDistanceField) {
        name += "df";
    }
    return name + std::to_string(size);
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const _ttfConfig* config) {
    if (config == nullptr) {
        return nullptr;
    }
    // An outline rules out the distance field. The same flag goes into the key and into the font:
    // "a.ttf" at size 24 with the field on gives "a.ttfdf24_outline_0", with an outline of 2
    // "a.ttf24_outline_2".
    const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize <= 0;
    const std::string key = generateFontName(config->fontFilePath, config->fontSize,
                                             useDistanceField) +
                            "_outline_" + std::to_string(config->outlineSize);
    return findOrBuild(_atlasMap, key, [&]() -> Font* {
        return FontFreeType::create(config->fontFilePath, config->fontSize, config->glyphs,
                                    config->customGlyphs, useDistanceField, config->outlineSize);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName,
                                           const Vec2& imageOffset) {
    return findOrBuild(_atlasMap, fontFileName + "0",
                       [&]() -> Font* { return FontFNT::create(fontFileName, imageOffset); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    return findOrBuild(_atlasMap, plistFile + "0",
                       [&]() -> Font* { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap) {
    if (texture == nullptr) {
        return nullptr;
    }
    // Texture name 7 with 16 x 32 cells from code 32 gives "name:7_16_32_320", the last 0 being
    // the suffix.
    const std::string key = StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth,
                                                itemHeight, startCharMap) +
                            "0";
    return findOrBuild(_atlasMap, key, [&]() -> Font* {
        return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth,
                                               int itemHeight, int startCharMap) {
    std::string name = StringUtils::format("name:%s_%d_%d_%d", charMapFile.c_str(), itemWidth,
                                           itemHeight, startCharMap);
    if (name.size() > kImageKeyMaxLength) {
        name.resize(kImageKeyMaxLength);
    }
    return findOrBuild(_atlasMap, name + "0", [&]() -> Font* {
        return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (atlas == nullptr) {
        return false;
    }
    // The caller has only the pointer, not the key, so the entries are searched by value.
    for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
        if (it->second == atlas) {
            // The count is read and the entry erased before release, because releasing the last
            // reference destroys the atlas. The return below keeps the erased iterator from being
            // used again.
            if (atlas->getReferenceCount() == 1) {
                _atlasMap.erase(it);
            }
            atlas->release();
            return true;
        }
    }
    return false;
}

void FontAtlasCache::purgeCachedData() {
    // Labels reacting to the events may give back or ask for atlases
    // meanwhile: walk a copy, and skip atlases already given back.
    const auto atlases = _atlasMap;
    for (const auto& entry : atlases) {
        auto it = _atlasMap.find(entry.first);
        // The pointer is compared as well as the key: a label may have had a fresh atlas stored
        // under the same key during this loop, and the copied pointer is then not to be followed.
        if (it != _atlasMap.end() && it->second == entry.second) {
            entry.second->purgeTexturesAtlas();
        }
    }
}

} // namespace tess
