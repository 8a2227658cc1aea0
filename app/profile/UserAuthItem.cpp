#include "app/profile/UserAuthItem.h"

#include "app/common/Globals.h"
#include "app/profile/RowCallback.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"

namespace {

constexpr float kAgreeX = 0.7f; // of the row's width
constexpr unsigned char kLineOpacity = 100;
constexpr const char* kUnknown = "Unknow";

} // namespace

AuthItem* AuthItem::create(tess::Size size, const std::string& text) {
    return tess::initAutoreleased(new (std::nothrow) AuthItem(), size, text);
}

bool AuthItem::init(tess::Size size, const std::string& text) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setClickCallback = nullptr;
    deleteClickCallback = nullptr;
    setContentSize(size);
    loadLayout();
    setString(text);
    return true;
}

void AuthItem::loadLayout() {
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float lineWidth = WINSIZE.width > WINSIZE.height ? width * 0.5f : width;
    nameText = tess::ui::Text::create("", FONT_Regular, app_size_small);
    if (nameText != nullptr) {
        nameText->setAnchorPoint(tess::Vec2(0, 0.5f));
        nameText->setPosition(tess::Vec2(UI_MARGIN, height / 2));
        addChild(nameText);
    }
    agreeButton = tess::ui::Button::create();
    if (agreeButton != nullptr) {
        agreeButton->setName("Agree");
        agreeButton->setTitleText("Agree");
        agreeButton->setTitleFontName(FONT_Regular);
        agreeButton->setTitleFontSize(app_size_small);
        agreeButton->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        agreeButton->setPosition(tess::Vec2(width * kAgreeX, height / 2));
        agreeButton->addClickEventListener([this](tess::Ref* sender) { setbuttonCallback(sender); });
        addChild(agreeButton);
    }
    deleteButton = tess::ui::Button::create("Tools-delete.png", "", "");
    if (deleteButton != nullptr) {
        deleteButton->setName("Delete");
        deleteButton->setAnchorPoint(tess::Vec2(1, 0.5f));
        deleteButton->setPosition(tess::Vec2(width - UI_MARGIN, height / 2));
        deleteButton->addClickEventListener([this](tess::Ref* sender) { deletebuttonCallback(sender); });
        addChild(deleteButton);
    }
    for (float y : {0.5f, height - 0.5f}) {
        UITemplateLayout* line =
            UITemplateLayout::CreateLine(tess::Size(lineWidth, 1), tess::Color3B::WHITE, kLineOpacity, 0);
        if (line != nullptr) {
            line->setPosition(tess::Vec2((width - lineWidth) / 2, y));
            addChild(line);
        }
    }
}

void AuthItem::setString(const std::string& text) {
    if (nameText == nullptr) {
        return;
    }
    wholeName = text.empty() ? std::string(kUnknown) : text;
    // The name stops short of the Agree button.
    float end = getContentSize().width - static_cast<float>(UI_MARGIN);
    if (agreeButton != nullptr) {
        end = agreeButton->getBoundingBox().getMinX() - static_cast<float>(UI_MARGIN) / 2;
    }
    UIUtils::showFitted(nameText, wholeName, end - nameText->getPositionX());
}

std::string AuthItem::getString() const { return nameText != nullptr ? wholeName : ""; }

void AuthItem::setbuttonCallback(tess::Ref*) {
    profile::runRowCallback(this, setClickCallback);
}

void AuthItem::deletebuttonCallback(tess::Ref*) {
    profile::runRowCallback(this, deleteClickCallback);
}
