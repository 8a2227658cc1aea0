/*
 * Exercises the reference count behind Ref: creation at one, retain and release, copying, and the
 * release that an AutoreleasePool performs later. Most tests hand a TrackedRef a vector and an id,
 * and take the id's arrival in that vector as proof that the object was destroyed. The vector is
 * declared ahead of the pool, so it still exists when the pool lets go of its objects. Objects end
 * through their last release or through clearing the pool, so the tests contain no delete.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "tests/engine/base/TrackedRef.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::LogCapture;
using test::TrackedRef;

TEST(Ref, NewObjectHoldsOneReference) {
    std::vector<int> destroyed;
    auto* object = new TrackedRef(destroyed, 1);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST(Ref, RetainAddsAndReleaseDestroysAtZeroOnly) {
    std::vector<int> destroyed;
    auto* object = new TrackedRef(destroyed, 7);
    object->retain();
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 3u);
    object->release();
    object->release();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    object->release();
    EXPECT_EQ(destroyed, std::vector<int>{7});
}

TEST(Ref, DestroysThroughTheVirtualDestructorOfTheBase) {
    std::vector<int> destroyed;
    Ref* base = new TrackedRef(destroyed, 3);
    base->release();
    EXPECT_EQ(destroyed, std::vector<int>{3});
}

struct Valued : public Ref {
    int value = 0;
};

TEST(Ref, CopyIsANewObjectWithItsOwnSingleReference) {
    auto* original = new Valued();
    original->value = 5;
    // Raises the count to 2, so a copy that took over the count along with the value would show 2
    // instead of 1.
    original->retain();
    auto* copy = new Valued(*original);
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_EQ(copy->value, 5);
    original->value = 6;
    copy->retain();
    *copy = *original;
    EXPECT_EQ(copy->value, 6);
    EXPECT_EQ(copy->getReferenceCount(), 2u);
    EXPECT_EQ(original->getReferenceCount(), 2u);
    // Both objects stand at 2 after their extra retain, so two releases each bring them to zero.
    copy->release();
    copy->release();
    original->release();
    original->release();
}

TEST(Ref, AutoreleaseReturnsTheObjectAndDefersOneRelease) {
    std::vector<int> destroyed;
    AutoreleasePool pool;
    auto* object = new TrackedRef(destroyed, 5);
    EXPECT_EQ(object->autorelease(), object);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    pool.clear();
    EXPECT_EQ(destroyed, std::vector<int>{5});
}

TEST(Ref, ReleaseToZeroWhilePooledIsRefusedAndThePoolFreesItLater) {
    std::vector<int> destroyed;
    LogCapture capture;
    tess::test::LogCapture::expectBrokenPrecondition("The reference shouldn't be 0 because it is still in autorelease pool.");
    AutoreleasePool pool;
    auto* object = new TrackedRef(destroyed, 9);
    object->autorelease();
    // Would take the count from 1 to 0 while the pool still owes its own release. The refusal
    // leaves it at 1, so clearing the pool is what destroys the object.
    object->release();
    EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                   "Assert failed: The reference shouldn't be 0 because it is still in autorelease pool."});
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    pool.clear();
    EXPECT_EQ(destroyed, std::vector<int>{9});
}

TEST(Ref, ReleaseAboveZeroWhilePooledIsAllowed) {
    std::vector<int> destroyed;
    LogCapture capture;
    AutoreleasePool pool;
    auto* object = new TrackedRef(destroyed, 2);
    // With a count of 2 the direct release stops at 1, and the pool's release takes the last one,
    // so nothing is logged.
    object->retain();
    object->autorelease();
    object->release();
    EXPECT_TRUE(capture.lines().empty());
    pool.clear();
    EXPECT_EQ(destroyed, std::vector<int>{2});
}

} // namespace
} // namespace tess
