// Autorelease pools: deferred releases, performed when a pool is cleared.
//
// PoolManager keeps a stack of pools; the top one is current and receives
// every Ref::autorelease(). The manager makes the bottom pool itself on
// first use; the Director clears the current pool once per drawn frame and
// when it restarts. A pool built by hand (on the stack, say) becomes the
// current one until it is destroyed, which clears it and takes it off the
// stack. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace tess {

class Ref;

class AutoreleasePool {
public:
    AutoreleasePool();
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Takes over one reference of the object, to be dropped by clear().
    void addObject(Ref* object);
    // Releases every object added since the last clear, once per addition,
    // in the order they were added. Objects autoreleased while it runs wait
    // for the next clear.
    void clear();
    bool isClearing() const { return _isClearing; }
    const std::string& getName() const { return _name; }

private:
    friend class PoolManager;

    std::vector<Ref*> _managedObjectArray;
    std::string _name;
    bool _isClearing = false;
    // False once the manager is gone, so this pool no longer leaves its stack.
    bool _onManagerStack = false;
};

class PoolManager {
public:
    // Created on first use, together with its own bottom pool.
    static PoolManager* getInstance();
    // Clears every pool (top first), deletes the manager's own pool and the
    // manager. The next getInstance() starts afresh.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;

private:
    friend class AutoreleasePool;

    PoolManager() = default;
    ~PoolManager();
    void push(AutoreleasePool* pool);
    void pop(AutoreleasePool* pool);

    std::vector<AutoreleasePool*> _releasePoolStack;
    AutoreleasePool* _ownPool = nullptr;
};

} // namespace tess
