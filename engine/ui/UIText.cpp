/*
 * Wraps a single label as a widget and keeps the widget's size and the label's in step. Setters
 * that can change the text's extent pass the change to the label, then go through
 * updateSizeFromLabel, which reports the new size and raises a dirty flag. adaptRenderers later
 * uses that flag to fit the label to the content size. The font kind, TTF or system, is decided by
 * setFontName and steers how later size and glow calls are handled. When no label could be
 * created, setters do nothing to it and getters return fixed defaults.
 */
#include "engine/ui/UIText.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"

#include <new>

namespace tess {
namespace ui {

namespace {

constexpr int kRendererZOrder = -1;
constexpr int kRendererTag = -1;

// Built during static initialisation; it ties the name "Text" to createInstance. getDescription
// returns a different word, "Label", so the two strings are not interchangeable.
const ObjectFactory::TInfo s_textType("Text", &Text::createInstance);

} // namespace

Text* Text::create() {
    auto* widget = new (std::nothrow) Text();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* widget = new (std::nothrow) Text();
    if (widget && widget->init(textContent, fontName, fontSize)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* Text::createInstance() { return create(); }

std::string Text::getDescription() const { return "Label"; }

bool Text::init() { return Widget::init(); }

// The base init comes first, since the setters below do nothing as long as there is no label. The
// name precedes the size because it settles _type, on which setFontSize branches.
bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    if (!Widget::init()) {
        return false;
    }
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

void Text::initRenderer() {
    _labelRenderer = Label::create();
    if (_labelRenderer) {
        addProtectedChild(_labelRenderer, kRendererZOrder, kRendererTag);
    }
}

Node* Text::getVirtualRenderer() { return _labelRenderer; }

Size Text::getVirtualRendererSize() const {
    return _labelRenderer ? _labelRenderer->getContentSize() : Size::ZERO;
}

// Needs a non-null label; each caller checks that first. The label is not rescaled here, only
// flagged for the next adaptRenderers.
void Text::updateSizeFromLabel() {
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
    FrameDirty::mark();
}

// ---- text and font ----

void Text::setString(const std::string& text) {
    // Setting the text already shown returns early, which spares a new measurement and layout.
    if (_labelRenderer == nullptr || text == _labelRenderer->getString()) {
        return;
    }
    _labelRenderer->setString(text);
    updateSizeFromLabel();
}

const std::string& Text::getString() const {
    // The function returns a reference, so the fallback has to be an object that outlives the
    // call.
    static const std::string kEmpty;
    return _labelRenderer ? _labelRenderer->getString() : kEmpty;
}

ssize_t Text::getStringLength() const {
    return _labelRenderer ? static_cast<ssize_t>(_labelRenderer->getStringLength()) : 0;
}

void Text::setFontName(const std::string& name) {
    FrameDirty::mark();
    if (_labelRenderer == nullptr) {
        return;
    }
    // The name is taken as a font file if such a file exists, otherwise as the name of a system
    // font. A mistyped path therefore raises no error but ends up as a system font name.
    if (FileUtils::getInstance()->isFileExist(name)) {
        // Starts from the label's present configuration, so settings other than path and size are
        // kept.
        _ttfConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = static_cast<int>(_fontSize);
        (void)_labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    } else {
        _labelRenderer->setSystemFontName(name);
        // _type still holds the previous kind here, so the test has to stay above the assignment.
        // The refresh is requested only when the label is leaving a TTF font.
        if (_type == Type::TTF) {
            _labelRenderer->requestSystemFontRefresh();
        }
        _type = Type::SYSTEM;
    }
    _fontName = name;
    updateSizeFromLabel();
}

void Text::setFontSize(float size) {
    FrameDirty::mark();
    if (_labelRenderer == nullptr) {
        return;
    }
    if (_type == Type::SYSTEM) {
        _labelRenderer->setSystemFontSize(size);
    } else {
        _ttfConfig config = _labelRenderer->getTTFConfig();
        // A TTF size loses its fraction: 24.6 is used as 24, while _fontSize below keeps 24.6. A
        // system font gets the full value.
        config.fontSize = static_cast<int>(size);
        (void)_labelRenderer->setTTFConfig(config);
    }
    _fontSize = size;
    updateSizeFromLabel();
}

// ---- area, alignment, colour ----

void Text::setTextAreaSize(const Size& size) {
    FrameDirty::mark();
    if (_labelRenderer == nullptr) {
        return;
    }
    _labelRenderer->setDimensions(size.width, size.height);
    // The area becomes the custom size only when the widget does not follow its content; otherwise
    // the stored custom size is left as it was.
    if (!_ignoreContentAdaptWithSize) {
        _customSize = size;
    }
    updateSizeFromLabel();
}

const Size& Text::getTextAreaSize() const {
    return _labelRenderer ? _labelRenderer->getDimensions() : Size::ZERO;
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    FrameDirty::mark();
    if (_labelRenderer) _labelRenderer->setHorizontalAlignment(alignment);
}

TextHAlignment Text::getTextHorizontalAlignment() const {
    return _labelRenderer ? _labelRenderer->getHorizontalAlignment() : TextHAlignment::LEFT;
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    FrameDirty::mark();
    if (_labelRenderer) _labelRenderer->setVerticalAlignment(alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const {
    return _labelRenderer ? _labelRenderer->getVerticalAlignment() : TextVAlignment::TOP;
}

void Text::setTextColor(const Color4B color) {
    if (_labelRenderer) _labelRenderer->setTextColor(color);
}

const Color4B& Text::getTextColor() const {
    static const Color4B kWhite = Color4B::WHITE;
    return _labelRenderer ? _labelRenderer->getTextColor() : kWhite;
}

// ---- effects ----

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    FrameDirty::mark();
    if (_labelRenderer) _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
    FrameDirty::mark();
    if (_labelRenderer == nullptr) return;
    _labelRenderer->enableOutline(outlineColor, outlineSize);
    // An outline can change the label's extent, so it is measured again; enableShadow and
    // enableGlow skip this step.
    updateSizeFromLabel();
}

void Text::enableGlow(const Color4B& glowColor) {
    FrameDirty::mark();
    // With a system font the request is dropped, and it is not remembered for a later change to
    // TTF.
    if (_labelRenderer && _type == Type::TTF) {
        _labelRenderer->enableGlow(glowColor);
    }
}

void Text::disableEffect() {
    FrameDirty::mark();
    if (_labelRenderer == nullptr) return;
    _labelRenderer->disableEffect();
    updateSizeFromLabel();
}

void Text::disableEffect(LabelEffect effect) {
    FrameDirty::mark();
    if (_labelRenderer == nullptr) return;
    _labelRenderer->disableEffect(effect);
    // Matches the enabling side: of the single effects, only removing the outline leads to a new
    // measurement.
    if (effect == LabelEffect::OUTLINE) {
        updateSizeFromLabel();
    }
}

// ---- sizing ----

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
    FrameDirty::mark();
}

void Text::adaptRenderers() {
    if (_labelRendererAdaptDirty) {
        labelScaleChangedWithSize();
        _labelRendererAdaptDirty = false;
    }
}

// Has two modes. When the widget follows its content, the label gets no fixed dimensions and a
// scale of 1; otherwise it is laid out inside the content size and any remaining difference is
// made up by scaling.
void Text::labelScaleChangedWithSize() {
    if (_labelRenderer == nullptr) {
        return;
    }
    if (_ignoreContentAdaptWithSize) {
        _labelRenderer->setDimensions(0, 0);
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        // Read after setDimensions, because the new dimensions can change the label's size.
        const Size textureSize = _labelRenderer->getContentSize();
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            // Empty text has no extent to divide by. The stored normal scales and the position
            // keep their earlier values.
            return;
        }
        // With a content size of 200 x 50 and a label of 100 x 50 the scales are 2 and 1. They are
        // stored below so that press feedback has a base to return to.
        const float scaleX = _contentSize.width / textureSize.width;
        const float scaleY = _contentSize.height / textureSize.height;
        _labelRenderer->setScaleX(scaleX);
        _labelRenderer->setScaleY(scaleY);
        _normalScaleValueX = scaleX;
        _normalScaleValueY = scaleY;
    }
    _labelRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// Gives the size the text takes when nothing limits it. With a fixed size, the label's dimensions
// are lifted for the measurement and then set back to the content size, so the order of these
// three calls matters.
Size Text::getAutoRenderSize() {
    if (_labelRenderer == nullptr) {
        return Size::ZERO;
    }
    Size size = _labelRenderer->getContentSize();
    if (!_ignoreContentAdaptWithSize) {
        _labelRenderer->setDimensions(0, 0);
        size = _labelRenderer->getContentSize();
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

// ---- press feedback ----

void Text::onPressStateChangedToNormal() {
    if (_touchScaleChangeEnabled && _labelRenderer) {
        _labelRenderer->setScaleX(_normalScaleValueX);
        _labelRenderer->setScaleY(_normalScaleValueY);
    }
}

// Adds the same offset to both axes: with stored scales of 2 and 1, an offset of 0.1 gives 2.1 and
// 1.1. As it starts from the stored scales, repeated presses do not add up, and the normal state
// restores them exactly.
void Text::onPressStateChangedToPressed() {
    if (_touchScaleChangeEnabled && _labelRenderer) {
        _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
        _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
    }
}

// Deliberately empty body: being disabled does not alter the label here.
void Text::onPressStateChangedToDisabled() {}

// ---- cloning ----

Widget* Text::createCloneInstance() { return Text::create(); }

// Shadow, outline and glow stay with the source.
void Text::copySpecialProperties(Widget* model) {
    auto* text = dynamic_cast<Text*>(model);
    if (text == nullptr || text->_labelRenderer == nullptr) return;
    // The font name goes first so that _type is settled before the size is applied.
    setFontName(text->_fontName);
    setFontSize(text->getFontSize());
    setTextColor(text->getTextColor());
    setString(text->getString());
    setTouchScaleChangeEnabled(text->_touchScaleChangeEnabled);
    setTextHorizontalAlignment(text->_labelRenderer->getHorizontalAlignment());
    setTextVerticalAlignment(text->_labelRenderer->getVerticalAlignment());
    setTextAreaSize(text->_labelRenderer->getDimensions());
    // Comes last, since several setters above measure the label and may change the content size;
    // the model's size has to have the final word.
    setContentSize(text->getContentSize());
}

} // namespace ui
} // namespace tess
