#include "engine/base/AutoreleasePool.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include <algorithm>

namespace tess {

namespace {
PoolManager* s_poolManager = nullptr;
} // namespace

AutoreleasePool::AutoreleasePool() : AutoreleasePool(std::string()) {}

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    if (_onManagerStack && s_poolManager != nullptr) {
        s_poolManager->pop(this);
    }
}

void AutoreleasePool::addObject(Ref* object) {
    TESS_CHECK(object != nullptr, "The object should not be nullptr");
    _managedObjectArray.push_back(object);
    ++object->_pendingAutoreleases;
}

void AutoreleasePool::clear() {
    // A release may autorelease more objects into this pool: they belong to
    // the next clear, so the current entries are taken out first.
    std::vector<Ref*> releasings;
    releasings.swap(_managedObjectArray);
    const bool wasClearing = _isClearing;
    _isClearing = true;
    for (Ref* object : releasings) {
        --object->_pendingAutoreleases;
        object->release();
    }
    _isClearing = wasClearing;
}

PoolManager* PoolManager::getInstance() {
    if (s_poolManager == nullptr) {
        s_poolManager = new PoolManager();
        // The pool pushes itself through getInstance, which now finds the manager.
        s_poolManager->_ownPool = new AutoreleasePool("tess autorelease pool");
    }
    return s_poolManager;
}

void PoolManager::destroyInstance() {
    delete s_poolManager;
    s_poolManager = nullptr;
}

PoolManager::~PoolManager() {
    while (!_releasePoolStack.empty()) {
        AutoreleasePool* pool = _releasePoolStack.back();
        // The pool stays current while it is cleared, so objects autoreleased
        // by the destructors it runs land in it and go in the next round.
        while (!pool->_managedObjectArray.empty()) {
            pool->clear();
        }
        _releasePoolStack.pop_back();
        pool->_onManagerStack = false;
        if (pool == _ownPool) {
            delete pool;
            _ownPool = nullptr;
        }
    }
}

AutoreleasePool* PoolManager::getCurrentPool() const {
    return _releasePoolStack.back();
}

void PoolManager::push(AutoreleasePool* pool) {
    _releasePoolStack.push_back(pool);
    pool->_onManagerStack = true;
}

void PoolManager::pop(AutoreleasePool* pool) {
    auto found = std::find(_releasePoolStack.begin(), _releasePoolStack.end(), pool);
    TESS_CHECK(found != _releasePoolStack.end(), "The pool is not on the pool stack");
    _releasePoolStack.erase(found);
    pool->_onManagerStack = false;
}

} // namespace tess
