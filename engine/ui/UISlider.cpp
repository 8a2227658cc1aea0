/*
 * Builds a draggable value control out of two nine-slice sprites and a node holding three ball
 * sprites. Image loads and size changes do not lay anything out at once: they raise dirty flags,
 * and adaptRenderers later turns these into scales, positions and a bar length. Every change of
 * value passes through setPercent, which places the ball and trims the progress image. Touches are
 * turned into a value by measuring along the bar, then stored, then reported to the listeners. The
 * layout steps call setPercent again at their end, because its results depend on the bar length
 * and the content size.
 */
#include "engine/ui/UISlider.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIHelper.h"
#include "engine/ui/UIScale9Sprite.h"

#include <new>

namespace tess {
namespace ui {

namespace {

// The ball's order is higher than the one both bars share, so it is drawn over them.
constexpr int kBarZOrder = -2;
constexpr int kBallZOrder = -1;
constexpr int kRendererTag = -1;

// Built during static initialisation; it ties the name "Slider" to createInstance, so the string
// must stay in step with whatever looks the type up by name.
const ObjectFactory::TInfo s_sliderType("Slider", &Slider::createInstance);

} // namespace

// Until autorelease is called the object belongs to this function, so a failed init is answered
// with a plain delete. The nothrow form yields null when memory runs out, and deleting null does
// nothing.
Slider* Slider::create() {
    auto* widget = new (std::nothrow) Slider();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

// The bar goes first and also drives the widget's content size; the ball image has no say in it.
// An empty name leaves that image unset but still returns a slider.
Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType) {
    Slider* widget = create();
    if (widget) {
        widget->loadBarTexture(barTextureName, resType);
        widget->loadSlidBallTextureNormal(normalBallTextureName, resType);
    }
    return widget;
}

Ref* Slider::createInstance() { return create(); }

Slider::Slider() {
    setTouchEnabled(true);
}

Slider::~Slider() {
    _sliderEventListener = nullptr;
    _sliderEventSelector = nullptr;
}

std::string Slider::getDescription() const { return "Slider"; }

bool Slider::init() { return Widget::init(); }

// A failed creation ends the setup early and leaves the later pointers null, which is why many
// methods test their renderer before using it.
void Slider::initRenderer() {
    _barRenderer = Scale9Sprite::create();
    _progressBarRenderer = Scale9Sprite::create();
    if (_barRenderer == nullptr || _progressBarRenderer == nullptr) {
        return;
    }
    _barRenderer->setScale9Enabled(false);
    _progressBarRenderer->setScale9Enabled(false);
    // With the anchor on the left edge, a change of width moves only the right end, so the
    // progress grows away from x = 0.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(_barRenderer, kBarZOrder, kRendererTag);
    addProtectedChild(_progressBarRenderer, kBarZOrder, kRendererTag);

    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    _slidBallDisabledRenderer = Sprite::create();
    _slidBallRenderer = Node::create();
    if (!_slidBallNormalRenderer || !_slidBallPressedRenderer || !_slidBallDisabledRenderer || !_slidBallRenderer) {
        return;
    }
    // The three ball sprites sit on top of one another in one node, and visibility picks the one
    // shown. The normal sprite is the starting look.
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    // The ball node draws nothing itself; cascading passes its colour and opacity on to the three
    // sprites.
    _slidBallRenderer->setCascadeColorEnabled(true);
    _slidBallRenderer->setCascadeOpacityEnabled(true);
    addProtectedChild(_slidBallRenderer, kBallZOrder, kRendererTag);
}

// ---- images ----

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType) {
    if (fileName.empty() || _barRenderer == nullptr) return;
    _barTexType = resType;
    (void)Helper::loadScale9Image(_barRenderer, fileName, resType);
    setupBarTexture();
}

void Slider::loadBarTexture(SpriteFrame* spriteFrame) {
    if (_barRenderer == nullptr) return;
    (void)_barRenderer->initWithSpriteFrame(spriteFrame);
    setupBarTexture();
}

// Shared tail of both bar loads, and it needs a non-null bar renderer. The progress flag is raised
// too, since the progress scale is derived from the content size, which a new bar image may
// change.
void Slider::setupBarTexture() {
    updateChildrenDisplayedRGBA();
    _barRendererAdaptDirty = true;
    FrameDirty::mark();
    _progressBarRendererDirty = true;
    updateContentSizeWithTextureSize(_barRenderer->getContentSize());
    // Kept as the unscaled image size, the divisor for the bar's scale in
    // barRendererScaleChangedWithSize.
    _barTextureSize = _barRenderer->getContentSize();
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType) {
    if (fileName.empty() || _progressBarRenderer == nullptr) return;
    _progressBarTexType = resType;
    (void)Helper::loadScale9Image(_progressBarRenderer, fileName, resType);
    setupProgressBarTexture();
}

void Slider::loadProgressBarTexture(SpriteFrame* spriteFrame) {
    if (_progressBarRenderer == nullptr) return;
    (void)_progressBarRenderer->initWithSpriteFrame(spriteFrame);
    setupProgressBarTexture();
}

// Unlike the bar's version this does not update the content size: the progress image is fitted to
// the widget, not the widget to it.
void Slider::setupProgressBarTexture() {
    updateChildrenDisplayedRGBA();
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The full width has to be noted here, before setPercent narrows the texture rectangle. Later
    // crops are computed from this figure, so they do not add up.
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _progressBarRendererDirty = true;
    FrameDirty::mark();
}

// LOCAL treats the name as a texture to load, PLIST as the name of a sprite frame. A null sprite,
// left by an incomplete initRenderer, is skipped.
void Slider::loadBallSprite(Sprite* sprite, const std::string& name, TextureResType resType) {
    if (sprite == nullptr) return;
    switch (resType) {
    case TextureResType::LOCAL:
        sprite->setTexture(name);
        break;
    case TextureResType::PLIST:
        sprite->setSpriteFrame(name);
        break;
    }
    updateChildrenDisplayedRGBA();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType texType) {
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType resType) {
    if (normal.empty()) return;
    _ballNTexType = resType;
    loadBallSprite(_slidBallNormalRenderer, normal, resType);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType) {
    if (pressed.empty()) return;
    // From here on onPressStateChangedToPressed swaps to this image instead of enlarging the
    // normal one.
    _isSliderBallPressedTextureLoaded = true;
    _ballPTexType = resType;
    loadBallSprite(_slidBallPressedRenderer, pressed, resType);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType) {
    if (disabled.empty()) return;
    // Makes onPressStateChangedToDisabled show this image instead of the grey shader on the normal
    // one.
    _isSliderBallDisabledTexturedLoaded = true;
    _ballDTexType = resType;
    loadBallSprite(_slidBallDisabledRenderer, disabled, resType);
}

void Slider::loadSlidBallTextureNormal(SpriteFrame* spriteFrame) {
    if (_slidBallNormalRenderer == nullptr) return;
    _slidBallNormalRenderer->setSpriteFrame(spriteFrame);
    updateChildrenDisplayedRGBA();
}

void Slider::loadSlidBallTexturePressed(SpriteFrame* spriteFrame) {
    if (_slidBallPressedRenderer == nullptr) return;
    _slidBallPressedRenderer->setSpriteFrame(spriteFrame);
    updateChildrenDisplayedRGBA();
}

void Slider::loadSlidBallTextureDisabled(SpriteFrame* spriteFrame) {
    if (_slidBallDisabledRenderer == nullptr) return;
    _slidBallDisabledRenderer->setSpriteFrame(spriteFrame);
    updateChildrenDisplayedRGBA();
}

// ---- nine-slice and cap insets ----

void Slider::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled || _barRenderer == nullptr) {
        return;
    }
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    _progressBarRenderer->setScale9Enabled(enabled);
    if (enabled) {
        // The call with false overwrites _prevIgnoreSize, so the old setting is read first and put
        // back afterwards. For example, a slider that followed its image size (true) is forced to
        // false here, and true is what the else branch restores when nine-slice is turned off.
        const bool ignoreBefore = _ignoreContentAdaptWithSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // The inset setters pass insets to the sprites only while nine-slice is on, so insets stored
    // earlier are sent again now, limited to the current renderer sizes.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetProgressBarRebderer(_capInsetsProgressBarRenderer);
    _barRendererAdaptDirty = true;
    FrameDirty::mark();
    _progressBarRendererDirty = true;
}

// While nine-slice is on, a request to follow the image size is dropped without a trace, and
// _prevIgnoreSize is left alone. In the other cases the setting is passed on and remembered.
void Slider::ignoreContentAdaptWithSize(bool ignore) {
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

void Slider::setCapInsets(const Rect& capInsets) {
    FrameDirty::mark();
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRebderer(capInsets);
}

// The insets are limited to the renderer's present size and stored even with nine-slice off;
// setScale9Enabled applies them later. The getter therefore returns the limited rectangle, which
// can differ from the one passed in.
void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
    FrameDirty::mark();
    if (_barRenderer == nullptr) return;
    _capInsetsBarRenderer = Helper::restrictCapInsetRect(capInsets, _barRenderer->getContentSize());
    if (_scale9Enabled) _barRenderer->setCapInsets(_capInsetsBarRenderer);
}

void Slider::setCapInsetProgressBarRebderer(const Rect& capInsets) {
    FrameDirty::mark();
    if (_progressBarRenderer == nullptr) return;
    _capInsetsProgressBarRenderer = Helper::restrictCapInsetRect(capInsets, _progressBarRenderer->getContentSize());
    if (_scale9Enabled) _progressBarRenderer->setCapInsets(_capInsetsProgressBarRenderer);
}

// ---- value ----

void Slider::setMaxPercent(int percent) {
    FrameDirty::mark();
    TESS_CHECK(percent > 0, "Slider: the maximum percent must be above 0");
    // The current value is not clamped here. With a value of 80 and a new maximum of 50,
    // getPercent still gives 80 until setPercent runs, either from a caller or from the next
    // layout step, which brings it to 50.
    _maxPercent = percent;
}

// Depends on _barLength, which is 0 until the first bar layout; until then the ball stays at x =
// 0, and the layout repeats this call once the length is known.
void Slider::setPercent(int percent) {
    if (percent > _maxPercent) percent = _maxPercent;
    if (percent < 0) percent = 0;
    _percent = percent;
    // The cast keeps this from being an integer division, which would give 0 for every value below
    // the maximum. With 50 of 200 the ratio is 0.25, and on a bar 300 long the ball stands at 75.
    const float ratio = static_cast<float>(static_cast<double>(percent) / _maxPercent);
    const float distance = _barLength * ratio;
    if (_slidBallRenderer) {
        _slidBallRenderer->setPosition(distance, _contentSize.height / 2.0f);
    }
    if (_progressBarRenderer == nullptr) {
        return;
    }
    if (_scale9Enabled) {
        // A nine-slice progress is resized instead of cropped, so its end caps stay whole.
        _progressBarRenderer->setPreferredSize(Size(distance, _contentSize.height));
    } else if (Sprite* sprite = _progressBarRenderer->getSprite()) {
        // A plain progress is cropped in unscaled image units, and the node's scale does the rest.
        // With an image 120 wide and a ratio of 0.25 the crop is 30; scaled by 300 / 120 = 2.5 it
        // ends at 75, right under the ball.
        Rect rect = sprite->getTextureRect();
        rect.size.width = _progressBarTextureSize.width * ratio;
        sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
    }
}

void Slider::addEventListenerSlider(Ref* target, SEL_SlidPercentChangedEvent selector) {
    _sliderEventListener = target;
    _sliderEventSelector = selector;
}

// ---- touch ----

bool Slider::hitTest(const Vec2& pt, const Camera* camera, Vec3* /*hitPoint*/) const {
    if (_slidBallNormalRenderer == nullptr) {
        return false;
    }
    const Size& size = _slidBallNormalRenderer->getContentSize();
    return isScreenPointInRect(pt, camera, _slidBallNormalRenderer->getWorldToNodeTransform(),
                               Rect(0, 0, size.width, size.height), nullptr);
}

// Calls the base hitTest by name, because the override here answers for the ball alone while the
// point is needed in the widget's own space. Its result is discarded: only the local point counts,
// not whether it was a hit.
int Slider::getPercentWithBallPos(const Vec2& pt) const {
    Vec3 p;
    (void)Widget::hitTest(pt, _hitCamera, &p);
    // Without a bar there is no length to measure against.
    if (_barLength <= 0.0f) {
        return 0;
    }
    // The final cast cuts off the fraction: x = 100 on a bar of 300 with a maximum of 100 gives
    // 33.3, so 33. The tests below are negated so that a NaN, for which every comparison is false,
    // returns the maximum and never reaches the cast.
    const float value = p.x / _barLength * static_cast<float>(_maxPercent);
    // Far outside the bar the value is clamped before it becomes an int.
    if (!(value < static_cast<float>(_maxPercent))) return _maxPercent;
    if (!(value > 0.0f)) return 0;
    return static_cast<int>(value);
}

bool Slider::onTouchBegan(Touch* touch, Event* unusedEvent) {
    // The base runs first, since _hit and _touchBeganPosition are read right after it. Without a
    // hit neither the value nor the listeners are touched.
    const bool pass = Widget::onTouchBegan(touch, unusedEvent);
    if (_hit) {
        setPercent(getPercentWithBallPos(_touchBeganPosition));
        percentChangedEvent(EventType::BALL_DOWN);
    }
    return pass;
}

// The base handler is not called here. The event goes out after the value is stored, so a listener
// reading getPercent sees the new one, and it goes out even if the value stayed the same.
void Slider::onTouchMoved(Touch* touch, Event* /*unusedEvent*/) {
    _touchMovePosition = touch->getLocation();
    setPercent(getPercentWithBallPos(_touchMovePosition));
    percentChangedEvent(EventType::PERCENT_CHANGED);
}

// The release point is not measured; the value stays as the last press or move left it.
void Slider::onTouchEnded(Touch* touch, Event* unusedEvent) {
    Widget::onTouchEnded(touch, unusedEvent);
    percentChangedEvent(EventType::BALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, Event* unusedEvent) {
    Widget::onTouchCancelled(touch, unusedEvent);
    percentChangedEvent(EventType::BALL_CANCELLED);
}

void Slider::percentChangedEvent(EventType event) {
    // A callback may drop the last outside reference to the slider. The extra reference keeps the
    // members readable for the callbacks still to come, and nothing here may use the object after
    // release.
    retain();
    if (_sliderEventListener && _sliderEventSelector) {
        (_sliderEventListener->*_sliderEventSelector)(this, SliderEventType::ON_PERCENTAGE_CHANGED);
    }
    if (_eventCallback) {
        _eventCallback(this, event);
    }
    if (_intEventCallback) {
        _intEventCallback(this, static_cast<int>(EventType::PERCENT_CHANGED));
    }
    release();
}

// ---- renderers ----

Node* Slider::getVirtualRenderer() { return _barRenderer; }

// The bar alone stands for the slider's natural size; ball and progress are not counted.
Size Slider::getVirtualRendererSize() const {
    return _barRenderer ? _barRenderer->getContentSize() : Size::ZERO;
}

void Slider::onSizeChanged() {
    Widget::onSizeChanged();
    _barRendererAdaptDirty = true;
    FrameDirty::mark();
    _progressBarRendererDirty = true;
}

// The bar has to come first: it sets _barLength, which the progress step uses through setPercent.
// In the other order the progress would be laid out with the old length.
void Slider::adaptRenderers() {
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
    if (_progressBarRendererDirty) {
        progressBarRendererScaleChangedWithSize();
        _progressBarRendererDirty = false;
    }
}

void Slider::barRendererScaleChangedWithSize() {
    if (_barRenderer == nullptr) return;
    // Stored before the setPercent call at the end, which multiplies by it.
    _barLength = _contentSize.width;
    if (_unifySizeEnabled) {
        _barRenderer->setPreferredSize(_contentSize);
    } else if (_ignoreContentAdaptWithSize) {
        _barRenderer->setScale(1.0f);
    } else if (_scale9Enabled) {
        _barRenderer->setPreferredSize(_contentSize);
        _barRenderer->setScale(1.0f);
    } else if (_barTextureSize.width <= 0.0f || _barTextureSize.height <= 0.0f) {
        // An image without width or height would mean a division by zero below, so the scale stays
        // at 1.
        _barRenderer->setScale(1.0f);
    } else {
        // Stretches the image over the content: 300 x 20 over an image of 150 x 10 gives a scale
        // of 2 on both axes.
        _barRenderer->setScaleX(_contentSize.width / _barTextureSize.width);
        _barRenderer->setScaleY(_contentSize.height / _barTextureSize.height);
    }
    _barRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    setPercent(_percent);
}

void Slider::progressBarRendererScaleChangedWithSize() {
    if (_progressBarRenderer == nullptr) return;
    const bool noTexture = _progressBarTextureSize.width <= 0.0f || _progressBarTextureSize.height <= 0.0f;
    if (_unifySizeEnabled) {
        _progressBarRenderer->setPreferredSize(_contentSize);
    } else if (_ignoreContentAdaptWithSize) {
        // Without a progress image there is nothing to stretch.
        if (!_scale9Enabled && !noTexture) {
            _progressBarRenderer->setScaleX(_contentSize.width / _progressBarTextureSize.width);
            _progressBarRenderer->setScaleY(_contentSize.height / _progressBarTextureSize.height);
        }
    } else if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(_contentSize);
        _progressBarRenderer->setScale(1.0f);
    } else if (noTexture) {
        _progressBarRenderer->setScale(1.0f);
        // Leaves before the position and value are applied.
        return;
    } else {
        _progressBarRenderer->setScaleX(_contentSize.width / _progressBarTextureSize.width);
        _progressBarRenderer->setScaleY(_contentSize.height / _progressBarTextureSize.height);
    }
    _progressBarRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
    // Needed last, because the nine-slice branch has just given the progress the full content
    // width. For 25 of 100 on a width of 300, this call brings it back to 75.
    setPercent(_percent);
}

// ---- ball looks ----

void Slider::onPressStateChangedToNormal() {
    if (!_slidBallNormalRenderer) return;
    _slidBallNormalRenderer->setVisible(true);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState());
    _slidBallNormalRenderer->setScale(_sliderBallNormalTextureScaleX, _sliderBallNormalTextureScaleY);
}

void Slider::onPressStateChangedToPressed() {
    if (!_slidBallNormalRenderer) return;
    _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState());
    if (_isSliderBallPressedTextureLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallPressedRenderer->setVisible(true);
        _slidBallDisabledRenderer->setVisible(false);
    } else {
        // The zoom is added to the scale, not multiplied: 1.0 with the default zoom of 0.1 gives
        // 1.1. It starts from the stored scale, so repeated presses do not build up.
        _slidBallNormalRenderer->setScale(_sliderBallNormalTextureScaleX + _zoomScale,
                                          _sliderBallNormalTextureScaleY + _zoomScale);
    }
}

void Slider::onPressStateChangedToDisabled() {
    if (!_slidBallNormalRenderer) return;
    if (_isSliderBallDisabledTexturedLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallDisabledRenderer->setVisible(true);
    } else {
        _slidBallNormalRenderer->setGLProgramState(getGrayGLProgramState());
    }
    _slidBallNormalRenderer->setScale(_sliderBallNormalTextureScaleX, _sliderBallNormalTextureScaleY);
    _slidBallPressedRenderer->setVisible(false);
}

// ---- cloning ----

Widget* Slider::createCloneInstance() { return Slider::create(); }

// Images come over as sprite frames. The maximum is set before the value,
// so a value above the fresh copy's maximum of 100 survives.
void Slider::copySpecialProperties(Widget* model) {
    auto* slider = dynamic_cast<Slider*>(model);
    if (slider == nullptr) return;
    _prevIgnoreSize = slider->_prevIgnoreSize;
    // The mode is set before the images so that they are loaded into renderers already in the
    // right mode.
    setScale9Enabled(slider->_scale9Enabled);
    if (Sprite* bar = slider->_barRenderer != nullptr ? slider->_barRenderer->getSprite() : nullptr) {
        loadBarTexture(bar->getSpriteFrame());
    }
    if (Sprite* progress =
            slider->_progressBarRenderer != nullptr ? slider->_progressBarRenderer->getSprite() : nullptr) {
        loadProgressBarTexture(progress->getSpriteFrame());
    }
    const auto frameOf = [](Sprite* ball) { return ball != nullptr ? ball->getSpriteFrame() : nullptr; };
    if (SpriteFrame* frame = frameOf(slider->_slidBallNormalRenderer)) loadSlidBallTextureNormal(frame);
    if (SpriteFrame* frame = frameOf(slider->_slidBallPressedRenderer)) loadSlidBallTexturePressed(frame);
    if (SpriteFrame* frame = frameOf(slider->_slidBallDisabledRenderer)) loadSlidBallTextureDisabled(frame);
    setMaxPercent(slider->_maxPercent);
    setPercent(slider->_percent);
    // Loading by sprite frame leaves these flags alone, so they are copied by hand; they decide
    // whether the copy swaps images or falls back to zoom and grey.
    _isSliderBallPressedTextureLoaded = slider->_isSliderBallPressedTextureLoaded;
    _isSliderBallDisabledTexturedLoaded = slider->_isSliderBallDisabledTexturedLoaded;
    // The copy reports to the same target as its model, and that target is still not retained, so
    // it has to outlive both sliders.
    _sliderEventListener = slider->_sliderEventListener;
    _sliderEventSelector = slider->_sliderEventSelector;
    _eventCallback = slider->_eventCallback;
    _intEventCallback = slider->_intEventCallback;
}

} // namespace ui
} // namespace tess
