/*
 * Runs a Bullet dynamics world for the engine's reference-counted objects and constraints.
 * Requests to add or remove act at once unless the world is locked, as it is while Bullet steps or
 * contact callbacks run; then they are queued and made later in the order they were queued. A step
 * calls preSimulate on the components, advances Bullet, calls postSimulate, reports contacts and
 * drains the queue. The object list keeps objects alive and is also how a Bullet pointer is traced
 * back to its engine object, so an object stays listed until Bullet has let it go. Constraints are
 * retained by the bodies they link.
 */
#include "engine/physics3d/Physics3DWorld.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/physics3d/Physics3DComponent.h"
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DDebugDrawer.h"
#include "engine/physics3d/Physics3DShape.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

namespace tess {

namespace {
// At most three substeps of 1/60 s run per call, so one call advances the simulation by at most
// 0.05 s. With dt = 0.11 Bullet counts six whole substeps, runs three and drops the time of the
// others, which keeps a slow frame from causing ever more work.
constexpr int kMaxSubSteps = 3;
constexpr float kFixedTimeStep = 1.0f / 60.0f;

// Holds the world's changes back for the life of the scope.
class LockScope {
public:
    explicit LockScope(bool& locked) : _locked(locked), _was(locked) { _locked = true; }
    // Puts back the earlier value instead of false, so that scopes nest: when removeFromBullet
    // runs inside the destructor, which has locked the world itself, the world is still locked
    // afterwards.
    ~LockScope() { _locked = _was; }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    bool& _locked;
    bool _was;
};
} // namespace

Physics3DWorld* Physics3DWorld::create(Physics3DWorldDes* info) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DWorld(),
                                    [info](Physics3DWorld* made) { return made->init(info); });
}

bool Physics3DWorld::init(Physics3DWorldDes* info) {
    // Stands in for a missing description. The const_cast below is harmless because init only
    // reads through info, and defaults lives until init returns.
    const Physics3DWorldDes defaults;
    if (info == nullptr) {
        info = const_cast<Physics3DWorldDes*>(&defaults);
    }
    _collisionConfiguration = new btDefaultCollisionConfiguration(btDefaultCollisionConstructionInfo());
    _dispatcher = new btCollisionDispatcher(_collisionConfiguration);
    _broadphase = new btDbvtBroadphase();
    _constraintSolver = new btSequentialImpulseConstraintSolver();
    // Only created here. It is installed in the pair cache when a collider is added, and
    // setGhostPairCallback() takes it out again when no collider is left.
    _ghostCallback = new btGhostPairCallback();
    // Bullet's world borrows these four parts without owning them, so the destructor has to delete
    // each one itself.
    _btPhyiscsWorld =
        new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _constraintSolver, _collisionConfiguration);
    _btPhyiscsWorld->setGravity(convertVec3TobtVector3(info->gravity));
    if (info->debugDrawEnabled) {
        _debugDrawer = new Physics3DDebugDrawer();
        _btPhyiscsWorld->setDebugDrawer(_debugDrawer);
    }
    return true;
}

Physics3DWorld::~Physics3DWorld() {
    // Locked to the end: what a trigger told of an object leaving asks for
    // now is dropped with the world, as is what still waited.
    _locked = true;
    // Constraints leave before the bodies, because a Bullet constraint refers to the bodies it
    // joins.
    doRemoveAllConstraints();
    doRemoveAllObjects();
    _pending.clear();

    // In reverse order of creation; Bullet's world drops the drawer first.
    if (_btPhyiscsWorld) {
        _btPhyiscsWorld->setDebugDrawer(nullptr);
    }
    delete _debugDrawer;
    _debugDrawer = nullptr;
    // While being destroyed, Bullet's world may still use the broadphase and the dispatcher to
    // clean up its collision objects, so both must outlive it.
    delete _btPhyiscsWorld;
    _btPhyiscsWorld = nullptr;
    delete _ghostCallback;
    _ghostCallback = nullptr;
    delete _constraintSolver;
    _constraintSolver = nullptr;
    delete _broadphase;
    _broadphase = nullptr;
    delete _dispatcher;
    _dispatcher = nullptr;
    delete _collisionConfiguration;
    _collisionConfiguration = nullptr;

    // Components retain the world they joined, so none is normally listed
    // here; one that is drops its object.
    const std::vector<Physics3DComponent*> components = _physicsComponents;
    _physicsComponents.clear();
    for (Physics3DComponent* component : components) {
        component->setPhysics3DObject(nullptr);
    }
}

void Physics3DWorld::setGravity(const Vec3& gravity) {
    // Bullet also passes the new value on to the bodies already in the world that are awake,
    // unless a body is flagged to ignore world gravity.
    _btPhyiscsWorld->setGravity(convertVec3TobtVector3(gravity));
}

Vec3 Physics3DWorld::getGravity() const {
    return convertbtVector3ToVec3(_btPhyiscsWorld->getGravity());
}

// ---------------------------------------------------------------- deferral

void Physics3DWorld::defer(Pending kind, Ref* target, bool flag) {
    // The RefPtr keeps the target alive until its change is made, even if the caller releases it
    // right after asking. The target is null for the two remove-all kinds.
    _pending.push_back(PendingChange{kind, RefPtr<Ref>(target), flag});
}

void Physics3DWorld::applyPendingChanges() {
    // The do... methods below end by trying to drain the queue, which leads back here. Example:
    // entry 0 adds A, and a trigger fired by that asks to remove B. The request is queued as entry
    // 1, the nested call returns here, and the outer loop goes on to entry 1.
    if (_applyingPending) {
        return; // the loop below reaches what was just queued
    }
    _applyingPending = true;
    // A change may ask for more; those join the end of the queue.
    // Each target is let go as soon as its change is made.
    for (size_t i = 0; i < _pending.size(); ++i) {
        // Moved out of the queue before it is used, because a change may append to _pending and so
        // reallocate it; a reference into the vector would then dangle.
        const PendingChange change = std::move(_pending[i]);
        switch (change.kind) {
        case Pending::ADD_OBJECT:
            // The casts from Ref rely on kind: each public method queues its own kind together
            // with a target of the matching type.
            doAddObject(static_cast<Physics3DObject*>(change.target.get()));
            break;
        case Pending::REMOVE_OBJECT:
            doRemoveObject(static_cast<Physics3DObject*>(change.target.get()));
            break;
        case Pending::REMOVE_ALL_OBJECTS:
            doRemoveAllObjects();
            break;
        case Pending::ADD_CONSTRAINT:
            doAddConstraint(static_cast<Physics3DConstraint*>(change.target.get()), change.flag);
            break;
        case Pending::REMOVE_CONSTRAINT:
            doRemoveConstraint(static_cast<Physics3DConstraint*>(change.target.get()));
            break;
        case Pending::REMOVE_ALL_CONSTRAINTS:
            doRemoveAllConstraints();
            break;
        }
    }
    _pending.clear();
    _applyingPending = false;
}

void Physics3DWorld::applyPendingChangesWhenUnlocked() {
    if (!_locked && !_pending.empty()) {
        applyPendingChanges();
    }
}

// ---------------------------------------------------------------- objects

void Physics3DWorld::addPhysics3DObject(Physics3DObject* physicsObj) {
    // The pattern of the public add and remove methods: a null target is ignored, a locked world
    // queues the request, and otherwise it is carried out before the call returns. A caller inside
    // a trigger or contact callback therefore won't see the effect yet.
    if (physicsObj == nullptr) {
        return;
    }
    if (_locked) {
        defer(Pending::ADD_OBJECT, physicsObj);
        return;
    }
    doAddObject(physicsObj);
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* physicsObj) {
    if (physicsObj == nullptr) {
        return;
    }
    if (_locked) {
        defer(Pending::REMOVE_OBJECT, physicsObj);
        return;
    }
    doRemoveObject(physicsObj);
}

void Physics3DWorld::removeAllPhysics3DObjects() {
    if (_locked) {
        defer(Pending::REMOVE_ALL_OBJECTS, nullptr);
        return;
    }
    doRemoveAllObjects();
}

void Physics3DWorld::addToBullet(Physics3DObject* physicsObj) {
    // Bullet may report a trigger overlap ending or starting from here.
    LockScope lock(_locked);
    if (physicsObj->getObjType() == Physics3DObject::ObjType::RIGID_BODY) {
        _btPhyiscsWorld->addRigidBody(static_cast<Physics3DRigidBody*>(physicsObj)->getRigidBody());
    } else if (physicsObj->getObjType() == Physics3DObject::ObjType::COLLIDER) {
        // Group 1 with a mask of -1, which has every bit set, so the collider's own filter rejects
        // no group.
        _btPhyiscsWorld->addCollisionObject(static_cast<Physics3DCollider*>(physicsObj)->getGhostObject(), 1, -1);
    }
}

void Physics3DWorld::removeFromBullet(Physics3DObject* physicsObj) {
    LockScope lock(_locked);
    if (physicsObj->getObjType() == Physics3DObject::ObjType::RIGID_BODY) {
        // Must come before the body leaves, or Bullet would go on solving constraints that refer
        // to a body no longer in its world.
        takeOutConstraintsOf(physicsObj);
        _btPhyiscsWorld->removeRigidBody(static_cast<Physics3DRigidBody*>(physicsObj)->getRigidBody());
    } else if (physicsObj->getObjType() == Physics3DObject::ObjType::COLLIDER) {
        _btPhyiscsWorld->removeCollisionObject(static_cast<Physics3DCollider*>(physicsObj)->getGhostObject());
    }
}

void Physics3DWorld::takeOutConstraintsOf(Physics3DObject* physicsObj) {
    auto* body = static_cast<Physics3DRigidBody*>(physicsObj);
    // Raw pointers are enough here, as the body's own list goes on retaining the constraints. They
    // leave Bullet and lose their world but stay attached to the body; adding the body again does
    // not bring them back into Bullet.
    std::vector<Physics3DConstraint*> constraints;
    for (const RefPtr<Physics3DConstraint>& held : body->_constraintList) {
        constraints.push_back(held.get());
    }
    for (Physics3DConstraint* constraint : constraints) {
        if (constraint->getWorld() == this) {
            takeOutOfBullet(constraint);
        }
    }
}

void Physics3DWorld::takeOutOfBullet(Physics3DConstraint* constraint) {
    auto it = std::find(_constraints.begin(), _constraints.end(), constraint);
    // A constraint that isn't listed is skipped, so callers may pass the same one twice, as
    // happens when both of its bodies are taken out.
    if (it == _constraints.end()) {
        return;
    }
    _constraints.erase(it);
    _btPhyiscsWorld->removeConstraint(constraint->getbtContraint());
    constraint->_world = nullptr;
}

void Physics3DWorld::doAddObject(Physics3DObject* physicsObj) {
    // Adding an object twice has no effect: it is neither retained nor handed to Bullet a second
    // time.
    if (std::find(_objects.begin(), _objects.end(), physicsObj) != _objects.end()) {
        return;
    }
    // Listed before Bullet learns of it, so that an overlap reported during addToBullet can
    // already be traced to this object.
    _objects.push_back(RefPtr<Physics3DObject>(physicsObj));
    if (physicsObj->getObjType() == Physics3DObject::ObjType::COLLIDER) {
        // Installed before Bullet pairs the collider with what already
        // overlaps it; a pair made without the callback would never be
        // reported.
        _btPhyiscsWorld->getPairCache()->setInternalGhostPairCallback(_ghostCallback);
    }
    addToBullet(physicsObj);
    _needCollisionChecking = true;
    _needGhostPairCallbackChecking = true;
    applyPendingChangesWhenUnlocked();
}

void Physics3DWorld::doRemoveObject(Physics3DObject* physicsObj) {
    if (std::find(_objects.begin(), _objects.end(), physicsObj) == _objects.end()) {
        return;
    }
    // Out of Bullet while still listed: a trigger told of the leaving
    // object finds it.
    removeFromBullet(physicsObj);
    // Searched for anew, so no iterator is kept across the trigger callbacks that removeFromBullet
    // may run. The entry is still there, because the lock made any removal they asked for wait.
    auto listed = std::find(_objects.begin(), _objects.end(), physicsObj);
    RefPtr<Physics3DObject> held = std::move(*listed);
    _objects.erase(listed);
    // Cleared only if it names this world; a record of another world is left alone. It has to
    // happen before the release below, which may destroy the object, and physicsObj is not used
    // after that.
    if (physicsObj->getPhysicsWorld() == this) {
        physicsObj->setPhysicsWorld(nullptr);
    }
    held = nullptr;
    _needCollisionChecking = true;
    _needGhostPairCallbackChecking = true;
    applyPendingChangesWhenUnlocked();
}

void Physics3DWorld::doRemoveAllObjects() {
    // Out of Bullet while still listed, then off the list before the
    // releases: a destructor they run sees only what is still held.
    for (const RefPtr<Physics3DObject>& physicsObj : _objects) {
        removeFromBullet(physicsObj.get());
    }
    std::vector<RefPtr<Physics3DObject>> objects;
    objects.swap(_objects);
    // The records are cleared for all objects before the first release, so a destructor run by the
    // loop below finds none of these objects still pointing to this world.
    for (const RefPtr<Physics3DObject>& physicsObj : objects) {
        if (physicsObj->getPhysicsWorld() == this) {
            physicsObj->setPhysicsWorld(nullptr);
        }
    }
    // In list order, as they were added.
    for (RefPtr<Physics3DObject>& physicsObj : objects) {
        physicsObj = nullptr;
    }
    _needCollisionChecking = true;
    _needGhostPairCallbackChecking = true;
    applyPendingChangesWhenUnlocked();
}

// A linear search by address through the objects held here. It returns null for a Bullet object
// that this world does not list, so callers have to allow for that.
Physics3DObject* Physics3DWorld::getPhysicsObject(const btCollisionObject* btObj) {
    for (const RefPtr<Physics3DObject>& held : _objects) {
        Physics3DObject* physicsObj = held.get();
        if (physicsObj->getObjType() == Physics3DObject::ObjType::RIGID_BODY) {
            if (static_cast<Physics3DRigidBody*>(physicsObj)->getRigidBody() == btObj) {
                return physicsObj;
            }
        } else if (physicsObj->getObjType() == Physics3DObject::ObjType::COLLIDER) {
            if (static_cast<Physics3DCollider*>(physicsObj)->getGhostObject() == btObj) {
                return physicsObj;
            }
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- constraints

void Physics3DWorld::addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs) {
    if (constraint == nullptr) {
        return;
    }
    if (_locked) {
        defer(Pending::ADD_CONSTRAINT, constraint, disableCollisionsBetweenLinkedObjs);
        return;
    }
    doAddConstraint(constraint, disableCollisionsBetweenLinkedObjs);
}

void Physics3DWorld::removePhysics3DConstraint(Physics3DConstraint* constraint) {
    if (constraint == nullptr) {
        return;
    }
    if (_locked) {
        defer(Pending::REMOVE_CONSTRAINT, constraint);
        return;
    }
    doRemoveConstraint(constraint);
}

void Physics3DWorld::removeAllPhysics3DConstraints() {
    if (_locked) {
        defer(Pending::REMOVE_ALL_CONSTRAINTS, nullptr);
        return;
    }
    doRemoveAllConstraints();
}

void Physics3DWorld::doAddConstraint(Physics3DConstraint* constraint, bool disableCollisions) {
    // This also catches a second add of the same constraint, since the first one set its world. It
    // is logged and nothing changes, including the collision flag given the first time.
    if (constraint->isSpent() || constraint->getWorld() != nullptr) {
        log("Physics3DWorld: a constraint whose body is gone, or that is in a world already, is not added");
        return;
    }
    // The bodies retain the constraint before Bullet gets its pointer. Attaching it to a body that
    // already has it changes nothing, so a constraint can return after its body was taken out and
    // added again.
    if (Physics3DRigidBody* bodyA = constraint->getBodyA()) {
        bodyA->addConstraint(constraint);
    }
    if (Physics3DRigidBody* bodyB = constraint->getBodyB()) {
        bodyB->addConstraint(constraint);
    }
    _btPhyiscsWorld->addConstraint(constraint->getbtContraint(), disableCollisions);
    _constraints.push_back(constraint);
    constraint->_world = this;
}

void Physics3DWorld::doRemoveConstraint(Physics3DConstraint* constraint) {
    takeOutOfBullet(constraint);
    if (Physics3DRigidBody* bodyA = constraint->getBodyA()) {
        bodyA->removeConstraint(constraint);
    }
    if (Physics3DRigidBody* bodyB = constraint->getBodyB()) {
        bodyB->removeConstraint(constraint);
    }
}

void Physics3DWorld::doRemoveAllConstraints() {
    for (const RefPtr<Physics3DObject>& physicsObj : _objects) {
        if (physicsObj->getObjType() != Physics3DObject::ObjType::RIGID_BODY) {
            continue;
        }
        auto* body = static_cast<Physics3DRigidBody*>(physicsObj.get());
        // Emptied before the releases: a constraint released for the last
        // time must not be found in the list again.
        std::vector<RefPtr<Physics3DConstraint>> constraints;
        constraints.swap(body->_constraintList);
        for (RefPtr<Physics3DConstraint>& constraint : constraints) {
            // A constraint between A and B turns up in both lists. In A's turn it leaves Bullet
            // and loses one reference; in B's turn takeOutOfBullet no longer finds it, and only
            // the second reference is dropped.
            takeOutOfBullet(constraint.get());
            constraint = nullptr;
        }
    }
    // Constraints between bodies this world does not hold leave Bullet too.
    while (!_constraints.empty()) {
        takeOutOfBullet(_constraints.back());
    }
}

// ---------------------------------------------------------------- stepping

void Physics3DWorld::setGhostPairCallback() {
    // The list is scanned only after objects were added or removed; otherwise the installed
    // callback is already right.
    if (!_needGhostPairCallbackChecking) {
        return;
    }
    bool hasCollider = false;
    for (const RefPtr<Physics3DObject>& physicsObj : _objects) {
        if (physicsObj->getObjType() == Physics3DObject::ObjType::COLLIDER) {
            hasCollider = true;
            break;
        }
    }
    _btPhyiscsWorld->getPairCache()->setInternalGhostPairCallback(hasCollider ? _ghostCallback : nullptr);
    _needGhostPairCallbackChecking = false;
}

void Physics3DWorld::stepSimulate(float dt) {
    if (_btPhyiscsWorld == nullptr) {
        return;
    }
    // Done before Bullet steps, since new overlap pairs are made during the step and a collider
    // hears only of pairs made with the callback in place.
    setGhostPairCallback();
    // By index: a component may leave the list from a node it moves.
    for (size_t i = 0; i < _physicsComponents.size(); ++i) {
        // The world is not locked by this loop or by the postSimulate loop, so changes that
        // components ask for there are made at once.
        _physicsComponents[i]->preSimulate();
    }
    {
        // Trigger callbacks run inside Bullet's step.
        LockScope lock(_locked);
        _btPhyiscsWorld->stepSimulation(dt, kMaxSubSteps, kFixedTimeStep);
    }
    for (size_t i = 0; i < _physicsComponents.size(); ++i) {
        _physicsComponents[i]->postSimulate();
    }
    // Contacts are reported once per call, not once per substep. If dt is too short for a substep,
    // Bullet detects nothing new and the contacts of the previous step are reported again.
    if (needCollisionChecking()) {
        collisionChecking();
    }
    applyPendingChangesWhenUnlocked();
}

bool Physics3DWorld::needCollisionChecking() {
    const uint64_t generation = Physics3DObject::collisionCallbackGeneration();
    // The cached answer holds until the object list changes or a callback is set anywhere in the
    // process. Example: this world last saw generation 4 and an object of another world sets a
    // callback, making it 5; this world scans once more, stores 5 and uses the cache again.
    if (_needCollisionChecking || generation != _callbackGenerationSeen) {
        bool needCheck = false;
        for (const RefPtr<Physics3DObject>& physicsObj : _objects) {
            if (physicsObj->needCollisionCallback()) {
                needCheck = true;
                break;
            }
        }
        _collisionCallbackFlag = needCheck;
        _needCollisionChecking = false;
        _callbackGenerationSeen = generation;
    }
    return _collisionCallbackFlag;
}

void Physics3DWorld::collisionChecking() {
    // Callbacks may ask to remove the very objects being reported. The lock queues such requests,
    // so both objects stay held and the manifold count read below stays valid throughout the loop.
    LockScope lock(_locked);
    const int numManifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < numManifolds; ++i) {
        btPersistentManifold* contactManifold = _dispatcher->getManifoldByIndexInternal(i);
        const int numContacts = contactManifold->getNumContacts();
        // Bullet keeps a manifold for a pair whose bounds overlap even when the shapes don't
        // touch, so an empty one is no collision.
        if (numContacts < 1) {
            continue;
        }
        Physics3DObject* poA = getPhysicsObject(contactManifold->getBody0());
        Physics3DObject* poB = getPhysicsObject(contactManifold->getBody1());
        if (poA == nullptr || poB == nullptr) {
            continue;
        }
        if (!poA->needCollisionCallback() && !poB->needCollisionCallback()) {
            continue;
        }
        // Both callbacks receive this same record. Bullet decides which object is A, so a callback
        // must not assume that objectA is its own object. The normal of each point is the one on
        // B, pointing towards A.
        Physics3DCollisionInfo ci;
        ci.objectA = poA;
        ci.objectB = poB;
        ci.collisionPoints.reserve(static_cast<size_t>(numContacts));
        for (int c = 0; c < numContacts; ++c) {
            const btManifoldPoint& pt = contactManifold->getContactPoint(c);
            ci.collisionPoints.emplace_back(
                convertbtVector3ToVec3(pt.m_localPointA), convertbtVector3ToVec3(pt.getPositionWorldOnA()),
                convertbtVector3ToVec3(pt.m_localPointB), convertbtVector3ToVec3(pt.getPositionWorldOnB()),
                convertbtVector3ToVec3(pt.m_normalWorldOnB));
        }
        // Copies: a callback may replace the other's callback.
        if (poA->needCollisionCallback()) {
            const Physics3DObject::CollisionCallbackFunc callback = poA->getCollisionCallback();
            callback(ci);
        }
        // Tested only now, because A's callback may have set or cleared B's; what counts is the
        // state at this moment.
        if (poB->needCollisionCallback()) {
            const Physics3DObject::CollisionCallbackFunc callback = poB->getCollisionCallback();
            callback(ci);
        }
    }
}

// ---------------------------------------------------------------- queries

bool Physics3DWorld::rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result) {
    const btVector3 from = convertVec3TobtVector3(startPos);
    const btVector3 to = convertVec3TobtVector3(endPos);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    _btPhyiscsWorld->rayTest(from, to, callback);
    // result must not be null, as both outcomes write to it. On a miss only hitObject is set, so
    // position and normal keep their old values. On a hit hitObject can still be null, if Bullet's
    // object isn't listed here.
    if (callback.hasHit()) {
        result->hitObject = getPhysicsObject(callback.m_collisionObject);
        result->hitPosition = convertbtVector3ToVec3(callback.m_hitPointWorld);
        result->hitNormal = convertbtVector3ToVec3(callback.m_hitNormalWorld);
        return true;
    }
    result->hitObject = nullptr;
    return false;
}

bool Physics3DWorld::sweepShape(Physics3DShape* shape, const Mat4& startTransform, const Mat4& endTransform,
                                HitResult* result) {
    TESS_ASSERT(shape->getShapeType() != Physics3DShape::ShapeType::HEIGHT_FIELD &&
                    shape->getShapeType() != Physics3DShape::ShapeType::MESH,
                "shape->getShapeType() != Physics3DShape::ShapeType::HEIGHT_FIELD && shape->getShapeType() != "
                "Physics3DShape::ShapeType::MESH");
    // Tested again besides the assertion, because the cast to btConvexShape below is valid only
    // for convex shapes and a triangle mesh is not one.
    if (shape->getShapeType() == Physics3DShape::ShapeType::HEIGHT_FIELD ||
        shape->getShapeType() == Physics3DShape::ShapeType::MESH) {
        result->hitObject = nullptr;
        return false;
    }
    const btTransform from = convertMat4TobtTransform(startTransform);
    const btTransform to = convertMat4TobtTransform(endTransform);
    btCollisionWorld::ClosestConvexResultCallback callback(from.getOrigin(), to.getOrigin());
    _btPhyiscsWorld->convexSweepTest(static_cast<btConvexShape*>(shape->getbtShape()), from, to, callback, 0.0f);
    if (callback.hasHit()) {
        result->hitObject = getPhysicsObject(callback.m_hitCollisionObject);
        result->hitPosition = convertbtVector3ToVec3(callback.m_hitPointWorld);
        result->hitNormal = convertbtVector3ToVec3(callback.m_hitNormalWorld);
        return true;
    }
    result->hitObject = nullptr;
    return false;
}

// ---------------------------------------------------------------- debug drawing

void Physics3DWorld::setDebugDrawEnable(bool enableDebugDraw) {
    if (enableDebugDraw) {
        if (_btPhyiscsWorld->getDebugDrawer() == nullptr) {
            // The drawer is made on first use and kept when drawing is switched off, so switching
            // on again reuses it. If the allocation fails, a null drawer is set and drawing stays
            // off.
            if (_debugDrawer == nullptr) {
                _debugDrawer = new (std::nothrow) Physics3DDebugDrawer();
            }
            _btPhyiscsWorld->setDebugDrawer(_debugDrawer);
        }
    } else {
        _btPhyiscsWorld->setDebugDrawer(nullptr);
    }
}

bool Physics3DWorld::isDebugDrawEnabled() const {
    return _btPhyiscsWorld->getDebugDrawer() != nullptr;
}

void Physics3DWorld::debugDraw(Renderer* renderer) {
    if (_debugDrawer == nullptr) {
        return;
    }
    _debugDrawer->clear();
    // Bullet sends its lines to the attached drawer during this call, so it has to come between
    // clear() and draw(). While drawing is switched off no drawer is attached and Bullet adds
    // nothing.
    _btPhyiscsWorld->debugDrawWorld();
    _debugDrawer->draw(renderer);
}

} // namespace tess
