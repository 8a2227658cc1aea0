// tess::ui::Slider: picks an integer from 0 to a maximum (100 by default)
// by dragging a ball along a bar.
//
// A bar image and a progress image (growing from the left edge up to the
// ball) are nine-slice sprites; the ball has normal, pressed and disabled
// images. Only the ball takes touches: a touch on it and every move set the
// value from the touch's place along the bar, and each phase is reported
// (ball down, percent changed on every move, ball up or cancelled) to the
// older target-and-selector listener, the function callback and the
// widget's int callback, in that order, while the slider holds itself.
// setPercent fires nothing.
//
// Failure: empty image names are ignored; a maximum that is not positive is
// refused ("Assert failed: ..."), so the value is always well defined.
// Main thread only.
#pragma once

#include "engine/ui/UIWidget.h"

#include <functional>
#include <string>

namespace tess {

class Sprite;
class SpriteFrame;

namespace ui {

class Scale9Sprite;

// The older listener's event: percent changed.
enum class SliderEventType : int { ON_PERCENTAGE_CHANGED = 0 };
using SEL_SlidPercentChangedEvent = void (Ref::*)(Ref*, SliderEventType);

class Slider : public Widget {
public:
    enum class EventType : int32_t { PERCENT_CHANGED = 0, BALL_DOWN = 1, BALL_UP = 2, BALL_CANCELLED = 3 };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    // Autoreleased, or null when the init fails.
    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureResType resType = TextureResType::LOCAL);
    static Ref* createInstance();

    ~Slider() override;

    std::string getDescription() const override;
    bool init() override;
    // Only the ball's rectangle takes touches.
    bool hitTest(const Vec2& pt, const Camera* camera, Vec3* hitPoint) const override;
    bool onTouchBegan(Touch* touch, Event* unusedEvent) override;
    void onTouchMoved(Touch* touch, Event* unusedEvent) override;
    void onTouchEnded(Touch* touch, Event* unusedEvent) override;
    void onTouchCancelled(Touch* touch, Event* unusedEvent) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    // A new, empty control of this class, and the copy of this class's own
    // settings from another one (anything that is not of this class is ignored).
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // ---- images (empty names are ignored) ----
    void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadBarTexture(SpriteFrame* spriteFrame);
    void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadProgressBarTexture(SpriteFrame* spriteFrame);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(SpriteFrame* spriteFrame);
    void loadSlidBallTexturePressed(SpriteFrame* spriteFrame);
    void loadSlidBallTextureDisabled(SpriteFrame* spriteFrame);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    void setCapInsetProgressBarRebderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRebderer() const { return _capInsetsProgressBarRenderer; }

    // ---- value ----
    // Clamped to 0 .. the maximum; places the ball and the progress.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // Stores a positive maximum only; the value is kept until the next
    // setPercent.
    void setMaxPercent(int percent);
    int getMaxPercent() const { return _maxPercent; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // ---- listeners ----
    void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }
    // The target is not retained.
    void addEventListenerSlider(Ref* target, SEL_SlidPercentChangedEvent selector);

    Scale9Sprite* getBarRenderer() const { return _barRenderer; }
    Scale9Sprite* getProgressBarRenderer() const { return _progressBarRenderer; }
    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
    Sprite* getSlidBallPressedRenderer() const { return _slidBallPressedRenderer; }
    Sprite* getSlidBallDisabledRenderer() const { return _slidBallDisabledRenderer; }
    Node* getSlidBallRenderer() const { return _slidBallRenderer; }

protected:
    Slider();

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;

    // The value at a screen point, from its place along the bar.
    int getPercentWithBallPos(const Vec2& pt) const;
    void percentChangedEvent(EventType event);
    void setupBarTexture();
    void setupProgressBarTexture();
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();
    void loadBallSprite(Sprite* sprite, const std::string& name, TextureResType resType);

    Scale9Sprite* _barRenderer = nullptr;          // protected children
    Scale9Sprite* _progressBarRenderer = nullptr;
    Size _barTextureSize;
    Size _progressBarTextureSize;
    Sprite* _slidBallNormalRenderer = nullptr;     // children of the ball
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Node* _slidBallRenderer = nullptr;             // a protected child
    float _barLength = 0.0f;
    int _percent = 0;
    int _maxPercent = 100;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    float _zoomScale = 0.1f;
    float _sliderBallNormalTextureScaleX = 1.0f;
    float _sliderBallNormalTextureScaleY = 1.0f;
    bool _isSliderBallPressedTextureLoaded = false;
    bool _isSliderBallDisabledTexturedLoaded = false;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    Ref* _sliderEventListener = nullptr; // not retained
    SEL_SlidPercentChangedEvent _sliderEventSelector = nullptr;
    ccSliderCallback _eventCallback;
    TextureResType _barTexType = TextureResType::LOCAL;
    TextureResType _progressBarTexType = TextureResType::LOCAL;
    TextureResType _ballNTexType = TextureResType::LOCAL;
    TextureResType _ballPTexType = TextureResType::LOCAL;
    TextureResType _ballDTexType = TextureResType::LOCAL;
    bool _barRendererAdaptDirty = true;
    bool _progressBarRendererDirty = true;
};

} // namespace ui
} // namespace tess
