#include "app/alerts/AlertsPage.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/UIButton.h"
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
    float barHeight = 0;
    m_topBar = TopBar::createLayout(text(titleText));
    if (m_topBar != nullptr) {
        m_topBar->setPosition(tess::Vec2(0, size.height - fTopBarHeight - STATUS_BAR_HEIGHT));
        addChild(m_topBar);
        barHeight = m_topBar->getContentSize().height;
        if (tess::ui::Button* back = tess::ui::Button::create("pub_back.png", "", "")) {
            back->addClickEventListener([this](tess::Ref* sender) { backCallback(sender); });
            m_topBar->addLeftButtion(back, tess::Size(0, 0));
        }
    }
    m_listView = tess::ui::ListView::create();
    if (m_listView != nullptr) {
        m_listView->setDirection(tess::ui::ScrollView::Direction::VERTICAL);
        m_listView->setContentSize(tess::Size(size.width, size.height - barHeight - STATUS_BAR_HEIGHT));
        m_listView->setPosition(tess::Vec2(0, 0));
        addChild(m_listView);
    }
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
