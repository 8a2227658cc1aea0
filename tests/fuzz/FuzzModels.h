// What the fuzzers over the app's models share: a Z-Wave screen that only
// counts what it is asked to show, an account-store link that does nothing,
// a frame as the server sends it, and models of the fuzzer's own: an
// account store and a Z-Wave model.
#pragma once

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveScreen.h"
#include "engine/base/Clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tess::fuzz {

class QuietZWaveScreen : public zwave::ZWaveScreen {
public:
    void showMessage(const std::string& text) override { shown += text.size(); }
    void hideLoading() override {}
    size_t shown = 0;
};

class QuietAccountLink : public account::AccountLink {
public:
    void process(float) override {}
};

inline EventCustonServerFrame serverFrame(uint8_t cmd, uint8_t type, const std::string& payload,
                                          uint32_t source = netlink::kServerAddress) {
    return EventCustonServerFrame(EventCustonServerFrame::CRYPTO_AES, 1, source, 1, cmd, type, payload);
}

// An account store of the fuzzer's own, its link quiet, on the manual
// engine clock (set here); never destroyed.
inline AccountData* quietAccountStore() {
    tess::Clock::setManual(1800000000LL * 1000000LL, 1000000LL);
    auto* store = new AccountData(new QuietAccountLink());
    store->init(nullptr);
    return store;
}

// A Z-Wave model on no bus, put in place of the process-wide one, its boxes
// on screen, holding what the replies (command, reply text) gave it.
inline std::unique_ptr<ZWaveData> freshZWaveModel(zwave::ZWaveScreen* screen,
                                                  const std::vector<std::pair<uint8_t, std::string>>& replies) {
    auto model = std::make_unique<ZWaveData>(nullptr);
    model->setScreen(screen);
    ZWaveData::m_instance = model.get();
    for (const auto& [cmd, reply] : replies) {
        EventCustonServerFrame frame = serverFrame(cmd, FRAME_CMD_RES, reply);
        model->onServerFrameEvent(&frame);
    }
    return model;
}

} // namespace tess::fuzz
