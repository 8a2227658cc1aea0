// The ways the hub screen signs out or leaves hub mode: the server's
// network error (0), switch app (leave hub mode for the mode chooser) and
// logout (sign out at once and open the mode chooser's scene).
#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/hub/HubRegistry.h"
#include "app/hub/screens/HubLayout.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/PopListView.h"
#include "app/shell/NetErrorExit.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace {

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

} // namespace

void HubLayout::networkError(const std::string& payload) {
    shell::NetErrorActions actions;
    actions.reconnect = [] { netlink::session().reconnect(); };
    shell::actOnNetError("HubLayout", shell::netErrorCode(payload), actions);
}

void HubLayout::switchAppCallback(tess::Ref* /*sender*/) {
    showOKCancelBox(
        text(kTextSureToExitHubMode), "", this,
        [](tess::Ref*, PopListView::ButtonType) {
            MYJson::Value mode(MYJson::objectValue);
            mode["mode"] = 0;
            (void)netlink::session().sendFrame(FRAME_CMD_USER_SET_MODE, FRAME_CMD_REQ, QelUtils::getFastString(mode),
                                               kCryptoAES, netlink::kServerAddress);
            AccountData::getInstance()->setCurMode(0);
            if (const hub::HubRegistry& hooks = hub::registry(); hooks.destroyService) {
                hooks.destroyService();
            }
            const shell::ShellRegistry& pages = shell::registry();
            tess::Node* chooser = pages.changeModePage ? pages.changeModePage(WINSIZE) : nullptr;
            tess::Scene* scene = chooser != nullptr ? tess::Scene::create() : nullptr;
            if (scene != nullptr) {
                scene->addChild(chooser);
                tess::Director::getInstance()->replaceScene(scene);
            }
        },
        nullptr);
}

void HubLayout::logoutCallback(tess::Ref* /*sender*/) {
    netlink::Session& session = netlink::session();
    (void)session.sendFrame(FRAME_CMD_USER_LOGOUT, FRAME_CMD_REQ, "{}", kCryptoNone, netlink::kServerAddress);
    AccountData::getInstance()->resetAccountData();
    session.changeRegisterServer();
    const shell::ShellRegistry& pages = shell::registry();
    if (tess::Scene* chooser = pages.changeModeScene ? pages.changeModeScene() : nullptr) {
        tess::Director::getInstance()->replaceScene(chooser);
    }
}
