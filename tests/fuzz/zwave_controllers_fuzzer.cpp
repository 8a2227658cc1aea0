// Server frames through the Z-Wave controller screens' logic: inclusion
// (ZWaveAddDeviceFlow), exclusion (ZWaveRemoveDeviceFlow) and a
// controller's settings with its reset (ZWaveControllerSettingsFlow), each
// over a recording view and host, with the model of the test's own in
// place of the process-wide one.
//
// The frame goes onto the session's bus, which hands it to whichever flow
// asked for it or hears it. The first byte picks the command (bits 2-5)
// and now and then the other frame type (bit 6); bit 7 takes the link down;
// bits 0-1 restart the flows' requests now and then (3), so that answers
// find a request waiting. The second byte
// picks what the person does after the frame (a time-out, a kind chosen, a
// reset confirmed, the count-down's tick, back, time passing). The rest is
// the payload. Fresh flows every 64 inputs keep the model's lists bounded.
#include "app/net/FrameCommands.h"
#include "app/zwave/controllers/ZWaveControllerSettingsFlow.h"
#include "app/zwave/devices/ZWaveAddDeviceFlow.h"
#include "app/zwave/devices/ZWaveRemoveDeviceFlow.h"
#include "app/zwave/model/ZWaveData.h"
#include "tests/app/zwave/ZWaveControllerTestSupport.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/fuzz/FuzzModels.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

using zwavetest::HostOf;
using zwavetest::kControllerAddress;
using zwavetest::kHomeId;

using QuietScreen = tess::fuzz::QuietZWaveScreen;

class AddView : public HostOf<zwave::ZWaveAddDeviceView> {
public:
    void showState(State) override {}
    void showBinding() override {}
    bool spinnerShown() override { return true; }
    void stopSpinner() override {}
    void showChoices(const std::vector<zwave::DeviceKind>& kinds) override { choices = kinds.size(); }
    void openNewDeviceForm(uint32_t, const std::vector<uint32_t>&, const zwave::DeviceKind&) override {}
    void openControllerSettings() override {}
    size_t choices = 0;
};

class RemoveView : public HostOf<zwave::ZWaveRemoveDeviceView> {
public:
    void showState(State) override {}
    void stopSpinner() override {}
    void openControllerSettings() override {}
    void openHome() override {}
};

class SettingsView : public HostOf<zwave::ZWaveControllerSettingsView> {
public:
    void showRows() override {}
    void setResetEnabled(bool) override {}
    void showResetPage(int) override {}
    void setCountdown(int) override {}
    void stopResetSpinner() override {}
    void openHome() override {}
};

struct Flows {
    AddView addView;
    RemoveView removeView;
    SettingsView settingsView;
    zwave::ZWaveAddDeviceFlow add{addView, addView, kControllerAddress, kHomeId};
    zwave::ZWaveRemoveDeviceFlow remove{removeView, removeView, kControllerAddress, kHomeId};
    zwave::ZWaveControllerSettingsFlow settings{settingsView, settingsView, kControllerAddress, kHomeId};
};

constexpr uint8_t kCommands[] = {
    FRAME_CMD_ZWAVE_PUSH,          FRAME_CMD_ZWAVE_DEVICES,   FRAME_CMD_ZWAVE_ADD_DEVICE,
    FRAME_CMD_ZWAVE_REMOVE_DEVICE, FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_DEVICE_MODE,
    FRAME_CMD_USER_VERIFY_PASSWORD, FRAME_CMD_ZWAVE_RESET,    FRAME_CMD_ZWAVE_UPDATE_NETWORK,
    FRAME_CMD_ZWAVE_DISCOVERY,     FRAME_CMD_ZWAVE_STOP,      FRAME_CMD_ZWAVE_PUSH,
    FRAME_CMD_ZWAVE_DEVICES,       FRAME_CMD_ZWAVE_PUSH,      FRAME_CMD_ZWAVE_CONTROLLERS,
    FRAME_CMD_ZWAVE_PUSH};
static_assert(sizeof kCommands == 16, "four bits pick the command");
constexpr unsigned kFreshFlowsEvery = 64;

tess::test::RecordingSession* session = nullptr;
QuietScreen* screen = nullptr;
std::unique_ptr<ZWaveData> model;
std::unique_ptr<Flows> flows;
unsigned inputs = 0;

void freshFlows() {
    flows.reset(); // the views' destructors give the engine clock back
    model = tess::fuzz::freshZWaveModel(screen, {});
    flows = std::make_unique<Flows>();
    flows->add.start();
    flows->remove.start();
    flows->settings.start();
}

void act(uint8_t what) {
    switch (what % 12) {
    case 0: flows->add.timeout(); break;
    case 1: flows->add.chooseKind(what / 12); break;
    case 2: flows->add.back(); break;
    case 3: flows->remove.timeout(); break;
    case 4: flows->remove.back(); break;
    case 5: flows->settings.passwordFormShown(); break;
    case 6: flows->settings.confirmReset("secret"); break;
    case 7: flows->settings.tick(); break;
    case 8: flows->settings.skip(); break;
    case 9: flows->settings.update(); break;
    case 10:
        flows->addView.step(what % 2 == 0 ? 30 : 101);
        flows->removeView.step(31);
        flows->settingsView.step(2);
        break;
    default: break; // the frame alone
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-zwave-controllers");
    session = new tess::test::RecordingSession();
    screen = new QuietScreen();
    freshFlows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    if (++inputs % kFreshFlowsEvery == 0) {
        freshFlows();
    }
    session->clear();
    session->setLinked((data[0] & 0x80) == 0);
    const uint8_t cmd = kCommands[(data[0] >> 2) & 0x0F];
    const bool pushLike = cmd == FRAME_CMD_ZWAVE_PUSH;
    const uint8_t type = ((data[0] & 0x40) != 0) == pushLike ? FRAME_CMD_RES : FRAME_CMD_REQ;
    if ((data[0] & 0x03) == 3) {
        flows->add.start();
        flows->remove.start();
        flows->settings.start();
    }
    session->push(cmd, std::string(reinterpret_cast<const char*>(data + 2), size - 2), type, kControllerAddress, 1);
    session->drain();
    act(data[1]);
    // What the frames left: the model's records of the added devices.
    for (const ZWaveData::t_ZWaveDevice& device : model->getDeviceList()) {
        (void)model->getDeviceInfoFromDeviceId(device.id);
    }
    return 0;
}
