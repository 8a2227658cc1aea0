// A receiver of typed text.
//
// Every object that mixes in IMEDelegate is known to the text input
// dispatcher (IMEDispatcher.h) from its construction to its destruction;
// at most one of them holds the text input at a time. The defaults refuse
// to attach and ignore everything: a receiver overrides what it needs.
//
// On the desktop the window hands the receiver that holds the input each
// typed character, each press and repeat of Backspace, and each press and
// repeat of the other keys a text field edits with (handleEditingKey); the
// key repeats reach no one else. Main thread only.
#pragma once

#include "engine/base/EventKeyboard.h"
#include "engine/math/Geometry.h"

#include <cstddef>
#include <string>

namespace tess {

struct IMEKeyboardNotificationInfo {
    Rect begin;      // the on-screen keyboard's rectangle before the change
    Rect end;        // and after it
    float duration;  // of its animation, in seconds
};

// Modifier bits held with an editing key (the window library's own bits).
enum IMEKeyModifier : unsigned {
    IME_MODIFIER_SHIFT = 0x1,
    IME_MODIFIER_CONTROL = 0x2,
    IME_MODIFIER_ALT = 0x4,
    IME_MODIFIER_SUPER = 0x8,
};

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Asks the dispatcher to give this receiver the input, or take it back.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // text is UTF-8, len its length in bytes.
    virtual void insertText(const char* /*text*/, size_t /*len*/) {}
    virtual void deleteBackward() {}
    // Arrows, Home, End, Delete, Enter, Tab and the Control letters of the
    // clipboard and select-all, on press and on every repeat, with the
    // modifiers held (IMEKeyModifier bits).
    virtual void handleEditingKey(EventKeyboard::KeyCode /*key*/, unsigned /*modifiers*/) {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}
};

} // namespace tess
