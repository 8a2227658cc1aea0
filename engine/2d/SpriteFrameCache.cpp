/*
 * Reads atlas descriptions into named sprite frames and hands the frames out by name or alias.
 * Files, raw content and ready dictionaries all end in addFramesFromDictionary, which reads each
 * entry through an EntryReader, skips names already stored and attaches nine-patch insets to the
 * texture. The plist names that loaded successfully are kept in a set, so a second request for one
 * returns early. Removals that take plist names out of that set let the list be read again, and
 * such a read fills in only the frames that are gone.
 */
#include "engine/2d/SpriteFrameCache.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/base/GeometryStrings.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <cstdlib>

namespace tess {
namespace {

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

const char* const kNotAMap = "The value type isn't Type::MAP";
const char* const kNotAVector = "The value type isn't Type::VECTOR";
const char* const kNotAScalar = "Only base type (bool, string, float, double, int) could be converted";

// Values of these kinds have no single scalar or text form, so readers test for them before
// converting.
bool isContainer(const Value& value) {
    const Value::Type type = value.getType();
    return type == Value::Type::VECTOR || type == Value::Type::MAP || type == Value::Type::INT_KEY_MAP;
}

// The entry's values under the format's keys. A missing key reads as zero,
// false or empty; a container where a scalar or text is due marks the
// entry malformed (logged once per value).
class EntryReader {
public:
    // Keeps a reference to the entry, so the dictionary must outlive the reader.
    explicit EntryReader(const ValueMap& entry) : _entry(entry) {}

    bool ok() const { return _ok; }
    float number(const char* key) { return scalar(key).asFloat(); }
    int integer(const char* key) { return scalar(key).asInt(); }
    bool boolean(const char* key) { return scalar(key).asBool(); }
    std::string text(const char* key) { return scalar(key).asString(); }
    Vec2 point(const char* key) { return PointFromString(text(key)); }
    Size size(const char* key) { return SizeFromString(text(key)); }
    Rect rect(const char* key) { return RectFromString(text(key)); }

    // The texts of a list of names; a missing key or another kind marks the
    // entry malformed.
    std::vector<std::string> texts(const char* key) {
        // An item that is itself a container discards the names gathered so far, so the caller
        // gets either the whole list or none of it.
        std::vector<std::string> out;
        auto found = _entry.find(key);
        if (found == _entry.end() || found->second.getType() != Value::Type::VECTOR) {
            fail(kNotAVector);
            return out;
        }
        for (const Value& item : found->second.asValueVector()) {
            if (isContainer(item)) {
                fail(kNotAScalar);
                return {};
            }
            out.push_back(item.asString());
        }
        return out;
    }

private:
    const Value& scalar(const char* key) {
        auto found = _entry.find(key);
        // A missing key is not an error: the shared null value converts to zero, false or empty
        // text, and the entry stays valid.
        if (found == _entry.end()) return Value::Null;
        if (isContainer(found->second)) {
            fail(kNotAScalar);
            return Value::Null;
        }
        return found->second;
    }
    // The flag is never set back, so one bad value condemns the entry. Reading still goes on with
    // null values, which lets a single pass log every bad value of the entry.
    void fail(const char* message) {
        assertFailed(message);
        _ok = false;
    }

    const ValueMap& _entry;
    bool _ok = true;
};

// The common form into which every supported format is read. Sizes and positions are in pixels, as
// the full SpriteFrame creator expects; aliases are filled by format 3 alone.
struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

void warn(const std::string& message) {
    log("%s : %s", "addSpriteFramesWithDictionary", message.c_str());
}

// Always returns a geometry, even for a malformed entry; the caller must check reader.ok() before
// using it. The format decides which keys are read and whether rotation and aliases exist at all.
FrameGeometry readFrame(EntryReader& reader, int format) {
    FrameGeometry frame;
    switch (format) {
        case 0: {
            const float x = reader.number("x");
            const float y = reader.number("y");
            const float w = reader.number("width");
            const float h = reader.number("height");
            const float ox = reader.number("offsetX");
            const float oy = reader.number("offsetY");
            int ow = reader.integer("originalWidth");
            int oh = reader.integer("originalHeight");
            // The ok() test keeps this warning away from malformed entries, where a zero may only
            // stand for a value that could not be read.
            if (reader.ok() && (ow == 0 || oh == 0)) {
                warn("tess: WARNING: originalWidth/Height not found on the SpriteFrame. AnchorPoint won't "
                     "work as expected. Regenrate the .plist");
            }
            // Negative sizes are accepted and lose their sign: an originalWidth of -64 gives 64.
            ow = std::abs(ow);
            oh = std::abs(oh);
            frame.rect = Rect(x, y, w, h);
            frame.offset = Vec2(ox, oy);
            frame.originalSize = Size(float(ow), float(oh));
            break;
        }
        case 1:
        case 2:
            frame.rect = reader.rect("frame");
            // Format 1 has no rotation, so a "rotated" key in such an entry is ignored and the
            // frame stays upright.
            if (format == 2) frame.rotated = reader.boolean("rotated");
            frame.offset = reader.point("offset");
            frame.originalSize = reader.size("sourceSize");
            break;
        case 3: {
            const Size spriteSize = reader.size("spriteSize");
            frame.offset = reader.point("spriteOffset");
            frame.originalSize = reader.size("spriteSourceSize");
            const Rect textureRect = reader.rect("textureRect");
            frame.rotated = reader.boolean("textureRotated");
            // Only the origin of textureRect is used; the size comes from spriteSize. A
            // textureRect of {{10,20},{40,30}} with a spriteSize of {30,40} gives a rect at (10,
            // 20) of 30 x 40.
            frame.rect = Rect(textureRect.origin, spriteSize);
            // In this format the list is required, though it may be empty: without the key the
            // entry is malformed and its frame is skipped.
            frame.aliases = reader.texts("aliases");
            break;
        }
        default:
            break;
    }
    return frame;
}

// Answers null both when there is no texture cache and when the image cannot be loaded, so callers
// need one check only.
Texture2D* loadTexture(const std::string& path) {
    TextureCache* cache = TextureCache::getInstance();
    return cache != nullptr ? cache->addImage(path) : nullptr;
}

// The atlas image for nine-patch borders, decoded on first need and
// dropped when the pass ends.
class AtlasImage {
public:
    explicit AtlasImage(Texture2D* texture) : _texture(texture) {}
    ~AtlasImage() {
        if (_image != nullptr) _image->release();
    }
    Image* get() {
        // The pointer is set before decoding, so a failed decode is not tried again for the next
        // nine-patch frame of the same pass.
        if (_image == nullptr) {
            _image = new Image();
            TextureCache* cache = TextureCache::getInstance();
            // The texture cache is asked which file the texture came from, because the pixels are
            // decoded again from that file.
            const std::string path = cache != nullptr ? cache->getTextureFilePath(_texture) : std::string();
            // A failed decode leaves an image without pixels, which the
            // nine-patch parser refuses.
            (void)_image->initWithImageFile(path);
        }
        return _image;
    }

private:
    Texture2D* _texture;
    Image* _image = nullptr;
};

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Created on first use and kept until destroyInstance; a call after that builds a new, empty
    // cache.
    if (s_sharedSpriteFrameCache == nullptr) {
        s_sharedSpriteFrameCache = new SpriteFrameCache();
        (void)s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance() {
    if (s_sharedSpriteFrameCache == nullptr) return;
    SpriteFrameCache* cache = s_sharedSpriteFrameCache;
    // The shared pointer is cleared before the release, so code that runs during destruction can
    // not reach the dying cache through it.
    s_sharedSpriteFrameCache = nullptr;
    cache->release();
}

SpriteFrameCache::~SpriteFrameCache() = default;

bool SpriteFrameCache::init() {
    _spriteFrames.reserve(kInitialCapacity);
    _spriteFramesAliases.reserve(size_t(kInitialCapacity));
    // The loading and removing methods use this set without testing the pointer, so init must run
    // before any of them.
    _loadedFileNames = std::make_unique<std::set<std::string>>();
    return true;
}

// Checks the dictionary as a whole first, then reads entry by entry. A false result comes from
// those first checks, before any frame or alias is stored, so a rejected dictionary leaves the
// cache unchanged. The file loaders record a plist as loaded only when this returns true.
bool SpriteFrameCache::addFramesFromDictionary(ValueMap& dictionary, Texture2D* texture) {
    auto framesEntry = dictionary.find("frames");
    if (framesEntry == dictionary.end() || framesEntry->second.getType() != Value::Type::MAP) {
        assertFailed(kNotAMap);
        return false;
    }
    // A dictionary without metadata, or whose metadata names no format, is read as format 0.
    int format = 0;
    auto metadataEntry = dictionary.find("metadata");
    if (metadataEntry != dictionary.end()) {
        if (metadataEntry->second.getType() != Value::Type::MAP) {
            assertFailed(kNotAMap);
            return false;
        }
        const ValueMap& metadata = metadataEntry->second.asValueMap();
        auto formatEntry = metadata.find("format");
        if (formatEntry != metadata.end()) format = formatEntry->second.asInt();
    }
    if (format < 0 || format > 3) {
        assertFailed("format is not supported for SpriteFrameCache addSpriteFramesWithDictionary:textureFilename:");
        return false;
    }

    // Lives outside the loop so that the atlas image is decoded at most once per call, and not at
    // all when no frame is a nine-patch.
    AtlasImage atlasImage(texture);
    NinePatchImageParser parser;
    for (const auto& entry : framesEntry->second.asValueMap()) {
        const std::string& name = entry.first;
        // The first frame stored under a name stays. If "a" is stored and the dictionary holds "a"
        // and "b", only "b" is read and added; the aliases listed for "a" are not looked at
        // either.
        if (_spriteFrames.at(name) != nullptr) continue;
        if (entry.second.getType() != Value::Type::MAP) {
            assertFailed(kNotAMap);
            continue;
        }
        EntryReader reader(entry.second.asValueMap());
        const FrameGeometry geometry = readFrame(reader, format);
        // Comes before the aliases are stored, so a malformed entry leaves no alias pointing to a
        // frame that was never made.
        if (!reader.ok()) continue;

        for (const std::string& alias : geometry.aliases) {
            if (_spriteFramesAliases.find(alias) != _spriteFramesAliases.end()) {
                warn(StringUtils::format("tess: WARNING: an alias with name %s already exists", alias.c_str()));
            }
            // The newest entry wins: if two frames list the same alias, the warning is logged and
            // the alias then leads to the one read last.
            _spriteFramesAliases[alias] = Value(name);
        }

        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, geometry.rect, geometry.rotated,
                                                            geometry.offset, geometry.originalSize);
        // The frame must exist first, since the parser takes its pixel rect and rotation, and the
        // texture files the resulting inset under the frame itself.
        if (texture != nullptr && NinePatchImageParser::isNinePatchImage(name)) {
            parser.setSpriteFrameInfo(atlasImage.get(), frame->getRectInPixels(), frame->isRotated());
            texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
        }
        _spriteFrames.insert(name, frame);
    }
    // True means that the dictionary was accepted, not that every entry gave a frame: malformed
    // entries are logged and passed over.
    return true;
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
    (void)addFramesFromDictionary(dictionary, texture);
}

// Finds the texture by itself: first the name in the metadata, then the plist's own name with
// another extension. Every early return leaves the plist unrecorded, so a later call tries again
// from the start.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    TESS_CHECK(!plist.empty(), "plist filename should not be nullptr");
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("tess: SpriteFrameCache: can not find %s", plist.c_str());
        return;
    }
    // Plists are recorded under the name as given, not under the full path, so two spellings of
    // one file count as two lists. The second is parsed again, but names already stored are
    // skipped.
    if (isSpriteFramesWithFileLoaded(plist)) return;

    ValueMap dictionary = files->getValueMapFromFile(fullPath);
    std::string texturePath;
    auto metadataEntry = dictionary.find("metadata");
    if (metadataEntry != dictionary.end() && metadataEntry->second.getType() == Value::Type::MAP) {
        const ValueMap& metadata = metadataEntry->second.asValueMap();
        auto nameEntry = metadata.find("textureFileName");
        if (nameEntry != metadata.end() && !isContainer(nameEntry->second)) {
            texturePath = nameEntry->second.asString();
        }
    }
    if (!texturePath.empty()) {
        // The texture name in the metadata is resolved relative to the plist, so the two files can
        // be moved together.
        texturePath = files->fullPathFromRelativeFile(texturePath, plist);
    } else {
        // A name without an extension gets ".png" appended whole.
        const size_t dot = plist.find_last_of('.');
        // For example, "ui/menu.plist" gives "ui/menu.png".
        texturePath = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
        log("tess: SpriteFrameCache: Trying to use file %s as texture", texturePath.c_str());
    }

    Texture2D* texture = loadTexture(texturePath);
    if (texture == nullptr) {
        log("tess: SpriteFrameCache: Couldn't load texture");
        return;
    }
    if (addFramesFromDictionary(dictionary, texture)) _loadedFileNames->insert(plist);
}

// The texture is loaded before the plist is touched, so a bad image name leaves the frames and the
// set of loaded lists as they were.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    TESS_CHECK(!textureFileName.empty(), "texture name should not be null");
    Texture2D* texture = loadTexture(textureFileName);
    if (texture == nullptr) {
        log("tess: SpriteFrameCache: couldn't load texture file. File not found %s", textureFileName.c_str());
        return;
    }
    addSpriteFramesWithFile(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (isSpriteFramesWithFileLoaded(plist)) return;
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plist));
    // A plist that yields no "frames" map is not recorded, so the next request reads the file
    // again.
    if (addFramesFromDictionary(dictionary, texture)) _loadedFileNames->insert(plist);
}

// Content has no name to record, so each call parses it again; names already stored are still
// skipped.
void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
    ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
    (void)addFramesFromDictionary(dictionary, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames->count(plist) != 0;
}

// Unlike the dictionary path, this does not look whether the name is already taken.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    _spriteFrames.insert(frameName, frame);
}

// The three stores are emptied together: a remaining alias would lead to no frame, and a remaining
// plist name would stop that list from being loaded again.
void SpriteFrameCache::removeSpriteFrames() {
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames->clear();
}

void SpriteFrameCache::eraseFrames(const std::vector<std::string>& names) { _spriteFrames.erase(names); }

// Drops the frames that nothing but the cache holds. Names are gathered first and erased after the
// loop, because erasing inside it would disturb the iteration.
void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    for (const auto& entry : _spriteFrames) {
        SpriteFrame* frame = entry.second;
        // A count of one is the cache's own reference. A newly made frame still waiting in the
        // autorelease pool has a higher count and is kept.
        if (frame->getReferenceCount() != 1) continue;
        unused.push_back(entry.first);
        // Done while the cache still holds the frame, since the inset is found by the frame and
        // the erase below may destroy it.
        if (Texture2D* texture = frame->getTexture()) texture->removeSpriteFrameCapInset(frame);
        log("tess: SpriteFrameCache: removing unused frame: %s", entry.first.c_str());
    }
    eraseFrames(unused);
    // Which list a frame came from is not known: every list may be read again.
    if (!unused.empty()) _loadedFileNames->clear();
}

// Accepts a frame name or an alias. An alias removes the frame it leads to and itself; other
// aliases of that frame stay in the table.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    const std::string key = _spriteFramesAliases[name].asString();
    if (!key.empty()) {
        _spriteFrames.erase(key);
        _spriteFramesAliases.erase(name);
    } else {
        _spriteFrames.erase(name);
    }
    // The next load of any list parses it again, but frames still stored are kept, since their
    // names are taken.
    _loadedFileNames->clear();
}

// The names to remove come from the file, so it must still be readable. Frames are matched by name
// alone: one that another list stored under the same name goes too.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plist));
    if (dictionary.empty()) {
        log("tess:SpriteFrameCache:removeSpriteFramesFromFile: create dict by %s fail.", plist.c_str());
        return;
    }
    removeSpriteFramesFromDictionary(dictionary);
    _loadedFileNames->erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
    ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
    if (dictionary.empty()) {
        log("tess:SpriteFrameCache:removeSpriteFramesFromFileContent: create dict by fail.");
        return;
    }
    removeSpriteFramesFromDictionary(dictionary);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(ValueMap& dictionary) {
    auto framesEntry = dictionary.find("frames");
    if (framesEntry == dictionary.end() || framesEntry->second.getType() != Value::Type::MAP) {
        assertFailed(kNotAMap);
        return;
    }
    const ValueMap frames = framesEntry->second.asValueMap();
    std::vector<std::string> stored;
    for (const auto& entry : frames) {
        if (_spriteFrames.at(entry.first) != nullptr) stored.push_back(entry.first);
    }
    eraseFrames(stored);
}

// Compares what getTexture answers, so a frame that is only named by file is matched through the
// texture cache's texture for that file.
void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    std::vector<std::string> matching;
    for (const auto& entry : _spriteFrames) {
        if (entry.second->getTexture() == texture) matching.push_back(entry.first);
    }
    eraseFrames(matching);
}

// A frame's own name is tried before the aliases, so an alias can not hide a stored frame of the
// same name. An unknown name gives null without a log. The frame is returned without an extra
// reference, so a caller that keeps it must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    SpriteFrame* frame = _spriteFrames.at(name);
    if (frame != nullptr) return frame;
    const std::string key = _spriteFramesAliases[name].asString();
    if (key.empty()) return nullptr;
    // Aliases are followed one step only: the key must be a frame name. It can be gone when the
    // frame was removed and the alias stayed, and that case is logged.
    frame = _spriteFrames.at(key);
    if (frame == nullptr) log("tess: SpriteFrameCache: Frame '%s' not found", name.c_str());
    return frame;
}

} // namespace tess
