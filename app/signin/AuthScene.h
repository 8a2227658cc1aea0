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
// Main thread only; the answers to the screen's requests are heard between
// onEnter and onExit.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/PageRequests.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UILayout.h"

#include <string>

namespace tess {
class Scene;
}

class AuthScene : public tess::ui::Layout {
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
    // The answers to the screen's requests (commands 26, 30 and 7).
    void onServerFrameEvent(const netlink::Reply& reply);
    void replaceScene();

    tess::ui::EditBox* codeBox() const { return m_codeBox; }
    const std::string& authKey() const { return m_authKey; }

protected:
    AuthScene() = default;
    ~AuthScene() override = default;

private:
    // Sends the request with the busy overlay, which its answer (or its own
    // time-out) takes down; "Cannot connect" when the link is down.
    void ask(uint8_t cmd, const std::string& payload);

    int m_userId = 0;
    std::string m_role;
    std::string m_authKey;
    std::string m_loginReply;
    tess::ui::EditBox* m_codeBox = nullptr; // child
    signin::PageRequests m_requests{this};
};
