// tess::PhysicsWorld: the 2-D rigid-body world of one scene.
//
// The world owns one library space (engine/physics/chipmunk) and keeps the
// engine's bookkeeping around it: its bodies and joints, the additions and
// removals that wait while the space is locked, the stepping policy (speed,
// update rate, substeps, automatic or manual) and the debug drawing. It also
// dispatches contacts as "PhysicsContactEvent" events through the scene's
// event dispatcher and answers spatial queries.
//
// The scene drives it: Scene::initWithPhysics constructs it, the Director's
// frame calls update(dt, false) through Scene::stepPhysicsAndNavigation,
// and nodes exchange transforms with their bodies around the step.
//
// Deferral: additions of bodies and joints always wait for the next update;
// removals wait only while the space is locked (inside a step, so inside
// contact listeners, and inside query callbacks). A body that leaves takes
// its joints with it, queued or built.
//
// Ownership: the scene owns the world outright; the world retains its
// bodies; joints are plain objects the world deletes when it destroys them.
// Main thread only.
#pragma once

#include "engine/base/Vector.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec2.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/chipmunk/Chipmunk.h"

#include <functional>
#include <list>
#include <vector>

namespace tess {

class PhysicsDebugDraw;
class PhysicsWorld;
class Scene;

struct PhysicsRayCastInfo {
    PhysicsShape* shape = nullptr;
    Vec2 start;
    Vec2 end;
    Vec2 contact;
    Vec2 normal;
    float fraction = 0;
    void* data = nullptr;
};

// Answer false to stop the query calling.
using PhysicsQueryRayCallbackFunc = std::function<bool(PhysicsWorld&, const PhysicsRayCastInfo&, void*)>;
using PhysicsQueryRectCallbackFunc = std::function<bool(PhysicsWorld&, PhysicsShape&, void*)>;
using PhysicsQueryPointCallbackFunc = PhysicsQueryRectCallbackFunc;

class PhysicsWorld {
public:
    static const int DEBUGDRAW_NONE;
    static const int DEBUGDRAW_SHAPE;
    static const int DEBUGDRAW_JOINT;
    static const int DEBUGDRAW_CONTACT;
    static const int DEBUGDRAW_ALL;

    // A world for the scene; null when no space can be made.
    static PhysicsWorld* construct(Scene& scene);

    // ---- virtual operations, in their slot order ----
    virtual void addJoint(PhysicsJoint* joint);
    virtual void removeJoint(PhysicsJoint* joint, bool destroy = true);
    virtual void removeAllJoints(bool destroy = true);
    virtual void removeBody(PhysicsBody* body);
    virtual void removeBody(int tag);
    virtual void removeAllBodies();
    virtual void addBody(PhysicsBody* body);
    virtual void addShape(PhysicsShape* shape);
    virtual void removeShape(PhysicsShape* shape);
    virtual void update(float delta, bool userCall = false);
    virtual void debugDraw();
    virtual bool collisionBeginCallback(PhysicsContact& contact);
    virtual bool collisionPreSolveCallback(PhysicsContact& contact);
    virtual void collisionPostSolveCallback(PhysicsContact& contact);
    virtual void collisionSeparateCallback(PhysicsContact& contact);
    virtual void doAddBody(PhysicsBody* body);
    virtual void doRemoveBody(PhysicsBody* body);
    virtual void doRemoveJoint(PhysicsJoint* joint);
    virtual void addBodyOrDelay(PhysicsBody* body);
    virtual void removeBodyOrDelay(PhysicsBody* body);
    virtual void updateBodies();
    virtual void updateJoints();
    virtual ~PhysicsWorld();

    const Vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    PhysicsBody* getBody(int tag) const;
    const std::list<PhysicsJoint*>& getAllJoints() const { return _joints; }

    // Manual step; only while automatic stepping is off.
    void step(float delta);

    void setGravity(const Vec2& gravity);
    const Vec2& getGravity() const { return _gravity; }
    void setSpeed(float speed) { _speed = speed; }
    float getSpeed() const { return _speed; }
    void setUpdateRate(int rate) {
        if (rate > 0) {
            _updateRate = rate;
        }
    }
    int getUpdateRate() const { return _updateRate; }
    // 0 or below is ignored; above 1 forces the update rate to 1.
    void setSubsteps(int steps);
    int getSubsteps() const { return _substeps; }
    void setDebugDrawMask(int mask);
    int getDebugDrawMask() const { return _debugDrawMask; }
    bool isAutoStep() const { return _autoStep; }
    void setAutoStep(bool autoStep) { _autoStep = autoStep; }
    Scene& getScene() const { return *_scene; }
    PhysicsDebugDraw* getDebugDraw() const { return _debugDraw; }

    // Set by the scene graph when a node carrying or containing a body moved.
    void setUpdateBodyTransform(bool dirty) { _bodyTransformDirty = dirty; }
    bool isUpdateBodyTransform() const { return _bodyTransformDirty; }

    // ---- queries ----
    void rayCast(PhysicsQueryRayCallbackFunc func, const Vec2& point1, const Vec2& point2, void* data);
    void queryRect(PhysicsQueryRectCallbackFunc func, const Rect& rect, void* data);
    void queryPoint(PhysicsQueryPointCallbackFunc func, const Vec2& point, void* data);
    Vector<PhysicsShape*> getShapes(const Vec2& point) const;
    PhysicsShape* getShape(const Vec2& point) const;

    chipmunk::Space* getSpace() const { return _space; }
    // Enabled and neither waiting to enter the space nor to leave it.
    bool isBodyInSpace(PhysicsBody* body) const;
    // Drops every trace of a joint that is being deleted outside the world.
    static void forgetJoint(PhysicsJoint* joint);

protected:
    PhysicsWorld() = default;
    bool init(Scene& scene);
    // Pending bodies into or out of the space before a query.
    void prepareForQuery();
    void pushNodeTransforms();
    bool jointExempts(PhysicsBody* a, PhysicsBody* b) const;
    void dispatch(PhysicsContact& contact, PhysicsContact::EventCode code);

    Vec2 _gravity = Vec2(0.0f, -98.0f);
    float _speed = 1.0f;
    int _updateRate = 1;
    int _updateCount = 0;
    float _accumulatedTime = 0;
    int _substeps = 1;
    chipmunk::Space* _space = nullptr;
    bool _bodyTransformDirty = false;
    Vector<PhysicsBody*> _bodies;
    std::list<PhysicsJoint*> _joints;
    Scene* _scene = nullptr;
    bool _autoStep = true;
    PhysicsDebugDraw* _debugDraw = nullptr;
    int _debugDrawMask = 0;
    Vector<PhysicsBody*> _bodiesToAdd;
    Vector<PhysicsBody*> _bodiesToRemove;
    std::vector<PhysicsJoint*> _jointsToAdd;
    std::vector<PhysicsJoint*> _jointsToRemove;

    friend class PhysicsWorldCallback;
};

// The contact entry points the space calls, and the queries' stop flag.
class PhysicsWorldCallback {
public:
    static bool collisionBeginCallbackFunc(chipmunk::Arbiter* arb, chipmunk::Space* space, void* world);
    static bool collisionPreSolveCallbackFunc(chipmunk::Arbiter* arb, chipmunk::Space* space, void* world);
    static void collisionPostSolveCallbackFunc(chipmunk::Arbiter* arb, chipmunk::Space* space, void* world);
    static void collisionSeparateCallbackFunc(chipmunk::Arbiter* arb, chipmunk::Space* space, void* world);

    // One flag for the whole process: false stops the running query's calls.
    static bool continues;
};

} // namespace tess
