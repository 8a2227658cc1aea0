/*
 * Wraps Bullet rigid bodies and ghost objects in reference-counted engine objects and converts
 * vectors, rotations and transforms between the two libraries. Each create hands a descriptor to
 * init, which builds the Bullet object; the accessors then forward to it and keep no copy, so init
 * must have succeeded first. A rigid body also lists the constraints that join it, and its
 * destructor undoes those links before deleting the Bullet body. A ghost object reports broadphase
 * overlaps to its collider's enter and exit callbacks, finding the engine object through the
 * collider's world.
 */
#include "engine/physics3d/Physics3DObject.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"

#include <LinearMath/btScalar.h>

#include <algorithm>
#include <new>

btVector3 convertVec3TobtVector3(const tess::Vec3& vec3) {
    return btVector3(vec3.x, vec3.y, vec3.z);
}

tess::Vec3 convertbtVector3ToVec3(const btVector3& btVec3) {
    return tess::Vec3(btVec3.x(), btVec3.y(), btVec3.z());
}

btQuaternion convertQuatTobtQuat(const tess::Quaternion& quat) {
    return btQuaternion(quat.x, quat.y, quat.z, quat.w);
}

tess::Quaternion convertbtQuatToQuat(const btQuaternion& btQuat) {
    return tess::Quaternion(btQuat.x(), btQuat.y(), btQuat.z(), btQuat.w());
}

// Bullet copies the upper 3x3 part as it stands, so mat4 must hold only rotation and translation;
// a scale would end up in the basis, which Bullet treats as a pure rotation.
btTransform convertMat4TobtTransform(const tess::Mat4& mat4) {
    btTransform transform;
    transform.setFromOpenGLMatrix(mat4.m);
    return transform;
}

tess::Mat4 convertbtTransformToMat4(const btTransform& btTrans) {
    tess::Mat4 mat;
    const btMatrix3x3& basis = btTrans.getBasis();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Bullet's basis is indexed row first while m is stored by columns: row 0, column 2
            // goes to m[8]. The bottom row keeps what the Mat4 constructor set.
            mat.m[4 * c + r] = basis[r][c];
        }
    }
    const btVector3& origin = btTrans.getOrigin();
    mat.m[12] = origin.x();
    mat.m[13] = origin.y();
    mat.m[14] = origin.z();
    return mat;
}

namespace tess {

namespace {
// One counter for all objects. It rises on each setCollisionCallback, also when an empty function
// is set, so a reader that keeps the last value can tell that some callback was set since, but not
// whose.
uint64_t g_collisionCallbackGeneration = 0;

// Bullet's activation states and collision flags written here.
constexpr int kActiveTag = ACTIVE_TAG;                     // 1
constexpr int kWantsDeactivation = WANTS_DEACTIVATION;     // 3
constexpr int kDisableDeactivation = DISABLE_DEACTIVATION; // 4
} // namespace

std::string physics3dVersion() {
    const int version = btGetVersion();
    return "bullet" + std::to_string(version / 100) + "." + std::to_string(version % 100);
}

// ---------------------------------------------------------------- object

Physics3DObject::~Physics3DObject() = default;

void Physics3DObject::setCollisionCallback(const CollisionCallbackFunc& func) {
    _collisionCallbackFunc = func;
    ++g_collisionCallbackGeneration;
}

uint64_t Physics3DObject::collisionCallbackGeneration() {
    return g_collisionCallbackGeneration;
}

// ---------------------------------------------------------------- rigid body

Physics3DRigidBody* Physics3DRigidBody::create(Physics3DRigidBodyDes* info) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DRigidBody(),
                                    [info](Physics3DRigidBody* made) { return made->init(info); });
}

bool Physics3DRigidBody::init(Physics3DRigidBodyDes* info) {
    if (info == nullptr || info->shape == nullptr) {
        return false;
    }
    btCollisionShape* shape = info->shape->getbtShape();
    btVector3 localInertia = convertVec3TobtVector3(info->localInertia);
    // For a mass other than 0 the shape's own inertia replaces info->localInertia. A mass of 0
    // makes the body static in Bullet.
    if (info->mass != 0.0f) {
        shape->calculateLocalInertia(info->mass, localInertia);
    }
    // Bullet takes the starting transform from the motion state but does not own it, so the
    // destructor has to delete it.
    auto* motionState = new btDefaultMotionState(convertMat4TobtTransform(info->startTransform));
    btRigidBody::btRigidBodyConstructionInfo rbInfo(info->mass, motionState, shape, localInertia);
    _btRigidBody = new btRigidBody(rbInfo);
    _type = ObjType::RIGID_BODY;
    // The Bullet body holds a plain pointer to the shape, so the shape must outlive it; the
    // destructor lets go of this member last.
    _physics3DShape = info->shape;
    if (info->disableSleep) {
        _btRigidBody->setActivationState(kDisableDeactivation);
    }
    return true;
}

Physics3DRigidBody::~Physics3DRigidBody() {
    // Each constraint leaves the Bullet world that holds it and the other
    // body, so nothing refers to this body afterwards.
    std::vector<RefPtr<Physics3DConstraint>> constraints;
    // Moved out first, so that a removeConstraint on this body during the loop finds an empty list
    // and cannot disturb the iteration.
    constraints.swap(_constraintList);
    for (RefPtr<Physics3DConstraint>& held : constraints) {
        Physics3DConstraint* constraint = held.get();
        if (Physics3DWorld* world = constraint->getWorld()) {
            world->takeOutOfBullet(constraint);
        }
        // Read before bodyDestroyed clears the pointers. The result is null for a joint to the
        // world, and this body itself when both ends are the same.
        Physics3DRigidBody* other = constraint->getBodyA() == this ? constraint->getBodyB() : constraint->getBodyA();
        if (other && other != this) {
            other->removeConstraint(constraint);
        }
        constraint->bodyDestroyed(this);
        // May drop the last reference and delete the Bullet constraint, which happens while the
        // Bullet body it refers to still exists.
        held = nullptr;
    }
    if (_btRigidBody) {
        delete _btRigidBody->getMotionState();
        delete _btRigidBody;
        _btRigidBody = nullptr;
    }
    _physics3DShape = nullptr;
}

Mat4 Physics3DRigidBody::getWorldTransform() const {
    // Taken from the body, not from the motion state, where Bullet writes a transform interpolated
    // between steps.
    return convertbtTransformToMat4(_btRigidBody->getWorldTransform());
}

// relPos runs from the centre of mass along world axes, and the torque is relPos x force: with all
// factors at 1, (0, 10, 0) at (2, 0, 0) gives (0, 0, 20). Bullet sums forces until they are
// cleared after stepping, and applying one does not wake a sleeping body.
void Physics3DRigidBody::applyForce(const Vec3& force, const Vec3& relPos) {
    _btRigidBody->applyForce(convertVec3TobtVector3(force), convertVec3TobtVector3(relPos));
}
void Physics3DRigidBody::applyCentralForce(const Vec3& force) {
    _btRigidBody->applyCentralForce(convertVec3TobtVector3(force));
}
// Changes the velocity at once, where a force waits for the step: (4, 0, 0) on a mass of 2 adds 2
// along x.
void Physics3DRigidBody::applyCentralImpulse(const Vec3& impulse) {
    _btRigidBody->applyCentralImpulse(convertVec3TobtVector3(impulse));
}
void Physics3DRigidBody::applyTorque(const Vec3& torque) {
    _btRigidBody->applyTorque(convertVec3TobtVector3(torque));
}
void Physics3DRigidBody::applyTorqueImpulse(const Vec3& torque) {
    _btRigidBody->applyTorqueImpulse(convertVec3TobtVector3(torque));
}
void Physics3DRigidBody::applyImpulse(const Vec3& impulse, const Vec3& relPos) {
    _btRigidBody->applyImpulse(convertVec3TobtVector3(impulse), convertVec3TobtVector3(relPos));
}
void Physics3DRigidBody::applyDamping(float timeStep) {
    _btRigidBody->applyDamping(timeStep);
}

void Physics3DRigidBody::setLinearVelocity(const Vec3& linVel) {
    _btRigidBody->setLinearVelocity(convertVec3TobtVector3(linVel));
}
Vec3 Physics3DRigidBody::getLinearVelocity() const {
    return convertbtVector3ToVec3(_btRigidBody->getLinearVelocity());
}
void Physics3DRigidBody::setAngularVelocity(const Vec3& angVel) {
    _btRigidBody->setAngularVelocity(convertVec3TobtVector3(angVel));
}
Vec3 Physics3DRigidBody::getAngularVelocity() const {
    return convertbtVector3ToVec3(_btRigidBody->getAngularVelocity());
}
// Scales the effect of forces and impulses per axis: (1, 1, 0) keeps them from moving the body
// along z.
void Physics3DRigidBody::setLinearFactor(const Vec3& linearFactor) {
    _btRigidBody->setLinearFactor(convertVec3TobtVector3(linearFactor));
}
Vec3 Physics3DRigidBody::getLinearFactor() const {
    return convertbtVector3ToVec3(_btRigidBody->getLinearFactor());
}
void Physics3DRigidBody::setAngularFactor(const Vec3& angFac) {
    _btRigidBody->setAngularFactor(convertVec3TobtVector3(angFac));
}
void Physics3DRigidBody::setAngularFactor(float angFac) {
    _btRigidBody->setAngularFactor(angFac);
}
Vec3 Physics3DRigidBody::getAngularFactor() const {
    return convertbtVector3ToVec3(_btRigidBody->getAngularFactor());
}
void Physics3DRigidBody::setCenterOfMassTransform(const Mat4& xform) {
    _btRigidBody->setCenterOfMassTransform(convertMat4TobtTransform(xform));
}
Mat4 Physics3DRigidBody::getCenterOfMassTransform() const {
    return convertbtTransformToMat4(_btRigidBody->getCenterOfMassTransform());
}
// Bullet clamps both values to the range 0 to 1, so setDamping(1.5, -1) reads back as 1 and 0.
void Physics3DRigidBody::setDamping(float linDamping, float angDamping) {
    _btRigidBody->setDamping(linDamping, angDamping);
}
float Physics3DRigidBody::getLinearDamping() const {
    return _btRigidBody->getLinearDamping();
}
float Physics3DRigidBody::getAngularDamping() const {
    return _btRigidBody->getAngularDamping();
}
// An acceleration, not a force. Bullet's discrete dynamics world by default writes its own gravity
// into a dynamic body on adding it, so a value for one body has to be set after that.
void Physics3DRigidBody::setGravity(const Vec3& acceleration) {
    _btRigidBody->setGravity(convertVec3TobtVector3(acceleration));
}
Vec3 Physics3DRigidBody::getGravity() const {
    return convertbtVector3ToVec3(_btRigidBody->getGravity());
}
// Takes inverses: an inertia of 4 is given as 0.25, and 0 keeps torques from turning the body
// about that axis.
void Physics3DRigidBody::setInvInertiaDiagLocal(const Vec3& diagInvInertia) {
    _btRigidBody->setInvInertiaDiagLocal(convertVec3TobtVector3(diagInvInertia));
}
Vec3 Physics3DRigidBody::getInvInertiaDiagLocal() const {
    return convertbtVector3ToVec3(_btRigidBody->getInvInertiaDiagLocal());
}
// The inertia is used as given, not computed from the shape as in init. A mass of 0 turns the body
// static; a mass of 4 makes getInvMass() 0.25.
void Physics3DRigidBody::setMassProps(float mass, const Vec3& inertia) {
    _btRigidBody->setMassProps(mass, convertVec3TobtVector3(inertia));
}
float Physics3DRigidBody::getInvMass() const {
    return _btRigidBody->getInvMass();
}
Vec3 Physics3DRigidBody::getTotalForce() const {
    return convertbtVector3ToVec3(_btRigidBody->getTotalForce());
}
Vec3 Physics3DRigidBody::getTotalTorque() const {
    return convertbtVector3ToVec3(_btRigidBody->getTotalTorque());
}

// By default Bullet multiplies the values of two touching objects: 0.5 against 0.5 bounces with
// 0.25.
void Physics3DRigidBody::setRestitution(float rest) {
    _btRigidBody->setRestitution(rest);
}
float Physics3DRigidBody::getRestitution() const {
    return _btRigidBody->getRestitution();
}
void Physics3DRigidBody::setFriction(float frict) {
    _btRigidBody->setFriction(frict);
}
float Physics3DRigidBody::getFriction() const {
    return _btRigidBody->getFriction();
}
void Physics3DRigidBody::setRollingFriction(float frict) {
    _btRigidBody->setRollingFriction(frict);
}
float Physics3DRigidBody::getRollingFriction() const {
    return _btRigidBody->getRollingFriction();
}
void Physics3DRigidBody::setHitFraction(float hitFraction) {
    _btRigidBody->setHitFraction(hitFraction);
}
float Physics3DRigidBody::getHitFraction() const {
    return _btRigidBody->getHitFraction();
}
// Bullet sweeps the body only when its motion in one step exceeds this, and 0 turns sweeping off.
// With a threshold of 1, a body at 90 units per second and 60 steps per second moves 1.5 and is
// swept, using the sphere set by setCcdSweptSphereRadius.
void Physics3DRigidBody::setCcdMotionThreshold(float ccdMotionThreshold) {
    _btRigidBody->setCcdMotionThreshold(ccdMotionThreshold);
}
float Physics3DRigidBody::getCcdMotionThreshold() const {
    return _btRigidBody->getCcdMotionThreshold();
}
void Physics3DRigidBody::setCcdSweptSphereRadius(float radius) {
    _btRigidBody->setCcdSweptSphereRadius(radius);
}
float Physics3DRigidBody::getCcdSweptSphereRadius() const {
    return _btRigidBody->getCcdSweptSphereRadius();
}

// Forced: Bullet's plain setter leaves a body that may never sleep as it is.
void Physics3DRigidBody::setActive(bool active) {
    // False only asks for sleep: Bullet puts groups of touching bodies to rest together, so an
    // awake neighbour can keep this one awake.
    _btRigidBody->forceActivationState(active ? kActiveTag : kWantsDeactivation);
}

void Physics3DRigidBody::setKinematic(bool kinematic) {
    if (kinematic) {
        _btRigidBody->setCollisionFlags(_btRigidBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body is moved from outside, and Bullet would stop following its movement
        // once it fell asleep.
        _btRigidBody->forceActivationState(kDisableDeactivation);
    } else {
        _btRigidBody->setCollisionFlags(_btRigidBody->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Forced, because the plain setter does not leave the never-sleep state that the other
        // branch sets.
        _btRigidBody->forceActivationState(kActiveTag);
    }
}

bool Physics3DRigidBody::isKinematic() const {
    return (_btRigidBody->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
}

void Physics3DRigidBody::addConstraint(Physics3DConstraint* constraint) {
    // Listed once however often it is added, so a single removeConstraint ends the body's hold on
    // it.
    if (std::find(_constraintList.begin(), _constraintList.end(), constraint) == _constraintList.end()) {
        _constraintList.emplace_back(constraint);
    }
}

void Physics3DRigidBody::removeConstraint(Physics3DConstraint* constraint) {
    auto it = std::find(_constraintList.begin(), _constraintList.end(), constraint);
    if (it != _constraintList.end()) {
        // Off the list before it is released: its destructor must not find it there.
        const RefPtr<Physics3DConstraint> held = std::move(*it);
        _constraintList.erase(it);
    }
}

void Physics3DRigidBody::removeConstraint(unsigned int idx) {
    TESS_ASSERT(idx < _constraintList.size(), "idx < _constraintList.size()");
    if (idx < _constraintList.size()) {
        // Later constraints move down by one index, so a loop that removes several should run from
        // the end.
        removeConstraint(_constraintList[idx].get());
    }
}

Physics3DConstraint* Physics3DRigidBody::getConstraint(unsigned int idx) const {
    TESS_ASSERT(idx < _constraintList.size(), "idx < _constraintList.size()");
    return idx < _constraintList.size() ? _constraintList[idx].get() : nullptr;
}

unsigned int Physics3DRigidBody::getConstraintCount() const {
    return static_cast<unsigned int>(_constraintList.size());
}

// ---------------------------------------------------------------- ghost object

void btCollider::addOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btBroadphaseProxy* /*thisProxy*/) {
    // Bullet calls this when bounding boxes begin to overlap, so an enter can be reported before
    // the shapes themselves touch.
    auto* otherObject = static_cast<btCollisionObject*>(otherProxy->m_clientObject);
    btAssert(otherObject);
    const int index = m_overlappingObjects.findLinearSearch(otherObject);
    // findLinearSearch returns the size when nothing is found, so any other index means the object
    // is already listed and was handled before.
    if (index != m_overlappingObjects.size()) {
        return;
    }
    m_overlappingObjects.push_back(otherObject);
    // Tested at the moment of entry: a later setTrigger(true) does not report overlaps that are
    // already listed.
    if (_collider->onTriggerEnter && _collider->isTrigger()) {
        _collider->onTriggerEnter(getPhysicsObject(otherObject));
    }
}

void btCollider::removeOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btDispatcher* /*dispatcher*/,
                                                 btBroadphaseProxy* /*thisProxy*/) {
    auto* otherObject = static_cast<btCollisionObject*>(otherProxy->m_clientObject);
    btAssert(otherObject);
    const int index = m_overlappingObjects.findLinearSearch(otherObject);
    if (index == m_overlappingObjects.size()) {
        return;
    }
    // The last entry fills the gap, so the order is not kept: removing a from a, b, c leaves c, b.
    m_overlappingObjects[index] = m_overlappingObjects[m_overlappingObjects.size() - 1];
    m_overlappingObjects.pop_back();
    if (_collider->onTriggerExit && _collider->isTrigger()) {
        _collider->onTriggerExit(getPhysicsObject(otherObject));
    }
}

Physics3DObject* btCollider::getPhysicsObject(const btCollisionObject* btObj) {
    // Without a world the callbacks receive null, so they must check their argument.
    Physics3DWorld* world = _collider->getPhysicsWorld();
    return world ? world->getPhysicsObject(btObj) : nullptr;
}

// ---------------------------------------------------------------- collider

Physics3DCollider* Physics3DCollider::create(Physics3DColliderDes* info) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DCollider(),
                                    [info](Physics3DCollider* made) { return made->init(info); });
}

bool Physics3DCollider::init(Physics3DColliderDes* info) {
    if (info == nullptr || info->shape == nullptr) {
        return false;
    }
    _physics3DShape = info->shape;
    _btGhostObject = new btCollider(this);
    _btGhostObject->setCollisionShape(_physics3DShape->getbtShape());

    // The setters write straight into the ghost object, so it has to be made before this point.
    setTrigger(info->isTrigger);
    setFriction(info->friction);
    setRollingFriction(info->rollingFriction);
    setRestitution(info->restitution);
    setHitFraction(info->hitFraction);
    setCcdSweptSphereRadius(info->ccdSweptSphereRadius);
    setCcdMotionThreshold(info->ccdMotionThreshold);

    _type = ObjType::COLLIDER;
    return true;
}

Physics3DCollider::~Physics3DCollider() {
    // The collider must have left the Bullet world by now, because a ghost object expects its
    // overlap list to be empty when it is destroyed.
    delete _btGhostObject;
    _btGhostObject = nullptr;
    _physics3DShape = nullptr;
}

Mat4 Physics3DCollider::getWorldTransform() const {
    return convertbtTransformToMat4(_btGhostObject->getWorldTransform());
}

// Changes one bit and keeps the other flags. With it set, Bullet still detects contacts but no
// longer pushes objects apart. The bit is the only record of the trigger state, which the overlap
// callbacks read through isTrigger().
void Physics3DCollider::setTrigger(bool isTrigger) {
    const int flags = _btGhostObject->getCollisionFlags();
    _btGhostObject->setCollisionFlags(isTrigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                                : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

bool Physics3DCollider::isTrigger() const {
    return (_btGhostObject->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

void Physics3DCollider::setFriction(float frict) {
    _btGhostObject->setFriction(frict);
}
float Physics3DCollider::getFriction() const {
    return _btGhostObject->getFriction();
}
void Physics3DCollider::setRollingFriction(float frict) {
    _btGhostObject->setRollingFriction(frict);
}
float Physics3DCollider::getRollingFriction() const {
    return _btGhostObject->getRollingFriction();
}
void Physics3DCollider::setRestitution(float rest) {
    _btGhostObject->setRestitution(rest);
}
float Physics3DCollider::getRestitution() const {
    return _btGhostObject->getRestitution();
}
void Physics3DCollider::setHitFraction(float hitFraction) {
    _btGhostObject->setHitFraction(hitFraction);
}
float Physics3DCollider::getHitFraction() const {
    return _btGhostObject->getHitFraction();
}
void Physics3DCollider::setCcdMotionThreshold(float ccdMotionThreshold) {
    _btGhostObject->setCcdMotionThreshold(ccdMotionThreshold);
}
float Physics3DCollider::getCcdMotionThreshold() const {
    return _btGhostObject->getCcdMotionThreshold();
}
void Physics3DCollider::setCcdSweptSphereRadius(float radius) {
    _btGhostObject->setCcdSweptSphereRadius(radius);
}
float Physics3DCollider::getCcdSweptSphereRadius() const {
    return _btGhostObject->getCcdSweptSphereRadius();
}

} // namespace tess
