/*
 * Runs the Linux text field of an edit box: it edits a string of code points, keeps a UTF-8 copy
 * of it, and lays out text, selection and caret as nodes under the box. Clicks arrive through a
 * pointer listener, characters and keys through the IME callbacks, and attaching or detaching the
 * keyboard drives beginEditing and endEditing. An edit changes _text, _caret and _anchor, marks
 * offsets and layout dirty, then tells the delegate; draw does the layout later. A delegate call
 * may drop the box and with it this field, so such calls run under a BoxHold and come last.
 */
#include "engine/ui/UIEditBoxImplLinux.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/DrawNode.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Touch.h"
#include "engine/math/AffineTransform.h"
#include "engine/platform/Device.h"
#include "engine/platform/FontLookup.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/ui/UILayout.h"

#include <GLFW/glfw3.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace tess {
namespace ui {

namespace {

// Ahead of every scene-graph listener.
constexpr int kPointerPriority = -1000;
constexpr int kFieldZOrder = 1;
constexpr int kSelectionZOrder = 0;
constexpr int kTextZOrder = 1;
constexpr int kCaretZOrder = 2;
constexpr const char* kBlinkKey = "EditBoxCaretBlink";
// Under a password the caret offsets are measured with this code point while the label shows
// kPasswordMask. The two must stay the same character, or the caret would drift away from the
// text.
constexpr char32_t kPasswordMaskCodePoint = 0x2022;
// Widths measured at most before the cache starts over.
constexpr size_t kWidthCacheLimit = 4096;
// Copies of a character measured together to find its advance.
constexpr int kAdvanceSampleRun = 16;
const Color4F kSelectionColor(0.20f, 0.48f, 0.95f, 0.45f);

// The live fields, for Tab to move between them.
std::vector<EditBoxImplLinux*>& liveFields() {
    static std::vector<EditBoxImplLinux*> fields;
    return fields;
}

// The clipboard without a desktop window (a test without one).
std::string& localClipboard() {
    static std::string text;
    return text;
}

// Null both without a view and with a view of another kind, since dynamic_cast passes a null
// pointer through. The clipboard functions then fall back to localClipboard.
GLFWwindow* desktopWindow() {
    auto* view = dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
    return view ? view->getWindow() : nullptr;
}

void setClipboardText(const std::string& text) {
    if (GLFWwindow* window = desktopWindow()) {
        glfwSetClipboardString(window, text.c_str());
    } else {
        localClipboard() = text;
    }
}

std::string clipboardText() {
    if (GLFWwindow* window = desktopWindow()) {
        const char* text = glfwGetClipboardString(window);
        // GLFW answers null when the clipboard holds no text, and it owns the string it returns,
        // so the text is copied out at once.
        return text ? text : "";
    }
    return localClipboard();
}

// Whether fontconfig knows a font of this family (any case).
bool isInstalledFontFamily(const std::string& family) {
    // Answers are remembered for the life of the process, the negative ones too; a family
    // installed later is not noticed once it has been asked for.
    static std::unordered_map<std::string, bool> known;
    auto found = known.find(family);
    if (found != known.end()) {
        return found->second;
    }
    bool installed = false;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern && objects &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()))) {
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            installed = set->nfont > 0;
            FcFontSetDestroy(set);
        }
    }
    if (objects) {
        FcObjectSetDestroy(objects);
    }
    if (pattern) {
        FcPatternDestroy(pattern);
    }
    known.emplace(family, installed);
    return installed;
}

// Strict UTF-8 decoding; false on an ill-formed or cut-off sequence.
bool decodeUTF8(const char* text, size_t len, std::u32string& out) {
    // On failure out may hold the characters decoded before the bad byte, so callers use it after
    // a true answer or clear it.
    out.clear();
    size_t i = 0;
    while (i < len) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        size_t extra = 0;
        // The lead byte fixes how many continuation bytes follow, and each of those adds six bits:
        // E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC. C0 and C1 are refused because
        // they could only encode values below 0x80, and bytes above F4 because they would pass
        // 0x10FFFF.
        if (b0 < 0x80) {
            cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1F;
            extra = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0F;
            extra = 2;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // The last byte needed is text[i + extra], which must lie below len: a three-byte
        // character at 0 fits a length of 3 and is cut off at 2.
        if (extra > 0 && i + extra >= len) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // A value that would fit a shorter form is refused, as are surrogates and values past the
        // end of Unicode. The two-byte form needs no check here, since its lead byte starts at C2.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

// The reverse of decodeUTF8: 0x20AC becomes E2 82 AC. It does not check its input, so callers pass
// code points that decodeUTF8 let through or the mask character.
void appendUTF8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Both bounds count code points, not bytes, and to is left out of the range. A bound past the end
// is cut to the size, so the default takes the rest of the text.
std::string encodeUTF8(const std::u32string& text, size_t from = 0, size_t to = std::u32string::npos) {
    std::string out;
    to = std::min(to, text.size());
    for (size_t i = from; i < to; ++i) {
        appendUTF8(text[i], out);
    }
    return out;
}

// The maximum length is counted in these units, so a character above 0xFFFF uses up two: the
// letter a followed by U+1F600 counts 3.
size_t utf16Length(const std::u32string& text) {
    size_t units = 0;
    for (char32_t cp : text) {
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

// Pasted text for a one-line field: line breaks and tabs become spaces
// (a CR LF pair one space), other control characters are dropped.
std::u32string singleLine(const std::u32string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
            continue;
        }
        if (c == U'\r' || c == U'\n' || c == U'\t') {
            out.push_back(U' ');
        } else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
            out.push_back(c);
        }
    }
    return out;
}

bool isWordCharacter(char32_t c) {
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    }
    // Code points above 0xFFFF are kept from the cast, which would cut 0x12000 down to 0x2000, a
    // Unicode space. Outside ASCII whatever is not a space counts as part of a word, punctuation
    // included.
    return !(c <= 0xFFFF && StringUtils::isUnicodeSpace(static_cast<char16_t>(c)));
}

// Holds the box through a delegate call that may remove or drop it.
class BoxHold {
public:
    explicit BoxHold(EditBox* box) : _box(box) {
        if (_box) {
            _box->retain();
        }
    }
    ~BoxHold() {
        if (_box) {
            _box->release();
        }
    }
    // A copy would release the box a second time without a retain of its own.
    BoxHold(const BoxHold&) = delete;
    BoxHold& operator=(const BoxHold&) = delete;

private:
    EditBox* _box;
};

} // namespace

EditBoxImpl* __createSystemEditBox(EditBox* editBox) {
    return new (std::nothrow) EditBoxImplLinux(editBox);
}

// Each field enters the shared list here and leaves it in the destructor, so tabToNextField can
// use the pointers it finds there.
EditBoxImplLinux::EditBoxImplLinux(EditBox* editBox) : EditBoxImpl(editBox) {
    liveFields().push_back(this);
}

EditBoxImplLinux::~EditBoxImplLinux() {
    auto& fields = liveFields();
    fields.erase(std::remove(fields.begin(), fields.end(), this), fields.end());
    // Going away while editing ends nothing: the box is being destroyed and
    // the dispatcher forgets this receiver with it.
    // The field holds the dispatcher the listener went to, which may no
    // longer be the Director's.
    if (_pointerListener) {
        // The listener's callbacks capture this, so it has to leave the dispatcher before this
        // object is gone.
        if (_field && _field->getEventDispatcher()) {
            _field->getEventDispatcher()->removeEventListener(_pointerListener);
        }
        _pointerListener->release();
        _pointerListener = nullptr;
    }
    if (_field) {
        // The blink callback captures this too, and the node can outlive this object as a child of
        // the box, so the schedule is cancelled before the reference is given up.
        _field->unschedule(kBlinkKey);
        _field->release();
    }
}

Node* EditBoxImplLinux::getFieldNode() const { return _field; }

// ---- creation and settings ----

bool EditBoxImplLinux::initWithSize(const Size& size) {
    if (_field) {
        return true;
    }
    // Set before the fonts are resolved, since a font size of -1 is worked out from this height.
    // Later size changes of the box move the field but leave this value alone.
    _fieldSize = size;
    // Until told otherwise both texts are in the system font, two thirds of
    // the field's height.
    (void)resolveFont("", -1, _font);
    (void)resolveFont("", -1, _placeholderFont);
    _field = Layout::create();
    if (!_field) {
        return false;
    }
    // This reference is the back-end's own, given back in the destructor; the box holds the field
    // as a child besides.
    _field->retain();
    _field->setAnchorPoint(Vec2::ZERO);
    _field->setContentSize(size);
    _field->setClippingEnabled(true);
    _field->setClippingType(Layout::ClippingType::SCISSOR);

    // Text, selection and caret are cut at the insets, so scrolled text
    // keeps its margins as a desktop field's does. They are placed in the
    // field's coordinates: the layer inside the inner clip sits on the
    // field's origin.
    Layout* textArea = Layout::create();
    _textLayer = Node::create();
    _selectionNode = DrawNode::create();
    _caretNode = DrawNode::create();
    if (!textArea || !_textLayer || !_selectionNode || !_caretNode) {
        return false;
    }
    textArea->setAnchorPoint(Vec2::ZERO);
    textArea->setPosition(Vec2(kTextInset, 0.0f));
    textArea->setContentSize(Size(std::max(0.0f, size.width - 2.0f * kTextInset), size.height));
    textArea->setClippingEnabled(true);
    textArea->setClippingType(Layout::ClippingType::SCISSOR);
    _field->addChild(textArea);
    _textLayer->setPosition(Vec2(-kTextInset, 0.0f));
    textArea->addChild(_textLayer);
    _textLayer->addChild(_selectionNode, kSelectionZOrder);
    _textLayer->addChild(_caretNode, kCaretZOrder);
    rebuildPlaceholderLabel();
    rebuildTextLabel();

    // A listener of its own ahead of the scene's: it sees a click outside
    // the box (which ends editing) even when a control there takes it, and
    // the pointer inside the box before the box's own touch handling.
    _pointerListener = EventListenerTouchOneByOne::create();
    if (_pointerListener) {
        _pointerListener->retain();
        // Left unswallowed, so a click can still reach the box's own touch handling, which opens
        // the keyboard.
        _pointerListener->setSwallowTouches(false);
        _pointerListener->onTouchBegan = [this](Touch* touch, Event*) { return onPointerDown(touch); };
        // Dragging moves the caret and leaves the anchor, which stretches the selection from the
        // point first pressed.
        _pointerListener->onTouchMoved = [this](Touch* touch, Event*) {
            if (_editing && _dragging) {
                moveCaret(indexAtWorldPoint(touch->getLocation()), true);
            }
        };
        // A click that is to open the field is remembered here, before touchDownAction calls
        // openKeyboard for the same touch. The frame number lets beginEditing tell this click from
        // an older one.
        _pointerListener->onTouchEnded = [this](Touch* touch, Event*) {
            _dragging = false;
            if (!_editing && touchInsideBox(touch)) {
                _clickPending = true;
                _clickPoint = touch->getLocation();
                _clickFrame = Director::getInstance()->getTotalFrames();
            }
        };
        _pointerListener->onTouchCancelled = [this](Touch*, Event*) { _dragging = false; };
        _field->getEventDispatcher()->addEventListenerWithFixedPriority(_pointerListener, kPointerPriority);
    }
    if (_editBox) {
        _editBox->addProtectedChild(_field, kFieldZOrder);
    }
    alignField();
    return true;
}

// Fills font and answers true, or leaves font untouched and answers false when a given name is
// neither a shipped file nor an installed family. An empty name stands for the system font. A size
// of -1 becomes two thirds of the field's height with the fraction cut off: a height of 40 gives
// 26.
bool EditBoxImplLinux::resolveFont(const char* fontName, int fontSize, FontChoice& font) const {
    const std::string name = fontName ? fontName : "";
    if (!name.empty() && shippedFontFile(name).empty() && !isInstalledFontFamily(name)) {
        return false;
    }
    font.family = name.empty() ? kSystemFontFamily : name;
    font.size = fontSize == -1 ? std::trunc(_fieldSize.height * 2.0f / 3.0f) : static_cast<float>(fontSize);
    return true;
}

Label* EditBoxImplLinux::makeLabel(const FontChoice& font, const Color4B& color) const {
    // Labels start empty: updateLayout fills the text label and rebuildPlaceholderLabel the other.
    // Sizes below 1 are raised to 1.
    Label* label = Label::createWithSystemFont("", font.family, std::max(1.0f, font.size));
    if (!label) {
        label = Label::create();
    }
    if (label) {
        label->setAnchorPoint(Vec2(0.0f, 0.5f));
        label->setTextColor(color);
    }
    return label;
}

void EditBoxImplLinux::rebuildTextLabel() {
    if (!_textLayer) {
        return;
    }
    if (_textLabel) {
        _textLayer->removeChild(_textLabel, true);
        _textLabel = nullptr;
    }
    _textLabel = makeLabel(_font, _textColor);
    if (_textLabel) {
        _textLayer->addChild(_textLabel, kTextZOrder);
    }
    // Widths are cached by text alone, so they hold for one font. The zero line height makes the
    // next measurement set it again, and the caret offsets must be worked out anew.
    _widthCache.clear();
    _lineHeight = 0.0f;
    _offsetsDirty = true;
    FrameDirty::mark();
    markDirty();
}

void EditBoxImplLinux::rebuildPlaceholderLabel() {
    if (!_textLayer) {
        return;
    }
    if (_placeholderLabel) {
        _textLayer->removeChild(_placeholderLabel, true);
        _placeholderLabel = nullptr;
    }
    _placeholderLabel = makeLabel(_placeholderFont, _placeholderColor);
    if (_placeholderLabel) {
        // The new label needs the placeholder again. The width cache stays, because measure works
        // with the text font alone.
        _placeholderLabel->setString(_placeHolder);
        _textLayer->addChild(_placeholderLabel, kTextZOrder);
    }
    markDirty();
}

void EditBoxImplLinux::setFont(const char* fontName, int fontSize) {
    FrameDirty::mark();
    // A name that is neither a shipped font nor an installed family leaves
    // the field's font as it is.
    if (resolveFont(fontName, fontSize, _font)) {
        rebuildTextLabel();
    }
}

void EditBoxImplLinux::setFontColor(const Color4B& color) {
    _textColor = color;
    if (_textLabel) {
        _textLabel->setTextColor(color);
    }
    // The caret is drawn in the text colour, so it has to be drawn again as well.
    markDirty();
}

void EditBoxImplLinux::setPlaceholderFont(const char* fontName, int fontSize) {
    FrameDirty::mark();
    if (!resolveFont(fontName, fontSize, _placeholderFont)) {
        const std::string message = StringUtils::format("Font not found: %s", fontName ? fontName : "");
        tess::log("%s : %s", "setPlaceholderFont", message.c_str());
        return;
    }
    rebuildPlaceholderLabel();
}

void EditBoxImplLinux::setPlaceholderFontColor(const Color4B& color) {
    _placeholderColor = color;
    if (_placeholderLabel) {
        _placeholderLabel->setTextColor(color);
    }
}

// Text already in the field is not checked again. The mode judges the whole result of later
// insertions, so after a switch to NUMERIC a field holding abc refuses a 1 but still lets
// characters be deleted.
void EditBoxImplLinux::setInputMode(EditBox::InputMode inputMode) { _inputMode = inputMode; }

void EditBoxImplLinux::setInputFlag(EditBox::InputFlag inputFlag) {
    switch (inputFlag) {
    case EditBox::InputFlag::PASSWORD:
        // Once on, password mode stays on.
        if (!_secure) {
            _secure = true;
            _widthCache.clear();
            _offsetsDirty = true;
            FrameDirty::mark();
            markDirty();
        }
        break;
    case EditBox::InputFlag::SENSITIVE:
        tess::log("%s : %s", "setInputFlag", "SENSITIVE not implemented");
        break;
    case EditBox::InputFlag::INITIAL_CAPS_WORD:
        tess::log("%s : %s", "setInputFlag", "INITIAL_CAPS_WORD not implemented");
        break;
    case EditBox::InputFlag::INITIAL_CAPS_SENTENCE:
        tess::log("%s : %s", "setInputFlag", "INITIAL_CAPS_SENTENCE not implemented");
        break;
    case EditBox::InputFlag::INTIAL_CAPS_ALL_CHARACTERS:
        tess::log("%s : %s", "setInputFlag", "INTIAL_CAPS_ALL_CHARACTERS not implemented");
        break;
    default:
        break;
    }
}

void EditBoxImplLinux::setMaxLength(int maxLength) { _maxLength = maxLength; }

void EditBoxImplLinux::setReturnType(EditBox::KeyboardReturnType) {}

// Replaces the text without the filters that typing passes (mode, length, line breaks) and without
// telling the delegate. The caret goes to the end and a selection is dropped.
void EditBoxImplLinux::setText(const char* text) {
    if (!text) {
        return;
    }
    std::u32string decoded;
    const std::string given(text);
    if (!decodeUTF8(given.data(), given.size(), decoded)) {
        // Ill-formed UTF-8 is kept as far as it decodes.
        decoded.clear();
        size_t good = given.size();
        // Shortens the text byte by byte until a prefix decodes: for a, b, FF, c the lengths 4 and
        // 3 fail and 2 gives ab. A bad first byte ends in empty text.
        while (good > 0 && !decodeUTF8(given.data(), good, decoded)) {
            --good;
        }
    }
    _text = decoded;
    _utf8Text = encodeUTF8(_text);
    _caret = _anchor = _text.size();
    _offsetsDirty = true;
    FrameDirty::mark();
    markDirty();
}

void EditBoxImplLinux::setPlaceHolder(const char* text) {
    if (!text) {
        return;
    }
    _placeHolder = text;
    if (_placeholderLabel) {
        _placeholderLabel->setString(_placeHolder);
    }
    markDirty();
}

void EditBoxImplLinux::doAnimationWhenKeyboardMove(float, float) {
    // The desktop has no on-screen keyboard to make room for.
}

// ---- geometry ----

void EditBoxImplLinux::alignField() {
    if (!_field || !_editBox) {
        return;
    }
    // The field's top-left corner sits on the box's top-left corner.
    const Size& box = _editBox->getContentSize();
    // Node coordinates grow upwards, so a field 40 high in a box 50 high sits at y = 10.
    _field->setPosition(Vec2(0.0f, box.height - _fieldSize.height));
}

// The field is a child of the box and moves with it, so the new position itself is not needed.
void EditBoxImplLinux::setPosition(const Vec2&) { alignField(); }

void EditBoxImplLinux::setVisible(bool visible) {
    _visible = visible;
    if (_field) {
        _field->setVisible(visible);
    }
    // A hidden field must not go on taking keys; closing also tells the delegate that editing
    // ended.
    if (!visible && _editing) {
        closeKeyboard();
    }
}

void EditBoxImplLinux::setContentSize(const Size& size) {
    FrameDirty::mark();
    tess::log("[Edit text] content size = (%f, %f)", size.width, size.height);
    alignField();
}

void EditBoxImplLinux::setAnchorPoint(const Vec2& anchorPoint) {
    FrameDirty::mark();
    tess::log("[Edit text] anchor point = (%f, %f)", anchorPoint.x, anchorPoint.y);
    alignField();
}

void EditBoxImplLinux::updatePosition(float) { alignField(); }

void EditBoxImplLinux::onEnter() { alignField(); }

void EditBoxImplLinux::draw(Renderer*, const Mat4&, bool) {
    // Changes merely mark the layout dirty, so several edits between two draws cost one layout.
    // The child nodes do the drawing.
    if (_layoutDirty) {
        updateLayout();
    }
}

// ---- opening and closing ----

void EditBoxImplLinux::openKeyboard() {
    FrameDirty::mark();
    if (_editing) {
        return;
    }
    // Attaching runs beginEditing and its delegate call, which may drop the box; the hold keeps
    // it, and this field that it owns, until the attach returns.
    BoxHold hold(_editBox);
    // A receiver that will not let go keeps the keyboard; nothing opens.
    (void)attachWithIME();
}

void EditBoxImplLinux::closeKeyboard() {
    FrameDirty::mark();
    if (!_editing) {
        return;
    }
    BoxHold hold(_editBox);
    // A detach that goes through ends editing by way of didDetachWithIME. If it is refused,
    // editing is ended directly, so the field does not stay open.
    if (!detachWithIME()) {
        endEditing();
    }
}

void EditBoxImplLinux::didAttachWithIME() { beginEditing(); }

void EditBoxImplLinux::didDetachWithIME() { endEditing(); }

void EditBoxImplLinux::beginEditing() {
    if (_editing) {
        return;
    }
    _editing = true;
    Director* director = Director::getInstance();
    // The caret starts in one of three places: Tab selects the whole text, a click released in
    // this same frame puts it at the click, and anything else puts it at the end.
    if (_selectAllOnAttach) {
        _anchor = 0;
        _caret = _text.size();
    } else if (_clickPending && _clickFrame == director->getTotalFrames()) {
        _caret = _anchor = indexAtWorldPoint(_clickPoint);
    } else {
        _caret = _anchor = _text.size();
    }
    _selectAllOnAttach = false;
    _clickPending = false;

    restartBlink();
    if (_field) {
        _field->schedule([this](float dt) { blink(dt); }, kBlinkKey);
    }
    markDirty();

    // Told last, when the field is fully in its editing state, because the delegate may set the
    // text or close the field from here.
    EditBoxDelegate* delegate = getDelegate();
    if (delegate) {
        BoxHold hold(_editBox);
        delegate->editBoxEditingDidBegin(_editBox);
    }
}

void EditBoxImplLinux::endEditing() {
    if (!_editing) {
        return;
    }
    // Cleared before the delegate is called, so that a closeKeyboard from inside a callback
    // returns at once and the end is reported once.
    _editing = false;
    _dragging = false;
    _anchor = _caret;
    if (_field) {
        _field->unschedule(kBlinkKey);
    }
    markDirty();

    BoxHold hold(_editBox);
    if (EditBoxDelegate* delegate = getDelegate()) {
        delegate->editBoxEditingDidEnd(_editBox);
    }
    // The box may have been given another delegate meanwhile.
    if (EditBoxDelegate* delegate = getDelegate()) {
        delegate->editBoxReturn(_editBox);
    }
}

// Sees presses both inside and outside the box. Answering true claims the touch, so that its moves
// and release come to the other callbacks; false lets it go.
bool EditBoxImplLinux::onPointerDown(Touch* touch) {
    _clickPending = false;
    _dragging = false;
    if (!_editBox || !_editBox->isRunning()) {
        return false;
    }
    if (!touchInsideBox(touch)) {
        if (_editing) {
            closeKeyboard();
        }
        return false;
    }
    // When the field is already open, the press places the caret at once and starts a drag;
    // otherwise the release callback notes the click.
    if (_editing) {
        moveCaret(indexAtWorldPoint(touch->getLocation()), false);
        _dragging = true;
    }
    return true;
}

bool EditBoxImplLinux::touchInsideBox(Touch* touch) const {
    if (!_editBox || !touch) {
        return false;
    }
    EditBox* box = _editBox;
    if (!box->isVisible() || !box->isEnabled() || !box->isAncestorsEnabled() || !box->isAncestorsVisible(box)) {
        return false;
    }
    const Vec2 point = touch->getLocation();
    // The point is taken into the box's own space, so the rectangle test holds for a scaled or
    // rotated box too; clipping parents are asked with the world point.
    const Vec2 local = box->convertToNodeSpace(point);
    const Size& size = box->getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local) &&
           box->isClippingParentContainsPoint(point);
}

// ---- typing ----

bool EditBoxImplLinux::accepts(const std::u32string& result) const {
    // Judges the whole text as it would stand after the edit. A negative maximum means no limit,
    // and 0 lets through an empty text alone.
    if (_maxLength >= 0 && utf16Length(result) > static_cast<size_t>(_maxLength)) {
        return false;
    }
    auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    switch (_inputMode) {
    case EditBox::InputMode::NUMERIC:
        return std::all_of(result.begin(), result.end(), isDigit);
    case EditBox::InputMode::DECIMAL: {
        // One point at most, anywhere: 1.5 and a lone point pass, 1.5.2 does not. An empty result
        // passes too.
        size_t points = 0;
        for (char32_t c : result) {
            if (c == U'.') {
                ++points;
            } else if (!isDigit(c)) {
                return false;
            }
        }
        return points <= 1;
    }
    case EditBox::InputMode::PHONE_NUMBER:
        return std::all_of(result.begin(), result.end(), [&](char32_t c) {
            return isDigit(c) || c == U'+' || c == U'*' || c == U'#' || c == U'-' || c == U' ' || c == U'(' ||
                   c == U')';
        });
    default:
        return true;
    }
}

// Tries the edit on a copy and takes it over only if accepts agrees, so a refused edit leaves text
// and selection as they were. In hello with 1 to 3 selected, an a gives halo and the caret lands
// at 2. An edit that changes nothing also answers false, so the delegate is not told of it.
bool EditBoxImplLinux::replaceSelection(const std::u32string& with) {
    const size_t start = getSelectionStart();
    const size_t end = getSelectionEnd();
    std::u32string result = _text.substr(0, start) + with + _text.substr(end);
    if (result == _text || !accepts(result)) {
        return false;
    }
    _text.swap(result);
    _utf8Text = encodeUTF8(_text);
    _caret = _anchor = start + with.size();
    _offsetsDirty = true;
    FrameDirty::mark();
    restartBlink();
    markDirty();
    return true;
}

// When the hold is released the box may be destroyed and this field with it, so the callers use no
// member after this call. The text is passed as a copy because the delegate may call setText,
// which rewrites _utf8Text.
void EditBoxImplLinux::textChangedByUser() {
    if (EditBoxDelegate* delegate = getDelegate()) {
        BoxHold hold(_editBox);
        const std::string text = _utf8Text;
        delegate->editBoxTextChanged(_editBox, text);
    }
}

void EditBoxImplLinux::insertText(const char* text, size_t len) {
    FrameDirty::mark();
    if (!_editing || !text || len == 0) {
        return;
    }
    std::u32string decoded;
    // Input that is not well-formed UTF-8 is dropped whole, unlike in setText, which keeps the
    // part that decodes.
    if (!decodeUTF8(text, len, decoded)) {
        return;
    }
    decoded = singleLine(decoded);
    if (decoded.empty()) {
        return;
    }
    if (replaceSelection(decoded)) {
        textChangedByUser();
    }
}

void EditBoxImplLinux::deleteSelection() {
    if (getSelectionStart() == getSelectionEnd()) {
        return;
    }
    // Deleting is not put to accepts, so a text from setText that breaks the mode or the limit can
    // still be shortened.
    _text.erase(getSelectionStart(), getSelectionEnd() - getSelectionStart());
    _caret = _anchor = getSelectionStart();
    _utf8Text = encodeUTF8(_text);
    _offsetsDirty = true;
    FrameDirty::mark();
    restartBlink();
    markDirty();
}

void EditBoxImplLinux::deleteBackward() {
    FrameDirty::mark();
    if (!_editing) {
        return;
    }
    if (getSelectionStart() == getSelectionEnd()) {
        if (_caret == 0) {
            return;
        }
        // With nothing selected, the code point before the caret is selected and then deleted like
        // any selection. A letter with a separate combining accent thus takes two presses.
        _anchor = _caret - 1;
    }
    deleteSelection();
    textChangedByUser();
}

void EditBoxImplLinux::moveCaret(size_t to, bool extend) {
    // Clamped, so a caller may pass a position past the end, as the right arrow does at the last
    // character.
    _caret = std::min(to, _text.size());
    if (!extend) {
        _anchor = _caret;
    }
    restartBlink();
    markDirty();
}

// Skips what is not a word, then the word itself, and stops at the word's start: in "foo, bar" it
// goes from 8 to 5 and from 5 to 0.
size_t EditBoxImplLinux::wordBoundaryBefore(size_t index) const {
    if (_secure) {
        return 0; // a password is one word
    }
    while (index > 0 && !isWordCharacter(_text[index - 1])) {
        --index;
    }
    while (index > 0 && isWordCharacter(_text[index - 1])) {
        --index;
    }
    return index;
}

// Stops at a word's end: in "foo, bar" it goes from 0 to 3 and from 3 to 8. A password answers its
// end, so the jumps do not tell where its spaces are.
size_t EditBoxImplLinux::wordBoundaryAfter(size_t index) const {
    if (_secure) {
        return _text.size();
    }
    while (index < _text.size() && !isWordCharacter(_text[index])) {
        ++index;
    }
    while (index < _text.size() && isWordCharacter(_text[index])) {
        ++index;
    }
    return index;
}

void EditBoxImplLinux::copySelection() const {
    // A password never leaves the field.
    if (_secure || getSelectionStart() == getSelectionEnd()) {
        return;
    }
    setClipboardText(encodeUTF8(_text, getSelectionStart(), getSelectionEnd()));
}

void EditBoxImplLinux::paste() {
    const std::string clip = clipboardText();
    std::u32string decoded;
    if (clip.empty() || !decodeUTF8(clip.data(), clip.size(), decoded)) {
        return;
    }
    decoded = singleLine(decoded);
    // Text that is filtered down to nothing still replaces a selection, which deletes it; with no
    // selection there is nothing to do.
    if (decoded.empty() && getSelectionStart() == getSelectionEnd()) {
        return;
    }
    // A paste that breaks the mode or the maximum length is refused whole, not cut to fit.
    if (replaceSelection(decoded)) {
        textChangedByUser();
    }
}

void EditBoxImplLinux::handleEditingKey(EventKeyboard::KeyCode key, unsigned modifiers) {
    if (!_editing) {
        return;
    }
    using K = EventKeyboard::KeyCode;
    const bool shift = (modifiers & IME_MODIFIER_SHIFT) != 0;
    const bool control = (modifiers & IME_MODIFIER_CONTROL) != 0;
    const bool selection = getSelectionStart() != getSelectionEnd();
    switch (key) {
    case K::KEY_LEFT_ARROW:
        // A plain arrow with a selection goes to its edge instead of stepping: with 1 to 3
        // selected, Left leads to 1 and Right to 3. Shift and Control take the other branch and
        // move from the caret.
        if (!shift && selection && !control) {
            moveCaret(getSelectionStart(), false);
        } else {
            moveCaret(control ? wordBoundaryBefore(_caret) : (_caret > 0 ? _caret - 1 : 0), shift);
        }
        break;
    case K::KEY_RIGHT_ARROW:
        if (!shift && selection && !control) {
            moveCaret(getSelectionEnd(), false);
        } else {
            moveCaret(control ? wordBoundaryAfter(_caret) : _caret + 1, shift);
        }
        break;
    case K::KEY_UP_ARROW:
    case K::KEY_HOME:
        moveCaret(0, shift);
        break;
    case K::KEY_DOWN_ARROW:
    case K::KEY_END:
        moveCaret(_text.size(), shift);
        break;
    case K::KEY_DELETE:
        if (!selection) {
            if (_caret >= _text.size()) {
                return;
            }
            _anchor = _caret + 1;
        }
        deleteSelection();
        textChangedByUser();
        break;
    case K::KEY_ENTER:
        closeKeyboard();
        break;
    case K::KEY_TAB:
        tabToNextField(shift);
        break;
    case K::KEY_A:
        if (control) {
            _anchor = 0;
            moveCaret(_text.size(), true);
        }
        break;
    case K::KEY_C:
        if (control) {
            copySelection();
        }
        break;
    case K::KEY_X:
        // A password is excluded here as well, or the cut would delete text that copySelection
        // refuses to copy.
        if (control && selection && !_secure) {
            copySelection();
            deleteSelection();
            textChangedByUser();
        }
        break;
    case K::KEY_V:
        if (control) {
            paste();
        }
        break;
    default:
        break;
    }
}

void EditBoxImplLinux::tabToNextField(bool backwards) {
    EditBox* box = _editBox;
    Scene* scene = box ? box->getScene() : nullptr;
    struct Candidate {
        EditBoxImplLinux* field;
        float top;
        float left;
    };
    std::vector<Candidate> candidates;
    for (EditBoxImplLinux* field : liveFields()) {
        EditBox* other = field->getEditBox();
        // Candidates must be running in the same scene, visible and enabled, ancestors included.
        // If this field is not among them, next stays null and editing simply ends.
        if (!other || !other->isRunning() || other->getScene() != scene || !other->isVisible() ||
            !other->isAncestorsVisible(other) || !other->isEnabled() || !other->isAncestorsEnabled()) {
            continue;
        }
        const Size& size = other->getContentSize();
        const Rect world = RectApplyAffineTransform(Rect(0.0f, 0.0f, size.width, size.height),
                                                    other->getNodeToWorldAffineTransform());
        // Rounding puts boxes a fraction of a point apart in the same row: tops of 100.3 and 99.8
        // both become 100.
        candidates.push_back({field, std::round(world.getMaxY()), std::round(world.getMinX())});
    }
    // Reading order: top to bottom, then left to right.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // World y grows upwards, so the larger top comes first. Boxes at the same place keep the
        // order of the live list, as the sort is stable.
        return a.top != b.top ? a.top > b.top : a.left < b.left;
    });
    EditBoxImplLinux* next = nullptr;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].field == this && candidates.size() > 1) {
            const size_t n = candidates.size();
            // Adding n before subtracting keeps the unsigned index from wrapping: with 3 fields,
            // going back from 0 gives (0 + 3 - 1) % 3 = 2.
            next = candidates[backwards ? (i + n - 1) % n : (i + 1) % n].field;
            break;
        }
    }
    if (!next) {
        closeKeyboard();
        return;
    }
    // Both boxes are held, since the delegates of the field that closes and of the one that opens
    // are called below and may drop either.
    BoxHold holdNext(next->getEditBox());
    BoxHold holdThis(box);
    next->_selectAllOnAttach = true;
    // Taking the keyboard ends this field's editing first.
    if (!next->attachWithIME()) {
        // Taken back, or a later click on that field would select its whole text.
        next->_selectAllOnAttach = false;
        closeKeyboard();
    }
}

// ---- caret ----

bool EditBoxImplLinux::isCaretShown() const {
    return _editing && _blinkOn && getSelectionStart() == getSelectionEnd();
}

void EditBoxImplLinux::restartBlink() {
    _blinkOn = true;
    _blinkElapsed = 0.0f;
    markDirty();
}

void EditBoxImplLinux::blink(float dt) {
    if (!_editing) {
        return;
    }
    _blinkElapsed += dt;
    bool changed = false;
    // A long frame may span several intervals: 2.5 of them flip the caret twice and carry half an
    // interval over.
    while (_blinkElapsed >= kCaretBlinkInterval) {
        _blinkElapsed -= kCaretBlinkInterval;
        _blinkOn = !_blinkOn;
        changed = true;
    }
    if (changed) {
        markDirty();
    }
}

// ---- layout ----

void EditBoxImplLinux::markDirty() {
    _layoutDirty = true;
    FrameDirty::mark();
}

std::string EditBoxImplLinux::getDisplayedText() const {
    if (!_secure) {
        return _utf8Text;
    }
    std::string masked;
    masked.reserve(_text.size() * 3);
    // One mask per code point, so an index into _text also fits the masked text.
    for (size_t i = 0; i < _text.size(); ++i) {
        masked += kPasswordMask;
    }
    return masked;
}

std::string EditBoxImplLinux::shownRun(size_t first, size_t last) const {
    if (first == 0 && last >= _text.size()) {
        return getDisplayedText();
    }
    std::string run;
    for (size_t i = first; i < last && i < _text.size(); ++i) {
        if (_secure) {
            run += kPasswordMask;
        } else {
            appendUTF8(_text[i], run);
        }
    }
    return run;
}

float EditBoxImplLinux::measure(const std::string& text) {
    if (text.empty()) {
        return 0.0f;
    }
    auto found = _widthCache.find(text);
    if (found != _widthCache.end()) {
        return found->second;
    }
    float width = 0.0f;
    {
        // The text is rendered at the scaled size and the result divided back: at factor 2 a font
        // of size 20 is measured at 40, and a picture 90 wide counts as 45. The lower bound keeps
        // the division away from zero.
        const float scale = std::max(0.01f, Director::getInstance()->getContentScaleFactor());
        FontDefinition definition;
        definition._fontName = _font.family;
        definition._fontSize = static_cast<int>(std::max(1.0f, _font.size) * scale);
        definition._horizontalAlignment = TextHAlignment::LEFT;
        int w = 0, h = 0;
        bool premultiplied = false;
        Data data = Device::getTextureDataForText(text.c_str(), definition, Device::TextAlign::TOP_LEFT, w, h,
                                                  premultiplied);
        if (!data.isNull()) {
            width = static_cast<float>(w) / scale;
            if (_lineHeight <= 0.0f) {
                _lineHeight = static_cast<float>(h) / scale;
            }
        }
    }
    _widthCache.emplace(text, width);
    return width;
}

// Entry i is the x of the caret before character i, and the last entry is the width of the text,
// so there is one entry more than characters and back() is valid for empty text. Advances of 10
// and 5 give 0, 10, 15. The reference shows new values once the offsets are worked out again.
const std::vector<float>& EditBoxImplLinux::caretOffsets() {
    if (!_offsetsDirty && _offsets.size() == _text.size() + 1) {
        return _offsets;
    }
    if (_widthCache.size() > kWidthCacheLimit) {
        _widthCache.clear();
    }
    _offsets.assign(_text.size() + 1, 0.0f);
    // The system font lays letters out by their advances alone.
    for (size_t i = 0; i < _text.size(); ++i) {
        _offsets[i + 1] = _offsets[i] + advanceOf(_secure ? kPasswordMaskCodePoint : _text[i]);
    }
    _offsetsDirty = false;
    return _offsets;
}

// Measures a run of 16 copies: if the run between its marks is 136 wide and the two marks alone
// are 8, the advance is 128 / 16 = 8. A failed measurement could turn this negative, which the
// final max raises to 0.
float EditBoxImplLinux::advanceOf(char32_t character) {
    std::string run;
    for (int i = 0; i < kAdvanceSampleRun; ++i) {
        appendUTF8(character, run);
    }
    // Between two marks, so that spaces count; a run of them averages out
    // the rounding of the measured width to whole pixels.
    const float width = measure("|" + run + "|") - measure("||");
    return std::max(0.0f, width / static_cast<float>(kAdvanceSampleRun));
}

size_t EditBoxImplLinux::indexAtWorldPoint(const Vec2& world) {
    if (!_field) {
        return _text.size();
    }
    const Vec2 local = _field->convertToNodeSpace(world);
    const float x = local.x - kTextInset + _scrollX;
    const std::vector<float>& offsets = caretOffsets();
    size_t best = 0;
    float bestDistance = std::fabs(offsets[0] - x);
    for (size_t i = 1; i < offsets.size(); ++i) {
        const float distance = std::fabs(offsets[i] - x);
        // The nearest caret place wins, and on a tie the earlier one: with offsets 0, 10, 20 a
        // click at 14 or 15 gives 1 and at 16 gives 2.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void EditBoxImplLinux::updateLayout() {
    _layoutDirty = false;
    if (!_field || !_textLabel) {
        return;
    }
    const bool empty = _text.empty();
    _textLabel->setVisible(!empty);
    if (_placeholderLabel) {
        _placeholderLabel->setVisible(empty && !_placeHolder.empty());
        _placeholderLabel->setPosition(Vec2(kTextInset, _fieldSize.height / 2.0f));
    }

    const std::vector<float>& offsets = caretOffsets();
    const float textWidth = offsets.back();
    // The caret's width is kept free, so that a caret after the last character still fits.
    const float room = std::max(0.0f, _fieldSize.width - 2.0f * kTextInset - kCaretWidth);
    const float caretX = offsets[std::min(_caret, offsets.size() - 1)];
    if (textWidth <= room || !_editing) {
        // A field that is not editing shows the start of its text.
        _scrollX = 0.0f;
    } else {
        // Scrolls just far enough to bring the caret into sight. With 12 characters of width 12, a
        // room of 100 and the caret at 132, the scroll goes from 0 to 32, and the step to the next
        // character edge below makes it 36.
        if (caretX - _scrollX > room) {
            _scrollX = caretX - room;
        } else if (caretX < _scrollX) {
            _scrollX = caretX;
        }
        // Held to what is needed to show the end of the text, so deleting characters pulls the
        // rest back into the field.
        _scrollX = std::max(0.0f, std::min(_scrollX, textWidth - room));
        // The scrolled text starts at a character's edge: the first one in
        // sight is whole, never cut by the field's left edge. The caret (on
        // an edge itself, at or after the old scroll) stays in sight.
        _scrollX = *std::lower_bound(offsets.begin(), offsets.end(), _scrollX);
    }
    // Only the characters wholly inside the text area are drawn, so that
    // neither edge shows part of one (and a text much wider than the field
    // costs no picture wider than the field).
    const float area = std::max(0.0f, _fieldSize.width - 2.0f * kTextInset);
    size_t first = 0;
    size_t last = _text.size();
    if (textWidth > area) {
        // first is the character that starts at the scroll, and last ends up just after the final
        // one that fits. With the scroll of 36 from above and an area of 101, the edges up to 137
        // end at 132, so characters 3 to 10 are shown.
        first = static_cast<size_t>(std::lower_bound(offsets.begin(), offsets.end(), _scrollX) - offsets.begin());
        last = static_cast<size_t>(std::upper_bound(offsets.begin(), offsets.end(), _scrollX + area) -
                                   offsets.begin());
        last = last > 0 ? last - 1 : 0;
        first = std::min(first, _text.size());
        // When not even one character fits, last falls back to first and an empty run is shown.
        last = std::min(std::max(last, first), _text.size());
    }
    const std::string shown = shownRun(first, last);
    if (_textLabel->getString() != shown) {
        _textLabel->setString(shown);
    }
    // The offset of first makes up for the characters left out in front, so the shown ones stay
    // where the whole text would have them.
    _textLabel->setPosition(Vec2(kTextInset - _scrollX + offsets[first], _fieldSize.height / 2.0f));
    _caretOffset = kTextInset - _scrollX + caretX;

    if (_lineHeight <= 0.0f) {
        (void)measure("Ag|");
        // If nothing could be measured, 1.2 times the font size stands in: 24 for size 20.
        if (_lineHeight <= 0.0f) {
            _lineHeight = _font.size * 1.2f;
        }
    }
    // The line is centred in the field: a height of 40 with a line of 24 runs from 8 to 32.
    const float lineBottom = (_fieldSize.height - _lineHeight) / 2.0f;
    const float lineTop = lineBottom + _lineHeight;

    _selectionNode->clear();
    if (_editing && getSelectionStart() != getSelectionEnd()) {
        const float from = kTextInset - _scrollX + offsets[getSelectionStart()];
        const float to = kTextInset - _scrollX + offsets[getSelectionEnd()];
        _selectionNode->drawSolidRect(Vec2(from, lineBottom), Vec2(to, lineTop), kSelectionColor);
    }
    _caretNode->clear();
    if (isCaretShown()) {
        _caretNode->drawSolidRect(Vec2(_caretOffset, lineBottom), Vec2(_caretOffset + kCaretWidth, lineTop),
                                  Color4F(_textColor));
    }
}

} // namespace ui
} // namespace tess
