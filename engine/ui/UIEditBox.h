// tess::ui::EditBox: the single-line text input of the widget set.
//
// The box itself draws a nine-slice background; the text is typed into a
// text field that a platform back-end (EditBoxImpl) keeps exactly over the
// box. On this desktop the field is drawn by the engine (EditBoxImplLinux.h):
// a click on the box gives it the keyboard, and it shows the text or the
// placeholder, a blinking caret and the selection.
//
// The box stores every setting it is given (text, placeholder, fonts,
// colours, input mode and flag, maximum length) and forwards it to the
// back-end at once. The back-end reports editing through the one
// EditBoxDelegate the screen supplies, on the main thread and in this
// order: editBoxEditingDidBegin when the field takes the keyboard,
// editBoxTextChanged after every change typed (with the full, untrimmed
// text), editBoxEditingDidEnd and then editBoxReturn whenever editing ends
// (Return, a click elsewhere, Tab, the box leaving the scene).
//
// getText answers the field's text without leading and trailing ASCII
// white space; the pointer stays valid until the next getText on the box.
//
// Failure: a null text or placeholder is ignored; a null font name is a
// caller error ("Assert failed: fontName can't be nullptr") and changes
// nothing. getText never answers null. Main thread only.
#pragma once

#include "engine/base/IMEDelegate.h"
#include "engine/base/Types.h"
#include "engine/ui/UIWidget.h"

#include <cstdint>
#include <string>

namespace tess {

class Renderer;

namespace ui {

class EditBox;
class EditBoxImpl;
class Scale9Sprite;

// What a screen hears of an edit box. Only editBoxReturn must be written.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;

    virtual void editBoxEditingDidBegin(EditBox* /*editBox*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*editBox*/) {}
    virtual void editBoxTextChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget, public IMEDelegate {
public:
    // The label of the Return key (a hint; the desktop keyboard has one).
    enum class KeyboardReturnType : int32_t {
        DEFAULT = 0,
        DONE = 1,
        SEND = 2,
        SEARCH = 3,
        GO = 4,
    };
    // The kind of text the field takes. SINGLE_LINE (6) is plain one-line
    // text; NUMERIC, PHONE_NUMBER and DECIMAL take only the characters of
    // numbers.
    enum class InputMode : int32_t {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6,
    };
    // PASSWORD hides the typed characters, for good once set.
    enum class InputFlag : int32_t {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INTIAL_CAPS_ALL_CHARACTERS = 4,
    };

    // Autoreleased, or null when the box cannot be made. The background is
    // an image file (LOCAL) or a sprite frame name (PLIST).
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureResType texType = TextureResType::LOCAL);
    // The pressed and disabled sprites are accepted and not used: the box
    // has one background for all states.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite,
                           Scale9Sprite* pressedSprite = nullptr, Scale9Sprite* disabledSprite = nullptr);

    ~EditBox() override;

    // ---- text and placeholder ----
    void setText(const char* text);
    void setText(const std::string& text) { setText(text.c_str()); }
    const char* getText() const;
    void setPlaceHolder(const char* text);
    void setPlaceHolder(const std::string& text) { setPlaceHolder(text.c_str()); }
    const char* getPlaceHolder() const { return _placeHolder.c_str(); }

    // ---- look: a font is a TrueType file or a system font name; a size of
    // -1 lets the field derive one from its height ----
    void setFont(const char* fontName, int fontSize);
    void setFont(const std::string& fontName, int fontSize) { setFont(fontName.c_str(), fontSize); }
    void setFontName(const char* fontName);
    void setFontName(const std::string& fontName) { setFontName(fontName.c_str()); }
    void setFontSize(int fontSize);
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFont(const std::string& fontName, int fontSize) {
        setPlaceholderFont(fontName.c_str(), fontSize);
    }
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontName(const std::string& fontName) { setPlaceholderFontName(fontName.c_str()); }
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);

    const std::string& getFontName() const { return _fontName; }
    int getFontSize() const { return _fontSize; }
    const Color4B& getFontColor() const { return _colText; }
    const std::string& getPlaceholderFontName() const { return _placeholderFontName; }
    int getPlaceholderFontSize() const { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() const { return _colPlaceHolder; }

    // ---- input ----
    void setInputMode(InputMode inputMode);
    InputMode getInputMode() const { return _editBoxInputMode; }
    void setInputFlag(InputFlag inputFlag);
    InputFlag getInputFlag() const { return _editBoxInputFlag; }
    // The most characters typing may leave in the field; text given by
    // setText is not cut. Without a call there is no limit.
    void setMaxLength(int maxLength);
    int getMaxLength() const { return _maxLength; }
    // Forwarded only: getReturnType keeps answering DEFAULT.
    void setReturnType(KeyboardReturnType returnType);
    KeyboardReturnType getReturnType() const { return _keyboardReturnType; }

    // ---- listener (not owned, not retained: it must outlive the box or be
    // cleared first) ----
    void setDelegate(EditBoxDelegate* delegate);
    EditBoxDelegate* getDelegate() const { return _delegate; }

    // ---- script handler (no script engine is set in this system) ----
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

    // The box's own touch callback: a touch released inside the box opens
    // the field for typing; every other phase is ignored.
    void touchDownAction(Ref* sender, TouchEventType controlEvent);

    // The platform back-end; owned by the box.
    EditBoxImpl* getEditBoxImpl() const { return _editBoxImpl; }
    Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }

    // ---- overrides of the node and widget ----
    std::string getDescription() const override;
    void setPosition(const Vec2& pos) override;
    using Widget::setPosition;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool drawsInsideContentBox() const override { return false; }
    using Widget::draw;

    // ---- on-screen keyboard notifications (none on the desktop) ----
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

protected:
    EditBox();

    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                         TextureResType texType);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);
    void adaptRenderers() override;
    // Every 0.1 s while the box is running: the back-end re-aligns its field.
    void updatePosition(float dt);

    EditBoxImpl* _editBoxImpl = nullptr;
    EditBoxDelegate* _delegate = nullptr;
    InputMode _editBoxInputMode = InputMode::SINGLE_LINE;
    InputFlag _editBoxInputFlag = InputFlag::INTIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType _keyboardReturnType = KeyboardReturnType::DEFAULT;
    Scale9Sprite* _backgroundSprite = nullptr;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText{255, 255, 255, 255};
    Color4B _colPlaceHolder{166, 166, 166, 255};
    int _maxLength = 0;
    float _adjustHeight = 0.0f;
    int _scriptEditBoxHandler = 0;

private:
    bool finishInit(const Size& size);

    mutable std::string _trimmedText; // what the last getText answered
};

// The platform back-end of an edit box: the text field itself.
class EditBoxImpl {
public:
    explicit EditBoxImpl(EditBox* editBox) : _editBox(editBox) {}
    virtual ~EditBoxImpl() = default;

    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(EditBox::InputMode inputMode) = 0;
    virtual void setInputFlag(EditBox::InputFlag inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(EditBox::KeyboardReturnType returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& pos) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    virtual void updatePosition(float /*dt*/) {}
    virtual void draw(Renderer* renderer, const Mat4& transform, bool transformDirty) = 0;
    virtual void onEnter() = 0;

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }
    EditBox* getEditBox() const { return _editBox; }

protected:
    EditBoxDelegate* _delegate = nullptr;
    EditBox* _editBox; // the owning box
};

// The back-end of this platform for a box (owned by the caller).
EditBoxImpl* __createSystemEditBox(EditBox* editBox);

} // namespace ui
} // namespace tess
