// The process-wide registry of sprite frames by name, and the loader of
// sprite sheets: a texture atlas plus a property list naming the pictures
// inside it (formats 0 to 3, see addSpriteFramesWithDictionary).
//
// Ownership: the cache holds one reference on every stored frame. Frames
// whose names end in ".9.png" get their nine-patch cap insets read from the
// atlas image and recorded in the texture.
//
// Failure: a missing property list or texture, or a dictionary refused as a
// whole, is logged and changes nothing (the list is not marked loaded); a
// malformed entry is logged and skipped, the others still load. Broken
// preconditions (empty names, a null frame) are logged as "Assert failed".
//
// Main thread only; nothing is locked. The Director drops unused frames when
// it purges cached data and destroys the instance when it resets.
#pragma once

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

#include <memory>
#include <set>
#include <string>

namespace tess {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache : public Ref {
public:
    static constexpr ssize_t kInitialCapacity = 20;

    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;

    bool init();

    // The atlas is the property list's "metadata"/"textureFileName" (beside
    // the list), else the list's name with its extension replaced by ".png".
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // The property list's text in memory; not recorded as loaded.
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    void addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);

    void removeSpriteFrames();
    // Drops every frame that only the cache holds; when any went, every
    // property list counts as not loaded again.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromDictionary(ValueMap& dictionary);
    void removeSpriteFramesFromTexture(Texture2D* texture);

    // The frame stored under the name or under the frame name an alias
    // maps to; null when there is none.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

protected:
    SpriteFrameCache() = default;

private:
    // The dictionary pass; false when the dictionary is refused as a whole.
    bool addFramesFromDictionary(ValueMap& dictionary, Texture2D* texture);
    void eraseFrames(const std::vector<std::string>& names);

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::unique_ptr<std::set<std::string>> _loadedFileNames;
};

} // namespace tess
