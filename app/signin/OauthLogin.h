// OauthLogin: the social sign-in page behind the Facebook, Twitter and
// Google buttons. It completes the provider page's address with the time
// zone as its state and the service's web address, opens it in the browser
// and waits for the hand-back "type=...&uuid=...", which a second start of
// the program forwards over the per-user socket (OauthHandBack) into
// oauthInfo. With type and uuid it asks the registration server for the
// account's server (dispatch, through the wait-and-retry machine) and then
// sends the social sign-in request (command 16) with a new account key.
//
// It never waits for ever: the socket listens only while the browser is
// open; when the window has its focus back for more than a second with
// nothing handed back, or after kHandBackTimeout seconds in all, it says
// "Oauth Failed" and returns to the sign-in page. Its scene also holds a
// back button (kBackButtonName) above the busy overlay, which returns to
// the sign-in page at any moment of the wait.
//
// Main thread only; the answers to the page's requests are heard between
// onEnter and onExit.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/OauthHandBack.h"
#include "app/signin/PageRequests.h"
#include "app/signin/RetryMachine.h"
#include "app/signin/SignInReply.h"
#include "app/signin/WaitPage.h"
#include "engine/ui/UILayout.h"

#include <ctime>
#include <functional>
#include <string>

namespace tess {
class Scene;
}

class OauthLogin : public tess::ui::Layout,
                   public signin::SignInScreen,
                   public signin::RetryHost {
public:
    static constexpr float kStartDelay = 0.1f;            // seconds
    static constexpr float kWebAddressWait = 60.0f;       // seconds of frames
    static constexpr float kForegroundGrace = 1.0f;       // seconds of frames
    static constexpr float kHandBackTimeout = 300.0f;     // seconds of frames
    static constexpr int kWebWaitOverlaySeconds = 120;
    static constexpr const char* kBackButtonName = "OauthBack";

    static tess::Scene* createScene(std::string path);
    static OauthLogin* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void loadLayer();
    void tryNetWork(bool retry);
    void loadUrl();
    void oauthLogin(const std::string& type, const std::string& uuid) override;
    // The answers to the page's requests, handed to the reply routine.
    void onServerFrameEvent(const netlink::Reply& reply);

    // The reply routine's view of the page.
    signin::Screen screenKind() const override { return signin::Screen::Oauth; }
    void stopLoginWatch() override { m_machine.stopLoginWatch(); }
    // The page's requests whose answers it waits for, queued by the session
    // manager.
    void askThroughSession(uint8_t cmd, const std::string& payload, int crypto) override;

    // The wait-and-retry machine's view of the page.
    int connectState() override;
    bool isRegisterServer() override;
    void changeRegisterServer() override;
    void reconnectToRegisterServer() override;
    void showBusyView() override;
    void showTryAgainView() override;
    void hideLoading() override;
    void showTryAgainBox() override;
    void scheduleWatch(const char* key) override;
    void unscheduleWatch(const char* key) override;
    void sendDispatch() override;

    // Whether the program's window has the input focus (tests replace it).
    static std::function<bool()> s_windowFocused;
    // Opens the address in the browser (tests replace it).
    static std::function<bool(const std::string&)> s_openUrl;

    const std::string& url() const { return m_url; }
    const std::string& oauthType() const { return m_oauthType; }
    const std::string& oauthUuid() const { return m_oauthUuid; }
    bool isListening() const { return m_handBack.isListening(); }
    const signin::RetryMachine& machine() const { return m_machine; }

protected:
    OauthLogin() = default;
    ~OauthLogin() override = default;

private:
    void startLoading();
    void checkUrl(float dt);
    void pollHandBack(float dt);
    void watchForeground(float dt);
    void failAndReturn(int tag);

    std::string m_url;
    std::string m_oauthType;
    std::string m_oauthUuid;
    float m_foregroundTime = 0;
    float m_webWaitLeft = kWebAddressWait;
    float m_handBackWait = 0;
    bool m_lostFocus = false;
    signin::WaitPageParts m_parts;
    signin::OauthHandBack m_handBack;
    signin::RetryMachine m_machine{signin::RetryMachine::Variant::Oauth, this};
    signin::PageRequests m_requests{this};
};
