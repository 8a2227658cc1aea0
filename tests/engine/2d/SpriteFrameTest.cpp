// Sprite frames: pixel and point geometry under a content scale factor, the
// setters that keep both in step, the held texture's references and clones.
#include "engine/2d/SpriteFrame.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// The content scale factor that Texture2D sees in these tests, read through scale(). Tests change
// it between creating, setting, cloning and reading a frame to show at which moment points and
// pixels are worked out from one another.
float g_scale = 1.0f;
float scale() { return g_scale; }

class SpriteFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scale = 1.0f;
        Texture2D::setContentScaleFactorSource(&scale);
    }
    // Frames the tests leave in the pool end here and give back their texture references. The last
    // release then drops the fixture's own reference, the one that came with new.
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        Texture2D::setContentScaleFactorSource(nullptr);
        if (texture != nullptr) texture->release();
    }
    Texture2D* texture = new Texture2D();
};

// A mismatch is reported at these lines, not at the caller's, so look at the test name to find the
// rect concerned.
void expectRect(const Rect& actual, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(actual.origin.x, x);
    EXPECT_FLOAT_EQ(actual.origin.y, y);
    EXPECT_FLOAT_EQ(actual.size.width, w);
    EXPECT_FLOAT_EQ(actual.size.height, h);
}

TEST_F(SpriteFrameTest, PointRectOfATextureBecomesPixelsUnrotatedWithItsOwnSizeAsOriginal) {
    g_scale = 2.0f;
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4));
    expectRect(frame->getRectInPixels(), 2, 4, 6, 8);
    expectRect(frame->getRect(), 1, 2, 3, 4);
    EXPECT_FLOAT_EQ(frame->getOriginalSize().width, 3);
    EXPECT_FLOAT_EQ(frame->getOriginalSize().height, 4);
    EXPECT_FLOAT_EQ(frame->getOriginalSizeInPixels().width, 6);
    EXPECT_FLOAT_EQ(frame->getOriginalSizeInPixels().height, 8);
    EXPECT_TRUE(frame->getOffset().isZero());
    EXPECT_FALSE(frame->isRotated());
    EXPECT_EQ(frame->getTexture(), texture);
}

// The long form of createWithTexture takes pixels, the two-argument form points: here a 10 x 12
// pixel original becomes 5 x 6 points.
TEST_F(SpriteFrameTest, PixelGeometryIsDividedByTheScaleFactor) {
    g_scale = 2.0f;
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(2, 4, 6, 8), true, Vec2(2, -2), Size(10, 12));
    expectRect(frame->getRect(), 1, 2, 3, 4);
    EXPECT_EQ(frame->getOffset(), Vec2(1, -1));
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2(2, -2));
    EXPECT_FLOAT_EQ(frame->getOriginalSize().width, 5);
    EXPECT_FLOAT_EQ(frame->getOriginalSize().height, 6);
    EXPECT_TRUE(frame->isRotated());
}

TEST_F(SpriteFrameTest, SettersKeepPointsAndPixelsInStep) {
    g_scale = 2.0f;
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 1, 1));
    frame->setOffset(Vec2(3, 4));
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2(6, 8));
    frame->setOffsetInPixels(Vec2(10, -6));
    EXPECT_EQ(frame->getOffset(), Vec2(5, -3));
    frame->setRect(Rect(1, 1, 2, 2));
    expectRect(frame->getRectInPixels(), 2, 2, 4, 4);

    // A setter uses the factor in force when it is called, not the one at creation: under 1 the
    // pixels 5, 6, 7, 8 are the points too.
    g_scale = 1.0f;
    frame->setRectInPixels(Rect(5, 6, 7, 8));
    expectRect(frame->getRect(), 5, 6, 7, 8);
    expectRect(frame->getRectInPixels(), 5, 6, 7, 8);
}

// The rect was fixed in both units under factor 1. Were points worked out on reading, getRect()
// would now be 4 wide.
TEST_F(SpriteFrameTest, AFrameDoesNotFollowALaterScaleChange) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8));
    g_scale = 2.0f;
    expectRect(frame->getRect(), 0, 0, 8, 8);
    expectRect(frame->getRectInPixels(), 0, 0, 8, 8);
}

TEST_F(SpriteFrameTest, TheFrameHoldsOneReferenceOnItsTexture) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 1, 1));
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    // Setting the texture already held must not add a reference: one is the fixture's, one the
    // frame's.
    frame->setTexture(texture);
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    frame->setTexture(nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(frame->getTexture(), nullptr);

    frame->setTexture(texture);
    // Without this retain, clearing the pool would already destroy the frame and the release below
    // would touch a dead object.
    frame->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    frame->release(); // destroyed: its reference goes too
    EXPECT_EQ(texture->getReferenceCount(), 1u);
}

TEST_F(SpriteFrameTest, ACloneCopiesPixelsExactlyAndSharesTheHeldTexture) {
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(3, 5, 7, 9), true, Vec2(1, 3), Size(11, 13));
    // Changed between creation and clone to tell the units apart: pixel x stays 3 while point x
    // becomes 3 / 2 = 1.5. A clone built from the old points would have pixel x 6.
    g_scale = 2.0f;
    SpriteFrame* copy = frame->clone();
    ASSERT_NE(copy, frame);
    EXPECT_EQ(copy->getTexture(), texture);
    // Fixture, frame and clone hold one each.
    EXPECT_EQ(texture->getReferenceCount(), 3u);
    expectRect(copy->getRectInPixels(), 3, 5, 7, 9);
    EXPECT_EQ(copy->getOffsetInPixels(), Vec2(1, 3));
    EXPECT_FLOAT_EQ(copy->getOriginalSizeInPixels().width, 11);
    EXPECT_TRUE(copy->isRotated());
    // Points come from the factor in force now.
    expectRect(copy->getRect(), 1.5f, 2.5f, 3.5f, 4.5f);
    EXPECT_EQ(copy->getOffset(), Vec2(0.5f, 1.5f));
}

TEST_F(SpriteFrameTest, AFrameWithoutTextureOrNameHasNoTextureAndAsksNoCache) {
    // Static, so that the lambda can count without a capture.
    static int asked = 0;
    TextureCache::setInstanceSource([]() -> TextureCache* {
        ++asked;
        return nullptr;
    });
    SpriteFrame* frame = SpriteFrame::create("", Rect(0, 0, 4, 4));
    EXPECT_EQ(frame->getTexture(), nullptr);
    EXPECT_EQ(asked, 0);
    TextureCache::setInstanceSource(nullptr);
}

TEST_F(SpriteFrameTest, AFrameOfAMissingFileHasNoTextureEveryTimeAndSaysSo) {
    auto* cache = new TextureCache();
    static TextureCache* s_cache = nullptr;
    s_cache = cache;
    TextureCache::setInstanceSource([] { return s_cache; });
    LogCapture logs;
    SpriteFrame* frame = SpriteFrame::create("no/such/picture.png", Rect(0, 0, 4, 4));
    EXPECT_EQ(frame->getTexture(), nullptr);
    // Asked twice, as a failed load must not leave something behind that a second call would
    // return.
    EXPECT_EQ(frame->getTexture(), nullptr);
    EXPECT_EQ(frame->getTextureFilename(), "no/such/picture.png");
    EXPECT_TRUE(logs.contains("tess: SpriteFrame: can not load texture no/such/picture.png"));
    SpriteFrame* copy = frame->clone();
    EXPECT_EQ(copy->getTextureFilename(), "no/such/picture.png");
    EXPECT_EQ(copy->getTexture(), nullptr);
    // The source goes before the cache is released, so that it cannot hand out a destroyed cache.
    TextureCache::setInstanceSource(nullptr);
    cache->release();
}

} // namespace
} // namespace tess::test
