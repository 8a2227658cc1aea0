// The text input dispatcher: routes typed text to the one receiver
// (IMEDelegate) that holds the text input, and fans on-screen keyboard
// notifications out to every receiver.
//
// The dispatcher knows every live receiver (newest first) and at most one
// attached receiver, which is always one of them. Attaching asks the
// holder whether it lets go and the newcomer whether it takes the input;
// destroying the holder leaves none attached. The desktop window feeds it
// characters as UTF-8, Backspace presses and repeats, and the editing keys
// of a text field. It neither owns nor retains receivers.
//
// One dispatcher per process, made on first use. Main thread only.
#pragma once

#include "engine/base/EventKeyboard.h"
#include "engine/base/IMEDelegate.h"

#include <cstddef>
#include <string>

namespace tess {

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // Receivers register themselves through IMEDelegate's constructor and
    // destructor; a null or known receiver is ignored on adding, a null or
    // unknown one on removing.
    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);

    // False when the receiver is null or unknown, when the holder will not
    // let go or the receiver will not take the input.
    [[nodiscard]] bool attachDelegateWithIME(IMEDelegate* delegate);
    // False unless the receiver holds the input and lets it go.
    [[nodiscard]] bool detachDelegateWithIME(IMEDelegate* delegate);

    // To the receiver that holds the input; nothing when none does. Text
    // that is null or of length 0 reaches no one.
    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();
    void dispatchEditingKey(EventKeyboard::KeyCode key, unsigned modifiers);
    // The holder's text, or an empty text when none holds the input.
    const std::string& getContentText();
    // Whether a receiver holds the input (a text field is being edited).
    bool hasAttachedDelegate() const;

    // Whether the key (with these modifiers) is one a text field edits
    // with, passed on by dispatchEditingKey.
    static bool isEditingKey(EventKeyboard::KeyCode key, unsigned modifiers);

    // To every receiver, newest first, attached or not.
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    ~IMEDispatcher();

private:
    IMEDispatcher();
    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

    class Impl;
    Impl* _impl;
};

} // namespace tess
