// Server frames through the Z-Wave model's intake: the first byte picks the
// frame (the sign-in replies, the push 144, the replies 149, 150, 160 and
// 161, or one of them with the other type), the rest is the payload. The
// model sends through a recording session whose link goes down now and
// then, its boxes go to a counter, and after each frame the lookups and
// the value reads walk what the frame left. A fresh model every 64 inputs
// keeps the lists bounded.
#include "app/net/FrameCommands.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveScreen.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

class CountingScreen : public zwave::ZWaveScreen {
public:
    void showMessage(const std::string& text) override { shown += text.size(); }
    void hideLoading() override { ++hidden; }
    size_t shown = 0;
    size_t hidden = 0;
};

constexpr uint8_t kCommands[] = {FRAME_CMD_SOCIAL_LOGIN,      FRAME_CMD_USER_LOGIN,  FRAME_CMD_USER_RELOGIN,
                                 FRAME_CMD_ZWAVE_PUSH,        FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_ZWAVE_CONTROLLERS,
                                 FRAME_CMD_ZWAVE_ICONS,       FRAME_CMD_ZWAVE_MODELS};
constexpr unsigned kFreshModelEvery = 64;

tess::test::RecordingSession* session = nullptr;
CountingScreen* screen = nullptr;
std::unique_ptr<ZWaveData> model;
unsigned inputs = 0;

void freshModel() {
    model = std::make_unique<ZWaveData>(nullptr);
    model->setScreen(screen);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)tess::test::useScratchHome("tess-fuzz-zwave");
    session = new tess::test::RecordingSession();
    screen = new CountingScreen();
    freshModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    if (++inputs % kFreshModelEvery == 0) {
        freshModel();
    }
    session->clear();
    session->setLinked((data[0] & 0x80) == 0);
    const uint8_t cmd = kCommands[data[0] % sizeof kCommands];
    // Mostly the type each command comes with; now and then the other one.
    const bool pushLike = cmd == FRAME_CMD_ZWAVE_PUSH;
    const uint8_t type = ((data[0] & 0x40) != 0) == pushLike ? FRAME_CMD_RES : FRAME_CMD_REQ;
    EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_AES, 1, 0xFFFFFFFFu, 1, cmd, type,
                                 std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    model->onServerFrameEvent(&frame);

    for (const ZWaveData::t_ZWaveDevice& device : model->getDeviceList()) {
        (void)ZWaveData::getValue(device.parameters, 1, 37, 0);
        (void)model->getDeviceInfoFromDeviceId(device.id);
        (void)model->getControllerInfoFromHomeIdAndAddId(device.homeId, device.addrId);
        for (uint32_t modelId : device.models) {
            (void)model->getTriggerConfigInfo(modelId);
        }
    }
    for (const ZWaveData::t_ZWaveModel& catalogueModel : model->modelList()) {
        (void)model->getModelInfoFromModelId(catalogueModel.id);
    }
    if (!model->deviceList().empty()) {
        (void)model->deleteDevice(model->deviceList().back().id);
    }
    return 0;
}
