// Instant actions: the base, visibility, removal, placing and callbacks.
// The sprite flips are in ActionInstantFlip.cpp.
#include "engine/2d/ActionInstant.h"

#include "engine/2d/ActionSupport.h"
#include "engine/2d/Node.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <new>

namespace tess {

namespace {

template <class T>
T* createInstant(T* action) {
    return autoreleaseIfInitialised(action, [](T*) { return true; });
}

// Calls a selector (a member function of a Ref subclass seen as one of Ref)
// on its object. Taken by value: the undefined-behaviour checker misreads the
// call when it goes through the action's own members.
template <class Selector, class... Args>
void callMember(Ref* object, Selector selector, Args... args) {
    (object->*selector)(args...);
}

} // namespace

// ----------------------------------------------------------- ActionInstant

ActionInstant* ActionInstant::clone() const {
    assertFailed("clone() is not implemented by this action");
    return nullptr;
}

ActionInstant* ActionInstant::reverse() const {
    assertFailed("reverse() is not implemented by this action");
    return nullptr;
}

bool ActionInstant::isDone() const {
    return true;
}

void ActionInstant::step(float /*dt*/) {
    update(1.0f);
}

void ActionInstant::update(float /*time*/) {}

// ------------------------------------------------------------ visibility

Show* Show::create() {
    return createInstant(new (std::nothrow) Show());
}

Show* Show::clone() const {
    return Show::create();
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

void Show::update(float /*time*/) {
    if (_target != nullptr) {
        _target->setVisible(true);
    }
}

Hide* Hide::create() {
    return createInstant(new (std::nothrow) Hide());
}

Hide* Hide::clone() const {
    return Hide::create();
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

void Hide::update(float /*time*/) {
    if (_target != nullptr) {
        _target->setVisible(false);
    }
}

ToggleVisibility* ToggleVisibility::create() {
    return createInstant(new (std::nothrow) ToggleVisibility());
}

ToggleVisibility* ToggleVisibility::clone() const {
    return ToggleVisibility::create();
}

ToggleVisibility* ToggleVisibility::reverse() const {
    return ToggleVisibility::create();
}

void ToggleVisibility::update(float /*time*/) {
    if (_target != nullptr) {
        _target->setVisible(!_target->isVisible());
    }
}

// -------------------------------------------------------------- RemoveSelf

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    return autoreleaseIfInitialised(new (std::nothrow) RemoveSelf(),
                                    [&](RemoveSelf* action) { return action->init(isNeedCleanUp); });
}

bool RemoveSelf::init(bool isNeedCleanUp) {
    _isNeedCleanUp = isNeedCleanUp;
    return true;
}

RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::reverse() const {
    return RemoveSelf::create(_isNeedCleanUp);
}

void RemoveSelf::update(float /*time*/) {
    if (_target != nullptr) {
        _target->removeFromParentAndCleanup(_isNeedCleanUp);
    }
}

// ------------------------------------------------------------------- Place

Place* Place::create(const Vec2& pos) {
    return autoreleaseIfInitialised(new (std::nothrow) Place(),
                                    [&](Place* action) { return action->initWithPosition(pos); });
}

bool Place::initWithPosition(const Vec2& pos) {
    _position = pos;
    return true;
}

Place* Place::clone() const {
    return Place::create(_position);
}

Place* Place::reverse() const {
    return clone();
}

void Place::update(float /*time*/) {
    if (_target != nullptr) {
        _target->setPosition(_position);
    }
}

// ---------------------------------------------------------------- CallFunc

CallFunc* CallFunc::create(const std::function<void()>& func) {
    return autoreleaseIfInitialised(new (std::nothrow) CallFunc(),
                                    [&](CallFunc* action) { return action->initWithFunction(func); });
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    return autoreleaseIfInitialised(new (std::nothrow) CallFunc(), [&](CallFunc* action) {
        if (!action->initWithTarget(target)) {
            return false;
        }
        action->_callFunc = selector;
        return true;
    });
}

bool CallFunc::initWithFunction(const std::function<void()>& func) {
    _function = func;
    return true;
}

bool CallFunc::initWithTarget(Ref* target) {
    assignRetained(_selectorTarget, target);
    return true;
}

void CallFunc::setTargetCallback(Ref* selectorTarget) {
    assignRetained(_selectorTarget, selectorTarget);
}

CallFunc::~CallFunc() {
    releaseAndClear(_selectorTarget);
}

CallFunc* CallFunc::clone() const {
    if (_selectorTarget != nullptr) {
        return CallFunc::create(_selectorTarget, _callFunc);
    }
    if (_function) {
        return CallFunc::create(_function);
    }
    return autoreleaseIfInitialised(new (std::nothrow) CallFunc(), [](CallFunc*) { return true; });
}

CallFunc* CallFunc::reverse() const {
    return clone();
}

void CallFunc::update(float /*time*/) {
    execute();
}

void CallFunc::execute() {
    if (_callFunc != nullptr) {
        // A member function without its object is not called.
        if (_selectorTarget != nullptr) {
            callMember(_selectorTarget, _callFunc);
        }
    } else if (_function) {
        _function();
    }
}

// --------------------------------------------------------------- CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    return autoreleaseIfInitialised(new (std::nothrow) CallFuncN(),
                                    [&](CallFuncN* action) { return action->initWithFunction(func); });
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    return autoreleaseIfInitialised(new (std::nothrow) CallFuncN(),
                                    [&](CallFuncN* action) { return action->initWithTarget(target, selector); });
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func) {
    _functionN = func;
    return true;
}

bool CallFuncN::initWithTarget(Ref* target, SEL_CallFuncN selector) {
    if (!CallFunc::initWithTarget(target)) {
        return false;
    }
    _callFuncN = selector;
    return true;
}

CallFuncN* CallFuncN::clone() const {
    if (_selectorTarget != nullptr) {
        return CallFuncN::create(_selectorTarget, _callFuncN);
    }
    if (_functionN) {
        return CallFuncN::create(_functionN);
    }
    return autoreleaseIfInitialised(new (std::nothrow) CallFuncN(), [](CallFuncN*) { return true; });
}

void CallFuncN::execute() {
    if (_callFuncN != nullptr) {
        if (_selectorTarget != nullptr) {
            callMember(_selectorTarget, _callFuncN, _target);
        }
    } else if (_functionN) {
        _functionN(_target);
    }
}

// ------------------------------------------------------------ __CallFuncND

__CallFuncND* __CallFuncND::create(Ref* target, SEL_CallFuncND selector, void* d) {
    return autoreleaseIfInitialised(new (std::nothrow) __CallFuncND(), [&](__CallFuncND* action) {
        return action->initWithTarget(target, selector, d);
    });
}

bool __CallFuncND::initWithTarget(Ref* target, SEL_CallFuncND selector, void* d) {
    if (!CallFunc::initWithTarget(target)) {
        return false;
    }
    _data = d;
    _callFuncND = selector;
    return true;
}

__CallFuncND* __CallFuncND::clone() const {
    if (_selectorTarget != nullptr) {
        return __CallFuncND::create(_selectorTarget, _callFuncND, _data);
    }
    return autoreleaseIfInitialised(new (std::nothrow) __CallFuncND(), [](__CallFuncND*) { return true; });
}

void __CallFuncND::execute() {
    if (_callFuncND != nullptr && _selectorTarget != nullptr) {
        callMember(_selectorTarget, _callFuncND, _target, _data);
    }
}

// ------------------------------------------------------------- __CallFuncO

__CallFuncO* __CallFuncO::create(Ref* target, SEL_CallFuncO selector, Ref* object) {
    return autoreleaseIfInitialised(new (std::nothrow) __CallFuncO(), [&](__CallFuncO* action) {
        return action->initWithTarget(target, selector, object);
    });
}

bool __CallFuncO::initWithTarget(Ref* target, SEL_CallFuncO selector, Ref* object) {
    if (!CallFunc::initWithTarget(target)) {
        return false;
    }
    _object = object;
    if (_object != nullptr) {
        _object->retain();
    }
    _callFuncO = selector;
    return true;
}

__CallFuncO::~__CallFuncO() {
    // The object first, then (in the base) the selector target.
    releaseAndClear(_object);
}

void __CallFuncO::setObject(Ref* obj) {
    if (obj == _object) {
        return;
    }
    if (_object != nullptr) {
        _object->release();
    }
    _object = obj;
    if (_object != nullptr) {
        _object->retain();
    }
}

__CallFuncO* __CallFuncO::clone() const {
    if (_selectorTarget != nullptr) {
        return __CallFuncO::create(_selectorTarget, _callFuncO, _object);
    }
    return autoreleaseIfInitialised(new (std::nothrow) __CallFuncO(), [](__CallFuncO*) { return true; });
}

void __CallFuncO::execute() {
    if (_callFuncO != nullptr && _selectorTarget != nullptr) {
        callMember(_selectorTarget, _callFuncO, _object);
    }
}

} // namespace tess
