// The home page's Z-Wave tiles: the list of one tile per device and the
// factory that picks a device's tile by its icon (ZWaveMainIcon.h). Apart
// from the abstract tile's own source, so that the tile classes' headers,
// which include the abstract tile's, are included only here.
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/tiles/ZWaveIconLocks.h"
#include "app/zwave/tiles/ZWaveIconSensors.h"
#include "app/zwave/tiles/ZWaveIconValues.h"
#include "app/zwave/tiles/ZWaveMainIcon.h"
#include "app/zwave/tiles/ZWaveTileRoll.h"
#include "app/zwave/tiles/ZWaveTileRules.h"

#include "engine/base/RefPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

std::vector<MainIcon*> ZWaveMainIcon::getZWaveMainIconVector() {
    std::vector<MainIcon*> tiles;
    const std::vector<ZWaveData::t_ZWaveDevice> devices = ZWaveData::getInstance()->lastKnownDevices();
    for (const ZWaveData::t_ZWaveDevice& device : devices) {
        if (MainIcon* tile = getZWaveMainIcon(device.id)) {
            tiles.push_back(tile);
        }
    }
    return tiles;
}

std::vector<std::function<MainIcon*()>> ZWaveMainIcon::getZWaveMainIconMakers() {
    // Ids and kinds first: a tile made here sends, and nothing it causes
    // may move the list under the walk. The devices as last known: a
    // sign-in that leaves the list unknown takes none of the tiles away.
    std::vector<std::pair<uint32_t, zwave::TileKind>> devices;
    for (const ZWaveData::t_ZWaveDevice& device : ZWaveData::getInstance()->lastKnownDevices()) {
        devices.emplace_back(device.id, zwave::tileKindForIcon(device.icon));
    }
    std::vector<std::function<MainIcon*()>> makers;
    makers.reserve(devices.size());
    for (const auto& [id, kind] : devices) {
        const bool asksWhenMade = kind == zwave::TileKind::LockAll || kind == zwave::TileKind::ContactSensorAll ||
                                  kind == zwave::TileKind::MotionSensorAll;
        if (!asksWhenMade) {
            makers.push_back([deviceId = id]() { return getZWaveMainIcon(deviceId); });
        } else if (MainIcon* tile = getZWaveMainIcon(id)) {
            // Held until its row is built: its hub's answer may come first.
            if (auto* zwaveTile = dynamic_cast<ZWaveMainIcon*>(tile)) {
                zwaveTile->followPushes();
            }
            makers.push_back([held = tess::RefPtr<MainIcon>(tile)]() -> MainIcon* { return held.get(); });
        }
    }
    return makers;
}

std::function<bool()> ZWaveMainIcon::getZWaveTileRoll() {
    const std::shared_ptr<zwave::TileRoll> roll = std::make_shared<zwave::TileRoll>();
    return [roll] { return roll->changed(); };
}

MainIcon* ZWaveMainIcon::getZWaveMainIcon(uint32_t deviceId) {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->deviceAsLastKnown(deviceId);
    if (device.id == 0) {
        return nullptr;
    }
    switch (zwave::tileKindForIcon(device.icon)) {
    case zwave::TileKind::Switch:
        return ZWaveIconSwitch::craeteIcon(deviceId);
    case zwave::TileKind::Dimmer:
        return ZWaveIconDimmer::craeteIcon(deviceId);
    case zwave::TileKind::Light:
        return ZWaveIconLight::craeteIcon(deviceId);
    case zwave::TileKind::LockAll:
        return ZWaveIconLockAll::craeteIcon(deviceId);
    case zwave::TileKind::Thermostat:
        return ZWaveIconThermostat::craeteIcon(deviceId);
    case zwave::TileKind::ContactSensorAll:
        return ZWaveIconContactSensorAll::craeteIcon(deviceId);
    case zwave::TileKind::MotionSensorAll:
        return ZWaveIconMotionSensorAll::craeteIcon(deviceId);
    case zwave::TileKind::Unknown:
        break;
    }
    return ZWaveIconUnknow::craeteIcon(deviceId);
}
