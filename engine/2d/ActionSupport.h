// Helpers shared by the action sources: the create-and-autorelease step and
// the safe reference swap. Internal to engine/2d; not for other callers.
#pragma once

#include "engine/base/Ref.h"

namespace tess {

// Runs init on a newly allocated action: autoreleased on success, released
// (and so deleted) and null on failure or when allocation failed.
template <class T, class Init>
T* finishActionCreate(T* action, Init&& init) {
    if (action == nullptr) {
        return nullptr;
    }
    if (!init(action)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Stores value in slot, retaining the new object before releasing the old,
// so handing the one already held is safe.
template <class T, class U>
void assignRetained(T*& slot, U* value) {
    if (slot == value) {
        return;
    }
    if (value != nullptr) {
        value->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = value;
}

// Releases and clears the slot.
template <class T>
void releaseAndClear(T*& slot) {
    if (slot != nullptr) {
        slot->release();
        slot = nullptr;
    }
}

} // namespace tess
