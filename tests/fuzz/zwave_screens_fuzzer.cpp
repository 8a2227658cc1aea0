// Server frames through the Z-Wave screens in the program's window, over
// the process-wide Z-Wave model holding the fake back end's installation
// (its sign-in reply, icons and catalogue, read at start-up from the
// account script): the controller list (149), a device's screen with its
// control panels for each kind of device the installation has (150, 153,
// value pushes 144 and set replies 152), a device's settings and the
// new-device form (153, 144, the node tests and removals 154 and 155,
// configuration 157, the hub's unsent-reply note 159, discovery 162), the
// configuration editor (157, 144, 152) and the home page's device tiles
// (144). Each frame goes through the session's server-frame bus to the page
// on screen, which is then drawn. The first byte picks the page and the
// frame (see PageRotation); the rest is the payload.
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/controllers/ZWaveControllerList.h"
#include "app/zwave/devices/ZWaveAddDeviceSetting.h"
#include "app/zwave/devices/ZWaveDeviceSetConfiguration.h"
#include "app/zwave/devices/ZWaveDeviceSettings.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/panels/ZWaveDeviceView.h"
#include "tests/fuzz/FuzzAccounts.h"
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>

namespace {

using tess::fuzz::PageRotation;

constexpr uint32_t kHub = 3001;
// A device of each panel kind of the installation: switch, light, lock,
// thermostat, contact, motion, other sensor, battery.
constexpr unsigned kDevices[] = {7001, 7003, 7005, 7006, 7007, 7008, 7010, 7012};

void loadInstallation() {
    tess::fuzz::deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, tess::fuzz::zwaveReply(FRAME_CMD_USER_LOGIN));
    tess::fuzz::deliver(FRAME_CMD_ZWAVE_ICONS, FRAME_CMD_RES, tess::fuzz::zwaveReply(FRAME_CMD_ZWAVE_ICONS));
    tess::fuzz::deliver(FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES, tess::fuzz::zwaveReply(FRAME_CMD_ZWAVE_MODELS));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::startPages("tess-fuzz-zwave-screens");
    zwave::registerZWaveArea();
    (void)ZWaveData::getInstance();
    loadInstallation();

    const PageRotation::Frame reply = {FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES};
    const PageRotation::Frame saved = {FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES};
    const PageRotation::Frame push = {FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, kHub};
    const PageRotation::Frame set = {FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES};
    const PageRotation::Frame config = {FRAME_CMD_ZWAVE_CONFIG_SET, FRAME_CMD_RES};
    std::vector<PageRotation::Page> list = {
        {"ZWaveControllerList", [] { return ZWaveControllerList::create(WINSIZE); },
         {{FRAME_CMD_ZWAVE_CONTROLLERS, FRAME_CMD_RES}}},
        {"ZWaveDeviceSettings", [] { return ZWaveDeviceSettings::create(WINSIZE, kDevices[0]); },
         {saved, push, config, {FRAME_CMD_ZWAVE_NODE_FAILED_TEST, FRAME_CMD_RES},
          {FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE, FRAME_CMD_RES}, {FRAME_CMD_ZWAVE_UNSENT_REPLY, FRAME_CMD_RES},
          {FRAME_CMD_ZWAVE_DISCOVERY, FRAME_CMD_RES}}},
        {"ZWaveAddDeviceSetting",
         [] {
             return ZWaveAddDeviceSetting::create(WINSIZE, kDevices[0], kHub, 3534025159u, {0x10},
                                                  {{1, "On Off Switch", {1}}, {3, "On Off Light", {3}}});
         },
         {saved, push, config, {FRAME_CMD_ZWAVE_NODE_FAILED_TEST, FRAME_CMD_RES},
          {FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE, FRAME_CMD_RES}, {FRAME_CMD_ZWAVE_UNSENT_REPLY, FRAME_CMD_RES}}},
        {"ZWaveDeviceSetConfiguration", [] { return ZWaveDeviceSetConfiguration::create(WINSIZE, kDevices[0]); },
         {config, push, set}},
        {"Main", nullptr, {push}},
    };
    for (unsigned device : kDevices) {
        list.push_back({"ZWaveDeviceView", [device] { return ZWaveDeviceView::create(WINSIZE, device); },
                        {reply, saved, push, set, push}});
    }
    tess::fuzz::setPages(std::move(list));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::fuzz::takeInput(data, size);
    return 0;
}
