#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace tess {

Ref::Ref() : _referenceCount(1), _pendingAutoreleases(0) {}

Ref::Ref(const Ref&) : _referenceCount(1), _pendingAutoreleases(0) {}

Ref::~Ref() = default;

void Ref::retain() {
    TESS_CHECK(_referenceCount > 0, "reference count should be greater than 0");
    ++_referenceCount;
}

void Ref::release() {
    TESS_CHECK(_referenceCount > 0, "reference count should be greater than 0");
    TESS_CHECK(_referenceCount > 1 || _pendingAutoreleases == 0,
               "The reference shouldn't be 0 because it is still in autorelease pool.");
    --_referenceCount;
    if (_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace tess
