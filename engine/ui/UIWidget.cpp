/*
 * Base behaviour of the widgets: touch, press looks, sizes and positions, cloning and focus. A
 * touch runs from the listener made by setTouchEnabled through the hit and clipping tests to the
 * highlight, the parent widgets and then the callbacks. A size change ends in onSizeChanged, which
 * makes the child widgets work out their own size and place again, so layout flows from parent to
 * child. Subclasses join in through the empty hooks for renderer, press looks and fitting. When
 * the layout component is enabled, percent settings go to it instead of being worked out here. The
 * focused widget, the keypad controller and the press rule are static and so shared by all
 * widgets.
 */
#include "engine/ui/UIWidget.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventFocus.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UILayoutComponent.h"

#include <new>
#include <utility>

namespace tess {
namespace ui {

namespace {

// Each component of part divided by whole; 0 where whole is not positive.
Vec2 percentOf(const Vec2& part, const Size& whole) {
    // The axes are handled apart: (50, 20) of a 200 by 0 area gives (0.25, 0), so a parent without
    // a height still yields a usable width.
    return Vec2(whole.width > 0.0f ? part.x / whole.width : 0.0f,
                whole.height > 0.0f ? part.y / whole.height : 0.0f);
}

} // namespace

// Two steps, because init() calls virtual hooks that would not reach a subclass from a
// constructor. A failed allocation or init gives null; deleting a null pointer does nothing, so
// both failures share one path.
Widget* Widget::create() {
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

// Moved by setFocused and cleared by the destructor of the widget it points to, so it does not
// outlive that widget.
Widget* Widget::_focusedWidget = nullptr;
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;
Widget::PressRule Widget::_pressRule;

// Defined here rather than in the header, like the one-line virtuals below:
// the header's versions were compiled again into every file defining a
// subclass.
Widget::Widget() = default;

bool Widget::isFlippedX() const { return _flippedX; }
bool Widget::isFlippedY() const { return _flippedY; }
const Size& Widget::getLayoutSize() { return _contentSize; }
// By default the widget is its own renderer. A subclass that draws through a child overrides this
// and the size below, and the sizing code then follows that child.
Node* Widget::getVirtualRenderer() { return this; }
Size Widget::getVirtualRendererSize() const { return _contentSize; }
void Widget::initRenderer() {}
void Widget::onPressStateChangedToNormal() {}
void Widget::onPressStateChangedToPressed() {}
void Widget::onPressStateChangedToDisabled() {}
void Widget::adaptRenderers() {}
void Widget::copySpecialProperties(Widget* /*model*/) {}

// The listener's functions capture this widget, so touch is switched off before anything else
// goes. If the widget holds the shared focus pointer, the keypad controller is deleted with it,
// since it navigates from that widget; keypad navigation then stays off until
// enableDpadNavigation(true) is called again.
Widget::~Widget() {
    setTouchEnabled(false);
    if (_focusedWidget == this) {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
        _focusedWidget = nullptr;
    }
}

bool Widget::init() {
    if (!ProtectedNode::init()) {
        return false;
    }
    // Comes before the calls below: setBright runs a press hook and ignoreContentAdaptWithSize may
    // ask for the renderer's size, and overrides of both may need the renderer that is made here.
    initRenderer();
    setBright(true);
    // This callback is what really moves the focus flags: dispatchFocusEvent only calls it and
    // never sets them itself.
    _focusChangedCallback = [this](Widget* losing, Widget* gaining) { onFocusChange(losing, gaining); };
    _nextFocusedWidgetCallback = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const { return "Widget"; }

void Widget::onEnter() {
    // Sizes and positions given as percents off stage were merely stored. They are resolved here
    // against the parent's present size: 0.5 of a 400 wide parent becomes 200.
    if (!_layoutComponentEnabled) {
        updateSizeAndPosition();
    }
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    // Ends the per-frame update. onEnter above does not schedule it again.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

// Fits the renderers just before drawing, so several size changes between two frames can cost one
// fitting. A hidden widget skips this as well, and its pending fitting waits until it is shown.
void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// ---- state ----

void Widget::setEnabled(bool enabled) {
    FrameDirty::mark();
    _enabled = enabled;
    // Enabling and disabling also change the look. Code that wants an enabled widget with a dull
    // look has to call setBright afterwards, as copyProperties does.
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    FrameDirty::mark();
    _bright = bright;
    if (_bright) {
        // The disabled look leaves _brightStyle as it was, often NORMAL. Without this reset
        // setBrightStyle would see the same style, return early and leave the disabled look in
        // place.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlight) {
    FrameDirty::mark();
    // The flag is kept even when the widget is not bright and shows its disabled look:
    // onTouchEnded reads the flag, not the look, to tell a release from a cancel.
    _highlighted = highlight;
    if (_bright) {
        setBrightStyle(highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    FrameDirty::mark();
    // The hooks run on a real change of style only, so a finger moving inside the widget does not
    // start the pressed look again with every move.
    if (_brightStyle == style) {
        return;
    }
    _brightStyle = style;
    switch (style) {
    case BrightStyle::NORMAL:
        onPressStateChangedToNormal();
        break;
    case BrightStyle::HIGHLIGHT:
        onPressStateChangedToPressed();
        break;
    default:
        break;
    }
}

// Null when the direct parent is a plain node, even if a widget stands further up.
// getAncensterWidget below skips plain nodes instead.
Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(getParent()); }

Widget* Widget::getAncensterWidget(Node* node) {
    if (!node) {
        return nullptr;
    }
    for (Node* parent = node->getParent(); parent; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) {
            return widget;
        }
    }
    return nullptr;
}

// Recurses from one widget ancestor to the next and stops at the first disabled one. The widget's
// own flag is not looked at; callers test isEnabled() themselves.
bool Widget::isAncestorsEnabled() {
    Widget* ancestor = getAncensterWidget(this);
    if (!ancestor) {
        return true;
    }
    if (!ancestor->isEnabled()) {
        return false;
    }
    return ancestor->isAncestorsEnabled();
}

// Plain nodes count here too. The node's own visibility is left to the caller, because the loop
// tests parents only.
bool Widget::isAncestorsVisible(Node* node) {
    for (Node* current = node; current; current = current->getParent()) {
        Node* parent = current->getParent();
        if (parent && !parent->isVisible()) {
            return false;
        }
    }
    return true;
}

void Widget::updateChildrenDisplayedRGBA() {
    setColor(getColor());
    setOpacity(getOpacity());
}

GLProgramState* Widget::getNormalGLProgramState() const {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

GLProgramState* Widget::getGrayGLProgramState() const {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
}

// ---- touch ----

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) {
        return;
    }
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        if (!_touchListener) {
            // Falls back to disabled so that a later call can try again instead of returning at
            // the check above.
            _touchEnabled = false;
            return;
        }
        _touchListener->retain();
        // Each new listener starts out swallowing touches. The single press setting is stored in
        // the widget and survives switching touch off and on; the swallow setting lives in the
        // listener alone, so setSwallowTouches has an effect only after touch is enabled.
        _touchListener->setSwallowTouches(true);
        _touchListener->setTakesSinglePress(_takesSinglePress);
        _touchListener->wouldClaim = [this](Touch* touch) { return wouldClaimTouch(touch); };
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        if (_eventDispatcher) {
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
        }
    } else {
        if (_touchListener) {
            if (_eventDispatcher) {
                _eventDispatcher->removeEventListener(_touchListener);
            }
            _touchListener->release();
            _touchListener = nullptr;
        }
    }
}

void Widget::setSwallowTouches(bool swallow) {
    if (_touchListener) {
        _touchListener->setSwallowTouches(swallow);
    }
}

bool Widget::isSwallowTouches() const { return _touchListener ? _touchListener->isSwallowTouches() : false; }

// Can be called before or after setTouchEnabled: the stored value reaches a future listener, the
// direct call reaches the present one.
void Widget::setTakesSinglePress(bool single) {
    _takesSinglePress = single;
    if (_touchListener) {
        _touchListener->setTakesSinglePress(single);
    }
}

void Widget::addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }

void Widget::addTouchEventListener(Ref* target, SEL_TouchEvent selector) {
    _touchEventTarget = target;
    _touchEventSelector = selector;
}

void Widget::addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventCallback = callback; }

void Widget::addIntEventListener(const ccWidgetEventCallback& callback) { _intEventCallback = callback; }

// The point is tested in the widget's own space, where its rectangle starts at (0, 0) whatever the
// anchor: a 100 by 40 widget spans 0 to 100 and 0 to 40. Scale and rotation, its own or its
// parents', are covered by the transform.
bool Widget::hitTest(const Vec2& pt, const Camera* camera, Vec3* hitPoint) const {
    Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(pt, camera, getWorldToNodeTransform(), rect, hitPoint);
}

// Tells whether the point lies inside the clipping layouts around this widget. It finds the
// nearest one, tests it, and lets that layout ask the same of its own parents. _hitCamera must be
// set before the call. With no clipping layout found the answer is true.
bool Widget::isClippingParentContainsPoint(const Vec2& pt) {
    // Every level is tested through the camera of this touch: a layout's own
    // recorded camera is only known while one of its touches passes through
    // it, and nested clipped layouts must still let the touch through.
    _affectedByClipping = false;
    Widget* clippingParent = nullptr;
    for (Widget* parent = getWidgetParent(); parent; parent = parent->getWidgetParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout && layout->isClippingEnabled()) {
            // Set as soon as a clipping layout is found, even if the point then turns out to lie
            // outside it.
            _affectedByClipping = true;
            clippingParent = layout;
            break;
        }
    }
    if (!clippingParent) {
        return true;
    }
    if (!clippingParent->hitTest(pt, _hitCamera, nullptr)) {
        return false;
    }
    // The layout may have a camera recorded for a touch of its own, so this touch's camera is lent
    // to it for the recursion and the old one is put back.
    const Camera* saved = clippingParent->_hitCamera;
    clippingParent->_hitCamera = _hitCamera;
    bool inside = clippingParent->isClippingParentContainsPoint(pt);
    clippingParent->_hitCamera = saved;
    return inside;
}

// Hands the touch to the direct widget parent, whose interceptTouchEvent by default passes it on
// the same way. The climb ends at a parent that is not a widget or at an override that does not
// forward. The camera travels along so that a parent can run hit tests, and is cleared when the
// call returns.
void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    Widget* parent = getWidgetParent();
    if (!parent) {
        return;
    }
    parent->_hitCamera = _hitCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hitCamera = nullptr;
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    propagateTouchEvent(event, sender, touch);
}

// Answers whether onTouchBegan would take this touch, without highlighting or calling anything.
// The conditions have to stay the same as there, or the answer and the real press would disagree.
bool Widget::wouldClaimTouch(Touch* touch) {
    if (!(isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible(this))) {
        return false;
    }
    const Vec2 location = touch->getLocation();
    const Camera* camera = Camera::getVisitingCamera();
    if (!hitTest(location, camera, nullptr)) {
        return false;
    }
    // The clipping walk reads and writes these two; a question leaves them.
    const Camera* const hitCamera = _hitCamera;
    const bool affectedByClipping = _affectedByClipping;
    _hitCamera = camera;
    const bool inside = isClippingParentContainsPoint(location);
    _hitCamera = hitCamera;
    _affectedByClipping = affectedByClipping;
    return inside;
}

// Returning true claims the touch, so its moves and its end come to this widget; false leaves it
// to other listeners. On a hit the order is highlight, parents, own callbacks, so a callback
// already finds the widget highlighted.
bool Widget::onTouchBegan(Touch* touch, Event* /*unusedEvent*/) {
    _hit = false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible(this)) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr)) {
            // Recorded before the clipping test, which reads it, and kept afterwards because
            // onTouchMoved tests through the camera that saw the press.
            _hitCamera = camera;
            if (isClippingParentContainsPoint(_touchBeganPosition)) {
                _hit = true;
            }
        }
    }
    if (!_hit) {
        return false;
    }
    setHighlighted(true);
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    }
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*unusedEvent*/) {
    _touchMovePosition = touch->getLocation();
    // The highlight follows the finger: sliding off clears it, sliding back restores it. Its state
    // at the release decides between ENDED and CANCELED.
    setHighlighted(hitTest(_touchMovePosition, _hitCamera, nullptr));
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
    }
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* /*unusedEvent*/) {
    _touchEndPosition = touch->getLocation();
    const RefPtr<Widget> hold(this); // while its callbacks run
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
    }
    // Read after the parents were told and before the highlight is cleared. A parent that takes
    // the touch over can therefore clear the highlight during propagation and turn this release
    // into a cancel.
    bool highlighted = _highlighted;
    setHighlighted(false);
    // The press rule is asked only if some listener would hear the release and the finger is still
    // on the widget. Released outside, the listeners get CANCELED and the rule is not run;
    // released inside but refused by the rule, they get CANCELED too and no click. With no
    // listener the release goes through unasked.
    const bool releaseCalls = _touchEventCallback || (_touchEventTarget && _touchEventSelector) || _clickEventCallback;
    if (highlighted && (!releaseCalls || pressActs())) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

// Reported to the widget's own listeners only; the parents are not told from here, unlike at a
// normal end.
void Widget::onTouchCancelled(Touch* /*touch*/, Event* /*unusedEvent*/) {
    setHighlighted(false);
    cancelUpEvent();
}

// One rule serves all widgets. Setting an empty one lets every press act again.
void Widget::setPressRule(PressRule rule) { _pressRule = std::move(rule); }

bool Widget::pressActs() {
    if (!_pressRule) {
        return true;
    }
    const RefPtr<Widget> hold(this); // the rule may show a box or move things
    return _pressRule(this);
}

// The function callback runs first, then the target with its selector; a widget may have both, and
// both are called. The hold matters between the two: the first may remove the widget from its
// parent, and the second still reads its members.
void Widget::pushDownEvent() {
    const RefPtr<Widget> hold(this); // while its callbacks run
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::BEGAN);
    }
    if (_touchEventTarget && _touchEventSelector) {
        (_touchEventTarget->*_touchEventSelector)(this, ui::TouchEventType::BEGAN);
    }
}

void Widget::moveEvent() {
    const RefPtr<Widget> hold(this); // while its callbacks run
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::MOVED);
    }
    if (_touchEventTarget && _touchEventSelector) {
        (_touchEventTarget->*_touchEventSelector)(this, ui::TouchEventType::MOVED);
    }
}

void Widget::releaseUpEvent() {
    const RefPtr<Widget> hold(this); // while its callbacks run
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::ENDED);
    }
    if (_touchEventTarget && _touchEventSelector) {
        (_touchEventTarget->*_touchEventSelector)(this, ui::TouchEventType::ENDED);
    }
    // The click comes last and from here alone, so a listener for touches sees ENDED before a
    // listener for clicks hears of the press.
    if (_clickEventCallback) {
        _clickEventCallback(this);
    }
}

void Widget::cancelUpEvent() {
    const RefPtr<Widget> hold(this); // while its callbacks run
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::CANCELED);
    }
    if (_touchEventTarget && _touchEventSelector) {
        (_touchEventTarget->*_touchEventSelector)(this, ui::TouchEventType::CANCELED);
    }
}

// ---- size and position ----

Size Widget::parentSizeForPercent() const {
    const Node* parent = getParent();
    return parent ? parent->getContentSize() : Size::ZERO;
}

// Keeps two sizes: _customSize is what was asked for, _contentSize what the widget really has. If
// it takes its size from a renderer measuring 80 by 20, asking for 200 by 50 stores 200 by 50 as
// custom size and leaves the content at 80 by 20.
void Widget::setContentSize(const Size& contentSize) {
    ProtectedNode::setContentSize(contentSize);
    _customSize = contentSize;
    if (!_unifySizeEnabled && _ignoreContentAdaptWithSize) {
        _contentSize = getVirtualRendererSize();
    }
    if (!_layoutComponentEnabled && _running) {
        // The percent follows the custom size, not the content size: 200 by 50 in a 400 by 100
        // parent gives (0.5, 0.5). It is skipped off stage, where the percent already stored must
        // survive until onEnter.
        _sizePercent = percentOf(Vec2(_customSize.width, _customSize.height), parentSizeForPercent());
    }
    // Last, because the children read the content size that was settled above.
    onSizeChanged();
}

void Widget::setSize(const Size& size) { setContentSize(size); }

// Percents are fractions: 0.5 is half the parent. On stage the size is worked out at once; off
// stage the custom size stays and the fraction waits for onEnter, which applies it if the size
// type is PERCENT.
void Widget::setSizePercent(const Vec2& percent) {
    if (_layoutComponentEnabled) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            component->setUsingPercentContentSize(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    _sizePercent = percent;
    Size size = _customSize;
    if (_running) {
        Size parentSize = parentSizeForPercent();
        size = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    setContentSize(_ignoreContentAdaptWithSize ? getVirtualRendererSize() : size);
    // setContentSize has just stored its argument as the custom size, and for a widget that
    // follows its renderer that was the renderer's size. The requested size is put back here.
    _customSize = size;
}

// Changes the rule, not the size: without the layout component the new type takes effect at the
// next updateSizeAndPosition.
void Widget::setSizeType(SizeType type) {
    FrameDirty::mark();
    _sizeType = type;
    if (_layoutComponentEnabled) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            component->setUsingPercentContentSize(type == SizeType::PERCENT);
        }
    }
}

// Not const, because the component holds the real value when it is enabled and the member is
// refreshed from it before a reference to it is returned.
const Vec2& Widget::getSizePercent() {
    if (_layoutComponentEnabled) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            _sizePercent = component->getPercentContentSize();
        }
    }
    return _sizePercent;
}

LayoutComponent* Widget::getOrCreateLayoutComponent() { return LayoutComponent::bindLayoutComponent(this); }

// With true the widget takes its renderer's size, with false its custom size. Switching to true
// goes through setContentSize, which also stores the renderer's size as the custom size; switching
// back starts from that size unless another was set.
void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (_unifySizeEnabled) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreContentAdaptWithSize == ignore) {
        return;
    }
    // Set before the call below, since setContentSize reads the flag to choose the size.
    _ignoreContentAdaptWithSize = ignore;
    setContentSize(ignore ? getVirtualRendererSize() : _customSize);
}

// For a renderer whose size has changed. A widget that follows its renderer takes the new size;
// otherwise the custom size is applied again, unchanged, so that onSizeChanged still runs and an
// override can fit the new content.
void Widget::updateContentSizeWithTextureSize(const Size& size) {
    if (_unifySizeEnabled || _ignoreContentAdaptWithSize) {
        setContentSize(size);
    } else {
        setContentSize(_customSize);
    }
}

// Each child widget sets its own size in turn, which brings it here again, so one change reaches
// down through the nested widgets. Children that are plain nodes are passed over.
void Widget::onSizeChanged() {
    if (_layoutComponentEnabled) {
        return;
    }
    for (Node* child : getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            widget->updateSizeAndPosition();
        }
    }
}

void Widget::updateSizeAndPosition() { updateSizeAndPosition(parentSizeForPercent()); }

// Decides which value is the source and which is derived. ABSOLUTE keeps the size and works out
// the percent; PERCENT does the reverse: (0.5, 0.25) of a 400 by 200 parent gives 200 by 50. The
// position follows its own type in the same way, so a widget can have a fixed size at a relative
// place.
void Widget::updateSizeAndPosition(const Size& parentSize) {
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        setContentSize(_ignoreContentAdaptWithSize ? getVirtualRendererSize() : _customSize);
        _sizePercent = percentOf(Vec2(_customSize.width, _customSize.height), parentSize);
        break;
    case SizeType::PERCENT: {
        Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreContentAdaptWithSize ? getVirtualRendererSize() : size);
        _customSize = size;
        break;
    }
    }
    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        // One empty parent dimension makes both percents zero, unlike percentOf, which treats the
        // axes apart.
        _positionPercent = (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
                               ? Vec2::ZERO
                               : Vec2(position.x / parentSize.width, position.y / parentSize.height);
        break;
    case PositionType::PERCENT:
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    // Called for ABSOLUTE too, with the position unchanged, so an override of setPosition sees
    // every update.
    setPosition(position);
}

// On stage the percent is kept in step with a direct move: (100, 50) in a 400 by 200 parent is
// stored as (0.25, 0.25). With the PERCENT type, a parent later widened to 800 then moves the
// widget to x 200 instead of back to its old place.
void Widget::setPosition(const Vec2& pos) {
    if (!_layoutComponentEnabled && _running) {
        if (Widget* parent = getWidgetParent()) {
            const Size& parentSize = parent->getContentSize();
            _positionPercent = (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
                                   ? Vec2::ZERO
                                   : Vec2(pos.x / parentSize.width, pos.y / parentSize.height);
        }
    }
    ProtectedNode::setPosition(pos);
}

// On stage the widget moves at once, whatever its position type. Off stage the value is only
// stored, and onEnter uses it for the PERCENT type; for ABSOLUTE it is worked out anew from the
// position there.
void Widget::setPositionPercent(const Vec2& percent) {
    if (_layoutComponentEnabled) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            component->setPositionPercentX(percent.x);
            component->setPositionPercentY(percent.y);
            component->refreshLayout();
        }
        return;
    }
    _positionPercent = percent;
    if (_running) {
        if (Widget* parent = getWidgetParent()) {
            const Size& parentSize = parent->getContentSize();
            setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
        }
    }
}

// Does not move the widget; the new type counts from the next updateSizeAndPosition.
void Widget::setPositionType(PositionType type) {
    _positionType = type;
    if (_layoutComponentEnabled) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            const bool percent = type == PositionType::PERCENT;
            component->setPositionPercentXEnabled(percent);
            component->setPositionPercentYEnabled(percent);
        }
    }
}

const Vec2& Widget::getPositionPercent() {
    if (_layoutComponentEnabled) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            _positionPercent = Vec2(component->getPositionPercentX(), component->getPositionPercentY());
        }
    }
    return _positionPercent;
}

// The world position of the anchor point, not of the lower left corner.
Vec2 Widget::getWorldPosition() const {
    return convertToWorldSpace(Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

// This and the three below work in the parent's space and leave scale and rotation out: at x 100
// with anchor 0.5 and width 80, left is 60 and right is 140.
float Widget::getLeftBoundary() const { return getPosition().x - getAnchorPoint().x * _contentSize.width; }

float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }

float Widget::getBottomBoundary() const { return getPosition().y - getAnchorPoint().y * _contentSize.height; }

float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

// ---- layout parameters ----

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    FrameDirty::mark();
    if (!parameter) {
        return;
    }
    // Parameters are kept by layout type, so a widget can hold one for each kind of layout. The
    // type given last is the one that getLayoutParameter() without an argument looks up. Null is
    // ignored.
    _layoutParameters.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const { return getLayoutParameter(_layoutParameterType); }

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    return _layoutParameters.at(static_cast<int>(type));
}

// ---- flipping and scale ----

void Widget::setFlippedX(bool flippedX) {
    // Flipping is stored as a negative scale in the base node, hidden by the getters. The scale
    // must be read before the flag changes: from 2, turning the flip on reads 2, stores -2, and
    // getScaleX still answers 2. Read after the change, the sign would be turned twice and nothing
    // would flip.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }

float Widget::getScaleX() const {
    const float scale = ProtectedNode::getScaleX();
    return _flippedX ? -scale : scale;
}

void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }

float Widget::getScaleY() const {
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

// Goes axis by axis through the setters above, so a flipped widget keeps its mirrored sign.
void Widget::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Widget::getScale() const {
    // The getters take the flip sign out, so a widget flipped on one axis only still passes this
    // check.
    TESS_ASSERT(getScaleX() == getScaleY(), "scaleX should be equal to scaleY.");
    return getScaleX();
}

// ---- cloning ----

Widget* Widget::createCloneInstance() { return Widget::create(); }

// createCloneInstance is virtual, so the copy is of the model's own class if that class overrides
// it. Properties are copied before children. Null when the instance cannot be made.
Widget* Widget::clone() {
    Widget* clonedWidget = createCloneInstance();
    if (!clonedWidget) {
        return nullptr;
    }
    clonedWidget->copyProperties(this);
    clonedWidget->copyClonedWidgetChildren(this);
    return clonedWidget;
}

// Child widgets are cloned with their own subtrees. Plain node children are not copied, and a
// child whose clone fails is left out.
void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone()) {
                addChild(copy);
            }
        }
    }
}

void Widget::copyProperties(Widget* model) {
    if (!model) {
        return;
    }
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // After setEnabled, which has already set the bright state from the enabled flag; a model may
    // have the two differ.
    setBright(model->isBright());
    // Before touch is enabled, so the new listener is made with this setting.
    setTakesSinglePress(model->takesSinglePress());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Written directly, because ignoreContentAdaptWithSize would resize the widget at once.
    _ignoreContentAdaptWithSize = model->_ignoreContentAdaptWithSize;
    setContentSize(model->getContentSize());
    // The custom size and the percents come after setContentSize, which overwrites the custom size
    // with its argument and may work out the percent again.
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    // The scale set above is the one without the flip sign; flipping last reads it back and stores
    // it mirrored.
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // The copy shares the model's handlers, but they are called with the copy as sender, so a
    // handler that must tell the two apart has to look at that argument.
    _touchEventCallback = model->_touchEventCallback;
    _touchEventTarget = model->_touchEventTarget;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventCallback = model->_clickEventCallback;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    // The subclass's own settings come on top of the common ones, so an override can rely on size,
    // scale and colour having been set.
    copySpecialProperties(model);
    for (const auto& entry : model->_layoutParameters) {
        // Cloned, so that a later change to the copy's layout parameter does not move the model.
        setLayoutParameter(entry.second->clone());
    }
}

// ---- focus ----

void Widget::setFocused(bool focus) {
    FrameDirty::mark();
    _focused = focus;
    if (focus) {
        _focusedWidget = this;
        if (_focusNavigationController) {
            _focusNavigationController->setFirstFocsuedWidget(this);
        }
    }
}

void Widget::requestFocus() {
    if (this == _focusedWidget) {
        return;
    }
    dispatchFocusEvent(_focusedWidget, this);
}

// Tells both sides of a focus change and then sends an event. Either side may be null. The gaining
// widget's callback runs first; with the default callbacks each call sets both flags, and the
// second call repeats the first without further change.
void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus) {
    if (widgetLoseFocus && !widgetLoseFocus->isFocused()) {
        // A caller may name a widget that no longer has the focus; the shared pointer is used in
        // its place.
        widgetLoseFocus = _focusedWidget;
    }
    if (widgetGetFocus == widgetLoseFocus) {
        return;
    }
    if (widgetGetFocus && widgetGetFocus->_focusChangedCallback) {
        widgetGetFocus->_focusChangedCallback(widgetLoseFocus, widgetGetFocus);
    }
    if (widgetLoseFocus && widgetLoseFocus->_focusChangedCallback) {
        widgetLoseFocus->_focusChangedCallback(widgetLoseFocus, widgetGetFocus);
    }
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        // Lives on the stack, so a listener can use the event only while it is being dispatched.
        EventFocus event(widgetLoseFocus, widgetGetFocus);
        dispatcher->dispatchEvent(&event);
    }
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus) {
        widgetLostFocus->setFocused(false);
    }
    if (widgetGetFocus) {
        widgetGetFocus->setFocused(true);
    }
}

// Finds where the focus goes in a direction and returns it, or current if there is nowhere to go.
// The widget's own callback decides first, then a parent layout, then current itself if it is a
// layout. A widget without focus whose current is not a layout stays put.
Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (_nextFocusedWidgetCallback && _nextFocusedWidgetCallback(direction)) {
        // The callback runs once for the test and again for the result, so it has to give the same
        // answer twice for one step.
        Widget* next = _nextFocusedWidgetCallback(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    if (!isFocused() && !dynamic_cast<Layout*>(current)) {
        return current;
    }
    if (auto* layout = dynamic_cast<Layout*>(getParent())) {
        return layout->findNextFocusedWidget(direction, current);
    }
    if (auto* layout = dynamic_cast<Layout*>(current)) {
        return layout->findNextFocusedWidget(direction, current);
    }
    return current;
}

// The controller exists while navigation is on. It starts from the widget that has the focus now,
// or later from the first one to gain it through setFocused. Switching off deletes it, and its
// destructor removes the key listener, so the last block below runs for switching on only.
void Widget::enableDpadNavigation(bool enable) {
    if (enable) {
        if (!_focusNavigationController) {
            _focusNavigationController = new (std::nothrow) FocusNavigationController();
            if (_focusNavigationController && _focusedWidget) {
                _focusNavigationController->setFirstFocsuedWidget(_focusedWidget);
            }
        }
    } else {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
    }
    if (_focusNavigationController) {
        _focusNavigationController->enableFocusNavigation(enable);
    }
}

Widget::FocusNavigationController::~FocusNavigationController() { removeKeyboardEventListener(); }

void Widget::FocusNavigationController::enableFocusNavigation(bool enable) {
    if (_navigationEnabled == enable) {
        return;
    }
    _navigationEnabled = enable;
    if (enable) {
        addKeyboardEventListener();
    } else {
        removeKeyboardEventListener();
    }
}

// Each direction key moves one step, and the widget found becomes the start of the next step. With
// no starting widget the keys do nothing.
void Widget::FocusNavigationController::onKeypadKeyPressed(int keyCode, Event* /*event*/) {
    if (!_navigationEnabled || !_firstFocusedWidget) {
        return;
    }
    switch (static_cast<EventKeyboard::KeyCode>(keyCode)) {
    case EventKeyboard::KeyCode::KEY_DPAD_DOWN:
        _firstFocusedWidget = _firstFocusedWidget->findNextFocusedWidget(FocusDirection::DOWN, _firstFocusedWidget);
        break;
    case EventKeyboard::KeyCode::KEY_DPAD_UP:
        _firstFocusedWidget = _firstFocusedWidget->findNextFocusedWidget(FocusDirection::UP, _firstFocusedWidget);
        break;
    case EventKeyboard::KeyCode::KEY_DPAD_LEFT:
        _firstFocusedWidget = _firstFocusedWidget->findNextFocusedWidget(FocusDirection::LEFT, _firstFocusedWidget);
        break;
    case EventKeyboard::KeyCode::KEY_DPAD_RIGHT:
        _firstFocusedWidget = _firstFocusedWidget->findNextFocusedWidget(FocusDirection::RIGHT, _firstFocusedWidget);
        break;
    default:
        break;
    }
}

void Widget::FocusNavigationController::addKeyboardEventListener() {
    // One listener at most, however often this is called.
    if (_keyboardListener) {
        return;
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    if (!listener || !dispatcher) {
        return;
    }
    // Steps on release, so a key held down moves the focus once and does not repeat.
    listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
        onKeypadKeyPressed(static_cast<int>(key), event);
    };
    // A fixed priority listener belongs to no node, so nothing in the scene takes it away. It
    // captures the controller, whose destructor therefore has to remove it.
    dispatcher->addEventListenerWithFixedPriority(listener, _keyboardEventPriority);
    _keyboardListener = listener;
}

void Widget::FocusNavigationController::removeKeyboardEventListener() {
    if (!_keyboardListener) {
        return;
    }
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        dispatcher->removeEventListener(_keyboardListener);
    }
    _keyboardListener = nullptr;
}

} // namespace ui
} // namespace tess
