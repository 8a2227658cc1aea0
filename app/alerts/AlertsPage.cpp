#include "app/alerts/AlertsPage.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/UIListView.h"

namespace alerts {

std::string text(int key) { return Language::GetShowStringByKey(key); }

AlertsPage::~AlertsPage() { qel::EventCustonListenerManager::getInstance()->removeEventCustonListener(this); }

bool AlertsPage::initFrame(tess::Size size, int titleText, bool withBackground) {
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    if (withBackground) {
        if (tess::Sprite* background = tess::Sprite::create(AppBackGround)) {
            background->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            background->setPosition(tess::Vec2(WINSIZE.width / 2, WINSIZE.height / 2));
            addChild(background, -1);
        }
    }
    m_listView = addListBelowBar(size, addTitleBarWithBack(text(titleText), size));
    return true;
}

void AlertsPage::onEnter() {
    BaseLayout::onEnter();
    qel::EventCustonListenerManager::getInstance()->addEventCustonListener(this);
}

void AlertsPage::onExit() {
    qel::EventCustonListenerManager::getInstance()->removeEventCustonListener(this);
    BaseLayout::onExit();
}

bool AlertsPage::request(uint8_t cmd, const std::string& body, int crypto) {
    const bool sent = netlink::session().queueFrameIfLinked(cmd, FRAME_CMD_REQ, body, crypto, netlink::kServerAddress);
    if (sent) {
        ShowLoading(false, true, kLoadingSeconds);
    } else {
        showMessageBox(text(kCannotConnectText), "", nullptr);
    }
    return sent;
}

} // namespace alerts
