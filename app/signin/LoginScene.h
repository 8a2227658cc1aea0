// LoginScene: the e-mail sign-in page. A title bar, the logo, the user-name
// and password fields, "Login", "Create Account", the forgotten-password
// link and the row of social sign-in buttons.
//
// "Login" checks the fields and, while the link is on the registration
// server, sends the dispatch request (command 5) that names the account's
// application server; the shared reply routine then moves the link and
// calls emailLogin, which sends the login request (command 17) with a new
// account AES key as its token. Creating the page points the link at the
// registration server, and so does a press after a login that could not
// reach its server or got no answer: that press sends the dispatch again.
//
// Also the builders other pages use: createdLoginEditBox (the text field of
// the sign-in, registration, password-reset and authorisation pages) and
// createOther (the social button row).
//
// Main thread only; the answers to the page's requests are heard between
// onEnter and onExit.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/PageRequests.h"
#include "app/signin/SignInReply.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

namespace tess {
class Scene;
}

class LoginScene : public tess::ui::Layout,
                   public tess::ui::EditBoxDelegate,
                   public signin::SignInScreen {
public:
    enum Mode : int { MODE_NONE = 0, MODE_VIEWER = 1, MODE_CAMERA = 2, MODE_HUB = 3 };
    static constexpr int kDispatchWaitSeconds = 25;
    static constexpr int kLoginWaitSeconds = 120;

    // The application mode the next sign-in asks for (0: none chosen).
    static int s_login_mode;

    static tess::Scene* createScene();
    static LoginScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void addLayout(tess::Size size);
    // A field the size of "login_input_box.png" on that picture, white
    // text and placeholder in FONT_Regular at app_size_large; the password
    // flag hides what is typed.
    static tess::ui::EditBox* createdLoginEditBox(std::string placeholder, bool password);

    void submitCallback(tess::Ref* sender);
    void emailLogin(const std::string& email, const std::string& password) override;
    void createAccountCallback(tess::Ref* sender);
    void forgottenCallback(tess::Ref* sender);
    void editBoxReturn(tess::ui::EditBox* /*editBox*/) override {}
    // The answers to the page's requests, handed to the reply routine.
    void onServerFrameEvent(const netlink::Reply& reply);
    // The page's requests whose answers it waits for, queued by the session
    // manager.
    void askThroughSession(uint8_t cmd, const std::string& payload, int crypto) override;

    signin::Screen screenKind() const override { return signin::Screen::Login; }

    tess::ui::EditBox* usernameBox() const { return m_usernameBox; }
    tess::ui::EditBox* passwordBox() const { return m_passwordBox; }

protected:
    LoginScene() = default;
    ~LoginScene() override = default;

private:
    tess::ui::EditBox* m_usernameBox = nullptr; // child
    tess::ui::EditBox* m_passwordBox = nullptr; // child
    bool m_askServerAgain = false; // the last login went unanswered: the next press dispatches
    signin::PageRequests m_requests{this};
};

// The row of Facebook, Twitter and Google buttons, as wide as a sign-in
// field and 120 high; each click calls its callback.
tess::ui::Layout* createOther(const std::function<void(tess::Ref*)>& facebook,
                              const std::function<void(tess::Ref*)>& twitter,
                              const std::function<void(tess::Ref*)>& google);
