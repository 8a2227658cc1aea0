// tess::chipmunk: the one door to the rigid-body library under 2-D physics.
//
// The physics classes (engine/physics) speak to the library only through
// these functions; no other code names its interface. The handles are
// opaque: a Space, Body, Shape, Constraint or Arbiter is the library's own
// object behind a pointer of ours. Values cross as plain doubles (Vect, BB).
//
// The library underneath is a newer major version than the behaviour the
// physics classes are written for; the functions here give the older
// behaviour where the two differ:
// - polygons are handed over and read back clockwise, the library keeps
//   them counter-clockwise (index i here is index count-1-i there);
// - a shape has a group and no layers: every shape is in every category and
//   collides with every category, and only its group filters it;
// - a body keeps velocity limits and a gravity switch, applied by a
//   velocity update of ours;
// - a body may carry an infinite mass while it is still dynamic;
// - static and dynamic switching, the default collision handler and the
//   queries keep their older forms.
//
// Preconditions the library would abort on are the callers' to check: each
// function below says what it needs. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace tess::chipmunk {

struct Space;
struct Body;
struct Shape;
struct Constraint;
struct Arbiter;

struct Vect {
    double x = 0;
    double y = 0;
};

// Left, bottom, right, top.
struct BB {
    double l = 0;
    double b = 0;
    double r = 0;
    double t = 0;
};

inline Vect vect(double x, double y) { return Vect{x, y}; }
Vect rotate(const Vect& v, const Vect& rotation);
Vect add(const Vect& a, const Vect& b);
double distance(const Vect& a, const Vect& b);

// ---- geometry (points in the clockwise order of the physics classes) ----
double areaForCircle(double r1, double r2);
double areaForPoly(int count, const Vect* clockwise);
double momentForCircle(double mass, double r1, double r2, const Vect& offset);
double momentForPoly(double mass, int count, const Vect* clockwise, const Vect& offset);
Vect centroidForPoly(int count, const Vect* points);
// Every point minus the centroid, in place.
void recenterPoly(int count, Vect* points);
// Convex and wound clockwise (collinear points allowed): what a polygon
// shape needs.
bool isConvexClockwise(int count, const Vect* points);

// ---- space ----
Space* spaceNew();
void spaceFree(Space* space);
void spaceSetGravity(Space* space, const Vect& gravity);
Vect spaceGetGravity(Space* space);
void spaceStep(Space* space, double dt);
bool spaceIsLocked(Space* space);
// The add and remove functions need an unlocked space; adding needs the
// object in no space, removing needs it in this one.
void spaceAddBody(Space* space, Body* body);
void spaceRemoveBody(Space* space, Body* body);
bool spaceContainsBody(Space* space, Body* body);
void spaceAddShape(Space* space, Shape* shape);
void spaceRemoveShape(Space* space, Shape* shape);
bool spaceContainsShape(Space* space, Shape* shape);
void spaceAddConstraint(Space* space, Constraint* constraint);
void spaceRemoveConstraint(Space* space, Constraint* constraint);
bool spaceContainsConstraint(Space* space, Constraint* constraint);
bool spaceSleepEnabled(Space* space);
// A body in the space becomes static: taken out of the space with its
// shapes moved to the static index, infinite mass and moment, no velocity.
void spaceConvertBodyToStatic(Space* space, Body* body);
// A static body whose shapes are in the space becomes dynamic with the
// mass and moment and is (again) simulated by the space.
void spaceConvertBodyToDynamic(Space* space, Body* body, double mass, double moment);

struct CollisionHandler {
    bool (*begin)(Arbiter*, Space*, void*) = nullptr;
    bool (*preSolve)(Arbiter*, Space*, void*) = nullptr;
    void (*postSolve)(Arbiter*, Space*, void*) = nullptr;
    void (*separate)(Arbiter*, Space*, void*) = nullptr;
};
// The handler for every pair of shapes; data reaches each function.
void spaceSetDefaultCollisionHandler(Space* space, const CollisionHandler& handler, void* data);

// Queries over every shape of the space (all categories, no group).
void spaceSegmentQuery(Space* space, const Vect& start, const Vect& end,
                       const std::function<void(Shape*, double t, const Vect& normal)>& func);
void spaceBBQuery(Space* space, const BB& bb, const std::function<void(Shape*)>& func);
// Shapes that contain or touch the point.
void spacePointQuery(Space* space, const Vect& point, const std::function<void(Shape*)>& func);
Shape* spacePointQueryNearest(Space* space, const Vect& point);

// ---- bodies ----
// mass and moment above 0 (infinity allowed for either).
Body* bodyNew(double mass, double moment);
Body* bodyNewStatic();
void bodyFree(Body* body);
bool bodyIsStatic(Body* body);
// Stores the mass; infinity leaves a dynamic body immovable by forces.
// Needs a positive mass; ignored for a static body.
void bodySetMass(Body* body, double mass);
double bodyGetMass(Body* body);
// Needs a positive moment (infinity allowed); ignored for a static body.
void bodySetMoment(Body* body, double moment);
double bodyGetMoment(Body* body);
// Static: infinite mass and moment, no velocity. Dynamic: the mass and
// moment given. Only for a body outside every space.
void bodySetStatic(Body* body);
void bodySetDynamic(Body* body, double mass, double moment);
void bodySetPos(Body* body, const Vect& pos);
Vect bodyGetPos(Body* body);
void bodySetAngle(Body* body, double angle);
double bodyGetAngle(Body* body);
Vect bodyGetRot(Body* body);
void bodySetVel(Body* body, const Vect& vel);
Vect bodyGetVel(Body* body);
void bodySetAngVel(Body* body, double w);
double bodyGetAngVel(Body* body);
void bodySetTorque(Body* body, double torque);
double bodyGetTorque(Body* body);
Vect bodyGetForce(Body* body);
// Force and impulse at an offset from the body's centre, in world axes.
void bodyApplyForce(Body* body, const Vect& force, const Vect& offset);
void bodyApplyImpulse(Body* body, const Vect& impulse, const Vect& offset);
void bodyResetForces(Body* body);
void bodySetVelLimit(Body* body, double limit);
double bodyGetVelLimit(Body* body);
void bodySetAngVelLimit(Body* body, double limit);
double bodyGetAngVelLimit(Body* body);
void bodySetGravityEnabled(Body* body, bool enabled);
Vect bodyGetVelAtLocalPoint(Body* body, const Vect& point);
Vect bodyGetVelAtWorldPoint(Body* body, const Vect& point);
Vect bodyLocal2World(Body* body, const Vect& point);
Vect bodyWorld2Local(Body* body, const Vect& point);
bool bodyIsSleeping(Body* body);
// Needs a dynamic body in an unlocked space whose sleeping is enabled.
void bodySleep(Body* body);
void bodyActivate(Body* body);

// ---- shapes ----
enum class ShapeKind { Circle, Segment, Polygon };
Shape* circleShapeNew(Body* body, double radius, const Vect& offset);
Shape* segmentShapeNew(Body* body, const Vect& a, const Vect& b, double radius);
// count points, convex and clockwise; each is moved by the offset.
Shape* polyShapeNew(Body* body, int count, const Vect* clockwise, const Vect& offset);
void shapeFree(Shape* shape);
ShapeKind shapeKind(Shape* shape);
Body* shapeGetBody(Shape* shape);
// Needs the shape in no space.
void shapeSetBody(Shape* shape, Body* body);
void shapeSetGroup(Shape* shape, int group);
long long shapeGetGroup(Shape* shape);
void shapeSetElasticity(Shape* shape, double e);
double shapeGetElasticity(Shape* shape);
void shapeSetFriction(Shape* shape, double u);
double shapeGetFriction(Shape* shape);
void shapeSetSensor(Shape* shape, bool sensor);
bool shapeGetSensor(Shape* shape);
bool shapePointQuery(Shape* shape, const Vect& point);
double circleShapeGetRadius(Shape* shape);
Vect circleShapeGetOffset(Shape* shape);
void circleShapeSetRadius(Shape* shape, double radius);
void circleShapeSetOffset(Shape* shape, const Vect& offset);
Vect segmentShapeGetA(Shape* shape);
Vect segmentShapeGetB(Shape* shape);
double segmentShapeGetRadius(Shape* shape);
// The end points in world space as last computed for the body.
Vect segmentShapeGetWorldA(Shape* shape);
Vect segmentShapeGetWorldB(Shape* shape);
void segmentShapeSetEndpoints(Shape* shape, const Vect& a, const Vect& b);
int polyShapeGetCount(Shape* shape);
// Clockwise index i, 0 <= i < count.
Vect polyShapeGetVert(Shape* shape, int i);
Vect polyShapeGetWorldVert(Shape* shape, int i);
// Replaces every vertex in place (clockwise, convex) and rebuilds the edges.
void polyShapeSetVerts(Shape* shape, int count, const Vect* clockwise);

// ---- constraints ----
enum class ConstraintKind { Pin, Slide, Pivot, Groove, DampedSpring, Other };
Constraint* pivotJointNew(Body* a, Body* b, const Vect& pivot);
Constraint* pivotJointNew2(Body* a, Body* b, const Vect& anchr1, const Vect& anchr2);
Constraint* gearJointNew(Body* a, Body* b, double phase, double ratio);
Constraint* slideJointNew(Body* a, Body* b, const Vect& anchr1, const Vect& anchr2, double min, double max);
Constraint* pinJointNew(Body* a, Body* b, const Vect& anchr1, const Vect& anchr2);
Constraint* dampedSpringNew(Body* a, Body* b, const Vect& anchr1, const Vect& anchr2, double restLength,
                            double stiffness, double damping);
Constraint* grooveJointNew(Body* a, Body* b, const Vect& grooveA, const Vect& grooveB, const Vect& anchr2);
Constraint* dampedRotarySpringNew(Body* a, Body* b, double restAngle, double stiffness, double damping);
Constraint* rotaryLimitJointNew(Body* a, Body* b, double min, double max);
Constraint* ratchetJointNew(Body* a, Body* b, double phase, double ratchet);
Constraint* simpleMotorNew(Body* a, Body* b, double rate);
void constraintFree(Constraint* constraint);
ConstraintKind constraintKind(Constraint* constraint);
Body* constraintGetBodyA(Constraint* constraint);
Body* constraintGetBodyB(Constraint* constraint);
void constraintSetMaxForce(Constraint* constraint, double force);
double constraintGetMaxForce(Constraint* constraint);
void constraintSetErrorBias(Constraint* constraint, double bias);
double constraintGetErrorBias(Constraint* constraint);

// The properties of each kind, by name; each setter wakes both bodies.
enum class Property {
    PinAnchr1, PinAnchr2, PinDist,
    SlideAnchr1, SlideAnchr2, SlideMin, SlideMax,
    PivotAnchr1, PivotAnchr2,
    GrooveA, GrooveB, GrooveAnchr2,
    SpringAnchr1, SpringAnchr2, SpringRestLength, SpringStiffness, SpringDamping,
    RotarySpringRestAngle, RotarySpringStiffness, RotarySpringDamping,
    RotaryLimitMin, RotaryLimitMax,
    RatchetAngle, RatchetPhase, RatchetRatchet,
    GearPhase, GearRatio,
    MotorRate,
};
double constraintGetFloat(Constraint* constraint, Property property);
void constraintSetFloat(Constraint* constraint, Property property, double value);
Vect constraintGetVect(Constraint* constraint, Property property);
void constraintSetVect(Constraint* constraint, Property property, const Vect& value);

// ---- arbiters ----
void arbiterGetShapes(Arbiter* arbiter, Shape** a, Shape** b);
void* arbiterGetUserData(Arbiter* arbiter);
void arbiterSetUserData(Arbiter* arbiter, void* data);
int arbiterGetCount(Arbiter* arbiter);
Vect arbiterGetPoint(Arbiter* arbiter, int i);
Vect arbiterGetNormal(Arbiter* arbiter);
// The arbiter's own members, as stored (no swap applied).
double arbiterGetElasticity(Arbiter* arbiter);
void arbiterSetElasticity(Arbiter* arbiter, double e);
double arbiterGetFriction(Arbiter* arbiter);
void arbiterSetFriction(Arbiter* arbiter, double u);
Vect arbiterGetSurfaceVelocity(Arbiter* arbiter);
void arbiterSetSurfaceVelocity(Arbiter* arbiter, const Vect& v);
void arbiterIgnore(Arbiter* arbiter);

} // namespace tess::chipmunk
