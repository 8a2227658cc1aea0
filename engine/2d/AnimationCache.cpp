/*
 * Turns parsed property lists into animations and stores them by name in one shared, lazily
 * created cache. A file goes through addAnimationsWithFile into addAnimationsWithDictionary, which
 * loads the listed sprite sheets and then hands the animations to the parser for their format. The
 * sheets must come first, because both parsers look up sprite frames by name in the
 * SpriteFrameCache. Small helpers check the kind of every value before converting it, so a wrongly
 * typed entry is skipped or replaced by a default while the rest of the list is still read. The
 * parsers add through getInstance(), so their results land in the shared cache whichever object
 * they run on.
 */
#include "engine/2d/AnimationCache.h"

#include "engine/2d/Animation.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <new>

namespace tess {
namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

// Returns a reference and copies nothing, so the map must outlive the result. An absent key gives
// the shared Value::Null, which lets callers test the type without a separate lookup check.
const Value& valueOf(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? Value::Null : found->second;
}

// The list under the key; an absent key or another kind gives none.
const ValueVector& listOf(const ValueMap& map, const char* key) {
    const Value& value = valueOf(map, key);
    return value.getType() == Value::Type::VECTOR ? value.asValueVector() : ValueVectorNull;
}

// A dictionary; anything else is reported as the conversion would.
bool isMap(const Value& value) {
    if (value.getType() == Value::Type::MAP) return true;
    assertFailed("The value type isn't Type::MAP");
    return false;
}

// An absent value has Type::NONE and passes as a scalar here. A caller that needs to tell absent
// from present must test for NONE itself, as the loop count in parseVersion2 does.
bool isScalar(const Value& value) {
    const Value::Type type = value.getType();
    return type != Value::Type::VECTOR && type != Value::Type::MAP && type != Value::Type::INT_KEY_MAP;
}

void logNoFrames(const std::string& name) {
    log("tess: AnimationCache: Animation '%s' found in dictionary without any frames - cannot add to animation "
        "cache.",
        name.c_str());
}

// The sprite frame of the given name, or null with the missing-frame line.
SpriteFrame* findFrame(const std::string& animationName, const Value& frameName) {
    const std::string name = isScalar(frameName) ? frameName.asString() : std::string();
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) {
        log("tess: AnimationCache: Animation '%s' refers to frame '%s' which is not currently in the "
            "SpriteFrameCache. This frame will not be added to the animation.",
            animationName.c_str(), name.c_str());
    }
    return frame;
}

} // namespace

AnimationCache* AnimationCache::getInstance() {
    if (s_sharedAnimationCache == nullptr) {
        // The nothrow allocation yields null on failure, so callers can receive null; the next
        // call then tries again.
        s_sharedAnimationCache = new (std::nothrow) AnimationCache();
        if (s_sharedAnimationCache != nullptr) (void)s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() {
    if (s_sharedAnimationCache == nullptr) return;
    AnimationCache* cache = s_sharedAnimationCache;
    // The pointer is cleared before the release, so code that runs during destruction and asks for
    // the instance does not get the dying one. A later getInstance() builds a new, empty cache.
    s_sharedAnimationCache = nullptr;
    cache->release();
}

bool AnimationCache::init() { return true; }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) {
    if (name.empty()) return;
    _animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name) { return _animations.at(name); }

// Format 1 has one delay for the whole animation: each frame lasts 1.0 unit and the unit is the
// delay. With three names and a delay of 0.2, every frame stands for 0.2. The animation plays
// once.
void AnimationCache::parseVersion1(const ValueMap& animations) {
    for (const auto& entry : animations) {
        const std::string& name = entry.first;
        if (!isMap(entry.second)) continue;
        const ValueMap& animationDict = entry.second.asValueMap();
        const ValueVector& frameNames = listOf(animationDict, "frames");
        const Value& delayValue = valueOf(animationDict, "delay");
        const float delay = isScalar(delayValue) ? delayValue.asFloat() : 0.0f;
        if (frameNames.empty()) {
            logNoFrames(name);
            continue;
        }

        // The size passed here only reserves room. The list starts empty, so its size later counts
        // just the frames that were found.
        Vector<AnimationFrame*> frames(static_cast<ssize_t>(frameNames.size()));
        for (const Value& frameName : frameNames) {
            SpriteFrame* spriteFrame = findFrame(name, frameName);
            if (spriteFrame == nullptr) continue;
            AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMapNull);
            if (frame != nullptr) frames.pushBack(frame);
        }
        if (frames.empty()) {
            log("tess: AnimationCache: None of the frames for animation '%s' were found in the SpriteFrameCache. "
                "Animation is not being added to the Animation Cache.",
                name.c_str());
            continue;
        }
        // A partly resolved animation is still stored, only shorter. With five names and two
        // unknown frames, three frames are kept and this warning follows the two lines logged by
        // findFrame.
        if (frames.size() != static_cast<ssize_t>(frameNames.size())) {
            log("tess: AnimationCache: An animation in your dictionary refers to a frame which is not in the "
                "SpriteFrameCache. Some or all of the frames for the animation '%s' may be missing.",
                name.c_str());
        }
        AnimationCache::getInstance()->addAnimation(Animation::create(frames, delay, 1), name);
    }
}

// Format 2 gives each frame its own length in delay units and optional user information. The real
// length is units times delayPerUnit: 3 units at 0.1 make 0.3. Entries that cannot be used are
// dropped one by one, and the animation is stored with whatever remains, even with no frames left.
void AnimationCache::parseVersion2(const ValueMap& animations) {
    for (const auto& entry : animations) {
        const std::string& name = entry.first;
        if (!isMap(entry.second)) continue;
        const ValueMap& animationDict = entry.second.asValueMap();
        const Value& loopsValue = valueOf(animationDict, "loops");
        const Value& restoreValue = valueOf(animationDict, "restoreOriginalFrame");
        const bool restoreOriginalFrame = isScalar(restoreValue) && restoreValue.asBool();
        const ValueVector& entries = listOf(animationDict, "frames");
        if (entries.empty()) {
            logNoFrames(name);
            continue;
        }

        Vector<AnimationFrame*> frames(static_cast<ssize_t>(entries.size()));
        for (const Value& frameValue : entries) {
            // Not an entry: skipped like a frame that cannot be found.
            if (!isMap(frameValue)) continue;
            const ValueMap& entryDict = frameValue.asValueMap();
            SpriteFrame* spriteFrame = findFrame(name, valueOf(entryDict, "spriteframe"));
            if (spriteFrame == nullptr) continue;
            const Value& unitsValue = valueOf(entryDict, "delayUnits");
            const float delayUnits = isScalar(unitsValue) ? unitsValue.asFloat() : 0.0f;
            const Value& notification = valueOf(entryDict, "notification");
            // Both branches are references to existing maps, so no temporary is made. A
            // notification of another kind counts as no user information.
            const ValueMap& userInfo =
                notification.getType() == Value::Type::MAP ? notification.asValueMap() : ValueMapNull;
            AnimationFrame* frame = AnimationFrame::create(spriteFrame, delayUnits, userInfo);
            if (frame != nullptr) frames.pushBack(frame);
        }

        const Value& delayValue = valueOf(animationDict, "delayPerUnit");
        const float delayPerUnit = isScalar(delayValue) ? delayValue.asFloat() : 0.0f;
        // A missing or non-scalar count means one loop. NONE has to be excluded explicitly because
        // isScalar accepts it. A negative count wraps in the cast: -1 becomes 4294967295 with a
        // 32-bit unsigned int.
        const unsigned int loops = (loopsValue.getType() != Value::Type::NONE && isScalar(loopsValue))
                                       ? static_cast<unsigned int>(loopsValue.asInt())
                                       : 1u;
        Animation* animation = Animation::create(frames, delayPerUnit, loops);
        animation->setRestoreOriginalFrame(restoreOriginalFrame);
        AnimationCache::getInstance()->addAnimation(animation, name);
    }
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist) {
    auto animationsEntry = dictionary.find("animations");
    if (animationsEntry == dictionary.end()) {
        log("tess: AnimationCache: No animations were found in provided dictionary.");
        return;
    }
    if (!isMap(animationsEntry->second)) return;
    const ValueMap& animations = animationsEntry->second.asValueMap();

    // A dictionary without "properties" is read as format 1. Once "properties" exists, its
    // "format" entry decides.
    int version = 1;
    auto propertiesEntry = dictionary.find("properties");
    if (propertiesEntry != dictionary.end()) {
        // Properties of another kind abandon the whole dictionary, before any sheet is loaded or
        // animation parsed.
        if (!isMap(propertiesEntry->second)) return;
        const ValueMap& properties = propertiesEntry->second.asValueMap();
        const Value& formatValue = valueOf(properties, "format");
        // A list or dictionary as the format gives 0, which matches no parser and ends in the
        // default case below.
        version = isScalar(formatValue) ? formatValue.asInt() : 0;
        FileUtils* files = FileUtils::getInstance();
        for (const Value& sheet : listOf(properties, "spritesheets")) {
            if (!isScalar(sheet)) continue;
            // Sheet names are relative to the property list, so plist must be the name of that
            // list and not of its folder.
            const std::string path = files->fullPathFromRelativeFile(sheet.asString(), plist);
            if (path.empty()) continue;
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
        }
    }

    switch (version) {
        case 1:
            parseVersion1(animations);
            break;
        case 2:
            parseVersion2(animations);
            break;
        default:
            // Sprite sheets loaded above stay in the SpriteFrameCache even when the format is
            // rejected here.
            assertFailed("Invalid animation format");
            break;
    }
}

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
    TESS_CHECK(!plist.empty(), "Invalid texture file name");
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plist);
    const ValueMap dictionary = files->getValueMapFromFile(path);
    // An empty dictionary is the only sign of failure tested, so a file that exists but yields no
    // entries is reported the same way.
    if (dictionary.empty()) {
        assertFailed("AnimationCache: File could not be found");
        return;
    }
    addAnimationsWithDictionary(dictionary, plist);
}

} // namespace tess
