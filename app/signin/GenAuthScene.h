// GenAuthScene: the master account's first device makes the account key
// (16 random bytes) and the 12-character authorisation code, shows the
// code for the user to write down, and on "Finish" stores the key protected
// by the code on the server (command 124), hands the key to the account
// store, records the code in the secret store, stores this device's device
// key (command 30) and opens the home of the account's mode.
//
// The code is shown on purpose and never logged; the server only ever
// receives the code-protected copy.
//
// Main thread only; the answers to the screen's requests are heard between
// onEnter and onExit.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/PageRequests.h"
#include "engine/ui/UILayout.h"

#include <string>

namespace tess {
class Scene;
}

class GenAuthScene : public tess::ui::Layout {
public:
    static constexpr int kWaitSeconds = 120;
    static constexpr float kCodeFontSize = 36.0f;
    static constexpr float kWarningHeight = 600.0f;
    static constexpr float kCodeY = 480.0f;

    static tess::Scene* createScene(int userId, std::string loginReply);
    static GenAuthScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void loadLayer();
    void genAuthCallback(tess::Ref* sender);
    void devicesAuth();
    void cancelCallback(tess::Ref* sender);
    // The answers to the screen's requests (commands 124 and 30).
    void onServerFrameEvent(const netlink::Reply& reply);
    void replaceScene();

    const std::string& authCode() const { return m_authCode; }
    const std::string& cameraKey() const { return m_cameraKey; }

protected:
    GenAuthScene() = default;
    ~GenAuthScene() override = default;

private:
    // Sends the request with the busy overlay, which its answer (or its own
    // time-out) takes down; "Cannot connect" when the link is down.
    void ask(uint8_t cmd, const std::string& payload);

    int m_userId = 0;
    std::string m_cameraKey;
    std::string m_authCode;
    std::string m_loginReply;
    signin::PageRequests m_requests{this};
};
