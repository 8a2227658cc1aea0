// The sign-in screens' services as the running program has them: the
// app-wide boxes and busy overlay, the text tables, the server link and its
// session manager, the account store, the settings, this device's key pair
// and the shell's scene switches. One process-wide object; main thread only.
#pragma once

#include "app/signin/SignInReply.h"

namespace signin {

class SignInServicesLive : public SignInServices {
public:
    static SignInServicesLive* getInstance();

    void hideLoading() override;
    void showLoading(bool noPopView, bool removeAtTimeout, int seconds) override;
    void showBox(const std::string& message, const std::string& title, std::function<void()> onClose) override;
    void showBoxDoing(const std::string& message, const std::string& title, std::function<void()> work,
                      std::function<void()> onClose) override;
    std::string text(int tag) override;
    void changeServer(const std::string& host, uint16_t port) override;
    void changeRegisterServer() override;
    bool isServerInUse(const std::string& host, uint16_t port) override;
    void sendThroughSession(uint8_t cmd, const std::string& payload, int crypto) override;
    void sendThroughLink(uint8_t cmd, const std::string& payload, int crypto) override;
    void reconnectLink() override;
    std::string publicKey() override;
    std::string privateKey() override;
    std::string randomKey(int bytes) override;
    bool keyPairRenewed() override;
    void keyPairConfirmed() override;
    void saveLoginInfo(const std::string& reply) override;
    void setFirstLoad(bool flag) override;
    void setCurMode(int mode) override;
    void setCameraKey(const std::string& key) override;
    void setCameraData(const std::string& text) override;
    void setAESKey(const std::string& key) override;
    void saveUsername(const std::string& username, const std::string& password) override;
    void resetAccountData() override;
    void clearShowTutorial() override;
    void setLoginMode(int mode) override;
    std::string deviceToken() override;
    std::string pushType() override;
    std::string pushTokenVoip() override;
    bool showDoorbell() override;
    void openAuthScene(int userId, const std::string& role, const std::string& authKey,
                       const std::string& reply) override;
    void openGenAuthScene(int userId, const std::string& reply) override;
    void openLoginScene() override;
    void gotoLoginScene() override;
    void signOutNotice(int code) override;
    void gotoReloginScene() override;
    void gotoCameraPlayView() override;
    void openModeHome(int mode) override;
};

} // namespace signin
