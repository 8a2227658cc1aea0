// tess::ui::HeldReference: holds one reference on an object for a scope,
// so that listeners called inside it may remove the object from its
// parent without it being freed under the caller.
//
// Main thread only, like every Ref.
#pragma once

#include "engine/base/Ref.h"

namespace tess {
namespace ui {

class HeldReference {
public:
    explicit HeldReference(Ref* ref) : _ref(ref) { _ref->retain(); }
    ~HeldReference() { _ref->release(); }
    HeldReference(const HeldReference&) = delete;
    HeldReference& operator=(const HeldReference&) = delete;

private:
    Ref* _ref;
};

} // namespace ui
} // namespace tess
