#include "app/shell/NetErrorExit.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PopListView.h"
#include "engine/base/Log.h"

namespace shell {

namespace {
}

int netErrorCode(const std::string& payload) {
    const MYJson::Value error = QelUtils::getJsonFromWire(payload);
    return error.isObject() && error["code"].isInt() ? error["code"].asInt() : 0;
}

void actOnNetError(const char* screen, int code, const NetErrorActions& actions) {
    switch (code) {
    case 4:
    case 5:
    case 6:
    case 7: {
        const std::string message = Language::GetShowStringByKey(kTextLoginAgain);
        const auto signOut = [](tess::Ref*) {
            AccountData::getInstance()->resetAccountData();
            GotoLoginScene();
        };
        if (actions.showBox) {
            actions.showBox(message, signOut);
        } else {
            showMessageBox(message, "", signOut);
        }
        return;
    }
    case 3:
        GotoReloginScene();
        return;
    case 1:
    case 2:
        tess::log("%s: FRAME_CMD_NET_ERROR %d", screen, code);
        if (actions.reconnect) {
            actions.reconnect();
        } else {
            netlink::session().reconnect();
        }
        return;
    default:
        return;
    }
}

} // namespace shell
