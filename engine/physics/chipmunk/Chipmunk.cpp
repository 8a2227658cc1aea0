// The adapter over the rigid-body library: see Chipmunk.h for what it gives.
#include "engine/physics/chipmunk/Chipmunk.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace tess::chipmunk {

namespace {

// The two overload sets cast between the engine's handle types and the library's structs. Nothing
// is allocated or wrapped, so a handle has the address of the library object, null stays null, and
// ownership does not change. The Vect overloads differ: they copy the two components.
cpSpace* cp(Space* s) { return reinterpret_cast<cpSpace*>(s); }
cpBody* cp(Body* b) { return reinterpret_cast<cpBody*>(b); }
cpShape* cp(Shape* s) { return reinterpret_cast<cpShape*>(s); }
cpConstraint* cp(Constraint* c) { return reinterpret_cast<cpConstraint*>(c); }
cpArbiter* cp(Arbiter* a) { return reinterpret_cast<cpArbiter*>(a); }
Space* ours(cpSpace* s) { return reinterpret_cast<Space*>(s); }
Body* ours(cpBody* b) { return reinterpret_cast<Body*>(b); }
Shape* ours(cpShape* s) { return reinterpret_cast<Shape*>(s); }
Constraint* ours(cpConstraint* c) { return reinterpret_cast<Constraint*>(c); }
Arbiter* ours(cpArbiter* a) { return reinterpret_cast<Arbiter*>(a); }
cpVect cp(const Vect& v) { return cpv(v.x, v.y); }
Vect ours(const cpVect& v) { return Vect{v.x, v.y}; }

// The library's own order for clockwise points: reversed.
std::vector<cpVect> counterClockwise(int count, const Vect* clockwise, const Vect& offset = Vect{}) {
    // A count of zero or less yields an empty vector, so the loop below does nothing.
    std::vector<cpVect> out(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i) {
        // The offset is added while copying, so the caller's points stay untouched. With count 4,
        // input 0 lands in slot 3 and input 3 in slot 0; polyShapeGetVert and
        // polyShapeGetWorldVert undo the same mapping.
        out[static_cast<size_t>(count - 1 - i)] = cpv(clockwise[i].x + offset.x, clockwise[i].y + offset.y);
    }
    return out;
}

// What a body carries beside the library's fields.
struct BodyExtras {
    double velocityLimit = INFINITY;
    double angularVelocityLimit = INFINITY;
    bool gravity = true;
};

// Valid for bodies made by bodyNew or bodyNewStatic, which go through withExtras. Callers use the
// result without a null check.
BodyExtras* extras(cpBody* body) { return static_cast<BodyExtras*>(cpBodyGetUserData(body)); }

// The library's integration, then the limits and the gravity switch.
void updateVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
    const BodyExtras* x = extras(body);
    // The library adds gravity as an acceleration without using the mass, so passing a zero vector
    // is enough to switch it off. Applied forces still count, and this call also clears them for
    // the next step.
    cpBodyUpdateVelocity(body, x->gravity ? gravity : cpvzero, damping, dt);
    // Scales the vector and keeps its direction: with a limit of 100, a velocity of (300, 400) has
    // length 500 and becomes (60, 80). An infinite limit leaves it as it is.
    body->v = cpvclamp(body->v, x->velocityLimit);
    // Spin is signed, so the limit is applied on both sides of zero.
    body->w = cpfclamp(body->w, -x->angularVelocityLimit, x->angularVelocityLimit);
}

cpBody* withExtras(cpBody* body) {
    // A failed allocation passes through as null, which bodyNew checks before it sets mass and
    // moment.
    if (body) {
        cpBodySetUserData(body, new BodyExtras());
        cpBodySetVelocityUpdateFunc(body, updateVelocity);
    }
    return body;
}

// The handler's functions and data, kept with the space.
struct HandlerData {
    CollisionHandler handler;
    void* data = nullptr;
};

cpBool beginThunk(cpArbiter* arb, cpSpace* space, cpDataPointer data) {
    auto* h = static_cast<HandlerData*>(data);
    // A missing function answers true, so the collision proceeds as if no handler were set. An
    // answer of false from begin makes the library ignore the pair until the shapes separate.
    return h->handler.begin ? h->handler.begin(ours(arb), ours(space), h->data) : cpTrue;
}
cpBool preSolveThunk(cpArbiter* arb, cpSpace* space, cpDataPointer data) {
    auto* h = static_cast<HandlerData*>(data);
    // Here false drops the contact for the current step; the question is asked again on the next
    // step while the shapes still touch.
    return h->handler.preSolve ? h->handler.preSolve(ours(arb), ours(space), h->data) : cpTrue;
}
void postSolveThunk(cpArbiter* arb, cpSpace* space, cpDataPointer data) {
    auto* h = static_cast<HandlerData*>(data);
    if (h->handler.postSolve) {
        h->handler.postSolve(ours(arb), ours(space), h->data);
    }
}
void separateThunk(cpArbiter* arb, cpSpace* space, cpDataPointer data) {
    auto* h = static_cast<HandlerData*>(data);
    if (h->handler.separate) {
        h->handler.separate(ours(arb), ours(space), h->data);
    }
}

// Shapes that share a non-zero group do not collide with each other; group 0 is the library's "no
// group". Categories are left fully open, so the group is the sole filter. Going through intptr_t
// sign-extends a negative group, which lets shapeGetGroup read -1 back as -1.
cpShapeFilter filterForGroup(int group) {
    return cpShapeFilterNew(static_cast<cpGroup>(static_cast<intptr_t>(group)), CP_ALL_CATEGORIES,
                            CP_ALL_CATEGORIES);
}

} // namespace

// The rotation is a unit vector (cos, sin), as bodyGetRot returns it, not an angle. Rotating (1,
// 0) by (0, 1), a quarter turn, gives (0, 1).
Vect rotate(const Vect& v, const Vect& rotation) { return ours(cpvrotate(cp(v), cp(rotation))); }
Vect add(const Vect& a, const Vect& b) { return ours(cpvadd(cp(a), cp(b))); }
double distance(const Vect& a, const Vect& b) { return cpvdist(cp(a), cp(b)); }

// The two radii bound a ring, in either order; pass 0 for one of them to get a full disc.
double areaForCircle(double r1, double r2) { return cpAreaForCircle(r1, r2); }
double areaForPoly(int count, const Vect* clockwise) {
    // The library's area is signed and positive for counter-clockwise points. A clockwise unit
    // square passed on unreversed would come out as -1 instead of 1.
    std::vector<cpVect> v = counterClockwise(count, clockwise);
    return cpAreaForPoly(count, v.data(), 0);
}
// The offset adds mass times its squared length to the moment about the centre. Mass 2 with radii
// 0 and 3 gives 2 * 4.5 = 9; an offset of (2, 0) raises it to 2 * (4.5 + 4) = 17.
double momentForCircle(double mass, double r1, double r2, const Vect& offset) {
    return cpMomentForCircle(mass, r1, r2, cp(offset));
}
double momentForPoly(double mass, int count, const Vect* clockwise, const Vect& offset) {
    std::vector<cpVect> v = counterClockwise(count, clockwise);
    return cpMomentForPoly(mass, count, v.data(), cp(offset), 0);
}
// The points keep their order here: the centroid is a ratio of two signed sums, so the winding
// cancels out. The points must enclose some area, since that area is the divisor.
Vect centroidForPoly(int count, const Vect* points) {
    std::vector<cpVect> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[static_cast<size_t>(i)] = cp(points[i]);
    }
    return ours(cpCentroidForPoly(count, v.data()));
}
void recenterPoly(int count, Vect* points) {
    // Computed once before the loop, because moving the points would move the centroid too. The
    // square (0,0), (0,2), (2,2), (2,0) has its centroid at (1,1), so its corners end at plus or
    // minus 1.
    const Vect c = centroidForPoly(count, points);
    for (int i = 0; i < count; ++i) {
        points[i].x -= c.x;
        points[i].y -= c.y;
    }
}
// Walks the corners with wrap-around and rejects the first left turn. For (0,0), (0,1), (1,1) the
// edges are (0,1) and (1,0), whose cross product is -1, a right turn, so that corner passes.
// Collinear points give 0 and pass as well, and an empty list answers true.
bool isConvexClockwise(int count, const Vect* points) {
    for (int i = 0; i < count; ++i) {
        const Vect& a = points[i];
        const Vect& b = points[(i + 1) % count];
        const Vect& c = points[(i + 2) % count];
        if (cpvcross(cpvsub(cp(b), cp(a)), cpvsub(cp(c), cp(b))) > 0.0) {
            return false;
        }
    }
    return true;
}

// ---- space ----
Space* spaceNew() { return ours(cpSpaceNew()); }
void spaceFree(Space* space) {
    // Fetched before the space is freed, because the pointer is stored inside it. It is null when
    // no handler was ever set, and deleting null does nothing.
    auto* h = static_cast<HandlerData*>(cpSpaceGetUserData(cp(space)));
    // Frees the space alone. Bodies, shapes and constraints still in it are not freed and remain
    // the caller's to release.
    cpSpaceFree(cp(space));
    delete h;
}
void spaceSetGravity(Space* space, const Vect& gravity) { cpSpaceSetGravity(cp(space), cp(gravity)); }
Vect spaceGetGravity(Space* space) { return ours(cpSpaceGetGravity(cp(space))); }
// The space is locked for the duration of the step, and the contact handlers run inside it. The
// library refuses to add or remove bodies, shapes and constraints during that time, so callers
// test spaceIsLocked and defer.
void spaceStep(Space* space, double dt) { cpSpaceStep(cp(space), dt); }
bool spaceIsLocked(Space* space) { return cpSpaceIsLocked(cp(space)); }
void spaceAddBody(Space* space, Body* body) { cpSpaceAddBody(cp(space), cp(body)); }
void spaceRemoveBody(Space* space, Body* body) { cpSpaceRemoveBody(cp(space), cp(body)); }
bool spaceContainsBody(Space* space, Body* body) { return cpSpaceContainsBody(cp(space), cp(body)); }
void spaceAddShape(Space* space, Shape* shape) { cpSpaceAddShape(cp(space), cp(shape)); }
void spaceRemoveShape(Space* space, Shape* shape) { cpSpaceRemoveShape(cp(space), cp(shape)); }
bool spaceContainsShape(Space* space, Shape* shape) { return cpSpaceContainsShape(cp(space), cp(shape)); }
void spaceAddConstraint(Space* space, Constraint* c) { cpSpaceAddConstraint(cp(space), cp(c)); }
void spaceRemoveConstraint(Space* space, Constraint* c) { cpSpaceRemoveConstraint(cp(space), cp(c)); }
bool spaceContainsConstraint(Space* space, Constraint* c) {
    return cpSpaceContainsConstraint(cp(space), cp(c));
}
// An infinite idle threshold is the library's way of saying that bodies never fall asleep, and it
// is the default of a new space.
bool spaceSleepEnabled(Space* space) { return cpSpaceGetSleepTimeThreshold(cp(space)) != INFINITY; }

// The body must be in the space on entry, since the removal requires it. Its shapes stay in the
// space. The type change also zeroes the velocity and makes mass and moment infinite, so going
// back needs both values again.
void spaceConvertBodyToStatic(Space* space, Body* body) {
    // Typed static while in the space, so its shapes move to the static
    // index; then the body itself leaves, as a static body never stays.
    cpBodySetType(cp(body), CP_BODY_TYPE_STATIC);
    cpSpaceRemoveBody(cp(space), cp(body));
}

void spaceConvertBodyToDynamic(Space* space, Body* body, double mass, double moment) {
    // The body has to be in the space before its type changes: the library moves the shapes from
    // the static to the dynamic index only for a body that belongs to a space.
    if (!cpSpaceContainsBody(cp(space), cp(body))) {
        cpSpaceAddBody(cp(space), cp(body));
    }
    cpBodySetType(cp(body), CP_BODY_TYPE_DYNAMIC);
    // Mass and moment come after the type change for two reasons: the change from static clears
    // them, and bodySetMass and bodySetMoment ignore a body that is not dynamic. Both arguments
    // must be above zero, or the setters drop them.
    bodySetMass(body, mass);
    bodySetMoment(body, moment);
}

// Can be called again: the first call creates the HandlerData and later calls overwrite it in
// place, so the pointer held by the library stays valid. The handler is copied, but data is kept
// as a pointer and must remain valid while the space can report contacts.
void spaceSetDefaultCollisionHandler(Space* space, const CollisionHandler& handler, void* data) {
    auto* h = static_cast<HandlerData*>(cpSpaceGetUserData(cp(space)));
    if (!h) {
        h = new HandlerData();
        cpSpaceSetUserData(cp(space), h);
    }
    h->handler = handler;
    h->data = data;
    cpCollisionHandler* target = cpSpaceAddDefaultCollisionHandler(cp(space));
    target->beginFunc = beginThunk;
    target->preSolveFunc = preSolveThunk;
    target->postSolveFunc = postSolveThunk;
    target->separateFunc = separateThunk;
    target->userData = h;
}

// The callback gets the shape, the fraction along the segment (0 at start, 1 at end) and the
// surface normal. For a segment from (0,0) to (10,0), a fraction of 0.3 is a hit at (3,0). Hits
// come in no promised order, and the space is locked while the callback runs.
void spaceSegmentQuery(Space* space, const Vect& start, const Vect& end,
                       const std::function<void(Shape*, double, const Vect&)>& func) {
    cpSpaceSegmentQuery(
        cp(space), cp(start), cp(end), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect /*point*/, cpVect normal, cpFloat alpha, void* data) {
            (*static_cast<const std::function<void(Shape*, double, const Vect&)>*>(data))(ours(shape), alpha,
                                                                                         ours(normal));
        },
        const_cast<void*>(static_cast<const void*>(&func)));
}

// Tests bounding boxes, not outlines: a circle whose box overlaps a corner of the rectangle is
// reported even if the disc itself does not reach it.
void spaceBBQuery(Space* space, const BB& bb, const std::function<void(Shape*)>& func) {
    cpSpaceBBQuery(
        cp(space), cpBBNew(bb.l, bb.b, bb.r, bb.t), CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, void* data) { (*static_cast<const std::function<void(Shape*)>*>(data))(ours(shape)); },
        const_cast<void*>(static_cast<const void*>(&func)));
}

void spacePointQuery(Space* space, const Vect& point, const std::function<void(Shape*)>& func) {
    cpSpacePointQuery(
        cp(space), cp(point), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect, cpFloat, cpVect, void* data) {
            (*static_cast<const std::function<void(Shape*)>*>(data))(ours(shape));
        },
        const_cast<void*>(static_cast<const void*>(&func)));
}

// Among the shapes that contain the point, returns the one it lies deepest in, or null when there
// is none. The library skips sensors in this query, while spacePointQuery does report them.
Shape* spacePointQueryNearest(Space* space, const Vect& point) {
    return ours(cpSpacePointQueryNearest(cp(space), cp(point), 0, CP_SHAPE_FILTER_ALL, nullptr));
}

// ---- bodies ----
Body* bodyNew(double mass, double moment) {
    // Starts from the valid pair 1 and 1, so the body is dynamic and the setters below accept it.
    // A mass or moment that they reject, such as 0 or a negative value, leaves the 1 in place.
    cpBody* body = withExtras(cpBodyNew(1, 1));
    if (body) {
        bodySetMass(ours(body), mass);
        bodySetMoment(ours(body), moment);
    }
    return ours(body);
}
Body* bodyNewStatic() { return ours(withExtras(cpBodyNewStatic())); }
void bodyFree(Body* body) {
    // The extras go first because their pointer is read from the body. The body should already be
    // out of its space, with no shapes or constraints still using it.
    delete extras(cp(body));
    cpBodyFree(cp(body));
}
bool bodyIsStatic(Body* body) { return cpBodyGetType(cp(body)) == CP_BODY_TYPE_STATIC; }
void bodySetMass(Body* body, double mass) {
    cpBody* b = cp(body);
    // Written as a negated comparison so that NaN is rejected together with zero and negative
    // values. Static bodies keep their infinite mass.
    if (cpBodyGetType(b) != CP_BODY_TYPE_DYNAMIC || !(mass > 0)) {
        return;
    }
    if (std::isinf(mass)) {
        // Immovable by forces and impulses, yet still integrated: the
        // library takes an infinite mass for a kinematic body, so the
        // largest finite one stands for it.
        cpBodyActivate(b);
        // Writing the fields directly bypasses the library's setter, which also wakes the body;
        // hence the explicit activation before it.
        b->m = DBL_MAX;
        // Set to exactly 0, since 1 / DBL_MAX is tiny but not zero. Forces and impulses are scaled
        // by this inverse and so have no linear effect, while gravity and a velocity set by hand
        // still move the body.
        b->m_inv = 0;
    } else {
        cpBodySetMass(b, mass);
    }
}
double bodyGetMass(Body* body) {
    const double mass = cpBodyGetMass(cp(body));
    return mass == DBL_MAX ? INFINITY : mass;
}
// Infinity needs no special case here: the inverse moment becomes 0 and torque cannot turn the
// body, while its type, which depends on the mass, stays dynamic.
void bodySetMoment(Body* body, double moment) {
    if (cpBodyGetType(cp(body)) != CP_BODY_TYPE_DYNAMIC || !(moment > 0)) {
        return;
    }
    cpBodySetMoment(cp(body), moment);
}
double bodyGetMoment(Body* body) { return cpBodyGetMoment(cp(body)); }
void bodySetStatic(Body* body) { cpBodySetType(cp(body), CP_BODY_TYPE_STATIC); }
// Same order as in spaceConvertBodyToDynamic, but the body's membership of a space is left as it
// is.
void bodySetDynamic(Body* body, double mass, double moment) {
    cpBodySetType(cp(body), CP_BODY_TYPE_DYNAMIC);
    bodySetMass(body, mass);
    bodySetMoment(body, moment);
}
void bodySetPos(Body* body, const Vect& pos) { cpBodySetPosition(cp(body), cp(pos)); }
Vect bodyGetPos(Body* body) { return ours(cpBodyGetPosition(cp(body))); }
void bodySetAngle(Body* body, double angle) { cpBodySetAngle(cp(body), angle); }
double bodyGetAngle(Body* body) { return cpBodyGetAngle(cp(body)); }
Vect bodyGetRot(Body* body) { return ours(cpBodyGetRotation(cp(body))); }
void bodySetVel(Body* body, const Vect& vel) { cpBodySetVelocity(cp(body), cp(vel)); }
Vect bodyGetVel(Body* body) { return ours(cpBodyGetVelocity(cp(body))); }
void bodySetAngVel(Body* body, double w) { cpBodySetAngularVelocity(cp(body), w); }
double bodyGetAngVel(Body* body) { return cpBodyGetAngularVelocity(cp(body)); }
void bodySetTorque(Body* body, double torque) { cpBodySetTorque(cp(body), torque); }
double bodyGetTorque(Body* body) { return cpBodyGetTorque(cp(body)); }
Vect bodyGetForce(Body* body) { return ours(cpBodyGetForce(cp(body))); }
// The offset is measured from the centre of gravity along world axes and does not turn with the
// body. With the centre at (10, 5), an offset of (0, 1) acts at (10, 6) at any angle. Forces add
// up, together with the torque they cause, until the next velocity update consumes and clears
// them.
void bodyApplyForce(Body* body, const Vect& force, const Vect& offset) {
    cpBody* b = cp(body);
    cpBodyApplyForceAtWorldPoint(b, cp(force), cpvadd(cpBodyLocalToWorld(b, cpBodyGetCenterOfGravity(b)), cp(offset)));
}
// Takes the offset in the same way as bodyApplyForce, but changes the velocity at once instead of
// waiting for a step.
void bodyApplyImpulse(Body* body, const Vect& impulse, const Vect& offset) {
    cpBody* b = cp(body);
    cpBodyApplyImpulseAtWorldPoint(b, cp(impulse),
                                   cpvadd(cpBodyLocalToWorld(b, cpBodyGetCenterOfGravity(b)), cp(offset)));
}
void bodyResetForces(Body* body) {
    cpBodySetForce(cp(body), cpvzero);
    cpBodySetTorque(cp(body), 0);
}
void bodySetVelLimit(Body* body, double limit) {
    // A sleeping body gets no velocity updates, so it is woken to let the new limit take effect.
    // The current velocity is not trimmed here; updateVelocity does that on the next step.
    cpBodyActivate(cp(body));
    extras(cp(body))->velocityLimit = limit;
}
double bodyGetVelLimit(Body* body) { return extras(cp(body))->velocityLimit; }
void bodySetAngVelLimit(Body* body, double limit) {
    cpBodyActivate(cp(body));
    extras(cp(body))->angularVelocityLimit = limit;
}
double bodyGetAngVelLimit(Body* body) { return extras(cp(body))->angularVelocityLimit; }
void bodySetGravityEnabled(Body* body, bool enabled) { extras(cp(body))->gravity = enabled; }
Vect bodyGetVelAtLocalPoint(Body* body, const Vect& point) {
    return ours(cpBodyGetVelocityAtLocalPoint(cp(body), cp(point)));
}
Vect bodyGetVelAtWorldPoint(Body* body, const Vect& point) {
    return ours(cpBodyGetVelocityAtWorldPoint(cp(body), cp(point)));
}
Vect bodyLocal2World(Body* body, const Vect& point) { return ours(cpBodyLocalToWorld(cp(body), cp(point))); }
Vect bodyWorld2Local(Body* body, const Vect& point) { return ours(cpBodyWorldToLocal(cp(body), cp(point))); }
bool bodyIsSleeping(Body* body) { return cpBodyIsSleeping(cp(body)); }
// The library insists on a dynamic body in an unlocked space that has sleeping enabled, so check
// spaceSleepEnabled first.
void bodySleep(Body* body) { cpBodySleep(cp(body)); }
void bodyActivate(Body* body) { cpBodyActivate(cp(body)); }

// ---- shapes ----
Shape* circleShapeNew(Body* body, double radius, const Vect& offset) {
    return ours(cpCircleShapeNew(cp(body), radius, cp(offset)));
}
Shape* segmentShapeNew(Body* body, const Vect& a, const Vect& b, double radius) {
    return ours(cpSegmentShapeNew(cp(body), cp(a), cp(b), radius));
}
Shape* polyShapeNew(Body* body, int count, const Vect* clockwise, const Vect& offset) {
    std::vector<cpVect> v = counterClockwise(count, clockwise, offset);
    // The raw constructor keeps the points as given instead of building a convex hull, so count
    // and order survive and the index mapping of polyShapeGetVert holds. In return the input must
    // already be convex and clockwise, which isConvexClockwise can test.
    return ours(cpPolyShapeNewRaw(cp(body), count, v.data(), 0));
}
void shapeFree(Shape* shape) { cpShapeFree(cp(shape)); }
ShapeKind shapeKind(Shape* shape) {
    switch (cp(shape)->klass->type) {
    case CP_CIRCLE_SHAPE:
        return ShapeKind::Circle;
    case CP_SEGMENT_SHAPE:
        return ShapeKind::Segment;
    default:
        return ShapeKind::Polygon;
    }
}
Body* shapeGetBody(Shape* shape) { return ours(cpShapeGetBody(cp(shape))); }
// The shape must be out of the space: the library rejects a change of body on an active shape.
void shapeSetBody(Shape* shape, Body* body) { cpShapeSetBody(cp(shape), cp(body)); }
// Replaces the whole filter, not just its group field; filterForGroup opens the categories again.
void shapeSetGroup(Shape* shape, int group) { cpShapeSetFilter(cp(shape), filterForGroup(group)); }
long long shapeGetGroup(Shape* shape) {
    return static_cast<long long>(static_cast<intptr_t>(cpShapeGetFilter(cp(shape)).group));
}
void shapeSetElasticity(Shape* shape, double e) { cpShapeSetElasticity(cp(shape), e); }
double shapeGetElasticity(Shape* shape) { return cpShapeGetElasticity(cp(shape)); }
void shapeSetFriction(Shape* shape, double u) { cpShapeSetFriction(cp(shape), u); }
double shapeGetFriction(Shape* shape) { return cpShapeGetFriction(cp(shape)); }
void shapeSetSensor(Shape* shape, bool sensor) { cpShapeSetSensor(cp(shape), sensor); }
bool shapeGetSensor(Shape* shape) { return cpShapeGetSensor(cp(shape)); }
bool shapePointQuery(Shape* shape, const Vect& point) {
    cpPointQueryInfo info;
    // The library returns a signed distance, negative inside, so a point exactly on the outline
    // does not count as a hit. It is measured against the shape's last computed world position.
    return cpShapePointQuery(cp(shape), cp(point), &info) < 0.0;
}
double circleShapeGetRadius(Shape* shape) { return cpCircleShapeGetRadius(cp(shape)); }
Vect circleShapeGetOffset(Shape* shape) { return ours(cpCircleShapeGetOffset(cp(shape))); }
void circleShapeSetRadius(Shape* shape, double radius) { cpCircleShapeSetRadius(cp(shape), radius); }
void circleShapeSetOffset(Shape* shape, const Vect& offset) { cpCircleShapeSetOffset(cp(shape), cp(offset)); }
Vect segmentShapeGetA(Shape* shape) { return ours(cpSegmentShapeGetA(cp(shape))); }
Vect segmentShapeGetB(Shape* shape) { return ours(cpSegmentShapeGetB(cp(shape))); }
double segmentShapeGetRadius(Shape* shape) { return cpSegmentShapeGetRadius(cp(shape)); }
// Reads the endpoint the library cached when it last updated the shape, so after the body is moved
// it stays at the old place until the shape is updated again. The cast works because the general
// shape is the first member of the segment struct.
Vect segmentShapeGetWorldA(Shape* shape) { return ours(reinterpret_cast<cpSegmentShape*>(shape)->ta); }
Vect segmentShapeGetWorldB(Shape* shape) { return ours(reinterpret_cast<cpSegmentShape*>(shape)->tb); }
void segmentShapeSetEndpoints(Shape* shape, const Vect& a, const Vect& b) {
    cpSegmentShapeSetEndpoints(cp(shape), cp(a), cp(b));
}
int polyShapeGetCount(Shape* shape) { return cpPolyShapeGetCount(cp(shape)); }
Vect polyShapeGetVert(Shape* shape, int i) {
    // Converts a clockwise index to the stored reversed one: with 4 vertices, index 0 reads slot
    // 3. The index must lie between 0 and count - 1.
    return ours(cpPolyShapeGetVert(cp(shape), cpPolyShapeGetCount(cp(shape)) - 1 - i));
}
Vect polyShapeGetWorldVert(Shape* shape, int i) {
    // The transformed planes come first, the local ones after them.
    const auto* poly = reinterpret_cast<cpPolyShape*>(shape);
    return ours(poly->planes[poly->count - 1 - i].v0);
}
// Takes no offset, unlike polyShapeNew, so the caller passes points that already include it. The
// raw setter skips the hull step too, and the points must be convex and clockwise.
void polyShapeSetVerts(Shape* shape, int count, const Vect* clockwise) {
    std::vector<cpVect> v = counterClockwise(count, clockwise);
    cpPolyShapeSetVertsRaw(cp(shape), count, v.data());
}

// ---- constraints ----
Constraint* pivotJointNew(Body* a, Body* b, const Vect& pivot) {
    return ours(cpPivotJointNew(cp(a), cp(b), cp(pivot)));
}
Constraint* pivotJointNew2(Body* a, Body* b, const Vect& anchr1, const Vect& anchr2) {
    return ours(cpPivotJointNew2(cp(a), cp(b), cp(anchr1), cp(anchr2)));
}
Constraint* gearJointNew(Body* a, Body* b, double phase, double ratio) {
    return ours(cpGearJointNew(cp(a), cp(b), phase, ratio));
}
Constraint* slideJointNew(Body* a, Body* b, const Vect& anchr1, const Vect& anchr2, double min, double max) {
    return ours(cpSlideJointNew(cp(a), cp(b), cp(anchr1), cp(anchr2), min, max));
}
// The distance to hold is measured between the anchors at creation, so the bodies must already be
// in position; Property::PinDist can change it later.
Constraint* pinJointNew(Body* a, Body* b, const Vect& anchr1, const Vect& anchr2) {
    return ours(cpPinJointNew(cp(a), cp(b), cp(anchr1), cp(anchr2)));
}
Constraint* dampedSpringNew(Body* a, Body* b, const Vect& anchr1, const Vect& anchr2, double restLength,
                            double stiffness, double damping) {
    return ours(cpDampedSpringNew(cp(a), cp(b), cp(anchr1), cp(anchr2), restLength, stiffness, damping));
}
// The groove's two ends are local to body a, and the anchor that slides along it is local to body
// b.
Constraint* grooveJointNew(Body* a, Body* b, const Vect& grooveA, const Vect& grooveB, const Vect& anchr2) {
    return ours(cpGrooveJointNew(cp(a), cp(b), cp(grooveA), cp(grooveB), cp(anchr2)));
}
Constraint* dampedRotarySpringNew(Body* a, Body* b, double restAngle, double stiffness, double damping) {
    return ours(cpDampedRotarySpringNew(cp(a), cp(b), restAngle, stiffness, damping));
}
Constraint* rotaryLimitJointNew(Body* a, Body* b, double min, double max) {
    return ours(cpRotaryLimitJointNew(cp(a), cp(b), min, max));
}
Constraint* ratchetJointNew(Body* a, Body* b, double phase, double ratchet) {
    return ours(cpRatchetJointNew(cp(a), cp(b), phase, ratchet));
}
Constraint* simpleMotorNew(Body* a, Body* b, double rate) { return ours(cpSimpleMotorNew(cp(a), cp(b), rate)); }
// The constraint must have left its space first, or the space would keep a dangling pointer.
void constraintFree(Constraint* c) { cpConstraintFree(cp(c)); }
ConstraintKind constraintKind(Constraint* c) {
    const cpConstraint* k = cp(c);
    if (cpConstraintIsPinJoint(k)) {
        return ConstraintKind::Pin;
    }
    if (cpConstraintIsSlideJoint(k)) {
        return ConstraintKind::Slide;
    }
    if (cpConstraintIsPivotJoint(k)) {
        return ConstraintKind::Pivot;
    }
    if (cpConstraintIsGrooveJoint(k)) {
        return ConstraintKind::Groove;
    }
    if (cpConstraintIsDampedSpring(k)) {
        return ConstraintKind::DampedSpring;
    }
    // Gears, rotary springs, rotary limits, ratchets and motors all end up here.
    return ConstraintKind::Other;
}
Body* constraintGetBodyA(Constraint* c) { return ours(cpConstraintGetBodyA(cp(c))); }
Body* constraintGetBodyB(Constraint* c) { return ours(cpConstraintGetBodyB(cp(c))); }
void constraintSetMaxForce(Constraint* c, double force) { cpConstraintSetMaxForce(cp(c), force); }
double constraintGetMaxForce(Constraint* c) { return cpConstraintGetMaxForce(cp(c)); }
void constraintSetErrorBias(Constraint* c, double bias) { cpConstraintSetErrorBias(cp(c), bias); }
double constraintGetErrorBias(Constraint* c) { return cpConstraintGetErrorBias(cp(c)); }

// The property must belong to the constraint's actual kind, because the library's accessors assert
// the type. A property that is not a number, such as an anchor, falls through to 0.
double constraintGetFloat(Constraint* c, Property p) {
    cpConstraint* k = cp(c);
    switch (p) {
    case Property::PinDist: return cpPinJointGetDist(k);
    case Property::SlideMin: return cpSlideJointGetMin(k);
    case Property::SlideMax: return cpSlideJointGetMax(k);
    case Property::SpringRestLength: return cpDampedSpringGetRestLength(k);
    case Property::SpringStiffness: return cpDampedSpringGetStiffness(k);
    case Property::SpringDamping: return cpDampedSpringGetDamping(k);
    case Property::RotarySpringRestAngle: return cpDampedRotarySpringGetRestAngle(k);
    case Property::RotarySpringStiffness: return cpDampedRotarySpringGetStiffness(k);
    case Property::RotarySpringDamping: return cpDampedRotarySpringGetDamping(k);
    case Property::RotaryLimitMin: return cpRotaryLimitJointGetMin(k);
    case Property::RotaryLimitMax: return cpRotaryLimitJointGetMax(k);
    case Property::RatchetAngle: return cpRatchetJointGetAngle(k);
    case Property::RatchetPhase: return cpRatchetJointGetPhase(k);
    case Property::RatchetRatchet: return cpRatchetJointGetRatchet(k);
    case Property::GearPhase: return cpGearJointGetPhase(k);
    case Property::GearRatio: return cpGearJointGetRatio(k);
    case Property::MotorRate: return cpSimpleMotorGetRate(k);
    default: return 0;
    }
}

// Pairs with constraintGetFloat and has the same demand on the kind; a property outside the list
// is silently ignored.
void constraintSetFloat(Constraint* c, Property p, double v) {
    cpConstraint* k = cp(c);
    switch (p) {
    case Property::PinDist: cpPinJointSetDist(k, v); break;
    case Property::SlideMin: cpSlideJointSetMin(k, v); break;
    case Property::SlideMax: cpSlideJointSetMax(k, v); break;
    case Property::SpringRestLength: cpDampedSpringSetRestLength(k, v); break;
    case Property::SpringStiffness: cpDampedSpringSetStiffness(k, v); break;
    case Property::SpringDamping: cpDampedSpringSetDamping(k, v); break;
    case Property::RotarySpringRestAngle: cpDampedRotarySpringSetRestAngle(k, v); break;
    case Property::RotarySpringStiffness: cpDampedRotarySpringSetStiffness(k, v); break;
    case Property::RotarySpringDamping: cpDampedRotarySpringSetDamping(k, v); break;
    case Property::RotaryLimitMin: cpRotaryLimitJointSetMin(k, v); break;
    case Property::RotaryLimitMax: cpRotaryLimitJointSetMax(k, v); break;
    case Property::RatchetAngle: cpRatchetJointSetAngle(k, v); break;
    case Property::RatchetPhase: cpRatchetJointSetPhase(k, v); break;
    case Property::RatchetRatchet: cpRatchetJointSetRatchet(k, v); break;
    case Property::GearPhase: cpGearJointSetPhase(k, v); break;
    case Property::GearRatio: cpGearJointSetRatio(k, v); break;
    case Property::MotorRate: cpSimpleMotorSetRate(k, v); break;
    default: break;
    }
}

Vect constraintGetVect(Constraint* c, Property p) {
    cpConstraint* k = cp(c);
    switch (p) {
    case Property::PinAnchr1: return ours(cpPinJointGetAnchorA(k));
    case Property::PinAnchr2: return ours(cpPinJointGetAnchorB(k));
    case Property::SlideAnchr1: return ours(cpSlideJointGetAnchorA(k));
    case Property::SlideAnchr2: return ours(cpSlideJointGetAnchorB(k));
    case Property::PivotAnchr1: return ours(cpPivotJointGetAnchorA(k));
    case Property::PivotAnchr2: return ours(cpPivotJointGetAnchorB(k));
    case Property::GrooveA: return ours(cpGrooveJointGetGrooveA(k));
    case Property::GrooveB: return ours(cpGrooveJointGetGrooveB(k));
    case Property::GrooveAnchr2: return ours(cpGrooveJointGetAnchorB(k));
    case Property::SpringAnchr1: return ours(cpDampedSpringGetAnchorA(k));
    case Property::SpringAnchr2: return ours(cpDampedSpringGetAnchorB(k));
    default: return Vect{};
    }
}

void constraintSetVect(Constraint* c, Property p, const Vect& v) {
    cpConstraint* k = cp(c);
    // Moving a pin joint's anchor does not measure its distance again: PinDist keeps its value,
    // and the joint pulls the bodies until the new anchors are that far apart.
    switch (p) {
    case Property::PinAnchr1: cpPinJointSetAnchorA(k, cp(v)); break;
    case Property::PinAnchr2: cpPinJointSetAnchorB(k, cp(v)); break;
    case Property::SlideAnchr1: cpSlideJointSetAnchorA(k, cp(v)); break;
    case Property::SlideAnchr2: cpSlideJointSetAnchorB(k, cp(v)); break;
    case Property::PivotAnchr1: cpPivotJointSetAnchorA(k, cp(v)); break;
    case Property::PivotAnchr2: cpPivotJointSetAnchorB(k, cp(v)); break;
    case Property::GrooveA: cpGrooveJointSetGrooveA(k, cp(v)); break;
    case Property::GrooveB: cpGrooveJointSetGrooveB(k, cp(v)); break;
    case Property::GrooveAnchr2: cpGrooveJointSetAnchorB(k, cp(v)); break;
    case Property::SpringAnchr1: cpDampedSpringSetAnchorA(k, cp(v)); break;
    case Property::SpringAnchr2: cpDampedSpringSetAnchorB(k, cp(v)); break;
    default: break;
    }
}

// ---- arbiters ----
void arbiterGetShapes(Arbiter* arbiter, Shape** a, Shape** b) {
    cpShape* sa = nullptr;
    cpShape* sb = nullptr;
    cpArbiterGetShapes(cp(arbiter), &sa, &sb);
    *a = ours(sa);
    *b = ours(sb);
}
// The slot lasts as long as the library keeps the arbiter for the touching pair, so a value stored
// in begin can be read in preSolve, postSolve and separate. The library does not free what it
// points to.
void* arbiterGetUserData(Arbiter* arbiter) { return cpArbiterGetUserData(cp(arbiter)); }
void arbiterSetUserData(Arbiter* arbiter, void* data) { cpArbiterSetUserData(cp(arbiter), data); }
// Gives 0 inside a separate callback, where the contact points are no longer valid, so
// arbiterGetPoint has no legal index there.
int arbiterGetCount(Arbiter* arbiter) { return cpArbiterGetCount(cp(arbiter)); }
// The point between the two surfaces, where the older interface put a
// contact: Chipmunk 7 gives one point on each shape's surface.
Vect arbiterGetPoint(Arbiter* arbiter, int i) {
    // The points differ when the shapes overlap: with x at 10 on one surface and 8 on the other,
    // the result is 9.
    return ours(cpvlerp(cpArbiterGetPointA(cp(arbiter), i), cpArbiterGetPointB(cp(arbiter), i), 0.5));
}
Vect arbiterGetNormal(Arbiter* arbiter) { return ours(cpArbiterGetNormal(cp(arbiter))); }
double arbiterGetElasticity(Arbiter* arbiter) { return cp(arbiter)->e; }
// Written straight into the arbiter. The library recomputes elasticity, friction and surface
// velocity from the two shapes on each step before it calls begin and preSolve, so a value set in
// preSolve holds for that step and must be set again on the next.
void arbiterSetElasticity(Arbiter* arbiter, double e) { cp(arbiter)->e = e; }
double arbiterGetFriction(Arbiter* arbiter) { return cp(arbiter)->u; }
void arbiterSetFriction(Arbiter* arbiter, double u) { cp(arbiter)->u = u; }
Vect arbiterGetSurfaceVelocity(Arbiter* arbiter) { return ours(cp(arbiter)->surface_vr); }
void arbiterSetSurfaceVelocity(Arbiter* arbiter, const Vect& v) { cp(arbiter)->surface_vr = cp(v); }
// Has the same effect as answering false from begin: the pair is ignored until it separates.
void arbiterIgnore(Arbiter* arbiter) { cpArbiterIgnore(cp(arbiter)); }

} // namespace tess::chipmunk
