/*
 * Builds form rows made of an edit box with, depending on the arrangement, a name, an icon and a
 * red mark for a field left empty. A factory that takes a size gets a cell from the plain create()
 * and runs one loader on it; the loader sets the cell's size first and then adds the children at
 * fractions of it. The cell is the box's delegate, so typing hides the mark and the return event
 * runs the return callback. Name, box and mark can each be absent, so the code that uses them
 * tests the pointer first.
 */
#include "app/widgets/UIEditInfoCellLayout.h"

#include "app/common/Globals.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIImageView.h"

#include <new>

namespace {
const char* const kRedMark = "res/red_mark.png";
const char* const kAsterisk = "account-asterisk-icon.png";
const char* const kIconBoxBackground = "pub-null-bg-icon.png";
// Width that loadEditCellLayout7 keeps free for the icon, on top of the margins.
constexpr float kIconBoxRoom = 40;
using InputFlag = tess::ui::EditBox::InputFlag;
using InputMode = tess::ui::EditBox::InputMode;
} // namespace

// ---- creation ----

UIEditInfoCellLayout* UIEditInfoCellLayout::create() {
    return tess::initAutoreleased(new (std::nothrow) UIEditInfoCellLayout());
}

// Expands to a declaration, an if and a return, so it has to be the whole body of a factory. The
// commas of the loader call sit inside its own parentheses, so the call still counts as one macro
// argument. When create() gives null, the loader is skipped and null is returned.
#define TESS_EDIT_INFO_FACTORY(call)   \
    UIEditInfoCellLayout* cell = create(); \
    if (cell != nullptr) {             \
        cell->call;                    \
    }                                  \
    return cell

UIEditInfoCellLayout* UIEditInfoCellLayout::create(tess::Size size, const std::string& placeholder, std::string name,
                                                   std::string text, bool withSwitch, std::string background) {
    TESS_EDIT_INFO_FACTORY(loadEditCellLayout(size, placeholder, name, text, withSwitch, background));
}
UIEditInfoCellLayout* UIEditInfoCellLayout::create2(tess::Size size, const std::string& placeholder,
                                                    std::string name, std::string text, bool withSwitch,
                                                    std::string background) {
    TESS_EDIT_INFO_FACTORY(loadEditCellLayout2(size, placeholder, name, text, withSwitch, background));
}
UIEditInfoCellLayout* UIEditInfoCellLayout::create3(tess::Size size, const std::string& placeholder,
                                                    std::string name, std::string text, bool withSwitch,
                                                    std::string background) {
    TESS_EDIT_INFO_FACTORY(loadEditCellLayout3(size, placeholder, name, text, withSwitch, background));
}
UIEditInfoCellLayout* UIEditInfoCellLayout::create4(tess::Size size, const std::string& placeholder,
                                                    std::string name, std::string text, std::string background) {
    TESS_EDIT_INFO_FACTORY(loadEditCellLayout4(size, placeholder, name, text, background));
}
UIEditInfoCellLayout* UIEditInfoCellLayout::create5(tess::Size size, const std::string& placeholder,
                                                    std::string text, std::string background) {
    TESS_EDIT_INFO_FACTORY(loadEditCellLayout5(size, placeholder, text, background));
}
UIEditInfoCellLayout* UIEditInfoCellLayout::create6(tess::Size size, const std::string& placeholder,
                                                    std::string name, std::string text, std::string background) {
    TESS_EDIT_INFO_FACTORY(loadEditCellLayout6(size, placeholder, name, text, background));
}
UIEditInfoCellLayout* UIEditInfoCellLayout::create7(tess::Size size, std::string icon, const std::string& placeholder,
                                                    std::string text, bool required) {
    TESS_EDIT_INFO_FACTORY(loadEditCellLayout7(size, icon, placeholder, text, required));
}

#undef TESS_EDIT_INFO_FACTORY

// addBox made this cell the box's delegate; clearing that here keeps a surviving box from calling
// into a destroyed cell.
UIEditInfoCellLayout::~UIEditInfoCellLayout() {
    // The box may outlive the cell when someone else holds it.
    if (m_editBox != nullptr) {
        m_editBox->setDelegate(nullptr);
    }
}

// Adds no name, box or mark: a cell from the plain create() stays without content until a loader
// runs. Run one loader, once per cell, because loaders add children and overwrite the member
// pointers without removing what an earlier run added.
bool UIEditInfoCellLayout::init() {
    const bool ok = tess::ui::Layout::init();
    if (ok) {
        m_returnCallback = nullptr;
    }
    return ok;
}

// ---- pieces ----

void UIEditInfoCellLayout::startLayout(tess::Size size) {
    setContentSize(size);
    // With the anchor at zero, the position given to the cell is that of its lower left corner.
    setAnchorPoint(tess::Vec2::ZERO);
}

// Large names use the app font colour and small ones white, the same pairing addBox uses for the
// typed text.
void UIEditInfoCellLayout::addName(const std::string& name, bool large, const tess::Vec2& position) {
    m_nameLabel = tess::ui::Text::create(name, FONT_Regular, large ? app_size_large : app_size_small);
    if (m_nameLabel == nullptr) {
        return;
    }
    // Anchored at the middle of its left edge, so a longer name grows to the right and position.x
    // stays its start.
    m_nameLabel->setAnchorPoint(tess::Vec2(0, 0.5f));
    m_nameLabel->setPosition(position);
    m_nameLabel->setTextColor(large ? AppFontColor4B : tess::Color4B::WHITE);
    addChild(m_nameLabel, 0);
}

// Creates the box from the look and hooks it to this cell. If creation fails, m_editBox is null
// and the row simply has no box.
void UIEditInfoCellLayout::addBox(const BoxLook& look, const std::string& placeholder, const std::string& text) {
    m_editBox = tess::ui::EditBox::create(look.size, look.background, TextureResType::LOCAL);
    if (m_editBox == nullptr) {
        return;
    }
    if (look.anchorRight) {
        // The look's position now means the middle of the right edge; without this the box keeps
        // its default anchor.
        m_editBox->setAnchorPoint(tess::Vec2(1, 0.5f));
    }
    m_editBox->setPosition(look.position);
    const int fontSize = static_cast<int>(look.large ? app_size_large : app_size_small);
    if (look.large) {
        m_editBox->setFontColor(AppFontColor4B);
    } else {
        m_editBox->setFontColor(tess::Color3B::WHITE);
    }
    m_editBox->setFontName(FONT_Regular);
    m_editBox->setFontSize(fontSize);
    // Needed for the editBox... handlers at the end to be called; without it the mark would not
    // hide on typing and the return callback would not run.
    m_editBox->setDelegate(this);
    m_editBox->setText(text);
    m_editBox->setPlaceHolder(placeholder);
    m_editBox->setPlaceholderFontColor(UIUtils::kPlaceholderColor);
    m_editBox->setPlaceholderFontName(FONT_Regular);
    // Same font and size as the typed text, so hint and input look alike apart from the colour.
    m_editBox->setPlaceholderFontSize(fontSize);
    m_editBox->setInputMode(InputMode::SINGLE_LINE);
    // Only the starting value; setInputFlag can replace it after loading.
    m_editBox->setInputFlag(InputFlag::SENSITIVE);
    addChild(m_editBox);
}

void UIEditInfoCellLayout::addRedMark(float x, float y) {
    m_redMark = tess::Sprite::create(kRedMark);
    if (m_redMark == nullptr) {
        return;
    }
    // x is a right-hand limit and the mark is moved left of it by its own width: with x 528 and a
    // mark 20 wide, it is placed at 508.
    m_redMark->setPosition(tess::Vec2(x - m_redMark->getContentSize().width, y));
    // Starts hidden; checkTextEmpty or showRedMark brings it up.
    m_redMark->setVisible(false);
    addChild(m_redMark);
}

// ---- the arrangements ----

void UIEditInfoCellLayout::loadMarkedLayout(tess::Size size, const std::string& placeholder, const std::string& name,
                                            const std::string& text, bool withSwitch, const std::string& background,
                                            float nameY) {
    const float width = size.width;
    const float height = size.height;
    startLayout(size);
    // Example for a cell 600 wide with a switch: the name starts at 30, the box is 540 wide and
    // the mark's limit is 528. Without a switch, box and limit both take the full 600.
    addName(name, false, tess::Vec2(0.05f * width, nameY));
    BoxLook look;
    look.size = tess::Size(withSwitch ? 0.9f * width : width, 0.5f * height);
    look.background = background;
    look.position = tess::Vec2(0.5f * width, 0.3f * height);
    addBox(look, placeholder, text);
    addRedMark(withSwitch ? 0.88f * width : width, 0.3f * height);
}

void UIEditInfoCellLayout::loadEditCellLayout(tess::Size size, const std::string& placeholder, std::string name,
                                              std::string text, bool withSwitch, std::string background) {
    // The name sits a little higher when there is a switch: at 80 instead of 75 in a cell 100
    // high.
    loadMarkedLayout(size, placeholder, name, text, withSwitch, background,
                     (withSwitch ? 0.8f : 0.75f) * size.height);
}

void UIEditInfoCellLayout::loadEditCellLayout2(tess::Size size, const std::string& placeholder, std::string name,
                                               std::string text, bool withSwitch, std::string background) {
    loadMarkedLayout(size, placeholder, name, text, withSwitch, background, 0.69f * size.height);
}

void UIEditInfoCellLayout::loadEditCellLayout3(tess::Size size, const std::string& placeholder, std::string name,
                                               std::string text, bool withSwitch, std::string background) {
    const float width = size.width;
    const float height = size.height;
    const float margin = static_cast<float>(UI_MARGIN);
    startLayout(size);
    addName(name, false, tess::Vec2(margin, 0.65f * height));
    BoxLook look;
    // Adds no red mark, so showRedMark has nothing to show here. With a switch the box gives up
    // one margin on each side: 600 wide with a margin of 20 leaves 560.
    look.size = tess::Size(withSwitch ? width - 2 * margin : width, 0.5f * height);
    look.background = background;
    look.position = tess::Vec2(0.5f * width, 0.3f * height);
    addBox(look, placeholder, text);
}

void UIEditInfoCellLayout::loadEditCellLayout4(tess::Size size, const std::string& placeholder, std::string name,
                                               std::string text, std::string background) {
    const float width = size.width;
    const float height = size.height;
    const float margin = static_cast<float>(UI_MARGIN);
    startLayout(size);
    addName(name, false, tess::Vec2(margin, 0.5f * height));
    BoxLook look;
    // In a cell 600 wide with a margin of 20, the box runs from 280 to 580, which leaves the name
    // 260 from its start at 20. Nothing here cuts a longer name.
    look.size = tess::Size(0.5f * width, 0.5f * height);
    look.background = background;
    look.anchorRight = true;
    look.position = tess::Vec2(width - margin, 0.5f * height);
    addBox(look, placeholder, text);
}

void UIEditInfoCellLayout::loadEditCellLayout5(tess::Size size, const std::string& placeholder, std::string text,
                                               std::string background) {
    const float width = size.width;
    const float height = size.height;
    const float margin = static_cast<float>(UI_MARGIN);
    startLayout(size);
    BoxLook look;
    look.size = tess::Size(width - 2 * margin, 0.8f * height);
    look.background = background;
    look.position = tess::Vec2(0.5f * width, 0.5f * height);
    look.large = true;
    addBox(look, placeholder, text);
    // Centred explicitly, so the box leaves one margin on either side: 20 to 580 in a cell 600
    // wide with a margin of 20.
    if (m_editBox) m_editBox->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
}

void UIEditInfoCellLayout::loadEditCellLayout6(tess::Size size, const std::string& placeholder, std::string name,
                                               std::string text, std::string background) {
    const float width = size.width;
    const float height = size.height;
    const float margin = static_cast<float>(UI_MARGIN);
    startLayout(size);
    addName(name, true, tess::Vec2(margin, 0.5f * height));
    // The name must be added before this, since its measured width decides the box's. It is
    // measured once: a later setTextName does not resize the box. Without a label the box takes
    // all the room between the margins.
    const float labelWidth = m_nameLabel ? m_nameLabel->getContentSize().width : 0.0f;
    BoxLook look;
    // With width 600, margin 20 and a name 120 wide, the box is 440 wide and ends at 580, so it
    // starts at 140, exactly where the name ends.
    look.size = tess::Size(width - 2 * margin - labelWidth, 0.5f * height);
    look.background = background;
    look.anchorRight = true;
    look.position = tess::Vec2(width - margin, 0.5f * height);
    look.large = true;
    addBox(look, placeholder, text);
}

void UIEditInfoCellLayout::loadEditCellLayout7(tess::Size size, std::string icon, const std::string& placeholder,
                                               std::string text, bool required) {
    const float width = size.width;
    const float height = size.height;
    const float margin = static_cast<float>(UI_MARGIN);
    startLayout(size);
    // The asterisk is a fixed sign that the field is required. It is separate from the red mark,
    // which this arrangement does not create, and checkTextEmpty does not change it.
    if (required) {
        if (auto* asterisk = tess::ui::ImageView::create(kAsterisk, TextureResType::LOCAL)) {
            asterisk->setAnchorPoint(tess::Vec2(0, 0.5f));
            asterisk->setPosition(tess::Vec2(margin, 0.65f * height));
            addChild(asterisk);
        }
    }
    if (auto* image = tess::ui::ImageView::create(icon, TextureResType::LOCAL)) {
        image->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        image->setPosition(tess::Vec2(2 * margin + 5, 0.5f * height));
        addChild(image);
    }
    BoxLook look;
    // With width 600 and margin 20, the box is 500 wide and runs from 80 to 580; the icon is
    // centred at 45, in the space to its left.
    look.size = tess::Size(width - 3 * margin - kIconBoxRoom, 0.5f * height);
    look.background = kIconBoxBackground;
    look.anchorRight = true;
    look.position = tess::Vec2(width - margin, 0.5f * height);
    look.large = true;
    addBox(look, placeholder, text);
}

// ---- reading and writing ----

std::string UIEditInfoCellLayout::getEditBoxText() {
    // Reads the box itself, so it returns what the user has typed, not the value last stored in
    // m_record.
    return m_editBox ? std::string(m_editBox->getText()) : std::string();
}

void UIEditInfoCellLayout::setEditBoxText(std::string text) {
    if (m_editBox) m_editBox->setText(text);
}

void UIEditInfoCellLayout::setTextName(std::string name) {
    if (m_nameLabel) m_nameLabel->setString(name);
}

std::string UIEditInfoCellLayout::getTextName() {
    return m_nameLabel ? m_nameLabel->getString() : std::string();
}

// Keeps the whole record and shows its name and value. Later typing, setTextName and
// setEditBoxText do not write back to m_record.
void UIEditInfoCellLayout::setText(UITemplateData record) {
    m_record = record;
    setTextName(record.name);
    setEditBoxText(record.value);
}

void UIEditInfoCellLayout::setText(std::string name, std::string value) {
    // Only name and value are replaced; the other fields of a record set earlier stay as they
    // were.
    m_record.name = name;
    m_record.value = value;
    setTextName(name);
    setEditBoxText(value);
}

void UIEditInfoCellLayout::setInputFlag(tess::ui::EditBox::InputFlag flag) {
    if (m_editBox) m_editBox->setInputFlag(flag);
}

void UIEditInfoCellLayout::setTextColor(tess::Color4B color) {
    if (m_nameLabel) m_nameLabel->setTextColor(color);
}

void UIEditInfoCellLayout::setEditTextColor(const tess::Color3B& color) {
    if (m_editBox) m_editBox->setFontColor(color);
}

// Tests the field and also marks it: an empty one shows the red mark and gives true. A filled one
// gives false but leaves a visible mark alone. A cell without a box counts as not empty.
bool UIEditInfoCellLayout::checkTextEmpty() {
    if (m_editBox == nullptr) {
        return false;
    }
    // The field's own text, untrimmed: a lone space is not empty.
    tess::ui::EditBoxImpl* field = m_editBox->getEditBoxImpl();
    // Falls back to the box's own getText when there is no inner field; a null text is treated as
    // empty.
    const char* raw = field != nullptr ? field->getText() : m_editBox->getText();
    if (raw != nullptr && raw[0] != '\0') {
        return false;
    }
    // Does nothing on arrangements without a mark, yet the result is still true, so callers can
    // rely on the return value alone.
    showRedMark();
    return true;
}

void UIEditInfoCellLayout::showRedMark() {
    if (m_redMark) m_redMark->setVisible(true);
}

void UIEditInfoCellLayout::hideRedMark() {
    if (m_redMark) m_redMark->setVisible(false);
}

void UIEditInfoCellLayout::setDisable(bool enabled) {
    if (m_editBox == nullptr) {
        return;
    }
    // The argument is the enabled state, despite the method's name: true turns the box on, false
    // turns it off.
    m_editBox->setEnabled(enabled);
    m_editBox->setMaxLength(0);
}

// ---- the box's delegate ----

void UIEditInfoCellLayout::editBoxEditingDidBegin(tess::ui::EditBox* /*box*/) {}

void UIEditInfoCellLayout::editBoxEditingDidEnd(tess::ui::EditBox* /*box*/) {}

void UIEditInfoCellLayout::editBoxTextChanged(tess::ui::EditBox* /*box*/, const std::string& /*text*/) {
    // Checks the box's current text, not the argument. Deleting everything does not bring the mark
    // back; that takes another checkTextEmpty or showRedMark.
    if (!getEditBoxText().empty()) {
        hideRedMark();
    }
}

void UIEditInfoCellLayout::editBoxReturn(tess::ui::EditBox* /*box*/) {
    if (m_returnCallback) {
        // The callback may remove this cell from its parent, which could drop the last reference
        // while the call is still running. The extra reference holds the cell until the callback
        // is back.
        retain();
        m_returnCallback(this);
        // This may destroy the cell, so no member may be used after it.
        release();
    }
}
