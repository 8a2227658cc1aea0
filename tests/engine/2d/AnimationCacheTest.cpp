// The animation cache and its property lists (formats 1 and 2, written by
// python's plistlib) over sprite frames already in the sprite-frame cache:
// missing frames, loops, restore flags, user information, replacement and
// the files and formats that add nothing.
#include "engine/2d/AnimationCache.h"

#include "engine/2d/Animation.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/2d/SpriteSheetTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Both placeholders are filled in by missingLine(), by text replacement and not by a printf call.
const char* const kMissing =
    "tess: AnimationCache: Animation '%s' refers to frame '%s' which is not currently in the SpriteFrameCache. "
    "This frame will not be added to the animation.";

// Each replacement takes the first placeholder still in the line, so the animation has to go in
// before the frame. An animation name that itself contained the placeholder would catch the second
// replacement.
std::string missingLine(const std::string& animation, const std::string& frame) {
    std::string line = kMissing;
    line.replace(line.find("%s"), 2, animation);
    line.replace(line.find("%s"), 2, frame);
    return line;
}

// Each test writes a property list into a temporary home, lets the cache load it through the file
// search path, and checks the stored animations and the logged lines. Frame names are resolved
// against the sprite-frame cache, which SetUp fills with three known names.
class AnimationCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starting from new instances drops the search paths, frames and animations that earlier
        // tests left in these process-wide objects.
        FileUtils::destroyInstance();
        FileUtils::getInstance()->addSearchPath(home.path());
        AnimationCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        // Only these three names can be resolved; any other name in a property list counts as a
        // missing frame. The frames share one texture and one rectangle because the tests tell
        // them apart by name.
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            SpriteFrameCache::getInstance()->addSpriteFrame(
                SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2)), name);
        }
        // Fetched after the old instance was destroyed, since a pointer taken earlier would
        // dangle.
        cache = AnimationCache::getInstance();
    }
    void TearDown() override {
        AnimationCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Gives back the reference that came from creating the texture with new in the member
        // initialiser.
        texture->release();
        FileUtils::destroyInstance();
    }
    void loadFile(const std::string& pythonLiteral) {
        // A failed assertion here leaves only this helper, not the calling test, which then goes
        // on without the file having been loaded.
        ASSERT_TRUE(writeFile(home.file("anim.plist"), plistText(pythonLiteral)));
        cache->addAnimationsWithFile("anim.plist");
    }
    // The returned animation is held by the pool and the cache, so a test may compare the pointer
    // as long as one of them keeps it.
    Animation* stored(const char* name) {
        Animation* a = Animation::create();
        cache->addAnimation(a, name);
        return a;
    }

    TempHome home;
    AnimationCache* cache = nullptr;
    Texture2D* texture = new Texture2D();
};

TEST_F(AnimationCacheTest, FormatOneSkipsMissingFramesAndSaysSo) {
    LogCapture logs;
    loadFile("{'animations':{'walk':{'frames':['a.png','gone.png','c.png'],'delay':0.2}}}");
    // The whole log is compared, so the order counts too: one line for the missing frame, then one
    // summary for the animation, and nothing else.
    EXPECT_EQ(logs.lines(),
              (std::vector<std::string>{
                  missingLine("walk", "gone.png"),
                  "tess: AnimationCache: An animation in your dictionary refers to a frame which is not in the "
                  "SpriteFrameCache. Some or all of the frames for the animation 'walk' may be missing."}));
    Animation* walk = cache->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    // Three names with one missing leave two frames, and "c.png" moves up to index 1. Each frame
    // lasts one unit of 0.2 s, which gives the duration of 0.4 s below.
    ASSERT_EQ(walk->getFrames().size(), 2);
    EXPECT_EQ(walk->getFrames().at(1)->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("c.png"));
    EXPECT_FLOAT_EQ(walk->getFrames().at(0)->getDelayUnits(), 1.0f);
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.2f);
    // The property list gives neither loops nor a restore flag, so these are the defaults: one
    // loop and no restoring.
    EXPECT_EQ(walk->getLoops(), 1u);
    EXPECT_FALSE(walk->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.4f);
}

TEST_F(AnimationCacheTest, FormatOneWithNoFrameFoundKeepsWhatWasStored) {
    Animation* before = stored("run");
    LogCapture logs;
    loadFile("{'animations':{'run':{'frames':['x','y'],'delay':0.1},'idle':{'frames':[],'delay':0.1}}}");
    EXPECT_TRUE(logs.contains(missingLine("run", "x")));
    EXPECT_TRUE(logs.contains(missingLine("run", "y")));
    EXPECT_TRUE(logs.contains("tess: AnimationCache: None of the frames for animation 'run' were found in the "
                              "SpriteFrameCache. Animation is not being added to the Animation Cache."));
    EXPECT_TRUE(logs.contains("tess: AnimationCache: Animation 'idle' found in dictionary without any frames - "
                              "cannot add to animation cache."));
    // With none of its frames found, the loaded animation is dropped and the one stored earlier
    // stays, as the same object.
    EXPECT_EQ(cache->getAnimation("run"), before);
    EXPECT_EQ(cache->getAnimation("idle"), nullptr);
}

TEST_F(AnimationCacheTest, FormatTwoReadsUnitsLoopsRestoreAndUserInfo) {
    // The adjacent literals join into one dictionary with three animations: one with all the
    // settings, one with almost none, and one with zero loops.
    loadFile("{'properties':{'format':2,'spritesheets':[]},'animations':{"
             "'wave':{'delayPerUnit':0.5,'loops':3,'restoreOriginalFrame':True,'frames':["
             "  {'spriteframe':'a.png','delayUnits':2,'notification':{'sound':'beep'}},"
             "  {'spriteframe':'b.png','delayUnits':'1.5','notification':'not a dictionary'}]},"
             "'defaults':{'frames':[{'spriteframe':'c.png'}]},"
             "'never':{'loops':0,'frames':[{'spriteframe':'a.png','delayUnits':1}]}}}");
    Animation* wave = cache->getAnimation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getLoops(), 3u);
    EXPECT_TRUE(wave->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(wave->getDelayPerUnit(), 0.5f);
    // The text '1.5' is read as a number, so the total is 2 + 1.5 = 3.5 units.
    EXPECT_FLOAT_EQ(wave->getTotalDelayUnits(), 3.5f);
    ASSERT_EQ(wave->getFrames().size(), 2);
    EXPECT_EQ(wave->getFrames().at(0)->getUserInfo().at("sound").asString(), "beep");
    // A notification that is not a dictionary is ignored and the frame itself is kept.
    EXPECT_TRUE(wave->getFrames().at(1)->getUserInfo().empty());

    Animation* defaults = cache->getAnimation("defaults");
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getLoops(), 1u);
    EXPECT_FALSE(defaults->getRestoreOriginalFrame());
    // In this format a missing delay, per unit or per frame, reads as 0, while missing loops read
    // as 1.
    EXPECT_FLOAT_EQ(defaults->getDelayPerUnit(), 0.0f);
    EXPECT_FLOAT_EQ(defaults->getFrames().at(0)->getDelayUnits(), 0.0f);
    // A written 0 is kept and not replaced by the default of 1 that a missing value gets.
    EXPECT_EQ(cache->getAnimation("never")->getLoops(), 0u);
}

TEST_F(AnimationCacheTest, FormatTwoWithNoFrameFoundStoresAnEmptyAnimation) {
    Animation* before = stored("jump");
    // Keeps the old animation alive after the cache drops it, so that its count can be read. It
    // also means the new animation cannot turn up at the same address and upset the comparison
    // below.
    before->retain();
    LogCapture logs;
    // The second frame has no sprite frame name and is looked up under the empty name, which
    // explains the second missing line. The other animation has no frame list at all.
    loadFile("{'properties':{'format':2,'spritesheets':[]},'animations':{"
             "'jump':{'frames':[{'spriteframe':'x'},{'delayUnits':1}]},'bare':{}}}");
    EXPECT_TRUE(logs.contains(missingLine("jump", "x")));
    EXPECT_TRUE(logs.contains(missingLine("jump", "")));
    EXPECT_TRUE(logs.contains("tess: AnimationCache: Animation 'bare' found in dictionary without any frames - "
                              "cannot add to animation cache."));
    Animation* jump = cache->getAnimation("jump");
    ASSERT_NE(jump, nullptr);
    // Unlike format one, this format replaces the stored animation even when no frame was found,
    // so an empty one takes its place.
    EXPECT_NE(jump, before);
    EXPECT_TRUE(jump->getFrames().empty());
    EXPECT_EQ(before->getReferenceCount(), 2u); // ours and the pool's: the cache let go
    before->release();
}

TEST_F(AnimationCacheTest, FilesAndFormatsThatAddNothing) {
    test::LogCapture::expectBrokenPrecondition("AnimationCache: File could not be found");
    test::LogCapture::expectBrokenPrecondition("Invalid animation format");
    struct Case {
        std::string literal; // empty: no file
        std::string line;
    };
    const Case cases[] = {
        {"", "Assert failed: AnimationCache: File could not be found"},
        {"{'other':1}", "tess: AnimationCache: No animations were found in provided dictionary."},
        {"{'properties':{'format':3,'spritesheets':[]},'animations':{'w':{'frames':['a.png'],'delay':1}}}",
         "Assert failed: Invalid animation format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ::unlink(home.file("anim.plist").c_str());
        // A new capture for each row, so that a line logged by one row cannot satisfy the next.
        LogCapture logs;
        if (c.literal.empty()) {
            cache->addAnimationsWithFile("anim.plist");
        } else {
            loadFile(c.literal);
        }
        EXPECT_TRUE(logs.contains(c.line));
        // The last row defines "w" with a frame that does exist, so only the refused format can
        // keep it out.
        EXPECT_EQ(cache->getAnimation("w"), nullptr);
    }
    LogCapture logs;
    // An empty name is reported with its own message, not as a file that could not be found.
    cache->addAnimationsWithFile("");
    EXPECT_TRUE(logs.contains("Assert failed: Invalid texture file name"));
}

TEST_F(AnimationCacheTest, AddingReplacesAndReleasesRemovingByUnknownNamesDoesNothing) {
    Animation* first = Animation::create();
    // Lets the test read the count after the cache has dropped its reference.
    first->retain();
    cache->addAnimation(first, "a");
    Animation* second = Animation::create();
    cache->addAnimation(second, "a");
    EXPECT_EQ(cache->getAnimation("a"), second);
    PoolManager::getInstance()->getCurrentPool()->clear();
    // With the pool cleared, only our reference is left, so the replacement did release the first
    // animation. The second now lives by the cache's reference alone.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();

    cache->removeAnimation("");
    cache->removeAnimation("unknown");
    EXPECT_EQ(cache->getAnimation("a"), second);
    // This may free the second animation, so its pointer is not used after this line.
    cache->removeAnimation("a");
    EXPECT_EQ(cache->getAnimation("a"), nullptr);

    LogCapture logs;
    cache->addAnimation(nullptr, "null");
    EXPECT_TRUE(logs.contains("Assert failed: Object is nullptr!"));
}

TEST_F(AnimationCacheTest, DestroyingTheInstanceGivesAnEmptyOneNext) {
    stored("kept");
    AnimationCache::destroyInstance();
    // The member still points at the destroyed cache, so it has to be fetched again before use.
    cache = AnimationCache::getInstance();
    EXPECT_EQ(cache->getAnimation("kept"), nullptr);
}

} // namespace
} // namespace tess::test
