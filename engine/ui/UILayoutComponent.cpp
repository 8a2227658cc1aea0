#include "engine/ui/UILayoutComponent.h"

#include "engine/2d/Node.h"
#include "engine/ui/UIHelper.h"
#include "engine/ui/UIPageView.h"

#include <algorithm>
#include <new>
#include <typeinfo>

namespace tess {
namespace ui {

LayoutComponent::LayoutComponent() { setName(kName); }

LayoutComponent* LayoutComponent::create() {
    auto* component = new (std::nothrow) LayoutComponent();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    if (!node) {
        return nullptr;
    }
    if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(kName))) {
        return existing;
    }
    LayoutComponent* component = create();
    if (component) {
        node->addComponent(component);
    }
    return component;
}

bool LayoutComponent::init() { return Component::init(); }

Node* LayoutComponent::getOwnerParent() const { return _owner ? _owner->getParent() : nullptr; }

void LayoutComponent::refreshHorizontalMargin() {
    Node* parent = getOwnerParent();
    if (!parent) {
        return;
    }
    const Vec2& position = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    _leftMargin = position.x - anchor.x * size.width;
    _rightMargin = parent->getContentSize().width - (position.x + (1.0f - anchor.x) * size.width);
}

void LayoutComponent::refreshVerticalMargin() {
    Node* parent = getOwnerParent();
    if (!parent) {
        return;
    }
    const Vec2& position = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    _bottomMargin = position.y - anchor.y * size.height;
    _topMargin = parent->getContentSize().height - (position.y + (1.0f - anchor.y) * size.height);
}

void LayoutComponent::setUsingPercentContentSize(bool enabled) {
    _usingPercentWidth = enabled;
    _usingPercentHeight = enabled;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

void LayoutComponent::setPercentWidth(float percent) {
    _percentWidth = percent;
    if (Node* parent = getOwnerParent()) {
        Size size = _owner->getContentSize();
        size.width = parent->getContentSize().width * percent;
        _owner->setContentSize(size);
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPercentHeight(float percent) {
    _percentHeight = percent;
    if (Node* parent = getOwnerParent()) {
        Size size = _owner->getContentSize();
        size.height = parent->getContentSize().height * percent;
        _owner->setContentSize(size);
        refreshVerticalMargin();
    }
}

void LayoutComponent::setPercentWidthEnabled(bool enabled) {
    _usingPercentWidth = enabled;
    if (enabled) {
        _usingStretchWidth = false;
    }
}

void LayoutComponent::setPercentHeightEnabled(bool enabled) {
    _usingPercentHeight = enabled;
    if (enabled) {
        _usingStretchHeight = false;
    }
}

void LayoutComponent::setStretchWidthEnabled(bool enabled) {
    _usingStretchWidth = enabled;
    if (enabled) {
        _usingPercentWidth = false;
    }
}

void LayoutComponent::setStretchHeightEnabled(bool enabled) {
    _usingStretchHeight = enabled;
    if (enabled) {
        _usingPercentHeight = false;
    }
}

const Vec2& LayoutComponent::getAnchorPosition() const { return _owner->getAnchorPoint(); }

void LayoutComponent::setAnchorPosition(const Vec2& anchor) {
    const Rect oldBox = _owner->getBoundingBox();
    _owner->setAnchorPoint(anchor);
    const Rect newBox = _owner->getBoundingBox();
    const Vec2 offset(oldBox.origin.x - newBox.origin.x, oldBox.origin.y - newBox.origin.y);
    const Vec2& position = _owner->getPosition();
    setPosition(Vec2(position.x + offset.x, position.y + offset.y));
}

const Vec2& LayoutComponent::getPosition() const { return _owner->getPosition(); }

void LayoutComponent::setPosition(const Vec2& position) {
    Node* parent = getOwnerParent();
    if (!parent) {
        _owner->setPosition(position);
        return;
    }
    Vec2 applied = position;
    const Size& parentSize = parent->getContentSize();
    if (parentSize.width != 0.0f) {
        _positionPercentX = position.x / parentSize.width;
    } else {
        _positionPercentX = 0.0f;
        if (_usingPositionPercentX) {
            applied.x = 0.0f;
        }
    }
    if (parentSize.height != 0.0f) {
        _positionPercentY = position.y / parentSize.height;
    } else {
        _positionPercentY = 0.0f;
        if (_usingPositionPercentY) {
            applied.y = 0.0f;
        }
    }
    _owner->setPosition(applied);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

void LayoutComponent::setPositionPercentXEnabled(bool enabled) {
    _usingPositionPercentX = enabled;
    if (enabled) {
        _horizontalEdge = HorizontalEdge::NONE;
    }
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled) {
    _usingPositionPercentY = enabled;
    if (enabled) {
        _verticalEdge = VerticalEdge::NONE;
    }
}

void LayoutComponent::setPositionPercentX(float percent) {
    _positionPercentX = percent;
    if (Node* parent = getOwnerParent()) {
        _owner->setPositionX(parent->getContentSize().width * percent);
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPositionPercentY(float percent) {
    _positionPercentY = percent;
    if (Node* parent = getOwnerParent()) {
        _owner->setPositionY(parent->getContentSize().height * percent);
        refreshVerticalMargin();
    }
}

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge) {
    _horizontalEdge = edge;
    if (edge != HorizontalEdge::NONE) {
        _usingPositionPercentX = false;
    }
    Node* parent = getOwnerParent();
    if (!parent) {
        return;
    }
    const float width = parent->getContentSize().width;
    if (width != 0.0f) {
        _positionPercentX = _owner->getPositionX() / width;
    } else {
        _positionPercentX = 0.0f;
        if (_usingPositionPercentX) {
            _owner->setPosition(Vec2(0.0f, _owner->getPositionY()));
        }
    }
    refreshHorizontalMargin();
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge) {
    _verticalEdge = edge;
    if (edge != VerticalEdge::NONE) {
        _usingPositionPercentY = false;
    }
    Node* parent = getOwnerParent();
    if (!parent) {
        return;
    }
    const float height = parent->getContentSize().height;
    if (height != 0.0f) {
        _positionPercentY = _owner->getPositionY() / height;
    } else {
        _positionPercentY = 0.0f;
        if (_usingPositionPercentY) {
            _owner->setPosition(Vec2(_owner->getPositionX(), 0.0f));
        }
    }
    refreshVerticalMargin();
}

namespace {

// An extent set on the owner becomes its share of the parent's extent; in
// a parent of extent 0 the share is 0, and an owner sized by its share
// then gets extent 0 as well.
void takeShare(float& extent, float parentExtent, bool sizedByShare, float& share) {
    if (parentExtent != 0.0f) {
        share = extent / parentExtent;
        return;
    }
    share = 0.0f;
    if (sizedByShare) {
        extent = 0.0f;
    }
}

} // namespace

const Size& LayoutComponent::getSize() const { return _owner->getContentSize(); }

void LayoutComponent::setSize(const Size& size) {
    Node* parent = getOwnerParent();
    if (!parent) {
        _owner->setContentSize(size);
        return;
    }
    Size applied = size;
    const Size& parentSize = parent->getContentSize();
    takeShare(applied.width, parentSize.width, _usingPercentWidth, _percentWidth);
    takeShare(applied.height, parentSize.height, _usingPercentHeight, _percentHeight);
    _owner->setContentSize(applied);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

float LayoutComponent::getSizeWidth() const { return _owner->getContentSize().width; }

void LayoutComponent::setSizeWidth(float width) {
    Size size = _owner->getContentSize();
    size.width = width;
    Node* parent = getOwnerParent();
    if (parent) {
        takeShare(size.width, parent->getContentSize().width, _usingPercentWidth, _percentWidth);
    }
    _owner->setContentSize(size);
    refreshHorizontalMargin();
}

float LayoutComponent::getSizeHeight() const { return _owner->getContentSize().height; }

void LayoutComponent::setSizeHeight(float height) {
    Size size = _owner->getContentSize();
    size.height = height;
    Node* parent = getOwnerParent();
    if (parent) {
        takeShare(size.height, parent->getContentSize().height, _usingPercentHeight, _percentHeight);
    }
    _owner->setContentSize(size);
    refreshVerticalMargin();
}

namespace {

// Both edge enumerations in one order: none, the low edge (left, bottom),
// the high edge (right, top), the centre.
enum class AxisEdge : int { NONE = 0, LOW = 1, HIGH = 2, CENTER = 3 };
static_assert(static_cast<int>(LayoutComponent::HorizontalEdge::RIGHT) == static_cast<int>(AxisEdge::HIGH) &&
                  static_cast<int>(LayoutComponent::VerticalEdge::TOP) == static_cast<int>(AxisEdge::HIGH) &&
                  static_cast<int>(LayoutComponent::HorizontalEdge::CENTER) == static_cast<int>(AxisEdge::CENTER) &&
                  static_cast<int>(LayoutComponent::VerticalEdge::CENTER) == static_cast<int>(AxisEdge::CENTER),
              "the edge enumerations share one order");

// What the refresh reads for one axis of the owner.
struct Axis {
    AxisEdge edge;
    bool stretch;
    bool percentSize;
    bool positionPercent;
    float sizePercent;
    float positionPercentValue;
    float lowMargin;
    float highMargin;
    float anchor;
};

// One axis of the refresh: the owner's extent and position along it, in a
// parent of the given extent.
void refreshAxis(const Axis& a, bool percentOnly, float parent, float& extent, float& position) {
    switch (a.edge) {
    case AxisEdge::NONE:
        if (a.stretch && !percentOnly) {
            extent = parent * a.sizePercent;
            position = a.lowMargin + a.anchor * extent;
        } else {
            if (a.positionPercent) {
                position = parent * a.positionPercentValue;
            }
            if (a.percentSize) {
                extent = parent * a.sizePercent;
            }
        }
        break;
    case AxisEdge::LOW:
    case AxisEdge::HIGH:
        if (percentOnly) {
            break;
        }
        if (a.percentSize || a.stretch) {
            extent = parent * a.sizePercent;
        }
        position = a.edge == AxisEdge::LOW ? a.lowMargin + a.anchor * extent
                                           : parent - (a.highMargin + (1.0f - a.anchor) * extent);
        break;
    case AxisEdge::CENTER:
        if (percentOnly) {
            break;
        }
        if (a.stretch) {
            extent = std::max(0.0f, parent - a.lowMargin - a.highMargin);
            position = a.lowMargin + a.anchor * extent;
        } else {
            if (a.percentSize) {
                extent = parent * a.sizePercent;
            }
            position = parent * a.positionPercentValue;
        }
        break;
    }
}

} // namespace

void LayoutComponent::refreshLayout() {
    if (!_active || !_owner) {
        return;
    }
    Node* parent = getOwnerParent();
    if (!parent) {
        return;
    }
    const Size& parentSize = parent->getContentSize();
    const Vec2& anchor = _owner->getAnchorPoint();
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    refreshAxis({static_cast<AxisEdge>(_horizontalEdge), _usingStretchWidth, _usingPercentWidth,
                 _usingPositionPercentX, _percentWidth, _positionPercentX, _leftMargin, _rightMargin,
                 anchor.x},
                _percentOnly, parentSize.width, size.width, position.x);
    refreshAxis({static_cast<AxisEdge>(_verticalEdge), _usingStretchHeight, _usingPercentHeight,
                 _usingPositionPercentY, _percentHeight, _positionPercentY, _bottomMargin, _topMargin,
                 anchor.y},
                _percentOnly, parentSize.height, size.height, position.y);

    _owner->setPosition(position);
    _owner->setContentSize(size);
    if (typeid(*_owner) == typeid(PageView)) {
        // A page view lays its pages out first; then each page's children.
        auto* pageView = static_cast<PageView*>(_owner);
        pageView->forceDoLayout();
        const Vector<Layout*> pages = pageView->getPages();
        for (Layout* page : pages) {
            Helper::doLayout(page);
        }
    } else {
        Helper::doLayout(_owner);
    }
}

} // namespace ui
} // namespace tess
