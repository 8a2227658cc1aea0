/*
 * Checks that Vector keeps its order and holds one reference for each slot it fills, so an object
 * stored twice is counted twice. The fixture creates four counted objects and keeps one reference
 * on each; filled() builds a vector from their ids, ids() reads the order back and counts() reads
 * the reference counts. After each test TearDown() requires every count to be back at one, which
 * catches a missing or surplus release even where the test body does not look. Tests about
 * destruction create objects of their own, which report their ids to a local list.
 */
#include "engine/base/Constants.h"
#include "engine/base/Vector.h"
#include "tests/engine/base/TrackedRef.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using test::LogCapture;
using test::TrackedRef;

// Objects the test itself holds one reference on, so every count the
// vector adds or drops shows in getReferenceCount().
class VectorTest : public testing::Test {
protected:
    // A new object starts with one reference, which belongs to the test. Its id equals its index
    // in objects, so the numbers given to filled() are also those returned by ids().
    void SetUp() override {
        for (int id = 0; id < 4; ++id) {
            objects.push_back(new TrackedRef(destroyed, id));
        }
    }
    // Runs after the test body's local vectors are destroyed, so only the fixture's reference may
    // be left on each object. The release() then frees it.
    void TearDown() override {
        for (TrackedRef* object : objects) {
            EXPECT_EQ(object->getReferenceCount(), 1u) << "object " << object->id();
            object->release();
        }
    }
    // Takes the vector by reference, because a copy would retain each element and disturb the
    // counts being measured.
    std::vector<int> ids(const Vector<TrackedRef*>& vector) const {
        std::vector<int> result;
        for (TrackedRef* object : vector) {
            result.push_back(object->id());
        }
        return result;
    }
    std::vector<unsigned int> counts() const {
        std::vector<unsigned int> result;
        for (TrackedRef* object : objects) {
            result.push_back(object->getReferenceCount());
        }
        return result;
    }
    // Each mention of an id adds one reference: filled({0, 1, 1}) leaves the counts at {2, 3, 1,
    // 1}. Returning the vector by value does not change them.
    Vector<TrackedRef*> filled(std::initializer_list<int> which) {
        Vector<TrackedRef*> vector;
        for (int id : which) {
            vector.pushBack(objects[static_cast<size_t>(id)]);
        }
        return vector;
    }

    // Handed to each object at creation to receive its id on destruction, so it has to outlive the
    // objects.
    std::vector<int> destroyed;
    // Plain pointers, each standing for the one reference that TearDown() gives back.
    std::vector<TrackedRef*> objects;
};

TEST_F(VectorTest, PushBackAppendsInOrderAndRetains) {
    Vector<TrackedRef*> vector;
    vector.pushBack(objects[2]);
    vector.pushBack(objects[0]);
    vector.pushBack(objects[2]);
    EXPECT_EQ(ids(vector), (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(vector.size(), 3);
    EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 1, 3, 1}));
}

// The inner scope ends the vector's life before the second count, so its destructor is what brings
// the counts back to one.
TEST_F(VectorTest, DestructionReleasesEveryElement) {
    {
        Vector<TrackedRef*> vector = filled({0, 1, 1});
        EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 3, 1, 1}));
    }
    EXPECT_EQ(counts(), (std::vector<unsigned int>{1, 1, 1, 1}));
}

TEST_F(VectorTest, ElementHeldOnlyByTheVectorIsFreedWhenRemoved) {
    std::vector<int> own;
    Vector<TrackedRef*> vector;
    auto* only = new TrackedRef(own, 42);
    vector.pushBack(only);
    // Gives up the creator's reference, so the one taken by pushBack() is the last and clear()
    // must free the object.
    only->release();
    EXPECT_TRUE(own.empty());
    vector.clear();
    EXPECT_EQ(own, std::vector<int>{42});
    EXPECT_TRUE(vector.empty());
}

TEST_F(VectorTest, PushBackOfAnotherVectorRetainsEachElement) {
    Vector<TrackedRef*> vector = filled({0});
    Vector<TrackedRef*> other = filled({1, 2});
    vector.pushBack(other);
    EXPECT_EQ(ids(vector), (std::vector<int>{0, 1, 2}));
    // The source grows while it is being read, so exactly the three elements present at the start
    // must be appended.
    vector.pushBack(vector); // onto itself
    EXPECT_EQ(ids(vector), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // Object 0 has the test's reference and two slots, which makes 3. Objects 1 and 2 have one
    // more each from other, which makes 4.
    EXPECT_EQ(counts(), (std::vector<unsigned int>{3, 4, 4, 1}));
}

// A refused call must log exactly one line and leave both order and counts alone. With two
// elements, insert() accepts the indexes 0 to 2, while replace(), erase() and at() accept only 0
// and 1, hence the rows with 3 and with 2.
TEST_F(VectorTest, BrokenPreconditionsAreLoggedAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(Vector<TrackedRef*>&)> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"pushBack null", [](auto& v) { v.pushBack(nullptr); }, "The object should not be nullptr"},
        {"insert null", [](auto& v) { v.insert(0, nullptr); }, "The object should not be nullptr"},
        {"insert before 0", [this](auto& v) { v.insert(-1, objects[3]); }, "Invalid index!"},
        {"insert past size", [this](auto& v) { v.insert(3, objects[3]); }, "Invalid index!"},
        {"replace null", [](auto& v) { v.replace(0, nullptr); }, "The object should not be nullptr"},
        {"replace at size", [this](auto& v) { v.replace(2, objects[3]); }, "Invalid index!"},
        {"replace before 0", [this](auto& v) { v.replace(-1, objects[3]); }, "Invalid index!"},
        {"erase at size", [](auto& v) { EXPECT_EQ(v.erase(2), v.end()); }, "Invalid index!"},
        {"erase before 0", [](auto& v) { EXPECT_EQ(v.erase(-1), v.end()); }, "Invalid index!"},
        {"erase end", [](auto& v) { EXPECT_EQ(v.erase(v.end()), v.end()); }, "Invalid position!"},
        {"eraseObject null", [](auto& v) { v.eraseObject(nullptr); }, "The object should not be nullptr"},
        {"at size", [](auto& v) { EXPECT_EQ(v.at(2), nullptr); }, "index out of range in getObjectAtIndex()"},
        {"at before 0", [](auto& v) { EXPECT_EQ(v.at(-1), nullptr); }, "index out of range in getObjectAtIndex()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no call can influence the next.
        Vector<TrackedRef*> vector = filled({0, 1});
        LogCapture capture;
        tess::test::LogCapture::expectBrokenPrecondition(c.message);
        c.call(vector);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{std::string("Assert failed: ") + c.message});
        EXPECT_EQ(ids(vector), (std::vector<int>{0, 1}));
        // Object 3 stays at 1: an argument that is refused must not have been retained on the way.
        EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 2, 1, 1}));
    }
}

TEST_F(VectorTest, EmptyVectorRefusesPopAndAnswersNullForEnds) {
    LogCapture::expectBrokenPrecondition("no objects added");
    Vector<TrackedRef*> vector;
    LogCapture capture;
    vector.popBack();
    EXPECT_EQ(vector.back(), nullptr);
    EXPECT_EQ(vector.front(), nullptr);
    // One line each for popBack(), back() and front(), in that order of calls.
    EXPECT_EQ(capture.lines(), std::vector<std::string>(3, "Assert failed: no objects added"));
}

// The returned pointers are borrowed: the counts stay at one for the test and one for the slot. A
// caller that needs the object beyond its removal has to retain it.
TEST_F(VectorTest, AtFrontAndBackDoNotRetain) {
    Vector<TrackedRef*> vector = filled({0, 1, 2});
    EXPECT_EQ(vector.at(0), objects[0]);
    EXPECT_EQ(vector.at(2), objects[2]);
    EXPECT_EQ(vector.front(), objects[0]);
    EXPECT_EQ(vector.back(), objects[2]);
    EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 2, 2, 1}));
}

TEST_F(VectorTest, InsertPlacesAtIndexAndRetains) {
    struct Case {
        ssize_t index;
        std::vector<int> expected;
    };
    // Index 2 equals the size and is valid: it appends, giving {0, 1, 3}.
    const Case cases[] = {{0, {3, 0, 1}}, {1, {0, 3, 1}}, {2, {0, 1, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Vector<TrackedRef*> vector = filled({0, 1});
        vector.insert(c.index, objects[3]);
        EXPECT_EQ(ids(vector), c.expected);
        // One reference from the test and one from this vector; the vector of the previous round
        // has already released its own.
        EXPECT_EQ(objects[3]->getReferenceCount(), 2u);
    }
}

// The starting counts are {2, 3, 2, 1}, with object 1 in two slots. eraseObject() drops only the
// first match, leaving object 1 at 2; with true it drops both, leaving 1. An object that is not in
// the vector changes nothing.
TEST_F(VectorTest, RemovalsReleaseExactlyWhatTheyRemove) {
    struct Case {
        const char* name;
        std::function<void(Vector<TrackedRef*>&)> call;
        std::vector<int> left;
        std::vector<unsigned int> counts;
    };
    // Each starts from {0, 1, 2, 1} and the test's own references.
    const std::vector<Case> cases = {
        {"popBack", [](auto& v) { v.popBack(); }, {0, 1, 2}, {2, 2, 2, 1}},
        {"erase index 1",
         [](auto& v) {
             // The returned iterator points at the element that followed the erased one: object 2
             // moves up into index 1.
             auto next = v.erase(1);
             EXPECT_EQ((*next)->id(), 2);
         },
         {0, 2, 1},
         {2, 2, 2, 1}},
        {"erase position 0",
         [](auto& v) {
             auto next = v.erase(v.begin());
             EXPECT_EQ(next, v.begin());
         },
         {1, 2, 1},
         {1, 3, 2, 1}},
        {"erase last position",
         [](auto& v) {
             // Nothing follows the last element, so the result is end() as it stands after the
             // erase.
             auto next = v.erase(v.begin() + 3);
             EXPECT_EQ(next, v.end());
         },
         {0, 1, 2},
         {2, 2, 2, 1}},
        {"eraseObject first only", [this](auto& v) { v.eraseObject(objects[1]); }, {0, 2, 1}, {2, 2, 2, 1}},
        {"eraseObject all", [this](auto& v) { v.eraseObject(objects[1], true); }, {0, 2}, {2, 1, 2, 1}},
        {"eraseObject absent", [this](auto& v) { v.eraseObject(objects[3]); }, {0, 1, 2, 1}, {2, 3, 2, 1}},
        {"replace", [this](auto& v) { v.replace(2, objects[3]); }, {0, 1, 3, 1}, {2, 3, 1, 2}},
        {"replace with itself", [this](auto& v) { v.replace(0, objects[0]); }, {0, 1, 2, 1}, {2, 3, 2, 1}},
        {"clear", [](auto& v) { v.clear(); }, {}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector<TrackedRef*> vector = filled({0, 1, 2, 1});
        c.call(vector);
        EXPECT_EQ(ids(vector), c.left);
        EXPECT_EQ(counts(), c.counts);
    }
}

// Here the vector holds the last reference. If replace() released the old element before retaining
// the new one, the count would reach zero and the object would be destroyed while being put back.
TEST_F(VectorTest, ReplacingTheOnlyHolderOfAnObjectWithItselfKeepsItAlive) {
    // Declared before the vector on purpose: locals are destroyed in reverse order, and the
    // vector's destructor frees the object, which then writes its id into this list.
    std::vector<int> own;
    auto* only = new TrackedRef(own, 9);
    Vector<TrackedRef*> vector;
    vector.pushBack(only);
    only->release();
    vector.replace(0, only);
    EXPECT_TRUE(own.empty());
    EXPECT_EQ(only->getReferenceCount(), 1u);
}

TEST_F(VectorTest, CopiesRetainAndAssignmentReleasesTheOldElements) {
    Vector<TrackedRef*> first = filled({0, 1});
    {
        Vector<TrackedRef*> copy(first);
        EXPECT_EQ(ids(copy), (std::vector<int>{0, 1}));
        EXPECT_EQ(counts(), (std::vector<unsigned int>{3, 3, 1, 1}));
        // The temporary is gone by the end of the statement. Object 0 is left with the test and
        // first (2), object 1 with the test, first and copy (3), and object 2 with the test and
        // copy (2).
        copy = filled({1, 2});
        EXPECT_EQ(ids(copy), (std::vector<int>{1, 2}));
        EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 3, 2, 1}));
        // Releasing the old elements without first securing the new ones would lose them here, as
        // both are the same; the counts must come out unchanged.
        copy = copy; // self-assignment
        EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 3, 2, 1}));
    }
    EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 2, 1, 1}));
}

TEST_F(VectorTest, MovesTransferWithoutCounting) {
    Vector<TrackedRef*> source = filled({0, 1});
    Vector<TrackedRef*> moved(std::move(source));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 2, 1, 1}));
    Vector<TrackedRef*> target = filled({2});
    // The target's old element is released, so object 2 returns to 1, while objects 0 and 1 change
    // owner with their counts still at 2.
    target = std::move(moved);
    EXPECT_EQ(ids(target), (std::vector<int>{0, 1}));
    EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 2, 1, 1}));
}

// Object 2 sits at the indexes 0 and 2, and the search reports 0. An absent object gives
// TS_INVALID_INDEX from getIndex() and end() from find().
TEST_F(VectorTest, SearchesFindTheFirstEqualPointer) {
    Vector<TrackedRef*> vector = filled({2, 1, 2});
    EXPECT_EQ(vector.getIndex(objects[2]), 0);
    EXPECT_EQ(vector.getIndex(objects[1]), 1);
    EXPECT_EQ(vector.getIndex(objects[3]), TS_INVALID_INDEX);
    EXPECT_EQ(vector.find(objects[1]), vector.begin() + 1);
    EXPECT_EQ(vector.find(objects[3]), vector.end());
    EXPECT_TRUE(vector.contains(objects[2]));
    EXPECT_FALSE(vector.contains(objects[0]));
}

TEST_F(VectorTest, ReverseIterationVisitsTheLastElementFirst) {
    const Vector<TrackedRef*> vector = filled({0, 1, 2});
    std::vector<int> seen;
    for (auto it = vector.crbegin(); it != vector.crend(); ++it) {
        seen.push_back((*it)->id());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
}

TEST_F(VectorTest, CapacityConstructorReservesRoom) {
    // The number is a capacity, not a size: no elements are created. The checks use "at least",
    // since more room than requested is allowed.
    Vector<TrackedRef*> vector(20);
    EXPECT_TRUE(vector.empty());
    EXPECT_GE(vector.capacity(), 20);
    vector.reserve(40);
    EXPECT_GE(vector.capacity(), 40);
}

TEST_F(VectorTest, ReleaseDuringEraseMayChangeTheVector) {
    // An element whose destructor removes another from the same vector.
    struct Remover : public Ref {
        // The destructor uses owner without a check, so both pointers must be set before the last
        // reference to the remover goes.
        Vector<Ref*>* owner = nullptr;
        Ref* victim = nullptr;
        ~Remover() override { owner->eraseObject(victim); }
    };
    std::vector<int> own;
    Vector<Ref*> vector;
    auto* remover = new Remover();
    auto* victim = new TrackedRef(own, 1);
    remover->owner = &vector;
    remover->victim = victim;
    vector.pushBack(remover);
    vector.pushBack(victim);
    // After these two releases the vector holds the only reference to each object, so removing one
    // destroys it at once.
    remover->release();
    victim->release();
    // Erasing index 0 destroys the remover, whose destructor calls eraseObject() on the same
    // vector before erase() has returned. That nested call removes and frees the victim too, so
    // the vector is empty and the returned iterator must equal end().
    auto next = vector.erase(0);
    EXPECT_EQ(next, vector.end());
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(own, std::vector<int>{1});
}

} // namespace
} // namespace tess
