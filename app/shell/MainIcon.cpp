/*
 * Sets up the square button and, for the picture kind, lays a name label and an image on it as
 * children. craeteIcon creates the tile and then calls loadIcon, which is meant to run once per
 * tile because it adds children without removing earlier ones.
 */
#include "app/shell/MainIcon.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/widgets/UIUtils.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

bool MainIcon::init() {
    if (!tess::ui::Button::init()) {
        return false;
    }
    setScale9Enabled(true);
    setContentSize(tess::Size(kSide, kSide));
    return true;
}

bool MainIconImage::init() { return MainIcon::init(); }

MainIconImage* MainIconImage::create() {
    auto* icon = new (std::nothrow) MainIconImage();
    if (icon != nullptr && icon->init()) {
        icon->autorelease();
        return icon;
    }
    delete icon;
    return nullptr;
}

MainIconImage* MainIconImage::craeteIcon(std::string iconName, std::string defaultImage, std::string preferredImage) {
    MainIconImage* icon = create();
    if (icon != nullptr) {
        icon->loadIcon(iconName, defaultImage, preferredImage);
    }
    return icon;
}

void MainIconImage::loadIcon(std::string iconName, std::string defaultImage, std::string preferredImage) {
    // Shortened before the label is made, measured with the label's own font and size so that the
    // result fits the tile.
    const std::string name = UIUtils::cutStrByLength(iconName, FONT_Regular, kNameFontSize, kSide);
    tess::ui::Text* label = tess::ui::Text::create(name, FONT_Regular, kNameFontSize);
    if (label != nullptr) {
        label->setTextColor(AppFontBlackColor4B);
        label->setPosition(tess::Vec2(90, 36));
        addChild(label);
    }

    // A camera without a saved preview falls back to the default icon here.
    const bool usePreferred = !preferredImage.empty() && QelUtils::checkIsFileExsit2(preferredImage);
    tess::ui::ImageView* picture = tess::ui::ImageView::create(usePreferred ? preferredImage : defaultImage);
    if (picture == nullptr) {
        return;
    }
    const float width = picture->getContentSize().width;
    // One factor for both directions keeps the proportions: a picture 216 wide is scaled by 0.5. A
    // width of 0 is left unscaled, which avoids dividing by it.
    if (width > 0) {
        picture->setScale(kPictureWidth / width);
    }
    picture->setPosition(tess::Vec2(90, 117));
    addChild(picture);
}
