// The rules the home page's Z-Wave tiles (and the device panels) read
// device values by, apart from any widget: which tile an icon id gets, the
// filter of a value-change push (which the Z-Wave model hands the views),
// the conversions of a pushed or stored value, and the value request
// (command 151) a tile sends to the device's hub.
//
// A value of a device is named by its address (instance, command class,
// index), three bytes. A value-change push is command 144, frame type 0,
// JSON "type" 2, with the device's hub in "addrId" and the value node in
// "data" ("homeId", "nodeId", "instance", "classId", "index", "value").
// Numbers of the push are compared whole: a node id of 258 is not node 2.
//
// Main thread or any: no state.
#pragma once

#include "app/common/MYJson.h"
#include "app/zwave/model/ZWaveValues.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zwave {

// The tile the home page shows for a device's icon id.
enum class TileKind { Switch, Dimmer, Light, LockAll, Thermostat, ContactSensorAll, MotionSensorAll, Unknown };
TileKind tileKindForIcon(uint32_t iconId);

// ----- Conversions ------------------------------------------------------------

// A dimmer's level: the low 8 bits, above 99 kept at 99.
uint8_t readDimmerLevel(const MYJson::Value& value);
// The dimmer pointer's clockwise turn for a level: level x 210 / 99 degrees.
float dimmerRotation(uint8_t level);
// A temperature as the thermostat tile writes it: cut toward zero to a
// whole number, then the degree sign ("21°", "-3°", "0°" for -0.5).
std::string thermostatText(float value);

// ----- The value-change push --------------------------------------------------

// The push's "addrId" is the hub's.
bool pushFromHub(const MYJson::Value& push, uint32_t addrId);
// "data" "homeId" and "nodeId" are the device's.
bool pushFromNode(const MYJson::Value& push, uint32_t homeId, uint8_t nodeId);
// "data" "instance", "classId" and "index" are the address.
bool pushAt(const MYJson::Value& push, const ValueAddress& address);
// All three: the push of this device's value at this address.
bool pushFor(const MYJson::Value& push, uint32_t addrId, uint32_t homeId, uint8_t nodeId,
             const ValueAddress& address);

// ----- The value request --------------------------------------------------------

// The payload of command 151 asking the hub for a fresh reading of one
// value: {"classId","deviceId","index","instance","nodeId"} as compact
// JSON text.
std::string valueRequest(uint32_t deviceId, uint8_t nodeId, const ValueAddress& address);
// The object of that payload, which the set request (152) adds its "value" to.
MYJson::Value valueAddressObject(uint32_t deviceId, uint8_t nodeId, const ValueAddress& address);

} // namespace zwave
