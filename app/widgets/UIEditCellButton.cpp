/*
 * Builds form and settings rows in several looks and runs the pick list they open. A create
 * function makes an empty cell and the matching load function fills it; a press goes to
 * showCallback, which either calls the owner at once or opens a PopListView over the running scene
 * with the entries in m_popItemData. When that list closes, removeCallback stores the pick and
 * then tells the owner. Whole texts are kept beside the shown ones, so the getters return uncut
 * strings and a refit starts from the full text.
 */
#include "app/widgets/UIEditCellButton.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {
const char* const kSettingArrow = "video-setting-arrow-icon.png";
const char* const kPlainArrow = "pub_arrow.png";
const char* const kAsterisk = "account-asterisk-icon.png";
const char* const kInputBox = "login_input_box.png";
const char* const kArrowName = "arrow";
constexpr unsigned char kLineOpacity = 100;
constexpr unsigned char kGreyValueOpacity = 100;
constexpr float kValueInset = 5; // of a value inside its input box
} // namespace

// ---- creation ----

UIEditCellButton* UIEditCellButton::create() {
    return tess::initAutoreleased(new (std::nothrow) UIEditCellButton());
}

// Stands as the entire body of a factory: it declares the cell, loads it and returns it, or
// returns null. The commas of the load call sit inside its own parentheses, so the macro still
// receives a single argument.
#define TESS_EDIT_CELL_FACTORY(call)             \
    UIEditCellButton* cell = create();           \
    if (cell != nullptr) {                       \
        cell->call;                              \
    }                                            \
    return cell

UIEditCellButton* UIEditCellButton::create3(tess::Size size, std::string name, std::string value,
                                            const Callback& callback, bool showArrow) {
    TESS_EDIT_CELL_FACTORY(loadLayout3(size, name, value, callback, showArrow));
}
UIEditCellButton* UIEditCellButton::create11(tess::Size size, std::string name, std::string value,
                                             const Callback& callback, bool showArrow) {
    TESS_EDIT_CELL_FACTORY(loadLayout11(size, name, value, callback, showArrow));
}
UIEditCellButton* UIEditCellButton::create7(tess::Size size, std::string name, std::string value,
                                            const Callback& callback) {
    TESS_EDIT_CELL_FACTORY(loadLayout7(size, name, value, callback));
}
UIEditCellButton* UIEditCellButton::create2(tess::Size size, std::string icon, std::string name, std::string value,
                                            const Callback& callback) {
    TESS_EDIT_CELL_FACTORY(loadLayout2(size, icon, name, value, callback));
}
UIEditCellButton* UIEditCellButton::create4(tess::Size size, std::string icon, std::string label, std::string extra,
                                            const Callback& callback, bool required) {
    TESS_EDIT_CELL_FACTORY(loadLayout4(size, icon, label, extra, callback, required));
}
UIEditCellButton* UIEditCellButton::create6(tess::Size size, std::string icon, std::string label, std::string extra,
                                            const Callback& callback) {
    TESS_EDIT_CELL_FACTORY(loadLayout6(size, icon, label, extra, callback));
}
UIEditCellButton* UIEditCellButton::create5(tess::Size size, std::string icon, std::string label, std::string extra,
                                            const Callback& callback) {
    TESS_EDIT_CELL_FACTORY(loadLayout5(size, icon, label, extra, callback));
}
UIEditCellButton* UIEditCellButton::create(tess::Size size, std::string name, std::string value,
                                           const Callback& callback, bool narrow) {
    TESS_EDIT_CELL_FACTORY(loadLayout(size, name, value, callback, narrow));
}
UIEditCellButton* UIEditCellButton::create(tess::Size size, std::string name, std::string value, bool narrow) {
    TESS_EDIT_CELL_FACTORY(loadLayout(size, name, value, narrow));
}

#undef TESS_EDIT_CELL_FACTORY

UIEditCellButton::~UIEditCellButton() = default;

// The key \"-1\" stands for no selection yet: a list opened before a pick shows no tick unless an
// entry carries that very key.
bool UIEditCellButton::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_textName = nullptr;
    m_textValue = nullptr;
    m_button = nullptr;
    m_clickCallback = nullptr;
    m_buttonCallback = nullptr;
    m_selectPopItem.key = "-1";
    return true;
}

// ---- pieces of the looks ----

void UIEditCellButton::startLayout(tess::Size size) {
    // With the anchor at zero the owner places the row by its lower-left corner. The size is set
    // before any piece is added because the looks compute their positions from it.
    setContentSize(size);
    setAnchorPoint(tess::Vec2::ZERO);
}

// In a row 100 high the button is 80 high and centred at 50, which leaves 10 above and below. It
// spans the row's full width, so an x means the same in the row and in the button, but a y does
// not: pieces inside the button are centred on the button's own height. Zoom 0 keeps the row from
// growing under the finger.
void UIEditCellButton::makeRowButton(tess::Size size) {
    m_button = tess::ui::Button::create();
    if (m_button == nullptr) {
        return;
    }
    m_button->setScale9Enabled(true);
    m_button->setContentSize(tess::Size(size.width, size.height * 0.8f));
    m_button->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    m_button->addClickEventListener([this](tess::Ref* sender) { showCallback(sender); });
    m_button->setZoomScale(0);
    addChild(m_button);
}

// A null parent gives null, as in addImage. The looks rely on this: they pass m_button without
// testing it, and a row whose button could not be made simply lacks the pieces that belong inside
// it.
tess::ui::Text* UIEditCellButton::addText(tess::Node* parent, const std::string& text, float fontSize,
                                          const tess::Vec2& position, const tess::Vec2& anchor, float room) {
    tess::ui::Text* widget = UIUtils::createFittedText(text, fontSize, room);
    if (widget == nullptr || parent == nullptr) {
        return nullptr;
    }
    widget->setAnchorPoint(anchor);
    widget->setPosition(position);
    parent->addChild(widget);
    return widget;
}

tess::ui::ImageView* UIEditCellButton::addImage(tess::Node* parent, const std::string& file, const tess::Vec2& anchor,
                                                const tess::Vec2& position) {
    tess::ui::ImageView* image = tess::ui::ImageView::create(file, TextureResType::LOCAL);
    if (image == nullptr || parent == nullptr) {
        return nullptr;
    }
    image->setAnchorPoint(anchor);
    image->setPosition(position);
    parent->addChild(image);
    return image;
}

void UIEditCellButton::addBottomLine(tess::Size size) {
    UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(size.width, 1), AppLineColor, kLineOpacity,
                                                          UI_MARGIN);
    if (line != nullptr) {
        addChild(line);
    }
}

// Expects an arrow anchored at its right middle, so that x minus width is its left edge. For an
// arrow at x = 620 that is 30 wide and a margin of 20, the texts must end at 590 - 10 = 580; an
// end already short of that is kept. Without an arrow the given end stands.
float UIEditCellButton::shortOfArrow(float end, const tess::ui::ImageView* arrow) {
    if (arrow == nullptr) {
        return end;
    }
    const float arrowLeft = arrow->getPositionX() - arrow->getContentSize().width;
    return std::min(end, arrowLeft - static_cast<float>(UI_MARGIN) / 2);
}

// Records the span that name and value share, in the coordinates of the button that holds them, so
// that later text or size changes can be fitted again without knowing which look was loaded.
void UIEditCellButton::keepWithin(const std::string& name, const std::string& value, float left, float right) {
    m_nameWhole = name;
    m_valueWhole = value;
    m_fitLeft = left;
    m_fitRight = right;
    fitTexts();
}

// A negative right bound means that name and value share no span; such a row cuts its value to
// m_valueRoom in setTextValue instead.
void UIEditCellButton::fitTexts() {
    if (m_fitRight < 0) {
        return;
    }
    UIUtils::showNameAndValue(m_textName, m_nameWhole, m_textValue, m_valueWhole, m_fitLeft, m_fitRight);
}

namespace {
// A text anchored at the left grows rightwards from its x, one anchored at the right grows
// leftwards, so a right-aligned value keeps its right edge whatever its length.
const tess::Vec2 kLeftMiddle(0, 0.5f);
const tess::Vec2 kRightMiddle(1, 0.5f);
} // namespace

// ---- the looks ----

void UIEditCellButton::loadLayout3(tess::Size size, std::string name, std::string value, const Callback& callback,
                                   bool showArrow) {
    // The last argument asks for the bottom line, the one difference from loadLayout11.
    loadValueRow(size, name, value, callback, showArrow, true);
}

void UIEditCellButton::loadLayout11(tess::Size size, std::string name, std::string value, const Callback& callback,
                                    bool showArrow) {
    loadValueRow(size, name, value, callback, showArrow, false);
}

// The order matters: the button is made first because it is the parent of the other pieces, and
// the arrow before the texts because their room ends short of it. Both texts are first given the
// whole room, and keepWithin then divides it between them. If the button is missing, the row's own
// size stands in for the measurements.
void UIEditCellButton::loadValueRow(tess::Size size, const std::string& name, const std::string& value,
                                    const Callback& callback, bool showArrow, bool bottomLine) {
    m_clickCallback = callback;
    startLayout(size);
    makeRowButton(size);
    const tess::Size button = m_button ? m_button->getContentSize() : size;
    const float margin = static_cast<float>(UI_MARGIN);
    tess::ui::ImageView* arrow = nullptr;
    if (showArrow) {
        arrow = addImage(m_button, kSettingArrow, kRightMiddle, tess::Vec2(button.width - margin, button.height / 2));
    }
    // For a row 640 wide and a margin of 20 the texts may reach 640 - 50 = 590, or less when a
    // wide arrow begins before that.
    const float end = shortOfArrow(size.width - 2.5f * margin, arrow);
    m_textName = addText(m_button, name, app_size_large, tess::Vec2(margin, button.height / 2), kLeftMiddle,
                         end - margin);
    if (m_textName) m_textName->setTextColor(AppFontColor4B);
    m_textValue = addText(m_button, value, app_size_large - 4,
                          tess::Vec2(size.width - 2.5f * margin, button.height / 2), kRightMiddle, end - margin);
    if (m_textValue) {
        m_textValue->setTextColor(AppFontGrayColor4B);
        m_textValue->setOpacity(kGreyValueOpacity);
    }
    keepWithin(name, value, margin, end);
    if (bottomLine) {
        addBottomLine(size);
    }
}

void UIEditCellButton::loadLayout7(tess::Size size, std::string name, std::string value, const Callback& callback) {
    m_clickCallback = callback;
    startLayout(size);
    makeRowButton(size);
    const tess::Size button = m_button ? m_button->getContentSize() : size;
    const float margin = static_cast<float>(UI_MARGIN);
    // Until the arrow is placed the texts have the row less its margins.
    const float rowRoom = size.width - 3.5f * margin;
    m_textName = addText(m_button, name, app_size_large, tess::Vec2(margin, button.height / 2), kLeftMiddle, rowRoom);
    if (m_textName) m_textName->setTextColor(AppFontColor4B);
    m_textValue = addText(m_button, value, app_size_large - 4,
                          tess::Vec2(size.width - 2.5f * margin, button.height / 2), kRightMiddle, rowRoom);
    if (m_textValue) m_textValue->setTextColor(AppFontGrayColor4B);
    tess::ui::ImageView* arrow =
        addImage(m_button, kSettingArrow, kRightMiddle, tess::Vec2(button.width - margin, button.height / 2));
    if (arrow != nullptr) {
        // setDisable finds the arrow by this name. The other looks leave theirs unnamed, so there
        // setDisable switches the button and does not touch the arrow.
        arrow->setName(kArrowName);
        arrow->setVisible(false);
    }
    // The arrow shows when the row is enabled: the texts keep clear of it.
    keepWithin(name, value, margin, shortOfArrow(size.width - 2.5f * margin, arrow));
    addBottomLine(size);
}

// The value follows directly after the name, so its room depends on the name's shown width. With a
// margin of 20, an icon 30 wide, a name 100 wide and an end at 580, the name starts at 55, the
// value at 170, and the value's room is 410. The name's widget is not kept in m_textName, so
// setTextName has no effect on this look and getTextName returns an empty string.
void UIEditCellButton::loadLayout2(tess::Size size, std::string icon, std::string name, std::string value,
                                   const Callback& callback) {
    m_clickCallback = callback;
    startLayout(size);
    const float margin = static_cast<float>(UI_MARGIN);
    tess::ui::ImageView* image = addImage(this, icon, kLeftMiddle, tess::Vec2(margin, size.height / 2));
    const float iconWidth = image ? image->getContentSize().width : 0.0f;
    makeRowButton(size);
    const tess::Size button = m_button ? m_button->getContentSize() : size;
    tess::ui::ImageView* arrow =
        addImage(m_button, kPlainArrow, kRightMiddle, tess::Vec2(button.width - margin, button.height / 2));
    const float end = shortOfArrow(button.width, arrow);
    const float titleLeft = margin + iconWidth + 5;
    tess::ui::Text* title = addText(m_button, name, app_size_large, tess::Vec2(titleLeft, button.height / 2),
                                    kLeftMiddle, end - titleLeft);
    const float nameWidth = title ? title->getContentSize().width : 0.0f;
    if (title) title->setTextColor(AppFontBlackColor4B);
    const float valueLeft = titleLeft + nameWidth + 15;
    // A name that fills its whole room would put the value's start 15 past the end; the bound
    // turns that negative room into 0.
    m_valueRoom = std::max(0.0f, end - valueLeft);
    m_textValue = addText(m_button, value, app_size_large, tess::Vec2(valueLeft, button.height / 2), kLeftMiddle,
                          m_valueRoom);
    m_valueWhole = value;
    if (m_textValue) m_textValue->setTextColor(AppFontBlackColor4B);
}

void UIEditCellButton::loadLayout4(tess::Size size, std::string icon, std::string label, std::string /*extra*/,
                                   const Callback& callback, bool required) {
    // Stored as the button callback, so a press calls the owner directly and no pick list opens.
    m_buttonCallback = callback;
    startLayout(size);
    const float margin = static_cast<float>(UI_MARGIN);
    if (required) {
        addImage(this, kAsterisk, kLeftMiddle, tess::Vec2(margin, size.height * 0.65f));
    }
    addImage(this, icon, tess::Vec2::ANCHOR_MIDDLE, tess::Vec2(2 * margin + 10, size.height / 2));
    makeRowButton(size);
    const tess::Size button = m_button ? m_button->getContentSize() : size;
    tess::ui::ImageView* arrow =
        addImage(m_button, kPlainArrow, kRightMiddle, tess::Vec2(button.width - margin, button.height / 2));
    const float labelLeft = 2 * margin + 44;
    const float end = shortOfArrow(button.width, arrow);
    m_textName = addText(m_button, label, app_size_large, tess::Vec2(labelLeft, button.height / 2), kLeftMiddle,
                         end - labelLeft);
    // This look has no value, but recording the span lets setTextName cut a later label short of
    // the arrow too.
    keepWithin(label, "", labelLeft, end);
    // In the text colour: a row that opens a page is not an empty field,
    // whose placeholder is the one grey text of a form.
    if (m_textName) m_textName->setTextColor(AppFontColor4B);
}

// The callback goes into m_clickCallback, so it runs when a pick list closes, not on the press
// itself. The label starts at a fixed distance, whatever the icon's width, so labels line up from
// row to row.
void UIEditCellButton::loadLayout6(tess::Size size, std::string icon, std::string label, std::string /*extra*/,
                                   const Callback& callback) {
    m_clickCallback = callback;
    startLayout(size);
    const float margin = static_cast<float>(UI_MARGIN);
    addImage(this, icon, kLeftMiddle, tess::Vec2(margin, size.height / 2));
    makeRowButton(size);
    const tess::Size button = m_button ? m_button->getContentSize() : size;
    tess::ui::ImageView* arrow =
        addImage(m_button, kPlainArrow, kRightMiddle, tess::Vec2(button.width - margin, button.height / 2));
    // A person's name (the Accounts list) stops short of the arrow.
    const float labelLeft = margin + 65;
    tess::ui::Text* title = addText(m_button, label, app_size_large, tess::Vec2(labelLeft, button.height / 2),
                                    kLeftMiddle, shortOfArrow(button.width, arrow) - labelLeft);
    if (title) title->setTextColor(AppFontColor4B);
}

// The label is held as the value, so setTextValue replaces it and getTextValue reads it, cut to
// m_valueRoom because no span is recorded. As in loadLayout4, a press calls the owner directly.
void UIEditCellButton::loadLayout5(tess::Size size, std::string icon, std::string label, std::string /*extra*/,
                                   const Callback& callback) {
    m_buttonCallback = callback;
    startLayout(size);
    const float margin = static_cast<float>(UI_MARGIN);
    addImage(this, icon, kLeftMiddle, tess::Vec2(margin, size.height / 2));
    makeRowButton(size);
    const tess::Size button = m_button ? m_button->getContentSize() : size;
    const float labelLeft = 2 * margin + 10;
    m_valueRoom = std::max(0.0f, button.width - margin - labelLeft);
    m_textValue =
        addText(m_button, label, app_size_large, tess::Vec2(labelLeft, button.height / 2), kLeftMiddle, m_valueRoom);
    m_valueWhole = label;
    if (m_textValue) m_textValue->setTextColor(AppFontColor4B);
}

void UIEditCellButton::loadLayout(tess::Size size, std::string name, std::string value, const Callback& callback,
                                  bool narrow) {
    m_clickCallback = callback;
    loadLayout(size, name, value, narrow);
}

// Puts the name above an input box. In a row 100 high the box is 50 high and centred at 30, so it
// covers 5 to 55, and the name is centred at 80. If the box cannot be made, the row shows its name
// alone. Loaded without a callback, it still takes over a picked entry but reports it to nobody.
void UIEditCellButton::loadLayout(tess::Size size, std::string name, std::string value, bool narrow) {
    startLayout(size);
    const float width = size.width;
    const float height = size.height;
    // A narrow row 600 wide has its name start at 30 with a room of 540, which matches a box of
    // 0.9 * 600 centred in the row.
    const float nameLeft = narrow ? 0.05f * width : 0.0f;
    m_textName =
        addText(this, name, app_size_small, tess::Vec2(0, 0.8f * height), kLeftMiddle, width - 2 * nameLeft);
    m_nameWhole = name;
    if (m_textName) m_textName->setTextColor(tess::Color4B::WHITE);
    m_button = tess::ui::Button::create(kInputBox, "", "", TextureResType::LOCAL);
    if (m_button == nullptr) {
        return;
    }
    m_button->setScale9Enabled(true);
    m_button->setContentSize(tess::Size(width, 0.5f * height));
    m_button->setPosition(tess::Vec2(width / 2, 0.3f * height));
    m_button->addClickEventListener([this](tess::Ref* sender) { showCallback(sender); });
    m_button->setZoomScale(0);
    addChild(m_button);
    const tess::Size button = m_button->getContentSize();
    tess::ui::ImageView* arrow = tess::ui::ImageView::create(kPlainArrow, TextureResType::LOCAL);
    const float arrowWidth = arrow ? arrow->getContentSize().width : 0.0f;
    if (arrow != nullptr) {
        // This arrow keeps its default anchor and is placed by its centre: in a box 600 wide an
        // arrow of 20 sits at 560 and covers 550 to 570. The clip below is 570 - 20 = 550 wide, so
        // it stops where the arrow begins.
        arrow->setPosition(tess::Vec2(0.95f * button.width - arrowWidth / 2, button.height / 2));
        m_button->addChild(arrow);
    }
    tess::ui::Layout* clip = tess::ui::Layout::create();
    if (clip != nullptr) {
        clip->setContentSize(tess::Size(0.95f * button.width - arrowWidth, button.height));
        clip->setAnchorPoint(kLeftMiddle);
        clip->setPosition(tess::Vec2(0, button.height / 2));
        clip->setClippingType(tess::ui::Layout::ClippingType::STENCIL);
        clip->setClippingEnabled(true);
        m_button->addChild(clip);
        // The value is cut with "..." inside the clip, never by its edge.
        m_valueRoom = std::max(0.0f, clip->getContentSize().width - 2 * kValueInset);
        m_textValue = addText(clip, value, app_size_small, tess::Vec2(kValueInset, button.height / 2), kLeftMiddle,
                              m_valueRoom);
        m_valueWhole = value;
        if (m_textValue) m_textValue->setTextColor(AppFontColor4B);
    }
    if (narrow) {
        if (m_textName) m_textName->setPosition(tess::Vec2(0.05f * width, 0.8f * height));
        m_button->setContentSize(tess::Size(0.9f * width, 0.5f * height));
        if (arrow) arrow->setPosition(tess::Vec2(0.95f * m_button->getContentSize().width, button.height / 2));
    }
}

// ---- texts ----

void UIEditCellButton::setTextName(std::string text) {
    // The new name is first shown uncut, then fitTexts cuts it together with the value, since a
    // longer or shorter name changes the room left for the other text. In a row without a shared
    // span fitTexts does nothing and the name stays uncut.
    if (m_textName == nullptr) {
        return;
    }
    m_nameWhole = text;
    UIUtils::showFitted(m_textName, text, UIUtils::kAnyWidth);
    fitTexts();
}
// A new font size changes the text's width, so the shared span has to be divided again.
void UIEditCellButton::setTextNameSize(int size) {
    if (m_textName) m_textName->setFontSize(static_cast<float>(size));
    fitTexts();
}
// Gives the whole name, not the cut one on show; a look without a name widget gives an empty
// string.
std::string UIEditCellButton::getTextName() {
    return m_textName ? m_nameWhole : std::string();
}
// Without a shared span the value is cut to its own m_valueRoom here; with one it is shown whole
// and fitTexts then divides the span. This runs no callback, so owners can set a value without
// being called back.
void UIEditCellButton::setTextValue(std::string text) {
    if (m_textValue == nullptr) {
        return;
    }
    m_valueWhole = text;
    UIUtils::showFitted(m_textValue, text, m_fitRight < 0 ? m_valueRoom : UIUtils::kAnyWidth);
    fitTexts();
}
void UIEditCellButton::setTextValueSize(int size) {
    if (m_textValue) m_textValue->setFontSize(static_cast<float>(size));
    fitTexts();
}
std::string UIEditCellButton::getTextValue() {
    return m_textValue ? m_valueWhole : std::string();
}
void UIEditCellButton::setTextValueColor(const tess::Color4B& color) {
    if (m_textValue) m_textValue->setTextColor(color);
}
void UIEditCellButton::setTextValueOpacity(unsigned char opacity) {
    if (m_textValue) m_textValue->setOpacity(opacity);
}

// ---- entries and selection ----

void UIEditCellButton::setPopItemData(std::vector<PopItemData>& entries) {
    // The entries are copied, so later changes to the caller's vector do not reach the cell. The
    // test skips copying the cell's own vector onto itself.
    if (&entries != &m_popItemData) {
        m_popItemData = entries;
    }
}

// Takes the first entry with this key. An unknown key leaves the shown value and the selection as
// they were, so the entries have to be set beforehand.
void UIEditCellButton::setSelectPopItem(std::string key) {
    for (const PopItemData& entry : m_popItemData) {
        if (entry.key == key) {
            setSelectPopItemData(entry);
            return;
        }
    }
}

// Accepts an entry that is not among m_popItemData: its text is shown and its key stored all the
// same. The owner's callback does not run. While a pick list is open, its tick is moved along so
// that list and row agree.
void UIEditCellButton::setSelectPopItemData(PopItemData entry) {
    setTextValue(entry.text);
    m_selectPopItem.text = entry.text;
    m_selectPopItem.key = entry.key;
    if (PopListView* list = m_openList.get()) {
        int index = -1; // an entry the list lacks: nothing ticked
        for (size_t i = 0; i < m_popItemData.size(); ++i) {
            if (m_popItemData[i].key == entry.key) {
                index = static_cast<int>(i);
                break;
            }
        }
        list->followTick(index);
    }
}

// True enables the row and shows its named arrow; false turns the button off and hides that arrow.
void UIEditCellButton::setDisable(bool enabled) {
    if (m_button == nullptr) {
        return;
    }
    m_button->setEnabled(enabled);
    if (tess::Node* arrow = m_button->getChildByName(kArrowName)) {
        arrow->setVisible(enabled);
    }
}

// ---- the pick list ----

void UIEditCellButton::addRows(PopListView* list, size_t from, size_t to) {
    // The range leaves out its upper end and is cut to the entries there are. A row's name carries
    // the entry's key, which removeCallback reads back as the selected key.
    for (size_t i = from; i < to && i < m_popItemData.size(); ++i) {
        PopListItem* row = PopListItem::create(m_popItemData[i].text);
        if (row == nullptr) {
            continue;
        }
        row->setName(m_popItemData[i].key);
        list->pushbackItem(row);
    }
}

// Covers the same range as addRows, but as plain data: with 250 entries, 200 to 300 yields the
// last 50.
std::vector<PopListView::Row> UIEditCellButton::rowsOf(size_t from, size_t to) const {
    std::vector<PopListView::Row> rows;
    for (size_t i = from; i < to && i < m_popItemData.size(); ++i) {
        rows.push_back({m_popItemData[i].text, m_popItemData[i].key, 0});
    }
    return rows;
}

// A button callback takes precedence and ends the press there, even when entries are set.
// Otherwise an empty entry list brings up a message box, and m_clickCallback is not run. In the
// remaining case the list is filled, ticked, tied to this cell and added to the scene.
void UIEditCellButton::showCallback(tess::Ref* /*sender*/) {
    if (m_buttonCallback) {
        // The owner's callback may remove the row or replace the callback.
        tess::RefPtr<UIEditCellButton> keep(this);
        const Callback callback = m_buttonCallback;
        callback(this);
        return;
    }
    if (m_popItemData.empty()) {
        showMessageBox(Language::GetShowStringByKey(kTextNoSceneToSelect), "", nullptr);
        return;
    }
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    PopListView* list = PopListView::create();
    if (list == nullptr || scene == nullptr) {
        return;
    }
    const size_t count = m_popItemData.size();
    if (count <= kWholeListLimit) {
        addRows(list, 0, count);
    } else {
        // A longer list takes its entries as data, a slice a frame, and
        // builds only the rows on view: it scrolls at the cost of a screen.
        list->setRows(rowsOf(0, kSliceRows));
        // Index of the first entry not yet handed over; updateData continues from here in later
        // frames.
        m_loadIndex = static_cast<int>(kSliceRows);
        schedule(TESS_SCHEDULE_SELECTOR(UIEditCellButton::updateData));
    }
    for (size_t i = 0; i < count; ++i) {
        if (m_popItemData[i].key == m_selectPopItem.key) {
            list->setCurSelItemIndex(static_cast<int>(i));
            break;
        }
    }
    // The list holds the cell until the list itself goes, so a cell removed
    // while its list is open is still there when the list closes.
    retain();
    // The deleter gives back the reference taken just above. Copies of the lambda share this one
    // pointer, so the cell is released exactly once, when the last copy is destroyed, however
    // often the list copies its callback.
    std::shared_ptr<UIEditCellButton> keeper(this, [](UIEditCellButton* cell) { cell->release(); });
    list->addmonitorRemoveEvent([keeper](tess::Ref* closing) { keeper->removeCallback(closing); });
    list->openFor(this); // it goes when the row's page leaves the stage
    list->refreshLayout();
    // updateData looks the list up by this name in the running scene and stops for good if it is
    // not there. The list is therefore added within the same call that schedules the loading,
    // before the next frame.
    scene->addChild(list, kListZOrder, kListName);
    m_openList = widgets::OnStage<PopListView>(list, list->stageMark());
    tess::log("UIEditCellButton: pick list of %zu entries", count);
}

// Hands over one slice a frame. With slices of 50 and 120 entries, opening passes 0 to 49, the
// first call 50 to 99, and the second 100 to 119 before it unschedules itself. The strict
// comparison lets a count of exactly 100 finish in the first call, with no empty one after it.
void UIEditCellButton::updateData(float /*dt*/) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    // Looked up afresh in each frame instead of kept as a pointer, because the list may have
    // closed or the scene changed meanwhile; the loading then ends.
    auto* list = scene ? dynamic_cast<PopListView*>(scene->getChildByName(kListName)) : nullptr;
    if (list == nullptr) {
        unschedule(TESS_SCHEDULE_SELECTOR(UIEditCellButton::updateData));
        return;
    }
    const size_t from = static_cast<size_t>(m_loadIndex);
    const size_t count = m_popItemData.size();
    if (from + kSliceRows < count) {
        list->appendRows(rowsOf(from, from + kSliceRows));
    } else {
        list->appendRows(rowsOf(from, count));
        unschedule(TESS_SCHEDULE_SELECTOR(UIEditCellButton::updateData));
        tess::log("UIEditCellButton: the pick list holds its %zu entries", count);
    }
    m_loadIndex += static_cast<int>(kSliceRows);
}

// Runs when the pick list goes. Closing it without a pick leaves the value and the selection
// unchanged, yet m_clickCallback still runs, so the owner cannot take the call alone as proof of a
// new choice.
void UIEditCellButton::removeCallback(tess::Ref* closing) {
    auto* list = dynamic_cast<PopListView*>(closing);
    tess::ui::Widget* picked = list ? list->getCurSelItem() : nullptr;
    if (auto* row = dynamic_cast<PopListItem*>(picked)) {
        const std::string text = row->getString();
        setTextValue(text);
        m_selectPopItem.text = text;
        m_selectPopItem.key = row->getName();
    }
    // The pick is stored before this point, so the owner's callback already reads it through
    // getTextValue. The extra reference keeps the cell alive if the callback removes the row.
    retain();
    if (m_clickCallback) {
        m_clickCallback(this);
    }
    release();
}
