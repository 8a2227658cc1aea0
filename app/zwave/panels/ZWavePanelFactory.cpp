// The device screen's panels: the factory that makes a device's panel for
// a model id and the list of a device's panels (ZWaveDeviceModel.h). Apart
// from the abstract panel's own source, so that the panel classes' headers,
// which include the abstract panel's, are included only here.
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/panels/ZWaveDeviceModel.h"
#include "app/zwave/panels/ZWaveDeviceModelLevels.h"
#include "app/zwave/panels/ZWaveDeviceModelLocks.h"
#include "app/zwave/panels/ZWaveDeviceModelOnOff.h"
#include "app/zwave/panels/ZWaveDeviceModelSensors.h"
#include "app/zwave/panels/ZWaveDeviceModelThermostat.h"

#include <cstdint>
#include <vector>

ZWaveDeviceModel* ZWaveDeviceModel::getZWaveDeviceModel(unsigned int modelId, unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(deviceId);
    if (device.id == 0 || !isSupportModel(modelId, device.parameters)) {
        return nullptr;
    }
    switch (modelId) {
    case kModelSwitch:
        return ZWaveModelSwitch::createModel(deviceId);
    case kModelMultipleSwitch:
        return ZWaveModelMultipleSwitch::createModel(deviceId);
    case kModelLight:
        return ZWaveModelLight::createModel(deviceId);
    case kModelMultipleLight:
        return ZWaveModelMultipleLight::createModel(deviceId);
    case kModelLock:
        return ZWaveModelLockAll::createModel(deviceId);
    case kModelThermostat:
        return ZWaveModelThermostat::createModel(deviceId);
    case kModelContactSensor:
        return ZWaveModelContactSensorAll::createModel(deviceId);
    case kModelMotionSensor:
        return ZWaveModelMotionSensorAll::createModel(deviceId);
    case kModelGarageDoor:
        return ZWaveModelGarageDoor::createModel(deviceId);
    case kModelOtherSensor:
        return ZWaveModelOtherSensor::createModel(deviceId);
    case kModelBasic:
        return ZWaveModelBasic::createModel(deviceId);
    case kModelBattery:
        return ZWaveModelBattery::createModel(deviceId);
    default:
        return nullptr;
    }
}

std::vector<ZWaveDeviceModel*> ZWaveDeviceModel::getZWaveDeviceModelVector(unsigned int deviceId) {
    std::vector<ZWaveDeviceModel*> panels;
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(deviceId);
    for (uint32_t modelId : device.models) {
        if (ZWaveDeviceModel* panel = getZWaveDeviceModel(modelId, deviceId)) {
            panels.push_back(panel);
        }
    }
    return panels;
}
