// The 3D physics objects: reference-counted wrappers over Bullet.
//
// Physics3DObject is the shared base; Physics3DRigidBody holds a btRigidBody
// with its default motion state and the constraints attached to it;
// Physics3DCollider holds a ghost object (btCollider) used as a trigger
// volume that reports each object starting or stopping to overlap it.
// Also here: the conversions between the engine's math values and Bullet's
// (single precision), and physics3dVersion().
//
// Lifetimes: a world retains the objects it holds, a component the object
// it drives. The world an object records is set when a component places it
// in a world and is cleared when the world takes it out or goes away, so a
// destroyed object never reaches a world that no longer holds it.
//
// Main thread only; trigger callbacks run synchronously inside the Bullet
// call that starts or ends the overlap.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vec3.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

btVector3 convertVec3TobtVector3(const tess::Vec3& vec3);
tess::Vec3 convertbtVector3ToVec3(const btVector3& btVec3);
btQuaternion convertQuatTobtQuat(const tess::Quaternion& quat);
tess::Quaternion convertbtQuatToQuat(const btQuaternion& btQuat);
btTransform convertMat4TobtTransform(const tess::Mat4& mat4);
tess::Mat4 convertbtTransformToMat4(const btTransform& btTrans);

namespace tess {

class Physics3DCollider;
class Physics3DConstraint;
class Physics3DShape;
class Physics3DWorld;
struct Physics3DCollisionInfo;

// "bullet" followed by the installed library's version, e.g. "bullet3.24".
std::string physics3dVersion();

class Physics3DObject : public Ref {
public:
    enum class ObjType : uint32_t {
        UNDEFINED = 0,
        RIGID_BODY = 1,
        COLLIDER = 2,
    };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    ~Physics3DObject() override;

    virtual ObjType getObjType() const { return _type; }
    // The object's current Bullet world transform.
    virtual Mat4 getWorldTransform() const = 0;

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Not retained; see the file comment.
    void setPhysicsWorld(Physics3DWorld* world) { _physicsWorld = world; }
    Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }

    // Replacing the callback lets the world holding the object know at its
    // next step (see Physics3DWorld::needCollisionChecking).
    void setCollisionCallback(const CollisionCallbackFunc& func);
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallbackFunc; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallbackFunc); }

    // Carried only: not handed to Bullet as a collision filter.
    void setMask(unsigned int mask) { _mask = mask; }
    unsigned int getMask() const { return _mask; }

    // Counts every setCollisionCallback in the process; a world compares it
    // with the value it saw when it last scanned its objects.
    static uint64_t collisionCallbackGeneration();

protected:
    Physics3DObject() = default;

    bool _isEnabled = true;
    ObjType _type = ObjType::UNDEFINED;
    void* _userData = nullptr;
    Physics3DWorld* _physicsWorld = nullptr;
    CollisionCallbackFunc _collisionCallbackFunc;
    unsigned int _mask = 0xFFFFFFFFu;
};

struct Physics3DRigidBodyDes {
    float mass = 0.0f;
    Vec3 localInertia;
    Physics3DShape* shape = nullptr;
    Mat4 startTransform;
    bool disableSleep = false;
};

class Physics3DRigidBody : public Physics3DObject {
public:
    // Null when the description has no shape.
    [[nodiscard]] static Physics3DRigidBody* create(Physics3DRigidBodyDes* info);

    ~Physics3DRigidBody() override;

    btRigidBody* getRigidBody() const { return _btRigidBody; }
    Mat4 getWorldTransform() const override;
    Physics3DShape* getShape() const { return _physics3DShape.get(); }

    void applyForce(const Vec3& force, const Vec3& relPos);
    void applyCentralForce(const Vec3& force);
    void applyCentralImpulse(const Vec3& impulse);
    void applyTorque(const Vec3& torque);
    void applyTorqueImpulse(const Vec3& torque);
    void applyImpulse(const Vec3& impulse, const Vec3& relPos);
    void applyDamping(float timeStep);

    void setLinearVelocity(const Vec3& linVel);
    Vec3 getLinearVelocity() const;
    void setAngularVelocity(const Vec3& angVel);
    Vec3 getAngularVelocity() const;
    void setLinearFactor(const Vec3& linearFactor);
    Vec3 getLinearFactor() const;
    void setAngularFactor(const Vec3& angFac);
    void setAngularFactor(float angFac);
    Vec3 getAngularFactor() const;
    void setCenterOfMassTransform(const Mat4& xform);
    Mat4 getCenterOfMassTransform() const;
    void setDamping(float linDamping, float angDamping);
    float getLinearDamping() const;
    float getAngularDamping() const;
    void setGravity(const Vec3& acceleration);
    Vec3 getGravity() const;
    void setInvInertiaDiagLocal(const Vec3& diagInvInertia);
    Vec3 getInvInertiaDiagLocal() const;
    void setMassProps(float mass, const Vec3& inertia);
    float getInvMass() const;
    Vec3 getTotalForce() const;
    Vec3 getTotalTorque() const;

    void setRestitution(float rest);
    float getRestitution() const;
    void setFriction(float frict);
    float getFriction() const;
    void setRollingFriction(float frict);
    float getRollingFriction() const;
    void setHitFraction(float hitFraction);
    float getHitFraction() const;
    void setCcdMotionThreshold(float ccdMotionThreshold);
    float getCcdMotionThreshold() const;
    void setCcdSweptSphereRadius(float radius);
    float getCcdSweptSphereRadius() const;

    // Activation state 1 (active) or 3 (wants deactivation).
    void setActive(bool active);
    // The kinematic collision flag; on: activation state 4, off: 1.
    void setKinematic(bool kinematic);
    bool isKinematic() const;

    // Appends and retains, unless already attached.
    void addConstraint(Physics3DConstraint* constraint);
    // Releases and erases when attached, keeping the order of the rest.
    void removeConstraint(Physics3DConstraint* constraint);
    void removeConstraint(unsigned int idx);
    Physics3DConstraint* getConstraint(unsigned int idx) const;
    unsigned int getConstraintCount() const;

protected:
    Physics3DRigidBody() = default;
    bool init(Physics3DRigidBodyDes* info);

    friend class Physics3DWorld;

    btRigidBody* _btRigidBody = nullptr;
    RefPtr<Physics3DShape> _physics3DShape;
    std::vector<RefPtr<Physics3DConstraint>> _constraintList;
};

struct Physics3DColliderDes {
    Physics3DShape* shape = nullptr;
    bool isTrigger = false;
    float friction = 0.5f;
    float rollingFriction = 0.0f;
    float restitution = 0.0f;
    float hitFraction = 1.0f;
    float ccdSweptSphereRadius = 0.0f;
    float ccdMotionThreshold = 0.0f;
};

// The ghost object of a collider: keeps the list of overlapping objects and
// reports additions and removals to its collider's trigger callbacks.
class btCollider : public btGhostObject {
public:
    explicit btCollider(Physics3DCollider* collider) : _collider(collider) {}
    ~btCollider() override = default;

    void addOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btBroadphaseProxy* thisProxy = nullptr) override;
    void removeOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btDispatcher* dispatcher,
                                         btBroadphaseProxy* thisProxy = nullptr) override;

    // The engine object owning the Bullet object, looked up in the world the
    // collider records; null when none.
    Physics3DObject* getPhysicsObject(const btCollisionObject* btObj);

private:
    Physics3DCollider* _collider = nullptr;
};

class Physics3DCollider : public Physics3DObject {
public:
    [[nodiscard]] static Physics3DCollider* create(Physics3DColliderDes* info);

    ~Physics3DCollider() override;

    btGhostObject* getGhostObject() const { return _btGhostObject; }
    Mat4 getWorldTransform() const override;
    Physics3DShape* getShape() const { return _physics3DShape.get(); }

    // The no-contact-response flag: a trigger lets objects pass through.
    void setTrigger(bool isTrigger);
    bool isTrigger() const;

    void setFriction(float frict);
    float getFriction() const;
    void setRollingFriction(float frict);
    float getRollingFriction() const;
    void setRestitution(float rest);
    float getRestitution() const;
    void setHitFraction(float hitFraction);
    float getHitFraction() const;
    void setCcdMotionThreshold(float ccdMotionThreshold);
    float getCcdMotionThreshold() const;
    void setCcdSweptSphereRadius(float radius);
    float getCcdSweptSphereRadius() const;

    std::function<void(Physics3DObject* otherObject)> onTriggerEnter;
    std::function<void(Physics3DObject* otherObject)> onTriggerExit;

protected:
    Physics3DCollider() = default;
    bool init(Physics3DColliderDes* info);

    btCollider* _btGhostObject = nullptr;
    RefPtr<Physics3DShape> _physics3DShape;
};

} // namespace tess
