// The home page's Z-Wave device tiles: one 180 by 180 tile per device of
// the Z-Wave model, its name under a picture or value that follows the
// device's state live.
//
// ZWaveMainIcon is the abstract tile. getZWaveMainIconVector gives one
// tile per device of the model as last known (ZWaveData::lastKnownDevices:
// a sign-in without the device list takes no tile away), in the model's
// order (the Z-Wave area
// registers getZWaveMainIconMakers, the same as makers, as the shell's
// `zwaveTileMakers`); getZWaveMainIcon picks the tile kind by the device's
// icon id (tileKindForIcon, ZWaveTileRules.h); all three are defined in ZWaveTileFactory.cpp, beside the tile kinds' headers.
// Every tile kind has the static `craeteIcon(deviceId)` (create, then
// loadIcon) and `create()` (null when init fails), both autoreleased.
// A tile reads its start state from the device's value tree when it is
// loaded; from onEnter (or, for a tile made before its row is built, from
// when it is made) to onExit it watches the Z-Wave model, which hands
// it each value-change push once stored (onValuePush), and it takes those
// of its own device and addresses, redrawing and logging one line with its
// device id and value on each. Its value node is
// the child named "value" (a fixed picture under it: "bg"), centred at
// (90, 117); the name at (90, 36). A tap logs "ZWaveMainIcon: device <id>
// tapped" and opens the device's screen (ZWaveDeviceView.h).
//
// The tile kinds are in ZWaveIconValues.h (switch, light, dimmer,
// thermostat), ZWaveIconLocks.h and ZWaveIconSensors.h; ZWaveIconUnknow,
// the tile of every other icon id, is below.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/shell/MainIcon.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveWatchers.h"
#include "app/zwave/tiles/ZWaveTileRules.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

class ZWaveMainIcon : public MainIcon {
public:
    static constexpr const char* kValueName = "value";
    static constexpr const char* kBackgroundName = "bg";
    static constexpr float kCentreX = 90.0f;
    static constexpr float kValueY = 117.0f;
    static constexpr float kNameY = 36.0f;
    static constexpr int kFontSize = 24;

    // One tile per device of the model, in its order; devices without a
    // tile are left out.
    static std::vector<MainIcon*> getZWaveMainIconVector();
    // The same tiles as makers, for a page that builds them as they come
    // on view: a tile that asks its hub for a reading when made (lock,
    // contact and motion sensor) is made here and the maker hands it over;
    // the others are made by their maker, from the model as it is then
    // (null when the device has gone).
    static std::vector<std::function<MainIcon*()>> getZWaveMainIconMakers();
    // Made with those tiles: whether the model's devices no longer give
    // what they show (ZWaveTileRoll.h).
    static std::function<bool()> getZWaveTileRoll();
    // The tile of that device, or null when the model holds no such device.
    static MainIcon* getZWaveMainIcon(uint32_t deviceId);
    // The icons the device settings may offer a device: every icon of the
    // catalogue, in its order.
    static bool isSupportIcon(uint32_t iconId, MYJson::Value parameters);
    static std::vector<uint32_t> getSupportIconList(uint32_t deviceId);
    static bool isAdditionalSupportIcon(uint32_t iconId, std::vector<uint32_t> icons);
    static std::vector<uint32_t> getAdditionalSupportIconList(uint32_t deviceId, std::vector<uint32_t> icons);

    // How many tiles exist now, in any page or held by a maker: a home
    // page of thousands of devices holds the tiles of its rows on view
    // and those that ask their hub.
    static size_t aliveCount() { return s_alive; }

    ZWaveMainIcon() { ++s_alive; }
    ~ZWaveMainIcon() override;
    // Watches the model (unless it does already) and installs the tap.
    void onEnter() override;
    // Stops watching first.
    void onExit() override;
    // A value-change push the model has stored (any device's).
    virtual void onValuePush(const MYJson::Value& push) = 0;
    // Watches the model from now on, before the tile is on the stage: a
    // tile made before its row comes into view takes the answer to the
    // reading it asked for, and each push meanwhile, as a tile on view does.
    void followPushes();

    uint32_t getDeviceId() const { return m_deviceId; }

protected:
    // Steps the tiles share: the device's record looked up, its ids kept.
    ZWaveData::t_ZWaveDevice loadDevice(uint32_t deviceId);
    // The name under the value, shortened to the tile's width.
    void addNameText();
    // The child "value" replaced by the picture, centred at the value's place.
    tess::Node* showPicture(const std::string& file);
    // The value request (command 151) to the device's hub; the "cannot
    // connect" box when it cannot go.
    void requestValue(const zwave::ValueAddress& address);
    // The "value" of a push of this device's value at the address; nothing
    // for any other push.
    std::optional<MYJson::Value> pushedValue(const MYJson::Value& push, const zwave::ValueAddress& address) const;
    // One line for a redraw from a push: "<what>:0x<value> device <id>".
    void logPush(const char* what, long long value) const;

    std::string m_name;
    uint32_t m_deviceId = 0;
    uint32_t m_addrId = 0;
    uint32_t m_homeId = 0;
    uint8_t m_nodeId = 0;

private:
    zwave::Watch m_watch; // from onEnter to onExit
    static size_t s_alive;
};

// create() and craeteIcon() of each tile kind V, and its init (MainIcon's);
// Base is ZWaveMainIcon or a tile family's class derived from it.
template <class V, class Base = ZWaveMainIcon>
class ZWaveTile : public Base {
public:
    using Base::Base;
    static V* create() {
        V* tile = new (std::nothrow) V();
        if (tile != nullptr && tile->init()) {
            tile->autorelease();
            return tile;
        }
        delete tile;
        return nullptr;
    }
    static V* craeteIcon(unsigned int deviceId) {
        V* tile = create();
        if (tile != nullptr) {
            tile->loadIcon(deviceId);
        }
        return tile;
    }
    bool init() override { return MainIcon::init(); }
};

// The tile of a device whose icon has no tile of its own: the name and the
// picture "main_icon_unknow.png"; pushes change nothing.
class ZWaveIconUnknow : public ZWaveTile<ZWaveIconUnknow> {
public:
    void loadIcon(unsigned int deviceId);
    void onValuePush(const MYJson::Value& push) override;
};
