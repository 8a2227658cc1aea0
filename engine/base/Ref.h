// The reference-counted base of every engine object.
//
// A new object holds one reference (its creator's). retain() adds one,
// release() drops one and deletes the object through its virtual destructor
// when none is left, autorelease() hands one reference to the current
// autorelease pool (engine/base/AutoreleasePool.h), which drops it when the
// pool is cleared at the end of the frame.
//
// The count is atomic: retain and release may run on several threads at
// once (the HTTP client's requests and responses change hands between the
// main thread and its network threads), and whichever thread drops the last
// reference deletes the object. The rest of an object is not made safe by
// this; the autorelease pools belong to the main thread. Misuse (retain or release of an object whose count is
// already 0, a release to 0 while a pool still holds the object) is logged
// as a broken precondition and has no effect.
#pragma once

#include <atomic>

namespace tess {

class AutoreleasePool;

class Ref {
public:
    void retain();
    void release();
    // Hands one reference to the current pool; returns this object.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount.load(std::memory_order_relaxed); }

    virtual ~Ref();

protected:
    Ref();
    // A copy is a new object: it starts with its own single reference.
    Ref(const Ref&);
    // Assignment copies the derived state only; the count stays the object's.
    Ref& operator=(const Ref&) { return *this; }

private:
    friend class AutoreleasePool;

    std::atomic<unsigned int> _referenceCount;
    // How many entries the pools still hold for this object: a release to 0
    // is refused while any remain, so no pool is left with a dangling entry.
    unsigned int _pendingAutoreleases;
};

// An object that makes a new object of its own kind.
class Clonable {
public:
    virtual ~Clonable() = default;
    virtual Clonable* clone() const = 0;
};

} // namespace tess
