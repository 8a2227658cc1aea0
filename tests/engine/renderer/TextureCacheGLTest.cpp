// The texture cache with real GL textures made from PNG and JPEG files that
// ImageMagick writes into a scratch folder: cache hits by either spelling of
// a file, the debug listing, removal, reload and asynchronous loads
// answered through a scheduler the test steps.
#include "engine/renderer/TextureCache.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace tess::test {
namespace {

// Fixture with a cache and a scheduler of its own. Pending asynchronous loads are answered when a
// test steps that scheduler through stepUntil().
class TextureCacheGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Without a window the cache and scheduler stay null, which is why TearDown() checks each
        // pointer before using it.
        if (window == nullptr) return;
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        // GL can hold several error flags and each call returns one, so the loop runs until none
        // is left from earlier work.
        while (glGetError() != GL_NO_ERROR) {}
        // A new FileUtils starts without the search paths of earlier tests. With the scratch
        // folder added, a bare name such as "red.png" resolves to the file made there.
        FileUtils::destroyInstance();
        FileUtils::getInstance()->addSearchPath(home.path());
        // Pictures keep their own format: a Director run earlier in the same
        // program leaves its configured default behind.
        savedDefaultFormat = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        scheduler = new Scheduler();
        cache = new TextureCache();
        cache->setScheduler(scheduler);
    }
    void TearDown() override {
        if (cache != nullptr) {
            // The loader is brought to an end before the cache is released, so no load is still
            // running when the cache goes away.
            cache->waitForQuit();
            cache->release();
        }
        // The cache was handed this scheduler, so the scheduler is released after it.
        if (scheduler != nullptr) scheduler->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        // The instance still has this test's scratch folder as a search path, so it is dropped
        // too.
        FileUtils::destroyInstance();
        Texture2D::setDefaultAlphaPixelFormat(savedDefaultFormat);
        if (window != nullptr) GL::invalidateStateCache();
    }
    PixelFormat savedDefaultFormat = PixelFormat::AUTO;

    // A solid picture written by ImageMagick; `colour` in its own syntax.
    std::string makeImage(const std::string& name, const std::string& size,
                          const std::string& colour, const std::string& prefix = "") {
        const std::string path = home.file(name);
        // The prefix goes straight before the output path, where ImageMagick reads it as the
        // format. "PNG32:" forces 8-bit RGBA; without it a one-colour picture could be written
        // with a palette or in grey, and the pixel format checks would depend on that choice.
        runConvert({"-size", size, "xc:" + colour, prefix + path});
        return path;
    }

    // Reads the top mipmap level back as RGBA, four bytes per pixel whatever format the texture
    // has. A 4 by 4 texture gives 64 bytes.
    static std::vector<uint8_t> texturePixels(Texture2D* texture) {
        std::vector<uint8_t> out(size_t(texture->getPixelsWide()) * texture->getPixelsHigh() * 4);
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        // Rows are packed without padding, which is what the size of the buffer assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // The raw glBindTexture calls bypass the state cache, which could otherwise skip a later
        // bind that is really needed.
        GL::invalidateStateCache();
        return out;
    }

    template <typename Done>
    bool stepUntil(Done done) {
        // Steps the scheduler until the condition holds, with at most 2000 steps. The 5 ms sleeps
        // give the loader thread time to work and add up to about ten seconds before a stuck load
        // fails the test.
        for (int i = 0; i < 2000 && !done(); ++i) {
            scheduler->update(0.016f);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked once more so that a condition met by the last step still counts.
        return done();
    }

    TempHome home;
    Scheduler* scheduler = nullptr;
    TextureCache* cache = nullptr;
};

TEST_F(TextureCacheGLTest, BothSpellingsOfAFileShareOneTexture) {
    const std::string full = makeImage("red.png", "4x2", "rgba(255,0,0,1)", "PNG32:");
    Texture2D* byName = cache->addImage("red.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_NE(byName->getName(), 0u);
    EXPECT_EQ(byName->getPixelsWide(), 4);
    EXPECT_EQ(byName->getPixelsHigh(), 2);
    // The cache holds the one reference to a texture loaded from a file, so a caller that wants to
    // keep it must retain it.
    EXPECT_EQ(byName->getReferenceCount(), 1u);
    // The bare name and the full path lead to the same entry, so the second request creates
    // nothing.
    EXPECT_EQ(cache->addImage(full), byName);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    EXPECT_EQ(cache->getTextureForKey("red.png"), byName);
    EXPECT_EQ(cache->getTextureForKey(full), byName);
    EXPECT_EQ(cache->getTextureFilePath(byName), full);
    EXPECT_FALSE(byName->isContain9PatchInfo());

    const std::vector<uint8_t> pixels = texturePixels(byName);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_EQ(pixels[i], 255);
        EXPECT_EQ(pixels[i + 1], 0);
        EXPECT_EQ(pixels[i + 2], 0);
        EXPECT_EQ(pixels[i + 3], 255);
    }
}

TEST_F(TextureCacheGLTest, CachedTextureInfoCountsBytesOfEveryEntry) {
    const std::string png = makeImage("wide.png", "64x32", "rgba(0,255,0,0.5)", "PNG32:");
    const std::string jpg = makeImage("tiny.jpg", "3x3", "rgb(0,0,255)");
    Texture2D* a = cache->addImage(png);
    Texture2D* b = cache->addImage(jpg);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The listing's bit depths and sizes follow from these formats, so a different one stops the
    // test here.
    ASSERT_EQ(a->getPixelFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(b->getPixelFormat(), PixelFormat::RGB888);

    char lineA[512];
    char lineB[512];
    // 64 * 32 pixels at 4 bytes are 8192 bytes, exactly 8 KB. The JPEG has 3 * 3 * 3 = 27 bytes,
    // which shows as 0 KB.
    std::snprintf(lineA, sizeof(lineA), "\"%s\" rc=1 id=%u 64 x 32 @ 32 bpp => 8 KB\n",
                  png.c_str(), a->getName());
    std::snprintf(lineB, sizeof(lineB), "\"%s\" rc=1 id=%u 3 x 3 @ 24 bpp => 0 KB\n",
                  jpg.c_str(), b->getName());
    const std::string info = cache->getCachedTextureInfo();
    // Entries are searched for, not compared by position, so the test doesn't depend on their
    // order in the listing.
    EXPECT_NE(info.find(lineA), std::string::npos) << info;
    EXPECT_NE(info.find(lineB), std::string::npos) << info;
    // 8192 + 27 bytes: 8 KB, 0.01 MB.
    const std::string total = "TextureCache dumpDebugInfo: 2 textures, for 8 KB (0.01 MB)\n";
    ASSERT_GE(info.size(), total.size());
    EXPECT_EQ(info.substr(info.size() - total.size()), total);
    // The three lengths add up to the whole text, so the listing holds nothing besides the two
    // lines and the total.
    EXPECT_EQ(info.size(), std::string(lineA).size() + std::string(lineB).size() + total.size());
}

TEST_F(TextureCacheGLTest, OverlongInfoLineIsCutAfter4094Characters) {
    const std::string path = makeImage("long.png", "2x2", "rgba(1,1,1,1)", "PNG32:");
    ImageHolder image;
    ASSERT_TRUE(image->initWithImageFile(path));
    // The key alone is longer than the limit, so the cut falls inside it and the size details
    // never appear.
    const std::string key(5000, 'k');
    ASSERT_NE(cache->addImage(image.image, key), nullptr);
    const std::string info = cache->getCachedTextureInfo();
    const std::string total = "TextureCache dumpDebugInfo: 1 textures, for 0 KB (0.00 MB)\n";
    // The cut line loses its newline as well, so the total follows directly after character 4094.
    ASSERT_EQ(info.size(), 4094 + total.size());
    // The opening quote takes one of the 4094 characters, which leaves 4093 for the key.
    EXPECT_EQ(info.substr(0, 4094), "\"" + key.substr(0, 4093));
    EXPECT_EQ(info.substr(4094), total);
}

TEST_F(TextureCacheGLTest, InMemoryTextureSurvivesUnusedRemovalUntilThePoolDrains) {
    const std::string heldPath = makeImage("held.png", "2x2", "rgba(1,2,3,1)", "PNG32:");
    const std::string loosePath = makeImage("loose.png", "2x2", "rgba(4,5,6,1)", "PNG32:");
    ImageHolder image;
    ASSERT_TRUE(image->initWithImageFile(heldPath));

    PoolManager::getInstance()->getCurrentPool()->clear();
    Texture2D* keyed = cache->addImage(image.image, "/ts_fps_images");
    ASSERT_NE(keyed, nullptr);
    // One reference belongs to the cache and one to the autorelease pool. A texture loaded from a
    // file has just the first.
    EXPECT_EQ(keyed->getReferenceCount(), 2u);
    EXPECT_EQ(cache->addImage(image.image, "/ts_fps_images"), keyed);
    EXPECT_EQ(cache->getTextureForKey("/ts_fps_images"), keyed);

    Texture2D* held = cache->addImage("held.png");
    ASSERT_NE(held, nullptr);
    held->retain(); // as a sprite would
    ASSERT_NE(cache->addImage("loose.png"), nullptr);

    LogCapture log;
    // A texture counts as unused when the cache holds its last reference. The loose one has a
    // count of 1 and goes; the keyed one is still held by the pool and the held one by the test,
    // so both stay.
    cache->removeUnusedTextures();
    EXPECT_TRUE(log.contains("tess: TextureCache: removing unused texture: " + loosePath));
    EXPECT_EQ(cache->getTextureForKey("loose.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("/ts_fps_images"), keyed);
    EXPECT_EQ(cache->getTextureForKey("held.png"), held);

    // Draining the pool takes the keyed texture down to the cache's reference alone, so the next
    // sweep removes it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    cache->removeUnusedTextures();
    EXPECT_TRUE(log.contains("tess: TextureCache: removing unused texture: /ts_fps_images"));
    EXPECT_EQ(cache->getTextureForKey("/ts_fps_images"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("held.png"), held);
    // Balances the retain above; the cache keeps its own reference until TearDown().
    held->release();
}

TEST_F(TextureCacheGLTest, RemovalByKeyByTextureAndAll) {
    makeImage("one.png", "2x2", "rgba(9,9,9,1)", "PNG32:");
    makeImage("two.png", "2x2", "rgba(8,8,8,1)", "PNG32:");
    makeImage("three.png", "2x2", "rgba(7,7,7,1)", "PNG32:");
    Texture2D* one = cache->addImage("one.png");
    Texture2D* two = cache->addImage("two.png");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(cache->addImage("three.png"), nullptr);
    // The extra reference keeps the texture alive after the cache drops it, so it can still be
    // inspected below.
    two->retain();

    cache->removeTextureForKey("one.png"); // through the full-path fallback
    EXPECT_EQ(cache->getTextureForKey("one.png"), nullptr);
    cache->removeTexture(two);
    EXPECT_EQ(cache->getTextureForKey("two.png"), nullptr);
    EXPECT_EQ(two->getReferenceCount(), 1u);
    // A texture the cache no longer holds has no path, and the answer is an empty string.
    EXPECT_EQ(cache->getTextureFilePath(two), "");
    two->release();
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    cache->removeAllTextures();
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
    // Emptying the cache doesn't end its use: the same file loads again.
    EXPECT_NE(cache->addImage("one.png"), nullptr);
}

TEST_F(TextureCacheGLTest, NinePatchNameCarriesCapInsetsFromTheBorder) {
    // Black marks on the top row (x 2..3) and the left column (y 2..4),
    // counted from the top; writePNG takes the bottom row first.
    const int w = 7;
    const int h = 7;
    std::vector<Rgba> pixels(w * h, Rgba{200, 100, 50, 0});
    // Turns a row counted from the top into the bottom-first order of the buffer. For y = 0 the
    // row is 6, so the pixel at x = 2 is number 6 * 7 + 2 = 44.
    auto at = [&](int x, int yFromTop) -> Rgba& { return pixels[(h - 1 - yFromTop) * w + x]; };
    for (int x = 2; x <= 3; ++x) at(x, 0) = Rgba{0, 0, 0, 255};
    for (int y = 2; y <= 4; ++y) at(0, y) = Rgba{0, 0, 0, 255};
    const std::string patch = home.file("button.9.png");
    const std::string plain = home.file("button.png");
    ASSERT_TRUE(writePNG(patch, w, h, pixels));
    // Both files have the same pixels, marks included, so only the ".9.png" ending can make the
    // cache treat them differently.
    ASSERT_TRUE(writePNG(plain, w, h, pixels));

    ImageHolder image;
    ASSERT_TRUE(image->initWithImageFile(patch));
    // Parsing the picture directly gives the rectangle the cache should have stored. The literal
    // checks further down make sure this reference value is itself right.
    NinePatchImageParser parser(image.image, Rect(0, 0, w, h), false);
    const Rect expected = parser.parseCapInset();

    Texture2D* withInsets = cache->addImage("button.9.png");
    ASSERT_NE(withInsets, nullptr);
    EXPECT_TRUE(withInsets->isContain9PatchInfo());
    EXPECT_TRUE(withInsets->getSpriteFrameCapInset(nullptr).equals(expected));
    // Marks at x 2 to 3 give origin 2 and width 2, and marks at y 2 to 4 give origin 2 and height
    // 3. The vertical origin is counted from the top, and both include the border pixel.
    EXPECT_FLOAT_EQ(expected.origin.x, 2);
    EXPECT_FLOAT_EQ(expected.origin.y, 2);
    EXPECT_FLOAT_EQ(expected.size.width, 2);
    EXPECT_FLOAT_EQ(expected.size.height, 3);

    Texture2D* without = cache->addImage("button.png");
    ASSERT_NE(without, nullptr);
    EXPECT_FALSE(without->isContain9PatchInfo());
}

TEST_F(TextureCacheGLTest, ReloadRefillsTheSameTextureAndDeletesTheOldName) {
    // This assertion is expected from the last reload, when the file holds text that is no
    // picture.
    tess::test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    const std::string path = makeImage("swap.png", "2x2", "rgba(255,0,0,1)", "PNG32:");
    Texture2D* texture = cache->addImage("swap.png");
    ASSERT_NE(texture, nullptr);
    const GLuint oldName = texture->getName();

    // The same path is overwritten with another size and colour, so a texture that was not
    // refilled would show in both checks.
    makeImage("swap.png", "4x4", "rgba(0,0,255,1)", "PNG32:");
    ASSERT_TRUE(cache->reloadTexture("swap.png"));
    // The object stays the same, so pointers held elsewhere remain valid and see the new picture.
    EXPECT_EQ(cache->getTextureForKey(path), texture);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_NE(texture->getName(), 0u);
    // GL may hand out a freed name again. If it did, the old name is in use and proves nothing, so
    // the deletion is checked only when the names differ.
    if (texture->getName() != oldName) EXPECT_EQ(glIsTexture(oldName), GL_FALSE);
    const std::vector<uint8_t> pixels = texturePixels(texture);
    ASSERT_EQ(pixels.size(), 64u);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);

    // A file that no longer decodes leaves the texture as it was.
    ASSERT_TRUE(writeFile(path, "garbage"));
    EXPECT_FALSE(cache->reloadTexture("swap.png"));
    EXPECT_EQ(cache->getTextureForKey(path), texture);
}

TEST_F(TextureCacheGLTest, ReloadOfAFileNotCachedAddsIt) {
    const std::string path = makeImage("fresh.png", "2x2", "rgba(0,255,0,1)", "PNG32:");
    // With no entry to refill, the reload loads the file as a new one and still reports success.
    EXPECT_TRUE(cache->reloadTexture("fresh.png"));
    Texture2D* texture = cache->getTextureForKey(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache->getTextureFilePath(texture), path);
}

TEST_F(TextureCacheGLTest, AsyncRequestsAreAnsweredInOrderWithCachedTextures) {
    const std::string png = makeImage("async.png", "8x4", "rgba(0,255,0,1)", "PNG32:");
    const std::string jpg = makeImage("async.jpg", "6x6", "rgb(255,255,255)");

    std::vector<std::string> order;
    std::vector<Texture2D*> got(4, nullptr);
    cache->addImageAsync("async.png", [&](Texture2D* t) { order.push_back("png1"); got[0] = t; });
    cache->addImageAsync(jpg, [&](Texture2D* t) { order.push_back("jpg"); got[1] = t; });
    // The same file is asked for again by its full path while the first request is pending. Both
    // must end with one texture.
    cache->addImageAsync(png, [&](Texture2D* t) { order.push_back("png2"); got[2] = t; });
    bool missingAnswered = false;
    // A file that can't be found is answered with null before addImageAsync() returns, and it
    // isn't counted as pending, hence the count of 3 below.
    cache->addImageAsync("nope.png", [&](Texture2D* t) {
        missingAnswered = true;
        EXPECT_EQ(t, nullptr);
    });
    EXPECT_TRUE(missingAnswered);
    // The existing files are answered from the scheduler, and it hasn't been stepped yet, so no
    // callback can have run however fast the loader is.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(cache->getAsyncRefCount(), 3);

    ASSERT_TRUE(stepUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"png1", "jpg", "png2"}));
    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(got[0]->getPixelsWide(), 8);
    EXPECT_EQ(got[1]->getPixelsWide(), 6);
    EXPECT_EQ(cache->getTextureForKey(png), got[0]);
    EXPECT_EQ(cache->getTextureForKey(jpg), got[1]);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");
    EXPECT_EQ(cache->getAsyncRefCount(), 0);
    // Once the last request is answered, the cache takes its callback off the scheduler.
    EXPECT_FALSE(scheduler->isScheduled(
        static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), cache));
    const std::vector<uint8_t> pixels = texturePixels(got[0]);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);

    // A cached file is answered before addImageAsync returns.
    Texture2D* hit = nullptr;
    cache->addImageAsync("async.png", [&](Texture2D* t) { hit = t; });
    EXPECT_EQ(hit, got[0]);
    EXPECT_EQ(cache->getAsyncRefCount(), 0);

    // The cache also serves a synchronous request from what the loader made.
    EXPECT_EQ(cache->addImage("async.jpg"), got[1]);
}

TEST_F(TextureCacheGLTest, UnboundAsyncRequestStillCachesTheTexture) {
    const std::string png = makeImage("quiet.png", "2x2", "rgba(0,0,0,1)", "PNG32:");
    bool called = false;
    cache->addImageAsync("quiet.png", [&](Texture2D*) { called = true; });
    // Unbinding drops the callback but not the request, which still counts as pending and still
    // loads.
    cache->unbindImageAsync("quiet.png");
    // No callback will report the end, so the test waits for the pending count to reach zero.
    ASSERT_TRUE(stepUntil([&] { return cache->getAsyncRefCount() == 0; }));
    EXPECT_FALSE(called);
    EXPECT_NE(cache->getTextureForKey(png), nullptr);
}

} // namespace
} // namespace tess::test
