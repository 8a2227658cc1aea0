#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace tess {

Ref::Ref() : _referenceCount(1), _pendingAutoreleases(0) {}

Ref::Ref(const Ref&) : _referenceCount(1), _pendingAutoreleases(0) {}

Ref::~Ref() = default;

void Ref::retain() {
    TESS_CHECK(_referenceCount.load(std::memory_order_relaxed) > 0, "reference count should be greater than 0");
    _referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    const unsigned int count = _referenceCount.load(std::memory_order_relaxed);
    TESS_CHECK(count > 0, "reference count should be greater than 0");
    TESS_CHECK(count > 1 || _pendingAutoreleases == 0,
               "The reference shouldn't be 0 because it is still in autorelease pool.");
    // The last release sees every write made before the others.
    if (_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace tess
