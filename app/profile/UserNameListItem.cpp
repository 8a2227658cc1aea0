#include "app/profile/UserNameListItem.h"

#include "app/common/Globals.h"
#include "app/profile/RowCallback.h"
#include "app/widgets/SwitchButton.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"

#include <algorithm>

namespace {

constexpr float kRowHeight = 100;
constexpr float kNameHeight = 96;
constexpr float kNameRightRoom = 200;
constexpr float kSwitchX = 0.7f; // of WIN_WIDTH
constexpr float kDeleteX = 0.9f;

} // namespace

UserNameListItem* UserNameListItem::create(const std::string& name, bool state) {
    return tess::initAutoreleased(new (std::nothrow) UserNameListItem(), name, state);
}

bool UserNameListItem::init() {
    if (!ItemLayoutStd::init()) {
        return false;
    }
    isShowAuthLayout = false;
    setClickCallback = nullptr;
    deleteClickCallback = nullptr;
    return true;
}

bool UserNameListItem::init(const std::string& name, bool state) {
    if (!init()) {
        return false;
    }
    setContentSize(tess::Size(WIN_WIDTH, kRowHeight));
    itemLayout = UIUtils::createLayout(tess::Size(WIN_WIDTH, kRowHeight));
    authLayout = UIUtils::createLayout(tess::Size(WIN_WIDTH, 0));
    if (itemLayout == nullptr || authLayout == nullptr) {
        return false;
    }
    addChild(itemLayout);
    addChild(authLayout);
    loadLayout(state);
    setString(name);
    return true;
}

void UserNameListItem::loadLayout(bool state) {
    nameText = tess::ui::Text::create("", FONT_Regular, app_size_large);
    if (nameText != nullptr) {
        nameText->setAnchorPoint(tess::Vec2(0, 0.5f));
        nameText->ignoreContentAdaptWithSize(false);
        nameText->setTextAreaSize(tess::Size(WIN_WIDTH - kNameRightRoom, kNameHeight));
        nameText->setContentSize(tess::Size(WIN_WIDTH - kNameRightRoom, kNameHeight));
        nameText->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
        nameText->setPosition(tess::Vec2(UI_MARGIN, kRowHeight / 2));
        itemLayout->addChild(nameText);
    }
    statusSwitch = SwitchButton::create([this](tess::Ref* sender) { setbuttonCallback(sender); }, state, "ON", "OFF",
                                        "ListView/SwitchButton_BG.png", "ListView/SwitchButton_Btn.png");
    if (statusSwitch != nullptr) {
        statusSwitch->setPosition(tess::Vec2(kSwitchX * WIN_WIDTH, kRowHeight / 2));
        itemLayout->addChild(statusSwitch);
    }
    deleteButton = tess::ui::Button::create("Tools-delete.png", "", "");
    if (deleteButton != nullptr) {
        deleteButton->setName("Delete");
        deleteButton->setPosition(tess::Vec2(kDeleteX * WIN_WIDTH, kRowHeight / 2));
        deleteButton->addClickEventListener([this](tess::Ref* sender) { deletebuttonCallback(sender); });
        itemLayout->addChild(deleteButton);
    }
}

void UserNameListItem::setString(const std::string& name) {
    if (nameText == nullptr) {
        return;
    }
    wholeName = name;
    UIUtils::showFitted(nameText, name, UIUtils::kAnyWidth);
    // The name stops short of the switch.
    float room = nameText->getContentSize().width;
    if (statusSwitch != nullptr) {
        const float switchLeft = statusSwitch->getPositionX() - statusSwitch->getContentSize().width *
                                                                    statusSwitch->getAnchorPoint().x;
        room = std::min(room, switchLeft - nameText->getPositionX() - static_cast<float>(UI_MARGIN) / 2);
    }
    if (room < nameText->getContentSize().width) {
        nameText->setTextAreaSize(tess::Size(room, kNameHeight));
        nameText->setContentSize(tess::Size(room, kNameHeight));
    }
    // A name that wraps inside its area stays whole; one that does not (a
    // word wider than the area, or more lines than it holds) shows one line.
    UIUtils::showWrappedOrFitted(nameText, name, tess::Size(room, kNameHeight));
}

std::string UserNameListItem::getString() const { return nameText != nullptr ? wholeName : ""; }

void UserNameListItem::setStatus(bool state) {
    if (statusSwitch != nullptr) {
        statusSwitch->setState(state);
    }
}

bool UserNameListItem::getStatus() const { return statusSwitch != nullptr && statusSwitch->getState(); }

void UserNameListItem::setbuttonCallback(tess::Ref*) {
    profile::runRowCallback(this, setClickCallback);
}

void UserNameListItem::deletebuttonCallback(tess::Ref*) {
    profile::runRowCallback(this, deleteClickCallback);
}

void UserNameListItem::pushAuthItem(tess::ui::Widget* item) {
    if (item != nullptr && authLayout != nullptr) {
        authLayout->addChild(item);
    }
}

void UserNameListItem::layOut() {
    UIUtils::checkLayoutContextSize(authLayout);
    UIUtils::checkLayoutContextSize(this);
}

void UserNameListItem::removeItem(tess::ui::Widget* item) {
    if (item != nullptr && authLayout != nullptr) {
        authLayout->removeChild(item, true);
    }
    layOut();
}

void UserNameListItem::removeAllItem() {
    if (authLayout != nullptr) {
        authLayout->removeAllChildrenWithCleanup(true);
    }
    layOut();
}

void UserNameListItem::showMessage() {
    if (isShowAuthLayout) {
        return;
    }
    isShowAuthLayout = true;
    layOut();
}

void UserNameListItem::hideMessage() {
    if (!isShowAuthLayout) {
        return;
    }
    isShowAuthLayout = false;
    if (authLayout != nullptr) {
        authLayout->removeAllChildrenWithCleanup(true);
        authLayout->setContentSize(tess::Size(WIN_WIDTH, 0));
    }
    UIUtils::checkLayoutContextSize(this);
}
