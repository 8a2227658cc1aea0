/*
 * Builds joints in two steps and keeps their settings valid across both. A kind's construct checks
 * the bodies, lists the joint with them and stores the arguments; the library constraints are made
 * by createConstraints, which initJoint calls when the joint is first built in a world. From then
 * on the property accessors go through first() to the live constraint instead of the stored
 * fields. The constraints gathered by keep are shared state: initJoint tunes and adds them,
 * setMaxForce updates them, and the destructor frees them.
 */
#include "engine/physics/PhysicsJoint.h"

#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsHelper.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <new>

namespace tess {

namespace {

// The error bias every constraint gets when it is built.
const float kErrorBias = powf(0.85f, 60.0f);

using chipmunk::Property;

chipmunk::Vect cpv(const Vec2& v) { return PhysicsHelper::point2cpv(v); }

} // namespace

PhysicsJoint::~PhysicsJoint() {
    for (chipmunk::Constraint* constraint : _cpConstraints) {
        chipmunk::constraintFree(constraint);
    }
}

// Both checks come before the joint is listed, so a refused joint leaves no pointer to itself in
// either body and make can delete it. The unlimited force set here stays until setMaxForce changes
// it.
bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b) {
    TESS_CHECK(a != nullptr && b != nullptr, "the body passed in is nil", false);
    TESS_CHECK(a != b, "the two bodies are equal", false);
    _bodyA = a;
    _bodyB = b;
    _maxForce = PHYSICS_INFINITY;
    a->addJointToList(this);
    b->addJointToList(this);
    return true;
}

void PhysicsJoint::setEnable(bool enable) {
    if (_enable == enable) {
        return;
    }
    _enable = enable;
    // Without a world only the flag is recorded. Disabling passes false for destroy, so the joint
    // object outlives its removal.
    if (_world) {
        if (enable) {
            _world->addJoint(this);
        } else {
            _world->removeJoint(this, false);
        }
    }
}

void PhysicsJoint::setMaxForce(float force) {
    // Stored as well as applied: before the constraints exist the loop has nothing to do, and
    // initJoint reads the stored value once it has built them.
    _maxForce = force;
    for (chipmunk::Constraint* constraint : _cpConstraints) {
        chipmunk::constraintSetMaxForce(constraint, PhysicsHelper::float2cpfloat(force));
    }
}

void PhysicsJoint::removeFormWorld() {
    if (_world) {
        _world->removeJoint(this, false);
    }
}

// Needs _world set, because the space is taken from it. Returns false only when the constraints
// could not be built.
bool PhysicsJoint::initJoint() {
    // The constraints are built at most once with success. When building fails, _initDirty stays
    // set and the space has received nothing from this call.
    if (_initDirty) {
        if (!createConstraints()) {
            return false;
        }
        for (chipmunk::Constraint* constraint : _cpConstraints) {
            chipmunk::constraintSetMaxForce(constraint, PhysicsHelper::float2cpfloat(_maxForce));
            // 0.85 to the 60th power is about 0.00006. Chipmunk reads the bias as the share of
            // joint error left after one second, so at 60 steps a second each step removes about
            // 15% of it.
            chipmunk::constraintSetErrorBias(constraint, kErrorBias);
        }
        _initDirty = false;
    }
    // Also on a later addition: a removed joint's constraints left the space.
    chipmunk::Space* space = _world->getSpace();
    for (chipmunk::Constraint* constraint : _cpConstraints) {
        // Asking first means that a repeated call adds no constraint twice.
        if (!chipmunk::spaceContainsConstraint(space, constraint)) {
            chipmunk::spaceAddConstraint(space, constraint);
        }
    }
    return true;
}

bool PhysicsJoint::keep(chipmunk::Constraint* constraint) {
    // A null from the library becomes the false that createConstraints passes on to initJoint, and
    // it never enters the list that the other methods walk.
    if (constraint == nullptr) {
        return false;
    }
    _cpConstraints.push_back(constraint);
    return true;
}

float PhysicsJoint::getFloat(Property property, float stored) const {
    chipmunk::Constraint* c = first();
    return c ? PhysicsHelper::cpfloat2float(chipmunk::constraintGetFloat(c, property)) : stored;
}

// Writes to one place only. Once a constraint exists the stored field keeps its old value, so it
// must not be read directly as the present setting.
void PhysicsJoint::setFloat(Property property, float value, float* stored) {
    if (chipmunk::Constraint* c = first()) {
        chipmunk::constraintSetFloat(c, property, PhysicsHelper::float2cpfloat(value));
    } else {
        *stored = value;
    }
}

Vec2 PhysicsJoint::getVect(Property property, const Vec2& stored) const {
    chipmunk::Constraint* c = first();
    return c ? PhysicsHelper::cpv2point(chipmunk::constraintGetVect(c, property)) : stored;
}

void PhysicsJoint::setVect(Property property, const Vec2& value, Vec2* stored) {
    if (chipmunk::Constraint* c = first()) {
        chipmunk::constraintSetVect(c, property, cpv(value));
    } else {
        *stored = value;
    }
}

// Each kind's construct reaches the protected init through a thin subclass.
namespace {
template <class T>
struct Maker : T {
    bool initBodies(PhysicsBody* a, PhysicsBody* b) { return this->init(a, b); }
};
template <class T>
T* make(PhysicsBody* a, PhysicsBody* b) {
    auto* joint = new (std::nothrow) Maker<T>();
    if (joint && joint->initBodies(a, b)) {
        return joint;
    }
    // Deleting null after a failed allocation does nothing; a joint that init refused is destroyed
    // before a caller sees it.
    delete joint;
    return nullptr;
}
} // namespace

// ---- the kinds ----

PhysicsJointFixed* PhysicsJointFixed::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr) {
    auto* joint = make<PhysicsJointFixed>(a, b);
    if (joint) {
        joint->_anchr = anchr;
    }
    return joint;
}

bool PhysicsJointFixed::createConstraints() {
    Node* nodeA = _bodyA->getNode();
    Node* nodeB = _bodyB->getNode();
    TESS_CHECK(nodeA != nullptr && nodeB != nullptr, "the fixed joint needs both bodies on nodes", false);
    // Both nodes are moved onto the anchor before the pivot is made, because Chipmunk works out a
    // pivot's body-local anchors from where the bodies stand at creation.
    nodeA->setPosition(_anchr);
    nodeB->setPosition(_anchr);
    if (!keep(chipmunk::pivotJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), cpv(_anchr)))) {
        return false;
    }
    // The pivot alone would let the bodies turn about the shared point. A gear with phase 0 and
    // ratio 1 ties their angles together as equal.
    if (!keep(chipmunk::gearJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), 0, 1))) {
        return false;
    }
    // Set at build time, so it replaces whatever setCollisionEnable stored before then.
    _collisionEnable = false;
    return true;
}

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot) {
    auto* joint = make<PhysicsJointPin>(a, b);
    if (joint) {
        joint->_anchr1 = pivot;
    }
    return joint;
}

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2) {
    auto* joint = make<PhysicsJointPin>(a, b);
    if (joint) {
        joint->_anchr1 = anchr1;
        joint->_anchr2 = anchr2;
        joint->_useSpecificAnchr = true;
    }
    return joint;
}

bool PhysicsJointPin::createConstraints() {
    chipmunk::Body* a = _bodyA->getCPBody();
    chipmunk::Body* b = _bodyB->getCPBody();
    // The single pivot is a world point that the library converts for each body; two anchors are
    // already in body space and may start apart.
    return keep(_useSpecificAnchr ? chipmunk::pivotJointNew2(a, b, cpv(_anchr1), cpv(_anchr2))
                                  : chipmunk::pivotJointNew(a, b, cpv(_anchr1)));
}

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2) {
    // Bodies that init will refuse are passed on with a zero range, so that init reports them and
    // null comes back; measuring first would call local2World on a null body.
    if (a == nullptr || b == nullptr || a == b) {
        return construct(a, b, anchr1, anchr2, 0, 0);
    }
    // The present gap becomes the longest one allowed, with no lower limit: anchors standing at
    // world points (0, 0) and (3, 4) give the range 0 to 5.
    return construct(a, b, anchr1, anchr2, 0, a->local2World(anchr1).getDistance(b->local2World(anchr2)));
}

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                                float min, float max) {
    auto* joint = make<PhysicsJointLimit>(a, b);
    if (joint) {
        joint->_anchr1 = anchr1;
        joint->_anchr2 = anchr2;
        joint->_min = min;
        joint->_max = max;
    }
    return joint;
}

bool PhysicsJointLimit::createConstraints() {
    return keep(chipmunk::slideJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), cpv(_anchr1), cpv(_anchr2), _min,
                                        _max));
}

PhysicsJointDistance* PhysicsJointDistance::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                      const Vec2& anchr2) {
    auto* joint = make<PhysicsJointDistance>(a, b);
    if (joint) {
        joint->_anchr1 = anchr1;
        joint->_anchr2 = anchr2;
    }
    return joint;
}

float PhysicsJointDistance::getDistance() const {
    if (first()) {
        return getFloat(Property::PinDist, 0);
    }
    // A distance set early wins, and 0 counts as set. A negative value means none, so the gap is
    // measured afresh on each call until the constraint exists.
    return _distance >= 0 ? _distance : _bodyA->local2World(_anchr1).getDistance(_bodyB->local2World(_anchr2));
}

void PhysicsJointDistance::setDistance(float distance) { setFloat(Property::PinDist, distance, &_distance); }

bool PhysicsJointDistance::createConstraints() {
    if (!keep(chipmunk::pinJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), cpv(_anchr1), cpv(_anchr2)))) {
        return false;
    }
    // pinJointNew takes no distance and starts with the anchors' gap at creation, so a stored one
    // has to be written afterwards.
    if (_distance >= 0) {
        chipmunk::constraintSetFloat(first(), Property::PinDist, _distance);
    }
    return true;
}

PhysicsJointSpring* PhysicsJointSpring::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                  const Vec2& anchr2, float stiffness, float damping) {
    auto* joint = make<PhysicsJointSpring>(a, b);
    if (joint) {
        joint->_anchr1 = anchr1;
        joint->_anchr2 = anchr2;
        joint->_stiffness = stiffness;
        joint->_damping = damping;
    }
    return joint;
}

float PhysicsJointSpring::presentDistance() const {
    return _bodyA->local2World(_anchr1).getDistance(_bodyB->local2World(_anchr2));
}

float PhysicsJointSpring::getRestLength() const {
    if (first()) {
        return getFloat(Property::SpringRestLength, 0);
    }
    return _restLength >= 0 ? _restLength : presentDistance();
}

void PhysicsJointSpring::setRestLength(float restLength) {
    setFloat(Property::SpringRestLength, restLength, &_restLength);
}

bool PhysicsJointSpring::createConstraints() {
    // With no stored value the length is measured here, so moving the bodies between construct and
    // this call changes it.
    const float rest = _restLength >= 0 ? _restLength : presentDistance();
    return keep(chipmunk::dampedSpringNew(_bodyA->getCPBody(), _bodyB->getCPBody(), cpv(_anchr1), cpv(_anchr2), rest,
                                          _stiffness, _damping));
}

PhysicsJointGroove* PhysicsJointGroove::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                                  const Vec2& grooveB, const Vec2& anchr2) {
    auto* joint = make<PhysicsJointGroove>(a, b);
    if (joint) {
        joint->_grooveA = grooveA;
        joint->_grooveB = grooveB;
        joint->_anchr2 = anchr2;
    }
    return joint;
}

bool PhysicsJointGroove::createConstraints() {
    return keep(chipmunk::grooveJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), cpv(_grooveA), cpv(_grooveB),
                                         cpv(_anchr2)));
}

PhysicsJointRotarySpring* PhysicsJointRotarySpring::construct(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                                              float damping) {
    auto* joint = make<PhysicsJointRotarySpring>(a, b);
    if (joint) {
        joint->_stiffness = stiffness;
        joint->_damping = damping;
    }
    return joint;
}

double PhysicsJointRotarySpring::presentAngle() const {
    // The spring measures body A's angle less body B's, in radians: at rest
    // where the bodies stand now.
    return chipmunk::bodyGetAngle(_bodyA->getCPBody()) - chipmunk::bodyGetAngle(_bodyB->getCPBody());
}

float PhysicsJointRotarySpring::getRestAngle() const {
    if (first()) {
        return getFloat(Property::RotarySpringRestAngle, 0);
    }
    return _restAngleSet ? _restAngle : static_cast<float>(presentAngle());
}

void PhysicsJointRotarySpring::setRestAngle(float restAngle) {
    setFloat(Property::RotarySpringRestAngle, restAngle, &_restAngle);
    // A flag marks the angle as set, since 0 and negative numbers are possible rest angles and
    // could not stand for unset.
    _restAngleSet = true;
}

bool PhysicsJointRotarySpring::createConstraints() {
    const double rest = _restAngleSet ? _restAngle : presentAngle();
    return keep(chipmunk::dampedRotarySpringNew(_bodyA->getCPBody(), _bodyB->getCPBody(), rest, _stiffness, _damping));
}

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b, float min, float max) {
    auto* joint = make<PhysicsJointRotaryLimit>(a, b);
    if (joint) {
        joint->_min = min;
        joint->_max = max;
    }
    return joint;
}

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b) {
    // A range of 0 to 0 leaves the bodies no relative turn until setMin or setMax widens it.
    return construct(a, b, 0, 0);
}

bool PhysicsJointRotaryLimit::createConstraints() {
    return keep(chipmunk::rotaryLimitJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _min, _max));
}

PhysicsJointRatchet* PhysicsJointRatchet::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet) {
    auto* joint = make<PhysicsJointRatchet>(a, b);
    if (joint) {
        joint->_phase = phase;
        joint->_ratchet = ratchet;
    }
    return joint;
}

bool PhysicsJointRatchet::createConstraints() {
    if (!keep(chipmunk::ratchetJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _phase, _ratchet))) {
        return false;
    }
    // ratchetJointNew has no parameter for the angle, and 0 is what the library starts with, so
    // only another value needs writing.
    if (_angle != 0) {
        chipmunk::constraintSetFloat(first(), Property::RatchetAngle, _angle);
    }
    return true;
}

PhysicsJointGear* PhysicsJointGear::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio) {
    auto* joint = make<PhysicsJointGear>(a, b);
    if (joint) {
        joint->_phase = phase;
        joint->_ratio = ratio;
    }
    return joint;
}

bool PhysicsJointGear::createConstraints() {
    return keep(chipmunk::gearJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _phase, _ratio));
}

PhysicsJointMotor* PhysicsJointMotor::construct(PhysicsBody* a, PhysicsBody* b, float rate) {
    auto* joint = make<PhysicsJointMotor>(a, b);
    if (joint) {
        joint->_rate = rate;
    }
    return joint;
}

bool PhysicsJointMotor::createConstraints() {
    return keep(chipmunk::simpleMotorNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _rate));
}

} // namespace tess
