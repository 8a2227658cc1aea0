// tess::ui::Widget: the base of every control and container of the widget
// framework.
//
// A widget is a protected node (its renderers live in the protected child
// list) with:
// - an enabled / bright / highlighted state that reaches subclasses only
//   through three press-state hooks (normal, pressed, disabled);
// - its own swallowing one-by-one touch listener while touch is enabled, a
//   hit test through the camera drawing it and through every clipping
//   layout ancestor, and the passing of each touch phase up to the ancestor
//   widgets (interceptTouchEvent) before its own callbacks run;
// - touch-phase, click and generic int event callbacks; the firers hold a
//   reference on the widget, so a callback may remove it from its parent;
// - sizes and positions that may be given in percent of the parent, with a
//   custom size kept apart from a content size that can follow the renderer;
// - one layout parameter per layout type, for the layout managers.
//
// Main thread only (the GL and event thread). Broken preconditions log
// "Assert failed: %s" and return without effect; nothing else fails.
#pragma once

#include "engine/2d/ProtectedNode.h"
#include "engine/base/Map.h"
#include "engine/math/Vec3.h"
#include "engine/ui/UILayoutParameter.h"

#include <functional>
#include <string>

namespace tess {

class Camera;
class Event;
class EventListener;
class EventListenerTouchOneByOne;
class GLProgramState;
class Touch;

namespace ui {

// The touch phases of the target-and-member-function touch callback.
enum class TouchEventType : int {
    BEGAN = 0,
    MOVED = 1,
    ENDED = 2,
    CANCELED = 3,
};

class LayoutComponent;
class Widget;
using SEL_TouchEvent = void (Ref::*)(Ref*, TouchEventType);
#define TESS_TOUCHEVENT_SELECTOR(member) static_cast<::tess::ui::SEL_TouchEvent>(&member)

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class TouchEventType : int {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELED = 3,
    };
    enum class SizeType : int { ABSOLUTE = 0, PERCENT = 1 };
    enum class PositionType : int { ABSOLUTE = 0, PERCENT = 1 };
    enum class BrightStyle : int { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
    enum class FocusDirection : int { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class TextureResType : int { LOCAL = 0, PLIST = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;

    static Widget* create();

    // ---- overrides of the node ----
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;
    void setPosition(const Vec2& pos) override;
    using Node::setPosition;
    void setContentSize(const Size& contentSize) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // A widget draws through its renderers, its children.
    bool drawsInsideContentBox() const override { return true; }
    using Node::visit;
    bool init() override;

    // ---- the widget's own virtual operations ----
    virtual void setEnabled(bool enabled);
    virtual void setTouchEnabled(bool enabled);
    virtual void addIntEventListener(const ccWidgetEventCallback& callback);
    // Flipping lives in the sign of the node's scale; the scale getters and
    // setters see the unflipped value.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const;
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const;
    virtual void setSize(const Size& size);
    virtual void setSizePercent(const Vec2& percent);
    virtual const Size& getLayoutSize();
    // Whether the point, seen through the camera, falls on the widget's
    // rectangle; hitPoint receives the point in the widget's space.
    virtual bool hitTest(const Vec2& pt, const Camera* camera, Vec3* hitPoint) const;
    virtual bool onTouchBegan(Touch* touch, Event* unusedEvent);
    virtual void onTouchMoved(Touch* touch, Event* unusedEvent);
    virtual void onTouchEnded(Touch* touch, Event* unusedEvent);
    virtual void onTouchCancelled(Touch* touch, Event* unusedEvent);
    LayoutParameter* getLayoutParameter() const override;
    virtual void ignoreContentAdaptWithSize(bool ignore);
    virtual Node* getVirtualRenderer();
    virtual Size getVirtualRendererSize() const;
    // The widget that should get the focus when it moves in the direction.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Passes a phase of a descendant's touch on to this widget's parent.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    virtual void onSizeChanged();
    virtual void initRenderer();
    virtual void onPressStateChangedToNormal();
    virtual void onPressStateChangedToPressed();
    virtual void onPressStateChangedToDisabled();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers();
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* /*model*/);
    virtual void copyClonedWidgetChildren(Widget* model);

    // ---- cloning ----
    // A new widget of this one's class with its properties and clones of
    // its widget children (autoreleased); null when the class cannot make
    // one.
    Widget* clone();
    void copyProperties(Widget* model);

    // ---- focus ----
    // At most one widget of the process holds the focus. Focus changes call
    // the focus-change callbacks of both widgets (the gaining one first)
    // and then send one focus event.
    class FocusNavigationController;
    void setFocused(bool focus);
    bool isFocused() const { return _focused; }
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    bool isFocusEnabled() const { return _focusEnabled; }
    static Widget* getCurrentFocusedWidget() { return _focusedWidget; }
    void requestFocus();
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    // Moves the focus with the d-pad keys (on release) while on.
    static void enableDpadNavigation(bool enable);
    static FocusNavigationController* getFocusNavigationController() { return _focusNavigationController; }

    // The owner's choice of the next focused widget for a direction.
    void setNextFocusedWidgetCallback(const std::function<Widget*(FocusDirection)>& callback) {
        _nextFocusedWidgetCallback = callback;
    }
    void setFocusChangedCallback(const std::function<void(Widget*, Widget*)>& callback) {
        _focusChangedCallback = callback;
    }

    // ---- state ----
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return _highlighted; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }

    Widget* getWidgetParent();
    // The nearest ancestor of node that is a widget, or null.
    Widget* getAncensterWidget(Node* node);
    bool isAncestorsEnabled();
    bool isAncestorsVisible(Node* node);
    void updateChildrenDisplayedRGBA();
    GLProgramState* getNormalGLProgramState() const;
    GLProgramState* getGrayGLProgramState() const;

    // ---- touch ----
    bool isTouchEnabled() const { return _touchEnabled; }
    // Forwarded to the touch listener; without one nothing happens.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    // A control that starts something (a recording played from its
    // thumbnail) takes no second press of a double click; kept across
    // touch being switched off and on.
    void setTakesSinglePress(bool single);
    bool takesSinglePress() const { return _takesSinglePress; }
    // Whether a touch beginning now would be claimed by the widget's own
    // began handling, asked without highlighting or calling anything.
    bool wouldClaimTouch(Touch* touch);
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void addTouchEventListener(const ccWidgetTouchCallback& callback);
    void addTouchEventListener(Ref* target, SEL_TouchEvent selector);
    void addClickEventListener(const ccWidgetClickCallback& callback);
    // The application's one rule for whether a press let go on a widget
    // acts: a press it turns down ends as a cancelled one (the release
    // callbacks do not run). Asked only of a widget with a release callback
    // to run; none set (the default), every press acts.
    using PressRule = std::function<bool(Widget*)>;
    static void setPressRule(PressRule rule);
    // Whether a press let go on this widget acts by that rule; for a
    // control that runs its own release.
    [[nodiscard]] bool pressActs();
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    bool isClippingParentContainsPoint(const Vec2& pt);
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // The camera of the current touch, while it is known.
    const Camera* getHitCamera() const { return _hitCamera; }

    // ---- size and position ----
    const Size& getSize() const { return _contentSize; }
    const Size& getCustomSize() const { return _customSize; }
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    const Vec2& getSizePercent();
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent();
    bool isIgnoreContentAdaptWithSize() const { return _ignoreContentAdaptWithSize; }
    void updateContentSizeWithTextureSize(const Size& size);
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    Vec2 getWorldPosition() const;
    float getLeftBoundary() const;
    float getRightBoundary() const;
    float getBottomBoundary() const;
    float getTopBoundary() const;
    // With the component on, percent size and position are kept by the
    // node's layout component instead of the widget's own fields.
    void setLayoutComponentEnabled(bool enable) { _layoutComponentEnabled = enable; }
    bool isLayoutComponentEnabled() const { return _layoutComponentEnabled; }
    LayoutComponent* getOrCreateLayoutComponent();
    void setUnifySizeEnabled(bool enable) { _unifySizeEnabled = enable; }
    bool isUnifySizeEnabled() const { return _unifySizeEnabled; }

    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // ---- layout parameters ----
    // Stores the parameter under its own type (null is ignored) and makes
    // that type the current one.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;

protected:
    Widget();
    ~Widget() override;

    void pushDownEvent();
    void moveEvent();
    // The size of the parent a percent is taken against: the widget parent's
    // content size, else the plain parent's, else zero.
    Size parentSizeForPercent() const;

    std::function<void(Widget*, Widget*)> _focusChangedCallback;
    std::function<Widget*(FocusDirection)> _nextFocusedWidgetCallback;
    bool _layoutComponentEnabled = false;
    bool _unifySizeEnabled = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _takesSinglePress = false;
    bool _highlighted = false;
    bool _affectedByClipping = false;
    bool _ignoreContentAdaptWithSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hit = false;
    const Camera* _hitCamera = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    Map<int, LayoutParameter*> _layoutParameters;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    Ref* _touchEventTarget = nullptr;
    SEL_TouchEvent _touchEventSelector = nullptr;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventCallback;
    ccWidgetEventCallback _intEventCallback;

    static Widget* _focusedWidget;
    static FocusNavigationController* _focusNavigationController;
    static PressRule _pressRule;
};

// Moves the focus from its first focused widget when a d-pad key is
// released, through a keyboard listener of fixed priority 1.
class Widget::FocusNavigationController {
public:
    FocusNavigationController() = default;
    ~FocusNavigationController();
    FocusNavigationController(const FocusNavigationController&) = delete;
    FocusNavigationController& operator=(const FocusNavigationController&) = delete;

    void enableFocusNavigation(bool enable);
    void setFirstFocsuedWidget(Widget* widget) { _firstFocusedWidget = widget; }
    Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }
    void onKeypadKeyPressed(int keyCode, Event* event);

private:
    void addKeyboardEventListener();
    void removeKeyboardEventListener();

    EventListener* _keyboardListener = nullptr;
    Widget* _firstFocusedWidget = nullptr;
    bool _navigationEnabled = false;
    int _keyboardEventPriority = 1;
};

} // namespace ui
} // namespace tess
