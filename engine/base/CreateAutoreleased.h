// The create step of every engine object: allocate, initialise, hand the
// creator's reference to the current autorelease pool.
//
//   createAutoreleased<T>(args...)      new T(), then init(args...)
//   initAutoreleased(made, args...)     a T made by the caller (a class
//                                       whose constructor is its own), then
//                                       init(args...)
//   autoreleaseIfInitialised(made, f)   any other initialiser: f(made)
//                                       answers whether it succeeded
//
// Each answers the object, autoreleased, or null when allocation or the
// initialiser failed; a failed object is released (a fresh one is deleted
// by it). Main thread only, like every Ref.
#pragma once

#include <new>
#include <utility>

namespace tess {

template <class T, class Initialise>
[[nodiscard]] T* autoreleaseIfInitialised(T* made, Initialise&& initialise) {
    if (made == nullptr) {
        return nullptr;
    }
    if (!std::forward<Initialise>(initialise)(made)) {
        made->release();
        return nullptr;
    }
    made->autorelease();
    return made;
}

template <class T, class... Args>
[[nodiscard]] T* initAutoreleased(T* made, Args&&... args) {
    return autoreleaseIfInitialised(made, [&](T* object) { return object->init(std::forward<Args>(args)...); });
}

template <class T, class... Args>
[[nodiscard]] T* createAutoreleased(Args&&... args) {
    return initAutoreleased(new (std::nothrow) T(), std::forward<Args>(args)...);
}

} // namespace tess
