// Frame animations: entries, delay units and their running total, loops,
// the restore flag, clones that share or copy, and frames added from
// textures and from files that cannot be loaded.
#include "engine/2d/Animation.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Checks animations and their entries through stored state alone; nothing is drawn. The fixture
// owns one texture: frame() cuts 4 x 4 sprite frames from it, and entries() wraps such frames in
// entries with the given delay units. Tests pass these to the create functions, then change either
// the entries or the animation to see which values follow and which stay. Objects from the create
// functions are autoreleased, so the tests release only what they retained or made with new.
class AnimationTest : public ::testing::Test {
protected:
    // The pool is emptied before the fixture drops its own reference, so the sprite frames left in
    // it go while the texture still exists.
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        texture->release();
    }
    SpriteFrame* frame(float x) { return SpriteFrame::createWithTexture(texture, Rect(x, 0, 4, 4)); }
    // The x position moves on by one per entry, so units {1, 2, 3} give three distinct frames at x
    // 0, 1 and 2.
    Vector<AnimationFrame*> entries(std::initializer_list<float> units) {
        Vector<AnimationFrame*> out;
        float x = 0;
        for (float u : units) out.pushBack(AnimationFrame::create(frame(x++), u, ValueMapNull));
        return out;
    }

    // No image data is loaded: the tests need only the pointer and the rectangles cut from it. The
    // reference from new is the one given up in TearDown.
    Texture2D* texture = new Texture2D();
};

TEST_F(AnimationTest, SpriteFramesBecomeEntriesOfOneUnitEach) {
    Vector<SpriteFrame*> frames;
    for (float x : {0.0f, 4.0f, 8.0f}) frames.pushBack(frame(x));
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f, 1);
    ASSERT_EQ(animation->getFrames().size(), 3);
    for (ssize_t i = 0; i < 3; ++i) {
        AnimationFrame* entry = animation->getFrames().at(i);
        EXPECT_EQ(entry->getSpriteFrame(), frames.at(i));
        EXPECT_FLOAT_EQ(entry->getDelayUnits(), 1.0f);
        EXPECT_TRUE(entry->getUserInfo().empty());
    }
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);
    // Compared exactly, so the duration has to be the float product of total units and delay per
    // unit, with no other rounding.
    EXPECT_EQ(animation->getDuration(), 3.0f * 0.1f);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
}

TEST_F(AnimationTest, InitSetsOneLoopWhileTheConstructorLeavesNone) {
    Animation constructed;
    EXPECT_EQ(constructed.getLoops(), 0u);
    EXPECT_TRUE(constructed.init());
    EXPECT_EQ(constructed.getLoops(), 1u);
    EXPECT_FLOAT_EQ(constructed.getDelayPerUnit(), 0.0f);
    EXPECT_EQ(Animation::create()->getLoops(), 1u);
}

TEST_F(AnimationTest, EntriesKeepTheirUnitsAndTheTotalIsARunningSum) {
    Vector<AnimationFrame*> list = entries({1, 2, 3});
    Animation* animation = Animation::create(list, 0.5f, 2);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 6.0f);
    // Six units of 0.5 make 3.0; the two loops do not lengthen the duration.
    EXPECT_FLOAT_EQ(animation->getDuration(), 3.0f);
    EXPECT_EQ(animation->getLoops(), 2u);
    EXPECT_EQ(animation->getFrames().at(1), list.at(1)); // the same objects, not copies

    // The units now add up to 10 + 2 + 3 = 15, but the total was summed when the animation was
    // created and does not follow.
    list.at(0)->setDelayUnits(10);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 6.0f);

    // Each added frame counts one unit on top of the stored total: 6 + 1 + 1 = 8, not 15 + 2.
    animation->addSpriteFrame(frame(9));
    animation->addSpriteFrameWithTexture(texture, Rect(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 8.0f);
    ASSERT_EQ(animation->getFrames().size(), 5);
    SpriteFrame* last = animation->getFrames().at(4)->getSpriteFrame();
    EXPECT_EQ(last->getTexture(), texture);
    EXPECT_FLOAT_EQ(last->getRect().size.height, 4.0f);

    // Replacing the list keeps the total.
    animation->setFrames(entries({7}));
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 8.0f);
}

TEST_F(AnimationTest, ACloneSharesTheEntriesAndRecomputesTheTotal) {
    Animation* animation = Animation::create(entries({1, 2}), 0.25f, 3);
    animation->setRestoreOriginalFrame(true);
    animation->getFrames().at(0)->setDelayUnits(5); // the original's total stays 3
    Animation* copy = animation->clone();
    ASSERT_NE(copy, animation);
    EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(copy->getLoops(), 3u);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    // The clone sums the entries as they are now, 5 + 2.
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 7.0f);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);
    ASSERT_EQ(copy->getFrames().size(), 2);
    EXPECT_EQ(copy->getFrames().at(1), animation->getFrames().at(1));
    // Both lists point to the same entry, so a write through the clone shows in the original.
    copy->getFrames().at(1)->setDelayUnits(9);
    EXPECT_FLOAT_EQ(animation->getFrames().at(1)->getDelayUnits(), 9.0f);
}

TEST_F(AnimationTest, AClonedEntryHoldsACloneOfItsSpriteFrameAndACopyOfItsUserInfo) {
    ValueMap info;
    info["name"] = Value("step");
    AnimationFrame* entry = AnimationFrame::create(frame(4), 2.5f, info);
    AnimationFrame* copy = entry->clone();
    ASSERT_NE(copy->getSpriteFrame(), nullptr);
    EXPECT_NE(copy->getSpriteFrame(), entry->getSpriteFrame());
    EXPECT_FLOAT_EQ(copy->getSpriteFrame()->getRectInPixels().origin.x, 4.0f);
    EXPECT_EQ(copy->getSpriteFrame()->getTexture(), texture);
    EXPECT_FLOAT_EQ(copy->getDelayUnits(), 2.5f);
    EXPECT_EQ(copy->getUserInfo(), info);
    copy->getUserInfo()["name"] = Value("changed");
    EXPECT_EQ(entry->getUserInfo().at("name").asString(), "step");

    // An entry that never received a sprite frame must still be clonable, with null carried over.
    AnimationFrame empty;
    AnimationFrame* emptyCopy = empty.clone();
    EXPECT_EQ(emptyCopy->getSpriteFrame(), nullptr);
}

TEST_F(AnimationTest, SettingTheHeldSpriteFrameAgainKeepsIt) {
    SpriteFrame* held = frame(0);
    AnimationFrame* entry = AnimationFrame::create(held, 1, ValueMapNull);
    // The entry is autoreleased too; without this retain, clearing the pool would destroy it along
    // with the frame.
    entry->retain();
    PoolManager::getInstance()->getCurrentPool()->clear(); // only the entry holds the frame now
    ASSERT_EQ(held->getReferenceCount(), 1u);
    // The entry holds the last reference here. Releasing the old frame before retaining the new
    // one would destroy the very object being set.
    entry->setSpriteFrame(held);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_EQ(entry->getSpriteFrame(), held);
    EXPECT_FLOAT_EQ(held->getRectInPixels().size.width, 4.0f);
    entry->release();
}

TEST_F(AnimationTest, AFileThatCannotBeLoadedAddsNoFrame) {
    auto* cache = new TextureCache();
    // The lambda below captures nothing, so it can reach the cache only through a static.
    static TextureCache* s_cache = nullptr;
    s_cache = cache;
    TextureCache::setInstanceSource([] { return s_cache; });
    LogCapture logs;
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile("no-such-image.png");
    EXPECT_TRUE(animation->getFrames().empty());
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 0.0f);
    EXPECT_TRUE(logs.contains("tess: Animation: can not load image no-such-image.png; no frame added"));
    // The source is reset before the cache is released, so no later lookup is handed a destroyed
    // object.
    TextureCache::setInstanceSource(nullptr);
    cache->release();
}

} // namespace
} // namespace tess::test
