// tess::ui::EditBoxImplLinux: the edit box's text field on the Linux
// desktop, drawn by the engine inside the box.
//
// The field is a clipping node laid on the box's top-left corner at the
// box's size when it was made. It shows the text (or, while the text is
// empty, the placeholder) vertically centred in the font the box names: a
// shipped font by its file or family name ("fonts/arial.ttf", "Arial";
// see FontLookup) or a family fontconfig knows; a name that is neither
// leaves the font it had, at first "sans-serif". Characters the font lacks
// come from the fonts fontconfig ranks next, so Japanese and Chinese always
// show. A size of -1 is two thirds of the field's height. While it edits, it shows a
// caret blinking every half second and the selection behind the text;
// text wider than the field scrolls to keep the caret in sight, by whole
// characters: only characters wholly inside the field are drawn, so its
// edges never cut one. Text,
// caret and selection keep a margin of kTextInset from the field's left
// and right edges, as a desktop text field does. In
// password mode every character shows as a bullet; the real text is only
// answered by getText and passed to the delegate, never drawn or logged.
//
// A click on the box (EditBox::touchDownAction) gives the field the
// keyboard through the text input dispatcher, with the caret where the
// click fell; a click anywhere outside the box, Return, Tab, another field
// taking the keyboard, hiding the box or its leaving the scene end
// editing. Keys while editing:
//   typed characters (UTF-8 from the window) replace the selection;
//   Left / Right move one character, with Control one word;
//   Home or Up / End or Down go to the start / end; Shift with any of
//     these extends the selection;
//   Backspace / Delete remove the selection or the character before /
//     after the caret;
//   Control+A selects all, Control+C / X copy / cut the selection to the
//     window's clipboard (not in password mode), Control+V pastes;
//   Return ends editing; Tab (Shift+Tab) ends it and opens the next
//     (previous) edit box of the scene in reading order, all selected.
// A mouse drag inside the box while editing selects.
//
// Edits the field cannot take leave the text unchanged: one that would make
// the text longer than the maximum length (counted in UTF-16 units, as the
// other platforms count; -1 is no limit, 0 takes nothing typed), and in the
// numeric input modes one with a character that is not part of a number.
// Pasted line breaks and tabs become spaces, other control characters are
// dropped. Text given by setText is taken as it is.
//
// The delegate hears editBoxEditingDidBegin when the field takes the
// keyboard, editBoxTextChanged after every typed change, and
// editBoxEditingDidEnd then editBoxReturn when editing ends; the box is
// held through each call, so a delegate may remove it from the scene.
//
// Main thread only.
#pragma once

#include "engine/base/IMEDelegate.h"
#include "engine/ui/UIEditBox.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tess {

class DrawNode;
class EventListenerTouchOneByOne;
class Label;
class Touch;

namespace ui {

class Layout;

class EditBoxImplLinux : public EditBoxImpl, public IMEDelegate {
public:
    // Seconds the caret stays shown, then hidden.
    static constexpr float kCaretBlinkInterval = 0.5f;
    // Space between the field's left and right edges and its text, caret
    // and selection, in points; nothing is drawn in it, also while long
    // text scrolls.
    static constexpr float kTextInset = 6.0f;
    static constexpr float kCaretWidth = 2.0f;
    // What each character of a password shows as (U+2022).
    static constexpr const char* kPasswordMask = "\xE2\x80\xA2";
    // The font family used when the box names none.
    static constexpr const char* kSystemFontFamily = "sans-serif";

    explicit EditBoxImplLinux(EditBox* editBox);
    ~EditBoxImplLinux() override;

    bool initWithSize(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(EditBox::InputMode inputMode) override;
    void setInputFlag(EditBox::InputFlag inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxLength; }
    void setReturnType(EditBox::KeyboardReturnType returnType) override;
    bool isEditing() override { return _editing; }
    void setText(const char* text) override;
    const char* getText() override { return _utf8Text.c_str(); }
    void setPlaceHolder(const char* text) override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2& pos) override;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void updatePosition(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, bool transformDirty) override;
    void onEnter() override;

    // ---- what the field shows (for the box's owner and tests) ----
    bool isSecure() const { return _secure; }
    // Caret and selection as character (code point) indexes into the text;
    // the selection is empty when both ends are equal.
    size_t getCaretIndex() const { return _caret; }
    size_t getSelectionStart() const { return _caret < _anchor ? _caret : _anchor; }
    size_t getSelectionEnd() const { return _caret < _anchor ? _anchor : _caret; }
    bool isCaretShown() const;
    // The text as drawn: the text itself, or one bullet per character.
    std::string getDisplayedText() const;
    // The characters [first, last) as drawn.
    std::string shownRun(size_t first, size_t last) const;
    const std::string& getPlaceHolder() const { return _placeHolder; }
    // The fonts in use: a family and a size in points.
    const std::string& getFontFamily() const { return _font.family; }
    float getResolvedFontSize() const { return _font.size; }
    const std::string& getPlaceholderFontFamily() const { return _placeholderFont.family; }
    float getResolvedPlaceholderFontSize() const { return _placeholderFont.size; }
    const Size& getFieldSize() const { return _fieldSize; }
    // Where the caret was last drawn (or would be), from the field's left edge.
    float getCaretOffset() const { return _caretOffset; }
    Node* getFieldNode() const;
    Label* getTextLabel() const { return _textLabel; }
    Label* getPlaceholderLabel() const { return _placeholderLabel; }

protected:
    // ---- the text input dispatcher ----
    bool canAttachWithIME() override { return true; }
    void didAttachWithIME() override;
    bool canDetachWithIME() override { return true; }
    void didDetachWithIME() override;
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;
    void handleEditingKey(EventKeyboard::KeyCode key, unsigned modifiers) override;
    const std::string& getContentText() override { return _utf8Text; }

private:
    struct FontChoice {
        std::string family = kSystemFontFamily;
        float size = 12.0f;
    };

    // The font a name and size stand for: no name is the system font, a
    // size of -1 two thirds of the field's height. False for a name that is
    // neither a shipped font nor an installed family.
    bool resolveFont(const char* fontName, int fontSize, FontChoice& font) const;
    // A label in the font; never null.
    Label* makeLabel(const FontChoice& font, const Color4B& color) const;
    void rebuildTextLabel();
    void rebuildPlaceholderLabel();
    void alignField();

    // ---- editing ----
    void beginEditing();
    void endEditing();
    void moveCaret(size_t to, bool extend);
    // Replaces the selection; false (nothing changed) when the field cannot
    // take the result.
    bool replaceSelection(const std::u32string& with);
    bool accepts(const std::u32string& result) const;
    void deleteSelection();
    void textChangedByUser();
    void copySelection() const;
    void paste();
    void tabToNextField(bool backwards);
    size_t wordBoundaryBefore(size_t index) const;
    size_t wordBoundaryAfter(size_t index) const;
    void restartBlink();
    void blink(float dt);

    // ---- pointer ----
    bool touchInsideBox(Touch* touch) const;
    size_t indexAtWorldPoint(const Vec2& world);
    // A touch going down anywhere: true claims it (it is inside the box).
    bool onPointerDown(Touch* touch);

    // ---- layout ----
    void markDirty();
    // Offsets from the text's left edge of the caret positions 0 .. length,
    // measured in the text label's font.
    const std::vector<float>& caretOffsets();
    float measure(const std::string& text);
    float advanceOf(char32_t character);
    void updateLayout();

    Layout* _field = nullptr;         // protected child of the box, retained
    Node* _textLayer = nullptr;       // in the field's inner clip, at the field's origin
    Label* _textLabel = nullptr;      // children of the text layer
    Label* _placeholderLabel = nullptr;
    DrawNode* _selectionNode = nullptr;
    DrawNode* _caretNode = nullptr;
    EventListenerTouchOneByOne* _pointerListener = nullptr; // retained

    Size _fieldSize;
    FontChoice _font;
    FontChoice _placeholderFont;
    Color4B _textColor{255, 255, 255, 255};
    Color4B _placeholderColor{128, 128, 128, 255};
    std::u32string _text;
    std::string _utf8Text;
    std::string _placeHolder;
    EditBox::InputMode _inputMode = EditBox::InputMode::ANY;
    int _maxLength = -1;
    bool _secure = false;
    bool _editing = false;
    bool _visible = true;
    size_t _caret = 0;
    size_t _anchor = 0;

    // A click's place, kept from the pointer's release until the box opens
    // the field in the same frame.
    bool _clickPending = false;
    Vec2 _clickPoint;
    unsigned int _clickFrame = 0;
    bool _selectAllOnAttach = false;
    bool _dragging = false;

    bool _blinkOn = true;
    float _blinkElapsed = 0.0f;

    bool _layoutDirty = true;
    bool _offsetsDirty = true;
    std::vector<float> _offsets;
    std::unordered_map<std::string, float> _widthCache;
    float _lineHeight = 0.0f;
    float _scrollX = 0.0f;
    float _caretOffset = 0.0f;
};

} // namespace ui
} // namespace tess
