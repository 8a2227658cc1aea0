#include "app/alerts/AlertsPage.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/UIListView.h"

namespace alerts {

std::string text(int key) { return Language::GetShowStringByKey(key); }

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
    widgets::PageFrame frame(text(titleText), backToCallback());
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    return true;
}

bool AlertsPage::request(uint8_t cmd, const std::string& body, int crypto) {
    netlink::Request request;
    request.cmd = cmd;
    request.payload = body;
    request.crypto = crypto;
    // The answer goes to the page's subscription, which hears the later
    // answers too; the ask only sends and refuses. The page's own handler
    // takes the overlay down (or leaves it to its time-out). Both pages'
    // requests are their loads: one gone with the connection is asked again
    // once signed in.
    AskStyle style = AskStyle::loading();
    style.overlay = false;
    const bool sent = ask(request, [](const netlink::Reply&) {}, style);
    if (sent) {
        ShowLoading(false, true, kLoadingSeconds);
    }
    return sent;
}

} // namespace alerts
