// The safe reference swap shared by the action sources (their create step is
// engine/base/CreateAutoreleased.h). Internal to engine/2d; not for other
// callers.
#pragma once

#include "engine/base/Ref.h"

namespace tess {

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
