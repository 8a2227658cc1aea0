// tess::PhysicsJoint and its eleven kinds: links between two bodies.
//
// A joint is made detached (construct), listed by both its bodies, and acts
// once a world has added it: at the world's next update the joint builds its
// library constraints and they enter the space. Anchors of the fixed and the
// one-pivot pin joint are world points; the others are in the bodies' own
// spaces. Angles are the library's radians.
//
// The property accessors answer from the construction arguments until the
// constraints exist, and a setter called before then changes what they will
// be built from. A joint removed and added again puts its constraints back.
//
// Ownership: a plain heap object (not counted). The world deletes it when it
// removes it with destroy, or when building fails; a body deletes its joints
// when it is destroyed. Main thread only.
#pragma once

#include "engine/math/Vec2.h"
#include "engine/physics/chipmunk/Chipmunk.h"

#include <vector>

namespace tess {

class PhysicsBody;
class PhysicsWorld;

class PhysicsJoint {
public:
    virtual ~PhysicsJoint() = 0;

    PhysicsBody* getBodyA() const { return _bodyA; }
    PhysicsBody* getBodyB() const { return _bodyB; }
    PhysicsWorld* getWorld() const { return _world; }
    bool isEnabled() const { return _enable; }
    void setEnable(bool enable);
    bool isCollisionEnabled() const { return _collisionEnable; }
    void setCollisionEnable(bool enable) { _collisionEnable = enable; }
    float getMaxForce() const { return _maxForce; }
    void setMaxForce(float force);
    void removeFormWorld();

    // Builds the constraints once and puts them into the world's space.
    bool initJoint();
    const std::vector<chipmunk::Constraint*>& getConstraints() const { return _cpConstraints; }

protected:
    PhysicsJoint() = default;
    bool init(PhysicsBody* a, PhysicsBody* b);
    virtual bool createConstraints() { return false; }
    // Keeps the constraint; false for null.
    bool keep(chipmunk::Constraint* constraint);
    chipmunk::Constraint* first() const { return _cpConstraints.empty() ? nullptr : _cpConstraints.front(); }
    float getFloat(chipmunk::Property property, float stored) const;
    void setFloat(chipmunk::Property property, float value, float* stored);
    Vec2 getVect(chipmunk::Property property, const Vec2& stored) const;
    void setVect(chipmunk::Property property, const Vec2& value, Vec2* stored);

    std::vector<chipmunk::Constraint*> _cpConstraints;
    PhysicsBody* _bodyA = nullptr;
    PhysicsBody* _bodyB = nullptr;
    PhysicsWorld* _world = nullptr;
    bool _enable = false;
    bool _collisionEnable = true;
    bool _destoryMark = false;
    float _maxForce = 0;
    bool _initDirty = true;
    // The world whose queue holds the joint, until it is built or dropped.
    PhysicsWorld* _queuedIn = nullptr;

    friend class PhysicsWorld;
};

class PhysicsJointFixed : public PhysicsJoint {
public:
    static PhysicsJointFixed* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);

protected:
    bool createConstraints() override;
    Vec2 _anchr;
};

class PhysicsJointPin : public PhysicsJoint {
public:
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot);
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

protected:
    bool createConstraints() override;
    Vec2 _anchr1;
    Vec2 _anchr2;
    bool _useSpecificAnchr = false;
};

class PhysicsJointLimit : public PhysicsJoint {
public:
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                        float min, float max);
    Vec2 getAnchr1() const { return getVect(chipmunk::Property::SlideAnchr1, _anchr1); }
    void setAnchr1(const Vec2& anchr) { setVect(chipmunk::Property::SlideAnchr1, anchr, &_anchr1); }
    Vec2 getAnchr2() const { return getVect(chipmunk::Property::SlideAnchr2, _anchr2); }
    void setAnchr2(const Vec2& anchr) { setVect(chipmunk::Property::SlideAnchr2, anchr, &_anchr2); }
    float getMin() const { return getFloat(chipmunk::Property::SlideMin, _min); }
    void setMin(float min) { setFloat(chipmunk::Property::SlideMin, min, &_min); }
    float getMax() const { return getFloat(chipmunk::Property::SlideMax, _max); }
    void setMax(float max) { setFloat(chipmunk::Property::SlideMax, max, &_max); }

protected:
    bool createConstraints() override;
    Vec2 _anchr1;
    Vec2 _anchr2;
    float _min = 0;
    float _max = 0;
};

class PhysicsJointDistance : public PhysicsJoint {
public:
    static PhysicsJointDistance* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
    // Before the constraint exists: the present distance of the anchors.
    float getDistance() const;
    void setDistance(float distance);

protected:
    bool createConstraints() override;
    Vec2 _anchr1;
    Vec2 _anchr2;
    float _distance = -1; // set before the constraint exists; -1: none
};

class PhysicsJointSpring : public PhysicsJoint {
public:
    static PhysicsJointSpring* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                         float stiffness, float damping);
    Vec2 getAnchr1() const { return getVect(chipmunk::Property::SpringAnchr1, _anchr1); }
    void setAnchr1(const Vec2& anchr) { setVect(chipmunk::Property::SpringAnchr1, anchr, &_anchr1); }
    Vec2 getAnchr2() const { return getVect(chipmunk::Property::SpringAnchr2, _anchr2); }
    void setAnchr2(const Vec2& anchr) { setVect(chipmunk::Property::SpringAnchr2, anchr, &_anchr2); }
    // Before the constraint exists: the present distance of the anchors.
    float getRestLength() const;
    void setRestLength(float restLength);
    float getStiffness() const { return getFloat(chipmunk::Property::SpringStiffness, _stiffness); }
    void setStiffness(float stiffness) { setFloat(chipmunk::Property::SpringStiffness, stiffness, &_stiffness); }
    float getDamping() const { return getFloat(chipmunk::Property::SpringDamping, _damping); }
    void setDamping(float damping) { setFloat(chipmunk::Property::SpringDamping, damping, &_damping); }

protected:
    bool createConstraints() override;
    float presentDistance() const;
    Vec2 _anchr1;
    Vec2 _anchr2;
    float _stiffness = 0;
    float _damping = 0;
    float _restLength = -1; // set before the constraint exists; -1: none
};

class PhysicsJointGroove : public PhysicsJoint {
public:
    static PhysicsJointGroove* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA, const Vec2& grooveB,
                                         const Vec2& anchr2);
    Vec2 getGrooveA() const { return getVect(chipmunk::Property::GrooveA, _grooveA); }
    void setGrooveA(const Vec2& groove) { setVect(chipmunk::Property::GrooveA, groove, &_grooveA); }
    Vec2 getGrooveB() const { return getVect(chipmunk::Property::GrooveB, _grooveB); }
    void setGrooveB(const Vec2& groove) { setVect(chipmunk::Property::GrooveB, groove, &_grooveB); }
    Vec2 getAnchr2() const { return getVect(chipmunk::Property::GrooveAnchr2, _anchr2); }
    void setAnchr2(const Vec2& anchr) { setVect(chipmunk::Property::GrooveAnchr2, anchr, &_anchr2); }

protected:
    bool createConstraints() override;
    Vec2 _grooveA;
    Vec2 _grooveB;
    Vec2 _anchr2;
};

class PhysicsJointRotarySpring : public PhysicsJoint {
public:
    static PhysicsJointRotarySpring* construct(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping);
    // Radians; before the constraint exists: the bodies' present difference.
    float getRestAngle() const;
    void setRestAngle(float restAngle);
    float getStiffness() const { return getFloat(chipmunk::Property::RotarySpringStiffness, _stiffness); }
    void setStiffness(float stiffness) { setFloat(chipmunk::Property::RotarySpringStiffness, stiffness, &_stiffness); }
    float getDamping() const { return getFloat(chipmunk::Property::RotarySpringDamping, _damping); }
    void setDamping(float damping) { setFloat(chipmunk::Property::RotarySpringDamping, damping, &_damping); }

protected:
    bool createConstraints() override;
    double presentAngle() const;
    float _stiffness = 0;
    float _damping = 0;
    bool _restAngleSet = false;
    float _restAngle = 0;
};

class PhysicsJointRotaryLimit : public PhysicsJoint {
public:
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b, float min, float max);
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b);
    float getMin() const { return getFloat(chipmunk::Property::RotaryLimitMin, _min); }
    void setMin(float min) { setFloat(chipmunk::Property::RotaryLimitMin, min, &_min); }
    float getMax() const { return getFloat(chipmunk::Property::RotaryLimitMax, _max); }
    void setMax(float max) { setFloat(chipmunk::Property::RotaryLimitMax, max, &_max); }

protected:
    bool createConstraints() override;
    float _min = 0;
    float _max = 0;
};

class PhysicsJointRatchet : public PhysicsJoint {
public:
    static PhysicsJointRatchet* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);
    // The library starts the angle at 0.
    float getAngle() const { return getFloat(chipmunk::Property::RatchetAngle, _angle); }
    void setAngle(float angle) { setFloat(chipmunk::Property::RatchetAngle, angle, &_angle); }
    float getPhase() const { return getFloat(chipmunk::Property::RatchetPhase, _phase); }
    void setPhase(float phase) { setFloat(chipmunk::Property::RatchetPhase, phase, &_phase); }
    float getRatchet() const { return getFloat(chipmunk::Property::RatchetRatchet, _ratchet); }
    void setRatchet(float ratchet) { setFloat(chipmunk::Property::RatchetRatchet, ratchet, &_ratchet); }

protected:
    bool createConstraints() override;
    float _phase = 0;
    float _ratchet = 0;
    float _angle = 0;
    bool _angleSet = false;
};

class PhysicsJointGear : public PhysicsJoint {
public:
    static PhysicsJointGear* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);
    float getPhase() const { return getFloat(chipmunk::Property::GearPhase, _phase); }
    void setPhase(float phase) { setFloat(chipmunk::Property::GearPhase, phase, &_phase); }
    float getRatio() const { return getFloat(chipmunk::Property::GearRatio, _ratio); }
    void setRatio(float ratio) { setFloat(chipmunk::Property::GearRatio, ratio, &_ratio); }

protected:
    bool createConstraints() override;
    float _phase = 0;
    float _ratio = 0;
};

class PhysicsJointMotor : public PhysicsJoint {
public:
    static PhysicsJointMotor* construct(PhysicsBody* a, PhysicsBody* b, float rate);
    float getRate() const { return getFloat(chipmunk::Property::MotorRate, _rate); }
    void setRate(float rate) { setFloat(chipmunk::Property::MotorRate, rate, &_rate); }

protected:
    bool createConstraints() override;
    float _rate = 0;
};

} // namespace tess
