// The atlas cache with TrueType requests: sharing by key (file, size,
// distance field, outline), what the first request decides, giving atlases
// back, and the purge while a listener gives its atlas back and asks again,
// as labels do.
#include "engine/2d/FontAtlasCache.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "tests/engine/2d/FontTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace tess::test {
namespace {

const char* const kArial = "fonts/arial.ttf";
// Supplies the ideographs from 0x4E00 on that the purge tests use to fill more than one texture
// page.
const char* const kChinese = "fonts/TTAiQingXiJ_0.ttf";

using FontAtlasCacheGLTest = FontGLTest;

// Gives null when the atlas was made from another kind of font. The callers use the result
// unchecked, so they pass atlases that came from TrueType requests.
const FontFreeType* trueTypeOf(FontAtlas* atlas) {
    return dynamic_cast<const FontFreeType*>(atlas->getFont());
}

TEST_F(FontAtlasCacheGLTest, NamesJoinFileDistanceFieldAndSize) {
    // The parts are joined without a separator: file, then "df" for a distance field, then the
    // size in decimal. A negative size keeps its sign, and the file does not have to exist for a
    // name to be made.
    EXPECT_EQ(FontAtlasCache::generateFontName("fonts/arial.ttf", 24, false), "fonts/arial.ttf24");
    EXPECT_EQ(FontAtlasCache::generateFontName("fonts/arial.ttf", 24, true), "fonts/arial.ttfdf24");
    EXPECT_EQ(FontAtlasCache::generateFontName("a.ttf", -3, false), "a.ttf-3");
}

TEST_F(FontAtlasCacheGLTest, OneConfigurationSharesOneAtlasUntilTheLastRelease) {
    const _ttfConfig config(kArial, 24, GlyphCollection::CUSTOM, "abc");
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(first, nullptr);
    // Each request adds a reference that the caller owes back, even when the atlas is shared: two
    // requests, a count of 2.
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(&config);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    FontLetterDefinition d;
    // No prepare call was made by the test, so the letter must have been laid out when the atlas
    // was built from the "abc" set.
    EXPECT_TRUE(first->getLetterDefinitionForChar(u'b', d)) << "the custom set is prepared";

    // Another glyph set under the same key gets the atlas built first.
    const _ttfConfig dynamic(kArial, 24);
    // The glyph set is not part of the key. The dynamic request therefore receives the atlas with
    // "abc" prepared and raises its count to 3, and the release below brings it back to 2.
    FontAtlas* third = FontAtlasCache::getFontAtlasTTF(&dynamic);
    EXPECT_EQ(third, first);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(third));

    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // Takes the count from 1 to 0, after which first, second and third point to a destroyed atlas
    // and must not be used.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first)); // destroyed, entry gone
    // Not compared with the old pointer, because a new atlas may be given the same address. The
    // count of 1 and the missing letter show that it is a new one.
    FontAtlas* fresh = FontAtlasCache::getFontAtlasTTF(&dynamic);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getReferenceCount(), 1u);
    EXPECT_FALSE(fresh->getLetterDefinitionForChar(u'b', d)) << "built anew, without the set";
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(fresh));
}

TEST_F(FontAtlasCacheGLTest, SizeDistanceFieldAndOutlineMakeDifferentKeys) {
    const _ttfConfig plain(kArial, 20);
    const _ttfConfig bigger(kArial, 21);
    _ttfConfig field(kArial, 20);
    field.distanceFieldEnabled = true;
    const _ttfConfig outlined(kArial, 20, GlyphCollection::DYNAMIC, nullptr, false, 2);
    // Both asked: the outline wins, as one key and one font.
    _ttfConfig both(kArial, 20, GlyphCollection::DYNAMIC, nullptr, false, 2);
    both.distanceFieldEnabled = true;

    FontAtlas* a = FontAtlasCache::getFontAtlasTTF(&plain);
    FontAtlas* b = FontAtlasCache::getFontAtlasTTF(&bigger);
    FontAtlas* c = FontAtlasCache::getFontAtlasTTF(&field);
    FontAtlas* d = FontAtlasCache::getFontAtlasTTF(&outlined);
    FontAtlas* e = FontAtlasCache::getFontAtlasTTF(&both);
    for (FontAtlas* atlas : {a, b, c, d, e}) ASSERT_NE(atlas, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
    // One atlas with two references, so the loop at the end releases it twice and both calls must
    // succeed.
    EXPECT_EQ(e, d);
    EXPECT_TRUE(trueTypeOf(c)->isDistanceFieldEnabled());
    EXPECT_FALSE(trueTypeOf(d)->isDistanceFieldEnabled());
    // The outlined atlas stores two channels per pixel, which sets its texture format apart.
    EXPECT_EQ(d->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    for (FontAtlas* atlas : {a, b, c, d, e}) EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

TEST_F(FontAtlasCacheGLTest, RefusesWhatItCannotBuildOrDoesNotHold) {
    const _ttfConfig missing("fonts/none.ttf", 20);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&missing), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(nullptr), nullptr);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));

    FontFreeType* font = FontFreeType::create(kArial, 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    // Built directly from a font, so the cache has no entry for it. The refused release must leave
    // the count at 1, and the test then frees the atlas itself.
    FontAtlas* stranger = font->createFontAtlas();
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(stranger));
    EXPECT_EQ(stranger->getReferenceCount(), 1u);
    stranger->release();
}

TEST_F(FontAtlasCacheGLTest, PurgeMakesHoldersOfMultiPageAtlasesStartAgain) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    // The dispatcher is shared, so its state is remembered and put back at the end. It has to be
    // enabled here, or the purge and reset events would not reach the listeners.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    TextureCache::setInstanceSource([]() { return sharedCache(); });
    Texture2D::setContentScaleFactorSource(nullptr);

    const _ttfConfig big(kChinese, 64);
    const _ttfConfig small(kArial, 12);
    FontAtlas* held = FontAtlasCache::getFontAtlasTTF(&big);
    FontAtlas* single = FontAtlasCache::getFontAtlasTTF(&small);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(single, nullptr);
    std::u16string text;
    for (char16_t c = 0x4E00; c < 0x4E00 + 120; ++c) text.push_back(c);
    // 120 glyphs at size 64 do not fit on one page. The check for at least two pages that follows
    // guards the premise of the test, since an atlas with a single page posts nothing on purge.
    ASSERT_TRUE(held->prepareLetterDefinitions(text));
    ASSERT_GE(held->getTextures().size(), 2u);
    ASSERT_TRUE(single->prepareLetterDefinitions(u"abc"));

    // The holder reacts as a label: give the atlas back on purge, ask again
    // on reset.
    int purges = 0, resets = 0;
    // The event carries the atlas being purged, so a holder can tell whether it is concerned. This
    // release gives back the last reference, so the atlas goes away while the purge is still going
    // through the cache, which must cope with losing an entry at that moment.
    auto* purge = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom* event) {
        ++purges;
        if (event->getUserData() == held) {
            EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(held));
            held = nullptr;
        }
    });
    auto* reset = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [&](EventCustom*) {
        ++resets;
        // The old entry is gone by now, so the same configuration builds a new atlas instead of
        // finding the old one.
        held = FontAtlasCache::getFontAtlasTTF(&big);
    });
    dispatcher->addEventListenerWithFixedPriority(purge, 1);
    dispatcher->addEventListenerWithFixedPriority(reset, 1);

    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(purges, 1) << "only the multi-page atlas posts";
    EXPECT_EQ(resets, 1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getTextures().size(), 1u) << "a fresh one-page atlas";
    FontLetterDefinition d;
    // The ideographs prepared earlier are not carried over: the holder has to prepare its text
    // again after a reset.
    EXPECT_FALSE(held->getLetterDefinitionForChar(0x4E00, d));

    // The listeners refer to local variables of this test, so they are taken off before those go
    // out of scope.
    dispatcher->removeEventListener(purge);
    dispatcher->removeEventListener(reset);
    dispatcher->setEnabled(wasEnabled);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(held));
    // The single-page atlas was not touched by the purge: the reference taken at the start is
    // still valid and is accepted by the cache.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(single));
}

TEST_F(FontAtlasCacheGLTest, DirectorPurgeReachesBothFontCaches) {
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    TextureCache::setInstanceSource([]() { return sharedCache(); });
    Texture2D::setContentScaleFactorSource(nullptr);

    // A bitmap-font configuration is parsed again after the purge.
    TempHome home;
    const std::string fnt = home.file("purged.fnt");
    auto writeFnt = [&](int lineHeight) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is loaded.
        std::ofstream(fnt) << "common lineHeight=" << lineHeight << " scaleW=8 scaleH=8 pages=1\n";
    };
    writeFnt(11);
    BMFontConfiguration* before = FNTConfigLoadFile(fnt);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getCommonHeight(), 11);
    // Changes the file behind the parsed configuration. Reading 22 after the purge then proves
    // that the file was parsed again, whereas a cached configuration would still say 11.
    writeFnt(22);

    // A multi-page TrueType atlas posts its purge.
    const _ttfConfig big(kChinese, 64);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&big);
    ASSERT_NE(atlas, nullptr);
    std::u16string text;
    for (char16_t c = 0x4E00; c < 0x4E00 + 120; ++c) text.push_back(c);
    // Spreads the atlas over several pages as in the test above; without that the purge would post
    // no event to count.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    int purges = 0;
    auto* purge = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS,
                                              [&](EventCustom*) { ++purges; });
    // This listener just counts and does not release, so the test still holds its atlas after the
    // purge.
    dispatcher->addEventListenerWithFixedPriority(purge, 1);

    director->purgeCachedData();
    EXPECT_EQ(purges, 1);
    // Asked for anew instead of reusing the earlier pointer, which may not outlive the purge.
    BMFontConfiguration* after = FNTConfigLoadFile(fnt);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getCommonHeight(), 22);

    dispatcher->removeEventListener(purge);
    dispatcher->setEnabled(wasEnabled);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    // Drops the configuration just parsed, so that an entry for a file in the temporary folder
    // does not stay cached for later tests.
    FontFNT::purgeCachedData();
}

} // namespace
} // namespace tess::test
