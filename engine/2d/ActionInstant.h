// Instant actions: zero-duration actions that do their whole work in one
// update (show, hide, toggle, remove from the parent, flip a sprite, place,
// call back).
//
// They are done before and after their step; step(dt) calls update(1) once,
// whatever dt is, so under the manager the effect happens exactly once on
// the first frame. Inside composites the composite decides when. Repeat
// recognises ActionInstant at run time.
//
// The callback actions call a function object, or a member function of a
// selector target that they hold one reference on; a member function whose
// selector target is null is not called. Flips on a node that is not a
// sprite do nothing. No instant action holds a reference on its node.
//
// Threads: main thread only. create returns an autoreleased action, or null
// when allocation fails.
#pragma once

#include "engine/2d/Action.h"
#include "engine/math/Vec2.h"

#include <functional>

namespace tess {

class Ref;

using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncND = void (Ref::*)(Node*, void*);
using SEL_CallFuncO = void (Ref::*)(Ref*);

#define callfunc_selector(_SELECTOR) static_cast<::tess::SEL_CallFunc>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<::tess::SEL_CallFuncN>(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) static_cast<::tess::SEL_CallFuncND>(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) static_cast<::tess::SEL_CallFuncO>(&_SELECTOR)

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override;
    ActionInstant* reverse() const override;
    // Always true.
    bool isDone() const override;
    // Calls update(1) once; dt is ignored.
    void step(float dt) override;
    void update(float time) override;

protected:
    ActionInstant() = default;
};

class Show : public ActionInstant {
public:
    static Show* create();

    Show* clone() const override;
    ActionInstant* reverse() const override; // a Hide
    void update(float time) override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();

    Hide* clone() const override;
    ActionInstant* reverse() const override; // a Show
    void update(float time) override;

protected:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();

    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float time) override;

protected:
    ToggleVisibility() = default;
};

// Removes the node from its parent; cleanup also stops its actions and
// timers. The reverse is one more removal.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float time) override;

    bool init(bool isNeedCleanUp);

protected:
    RemoveSelf() = default;

    bool _isNeedCleanUp = true;
};

// Sets a sprite's horizontal flip to the given state (does not toggle).
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);

    FlipX* clone() const override;
    FlipX* reverse() const override; // the negated flag
    void update(float time) override;

    bool initWithFlipX(bool x);

protected:
    FlipX() = default;

    bool _flipX = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);

    FlipY* clone() const override;
    FlipY* reverse() const override;
    void update(float time) override;

    bool initWithFlipY(bool y);

protected:
    FlipY() = default;

    bool _flipY = false;
};

// Puts the node at a position; the reverse places at the same position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);

    Place* clone() const override;
    Place* reverse() const override;
    void update(float time) override;

    bool initWithPosition(const Vec2& pos);

protected:
    Place() = default;

    Vec2 _position;
};

// Calls a function once when reached. A member function takes precedence
// over the function object; the reverse is a copy.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    static CallFunc* create(Ref* target, SEL_CallFunc selector);

    Ref* getTargetCallback() const { return _selectorTarget; }
    // Retains the new one before releasing the old one.
    void setTargetCallback(Ref* selectorTarget);

    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    // Calls execute; the time is ignored.
    void update(float time) override;
    virtual void execute();

    bool initWithFunction(const std::function<void()>& func);
    bool initWithTarget(Ref* target);
    ~CallFunc() override;

protected:
    CallFunc() = default;

    Ref* _selectorTarget = nullptr; // one reference
    // Only one of the two forms is ever set.
    SEL_CallFunc _callFunc = nullptr;
    SEL_CallFuncN _callFuncN = nullptr;
    std::function<void()> _function;
};

// Calls a function with the node the action runs on, read at the call.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);

    CallFuncN* clone() const override;
    void execute() override;

    bool initWithFunction(const std::function<void(Node*)>& func);
    bool initWithTarget(Ref* target, SEL_CallFuncN selector);

protected:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

// Calls a member function with the node and an untyped data pointer that
// the action neither reads nor owns.
class __CallFuncND : public CallFunc {
public:
    static __CallFuncND* create(Ref* target, SEL_CallFuncND selector, void* d);

    __CallFuncND* clone() const override;
    void execute() override;

    bool initWithTarget(Ref* target, SEL_CallFuncND selector, void* d);

protected:
    __CallFuncND() = default;

    SEL_CallFuncND _callFuncND = nullptr;
    void* _data = nullptr;
};

// Calls a member function with an object the action holds a reference on.
class __CallFuncO : public CallFunc {
public:
    static __CallFuncO* create(Ref* target, SEL_CallFuncO selector, Ref* object);

    Ref* getObject() const { return _object; }
    void setObject(Ref* obj);

    __CallFuncO* clone() const override;
    void execute() override;

    bool initWithTarget(Ref* target, SEL_CallFuncO selector, Ref* object);
    ~__CallFuncO() override;

protected:
    __CallFuncO() = default;

    Ref* _object = nullptr; // one reference
    SEL_CallFuncO _callFuncO = nullptr;
};

} // namespace tess
