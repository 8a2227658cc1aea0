// Reading one member of a parsed JSON reply, as the link and the session
// manager both do.
#pragma once

#include "app/common/MYJson.h"

namespace netjson {

// The integer member `name` of an object; 0 when the value is no object,
// has no such member or the member is not an integer.
inline int intOf(const MYJson::Value& value, const char* name) {
    if (!value.isObject() || !value.isMember(name) || !value[name].isIntegral()) {
        return 0;
    }
    return value[name].asInt();
}

} // namespace netjson
