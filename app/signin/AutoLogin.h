// AutoLogin: signs the saved account back in without asking anything. It
// waits for the server link, sends the dispatch request with the saved user
// id and token to the registration server and, once the shared reply
// routine has moved the link to the account's application server, the
// re-login request (command 18). When the link stays down 15 s, or no
// sign-in completes 30 s after the request, it shows "Oops! Please Try
// Again." and a Try Again button.
//
// Incomplete saved values (mode 0, user id 0 or no token) open the mode
// chooser instead. The token is a secret: it is never logged.
//
// Main thread only. Between onEnter and onExit the page hears the answer to
// its dispatch request, every re-login answer (the session manager sends
// re-logins of its own when the link moves or comes back) and the link's
// error notices.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/PageRequests.h"
#include "app/signin/RetryMachine.h"
#include "app/signin/SignInReply.h"
#include "app/signin/WaitPage.h"
#include "engine/ui/UILayout.h"

#include <ctime>
#include <string>

namespace tess {
class Scene;
}

class AutoLogin : public tess::ui::Layout,
                  public signin::SignInScreen,
                  public signin::RetryHost {
public:
    static constexpr float kStartDelay = 0.01f;

    static tess::Scene* createScene(int mode, int userId, std::string token);
    static AutoLogin* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void loadLayer();
    void tryNetWork(bool retry);
    void sendLogin() override;
    // Every answer and notice the page hears, handed to the reply routine.
    void onServerFrameEvent(const netlink::Reply& reply);

    // The reply routine's view of the page.
    signin::Screen screenKind() const override { return signin::Screen::AutoLogin; }
    int reloginMode() const override { return m_mode; }
    void stopLoginWatch() override { m_machine.stopLoginWatch(); }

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
    int64_t reloginRoundsSince() override;
    void endReloginRounds() override;
    void holdReloginsUntilTryAgain(bool hold) override;

    const signin::RetryMachine& machine() const { return m_machine; }
    tess::ui::Button* tryAgainButton() const { return m_parts.tryAgainButton; }

protected:
    AutoLogin() = default;
    ~AutoLogin() override = default;

private:
    int m_mode = 0;
    int m_userId = 0;
    signin::WaitPageParts m_parts; // m_tryAgainButton and m_statusText, children
    std::string m_token;
    signin::RetryMachine m_machine{signin::RetryMachine::Variant::Relogin, this};
    signin::PageRequests m_requests{this};
    bool m_heldUntilTryAgain = false; // this page's Try Again holds the session's relogins
};
