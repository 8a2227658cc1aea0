#include "app/widgets/KeyBoardLayout.h"

#include "app/common/Globals.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/ui/UIImageView.h"

using tess::ui::Button;
using tess::ui::ImageView;
using tess::ui::Text;
using tess::ui::Widget;

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 3;
constexpr float kMaskHeight = 0.88f;  // of the background's height
constexpr float kStarLabelHeight = 0.64f;

// Key label and small label, bottom row first.
const char* const kKeys[kRows][kColumns][2] = {
    {{"*", "Clear"}, {"0", "+"}, {"#", "Enter"}},
    {{"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}},
    {{"4", "GHI"}, {"5", "JKL"}, {"6", "MNO"}},
    {{"1", " "}, {"2", "ABC"}, {"3", "DEF"}},
};

} // namespace

KeyBoardLayout* KeyBoardLayout::create(tess::Size size, Callback callback) {
    auto* panel = new KeyBoardLayout();
    if (!panel->init(size, callback)) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool KeyBoardLayout::init(tess::Size size, Callback callback) {
    if (!Layout::init()) {
        return false;
    }
    m_inputText.clear();
    m_maskText1 = m_maskText2 = m_maskText3 = m_maskText4 = nullptr;
    m_callback = nullptr;
    setContentSize(size);
    loadLayout(callback);
    return true;
}

void KeyBoardLayout::setName(const std::string& name) {
    Node::setName(name);
}

void KeyBoardLayout::onEnter() {
    Layout::onEnter();
}

void KeyBoardLayout::onExit() {
    Layout::onExit();
}

tess::ui::Text* KeyBoardLayout::getMaskText(int place) const {
    switch (place) {
    case 1: return m_maskText1;
    case 2: return m_maskText2;
    case 3: return m_maskText3;
    case 4: return m_maskText4;
    default: return nullptr;
    }
}

void KeyBoardLayout::loadLayout(Callback callback) {
    m_callback = callback;
    const tess::Size size = getContentSize();

    ImageView* background = ImageView::create("res/main_menu_SmallBG.png", Widget::TextureResType::LOCAL);
    background->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    background->setScale9Enabled(true);
    background->setContentSize(tess::Size(size.width * 0.85f, size.height * 0.8f));
    background->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    addChild(background);
    const tess::Size bg = background->getContentSize();

    Text** masks[] = {&m_maskText1, &m_maskText2, &m_maskText3, &m_maskText4};
    for (int i = 0; i < 4; ++i) {
        Text* mask = Text::create("", "fonts/arial.ttf", app_size_large);
        mask->setPosition(tess::Vec2(bg.width * 0.2f * static_cast<float>(i + 1), bg.height * kMaskHeight));
        background->addChild(mask);
        *masks[i] = mask;
    }

    const tess::Size keySize(bg.width / 3 - 1.3f, bg.height * 0.2f - 1);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            Button* key = makeKey(kKeys[row][column][0], kKeys[row][column][1], row, column, keySize);
            if (key) {
                background->addChild(key);
            }
        }
    }
}

Button* KeyBoardLayout::makeKey(const std::string& label, const std::string& small, int row, int column,
                                tess::Size keySize) {
    Button* key = Button::create("res/pub_bu_white.png", "", "", Widget::TextureResType::LOCAL);
    if (!key) {
        return nullptr;
    }
    const float kw = keySize.width;
    const float kh = keySize.height;
    key->setScale9Enabled(true);
    key->setContentSize(keySize);
    key->setTitleText(label);
    key->setZoomScale(0);
    key->setName(label);
    key->setPosition(tess::Vec2(kw * (static_cast<float>(column) + 0.5f) + static_cast<float>(column + 1),
                                kh * (static_cast<float>(row) + 0.5f) + static_cast<float>(row + 1)));

    Text* keyLabel = Text::create(label, FONT_Regular, app_size_small);
    keyLabel->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_TOP);
    keyLabel->setTextColor(tess::Color4B::BLACK);
    if (label == "*") {
        keyLabel->setPosition(tess::Vec2(kw / 2, kh * kStarLabelHeight));
    } else {
        keyLabel->setPosition(tess::Vec2(kw / 2, kh / 2 + app_size_small / 2 + 4));
    }
    Text* smallLabel = Text::create(small, FONT_Regular, app_size_small - 4);
    smallLabel->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_TOP);
    smallLabel->setTextColor(tess::Color4B::BLACK);
    smallLabel->setPosition(tess::Vec2(kw / 2, kh / 2 - 6));
    key->addChild(keyLabel);
    key->addChild(smallLabel);

    if (label == "*") {
        key->addClickEventListener([this](tess::Ref* sender) { backspacePressed(sender); });
    } else if (label == "#") {
        key->addClickEventListener([this](tess::Ref* sender) { enterPressed(sender); });
    } else {
        key->addClickEventListener([this](tess::Ref* sender) { digitPressed(sender); });
    }
    return key;
}

void KeyBoardLayout::digitPressed(tess::Ref* sender) {
    if (m_inputText.size() < kCodeLength) {
        auto* key = dynamic_cast<Node*>(sender);
        if (key) {
            m_inputText += key->getName();
            updateText();
        }
        return;
    }
    if (m_callback) {
        m_callback(std::string(m_inputText));
    }
}

void KeyBoardLayout::enterPressed(tess::Ref*) {
    if (m_inputText.size() >= kCodeLength && m_callback) {
        m_callback(std::string(m_inputText));
    }
}

void KeyBoardLayout::backspacePressed(tess::Ref*) {
    if (m_inputText.empty()) {
        return;
    }
    m_inputText.pop_back();
    clearText();
}

void KeyBoardLayout::updateText() {
    const size_t n = m_inputText.size();
    if (n > 0) m_maskText1->setString("*");
    if (n > 1) m_maskText2->setString("*");
    if (n > 2) m_maskText3->setString("*");
    if (n >= 4) m_maskText4->setString("*");
}

void KeyBoardLayout::clearText() {
    const size_t n = m_inputText.size();
    if (n < 4) m_maskText4->setString("");
    if (n < 3) m_maskText3->setString("");
    if (n < 2) m_maskText2->setString("");
    if (n == 0) m_maskText1->setString("");
}

void KeyBoardLayout::registerEvent() {
    auto* listener = tess::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](tess::Touch*, tess::Event*) { return true; };
    tess::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void KeyBoardLayout::removeEvent() {
    tess::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, false);
}
