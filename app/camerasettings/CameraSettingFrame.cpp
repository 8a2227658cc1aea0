#include "app/camerasettings/CameraSettingFrame.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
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

} // namespace camerasettings
