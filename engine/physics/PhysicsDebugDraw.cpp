/*
 * Draws physics shapes and joints into a draw node placed in the world's scene, as red outlines,
 * blue joint lines and green anchor dots. A pass starts with begin, which empties the node;
 * drawShape and drawJoint then append to it, so without begin the previous pass would stay
 * visible. Positions are read from the library's bodies and shapes rather than from scene nodes,
 * so the picture shows what the simulation holds.
 */
#include "engine/physics/PhysicsDebugDraw.h"

#include "engine/2d/DrawNode.h"
#include "engine/2d/Scene.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsHelper.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <vector>

namespace tess {

namespace {

// The low alpha lets overlapping shapes and whatever lies beneath show through.
const Color4F kFillColor(1.0f, 0.0f, 0.0f, 0.3f);
const Color4F kOutlineColor(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F kLineColor(0.0f, 0.0f, 1.0f, 1.0f);
const Color4F kPointColor(0.0f, 1.0f, 0.0f, 1.0f);
constexpr float kBorderWidth = 1.0f;
constexpr float kLineRadius = 1.0f;
constexpr float kPointRadius = 2.0f;
constexpr float kThinSegmentRadius = 1.0f;

// A point of a constraint's body in world space.
chipmunk::Vect onBody(chipmunk::Body* body, const chipmunk::Vect& anchor) {
    // The anchor is relative to the body, so it is rotated before the position is added. For a
    // body at (100, 50) turned a quarter counter-clockwise, anchor (10, 0) becomes (0, 10) and
    // lands at (100, 60).
    return chipmunk::add(chipmunk::bodyGetPos(body), chipmunk::rotate(anchor, chipmunk::bodyGetRot(body)));
}

} // namespace

PhysicsDebugDraw::PhysicsDebugDraw(PhysicsWorld& world) : _world(&world) {
    _drawNode = DrawNode::create();
    if (_drawNode) {
        world.getScene().addChild(_drawNode);
    }
}

// Takes the node out of the scene, or the last drawing would remain there after this object is
// gone.
PhysicsDebugDraw::~PhysicsDebugDraw() {
    if (_drawNode) {
        _drawNode->removeFromParent();
    }
}

bool PhysicsDebugDraw::begin() {
    if (_drawNode) {
        _drawNode->clear();
    }
    return true;
}

void PhysicsDebugDraw::drawShape(PhysicsShape& shape) {
    // One engine shape can consist of several library shapes, and each is drawn according to its
    // own kind.
    for (chipmunk::Shape* cpShape : shape.getCPShapes()) {
        switch (chipmunk::shapeKind(cpShape)) {
        case chipmunk::ShapeKind::Circle: {
            chipmunk::Body* body = chipmunk::shapeGetBody(cpShape);
            const float radius = PhysicsHelper::cpfloat2float(chipmunk::circleShapeGetRadius(cpShape));
            // Same order as in onBody: the circle's offset is turned with the body, then moved to
            // the body's position.
            const Vec2 centre = PhysicsHelper::cpv2point(chipmunk::bodyGetPos(body)) +
                                PhysicsHelper::cpv2point(chipmunk::circleShapeGetOffset(cpShape))
                                    .rotate(PhysicsHelper::cpv2point(chipmunk::bodyGetRot(body)));
            Vec2 points[CIRCLE_SEG_NUM];
            for (int i = 0; i < CIRCLE_SEG_NUM; ++i) {
                // Step i stands at i / CIRCLE_SEG_NUM of a full turn, so the last point stops one
                // step short and the first is not repeated. The body's rotation is not part of the
                // angle, so a centred circle looks the same while it spins.
                const float angle = static_cast<float>(static_cast<double>(static_cast<float>(i)) * M_PI /
                                                       CIRCLE_SEG_NUM * 2.0);
                points[i] = Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
            }
            _drawNode->drawPolygon(points, CIRCLE_SEG_NUM, kFillColor, kBorderWidth, kOutlineColor);
            break;
        }
        case chipmunk::ShapeKind::Segment: {
            const double radius = chipmunk::segmentShapeGetRadius(cpShape);
            _drawNode->drawSegment(PhysicsHelper::cpv2point(chipmunk::segmentShapeGetWorldA(cpShape)),
                                   PhysicsHelper::cpv2point(chipmunk::segmentShapeGetWorldB(cpShape)),
                                   radius == 0 ? kThinSegmentRadius : PhysicsHelper::cpfloat2float(radius),
                                   kOutlineColor);
            break;
        }
        case chipmunk::ShapeKind::Polygon: {
            const int count = chipmunk::polyShapeGetCount(cpShape);
            // The library's vectors and Vec2 are different types, so the corners are collected in
            // one buffer and converted into a second that drawPolygon can take.
            std::vector<chipmunk::Vect> world(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                world[static_cast<size_t>(i)] = chipmunk::polyShapeGetWorldVert(cpShape, i);
            }
            std::vector<Vec2> points(static_cast<size_t>(count));
            PhysicsHelper::cpvs2points(world.data(), points.data(), count);
            _drawNode->drawPolygon(points.data(), count, kFillColor, kBorderWidth, kOutlineColor);
            break;
        }
        }
    }
}

void PhysicsDebugDraw::drawJoint(PhysicsJoint& joint) {
    using chipmunk::Property;
    for (chipmunk::Constraint* constraint : joint.getConstraints()) {
        chipmunk::Body* a = chipmunk::constraintGetBodyA(constraint);
        chipmunk::Body* b = chipmunk::constraintGetBodyB(constraint);
        // The two anchor properties of each drawn kind.
        Property first = Property::PinAnchr1;
        Property second = Property::PinAnchr2;
        bool line = true;
        switch (chipmunk::constraintKind(constraint)) {
        // Pin uses the values that first and second start with.
        case chipmunk::ConstraintKind::Pin:
            break;
        case chipmunk::ConstraintKind::Slide:
            first = Property::SlideAnchr1;
            second = Property::SlideAnchr2;
            break;
        // A pivot holds its two anchors together, so a line between them would have almost no
        // length. Two dots are drawn instead, and a visible gap between them shows how far the
        // joint is pulled apart.
        case chipmunk::ConstraintKind::Pivot:
            first = Property::PivotAnchr1;
            second = Property::PivotAnchr2;
            line = false;
            break;
        case chipmunk::ConstraintKind::DampedSpring:
            first = Property::SpringAnchr1;
            second = Property::SpringAnchr2;
            break;
        // Both groove ends lie on body a and the sliding anchor on body b, which does not fit the
        // one-anchor-per-body drawing below. The case draws itself, and its continue moves on to
        // the next constraint.
        case chipmunk::ConstraintKind::Groove: {
            const Vec2 g1 = PhysicsHelper::cpv2point(onBody(a, chipmunk::constraintGetVect(constraint, Property::GrooveA)));
            const Vec2 g2 = PhysicsHelper::cpv2point(onBody(a, chipmunk::constraintGetVect(constraint, Property::GrooveB)));
            const Vec2 p2 =
                PhysicsHelper::cpv2point(onBody(b, chipmunk::constraintGetVect(constraint, Property::GrooveAnchr2)));
            _drawNode->drawSegment(g1, g2, kLineRadius, kLineColor);
            _drawNode->drawDot(p2, kPointRadius, kPointColor);
            continue;
        }
        // These kinds have no anchor pair chosen here, so they are skipped before the shared code
        // reads pin properties from them.
        case chipmunk::ConstraintKind::Other:
            continue;
        }
        // The first anchor is relative to body a and the second to body b; swapping the bodies
        // would misplace both dots.
        const Vec2 p1 = PhysicsHelper::cpv2point(onBody(a, chipmunk::constraintGetVect(constraint, first)));
        const Vec2 p2 = PhysicsHelper::cpv2point(onBody(b, chipmunk::constraintGetVect(constraint, second)));
        if (line) {
            _drawNode->drawSegment(p1, p2, kLineRadius, kLineColor);
        }
        _drawNode->drawDot(p1, kPointRadius, kPointColor);
        _drawNode->drawDot(p2, kPointRadius, kPointColor);
    }
}

} // namespace tess
