#include "app/camerasettings/CameraSettingFrame.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/widgets/TopBar.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"

namespace camerasettings {

void addModeBackground(tess::ui::Layout* page) {
    if (AccountData::getInstance()->getCurMode() == 1) {
        return;
    }
    if (tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround)) {
        background->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        background->setPosition(tess::Vec2(WINSIZE.width / 2, WINSIZE.height / 2));
        page->addChild(background);
    }
}

TopBar* addTitleBar(tess::ui::Layout* page, tess::Size pageSize, const std::string& title,
                    const std::function<void(tess::Ref*)>& onBack) {
    TopBar* bar = TopBar::createLayout(title);
    if (bar == nullptr) {
        return nullptr;
    }
    bar->setPosition(tess::Vec2(0, pageSize.height - fTopBarHeight - STATUS_BAR_HEIGHT));
    page->addChild(bar);
    if (tess::ui::Button* back = tess::ui::Button::create("pub_back.png", "", "")) {
        back->addClickEventListener(onBack);
        bar->addLeftButtion(back, tess::Size(0, 0));
    }
    return bar;
}

} // namespace camerasettings
