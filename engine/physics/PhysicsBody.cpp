/*
 * Wraps one Chipmunk body as an engine object that keeps its shapes and joints and converts units
 * and signs between the two. Mass and moment are stored here first and passed to the library only
 * when the body's state lets them count, so making the body dynamic or letting it rotate again
 * restores them. Shapes can add their mass and moment on joining and take them back on leaving.
 * Shape changes and static/dynamic changes are checked against a space that is in the middle of a
 * step. Positions and rotations are reported without the configured offsets, which are present
 * only in the library's values.
 */
#include "engine/physics/PhysicsBody.h"

#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsHelper.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <new>

namespace tess {

namespace {

// addMass and addMoment fall back to these two values when the total would drop to zero or below,
// so a simulated body keeps a positive mass and moment.
constexpr float kDefaultMass = 1.0f;
constexpr float kDefaultMoment = 200.0f;
// In double precision: the body's angle is kept as the physics library's
// double (MathBase.h's float constants would round it).
constexpr double kPiDouble = 3.141592653589793;
constexpr double kDegreesToRadiansDouble = 0.017453292519943295;

// Hands the creation reference to the autorelease pool: a caller that wants to keep the body must
// retain it. Null passes through.
PhysicsBody* finish(PhysicsBody* body) {
    if (body) {
        body->autorelease();
    }
    return body;
}

} // namespace

// ---- creation ----

bool PhysicsBody::init() {
    // Reads _mass and _moment as they are now, so the factories store the caller's values before
    // they call init.
    _cpBody = chipmunk::bodyNew(PhysicsHelper::float2cpfloat(_mass), PhysicsHelper::float2cpfloat(_moment));
    return _cpBody != nullptr;
}

PhysicsBody* PhysicsBody::create() {
    auto* body = new (std::nothrow) PhysicsBody();
    if (body && body->init()) {
        return finish(body);
    }
    // Reached with null when the allocation failed, which delete accepts, or with a body whose
    // init failed.
    delete body;
    return nullptr;
}

PhysicsBody* PhysicsBody::create(float mass) {
    TESS_CHECK(mass > 0, "Mass must be positive and non-zero.", nullptr);
    auto* body = new (std::nothrow) PhysicsBody();
    if (body) {
        body->_mass = mass;
        // Marks the mass as chosen by the caller, so shapes add to it. A body created with mass 5
        // that gets a shape of mass 2 weighs 7, while one still on the default mass would weigh 2.
        body->_massDefault = false;
        if (body->init()) {
            return finish(body);
        }
    }
    delete body;
    return nullptr;
}

PhysicsBody* PhysicsBody::create(float mass, float moment) {
    TESS_CHECK(mass > 0, "Mass must be positive and non-zero.", nullptr);
    TESS_CHECK(moment > 0, "Moment of Inertia must be positive and non-zero.", nullptr);
    auto* body = new (std::nothrow) PhysicsBody();
    if (body) {
        body->_mass = mass;
        body->_moment = moment;
        body->_massDefault = false;
        body->_momentDefault = false;
        if (body->init()) {
            return finish(body);
        }
    }
    delete body;
    return nullptr;
}

namespace {
// A body made with one shape; static for the edge kinds.
PhysicsBody* withShape(PhysicsShape* shape, bool edge) {
    // The body starts on the default mass and moment, which the first finite shape replaces rather
    // than adds to. An edge body is made static only after its shape has joined.
    PhysicsBody* body = PhysicsBody::create();
    if (body == nullptr) {
        return nullptr;
    }
    body->addShape(shape, true);
    if (edge) {
        body->setDynamic(false);
    }
    return body;
}
} // namespace

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    return withShape(PhysicsShapeCircle::create(radius, material, offset), false);
}
PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    return withShape(PhysicsShapeBox::create(size, material, offset), false);
}
PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    return withShape(PhysicsShapePolygon::create(points, count, material, offset), false);
}
PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float border) {
    return withShape(PhysicsShapeEdgeSegment::create(a, b, material, border), true);
}
PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
    return withShape(PhysicsShapeEdgeBox::create(size, material, border, offset), true);
}
PhysicsBody* PhysicsBody::createEdgePolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                            float border) {
    return withShape(PhysicsShapeEdgePolygon::create(points, count, material, border), true);
}
PhysicsBody* PhysicsBody::createEdgeChain(const Vec2* points, int count, const PhysicsMaterial& material,
                                          float border) {
    return withShape(PhysicsShapeEdgeChain::create(points, count, material, border), true);
}

PhysicsBody::~PhysicsBody() {
    // The joints die with the body; each leaves the other body and any world
    // that still lists it first, so nothing is built on a freed body later.
    const std::vector<PhysicsJoint*> joints = _joints;
    // The loop runs over the copy, so a removeJoint call on this body meanwhile finds an empty
    // list and cannot disturb the iteration.
    _joints.clear();
    for (PhysicsJoint* joint : joints) {
        // Picks the end of the joint that is not this body; it may be null.
        PhysicsBody* other = joint->getBodyA() == this ? joint->getBodyB() : joint->getBodyA();
        if (other) {
            other->removeJoint(joint);
        }
        PhysicsWorld::forgetJoint(joint);
        delete joint;
    }
    // Shapes kept alive elsewhere go back to the shared body.
    for (PhysicsShape* shape : _shapes) {
        shape->_body = nullptr;
        // The library shapes still point at _cpBody, which is freed below, so they must be moved
        // to another body first.
        for (chipmunk::Shape* cpShape : shape->_cpShapes) {
            chipmunk::shapeSetBody(cpShape, s_sharedBody);
        }
    }
    if (_cpBody) {
        chipmunk::bodyFree(_cpBody);
    }
}

// ---- shapes ----

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
    if (shape == nullptr) {
        return nullptr;
    }
    // A shape already on this body is returned untouched, so its mass and moment are not counted
    // twice.
    if (_shapes.contains(shape)) {
        return shape;
    }
    TESS_CHECK(!spaceLocked(), "A shape cannot join a body during a step", nullptr);
    TESS_CHECK(shape->_body == nullptr || !shape->_body->spaceLocked(), "A shape cannot leave a body during a step",
               nullptr);
    // Held across the move: its former body may hold the last reference.
    shape->retain();
    shape->setBody(this);
    if (addMassAndMoment) {
        // The area grows before addMass runs, because addMass derives the density from it: on a
        // default body, a shape of area 10 and mass 5 gives 5 / 10 = 0.5.
        _area += shape->getArea();
        addMass(shape->getMass());
        addMoment(shape->getMoment());
    }
    // A body can belong to a world without being in its space. The shape is then only listed on
    // the body here.
    if (_world && _world->isBodyInSpace(this)) {
        _world->addShape(shape);
    }
    _shapes.pushBack(shape);
    // The list now holds its own reference, so the temporary one can go.
    shape->release();
    return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment) {
    if (shape == nullptr || !_shapes.contains(shape)) {
        return;
    }
    TESS_CHECK(!spaceLocked(), "A shape cannot leave a body during a step");
    // Detaching comes before erasing because the list may hold the last reference to the shape.
    detachShape(shape, reduceMassAndMoment);
    _shapes.eraseObject(shape);
}

// Undoes a shape's share of the body but leaves it in _shapes. The caller erases it afterwards,
// which lets removeAllShapes call this while it walks the list.
void PhysicsBody::detachShape(PhysicsShape* shape, bool reduceMassAndMoment) {
    if (reduceMassAndMoment) {
        // As in addShape, the area changes first so that addMass computes the density from the new
        // area.
        _area -= shape->getArea();
        addMass(-shape->getMass());
        addMoment(-shape->getMoment());
    }
    if (_world) {
        _world->removeShape(shape);
    }
    // Cleared beforehand so that setBody finds no former body on the shape.
    shape->_body = nullptr;
    shape->setBody(nullptr);
}

void PhysicsBody::removeShape(int tag, bool reduceMassAndMoment) {
    for (PhysicsShape* shape : _shapes) {
        // Only the first shape with the tag is removed. The return right after it is needed, since
        // the erase invalidates this loop's iterators.
        if (shape->getTag() == tag) {
            removeShape(shape, reduceMassAndMoment);
            return;
        }
    }
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment) {
    TESS_CHECK(!spaceLocked(), "A shape cannot leave a body during a step");
    for (PhysicsShape* shape : _shapes) {
        detachShape(shape, reduceMassAndMoment);
    }
    // Emptied in one go after the loop; erasing inside it would break the iteration.
    _shapes.clear();
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
    for (PhysicsShape* shape : _shapes) {
        if (shape->getTag() == tag) {
            return shape;
        }
    }
    return nullptr;
}

// A body without a world is never locked.
bool PhysicsBody::spaceLocked() const { return _world && chipmunk::spaceIsLocked(_world->getSpace()); }

// ---- mass and moment ----

void PhysicsBody::setMass(float mass) {
    // Zero and negative masses are ignored without a message, and the old mass stays.
    if (mass <= 0) {
        return;
    }
    _mass = mass;
    _massDefault = false;
    if (mass == PHYSICS_INFINITY) {
        _density = PHYSICS_INFINITY;
    } else {
        // A body with no area gets density 0 instead of a division by zero.
        _density = _area > 0 ? _mass / _area : 0;
    }
    // A static body only records the mass; setDynamic passes it to the library when the body
    // becomes dynamic.
    if (_dynamic) {
        chipmunk::bodySetMass(_cpBody, PhysicsHelper::float2cpfloat(_mass));
    }
}

// Adds a shape's share, or takes it away when negative. One infinite share makes the whole body
// infinite.
void PhysicsBody::addMass(float mass) {
    if (mass == PHYSICS_INFINITY) {
        _mass = PHYSICS_INFINITY;
        _massDefault = false;
        _density = PHYSICS_INFINITY;
    } else if (mass == -PHYSICS_INFINITY) {
        // Taking away an infinite share changes nothing, so the body keeps its infinite mass after
        // that shape has left.
        return;
    } else {
        // The default mass is a placeholder and is dropped before the first real share is added.
        if (_massDefault) {
            _mass = 0;
            _massDefault = false;
        }
        // Removing a shape of mass 5 from a body of mass 5 leaves 0, so the mass returns to 1 and
        // is flagged as default. A shape of mass 3 added next then gives 3, not 4.
        if (_mass + mass > 0) {
            _mass += mass;
        } else {
            _mass = kDefaultMass;
            _massDefault = true;
        }
        _density = _area > 0 ? _mass / _area : 0;
    }
    if (_dynamic) {
        chipmunk::bodySetMass(_cpBody, PhysicsHelper::float2cpfloat(_mass));
    }
}

void PhysicsBody::setMoment(float moment) {
    // A moment of zero or less is accepted only while it is not in use, that is, when the body is
    // static or its rotation is disabled.
    TESS_CHECK(moment > 0 || !(_rotationEnabled && _dynamic), "Moment of Inertia must be positive and non-zero.");
    _moment = moment;
    _momentDefault = false;
    if (_rotationEnabled && _dynamic) {
        chipmunk::bodySetMoment(_cpBody, PhysicsHelper::float2cpfloat(_moment));
    }
}

void PhysicsBody::addMoment(float moment) {
    if (moment == PHYSICS_INFINITY) {
        _moment = PHYSICS_INFINITY;
        _momentDefault = false;
    } else if (moment == -PHYSICS_INFINITY) {
        // An infinite moment therefore outlives the shape that brought it, until setMoment
        // replaces it; finite shares leave it unchanged too.
        return;
    } else if (_moment != PHYSICS_INFINITY) {
        if (_momentDefault) {
            _moment = 0;
            _momentDefault = false;
        }
        // Works like addMass: 30 minus 30 falls back to the default 200, and a following share of
        // 45 gives 45.
        if (_moment + moment > 0) {
            _moment += moment;
        } else {
            _moment = kDefaultMoment;
            _momentDefault = true;
        }
    }
    if (_rotationEnabled && _dynamic) {
        chipmunk::bodySetMoment(_cpBody, PhysicsHelper::float2cpfloat(_moment));
    }
}

// ---- state ----

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic == _dynamic) {
        return;
    }
    chipmunk::Space* space = _world ? _world->getSpace() : nullptr;
    TESS_CHECK(space == nullptr || !chipmunk::spaceIsLocked(space),
               "A body cannot change between static and dynamic during a step");
    _dynamic = dynamic;
    // An infinite moment keeps torques from turning the body while rotation is disabled; _moment
    // itself keeps the real value.
    const double moment = PhysicsHelper::float2cpfloat(_rotationEnabled ? _moment : PHYSICS_INFINITY);
    if (!dynamic) {
        // A body inside a space has to be converted through the space, which keeps static and
        // simulated bodies apart. Outside one, changing the body alone is enough.
        if (space && chipmunk::spaceContainsBody(space, _cpBody)) {
            chipmunk::spaceConvertBodyToStatic(space, _cpBody);
        } else {
            chipmunk::bodySetStatic(_cpBody);
        }
    } else if (space && _enabled) {
        // Made static inside the world, or static when it joined: either way
        // its shapes are in the space and the body goes back in, simulated.
        chipmunk::spaceConvertBodyToDynamic(space, _cpBody, PhysicsHelper::float2cpfloat(_mass), moment);
    } else {
        // Without a world, or while disabled, the body is only given its stored mass and moment
        // and does not enter a space here.
        chipmunk::bodySetDynamic(_cpBody, PhysicsHelper::float2cpfloat(_mass), moment);
    }
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (_rotationEnabled == enable) {
        return;
    }
    // _moment is left alone, so a body with moment 50 gets an infinite one while disabled and 50
    // again when rotation is enabled.
    chipmunk::bodySetMoment(_cpBody, PhysicsHelper::float2cpfloat(enable ? _moment : PHYSICS_INFINITY));
    _rotationEnabled = enable;
}

void PhysicsBody::setGravityEnable(bool enable) {
    _gravityEnabled = enable;
    chipmunk::bodySetGravityEnabled(_cpBody, enable);
}

void PhysicsBody::setEnable(bool enable) {
    if (_enabled == enable) {
        return;
    }
    // Without a world only the flag changes. With one, the world adds or removes the body now or
    // later, as the space allows.
    _enabled = enable;
    if (_world) {
        if (enable) {
            _world->addBodyOrDelay(this);
        } else {
            _world->removeBodyOrDelay(this);
        }
    }
}

bool PhysicsBody::isResting() const { return chipmunk::bodyIsSleeping(_cpBody); }

void PhysicsBody::setResting(bool rest) const {
    const bool sleeping = chipmunk::bodyIsSleeping(_cpBody);
    // Asking for the state the body is already in does nothing, so the conditions below apply only
    // to a body that is awake.
    if (rest && !sleeping) {
        chipmunk::Space* space = _world ? _world->getSpace() : nullptr;
        TESS_CHECK(space && chipmunk::spaceContainsBody(space, _cpBody) && !chipmunk::spaceIsLocked(space) &&
                       chipmunk::spaceSleepEnabled(space) && _dynamic,
                   "A body can rest only in a space that lets bodies sleep, outside a step");
        chipmunk::bodySleep(_cpBody);
    } else if (!rest && sleeping) {
        chipmunk::bodyActivate(_cpBody);
    }
}

void PhysicsBody::removeFromWorld() {
    if (_world) {
        _world->removeBody(this);
    }
}

// ---- motion ----

void PhysicsBody::applyForce(const Vec2& force) { applyForce(force, Vec2::ZERO); }

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
    // Forces on a static body or one of infinite mass are dropped without a message.
    if (_dynamic && _mass != PHYSICS_INFINITY) {
        chipmunk::bodyApplyForce(_cpBody, PhysicsHelper::point2cpv(force), PhysicsHelper::point2cpv(offset));
    }
}

void PhysicsBody::resetForces() { chipmunk::bodyResetForces(_cpBody); }

void PhysicsBody::applyImpulse(const Vec2& impulse) { applyImpulse(impulse, Vec2()); }

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    chipmunk::bodyApplyImpulse(_cpBody, PhysicsHelper::point2cpv(impulse), PhysicsHelper::point2cpv(offset));
}

void PhysicsBody::applyTorque(float torque) { chipmunk::bodySetTorque(_cpBody, PhysicsHelper::float2cpfloat(torque)); }

void PhysicsBody::setVelocity(const Vec2& velocity) {
    // The value is logged and dropped, not stored: unlike a mass set while static, it does not
    // appear when the body turns dynamic.
    if (!_dynamic) {
        log("physics warning: your can't set velocity for a static body.");
        return;
    }
    chipmunk::bodySetVel(_cpBody, PhysicsHelper::point2cpv(velocity));
}

Vec2 PhysicsBody::getVelocity() { return PhysicsHelper::cpv2point(chipmunk::bodyGetVel(_cpBody)); }

void PhysicsBody::setAngularVelocity(float velocity) {
    if (!_dynamic) {
        log("physics warning: your can't set angular velocity for a static body.");
        return;
    }
    chipmunk::bodySetAngVel(_cpBody, PhysicsHelper::float2cpfloat(velocity));
}

float PhysicsBody::getAngularVelocity() { return PhysicsHelper::cpfloat2float(chipmunk::bodyGetAngVel(_cpBody)); }

Vec2 PhysicsBody::getVelocityAtLocalPoint(const Vec2& point) {
    return PhysicsHelper::cpv2point(chipmunk::bodyGetVelAtLocalPoint(_cpBody, PhysicsHelper::point2cpv(point)));
}

Vec2 PhysicsBody::getVelocityAtWorldPoint(const Vec2& point) {
    return PhysicsHelper::cpv2point(chipmunk::bodyGetVelAtWorldPoint(_cpBody, PhysicsHelper::point2cpv(point)));
}

void PhysicsBody::setVelocityLimit(float limit) { chipmunk::bodySetVelLimit(_cpBody, limit); }
float PhysicsBody::getVelocityLimit() { return PhysicsHelper::cpfloat2float(chipmunk::bodyGetVelLimit(_cpBody)); }
void PhysicsBody::setAngularVelocityLimit(float limit) { chipmunk::bodySetAngVelLimit(_cpBody, limit); }
float PhysicsBody::getAngularVelocityLimit() {
    return PhysicsHelper::cpfloat2float(chipmunk::bodyGetAngVelLimit(_cpBody));
}

Vec2 PhysicsBody::world2Local(const Vec2& point) {
    return PhysicsHelper::cpv2point(chipmunk::bodyWorld2Local(_cpBody, PhysicsHelper::point2cpv(point)));
}

Vec2 PhysicsBody::local2World(const Vec2& point) {
    return PhysicsHelper::cpv2point(chipmunk::bodyLocal2World(_cpBody, PhysicsHelper::point2cpv(point)));
}

// ---- position and rotation ----

const Vec2& PhysicsBody::getPosition() {
    // Until setPosition has placed the body, its position comes from the node, converted to world
    // space through the parent. With no node either, the last value is returned.
    if (_positionInitDirty) {
        if (_node) {
            Node* parent = _node->getParent();
            _latestPosition = parent ? parent->convertToWorldSpace(_node->getPosition()) : _node->getPosition();
        }
    } else {
        const chipmunk::Vect p = chipmunk::bodyGetPos(_cpBody);
        // Takes off the offset that setPosition adds. With offset (10, 0), setting (100, 50) puts
        // the library body at (110, 50), and this returns (100, 50). The returned reference is to
        // a member that the next call overwrites.
        _latestPosition.x = static_cast<float>(p.x - _positionOffset.x);
        _latestPosition.y = static_cast<float>(p.y - _positionOffset.y);
    }
    return _latestPosition;
}

void PhysicsBody::setPosition(const Vec2& position) {
    _positionInitDirty = false;
    _recordedPosition = position;
    chipmunk::bodySetPos(_cpBody, PhysicsHelper::point2cpv(position + _positionOffset));
}

float PhysicsBody::getRotation() {
    const double angle = chipmunk::bodyGetAngle(_cpBody);
    // Converts again only when the library's angle has changed, so a rotation just set reads back
    // exactly, without rounding from the trip through radians.
    if (_recordedAngle != angle) {
        _recordedAngle = angle;
        // The sign flips and radians become degrees: an angle of -pi/2 is 90, and with a rotation
        // offset of 30 the result is 60.
        _recordedRotation = static_cast<float>(-angle * 180.0 / kPiDouble - _rotationOffset);
    }
    return _recordedRotation;
}

void PhysicsBody::setRotation(float rotation) {
    _recordedRotation = rotation;
    // The inverse of getRotation: 60 with offset 30 gives -90 degrees, or -pi/2. The same double
    // is recorded and handed over, which getRotation's exact comparison relies on.
    _recordedAngle = -static_cast<double>(rotation + _rotationOffset) * kDegreesToRadiansDouble;
    chipmunk::bodySetAngle(_cpBody, _recordedAngle);
}

void PhysicsBody::setPositionOffset(const Vec2& offset) {
    if (_positionOffset.equals(offset)) {
        return;
    }
    // Read while the old offset still applies. The reported position then stays the same and the
    // library body moves by the difference between the offsets.
    const Vec2 position = getPosition();
    _positionOffset = offset;
    setPosition(position);
}

void PhysicsBody::setRotationOffset(float rotation) {
    // Changes of half a degree or less are ignored, so going from 30 to 30.4 keeps 30.
    if (std::abs(_rotationOffset - rotation) > 0.5f) {
        // Read before the offset changes, so the reported rotation is kept: at 20, a new offset of
        // 30 turns the library body to -50 degrees.
        const float current = getRotation();
        _rotationOffset = rotation;
        setRotation(current);
    }
}

void PhysicsBody::setScale(float scaleX, float scaleY) {
    for (PhysicsShape* shape : _shapes) {
        shape->setScale(scaleX, scaleY);
    }
}

// ---- bitmasks ----

void PhysicsBody::setCategoryBitmask(int bitmask) {
    // Reaches only the shapes attached now; the body stores no mask for shapes added later. The
    // three setters below work the same way.
    for (PhysicsShape* shape : _shapes) {
        shape->setCategoryBitmask(bitmask);
    }
}
void PhysicsBody::setContactTestBitmask(int bitmask) {
    for (PhysicsShape* shape : _shapes) {
        shape->setContactTestBitmask(bitmask);
    }
}
void PhysicsBody::setCollisionBitmask(int bitmask) {
    for (PhysicsShape* shape : _shapes) {
        shape->setCollisionBitmask(bitmask);
    }
}
void PhysicsBody::setGroup(int group) {
    for (PhysicsShape* shape : _shapes) {
        shape->setGroup(group);
    }
}
// These getters report the first shape's value, even if the shapes differ. Without shapes,
// category and collision give -1, which has all bits set, and the other two give 0.
int PhysicsBody::getCategoryBitmask() const { return _shapes.empty() ? -1 : _shapes.front()->getCategoryBitmask(); }
int PhysicsBody::getContactTestBitmask() const { return _shapes.empty() ? 0 : _shapes.front()->getContactTestBitmask(); }
int PhysicsBody::getCollisionBitmask() const { return _shapes.empty() ? -1 : _shapes.front()->getCollisionBitmask(); }
int PhysicsBody::getGroup() const { return _shapes.empty() ? 0 : _shapes.front()->getGroup(); }

// ---- per step ----

void PhysicsBody::update(float delta) {
    // Static and sleeping bodies have no motion to damp.
    if (_node == nullptr || !_isDamping || !_dynamic || isResting()) {
        return;
    }
    // The factor is 1 - delta * damping: a step of 0.02 with damping 0.5 gives 0.99, so a speed of
    // 100 becomes 99. The clamp stops a long step from reversing the motion: 0.5 with damping 3
    // would give -0.5 and is held at 0.
    const double linear = std::clamp(static_cast<double>(1.0f - delta * _linearDamping), 0.0, 1.0);
    const double angular = std::clamp(static_cast<double>(1.0f - delta * _angularDamping), 0.0, 1.0);
    chipmunk::Vect v = chipmunk::bodyGetVel(_cpBody);
    v.x *= linear;
    v.y *= linear;
    chipmunk::bodySetVel(_cpBody, v);
    chipmunk::bodySetAngVel(_cpBody, chipmunk::bodyGetAngVel(_cpBody) * angular);
}

void PhysicsBody::removeJoint(PhysicsJoint* joint) {
    // Only takes the joint off this body's list and does not delete it. A joint that is not listed
    // is ignored.
    auto it = std::find(_joints.begin(), _joints.end(), joint);
    if (it != _joints.end()) {
        _joints.erase(it);
    }
}

} // namespace tess
