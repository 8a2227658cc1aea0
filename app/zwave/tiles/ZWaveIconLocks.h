// The Z-Wave lock tiles (ZWaveMainIcon.h): "main_icon_lock.png" while the
// lock is locked, "main_icon_unlock.png" otherwise.
//
// ZWaveIconLockAll (icon 5) follows the lock's state (1, 98, 0) and its
// lock events (1, 113, 9: 1 locked, 2 unlocked, others leave the state),
// and asks the device's hub for the state (command 151, no reply awaited)
// when it is loaded and after every lock event; a request that cannot go
// shows the "cannot connect" box. ZWaveIconLockAlarm is the same tile
// under another name. ZWaveIconLock follows the state alone and asks for
// nothing.
//
// Main thread only.
#pragma once

#include "app/zwave/tiles/ZWaveIconValues.h"

template <class V>
class ZWaveLockTile : public ZWaveTile<V> {
public:
    void loadIcon(unsigned int deviceId);
    // The value request for the lock's state.
    void getValue() { this->requestValue(stateAddress()); }
    void updateValue() { (void)this->showPicture(m_value ? "main_icon_lock.png" : "main_icon_unlock.png"); }
    void onValuePush(const MYJson::Value& push) override;

    uint8_t m_instanceId = 1;
    uint8_t m_classId = zwave::kClassDoorLock;
    uint8_t m_index = 0;
    bool m_value = false; // locked
    uint8_t m_alarmInstanceId = 1;
    uint8_t m_alarmClassId = zwave::kClassAlarm;
    uint8_t m_alarmIndex = 9;

private:
    zwave::ValueAddress stateAddress() const { return {m_instanceId, m_classId, m_index}; }
    zwave::ValueAddress eventAddress() const { return {m_alarmInstanceId, m_alarmClassId, m_alarmIndex}; }
};

class ZWaveIconLockAll : public ZWaveLockTile<ZWaveIconLockAll> {};
class ZWaveIconLockAlarm : public ZWaveLockTile<ZWaveIconLockAlarm> {};

class ZWaveIconLock : public ZWavePictureTile<ZWaveIconLock> {
public:
    static constexpr zwave::ValueAddress kAddress{1, zwave::kClassDoorLock, 0};
    static constexpr const char* kLogName = "onLock";
    static uint8_t read(const MYJson::Value& value) { return zwave::readBoolean(value) ? 1 : 0; }
    static const char* picture(uint8_t locked) { return locked != 0 ? "main_icon_lock.png" : "main_icon_unlock.png"; }
};
