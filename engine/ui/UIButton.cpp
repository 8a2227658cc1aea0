/*
 * Draws a push button from three image renderers and an optional title label, switching their
 * visibility and scale as the press state changes. Loading a look fills its renderer, and the
 * matching setup method then records the image size and raises that look's dirty flag; the normal
 * look may also resize the button. Size and nine-slice changes raise the same flags, and
 * adaptRenderers later clears them by fitting the renderers and storing the resulting scales. The
 * press hooks start from those stored scales, so they reflect the last fit, not a size change
 * still waiting for one. initRenderer has to run before any image is loaded, because a load into a
 * null renderer counts as failed.
 */
#include "engine/ui/UIButton.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Sprite.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/UIHelper.h"
#include "engine/ui/UIScale9Sprite.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace tess {
namespace ui {

namespace {

// Images sit one step below the title, so the text is drawn over whichever look is showing.
constexpr int kRendererZOrder = -2;
constexpr int kTitleZOrder = -1;
// The three looks and the title share this tag, so it cannot tell them apart; the code reaches
// them through the member pointers.
constexpr int kRendererTag = -1;
// How long the animated press takes, in seconds.
constexpr float kPressDuration = 0.05f;

// Ties the name "Button" to createInstance during static initialisation, before main runs.
const ObjectFactory::TInfo s_buttonType("Button", &Button::createInstance);

// Matches ".fnt" anywhere in the name and in any case: "Title.FNT" becomes "title.fnt" and
// matches, and so does "a.fnt.bak".
bool namesBitmapFont(const std::string& name) {
    std::string lower = name;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".fnt") != std::string::npos;
}

} // namespace

Button* Button::create() {
    // The nothrow form gives null when memory runs out, so the test below covers both that and a
    // failed init; deleting null does nothing.
    auto* widget = new (std::nothrow) Button();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* widget = new (std::nothrow) Button();
    if (widget && widget->init(normalImage, selectedImage, disableImage, texType)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* Button::createInstance() { return create(); }

Button::Button() {
    setTouchEnabled(true);
}

Button::~Button() = default;

std::string Button::getDescription() const { return "Button"; }

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
    // The base init comes first, and its failure is the only one reported: an image that cannot be
    // loaded still gives a button and a true result.
    if (!Widget::init()) {
        return false;
    }
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

void Button::initRenderer() {
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        if (renderer) {
            // Nine-slice starts off here to agree with the initial value of _scale9Enabled;
            // setScale9Enabled returns early on an equal value and would not correct a mismatch.
            renderer->setScale9Enabled(false);
            addProtectedChild(renderer, kRendererZOrder, kRendererTag);
        }
    }
}

// ---- images ----

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

// LOCAL takes the name as a picture file, PLIST as the name of a sprite frame. The result is
// handed straight to a setup method, which does nothing on false.
bool Button::loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType) {
    if (renderer == nullptr) {
        return false;
    }
    switch (texType) {
    case TextureResType::LOCAL: {
        // The sprite is made here so that a picture that cannot be loaded
        // is known as such: the renderer would take it silently.
        Sprite* sprite = Sprite::create(name);
        return sprite != nullptr && renderer->init(sprite, Rect::ZERO, Rect::ZERO);
    }
    case TextureResType::PLIST:
        return renderer->initWithSpriteFrameName(name);
    }
    // Reached only with a value outside the two enumerators, which counts as a failed load.
    return false;
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    // Returning before loadInto leaves the current image in place, so an empty name does not clear
    // a look.
    if (normal.empty()) return;
    setupNormalTexture(loadInto(_buttonNormalRenderer, normal, texType));
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    if (selected.empty()) return;
    setupPressedTexture(loadInto(_buttonClickedRenderer, selected, texType));
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (disabled.empty()) return;
    setupDisabledTexture(loadInto(_buttonDisabledRenderer, disabled, texType));
}

void Button::loadTextureNormal(SpriteFrame* normalSpriteFrame) {
    // A null renderer short-circuits to false, so the setup method may use the renderer without a
    // test of its own whenever it is told true.
    setupNormalTexture(_buttonNormalRenderer && _buttonNormalRenderer->initWithSpriteFrame(normalSpriteFrame));
}

void Button::loadTexturePressed(SpriteFrame* pressedSpriteFrame) {
    setupPressedTexture(_buttonClickedRenderer && _buttonClickedRenderer->initWithSpriteFrame(pressedSpriteFrame));
}

void Button::loadTextureDisabled(SpriteFrame* disabledSpriteFrame) {
    setupDisabledTexture(_buttonDisabledRenderer &&
                         _buttonDisabledRenderer->initWithSpriteFrame(disabledSpriteFrame));
}

// A look whose image could not be loaded keeps what it had: it is not
// marked loaded and the button's size stays (for a fresh button, its
// title's).
void Button::setupNormalTexture(bool loaded) {
    if (!loaded) return;
    // This recorded size is the divisor when the image is stretched to the button and the bound
    // for its cap insets, so it must be refreshed on each successful load.
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    _customSize = _normalTextureSize;
    updateChildrenDisplayedRGBA();
    // With unified sizing the title counts too, so the larger of both is used, and a nine-slice
    // button keeps the size it has. Without it, the image size alone is passed on.
    if (_unifySizeEnabled) {
        if (!_scale9Enabled) {
            updateContentSizeWithTextureSize(getNormalSize());
        }
    } else {
        updateContentSizeWithTextureSize(_normalTextureSize);
    }
    _normalTextureLoaded = true;
    // Only flagged here: the fit waits for adaptRenderers, so several loads or size changes in a
    // row cost one fit.
    _normalTextureAdaptDirty = true;
    FrameDirty::mark();
}

void Button::setupPressedTexture(bool loaded) {
    if (!loaded) return;
    // Unlike the normal look, the pressed and disabled looks never change the button's size; they
    // are stretched to it.
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _pressedTextureLoaded = true;
    _pressedTextureAdaptDirty = true;
    FrameDirty::mark();
}

void Button::setupDisabledTexture(bool loaded) {
    if (!loaded) return;
    _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _disabledTextureLoaded = true;
    _disabledTextureAdaptDirty = true;
    FrameDirty::mark();
}

// ---- cap insets and nine-slice ----

void Button::setCapInsets(const Rect& capInsets) {
    FrameDirty::mark();
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    FrameDirty::mark();
    // The restricted rectangle is stored even while nine-slice is off, so that setScale9Enabled
    // can apply it later.
    _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    if (_scale9Enabled && _buttonNormalRenderer) _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    FrameDirty::mark();
    _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    if (_scale9Enabled && _buttonClickedRenderer) _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    FrameDirty::mark();
    _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    if (_scale9Enabled && _buttonDisabledRenderer) _buttonDisabledRenderer->setCapInsets(_capInsetsDisabled);
}

void Button::setScale9Enabled(bool enabled) {
    // Repeating the current value must stop here: a second enable would read the ignore flag
    // already forced to false and lose the remembered setting.
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        if (renderer) renderer->setScale9Enabled(enabled);
    }
    if (enabled) {
        // ignoreContentAdaptWithSize(false) also writes false to _prevIgnoreSize, so the old flag
        // is saved and put back. If it was true, the call leaves both false, the next line
        // restores _prevIgnoreSize to true, and a later disable passes that true on.
        const bool ignoreBefore = _ignoreContentAdaptWithSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        // _scale9Enabled is already false at this point; were it still true,
        // ignoreContentAdaptWithSize would drop a request to ignore.
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Runs after the flag has changed, since the setters pass insets to the renderers only while
    // nine-slice is on. Each rectangle is also restricted again to the present image size.
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    // The style is cleared before _bright is applied again with its value unchanged. While it
    // stays NONE, getVirtualRenderer returns null for a bright button.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
    FrameDirty::mark();
}

// ---- size ----

void Button::ignoreContentAdaptWithSize(bool ignore) {
    // With unified sizing the argument is not stored at all; the call only recomputes the size.
    if (_unifySizeEnabled) {
        updateContentSize();
        return;
    }
    // Following the image size and nine-slice exclude each other, so a request to ignore is
    // dropped while nine-slice is on. Passing false is accepted in either mode.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

void Button::updateContentSize() {
    if (_unifySizeEnabled) {
        // This calls the Node version directly, past any widget override, so onSizeChanged is
        // called by hand to recentre the title and flag the renderers.
        Node::setContentSize(_scale9Enabled ? _customSize : getNormalSize());
        onSizeChanged();
        return;
    }
    // A button with a size of its own keeps it when the title or font changes; only one that
    // ignores custom sizes follows its content.
    if (_ignoreContentAdaptWithSize) {
        setContentSize(getVirtualRendererSize());
    }
}

Size Button::getNormalSize() const {
    // A missing part counts as zero. A title of 80 x 20 over an image of 60 x 40 gives 80 x 40, a
    // size neither part has alone.
    Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size::ZERO;
    Size image = _buttonNormalRenderer ? _buttonNormalRenderer->getContentSize() : Size::ZERO;
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

Size Button::getVirtualRendererSize() const {
    if (_unifySizeEnabled) {
        return getNormalSize();
    }
    // The title sets the size only while no normal image has been loaded and the text is not
    // empty; once an image is loaded, its size wins even if the title is larger.
    if (_titleRenderer && !_normalTextureLoaded && !_titleRenderer->getString().empty()) {
        return _titleRenderer->getContentSize();
    }
    return _normalTextureSize;
}

Node* Button::getVirtualRenderer() {
    // Disabled is tested before the style, so a button that is not bright answers with the
    // disabled renderer whatever its last press style was.
    if (!_bright) {
        return _buttonDisabledRenderer;
    }
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return _buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT:
        return _buttonClickedRenderer;
    default:
        return nullptr;
    }
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    // The title is moved at once, while the images wait for the next adaptRenderers.
    if (_titleRenderer) {
        updateTitleLocation();
    }
    _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
    FrameDirty::mark();
}

void Button::updateTitleLocation() {
    // Half the content size centres the label because createTitleRenderer gave it a middle anchor.
    // Callers must make sure the label exists.
    _titleRenderer->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
}

void Button::fitRenderer(Scale9Sprite* renderer, const Size& textureSize, float* scaleX, float* scaleY,
                         bool resetScaleFirst) {
    // Three modes follow: natural size at scale 1, nine-slice at the preferred size, or plain
    // stretching. The scale is stored through keep, which skips null targets.
    if (renderer == nullptr) {
        return;
    }
    auto keep = [&](float x, float y) {
        if (scaleX) *scaleX = x;
        if (scaleY) *scaleY = y;
    };
    if (_ignoreContentAdaptWithSize && !_unifySizeEnabled) {
        if (!_scale9Enabled) {
            renderer->setScale(1.0f);
            keep(1.0f, 1.0f);
        }
    } else if (_scale9Enabled) {
        if (resetScaleFirst) renderer->setScale(1.0f);
        // Nine-slice reaches the button's size through the preferred size, not by scaling, so the
        // stored scale is 1 and the press hooks add their zoom to that.
        renderer->setPreferredSize(_contentSize);
        keep(1.0f, 1.0f);
        renderer->setScale(1.0f, 1.0f);
    } else {
        // Guards the divisions below; an image without area gets scale 1, and the stored scales
        // and the position stay as they were.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            return;
        }
        // A 200 x 50 button with a 100 x 50 image gets sx = 2 and sy = 1, so the axes may stretch
        // differently.
        const float sx = _contentSize.width / textureSize.width;
        const float sy = _contentSize.height / textureSize.height;
        renderer->setScaleX(sx);
        renderer->setScaleY(sy);
        keep(sx, sy);
    }
    renderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Button::adaptRenderers() {
    // Each look has its own flag, so loading one image does not refit the other two.
    if (_normalTextureAdaptDirty) {
        fitRenderer(_buttonNormalRenderer, _normalTextureSize, &_normalTextureScaleXInSize,
                    &_normalTextureScaleYInSize, false);
        _normalTextureAdaptDirty = false;
    }
    if (_pressedTextureAdaptDirty) {
        fitRenderer(_buttonClickedRenderer, _pressedTextureSize, &_pressedTextureScaleXInSize,
                    &_pressedTextureScaleYInSize, false);
        _pressedTextureAdaptDirty = false;
    }
    if (_disabledTextureAdaptDirty) {
        // No scale is kept for the disabled look, as no press hook zooms it; it is also the one
        // look that asks for its scale to be reset before the preferred size is set.
        fitRenderer(_buttonDisabledRenderer, _disabledTextureSize, nullptr, nullptr, true);
        _disabledTextureAdaptDirty = false;
    }
}

// ---- press-state hooks ----

void Button::onPressStateChangedToNormal() {
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    // Takes back the grey that onPressStateChangedToDisabled sets when there is no disabled image.
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        // Without the pressed action, a press with a pressed image only swaps visibility, so there
        // is no scale to restore.
        if (_pressedActionEnabled) {
            // Actions are stopped before the scales are set; a press animation still running would
            // otherwise overwrite them on its next step.
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
            _buttonClickedRenderer->setScale(_pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
            if (_titleRenderer) {
                _titleRenderer->stopAllActions();
                if (_unifySizeEnabled) {
                    _titleRenderer->runAction(ScaleTo::create(kPressDuration, 1.0f, 1.0f));
                } else {
                    _titleRenderer->setScaleX(1.0f);
                    _titleRenderer->setScaleY(1.0f);
                }
            }
        }
    } else {
        // Without a pressed image the press enlarged the normal renderer itself, so its fitting
        // scale is restored here whether or not the pressed action is on.
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScaleX(1.0f);
            _titleRenderer->setScaleY(1.0f);
        }
    }
}

void Button::onPressStateChangedToPressed() {
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            // The zoom is added, not multiplied, so the visible growth depends on the fit: with a
            // zoom of 0.1, a fitting scale of 2 goes to 2.1 (5 percent) and one of 0.5 goes to 0.6
            // (20 percent).
            const float x = _pressedTextureScaleXInSize + _zoomScale;
            const float y = _pressedTextureScaleYInSize + _zoomScale;
            _buttonClickedRenderer->runAction(ScaleTo::create(kPressDuration, x, y));
            // The hidden normal renderer takes the final pressed scale at once; the return to
            // normal sets it back to its own fitting scale.
            _buttonNormalRenderer->setScale(x, y);
            if (_titleRenderer) {
                _titleRenderer->stopAllActions();
                _titleRenderer->runAction(ScaleTo::create(kPressDuration, 1.0f + _zoomScale, 1.0f + _zoomScale));
            }
        }
    } else {
        _buttonNormalRenderer->setVisible(true);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        _buttonNormalRenderer->stopAllActions();
        // This growth is immediate and does not depend on the pressed action: a fitting scale of 1
        // with a zoom of 0.1 jumps to 1.1.
        _buttonNormalRenderer->setScale(_normalTextureScaleXInSize + _zoomScale,
                                        _normalTextureScaleYInSize + _zoomScale);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScaleX(1.0f + _zoomScale);
            _titleRenderer->setScaleY(1.0f + _zoomScale);
        }
    }
}

void Button::onPressStateChangedToDisabled() {
    // A disabled image replaces the normal one; failing that, a loaded normal image turns grey.
    // With neither, the normal renderer is left as it is, which suits a button made of a title
    // alone.
    if (_disabledTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _buttonClickedRenderer->setVisible(false);
    // Undoes the enlargement that a press may have left on the normal renderer.
    _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
    _buttonClickedRenderer->setScale(_pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
}

// ---- title ----

void Button::createTitleRenderer() {
    // On failure the pointer stays null, which is why callers test it again after this call. They
    // also test it before, as a second call would replace the pointer to the existing label.
    _titleRenderer = Label::create();
    if (_titleRenderer == nullptr) {
        return;
    }
    _titleRenderer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addProtectedChild(_titleRenderer, kTitleZOrder, kRendererTag);
}

void Button::setTitleText(const std::string& text) {
    // Without a label getTitleText returns an empty string, so setting an empty title on a fresh
    // button stops here and creates none.
    if (text == getTitleText()) {
        return;
    }
    if (_titleRenderer == nullptr) createTitleRenderer();
    if (_titleRenderer == nullptr) return;
    _titleRenderer->setString(text);
    // Gives a newly made label the stored font size. For a bitmap font that call returns before
    // updating the button's size, so updateContentSize is still needed afterwards.
    setTitleFontSize(static_cast<float>(_fontSize));
    updateContentSize();
}

std::string Button::getTitleText() const {
    return _titleRenderer ? _titleRenderer->getString() : std::string();
}

void Button::setTitleFontSize(float size) {
    FrameDirty::mark();
    if (_titleRenderer == nullptr) createTitleRenderer();
    if (_titleRenderer == nullptr) return;
    // The whole number is stored first and applied from there: 12.9 is kept and shown as 12.
    _fontSize = static_cast<int>(size);
    switch (_type) {
    case FontType::SYSTEM:
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        break;
    case FontType::TTF: {
        // The configuration is read, changed and written back so that the font file and the other
        // settings survive a change of size.
        _ttfConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = _fontSize;
        (void)_titleRenderer->setTTFConfig(config);
        break;
    }
    case FontType::BMFONT:
        // A bitmap font is not resized, but the stored size takes effect once a TrueType or system
        // font is chosen.
        return;
    }
    updateContentSize();
}

void Button::setTitleFontName(const std::string& fontName) {
    FrameDirty::mark();
    if (_titleRenderer == nullptr) createTitleRenderer();
    if (_titleRenderer == nullptr) return;
    // The file test decides first, so a name ending in ".fnt" that does not exist is treated as a
    // system font name.
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        if (namesBitmapFont(fontName)) {
            (void)_titleRenderer->setBMFontFilePath(fontName, Vec2::ZERO);
            _type = FontType::BMFONT;
        } else {
            _ttfConfig config = _titleRenderer->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = _fontSize;
            (void)_titleRenderer->setTTFConfig(config);
            _type = FontType::TTF;
        }
    } else {
        _titleRenderer->setSystemFontName(fontName);
        // Tests the previous type, so it has to come before _type is overwritten below.
        if (_type == FontType::TTF) {
            _titleRenderer->requestSystemFontRefresh();
        }
        // The size is applied again because it may have changed while another kind of font was in
        // use, when the system size was not touched.
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        _type = FontType::SYSTEM;
    }
    updateContentSize();
}

std::string Button::getTitleFontName() const {
    if (_titleRenderer == nullptr) {
        return std::string();
    }
    // The label holds a separate name for each kind of font, and _type tells which one is in use.
    switch (_type) {
    case FontType::SYSTEM:
        return _titleRenderer->getSystemFontName();
    case FontType::TTF:
        return _titleRenderer->getTTFConfig().fontFilePath;
    case FontType::BMFONT:
        return _titleRenderer->getBMFontFilePath();
    }
    return std::string();
}

void Button::setTitleColor(const Color3B& color) {
    if (_titleRenderer == nullptr) createTitleRenderer();
    // Alpha is fixed at 255, so a title colour is always opaque, and getTitleColor drops that
    // alpha again.
    if (_titleRenderer) _titleRenderer->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

Color3B Button::getTitleColor() const {
    // Reading the colour does not create a label; setting it does.
    if (_titleRenderer == nullptr) {
        return Color3B::WHITE;
    }
    const Color4B& c = _titleRenderer->getTextColor();
    return Color3B(c.r, c.g, c.b);
}

void Button::setTitleAlignment(TextHAlignment hAlignment) {
    FrameDirty::mark();
    if (_titleRenderer == nullptr) createTitleRenderer();
    if (_titleRenderer) _titleRenderer->setAlignment(hAlignment);
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    FrameDirty::mark();
    if (_titleRenderer == nullptr) createTitleRenderer();
    if (_titleRenderer) _titleRenderer->setAlignment(hAlignment, vAlignment);
}

// ---- cloning ----

Widget* Button::createCloneInstance() { return Button::create(); }

// Every look comes over as its sprite frame, whatever it was loaded from.
void Button::copySpecialProperties(Widget* model) {
    // The cast gives null both for a null model and for a widget of another class, and nothing is
    // copied then.
    auto* button = dynamic_cast<Button*>(model);
    if (button == nullptr) return;
    _prevIgnoreSize = button->_prevIgnoreSize;
    setScale9Enabled(button->_scale9Enabled);
    // Yields null for a missing renderer or one without an inner sprite; such a look is skipped
    // and this button keeps its own.
    const auto innerSprite = [](Scale9Sprite* look) { return look != nullptr ? look->getSprite() : nullptr; };
    if (Sprite* normal = innerSprite(button->_buttonNormalRenderer)) {
        loadTextureNormal(normal->getSpriteFrame());
    }
    if (Sprite* pressed = innerSprite(button->_buttonClickedRenderer)) {
        loadTexturePressed(pressed->getSpriteFrame());
    }
    if (Sprite* disabled = innerSprite(button->_buttonDisabledRenderer)) {
        loadTextureDisabled(disabled->getSpriteFrame());
    }
    // The insets follow the images because they are restricted to the recorded image sizes; set
    // earlier, they would be cut to the sizes from before the copy.
    setCapInsetsNormalRenderer(button->_capInsetsNormal);
    setCapInsetsPressedRenderer(button->_capInsetsPressed);
    setCapInsetsDisabledRenderer(button->_capInsetsDisabled);
    // A model without a title creates no label here.
    if (button->_titleRenderer != nullptr) {
        setTitleText(button->getTitleText());
        // The font type is not copied but worked out again from the name. The size comes after it,
        // so it is applied to the kind of font just chosen.
        setTitleFontName(button->getTitleFontName());
        setTitleFontSize(button->getTitleFontSize());
        setTitleColor(button->getTitleColor());
    }
    setPressedActionEnabled(button->_pressedActionEnabled);
    setZoomScale(button->_zoomScale);
}

} // namespace ui
} // namespace tess
