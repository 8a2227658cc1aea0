/*
 * Checks when autoreleased objects are really released: by clearing a pool, by destroying it, or
 * by destroying the PoolManager that keeps the stack of pools. An autorelease goes into the
 * current pool, which is the one created last and still alive, so a pool declared in a test
 * collects what that test autoreleases. Destroyed objects write their id into a vector, which
 * makes both the moment and the order of destruction visible.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "tests/engine/base/TrackedRef.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tess {
namespace {

using test::LogCapture;
using test::TrackedRef;

// Compared with the captured log line as a whole, so it must match the engine's message to the
// letter.
const char* const kStillInPool = "Assert failed: The reference shouldn't be 0 because it is still in autorelease pool.";

// Runs a function from its destructor, to act while a pool is clearing.
class OnDestroy : public Ref {
public:
    explicit OnDestroy(std::function<void()> action) : _action(std::move(action)) {}
    // When the pool holds the last reference, this runs in the middle of that pool's clear().
    ~OnDestroy() override { _action(); }

private:
    std::function<void()> _action;
};

TEST(AutoreleasePool, ClearReleasesInTheOrderObjectsWereAdded) {
    // Declared before the pool, here and in the tests below, so it outlives it: a pool clears
    // itself on destruction, and tracked objects may still write to the vector then.
    std::vector<int> destroyed;
    AutoreleasePool pool;
    // The ids are neither ascending nor descending, so sorted or reversed release would be
    // noticed.
    for (int id : {3, 1, 2}) {
        (new TrackedRef(destroyed, id))->autorelease();
    }
    EXPECT_TRUE(destroyed.empty());
    pool.clear();
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1, 2}));
}

TEST(AutoreleasePool, EachAutoreleaseIsOneRelease) {
    struct Case {
        unsigned int references;
        int autoreleases;
        unsigned int left; // 0: destroyed
    };
    // In the last case, for example, the object starts with one reference, the loop adds four, and
    // three autoreleases take the count from 5 to 2 at the clear.
    const Case cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 2, 1}, {5, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.references << " references, " << c.autoreleases << " autoreleases");
        std::vector<int> destroyed;
        AutoreleasePool pool;
        auto* object = new TrackedRef(destroyed, 1);
        for (unsigned int i = 1; i < c.references; ++i) {
            object->retain();
        }
        for (int i = 0; i < c.autoreleases; ++i) {
            object->autorelease();
        }
        pool.clear();
        if (c.left == 0) {
            EXPECT_EQ(destroyed, std::vector<int>{1});
        } else {
            EXPECT_TRUE(destroyed.empty());
            EXPECT_EQ(object->getReferenceCount(), c.left);
            // Stops at 1 because the count cannot be read after the final release, which destroys
            // the object.
            while (object->getReferenceCount() > 1) {
                object->release();
            }
            object->release();
        }
    }
}

TEST(AutoreleasePool, ObjectRetainedElsewhereSurvivesTheClear) {
    std::vector<int> destroyed;
    AutoreleasePool pool;
    auto* object = new TrackedRef(destroyed, 1);
    object->autorelease();
    object->retain(); // a parent takes it before the frame ends
    pool.clear();
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(object->getReferenceCount(), 1u);
    pool.clear(); // a second clear does not release it again
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST(AutoreleasePool, ObjectsAutoreleasedDuringAClearWaitForTheNext) {
    std::vector<int> destroyed;
    AutoreleasePool pool;
    (new OnDestroy([&] { (new TrackedRef(destroyed, 2))->autorelease(); }))->autorelease();
    // Destroys the OnDestroy object, whose destructor autoreleases object 2 while the clear is
    // running. The new entry is kept for the next clear rather than released in this one.
    pool.clear();
    EXPECT_TRUE(destroyed.empty());
    pool.clear();
    EXPECT_EQ(destroyed, std::vector<int>{2});
}

TEST(AutoreleasePool, IsClearingOnlyWhileClearing) {
    AutoreleasePool pool;
    bool seenClearing = false;
    (new OnDestroy([&] { seenClearing = pool.isClearing(); }))->autorelease();
    EXPECT_FALSE(pool.isClearing());
    pool.clear();
    EXPECT_TRUE(seenClearing);
    EXPECT_FALSE(pool.isClearing());
}

TEST(AutoreleasePool, DoubleAutoreleaseOfASingleReferenceFreesOnceWithoutDanglingEntry) {
    std::vector<int> destroyed;
    LogCapture capture;
    LogCapture::expectBrokenPrecondition(kStillInPool);
    AutoreleasePool pool;
    auto* object = new TrackedRef(destroyed, 1);
    object->autorelease();
    // Now the pool owes two releases for an object with a single reference.
    object->autorelease();
    pool.clear();
    // The first entry would free what the second still names: refused.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{kStillInPool});
    // The object is still freed, exactly once, by the last entry that names it.
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST(AutoreleasePool, NewPoolIsCurrentUntilDestroyed) {
    AutoreleasePool* outer = PoolManager::getInstance()->getCurrentPool();
    std::vector<int> destroyed;
    {
        AutoreleasePool inner("inner");
        EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), &inner);
        EXPECT_EQ(inner.getName(), "inner");
        (new TrackedRef(destroyed, 1))->autorelease();
        EXPECT_TRUE(destroyed.empty());
    }
    // Destroying the pool cleared it.
    EXPECT_EQ(destroyed, std::vector<int>{1});
    // The inner pool took itself off the stack, so the earlier one is current again.
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), outer);
}

TEST(AutoreleasePool, PoolsDestroyedOutOfOrderLeaveTheStackConsistent) {
    AutoreleasePool* bottom = PoolManager::getInstance()->getCurrentPool();
    auto first = std::make_unique<AutoreleasePool>("first");
    auto second = std::make_unique<AutoreleasePool>("second");
    // Removes a pool from below the top of the stack. The top must stay current, and the next
    // removal must lead to the bottom pool, not to the one already gone.
    first.reset();
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), second.get());
    second.reset();
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), bottom);
}

TEST(AutoreleasePool, ObjectStillHeldByAnOuterPoolIsNotFreedByTheInnerClear) {
    std::vector<int> destroyed;
    LogCapture capture;
    LogCapture::expectBrokenPrecondition(kStillInPool);
    AutoreleasePool outer("outer");
    auto* object = new TrackedRef(destroyed, 1);
    object->autorelease();
    {
        AutoreleasePool inner("inner");
        // Both pools now hold an entry for the same single reference. The inner pool is destroyed
        // first, and its release is refused because the outer one still names the object.
        object->autorelease();
    }
    EXPECT_EQ(capture.lines(), std::vector<std::string>{kStillInPool});
    EXPECT_TRUE(destroyed.empty());
    outer.clear();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST(PoolManager, CurrentPoolExistsFromFirstUse) {
    // Discards a manager left by earlier tests, so that the next call really is a first use.
    PoolManager::destroyInstance();
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(pool->isClearing());
}

TEST(PoolManager, DestroyInstanceReleasesWhatEveryPoolStillHolds) {
    PoolManager::destroyInstance();
    std::vector<int> destroyed;
    (new TrackedRef(destroyed, 1))->autorelease(); // into the manager's own pool
    // Held by pointer so that it can be destroyed after the manager, further down.
    auto handMade = std::make_unique<AutoreleasePool>("hand-made");
    (new TrackedRef(destroyed, 2))->autorelease();
    auto* survivor = new TrackedRef(destroyed, 3);
    // The second reference belongs to the test, so the release by the pool leaves a count of 1.
    survivor->retain();
    survivor->autorelease();

    PoolManager::destroyInstance();
    // The top pool first, then the bottom one.
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(survivor->getReferenceCount(), 1u);

    // The hand-made pool outlives the manager without touching it.
    handMade.reset();
    AutoreleasePool* fresh = PoolManager::getInstance()->getCurrentPool();
    ASSERT_NE(fresh, nullptr);
    // Gives up the test's own reference to the new manager's pool, whose clear then destroys
    // object 3.
    survivor->autorelease();
    fresh->clear();
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 3}));
}

TEST(PoolManager, DestroyInstanceAlsoFreesWhatDestructorsAutorelease) {
    std::vector<int> destroyed;
    (new OnDestroy([&] { (new TrackedRef(destroyed, 5))->autorelease(); }))->autorelease();
    // Object 5 enters the pool only while the manager is being torn down, so a single clear would
    // not be enough to free it.
    PoolManager::destroyInstance();
    EXPECT_EQ(destroyed, std::vector<int>{5});
}

} // namespace
} // namespace tess
