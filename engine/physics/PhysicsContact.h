// tess::PhysicsContact and the contact listeners.
//
// One PhysicsContact lives per touching pair of shapes, from the moment the
// pair starts touching until it separates; the world dispatches it as the
// custom event "PhysicsContactEvent" with the code of the moment (begin,
// pre-solve, post-solve, separate). A contact listener turns the event into
// up to four callbacks; the answers of the begin and pre-solve callbacks go
// back to the world through the contact's result, the last listener called
// deciding. The filtered listeners call back only for given bodies, given
// shapes or a group.
//
// Ownership: the world creates and deletes contacts; listeners are counted
// engine objects (create answers them autoreleased). Main thread only,
// inside the world's calls into the library.
#pragma once

#include "engine/base/EventCustom.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/math/Vec2.h"
#include "engine/physics/chipmunk/Chipmunk.h"

#include <functional>
#include <string>

namespace tess {

class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;

extern const char* PHYSICSCONTACT_EVENT_NAME;

struct PhysicsContactData {
    static constexpr int POINT_MAX = 4;
    Vec2 points[POINT_MAX];
    int count = 0; // as reported; read at most POINT_MAX points
    Vec2 normal;
};

class PhysicsContact : public EventCustom {
public:
    enum class EventCode { NONE, BEGIN, PRESOLVE, POSTSOLVE, SEPARATE };

    static PhysicsContact* construct(PhysicsShape* a, PhysicsShape* b);
    ~PhysicsContact() override;

    PhysicsShape* getShapeA() const { return _shapeA; }
    PhysicsShape* getShapeB() const { return _shapeB; }
    const PhysicsContactData* getContactData() const { return _contactData; }
    const PhysicsContactData* getPreviousContactData() const { return _preContactData; }
    EventCode getEventCode() const { return _eventCode; }
    PhysicsWorld* getWorld() const { return _world; }

    // Copies the arbiter's present geometry, keeping the one before.
    void generateContactData();

    void setEventCode(EventCode code) { _eventCode = code; }
    void setWorld(PhysicsWorld* world) { _world = world; }
    bool isNotificationEnabled() const { return _notificationEnable; }
    void setNotificationEnable(bool enable) { _notificationEnable = enable; }
    void setResult(bool result) { _result = result; }
    // The stored result; the flag is true again afterwards.
    bool resetResult() {
        const bool result = _result;
        _result = true;
        return result;
    }
    void setContactInfo(chipmunk::Arbiter* arbiter) { _contactInfo = arbiter; }
    chipmunk::Arbiter* getContactInfo() const { return _contactInfo; }

private:
    PhysicsContact();
    bool init(PhysicsShape* a, PhysicsShape* b);

    PhysicsWorld* _world = nullptr;
    PhysicsShape* _shapeA = nullptr;
    PhysicsShape* _shapeB = nullptr;
    EventCode _eventCode = EventCode::NONE;
    bool _notificationEnable = true;
    bool _result = true;
    chipmunk::Arbiter* _contactInfo = nullptr;
    PhysicsContactData* _contactData = nullptr;
    PhysicsContactData* _preContactData = nullptr;
};

// The pair's values for the present step, read and written in place.
class PhysicsContactPreSolve {
public:
    explicit PhysicsContactPreSolve(chipmunk::Arbiter* arbiter) : _contactInfo(arbiter) {}
    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;
    void setRestitution(float restitution);
    void setFriction(float friction);
    void setSurfaceVelocity(const Vec2& velocity);
    // The pair is ignored until it separates.
    void ignore();

private:
    chipmunk::Arbiter* _contactInfo;
};

class PhysicsContactPostSolve {
public:
    explicit PhysicsContactPostSolve(chipmunk::Arbiter* arbiter) : _contactInfo(arbiter) {}
    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;

private:
    chipmunk::Arbiter* _contactInfo;
};

class EventListenerPhysicsContact : public EventListenerCustom {
public:
    static EventListenerPhysicsContact* create();
    ~EventListenerPhysicsContact() override;

    // "Invalid PhysicsContactListener." when no callback is set.
    bool checkAvailable() override;
    EventListenerPhysicsContact* clone() override;
    virtual bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB);

    std::function<bool(PhysicsContact& contact)> onContactBegin;
    std::function<bool(PhysicsContact& contact, PhysicsContactPreSolve& solve)> onContactPreSolve;
    std::function<void(PhysicsContact& contact, const PhysicsContactPostSolve& solve)> onContactPostSolve;
    std::function<void(PhysicsContact& contact)> onContactSeparate;

    bool init();

protected:
    EventListenerPhysicsContact();
    void onEvent(EventCustom* event);
    void copyCallbacksTo(EventListenerPhysicsContact* other) const;
};

class EventListenerPhysicsContactWithBodies : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithBodies* create(PhysicsBody* bodyA, PhysicsBody* bodyB);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithBodies* clone() override;

protected:
    PhysicsBody* _a = nullptr; // not retained
    PhysicsBody* _b = nullptr;
};

class EventListenerPhysicsContactWithShapes : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithShapes* create(PhysicsShape* shapeA, PhysicsShape* shapeB);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithShapes* clone() override;

protected:
    PhysicsShape* _a = nullptr; // not retained
    PhysicsShape* _b = nullptr;
};

class EventListenerPhysicsContactWithGroup : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithGroup* create(int group);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithGroup* clone() override;

protected:
    int _group = 0;
};

} // namespace tess
