/*
 * Keeps the bodies and joints of a scene in step with a Chipmunk space, advances that space and
 * turns its collision callbacks into contact events. Additions are queued and reach the space only
 * at an update, or for bodies also at a ray, rectangle or point query; removals happen at once
 * unless the space is locked by a running step, in which case they are queued too. An update
 * pushes node transforms first, then flushes bodies, then joints, then steps. The collision
 * callbacks run inside a step and share one contact object per touching pair through the arbiter's
 * user data. The begin phase does the filtering, and its verdict on notification holds for the
 * later phases.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/2d/Scene.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsHelper.h"

#include <algorithm>
#include <cfloat>
#include <new>

namespace tess {

// The values are bits that can be combined: 3 draws shapes and joints, and DEBUGDRAW_ALL works out
// as 1 | 2 | 4 = 7. debugDraw tests them with &, so a new flag needs a free power of two.
const int PhysicsWorld::DEBUGDRAW_NONE = 0;
const int PhysicsWorld::DEBUGDRAW_SHAPE = 1;
const int PhysicsWorld::DEBUGDRAW_JOINT = 2;
const int PhysicsWorld::DEBUGDRAW_CONTACT = 4;
const int PhysicsWorld::DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT | DEBUGDRAW_CONTACT;

// One static flag shared by the three callback queries. Each query sets it to true before it
// starts, then stores the user callback's latest answer in it.
bool PhysicsWorldCallback::continues = true;

namespace {

// Answers null for a library shape that is not in the map, so a caller has to test the result
// before using it.
PhysicsShape* engineShape(chipmunk::Shape* shape) {
    auto it = s_physicsShapeMap.find(shape);
    return it == s_physicsShapeMap.end() ? nullptr : it->second;
}

template <class T>
bool contains(const std::vector<T*>& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Removes the first match only and accepts an item that is not there. The queues hold a joint at
// most once because the pushes in this file are guarded by contains.
template <class T>
void erase(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

} // namespace

// ---- creation ----

PhysicsWorld* PhysicsWorld::construct(Scene& scene) {
    // A world whose init fails is deleted here and the caller gets null; deleting a null pointer
    // after a failed allocation does nothing.
    auto* world = new (std::nothrow) PhysicsWorld();
    if (world && world->init(scene)) {
        return world;
    }
    delete world;
    return nullptr;
}

bool PhysicsWorld::init(Scene& scene) {
    _space = chipmunk::spaceNew();
    if (_space == nullptr) {
        return false;
    }
    _scene = &scene;
    chipmunk::spaceSetGravity(_space, PhysicsHelper::point2cpv(_gravity));
    chipmunk::CollisionHandler handler;
    handler.begin = PhysicsWorldCallback::collisionBeginCallbackFunc;
    handler.preSolve = PhysicsWorldCallback::collisionPreSolveCallbackFunc;
    handler.postSolve = PhysicsWorldCallback::collisionPostSolveCallbackFunc;
    handler.separate = PhysicsWorldCallback::collisionSeparateCallbackFunc;
    // The world itself is the handler's user pointer, and the static callbacks cast it back to
    // PhysicsWorld. The address must therefore stay the same for as long as the space exists.
    chipmunk::spaceSetDefaultCollisionHandler(_space, handler, this);
    return true;
}

PhysicsWorld::~PhysicsWorld() {
    // Joints go before bodies, and both go before the space is freed, because taking a constraint,
    // body or shape out needs a live space. After a failed init _space is null, but the lists are
    // empty then, so neither call touches it.
    removeAllJoints(true);
    removeAllBodies();
    // Joints still queued stay with their bodies, which delete them.
    for (PhysicsJoint* joint : _jointsToAdd) {
        joint->_queuedIn = nullptr;
    }
    _jointsToAdd.clear();
    if (_space) {
        chipmunk::spaceFree(_space);
    }
    delete _debugDraw;
}

// ---- bodies ----

void PhysicsWorld::addBody(PhysicsBody* body) {
    TESS_CHECK(body != nullptr, "the body can not be nullptr");
    if (body->getWorld() == this) {
        return;
    }
    if (body->getWorld() != nullptr) {
        body->removeFromWorld();
    }
    // The body is listed and told its world at once, though it enters the space later. getBody
    // therefore finds it straight away, while isBodyInSpace still answers false.
    addBodyOrDelay(body);
    _bodies.pushBack(body);
    body->setWorld(this);
}

// Never touches the space itself, even when it is unlocked. A body still waiting for removal has
// not left the space, so cancelling that removal is enough and queueing an addition as well would
// add its shapes a second time.
void PhysicsWorld::addBodyOrDelay(PhysicsBody* body) {
    if (_bodiesToRemove.contains(body)) {
        _bodiesToRemove.eraseObject(body);
        return;
    }
    if (!_bodiesToAdd.contains(body)) {
        _bodiesToAdd.pushBack(body);
    }
}

// The mirror of addBodyOrDelay: a body added and removed before the next flush is just dropped
// from the queue, and the space never sees it. Otherwise it leaves at once, or waits in
// _bodiesToRemove while a step holds the lock.
void PhysicsWorld::removeBodyOrDelay(PhysicsBody* body) {
    if (_bodiesToAdd.contains(body)) {
        _bodiesToAdd.eraseObject(body);
        return;
    }
    if (!chipmunk::spaceIsLocked(_space)) {
        doRemoveBody(body);
    } else if (!_bodiesToRemove.contains(body)) {
        _bodiesToRemove.pushBack(body);
    }
}

// Answers from the world's own lists and the enabled flag without asking the library. A body
// waiting in either queue counts as not in the space, even one whose shapes are still there until
// the removal is flushed.
bool PhysicsWorld::isBodyInSpace(PhysicsBody* body) const {
    return body->getWorld() == this && body->isEnabled() && !_bodiesToAdd.contains(body) &&
           !_bodiesToRemove.contains(body);
}

namespace {
// The joints of a body leaving the world leave with it: a queued one is
// dropped and deleted here (it would otherwise be built on a body that has
// gone), a built one is removed and destroyed.
void removeJointsOfBody(PhysicsBody* body, std::vector<PhysicsJoint*>& queued,
                        const std::function<void(PhysicsJoint*)>& removeBuilt) {
    // Works on a copy, because both branches take joints off the body's own list while the loop
    // runs.
    const std::vector<PhysicsJoint*> joints = body->getJoints();
    for (PhysicsJoint* joint : joints) {
        if (contains(queued, joint)) {
            erase(queued, joint);
            joint->getBodyA()->removeJoint(joint);
            joint->getBodyB()->removeJoint(joint);
            delete joint;
        } else {
            removeBuilt(joint);
        }
    }
}
} // namespace

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (body == nullptr || body->getWorld() != this) {
        log("Physics Warnning: this body doesn't belong to this world");
        return;
    }
    // Holds a reference until the function returns, so the body stays valid through setWorld and
    // the erase even if the lists held the last one.
    RefPtr<PhysicsBody> keep(body);
    // Joints leave before the body, so that no constraint in an unlocked space is left referring
    // to a body that has been taken out.
    removeJointsOfBody(body, _jointsToAdd, [this](PhysicsJoint* joint) { removeJoint(joint, true); });
    removeBodyOrDelay(body);
    body->setWorld(nullptr);
    _bodies.eraseObject(body);
}

void PhysicsWorld::removeBody(int tag) {
    for (PhysicsBody* body : _bodies) {
        if (body->getTag() == tag) {
            // Only the first body with the tag is removed. The return must follow directly, since
            // the removal changes _bodies and would invalidate the loop's iterator.
            removeBody(body);
            return;
        }
    }
}

void PhysicsWorld::removeAllBodies() {
    // The copy keeps the loop stable and the bodies referenced until all of them are detached;
    // _bodies itself is emptied in one go at the end.
    const Vector<PhysicsBody*> bodies(_bodies);
    for (PhysicsBody* body : bodies) {
        removeJointsOfBody(body, _jointsToAdd, [this](PhysicsJoint* joint) {
            if (joint->getWorld() == this) {
                removeJoint(joint, true);
            }
        });
        removeBodyOrDelay(body);
        body->setWorld(nullptr);
    }
    _bodies.clear();
}

// The first match in list order wins when several bodies share a tag; null means there is none.
PhysicsBody* PhysicsWorld::getBody(int tag) const {
    for (PhysicsBody* body : _bodies) {
        if (body->getTag() == tag) {
            return body;
        }
    }
    return nullptr;
}

void PhysicsWorld::doAddBody(PhysicsBody* body) {
    // A disabled body leaves the queue without entering the space, because updateBodies has
    // already cleared the queue by now.
    if (!body->isEnabled()) {
        return;
    }
    // Only a dynamic body is handed to the space as a body. A static one takes part through its
    // shapes alone, which are added below in either case.
    if (body->isDynamic() && !chipmunk::spaceContainsBody(_space, body->getCPBody())) {
        chipmunk::spaceAddBody(_space, body->getCPBody());
    }
    for (PhysicsShape* shape : body->getShapes()) {
        addShape(shape);
    }
}

void PhysicsWorld::doRemoveBody(PhysicsBody* body) {
    TESS_CHECK(body != nullptr, "the body can not be nullptr");
    for (PhysicsShape* shape : body->getShapes()) {
        removeShape(shape);
    }
    // Tests for presence first, since static bodies, and those that were disabled when flushed,
    // were never added to the space.
    if (chipmunk::spaceContainsBody(_space, body->getCPBody())) {
        chipmunk::spaceRemoveBody(_space, body->getCPBody());
    }
}

void PhysicsWorld::addShape(PhysicsShape* shape) {
    TESS_CHECK(!chipmunk::spaceIsLocked(_space), "The space cannot take a shape during a step");
    for (chipmunk::Shape* cpShape : shape->getCPShapes()) {
        chipmunk::spaceAddShape(_space, cpShape);
    }
}

void PhysicsWorld::removeShape(PhysicsShape* shape) {
    TESS_CHECK(!chipmunk::spaceIsLocked(_space), "The space cannot give up a shape during a step");
    for (chipmunk::Shape* cpShape : shape->getCPShapes()) {
        // A shape may be absent, for instance when its body was disabled at the time of the flush;
        // removing it unchecked would break the library's precondition.
        if (chipmunk::spaceContainsShape(_space, cpShape)) {
            chipmunk::spaceRemoveShape(_space, cpShape);
        }
    }
}

void PhysicsWorld::updateBodies() {
    if (chipmunk::spaceIsLocked(_space)) {
        return;
    }
    // Each queue is copied and cleared before it is worked through, so the loop is not disturbed
    // by changes to the queue, and the copy keeps the bodies referenced meanwhile. When the space
    // is locked nothing is cleared and the work waits for a later call.
    const Vector<PhysicsBody*> toAdd(_bodiesToAdd);
    _bodiesToAdd.clear();
    for (PhysicsBody* body : toAdd) {
        doAddBody(body);
    }
    const Vector<PhysicsBody*> toRemove(_bodiesToRemove);
    _bodiesToRemove.clear();
    for (PhysicsBody* body : toRemove) {
        doRemoveBody(body);
    }
}

// ---- joints ----

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
    if (joint == nullptr) {
        return;
    }
    // A joint belongs to one world at a time: it first leaves the world it was built in, then the
    // queue of any other world it is still waiting in.
    if (joint->getWorld() != nullptr && joint->getWorld() != this) {
        joint->removeFormWorld();
    }
    if (joint->_queuedIn != nullptr && joint->_queuedIn != this) {
        erase(joint->_queuedIn->_jointsToAdd, joint);
    }
    // The joint's constraints are still in the space, so calling off the pending removal restores
    // it; queueing it again would build it twice.
    if (contains(_jointsToRemove, joint)) {
        erase(_jointsToRemove, joint);
        return;
    }
    if (!contains(_jointsToAdd, joint)) {
        _jointsToAdd.push_back(joint);
    }
    joint->_queuedIn = this;
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy) {
    if (joint == nullptr) {
        return;
    }
    // A joint gets its _world only when updateJoints builds it, so one that is merely queued is
    // recognised by _queuedIn. It passes the test below only with destroy false, and is then just
    // taken off the queue.
    const bool queuedHere = joint->_queuedIn == this;
    if (joint->getWorld() != this && (destroy || !queuedHere)) {
        // Not ours: neither destroyed nor taken from the world that has it.
        if (destroy) {
            log("physics warnning: the joint is not in this world, it won't be destoried utill the body it conntect "
                "is destoried");
        }
        return;
    }
    joint->_destoryMark = destroy;
    if (queuedHere) {
        erase(_jointsToAdd, joint);
        joint->_queuedIn = nullptr;
        return;
    }
    if (!chipmunk::spaceIsLocked(_space)) {
        // Unlocked, the joint is gone when this returns, and with destroy true it is also deleted.
        // Locked, it stays listed and valid until updateJoints; the contains test keeps a joint
        // reached through both of its bodies from being queued twice.
        doRemoveJoint(joint);
    } else if (!contains(_jointsToRemove, joint)) {
        _jointsToRemove.push_back(joint);
    }
}

void PhysicsWorld::removeAllJoints(bool destroy) {
    // The copy is needed because doRemoveJoint takes the joint out of _joints during the loop.
    const std::list<PhysicsJoint*> joints(_joints);
    for (PhysicsJoint* joint : joints) {
        removeJoint(joint, destroy);
    }
}

// Cuts every link before the delete: constraints out of the space, the joint out of _joints, and
// its entry out of both bodies. Without the mark the joint object survives and can be added again.
void PhysicsWorld::doRemoveJoint(PhysicsJoint* joint) {
    for (chipmunk::Constraint* constraint : joint->getConstraints()) {
        if (chipmunk::spaceContainsConstraint(_space, constraint)) {
            chipmunk::spaceRemoveConstraint(_space, constraint);
        }
    }
    _joints.remove(joint);
    joint->_world = nullptr;
    if (joint->getBodyA()) {
        joint->getBodyA()->removeJoint(joint);
    }
    if (joint->getBodyB()) {
        joint->getBodyB()->removeJoint(joint);
    }
    if (joint->_destoryMark) {
        delete joint;
    }
}

void PhysicsWorld::updateJoints() {
    if (chipmunk::spaceIsLocked(_space)) {
        return;
    }
    const std::vector<PhysicsJoint*> toAdd = _jointsToAdd;
    _jointsToAdd.clear();
    for (PhysicsJoint* joint : toAdd) {
        joint->_queuedIn = nullptr;
        // The world is set before initJoint runs and taken back if it fails. A joint that fails to
        // build is unlinked from both bodies and deleted, so a pointer kept by whoever added it is
        // no longer valid after this flush.
        joint->_world = this;
        if (joint->initJoint()) {
            if (std::find(_joints.begin(), _joints.end(), joint) == _joints.end()) {
                _joints.push_back(joint);
            }
            // Listed again by its bodies after an earlier removal.
            for (PhysicsBody* body : {joint->getBodyA(), joint->getBodyB()}) {
                if (!contains(body->_joints, joint)) {
                    body->addJointToList(joint);
                }
            }
        } else {
            joint->_world = nullptr;
            joint->getBodyA()->removeJoint(joint);
            joint->getBodyB()->removeJoint(joint);
            delete joint;
        }
    }
    const std::vector<PhysicsJoint*> toRemove = _jointsToRemove;
    _jointsToRemove.clear();
    for (PhysicsJoint* joint : toRemove) {
        doRemoveJoint(joint);
    }
}

// Clears the raw pointers that worlds hold to this joint, from the queue it waits in and from the
// world it was built in. The two are tracked separately, so each is checked on its own.
void PhysicsWorld::forgetJoint(PhysicsJoint* joint) {
    if (PhysicsWorld* queued = joint->_queuedIn) {
        erase(queued->_jointsToAdd, joint);
        joint->_queuedIn = nullptr;
    }
    if (PhysicsWorld* world = joint->_world) {
        erase(world->_jointsToRemove, joint);
        world->_joints.remove(joint);
        if (!chipmunk::spaceIsLocked(world->_space)) {
            for (chipmunk::Constraint* constraint : joint->getConstraints()) {
                if (chipmunk::spaceContainsConstraint(world->_space, constraint)) {
                    chipmunk::spaceRemoveConstraint(world->_space, constraint);
                }
            }
        }
        joint->_world = nullptr;
    }
}

// ---- stepping ----

void PhysicsWorld::pushNodeTransforms() {
    // The walk starts at the scene, with the scene's own transform as the parent transform and a
    // scale of 1 on both axes.
    _scene->updatePhysicsBodyTransform(_scene->getNodeToParentTransform(), 0, 1.0f, 1.0f);
}

void PhysicsWorld::update(float delta, bool userCall) {
    // Transforms are pushed before the flush, so new bodies are placed before they enter the
    // space. Pending removals alone need no push. Joints come after bodies because their
    // constraints connect bodies.
    if (_bodyTransformDirty || !_bodiesToAdd.empty()) {
        pushNodeTransforms();
        updateBodies();
        _bodyTransformDirty = false;
    } else if (!_bodiesToRemove.empty()) {
        updateBodies();
    }
    if (!_jointsToAdd.empty() || !_jointsToRemove.empty()) {
        updateJoints();
    }
    // A zero or negative delta still flushes the queues above but neither steps nor draws.
    if (delta < FLT_EPSILON) {
        return;
    }
    if (userCall) {
        chipmunk::spaceStep(_space, delta);
        // The size is read again on each pass and the list is accessed by index, so a change to
        // _bodies during a body's update does not leave a stale iterator.
        for (ssize_t i = 0; i < _bodies.size(); ++i) {
            _bodies.at(i)->update(delta);
        }
    } else {
        // Frames are gathered until _updateRate of them have passed, and their whole time is then
        // stepped at once. With a rate of 3, speed 1, one substep and deltas of 0.01, two calls
        // only accumulate and the third steps 0.03.
        _accumulatedTime += delta;
        ++_updateCount;
        if (_updateCount >= _updateRate) {
            // The gathered time is split evenly: 0.02 at speed 1 with 4 substeps gives four steps
            // of 0.005, and the bodies are updated after each of them.
            const float dt = _accumulatedTime * _speed / static_cast<float>(_substeps);
            for (int i = 0; i < _substeps; ++i) {
                chipmunk::spaceStep(_space, dt);
                for (ssize_t j = 0; j < _bodies.size(); ++j) {
                    _bodies.at(j)->update(dt);
                }
            }
            _updateCount = 0;
            _accumulatedTime = 0;
        }
    }
    if (_debugDrawMask != DEBUGDRAW_NONE) {
        debugDraw();
    }
}

void PhysicsWorld::step(float delta) {
    // Manual stepping is refused while automatic stepping is on, as the same time would otherwise
    // be simulated twice.
    if (_autoStep) {
        log("Physics Warning: You need to close auto step( setAutoStep(false) ) first");
        return;
    }
    update(delta, true);
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
    _gravity = gravity;
    chipmunk::spaceSetGravity(_space, PhysicsHelper::point2cpv(gravity));
}

void PhysicsWorld::setSubsteps(int steps) {
    // The count divides the step time in update, so zero and negative values are ignored. More
    // than one substep also resets the update rate to 1, so each frame is stepped.
    if (steps <= 0) {
        return;
    }
    _substeps = steps;
    if (steps > 1) {
        _updateRate = 1;
    }
}

void PhysicsWorld::setDebugDrawMask(int mask) {
    // Turning drawing off frees the drawer; debugDraw creates a new one when it is next needed.
    if (mask == DEBUGDRAW_NONE) {
        delete _debugDraw;
        _debugDraw = nullptr;
    }
    _debugDrawMask = mask;
}

void PhysicsWorld::debugDraw() {
    if (_debugDraw == nullptr) {
        _debugDraw = new (std::nothrow) PhysicsDebugDraw(*this);
    }
    // end must only follow a successful begin, so a missing drawer, an empty world or a refused
    // begin all leave before anything is drawn.
    if (_debugDraw == nullptr || _bodies.empty() || !_debugDraw->begin()) {
        return;
    }
    if (_debugDrawMask & DEBUGDRAW_SHAPE) {
        for (PhysicsBody* body : _bodies) {
            if (!body->isEnabled()) {
                continue;
            }
            for (PhysicsShape* shape : body->getShapes()) {
                _debugDraw->drawShape(*shape);
            }
        }
    }
    if (_debugDrawMask & DEBUGDRAW_JOINT) {
        for (PhysicsJoint* joint : _joints) {
            _debugDraw->drawJoint(*joint);
        }
    }
    _debugDraw->end();
}

// ---- contacts ----

bool PhysicsWorldCallback::collisionBeginCallbackFunc(chipmunk::Arbiter* arb, chipmunk::Space* /*space*/,
                                                      void* world) {
    chipmunk::Shape* a = nullptr;
    chipmunk::Shape* b = nullptr;
    chipmunk::arbiterGetShapes(arb, &a, &b);
    PhysicsShape* shapeA = engineShape(a);
    PhysicsShape* shapeB = engineShape(b);
    TESS_CHECK(shapeA != nullptr && shapeB != nullptr, "a colliding shape is not registered", true);
    PhysicsContact* contact = PhysicsContact::construct(shapeA, shapeB);
    if (contact == nullptr) {
        // Nothing to report with: the pair collides unreported.
        return true;
    }
    // The arbiter carries the contact to the later callbacks of the same pair. It is allocated
    // here and deleted in the separate callback, so listeners must not keep it beyond that event.
    chipmunk::arbiterSetUserData(arb, contact);
    contact->setContactInfo(arb);
    return static_cast<PhysicsWorld*>(world)->collisionBeginCallback(*contact);
}

bool PhysicsWorldCallback::collisionPreSolveCallbackFunc(chipmunk::Arbiter* arb, chipmunk::Space* /*space*/,
                                                         void* world) {
    auto* contact = static_cast<PhysicsContact*>(chipmunk::arbiterGetUserData(arb));
    // Without a contact from the begin phase the answer is true, which lets the pair go on
    // colliding normally.
    return contact ? static_cast<PhysicsWorld*>(world)->collisionPreSolveCallback(*contact) : true;
}

void PhysicsWorldCallback::collisionPostSolveCallbackFunc(chipmunk::Arbiter* arb, chipmunk::Space* /*space*/,
                                                          void* world) {
    if (auto* contact = static_cast<PhysicsContact*>(chipmunk::arbiterGetUserData(arb))) {
        static_cast<PhysicsWorld*>(world)->collisionPostSolveCallback(*contact);
    }
}

void PhysicsWorldCallback::collisionSeparateCallbackFunc(chipmunk::Arbiter* arb, chipmunk::Space* /*space*/,
                                                         void* world) {
    auto* contact = static_cast<PhysicsContact*>(chipmunk::arbiterGetUserData(arb));
    if (contact == nullptr) {
        return;
    }
    static_cast<PhysicsWorld*>(world)->collisionSeparateCallback(*contact);
    // The user data is cleared before the delete so that the arbiter is not left holding a
    // dangling pointer.
    chipmunk::arbiterSetUserData(arb, nullptr);
    delete contact;
}

bool PhysicsWorld::jointExempts(PhysicsBody* a, PhysicsBody* b) const {
    const std::vector<PhysicsJoint*> joints = a->getJoints();
    for (PhysicsJoint* joint : joints) {
        // Only joints already built in this world count; one still in _jointsToAdd does not yet
        // exempt its bodies. A joint with collision enabled never does.
        if (std::find(_joints.begin(), _joints.end(), joint) == _joints.end() || joint->isCollisionEnabled()) {
            continue;
        }
        // The joint may name the two bodies in either order, so the partner is whichever end is
        // not a.
        PhysicsBody* other = joint->getBodyA() == a ? joint->getBodyB() : joint->getBodyA();
        if (other == b) {
            return true;
        }
    }
    return false;
}

void PhysicsWorld::dispatch(PhysicsContact& contact, PhysicsContact::EventCode code) {
    contact.setEventCode(code);
    contact.setWorld(this);
    // The same contact object is sent for every phase, with only its event code changed. A scene
    // without a dispatcher simply sends nothing.
    if (EventDispatcher* dispatcher = _scene->getEventDispatcher()) {
        dispatcher->dispatchEvent(&contact);
    }
}

bool PhysicsWorld::collisionBeginCallback(PhysicsContact& contact) {
    PhysicsShape* a = contact.getShapeA();
    PhysicsShape* b = contact.getShapeB();
    // Bodies tied by a joint with collision disabled neither collide nor report, whatever their
    // groups and bitmasks say.
    if (jointExempts(a->getBody(), b->getBody())) {
        contact.setNotificationEnable(false);
        return false;
    }
    // Both directions must match for events to be sent. Category 1 with test mask 2 against
    // category 2 with test mask 1 reports; if either test mask is 0, which is the default, the
    // contact stays silent in all phases.
    if ((a->getCategoryBitmask() & b->getContactTestBitmask()) == 0 ||
        (a->getContactTestBitmask() & b->getCategoryBitmask()) == 0) {
        contact.setNotificationEnable(false);
    }
    bool collide = true;
    // An equal non-zero group overrides the bitmasks: two shapes in group 3 collide even with
    // collision masks of 0, two in group -3 do not. With different groups, or group 0, each
    // shape's category must be in the other's collision mask.
    if (a->getGroup() != 0 && a->getGroup() == b->getGroup()) {
        collide = a->getGroup() > 0;
    } else if ((a->getCategoryBitmask() & b->getCollisionBitmask()) == 0 ||
               (b->getCategoryBitmask() & a->getCollisionBitmask()) == 0) {
        collide = false;
    }
    // Filtering for events and for collision is independent, so listeners also hear BEGIN for a
    // pair that will not collide.
    if (contact.isNotificationEnabled()) {
        dispatch(contact, PhysicsContact::EventCode::BEGIN);
    }
    // The contact's result counts only when the filters let the pair collide; a listener cannot
    // bring back a pair they refused.
    return collide ? contact.resetResult() : false;
}

bool PhysicsWorld::collisionPreSolveCallback(PhysicsContact& contact) {
    // A silent contact answers true, since the filtering was already settled in the begin phase.
    if (!contact.isNotificationEnabled()) {
        return true;
    }
    dispatch(contact, PhysicsContact::EventCode::PRESOLVE);
    return contact.resetResult();
}

void PhysicsWorld::collisionPostSolveCallback(PhysicsContact& contact) {
    if (contact.isNotificationEnabled()) {
        dispatch(contact, PhysicsContact::EventCode::POSTSOLVE);
    }
}

void PhysicsWorld::collisionSeparateCallback(PhysicsContact& contact) {
    if (contact.isNotificationEnabled()) {
        dispatch(contact, PhysicsContact::EventCode::SEPARATE);
    }
}

// ---- queries ----

void PhysicsWorld::prepareForQuery() {
    // Lets a query see bodies added since the last update and miss those removed. If the space is
    // locked, updateBodies returns early and the query runs on the space as it is.
    if (!_bodiesToAdd.empty() || !_bodiesToRemove.empty()) {
        pushNodeTransforms();
        updateBodies();
    }
}

void PhysicsWorld::rayCast(PhysicsQueryRayCallbackFunc func, const Vec2& point1, const Vec2& point2, void* data) {
    TESS_CHECK(static_cast<bool>(func), "func shouldn't be nullptr");
    prepareForQuery();
    const PhysicsQueryRayCallbackFunc callback = func;
    PhysicsWorldCallback::continues = true;
    chipmunk::spaceSegmentQuery(
        _space, PhysicsHelper::point2cpv(point1), PhysicsHelper::point2cpv(point2),
        [&](chipmunk::Shape* cpShape, double t, const chipmunk::Vect& n) {
            // The library query is not cut short when the callback answers false; the remaining
            // hits are just skipped.
            if (!PhysicsWorldCallback::continues) {
                return;
            }
            PhysicsShape* shape = engineShape(cpShape);
            TESS_CHECK(shape != nullptr, "a queried shape is not registered");
            PhysicsRayCastInfo info;
            info.shape = shape;
            info.start = point1;
            info.end = point2;
            const float dx = point2.x - point1.x;
            const float dy = point2.y - point1.y;
            // t is the fraction along the ray: from (0, 0) to (10, 0) with t = 0.25 the contact is
            // (2.5, 0). The product is formed in double and narrowed to float only at the end.
            info.contact = Vec2(static_cast<float>(point1.x + static_cast<double>(dx) * t),
                                static_cast<float>(point1.y + static_cast<double>(dy) * t));
            info.normal = PhysicsHelper::cpv2point(n);
            info.fraction = static_cast<float>(t);
            info.data = nullptr;
            PhysicsWorldCallback::continues = callback(*this, info, data);
        });
}

void PhysicsWorld::queryRect(PhysicsQueryRectCallbackFunc func, const Rect& rect, void* data) {
    TESS_CHECK(static_cast<bool>(func), "func shouldn't be nullptr");
    prepareForQuery();
    const PhysicsQueryRectCallbackFunc callback = func;
    PhysicsWorldCallback::continues = true;
    chipmunk::spaceBBQuery(_space, PhysicsHelper::rect2cpbb(rect), [&](chipmunk::Shape* cpShape) {
        PhysicsShape* shape = engineShape(cpShape);
        TESS_CHECK(shape != nullptr, "a queried shape is not registered");
        // Once the callback has answered false the flag stays false, so it is not called for the
        // shapes that follow.
        if (PhysicsWorldCallback::continues) {
            PhysicsWorldCallback::continues = callback(*this, *shape, data);
        }
    });
}

void PhysicsWorld::queryPoint(PhysicsQueryPointCallbackFunc func, const Vec2& point, void* data) {
    TESS_CHECK(static_cast<bool>(func), "func shouldn't be nullptr");
    prepareForQuery();
    const PhysicsQueryPointCallbackFunc callback = func;
    PhysicsWorldCallback::continues = true;
    chipmunk::spacePointQuery(_space, PhysicsHelper::point2cpv(point), [&](chipmunk::Shape* cpShape) {
        PhysicsShape* shape = engineShape(cpShape);
        TESS_CHECK(shape != nullptr, "a queried shape is not registered");
        if (PhysicsWorldCallback::continues) {
            PhysicsWorldCallback::continues = callback(*this, *shape, data);
        }
    });
}

Vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const {
    Vector<PhysicsShape*> shapes;
    // Unlike queryPoint this does not flush the queues first: a body still waiting to be added is
    // not found, and one waiting for removal still is. Shapes without an engine counterpart are
    // left out.
    chipmunk::spacePointQuery(_space, PhysicsHelper::point2cpv(point), [&](chipmunk::Shape* cpShape) {
        if (PhysicsShape* shape = engineShape(cpShape)) {
            shapes.pushBack(shape);
        }
    });
    return shapes;
}

PhysicsShape* PhysicsWorld::getShape(const Vec2& point) const {
    // Takes the library's nearest shape for the point, also without flushing the queues. Null
    // means that nothing was found or that the shape is not registered.
    chipmunk::Shape* shape = chipmunk::spacePointQueryNearest(_space, PhysicsHelper::point2cpv(point));
    return shape ? engineShape(shape) : nullptr;
}

} // namespace tess
