// The reply routine shared by the sign-in screens.
#include "app/signin/SignInReply.h"

#include "app/common/AuthCode.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"

#include "engine/base/Log.h"

#include <cstdio>

namespace signin {

namespace {

constexpr const char* kAdminRole = "admin";

bool isSignInCommand(Screen screen, uint8_t cmd) {
    switch (screen) {
    case Screen::AutoLogin:
        return cmd == FRAME_CMD_USER_RELOGIN;
    case Screen::Oauth:
        return cmd == FRAME_CMD_SOCIAL_LOGIN;
    case Screen::Login:
    case Screen::Register:
    case Screen::Tutorial:
        return cmd == FRAME_CMD_USER_LOGIN;
    }
    return false;
}

bool isStatusOk(const MYJson::Value& reply) {
    return reply["status"].isIntegral() && reply["status"].asInt() == 1;
}

// The closing action back to the sign-in page; the silent re-login page
// first asks for its own mode there.
std::function<void()> backToSignIn(SignInScreen& screen, SignInServices& services) {
    const bool relogin = screen.screenKind() == Screen::AutoLogin;
    const int mode = screen.reloginMode();
    SignInServices* svc = &services;
    return [svc, relogin, mode] {
        if (relogin) {
            svc->setLoginMode(mode);
        }
        svc->openLoginScene();
    };
}

// ----- Dispatch reply ------------------------------------------------------

void tutorialLogin(SignInScreen& screen, SignInServices& services) {
    const std::string key = services.randomKey(16);
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = services.publicKey();
    request["email"] = screen.acceptedEmail();
    request["password"] = screen.acceptedPassword();
    request["mode"] = 1;
    request["token"] = QelUtils::aToHexString(key);
    if (request["email"].asString().empty() || request["password"].asString().empty() || key.size() != 16) {
        // Nothing goes out, so no reply will take the overlay down.
        services.hideLoading();
        return;
    }
    services.setAESKey(key);
    services.saveUsername(screen.acceptedEmail(), screen.acceptedPassword());
    screen.askThroughSession(FRAME_CMD_USER_LOGIN, MYJson::FastWriter().write(request), kCryptoRSA);
}

void onDispatchReply(SignInScreen& screen, SignInServices& services, const MYJson::Value& reply) {
    const Screen kind = screen.screenKind();
    if (!isStatusOk(reply) || !reply.isMember("serverInfo")) {
        services.hideLoading();
        std::function<void()> onClose;
        if (kind == Screen::AutoLogin || kind == Screen::Oauth) {
            onClose = backToSignIn(screen, services);
        }
        services.showBox(reply["message"].asString(), "", onClose);
        return;
    }
    const std::string host = reply["serverInfo"]["server_ip"].asString();
    const uint16_t port = replyPort(reply["serverInfo"]["server_port"].asInt64());
    switch (kind) {
    case Screen::Login: {
        const std::string email = reply["email"].asString();
        const std::string password = reply["password"].asString();
        if (email.empty() || password.empty()) {
            tess::log("error 3948");
            services.hideLoading();
            services.showBox(reply["message"].asString(), "", nullptr);
            return;
        }
        services.changeServer(host, port);
        screen.emailLogin(email, password);
        return;
    }
    case Screen::Oauth: {
        const std::string type = reply["type"].asString();
        const std::string uuid = reply["uuid"].asString();
        if (type.empty() || uuid.empty()) {
            std::puts("error 3948");
            services.hideLoading();
            services.showBox(services.text(kTextErrorToken), "", backToSignIn(screen, services));
            return;
        }
        services.changeServer(host, port);
        screen.oauthLogin(type, uuid);
        return;
    }
    case Screen::AutoLogin:
        services.changeServer(host, port);
        screen.sendLogin();
        return;
    case Screen::Register:
        services.changeServer(host, port);
        screen.registerLogin();
        return;
    case Screen::Tutorial:
        services.changeServer(host, port);
        tutorialLogin(screen, services);
        return;
    }
}

// ----- Sign-in reply -------------------------------------------------------

void sendPushToken(SignInServices& services, Screen kind, const MYJson::Value& reply) {
    const std::string token = services.deviceToken();
    if (token.empty()) {
        return;
    }
    const MYJson::Value& pushInfo = reply["pushInfo"];
    if (!pushInfo.isNull() && pushInfo["push_token"].asString() == token) {
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["deviceType"] = services.pushType();
    request["pushToken"] = token;
    const std::string voip = services.pushTokenVoip();
    if (!voip.empty()) {
        request["pushTokenVoip"] = voip;
    }
    const std::string payload = QelUtils::getFastString(request);
    if (kind == Screen::Tutorial) {
        services.sendThroughSession(FRAME_CMD_PUSH_TOKEN, payload, kCryptoAES);
    } else {
        services.sendThroughLink(FRAME_CMD_PUSH_TOKEN, payload, kCryptoAES);
    }
}

// No device key yet: device authorisation, or the refusal of a user who is
// not the master account when the account has no code-protected key.
void onNoDeviceKey(SignInScreen& screen, SignInServices& services, const MYJson::Value& reply,
                   const std::string& payload) {
    const Screen kind = screen.screenKind();
    const MYJson::Value& user = reply["userInfo"];
    const int userId = user["id"].asInt();
    const std::string role = user["role"].asString();
    const bool master = role == kAdminRole;
    if (kind == Screen::Register || kind == Screen::Tutorial) {
        if (master) {
            services.openGenAuthScene(userId, payload);
            return;
        }
        SignInServices* svc = &services;
        const bool throughSession = kind == Screen::Tutorial;
        // The sign-out is owed however the box ends (its scene replaced or
        // another box in its place before OK); the way back to the sign-in
        // page is this page's.
        services.showBoxDoing(
            services.text(kTextAuthCodeUsed), "", [svc, throughSession] { signOut(*svc, throughSession); },
            [svc] { svc->openLoginScene(); });
        return;
    }
    const std::string authKey = user["auth_key"].asString();
    if (!authKey.empty()) {
        services.openAuthScene(userId, role, authKey, payload);
        return;
    }
    if (master) {
        services.openGenAuthScene(userId, payload);
        return;
    }
    if (kind == Screen::Oauth) {
        services.showBox(services.text(kTextAuthCodeUsed), services.text(kTextAlert), backToSignIn(screen, services));
    } else {
        services.showBox(services.text(kTextAuthCodeUsed), "", nullptr);
    }
    signOut(services, false);
}

// The device key did not open: the error's box, and the sign-in that the
// reply stored is rolled back so no half-signed-in account stays behind.
void onDeviceKeyError(SignInScreen& screen, SignInServices& services, authcode::OpenResult error) {
    const Screen kind = screen.screenKind();
    const std::string message = services.text(static_cast<int>(error));
    const std::string title = kind == Screen::Oauth ? services.text(kTextAlert) : "";
    std::function<void()> onClose;
    if (kind != Screen::Login) {
        onClose = backToSignIn(screen, services);
    }
    signOut(services, kind == Screen::Tutorial);
    services.showBox(message, title, onClose);
}

void onRefusedSignIn(SignInScreen& screen, SignInServices& services, const MYJson::Value& reply) {
    switch (screen.screenKind()) {
    case Screen::Login:
        services.showBox(reply["message"].asString(), "", nullptr);
        return;
    case Screen::Oauth:
        services.hideLoading();
        services.showBox(reply["message"].asString(), "", backToSignIn(screen, services));
        return;
    case Screen::Register:
    case Screen::Tutorial:
        services.gotoLoginScene();
        return;
    case Screen::AutoLogin: {
        // A server named is the session manager's to try, for this run
        // only (it keeps it for the next start once a sign-in there is
        // accepted), so that it alone counts the rounds: the page waits.
        // One that names the server in use names nowhere new, and is a
        // refusal as any other (the watch ends the wait).
        const bool named = reply.isMember("server_ip");
        const std::string host = named ? reply["server_ip"].asString() : "";
        const uint16_t port = named ? replyPort(reply["server_port"].asInt64()) : 0;
        if (named && !services.isServerInUse(host, port)) {
            return;
        }
        if (reply["code"].asInt() == kReloginGiveUpCode) {
            screen.stopLoginWatch();
            services.hideLoading();
            services.showBox(reply["message"].asString(), "", backToSignIn(screen, services));
        }
        return;
    }
    }
}

void onSignInReply(SignInScreen& screen, SignInServices& services, const MYJson::Value& reply,
                   const std::string& payload) {
    const Screen kind = screen.screenKind();
    services.hideLoading();
    if (!isStatusOk(reply)) {
        onRefusedSignIn(screen, services, reply);
        return;
    }
    // Once an account is signed in on a screen the user used, the first-start
    // tutorial is done with, also when the sign-up was the tutorial's own.
    if (kind != Screen::AutoLogin) {
        services.clearShowTutorial();
    }
    if (kind == Screen::Login) {
        tess::log("LoginScene FRAME_CMD_USER_LOGIN");
    }
    services.saveLoginInfo(payload);
    services.setFirstLoad(true);
    services.setCurMode(reply["mode"].asInt());
    sendPushToken(services, kind, reply);

    if (reply["authInfo"].isNull()) {
        onNoDeviceKey(screen, services, reply, payload);
        return;
    }
    const authcode::OpenedKey opened =
        authcode::openDeviceKey(services.privateKey(), reply["authInfo"]["auth_key"].asString());
    if (opened.result != authcode::OpenResult::Opened && services.keyPairRenewed()) {
        // Made for a private key this installation lost: as good as none.
        tess::log("the device key was made for a lost key pair");
        onNoDeviceKey(screen, services, reply, payload);
        return;
    }
    if (opened.result != authcode::OpenResult::Opened) {
        onDeviceKeyError(screen, services, opened.result);
        return;
    }
    if (services.keyPairRenewed()) {
        services.keyPairConfirmed();
    }
    services.setCameraKey(opened.accountKey);

    if (kind == Screen::AutoLogin && services.showDoorbell()) {
        services.gotoCameraPlayView();
        return;
    }
    const int mode = reply["mode"].asInt();
    if (mode == 2 && kind != Screen::AutoLogin) {
        services.setCameraData(QelUtils::getFastString(reply["modeInfo"]));
    }
    if (mode == 1 || mode == 2 || mode == 3) {
        services.openModeHome(mode);
        return;
    }
    // An unknown mode has no home: say so and leave no signed-in account.
    signOut(services, kind == Screen::Tutorial);
    services.showBox(services.text(kTextModeError), "",
                     kind == Screen::Login ? std::function<void()>() : backToSignIn(screen, services));
}

// ----- Registration reply --------------------------------------------------

void onRegisterReply(SignInScreen& screen, SignInServices& services, const MYJson::Value& reply) {
    services.hideLoading();
    SignInScreen* page = &screen;
    SignInServices* svc = &services;
    if (isStatusOk(reply)) {
        services.showBox(services.text(kTextRegistrationSuccessful), "", [page, svc] {
            MYJson::Value request(MYJson::objectValue);
            request["publicKey"] = svc->publicKey();
            request["email"] = page->acceptedEmail();
            request["password"] = page->acceptedPassword();
            svc->showLoading(false, true, kRegisterWaitSeconds);
            page->askThroughSession(FRAME_CMD_DISPATCH, QelUtils::getFastString(request), kCryptoRSA);
        });
        return;
    }
    services.showBox(reply["message"].asString(), "", [page] {
        page->clearAcceptedPassword();
        page->showRegisterForm();
    });
}

// ----- Error notice (silent re-login page) ---------------------------------

void onNetError(SignInServices& services, const MYJson::Value& notice) {
    const int code = notice["code"].asInt();
    if (code >= 4 && code <= 7) {
        services.signOutNotice(code);
    } else if (code == 3) {
        services.gotoReloginScene();
    } else if (code == 1 || code == 2) {
        tess::log("SecurityData FRAME_CMD_NET_ERROR");
        services.reconnectLink();
    }
}

} // namespace

void SignInServices::signOutNotice(int /*code*/) {
    showBox(text(kTextLoginAgain), "", [this] {
        resetAccountData();
        gotoLoginScene();
    });
}

uint16_t replyPort(long long value) {
    return static_cast<uint16_t>(static_cast<unsigned long long>(value) & 0xFFFFu);
}

void signOut(SignInServices& services, bool throughSession) {
    if (throughSession) {
        services.sendThroughSession(FRAME_CMD_USER_LOGOUT, "{}", kCryptoNone);
    } else {
        services.sendThroughLink(FRAME_CMD_USER_LOGOUT, "{}", kCryptoNone);
    }
    services.resetAccountData();
    services.changeRegisterServer();
}

bool openHomeForReply(SignInServices& services, const std::string& reply) {
    const MYJson::Value login = QelUtils::getJsonFromWire(reply);
    const int mode = login["mode"].asInt();
    if (mode == 2) {
        services.setCameraData(QelUtils::getFastString(login["modeInfo"]));
    }
    if (mode == 1 || mode == 2 || mode == 3) {
        services.openModeHome(mode);
        return true;
    }
    signOut(services, false);
    SignInServices* svc = &services;
    services.showBox(services.text(kTextModeError), "", [svc] { svc->openLoginScene(); });
    return false;
}

bool handleSignInFrame(SignInScreen& screen, SignInServices& services, const netlink::Reply& reply) {
    const Screen kind = screen.screenKind();
    const uint8_t cmd = reply.cmd;
    if (cmd == FRAME_CMD_NET_ERROR) {
        if (kind != Screen::AutoLogin) {
            return false;
        }
        onNetError(services, reply.json);
        return true;
    }
    if (!reply.isAnswer()) {
        return false;
    }
    if (cmd == FRAME_CMD_DISPATCH) {
        onDispatchReply(screen, services, reply.json);
        return true;
    }
    if (cmd == FRAME_CMD_REGISTER && (kind == Screen::Register || kind == Screen::Tutorial)) {
        onRegisterReply(screen, services, reply.json);
        return true;
    }
    if (isSignInCommand(kind, cmd)) {
        onSignInReply(screen, services, reply.json, reply.payload);
        return true;
    }
    return false;
}

} // namespace signin
