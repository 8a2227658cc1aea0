// A Z-Wave device's values as the model stores them: a value is named by
// its address (instance, command class, index), three bytes, and lives in
// the device's parameters under "classes", by those three numbers as
// decimal text keys. The command classes the program reads, and the plain
// readings of a pushed or stored value.
//
// Main thread or any: no state.
#pragma once

#include "app/common/MYJson.h"

#include <cstdint>

namespace zwave {

struct ValueAddress {
    uint8_t instance = 0;
    uint8_t classId = 0;
    uint8_t index = 0;
    bool operator==(const ValueAddress& other) const {
        return instance == other.instance && classId == other.classId && index == other.index;
    }
};

// The command classes the tiles and panels read.
constexpr uint8_t kClassBasic = 32;
constexpr uint8_t kClassSwitchBinary = 37;
constexpr uint8_t kClassSwitchMultilevel = 38;
constexpr uint8_t kClassSensorBinary = 48;
constexpr uint8_t kClassSensorMultilevel = 49;
constexpr uint8_t kClassThermostatMode = 64;
constexpr uint8_t kClassThermostatSetPoint = 67;
constexpr uint8_t kClassThermostatFanMode = 68;
constexpr uint8_t kClassDoorLock = 98;
constexpr uint8_t kClassAlarm = 113;
constexpr uint8_t kClassBattery = 128;

// True for the boolean true and any non-zero number; false for null, false,
// zero, texts, arrays and objects.
bool readBoolean(const MYJson::Value& value);
// The low 8 bits of the value read as an unsigned number.
uint8_t readLowByte(const MYJson::Value& value);

// The value stored at the address of a device's parameters (null when none).
MYJson::Value storedValue(const MYJson::Value& parameters, const ValueAddress& address);

} // namespace zwave
