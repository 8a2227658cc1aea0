/*
 * Builds a button with its own child title and fits the button to that title. Both create
 * overloads hand their init to makeButton; init adds the title, and onEnter runs
 * updateButtonContentSize, which picks the sizing rule from the title node's name. The title
 * setters do not resize, so a title changed on stage needs a further updateButtonContentSize call.
 */
#include "app/widgets/TextButton.h"

#include "app/common/Globals.h"

#include <new>

namespace {
const char* const kNoImageName = "NoImage";

// Takes over the new object: a failed init deletes it, a successful one leaves it autoreleased, so
// the caller must add it to a parent or retain it.
template <typename Init>
TextButton* makeButton(TextButton* button, Init init) {
    if (button == nullptr) {
        return nullptr;
    }
    if (!init(button)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}
} // namespace

TextButton* TextButton::create() {
    return makeButton(new (std::nothrow) TextButton(), [](TextButton* b) { return b->init(); });
}

TextButton* TextButton::create(const std::string& normalImage, const std::string& selectedImage,
                               const std::string& disableImage, TextureResType texType) {
    return makeButton(new (std::nothrow) TextButton(),
                      [&](TextButton* b) { return b->init(normalImage, selectedImage, disableImage, texType); });
}

bool TextButton::init() {
    if (!tess::ui::Button::init()) {
        return false;
    }
    m_titleText = tess::ui::Text::create();
    if (m_titleText != nullptr) {
        addChild(m_titleText);
        // This name is the sole record that the button has no images; renaming the title node
        // would switch it to the margin rule.
        m_titleText->setName(kNoImageName);
    }
    setScale9Enabled(true);
    return true;
}

bool TextButton::init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType) {
    if (!tess::ui::Button::init(normalImage, selectedImage, disableImage, texType)) {
        return false;
    }
    m_titleText = tess::ui::Text::create();
    if (m_titleText != nullptr) {
        addChild(m_titleText);
    }
    return true;
}

void TextButton::onEnter() {
    tess::ui::Button::onEnter();
    updateButtonContentSize();
}

// A title 120 wide gives a width of 120 without images and 120 + BUTTON_MARGIN with them. An empty
// title skips the resizing but is still centred in the present size.
void TextButton::updateButtonContentSize() {
    if (m_titleText == nullptr) {
        return;
    }
    if (!m_titleText->getString().empty()) {
        if (m_titleText->getName() == kNoImageName) {
            setContentSize(m_titleText->getContentSize());
        } else {
            setContentSize(tess::Size(m_titleText->getContentSize().width + static_cast<float>(BUTTON_MARGIN),
                                      static_cast<float>(BUTTON_HIGHT)));
        }
    }
    const tess::Size size = getContentSize();
    m_titleText->setPosition(tess::Vec2(static_cast<float>(size.width * 0.5), static_cast<float>(size.height * 0.5)));
}

void TextButton::setTitleText(const std::string& text) {
    m_titleText->setString(text);
}

const std::string& TextButton::getTitleText() const {
    return m_titleText->getString();
}

void TextButton::setTitleColor(const tess::Color3B& color) {
    m_titleText->setTextColor(tess::Color4B(color));
}

tess::Color3B TextButton::getTitleColor() const {
    return tess::Color3B(m_titleText->getTextColor());
}

void TextButton::setTitleFontSize(float size) {
    m_titleText->setFontSize(size);
}

float TextButton::getTitleFontSize() const {
    return m_titleText->getFontSize();
}

void TextButton::setTitleFontName(const std::string& name) {
    m_titleText->setFontName(name);
}

const std::string& TextButton::getTitleFontName() const {
    return m_titleText->getFontName();
}

// Holds until the next updateButtonContentSize, which centres the title again, as happens on
// entering a scene.
void TextButton::setTitlePosition(const tess::Vec2& position) {
    if (m_titleText) m_titleText->setPosition(position);
}
