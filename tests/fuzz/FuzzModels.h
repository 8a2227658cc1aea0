// What the fuzzers over the app's models share: a Z-Wave screen that only
// counts what it is asked to show, an account-store link that does nothing,
// and a frame as the server sends it.
#pragma once

#include "app/account/AccountLinks.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/Session.h"
#include "app/zwave/ZWaveScreen.h"

#include <cstddef>
#include <cstdint>
#include <string>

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

} // namespace tess::fuzz
