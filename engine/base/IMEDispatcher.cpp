/*
 * Keeps a list of live receivers and a pointer to the one holding the text input. Receivers enter
 * and leave the list in their base constructor and destructor, and ask for the input through the
 * same shared dispatcher. Typed text, Backspace and editing keys go to the holder alone, while
 * keyboard notifications walk the whole list. The holder changes only after the receivers
 * concerned agree, and is cleared when it is destroyed.
 */
#include "engine/base/IMEDispatcher.h"

#include "engine/base/Constants.h"

#include <list>

namespace tess {

class IMEDispatcher::Impl {
public:
    using DelegateList = std::list<IMEDelegate*>;

    // The pointer has no initialiser of its own, so this must run before anything reads it; the
    // dispatcher's constructor does so.
    void init() { delegateWithIme = nullptr; }

    // Compares addresses without dereferencing them, so an unknown pointer can be looked up; end()
    // means not registered.
    DelegateList::iterator findDelegate(IMEDelegate* delegate) {
        for (auto it = delegateList.begin(); it != delegateList.end(); ++it) {
            if (*it == delegate) {
                return it;
            }
        }
        return delegateList.end();
    }

    DelegateList delegateList;      // every live receiver, newest first; not owned
    IMEDelegate* delegateWithIme;   // the holder, one of delegateList; not owned
};

// Runs before the derived part exists, so registering may only store the pointer. It also
// completes the dispatcher first, so a receiver with static lifetime is destroyed before the
// dispatcher is.
IMEDelegate::IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

// The derived part is already gone here: removal makes no virtual call, and a holder that is
// destroyed gets no didDetachWithIME().
IMEDelegate::~IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText() {
    return STD_STRING_EMPTY;
}

IMEDispatcher::IMEDispatcher() : _impl(new Impl()) {
    _impl->init();
}

IMEDispatcher::~IMEDispatcher() {
    delete _impl;
}

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    static IMEDispatcher instance;
    return &instance;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (!delegate || _impl->findDelegate(delegate) != _impl->delegateList.end()) {
        return;
    }
    _impl->delegateList.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate) {
        return;
    }
    auto it = _impl->findDelegate(delegate);
    if (it == _impl->delegateList.end()) {
        return;
    }
    if (_impl->delegateWithIme == delegate) {
        _impl->delegateWithIme = nullptr;
    }
    _impl->delegateList.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || _impl->findDelegate(delegate) == _impl->delegateList.end()) {
        return false;
    }
    IMEDelegate* holder = _impl->delegateWithIme;
    if (holder) {
        // Both answers come before any change, so a refusal leaves the holder in place. The holder
        // is asked first; if it refuses, the newcomer is not asked. A holder attaching again takes
        // this path too, and is detached and then attached.
        if (!holder->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        // Cleared before the callback, so the old holder already sees no one attached; likewise
        // the new one is set before its own callback runs.
        _impl->delegateWithIme = nullptr;
        holder->didDetachWithIME();
        _impl->delegateWithIme = delegate;
        delegate->didAttachWithIME();
        return true;
    }
    if (!delegate->canAttachWithIME()) {
        return false;
    }
    _impl->delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || _impl->delegateWithIme != delegate || !delegate->canDetachWithIME()) {
        return false;
    }
    _impl->delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len) {
    if (!text || len == 0 || !_impl->delegateWithIme) {
        return;
    }
    _impl->delegateWithIme->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_impl->delegateWithIme) {
        _impl->delegateWithIme->deleteBackward();
    }
}

void IMEDispatcher::dispatchEditingKey(EventKeyboard::KeyCode key, unsigned modifiers) {
    // Keys that are not editing keys are dropped here, so the receiver need not filter them.
    if (_impl->delegateWithIme && isEditingKey(key, modifiers)) {
        _impl->delegateWithIme->handleEditingKey(key, modifiers);
    }
}

bool IMEDispatcher::isEditingKey(EventKeyboard::KeyCode key, unsigned modifiers) {
    using K = EventKeyboard::KeyCode;
    switch (key) {
    case K::KEY_LEFT_ARROW:
    case K::KEY_RIGHT_ARROW:
    case K::KEY_UP_ARROW:
    case K::KEY_DOWN_ARROW:
    case K::KEY_HOME:
    case K::KEY_END:
    case K::KEY_DELETE:
    case K::KEY_ENTER:
    case K::KEY_TAB:
        return true;
    case K::KEY_A: // select all
    case K::KEY_C: // copy
    case K::KEY_V: // paste
    case K::KEY_X: // cut
        // Other modifiers may be held as well: Control with Shift is 0x3, and 0x3 & 0x2 is not 0.
        // Shift alone (0x1) gives 0, leaving the letter to arrive as typed text.
        return (modifiers & IME_MODIFIER_CONTROL) != 0;
    default:
        return false;
    }
}

bool IMEDispatcher::hasAttachedDelegate() const {
    return _impl->delegateWithIme != nullptr;
}

const std::string& IMEDispatcher::getContentText() {
    if (_impl->delegateWithIme) {
        return _impl->delegateWithIme->getContentText();
    }
    return STD_STRING_EMPTY;
}

namespace {
// A receiver created by a handler goes to the front of the list, behind the walk, and misses this
// round. All handlers share one info object, so a change made by one is seen by those after it.
template <typename Notify>
void notifyAll(std::list<IMEDelegate*>& delegates, Notify&& notify) {
    for (IMEDelegate* delegate : delegates) {
        if (delegate) {
            notify(delegate);
        }
    }
}
} // namespace

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    notifyAll(_impl->delegateList, [&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    notifyAll(_impl->delegateList, [&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    notifyAll(_impl->delegateList, [&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    notifyAll(_impl->delegateList, [&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

} // namespace tess
