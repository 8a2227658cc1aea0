#include "app/widgets/TopBar.h"
#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "engine/base/Log.h"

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
    m_title = Text::create(shown::bounded(title), FONT_Regular, app_size_large);
    if (!m_title) {
        return;
    }
    const tess::Size size = getContentSize();
    m_title->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    addChild(m_title);
}

void TopBar::setTitle(std::string text) {
    TESS_CHECK(m_title != nullptr, "TopBar::setTitle needs a bar made by createLayout");
    m_title->setString(shown::bounded(text));
}

void TopBar::placeEndWidget(Widget*& slot, Widget* widget, bool right, tess::Size offset) {
    if (slot) {
        removeChild(slot, true);
    }
    slot = widget;
    if (!widget) {
        return;
    }
    widget->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    const tess::Size size = getContentSize();
    const float half = widget->getContentSize().width / 2;
    const float x = right ? size.width - UI_MARGIN - half + offset.width : UI_MARGIN + half + offset.width;
    widget->setPosition(tess::Vec2(x, size.height / 2 + offset.height));
    addChild(widget);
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

void TopBar::setButtonEnableTouch() {
    for (Widget* widget : {m_rightButton, m_leftButton}) {
        if (widget) {
            widget->setTouchEnabled(false);
            widget->setTouchEnabled(true);
        }
    }
}
