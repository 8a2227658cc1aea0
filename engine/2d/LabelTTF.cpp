/*
 * Wraps an inner Label in a node whose own content size is a cached copy of the inner one's.
 * Setters that can alter the text's extent pass the value on, raise _contentDirty and mark the
 * frame, so several edits in a row cost one size copy at the next visit. Colour, blend and flip
 * setters mark the frame but leave the flag alone. The size and bounding box getters don't wait
 * for a visit: they copy the size on every call. Text, font and alignment are read back from the
 * inner label, so no second copy can go stale.
 */
#include "engine/2d/LabelTTF.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/StringUtils.h"

#include <new>

namespace tess {

LabelTTF::LabelTTF() {
    _renderLabel = Label::create();
    if (_renderLabel != nullptr) {
        // With its anchor at the bottom left, the inner label's corner sits on this node's origin,
        // so one content size describes both boxes.
        _renderLabel->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        // The child list keeps the inner label alive; _renderLabel is a plain pointer, so taking
        // that child off this node would leave the forwarding methods with nothing to hold it
        // valid.
        addChild(_renderLabel);
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Both cascades are needed for a colour or opacity set on this node to reach the text, since
    // the drawing is done by the child.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

LabelTTF::~LabelTTF() = default;

LabelTTF* LabelTTF::create() {
    // A failed allocation gives null rather than an exception, and the caller receives that null.
    // Otherwise the node is autoreleased, so a caller keeping it must retain it or add it to a
    // parent.
    auto* node = new (std::nothrow) LabelTTF();
    if (node != nullptr) {
        node->autorelease();
    }
    return node;
}

LabelTTF* LabelTTF::create(const std::string& string, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* node = new (std::nothrow) LabelTTF();
    if (node != nullptr) {
        (void)node->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
        node->autorelease();
    }
    return node;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& string, FontDefinition& textDefinition) {
    auto* node = new (std::nothrow) LabelTTF();
    if (node != nullptr) {
        (void)node->initWithStringAndTextDefinition(string, textDefinition);
        node->autorelease();
    }
    return node;
}

bool LabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment,
                              TextVAlignment vAlignment) {
    _renderLabel->setString(string);
    _renderLabel->setSystemFontSize(fontSize);
    _renderLabel->setDimensions(dimensions.width, dimensions.height);
    _renderLabel->setAlignment(hAlignment, vAlignment);
    _renderLabel->setSystemFontName(fontName);
    // The flag starts out false, so without this the first visit would not take over the size of
    // the new text.
    _contentDirty = true;
    FrameDirty::mark();
    return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& string, FontDefinition& textDefinition) {
    _renderLabel->setFontDefinition(textDefinition);
    _renderLabel->setString(string);
    _contentDirty = true;
    FrameDirty::mark();
    return true;
}

// ---- forwarding ----

void LabelTTF::setString(const std::string& label) {
    _renderLabel->setString(label);
    _contentDirty = true;
    FrameDirty::mark();
}

const std::string& LabelTTF::getString() const {
    return _renderLabel->getString();
}

TextHAlignment LabelTTF::getHorizontalAlignment() const {
    return _renderLabel->getHorizontalAlignment();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
    _renderLabel->setHorizontalAlignment(alignment);
    _contentDirty = true;
    FrameDirty::mark();
}

TextVAlignment LabelTTF::getVerticalAlignment() const {
    return _renderLabel->getVerticalAlignment();
}

void LabelTTF::setVerticalAlignment(TextVAlignment verticalAlignment) {
    _renderLabel->setVerticalAlignment(verticalAlignment);
    _contentDirty = true;
    FrameDirty::mark();
}

const Size& LabelTTF::getDimensions() const {
    return _renderLabel->getDimensions();
}

void LabelTTF::setDimensions(const Size& dim) {
    _renderLabel->setDimensions(dim.width, dim.height);
    _contentDirty = true;
    FrameDirty::mark();
}

float LabelTTF::getFontSize() const {
    return _renderLabel->getSystemFontSize();
}

void LabelTTF::setFontSize(float fontSize) {
    _renderLabel->setSystemFontSize(fontSize);
    _contentDirty = true;
    FrameDirty::mark();
}

const std::string& LabelTTF::getFontName() const {
    return _renderLabel->getSystemFontName();
}

void LabelTTF::setFontName(const std::string& fontName) {
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
    FrameDirty::mark();
}

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur,
                            bool /*mustUpdateTexture*/) {
    // Opacity is expected in 0 to 1 and the fraction is dropped: 0.5 gives 127.5, stored as 127.
    // Nothing clamps it, so 1.5 gives 382, which wraps to 126 in eight bits.
    const auto alpha = uint8_t(int(shadowOpacity * 255.0f));
    _renderLabel->enableShadow(Color4B(0, 0, 0, alpha), shadowOffset, int(shadowBlur));
    _contentDirty = true;
    FrameDirty::mark();
}

void LabelTTF::disableShadow(bool /*mustUpdateTexture*/) {
    _renderLabel->disableEffect();
    _contentDirty = true;
    FrameDirty::mark();
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool /*mustUpdateTexture*/) {
    // The outline is fully opaque and its width is cut to whole units: 1.9 becomes 1, and 0.5
    // becomes 0.
    _renderLabel->enableOutline(Color4B(strokeColor.r, strokeColor.g, strokeColor.b, 255), int(strokeSize));
    _contentDirty = true;
    FrameDirty::mark();
}

void LabelTTF::disableStroke(bool /*mustUpdateTexture*/) {
    _renderLabel->disableEffect();
    _contentDirty = true;
    FrameDirty::mark();
}

void LabelTTF::setFontFillColor(const Color3B& tintColor, bool /*mustUpdateTexture*/) {
    FrameDirty::mark();
    _renderLabel->setTextColor(Color4B(tintColor.r, tintColor.g, tintColor.b, 255));
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition) {
    _renderLabel->setFontDefinition(theDefinition);
    _contentDirty = true;
    FrameDirty::mark();
}

const FontDefinition& LabelTTF::getTextDefinition() {
    // The definition is copied into a member so that a reference can be returned; the next call
    // overwrites what an earlier reference shows. setTextDefinition does not touch this copy.
    _fontDefinition = _renderLabel->getFontDefinition();
    return _fontDefinition;
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc) {
    FrameDirty::mark();
    _renderLabel->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const {
    return _renderLabel->getBlendFunc();
}

void LabelTTF::setFlippedX(bool flippedX) {
    FrameDirty::mark();
    // The flip replaces the inner label's X scale, not this node's, so a scale set on the node
    // itself survives flipping.
    _renderLabel->setScaleX(flippedX ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flippedY) {
    FrameDirty::mark();
    _renderLabel->setScaleY(flippedY ? -1.0f : 1.0f);
}

// ---- size ----

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (_contentDirty) {
        // Copied before Node::visit so that the traversal already works with the new size. The
        // qualified call goes straight to the base setter, past any override.
        Node::setContentSize(_renderLabel->getContentSize());
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

const Size& LabelTTF::getContentSize() const {
    // The cached size is refreshed even in this const getter, so a caller that has just changed
    // the text gets the new size before any visit. _contentDirty stays as it was; the next visit
    // may simply copy again.
    const_cast<LabelTTF*>(this)->Node::setContentSize(_renderLabel->getContentSize());
    return _contentSize;
}

Rect LabelTTF::getBoundingBox() const {
    // The box is computed by Node, so the size has to be brought up to date first.
    const_cast<LabelTTF*>(this)->Node::setContentSize(_renderLabel->getContentSize());
    return Node::getBoundingBox();
}

std::string LabelTTF::getDescription() const {
    // %f prints six decimals, so a size of 24 reads 24.000000.
    return StringUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                               _renderLabel->getSystemFontName().c_str(), _renderLabel->getSystemFontSize(),
                               _renderLabel->getString().c_str());
}

} // namespace tess
