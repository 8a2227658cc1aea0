/*
 * Holds the drawing shared by two kinds of multi-select row, and the row that also carries
 * exclusion groups and option codes. loadItem keeps the data and calls MultiSelectRow::build for
 * the children; a tap goes through openOverlay to ListViewForSelectList, and the result returns to
 * selectionDone, which stores it before telling the owner. The chosen options do not appear on the
 * row itself: listOfChosen builds a separate layout for them.
 */
#include "app/widgets/ItemMutilSelectOneListStd.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/ListViewForSelectList.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

#include <memory>
#include <new>

namespace {
const char* const kArrowImage = "video-setting-arrow-icon.png";
const char* const kListFont = "fonts/arial.ttf";
constexpr float kRowHeight = 100;
constexpr float kListLine = 40;
constexpr float kListFontSize = 36;
constexpr float kListTextX = 100;
constexpr unsigned char kLineOpacity = 100;
} // namespace

// Reads the size of the row once, so the row must have its final size before this call; a later
// resize does not move the children. Each child is added only if its creation succeeded, so a
// missing image or font costs that one child and not the row.
void MultiSelectRow::build(tess::ui::Layout* row, const std::string& title, const std::string& word) {
    const float width = row->getContentSize().width;
    const float height = row->getContentSize().height;
    const float margin = static_cast<float>(UI_MARGIN);
    if (tess::ui::Text* titleText = tess::ui::Text::create(title, FONT_Regular, app_size_large)) {
        titleText->setAnchorPoint(tess::Vec2(0, 0.5f));
        titleText->setPosition(tess::Vec2(margin, height / 2));
        row->addChild(titleText);
    }
    if (tess::ui::Text* value = tess::ui::Text::create(word, FONT_Regular, app_size_large - 4)) {
        value->setAnchorPoint(tess::Vec2(1, 0.5f));
        // Anchored at its right edge, so a longer word grows to the left, away from the arrow.
        // With a width of 640 and a margin of 20 the word ends at x 590 and the arrow at x 616.
        value->setPosition(tess::Vec2(width - 2.5f * margin, height / 2));
        value->setColor(tess::Color3B::GRAY);
        row->addChild(value);
    }
    if (tess::ui::Button* arrow = tess::ui::Button::create(kArrowImage, "", "")) {
        arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
        arrow->setPosition(tess::Vec2(width - margin - 4, height / 2));
        row->addChild(arrow);
    }
    if (UITemplateLayout* line =
            UITemplateLayout::CreateLine(tess::Size(width, 1), tess::Color3B::WHITE, kLineOpacity, UI_MARGIN)) {
        row->addChild(line);
    }
    // The row takes the touch as a whole; the click listener that the caller adds to it depends on
    // this.
    row->setTouchEnabled(true);
}

// Builds one line of text for each entry of selectedIndexes, in the order given there, which need
// not be the order of the options. An index that occurs twice is listed twice. An empty selection
// gives a layout of height 0 without children.
tess::ui::Layout* MultiSelectRow::listOfChosen(const std::vector<std::string>& options,
                                               const std::vector<int>& selectedIndexes) {
    tess::ui::Layout* layout = tess::ui::Layout::create();
    if (layout == nullptr) {
        return nullptr;
    }
    const float count = static_cast<float>(selectedIndexes.size());
    layout->setContentSize(tess::Size(WIN_WIDTH, count * kListLine));
    layout->setLayoutType(tess::ui::Layout::Type::ABSOLUTE);
    for (size_t k = 0; k < selectedIndexes.size(); ++k) {
        const int index = selectedIndexes[k];
        // Checked before the index is used as a subscript. The test for a negative value comes
        // first, because the cast to size_t would turn it into a huge number.
        TESS_CHECK(index >= 0 && static_cast<size_t>(index) < options.size(),
                   "MultiSelectRow::listOfChosen: a selected index names no option", layout);
        tess::ui::Text* text = tess::ui::Text::create(options[static_cast<size_t>(index)], kListFont, kListFontSize);
        if (text == nullptr) {
            // The line of a text that could not be created stays blank: height and positions are
            // worked out from count and k, so the others do not move up.
            continue;
        }
        text->setAnchorPoint(tess::Vec2(0, 0.5f));
        // The y axis points up, so the first entry gets the largest y, and the half line centres
        // the text in its slot. Three entries make a height of 120 with centres at 100, 60 and 20.
        text->setPosition(tess::Vec2(kListTextX, count * kListLine - static_cast<float>(k) * kListLine - kListLine / 2));
        layout->addChild(text);
    }
    return layout;
}

ItemMutilSelectOneListStd* ItemMutilSelectOneListStd::createItem(std::string title,
                                                                 std::function<void(tess::Ref*)> callback,
                                                                 std::vector<std::string> options,
                                                                 std::vector<std::vector<unsigned int>> mutexGroups,
                                                                 std::vector<unsigned int> optionCodes,
                                                                 std::vector<int> selectedIndexes) {
    ItemMutilSelectOneListStd* row = create();
    if (row != nullptr) {
        row->loadItem(title, callback, options, mutexGroups, optionCodes, selectedIndexes);
    }
    return row;
}

ItemMutilSelectOneListStd* ItemMutilSelectOneListStd::create() {
    return tess::initAutoreleased(new (std::nothrow) ItemMutilSelectOneListStd());
}

bool ItemMutilSelectOneListStd::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_selectedIndexes.clear();
    m_options.clear();
    m_callback = nullptr;
    // Has to be set before loadItem, which hands the row to MultiSelectRow::build to be measured.
    setContentSize(tess::Size(WIN_WIDTH, kRowHeight));
    setLayoutType(Type::ABSOLUTE);
    return true;
}

void ItemMutilSelectOneListStd::loadItem(std::string title, std::function<void(tess::Ref*)> callback,
                                         std::vector<std::string> options,
                                         std::vector<std::vector<unsigned int>> mutexGroups,
                                         std::vector<unsigned int> optionCodes, std::vector<int> selectedIndexes) {
    // The data is stored before the tap is wired, and openOverlay reads these members at the time
    // of the tap, so a reopened overlay starts from the last stored selection.
    m_selectedIndexes = selectedIndexes;
    m_options = options;
    m_mutexGroups = mutexGroups;
    m_optionCodes = optionCodes;
    m_callback = callback;
    MultiSelectRow::build(this, title, "Advanced");
    addClickEventListener([this](tess::Ref*) { openOverlay(); });
    updateLayout();
}

void ItemMutilSelectOneListStd::openOverlay() {
    if (m_options.empty()) {
        showMessageBox(Language::GetShowStringByKey(kTextCannotConnectToModel), "", nullptr);
        return;
    }
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    // Without a running scene there is nothing to attach the overlay to, and the tap is dropped
    // before any reference is taken.
    if (scene == nullptr) {
        return;
    }
    // The overlay holds the row until the overlay itself goes.
    retain();
    std::shared_ptr<ItemMutilSelectOneListStd> keeper(this, [](ItemMutilSelectOneListStd* row) { row->release(); });
    ListViewForSelectList::addListViewOnTarget(scene, m_options, m_mutexGroups, m_optionCodes, m_selectedIndexes,
                                               [keeper](std::vector<int> indexes) { keeper->selectionDone(indexes); });
}

void ItemMutilSelectOneListStd::selectionDone(std::vector<int> indexes) {
    // Replaces the old selection as a whole. It comes before the callback, so the owner can read
    // the new indexes from the row it is given.
    m_selectedIndexes = indexes;
    updateLayout();
    // Guards the row while the callback runs, since the owner may rebuild its page and drop the
    // row there.
    retain();
    if (m_callback) {
        m_callback(this);
    }
    release();
}

tess::ui::Layout* ItemMutilSelectOneListStd::getLayoutForList(const std::vector<std::string>& options,
                                                              const std::vector<int>& selectedIndexes) {
    return MultiSelectRow::listOfChosen(options, selectedIndexes);
}
