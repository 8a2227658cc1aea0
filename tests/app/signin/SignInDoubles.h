// Doubles of the reply routine's two interfaces: a screen that records what
// the routine asks of it, and services that record every call as one line
// ("box:<message>|<title>", "session:17", "link:29", ...) and keep the
// payloads sent and the closing action of the last box. The screen's own
// requests through the session queue (askThroughSession) go to onAsk, which
// the tests point at the services' session queue: that is the road the
// live screens' asks take.
#pragma once

#include "app/signin/SignInReply.h"

#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace signintest {

// Reads the file anew at each call. Every RecordingServices calls this and testPrivateKey once
// while it is built, so a test may overwrite its publicPem or privatePem without touching another
// instance.
inline std::string testPublicKey() {
    return tess::test::readFile(tess::test::inputPath("app/common", "authcode-public.pem"));
}
inline std::string testPrivateKey() {
    return tess::test::readFile(tess::test::inputPath("app/common", "authcode-private.pem"));
}

// The getters answer from the public fields below and leave no line in calls, so a test sets up
// the screen by assigning fields and then compares calls with the actions alone.
class RecordingScreen : public signin::SignInScreen {
public:
    explicit RecordingScreen(signin::Screen kind) : kind(kind) {}
    signin::Screen screenKind() const override { return kind; }
    void emailLogin(const std::string& email, const std::string& password) override {
        calls.push_back("emailLogin:" + email + ":" + password);
    }
    void sendLogin() override { calls.push_back("sendLogin"); }
    int reloginMode() const override { return mode; }
    void stopLoginWatch() override { calls.push_back("stopLoginWatch"); }
    void oauthLogin(const std::string& type, const std::string& uuid) override {
        calls.push_back("oauthLogin:" + type + ":" + uuid);
    }
    void registerLogin() override { calls.push_back("registerLogin"); }
    std::string acceptedEmail() const override { return email; }
    std::string acceptedPassword() const override { return password; }
    // Besides leaving its line, this really empties the field, so a later acceptedPassword()
    // returns "" and a routine that clears before it reads gets no password.
    void clearAcceptedPassword() override {
        password.clear();
        calls.push_back("clearPassword");
    }
    void showRegisterForm() override { calls.push_back("showRegisterForm"); }
    void askThroughSession(uint8_t cmd, const std::string& payload, int crypto) override {
        // With onAsk unset the request vanishes: no line in calls and no failure. A test that
        // expects an ask has to set onAsk first.
        if (onAsk) {
            onAsk(cmd, payload, crypto);
        }
    }

    signin::Screen kind;
    int mode = 3;
    std::string email = "new@example.com";
    std::string password = "abc1234";
    std::vector<std::string> calls;
    std::function<void(uint8_t, const std::string&, int)> onAsk;
};

class RecordingServices : public signin::SignInServices {
public:
    // One payload handed over for sending. throughSession tells the road, true for the session
    // queue and false for the link; both roads share one list, so the order between them is kept.
    struct Sent {
        bool throughSession;
        uint8_t cmd;
        std::string payload;
        int crypto;
    };

    void hideLoading() override { record("hideLoading"); }
    void showLoading(bool noPopView, bool removeAtTimeout, int seconds) override {
        // The two flags print as digits with nothing between them: showLoading(true, false, 15)
        // becomes "showLoading:10:15".
        record("showLoading:" + std::to_string(noPopView) + std::to_string(removeAtTimeout) + ":" +
               std::to_string(seconds));
    }
    void showBox(const std::string& message, const std::string& title, std::function<void()> onClose) override {
        record("box:" + message + "|" + title);
        // The closing action of an earlier box is overwritten without being run. A test that wants
        // it to run calls closeBox() before the next box is shown.
        lastBoxClose = std::move(onClose);
        // A plain box has no work of its own. Without this reset, closing it would run the work
        // left by an earlier showBoxDoing.
        lastBoxWork = nullptr;
    }
    void showBoxDoing(const std::string& message, const std::string& title, std::function<void()> work,
                      std::function<void()> onClose) override {
        // showBox has to come first because it resets lastBoxWork; storing the work before it
        // would lose the work. The recorded line is the same "box:" line as for a plain box, so
        // only lastBoxWork tells the two apart.
        showBox(message, title, std::move(onClose));
        lastBoxWork = std::move(work);
    }
    // The tag stays readable in what is recorded: a box showing text(12) is found as
    // "box:text12|...", whatever the language tables hold.
    std::string text(int tag) override { return "text" + std::to_string(tag); }
    void changeServer(const std::string& host, uint16_t port) override {
        record("changeServer:" + host + ":" + std::to_string(port));
    }
    void changeRegisterServer() override { record("changeRegisterServer"); }
    // The link is pointed at serverInUse (host:port); asking records nothing.
    bool isServerInUse(const std::string& host, uint16_t port) override {
        return host + ":" + std::to_string(port) == serverInUse;
    }
    void sendThroughSession(uint8_t cmd, const std::string& payload, int crypto) override {
        record("session:" + std::to_string(cmd));
        sent.push_back({true, cmd, payload, crypto});
    }
    void sendThroughLink(uint8_t cmd, const std::string& payload, int crypto) override {
        record("link:" + std::to_string(cmd));
        sent.push_back({false, cmd, payload, crypto});
    }
    void reconnectLink() override { record("reconnectLink"); }
    std::string publicKey() override { return publicPem; }
    std::string privateKey() override { return privatePem; }
    bool keyPairRenewed() override { return renewed; }
    void keyPairConfirmed() override {
        // The flag falls here, so keyPairRenewed() answers true until the confirmation and false
        // after it, unless the test raises it again.
        renewed = false;
        record("keyPairConfirmed");
    }
    // The key is the same at every call, so results built from it can be compared: randomKey(3) is
    // three bytes of 0x5a. The count must not be negative, as the cast would turn it into a huge
    // length.
    std::string randomKey(int bytes) override { return std::string(static_cast<size_t>(bytes), '\x5a'); }
    void saveLoginInfo(const std::string&) override { record("saveLoginInfo"); }
    void setFirstLoad(bool flag) override { record(std::string("setFirstLoad:") + (flag ? "1" : "0")); }
    void setCurMode(int mode) override { record("setCurMode:" + std::to_string(mode)); }
    void setCameraKey(const std::string& key) override {
        cameraKey = key;
        record("setCameraKey");
    }
    void setCameraData(const std::string& text) override { record("setCameraData:" + text); }
    void setAESKey(const std::string& key) override {
        aesKey = key;
        record("setAESKey");
    }
    void saveUsername(const std::string& username, const std::string& password) override {
        record("saveUsername:" + username + ":" + password);
    }
    void resetAccountData() override { record("resetAccountData"); }
    void clearShowTutorial() override { record("clearShowTutorial"); }
    void setLoginMode(int mode) override { record("setLoginMode:" + std::to_string(mode)); }
    std::string deviceToken() override { return token; }
    std::string pushType() override { return "ios"; }
    std::string pushTokenVoip() override { return voip; }
    bool showDoorbell() override { return doorbell; }
    void openAuthScene(int userId, const std::string& role, const std::string& authKey,
                       const std::string&) override {
        // The fourth argument is left out of the line, so a test cannot check it through calls.
        record("openAuthScene:" + std::to_string(userId) + ":" + role + ":" + authKey);
    }
    void openGenAuthScene(int userId, const std::string&) override {
        record("openGenAuthScene:" + std::to_string(userId));
    }
    void openLoginScene() override { record("openLoginScene"); }
    void gotoLoginScene() override { record("gotoLoginScene"); }
    void gotoReloginScene() override { record("gotoReloginScene"); }
    void gotoCameraPlayView() override { record("gotoCameraPlayView"); }
    void openModeHome(int mode) override { record("openModeHome:" + std::to_string(mode)); }

    void record(const std::string& line) { calls.push_back(line); }
    // Matches a whole line, not a prefix: called("session") is false when the line is
    // "session:17". It tells neither how often nor in what order; compare calls itself for that.
    bool called(const std::string& line) const {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
    // Closes the last box as the user would, running its closing action.
    void closeBox() {
        // The box's own work runs before its closing action.
        doBoxWork();
        std::function<void()> onClose = std::move(lastBoxClose);
        // The member is emptied before the action runs. If the action shows another box, that
        // box's closing action is stored afterwards and survives; a second closeBox() finds
        // nothing to run.
        lastBoxClose = nullptr;
        if (onClose) {
            onClose();
        }
    }

    // The last box taken away unread (its scene replaced, another box in
    // its place): only its own work runs.
    void dropBox() {
        doBoxWork();
        lastBoxClose = nullptr;
    }
    void doBoxWork() {
        std::function<void()> work = std::move(lastBoxWork);
        // Cleared before the call, so the work runs once even if closeBox() or dropBox() follows,
        // and work that shows a new box does not have that box's state wiped.
        lastBoxWork = nullptr;
        if (work) {
            work();
        }
    }

    std::vector<std::string> calls;
    std::vector<Sent> sent;
    std::function<void()> lastBoxClose;
    std::function<void()> lastBoxWork; // the last box's own work, until done
    std::string publicPem = testPublicKey();
    std::string privatePem = testPrivateKey();
    std::string cameraKey;
    std::string aesKey;
    std::string serverInUse = "127.0.0.1:28005";
    std::string token;
    std::string voip;
    bool doorbell = false;
    bool renewed = false; // the key pair was made again after a loss
};

} // namespace signintest
