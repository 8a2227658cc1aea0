// tess::Physics3DConstraint: a reference-counted Bullet constraint between
// one rigid body and the world, or between two rigid bodies.
//
// The constraint owns its Bullet constraint. It does not retain its bodies:
// each body retains the constraints attached to it (Physics3DWorld attaches
// them when it adds the constraint), and a body that goes away detaches
// itself, after which the constraint is spent and a world refuses it.
// Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec3.h"

class btTypedConstraint;

namespace tess {

class Physics3DRigidBody;
class Physics3DWorld;

class Physics3DConstraint : public Ref {
public:
    enum class ConstraintType {
        UNKNOWN = 0,
        POINT_TO_POINT = 1,
        HINGE = 2,
    };

    ~Physics3DConstraint() override;

    ConstraintType getConstraintType() const { return _type; }
    btTypedConstraint* getbtContraint() const { return _constraint; }
    Physics3DRigidBody* getBodyA() const { return _bodyA; }
    Physics3DRigidBody* getBodyB() const { return _bodyB; }

    bool isEnabled() const;
    void setEnabled(bool enabled);
    // Bullet's breaking impulse threshold (unbounded by default).
    float getBreakingImpulse() const;
    void setBreakingImpulse(float impulse);

    // True once a joined body was destroyed: the Bullet constraint then
    // refers to a body that no longer exists.
    bool isSpent() const { return _spent; }
    // Called by a joined body on its destruction.
    void bodyDestroyed(Physics3DRigidBody* body);
    // The world whose Bullet world holds the constraint, or null.
    Physics3DWorld* getWorld() const { return _world; }

protected:
    Physics3DConstraint() = default;
    friend class Physics3DWorld;
    Physics3DWorld* _world = nullptr;

    btTypedConstraint* _constraint = nullptr;
    Physics3DRigidBody* _bodyA = nullptr;
    Physics3DRigidBody* _bodyB = nullptr;
    ConstraintType _type = ConstraintType::UNKNOWN;
    bool _spent = false;
};

// Keeps a point of A (and of B) together: a ball joint.
class Physics3DPointToPointConstraint : public Physics3DConstraint {
public:
    // To the world: the point of A stays where it is.
    [[nodiscard]] static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
    [[nodiscard]] static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                                 const Vec3& pivotPointInA, const Vec3& pivotPointInB);

    void setPivotPointInA(const Vec3& pivotA);
    void setPivotPointInB(const Vec3& pivotB);
    Vec3 getPivotPointInA() const;
    Vec3 getPivotPointInB() const;

    Physics3DPointToPointConstraint() = default;

    // The create steps; true when the body A exists.
    bool init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotA, const Vec3& pivotB);
};

// A rotation about one axis through a pivot: a door hinge.
class Physics3DHingeConstraint : public Physics3DConstraint {
public:
    [[nodiscard]] static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                          const Vec3& axisInA);
    [[nodiscard]] static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                          const Vec3& pivotInA, const Vec3& pivotInB,
                                                          const Vec3& axisInA, const Vec3& axisInB);

    // Radians.
    float getHingeAngle() const;
    void setLimit(float low, float high);

    Physics3DHingeConstraint() = default;

    bool init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotA, const Vec3& pivotB,
              const Vec3& axisA, const Vec3& axisB);
};

} // namespace tess
