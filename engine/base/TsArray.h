// _tsArray: a plain growable array of Ref pointers holding one reference on
// each element, for the scheduler's and the action manager's hash entries.
//
// The functions never grow the array on their own except the capacity
// calls: make room with tsArrayEnsureExtraCapacity before appending.
// Broken preconditions (null arguments, an index out of range, no room) are
// logged and change nothing. Main thread only.
#pragma once

#include <sys/types.h>

namespace tess {

class Ref;

struct _tsArray {
    ssize_t num; // elements in use
    ssize_t max; // capacity
    Ref** arr;   // storage for max elements, malloc'ed
};

// A new empty array with room for capacity elements (0 or less means 7);
// null when the memory cannot be had. Free it with tsArrayFree.
_tsArray* tsArrayNew(ssize_t capacity);
// Releases every element (last first), frees the array and nulls the pointer.
void tsArrayFree(_tsArray*& array);
// Doubles the capacity, keeping the elements; false (logged, array unchanged)
// when the memory cannot be had.
[[nodiscard]] bool tsArrayDoubleCapacity(_tsArray* array);
// Doubles the capacity until num + extra elements fit; false when it can't.
bool tsArrayEnsureExtraCapacity(_tsArray* array, ssize_t extra);
// The index of the first element equal to the pointer, or TS_INVALID_INDEX.
ssize_t tsArrayGetIndexOfObject(const _tsArray* array, const Ref* object);
bool tsArrayContainsObject(const _tsArray* array, const Ref* object);
// Retains the object and stores it after the last element, in room the
// caller made.
void tsArrayAppendObject(_tsArray* array, Ref* object);
// Releases the element when asked, then moves the later ones down a place.
void tsArrayRemoveObjectAtIndex(_tsArray* array, ssize_t index, bool releaseObject = true);
// Releases the elements last first; the capacity stays.
void tsArrayRemoveAllObjects(_tsArray* array);

} // namespace tess
