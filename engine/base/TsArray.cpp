/*
 * Stores Ref pointers in a separately allocated block that the _tsArray struct points to, with num
 * counting the filled slots and max the available ones. A reference is taken on append and given
 * back on removal, unless the caller asks to keep it. Callers reserve room first, then append,
 * since appending fails once num has reached max. Searches compare addresses, not contents.
 */
#include "engine/base/TsArray.h"

#include "engine/base/Constants.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tess {

namespace {
constexpr ssize_t kDefaultCapacity = 7;
// Beyond this a doubled byte size no longer fits in size_t.
constexpr ssize_t kMaximumCapacity = static_cast<ssize_t>(SIZE_MAX / sizeof(Ref*) / 4);
} // namespace

_tsArray* tsArrayNew(ssize_t capacity) {
    if (capacity <= 0) {
        capacity = kDefaultCapacity;
    }
    if (capacity > kMaximumCapacity) {
        return nullptr;
    }
    auto* array = static_cast<_tsArray*>(std::malloc(sizeof(_tsArray)));
    if (array == nullptr) {
        return nullptr;
    }
    array->arr = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (array->arr == nullptr) {
        std::free(array);
        return nullptr;
    }
    array->num = 0;
    array->max = capacity;
    return array;
}

void tsArrayFree(_tsArray*& array) {
    if (array == nullptr) {
        return;
    }
    tsArrayRemoveAllObjects(array);
    std::free(array->arr);
    std::free(array);
    array = nullptr;
}

bool tsArrayDoubleCapacity(_tsArray* array) {
    TESS_CHECK(array != nullptr, "Invalid parameter!", false);
    const ssize_t newCapacity = array->max > 0 ? array->max * 2 : 1;
    Ref** grown = nullptr;
    if (newCapacity <= kMaximumCapacity) {
        // realloc leaves the old block valid when it fails, so the result is held in grown and
        // array->arr is replaced only after the check.
        grown = static_cast<Ref**>(std::realloc(array->arr, static_cast<size_t>(newCapacity) * sizeof(Ref*)));
    }
    TESS_CHECK(grown != nullptr, "tsArrayDoubleCapacity failed. Not enough memory", false);
    array->arr = grown;
    array->max = newCapacity;
    return true;
}

bool tsArrayEnsureExtraCapacity(_tsArray* array, ssize_t extra) {
    TESS_CHECK(array != nullptr, "Invalid parameter!", false);
    // With max 7, num 6 and extra 10, 16 slots are needed, so capacity goes 7, 14, 28. If a later
    // doubling fails, the earlier ones stay in effect.
    while (array->max < array->num + extra) {
        if (!tsArrayDoubleCapacity(array)) {
            return false;
        }
    }
    return true;
}

ssize_t tsArrayGetIndexOfObject(const _tsArray* array, const Ref* object) {
    TESS_CHECK(array != nullptr, "Invalid parameter!", TS_INVALID_INDEX);
    for (ssize_t i = 0; i < array->num; ++i) {
        if (array->arr[i] == object) {
            return i;
        }
    }
    return TS_INVALID_INDEX;
}

bool tsArrayContainsObject(const _tsArray* array, const Ref* object) {
    // Testing for null first makes a null array a plain false, without the log entry the index
    // search would write.
    return array != nullptr && tsArrayGetIndexOfObject(array, object) != TS_INVALID_INDEX;
}

void tsArrayAppendObject(_tsArray* array, Ref* object) {
    TESS_CHECK(array != nullptr && object != nullptr, "Invalid parameter!");
    TESS_CHECK(array->num < array->max, "tsArrayAppendObject: no room, call tsArrayEnsureExtraCapacity first");
    object->retain();
    array->arr[array->num] = object;
    array->num++;
}

// Passing false for releaseObject leaves the array's reference with the caller, who must release
// it.
void tsArrayRemoveObjectAtIndex(_tsArray* array, ssize_t index, bool releaseObject) {
    TESS_CHECK(array != nullptr, "Invalid parameter!");
    TESS_CHECK(index >= 0 && index < array->num, "Invalid index. Out of bounds");
    if (releaseObject && array->arr[index] != nullptr) {
        array->arr[index]->release();
    }
    array->num--;
    // num is already reduced here: removing index 1 of 4 leaves num 3, so 2 pointers move down.
    const ssize_t following = array->num - index;
    if (following > 0) {
        std::memmove(&array->arr[index], &array->arr[index + 1], static_cast<size_t>(following) * sizeof(Ref*));
    }
}

void tsArrayRemoveAllObjects(_tsArray* array) {
    TESS_CHECK(array != nullptr, "Invalid parameter!");
    while (array->num > 0) {
        // Dropping the count before the release means a destructor run by it no longer finds this
        // element in the array.
        Ref* last = array->arr[--array->num];
        if (last != nullptr) {
            last->release();
        }
    }
}

} // namespace tess
