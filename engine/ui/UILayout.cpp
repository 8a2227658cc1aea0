/*
 * Arranges child widgets, draws a background behind them, clips them to its box and moves the
 * keyboard-style focus among them. Changes to children, size or type only set _layoutDirty; the
 * next visit runs the layout manager once and then draws, either straight, between two scissor
 * commands or inside a stencil group. Background settings are kept in fields apart from the nodes
 * that show them, so they survive a node being removed and are applied again to its successor.
 * Focus search is a recursion through nested layouts, steered by the one-shot flag _focusPassing
 * and guarded by _handingFocus.
 */
#include "engine/ui/UILayout.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/ChildVisit.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Layer.h"
#include "engine/base/Director.h"
#include "engine/math/AffineTransform.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/FrameScissor.h"
#include "engine/renderer/Renderer.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/UIScale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace tess {
namespace ui {

namespace {

// Background layers sit below every other part of the layout.
constexpr int kBackGroundColorZOrder = -2;
constexpr int kBackGroundImageZOrder = -1;
// Shared by the colour layer, the gradient layer and the image, so the tag does not tell them
// apart; they are removed through their pointers instead.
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
    // A first choice, so that passFocusToChild has a search to run even when
    // findProperSearchingFunctor returns without picking one.
    _focusChildSearch = [this](FocusDirection d, Widget* w) { return findNearestChildWidgetIndex(d, w); };
    return true;
}

std::string Layout::getDescription() const { return "Layout"; }

// ---- children ----

void Layout::addChild(Node* child) {
    // A null child has no order or tag to read, so it goes straight to the base, which deals with
    // it as it does for other widgets.
    if (!child) {
        Widget::addChild(child);
        return;
    }
    // The qualified call is not virtual: a subclass that overrides only the three-argument version
    // is not entered from here.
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
    // The parameter is supplied before the base adds the child, so the child already carries the
    // kind this layout's manager works with. A plain node, or null, fails the cast and is added
    // without one.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, localZOrder, tag);
    _layoutDirty = true;
    FrameDirty::mark();
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, localZOrder, name);
    _layoutDirty = true;
    FrameDirty::mark();
}

// The remaining widgets are not moved here; the mark makes the next visit close the gap.
void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _layoutDirty = true;
    FrameDirty::mark();
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _layoutDirty = true;
    FrameDirty::mark();
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _layoutDirty = true;
    FrameDirty::mark();
}

// Checks the kind of parameter, not just its presence: a child that comes from a relative layout
// into a vertical one gets a new default linear parameter in place of its own, and the settings of
// the old one go with it. An absolute layout leaves the child's parameter alone.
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
    // The surroundings may have changed while the layout was off the stage, so it is arranged
    // again at its first visit.
    _layoutDirty = true;
    FrameDirty::mark();
    _clippingRectDirty = true;
}

void Layout::onExit() { Widget::onExit(); }

// Renderers are fitted and children placed before anything is drawn or the clip is measured, so a
// change made since the last frame shows in this one. An invisible layout returns before that and
// keeps its dirty mark until it is shown.
void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    adaptRenderers();
    doLayout();
    if (_clippingEnabled && FrameScissor::boundsWindow()) {
        // A frame drawn in part: a subtree clipped wholly outside its
        // rectangle draws nothing there, and a clip holding all of it clips
        // nothing there.
        const FrameSpan span = clipSpanInFrame(renderer, parentTransform);
        // The children are not visited either, so whatever they leave for their own visit waits
        // until the layout touches the drawn part again.
        if (span == FrameSpan::Outside) {
            return;
        }
        if (span == FrameSpan::Covers) {
            Widget::visit(renderer, parentTransform, parentFlags);
            return;
        }
    }
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
    } else if (_clippingType == ClippingType::STENCIL) {
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    } else {
        scissorClippingVisit(renderer, parentTransform, parentFlags);
    }
}

// Defined here rather than in the header, like the one-line virtuals below:
// the header's versions were compiled again into every file defining a
// subclass.
Layout::Layout() = default;

bool Layout::isClippingEnabled() const { return _clippingEnabled; }
Layout::Type Layout::getLayoutType() const { return _layoutType; }
Size Layout::getLayoutContentSize() const { return getContentSize(); }
const Vector<Node*>& Layout::getLayoutElements() const { return getChildren(); }

// The stencil shape is not in any child list; the reference taken in stencilClippingVisit is the
// one given back here.
Layout::~Layout() {
    if (_clippingStencil) {
        _clippingStencil->release();
    }
}

// Queues, in this order, the command that prepares the stencil, the shape, the command that
// switches to testing against it, the content, and the command that ends the clip. Nothing is
// drawn yet: the lambdas run when the renderer works through its queue. They capture this, and the
// commands are members queued by address, so the layout has to live until then.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_clippingStencil == nullptr) {
        _clippingStencil = DrawNode::create();
        if (_clippingStencil == nullptr) {
            // Without a shape the content is drawn unclipped rather than lost, and the next visit
            // tries to create the shape again. The base gets the parent's flags as they came in,
            // not the processed ones.
            Widget::visit(renderer, parentTransform, parentFlags);
            return;
        }
        _clippingStencil->retain();
        // No real content size is negative, so the comparison below fails and the new shape gets
        // its rectangle, even in a layout of size 0 x 0.
        _stencilSize = Size(-1.0f, -1.0f);
    }
    const Size& size = getContentSize();
    // The rectangle is in the layout's own coordinates, so moving, scaling or turning the layout
    // needs no new shape; only a new size does.
    if (size.width != _stencilSize.width || size.height != _stencilSize.height) {
        _clippingStencil->clear();
        _clippingStencil->drawSolidRect(Vec2(0.0f, 0.0f), Vec2(size.width, size.height),
                                        Color4F(0.0f, 1.0f, 0.0f, 1.0f));
        _stencilSize = size;
    }

    Director* director = Director::getInstance();
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // The pushed matrix is taken off again at the end of this method; a return added in between
    // would leave both the matrix stack and the group stack one level too deep.
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // The group gives the clip a render queue of its own. The three stencil commands and the
    // content between them then stay together, whatever global order the commands outside have.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitStencilCommand.init(_globalZOrder);
    _beforeVisitStencilCommand.func = [this] { _stencilClip.beforeStencil(false, 1.0f); };
    renderer->addCommand(&_beforeVisitStencilCommand);

    _clippingStencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCommand.init(_globalZOrder);
    _afterDrawStencilCommand.func = [this] { _stencilClip.afterStencil(); };
    renderer->addCommand(&_afterDrawStencilCommand);

    // Both lists must be in order before the walk is split at zero: i and j are the positions
    // where the children below zero end, and the second half of the walk starts from them.
    sortAllChildren();
    sortAllProtectedChildren();
    // Ordinary children below zero are drawn first, then the protected ones below zero. The
    // background at orders -2 and -1 therefore covers an ordinary child of order -5, while
    // children from zero up are drawn over it.
    const ssize_t i = visitChildrenBelowZero(_children, renderer, _modelViewTransform, flags);
    const ssize_t j = visitChildrenBelowZero(_protectedChildren, renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    visitChildrenFrom(_protectedChildren, j, renderer, _modelViewTransform, flags);
    visitChildrenFrom(_children, i, renderer, _modelViewTransform, flags);

    _afterVisitStencilCommand.init(_globalZOrder);
    _afterVisitStencilCommand.func = [this] { _stencilClip.afterContent(); };
    renderer->addCommand(&_afterVisitStencilCommand);

    renderer->popGroup();
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Tells how this layout's clip lies against the part of the window being redrawn. It has to
// measure the same area that the clip really cuts, which differs by kind: the stencil follows the
// transformed rectangle, the scissor an upright box.
FrameSpan Layout::clipSpanInFrame(Renderer* renderer, const Mat4& parentTransform) {
    if (_clippingType == ClippingType::STENCIL) {
        // The shape: the content rectangle, drawn.
        return renderer->frameSpanOf(transform(parentTransform), getContentSize());
    }
    // The very box the scissor gets.
    GLView* view = Director::getInstance()->getOpenGLView();
    // Neither of the two answers that visit acts on, so the layout is drawn in the ordinary way.
    if (view == nullptr) {
        return FrameSpan::Unbounded;
    }
    const Rect& clip = getClippingRect();
    const FrameRect box = view->scissorPixelsInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    // A scissor cuts on whole pixels, so there is no partly covered border and one box serves for
    // both members.
    return FrameScissor::spanOf(PixelCoverage{box, box});
}

// The layout's upright box in world coordinates, cut down to the nearest clipping layout above it.
// That ancestor's own call has already been cut by the ones further up, hence the break after the
// first. The result is a reference to a member that the next call overwrites. A box from 0 to 100
// inside one from 50 to 200 becomes 50 to 100.
const Rect& Layout::getClippingRect() {
    // Recomputed at every use: a moved ancestor changes the box without
    // telling this layout.
    const Size& size = getContentSize();
    Rect rect = RectApplyTransform(Rect(0.0f, 0.0f, size.width, size.height), getNodeToWorldTransform());
    for (Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout == nullptr || !layout->isClippingEnabled()) {
            continue;
        }
        const Rect& outer = layout->getClippingRect();
        const float minX = std::max(rect.getMinX(), outer.getMinX());
        const float minY = std::max(rect.getMinY(), outer.getMinY());
        const float maxX = std::min(rect.getMaxX(), outer.getMaxX());
        const float maxY = std::min(rect.getMaxY(), outer.getMaxY());
        // Boxes that do not meet would give a negative size: 0 to 10 against 20 to 30 yields 10 -
        // 20, which becomes a width of 0 and clips everything away.
        rect.setRect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
        break;
    }
    _clippingRect = rect;
    _clippingRectDirty = false;
    return _clippingRect;
}

// Brackets the ordinary visit between two commands with the same global order. The box is worked
// out when the first command runs, not here, so it reflects where the ancestors stand at drawing
// time.
void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    _beforeVisitScissorCommand.init(_globalZOrder);
    _beforeVisitScissorCommand.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitScissorCommand);

    // Its commands share the queue of those around it: they are marked.
    renderer->enterVisitClip();
    Widget::visit(renderer, parentTransform, parentFlags);
    renderer->leaveVisitClip();

    _afterVisitScissorCommand.init(_globalZOrder);
    _afterVisitScissorCommand.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitScissorCommand);
}

void Layout::onBeforeVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        return;
    }
    const Rect& box = getClippingRect();
    // The view turns the box into window pixels; the frame's scissor then
    // bounds it.
    view->setScissorInPoints(box.origin.x, box.origin.y, box.size.width, box.size.height);
    // The box is read back from GL because the view has converted it to whole window pixels by
    // then, and the frame's scissor must be intersected with exactly that box.
    GLint pixels[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, pixels);
    FrameScissor::enterClip(FrameRect{pixels[0], pixels[1], pixels[2], pixels[3]});
    // Remembers that a clip was entered. Without a view the method returns earlier, and
    // onAfterVisitScissor must then not leave a clip that belongs to someone else.
    _scissorEntered = true;
}

void Layout::onAfterVisitScissor() {
    if (_scissorEntered) {
        _scissorEntered = false;
        FrameScissor::leaveClip();
    }
}

// The base goes first, then the background parts are brought to the new size at once. The children
// are only marked, and the manager places them at the next visit. An image without nine-slice
// keeps its own size and is just centred again.
void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    _layoutDirty = true;
    FrameDirty::mark();
    _clippingRectDirty = true;
    if (_backGroundImage) {
        _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
        if (_backGroundScale9Enabled) {
            _backGroundImage->setPreferredSize(_contentSize);
        }
    }
    if (_colorLayer) {
        _colorLayer->setContentSize(_contentSize);
    }
    if (_gradientLayer) {
        _gradientLayer->setContentSize(_contentSize);
    }
}

// ---- background image ----

void Layout::addBackGroundImage() {
    _backGroundImage = Scale9Sprite::create();
    if (!_backGroundImage) {
        return;
    }
    // Starts plain; the callers switch nine-slice on afterwards when the layout asks for it.
    _backGroundImage->setScale9Enabled(false);
    addProtectedChild(_backGroundImage, kBackGroundImageZOrder, kBackGroundTag);
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) {
        return;
    }
    if (!_backGroundImage) {
        addBackGroundImage();
        if (!_backGroundImage) {
            return;
        }
        // Brings a new renderer in line with a nine-slice setting made while there was none.
        _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
    }
    // Recorded even if the load below fails, so a clone made from this layout tries the same
    // picture.
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    if (texType == TextureResType::LOCAL) {
        (void)_backGroundImage->initWithFile(fileName);
    } else {
        (void)_backGroundImage->initWithSpriteFrameName(fileName);
    }
    // Applied again after each load, since the picture just loaded may have brought its own size
    // with it.
    if (_backGroundScale9Enabled) {
        _backGroundImage->setPreferredSize(_contentSize);
    }
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // Colour and opacity are kept in the layout, so values set before there was an image take
    // effect here.
    updateBackGroundImageRGBA();
}

void Layout::removeBackGroundImage() {
    if (!_backGroundImage) {
        return;
    }
    removeProtectedChild(_backGroundImage, true);
    // Every setter tests this pointer before using it, and after the removal it may no longer
    // point to a living node. Colour, opacity, cap insets and the nine-slice setting stay stored
    // for the next image.
    _backGroundImage = nullptr;
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (_backGroundScale9Enabled == enabled) {
        return;
    }
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        // The renderer is created even when no image was named; loading an empty name returns at
        // once and leaves it without a picture.
        addBackGroundImage();
        if (!_backGroundImage) {
            return;
        }
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setScale9Enabled(enabled);
    // Insets set while nine-slice was off were only stored, so they are handed to the renderer
    // now. The order matters: the setter passes them on only once _backGroundScale9Enabled is on.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    FrameDirty::mark();
    // Stored as given, not cut to the picture's size as an ImageView does it.
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage) {
        _backGroundImage->setCapInsets(capInsets);
    }
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    _backGroundImageColor = color;
    if (_backGroundImage) {
        _backGroundImage->setColor(color);
    }
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    _backGroundImageOpacity = opacity;
    if (_backGroundImage) {
        _backGroundImage->setOpacity(opacity);
    }
}

void Layout::updateBackGroundImageRGBA() {
    if (_backGroundImage) {
        _backGroundImage->setColor(_backGroundImageColor);
        _backGroundImage->setOpacity(_backGroundImageOpacity);
    }
}

// ---- clipping ----

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) {
        return;
    }
    _clippingEnabled = enabled;
    _clippingRectDirty = true;
    FrameDirty::mark();
}

// ---- layout ----

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    // Children added under the earlier type may carry the wrong kind of parameter, and the new
    // manager runs without checking here, so they are brought in line first.
    for (Node* child : getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            supplyTheLayoutParameterLackToChild(widget);
        }
    }
    _layoutDirty = true;
    FrameDirty::mark();
}

// Places the children now instead of at the next visit, for callers that need the positions
// straight away. The request comes first because doLayout returns at once on a layout that is not
// marked.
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
    // An absolute layout has no manager: doLayout then only sorts the children and clears the
    // mark, and they stay where they were put.
    default:
        return nullptr;
    }
}

void Layout::doLayout() {
    if (!_layoutDirty) {
        return;
    }
    // Sorted first, so the manager finds the children in their final order and a linear layout
    // lines them up by it.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) {
        manager->doLayout(this);
    }
    // Cleared last, so marks set while the manager was placing children are dropped with it;
    // otherwise the layout could ask for another round at every visit.
    _layoutDirty = false;
}

// ---- background ----

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (type == _colorType) {
        return;
    }
    // Takes away what the old type showed before the new type is stored. At most one of the two
    // layers is thus in the tree, and it is the one that _colorType names.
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
            // The new layer takes its size, opacity and colours from the stored fields, so they
            // may be set in any order before or after the type.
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

// Sets the solid colour only; the gradient has its own pair. The layer's colour is compared along
// with the stored one because it can have been changed on the layer itself, and in that case the
// call still has work to do.
void Layout::setBackGroundColor(const Color3B& color) {
    // The colour it already has changes nothing on screen: no new frame
    // (lists set their rows' colours again at every tick).
    if (color == _cColor && (_colorLayer == nullptr || _colorLayer->getColor() == color)) {
        return;
    }
    FrameDirty::mark();
    _cColor = color;
    if (_colorLayer) {
        _colorLayer->setColor(color);
    }
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    FrameDirty::mark();
    _gStartColor = startColor;
    if (_gradientLayer) {
        _gradientLayer->setStartColor(startColor);
    }
    _gEndColor = endColor;
    if (_gradientLayer) {
        _gradientLayer->setEndColor(endColor);
    }
}

// The value is stored under any type, but only the layer of the current type is touched; the other
// one gets it when it is created.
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
    FrameDirty::mark();
    _alongVector = vector;
    if (_gradientLayer) {
        _gradientLayer->setVector(vector);
    }
}

// ---- focus ----

namespace {

// The starting value of a search for the smallest distance, and negated for the largest. It is
// also what a layout without a focusable child answers, so such a layout loses every comparison.
constexpr float kFarAway = std::numeric_limits<float>::max();

ssize_t indexOf(const Vector<Node*>& children, const Node* child) {
    for (ssize_t i = 0; i < children.size(); ++i) {
        if (children.at(i) == child) {
            return i;
        }
    }
    // The neighbour search counts on this value: one step forward from -1 is 0, the first child,
    // and one step back is -2, which is past the start.
    return -1;
}

float distance(const Vec2& a, const Vec2& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// A nested layout is not the goal itself: it is flagged as being passed the focus and asked for a
// widget inside it. Any other widget is the goal, so the focus event is sent here, exactly where
// the search ends.
Widget* Layout::focusCandidate(FocusDirection direction, Widget* current, Widget* candidate) {
    if (auto* layout = dynamic_cast<Layout*>(candidate)) {
        layout->_focusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, candidate);
    return candidate;
}

// A layout that was asked about stays the answer; for anything else the widget holding the focus
// does.
Widget* Layout::fallback(Widget* current) const {
    return dynamic_cast<Layout*>(current) ? current : getCurrentFocusedWidget();
}

// Looks through nested layouts: a focusable layout that passes the focus on counts only if
// something below it can take it. A row holding nothing but disabled buttons is refused, while a
// layout that keeps the focus for itself is accepted even when empty.
bool Layout::takesFocus(const Widget* widget) {
    if (!widget || !widget->isFocusEnabled()) {
        return false;
    }
    const auto* layout = dynamic_cast<const Layout*>(widget);
    return !layout || !layout->_passFocusToChild || layout->hasChildTakingFocus();
}

bool Layout::hasChildTakingFocus() const {
    for (Node* child : getChildren()) {
        if (takesFocus(dynamic_cast<Widget*>(child))) {
            return true;
        }
    }
    return false;
}

// Serves two roles. While the focus is being handed to this layout, or it holds it, the layout
// looks for a child or turns to its parent. Otherwise a child is asking for its neighbour: along
// the layout's axis the search steps through the children, and across it the question moves up the
// tree.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (_focusPassing || isFocused()) {
        // Used up at once, so the next call is judged afresh; left on, it would make a child's
        // request look like a handover.
        _focusPassing = false;
        auto* parent = dynamic_cast<Layout*>(getParent());
        if (_passFocusToChild) {
            if (_handingFocus) {
                // Asked again by a child this layout is handing the focus
                // to: nothing below takes it, so the focus stays.
                return getCurrentFocusedWidget();
            }
            _handingFocus = true;
            Widget* widget = passFocusToChild(direction, current);
            _handingFocus = false;
            // A layout as the answer means that no widget below was found, so the parent is asked
            // to go on from here. Its flag is set first, or it would treat the call as a request
            // from a child.
            if (dynamic_cast<Layout*>(widget) && parent) {
                parent->_focusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return widget;
        }
        if (parent) {
            parent->_focusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return this;
    }
    // A widget that is not a layout and does not hold the focus yet is itself where the focus
    // should go.
    if (current && !current->isFocused() && !dynamic_cast<Layout*>(current)) {
        return current;
    }
    bool across = false;
    switch (_layoutType) {
    case Type::HORIZONTAL:
        if (direction == FocusDirection::LEFT) {
            return getPreviousFocusedWidget(direction, current);
        }
        if (direction == FocusDirection::RIGHT) {
            return getNextFocusedWidget(direction, current);
        }
        across = true;
        break;
    case Type::VERTICAL:
        if (direction == FocusDirection::UP) {
            return getPreviousFocusedWidget(direction, current);
        }
        if (direction == FocusDirection::DOWN) {
            return getNextFocusedWidget(direction, current);
        }
        across = true;
        break;
    default:
        assertFailed("Un Supported Layout type, please use VBox and HBox instead!!!");
        return current;
    }
    if (across) {
        // A horizontal layout has nothing above or below its children, so UP and DOWN go to the
        // base search, provided there is somewhere to go: either some ancestor has a further child
        // in that direction, or one loops along it. Otherwise the focus stays with current.
        if (!isLastWidgetInContainer(this, direction) || isWidgetAncestorSupportLoopFocus(current, direction)) {
            return Widget::findNextFocusedWidget(direction, this);
        }
    }
    return current;
}

// Returns this layout itself to say that no child takes the focus; findNextFocusedWidget
// recognises that answer by its being a layout.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!hasChildTakingFocus()) {
        return this;
    }
    // The search is measured from the widget that holds the focus now, while current is only
    // passed on for the focus event.
    Widget* previous = getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, previous);
    const int index = _focusChildSearch ? _focusChildSearch(direction, previous) : 0;
    Widget* candidate = getChildWidgetByIndex(index);
    if (!takesFocus(candidate)) {
        // The search fell on a child with nothing to focus (its index
        // defaults to the first): the next child in order that takes it.
        candidate = nullptr;
        const Vector<Node*>& children = getChildren();
        const ssize_t size = children.size();
        // Goes once round the list from the index found: with three children and index 2 the order
        // is 2, 0, 1. The list cannot be empty here, because a child taking the focus was found
        // above.
        for (ssize_t step = 0; step < size && !candidate; ++step) {
            auto* widget = dynamic_cast<Widget*>(children.at((index + step) % size));
            candidate = takesFocus(widget) ? widget : nullptr;
        }
    }
    if (!candidate) {
        return this;
    }
    return focusCandidate(direction, current, candidate);
}

// Decides whether the focus enters at the near or the far end. Moving RIGHT from x 10 to a first
// widget at x 50 picks the nearest child. From x 200 the focus has wrapped round, so the farthest
// child, the one at the left end, is the natural entry. With nothing to compare, the earlier
// choice stays.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget) {
        return;
    }
    const Vec2 p = getWorldCenterPoint(baseWidget);
    Widget* first = findFirstNonLayoutWidget();
    if (!first) {
        return;
    }
    const Vec2 q = getWorldCenterPoint(first);
    bool nearest = true;
    switch (direction) {
    case FocusDirection::LEFT: nearest = p.x > q.x; break;
    case FocusDirection::RIGHT: nearest = !(p.x > q.x); break;
    // World y grows upwards, so a widget below the first child has the smaller y.
    case FocusDirection::UP: nearest = p.y < q.y; break;
    case FocusDirection::DOWN: nearest = p.y > q.y; break;
    }
    if (nearest) {
        _focusChildSearch = [this](FocusDirection d, Widget* w) { return findNearestChildWidgetIndex(d, w); };
    } else {
        _focusChildSearch = [this](FocusDirection d, Widget* w) { return findFarthestChildWidgetIndex(d, w); };
    }
}

// The direction is not used, as it has already decided which of the two searches runs. Equal
// distances keep the earlier child, because only a smaller one replaces it, and with no focusable
// child the index stays 0, which passFocusToChild then checks.
int Layout::findNearestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) {
        return findFirstFocusEnabledWidgetIndex();
    }
    const Vec2 p = getWorldCenterPoint(baseWidget);
    float best = kFarAway;
    int index = 0;
    const Vector<Node*>& children = getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (!widget || !widget->isFocusEnabled()) {
            continue;
        }
        auto* layout = dynamic_cast<Layout*>(widget);
        // A nested layout is judged by its nearest focusable widget rather than by its own centre,
        // so a long row counts as close when one end of it is.
        const float d = layout ? layout->calculateNearestDistance(baseWidget) : distance(getWorldCenterPoint(widget), p);
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return index;
}

// The counterpart of the nearest search, with the comparison turned round. A nested layout without
// a focusable widget answers -kFarAway, which is not greater than the starting value, so it is not
// chosen.
int Layout::findFarthestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) {
        return findFirstFocusEnabledWidgetIndex();
    }
    const Vec2 p = getWorldCenterPoint(baseWidget);
    float best = -kFarAway;
    int index = 0;
    const Vector<Node*>& children = getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (!widget || !widget->isFocusEnabled()) {
            continue;
        }
        auto* layout = dynamic_cast<Layout*>(widget);
        const float d = layout ? layout->calculateFarthestDistance(baseWidget) : distance(getWorldCenterPoint(widget), p);
        if (d > best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return index;
}

// Nested layouts are searched whether or not they are focusable themselves; other widgets count
// only when they are.
float Layout::calculateNearestDistance(Widget* baseWidget) {
    const Vec2 p = getWorldCenterPoint(baseWidget);
    float best = kFarAway;
    for (Node* child : getChildren()) {
        float d;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            d = layout->calculateNearestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
            d = distance(getWorldCenterPoint(widget), p);
        } else {
            continue;
        }
        best = std::min(best, d);
    }
    return best;
}

float Layout::calculateFarthestDistance(Widget* baseWidget) {
    const Vec2 p = getWorldCenterPoint(baseWidget);
    float best = -kFarAway;
    for (Node* child : getChildren()) {
        float d;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            d = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
            d = distance(getWorldCenterPoint(widget), p);
        } else {
            continue;
        }
        best = std::max(best, d);
    }
    return best;
}

// The middle of a layout is taken from the room its children need, because its own content size
// can be anything, including the 0 x 0 it starts with.
Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// Adds up the children and then corrects the axis along which they do not follow one another.
// Three widgets of 100 x 40 in a horizontal layout sum to 300 x 120, and 120 - 120 / 3 * 2 leaves
// a height of 40, the average. Half of each margin pair is added: left 10 and right 10 make a 100
// wide widget count as 110.
Size Layout::getLayoutAccumulatedSize() const {
    Size size;
    int count = 0;
    for (Node* child : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            const Size inner = layout->getLayoutAccumulatedSize();
            size.width += inner.width;
            size.height += inner.height;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++count;
            Margin m;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) {
                m = parameter->getMargin();
            }
            const Size& cs = widget->getContentSize();
            size.width += cs.width + (m.left + m.right) * 0.5f;
            size.height += cs.height + (m.top + m.bottom) * 0.5f;
        }
    }
    // Keeps the division below from running with no widgets counted.
    if (count > 0) {
        const float n = static_cast<float>(count);
        if (_layoutType == Type::HORIZONTAL) {
            size.height = size.height - size.height / n * (n - 1.0f);
        } else if (_layoutType == Type::VERTICAL) {
            size.width = size.width - size.width / n * (n - 1.0f);
        }
    }
    return size;
}

int Layout::findFirstFocusEnabledWidgetIndex() {
    const Vector<Node*>& children = getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (widget && widget->isFocusEnabled()) {
            return static_cast<int>(i);
        }
    }
    assertFailed("invalide operation");
    return 0;
}

// Finds a widget at the index or after it, then wraps round to those before it; whether it can
// take the focus is left to the caller. With a widget at 0 and plain nodes at 1 and 2, index 1
// gives the widget at 0. Null means that no child is a widget.
Widget* Layout::getChildWidgetByIndex(ssize_t index) const {
    const Vector<Node*>& children = getChildren();
    const ssize_t size = children.size();
    // A negative index starts at 0 and leaves the second loop nothing to do; one past the end
    // skips this loop and searches the whole list in the second.
    for (ssize_t i = std::max<ssize_t>(index, 0); i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(i))) {
            return widget;
        }
    }
    for (ssize_t i = 0; i < std::min(index, size); ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(i))) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::findFocusEnabledChildWidgetByIndex(ssize_t index) {
    const Vector<Node*>& children = getChildren();
    const ssize_t size = children.size();
    for (ssize_t step = 0; step < size; ++step) {
        // The remainder of a negative number is negative in C++, so size is added before the
        // second remainder: index -1 of three children gives -1, then 2. An empty list does not
        // enter the loop, so there is no division by zero.
        const ssize_t i = ((index + step) % size + size) % size;
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (widget && widget->isFocusEnabled()) {
            return widget;
        }
    }
    return nullptr;
}

// Goes down into layouts in child order and returns the first widget that is not one, focusable or
// not; it serves as a point of reference for positions.
Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* child : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->findFirstNonLayoutWidget()) {
                return found;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

// Looks at the flag of the direct children only, whereas hasChildTakingFocus also asks whether a
// nested layout has anything to offer.
bool Layout::checkFocusEnabledChild() const {
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) {
            return true;
        }
    }
    return false;
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    return stepFocus(direction, current, true);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    return stepFocus(direction, current, false);
}

// The neighbour search: from current, child by child in the direction,
// stepping over children that cannot take the focus; one round at most,
// so a layout without any such child ends.
Widget* Layout::stepFocus(FocusDirection direction, Widget* current, bool forward) {
    const Vector<Node*>& children = getChildren();
    const ssize_t count = children.size();
    Widget* from = current;
    // Nowhere to go: once children were stepped over, the focus stays on
    // the widget that holds it.
    auto stay = [&] { return from == current ? fallback(current) : getCurrentFocusedWidget(); };
    // The list is not changed while stepping, so count + 1 tries are enough to come back to the
    // start even when current is not among the children.
    for (ssize_t tried = 0; tried <= count; ++tried) {
        const ssize_t position = indexOf(children, from);
        const ssize_t i = forward ? position + 1 : position - 1;
        Widget* candidate = nullptr;
        if (forward ? i < count : i >= 0) {
            candidate = getChildWidgetByIndex(i);
            if (!candidate) {
                return current;
            }
        } else if (_loopFocus) {
            // Tested before wrapping, since going round a list without any taker could not
            // succeed.
            if (!hasChildTakingFocus()) {
                return stay();
            }
            candidate = getChildWidgetByIndex(forward ? 0 : count - 1);
            if (!candidate) {
                return stay();
            }
        } else {
            // At the end of the list the question goes up only when there is more in that
            // direction further out; otherwise the focus would be asked to leave a tree that has
            // no place for it.
            if (!isLastWidgetInContainer(from, direction) || isWidgetAncestorSupportLoopFocus(this, direction)) {
                return Widget::findNextFocusedWidget(direction, this);
            }
            return stay();
        }
        if (takesFocus(candidate)) {
            // Passes current and not from, so the focus event names the widget the move started
            // at, not a child that was stepped over.
            return focusCandidate(direction, current, candidate);
        }
        from = candidate;
    }
    return stay();
}

// Tells whether nothing follows the widget in that direction, in its own layout or in those around
// it. In a horizontal layout LEFT needs the first place and RIGHT the last, and then the same must
// hold for the layout in its parent. UP and DOWN have no meaning within it, so only the parent is
// asked. Without a layout above, the edge is reached.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) {
        return true;
    }
    const Vector<Node*>& siblings = parent->getChildren();
    const ssize_t k = indexOf(siblings, widget);
    const ssize_t n = siblings.size();
    switch (parent->getLayoutType()) {
    case Type::HORIZONTAL:
        if (direction == FocusDirection::LEFT) {
            return k == 0 ? isLastWidgetInContainer(parent, direction) : false;
        }
        if (direction == FocusDirection::RIGHT) {
            return k == n - 1 ? isLastWidgetInContainer(parent, direction) : false;
        }
        return isLastWidgetInContainer(parent, direction);
    case Type::VERTICAL:
        if (direction == FocusDirection::UP) {
            return k == 0 ? isLastWidgetInContainer(parent, direction) : false;
        }
        if (direction == FocusDirection::DOWN) {
            return k == n - 1 ? isLastWidgetInContainer(parent, direction) : false;
        }
        return isLastWidgetInContainer(parent, direction);
    default:
        assertFailed("invalid layout Type");
        return false;
    }
}

// Climbs until a looping layout is found whose axis matches the direction: a looping column does
// not help a move to the LEFT, so the climb goes on past it. The widget's own loop setting is not
// looked at, as the search starts with its parent.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) {
        return false;
    }
    if (parent->isLoopFocus()) {
        const Type type = parent->getLayoutType();
        if (type == Type::HORIZONTAL) {
            if (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT) {
                return true;
            }
        } else if (type == Type::VERTICAL) {
            if (direction == FocusDirection::UP || direction == FocusDirection::DOWN) {
                return true;
            }
        } else {
            assertFailed("invalid layout type");
            return false;
        }
    }
    return isWidgetAncestorSupportLoopFocus(parent, direction);
}

// ---- cloning ----

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model) {
        return;
    }
    // The mode comes before the picture, so a renderer created here is already in it when the
    // image loads and is given the layout's size. An empty file name is ignored by the next call,
    // which leaves a model without an image without a problem.
    setBackGroundImageScale9Enabled(model->_backGroundScale9Enabled);
    setBackGroundImage(model->_backGroundImageFileName, model->_bgImageTexType);
    setBackGroundImageCapInsets(model->_backGroundImageCapInsets);
    // Creates the layer that the colour, opacity and vector setters below then write to.
    setBackGroundColorType(model->_colorType);
    setBackGroundColor(model->_cColor);
    setBackGroundColor(model->_gStartColor, model->_gEndColor);
    setBackGroundColorOpacity(model->_cOpacity);
    setBackGroundColorVector(model->_alongVector);
    // Also gives children already present the matching parameters and marks the layout for
    // arranging.
    setLayoutType(model->_layoutType);
    setClippingEnabled(model->_clippingEnabled);
    setClippingType(model->_clippingType);
    _loopFocus = model->_loopFocus;
    _passFocusToChild = model->_passFocusToChild;
    _interceptTouch = model->_interceptTouch;
}

} // namespace ui
} // namespace tess
