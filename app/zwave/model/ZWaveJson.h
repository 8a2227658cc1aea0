// The one loop over the server's JSON lists that the Z-Wave model takes in:
// each element of an array, in order; anything that is not an array has no
// elements. Main thread or any: no state.
#pragma once

#include "app/common/MYJson.h"

namespace zwave {

template <typename Visit>
void forEachElement(const MYJson::Value& list, Visit visit) {
    if (!list.isArray()) {
        return;
    }
    for (MYJson::ArrayIndex i = 0; i < list.size(); ++i) {
        visit(list[i]);
    }
}

} // namespace zwave
