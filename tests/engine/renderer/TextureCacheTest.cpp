// The texture cache without GL: lookups that miss, the text descriptions of
// an empty cache, and the asynchronous loader with files that never become
// textures (missing, undecodable), answered through a test-owned scheduler.
#include "engine/renderer/TextureCache.h"

#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {
namespace {

// Runs a TextureCache against a Scheduler of the test's own, so a frame passes when a test calls
// update and at no other time. Requests go in through addImageAsync and come back through a lambda
// that records what it was given. The tests then compare three views of the same request: how
// often the lambda ran, what getAsyncRefCount says, and whether the selector given here is still
// scheduled for the cache. The static instance source is shared by the whole process, so the
// fixture clears it before each test and restores it afterwards.
ScheduleSelector asyncStep() {
    return static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack);
}

// The fixture holds one reference each to the scheduler and the cache, made with new and given
// back in TearDown. A test that releases the cache itself must set the pointer to null. Request
// lambdas capture locals of the test body, which are gone by TearDown, so a test has to see its
// requests answered before it returns.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dropped on both sides of a test, so that no FileUtils instance is carried from one test
        // into another.
        FileUtils::destroyInstance();
        // A Director an earlier test left alive has its cache registered.
        savedSource = TextureCache::getInstanceSource();
        // With an owner still registered, getInstance would answer from that owner and the tests
        // that expect null at the start would fail.
        TextureCache::setInstanceSource(nullptr);
        scheduler = new Scheduler();
        cache = new TextureCache();
    }
    void TearDown() override {
        // Null when the test has already released the cache, as
        // ReleasingWithoutWaitForQuitStopsTheLoader does.
        if (cache != nullptr) {
            cache->waitForQuit();
            cache->release();
        }
        // The cache goes before the scheduler, because quitting and releasing take the cache's
        // step off this scheduler.
        scheduler->release();
        TextureCache::setInstanceSource(savedSource);
        FileUtils::destroyInstance();
    }

    // Steps the scheduler until `done` holds; a generous bound keeps a
    // broken loader from hanging the run.
    template <typename Done>
    bool stepUntil(Done done) {
        // The condition is tested before the first frame, so one that already holds runs no frame.
        // 2000 steps with a 5 ms sleep each give a loader at least ten seconds before the loop
        // gives up.
        for (int i = 0; i < 2000 && !done(); ++i) {
            scheduler->update(0.016f);
            // The sleep leaves the loader thread time to decode. It is skipped once the condition
            // holds, which keeps the 200 rounds of the sleep test short.
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked once more to tell success from running out of steps. `done` is called several
        // times per frame, so it must not change anything.
        return done();
    }

    // Plain text under an image's name: the file exists and can be read, so a request for it gets
    // past the file lookup and fails at decoding. A failed write marks the test as failed but
    // still returns the path.
    std::string writeUndecodable(const std::string& name) {
        const std::string path = home.file(name);
        EXPECT_TRUE(writeFile(path, "this is not an image at all"));
        return path;
    }

    TempHome home;
    Scheduler* scheduler = nullptr;
    TextureCache* cache = nullptr;
    TextureCache::InstanceSource savedSource = nullptr;
};

// An InstanceSource is a plain function pointer and cannot capture the fixture's cache, so the
// pointer passes through this global. The test that sets it must clear it again before the cache
// is released.
TextureCache* registeredCache = nullptr;
TextureCache* registered() { return registeredCache; }

// As a Director that an earlier test left alive: an owner is registered
// when the test starts.
class TextureCacheAfterAnOwnerTest : public TextureCacheTest {
protected:
    // Returns null although its own address is not null, so a registered owner can be told from no
    // owner by the source pointer alone.
    static TextureCache* leftBehind() { return nullptr; }
    void SetUp() override {
        // Two saved values are nested here: `before` keeps what was registered before this
        // fixture, while the base SetUp stores leftBehind in savedSource.
        before = TextureCache::getInstanceSource();
        TextureCache::setInstanceSource(&leftBehind);
        // Has to come after the registration, or the base would find no owner to save and clear.
        TextureCacheTest::SetUp();
    }
    void TearDown() override {
        // The base restores savedSource, which is leftBehind. Only after that can the check below
        // see it and the outer value go back in.
        TextureCacheTest::TearDown();
        EXPECT_EQ(TextureCache::getInstanceSource(), &leftBehind) << "the owner is put back";
        TextureCache::setInstanceSource(before);
    }
    TextureCache::InstanceSource before = nullptr;
};

TEST_F(TextureCacheAfterAnOwnerTest, EachTestStartsWithNoOwnerRegistered) {
    // The source itself is checked because leftBehind yields null too: getInstance alone would
    // pass even with that owner still registered.
    EXPECT_EQ(TextureCache::getInstanceSource(), nullptr);
    EXPECT_EQ(TextureCache::getInstance(), nullptr);
}

TEST_F(TextureCacheTest, SharedCacheIsWhatTheOwnerRegistered) {
    EXPECT_EQ(TextureCache::getInstance(), nullptr);
    registeredCache = cache;
    TextureCache::setInstanceSource(&registered);
    EXPECT_EQ(TextureCache::getInstance(), cache);
    EXPECT_EQ(TextureCache::sharedTextureCache(), cache);
    // Neither call may touch a cache that belongs to a registered owner: it stays reachable and
    // keeps its count.
    TextureCache::destroyInstance();
    TextureCache::purgeSharedTextureCache();
    EXPECT_EQ(TextureCache::getInstance(), cache);
    // The one reference is the fixture's from new. The getters added none and the two destroy
    // calls took none away.
    EXPECT_EQ(cache->getReferenceCount(), 1u);
    // Unregistered while the cache is still alive, so `registered` cannot hand out a pointer to a
    // released one.
    TextureCache::setInstanceSource(nullptr);
    registeredCache = nullptr;
    EXPECT_EQ(TextureCache::getInstance(), nullptr);
}

TEST_F(TextureCacheTest, EmptyCacheDescribesNoTextures) {
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
    EXPECT_EQ(cache->getCachedTextureInfo(),
              "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
}

TEST_F(TextureCacheTest, UnloadableNamesGiveNullAndCacheNothing) {
    // Decoding the text file breaks this precondition, so the test announces the message before
    // the first load.
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    const std::string bad = writeUndecodable("bad.png");
    // Three different failures: no name at all, a name with no file behind it, and a file that is
    // there but does not decode.
    for (const std::string& name : {std::string(), std::string("no-such-file.png"), bad}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cache->addImage(name), nullptr);
        // addImage has just failed for the same name, so there is no cached texture to refresh and
        // a fresh load fails as well.
        EXPECT_FALSE(cache->reloadTexture(name));
    }
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, LookupsOfUnknownTexturesFindNothing) {
    EXPECT_EQ(cache->getTextureForKey("nothing"), nullptr);
    cache->removeTextureForKey("nothing");
    cache->removeTexture(nullptr);
    cache->removeUnusedTextures();
    cache->removeAllTextures();
    // A texture the cache has not been given. It starts with one reference, owned by the test.
    Texture2D* loose = new Texture2D();
    EXPECT_EQ(cache->getTextureFilePath(loose), "");
    EXPECT_EQ(cache->getTextureFilePath(nullptr), "");
    cache->removeTexture(loose);
    // The cache must not release a reference it does not hold. If it did, the count would reach
    // zero here and the release below would act on a freed object.
    EXPECT_EQ(loose->getReferenceCount(), 1u);
    loose->release();
}

TEST_F(TextureCacheTest, NullImageIsRefusedWithAssertLine) {
    LogCapture log;
    EXPECT_EQ(cache->addImage(nullptr, "/key"), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: TextureCache: image MUST not be nil"));
    // The refused call must not leave an entry with a null texture under its key.
    EXPECT_EQ(cache->getTextureForKey("/key"), nullptr);
}

TEST_F(TextureCacheTest, MissingFileIsAnsweredWithNullBeforeReturning) {
    cache->setScheduler(scheduler);
    for (const std::string& name : {std::string(), std::string("missing.png")}) {
        SCOPED_TRACE(name);
        int calls = 0;
        // A marker that is not dereferenced. Starting from null would not show whether the
        // callback delivered null or left the variable alone.
        Texture2D* got = reinterpret_cast<Texture2D*>(1);
        cache->addImageAsync(name, [&](Texture2D* t) {
            ++calls;
            got = t;
        });
        // No frame has been stepped, so the callback ran inside addImageAsync itself.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, nullptr);
        // Such a request is neither counted nor scheduled, so no later frame can answer it a
        // second time.
        EXPECT_EQ(cache->getAsyncRefCount(), 0);
        EXPECT_FALSE(scheduler->isScheduled(asyncStep(), cache));
    }
}

TEST_F(TextureCacheTest, AsyncLoadWithoutSchedulerIsRefused) {
    // The file has to exist: a name without a file is answered with null earlier, and the
    // scheduler check would not be reached.
    const std::string bad = writeUndecodable("bad.png");
    LogCapture log;
    int calls = 0;
    Texture2D* got = reinterpret_cast<Texture2D*>(1);
    cache->addImageAsync(bad, [&](Texture2D* t) {
        ++calls;
        got = t;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(cache->getAsyncRefCount(), 0);
    EXPECT_TRUE(log.contains("Assert failed: TextureCache: no scheduler for asynchronous loading"));
}

TEST_F(TextureCacheTest, UndecodableFilesAreAnsweredWithNullInRequestOrderInALaterFrame) {
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    cache->setScheduler(scheduler);
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) files.push_back(writeUndecodable("bad" + std::to_string(i) + ".png"));

    LogCapture log;
    std::vector<int> order;
    std::vector<Texture2D*> results;
    const std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    for (int i = 0; i < 5; ++i) {
        // The index is captured by value because the loop variable changes and ends before the
        // callbacks run. The rest is captured by reference and outlives them.
        cache->addImageAsync(files[i], [&, i](Texture2D* t) {
            order.push_back(i);
            results.push_back(t);
            // Once false it stays false, so a single callback on another thread is enough to fail
            // the check below.
            allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        });
    }
    // Even if the loader has finished some files by now, their answers wait for a scheduler
    // update, and none has run yet.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(cache->getAsyncRefCount(), 5);
    EXPECT_TRUE(scheduler->isScheduled(asyncStep(), cache));

    // Stops the test on failure, since the checks below rely on all five answers being in.
    ASSERT_TRUE(stepUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (Texture2D* t : results) EXPECT_EQ(t, nullptr);
    EXPECT_TRUE(allOnMain);
    for (const std::string& f : files) {
        EXPECT_TRUE(log.contains("tess: failed to call TextureCache::addImageAsync(" + f + ")")) << f;
    }
    EXPECT_EQ(cache->getAsyncRefCount(), 0);
    // stepUntil returns right after the frame that gave the last answer, so the step must have
    // unscheduled itself within that same frame.
    EXPECT_FALSE(scheduler->isScheduled(asyncStep(), cache));

    // A new request after the step unscheduled itself schedules it again.
    bool answered = false;
    cache->addImageAsync(files[0], [&](Texture2D*) { answered = true; });
    EXPECT_TRUE(scheduler->isScheduled(asyncStep(), cache));
    ASSERT_TRUE(stepUntil([&] { return answered; }));
    EXPECT_FALSE(scheduler->isScheduled(asyncStep(), cache));
}

TEST_F(TextureCacheTest, UnboundRequestsAreNotCalledBack) {
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    cache->setScheduler(scheduler);
    const std::string a = writeUndecodable("a.png");
    const std::string b = writeUndecodable("b.png");
    int callsA = 0;
    int callsB = 0;
    cache->addImageAsync(a, [&](Texture2D*) { ++callsA; });
    cache->addImageAsync(b, [&](Texture2D*) { ++callsB; });
    // The same file is requested twice with another in between, so unbinding by name has to
    // silence both requests and leave b alone.
    cache->addImageAsync(a, [&](Texture2D*) { ++callsA; });
    cache->unbindImageAsync(a);
    // Waits on the count and not on a callback, because unbound requests have no callback left to
    // wait for.
    ASSERT_TRUE(stepUntil([&] { return cache->getAsyncRefCount() == 0; }));
    EXPECT_EQ(callsA, 0);
    EXPECT_EQ(callsB, 1);

    cache->addImageAsync(a, [&](Texture2D*) { ++callsA; });
    cache->addImageAsync(b, [&](Texture2D*) { ++callsB; });
    cache->unbindAllImageAsync();
    ASSERT_TRUE(stepUntil([&] { return cache->getAsyncRefCount() == 0; }));
    EXPECT_EQ(callsA, 0);
    // Still the one call from the first half: the second request for b was unbound together with
    // the one for a.
    EXPECT_EQ(callsB, 1);
}

// Each request arrives while the loader is going back to sleep after the
// previous one; a missed wake-up would leave one unanswered.
TEST_F(TextureCacheTest, RequestQueuedAsTheLoaderSleepsIsStillDecoded) {
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    cache->setScheduler(scheduler);
    const std::string bad = writeUndecodable("again.png");
    for (int round = 0; round < 200; ++round) {
        bool answered = false;
        cache->addImageAsync(bad, [&](Texture2D*) { answered = true; });
        ASSERT_TRUE(stepUntil([&] { return answered; })) << "round " << round;
    }
    EXPECT_EQ(cache->getAsyncRefCount(), 0);
}

// Whatever the loader has or has not taken when quit is asked, every
// request is answered exactly once, with null, and freed (ASan checks the
// freeing).
TEST_F(TextureCacheTest, RequestsOutstandingAtQuitAreAnsweredWithNull) {
    // The loader may decode some of the files before the quit reaches it.
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    cache->setScheduler(scheduler);
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i) files.push_back(writeUndecodable("q" + std::to_string(i) + ".png"));
    std::vector<int> calls(files.size(), 0);
    // Each slot starts at a non-null marker, so a request left unanswered cannot pass for one
    // answered with null.
    std::vector<Texture2D*> got(files.size(), reinterpret_cast<Texture2D*>(1));
    for (size_t i = 0; i < files.size(); ++i) {
        cache->addImageAsync(files[i], [&, i](Texture2D* t) {
            ++calls[i];
            got[i] = t;
        });
    }
    // The test has stepped no frame so far, so the 20 answers have to be given by the time this
    // call returns.
    cache->waitForQuit();
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(calls[i], 1) << i;
        EXPECT_EQ(got[i], nullptr) << i;
    }
    EXPECT_EQ(cache->getAsyncRefCount(), 0);
    EXPECT_FALSE(scheduler->isScheduled(asyncStep(), cache));
    // Nothing is left for a later frame.
    scheduler->update(0.016f);
    // A request both answered at quit and left queued for a frame would show a count of 2 here.
    for (int c : calls) EXPECT_EQ(c, 1);
}

TEST_F(TextureCacheTest, RequestAfterQuitIsStillAnswered) {
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    cache->setScheduler(scheduler);
    const std::string bad = writeUndecodable("late.png");
    bool first = false;
    cache->addImageAsync(bad, [&](Texture2D*) { first = true; });
    // Waiting for the first answer makes sure the loader has really been running before it is told
    // to quit.
    ASSERT_TRUE(stepUntil([&] { return first; }));
    cache->waitForQuit();
    bool late = false;
    cache->addImageAsync(bad, [&](Texture2D*) { late = true; });
    // A request after quit is deferred to a frame like one before it, not answered inside the
    // call. For that the cache has to get loading going again.
    EXPECT_FALSE(late);
    ASSERT_TRUE(stepUntil([&] { return late; }));
}

TEST_F(TextureCacheTest, ReleasingWithoutWaitForQuitStopsTheLoader) {
    // The loader may decode some of the files before the release stops it.
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    cache->setScheduler(scheduler);
    int calls = 0;
    for (int i = 0; i < 4; ++i) {
        cache->addImageAsync(writeUndecodable("r" + std::to_string(i) + ".png"),
                             [&](Texture2D* t) {
                                 // These callbacks run during the release below, while the locals
                                 // they refer to are still alive.
                                 EXPECT_EQ(t, nullptr);
                                 ++calls;
                             });
    }
    cache->release();
    // Tells TearDown that the cache is gone, so it neither waits on it nor releases it a second
    // time.
    cache = nullptr;
    // No frame has been stepped, so all four answers came from the release itself.
    EXPECT_EQ(calls, 4);
    // The step was unscheduled with the cache: a frame must not reach it.
    scheduler->update(0.016f);
}

} // namespace
} // namespace tess::test
