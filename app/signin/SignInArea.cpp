// The sign-in area's makers in the shell registry.
#include "app/signin/SignInArea.h"

#include "app/shell/ShellRegistry.h"
#include "app/signin/AutoLogin.h"
#include "app/signin/LoginScene.h"
#include "app/signin/OauthHandBack.h"
#include "app/signin/TutorialScene.h"

#include "engine/base/Log.h"

#include <string>

namespace signin {

void registerSignInArea() {
    shell::ShellRegistry& makers = shell::registry();
    makers.autoLoginScene = [](int mode, int userId, const std::string& token) {
        return AutoLogin::createScene(mode, userId, token);
    };
    makers.loginScene = [] { return LoginScene::createScene(); };
    makers.setLoginMode = [](int mode) { LoginScene::s_login_mode = mode; };
    makers.tutorialPage = [](const tess::Size& size, bool fromMenu) -> tess::Node* {
        return TutorialScene::create(size, fromMenu);
    };
}

bool forwardHandBack(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string text = OauthHandBack::handBackText(argv[i] != nullptr ? argv[i] : "");
        if (text.empty()) {
            continue;
        }
        if (!OauthHandBack::forward(text)) {
            tess::log("social sign-in: no window is waiting for this sign-in");
        }
        return true;
    }
    return false;
}

} // namespace signin
