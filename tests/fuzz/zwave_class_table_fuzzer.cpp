// The Z-Wave model's device-class table: the input is the class file's
// text, read into the table as at start-up; then each row's key is asked
// for with both queries, so every command-class list is split and merged.
// Each input has a model of its own, as the command-class set only grows.
#include "app/zwave/model/ZWaveData.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZWaveData model(nullptr);
    model.loadClassTable(std::string(reinterpret_cast<const char*>(data), size));
    for (const ZWaveData::t_ClassIds& row : model.classIds()) {
        if (row.parentKind.empty()) {
            model.readAny(row.key, row.kind);
        } else {
            model.readSpecific(row.genericKey, row.key, row.parentKind, row.kind);
        }
    }
    (void)model.uniquee({});
    return 0;
}
