#include "app/shell/NetErrorExit.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/shell/StartNotice.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

#include <vector>

namespace shell {

namespace {

// The sign-out the server asked for, from its notice until it is done: the
// number of the notice's box that carries it (a later notice's box takes
// it over), 0 when none is owed.
unsigned s_askedSignOutBox = 0;
unsigned s_noticeBoxes = 0;

// The box of that number has ended: closed (its text read) or taken away
// unread. Only the newest notice's box signs out.
void endAskedSignOut(unsigned box, bool read) {
    if (box == 0 || box != s_askedSignOutBox) {
        return;
    }
    s_askedSignOutBox = 0;
    netlink::session().setSignOutOwed(false);
    tess::log("NetErrorExit: the sign-out the server asked for is done (its box %s)",
              read ? "closed" : "went unread");
    AccountData::getInstance()->resetAccountData();
    GotoLoginScene();
    if (!read) {
        // The sign-in page tells why the person is there.
        showStartNotice(Language::GetShowStringByKey(kTextLoginAgain));
    }
}

// Every view open on the running scene, on it or inside its pages, taken
// away without its callbacks (its own close work is done all the same).
void takeAwayOpenViews() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    for (const tess::RefPtr<PopListView>& view : PopListView::openViewsUnder(scene)) {
        tess::log("NetErrorExit: \"%s\" goes with the page the notice ends", view->getName().c_str());
        view->removeFromParentAndCleanup(true);
    }
}

// The alarm of the account the server signs out ends with it: its overlay
// goes for good, so that the notice's box can be read and closed, and no
// disarm goes for that account.
void endSignedOutAlarm() {
    AccountData* account = AccountData::getInstance();
    if (account->getIsAlarm()) {
        tess::log("NetErrorExit: the signed-out account's alarm overlay ends with it");
    }
    account->setIsAlarm(false);
    if (const std::function<void()>& hide = registry().hideAlarm) {
        hide();
    }
}

} // namespace

bool serverSignOutOwed() { return s_askedSignOutBox != 0; }

bool signOutIfAsked() {
    if (s_askedSignOutBox == 0) {
        return false;
    }
    tess::log("NetErrorExit: a re-login while the server's sign-out is owed signs out instead");
    endAskedSignOut(s_askedSignOutBox, false);
    return true;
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
        const unsigned box = ++s_noticeBoxes;
        s_askedSignOutBox = box;
        // No relogin goes meanwhile: the link signs out instead.
        netlink::session().setSignOutOwed(true);
        endSignedOutAlarm();
        const auto signOut = [box](tess::Ref*) { endAskedSignOut(box, true); };
        // However the box ends, the sign-out is done: it needs no page.
        const PopListView::CloseWorkForNextBox work([box](bool closed) { endAskedSignOut(box, closed); });
        // The page ends with the box: nothing it left open (a question, a
        // pick list, on the scene or inside a page) stays round it.
        takeAwayOpenViews();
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
