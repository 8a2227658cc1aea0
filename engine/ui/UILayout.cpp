#include "engine/ui/UILayout.h"

#include "engine/2d/Layer.h"
#include "engine/base/ObjectFactory.h"

#include <new>

namespace tess {
namespace ui {

namespace {

// Background layers sit below every other part of the layout.
constexpr int kBackGroundColorZOrder = -2;
constexpr int kBackGroundTag = -1;

const ObjectFactory::TInfo s_layoutType("Layout", &Layout::createInstance);

} // namespace

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Ref* Layout::createInstance() { return create(); }

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    return true;
}

std::string Layout::getDescription() const { return "Layout"; }

// ---- children ----

void Layout::addChild(Node* child) {
    if (!child) {
        Widget::addChild(child);
        return;
    }
    Layout::addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (!child) {
        Widget::addChild(child, localZOrder);
        return;
    }
    Layout::addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, localZOrder, tag);
    _layoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, localZOrder, name);
    _layoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _layoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _layoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _layoutDirty = true;
}

void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    if (!child) {
        return;
    }
    switch (_layoutType) {
    case Type::ABSOLUTE:
        break;
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (!dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter())) {
            child->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case Type::RELATIVE:
        if (!dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter())) {
            child->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    }
}

// ---- lifecycle and drawing ----

void Layout::onEnter() {
    Widget::onEnter();
    _layoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() { Widget::onExit(); }

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    adaptRenderers();
    doLayout();
    Widget::visit(renderer, parentTransform, parentFlags);
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    _layoutDirty = true;
    _clippingRectDirty = true;
    if (_colorLayer) {
        _colorLayer->setContentSize(_contentSize);
    }
    if (_gradientLayer) {
        _gradientLayer->setContentSize(_contentSize);
    }
}

// ---- clipping ----

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) {
        return;
    }
    _clippingEnabled = enabled;
    _clippingRectDirty = true;
}

// ---- layout ----

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    for (Node* child : getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            supplyTheLayoutParameterLackToChild(widget);
        }
    }
    _layoutDirty = true;
}

void Layout::forceDoLayout() {
    requestDoLayout();
    doLayout();
}

LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    default:
        return nullptr;
    }
}

void Layout::doLayout() {
    if (!_layoutDirty) {
        return;
    }
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) {
        manager->doLayout(this);
    }
    _layoutDirty = false;
}

// ---- background ----

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (type == _colorType) {
        return;
    }
    switch (_colorType) {
    case BackGroundColorType::NONE:
        if (_colorLayer) {
            removeProtectedChild(_colorLayer, true);
            _colorLayer = nullptr;
        }
        if (_gradientLayer) {
            removeProtectedChild(_gradientLayer, true);
            _gradientLayer = nullptr;
        }
        break;
    case BackGroundColorType::SOLID:
        if (_colorLayer) {
            removeProtectedChild(_colorLayer, true);
            _colorLayer = nullptr;
        }
        break;
    case BackGroundColorType::GRADIENT:
        if (_gradientLayer) {
            removeProtectedChild(_gradientLayer, true);
            _gradientLayer = nullptr;
        }
        break;
    }
    _colorType = type;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        _colorLayer = LayerColor::create();
        if (_colorLayer) {
            _colorLayer->setContentSize(_contentSize);
            _colorLayer->setOpacity(_cOpacity);
            _colorLayer->setColor(_cColor);
            addProtectedChild(_colorLayer, kBackGroundColorZOrder, kBackGroundTag);
        }
        break;
    case BackGroundColorType::GRADIENT:
        _gradientLayer = LayerGradient::create();
        if (_gradientLayer) {
            _gradientLayer->setContentSize(_contentSize);
            _gradientLayer->setOpacity(_cOpacity);
            _gradientLayer->setStartColor(_gStartColor);
            _gradientLayer->setEndColor(_gEndColor);
            _gradientLayer->setVector(_alongVector);
            addProtectedChild(_gradientLayer, kBackGroundColorZOrder, kBackGroundTag);
        }
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    _cColor = color;
    if (_colorLayer) {
        _colorLayer->setColor(color);
    }
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _gStartColor = startColor;
    if (_gradientLayer) {
        _gradientLayer->setStartColor(startColor);
    }
    _gEndColor = endColor;
    if (_gradientLayer) {
        _gradientLayer->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _cOpacity = opacity;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        if (_colorLayer) {
            _colorLayer->setOpacity(opacity);
        }
        break;
    case BackGroundColorType::GRADIENT:
        if (_gradientLayer) {
            _gradientLayer->setOpacity(opacity);
        }
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _alongVector = vector;
    if (_gradientLayer) {
        _gradientLayer->setVector(vector);
    }
}

} // namespace ui
} // namespace tess
