// Layers: nodes that fill the window and may take input.
//
// Layer takes the window's size as its content size, is positioned by its
// lower-left corner (its anchor, the centre, serves rotation and scaling)
// and offers switches that create and register touch, keyboard and
// accelerometer listeners bound to its own overridable callbacks. The
// listeners are registered with the layer as their scene-graph target, so
// the dispatcher pauses them while the layer is off stage and drops them
// when it is destroyed; the layer holds no reference on them.
//
// LayerColor paints its content rectangle with its displayed colour and
// opacity (one custom command, a two-triangle strip, blended with its
// blend function); LayerGradient interpolates its corners between a start
// and an end colour along a direction. LayerMultiplex holds a list of
// layers and shows one of them at a time as its child.
//
// Main thread only. A one-by-one touch layer that does not override
// onTouchBegan logs the broken precondition and declines the touch.
// Other broken preconditions are logged refusals.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/Touch.h"
#include "engine/base/Types.h"
#include "engine/renderer/CustomCommand.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace tess {

class __Set;
class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;

// Nodes with a blend function.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

class Layer : public Node {
public:
    static Layer* create();

    ~Layer() override;
    // "<Layer | Tag = %d>".
    std::string getDescription() const override;
    // Content size = the Director's window size.
    bool init() override;

    // Older callback names, kept for subclasses; the layer never calls them.
    virtual bool tsTouchBegan(Touch* touch, Event* event);
    virtual void tsTouchMoved(Touch* touch, Event* event);
    virtual void tsTouchEnded(Touch* touch, Event* event);
    virtual void tsTouchCancelled(Touch* touch, Event* event);
    virtual void tsTouchesBegan(__Set* touches, Event* event);
    virtual void tsTouchesMoved(__Set* touches, Event* event);
    virtual void tsTouchesEnded(__Set* touches, Event* event);
    virtual void tsTouchesCancelled(__Set* touches, Event* event);

    // One touch at a time: a layer in that mode overrides onTouchBegan and
    // answers true to claim the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void didAccelerate(Acceleration* accelerationValue);
    virtual void onAcceleration(Acceleration* acc, Event* event);
    virtual void registerWithTouchDispatcher();

    // Changing the mode or the swallow flag while touch input is on
    // replaces the listener.
    virtual void setTouchMode(Touch::DispatchMode mode);
    virtual Touch::DispatchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Passed to the device only while the accelerometer is on and the layer runs.
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void keyPressed(int keyCode);
    virtual void keyReleased(int keyCode);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    virtual void keyBackClicked();
    virtual void keyMenuClicked();

    bool isTouchEnabled() const { return _touchEnabled; }
    // Registers (or unregisters) the listener of the current touch mode.
    void setTouchEnabled(bool enabled);

    // The listeners currently registered, or null.
    EventListener* getTouchListener() const { return _touchListener; }
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }
    EventListenerAcceleration* getAccelerationListener() const { return _accelerationListener; }

protected:
    Layer();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;                    // not retained
    EventListenerKeyboard* _keyboardListener = nullptr;         // not retained
    EventListenerAcceleration* _accelerationListener = nullptr; // not retained
    Touch::DispatchMode _touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

// Deprecated: a layer that also answers the colour interface. Logs
// "LayerRGBA deprecated." when constructed.
class __LayerRGBA : public Layer, public __RGBAProtocol {
public:
    static __LayerRGBA* create();

    uint8_t getOpacity() const override { return Node::getOpacity(); }
    uint8_t getDisplayedOpacity() const override { return Node::getDisplayedOpacity(); }
    void setOpacity(uint8_t opacity) override { Node::setOpacity(opacity); }
    void updateDisplayedOpacity(uint8_t parentOpacity) override { Node::updateDisplayedOpacity(parentOpacity); }
    bool isCascadeOpacityEnabled() const override { return Node::isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool enabled) override { Node::setCascadeOpacityEnabled(enabled); }
    const Color3B& getColor() const override { return Node::getColor(); }
    const Color3B& getDisplayedColor() const override { return Node::getDisplayedColor(); }
    void setColor(const Color3B& color) override { Node::setColor(color); }
    void updateDisplayedColor(const Color3B& parentColor) override { Node::updateDisplayedColor(parentColor); }
    bool isCascadeColorEnabled() const override { return Node::isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool enabled) override { Node::setCascadeColorEnabled(enabled); }
    void setOpacityModifyRGB(bool value) override { Node::setOpacityModifyRGB(value); }
    bool isOpacityModifyRGB() const override { return Node::isOpacityModifyRGB(); }

    ~__LayerRGBA() override = default;

protected:
    __LayerRGBA();
};

class LayerColor : public Layer, public BlendProtocol {
public:
    // Transparent black over the window.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, float width, float height);
    // The colour over the window.
    static LayerColor* create(const Color4B& color);

    ~LayerColor() override;
    // "<LayerColor | Tag = %d>".
    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool drawsInsideContentBox() const override { return true; }
    bool init() override;
    // Every corner takes the displayed colour and opacity.
    void updateColor() override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override {
        _blendFunc = blendFunc;
        FrameDirty::mark();
    }

    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);

    void changeWidthAndHeight(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    // Corners: 0 (0, 0), 1 (w, 0), 2 (0, h), 3 (w, h).
    const Vec2* getSquareVertices() const { return _squareVertices; }
    const Color4F* getSquareColors() const { return _squareColors; }
    const Vec3* getTransformedVertices() const { return _noMVPVertices; }

protected:
    LayerColor();
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
    bool _insideBounds = true; // the last visibility test's answer
};

class LayerGradient : public LayerColor {
public:
    // Opaque black to opaque black.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& v);

    ~LayerGradient() override;
    // "<LayerGradient | Tag = %d>".
    std::string getDescription() const override;
    bool init() override;
    void updateColor() override;

    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);
    using LayerColor::initWithColor;

    // The start colour is the node's own colour.
    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const;
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    // From the start colour towards the end colour; its length does not matter.
    void setVector(const Vec2& alongVector);
    const Vec2& getVector() const { return _alongVector; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient();

    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

class LayerMultiplex : public Layer {
public:
    // Nothing shown until the first switch.
    static LayerMultiplex* create();
    // The layers up to a terminating null; the first is shown.
    static LayerMultiplex* create(Layer* layer, ...);
    static LayerMultiplex* createWithLayer(Layer* layer);
    static LayerMultiplex* createWithArray(const Vector<Layer*>& arrayOfLayers);

    ~LayerMultiplex() override;
    // "<LayerMultiplex | Tag = %d, Layers = %d" with the number of children.
    std::string getDescription() const override;
    bool init() override;

    bool initWithLayers(Layer* layer, va_list params);
    bool initWithArray(const Vector<Layer*>& arrayOfLayers);

    // Listed for switching; not shown.
    void addLayer(Layer* layer);
    // Removes the shown layer (with cleanup) and shows layer n.
    void switchTo(int n);
    // As switchTo, and the list lets the removed layer go (its slot stays,
    // empty, so the others keep their indices).
    void switchToAndReleaseMe(int n);

    unsigned int getEnabledLayer() const { return _enabledLayer; }
    // The list; an emptied slot holds null.
    const std::vector<Layer*>& getLayers() const { return _layers; }

protected:
    LayerMultiplex();

    unsigned int _enabledLayer = 0;
    std::vector<Layer*> _layers; // one reference each; null for an emptied slot
};

} // namespace tess
