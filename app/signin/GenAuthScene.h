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
// Main thread only; registered with the server-frame bus between onEnter
// and onExit.
#pragma once

#include "app/net/EventCustonServerFrame.h"
#include "engine/ui/UILayout.h"

#include <string>

namespace tess {
class Scene;
}

class GenAuthScene : public tess::ui::Layout, public qel::EventCustomDelegate {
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
    void onServerFrameEvent(EventCustonServerFrame* frame) override;
    void replaceScene();

    const std::string& authCode() const { return m_authCode; }
    const std::string& cameraKey() const { return m_cameraKey; }

protected:
    GenAuthScene() = default;
    ~GenAuthScene() override = default;

private:
    uint8_t m_awaited = 0;
    int m_userId = 0;
    std::string m_cameraKey;
    std::string m_authCode;
    std::string m_loginReply;
};
