// The Z-Wave device database's index reader: the input is the index text,
// walked for a few id triples (the first bytes pick one more), with the
// walk's log lines on, so every positional attribute read and path check
// runs.
#include "app/zwave/model/ZWaveDeviceDatabase.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t ids[3] = {0, 0, 0};
    std::memcpy(ids, data, size < sizeof(ids) ? size : sizeof(ids));
    (void)zwave::findProducts(text, ids[0], ids[1], ids[2], true);
    (void)zwave::findProducts(text, 0x86, 2, 0x64, false);
    (void)zwave::isSafeProductPath(text);
    return 0;
}
