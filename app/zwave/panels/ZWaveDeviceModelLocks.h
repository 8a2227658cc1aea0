// The lock panels over two values of instance 1: the lock (98/0, true
// locked) and the lock event (113/9, access control: 1 a manual lock, 2 a
// manual unlock). Drawn as ZWaveModelLock (ZWaveDeviceModelOnOff.h): the
// lock picture, "Unlock" above and "Lock" below, to the hub.
//
// ZWaveModelLockAll (model 5) asks the hub for the lock value (151) when it
// is loaded and after every lock event; a lock event redraws at once (1
// locked, 2 unlocked, others leave it) and the lock value, when it comes,
// sets the picture again. Its buttons send every time.
//
// ZWaveModelLockAlarm (made by nothing) draws straight from the lock value,
// which lock events set too, sends only a change and never asks.
//
// Main thread only.
#pragma once

#include "app/zwave/panels/ZWaveDeviceModelOnOff.h"

class ZWaveModelLockAll : public ZWaveModelPanel<ZWaveModelLockAll, ZWaveOnOffModel> {
public:
    ZWaveModelLockAll();
    void loadModel(unsigned int deviceId);
    // Draws from m_isLocked.
    void updateValue();
    void getValueBasic();
    void setValueBasic(bool locked);
    // The lock event's request and set (nothing calls them).
    void getValueAlarm();
    void setValueAlarm(unsigned char value);
    void onValuePush(const MYJson::Value& push) override;

    bool isLocked() const { return m_isLocked; }

protected:
    void tapped(bool upper) override;

private:
    bool m_isLocked = false; // drawn; m_value is the lock value last read
};

class ZWaveModelLockAlarm : public ZWaveModelPanel<ZWaveModelLockAlarm, ZWaveOnOffModel> {
public:
    ZWaveModelLockAlarm();
    void getValue();
    void getValueAlarm();
    void onValuePush(const MYJson::Value& push) override;
};
