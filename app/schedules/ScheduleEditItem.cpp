/*
 * Builds one row of the schedule list and keeps its two texts clear of the arrow. create runs
 * init, which sets the size first because loadLayout places the children from it, then fills in
 * the texts. Each text change ends in fitTexts, which starts again from the whole name in m_name,
 * so a cut made for an earlier second text is not kept. Clicks and the public callback methods
 * meet in runKeptAlive, which hands the row itself to the owner's function.
 */
#include "app/schedules/ScheduleEditItem.h"
#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

constexpr float kNameGap = 40;   // between the icon and the name
constexpr float kSubTextGap = 5; // between the name and the second text
constexpr float kSubTextSmaller = 3;
constexpr unsigned char kLineOpacity = 100;

} // namespace

ScheduleEditItem* ScheduleEditItem::create(tess::Size size, const std::string& name, const std::string& subText) {
    auto* row = new (std::nothrow) ScheduleEditItem();
    if (row != nullptr && row->init(size, name, subText)) {
        row->autorelease();
        return row;
    }
    // Not yet autoreleased here, so the row is deleted directly; after a failed allocation this
    // deletes null, which does nothing.
    delete row;
    return nullptr;
}

bool ScheduleEditItem::init(tess::Size size, const std::string& name, const std::string& subText) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    // The callbacks start empty, so an owner adds them after create.
    m_setCallback = nullptr;
    m_deleteCallback = nullptr;
    setContentSize(size);
    loadLayout();
    setString(name);
    setSubString(subText);
    return true;
}

void ScheduleEditItem::loadLayout() {
    const tess::Size size = getContentSize();
    const float middle = size.height / 2;
    const float lineWidth = WINSIZE.width > WINSIZE.height ? size.width * 0.5f : size.width;

    m_icon = tess::ui::ImageView::create("schedule-list-icon.png");
    float nameX = static_cast<float>(UI_MARGIN) + kNameGap;
    if (m_icon != nullptr) {
        m_icon->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_icon->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), middle));
        addChild(m_icon);
        nameX += m_icon->getContentSize().width;
    }
    m_nameText = tess::ui::Text::create("", FONT_Regular, app_size_small);
    if (m_nameText != nullptr) {
        m_nameText->setTextColor(AppFontColor4B);
        m_nameText->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_nameText->setPosition(tess::Vec2(nameX, middle));
        addChild(m_nameText);
    }
    m_subText = tess::ui::Text::create("", FONT_Regular, app_size_small - kSubTextSmaller);
    if (m_subText != nullptr) {
        m_subText->setTextColor(AppFontColor4B);
        m_subText->setAnchorPoint(tess::Vec2(0, 0.5f));
        // A first place only: fitTexts moves it behind the name once the name's width is known.
        m_subText->setPosition(tess::Vec2(nameX + kSubTextGap, middle));
        addChild(m_subText);
    }
    m_arrowButton = tess::ui::Button::create("pub_arrow.png", "", "");
    if (m_arrowButton != nullptr) {
        m_arrowButton->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_arrowButton->setPosition(tess::Vec2(size.width - static_cast<float>(UI_MARGIN), middle));
        m_arrowButton->addClickEventListener([this](tess::Ref* sender) { setbuttonCallback(sender); });
        m_arrowButton->setTouchEnabled(false);
        addChild(m_arrowButton);
    }
    const float lineX = (size.width - lineWidth) / 2;
    for (float y : {0.5f, size.height - 0.5f}) {
        if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(lineWidth, 1), AppLineColor,
                                                                  kLineOpacity, UI_MARGIN)) {
            line->setPosition(tess::Vec2(lineX, y));
            addChild(line);
        }
    }
}

void ScheduleEditItem::setString(const std::string& text) {
    m_name = text;
    fitTexts();
}

void ScheduleEditItem::setSubString(const std::string& text) {
    if (m_subText != nullptr) {
        m_subText->setString(text);
    }
    fitTexts();
}

void ScheduleEditItem::fitTexts() {
    if (m_nameText == nullptr) {
        return;
    }
    m_nameText->setString(m_name.empty() ? std::string(kEmptyName) : shown::bounded(m_name));
    // The name and the second text stop short of the arrow.
    float end = getContentSize().width - static_cast<float>(UI_MARGIN);
    if (m_arrowButton != nullptr) {
        end = m_arrowButton->getPositionX() - m_arrowButton->getContentSize().width - kSubTextGap;
    }
    const bool haveSub = m_subText != nullptr && !m_subText->getString().empty();
    const float subWidth = haveSub ? m_subText->getContentSize().width + kSubTextGap : 0.0f;
    // With a row 400 wide, a margin of 20 and an arrow 30 wide, end is 380 - 30 - 5 = 345. A name
    // at 100 beside a second text 60 wide then has 345 - 100 - 65 = 180, so the second text starts
    // at 285 at the latest and stops at 345. The second text is not cut; a longer one takes its
    // room from the name.
    UIUtils::fitTextToWidth(m_nameText, end - m_nameText->getPositionX() - subWidth);
    // Placed after the cut, since the name's final width decides where the second text begins.
    if (m_subText != nullptr) {
        m_subText->setPosition(tess::Vec2(m_nameText->getPositionX() + m_nameText->getContentSize().width + kSubTextGap,
                                          getContentSize().height / 2));
    }
}

// Gives the whole name, not the cut one on show; an empty name reads back as kEmptyName.
std::string ScheduleEditItem::getString() const {
    if (m_nameText == nullptr) {
        return "";
    }
    return m_name.empty() ? std::string(kEmptyName) : m_name;
}

std::string ScheduleEditItem::getSubString() const { return m_subText != nullptr ? m_subText->getString() : ""; }

void ScheduleEditItem::setbuttonCallback(tess::Ref*) { runKeptAlive(m_setCallback); }

void ScheduleEditItem::deletebuttonCallback(tess::Ref*) { runKeptAlive(m_deleteCallback); }

void ScheduleEditItem::runKeptAlive(const std::function<void(tess::Ref*)>& callback) {
    // The parameter refers to a member of this row, so row and function must both outlive the
    // call: keep holds the first, the copy below the second.
    const tess::RefPtr<ScheduleEditItem> keep(this);
    if (callback) {
        const std::function<void(tess::Ref*)> call = callback; // the row may drop its own copy
        call(this);
    }
}
