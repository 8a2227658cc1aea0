// The sprite-frame cache's property-list pass in every format, written by
// python's plistlib: frames, offsets, rotation and trimming, aliases,
// malformed sheets and entries, the loaded-file bookkeeping and the
// removals. The texture here is a bare Texture2D (no GL needed); loading
// atlases by name is covered by SpriteFrameCacheGLTest.
#include "engine/2d/SpriteFrameCache.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/2d/SpriteSheetTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tess::test {
namespace {

// Feeds sheets in formats 0 to 3 to the cache together with a ready-made texture and reads back
// frames, aliases and loaded marks. load() writes a described sheet to the temporary folder and
// adds it by name, loadText() hands a property list over as text, and countLines() counts repeated
// warnings. Two rules run through the tests: a name once defined keeps its frame, and a list
// marked as loaded is not read again until the mark goes. New frames also sit in the autorelease
// pool, which has to be cleared before a frame can count as unused.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new file service starts without the search paths of earlier tests, whose temporary
        // folders may hold lists of the same names.
        FileUtils::destroyInstance();
        FileUtils::getInstance()->addSearchPath(home.path());
        SpriteFrameCache::destroyInstance();
        cache = SpriteFrameCache::getInstance();
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        // The order matters: the cache drops its frames, then the pool drops its own hold on them,
        // and only then is the fixture's reference to the texture the last one.
        PoolManager::getInstance()->getCurrentPool()->clear();
        texture->release();
        FileUtils::destroyInstance();
    }

    // Writes the sheet as home/<name> and loads it for the bare texture.
    void load(int format, const SheetDescription& sheet, const std::string& name) {
        // A second call with the same name overwrites the file, but the cache reads it only if the
        // list is not marked as loaded.
        writeSpriteSheet(format, sheet, home.file(name));
        cache->addSpriteFramesWithFile(name, texture);
    }
    void loadText(const std::string& pythonLiteral) {
        cache->addSpriteFramesWithFileContent(plistText(pythonLiteral), texture);
    }
    size_t countLines(const LogCapture& logs, const std::string& line) {
        // Counts lines equal to the whole text, so a test can demand that a warning appears
        // exactly once.
        auto lines = logs.lines();
        return size_t(std::count(lines.begin(), lines.end(), line));
    }

    TempHome home;
    SpriteFrameCache* cache = nullptr;
    // Created with new, so the fixture owns one reference, which TearDown gives back.
    Texture2D* texture = new Texture2D();
};

// An untrimmed frame, a frame trimmed on the left and top, and (in the
// formats that know rotation) a trimmed frame stored rotated.
SheetDescription sampleSheet(bool withRotated) {
    SheetDescription sheet;
    sheet.frames.push_back({"whole.png", 8, 6, 0, 0, 8, 6, 0, 0, false, {}});
    // A 10 x 8 picture cut from a 20 x 16 source, 4 from the left and 2 from the top. Its centre
    // is at 4 + 5 = 9 across and 2 + 4 = 6 down, against 10 and 8 for the source, so neither
    // offset is zero and a swapped or dropped axis shows.
    sheet.frames.push_back({"trimmed.png", 20, 16, 4, 2, 10, 8, 10, 0, false, {}});
    if (withRotated) sheet.frames.push_back({"turned.png", 12, 10, 1, 3, 6, 4, 30, 0, true, {}});
    return sheet;
}

TEST_F(SpriteFrameCacheTest, EveryFormatGivesTheFramesRectsOffsetsRotationAndOriginalSizes) {
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE("format " + std::to_string(format));
        // The sheets reuse the same frame names, so without this the frames of format 0 would
        // answer for the later formats too.
        cache->removeSpriteFrames();
        const SheetDescription sheet = sampleSheet(format >= 2);
        load(format, sheet, "sheet" + std::to_string(format) + ".plist");
        for (const SheetFrame& expected : sheet.frames) {
            SCOPED_TRACE(expected.name);
            SpriteFrame* frame = cache->getSpriteFrameByName(expected.name);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->getTexture(), texture);
            const Rect& rect = frame->getRectInPixels();
            EXPECT_FLOAT_EQ(rect.origin.x, float(expected.atX));
            EXPECT_FLOAT_EQ(rect.origin.y, float(expected.atY));
            // The rect has the size of the upright picture even for a frame stored turned:
            // "turned.png" reports 6 x 4, and the rotation is told by the flag alone.
            EXPECT_FLOAT_EQ(rect.size.width, float(expected.trimWidth));
            EXPECT_FLOAT_EQ(rect.size.height, float(expected.trimHeight));
            EXPECT_FLOAT_EQ(frame->getOffsetInPixels().x, expected.offsetX());
            EXPECT_FLOAT_EQ(frame->getOffsetInPixels().y, expected.offsetY());
            EXPECT_FLOAT_EQ(frame->getOriginalSizeInPixels().width, float(expected.sourceWidth));
            EXPECT_FLOAT_EQ(frame->getOriginalSizeInPixels().height, float(expected.sourceHeight));
            EXPECT_EQ(frame->isRotated(), expected.rotated);
        }
    }
}

TEST_F(SpriteFrameCacheTest, TheFormatComesFromTheMetadataAndAnUnknownOneAddsNothing) {
    // The cases with formats 4 and -1 and the one whose metadata is a string break these
    // preconditions on purpose.
    test::LogCapture::expectBrokenPrecondition("format is not supported for SpriteFrameCache addSpriteFramesWithDictionary:textureFilename:");
    test::LogCapture::expectBrokenPrecondition("The value type isn't Type::MAP");
    struct Case {
        const char* metadata; // python literal, or empty for none
        const char* frameEntry;
        bool added;
        bool rotated;
    };
    const Case cases[] = {
        {"", "{'x':1,'y':2,'width':3,'height':4,'originalWidth':3,'originalHeight':4}", true, false},
        {"{'format':'2'}", "{'frame':'{{1,2},{3,4}}','rotated':True}", true, true},
        {"{'format':1}", "{'frame':'{{1,2},{3,4}}','rotated':True}", true, false},
        {"{'format':4}", "{'frame':'{{1,2},{3,4}}'}", false, false},
        {"{'format':-1}", "{'frame':'{{1,2},{3,4}}'}", false, false},
        {"'not a dictionary'", "{'frame':'{{1,2},{3,4}}'}", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metadata);
        cache->removeSpriteFrames();
        LogCapture logs;
        std::string root = std::string("{'frames':{'f':") + c.frameEntry + "}";
        // In the first case the key is left out altogether, which selects format 0 with its
        // separate x, y, width and height. The other cases carry the rect as one text.
        if (*c.metadata) root += std::string(",'metadata':") + c.metadata;
        loadText(root + "}");
        SpriteFrame* frame = cache->getSpriteFrameByName("f");
        ASSERT_EQ(frame != nullptr, c.added);
        // A refused format leaves no frame to look at, and the rest of the loop body would follow
        // a null pointer.
        if (frame == nullptr) continue;
        // Format 1 ignores the rotation key, while format 2 obeys it, even when the format number
        // is given as text.
        EXPECT_EQ(frame->isRotated(), c.rotated);
        // Each accepted entry describes the rect (1, 2, 3, 4) in its own way, so y and height are
        // the same for all of them.
        EXPECT_FLOAT_EQ(frame->getRectInPixels().origin.y, 2.0f);
        EXPECT_FLOAT_EQ(frame->getRectInPixels().size.height, 4.0f);
    }
}

TEST_F(SpriteFrameCacheTest, ADictionaryWithoutFramesIsRefusedAndTheListNotMarkedLoaded) {
    LogCapture logs;
    writeFile(home.file("empty.plist"), plistText("{'metadata':{'format':2}}"));
    cache->addSpriteFramesWithFile("empty.plist", texture);
    // The missing "frames" entry is asked for as a dictionary, and that is what is reported.
    EXPECT_TRUE(logs.contains("Assert failed: The value type isn't Type::MAP"));
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("empty.plist"));

    // Cleared, so the message from the first list cannot stand in for the second, which expects
    // the same text.
    logs.clear();
    // A list that does not exist reads as an empty dictionary when the texture is handed over, so
    // it fails in the same way as one without frames.
    cache->addSpriteFramesWithFile("absent.plist", texture);
    EXPECT_TRUE(logs.contains("Assert failed: The value type isn't Type::MAP"));
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("absent.plist"));

    logs.clear();
    writeFile(home.file("garbage.plist"), "<plist><dict><key>frames</key>");
    cache->addSpriteFramesWithFile("garbage.plist", texture);
    // A property list cut off in the middle must not be marked as loaded either, so that a
    // repaired file can be read later.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("garbage.plist"));
}

TEST_F(SpriteFrameCacheTest, AMalformedEntryIsSkippedAndTheOthersLoad) {
    LogCapture logs;
    loadText("{'metadata':{'format':3},'frames':{"
             "'good':{'spriteSize':'{2,3}','textureRect':'{{1,1},{2,3}}','aliases':['g']},"
             "'notDict':'{{0,0},{1,1}}',"
             "'nested':{'spriteSize':{'w':1},'textureRect':'{{0,0},{1,1}}','aliases':[]},"
             "'noAliases':{'spriteSize':'{1,1}','textureRect':'{{0,0},{1,1}}'},"
             "'badAlias':{'spriteSize':'{1,1}','textureRect':'{{0,0},{1,1}}','aliases':[['x']]}}}");
    // This entry has no offset, source size or rotation and still loads; those keys may be
    // missing, whereas the alias list may not.
    ASSERT_NE(cache->getSpriteFrameByName("good"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("g"), cache->getSpriteFrameByName("good"));
    // The other four fail for different reasons: a text in place of a dictionary, a dictionary in
    // place of a size, no alias list, and a list in place of an alias name. The last has a valid
    // rect, yet one bad alias drops the whole entry.
    for (const char* name : {"notDict", "nested", "noAliases", "badAlias", "x"}) {
        EXPECT_EQ(cache->getSpriteFrameByName(name), nullptr) << name;
    }
    // The three messages tell the reasons apart: the first is for the entry that is no dictionary,
    // the second for values that cannot become text, the third for the missing alias list.
    EXPECT_TRUE(logs.contains("Assert failed: The value type isn't Type::MAP"));
    EXPECT_TRUE(logs.contains("Assert failed: Only base type (bool, string, float, double, int) could be converted"));
    EXPECT_TRUE(logs.contains("Assert failed: The value type isn't Type::VECTOR"));
}

TEST_F(SpriteFrameCacheTest, FormatZeroTakesAbsoluteOriginalSizesAndWarnsAboutAMissingOne) {
    const std::string warning =
        "addSpriteFramesWithDictionary : tess: WARNING: originalWidth/Height not found on the SpriteFrame. "
        "AnchorPoint won't work as expected. Regenrate the .plist";
    LogCapture logs;
    loadText("{'frames':{'zero':{'width':5,'height':5,'originalWidth':0,'originalHeight':5},"
             "'negative':{'width':5,'height':5,'originalWidth':-40,'originalHeight':7.9},"
             "'text':{'x':'3.5','y':True,'width':'5','height':5,'originalWidth':'6','originalHeight':6}}}");
    // Only "zero" causes the warning, since an original width of 0 counts as missing. The negative
    // width is present and merely loses its sign, from -40 to 40.
    EXPECT_EQ(countLines(logs, warning), 1u);
    EXPECT_FLOAT_EQ(cache->getSpriteFrameByName("zero")->getOriginalSizeInPixels().width, 0.0f);
    const Size negative = cache->getSpriteFrameByName("negative")->getOriginalSizeInPixels();
    EXPECT_FLOAT_EQ(negative.width, 40.0f);
    EXPECT_FLOAT_EQ(negative.height, 7.0f); // an integer key truncates a real
    const Rect text = cache->getSpriteFrameByName("text")->getRectInPixels();
    // Numbers given as text or as a truth value are converted: '3.5' becomes 3.5 and True becomes
    // 1.
    EXPECT_FLOAT_EQ(text.origin.x, 3.5f);
    EXPECT_FLOAT_EQ(text.origin.y, 1.0f);
    EXPECT_FLOAT_EQ(text.size.width, 5.0f);
}

TEST_F(SpriteFrameCacheTest, FormatThreeTakesTheRectSizeFromSpriteSize) {
    loadText("{'metadata':{'format':3},'frames':{'f':{'spriteSize':'{30,40}','textureRect':'{{10,20},{99,99}}',"
             "'spriteOffset':'{1.5,-2}','spriteSourceSize':'{32,44}','textureRotated':'false','aliases':[]}}}");
    SpriteFrame* frame = cache->getSpriteFrameByName("f");
    ASSERT_NE(frame, nullptr);
    const Rect& rect = frame->getRectInPixels();
    EXPECT_FLOAT_EQ(rect.origin.x, 10);
    EXPECT_FLOAT_EQ(rect.origin.y, 20);
    // The rect mixes two keys: the origin (10, 20) comes from the texture rect, the size from the
    // sprite size. The 99 x 99 in the texture rect is there to show if the wrong one is used.
    EXPECT_FLOAT_EQ(rect.size.width, 30);
    EXPECT_FLOAT_EQ(rect.size.height, 40);
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2(1.5f, -2));
    // The rotation is given as the text 'false', which must be read by its meaning and not as true
    // for being non-empty.
    EXPECT_FALSE(frame->isRotated());
}

TEST_F(SpriteFrameCacheTest, AliasesFindTheirFrameAndASharedAliasWarns) {
    SheetDescription sheet;
    sheet.frames.push_back({"hero_walk_01.png", 4, 4, 0, 0, 4, 4, 0, 0, false, {"walk1", "shared"}});
    sheet.frames.push_back({"hero_walk_02.png", 4, 4, 0, 0, 4, 4, 4, 0, false, {"walk2", "shared"}});
    LogCapture logs;
    load(3, sheet, "aliases.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("walk1"), cache->getSpriteFrameByName("hero_walk_01.png"));
    EXPECT_EQ(cache->getSpriteFrameByName("walk2"), cache->getSpriteFrameByName("hero_walk_02.png"));
    // Two frames claim the alias, so there is exactly one clash, reported when the second one is
    // read.
    EXPECT_EQ(countLines(logs, "addSpriteFramesWithDictionary : tess: WARNING: an alias with name shared "
                               "already exists"),
              1u);
    SpriteFrame* shared = cache->getSpriteFrameByName("shared");
    ASSERT_NE(shared, nullptr);
    // The frames come from a dictionary with no promised order, so either may win the alias. What
    // matters is that it leads to one of them.
    EXPECT_TRUE(shared == cache->getSpriteFrameByName("hero_walk_01.png") ||
                shared == cache->getSpriteFrameByName("hero_walk_02.png"));

    logs.clear();
    // A name that is neither a frame nor an alias gives null without a word, so callers can ask
    // for frames that may not exist.
    EXPECT_EQ(cache->getSpriteFrameByName("nobody"), nullptr);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SpriteFrameCacheTest, AnAliasOfARemovedFrameIsReportedAndRemovingByAliasDropsBoth) {
    SheetDescription sheet;
    sheet.frames.push_back({"a.png", 4, 4, 0, 0, 4, 4, 0, 0, false, {"alpha"}});
    sheet.frames.push_back({"b.png", 4, 4, 0, 0, 4, 4, 4, 0, false, {"beta"}});
    load(3, sheet, "two.plist");
    ASSERT_TRUE(cache->isSpriteFramesWithFileLoaded("two.plist"));

    LogCapture logs;
    // Removal by the frame's own name leaves its alias behind. The alias then leads to a name that
    // is gone, and the lookup reports this and returns null.
    cache->removeSpriteFrameByName("a.png");
    // One missing frame is enough to drop the loaded mark, because the list has to be readable
    // again to bring the frame back.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("two.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("alpha"), nullptr);
    EXPECT_TRUE(logs.contains("tess: SpriteFrameCache: Frame 'alpha' not found"));

    logs.clear();
    // Given an alias, the removal finds the frame behind it and takes out both. The lookups
    // afterwards stay silent, as no alias is left to point at a missing frame.
    cache->removeSpriteFrameByName("beta");
    EXPECT_EQ(cache->getSpriteFrameByName("b.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("beta"), nullptr);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SpriteFrameCacheTest, ALoadedListIsNotReadAgainUntilItIsRemoved) {
    SheetDescription sheet;
    sheet.frames.push_back({"f.png", 4, 4, 0, 0, 4, 4, 0, 0, false, {}});
    load(2, sheet, "once.plist");
    sheet.frames.push_back({"g.png", 4, 4, 0, 0, 4, 4, 4, 0, false, {}});
    // The file now lists "g.png" as well, but the list is still marked as loaded, so the new
    // contents are passed over.
    load(2, sheet, "once.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("g.png"), nullptr);

    cache->removeSpriteFrameByName("");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("once.plist"));

    // The file is read once more to learn which names to remove. By now it also lists "g.png",
    // which was never cached, and that does no harm.
    cache->removeSpriteFramesFromFile("once.plist");
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("once.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("f.png"), nullptr);
    cache->addSpriteFramesWithFile("once.plist", texture);
    // With the mark gone the changed file is read, and the frame added to it earlier turns up at
    // last.
    EXPECT_NE(cache->getSpriteFrameByName("g.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, TheFirstSheetToDefineANameKeepsIt) {
    SheetDescription first, second;
    first.frames.push_back({"same.png", 4, 4, 0, 0, 4, 4, 0, 0, false, {}});
    second.frames.push_back({"same.png", 4, 4, 0, 0, 4, 4, 9, 9, false, {"other"}});
    load(3, first, "first.plist");
    SpriteFrame* kept = cache->getSpriteFrameByName("same.png");
    // A different list under a different name is read in full, but its entry for a known name is
    // skipped as a whole: neither the rect at (9, 9) nor the alias "other" is taken over.
    load(3, second, "second.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("same.png"), kept);
    EXPECT_FLOAT_EQ(kept->getRectInPixels().origin.x, 0.0f);
    EXPECT_EQ(cache->getSpriteFrameByName("other"), nullptr);
}

TEST_F(SpriteFrameCacheTest, RemovalBySheetTextAndByTexture) {
    SheetDescription sheet;
    sheet.frames.push_back({"p.png", 4, 4, 0, 0, 4, 4, 0, 0, false, {}});
    sheet.frames.push_back({"q.png", 4, 4, 0, 0, 4, 4, 4, 0, false, {}});
    load(1, sheet, "pq.plist");
    auto* other = new Texture2D();
    // A frame over a second texture, added without a list, shows later that removal by texture
    // spares the others.
    cache->addSpriteFrame(SpriteFrame::createWithTexture(other, Rect(0, 0, 1, 1)), "r.png");

    LogCapture logs;
    // Text that cannot be read as a property list is reported and removes nothing, as "p.png"
    // confirms below.
    cache->removeSpriteFramesFromFileContent("not a property list");
    EXPECT_TRUE(logs.contains("tess:SpriteFrameCache:removeSpriteFramesFromFileContent: create dict by fail."));
    cache->removeSpriteFramesFromFile("nothing-here.plist");
    EXPECT_TRUE(logs.contains("tess:SpriteFrameCache:removeSpriteFramesFromFile: create dict by nothing-here.plist fail."));
    EXPECT_NE(cache->getSpriteFrameByName("p.png"), nullptr);

    // Only the keys under "frames" count for a removal. The entries may be empty, and "zzz", which
    // the cache does not know, is passed over.
    cache->removeSpriteFramesFromFileContent(plistText("{'frames':{'p.png':{}, 'zzz':{}}}"));
    EXPECT_EQ(cache->getSpriteFrameByName("p.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("q.png"), nullptr);
    // Removal by text does not clear the mark of the list the frames came from, unlike removal by
    // name or by file. Adding "pq.plist" again would therefore not bring "p.png" back.
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("pq.plist"));

    cache->removeSpriteFramesFromTexture(texture);
    EXPECT_EQ(cache->getSpriteFrameByName("q.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("r.png"), nullptr);
    cache->removeSpriteFrames();
    // Gives back the reference from new. The frame "r.png" has one of its own, which goes when the
    // pool is cleared in TearDown.
    other->release();
}

TEST_F(SpriteFrameCacheTest, UnusedFramesGoOnceThePoolLetsGoAndTheSheetCanBeReadAgain) {
    SheetDescription sheet;
    sheet.frames.push_back({"kept.png", 4, 4, 0, 0, 4, 4, 0, 0, false, {}});
    sheet.frames.push_back({"dropped.png", 4, 4, 0, 0, 4, 4, 4, 0, false, {}});
    load(2, sheet, "use.plist");

    cache->removeUnusedSpriteFrames(); // the pool still holds the new frames
    ASSERT_NE(cache->getSpriteFrameByName("dropped.png"), nullptr);
    // Since no frame was removed, the list also keeps its mark.
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("use.plist"));

    SpriteFrame* kept = cache->getSpriteFrameByName("kept.png");
    // This reference stands for a user of the frame. After the pool is cleared "kept.png" has two
    // holders and "dropped.png" only the cache.
    kept->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    LogCapture logs;
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"tess: SpriteFrameCache: removing unused frame: dropped.png"});
    EXPECT_EQ(cache->getSpriteFrameByName("dropped.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("kept.png"), kept);
    // Dropping even one unused frame clears the mark. Otherwise "dropped.png" could not be loaded
    // again while the cache still believed its list complete.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("use.plist"));

    cache->addSpriteFramesWithFile("use.plist", texture);
    EXPECT_NE(cache->getSpriteFrameByName("dropped.png"), nullptr);
    // Reading the list again fills only the gap. The frame still in use keeps its identity, so
    // pointers to it stay valid.
    EXPECT_EQ(cache->getSpriteFrameByName("kept.png"), kept);
    kept->release();
}

TEST_F(SpriteFrameCacheTest, AddingAFrameUnderItsOwnNameAgainKeepsIt) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2));
    cache->addSpriteFrame(frame, "self");
    // The name already leads to this very frame. Replacing it must not release the old entry in a
    // way that loses the new one, nor count the frame twice.
    cache->addSpriteFrame(frame, "self");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(cache->getSpriteFrameByName("self"), frame);
    // With the pool cleared the cache is the only holder, so a count of 1 shows that the two
    // additions left a single reference.
    EXPECT_EQ(frame->getReferenceCount(), 1u);

    LogCapture logs;
    cache->addSpriteFrame(nullptr, "null");
    EXPECT_TRUE(logs.contains("Assert failed: Object is nullptr!"));
}

TEST_F(SpriteFrameCacheTest, AListThatCannotBeFoundOrAnEmptyNameChangesNothing) {
    // One capture serves all three calls, since each of them is expected to log a different
    // message.
    LogCapture logs;
    cache->addSpriteFramesWithFile("");
    EXPECT_TRUE(logs.contains("Assert failed: plist filename should not be nullptr"));
    cache->addSpriteFramesWithFile("missing.plist");
    EXPECT_TRUE(logs.contains("tess: SpriteFrameCache: can not find missing.plist"));
    cache->addSpriteFramesWithFile("missing.plist", std::string());
    EXPECT_TRUE(logs.contains("Assert failed: texture name should not be null"));
    // Neither the search for the list nor the refused texture name may mark it as loaded, or the
    // file would be ignored once it appears.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("missing.plist"));
}

TEST_F(SpriteFrameCacheTest, DestroyingTheInstanceGivesAnEmptyOneNext) {
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 1, 1)), "x");
    SpriteFrameCache::destroyInstance();
    SpriteFrameCache::destroyInstance(); // a second time is harmless
    // The old pointer is dead after the destruction, so the fixture's member is set anew before it
    // is used.
    cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(cache->getSpriteFrameByName("x"), nullptr);
}

} // namespace
} // namespace tess::test
