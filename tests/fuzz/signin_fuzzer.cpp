// Server frames through the sign-in pages' reply routine (SignInReply): the
// dispatch reply, the sign-in replies of the e-mail, silent re-login and
// social sign-in pages, the registration reply, the push-token and sign-out
// answers and the link's error notices, for each of the five pages, with
// this device's real key pair (so a device key in a reply is opened when
// it can be), and the hand-over of the device-authorisation pages
// (openHomeForReply). The routine reaches the pages and the services
// through their two interfaces: here doubles that count what they are
// asked and keep the closing action of the last box, which the next input
// may run. The first byte picks the page (bits 0-2, modulo 5), the frame
// (bits 3-6, modulo the table) and whether the key pair was made again
// after a loss (bit 7); the rest is the payload.
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/Reply.h"
#include "app/signin/SignInReply.h"
#include "tests/fuzz/FuzzHome.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using signin::Screen;

std::string readSource(const std::string& path) {
    std::ifstream in(TESS_FUZZ_SOURCE_ROOT "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CountingScreen : public signin::SignInScreen {
public:
    Screen screenKind() const override { return kind; }
    void emailLogin(const std::string& email, const std::string& password) override {
        asked += email.size() + password.size() + 1;
    }
    void sendLogin() override { ++asked; }
    int reloginMode() const override { return 3; }
    void stopLoginWatch() override { ++asked; }
    void oauthLogin(const std::string& type, const std::string& uuid) override { asked += type.size() + uuid.size(); }
    void registerLogin() override { ++asked; }
    std::string acceptedEmail() const override { return "new@example.com"; }
    std::string acceptedPassword() const override { return password; }
    void clearAcceptedPassword() override { password.clear(); }
    void showRegisterForm() override { ++asked; }
    void askThroughSession(uint8_t cmd, const std::string& payload, int) override { asked += cmd + payload.size(); }

    Screen kind = Screen::Login;
    std::string password = "abc1234";
    size_t asked = 0;
};

class CountingServices : public signin::SignInServices {
public:
    void hideLoading() override { ++calls; }
    void showLoading(bool, bool, int) override { ++calls; }
    void showBox(const std::string& message, const std::string& title, std::function<void()> onClose) override {
        calls += message.size() + title.size() + 1;
        lastBoxClose = std::move(onClose);
    }
    void showBoxDoing(const std::string& message, const std::string& title, std::function<void()> work,
                      std::function<void()> onClose) override {
        if (work) {
            work(); // the box's own work is done however it ends
        }
        showBox(message, title, std::move(onClose));
    }
    std::string text(int tag) override { return "text" + std::to_string(tag); }
    void changeServer(const std::string& host, uint16_t port) override { calls += host.size() + port; }
    void changeRegisterServer() override { ++calls; }
    bool isServerInUse(const std::string& host, uint16_t port) override { return host.size() + port == 0; }
    void sendThroughSession(uint8_t cmd, const std::string& payload, int) override { calls += cmd + payload.size(); }
    void sendThroughLink(uint8_t cmd, const std::string& payload, int) override { calls += cmd + payload.size(); }
    void reconnectLink() override { ++calls; }
    std::string publicKey() override { return publicPem; }
    std::string privateKey() override { return privatePem; }
    std::string randomKey(int bytes) override { return std::string(static_cast<size_t>(bytes > 0 ? bytes : 0), 'Z'); }
    bool keyPairRenewed() override { return renewed; }
    void keyPairConfirmed() override { renewed = false; }
    void saveLoginInfo(const std::string& reply) override { calls += reply.size(); }
    void setFirstLoad(bool) override { ++calls; }
    void setCurMode(int mode) override { calls += static_cast<size_t>(mode & 0xFF); }
    void setCameraKey(const std::string& key) override { calls += key.size(); }
    void setCameraData(const std::string& text) override { calls += text.size(); }
    void setAESKey(const std::string& key) override { calls += key.size(); }
    void saveUsername(const std::string& username, const std::string& password) override {
        calls += username.size() + password.size();
    }
    void resetAccountData() override { ++calls; }
    void clearShowTutorial() override { ++calls; }
    void setLoginMode(int) override { ++calls; }
    std::string deviceToken() override { return ""; }
    std::string pushType() override { return "ios"; }
    std::string pushTokenVoip() override { return ""; }
    bool showDoorbell() override { return false; }
    void openAuthScene(int, const std::string& role, const std::string& authKey, const std::string& reply) override {
        calls += role.size() + authKey.size() + reply.size();
    }
    void openGenAuthScene(int, const std::string& reply) override { calls += reply.size(); }
    void openLoginScene() override { ++calls; }
    void gotoLoginScene() override { ++calls; }
    void gotoReloginScene() override { ++calls; }
    void gotoCameraPlayView() override { ++calls; }
    void openModeHome(int mode) override { calls += static_cast<size_t>(mode & 0xFF); }

    std::string publicPem;
    std::string privatePem;
    std::function<void()> lastBoxClose;
    bool renewed = false;
    size_t calls = 0;
};

struct Frame {
    uint8_t cmd;
    uint8_t type;
};
// The routine's frames, then one more pick: the hand-over.
constexpr Frame kFrames[] = {
    {FRAME_CMD_DISPATCH, FRAME_CMD_RES},     {FRAME_CMD_USER_LOGIN, FRAME_CMD_RES},
    {FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES}, {FRAME_CMD_SOCIAL_LOGIN, FRAME_CMD_RES},
    {FRAME_CMD_REGISTER, FRAME_CMD_RES},     {FRAME_CMD_PUSH_TOKEN, FRAME_CMD_RES},
    {FRAME_CMD_USER_LOGOUT, FRAME_CMD_RES},  {FRAME_CMD_NET_ERROR, FRAME_CMD_REQ},
    {FRAME_CMD_NET_ERROR, FRAME_CMD_RES},
};
constexpr size_t kFrameCount = sizeof(kFrames) / sizeof(kFrames[0]);
constexpr size_t kPicks = kFrameCount + 1;
constexpr Screen kScreens[] = {Screen::Login, Screen::AutoLogin, Screen::Oauth, Screen::Register, Screen::Tutorial};

CountingScreen* screen = nullptr;
CountingServices* services = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-signin");
    screen = new CountingScreen();
    services = new CountingServices();
    services->publicPem = readSource("tests/app/common/inputs/authcode-public.pem");
    services->privatePem = readSource("tests/app/common/inputs/authcode-private.pem");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // A box the last input left open is closed as the user would.
    if (std::function<void()> close = std::move(services->lastBoxClose)) {
        services->lastBoxClose = nullptr;
        close();
    }
    screen->kind = kScreens[(data[0] & 0x07) % 5];
    screen->password = "abc1234";
    services->renewed = (data[0] & 0x80) != 0;
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t pick = ((data[0] >> 3) & 0x0F) % kPicks;
    if (pick == kFrameCount) {
        (void)signin::openHomeForReply(*services, payload);
        return 0;
    }
    const Frame& frame = kFrames[pick];
    const EventCustonServerFrame received(EventCustonServerFrame::CRYPTO_AES, 0, 0, 0, frame.cmd, frame.type, payload);
    (void)signin::handleSignInFrame(*screen, *services, netlink::Reply::read(received));
    return 0;
}
