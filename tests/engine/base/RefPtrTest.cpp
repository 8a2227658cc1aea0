/*
 * Checks who owns a reference at each step of a RefPtr's life: construction, adopt, assignment,
 * copy, move, reset and leakRef. Most objects are TrackedRef, which notes its id in the destroyed
 * list when it dies, so the tests can tell a lowered count from an actual destruction and see the
 * order of deaths. An object made with new starts with one reference that belongs to its creator;
 * adopt takes that one over, while construction from a raw pointer adds another.
 */
#include "engine/base/RefPtr.h"

#include "engine/base/AutoreleasePool.h"
#include "tests/engine/base/TrackedRef.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tess {
namespace {

using test::LogCapture;
using test::TrackedRef;

// A derived kind, to hold in a RefPtr of its base.
class TrackedChild : public TrackedRef {
public:
    using TrackedRef::TrackedRef;
};

// Records, from its destructor, what the slot that held it names by then.
class SlotWatcher : public Ref {
public:
    // The slot's address is taken before the slot holds this object. Both the slot and the list
    // must outlive it, since the destructor uses them.
    SlotWatcher(RefPtr<SlotWatcher>* slot, std::vector<Ref*>* seen) : _slot(slot), _seen(seen) {}
    // Runs while the slot is being changed, so it shows whether the new value was stored before
    // the old object was released.
    ~SlotWatcher() override { _seen->push_back(_slot->get()); }

private:
    RefPtr<SlotWatcher>* _slot;
    std::vector<Ref*>* _seen;
};

TEST(RefPtr, EmptyHoldsNothing) {
    RefPtr<TrackedRef> empty;
    RefPtr<TrackedRef> fromNull(nullptr);
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_TRUE(empty == nullptr);
    // Comparison with null has to work with the RefPtr on either side.
    EXPECT_TRUE(nullptr == fromNull);
    EXPECT_TRUE(empty == fromNull);
}

TEST(RefPtr, RawPointerIsRetainedAndReleasedOnDestruction) {
    std::vector<int> destroyed;
    auto* object = new TrackedRef(destroyed, 1);
    {
        RefPtr<TrackedRef> held(object);
        // One reference from new and one from held.
        EXPECT_EQ(object->getReferenceCount(), 2u);
        EXPECT_EQ(held.get(), object);
        EXPECT_EQ(held->id(), 1);
        EXPECT_EQ((*held).id(), 1);
        EXPECT_TRUE(held);
        EXPECT_TRUE(held == object);
        EXPECT_TRUE(object == held);
        EXPECT_FALSE(held != object);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    // The creator's reference was not touched by the RefPtr, so the test has to drop it itself.
    object->release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST(RefPtr, AdoptTakesOverTheCreatorsReferenceWithoutRetaining) {
    std::vector<int> destroyed;
    auto* object = new TrackedRef(destroyed, 2);
    {
        RefPtr<TrackedRef> owned = RefPtr<TrackedRef>::adopt(object);
        // Still one, so the end of the block is enough to destroy the object.
        EXPECT_EQ(object->getReferenceCount(), 1u);
    }
    EXPECT_EQ(destroyed, std::vector<int>{2});
}

TEST(RefPtr, AssigningANewObjectReleasesTheOldOneAfterRetainingTheNew) {
    std::vector<int> destroyed;
    RefPtr<TrackedRef> slot = RefPtr<TrackedRef>::adopt(new TrackedRef(destroyed, 1));
    auto* second = new TrackedRef(destroyed, 2);
    // The slot had the sole reference to object 1, so it dies within this assignment.
    slot = second;
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(second->getReferenceCount(), 2u);
    second->release();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    slot = nullptr;
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(RefPtr, AssigningTheHeldObjectKeepsItsCount) {
    std::vector<int> destroyed;
    RefPtr<TrackedRef> slot = RefPtr<TrackedRef>::adopt(new TrackedRef(destroyed, 3));
    TrackedRef* object = slot.get();
    // Releasing before retaining would take the count from one to zero and destroy the object
    // while it is being assigned.
    slot = object; // the slot's own reference is its only one
    EXPECT_EQ(object->getReferenceCount(), 1u);
    slot.reset(object);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    RefPtr<TrackedRef> other(object);
    slot = other;
    // One reference each for slot and other; assigning between two holders of the same object
    // changes nothing.
    EXPECT_EQ(object->getReferenceCount(), 2u);
    EXPECT_TRUE(destroyed.empty());
}

TEST(RefPtr, SelfAssignmentKeepsTheObject) {
    std::vector<int> destroyed;
    RefPtr<TrackedRef> slot = RefPtr<TrackedRef>::adopt(new TrackedRef(destroyed, 4));
    // Through the alias, both sides of the next two assignments are the same RefPtr.
    RefPtr<TrackedRef>& alias = slot;
    slot = alias;
    EXPECT_EQ(slot->getReferenceCount(), 1u);
    // A move normally empties its source, but here the source is also the target, which must keep
    // its object.
    slot = std::move(alias);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
}

TEST(RefPtr, CopyAddsAReferenceAndMoveHandsItOver) {
    std::vector<int> destroyed;
    RefPtr<TrackedRef> first = RefPtr<TrackedRef>::adopt(new TrackedRef(destroyed, 5));
    TrackedRef* object = first.get();
    RefPtr<TrackedRef> copy(first);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    RefPtr<TrackedRef> moved(std::move(first));
    // The moved-from RefPtr is left empty, and the count stays at 2 because the reference changed
    // hands.
    EXPECT_FALSE(first);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    RefPtr<TrackedRef> target;
    target = std::move(moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    // Drops the copy's reference, leaving target as the last holder, so the reset after it
    // destroys the object.
    copy.reset();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    target.reset();
    EXPECT_EQ(destroyed, std::vector<int>{5});
}

TEST(RefPtr, MoveAssignmentReleasesWhatTheTargetHeld) {
    std::vector<int> destroyed;
    RefPtr<TrackedRef> target = RefPtr<TrackedRef>::adopt(new TrackedRef(destroyed, 1));
    RefPtr<TrackedRef> source = RefPtr<TrackedRef>::adopt(new TrackedRef(destroyed, 2));
    target = std::move(source);
    // Object 1 dies during the assignment, not later when source goes out of scope.
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(target->id(), 2);
    EXPECT_EQ(target->getReferenceCount(), 1u);
}

TEST(RefPtr, DerivedConvertsToBase) {
    std::vector<int> destroyed;
    RefPtr<TrackedChild> child = RefPtr<TrackedChild>::adopt(new TrackedChild(destroyed, 6));
    // Copying to a RefPtr of the base type retains, so child and base now hold one reference each.
    RefPtr<TrackedRef> base(child);
    EXPECT_EQ(child->getReferenceCount(), 2u);
    EXPECT_TRUE(base == child);
    RefPtr<Ref> moved(std::move(child));
    EXPECT_FALSE(child);
    // The converting move takes over child's reference, so base and moved account for the two.
    EXPECT_EQ(moved->getReferenceCount(), 2u);
}

TEST(RefPtr, LeakRefHandsTheReferenceToTheCaller) {
    std::vector<int> destroyed;
    RefPtr<TrackedRef> slot = RefPtr<TrackedRef>::adopt(new TrackedRef(destroyed, 7));
    // The slot gives up the object without releasing it; from here the caller has to release it,
    // or it leaks.
    TrackedRef* object = slot.leakRef();
    EXPECT_FALSE(slot);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    object->release();
    EXPECT_EQ(destroyed, std::vector<int>{7});
}

TEST(RefPtr, TheOldObjectsDestructorSeesTheNewOneInTheSlot) {
    std::vector<Ref*> seen;
    RefPtr<SlotWatcher> slot;
    // The slot was empty before, so nothing is destroyed and seen stays empty.
    slot = RefPtr<SlotWatcher>::adopt(new SlotWatcher(&slot, &seen));
    auto* second = new SlotWatcher(&slot, &seen);
    // The first watcher had its sole reference in the slot, so it dies here. Were it released
    // before the slot was updated, it would record its own address and not the second watcher's.
    slot = second;
    // With the creator's reference gone, the slot holds the last one and the reset below destroys
    // the second watcher.
    second->release();
    EXPECT_EQ(seen, std::vector<Ref*>{second});
    slot.reset();
    // The null shows that reset empties the slot before it releases the object.
    EXPECT_EQ(seen, (std::vector<Ref*>{second, nullptr}));
}

TEST(RefPtr, HoldsAnAutoreleasedObjectPastThePoolDrain) {
    std::vector<int> destroyed;
    LogCapture capture;
    AutoreleasePool pool;
    auto* object = new TrackedRef(destroyed, 8);
    object->autorelease();
    // Retains before the drain: the count is 2, and the drain then takes away the pool's reference
    // and leaves 1.
    RefPtr<TrackedRef> held(object);
    pool.clear();
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held.reset();
    EXPECT_EQ(destroyed, std::vector<int>{8});
    // The pool and the RefPtr each give up their reference once, without a message in the log.
    EXPECT_TRUE(capture.lines().empty());
}

} // namespace
} // namespace tess
