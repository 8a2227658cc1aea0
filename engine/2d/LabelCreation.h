// The shared last step of the label classes' create functions: run the
// initialiser on a new object and hand it out autoreleased, or release it
// (destroying it) and answer null when allocation or initialisation failed.
#pragma once

namespace tess {

template <typename T, typename Init>
T* finishCreate(T* object, Init init) {
    if (object == nullptr) {
        return nullptr;
    }
    if (!init(object)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace tess
