/*
 * Builds an on/off switch from a stretched track image, a knob and two labels, and turns touches
 * into a state and a callback. loadButton makes and sizes the pieces; updatePos then derives the
 * knob's place and the visible label from m_state. While a finger drags, onTouchMoved shifts the
 * knob and notes the direction without changing m_state; onTouchEnded settles the state, reports
 * it and lets updatePos snap the knob.
 */
#include "app/widgets/SwitchButton.h"

#include "engine/2d/Sprite.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Touch.h"

#include <algorithm>
#include <new>

namespace {
const char* const kLabelFont = "fonts/arial.ttf";
constexpr float kLabelSize = 30;
constexpr float kKnobPadding = 44;   // added to the wider label
constexpr float kKnobTravel = 30;    // the switch is this much wider than the knob
constexpr float kDragStep = 10;      // move steps up to this long are ignored
} // namespace

SwitchButton* SwitchButton::create(std::function<void(tess::Ref*)> callback, bool state, std::string onText,
                                   std::string offText, std::string trackImage, std::string knobImage) {
    SwitchButton* button = create();
    if (button != nullptr) {
        button->loadButton(callback, state, onText, offText, trackImage, knobImage);
    }
    return button;
}

SwitchButton* SwitchButton::create() {
    return tess::initAutoreleased(new (std::nothrow) SwitchButton());
}

bool SwitchButton::init() {
    if (!tess::ui::Button::init()) {
        return false;
    }
    m_state = false;
    m_isMoved = false;
    m_moveDirection = kNone;
    m_callback = nullptr;
    m_knob = nullptr;
    m_onText = nullptr;
    m_offText = nullptr;
    return true;
}

// The wider label sizes the knob, so the knob has one width in both states: labels 40 and 60 wide
// give a knob of 60 + 44 = 104 and a switch of 104 + 30 = 134. A knob or label that cannot be
// created is left out.
void SwitchButton::loadButton(std::function<void(tess::Ref*)> callback, bool state, std::string onText,
                              std::string offText, std::string trackImage, std::string knobImage) {
    m_state = state;
    m_callback = callback;
    tess::Sprite* track = tess::Sprite::create(trackImage);
    const float height = track != nullptr ? track->getContentSize().height : 0.0f;

    m_onText = tess::ui::Text::create(onText, kLabelFont, kLabelSize);
    m_offText = tess::ui::Text::create(offText, kLabelFont, kLabelSize);
    if (m_onText) m_onText->setColor(tess::Color3B::BLACK);
    if (m_offText) m_offText->setColor(tess::Color3B::BLACK);
    const float onWidth = m_onText ? m_onText->getContentSize().width : 0.0f;
    const float offWidth = m_offText ? m_offText->getContentSize().width : 0.0f;
    const float knobWidth = std::max(onWidth, offWidth) + kKnobPadding;
    const float width = knobWidth + kKnobTravel;

    loadTextures(trackImage, trackImage, "", TextureResType::LOCAL);
    setScale9Enabled(true);
    setContentSize(tess::Size(width, height));

    m_knob = tess::ui::ImageView::create(knobImage, TextureResType::LOCAL);
    if (m_knob != nullptr) {
        m_knob->setScale9Enabled(true);
        m_knob->setContentSize(tess::Size(knobWidth, height));
        m_knob->setPositionY(height / 2);
        addChild(m_knob);
    }
    if (m_onText != nullptr) {
        m_onText->setPosition(tess::Vec2(knobWidth / 2, height / 2));
        addChild(m_onText);
    }
    if (m_offText != nullptr) {
        m_offText->setPosition(tess::Vec2(width - knobWidth / 2, height / 2));
        addChild(m_offText);
    }
    updatePos();
}

void SwitchButton::setState(bool state) {
    m_state = state;
    updatePos();
}

// With a knob 104 wide on a switch 134 wide, on centres the knob at 52 and off at 82. A switch
// without its knob or a label is left as it is, so before loadButton setState merely stores the
// state.
void SwitchButton::updatePos() {
    if (m_knob == nullptr || m_onText == nullptr || m_offText == nullptr) {
        return;
    }
    const float knobWidth = m_knob->getContentSize().width;
    const float width = getContentSize().width;
    m_onText->setPositionX(knobWidth / 2);
    m_offText->setPositionX(width - knobWidth / 2);
    m_onText->setVisible(m_state);
    m_offText->setVisible(!m_state);
    m_knob->setPositionX(m_state ? knobWidth / 2 : width - knobWidth / 2);
}

bool SwitchButton::onTouchBegan(tess::Touch* touch, tess::Event* event) {
    const bool taken = tess::ui::Button::onTouchBegan(touch, event);
    m_moveDirection = kNone;
    m_isMoved = false;
    return taken;
}

void SwitchButton::onTouchMoved(tess::Touch* touch, tess::Event* /*event*/) {
    const tess::Vec2 now = convertToNodeSpace(touch->getLocation());
    const tess::Vec2 before = convertToNodeSpace(touch->getPreviousLocation());
    const float dx = now.x - before.x;
    tess::ui::Text* visible = m_state ? m_onText : m_offText;
    // Steps are judged singly, not summed: three moves of 8 units leave m_isMoved false, and the
    // release counts as a tap.
    if (dx > kDragStep || dx < -kDragStep) {
        m_isMoved = true;
        m_moveDirection = dx > 0 ? kRight : kLeft;
        if (m_knob != nullptr && visible != nullptr) {
            const float half = m_knob->getContentSize().width / 2;
            const float width = getContentSize().width;
            // The knob starts within its range, so just the end it moves towards needs a bound: 52
            // + 40 is cut to 82.
            const float x = dx > 0 ? std::min(m_knob->getPositionX() + dx, width - half)
                                   : std::max(m_knob->getPositionX() + dx, half);
            m_knob->setPositionX(x);
            visible->setPositionX(x);
        }
    }
}

void SwitchButton::onTouchEnded(tess::Touch* touch, tess::Event* event) {
    if (!pressActs()) { // turned down: as a cancelled touch
        onTouchCancelled(touch, event);
        return;
    }
    // The callback may remove the switch from its parent; this reference keeps it alive for the
    // updatePos and the reset after it.
    retain();
    bool report = false;
    if (m_isMoved) {
        m_isMoved = false;
        // A drag sets the state instead of flipping it, so dragging towards the end where the knob
        // already rests reports the same state again.
        if (m_moveDirection == kRight) {
            m_state = false;
            report = true;
        } else if (m_moveDirection == kLeft) {
            m_state = true;
            report = true;
        }
    } else {
        m_state = !m_state;
        report = true;
    }
    // getState gives the new state here. updatePos runs afterwards, so a setState made inside the
    // callback decides where the knob ends up.
    if (report && m_callback) {
        m_callback(this);
    }
    updatePos();
    m_moveDirection = kNone;
    release();
}

// The drag left m_state alone, so updatePos returns the knob and its label to where they began.
void SwitchButton::onTouchCancelled(tess::Touch* /*touch*/, tess::Event* /*event*/) {
    m_moveDirection = kNone;
    m_isMoved = false;
    updatePos();
}
