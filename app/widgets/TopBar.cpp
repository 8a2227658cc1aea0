/*
 * Lays out a screen's title bar and keeps the title clear of the widgets at its ends. init sets
 * the bar's size, which loadLayout and placeEndWidget read to place their pieces, so it has to
 * come first. Changes to the title or to an end widget finish in fitTitle, which cuts the text
 * anew.
 */
#include "app/widgets/TopBar.h"
#include "app/common/Globals.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/Log.h"

#include <algorithm>

using tess::ui::Text;
using tess::ui::Widget;

TopBar* TopBar::createLayout(std::string title) {
    TopBar* bar = create();
    if (bar) {
        bar->loadLayout(title);
    }
    return bar;
}

TopBar* TopBar::create() {
    auto* bar = new TopBar();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool TopBar::init() {
    if (!Layout::init()) {
        return false;
    }
    m_title = nullptr;
    m_rightButton = nullptr;
    m_leftButton = nullptr;
    setContentSize(tess::Size(WINSIZE.width, fTopBarHeight));
    return true;
}

void TopBar::loadLayout(std::string title) {
    m_title = Text::create("", FONT_Regular, app_size_large);
    if (!m_title) {
        return;
    }
    const tess::Size size = getContentSize();
    m_title->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    addChild(m_title);
    m_titleWhole = title;
    fitTitle();
}

void TopBar::setTitle(std::string text) {
    TESS_CHECK(m_title != nullptr, "TopBar::setTitle needs a bar made by createLayout");
    m_titleWhole = text;
    fitTitle();
}

// On a bar 640 wide with left at 100 and right at 600, the centre 320 is 220 and 280 away, so the
// title gets 2 * 220 = 440. The bound of 0 covers an end widget that reaches past the centre.
// Cutting starts from m_titleWhole, so characters dropped earlier come back when the room grows.
void TopBar::fitTitle() {
    if (!m_title) {
        return;
    }
    const float width = getContentSize().width;
    const float gap = static_cast<float>(UI_MARGIN) / 2;
    float left = static_cast<float>(UI_MARGIN);
    float right = width - static_cast<float>(UI_MARGIN);
    if (m_leftButton) {
        left = std::max(left, m_leftButton->getBoundingBox().getMaxX() + gap);
    }
    if (m_rightButton) {
        right = std::min(right, m_rightButton->getBoundingBox().getMinX() - gap);
    }
    // The title stays centred: its room is twice the nearer end's distance.
    const float centre = m_title->getPositionX();
    UIUtils::showFitted(m_title, m_titleWhole, std::max(0.0f, 2 * std::min(centre - left, right - centre)));
}

void TopBar::placeEndWidget(Widget*& slot, Widget* widget, bool right, tess::Size offset) {
    if (slot) {
        removeChild(slot, true);
    }
    slot = widget;
    if (!widget) {
        fitTitle();
        return;
    }
    widget->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    const tess::Size size = getContentSize();
    const float half = widget->getContentSize().width / 2;
    const float x = right ? size.width - UI_MARGIN - half + offset.width : UI_MARGIN + half + offset.width;
    widget->setPosition(tess::Vec2(x, size.height / 2 + offset.height));
    addChild(widget);
    fitTitle();
}

void TopBar::addRightButtion(Widget* widget, tess::Size offset) {
    placeEndWidget(m_rightButton, widget, true, offset);
}

void TopBar::addLeftButtion(Widget* widget, tess::Size offset) {
    placeEndWidget(m_leftButton, widget, false, offset);
}

void TopBar::setRightButtonVisiable(bool visible) {
    if (m_rightButton) {
        m_rightButton->setVisible(visible);
    }
}

void TopBar::setLeftButtonVisiable(bool visible) {
    if (m_leftButton) {
        m_leftButton->setVisible(visible);
    }
}

// Both widgets end up with touch enabled, even one whose touch was off before.
void TopBar::setButtonEnableTouch() {
    for (Widget* widget : {m_rightButton, m_leftButton}) {
        if (widget) {
            widget->setTouchEnabled(false);
            widget->setTouchEnabled(true);
        }
    }
}
