// AuthScene: authorisation of a new device with the account's code. The
// user types the code; the screen fetches the user's current code-protected
// copy of the account key (command 26), opens it with the code, hands the
// key to the account store, stores this device's own device key on the
// server (command 30), records the code in the secret store and opens the
// home of the account's mode. The master account may ask for a reset mail
// of its code (command 7).
//
// The code field is an ordinary field: what is typed stays visible. The
// code and the key are never logged.
//
// Main thread only; registered with the server-frame bus between onEnter
// and onExit.
#pragma once

#include "app/net/EventCustonServerFrame.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UILayout.h"

#include <string>

namespace tess {
class Scene;
}

class AuthScene : public tess::ui::Layout, public qel::EventCustomDelegate {
public:
    static constexpr int kWaitSeconds = 120;

    static tess::Scene* createScene(int userId, std::string role, std::string authKey, std::string loginReply);
    static AuthScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void loadLayer();
    void submitCallback(tess::Ref* sender);
    void clickCallback(tess::Ref* sender);
    void cancelCallback(tess::Ref* sender);
    void forgetCallback(tess::Ref* sender);
    void onServerFrameEvent(EventCustonServerFrame* frame) override;
    void replaceScene();

    tess::ui::EditBox* codeBox() const { return m_codeBox; }
    const std::string& authKey() const { return m_authKey; }

protected:
    AuthScene() = default;
    ~AuthScene() override = default;

private:
    // The reply the screen waits for (0: none); the busy overlay comes down
    // only with it, or with its own time-out.
    uint8_t m_awaited = 0;
    int m_userId = 0;
    std::string m_role;
    std::string m_authKey;
    std::string m_loginReply;
    tess::ui::EditBox* m_codeBox = nullptr; // child
};
