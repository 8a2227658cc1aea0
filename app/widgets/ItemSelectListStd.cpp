/*
 * Lets the user pick one text out of a list and shows the pick on the row. loadItem stores the
 * choices and wires the tap to openList, which fills a PopListView and puts it on the running
 * scene; when that list is removed, listClosed takes over the pick and runs the callback.
 * m_selectIndex is either -1, for a row without choices, or a valid position in m_list, and the
 * code that subscripts m_list relies on this. setSelect changes the choice from outside and moves
 * the tick of an open list too, but runs no callback.
 */
#include "app/widgets/ItemSelectListStd.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <memory>
#include <new>

namespace {
const char* const kArrowImage = "video-setting-arrow-icon.png";
constexpr float kRowHeight = 100;
constexpr unsigned char kLineOpacity = 100;
} // namespace

ItemSelectListStd* ItemSelectListStd::createItem(std::string title, std::function<void(tess::Ref*)> callback,
                                                 std::vector<std::string> choices, int startIndex, bool bottomLine) {
    ItemSelectListStd* row = create();
    if (row == nullptr) {
        return nullptr;
    }
    row->loadItem(title, callback, choices, startIndex);
    // Added here and not in loadItem, which returns early for an empty list; such a row still gets
    // its line.
    if (bottomLine) {
        UITemplateLayout* line =
            UITemplateLayout::CreateLine(tess::Size(WIN_WIDTH, 1), AppLineColor, kLineOpacity, UI_MARGIN);
        if (line != nullptr) {
            row->addChild(line);
        }
    }
    return row;
}

ItemSelectListStd* ItemSelectListStd::create() {
    return tess::initAutoreleased(new (std::nothrow) ItemSelectListStd());
}

bool ItemSelectListStd::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_selectIndex = -1;
    m_list.clear();
    m_callback = nullptr;
    m_arrowButton = nullptr;
    m_valueText = nullptr;
    setContentSize(tess::Size(WIN_WIDTH, kRowHeight));
    return true;
}

// Brings an index into the range of m_list. With three choices, -4 becomes 0 and 7 becomes 2. With
// no choices the upper bound is applied last and gives -1, which callers take as "nothing to
// select".
int ItemSelectListStd::clamped(int index) const {
    const int count = static_cast<int>(m_list.size());
    if (index < 0) {
        index = 0;
    }
    if (index >= count) {
        index = count - 1;
    }
    return index;
}

void ItemSelectListStd::loadItem(std::string title, std::function<void(tess::Ref*)> callback,
                                 std::vector<std::string> choices, int startIndex) {
    m_list = choices;
    // m_list must be filled before this, since clamped measures against it.
    m_selectIndex = clamped(startIndex);
    m_callback = callback;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float margin = static_cast<float>(UI_MARGIN);
    tess::ui::Text* titleText = tess::ui::Text::create(title, FONT_Regular, app_size_large);
    if (titleText != nullptr) {
        titleText->setTextColor(AppFontColor4B);
        titleText->setAnchorPoint(tess::Vec2(0, 0.5f));
        titleText->setPosition(tess::Vec2(margin, height / 2));
        addChild(titleText);
    }
    // Without choices the row ends with its title: no value, no arrow and no tap, so openList is
    // not reached from a row loaded empty.
    if (m_selectIndex < 0) {
        return;
    }
    m_valueText = tess::ui::Text::create(m_list[static_cast<size_t>(m_selectIndex)], FONT_Regular, app_size_large - 4);
    if (m_valueText != nullptr) {
        m_valueText->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_valueText->setPosition(tess::Vec2(width - 2.5f * margin, height / 2));
        m_valueText->setColor(tess::Color3B::GRAY);
        addChild(m_valueText);
    }
    m_arrowButton = tess::ui::Button::create(kArrowImage, "", "", TextureResType::LOCAL);
    if (m_arrowButton != nullptr) {
        m_arrowButton->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_arrowButton->setPosition(tess::Vec2(width - margin - 4, height / 2));
        addChild(m_arrowButton);
    }
    setTouchEnabled(true);
    addClickEventListener([this](tess::Ref*) { openList(); });
}

void ItemSelectListStd::openList() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    PopListView* list = PopListView::create();
    if (list == nullptr || scene == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_list.size(); ++i) {
        PopListItem* row = PopListItem::create(m_list[i]);
        if (row == nullptr) {
            continue;
        }
        // The row carries its position in m_list as its name, in decimal digits.
        row->setName(QelUtils::itoa(static_cast<int>(i), 0));
        list->pushbackItem(row);
    }
    // Ticks the current choice, so the list opens on what the row shows.
    list->setCurSelItemIndex(m_selectIndex);
    // The list holds the row until the list itself goes.
    retain();
    std::shared_ptr<ItemSelectListStd> keeper(this, [](ItemSelectListStd* row) { row->release(); });
    // Set before the list joins the scene, so its removal cannot go unheard. The closure owns
    // keeper, which lets the row outlive its page for as long as the list may still call back.
    list->addmonitorRemoveEvent([keeper](tess::Ref* closing) { keeper->listClosed(closing); });
    list->openFor(this); // it goes when the row's page leaves the stage
    list->refreshLayout();
    scene->addChild(list, UIEditCellButton::kListZOrder, UIEditCellButton::kListName);
    // Remembered so that setSelect can reach the list while it is on the stage; once it has left,
    // m_openList yields null and nothing needs to be reset here.
    m_openList = widgets::OnStage<PopListView>(list, list->stageMark());
    tess::log("ItemSelectListStd: pick list of %zu choices open", m_list.size());
}

void ItemSelectListStd::listClosed(tess::Ref* closing) {
    auto* list = dynamic_cast<PopListView*>(closing);
    if (list == nullptr || list->getCurSelItem() == nullptr) {
        return; // left without a pick: the tick may be the choice the list opened with
    }
    // Kept in 64 bits until the range check has passed; only then is the narrowing to int sure to
    // keep the value. An index outside m_list leaves the old choice in place and runs no callback.
    const int64_t index = list->getCurSelItemIndex();
    if (index < 0 || index >= static_cast<int64_t>(m_list.size())) {
        return;
    }
    m_selectIndex = static_cast<int>(index);
    if (m_valueText) m_valueText->setString(m_list[static_cast<size_t>(m_selectIndex)]);
    // Holds the row through the callback, which may take it off its page. Choice and shown text
    // are already updated, so the owner reads the new state.
    retain();
    if (m_callback) {
        m_callback(this);
    }
    release();
}

void ItemSelectListStd::setSelect(int index) {
    if (m_list.empty()) {
        return;
    }
    // An index out of range picks the nearest end instead of being refused; the empty list, for
    // which no valid index exists, has been turned away above.
    m_selectIndex = clamped(index);
    if (m_valueText) m_valueText->setString(m_list[static_cast<size_t>(m_selectIndex)]);
    if (PopListView* list = m_openList.get()) {
        list->followTick(m_selectIndex);
    }
}

// Reads the text on display and not m_list; a row loaded without choices has no value text and
// gives an empty string.
std::string ItemSelectListStd::getText() {
    return m_valueText ? m_valueText->getString() : std::string();
}
