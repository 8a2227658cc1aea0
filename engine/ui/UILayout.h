// tess::ui::Layout: the container widget every screen, cell and pop-up is
// built on.
//
// On top of the widget base a layout has:
// - a background under its children: none, one solid colour or a
//   two-colour gradient, as a protected colour layer sized to the layout
//   (z-order -2); the stored colours, opacity and vector survive type
//   changes and are applied to a new layer when it is made;
// - a layout type: absolute (children keep their positions), vertical,
//   horizontal or relative; the matching manager places the widget children
//   from their layout parameters in a layout pass, run at the first visit
//   after something marked the layout (a child added or removed, a new type
//   or size, entering the scene); moving a child does not mark it;
// - the clipping switch and type that the hit test of its descendants
//   honours: a touch outside a clipping layout never reaches its children;
//   with clipping on, the whole subtree (background included) is drawn
//   only inside the content rectangle, either through a stencil layer
//   shared with clipping nodes (so the two nest) or through the scissor
//   box, cut to the box of an enclosing clipping layout. The GL state
//   changed is read back before and restored after the subtree.
//
// Children added to a linear or relative layout are given a parameter of
// the needed kind when they have none; one of the right kind is kept.
//
// Main thread only. create gives null when init fails; nothing else fails.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/Types.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/FrameScissor.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/StencilLayers.h"
#include "engine/ui/UILayoutManager.h"
#include "engine/ui/UIWidget.h"

#include <functional>

namespace tess {

class DrawNode;

class LayerColor;
class LayerGradient;

namespace ui {

class Scale9Sprite;

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type : int {
        ABSOLUTE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        RELATIVE = 3,
    };
    enum class ClippingType : int {
        STENCIL = 0,
        SCISSOR = 1,
    };
    enum class BackGroundColorType : int {
        NONE = 0,
        SOLID = 1,
        GRADIENT = 2,
    };

    static Layout* create();
    static Ref* createInstance();

    // ---- overrides ----
    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    bool init() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    // Keyboard focus among the children: only vertical and horizontal
    // layouts navigate, along their axis; focus arriving at the layout
    // goes on to the nearest (or farthest) child. Children that cannot
    // take the focus (widgets not focus-enabled, nested layouts with no
    // such widget inside) are stepped over; a search that finds none
    // stops after one round of the children, and focus handed back into
    // a layout already handing it on stays where it was.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // ---- clipping ----
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const;
    void setClippingType(ClippingType type) {
        _clippingType = type;
        FrameDirty::mark();
    }
    ClippingType getClippingType() const { return _clippingType; }
    // The scissor box in world points: the content rectangle cut to that
    // of the nearest clipping layout ancestor.
    const Rect& getClippingRect();

    // ---- layout ----
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const;
    void requestDoLayout() {
        _layoutDirty = true;
        FrameDirty::mark();
    }
    virtual void forceDoLayout();
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override;
    const Vector<Node*>& getLayoutElements() const override;
    // Whether a layout pass is due at the next visit.
    bool isLayoutDirty() const { return _layoutDirty; }

    // ---- background ----
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _cColor; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _gStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }
    // The current colour layer, or null.
    LayerColor* getBackGroundColorLayer() const { return _colorLayer; }
    LayerGradient* getBackGroundGradientLayer() const { return _gradientLayer; }

    // A picture centred at its own size, or, nine-sliced, stretched over
    // the layout (z-order -1, above the colour layer). An empty name is
    // ignored; a name that cannot be loaded leaves the picture empty.
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void removeBackGroundImage();
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }

    // ---- focus flags ----
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }

    // Gives a widget child the kind of parameter the layout type needs.
    void supplyTheLayoutParameterLackToChild(Widget* child);

    // ---- focus search steps ----
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    Vec2 getWorldCenterPoint(Widget* widget) const;
    // The children's sizes summed; a linear layout averages the cross axis
    // over its counted widgets (none counted: the sum is kept).
    Size getLayoutAccumulatedSize() const;
    int findFirstFocusEnabledWidgetIndex();
    Widget* getChildWidgetByIndex(ssize_t index) const;
    Widget* findFocusEnabledChildWidgetByIndex(ssize_t index);
    Widget* findFirstNonLayoutWidget();
    bool checkFocusEnabledChild() const;
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;

    // Set and read by the scroll and page views.
    bool _interceptTouch = false;

protected:
    Layout();
    ~Layout() override;

    void addBackGroundImage();
    void updateBackGroundImageRGBA();

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;
    Color3B _cColor = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    uint8_t _cOpacity = 255;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    LayerColor* _colorLayer = nullptr;
    LayerGradient* _gradientLayer = nullptr;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    bool _clippingRectDirty = true;
    bool _layoutDirty = true;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _focusPassing = false;
    std::function<int(FocusDirection, Widget*)> _focusChildSearch;

private:
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // How this layout's clip lies against the rectangle of a frame drawn in
    // part (FrameScissor::boundsWindow()).
    FrameSpan clipSpanInFrame(Renderer* renderer, const Mat4& parentTransform);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    DrawNode* _clippingStencil = nullptr; // retained
    Size _stencilSize;
    StencilClip _stencilClip;
    Rect _clippingRect;
    // A scissor clip entered by onBeforeVisitScissor and not yet left.
    bool _scissorEntered = false;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitStencilCommand;
    CustomCommand _afterDrawStencilCommand;
    CustomCommand _afterVisitStencilCommand;
    CustomCommand _beforeVisitScissorCommand;
    CustomCommand _afterVisitScissorCommand;

    Widget* focusCandidate(FocusDirection direction, Widget* current, Widget* candidate);
    Widget* fallback(Widget* current) const;
    Widget* stepFocus(FocusDirection direction, Widget* current, bool forward);
    // Whether focus handed to the widget lands somewhere: a focus-enabled
    // widget, or a focus-enabled layout that keeps the focus itself or
    // holds such a child.
    static bool takesFocus(const Widget* widget);
    bool hasChildTakingFocus() const;

    bool _handingFocus = false; // set while passFocusToChild runs
};

} // namespace ui
} // namespace tess
