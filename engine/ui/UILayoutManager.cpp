#include "engine/ui/UILayoutManager.h"

#include "engine/ui/UILayoutParameter.h"
#include "engine/ui/UIWidget.h"

#include <new>

namespace tess {
namespace ui {

namespace {

template <class T>
T* autoreleased(T* object) {
    if (object) {
        object->autorelease();
    }
    return object;
}

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

} // namespace

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return autoreleased(new (std::nothrow) LinearVerticalLayoutManager());
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> children = layout->getLayoutElements();
    float top = layoutSize.height;
    for (Node* child : children) {
        auto* protocol = dynamic_cast<LayoutParameterProtocol*>(child);
        if (!protocol) {
            continue;
        }
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(protocol->getLayoutParameter());
        if (!parameter) {
            continue;
        }
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getContentSize();
        float x = ap.x * cs.width;
        float y = top - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case Gravity::RIGHT:
            x = layoutSize.width - (1.0f - ap.x) * cs.width;
            break;
        case Gravity::CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - cs.width * (0.5f - ap.x);
            break;
        default:
            break;
        }
        const Margin& m = parameter->getMargin();
        x += m.left;
        y -= m.top;
        child->Node::setPosition(x, y);
        top = child->getPositionY() - ap.y * cs.height - m.bottom;
    }
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return autoreleased(new (std::nothrow) LinearHorizontalLayoutManager());
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> children = layout->getLayoutElements();
    float left = 0.0f;
    for (Node* child : children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) {
            continue;
        }
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
        if (!parameter) {
            continue;
        }
        const Vec2 ap = widget->getAnchorPoint();
        const Size cs = widget->getContentSize();
        float x = left + ap.x * cs.width;
        float y = layoutSize.height - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case Gravity::BOTTOM:
            y = ap.y * cs.height;
            break;
        case Gravity::CENTER_VERTICAL:
            y = layoutSize.height / 2.0f - cs.height * (0.5f - ap.y);
            break;
        default:
            break;
        }
        const Margin& m = parameter->getMargin();
        x += m.left;
        y -= m.top;
        widget->setPosition(Vec2(x, y));
        left = widget->getRightBoundary() + m.right;
    }
}

RelativeLayoutManager* RelativeLayoutManager::create() {
    return autoreleased(new (std::nothrow) RelativeLayoutManager());
}

Vector<Widget*> RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout) {
    const Vector<Node*> children = layout->getLayoutElements();
    Vector<Widget*> widgets;
    for (Node* child : children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) {
            continue;
        }
        auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
        if (!parameter) {
            continue;
        }
        parameter->_placed = false;
        ++_unlayoutChildrenCount;
        widgets.pushBack(widget);
    }
    return widgets;
}

Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget) {
    auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty()) {
        return nullptr;
    }
    for (Widget* sibling : _widgetChildren) {
        auto* siblingParameter = dynamic_cast<RelativeLayoutParameter*>(sibling->getLayoutParameter());
        if (siblingParameter && siblingParameter->getRelativeName() == name) {
            _relativeWidgetLP = siblingParameter;
            return sibling;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::caculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;
    _relativeWidgetLP = nullptr;
    Widget* relative = getRelativeWidget(_widget);
    auto* parameter = dynamic_cast<RelativeLayoutParameter*>(_widget->getLayoutParameter());
    const int align = static_cast<int>(parameter->getAlign());
    const Size L = layout->getLayoutContentSize();
    const Vec2 ap = _widget->getAnchorPoint();
    const Size cs = _widget->getContentSize();

    const bool needsSibling = align >= static_cast<int>(Align::LOCATION_ABOVE_LEFTALIGN) &&
                              align <= static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN);
    if (needsSibling) {
        if (!relative) {
            return true;
        }
        if (_relativeWidgetLP && !_relativeWidgetLP->_placed) {
            return false;
        }
    }

    const float parentTop = L.height - (1.0f - ap.y) * cs.height;
    const float parentCentreX = 0.5f * L.width - cs.width * (0.5f - ap.x);
    const float parentCentreY = 0.5f * L.height - cs.height * (0.5f - ap.y);
    const float parentRight = L.width - (1.0f - ap.x) * cs.width;
    float rLeft = 0.0f, rRight = 0.0f, rTop = 0.0f, rBottom = 0.0f;
    Size rs;
    if (relative) {
        rLeft = relative->getLeftBoundary();
        rRight = relative->getRightBoundary();
        rTop = relative->getTopBoundary();
        rBottom = relative->getBottomBoundary();
        rs = relative->getContentSize();
    }
    const float aboveY = rTop + ap.y * cs.height;
    const float belowY = rBottom - (1.0f - ap.y) * cs.height;
    const float centreOnX = rLeft + 0.5f * rs.width + ap.x * cs.width - 0.5f * cs.width;
    const float centreOnY = rBottom + 0.5f * rs.height + ap.y * cs.height - 0.5f * cs.height;
    const float leftOfX = rLeft - (1.0f - ap.x) * cs.width;
    const float rightOfX = rRight + ap.x * cs.width;

    float& x = _finalPositionX;
    float& y = _finalPositionY;
    switch (static_cast<Align>(align)) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT: x = ap.x * cs.width; y = parentTop; break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL: x = parentCentreX; y = parentTop; break;
    case Align::PARENT_TOP_RIGHT: x = parentRight; y = parentTop; break;
    case Align::PARENT_LEFT_CENTER_VERTICAL: x = ap.x * cs.width; y = parentCentreY; break;
    case Align::CENTER_IN_PARENT: x = parentCentreX; y = parentCentreY; break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL: x = parentRight; y = parentCentreY; break;
    case Align::PARENT_LEFT_BOTTOM: x = ap.x * cs.width; y = ap.y * cs.height; break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL: x = parentCentreX; y = ap.y * cs.height; break;
    case Align::PARENT_RIGHT_BOTTOM: x = parentRight; y = ap.y * cs.height; break;
    case Align::LOCATION_ABOVE_LEFTALIGN: x = rLeft + ap.x * cs.width; y = aboveY; break;
    case Align::LOCATION_ABOVE_CENTER: x = centreOnX; y = aboveY; break;
    case Align::LOCATION_ABOVE_RIGHTALIGN: x = rRight - (1.0f - ap.x) * cs.width; y = aboveY; break;
    case Align::LOCATION_LEFT_OF_TOPALIGN: x = leftOfX; y = rTop - (1.0f - ap.y) * cs.height; break;
    case Align::LOCATION_LEFT_OF_CENTER: x = leftOfX; y = centreOnY; break;
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN: x = leftOfX; y = rBottom + ap.y * cs.height; break;
    case Align::LOCATION_RIGHT_OF_TOPALIGN: x = rightOfX; y = rTop - (1.0f - ap.y) * cs.height; break;
    case Align::LOCATION_RIGHT_OF_CENTER: x = rightOfX; y = centreOnY; break;
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN: x = rightOfX; y = rBottom + ap.y * cs.height; break;
    case Align::LOCATION_BELOW_LEFTALIGN: x = rLeft + ap.x * cs.width; y = belowY; break;
    case Align::LOCATION_BELOW_CENTER: x = centreOnX; y = belowY; break;
    case Align::LOCATION_BELOW_RIGHTALIGN: x = rRight - (1.0f - ap.x) * cs.width; y = belowY; break;
    default: break;
    }
    return true;
}

void RelativeLayoutManager::caculateFinalPositionWithRelativeAlign() {
    auto* parameter = dynamic_cast<RelativeLayoutParameter*>(_widget->getLayoutParameter());
    const Margin& m = parameter->getMargin();
    float& x = _finalPositionX;
    float& y = _finalPositionY;
    switch (parameter->getAlign()) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_LEFTALIGN: x += m.left; y -= m.top; break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
    case Align::LOCATION_BELOW_CENTER: y -= m.top; break;
    case Align::PARENT_TOP_RIGHT:
    case Align::LOCATION_LEFT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_RIGHTALIGN: x -= m.right; y -= m.top; break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
    case Align::LOCATION_RIGHT_OF_CENTER: x += m.left; break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
    case Align::LOCATION_LEFT_OF_CENTER: x -= m.right; break;
    case Align::PARENT_LEFT_BOTTOM:
    case Align::LOCATION_ABOVE_LEFTALIGN:
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN: x += m.left; y += m.bottom; break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
    case Align::LOCATION_ABOVE_CENTER: y += m.bottom; break;
    case Align::PARENT_RIGHT_BOTTOM:
    case Align::LOCATION_ABOVE_RIGHTALIGN:
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN: x -= m.right; y += m.bottom; break;
    default: break;
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    _widgetChildren = getAllWidgets(layout);
    while (_unlayoutChildrenCount > 0) {
        for (Widget* widget : _widgetChildren) {
            _widget = widget;
            auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
            if (parameter->_placed) {
                continue;
            }
            if (!caculateFinalPositionWithRelativeWidget(layout)) {
                continue;
            }
            caculateFinalPositionWithRelativeAlign();
            widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            parameter->_placed = true;
        }
        --_unlayoutChildrenCount;
    }
    _widgetChildren.clear();
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
}

} // namespace ui
} // namespace tess
