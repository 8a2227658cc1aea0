/*
 * Builds the edit box widget and passes its settings on to the platform back-end that does the
 * editing. Creation makes the back-end first, then the background, and finishInit sizes the box
 * and wires its touches. A setter such as setFont keeps its value here and hands it on, so a box
 * whose back-end could not be allocated still exists, with each forwarding call skipped. A
 * released touch leads to the back-end's openKeyboard. Scene entry and exit, moves and draws are
 * forwarded after the base class has handled them.
 */
#include "engine/ui/UIEditBox.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/Log.h"
#include "engine/base/ScriptSupport.h"
#include "engine/math/AffineTransform.h"
#include "engine/ui/UIScale9Sprite.h"

#include <new>

namespace tess {
namespace ui {

namespace {

// How often the back-end re-aligns its field with the box, in seconds.
constexpr float kPositionUpdateInterval = 0.1f;
// How far below the box a covering keyboard still counts, in points.
constexpr float kKeyboardOverlapMargin = 4.0f;

constexpr const char* kNullFontName = "fontName can't be nullptr";

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. Bytes
// of multi-byte UTF-8 characters lie outside it, so the trimming in getText cannot cut a character
// in half.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

// The box comes back autoreleased, so a caller that keeps it must retain it or add it to a parent.
// When allocation or init fails, the half-built box is deleted, which also frees a back-end
// already made, and the answer is null.
EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalImage, texType)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* /*pressedSprite*/,
                         Scale9Sprite* /*disabledSprite*/) {
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalSprite)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox::EditBox() = default;

EditBox::~EditBox() {
    // The back-end goes first, while the Widget and Node parts of the box still exist; the base
    // destructors run after this body.
    delete _editBoxImpl;
    _editBoxImpl = nullptr;
    unregisterScriptEditBoxHandler();
}

std::string EditBox::getDescription() const { return "EditBox"; }

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                              TextureResType texType) {
    if (!Widget::init()) {
        return false;
    }
    _editBoxImpl = __createSystemEditBox(this);
    if (_editBoxImpl) {
        (void)_editBoxImpl->initWithSize(size);
        _editBoxImpl->setInputMode(InputMode::ANY);
    }
    _backgroundSprite = texType == TextureResType::LOCAL ? Scale9Sprite::create(normalImage)
                                                         : Scale9Sprite::createWithSpriteFrameName(normalImage);
    if (!_backgroundSprite) {
        // An image that cannot be loaded leaves the box without a picture;
        // it still takes text.
        _backgroundSprite = Scale9Sprite::create();
    }
    return finishInit(size);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
    if (!Widget::init()) {
        return false;
    }
    _editBoxImpl = __createSystemEditBox(this);
    if (_editBoxImpl) {
        (void)_editBoxImpl->initWithSize(size);
        _editBoxImpl->setInputMode(InputMode::ANY);
    }
    _backgroundSprite = normalSprite ? normalSprite : Scale9Sprite::create();
    return finishInit(size);
}

// Both init paths end here, with _backgroundSprite chosen. The size is set before the background
// is placed because its centre is read from _contentSize: a 200 by 40 box puts it at (100, 20).
bool EditBox::finishInit(const Size& size) {
    if (!_backgroundSprite) {
        return false;
    }
    setContentSize(size);
    setPosition(Vec2(0.0f, 0.0f));
    _backgroundSprite->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backgroundSprite->setContentSize(size);
    addProtectedChild(_backgroundSprite);
    setTouchEnabled(true);
    addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    return true;
}

// ---- text and placeholder ----

void EditBox::setText(const char* text) {
    FrameDirty::mark();
    if (!text) {
        return;
    }
    // This is what the caller last gave, not what the field holds after typing; getText therefore
    // reads the back-end.
    _text = text;
    if (_editBoxImpl) {
        _editBoxImpl->setText(text);
    }
}

const char* EditBox::getText() const {
    if (!_editBoxImpl) {
        return "";
    }
    const char* text = _editBoxImpl->getText();
    if (!text) {
        return "";
    }
    const char* begin = text;
    // Both scans stop at the edges of the text. Two spaces, hi and a space give hi; a text of
    // spaces alone moves begin to the terminator, so end equals begin and the answer is empty.
    while (*begin != '\0' && isAsciiSpace(*begin)) {
        ++begin;
    }
    const char* end = begin;
    while (*end != '\0') {
        ++end;
    }
    while (end > begin && isAsciiSpace(*(end - 1))) {
        --end;
    }
    _trimmedText.assign(begin, end);
    return _trimmedText.c_str();
}

void EditBox::setPlaceHolder(const char* text) {
    FrameDirty::mark();
    if (!text) {
        return;
    }
    _placeHolder = text;
    if (_editBoxImpl) {
        _editBoxImpl->setPlaceHolder(text);
    }
}

// ---- fonts and colours ----

void EditBox::setFont(const char* fontName, int fontSize) {
    FrameDirty::mark();
    // Checked before the assignment, since a std::string cannot be built from a null pointer.
    TESS_CHECK(fontName != nullptr, kNullFontName);
    _fontName = fontName;
    _fontSize = fontSize;
    if (_editBoxImpl) {
        _editBoxImpl->setFont(fontName, fontSize);
    }
}

void EditBox::setFontName(const char* fontName) {
    FrameDirty::mark();
    TESS_CHECK(fontName != nullptr, kNullFontName);
    _fontName = fontName;
    if (_editBoxImpl) {
        _editBoxImpl->setFont(fontName, _fontSize);
    }
}

// The back-end takes name and size together, so the stored name goes along. Before a name is set
// it is empty, which the Linux back-end reads as the system font.
void EditBox::setFontSize(int fontSize) {
    FrameDirty::mark();
    _fontSize = fontSize;
    if (_editBoxImpl) {
        _editBoxImpl->setFont(_fontName.c_str(), _fontSize);
    }
}

// A colour without alpha is made opaque (alpha 255) and goes on through the Color4B overload,
// which stores and forwards it.
void EditBox::setFontColor(const Color3B& color) {
    FrameDirty::mark();
    setFontColor(Color4B(color.r, color.g, color.b, 255));
}

void EditBox::setFontColor(const Color4B& color) {
    FrameDirty::mark();
    _colText = color;
    if (_editBoxImpl) {
        _editBoxImpl->setFontColor(color);
    }
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
    FrameDirty::mark();
    TESS_CHECK(fontName != nullptr, kNullFontName);
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    if (_editBoxImpl) {
        _editBoxImpl->setPlaceholderFont(fontName, fontSize);
    }
}

void EditBox::setPlaceholderFontName(const char* fontName) {
    FrameDirty::mark();
    TESS_CHECK(fontName != nullptr, kNullFontName);
    _placeholderFontName = fontName;
    if (_editBoxImpl) {
        _editBoxImpl->setPlaceholderFont(fontName, _placeholderFontSize);
    }
}

void EditBox::setPlaceholderFontSize(int fontSize) {
    FrameDirty::mark();
    _placeholderFontSize = fontSize;
    if (_editBoxImpl) {
        _editBoxImpl->setPlaceholderFont(_placeholderFontName.c_str(), _placeholderFontSize);
    }
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    FrameDirty::mark();
    setPlaceholderFontColor(Color4B(color.r, color.g, color.b, 255));
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    FrameDirty::mark();
    _colPlaceHolder = color;
    if (_editBoxImpl) {
        _editBoxImpl->setPlaceholderFontColor(color);
    }
}

// ---- input ----

void EditBox::setInputMode(InputMode inputMode) {
    FrameDirty::mark();
    _editBoxInputMode = inputMode;
    if (_editBoxImpl) {
        _editBoxImpl->setInputMode(inputMode);
    }
}

void EditBox::setInputFlag(InputFlag inputFlag) {
    FrameDirty::mark();
    _editBoxInputFlag = inputFlag;
    if (_editBoxImpl) {
        _editBoxImpl->setInputFlag(inputFlag);
    }
}

void EditBox::setMaxLength(int maxLength) {
    FrameDirty::mark();
    _maxLength = maxLength;
    if (_editBoxImpl) {
        _editBoxImpl->setMaxLength(maxLength);
    }
}

void EditBox::setReturnType(KeyboardReturnType returnType) {
    if (_editBoxImpl) {
        _editBoxImpl->setReturnType(returnType);
    }
}

// The back-end keeps its own copy of the pointer and calls the delegate from there. Clearing a
// delegate before it dies must therefore go through this setter, which changes both.
void EditBox::setDelegate(EditBoxDelegate* delegate) {
    _delegate = delegate;
    if (_editBoxImpl) {
        _editBoxImpl->setDelegate(delegate);
    }
}

// ---- script handler ----

void EditBox::registerScriptEditBoxHandler(int handler) {
    unregisterScriptEditBoxHandler();
    _scriptEditBoxHandler = handler;
}

void EditBox::unregisterScriptEditBoxHandler() {
    // Zero stands for no handler, so a second call, or the one from the destructor, does nothing.
    if (_scriptEditBoxHandler == 0) {
        return;
    }
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
        engine->removeScriptHandler(_scriptEditBoxHandler);
    }
    _scriptEditBoxHandler = 0;
}

// ---- touches ----

void EditBox::touchDownAction(Ref* /*sender*/, TouchEventType controlEvent) {
    // Opens on release, not on press. On Linux the back-end's own listener has by then noted where
    // the click ended, and beginEditing puts the caret there.
    if (controlEvent == TouchEventType::ENDED && _editBoxImpl) {
        _editBoxImpl->openKeyboard();
    }
}

// ---- node forwarding ----

void EditBox::setPosition(const Vec2& pos) {
    Widget::setPosition(pos);
    if (_editBoxImpl) {
        _editBoxImpl->setPosition(pos);
    }
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    if (_editBoxImpl) {
        _editBoxImpl->setAnchorPoint(anchorPoint);
    }
}

void EditBox::setContentSize(const Size& size) {
    // The widget takes the size first, because the Linux back-end does not place its field by the
    // argument but reads getContentSize back from the box in alignField.
    Widget::setContentSize(size);
    if (_editBoxImpl) {
        _editBoxImpl->setContentSize(size);
    }
}

void EditBox::setVisible(bool visible) {
    Node::setVisible(visible);
    if (_editBoxImpl) {
        _editBoxImpl->setVisible(visible);
    }
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Node::draw(renderer, transform, flags);
    if (_editBoxImpl) {
        _editBoxImpl->draw(renderer, transform, (flags & FLAGS_TRANSFORM_DIRTY) != 0);
    }
}

void EditBox::adaptRenderers() {
    if (_contentSizeDirty && _backgroundSprite) {
        _backgroundSprite->setContentSize(_contentSize);
        _backgroundSprite->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    }
}

void EditBox::onEnter() {
    Widget::onEnter();
    if (_editBoxImpl) {
        _editBoxImpl->onEnter();
    }
    // onExit does not cancel this timer, so a box entering a scene again may still have it; the
    // check keeps it from being scheduled twice.
    if (!isScheduled(TESS_SCHEDULE_SELECTOR(EditBox::updatePosition))) {
        schedule(TESS_SCHEDULE_SELECTOR(EditBox::updatePosition), kPositionUpdateInterval);
    }
}

// Closing the keyboard comes last: it tells the delegate that editing ended, and the delegate may
// drop the box in that call, so no member is used afterwards.
void EditBox::onExit() {
    Widget::onExit();
    if (_editBoxImpl) {
        // Leaving the scene always ends editing.
        _editBoxImpl->closeKeyboard();
    }
}

void EditBox::updatePosition(float dt) {
    if (_editBoxImpl) {
        _editBoxImpl->updatePosition(dt);
    }
}

// ---- on-screen keyboard ----

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info) {
    Rect rectTracked(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    rectTracked = RectApplyAffineTransform(rectTracked, getNodeToWorldAffineTransform());
    rectTracked.origin.y -= kKeyboardOverlapMargin;
    if (!rectTracked.intersectsRect(info.end)) {
        tess::log("needn't to adjust view layout.");
        return;
    }
    // The distance from the margin below the box up to the keyboard's top edge: a box bottom at
    // 100 is lowered to 96, and a keyboard reaching up to 300 gives 204. It is kept so that
    // keyboardWillHide can move back by the same amount.
    _adjustHeight = info.end.getMaxY() - rectTracked.getMinY();
    if (_editBoxImpl) {
        _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
    }
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info) {
    if (_editBoxImpl) {
        _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
    }
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

} // namespace ui
} // namespace tess
