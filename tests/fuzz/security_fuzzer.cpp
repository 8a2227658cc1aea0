// Server frames through the security state (SecurityData): status replies
// with their carried report, the server's pushes and network errors, with
// its page refreshes, boxes and the alarm overlay counted. The first byte
// picks the frame (bits 0-1: status reply, push, network error, or the delay
// settings the security settings page reads), the mode chosen (bit 2: none
// yet, so an alarm waits for a mode's main screen) and whether the state is
// active (bit 3: the base scene off screen); the rest is the payload.
//
// After each frame the status name must be one of the table's, the stored
// status one of the panel's, and the delays read from a settings text
// within their range.
#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/shell/ShellRegistry.h"
#include "app/zwave/security/SecurityData.h"
#include "app/zwave/security/SecuritySettingLayer.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class CountedSecurityData : public SecurityData {
public:
    void refreshPage(const std::string& partType) override { refreshed += partType.size(); }
    void showBox(const std::string& message, const std::function<void(tess::Ref*)>&) override {
        boxes += message.size();
    }
    size_t refreshed = 0;
    size_t boxes = 0;
};

tess::test::RecordingSession* session = nullptr;
CountedSecurityData* state = nullptr;
unsigned alarmsShown = 0;
unsigned alarmsHidden = 0;

bool knownStatus(const std::string& name) {
    for (const char* known : {"", "alarm", "disarmed", "armed_stay", "armed_away", "exit_delay_stay",
                              "exit_delay_away", "entry_delay"}) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

bool delayInRange(int value) { return value >= 0 && value <= SecuritySettingLayer::kMaxDelay; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-security");
    session = new tess::test::RecordingSession();
    shell::registry().showAlarm = [] { ++alarmsShown; };
    shell::registry().hideAlarm = [] { ++alarmsHidden; };
    state = new CountedSecurityData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    session->clear();
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
    AccountData::getInstance()->setCurMode((data[0] & 0x04) != 0 ? 0 : 1);
    state->setActive((data[0] & 0x08) == 0);
    switch (data[0] & 0x03) {
    case 0: {
        EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_AES, 1, 0xFFFFFFFFu, 1,
                                     FRAME_CMD_SECURITY_GET_STATUS, FRAME_CMD_RES, payload);
        state->onServerFrameEvent(&frame);
        break;
    }
    case 1: {
        EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_AES, 1, 0xFFFFFFFFu, 1,
                                     FRAME_CMD_SECURITY_STATUS_BROADCAST, FRAME_CMD_REQ, payload);
        state->onServerFrameEvent(&frame);
        break;
    }
    case 2: {
        EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_AES, 1, 0xFFFFFFFFu, 1, FRAME_CMD_NET_ERROR,
                                     FRAME_CMD_RES, payload);
        state->onServerFrameEvent(&frame);
        break;
    }
    default: {
        const SecuritySettingLayer::DelaySettings read = SecuritySettingLayer::readSettings(payload);
        const SecuritySettingLayer::DelaySettings written = SecuritySettingLayer::readSettings(
            QelUtils::getJsonFromString(SecuritySettingLayer::saveRequest(read))["parameters"].asString());
        if (!delayInRange(written.exitDelayTime) || !delayInRange(written.entryDelayTime)) {
            std::abort();
        }
        break;
    }
    }
    const bool storedStatusKnown = state->getArmStatus() == -1 || SecurityData::isPanelStatus(state->getArmStatus());
    if (!knownStatus(state->getAlermStatus()) || !storedStatusKnown) {
        std::abort();
    }
    return 0;
}
