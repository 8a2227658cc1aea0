/*
 * Stateless helpers that turn JSON values into what a tile draws, test whether a push concerns a
 * given device and value, and build the request for a value. The push filters all rest on
 * sameNumber(), and pushFor() joins them, stopping at the first that fails. valueRequest() is the
 * text form of valueAddressObject(), so a member added there shows up in both.
 */
#include "app/zwave/tiles/ZWaveTileRules.h"

#include "app/common/QelUtils.h"

#include <cmath>

namespace zwave {

namespace {

constexpr uint8_t kDimmerTop = 99;
constexpr float kDimmerSweep = 210.0f;

// The type is tested first, so a missing or textual member is no match, even when 0 is expected.
// The comparison is made in 64 bits, which hold any uint32_t id unchanged.
bool sameNumber(const MYJson::Value& value, int64_t expected) {
    return value.isNumeric() && value.asLargestInt() == expected;
}

} // namespace

TileKind tileKindForIcon(uint32_t iconId) {
    switch (iconId) {
    case 1:
        return TileKind::Switch;
    case 2:
    case 4:
        return TileKind::Dimmer;
    case 3:
        return TileKind::Light;
    case 5:
        return TileKind::LockAll;
    case 6:
        return TileKind::Thermostat;
    case 7:
        return TileKind::ContactSensorAll;
    case 8:
        return TileKind::MotionSensorAll;
    default:
        return TileKind::Unknown;
    }
}

uint8_t readDimmerLevel(const MYJson::Value& value) {
    // The cut to a byte comes before the limit: 150 gives 99, but 300 gives 44.
    const uint8_t level = readLowByte(value);
    return level > kDimmerTop ? kDimmerTop : level;
}

float dimmerRotation(uint8_t level) {
    // Level 0 gives 0 degrees, 33 gives 70 and 99 gives 210.
    return static_cast<float>(level) * kDimmerSweep / static_cast<float>(kDimmerTop);
}

std::string thermostatText(float value) {
    long long whole = 0;
    // NaN and the infinities skip this block and show as 0°.
    if (std::isfinite(value)) {
        const double cut = std::trunc(static_cast<double>(value));
        // The limit must come before the cast, because converting a double that long long cannot
        // hold is undefined behaviour.
        constexpr double kLimit = 1e15; // far beyond any temperature, well inside long long
        whole = static_cast<long long>(cut > kLimit ? kLimit : (cut < -kLimit ? -kLimit : cut));
    }
    return std::to_string(whole) + "\u00B0";
}

bool pushFromHub(const MYJson::Value& push, uint32_t addrId) {
    return sameNumber(push["addrId"], addrId);
}

bool pushFromNode(const MYJson::Value& push, uint32_t homeId, uint8_t nodeId) {
    const MYJson::Value& data = push["data"];
    return sameNumber(data["homeId"], homeId) && sameNumber(data["nodeId"], nodeId);
}

bool pushAt(const MYJson::Value& push, const ValueAddress& address) {
    const MYJson::Value& data = push["data"];
    return sameNumber(data["instance"], address.instance) && sameNumber(data["classId"], address.classId) &&
           sameNumber(data["index"], address.index);
}

bool pushFor(const MYJson::Value& push, uint32_t addrId, uint32_t homeId, uint8_t nodeId,
             const ValueAddress& address) {
    return pushFromHub(push, addrId) && pushFromNode(push, homeId, nodeId) && pushAt(push, address);
}

MYJson::Value valueAddressObject(uint32_t deviceId, uint8_t nodeId, const ValueAddress& address) {
    MYJson::Value request(MYJson::objectValue);
    request["deviceId"] = deviceId;
    request["nodeId"] = static_cast<int>(nodeId);
    request["instance"] = static_cast<int>(address.instance);
    request["classId"] = static_cast<int>(address.classId);
    request["index"] = static_cast<int>(address.index);
    return request;
}

std::string valueRequest(uint32_t deviceId, uint8_t nodeId, const ValueAddress& address) {
    return QelUtils::getFastString(valueAddressObject(deviceId, nodeId, address));
}

} // namespace zwave
