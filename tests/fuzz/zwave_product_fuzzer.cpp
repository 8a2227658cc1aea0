// The Z-Wave device database's product reader: the input is a product
// file's text; its class-112 parameters are read with their log lines on,
// and each one's current value is looked up in a small value tree.
#include "app/zwave/model/ZWaveDeviceDatabase.h"

#include "app/common/QelUtils.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MYJson::Value values =
        QelUtils::getJsonFromString(R"({"classes":{"1":{"112":{"1":{"type":1,"value":3}}}}})");
    std::vector<zwave::ZWaveConfigParameter> parameters;
    (void)zwave::readProductParameters(std::string(reinterpret_cast<const char*>(data), size), &parameters, true);
    for (const zwave::ZWaveConfigParameter& parameter : parameters) {
        (void)zwave::currentParameterValue(values, parameter.index);
    }
    return 0;
}
