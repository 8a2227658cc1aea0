#include "app/zwave/model/ZWaveValues.h"

#include "app/zwave/model/ZWaveData.h"

namespace zwave {

bool readBoolean(const MYJson::Value& value) {
    return (value.isBool() || value.isNumeric()) && value.asBool();
}

uint8_t readLowByte(const MYJson::Value& value) {
    return static_cast<uint8_t>(value.asUInt() & 0xFFu);
}

MYJson::Value storedValue(const MYJson::Value& parameters, const ValueAddress& address) {
    return ZWaveData::getValue(parameters, address.instance, address.classId, address.index);
}

} // namespace zwave
