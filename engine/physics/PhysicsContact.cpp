/*
 * Turns a dispatched contact event into listener callbacks and stores their answers on the
 * contact. onEvent picks a branch by event code, asks the virtual hitTest whether the pair
 * concerns this listener, and then calls the matching callback. Begin and pre-solve refresh the
 * contact's geometry snapshot first; post-solve and separate leave it alone. The solve views hold
 * nothing but the arbiter pointer, so the arbiter has to be set on the contact before dispatch.
 * Filtered listeners differ from the base in hitTest and in what create and clone carry over.
 */
#include "engine/physics/PhysicsContact.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsHelper.h"
#include "engine/physics/PhysicsShape.h"

#include <algorithm>
#include <new>

namespace tess {

// Contacts are built with this name and listeners register under it, so both sides have to use the
// same constant for events to arrive.
const char* PHYSICSCONTACT_EVENT_NAME = "PhysicsContactEvent";

// ---- contact ----

PhysicsContact::PhysicsContact() : EventCustom(PHYSICSCONTACT_EVENT_NAME) {}

// Both snapshots belong to the contact, so pointers from getContactData and getPreviousContactData
// end with it. Either may still be null here, which delete accepts.
PhysicsContact::~PhysicsContact() {
    delete _contactData;
    delete _preContactData;
}

// Answers null when allocation fails or a shape is null. The result comes from plain new and is
// not autoreleased, so the caller has to delete it.
PhysicsContact* PhysicsContact::construct(PhysicsShape* a, PhysicsShape* b) {
    auto* contact = new (std::nothrow) PhysicsContact();
    if (contact && contact->init(a, b)) {
        return contact;
    }
    delete contact;
    return nullptr;
}

bool PhysicsContact::init(PhysicsShape* a, PhysicsShape* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    _shapeA = a;
    _shapeB = b;
    return true;
}

// Shifts the snapshots by one: after the first call the previous one is null, after the second it
// holds the first call's geometry. Without an arbiter both stay as they were.
void PhysicsContact::generateContactData() {
    if (_contactInfo == nullptr) {
        return;
    }
    // The older snapshot has to be freed before its pointer is overwritten. A caller still holding
    // the pointer from getPreviousContactData loses it here, while the one from getContactData
    // lives on as the previous snapshot.
    delete _preContactData;
    _preContactData = _contactData;
    _contactData = new (std::nothrow) PhysicsContactData();
    if (_contactData == nullptr) {
        return;
    }
    _contactData->count = chipmunk::arbiterGetCount(_contactInfo);
    // The count is kept as reported while the copy stops at the array's end: a report of 6 would
    // fill 4 points and leave count at 6.
    for (int i = 0; i < _contactData->count && i < PhysicsContactData::POINT_MAX; ++i) {
        _contactData->points[i] = PhysicsHelper::cpv2point(chipmunk::arbiterGetPoint(_contactInfo, i));
    }
    // With no contact point there is no direction to ask the library for, so the normal is zero.
    _contactData->normal =
        _contactData->count > 0 ? PhysicsHelper::cpv2point(chipmunk::arbiterGetNormal(_contactInfo)) : Vec2::ZERO;
}

// ---- solve views ----

float PhysicsContactPreSolve::getRestitution() const {
    return PhysicsHelper::cpfloat2float(chipmunk::arbiterGetElasticity(_contactInfo));
}
float PhysicsContactPreSolve::getFriction() const {
    return PhysicsHelper::cpfloat2float(chipmunk::arbiterGetFriction(_contactInfo));
}
Vec2 PhysicsContactPreSolve::getSurfaceVelocity() const {
    return PhysicsHelper::cpv2point(chipmunk::arbiterGetSurfaceVelocity(_contactInfo));
}
// The write goes to the arbiter, not to either shape, so the shapes' own material values stay
// unchanged.
void PhysicsContactPreSolve::setRestitution(float restitution) {
    chipmunk::arbiterSetElasticity(_contactInfo, restitution);
}
void PhysicsContactPreSolve::setFriction(float friction) { chipmunk::arbiterSetFriction(_contactInfo, friction); }
void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity) {
    chipmunk::arbiterSetSurfaceVelocity(_contactInfo, PhysicsHelper::point2cpv(velocity));
}
void PhysicsContactPreSolve::ignore() { chipmunk::arbiterIgnore(_contactInfo); }

float PhysicsContactPostSolve::getRestitution() const {
    return PhysicsHelper::cpfloat2float(chipmunk::arbiterGetElasticity(_contactInfo));
}
float PhysicsContactPostSolve::getFriction() const {
    return PhysicsHelper::cpfloat2float(chipmunk::arbiterGetFriction(_contactInfo));
}
Vec2 PhysicsContactPostSolve::getSurfaceVelocity() const {
    return PhysicsHelper::cpv2point(chipmunk::arbiterGetSurfaceVelocity(_contactInfo));
}

// ---- listeners ----

EventListenerPhysicsContact::EventListenerPhysicsContact() = default;
EventListenerPhysicsContact::~EventListenerPhysicsContact() = default;

// The lambda captures a bare this, so it must not be called after the listener is destroyed.
bool EventListenerPhysicsContact::init() {
    return EventListenerCustom::init(PHYSICSCONTACT_EVENT_NAME, [this](EventCustom* event) { onEvent(event); });
}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    return initAutoreleased(new (std::nothrow) EventListenerPhysicsContact());
}

// The base listener accepts every pair; subclasses narrow this, and onEvent needs no knowledge of
// the filter.
bool EventListenerPhysicsContact::hitTest(PhysicsShape* /*shapeA*/, PhysicsShape* /*shapeB*/) { return true; }

bool EventListenerPhysicsContact::checkAvailable() {
    if (!onContactBegin && !onContactPreSolve && !onContactPostSolve && !onContactSeparate) {
        assertFailed("Invalid PhysicsContactListener.");
        return false;
    }
    return true;
}

// The std::function objects are copied, so reassigning a callback on one listener later leaves the
// other alone. Objects captured by pointer or reference remain shared.
void EventListenerPhysicsContact::copyCallbacksTo(EventListenerPhysicsContact* other) const {
    other->onContactBegin = onContactBegin;
    other->onContactPreSolve = onContactPreSolve;
    other->onContactPostSolve = onContactPostSolve;
    other->onContactSeparate = onContactSeparate;
}

// Going through create gives the copy its own registration lambda bound to its own this; copying
// the original's lambda would send events back to the original.
EventListenerPhysicsContact* EventListenerPhysicsContact::clone() {
    EventListenerPhysicsContact* copy = create();
    if (copy) {
        copyCallbacksTo(copy);
    }
    return copy;
}

void EventListenerPhysicsContact::onEvent(EventCustom* event) {
    // Anything may dispatch a custom event under this name, so events that are not contacts are
    // dropped here.
    auto* contact = dynamic_cast<PhysicsContact*>(event);
    if (contact == nullptr) {
        return;
    }
    switch (contact->getEventCode()) {
    case PhysicsContact::EventCode::BEGIN: {
        // The answer is stored even when the callback is missing or hitTest refuses the pair. Each
        // listener therefore overwrites the result of the one before: false from the first and a
        // skipped second leave true.
        bool answer = true;
        if (onContactBegin && hitTest(contact->getShapeA(), contact->getShapeB())) {
            contact->generateContactData();
            answer = onContactBegin(*contact);
        }
        contact->setResult(answer);
        break;
    }
    case PhysicsContact::EventCode::PRESOLVE: {
        bool answer = true;
        if (onContactPreSolve && hitTest(contact->getShapeA(), contact->getShapeB())) {
            // The view lives on the stack for this one call, so a callback must not keep a
            // reference to it.
            PhysicsContactPreSolve solve(contact->getContactInfo());
            contact->generateContactData();
            answer = onContactPreSolve(*contact, solve);
        }
        contact->setResult(answer);
        break;
    }
    // No result is written in this branch, and getContactData still shows the geometry taken by
    // the last begin or pre-solve callback that ran.
    case PhysicsContact::EventCode::POSTSOLVE:
        if (onContactPostSolve && hitTest(contact->getShapeA(), contact->getShapeB())) {
            const PhysicsContactPostSolve solve(contact->getContactInfo());
            onContactPostSolve(*contact, solve);
        }
        break;
    case PhysicsContact::EventCode::SEPARATE:
        if (onContactSeparate && hitTest(contact->getShapeA(), contact->getShapeB())) {
            onContactSeparate(*contact);
        }
        break;
    default:
        break;
    }
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::create(PhysicsBody* bodyA,
                                                                                     PhysicsBody* bodyB) {
    auto* listener = initAutoreleased(new (std::nothrow) EventListenerPhysicsContactWithBodies());
    if (listener) {
        listener->_a = bodyA;
        listener->_b = bodyB;
    }
    return listener;
}

// The order of the shapes in a contact is not fixed by the filter, so both are tried: with bodies
// P and Q, a contact of Q's shape and P's shape matches through the second half. The stored bodies
// are compared by address and not dereferenced.
bool EventListenerPhysicsContactWithBodies::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
    return (shapeA->getBody() == _a && shapeB->getBody() == _b) ||
           (shapeA->getBody() == _b && shapeB->getBody() == _a);
}

// The override keeps the filter when a listener is cloned through a base pointer; the base clone
// would yield one that accepts every pair.
EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::clone() {
    auto* copy = create(_a, _b);
    if (copy) {
        copyCallbacksTo(copy);
    }
    return copy;
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::create(PhysicsShape* shapeA,
                                                                                     PhysicsShape* shapeB) {
    auto* listener = initAutoreleased(new (std::nothrow) EventListenerPhysicsContactWithShapes());
    if (listener) {
        listener->_a = shapeA;
        listener->_b = shapeB;
    }
    return listener;
}

// Matches exactly these two shapes in either order; other shapes of the same bodies do not count.
bool EventListenerPhysicsContactWithShapes::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
    return (shapeA == _a && shapeB == _b) || (shapeA == _b && shapeB == _a);
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::clone() {
    auto* copy = create(_a, _b);
    if (copy) {
        copyCallbacksTo(copy);
    }
    return copy;
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::create(int group) {
    auto* listener = initAutoreleased(new (std::nothrow) EventListenerPhysicsContactWithGroup());
    if (listener) {
        listener->_group = group;
    }
    return listener;
}

// One member of the group is enough, unlike the pair filters: for group 3, shapes in groups 3 and
// 5 match, shapes in 4 and 5 do not.
bool EventListenerPhysicsContactWithGroup::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
    return shapeA->getGroup() == _group || shapeB->getGroup() == _group;
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::clone() {
    auto* copy = create(_group);
    if (copy) {
        copyCallbacksTo(copy);
    }
    return copy;
}

} // namespace tess
