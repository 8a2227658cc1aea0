#include "app/zwave/security/SecurityKeyBoard.h"

#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"

namespace {

constexpr const char* kBackground = "res/Security_Keyboard_BG.png";
constexpr const char* kKeyImage = "res/pub_bu_gray.png";
constexpr const char* kPlaceFont = "fonts/arial.ttf"; // the digits' places, in every language
constexpr const char* kMask = "*";

// Key i = row * 3 + column, row 0 at the bottom.
constexpr const char* kMainLabels[12] = {"*", "0", "#", "7", "8", "9", "4", "5", "6", "1", "2", "3"};
constexpr const char* kSecondLabels[12] = {"Clear", "+",   "Enter", "PQRS", "TUV", "WXYZ",
                                           "GHI",   "JKL", "MNO",   " ",    "ABC", "DEF"};

tess::ui::Text* makeLabel(const std::string& text, float size, tess::Vec2 position) {
    tess::ui::Text* label = tess::ui::Text::create(text, FONT_Regular, size);
    if (label != nullptr) {
        label->setTextColor(tess::Color4B::WHITE);
        label->setAnchorPoint(tess::Vec2(0.5f, 1));
        label->setPosition(position);
    }
    return label;
}

} // namespace

KeyBoard* KeyBoard::create(tess::Size size, const PinCallback& callback) {
    return tess::initAutoreleased(new (std::nothrow) KeyBoard(), size, callback);
}

bool KeyBoard::init(tess::Size size, const PinCallback& callback) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_strPin.clear();
    for (tess::ui::Text*& place : m_places) {
        place = nullptr;
    }
    m_pinCallback = nullptr;
    setContentSize(size);
    loadLayout(callback);
    return true;
}

void KeyBoard::loadLayout(const PinCallback& callback) {
    m_pinCallback = callback;
    const tess::Size size = getContentSize();
    tess::ui::ImageView* background = tess::ui::ImageView::create(kBackground);
    if (background == nullptr) {
        return;
    }
    background->setScale9Enabled(true);
    background->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    background->setContentSize(tess::Size(0.9f * size.width, 0.5f * size.height));
    background->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    addChild(background);
    m_background = background;
    const float w = background->getContentSize().width;
    const float h = background->getContentSize().height;

    for (int i = 0; i < 4; ++i) {
        m_places[i] = tess::ui::Text::create("", kPlaceFont, app_size_large);
        if (m_places[i] != nullptr) {
            m_places[i]->setPosition(tess::Vec2(0.2f * (i + 1) * w, 0.88f * h));
            background->addChild(m_places[i]);
        }
    }

    const float b = w / 3 - 1.3f;
    const float c = 0.2f * h - 1;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int i = row * 3 + column;
            tess::ui::Button* key = tess::ui::Button::create(kKeyImage, "", "");
            if (key == nullptr) {
                continue;
            }
            const std::string label = kMainLabels[i];
            key->setScale9Enabled(true);
            key->setContentSize(tess::Size(b, c));
            key->setZoomScale(0);
            key->setName(label);
            key->setPosition(tess::Vec2(b * (column + 0.5f) + column + 1, c * (row + 0.5f) + row + 1));
            const tess::Vec2 mainAt =
                label == "*" ? tess::Vec2(b / 2, 0.6f * c) : tess::Vec2(b / 2, c / 2 + app_size_small / 2 + 4);
            if (tess::ui::Text* main = makeLabel(label, app_size_small, mainAt)) {
                key->addChild(main);
            }
            if (tess::ui::Text* second = makeLabel(kSecondLabels[i], app_size_small - 4, tess::Vec2(b / 2, c / 2 - 5))) {
                key->addChild(second);
            }
            key->addClickEventListener([this, label](tess::Ref*) {
                if (label == "*") {
                    deleteKey();
                } else if (label == "#") {
                    enterKey();
                } else {
                    digitKey(label);
                }
            });
            background->addChild(key);
        }
    }
}

void KeyBoard::digitKey(const std::string& digit) {
    if (m_strPin.size() < kPinLength) {
        m_strPin += digit;
        updateText();
        return;
    }
    if (m_pinCallback) {
        const std::string pin = m_strPin;
        m_pinCallback(pin);
    }
}

void KeyBoard::enterKey() {
    if (m_strPin.size() == kPinLength && m_pinCallback) {
        const std::string pin = m_strPin;
        m_pinCallback(pin);
    }
}

void KeyBoard::deleteKey() {
    if (!m_strPin.empty()) {
        m_strPin.pop_back();
        clearText();
    }
}

void KeyBoard::updateText() {
    const size_t n = m_strPin.size();
    for (size_t i = 0; i < 4; ++i) {
        const bool filled = i < 3 ? n > i : n >= kPinLength;
        if (filled && m_places[i] != nullptr) {
            m_places[i]->setString(kMask);
        }
    }
}

void KeyBoard::clearText() {
    const size_t n = m_strPin.size();
    for (size_t i = 4; i-- > 0;) {
        if (n < i + 1 && m_places[i] != nullptr) {
            m_places[i]->setString("");
        }
    }
}

void KeyBoard::clearAllPin() {
    for (size_t i = 4; i-- > 0;) {
        if (m_places[i] != nullptr) {
            m_places[i]->setString("");
        }
    }
    m_strPin.clear();
}

void KeyBoard::registerEvent() {
    auto* listener = tess::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](tess::Touch*, tess::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void KeyBoard::removeEvent() { getEventDispatcher()->removeEventListenersForTarget(this); }

tess::Node* KeyBoard::getKey(const std::string& label) const {
    return m_background != nullptr ? m_background->getChildByName(label) : nullptr;
}
