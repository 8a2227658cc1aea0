/*
 * Gives the scene window-sized nodes that switch input on and off, paint a flat or graded
 * rectangle, or show one layer out of a list. An input switch registers a listener whose lambdas
 * forward to virtual callbacks, so a subclass overrides the callback and leaves the listener
 * alone. For painted layers, a size change writes four corner positions and a colour change four
 * corner colours; draw transforms the positions and queues a command, and onDraw later hands both
 * arrays to OpenGL. The gradient replaces just the colour step. The multiplex keeps its own
 * reference on each listed layer, so hiding one does not destroy it.
 */
#include "engine/2d/Layer.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Camera.h"
#include "engine/2d/CameraVisibility.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/math/Vec4.h"
#include "engine/platform/Device.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <GL/glew.h>

#include <cmath>
#include <new>

namespace tess {

namespace {

// Position and colour attribute arrays.
constexpr uint32_t kPositionColor = 3;

} // namespace

// ---- Layer ----

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

Layer* Layer::create() {
    // The nothrow form yields null when memory runs out instead of throwing, so the helper on the
    // next line may be handed a null object. The other factories follow the same pattern.
    auto* object = new (std::nothrow) Layer();
    return initAutoreleased(object);
}

bool Layer::init() {
    // setContentSize is virtual, so for a LayerColor this call already runs its override and
    // writes the corner positions; initWithColor resets them afterwards.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const {
    return StringUtils::format("<Layer | Tag = %d>", _tag);
}

bool Layer::tsTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::tsTouchMoved(Touch*, Event*) {}
void Layer::tsTouchEnded(Touch*, Event*) {}
void Layer::tsTouchCancelled(Touch*, Event*) {}
void Layer::tsTouchesBegan(__Set*, Event*) {}
void Layer::tsTouchesMoved(__Set*, Event*) {}
void Layer::tsTouchesEnded(__Set*, Event*) {}
void Layer::tsTouchesCancelled(__Set*, Event*) {}

bool Layer::onTouchBegan(Touch*, Event*) {
    // A one-by-one layer must answer this itself; without an answer the
    // touch is declined.
    assertFailed("Layer#tsTouchBegan override me");
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

void Layer::didAccelerate(Acceleration*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::registerWithTouchDispatcher() {}

// The touch mode and swallow flag are read here, when the listener is built, and are fixed from
// then on. Changing either one later means going through off and on again.
void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    if (enabled) {
        // A listener that is already registered is kept, since adding a second one would deliver
        // each touch to the callbacks twice.
        if (_touchListener != nullptr || _eventDispatcher == nullptr) {
            return;
        }
        if (_touchMode == Touch::DispatchMode::ALL_AT_ONCE) {
            EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
            if (!listener) {
                return;
            }
            // The lambdas capture the bare layer pointer and call virtual methods, so a subclass
            // override is what runs. They are valid for as long as the layer lives, which is why
            // the listener is tied to this node in the dispatcher.
            listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
            listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
            listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
            listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
                onTouchesCancelled(t, e);
            };
            _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
            _touchListener = listener;
        } else {
            EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
            if (!listener) {
                return;
            }
            listener->setSwallowTouches(_swallowsTouches);
            // This callback returns a value, unlike the others: the answer of onTouchBegan decides
            // whether the touch is claimed and its later moves and end reach this layer.
            listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
            listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
            listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
            listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
            _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
            _touchListener = listener;
        }
    } else {
        if (_eventDispatcher && _touchListener) {
            _eventDispatcher->removeEventListener(_touchListener);
        }
        // The layer holds no reference on the listener, so the pointer has to be cleared once the
        // dispatcher has let it go; otherwise it could dangle, and the next enabling would take it
        // for a live listener.
        _touchListener = nullptr;
    }
}

// With touch input off, the mode is just stored and takes effect at the next enabling.
void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (_touchMode == mode) {
        return;
    }
    _touchMode = mode;
    if (_touchEnabled) {
        // Both calls are needed. setTouchEnabled returns at once when the flag is unchanged, so
        // enabling alone would keep the listener of the old mode.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) {
        return;
    }
    // The flag matters to one-by-one listeners alone. In all-at-once mode the listener is still
    // rebuilt below, but the new one behaves as before.
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (enabled == _accelerometerEnabled) {
        return;
    }
    _accelerometerEnabled = enabled;
    // The device sensor is switched as well as the listener. This is a call on Device and not on
    // the layer, so it reaches beyond this node: turning one layer off also turns the sensor off
    // for other layers that listen to it.
    Device::setAccelerometerEnabled(enabled);
    // The old listener is dropped in both directions, before a new one is made, so at most one is
    // registered for this layer.
    if (_eventDispatcher && _accelerationListener) {
        _eventDispatcher->removeEventListener(_accelerationListener);
    }
    _accelerationListener = nullptr;
    if (enabled && _eventDispatcher) {
        _accelerationListener = EventListenerAcceleration::create(
            [this](Acceleration* acc, Event* event) { onAcceleration(acc, event); });
        if (_accelerationListener) {
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
        }
    }
}

void Layer::setAccelerometerInterval(double interval) {
    // An interval given while the layer is off stage or its accelerometer is off is discarded, not
    // remembered. It has to be set again after both conditions hold.
    if (_accelerometerEnabled && _running) {
        Device::setAccelerometerInterval(static_cast<float>(interval));
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == _keyboardEnabled) {
        return;
    }
    _keyboardEnabled = enabled;
    if (_eventDispatcher && _keyboardListener) {
        _eventDispatcher->removeEventListener(_keyboardListener);
    }
    _keyboardListener = nullptr;
    if (enabled && _eventDispatcher) {
        EventListenerKeyboard* listener = EventListenerKeyboard::create();
        if (!listener) {
            return;
        }
        listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* e) { onKeyPressed(key, e); };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* e) { onKeyReleased(key, e); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        // Stored after registration, so a non-null pointer means a listener the dispatcher knows
        // about. If creation fails above, the pointer stays null.
        _keyboardListener = listener;
    }
}

void Layer::keyPressed(int) {}
void Layer::keyReleased(int) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

void Layer::setKeypadEnabled(bool enabled) {
    // Keypad and keyboard share one flag and one listener. Turning the keypad off therefore also
    // ends keyboard input that was enabled through setKeyboardEnabled.
    setKeyboardEnabled(enabled);
}

void Layer::keyBackClicked() {}
void Layer::keyMenuClicked() {}

// ---- __LayerRGBA ----

__LayerRGBA::__LayerRGBA() {
    log("LayerRGBA deprecated.");
}

__LayerRGBA* __LayerRGBA::create() {
    auto* object = new (std::nothrow) __LayerRGBA();
    return initAutoreleased(object);
}

// ---- LayerColor ----

LayerColor::LayerColor() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {}

LayerColor::~LayerColor() = default;

LayerColor* LayerColor::create() {
    auto* object = new (std::nothrow) LayerColor();
    return initAutoreleased(object);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* object = new (std::nothrow) LayerColor();
    return autoreleaseIfInitialised(object, [&](LayerColor* layer) {
        return layer->initWithColor(color, width, height);
    });
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* object = new (std::nothrow) LayerColor();
    return autoreleaseIfInitialised(object, [&](LayerColor* layer) { return layer->initWithColor(color); });
}

bool LayerColor::init() {
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

// Shared by the flat and the gradient layer. Because updateColor and setContentSize are virtual,
// whatever a subclass override reads must be set before this runs. A blend function chosen earlier
// is overwritten, so call setBlendFunc afterwards.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    // updateColor stores red, green and blue without multiplying them by the opacity, so the
    // blending has to apply the source alpha itself. A premultiplied blend function would make
    // translucent layers too bright.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    // Real and displayed values are written directly and together, so updateColor below already
    // sees the new colour. A parent's cascaded colour is not taken into account at this point.
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;

    // Must come before setContentSize, which fills in the width and height coordinates and relies
    // on the others being zero.
    for (Vec2& vertex : _squareVertices) {
        vertex = Vec2(0.0f, 0.0f);
    }
    updateColor();
    setContentSize(Size(width, height));
    // The shader applies no model-view-projection matrix, which is why draw transforms the corners
    // itself. Replacing it with a transforming shader would apply the transform twice.
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    initWithColor(color, size.width, size.height);
    return true;
}

std::string LayerColor::getDescription() const {
    return StringUtils::format("<LayerColor | Tag = %d>", _tag);
}

// Keeps the painted rectangle in step with the node's size; setting the size past this override
// would leave the old rectangle on screen. Corner 0, the x of corner 2 and the y of corner 1 stay
// zero. For 200 by 100 the corners become (0, 0), (200, 0), (0, 100) and (200, 100). Colours
// belong to corners and need no update here.
void LayerColor::setContentSize(const Size& size) {
    FrameDirty::mark();
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    FrameDirty::mark();
    setContentSize(Size(width, height));
}

void LayerColor::changeWidth(float width) {
    FrameDirty::mark();
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height) {
    FrameDirty::mark();
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::updateColor() {
    FrameDirty::mark();
    // Maps each byte to the range 0 to 1, so 255 gives 1.0 and 51 gives 0.2. The displayed values
    // are used, so colour and opacity cascaded from a parent show in the result.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                        _displayedColor.b / 255.0f, _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) {
        corner = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Runs each time the layer is drawn, before the visibility test. The results go into a member
    // array because onDraw passes its address to OpenGL after this method has returned.
    for (int i = 0; i < 4; ++i) {
        Vec4 pos(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        _modelViewTransform.transformVector(pos, &pos);
        _noMVPVertices[i] = Vec3(pos.x, pos.y, pos.z) / pos.w;
    }

    // Rows of a long list lie mostly outside the view: those add no command.
    if (!updateInsideBounds(_insideBounds, renderer, transform, _contentSize, flags)) {
        // No command is queued, so onDraw does not run for this layer in this pass.
        return;
    }
    _customCommand.init(_globalZOrder, transform, flags);
    // The function runs later, when the renderer executes its queue, so transform and flags are
    // captured by value; references would dangle. The command itself is a member, and the layer
    // must outlive that execution.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    _customCommand.drawsColorOnly = true;
    renderer->addCommand(&_customCommand);
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (!program) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);

    GL::enableVertexAttribs(kPositionColor);
    // With no buffer bound, the pointers below are read as addresses in client memory. If a buffer
    // stayed bound, OpenGL would take them as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed, so the arrays must hold nothing but three floats per position
    // and four per colour.
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);

    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // The strip forms triangles from corners 0, 1, 2 and 1, 2, 3, which together cover the
    // rectangle. Numbering the corners around the edge instead would leave part of it unpainted.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        // These counts mirror the single draw call above and have to change along with it.
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

// ---- LayerGradient ----

LayerGradient::LayerGradient() = default;
LayerGradient::~LayerGradient() = default;

LayerGradient* LayerGradient::create() {
    auto* object = new (std::nothrow) LayerGradient();
    return initAutoreleased(object);
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    auto* object = new (std::nothrow) LayerGradient();
    return autoreleaseIfInitialised(object, [&](LayerGradient* layer) { return layer->initWithColor(start, end); });
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v) {
    auto* object = new (std::nothrow) LayerGradient();
    return autoreleaseIfInitialised(object, [&](LayerGradient* layer) { return layer->initWithColor(start, end, v); });
}

bool LayerGradient::init() {
    // The inherited init would set the node's opacity to 0, and that opacity scales both ends of
    // the gradient, so nothing would be visible.
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    // The default direction points down: the start colour lies along the top edge and the end
    // colour along the bottom.
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
    // These fields are set before the base initialiser because it calls the virtual updateColor,
    // which reads them. Set afterwards, the first colours would be computed from the old values.
    _endColor.r = end.r;
    _endColor.g = end.g;
    _endColor.b = end.b;
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = v;
    _compressedInterpolation = true;
    // The start alpha is kept in _startOpacity and the node's own opacity begins at 255. The
    // node's opacity can then fade the whole gradient without losing the ratio between its two
    // ends.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
    return StringUtils::format("<LayerGradient | Tag = %d>", _tag);
}

// Gives each corner a mix of the two colours according to how far it lies along the direction
// vector. The corner order of the factors must match that of the square vertices. The rectangle's
// size plays no part, so a resize leaves the corner colours as they are.
void LayerGradient::updateColor() {
    FrameDirty::mark();
    // Fills the corners with the flat displayed colour first; that is what remains when the vector
    // has zero length and no direction can be derived.
    LayerColor::updateColor();

    const float h = std::sqrt(_alongVector.x * _alongVector.x + _alongVector.y * _alongVector.y);
    if (h == 0.0f) {
        return;
    }
    const float c = std::sqrt(2.0f);
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    // Stretches the unit vector until its absolute components add up to c, so that one corner gets
    // factor 1 and the opposite one 0. For (0, -1), u becomes (0, -1.414) and the factors are 0,
    // 0, 1, 1. Without this step they would be about 0.146 and 0.854, and neither pure colour
    // would be reached.
    if (_compressedInterpolation) {
        const float h2 = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * (h2 * c), u.y * (h2 * c));
    }

    const float opacityf = _displayedOpacity / 255.0f;
    // The start colour is the displayed one and follows the parent's cascade, while the end colour
    // is used as stored. Opacity scales both: a start opacity of 128 under a displayed opacity of
    // 128 gives 128 * 0.502 / 255, about 0.25.
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                    _displayedColor.b / 255.0f, _startOpacity * opacityf / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                    _endOpacity * opacityf / 255.0f);

    const float factors[4] = {
        (c + u.x + u.y) / (2.0f * c),
        (c - u.x + u.y) / (2.0f * c),
        (c + u.x - u.y) / (2.0f * c),
        (c - u.x - u.y) / (2.0f * c),
    };
    for (int i = 0; i < 4; ++i) {
        const float f = factors[i];
        // Factor 1 yields the start colour and factor 0 the end colour. For a vector of (1, 1) the
        // factors are 1, 0.5, 0.5 and 0, so the gradient runs from corner 0 to corner 3.
        _squareColors[i].r = E.r + (S.r - E.r) * f;
        _squareColors[i].g = E.g + (S.g - E.g) * f;
        _squareColors[i].b = E.b + (S.b - E.b) * f;
        _squareColors[i].a = E.a + (S.a - E.a) * f;
    }
}

void LayerGradient::setStartColor(const Color3B& color) {
    FrameDirty::mark();
    setColor(color);
}

const Color3B& LayerGradient::getStartColor() const {
    // Returns the real colour, not the displayed one, so a tint from the parent does not show up
    // here.
    return _realColor;
}

void LayerGradient::setEndColor(const Color3B& color) {
    FrameDirty::mark();
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    FrameDirty::mark();
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    FrameDirty::mark();
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& alongVector) {
    FrameDirty::mark();
    _alongVector = alongVector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
    FrameDirty::mark();
    _compressedInterpolation = compressed;
    updateColor();
}

// ---- LayerMultiplex ----

LayerMultiplex::LayerMultiplex() = default;

// Works in two passes so that every layer has been cleaned up before any is released, since a
// release may destroy a layer. Slots emptied by switchToAndReleaseMe are skipped in both.
LayerMultiplex::~LayerMultiplex() {
    for (Layer* layer : _layers) {
        if (layer) {
            layer->cleanup();
        }
    }
    for (Layer* layer : _layers) {
        if (layer) {
            layer->release();
        }
    }
    _layers.clear();
}

LayerMultiplex* LayerMultiplex::create() {
    auto* object = new (std::nothrow) LayerMultiplex();
    return initAutoreleased(object);
}

LayerMultiplex* LayerMultiplex::create(Layer* layer, ...) {
    va_list args;
    va_start(args, layer);
    auto* object = new (std::nothrow) LayerMultiplex();
    LayerMultiplex* multiplex = autoreleaseIfInitialised(object, [&](LayerMultiplex* made) {
        return made->initWithLayers(layer, args);
    });
    // The list may be ended here because the lambda has already read it while the object was being
    // initialised.
    va_end(args);
    return multiplex;
}

LayerMultiplex* LayerMultiplex::createWithLayer(Layer* layer) {
    // The null ends the argument list that initWithLayers walks.
    return LayerMultiplex::create(layer, nullptr);
}

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& arrayOfLayers) {
    auto* object = new (std::nothrow) LayerMultiplex();
    return autoreleaseIfInitialised(object, [&](LayerMultiplex* made) { return made->initWithArray(arrayOfLayers); });
}

bool LayerMultiplex::init() {
    if (!Layer::init()) {
        return false;
    }
    _enabledLayer = 0;
    return true;
}

bool LayerMultiplex::initWithLayers(Layer* layer, va_list params) {
    if (!Layer::init()) {
        return false;
    }
    // Refused before anything is retained, so a failed call leaves no references to undo.
    TESS_CHECK(layer != nullptr, "The object should not be nullptr", false);
    _layers.reserve(5);
    // This reference belongs to the list and is separate from the child relationship. It keeps a
    // layer alive while it is not shown, and is given back in the destructor or in
    // switchToAndReleaseMe.
    layer->retain();
    _layers.push_back(layer);
    // A variable argument list carries no count, so the loop reads until it meets null. Arguments
    // a, b, null give a list of two with a shown; leaving out the null would read past the
    // arguments.
    while (Layer* next = va_arg(params, Layer*)) {
        next->retain();
        _layers.push_back(next);
    }
    _enabledLayer = 0;
    addChild(_layers[0]);
    return true;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& arrayOfLayers) {
    if (!Layer::init()) {
        return false;
    }
    // An empty array is refused because the first entry is shown below without a further test.
    TESS_CHECK(arrayOfLayers.size() > 0, "index out of range in getObjectAtIndex()", false);
    _layers.reserve(static_cast<size_t>(arrayOfLayers.size()));
    for (ssize_t i = 0; i < arrayOfLayers.size(); ++i) {
        Layer* layer = arrayOfLayers.at(i);
        layer->retain();
        _layers.push_back(layer);
    }
    _enabledLayer = 0;
    addChild(_layers[0]);
    return true;
}

void LayerMultiplex::addLayer(Layer* layer) {
    FrameDirty::mark();
    TESS_CHECK(layer != nullptr, "The object should not be nullptr");
    layer->retain();
    _layers.push_back(layer);
}

std::string LayerMultiplex::getDescription() const {
    return StringUtils::format("<LayerMultiplex | Tag = %d, Layers = %d", _tag,
                               static_cast<int>(getChildrenCount()));
}

// Switching to the layer already shown is allowed: it is removed with cleanup and added again,
// which ends whatever the cleanup stops, such as running actions.
void LayerMultiplex::switchTo(int n) {
    FrameDirty::mark();
    TESS_CHECK(n < static_cast<int>(_layers.size()), "Invalid index in MultiplexLayer switchTo message");
    TESS_CHECK(n >= 0, "index out of range in getObjectAtIndex()");
    // An emptied slot is refused before anything changes.
    TESS_CHECK(_layers[static_cast<size_t>(n)] != nullptr, "Argument must be non-nil");
    if (_enabledLayer < _layers.size() && _layers[_enabledLayer]) {
        // The list's reference keeps the removed layer alive, so it can be shown again later.
        removeChild(_layers[_enabledLayer], true);
    }
    _enabledLayer = static_cast<unsigned int>(n);
    addChild(_layers[_enabledLayer]);
}

void LayerMultiplex::switchToAndReleaseMe(int n) {
    TESS_CHECK(n < static_cast<int>(_layers.size()), "Invalid index in MultiplexLayer switchTo message");
    TESS_CHECK(n >= 0, "index out of range in getObjectAtIndex()");
    // An emptied slot is refused before anything changes.
    TESS_CHECK(_layers[static_cast<size_t>(n)] != nullptr, "Argument must be non-nil");
    if (_enabledLayer < _layers.size() && _layers[_enabledLayer]) {
        // The pointer is kept in a local because the slot is emptied before the reference is given
        // back. The release comes last, as it may destroy the layer.
        Layer* leaving = _layers[_enabledLayer];
        removeChild(leaving, true);
        _layers[_enabledLayer] = nullptr;
        leaving->release();
    }
    // Indices stay stable: with layers a, b, c and a shown, switching to 2 leaves null, b, c with
    // 2 enabled. A later switch to 0 is then refused by the null check.
    _enabledLayer = static_cast<unsigned int>(n);
    addChild(_layers[_enabledLayer]);
}

} // namespace tess
