/*
 * Wraps library shapes in engine objects and keeps mass, material, scale and body in step between
 * the two. create runs the kind's init, which makes the library shapes on a shared static body and
 * hands each to addShape; setBody later moves them to another body. Solid kinds derive mass from
 * their area and moment from that mass through initSolid, while edge kinds consist of segments
 * with infinite mass. Geometry is read back from the library shapes, so accessors see it as last
 * scaled. addShape fills the map from library shape to owner, and the destructor clears its
 * entries.
 */
#include "engine/physics/PhysicsShape.h"

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsHelper.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <utility>

namespace tess {

// Initialised with a constant expression, so it already holds its value when static objects
// elsewhere are being constructed.
const float PHYSICS_INFINITY = std::numeric_limits<float>::infinity();

// Finds the owning PhysicsShape from a library shape. The values are plain pointers that keep
// nothing alive, so an entry must go before its shape does.
std::unordered_map<chipmunk::Shape*, PhysicsShape*> s_physicsShapeMap = [] {
    std::unordered_map<chipmunk::Shape*, PhysicsShape*> map;
    map.max_load_factor(1.0f);
    return map;
}();
// Carries the library shapes while their owner has no PhysicsBody. The first PhysicsShape
// constructor makes it, so it exists by the time an init passes it on.
chipmunk::Body* s_sharedBody = nullptr;

namespace {

// create: a new shape, initialised and autoreleased; null when init fails.
template <class T, class... Args>
T* makeShape(Args&&... args) {
    T* shape = new (std::nothrow) T();
    if (shape && shape->init(std::forward<Args>(args)...)) {
        shape->autorelease();
        return shape;
    }
    // After a failed init the destructor also frees the library shapes that were added before the
    // failure; after a failed allocation this deletes null.
    delete shape;
    return nullptr;
}

std::vector<chipmunk::Vect> toVects(const Vec2* points, int count) {
    // A negative count gives an empty vector instead of wrapping to a huge size, and the copy loop
    // then does not run either.
    std::vector<chipmunk::Vect> out(count > 0 ? static_cast<size_t>(count) : 0);
    PhysicsHelper::points2cpvs(points, out.data(), count);
    return out;
}

// The scale ratio of one axis, taken in float and widened.
double ratio(float pending, float current) { return static_cast<double>(pending / current); }

} // namespace

// ---- base ----

PhysicsShape::PhysicsShape() {
    if (s_sharedBody == nullptr) {
        s_sharedBody = chipmunk::bodyNewStatic();
    }
}

PhysicsShape::~PhysicsShape() {
    for (chipmunk::Shape* shape : _cpShapes) {
        // The entry is erased before the shape is freed; otherwise the map would hold a dangling
        // key that a new shape at the same address could match.
        s_physicsShapeMap.erase(shape);
        chipmunk::shapeFree(shape);
    }
}

// Takes ownership of the shape, which the destructor frees. Null is ignored, so callers that must
// fail on null test for it themselves.
void PhysicsShape::addShape(chipmunk::Shape* shape) {
    if (shape == nullptr) {
        return;
    }
    // Only a negative group reaches the library, where 0 means no group; a group of 5 is kept in
    // _group alone.
    chipmunk::shapeSetGroup(shape, _group < 0 ? _group : 0);
    _cpShapes.push_back(shape);
    s_physicsShapeMap.emplace(shape, this);
}

void PhysicsShape::setMass(float mass) {
    if (mass < 0) {
        return;
    }
    if (_body) {
        // The body's total is corrected by taking the old share out and putting the new one in. A
        // single call with the difference would pass NaN when both are infinite.
        _body->addMass(-_mass);
        _body->addMass(mass);
    }
    _mass = mass;
}

void PhysicsShape::setMoment(float moment) {
    if (moment < 0) {
        return;
    }
    if (_body) {
        _body->addMoment(-_moment);
        _body->addMoment(moment);
    }
    _moment = moment;
}

void PhysicsShape::setDensity(float density) {
    if (density < 0) {
        return;
    }
    _material.density = density;
    // Infinity gets its own branch because infinity times an area of 0 would be NaN. Otherwise
    // density 2 on an area of 50 gives mass 100, and a shape without a positive area keeps the
    // mass it has.
    if (density == PHYSICS_INFINITY) {
        setMass(PHYSICS_INFINITY);
    } else if (_area > 0) {
        setMass(density * _area);
    }
}

void PhysicsShape::setRestitution(float restitution) {
    _material.restitution = restitution;
    for (chipmunk::Shape* shape : _cpShapes) {
        chipmunk::shapeSetElasticity(shape, PhysicsHelper::float2cpfloat(restitution));
    }
}

void PhysicsShape::setFriction(float friction) {
    _material.friction = friction;
    for (chipmunk::Shape* shape : _cpShapes) {
        chipmunk::shapeSetFriction(shape, PhysicsHelper::float2cpfloat(friction));
    }
}

void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
    setDensity(material.density);
    setRestitution(material.restitution);
    setFriction(material.friction);
}

void PhysicsShape::setSensor(bool sensor) {
    if (sensor == _sensor) {
        return;
    }
    for (chipmunk::Shape* shape : _cpShapes) {
        chipmunk::shapeSetSensor(shape, sensor);
    }
    _sensor = sensor;
}

void PhysicsShape::setGroup(int group) {
    if (group < 0) {
        for (chipmunk::Shape* shape : _cpShapes) {
            chipmunk::shapeSetGroup(shape, group);
        }
    }
    _group = group;
}

bool PhysicsShape::containsPoint(const Vec2& point) const {
    for (chipmunk::Shape* shape : _cpShapes) {
        if (chipmunk::shapePointQuery(shape, PhysicsHelper::point2cpv(point))) {
            return true;
        }
    }
    return false;
}

// The scale is absolute: calling this twice with 2 doubles the shape once. The kind's updateScale
// needs the old and the new value, so the new one waits in _newScaleX and _newScaleY.
void PhysicsShape::setScale(float sx, float sy) {
    if (sx == _scaleX && sy == _scaleY) {
        return;
    }
    if (_type == Type::CIRCLE && sx != sy) {
        log("PhysicsShapeCircle WARNING: CANNOT support setScale with different x and y");
        return;
    }
    _newScaleX = sx;
    _newScaleY = sy;
    updateScale();
}

// Commits the pending scale. Overrides call this last, because they compute their factor as
// pending over current, and after it that ratio would be 1.
void PhysicsShape::updateScale() {
    _scaleX = _newScaleX;
    _scaleY = _newScaleY;
}

// Rewrites points in place so that their centroid lands on center. The square (0, 0), (0, 10),
// (10, 10), (10, 0) has its centroid at (5, 5); with center (3, 0) its first corner becomes (-2,
// -5).
void PhysicsShape::recenterPoints(Vec2* points, int count, const Vec2& center) {
    std::vector<chipmunk::Vect> v = toVects(points, count);
    chipmunk::recenterPoly(count, v.data());
    PhysicsHelper::cpvs2points(v.data(), points, count);
    if (center != Vec2::ZERO) {
        for (int i = 0; i < count; ++i) {
            points[i] += center;
        }
    }
}

Vec2 PhysicsShape::getPolyonCenter(const Vec2* points, int count) {
    std::vector<chipmunk::Vect> v = toVects(points, count);
    return PhysicsHelper::cpv2point(chipmunk::centroidForPoly(count, v.data()));
}

void PhysicsShape::setBody(PhysicsBody* body) {
    if (body != nullptr && _body == body) {
        return;
    }
    // The old body lets go while _body still names it, before the library shapes change hands.
    if (_body != nullptr) {
        _body->removeShape(this, true);
    }
    for (chipmunk::Shape* shape : _cpShapes) {
        chipmunk::shapeSetBody(shape, body ? body->getCPBody() : s_sharedBody);
    }
    _body = body;
}

// ---- the solid kinds ----

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    return makeShape<PhysicsShapeCircle>(radius, material, offset);
}

bool PhysicsShape::initSolid(chipmunk::Shape* shape, const PhysicsMaterial& material) {
    if (shape == nullptr) {
        return false;
    }
    // The order matters: area and moment are read from the library shape, so it is added first;
    // the moment uses _mass, so that is set before it. setMaterial comes last, as it needs the
    // area for the density and the library shape for friction and restitution.
    addShape(shape);
    _area = calculateArea();
    _mass = material.density == PHYSICS_INFINITY ? PHYSICS_INFINITY : material.density * _area;
    _moment = calculateDefaultMoment();
    setMaterial(material);
    return true;
}

bool PhysicsShapeCircle::init(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    _type = Type::CIRCLE;
    return initSolid(
        chipmunk::circleShapeNew(s_sharedBody, PhysicsHelper::float2cpfloat(radius), PhysicsHelper::point2cpv(offset)),
        material);
}

float PhysicsShapeCircle::calculateArea(float radius) {
    return PhysicsHelper::cpfloat2float(chipmunk::areaForCircle(0, radius));
}

float PhysicsShapeCircle::calculateMoment(float mass, float radius, const Vec2& offset) {
    // An infinite mass is answered without the library. The 0 is the inner radius, so the disc is
    // solid: mass 2, radius 10 and offset (3, 4) give 2 * (100 / 2 + 25) = 150.
    return mass == PHYSICS_INFINITY ? PHYSICS_INFINITY
                                    : PhysicsHelper::cpfloat2float(chipmunk::momentForCircle(
                                          mass, 0, radius, PhysicsHelper::point2cpv(offset)));
}

float PhysicsShapeCircle::calculateArea() {
    return PhysicsHelper::cpfloat2float(chipmunk::areaForCircle(0, chipmunk::circleShapeGetRadius(_cpShapes.front())));
}

float PhysicsShapeCircle::calculateDefaultMoment() {
    chipmunk::Shape* shape = _cpShapes.front();
    return _mass == PHYSICS_INFINITY
               ? PHYSICS_INFINITY
               : PhysicsHelper::cpfloat2float(chipmunk::momentForCircle(
                     _mass, 0, chipmunk::circleShapeGetRadius(shape), chipmunk::circleShapeGetOffset(shape)));
}

float PhysicsShapeCircle::getRadius() const {
    return PhysicsHelper::cpfloat2float(chipmunk::circleShapeGetRadius(_cpShapes.front()));
}

Vec2 PhysicsShapeCircle::getOffset() { return PhysicsHelper::cpv2point(chipmunk::circleShapeGetOffset(_cpShapes.front())); }

void PhysicsShapeCircle::updateScale() {
    // setScale has made sure that both axes are equal, so x is enough. The sign is dropped because
    // a radius cannot be negative: from scale 2 to -3 the factor is 1.5, and radius 20 becomes 30.
    const double factor = std::fabs(ratio(_newScaleX, _scaleX));
    chipmunk::Shape* shape = _cpShapes.front();
    const chipmunk::Vect c = chipmunk::circleShapeGetOffset(shape);
    chipmunk::circleShapeSetOffset(shape, chipmunk::vect(c.x * factor, c.y * factor));
    chipmunk::circleShapeSetRadius(shape, chipmunk::circleShapeGetRadius(shape) * factor);
    PhysicsShape::updateScale();
}

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 const Vec2& offset) {
    return makeShape<PhysicsShapePolygon>(points, count, material, offset);
}

bool PhysicsShapePolygon::init(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset) {
    _type = Type::POLYGON;
    TESS_CHECK(points != nullptr && count >= 0, "Polygon needs its points", false);
    std::vector<chipmunk::Vect> v = toVects(points, count);
    // Checked before the library shape is made, as a solid polygon relies on convex, clockwise
    // vertices.
    TESS_CHECK(chipmunk::isConvexClockwise(count, v.data()), "Polygon is concave or has a reversed winding.", false);
    return initSolid(chipmunk::polyShapeNew(s_sharedBody, count, v.data(), PhysicsHelper::point2cpv(offset)),
                     material);
}

float PhysicsShapePolygon::calculateArea(const Vec2* points, int count) {
    std::vector<chipmunk::Vect> v = toVects(points, count);
    return PhysicsHelper::cpfloat2float(chipmunk::areaForPoly(count, v.data()));
}

float PhysicsShapePolygon::calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset) {
    if (mass == PHYSICS_INFINITY) {
        return PHYSICS_INFINITY;
    }
    std::vector<chipmunk::Vect> v = toVects(points, count);
    return PhysicsHelper::cpfloat2float(
        chipmunk::momentForPoly(mass, count, v.data(), PhysicsHelper::point2cpv(offset)));
}

namespace {
std::vector<chipmunk::Vect> polygonVerts(chipmunk::Shape* shape) {
    const int count = chipmunk::polyShapeGetCount(shape);
    std::vector<chipmunk::Vect> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[static_cast<size_t>(i)] = chipmunk::polyShapeGetVert(shape, i);
    }
    return v;
}
} // namespace

float PhysicsShapePolygon::calculateArea() {
    std::vector<chipmunk::Vect> v = polygonVerts(_cpShapes.front());
    return PhysicsHelper::cpfloat2float(chipmunk::areaForPoly(static_cast<int>(v.size()), v.data()));
}

float PhysicsShapePolygon::calculateDefaultMoment() {
    if (_mass == PHYSICS_INFINITY) {
        return PHYSICS_INFINITY;
    }
    std::vector<chipmunk::Vect> v = polygonVerts(_cpShapes.front());
    // The offset passed is zero because the vertices read from the shape already include the one
    // given at creation; passing it again would count it twice.
    return PhysicsHelper::cpfloat2float(
        chipmunk::momentForPoly(_mass, static_cast<int>(v.size()), v.data(), chipmunk::Vect{}));
}

Vec2 PhysicsShapePolygon::getCenter() {
    std::vector<chipmunk::Vect> v = polygonVerts(_cpShapes.front());
    return PhysicsHelper::cpv2point(chipmunk::centroidForPoly(static_cast<int>(v.size()), v.data()));
}

Vec2 PhysicsShapePolygon::getPoint(int i) const {
    TESS_CHECK(i >= 0 && i < getPointsCount(), "Index out of range", Vec2::ZERO);
    return PhysicsHelper::cpv2point(chipmunk::polyShapeGetVert(_cpShapes.front(), i));
}

void PhysicsShapePolygon::getPoints(Vec2* outPoints) const {
    // outPoints needs room for getPointsCount() points.
    std::vector<chipmunk::Vect> v = polygonVerts(_cpShapes.front());
    PhysicsHelper::cpvs2points(v.data(), outPoints, static_cast<int>(v.size()));
}

int PhysicsShapePolygon::getPointsCount() const { return chipmunk::polyShapeGetCount(_cpShapes.front()); }

void PhysicsShapePolygon::updateScale() {
    // The vertices already carry the current scale, so they are multiplied by new over current:
    // going from 2 to 3 multiplies by 1.5.
    const double fx = ratio(_newScaleX, _scaleX);
    const double fy = ratio(_newScaleY, _scaleY);
    chipmunk::Shape* shape = _cpShapes.front();
    std::vector<chipmunk::Vect> v = polygonVerts(shape);
    for (chipmunk::Vect& p : v) {
        p.x *= fx;
        p.y *= fy;
    }
    // A single negative factor turns clockwise into counter-clockwise; two make a half turn, which
    // keeps the winding.
    if (fx * fy < 0) {
        // A mirror: reversed, so the winding stays clockwise.
        std::reverse(v.begin(), v.end());
    }
    chipmunk::polyShapeSetVerts(shape, static_cast<int>(v.size()), v.data());
    PhysicsShape::updateScale();
}

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    return makeShape<PhysicsShapeBox>(size, material, offset);
}

bool PhysicsShapeBox::init(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    _type = Type::BOX;
    const double w = size.width;
    const double h = size.height;
    // Clockwise from the lower left, and getSize relies on this order. Size 20 by 10 gives (-10,
    // -5), (-10, 5), (10, 5), (10, -5).
    const chipmunk::Vect v[4] = {{-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}};
    return initSolid(chipmunk::polyShapeNew(s_sharedBody, 4, v, PhysicsHelper::point2cpv(offset)), material);
}

Size PhysicsShapeBox::getSize() const {
    chipmunk::Shape* shape = _cpShapes.front();
    const chipmunk::Vect v0 = chipmunk::polyShapeGetVert(shape, 0);
    const chipmunk::Vect v1 = chipmunk::polyShapeGetVert(shape, 1);
    const chipmunk::Vect v2 = chipmunk::polyShapeGetVert(shape, 2);
    // The side from 1 to 2 is the width and the side from 0 to 1 the height. This survives a
    // mirroring updateScale, since in the reversed list 0 to 1 is still a vertical side.
    return PhysicsHelper::cpv2size(chipmunk::vect(chipmunk::distance(v1, v2), chipmunk::distance(v0, v1)));
}

// ---- the edge kinds ----

namespace {
// Scales both end points of every segment.
void scaleSegments(const std::vector<chipmunk::Shape*>& shapes, double fx, double fy) {
    // Neighbouring segments hold their own copies of a shared point; using the same factors for
    // all of them keeps the outline joined.
    for (chipmunk::Shape* shape : shapes) {
        const chipmunk::Vect a = chipmunk::segmentShapeGetA(shape);
        const chipmunk::Vect b = chipmunk::segmentShapeGetB(shape);
        chipmunk::segmentShapeSetEndpoints(shape, chipmunk::vect(a.x * fx, a.y * fy), chipmunk::vect(b.x * fx, b.y * fy));
    }
}
} // namespace

// Segments between consecutive points (closed: the last back to the first).
static bool addSegments(const std::vector<chipmunk::Vect>& points, bool closed, float border,
                        const std::function<void(chipmunk::Shape*)>& add) {
    const int count = static_cast<int>(points.size());
    // Four points give four segments when closed, 0-1, 1-2, 2-3 and 3-0, and three when open. One
    // closed point gives a segment of no length, since (0 + 1) % 1 is 0.
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        chipmunk::Shape* shape = chipmunk::segmentShapeNew(s_sharedBody, points[static_cast<size_t>(i)],
                                                           points[static_cast<size_t>((i + 1) % count)], border);
        if (shape == nullptr) {
            // Segments already passed to add stay with their owner, whose destructor frees them.
            return false;
        }
        add(shape);
    }
    return true;
}

PhysicsShapeEdgeSegment* PhysicsShapeEdgeSegment::create(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                                         float border) {
    return makeShape<PhysicsShapeEdgeSegment>(a, b, material, border);
}

bool PhysicsShapeEdgeSegment::init(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border) {
    _type = Type::EDGESEGMENT;
    chipmunk::Shape* shape =
        chipmunk::segmentShapeNew(s_sharedBody, PhysicsHelper::point2cpv(a), PhysicsHelper::point2cpv(b), border);
    if (shape == nullptr) {
        return false;
    }
    addShape(shape);
    // An edge does not start from its density: mass and moment are set directly, and setMaterial
    // then replaces the mass only for an infinite density or a positive area.
    _mass = PHYSICS_INFINITY;
    _moment = PHYSICS_INFINITY;
    setMaterial(material);
    return true;
}

Vec2 PhysicsShapeEdgeSegment::getPointA() const {
    // A world position, whereas getCenter works on the ends in the body's own space.
    return PhysicsHelper::cpv2point(chipmunk::segmentShapeGetWorldA(_cpShapes.front()));
}

Vec2 PhysicsShapeEdgeSegment::getPointB() const {
    return PhysicsHelper::cpv2point(chipmunk::segmentShapeGetWorldB(_cpShapes.front()));
}

Vec2 PhysicsShapeEdgeSegment::getCenter() {
    const chipmunk::Vect a = chipmunk::segmentShapeGetA(_cpShapes.front());
    const chipmunk::Vect b = chipmunk::segmentShapeGetB(_cpShapes.front());
    return PhysicsHelper::cpv2point(chipmunk::vect((a.x + b.x) / 2, (a.y + b.y) / 2));
}

void PhysicsShapeEdgeSegment::updateScale() {
    scaleSegments(_cpShapes, ratio(_newScaleX, _scaleX), ratio(_newScaleY, _scaleY));
    PhysicsShape::updateScale();
}

PhysicsShapeEdgePolygon* PhysicsShapeEdgePolygon::create(const Vec2* points, int count,
                                                         const PhysicsMaterial& material, float border) {
    return makeShape<PhysicsShapeEdgePolygon>(points, count, material, border);
}

bool PhysicsShapeEdgePolygon::init(const Vec2* points, int count, const PhysicsMaterial& material, float border) {
    _type = Type::EDGEPOLYGON;
    TESS_CHECK(points != nullptr && count >= 1, "An edge polygon needs at least one point", false);
    if (!addSegments(toVects(points, count), true, border, [this](chipmunk::Shape* s) { addShape(s); })) {
        return false;
    }
    _mass = PHYSICS_INFINITY;
    _moment = PHYSICS_INFINITY;
    setMaterial(material);
    return true;
}

void PhysicsShapeEdgePolygon::getPoints(Vec2* outPoints) const {
    for (size_t i = 0; i < _cpShapes.size(); ++i) {
        // The outline is closed, so each point is the start of exactly one segment and the starts
        // alone give all the points in order.
        outPoints[i] = PhysicsHelper::cpv2point(chipmunk::segmentShapeGetA(_cpShapes[i]));
    }
}

int PhysicsShapeEdgePolygon::getPointsCount() const { return static_cast<int>(_cpShapes.size()); }

Vec2 PhysicsShapeEdgePolygon::getCenter() {
    std::vector<chipmunk::Vect> v;
    for (chipmunk::Shape* shape : _cpShapes) {
        v.push_back(chipmunk::segmentShapeGetA(shape));
    }
    return PhysicsHelper::cpv2point(chipmunk::centroidForPoly(static_cast<int>(v.size()), v.data()));
}

void PhysicsShapeEdgePolygon::updateScale() {
    scaleSegments(_cpShapes, ratio(_newScaleX, _scaleX), ratio(_newScaleY, _scaleY));
    PhysicsShape::updateScale();
}

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& material, float border,
                                                 const Vec2& offset) {
    return makeShape<PhysicsShapeEdgeBox>(size, material, border, offset);
}

bool PhysicsShapeEdgeBox::init(const Size& size, const PhysicsMaterial& material, float border, const Vec2& offset) {
    _type = Type::EDGEBOX;
    const float w = size.width;
    const float h = size.height;
    // The offset is worked into the corners, since the segments take none. Size 20 by 10 with
    // offset (5, 0) runs (-5, -5), (15, -5), (15, 5), (-5, 5).
    const Vec2 corners[4] = {Vec2(offset.x - w / 2, offset.y - h / 2), Vec2(offset.x + w / 2, offset.y - h / 2),
                             Vec2(offset.x + w / 2, offset.y + h / 2), Vec2(offset.x - w / 2, offset.y + h / 2)};
    if (!addSegments(toVects(corners, 4), true, border, [this](chipmunk::Shape* s) { addShape(s); })) {
        return false;
    }
    _mass = PHYSICS_INFINITY;
    _moment = PHYSICS_INFINITY;
    setMaterial(material);
    return true;
}

PhysicsShapeEdgeChain* PhysicsShapeEdgeChain::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                     float border) {
    return makeShape<PhysicsShapeEdgeChain>(points, count, material, border);
}

bool PhysicsShapeEdgeChain::init(const Vec2* points, int count, const PhysicsMaterial& material, float border) {
    _type = Type::EDGECHAIN;
    // Two points are the least that make a segment, and getPoints and getCenter depend on having
    // one, as they read _cpShapes.back().
    TESS_CHECK(points != nullptr && count >= 2, "An edge chain needs at least two points", false);
    if (!addSegments(toVects(points, count), false, border, [this](chipmunk::Shape* s) { addShape(s); })) {
        return false;
    }
    _mass = PHYSICS_INFINITY;
    _moment = PHYSICS_INFINITY;
    setMaterial(material);
    return true;
}

void PhysicsShapeEdgeChain::getPoints(Vec2* outPoints) const {
    size_t i = 0;
    for (; i < _cpShapes.size(); ++i) {
        outPoints[i] = PhysicsHelper::cpv2point(chipmunk::segmentShapeGetA(_cpShapes[i]));
    }
    // After the loop i is the number of segments, so this fills the last slot: three segments
    // write four points, and outPoints needs room for getPointsCount() of them.
    outPoints[i] = PhysicsHelper::cpv2point(chipmunk::segmentShapeGetB(_cpShapes.back()));
}

int PhysicsShapeEdgeChain::getPointsCount() const { return static_cast<int>(_cpShapes.size()) + 1; }

Vec2 PhysicsShapeEdgeChain::getCenter() {
    std::vector<chipmunk::Vect> v;
    for (chipmunk::Shape* shape : _cpShapes) {
        v.push_back(chipmunk::segmentShapeGetA(shape));
    }
    v.push_back(chipmunk::segmentShapeGetB(_cpShapes.back()));
    return PhysicsHelper::cpv2point(chipmunk::centroidForPoly(static_cast<int>(v.size()), v.data()));
}

void PhysicsShapeEdgeChain::updateScale() {
    scaleSegments(_cpShapes, ratio(_newScaleX, _scaleX), ratio(_newScaleY, _scaleY));
    PhysicsShape::updateScale();
}

} // namespace tess
