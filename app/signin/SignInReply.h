// The reply routine of the five screens that sign a user in or register
// one (the e-mail sign-in page, the silent re-login page, the social
// sign-in page, the registration page and the tutorial with its sign-up).
//
// It carries out the second half of every sign-in: on the dispatch reply it
// moves the link to the account's application server and has the screen
// send its sign-in request; on the sign-in reply it stores the account,
// unlocks the account key with this device's device key (or opens device
// authorisation) and opens the home of the account's mode; on the
// registration reply it confirms and signs the new account in; and on the
// silent re-login page it acts on the link's error notices.
//
// The routine reaches everything outside itself through two interfaces:
// SignInScreen (the screen it runs for) and SignInServices (boxes, the busy
// overlay, the server link, the account store, settings and navigation).
// The screens pass themselves and the live services; tests pass doubles.
//
// Main thread only (the event bus delivers frames there). The account key,
// the token and the device key are never logged.
#pragma once

#include "app/net/FrameCommands.h"
#include "app/net/Reply.h"

#include <cstdint>
#include <functional>
#include <string>

namespace signin {

// ----- Wire values ---------------------------------------------------------
constexpr int kReloginGiveUpCode = 102;
constexpr int kRegisterWaitSeconds = 120; // busy overlay after a registration

enum class Screen { Login, AutoLogin, Oauth, Register, Tutorial };

// What the routine calls on the screen it runs for. Each screen overrides
// the operations its kind uses; the others are never called for it.
class SignInScreen {
public:
    virtual ~SignInScreen() = default;
    virtual Screen screenKind() const = 0;
    // The e-mail sign-in page's login request.
    virtual void emailLogin(const std::string& /*email*/, const std::string& /*password*/) {}
    // The silent re-login page's re-login request, its mode and its watch.
    virtual void sendLogin() {}
    virtual int reloginMode() const { return 0; }
    virtual void stopLoginWatch() {}
    // The social sign-in page's sign-in request.
    virtual void oauthLogin(const std::string& /*type*/, const std::string& /*uuid*/) {}
    // The registration page's login of the new account.
    virtual void registerLogin() {}
    // Registration page and tutorial: the accepted e-mail address and
    // password, and the form shown again after a refusal (the password is
    // emptied first by the routine).
    virtual std::string acceptedEmail() const { return ""; }
    virtual std::string acceptedPassword() const { return ""; }
    virtual void clearAcceptedPassword() {}
    virtual void showRegisterForm() {}
    // A request of the sign-in whose answer the screen waits for, queued by
    // the session manager; the screen hands the answer back to the routine.
    // The routine sends this way on the registration page and the tutorial
    // (the dispatch after a registration, the tutorial's login).
    virtual void askThroughSession(uint8_t /*cmd*/, const std::string& /*payload*/, int /*crypto*/) {}
};

// The services the routine uses. Each call does what its name says at once.
class SignInServices {
public:
    virtual ~SignInServices() = default;
    // Dialogs and the busy overlay.
    virtual void hideLoading() = 0;
    virtual void showLoading(bool noPopView, bool removeAtTimeout, int seconds) = 0;
    virtual void showBox(const std::string& message, const std::string& title,
                         std::function<void()> onClose) = 0;
    // The same box with its own work (a sign-out, say): done once however
    // the box ends, closed or taken away unread with its scene or by
    // another box, before onClose; onClose runs only when it is closed.
    virtual void showBoxDoing(const std::string& message, const std::string& title, std::function<void()> work,
                              std::function<void()> onClose) = 0;
    virtual std::string text(int tag) = 0;
    // The server link: through the session manager's queue, or directly.
    virtual void changeServer(const std::string& host, uint16_t port) = 0;
    virtual void changeRegisterServer() = 0;
    // Whether the link is pointed at that server now.
    virtual bool isServerInUse(const std::string& host, uint16_t port) = 0;
    virtual void sendThroughSession(uint8_t cmd, const std::string& payload, int crypto) = 0;
    virtual void sendThroughLink(uint8_t cmd, const std::string& payload, int crypto) = 0;
    virtual void reconnectLink() = 0;
    // Keys: this device's key pair (PEM) and fresh random bytes.
    virtual std::string publicKey() = 0;
    virtual std::string privateKey() = 0;
    virtual std::string randomKey(int bytes) = 0;
    // True while the key pair is one made after the stored private key was
    // lost: the server's device key, made for the lost key, then counts as
    // absent unless it opens. keyPairConfirmed ends that once one opens.
    virtual bool keyPairRenewed() { return false; }
    virtual void keyPairConfirmed() {}
    // The account store.
    virtual void saveLoginInfo(const std::string& reply) = 0;
    virtual void setFirstLoad(bool flag) = 0;
    virtual void setCurMode(int mode) = 0;
    virtual void setCameraKey(const std::string& key) = 0;
    virtual void setCameraData(const std::string& text) = 0;
    virtual void setAESKey(const std::string& key) = 0;
    virtual void saveUsername(const std::string& username, const std::string& password) = 0;
    virtual void resetAccountData() = 0;
    // Settings.
    virtual void clearShowTutorial() = 0;
    virtual void setLoginMode(int mode) = 0;
    // Push registration values of this platform (empty here).
    virtual std::string deviceToken() = 0;
    virtual std::string pushType() = 0;
    virtual std::string pushTokenVoip() = 0;
    virtual bool showDoorbell() = 0;
    // Navigation.
    virtual void openAuthScene(int userId, const std::string& role, const std::string& authKey,
                               const std::string& reply) = 0;
    virtual void openGenAuthScene(int userId, const std::string& reply) = 0;
    // Replaces the running scene with a new sign-in page.
    virtual void openLoginScene() = 0;
    virtual void gotoLoginScene() = 0;
    virtual void gotoReloginScene() = 0;
    // The server's sign-out notice (codes 4 to 7): the box with text 617,
    // then the account reset and the sign-in page once it is closed. The
    // live services sign out however the box ends (NetErrorExit.h).
    virtual void signOutNotice(int code);
    virtual void gotoCameraPlayView() = 0;
    // 1 the viewer's home page, 2 the camera-mode screen, 3 the hub screen.
    virtual void openModeHome(int mode) = 0;
};

// Handles one received frame for the screen; frames the screen does not
// handle are ignored. True when the frame was one of the screen's.
bool handleSignInFrame(SignInScreen& screen, SignInServices& services, const netlink::Reply& reply);

// The hand-over of the device-authorisation screens once the device key is
// stored: the home of the sign-in reply's "mode" (for 2 after handing
// "modeInfo" to the camera record). A mode other than 1, 2 or 3 shows
// "mode error" and signs out. True when a home was opened.
bool openHomeForReply(SignInServices& services, const std::string& reply);

// Signs out on the client and the server: the logout request (plain,
// directly on the link or through the session queue), the account store
// reset, the link back on the registration server.
void signOut(SignInServices& services, bool throughSession);

// The port of a reply: the low 16 bits of the number.
uint16_t replyPort(long long value);

} // namespace signin
