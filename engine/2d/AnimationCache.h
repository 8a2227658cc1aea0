// The process-wide store of named frame animations, filled in code or from
// animation property lists that name sprite frames of the sprite-frame
// cache (format 1: frame names and one delay; format 2: per-frame delay
// units and user information, loop count, restore flag). A list may ask
// for its sprite sheets to be loaded first ("properties"/"spritesheets").
//
// Ownership: the cache holds one reference on every stored animation;
// getAnimation does not retain for the caller.
//
// Failure: a missing file, a dictionary without "animations", an unknown
// format and frames missing from the sprite-frame cache are logged and
// skipped; what the cache held stays. Main thread only; nothing is locked.
#pragma once

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

#include <string>

namespace tess {

class Animation;

class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    AnimationCache() = default;
    ~AnimationCache() override = default;

    bool init();

    // Replaces (and releases) an animation already stored under the name.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // Not retained for the caller; null when there is none.
    Animation* getAnimation(const std::string& name);

    void addAnimationsWithFile(const std::string& plist);
    // plist names the file the dictionary came from: sprite sheets are
    // found beside it.
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);

private:
    // Both store into the shared cache.
    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    Map<std::string, Animation*> _animations;
};

} // namespace tess
