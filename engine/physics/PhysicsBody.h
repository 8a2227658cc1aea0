// tess::PhysicsBody: the 2-D rigid body a node carries.
//
// A body owns one library body (engine/physics/chipmunk), carries shapes
// whose areas, masses and moments it sums, lists the joints attached to it,
// belongs to at most one world and at most one node, and converts between
// the node's conventions (points, degrees clockwise, optional offsets) and
// the library's (radians counter-clockwise).
//
// Refused with "Assert failed" (the body unchanged): create with a mass or
// moment of 0 or less, setMoment of 0 or less on a body that passes it on,
// setResting(true) outside an unlocked space that lets bodies sleep.
//
// Ownership: create answers an autoreleased body; the node and the world
// retain it; it retains its shapes. Destroying it deletes its joints and
// detaches its shapes. Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/chipmunk/Chipmunk.h"

#include <vector>

namespace tess {

class Node;
class PhysicsJoint;
class PhysicsWorld;

class PhysicsBody : public Ref {
public:
    static PhysicsBody* create();
    static PhysicsBody* create(float mass);
    static PhysicsBody* create(float mass, float moment);
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                  const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                          float border = 1);
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      float border = 1, const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgePolygon(const Vec2* points, int count,
                                          const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                          float border = 1);
    static PhysicsBody* createEdgeChain(const Vec2* points, int count,
                                        const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                        float border = 1);

    ~PhysicsBody() override;

    // ---- virtual operations, in their slot order ----
    virtual PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    virtual void applyForce(const Vec2& force);
    virtual void applyForce(const Vec2& force, const Vec2& offset);
    virtual void resetForces();
    virtual void applyImpulse(const Vec2& impulse);
    virtual void applyImpulse(const Vec2& impulse, const Vec2& offset);
    // Replaces the torque.
    virtual void applyTorque(float torque);
    virtual void setVelocity(const Vec2& velocity);
    virtual Vec2 getVelocity();
    virtual void setAngularVelocity(float velocity);
    virtual Vec2 getVelocityAtLocalPoint(const Vec2& point);
    virtual Vec2 getVelocityAtWorldPoint(const Vec2& point);
    virtual float getAngularVelocity();
    virtual void setVelocityLimit(float limit);
    virtual float getVelocityLimit();
    virtual void setAngularVelocityLimit(float limit);
    virtual float getAngularVelocityLimit();
    virtual void setPosition(const Vec2& position);
    virtual void setRotation(float rotation);
    virtual void setScale(float scaleX, float scaleY);

    // ---- shapes ----
    void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
    void removeShape(int tag, bool reduceMassAndMoment = true);
    void removeAllShapes(bool reduceMassAndMoment = true);
    PhysicsShape* getShape(int tag) const;
    const Vector<PhysicsShape*>& getShapes() const { return _shapes; }

    // ---- mass, moment, state ----
    void setMass(float mass);
    void addMass(float mass);
    float getMass() const { return _mass; }
    void setMoment(float moment);
    void addMoment(float moment);
    float getMoment() const { return _moment; }
    float getDensity() const { return _density; }
    float getArea() const { return _area; }
    void setDynamic(bool dynamic);
    bool isDynamic() const { return _dynamic; }
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return _rotationEnabled; }
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return _gravityEnabled; }
    void setEnable(bool enable);
    bool isEnabled() const { return _enabled; }
    bool isResting() const;
    void setResting(bool rest) const;
    void removeFromWorld();

    // Damping applied by update after each step while active.
    void setLinearDamping(float damping) { _linearDamping = damping; updateDamping(); }
    float getLinearDamping() const { return _linearDamping; }
    void setAngularDamping(float damping) { _angularDamping = damping; updateDamping(); }
    float getAngularDamping() const { return _angularDamping; }

    Node* getNode() const { return _node; }
    PhysicsWorld* getWorld() const { return _world; }
    chipmunk::Body* getCPBody() const { return _cpBody; }
    const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // ---- position and rotation ----
    // The world position; the node's until the first setPosition.
    const Vec2& getPosition();
    // Degrees, clockwise.
    float getRotation();
    void setPositionOffset(const Vec2& offset);
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setRotationOffset(float rotation);
    float getRotationOffset() const { return _rotationOffset; }
    Vec2 world2Local(const Vec2& point);
    Vec2 local2World(const Vec2& point);

    // Applies to every shape attached now.
    void setCategoryBitmask(int bitmask);
    void setContactTestBitmask(int bitmask);
    void setCollisionBitmask(int bitmask);
    void setGroup(int group);
    int getCategoryBitmask() const;
    int getContactTestBitmask() const;
    int getCollisionBitmask() const;
    int getGroup() const;

    // The per-step work the world calls after each library step.
    void update(float delta);
    void removeJoint(PhysicsJoint* joint);

    // ---- written by the scene graph and the world ----
    void setNode(Node* node) { _node = node; }
    void setWorld(PhysicsWorld* world) { _world = world; }
    void setRecordedPosition(const Vec2& position) { _recordedPosition = position; }
    const Vec2& getRecordedPosition() const { return _recordedPosition; }
    void addJointToList(PhysicsJoint* joint) { _joints.push_back(joint); }
    void clearJointList() { _joints.clear(); }

    // The second phase of create.
    bool init();

protected:
    PhysicsBody() = default;
    bool spaceLocked() const;
    // Takes a shape off the body and out of the space; the list is the caller's.
    void detachShape(PhysicsShape* shape, bool reduceMassAndMoment);
    void updateDamping() { _isDamping = _linearDamping != 0 || _angularDamping != 0; }

    Node* _node = nullptr; // not retained
    std::vector<PhysicsJoint*> _joints; // not owned here
    Vector<PhysicsShape*> _shapes;
    PhysicsWorld* _world = nullptr;
    chipmunk::Body* _cpBody = nullptr; // owned
    bool _dynamic = true;
    bool _enabled = true;
    bool _rotationEnabled = true;
    bool _gravityEnabled = true;
    bool _massDefault = true;
    bool _momentDefault = true;
    float _mass = 1;
    float _area = 0;
    float _density = 0;
    float _moment = 200;
    bool _isDamping = false;
    float _linearDamping = 0;
    float _angularDamping = 0;
    int _tag = 0;
    bool _positionInitDirty = true;
    Vec2 _recordedPosition;
    Vec2 _latestPosition;
    Vec2 _positionOffset;
    float _rotationOffset = 0;
    float _recordedRotation = 0;
    double _recordedAngle = 0;

    friend class PhysicsWorld;
};

} // namespace tess
