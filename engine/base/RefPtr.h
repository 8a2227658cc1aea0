// tess::RefPtr<T>: one owned reference on a Ref, held in the type.
//
// A RefPtr made from a raw pointer or assigned one retains it; the one it
// held before is released after the new one is retained, so handing a
// RefPtr the object it already holds (or itself) is safe. Destruction and
// reset() release. RefPtr<T>::adopt(object) takes over a reference the
// caller already owns (a fresh `new`, say) without retaining again.
//
// Getters hand out get(): a raw pointer that does not own. One RefPtr is
// used by one thread at a time; the count it changes is atomic (Ref.h).
#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace tess {

template <class T>
class RefPtr {
public:
    RefPtr() noexcept = default;
    RefPtr(std::nullptr_t) noexcept {}
    // Retains object (when not null).
    RefPtr(T* object) : _object(object) { retainIfAny(_object); }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(other._object) { other._object = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    RefPtr(RefPtr<U>&& other) noexcept : _object(other.leakRef()) {}

    ~RefPtr() { releaseIfAny(_object); }

    // Takes over one reference the caller owns; does not retain.
    [[nodiscard]] static RefPtr adopt(T* object) noexcept {
        RefPtr owned;
        owned._object = object;
        return owned;
    }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = _object;
            _object = other._object;
            other._object = nullptr;
            releaseIfAny(old);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Holds object instead: the new one is retained before the old one is
    // released, and the slot already names the new one when the old one's
    // destructor runs.
    void reset(T* object = nullptr) {
        if (object == _object) {
            return;
        }
        retainIfAny(object);
        T* old = _object;
        _object = object;
        releaseIfAny(old);
    }

    // Gives up the held reference without releasing it: the caller owns it.
    [[nodiscard]] T* leakRef() noexcept {
        T* object = _object;
        _object = nullptr;
        return object;
    }

    T* get() const noexcept { return _object; }
    T* operator->() const noexcept { return _object; }
    T& operator*() const noexcept { return *_object; }
    explicit operator bool() const noexcept { return _object != nullptr; }

private:
    static void retainIfAny(T* object) {
        if (object != nullptr) {
            object->retain();
        }
    }
    static void releaseIfAny(T* object) {
        if (object != nullptr) {
            object->release();
        }
    }

    T* _object = nullptr;
};

template <class T, class U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) noexcept {
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) noexcept {
    return a.get() != b.get();
}
template <class T, class U>
bool operator==(const RefPtr<T>& a, U* b) noexcept {
    return a.get() == b;
}
template <class T, class U>
bool operator!=(const RefPtr<T>& a, U* b) noexcept {
    return a.get() != b;
}
template <class T, class U>
bool operator==(U* a, const RefPtr<T>& b) noexcept {
    return a == b.get();
}
template <class T, class U>
bool operator!=(U* a, const RefPtr<T>& b) noexcept {
    return a != b.get();
}
template <class T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) noexcept {
    return !a;
}
template <class T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) noexcept {
    return static_cast<bool>(a);
}
template <class T>
bool operator==(std::nullptr_t, const RefPtr<T>& a) noexcept {
    return !a;
}
template <class T>
bool operator!=(std::nullptr_t, const RefPtr<T>& a) noexcept {
    return static_cast<bool>(a);
}

} // namespace tess
