// How a row of the profile pages hands a tap on one of its buttons to its
// page: the page's callback may remove the row (and so release it) or
// replace the callback itself, so the row stays alive and the callback is
// copied for the length of the call.
//
// Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <functional>

namespace profile {

// Calls `callback` with `row`; nothing when the callback is empty.
inline void runRowCallback(tess::Ref* row, const std::function<void(tess::Ref*)>& callback) {
    if (!callback) {
        return;
    }
    tess::RefPtr<tess::Ref> keep(row);
    const std::function<void(tess::Ref*)> copy = callback;
    copy(row);
}

} // namespace profile
