// The store's reading of server and device JSON: a missing key or null
// reads as 0, false or the empty text; a number field takes a number with
// its fraction dropped (true 1, false 0, anything else 0); a text field
// takes a text unchanged and a number as its decimal text. Reads never add
// members to the value and never fail.
#pragma once

#include "app/common/MYJson.h"

#include <cstdint>
#include <string>

namespace account::json {

inline const MYJson::Value& member(const MYJson::Value& object, const char* key) {
    return object[key]; // the const lookup: a null member when absent or not an object
}
inline std::string text(const MYJson::Value& object, const char* key) { return member(object, key).asString(); }
inline int32_t integer(const MYJson::Value& object, const char* key) { return member(object, key).asInt(); }
inline uint32_t unsignedInteger(const MYJson::Value& object, const char* key) { return member(object, key).asUInt(); }
inline uint64_t unsigned64(const MYJson::Value& object, const char* key) { return member(object, key).asUInt64(); }
inline bool flag(const MYJson::Value& object, const char* key) { return member(object, key).asBool(); }
inline bool has(const MYJson::Value& object, const char* key) {
    return object.isObject() && object.isMember(key);
}

} // namespace account::json
