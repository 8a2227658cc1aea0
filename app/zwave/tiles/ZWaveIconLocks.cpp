#include "app/zwave/tiles/ZWaveIconLocks.h"

namespace {

constexpr uint32_t kEventLocked = 1;
constexpr uint32_t kEventUnlocked = 2;

} // namespace

template <class V>
void ZWaveLockTile<V>::loadIcon(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = this->loadDevice(deviceId);
    getValue();
    m_value = zwave::readBoolean(zwave::storedValue(device.parameters, stateAddress()));
    this->addNameText();
    updateValue();
}

template <class V>
void ZWaveLockTile<V>::onValuePush(const MYJson::Value& push) {
    if (!zwave::pushFromHub(push, this->m_addrId) || !zwave::pushFromNode(push, this->m_homeId, this->m_nodeId)) {
        return;
    }
    const MYJson::Value& value = push["data"]["value"];
    if (zwave::pushAt(push, stateAddress())) {
        m_value = zwave::readBoolean(value);
        this->logPush("onLock", m_value ? 1 : 0);
        updateValue();
        return;
    }
    if (zwave::pushAt(push, eventAddress())) {
        const uint32_t event = value.asUInt();
        if (event == kEventLocked) {
            m_value = true;
        } else if (event == kEventUnlocked) {
            m_value = false;
        }
        getValue();
        this->logPush("onLockEvent", event);
        updateValue();
    }
}

template class ZWaveLockTile<ZWaveIconLockAll>;
template class ZWaveLockTile<ZWaveIconLockAlarm>;
