/*
 * Runs the two lock panels, which differ in how far they trust a lock event. ZWaveModelLockAll
 * draws an event at once in m_isLocked but asks the hub for the lock value, whose push then
 * settles both m_isLocked and m_value. ZWaveModelLockAlarm writes the event straight into m_value
 * and asks nothing. In both, a button only sends a command, and the picture waits for a push.
 */
#include "app/zwave/panels/ZWaveDeviceModelLocks.h"

#include "app/zwave/model/ZWaveAlarmReports.h"
#include "engine/base/Log.h"

namespace {

constexpr zwave::ValueAddress kLockValue{1, zwave::kClassDoorLock, 0};
constexpr uint32_t kEventLocked = 1;
constexpr uint32_t kEventUnlocked = 2;

ZWaveOnOffLook lockLook(const char* name, bool onlyOnChange) {
    ZWaveOnOffLook l;
    l.address = kLockValue;
    l.name = name;
    l.offPicture = "zwave_device/zwave_device_unlock.png";
    l.onPicture = "zwave_device/zwave_device_lock.png";
    l.upperTitle = "Unlock";
    l.lowerTitle = "Lock";
    // On means locked here, so the upper button, "Unlock", has to stand for off.
    l.upperMeansOn = false;
    l.onlyOnChange = onlyOnChange;
    return l;
}

const ZWaveOnOffLook kLockAllLook = lockLook("ZWaveModelLockAll", false);
const ZWaveOnOffLook kLockAlarmLook = lockLook("ZWaveModelLockAlarm", true);

// The lock event's new state: 1 locked, 2 unlocked, others unchanged.
bool afterLockEvent(uint32_t event, bool locked) {
    return event == kEventLocked ? true : (event == kEventUnlocked ? false : locked);
}

} // namespace

// ---------------------------------------------------------------------------

ZWaveModelLockAll::ZWaveModelLockAll() : ZWaveModelPanel(kLockAllLook) {}

// The stored lock value is drawn right away, so the panel has a picture while the hub's answer is
// awaited. loadDevice comes first because the request is addressed with the ids it copies.
void ZWaveModelLockAll::loadModel(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    tess::log(" 98 = %d", zwave::holdsClass(device.parameters, zwave::kClassDoorLock) ? 1 : 0);
    tess::log(" 113 = %d", zwave::holdsClass(device.parameters, zwave::kClassAlarm) ? 1 : 0);
    getValueBasic();
    m_value = zwave::readBoolean(zwave::storedValue(device.parameters, kLockValue)) ? 1 : 0;
    m_isLocked = m_value != 0;
    updateValue();
}

void ZWaveModelLockAll::updateValue() {
    draw(m_isLocked);
}

void ZWaveModelLockAll::getValueBasic() {
    requestValue(kLockValue);
}

// Leaves m_isLocked alone: the picture changes when the lock reports, not when the button is
// tapped.
void ZWaveModelLockAll::setValueBasic(bool locked) {
    (void)sendSetValue(kLockValue, MYJson::Value(locked));
}

void ZWaveModelLockAll::getValueAlarm() {
    requestValue(zwave::kAccessControlValue);
}

void ZWaveModelLockAll::setValueAlarm(unsigned char value) {
    (void)sendSetValue(zwave::kAccessControlValue, MYJson::Value(static_cast<int>(value)));
}

void ZWaveModelLockAll::tapped(bool upper) {
    // The upper button gives false, which unlocks, and the lower gives true. The drawn state is
    // not consulted, so "Lock" is sent even when the panel already shows locked.
    setValueBasic(!upper); // "Unlock" above, "Lock" below, every time
}

// The lock value is tried first and sends no request; only an event asks the hub again.
void ZWaveModelLockAll::onValuePush(const MYJson::Value& push) {
    if (const std::optional<MYJson::Value> value = valueAt(push, kLockValue)) {
        m_value = zwave::readBoolean(*value) ? 1 : 0;
        m_isLocked = m_value != 0;
        updateValue();
        logRedraw("ZWaveModelLockAll", m_isLocked ? "locked" : "unlocked");
    } else if (const std::optional<MYJson::Value> event = valueAt(push, zwave::kAccessControlValue)) {
        // m_value is left as it was: if the lock was locked, event 2 draws unlocked while m_value
        // stays 1 until the lock value is pushed. Event 5 changes neither, yet still asks and
        // redraws.
        m_isLocked = afterLockEvent(event->asUInt(), m_isLocked);
        getValueBasic();
        updateValue();
        logRedraw("ZWaveModelLockAll", std::string("event ") + std::to_string(event->asUInt()));
    }
}

// ---------------------------------------------------------------------------

ZWaveModelLockAlarm::ZWaveModelLockAlarm() : ZWaveModelPanel(kLockAlarmLook) {}

void ZWaveModelLockAlarm::getValue() {
    requestValue(kLockValue);
}

void ZWaveModelLockAlarm::getValueAlarm() {
    requestValue(zwave::kAccessControlValue);
}

void ZWaveModelLockAlarm::onValuePush(const MYJson::Value& push) {
    // A push that takeValuePush has dealt with ends here; only the others are tried as a lock
    // event.
    if (takeValuePush(push)) {
        return;
    }
    if (const std::optional<MYJson::Value> event = valueAt(push, zwave::kAccessControlValue)) {
        // An event other than 1 or 2 gives back isOn(), so the drawn state is kept.
        m_value = afterLockEvent(event->asUInt(), isOn()) ? 1 : 0;
        updateValue();
        logRedraw("ZWaveModelLockAlarm", std::string("event ") + std::to_string(event->asUInt()));
    }
}
