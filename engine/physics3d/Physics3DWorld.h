// tess::Physics3DWorld: one Bullet discrete dynamics world.
//
// The world owns the whole Bullet pipeline (collision configuration,
// dispatcher, DBVT broadphase, sequential-impulse solver, ghost-pair
// callback, the dynamics world and the debug drawer), retains the engine's
// 3D physics objects it holds and keeps the list of components that tie
// them to scene nodes. A step runs the components' node-to-physics copies,
// Bullet's fixed 1/60 s steps (at most three per call), the copies back, and
// then reports each touching contact manifold to the objects' collision
// callbacks. Ray and sweep tests report the closest hit. The ghost-pair
// callback that feeds the triggers is installed as soon as a collider is
// added (so a body it already overlaps is reported) and taken away at the
// first step after the last collider has left.
//
// Changes asked while Bullet steps, adds or removes an object, or while the
// manifolds are walked (so from a trigger or collision callback) wait until
// that is over and are then made in the order they were asked.
//
// Main thread only; every callback runs synchronously inside stepSimulate
// (or inside the Bullet call that starts or ends a trigger overlap).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"
#include "engine/physics3d/Physics3DObject.h"

#include <cstdint>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;

namespace tess {

class Physics3DComponent;
class Physics3DConstraint;
class Physics3DDebugDrawer;
class Physics3DShape;
class Renderer;

struct Physics3DWorldDes {
    bool debugDrawEnabled = false;
    Vec3 gravity = Vec3(0.0f, -9.8f, 0.0f);
};

struct Physics3DCollisionInfo {
    struct CollisionPoint {
        CollisionPoint(const Vec3& lA, const Vec3& wA, const Vec3& lB, const Vec3& wB, const Vec3& wNB)
            : localPositionOnA(lA), worldPositionOnA(wA), localPositionOnB(lB), worldPositionOnB(wB),
              worldNormalOnB(wNB) {}
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };

    Physics3DObject* objectA = nullptr;
    Physics3DObject* objectB = nullptr;
    std::vector<CollisionPoint> collisionPoints;
};

class Physics3DWorld : public Ref {
public:
    struct HitResult {
        Vec3 hitPosition;
        Vec3 hitNormal;
        Physics3DObject* hitObject = nullptr;
    };

    // Autoreleased; null only when it cannot be allocated.
    [[nodiscard]] static Physics3DWorld* create(Physics3DWorldDes* info);

    ~Physics3DWorld() override;

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;

    // Retains the object and hands it to Bullet; nothing when already held.
    void addPhysics3DObject(Physics3DObject* physicsObj);
    // Takes it out of Bullet and releases it; nothing when not held.
    void removePhysics3DObject(Physics3DObject* physicsObj);
    void removeAllPhysics3DObjects();
    // Each entry holds the world's one reference on its object.
    const std::vector<RefPtr<Physics3DObject>>& getPhysicsObjects() const { return _objects; }
    // The components stepped with the world, in the order they run.
    const std::vector<Physics3DComponent*>& getPhysicsComponents() const { return _physicsComponents; }
    // The held object whose Bullet object is btObj, first in list order.
    Physics3DObject* getPhysicsObject(const btCollisionObject* btObj);

    // Attaches the constraint to its bodies and hands it to Bullet; true
    // stops collisions between the two bodies. A spent constraint (one of
    // its bodies is gone) is refused.
    void addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs = true);
    void removePhysics3DConstraint(Physics3DConstraint* constraint);
    void removeAllPhysics3DConstraints();

    void stepSimulate(float dt);

    // The closest hit of the segment; a miss leaves the vectors untouched
    // and hitObject null.
    bool rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result);
    // The closest hit of the convex shape moved from one transform to the
    // other. Precondition: the shape is neither a mesh nor a height field.
    bool sweepShape(Physics3DShape* shape, const Mat4& startTransform, const Mat4& endTransform,
                    HitResult* result);

    void setDebugDrawEnable(bool enableDebugDraw);
    bool isDebugDrawEnabled() const;
    // Collects Bullet's debug lines and queues them as one command; the
    // caller has loaded the camera's view-projection.
    void debugDraw(Renderer* renderer);
    // The drawer the world owns, or null when debug drawing was never on.
    Physics3DDebugDrawer* getDebugDrawer() const { return _debugDrawer; }

    // The steps of stepSimulate.
    void setGhostPairCallback();
    bool needCollisionChecking();
    void collisionChecking();

    // Takes the constraint out of the Bullet world at once (also while
    // locked); for a body that is going away.
    void takeOutOfBullet(Physics3DConstraint* constraint);

    // Whether changes are being held back until the current step ends.
    bool isLocked() const { return _locked; }
    btDiscreteDynamicsWorld* getbtWorld() const { return _btPhyiscsWorld; }

protected:
    Physics3DWorld() = default;
    bool init(Physics3DWorldDes* info);

    friend class Physics3DComponent;

    enum class Pending { ADD_OBJECT, REMOVE_OBJECT, REMOVE_ALL_OBJECTS, ADD_CONSTRAINT, REMOVE_CONSTRAINT,
                         REMOVE_ALL_CONSTRAINTS };
    struct PendingChange {
        Pending kind;
        RefPtr<Ref> target; // held while it waits; null for the "all" kinds
        bool flag;
    };
    void defer(Pending kind, Ref* target, bool flag = false);
    void applyPendingChanges();
    void applyPendingChangesWhenUnlocked();
    void doAddObject(Physics3DObject* physicsObj);
    void doRemoveObject(Physics3DObject* physicsObj);
    void doRemoveAllObjects();
    void doAddConstraint(Physics3DConstraint* constraint, bool disableCollisions);
    void doRemoveConstraint(Physics3DConstraint* constraint);
    void doRemoveAllConstraints();
    // Takes a leaving body's constraints out of Bullet (the engine
    // constraints stay attached) so none is stepped against a body Bullet no
    // longer has.
    void takeOutConstraintsOf(Physics3DObject* physicsObj);
    // Hands the object back to Bullet or takes it out; the lists are not
    // touched.
    void addToBullet(Physics3DObject* physicsObj);
    void removeFromBullet(Physics3DObject* physicsObj);

    std::vector<RefPtr<Physics3DObject>> _objects;
    std::vector<Physics3DComponent*> _physicsComponents; // not retained
    std::vector<Physics3DConstraint*> _constraints;      // in Bullet; not retained
    bool _collisionCallbackFlag = false;
    bool _needCollisionChecking = false;
    bool _needGhostPairCallbackChecking = false;
    uint64_t _callbackGenerationSeen = 0;
    bool _locked = false;
    bool _applyingPending = false;
    std::vector<PendingChange> _pending;

    btDiscreteDynamicsWorld* _btPhyiscsWorld = nullptr;
    btCollisionConfiguration* _collisionConfiguration = nullptr;
    btCollisionDispatcher* _dispatcher = nullptr;
    btBroadphaseInterface* _broadphase = nullptr;
    btSequentialImpulseConstraintSolver* _constraintSolver = nullptr;
    btGhostPairCallback* _ghostCallback = nullptr;
    Physics3DDebugDrawer* _debugDrawer = nullptr;
};

} // namespace tess
