// RegisterScene: registration of a new account by e-mail address and
// password, in two layers of one page: the information layer (e-mail,
// password, "Next") and the e-mail check layer (the address typed again,
// "Submit"). "Submit" sends the registration request (command 15); the
// shared reply routine confirms, asks for the account's server and calls
// login, which signs the new account in (command 17).
//
// Also createText, the text block the password-reset and authorisation
// pages use.
//
// Main thread only; the answers to the page's requests are heard while it
// is on the stage.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/SignInReply.h"
#include "app/widgets/BaseLayout.h"
#include "engine/ui/UIEditBox.h"

#include <string>

namespace tess {
class Scene;
}

class RegisterScene : public BaseLayout,
                      public tess::ui::EditBoxDelegate,
                      public signin::SignInScreen {
public:
    enum Type : int32_t { INFO_LAYER = 0, CHECK_LAYER = 1 };
    static constexpr int kRegisterWaitSeconds = 120;

    static tess::Scene* createScene();
    static RegisterScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void loadLayer(Type type);
    void loadInfoLayer();
    void loadCheckLayer();
    void RegisterCallback(tess::Ref* sender);
    void login();
    void backCallback(tess::Ref* sender) override;
    void editBoxReturn(tess::ui::EditBox* /*editBox*/) override {}
    // The answers to the page's requests, handed to the reply routine.
    void onServerFrameEvent(const netlink::Reply& reply);

    // A layout of the size holding one wrapping text in FONT_Regular at 24,
    // white, anchored at its left middle.
    static tess::ui::Layout* createText(tess::Size size, std::string text);

    // The reply routine's view of the page.
    signin::Screen screenKind() const override { return signin::Screen::Register; }
    void registerLogin() override { login(); }
    std::string acceptedEmail() const override { return m_emailText; }
    std::string acceptedPassword() const override { return m_passwordText; }
    void clearAcceptedPassword() override { m_passwordText.clear(); }
    void showRegisterForm() override;
    // The page's requests whose answers it waits for, queued by the session
    // manager.
    void askThroughSession(uint8_t cmd, const std::string& payload, int crypto) override;

    int step() const { return m_step; }
    tess::ui::EditBox* emailBox() const { return m_emailBox; }
    tess::ui::EditBox* passwordBox() const { return m_passwordBox; }
    tess::ui::EditBox* emailCheckBox() const { return m_emailCheckBox; }

protected:
    RegisterScene() = default;
    ~RegisterScene() override = default;

private:
    static constexpr const char* kRebuildKey = "rebuild";
    void nextCallback();
    void submitCallback();
    void rebuildLater(Type type);

    Type m_type = INFO_LAYER;
    std::string m_emailText;
    std::string m_passwordText;
    tess::ui::EditBox* m_emailBox = nullptr;      // child
    tess::ui::EditBox* m_emailCheckBox = nullptr; // child
    tess::ui::EditBox* m_passwordBox = nullptr;   // child
    int m_step = 0;
};
