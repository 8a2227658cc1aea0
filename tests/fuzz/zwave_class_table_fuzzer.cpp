// The Z-Wave model's device-class table: the input is the class file's
// text, read into the table as at start-up; then each row's key is asked
// for with both queries, so every command-class list is split and merged.
// The command-class set is emptied after each input (it only grows).
#include "app/zwave/model/ZWaveData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

std::unique_ptr<ZWaveData> model;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    model = std::make_unique<ZWaveData>(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    model->loadClassTable(std::string(reinterpret_cast<const char*>(data), size));
    for (const ZWaveData::t_ClassIds& row : model->m_classIds) {
        if (row.parentKind.empty()) {
            model->readAny(row.key, row.kind);
        } else {
            model->readSpecific(row.genericKey, row.key, row.parentKind, row.kind);
        }
    }
    (void)model->uniquee({});
    model->m_commandClassSet.clear();
    return 0;
}
