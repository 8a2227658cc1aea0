// What the home grid's Z-Wave tiles show of the model's devices, kept from
// the moment the grid is built: for each device, in the model's order, its
// id, tile kind, name, hub, network and node, and the values it holds. The
// value pushes the model stores (which the tiles follow themselves) are
// taken in as they come, so the roll parts from the model only where the
// devices changed by another road: a sign-in's device list that renamed,
// dropped, added or reordered devices, changed a tile kind, or brings values
// that changed while the program was away. The home page rebuilds its grid
// then (ZWaveMainIcon::getZWaveTileRoll, registered as the shell's
// `zwaveTilesChanged`), and only then: a device's panels or alarm type are
// on no tile. The devices are the model's as last known
// (ZWaveData::lastKnownDevices), so a sign-in that leaves the list unknown
// changes nothing here.
//
// Main thread only, as the model is.
#pragma once

#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveWatchers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zwave {

class TileRoll {
public:
    // The model's devices as they are now; watches its value pushes.
    TileRoll();
    TileRoll(const TileRoll&) = delete;
    TileRoll& operator=(const TileRoll&) = delete;

    // True when the model's devices no longer give what the tiles show.
    [[nodiscard]] bool changed() const;

    // What a tile shows of one device, as one text.
    static std::string face(const ZWaveData::t_ZWaveDevice& device);

private:
    void takePush(const MYJson::Value& push);

    std::vector<std::string> m_faces; // one per device, in the model's order
    Watch m_watch;
};

} // namespace zwave
