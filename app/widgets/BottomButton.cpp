/*
 * Builds a bar with up to two buttons and passes clicks on them to callbacks supplied by the
 * caller. create stores both callbacks before loadTwoButton builds the children; the click
 * listeners look the callbacks up at click time, so one replaced later takes effect. The right
 * button is laid out first because the left one is placed from its position and size.
 */
#include "app/widgets/BottomButton.h"

#include "app/common/Globals.h"
#include "engine/ui/UIText.h"

using tess::ui::Button;
using tess::ui::Text;
using tess::ui::Widget;

BottomButton* BottomButton::create(tess::Size size, std::string leftText, std::string rightText,
                                   const Callback& leftCallback, const Callback& rightCallback) {
    auto* bar = new BottomButton();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    bar->addRightButtonCallback(rightCallback);
    bar->addLeftButtonCallback(leftCallback);
    bar->loadTwoButton(size, leftText, rightText);
    return bar;
}

bool BottomButton::init() {
    return Layout::init();
}

void BottomButton::loadTwoButton(tess::Size size, std::string leftText, std::string rightText) {
    setContentSize(size);
    const float height = getContentSize().height;

    m_rightButton = Button::create(AppButtonBG, "", "", Widget::TextureResType::LOCAL);
    if (!m_rightButton) {
        // Leaves before the left button is made, so both getters then return null.
        return;
    }
    m_rightButton->setScale9Enabled(true);
    m_rightButton->setName("right");
    Text* rightLabel = Text::create(rightText, FONT_Regular, app_size_large);
    rightLabel->setColor(tess::Color3B(255, 255, 255));
    // Without a text the button keeps the size it was created with, and rightSize below picks up
    // whichever applies.
    if (!rightText.empty()) {
        m_rightButton->setContentSize(tess::Size(kRightButtonWidth, height));
    }
    const tess::Size rightSize = m_rightButton->getContentSize();
    rightLabel->setPosition(tess::Vec2(rightSize.width * 0.5f, rightSize.height * 0.5f));
    m_rightButton->addChild(rightLabel);
    // The position is the button's centre, hence the half width: in a bar 1000 wide the right edge
    // is at 950 and the centre of a 200 wide button at 850.
    m_rightButton->setPosition(tess::Vec2(size.width * kRightEdge - rightSize.width / 2, height / 2));
    m_rightButton->addClickEventListener([this](tess::Ref* sender) { rightBtnEvent(sender); });
    addChild(m_rightButton);

    m_leftButton = Button::create();
    if (!m_leftButton) {
        return;
    }
    m_leftButton->setScale9Enabled(true);
    Text* leftLabel = Text::create(leftText, FONT_Regular, app_size_large);
    leftLabel->setColor(AppFontColor);
    if (!leftText.empty()) {
        m_leftButton->setContentSize(tess::Size(leftLabel->getContentSize().width + BUTTON_MARGIN, height));
    }
    const tess::Size leftSize = m_leftButton->getContentSize();
    leftLabel->setPosition(tess::Vec2(leftSize.width * 0.5f, leftSize.height * 0.5f));
    // With the right button spanning 750 to 950, the left one ends at 730, which is 750 less the
    // gap of 20. Without a right text it ends at 950 itself.
    if (!rightText.empty()) {
        const tess::Vec2 right = m_rightButton->getPosition();
        m_leftButton->setPosition(
            tess::Vec2(right.x - rightSize.width / 2 - kButtonGap - leftSize.width / 2, right.y));
    } else {
        m_leftButton->setPosition(tess::Vec2(size.width * kRightEdge - leftSize.width / 2, height * 0.5f));
    }
    m_leftButton->addChild(leftLabel);
    m_leftButton->addClickEventListener([this](tess::Ref* sender) { leftBtnEvent(sender); });
    addChild(m_leftButton);
}

void BottomButton::rightBtnEvent(tess::Ref*) {
    // The callback may remove the bar from its parent; the extra reference keeps the bar and the
    // stored callback alive until the call returns.
    retain();
    if (m_rightCallback) {
        m_rightCallback(this);
    }
    release();
}

void BottomButton::leftBtnEvent(tess::Ref*) {
    retain();
    if (m_leftCallback) {
        m_leftCallback(this);
    }
    release();
}

void BottomButton::setRightEnable(bool enable) {
    // Finds the button by the name given in loadTwoButton, so the two strings must stay the same.
    // Before the button exists this does nothing.
    auto* right = dynamic_cast<Widget*>(getChildByName("right"));
    if (right) {
        right->setEnabled(enable);
        right->setBright(enable);
    }
}
