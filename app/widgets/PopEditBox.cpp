/*
 * Shows a full-window page in which one value is typed, and hands that value to a callback when
 * the field's editing ends. showPopEditBox creates the page, fills it through loadLayer and puts
 * it on the running scene; entering the stage then opens the keyboard. The field reports through
 * its delegate: a text change sets m_typed, and the end of editing calls the callback if m_typed
 * is set and schedules the close. Using the toggle cancels that close and swaps the field for a
 * new one. A field's delegate has to be cleared before the field goes, because it points back at
 * the page.
 */
#include "app/widgets/PopEditBox.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayoutParameter.h"
#include "engine/ui/UIText.h"

using tess::ui::Button;
using tess::ui::EditBox;
using tess::ui::Margin;
using tess::ui::RelativeLayoutParameter;
using tess::ui::Text;
using tess::ui::Widget;

namespace {

const char* const kFieldImage = "login_input_box.png";
const char* const kDefaultTitle = "Input";
const char* const kMaskCharacter = "\xE2\x97\x8F"; // U+25CF BLACK CIRCLE
const char* const kFocusKey = "openKeyboard";
const char* const kCloseKey = "removeFromParent";
// Distances from the page's top. With LOCAL_SCALE 1 the toggle fills 300 to 360, which would run
// into a note at 350, so the note moves down to 450 when the toggle is there.
constexpr float kFieldTop = 200.0f;   // times LOCAL_SCALE
constexpr float kToggleTop = 300.0f;
constexpr float kNoteTop = 350.0f;
constexpr float kNoteTopWithToggle = 450.0f;
constexpr float kToggleWidth = 0.9f;  // of the window's width
constexpr float kToggleHeight = 60.0f;

// One mask character for every byte of text.
std::string maskOf(const std::string& text) {
    // Bytes are counted, not characters: "abc" gives three circles, but a single two-byte UTF-8
    // letter gives two.
    std::string mask;
    for (size_t i = 0; i < text.size(); ++i) {
        mask += kMaskCharacter;
    }
    return mask;
}

// The parameter takes effect because init gives the page the RELATIVE layout type.
void placeTopCentre(Widget* widget, float top) {
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
    parameter->setAlign(RelativeLayoutParameter::RelativeAlign::PARENT_TOP_CENTER_HORIZONTAL);
    parameter->setMargin(Margin(0, top, 0, 0));
    widget->setLayoutParameter(parameter);
}

} // namespace

// The field comes back without delegate or parent: the caller sets the one, adds the field to the
// other, and has to cope with null.
EditBox* PopEditBox::createLoginField(const std::string& placeholder, bool password) {
    tess::Size size(500, 80); // used only while the picture is missing
    if (tess::Texture2D* texture = tess::Director::getInstance()->getTextureCache()->addImage(kFieldImage)) {
        size = texture->getContentSize();
    }
    EditBox* field = EditBox::create(size, kFieldImage, Widget::TextureResType::LOCAL);
    if (!field) {
        return nullptr;
    }
    field->setFontName(FONT_Regular);
    field->setFontSize(static_cast<int>(app_size_large));
    field->setFontColor(AppFontColor4B);
    field->setPlaceHolder(placeholder);
    field->setPlaceholderFontName(FONT_Regular);
    field->setPlaceholderFontSize(static_cast<int>(app_size_large));
    field->setPlaceholderFontColor(UIUtils::kPlaceholderColor);
    field->setInputMode(EditBox::InputMode::SINGLE_LINE);
    field->setInputFlag(password ? EditBox::InputFlag::PASSWORD : EditBox::InputFlag::SENSITIVE);
    return field;
}

tess::ui::Layout* PopEditBox::createNote(const std::string& text, tess::Size size) {
    tess::ui::Layout* block = tess::ui::Layout::create();
    if (block == nullptr) {
        return nullptr;
    }
    block->setContentSize(size);
    Text* label = Text::create(text, FONT_Regular, app_size_small);
    label->setTextColor(AppFontColor4B);
    // Sizing by content is turned off first, so that the area set next holds and the text wraps
    // inside it.
    label->ignoreContentAdaptWithSize(false);
    label->setTextAreaSize(size);
    label->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_LEFT);
    label->setPosition(tess::Vec2(0, size.height * 0.5f));
    block->addChild(label);
    return block;
}

PopEditBox* PopEditBox::showPopEditBox(Callback callback, std::string text, std::string title, std::string note,
                                       bool password, bool showToggle, bool hide) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    TESS_CHECK(scene != nullptr, "PopEditBox::showPopEditBox needs a running scene", nullptr);
    TESS_CHECK(static_cast<bool>(callback), "PopEditBox::showPopEditBox needs a callback", nullptr);
    PopEditBox* page = createLayout(callback, text, title, note, password, showToggle);
    if (!page) {
        return nullptr;
    }
    // loadLayer leaves the field masked and the toggle unticked. This rebuild applies the caller's
    // choice before the page is on the scene: hide = false starts in clear with the toggle ticked.
    if (password && showToggle) {
        page->setPasswordHide(hide);
    }
    scene->addChild(page);
    return page;
}

PopEditBox* PopEditBox::createLayout(Callback callback, std::string text, std::string title, std::string note,
                                     bool password, bool showToggle) {
    PopEditBox* page = create();
    if (page) {
        page->loadLayer(callback, text, title, note, password, showToggle);
    }
    return page;
}

PopEditBox* PopEditBox::create() {
    auto* page = new PopEditBox();
    // A page whose init fails is deleted by hand; it joins the autorelease pool only once it is
    // usable.
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

// Covers a page that goes without onExit having run, such as one that was built but not put on a
// scene. The base classes, which own the children, are destroyed after this body.
PopEditBox::~PopEditBox() {
    if (m_editBox) {
        m_editBox->setDelegate(nullptr);
    }
}

bool PopEditBox::init() {
    if (!Layout::init()) {
        return false;
    }
    setContentSize(WINSIZE);
    setLayoutType(Type::RELATIVE);
    m_showPasswordItem = nullptr;
    return true;
}

void PopEditBox::loadLayer(Callback callback, std::string text, std::string title, std::string note,
                           bool password, bool showToggle) {
    m_callback = callback;
    m_password = password;

    Button* background = Button::create(AppBackGround, "", "", Widget::TextureResType::LOCAL);
    if (background) {
        RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
        parameter->setAlign(RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
        parameter->setMargin(Margin(0, 0, 0, 0));
        background->setLayoutParameter(parameter);
        addChild(background, -1);
        m_background = background;
    }

    // Removing the page runs onExit, which clears the field's delegate before the children leave,
    // so this removal does not end in editBoxReturn.
    widgets::PageFrame frame(title.empty() ? kDefaultTitle : title, [this](tess::Ref*) { removeFromParent(); });
    frame.placement = widgets::BarPlacement::RelativeTop;
    widgets::addPageFrame(this, frame);

    m_editBox = createLoginField("", password);
    if (m_editBox) {
        m_editBox->setDelegate(this);
        m_editBox->setText(text);
        if (password) {
            // When the person empties the field, the placeholder shows one circle for each byte of
            // the opening text.
            m_editBox->setPlaceHolder(maskOf(text));
            m_editBox->setInputFlag(EditBox::InputFlag::PASSWORD);
        }
        placeField(m_editBox);
    }

    const bool withToggle = password && showToggle;
    if (withToggle) {
        m_showPasswordItem = SelectItem::create(tess::Size(WINSIZE.width * kToggleWidth, kToggleHeight),
                                                Language::GetShowStringByKey(kTextShowPassword), false,
                                                "schedule-unselect-icon.png", "schedule-select-icon.png");
        if (m_showPasswordItem) {
            // The status is passed on as hide, and setPasswordHide stores its opposite. A status
            // of false gives hide = false: the field is rebuilt in clear and the toggle becomes
            // ticked.
            m_showPasswordItem->addButtonCallback([this](tess::Ref*) {
                if (m_showPasswordItem) {
                    setPasswordHide(m_showPasswordItem->getSelStatus());
                }
            });
            m_showPasswordItem->setTag(0);
            m_showPasswordItem->setSelStatus(false);
            placeTopCentre(m_showPasswordItem, LOCAL_SCALE * kToggleTop);
            addChild(m_showPasswordItem);
        }
    }

    // The note is as wide as the field, so this has to come after the field is made; without a
    // field the window's width serves.
    const float fieldWidth = m_editBox ? m_editBox->getContentSize().width : WINSIZE.width;
    Widget* noteBlock = createNote(note, tess::Size(fieldWidth, WIN_HEIGHT));
    placeTopCentre(noteBlock, LOCAL_SCALE * (withToggle ? kNoteTopWithToggle : kNoteTop));
    addChild(noteBlock);
}

void PopEditBox::placeField(EditBox* field) {
    placeTopCentre(field, LOCAL_SCALE * kFieldTop);
    addChild(field);
}

// Plays the end of a touch on the field, which gives it the keyboard. m_editBox is read when the
// delay is over, not now, because setPasswordHide may have replaced the field in the meantime.
void PopEditBox::openKeyboard() {
    scheduleOnce(
        [this](float) {
            if (m_editBox) {
                m_editBox->touchDownAction(m_editBox, Widget::TouchEventType::ENDED);
            }
        },
        kFocusDelay, kFocusKey);
}

void PopEditBox::onEnterTransitionDidFinish() {
    Layout::onEnterTransitionDidFinish();
    openKeyboard();
}

void PopEditBox::onExit() {
    if (m_editBox) {
        m_editBox->setDelegate(nullptr);
    }
    m_stageMark.left();
    Layout::onExit();
}

void PopEditBox::setPasswordHide(bool hide) {
    if (m_showPasswordItem) {
        m_showPasswordItem->setSelStatus(!hide);
    }
    // Undoes both things editBoxReturn did: the pending close is cancelled and the background
    // holds back touches again.
    unschedule(kCloseKey);
    if (m_background) {
        m_background->setTouchEnabled(true); // the page stays
    }
    std::string text;
    std::string placeholder;
    if (m_editBox) {
        text = m_editBox->getText();
        placeholder = m_editBox->getPlaceHolder();
        // The old field may end its editing while it is removed. With the delegate cleared first,
        // that cannot schedule a new close.
        m_editBox->setDelegate(nullptr);
        removeChild(m_editBox, true);
        m_editBox = nullptr;
    }
    m_editBox = createLoginField("", hide);
    if (!m_editBox) {
        return;
    }
    m_editBox->setDelegate(this);
    m_editBox->setText(text);
    m_editBox->setPlaceHolder(placeholder);
    placeField(m_editBox);
    openKeyboard();
}

void PopEditBox::editBoxReturn(EditBox* field) {
    if (!field) {
        return;
    }
    const std::string text = field->getText();
    // The callback may remove the page, so the page holds a reference to itself until the last
    // line. The text was copied beforehand because the field may go with it.
    retain();
    // Only what the person typed is theirs: the text the page opened with
    // (or was given since) may be one the record no longer holds.
    if (m_callback && m_typed) {
        Callback callback = m_callback;
        callback(text);
    }
    // Scheduled whether or not something was typed, since the end of editing closes the page
    // either way. The key is what lets setPasswordHide cancel it.
    scheduleOnce([this](float) { removeFromParent(); }, kCloseDelay, kCloseKey);
    // The value is taken: what the person clicks next is meant for the
    // screen below, which shows again in a moment.
    if (m_background) {
        m_background->setTouchEnabled(false);
    }
    release();
}

void PopEditBox::editBoxTextChanged(EditBox* /*field*/, const std::string& /*text*/) {
    // This is not set back to false when the field is rebuilt, so text typed before a use of the
    // toggle still reaches the callback.
    m_typed = true;
}

void PopEditBox::followText(const std::string& text) {
    if (m_typed || m_editBox == nullptr) {
        return;
    }
    m_editBox->setText(text);
    // m_password is the mode the page was opened in, not whether the text is masked just now, so
    // the placeholder stays in circles even while the toggle shows the text in clear.
    if (m_password) {
        m_editBox->setPlaceHolder(maskOf(text));
    }
}

void PopEditBox::closeAsBack() {
    // Ending the editing must come before the removal: editBoxReturn is reached only while the
    // delegate is set, and onExit clears it. The hold keeps the page alive should the callback
    // remove it.
    const tess::RefPtr<PopEditBox> hold(this);
    if (tess::ui::EditBoxImpl* field = m_editBox ? m_editBox->getEditBoxImpl() : nullptr) {
        if (field->isEditing()) {
            field->closeKeyboard();
        }
    }
    removeFromParent();
}
