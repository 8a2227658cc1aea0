/*
 * Checks the C-style array of reference-counted objects: its growth, its appends, searches and
 * removals, and how it refuses bad arguments. The fixture owns one array, and its objects write
 * their ids into a list when they die, so a test sees both what is left and what was destroyed, in
 * order. Room has to be made before an append, since the append itself does not grow the array.
 * Refused calls are seen through the captured log lines, and the array must be unchanged after
 * them.
 */
#include "engine/base/Constants.h"
#include "engine/base/TsArray.h"
#include "tests/engine/base/TrackedRef.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using test::LogCapture;
using test::TrackedRef;

// Objects held by the array only (their creators' references are handed
// over), so removing one from the array destroys it.
class TsArrayTest : public testing::Test {
protected:
    // Runs after a test that never made an array too, as freeing a null pointer does nothing. The
    // objects that die here still write to the destroyed list, which lives as long as the fixture.
    void TearDown() override { tsArrayFree(array); }

    // A new object starts with one reference, the append makes it two, and the release leaves the
    // array's own. Room is made for one object at a time, so a full array doubles on the way. A
    // failed ASSERT ends this helper only, not the test that called it.
    void appendNew(std::initializer_list<int> which) {
        for (int id : which) {
            ASSERT_TRUE(tsArrayEnsureExtraCapacity(array, 1));
            auto* object = new TrackedRef(destroyed, id);
            tsArrayAppendObject(array, object);
            object->release();
        }
    }
    // The cast holds only while every element is a TrackedRef; an array with another kind of Ref
    // in it must not be read this way.
    std::vector<int> ids() const {
        std::vector<int> result;
        for (ssize_t i = 0; i < array->num; ++i) {
            result.push_back(static_cast<TrackedRef*>(array->arr[i])->id());
        }
        return result;
    }

    _tsArray* array = nullptr;
    std::vector<int> destroyed;
};

TEST_F(TsArrayTest, NewArrayIsEmptyWithTheAskedCapacity) {
    struct Case {
        ssize_t asked;
        ssize_t capacity;
    };
    // Zero and negative requests fall back to a capacity of 7; any positive one in the table is
    // taken exactly.
    for (const Case& c : {Case{0, 7}, Case{1, 1}, Case{4, 4}, Case{100, 100}, Case{-3, 7}}) {
        SCOPED_TRACE(c.asked);
        _tsArray* made = tsArrayNew(c.asked);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->num, 0);
        EXPECT_EQ(made->max, c.capacity);
        tsArrayFree(made);
        EXPECT_EQ(made, nullptr);
    }
}

TEST_F(TsArrayTest, EnsureExtraCapacityDoublesUntilItFits) {
    struct Case {
        ssize_t initial;
        ssize_t used;
        ssize_t extra;
        ssize_t capacity;
    };
    // Read as initial capacity, elements in use, extra room wanted, and capacity afterwards. For
    // {4, 4, 13, 32} the array needs 4 + 13 = 17 places, so 4 doubles to 8, 16 and then 32. With
    // {4, 0, 4, 4} the request just fits and nothing grows.
    const Case cases[] = {{4, 0, 4, 4}, {4, 0, 5, 8}, {4, 3, 2, 8}, {4, 4, 13, 32}, {7, 7, 1, 14}, {1, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial << "/" << c.used << "+" << c.extra);
        tsArrayFree(array);
        // Cleared after the free, because freeing the previous case's array adds its ids to the
        // list.
        destroyed.clear();
        array = tsArrayNew(c.initial);
        for (int id = 0; id < c.used; ++id) {
            appendNew({id});
        }
        // Filling must not have grown the array already, or the capacity checked below would come
        // from the wrong start.
        ASSERT_EQ(array->max, c.initial);
        EXPECT_TRUE(tsArrayEnsureExtraCapacity(array, c.extra));
        EXPECT_EQ(array->max, c.capacity);
        EXPECT_EQ(array->num, c.used);
    }
}

TEST_F(TsArrayTest, DoubleCapacityKeepsTheElements) {
    array = tsArrayNew(2);
    appendNew({5, 6});
    ASSERT_TRUE(tsArrayDoubleCapacity(array));
    EXPECT_EQ(array->max, 4);
    EXPECT_EQ(ids(), (std::vector<int>{5, 6}));
}

TEST_F(TsArrayTest, DoubleCapacityThatCannotBeHadIsReportedAndChangesNothing) {
    array = tsArrayNew(2);
    appendNew({1});
    Ref** storage = array->arr;
    const ssize_t realMax = array->max;
    // A capacity whose double no allocator can give.
    array->max = static_cast<ssize_t>(SIZE_MAX / sizeof(Ref*) / 2);
    // With 8-byte pointers this is 2^60 - 1 elements, and twice as many would take 2^64 - 16
    // bytes. Only the field is changed; the storage still has two places.
    const ssize_t hugeMax = array->max;
    LogCapture capture;
    tess::test::LogCapture::expectBrokenPrecondition("tsArrayDoubleCapacity failed. Not enough memory");
    EXPECT_FALSE(tsArrayDoubleCapacity(array));
    // One more than the pretended capacity forces a doubling, so this call fails in the same way
    // and adds the second of the two log lines.
    EXPECT_FALSE(tsArrayEnsureExtraCapacity(array, hugeMax + 1));
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>(2, "Assert failed: tsArrayDoubleCapacity failed. Not enough memory"));
    EXPECT_EQ(array->arr, storage);
    EXPECT_EQ(array->max, hugeMax);
    // The true capacity goes back before the array is used again and freed.
    array->max = realMax;
    EXPECT_EQ(ids(), std::vector<int>{1});
}

TEST_F(TsArrayTest, AppendRetainsAndStoresAfterTheLast) {
    array = tsArrayNew(3);
    auto* object = new TrackedRef(destroyed, 1);
    tsArrayAppendObject(array, object);
    tsArrayAppendObject(array, object);
    // One reference from new and one for each append: the array does not look for duplicates, and
    // it holds the same object twice.
    EXPECT_EQ(object->getReferenceCount(), 3u);
    EXPECT_EQ(array->num, 2);
    object->release();
}

TEST_F(TsArrayTest, AppendRefusesNullAndAFullArray) {
    array = tsArrayNew(1);
    appendNew({1});
    LogCapture capture;
    tess::test::LogCapture::expectBrokenPrecondition("Invalid parameter!");
    tess::test::LogCapture::expectBrokenPrecondition("tsArrayAppendObject: no room, call tsArrayEnsureExtraCapacity first");
    tsArrayAppendObject(array, nullptr);
    // A list of its own keeps this object's death out of the fixture's list. It is declared before
    // the object, which keeps a reference to it.
    std::vector<int> own;
    auto* extra = new TrackedRef(own, 2);
    tsArrayAppendObject(array, extra); // no room: the caller forgot to make some
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "Assert failed: Invalid parameter!",
                  "Assert failed: tsArrayAppendObject: no room, call tsArrayEnsureExtraCapacity first"}));
    // A refused append takes no reference, so the caller's is still the only one.
    EXPECT_EQ(extra->getReferenceCount(), 1u);
    EXPECT_EQ(array->num, 1);
    extra->release();
}

TEST_F(TsArrayTest, SearchesFindTheFirstEqualPointer) {
    array = tsArrayNew(0);
    appendNew({0, 1, 2});
    tsArrayEnsureExtraCapacity(array, 1);
    // The object at index 1 is now at index 3 as well, and the search must answer 1.
    tsArrayAppendObject(array, array->arr[1]);
    std::vector<int> own;
    auto* absent = new TrackedRef(own, 9);
    EXPECT_EQ(tsArrayGetIndexOfObject(array, array->arr[1]), 1);
    EXPECT_EQ(tsArrayGetIndexOfObject(array, array->arr[2]), 2);
    EXPECT_EQ(tsArrayGetIndexOfObject(array, absent), TS_INVALID_INDEX);
    EXPECT_TRUE(tsArrayContainsObject(array, array->arr[0]));
    EXPECT_FALSE(tsArrayContainsObject(array, absent));
    // Searching for null is an ordinary miss, unlike appending null.
    EXPECT_FALSE(tsArrayContainsObject(array, nullptr));
    absent->release();
}

TEST_F(TsArrayTest, RemoveAtIndexReleasesWhenAskedAndMovesTheRestDown) {
    struct Case {
        ssize_t index;
        bool release;
        std::vector<int> left;
        std::vector<int> destroyed;
    };
    const Case cases[] = {
        {0, true, {1, 2, 3}, {0}},
        {2, true, {0, 1, 3}, {2}},
        {3, true, {0, 1, 2}, {3}},
        {1, false, {0, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << (c.release ? " released" : " kept"));
        tsArrayFree(array);
        destroyed.clear();
        array = tsArrayNew(4);
        appendNew({0, 1, 2, 3});
        // Fetched before the removal, since the later elements move down over this place.
        Ref* removed = array->arr[c.index];
        tsArrayRemoveObjectAtIndex(array, c.index, c.release);
        EXPECT_EQ(ids(), c.left);
        EXPECT_EQ(destroyed, c.destroyed);
        EXPECT_EQ(array->max, 4);
        if (!c.release) {
            // Removing without release hands the array's reference to the caller, who has to give
            // it up or the object leaks.
            removed->release();
        }
    }
}

TEST_F(TsArrayTest, RemoveAtAnIndexOutOfBoundsIsRefused) {
    array = tsArrayNew(4);
    appendNew({0, 1});
    LogCapture capture;
    tess::test::LogCapture::expectBrokenPrecondition("Invalid index. Out of bounds");
    // Valid indices end at num - 1. Here 2 and 3 lie within the capacity of 4 but past the two
    // elements, so the check must go by the count and not by the capacity.
    for (ssize_t index : {-1, 2, 3, 100}) {
        tsArrayRemoveObjectAtIndex(array, index, true);
    }
    EXPECT_EQ(capture.lines(), std::vector<std::string>(4, "Assert failed: Invalid index. Out of bounds"));
    EXPECT_EQ(ids(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(destroyed.empty());
}

// Notes how many elements the array still counted when it was destroyed.
class CountWitness : public Ref {
public:
    // Keeps a reference to the array pointer, so the array itself must still exist when the
    // witness dies.
    CountWitness(_tsArray*& array, std::vector<ssize_t>& seen) : _array(array), _seen(seen) {}
    ~CountWitness() override { _seen.push_back(_array->num); }

private:
    _tsArray*& _array;
    std::vector<ssize_t>& _seen;
};

TEST_F(TsArrayTest, RemoveAllReleasesLastFirstAndKeepsTheStorage) {
    array = tsArrayNew(3);
    appendNew({0, 1, 2});
    tsArrayEnsureExtraCapacity(array, 1);
    std::vector<ssize_t> seen;
    auto* witness = new CountWitness(array, seen);
    tsArrayAppendObject(array, witness);
    witness->release();
    Ref** storage = array->arr;
    const ssize_t capacity = array->max;
    tsArrayRemoveAllObjects(array);
    // The witness was the last of four elements, so it saw 3: its place was already given up when
    // its destructor ran.
    EXPECT_EQ(seen, std::vector<ssize_t>{3}); // the count drops before each release
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(array->num, 0);
    EXPECT_EQ(array->arr, storage);
    EXPECT_EQ(array->max, capacity);
}

TEST_F(TsArrayTest, FreeReleasesLastFirstAndNullsThePointer) {
    array = tsArrayNew(0);
    appendNew({0, 1, 2});
    tsArrayFree(array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 0}));
    // This is also what lets a test free the array itself and leave TearDown to run as usual.
    tsArrayFree(array); // a null pointer: nothing
    EXPECT_EQ(array, nullptr);
}

TEST_F(TsArrayTest, NullArrayIsRefusedEverywhere) {
    LogCapture capture;
    tess::test::LogCapture::expectBrokenPrecondition("Invalid parameter!");
    std::vector<int> own;
    auto* object = new TrackedRef(own, 1);
    EXPECT_FALSE(tsArrayDoubleCapacity(nullptr));
    EXPECT_FALSE(tsArrayEnsureExtraCapacity(nullptr, 1));
    EXPECT_EQ(tsArrayGetIndexOfObject(nullptr, object), TS_INVALID_INDEX);
    tsArrayAppendObject(nullptr, object);
    tsArrayRemoveObjectAtIndex(nullptr, 0, true);
    tsArrayRemoveAllObjects(nullptr);
    // Each of the six calls logs exactly one line. The searching call answers with the invalid
    // index, and the append leaves the object's count alone.
    EXPECT_EQ(capture.lines(), std::vector<std::string>(6, "Assert failed: Invalid parameter!"));
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

} // namespace
} // namespace tess
