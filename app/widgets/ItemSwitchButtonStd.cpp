#include "app/widgets/ItemSwitchButtonStd.h"

#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {
const char* const kOffIcon = "setting-switch-off-icon.png";
const char* const kOnIcon = "setting-switch-on-icon.png";
const tess::Size kSwitchSize(90, 64);
constexpr float kRowHeight = 100;
} // namespace

ItemSwitchButtonStd* ItemSwitchButtonStd::createItem(std::string title, std::function<void(tess::Ref*)> callback,
                                                     bool state, std::string text1, std::string text2,
                                                     std::string text3, std::string text4) {
    ItemSwitchButtonStd* row = create();
    if (row != nullptr) {
        row->loadItem(title, callback, state, text1, text2, text3, text4);
    }
    return row;
}

ItemSwitchButtonStd* ItemSwitchButtonStd::create() {
    return tess::initAutoreleased(new (std::nothrow) ItemSwitchButtonStd());
}

bool ItemSwitchButtonStd::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(tess::Size(WIN_WIDTH, kRowHeight));
    m_selectItem = nullptr;
    m_callback = nullptr;
    return true;
}

void ItemSwitchButtonStd::loadItem(std::string title, std::function<void(tess::Ref*)> callback, bool state,
                                   std::string /*text1*/, std::string /*text2*/, std::string /*text3*/,
                                   std::string /*text4*/) {
    m_callback = callback;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    tess::ui::Text* titleText = tess::ui::Text::create(title, FONT_Regular, app_size_large);
    if (titleText != nullptr) {
        titleText->setTextColor(AppFontColor4B);
        titleText->setAnchorPoint(tess::Vec2(0, 0.5f));
        titleText->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), height / 2));
        addChild(titleText);
    }
    m_selectItem = SelectItem::createNoText(kSwitchSize, kOffIcon, kOnIcon);
    if (m_selectItem == nullptr) {
        return;
    }
    m_selectItem->setHideBg(true);
    m_selectItem->setSelStatus(state);
    m_selectItem->addButtonCallback([this](tess::Ref* /*item*/) { onSwitchTapped(); });
    m_selectItem->setAnchorPoint(tess::Vec2(1, 0.5f));
    m_selectItem->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), height / 2));
    addChild(m_selectItem);
}

void ItemSwitchButtonStd::onSwitchTapped() {
    m_selectItem->setSelStatus(!m_selectItem->getSelStatus());
    retain();
    if (m_callback) {
        m_callback(this);
    }
    release();
}

bool ItemSwitchButtonStd::getState() const {
    return m_selectItem != nullptr && m_selectItem->getSelStatus();
}

void ItemSwitchButtonStd::setSelStatus(bool state) {
    if (m_selectItem) m_selectItem->setSelStatus(state);
}
