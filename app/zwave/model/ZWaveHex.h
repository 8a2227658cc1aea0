// Hexadecimal numbers as the Z-Wave texts write them: the device
// parameters' manufacturer and product ids ("010F"), the class table's keys
// ("0x10") and command-class lists. Main thread or any: no state.
#pragma once

#include <cstdint>
#include <string_view>

namespace zwave {

// An optional "0x" (or "0X") prefix, then hexadecimal digits up to the
// first character that is not one; no digits give 0. A number beyond 32
// bits reads as 0xFFFFFFFF.
uint32_t readHex(std::string_view text);

} // namespace zwave
