/*
 * Builds Bullet ball joints and hinges for one or two rigid bodies and passes later calls straight
 * to them. Each create overload ends in its class's init, which picks the one-body or two-body
 * Bullet constructor by whether B is null. The base class works on the result through a
 * btTypedConstraint pointer, and the subclasses cast it back to the type their init made.
 * Accessors that reach Bullet need that init to have succeeded. A joined body that is destroyed
 * reports here, which marks the constraint spent.
 */
#include "engine/physics3d/Physics3DConstraint.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/physics3d/Physics3DObject.h"

#include <btBulletDynamicsCommon.h>

#include <new>

namespace tess {

Physics3DConstraint::~Physics3DConstraint() {
    // Null when init refused the bodies, and deleting null does nothing. Otherwise the Bullet
    // world must already have let go of the constraint, because it holds a plain pointer.
    delete _constraint;
    _constraint = nullptr;
}

bool Physics3DConstraint::isEnabled() const {
    return _constraint->isEnabled();
}

void Physics3DConstraint::setEnabled(bool enabled) {
    _constraint->setEnabled(enabled);
}

float Physics3DConstraint::getBreakingImpulse() const {
    return _constraint->getBreakingImpulseThreshold();
}

// Bullet's solver disables a constraint whose applied impulse reaches this threshold, so a broken
// joint shows up as isEnabled() false, and setEnabled(true) joins it again.
void Physics3DConstraint::setBreakingImpulse(float impulse) {
    _constraint->setBreakingImpulseThreshold(impulse);
}

void Physics3DConstraint::bodyDestroyed(Physics3DRigidBody* body) {
    // Two separate tests, because A and B may be the same body and then both pointers must go.
    if (_bodyA == body) {
        _bodyA = nullptr;
        _spent = true;
    }
    if (_bodyB == body) {
        _bodyB = nullptr;
        _spent = true;
    }
}

// ---------------------------------------------------------------- point to point

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         const Vec3& pivotPointInA) {
    return initAutoreleased(new (std::nothrow) Physics3DPointToPointConstraint(), rbA, nullptr, pivotPointInA,
                            Vec3::ZERO);
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB) {
    // A null B must stop here, since init would read it as a joint to the world.
    if (rbB == nullptr) {
        return nullptr;
    }
    return initAutoreleased(new (std::nothrow) Physics3DPointToPointConstraint(), rbA, rbB, pivotPointInA,
                            pivotPointInB);
}

bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotA,
                                           const Vec3& pivotB) {
    if (rbA == nullptr) {
        return false;
    }
    _type = ConstraintType::POINT_TO_POINT;
    _bodyA = rbA;
    _bodyB = rbB;
    if (rbB) {
        _constraint = new btPoint2PointConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                                  convertVec3TobtVector3(pivotA), convertVec3TobtVector3(pivotB));
    } else {
        // Bullet fixes the world end from A's transform at this moment, so A has to be placed
        // first: with A unrotated at (0, 5, 0) and pivot (1, 0, 0), the anchor is (1, 5, 0).
        _constraint = new btPoint2PointConstraint(*rbA->getRigidBody(), convertVec3TobtVector3(pivotA));
    }
    return true;
}

void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivotA) {
    static_cast<btPoint2PointConstraint*>(_constraint)->setPivotA(convertVec3TobtVector3(pivotA));
}

// For a joint to the world, B is Bullet's fixed body, so this pivot is in world space.
void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& pivotB) {
    static_cast<btPoint2PointConstraint*>(_constraint)->setPivotB(convertVec3TobtVector3(pivotB));
}

Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const {
    return convertbtVector3ToVec3(static_cast<btPoint2PointConstraint*>(_constraint)->getPivotInA());
}

Vec3 Physics3DPointToPointConstraint::getPivotPointInB() const {
    return convertbtVector3ToVec3(static_cast<btPoint2PointConstraint*>(_constraint)->getPivotInB());
}

// ---------------------------------------------------------------- hinge

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                           const Vec3& axisInA) {
    return initAutoreleased(new (std::nothrow) Physics3DHingeConstraint(), rbA, nullptr, pivotInA, Vec3::ZERO,
                            axisInA, Vec3::ZERO);
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Vec3& pivotInA, const Vec3& pivotInB,
                                                           const Vec3& axisInA, const Vec3& axisInB) {
    if (rbB == nullptr) {
        return nullptr;
    }
    return initAutoreleased(new (std::nothrow) Physics3DHingeConstraint(), rbA, rbB, pivotInA, pivotInB, axisInA,
                            axisInB);
}

bool Physics3DHingeConstraint::init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotA,
                                    const Vec3& pivotB, const Vec3& axisA, const Vec3& axisB) {
    if (rbA == nullptr) {
        return false;
    }
    _type = ConstraintType::HINGE;
    _bodyA = rbA;
    _bodyB = rbB;
    if (rbB) {
        _constraint = new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), convertVec3TobtVector3(pivotA),
                                            convertVec3TobtVector3(pivotB), convertVec3TobtVector3(axisA),
                                            convertVec3TobtVector3(axisB));
    } else {
        // Pivot and axis are in A's space; the world side of the hinge is taken from where A
        // stands now.
        _constraint = new btHingeConstraint(*rbA->getRigidBody(), convertVec3TobtVector3(pivotA),
                                            convertVec3TobtVector3(axisA));
    }
    return true;
}

float Physics3DHingeConstraint::getHingeAngle() const {
    return static_cast<btHingeConstraint*>(_constraint)->getHingeAngle();
}

// Both angles are in radians. Bullet treats low above high as no limit, so setLimit(1, -1) frees
// the hinge. Softness, bias and relaxation go back to Bullet's defaults, as only the angles are
// passed.
void Physics3DHingeConstraint::setLimit(float low, float high) {
    static_cast<btHingeConstraint*>(_constraint)->setLimit(low, high);
}

} // namespace tess
