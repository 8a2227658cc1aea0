/*
 * Builds a column between two buttons and passes calls through to it, with a null check in each so
 * that they can come before loadLayout. Values set that early are dropped, not kept for later.
 * Filling and jumping are separate paths: a fill leaves the strip where it is, a jump also brings
 * it home.
 */
#include "app/widgets/EditDateCell.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIButton.h"

#include <new>

EditDateCell* EditDateCell::create() {
    return tess::initAutoreleased(new (std::nothrow) EditDateCell());
}

bool EditDateCell::init() {
    return tess::Node::init();
}

void EditDateCell::loadLayout(tess::Size size) {
    setContentSize(size);
    using ResType = tess::ui::Widget::TextureResType;
    m_upperButton = tess::ui::Button::create("", "", "", ResType::LOCAL);
    m_upperButton->setRotation(270);
    // The upper button's height is used for both buttons and is taken off the column twice.
    const float buttonHeight = m_upperButton->getContentSize().height;
    m_upperButton->setPosition(tess::Vec2(size.width / 2, size.height - buttonHeight / 2));
    addChild(m_upperButton);

    m_lowerButton = tess::ui::Button::create("", "", "", ResType::LOCAL);
    m_lowerButton->setRotation(90);
    m_lowerButton->setPosition(tess::Vec2(size.width / 2, buttonHeight / 2));
    addChild(m_lowerButton);

    m_column = EditCellScrollView::create();
    // On failure the cell stays usable as a node with two buttons, and the forwarding calls keep
    // giving their defaults.
    if (!m_column) {
        return;
    }
    m_column->loadLayout(tess::Size(size.width, size.height - 2 * buttonHeight));
    m_column->setPosition(tess::Vec2(0, buttonHeight));
    addChild(m_column);
}

void EditDateCell::setType(TextType type) {
    if (m_column) {
        m_column->setType(type);
    }
}

TextType EditDateCell::getType() const {
    return m_column ? m_column->getType() : TEXT_TYPE_NONE;
}

void EditDateCell::setNumber(int current, int minimum, int maximum) {
    if (m_column) {
        m_column->setNumber(current, minimum, maximum);
    }
}

void EditDateCell::setCycle(bool cycle) {
    if (m_column) {
        m_column->setCycle(cycle);
    }
}

bool EditDateCell::getCycle() const {
    return m_column ? m_column->getCycle() : true;
}

void EditDateCell::pushbackString(std::string text) {
    if (m_column) {
        m_column->pushbackString(std::move(text));
    }
}

int EditDateCell::getCurNumber() const {
    return m_column ? m_column->getCurNumber() : 0;
}

void EditDateCell::setMovedEndCallback(std::function<void(tess::Ref*)> callback) {
    if (m_column) {
        m_column->setMovedEndCallback(std::move(callback));
    }
}

// Suits a column that has not moved yet, since the labels are refilled without being put back.
void EditDateCell::updateLayout() {
    if (m_column) {
        m_column->updateData();
    }
}

void EditDateCell::setShowString(int value) {
    if (m_column) {
        m_column->setShowString(value);
        // The column's setShowString just stores the value; the reset draws it. Neither runs the
        // moved-end callback nor counts as a movement by the person.
        m_column->resetLayout();
    }
}

void EditDateCell::setEnable(bool enable) {
    if (m_column) {
        m_column->setTouchEnabled(enable);
    }
}

std::string EditDateCell::getCurString(int) const {
    return m_column ? m_column->getCurString(m_column->getCurNumber()) : std::string();
}
