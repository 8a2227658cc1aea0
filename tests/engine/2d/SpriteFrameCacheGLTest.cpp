// The sprite-frame cache with real atlases: the atlas found from the list's
// metadata or name, lists read once, textures that cannot be loaded,
// nine-patch insets of frames, and the Director's purge and reset of the
// cache. Sheets are written by the python generator, atlases by it or by
// ImageMagick.
#include "engine/2d/SpriteFrameCache.h"

#include "engine/2d/AnimationCache.h"
#include "engine/2d/Animation.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/SpriteSheetTestSupport.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <sys/stat.h>

namespace tess::test {
namespace {

// Runs the cache against lists and images on disk, where a frame's texture has to be found, loaded
// and later let go. A test writes its files into the fixture's temporary folder, which is also a
// search path, so lists are named relative to it while textures are looked up by full path. The
// cache holds the frames and the frames hold their textures, and the tests of repeated loading and
// purging rest on that chain. Set-up and tear-down both destroy the singleton, since a name
// defined earlier would win over a later sheet's.
class SpriteFrameCacheGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        ::mkdir(home.file("ui").c_str(), 0700);
        FileUtils::getInstance()->addSearchPath(home.path());
        SpriteFrameCache::destroyInstance();
        cache = SpriteFrameCache::getInstance();
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        AnimationCache::destroyInstance();
        DirectorGLTest::TearDown();
    }

    // Describes the smallest useful sheet: an 8 x 8 atlas filled by one untrimmed, unrotated
    // frame. Callers vary the frame's name and, where it matters, the texture name put in the
    // metadata.
    static SheetDescription oneFrame(const std::string& name, const std::string& textureFileName = "") {
        SheetDescription sheet;
        sheet.atlasWidth = sheet.atlasHeight = 8;
        sheet.textureFileName = textureFileName;
        sheet.frames.push_back({name, 8, 8, 0, 0, 8, 8, 0, 0, false, {}});
        return sheet;
    }
    // Goes from the frame to its texture and back to the file it was loaded from. A missing frame
    // gives a marker text, so the comparison fails with a readable message and no null pointer is
    // followed.
    std::string textureFileOf(const std::string& frameName) {
        SpriteFrame* frame = cache->getSpriteFrameByName(frameName);
        if (frame == nullptr) return "(no frame)";
        return director->getTextureCache()->getTextureFilePath(frame->getTexture());
    }

    TempHome home;
    SpriteFrameCache* cache = nullptr;
};

TEST_F(SpriteFrameCacheGLTest, TheAtlasComesFromTheMetadataOrTheListsName) {
    struct Case {
        std::string plist, png, textureFileName;
        bool logsGuess;
    };
    const Case cases[] = {
        {"ui/sheet.plist", "ui/sheet.png", "", true},
        {"ui/named.plist", "ui/atlas.png", "atlas.png", false},
        {"sheet.hd.plist", "sheet.hd.png", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist);
        // The cache is not emptied between the cases, so each needs a frame name of its own; a
        // repeated one would keep the first case's texture.
        const std::string frameName = c.plist + "-frame";
        writeSpriteSheet(2, oneFrame(frameName, c.textureFileName), home.file(c.plist), home.file(c.png));
        LogCapture logs;
        cache->addSpriteFramesWithFile(c.plist);
        // Compared with a flag, so the named case also proves that no guess was made. A guess
        // swaps only the last extension, which turns "sheet.hd.plist" into "sheet.hd.png".
        EXPECT_EQ(logs.contains("tess: SpriteFrameCache: Trying to use file " + c.png + " as texture"), c.logsGuess);
        // A texture named in the metadata is looked for beside the list: "atlas.png" in
        // "ui/named.plist" leads to "ui/atlas.png".
        EXPECT_EQ(textureFileOf(frameName), home.file(c.png));
        EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(c.plist));
    }
}

TEST_F(SpriteFrameCacheGLTest, ALoadedListLoadsNoTextureAgainButANamedTextureIsLoaded) {
    writeSpriteSheet(2, oneFrame("f"), home.file("s.plist"), home.file("s.png"));
    runConvert({"-size", "4x4", "xc:red", "PNG32:" + home.file("other.png")});
    cache->addSpriteFramesWithFile("s.plist");
    TextureCache* textures = director->getTextureCache();
    // Emptying the texture cache makes a reload visible: if the second call below loaded the atlas
    // again, its key would be back.
    textures->removeAllTextures(); // the frame still holds its texture
    cache->addSpriteFramesWithFile("s.plist");
    EXPECT_EQ(textures->getTextureForKey(home.file("s.png")), nullptr);
    cache->addSpriteFramesWithFile("s.plist", std::string("other.png"));
    EXPECT_NE(textures->getTextureForKey(home.file("other.png")), nullptr);
    // The named texture is loaded, yet the frame "f" was defined before and keeps the texture it
    // had. Loading a list again is therefore no way to swap the texture of existing frames.
    EXPECT_NE(cache->getSpriteFrameByName("f")->getTexture(), textures->getTextureForKey(home.file("other.png")));
}

TEST_F(SpriteFrameCacheGLTest, AnAtlasThatCannotBeLoadedAddsNothing) {
    // Only the list is written, with no image path given, so the guessed atlas does not exist.
    writeSpriteSheet(2, oneFrame("lost"), home.file("lost.plist"));
    LogCapture logs;
    cache->addSpriteFramesWithFile("lost.plist");
    EXPECT_TRUE(logs.contains("tess: SpriteFrameCache: Couldn't load texture"));
    // A failed texture must not leave the list marked as loaded, or a later attempt with the image
    // in place would be skipped.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("lost.plist"));
    cache->addSpriteFramesWithFile("lost.plist", std::string("nowhere.png"));
    EXPECT_TRUE(logs.contains("tess: SpriteFrameCache: couldn't load texture file. File not found nowhere.png"));
    EXPECT_EQ(cache->getSpriteFrameByName("lost"), nullptr);
}

TEST_F(SpriteFrameCacheGLTest, NinePatchFramesGetTheirInsetsRecordedInTheTexture) {
    // An 8 x 8 frame at (4, 4) of a 16 x 16 atlas: marks on its top row at
    // x 2..4 and its left column at y 3..5; a decoy on the atlas's own border.
    runConvert({"-size", "16x16", "xc:none", "+antialias", "-fill", "#102030", "-draw", "rectangle 5,5 11,11",
                "-fill", "black", "-draw", "line 6,4 8,4", "-draw", "line 4,7 4,9", "-draw", "line 0,0 15,0",
                "PNG32:" + home.file("nine.png")});
    const std::string frame = "{'frame':'{{4,4},{8,8}}','offset':'{0,0}','sourceSize':'{8,8}','rotated':False}";
    ASSERT_TRUE(writeFile(home.file("nine.plist"),
                          plistText("{'metadata':{'format':2},'frames':{'button.9.png':" + frame +
                                    ",'.9.png':" + frame + "}}")));
    cache->addSpriteFramesWithFile("nine.plist");
    SpriteFrame* button = cache->getSpriteFrameByName("button.9.png");
    SpriteFrame* bare = cache->getSpriteFrameByName(".9.png");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(bare, nullptr);
    Texture2D* texture = button->getTexture();
    ASSERT_TRUE(texture->isContain9PatchInfo());
    const Rect insets = texture->getSpriteFrameCapInset(button);
    // The marks at atlas x 6 to 8 and y 7 to 9 are taken relative to the frame's corner at (4, 4),
    // giving 2 to 4 and 3 to 5. Both ends count, so each side is 3 long.
    EXPECT_FLOAT_EQ(insets.origin.x, 2);
    EXPECT_FLOAT_EQ(insets.origin.y, 3);
    EXPECT_FLOAT_EQ(insets.size.width, 3);
    EXPECT_FLOAT_EQ(insets.size.height, 3);
    // Not a nine-patch name: the whole texture's insets (none) answer.
    EXPECT_TRUE(texture->getSpriteFrameCapInset(bare).equals(Rect::ZERO));
}

TEST_F(SpriteFrameCacheGLTest, ThePurgeDropsUnusedFramesBeforeTheirTextures) {
    writeSpriteSheet(2, oneFrame("gone"), home.file("a.plist"), home.file("a.png"));
    writeSpriteSheet(2, oneFrame("held"), home.file("b.plist"), home.file("b.png"));
    cache->addSpriteFramesWithFile("a.plist");
    cache->addSpriteFramesWithFile("b.plist");
    SpriteFrame* held = cache->getSpriteFrameByName("held");
    held->retain();
    // New frames are also held by the autorelease pool. Only after it is cleared does "gone" have
    // the cache as its last holder and count as unused.
    PoolManager::getInstance()->getCurrentPool()->clear();

    LogCapture logs;
    director->purgeCachedData();
    EXPECT_TRUE(logs.contains("tess: SpriteFrameCache: removing unused frame: gone"));
    EXPECT_EQ(cache->getSpriteFrameByName("gone"), nullptr);
    // The order of the purge matters here: a texture still held by a cached frame counts as used,
    // so the frame has to go first for "a.png" to be dropped in the same pass.
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(home.file("a.png")), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("held"), held);
    // The retained frame keeps its texture in use, so both stay.
    EXPECT_NE(director->getTextureCache()->getTextureForKey(home.file("b.png")), nullptr);
    held->release();
}

TEST_F(SpriteFrameCacheGLTest, ResettingTheDirectorEmptiesBothCaches) {
    writeSpriteSheet(2, oneFrame("f"), home.file("a.plist"), home.file("a.png"));
    cache->addSpriteFramesWithFile("a.plist");
    AnimationCache::getInstance()->addAnimation(Animation::create(), "a");
    purge();
    // The instances are asked for anew, because the fixture's pointer was taken before the purge.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("f"), nullptr);
    EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("a.plist"));
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("a"), nullptr);
}

TEST_F(SpriteFrameCacheGLTest, AnAnimationListLoadsTheSheetsBesideIt) {
    writeSpriteSheet(3, oneFrame("step.png"), home.file("ui/walk.plist"), home.file("ui/walk.png"));
    ASSERT_TRUE(writeFile(home.file("ui/anim.plist"),
                          plistText("{'properties':{'format':2,'spritesheets':['walk.plist']},"
                                    "'animations':{'walk':{'delayPerUnit':0.1,'frames':[{'spriteframe':'step.png',"
                                    "'delayUnits':1}]}}}")));
    // The sheet is named in the list as "walk.plist" only and is resolved against the folder of
    // the animation list, which gives "ui/walk.plist".
    AnimationCache::getInstance()->addAnimationsWithFile("ui/anim.plist");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("ui/walk.plist"));
    Animation* walk = AnimationCache::getInstance()->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames().size(), 1);
    // The animation shares the cached frame itself and does not make one of its own from the name.
    EXPECT_EQ(walk->getFrames().at(0)->getSpriteFrame(), cache->getSpriteFrameByName("step.png"));
}

} // namespace
} // namespace tess::test
