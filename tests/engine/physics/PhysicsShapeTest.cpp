// Shapes: geometry kept clockwise on the engine side, areas, masses and
// moments, scaling and mirroring, filtering values, and the refused kinds.
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/chipmunk/Chipmunk.h"
#include "tests/support/LogCapture.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tess::test {
namespace physics_shape {

// Checks shapes by creating them, mostly without a body, and reading back their points, areas,
// masses, moments and filter values. Vertices are compared in order, since the winding is part of
// what the solid polygons promise, so a list with the right corners in another order fails.
// Several expected numbers come straight from the library's own formulas, given the reversed
// vertex list it needs. The later tests cover refused input, the group passed to the library and
// the total mass of a body that owns several shapes.
void expectPoints(const std::vector<Vec2>& expected, const std::vector<Vec2>& actual, const char* what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].x, actual[i].x, 1e-5) << what << " point " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, 1e-5) << what << " point " << i;
    }
}

// getPoints() writes into the caller's buffer, so the vector is sized from getPointsCount() first.
std::vector<Vec2> pointsOf(const PhysicsShapePolygon& polygon) {
    std::vector<Vec2> points(static_cast<size_t>(polygon.getPointsCount()));
    polygon.getPoints(points.data());
    return points;
}

// Area 4 and centre (1, 1). Its first corner lies on the body's origin, so moments taken about the
// origin differ from those about the centre.
const Vec2 kSquare[] = {Vec2(0, 0), Vec2(0, 2), Vec2(2, 2), Vec2(2, 0)}; // clockwise

TEST(PhysicsShapeTest, ANewShapeCollidesWithEverythingAndReportsNothing) {
    PhysicsShape* shape = PhysicsShapeCircle::create(1);
    // -1 has every bit set, so the shape belongs to each category and accepts each one, while a
    // contact mask of 0 asks for no reports.
    EXPECT_EQ(-1, shape->getCategoryBitmask());
    EXPECT_EQ(-1, shape->getCollisionBitmask());
    EXPECT_EQ(0, shape->getContactTestBitmask());
    EXPECT_EQ(0, shape->getGroup());
    EXPECT_EQ(0, shape->getTag());
    EXPECT_FALSE(shape->isSensor());
    EXPECT_EQ(1.0f, shape->getScaleX());
    EXPECT_EQ(1.0f, shape->getScaleY());
}

TEST(PhysicsShapeTest, ABoxIsFourClockwiseVerticesAroundItsOffsetAndScalesAboutTheBodysOrigin) {
    auto* box = PhysicsShapeBox::create(Size(4, 2), PhysicsMaterial(1, 0, 0), Vec2(1, 1));
    // Half the size on either side of the offset: x runs from 1 - 2 = -1 to 1 + 2 = 3, y from 1 -
    // 1 = 0 to 1 + 1 = 2. The list starts at the bottom left and goes up first, which makes it
    // clockwise.
    expectPoints({Vec2(-1, 0), Vec2(-1, 2), Vec2(3, 2), Vec2(3, 0)}, pointsOf(*box), "box");
    EXPECT_FLOAT_EQ(4.0f, box->getSize().width);
    EXPECT_FLOAT_EQ(2.0f, box->getSize().height);
    EXPECT_NEAR(1.0f, box->getOffset().x, 1e-6);
    EXPECT_NEAR(1.0f, box->getCenter().y, 1e-6);
    EXPECT_FLOAT_EQ(8.0f, box->getArea());
    // Density 1 makes the mass equal to the area.
    EXPECT_FLOAT_EQ(8.0f, box->getMass());
    // Read before scaling, to show afterwards that the moment has not changed.
    const float moment = box->getMoment();
    box->setScale(2, 2);
    // If the scale were applied on top of the previous one, the width would be 16 and not 8.
    box->setScale(2, 2); // absolute: scaled once
    EXPECT_FLOAT_EQ(8.0f, box->getSize().width);
    EXPECT_FLOAT_EQ(4.0f, box->getSize().height);
    // Scaling about the body's origin moves the offset as well, from (1, 1) to (2, 2). Scaling
    // about the box's own centre would have left it at 1.
    EXPECT_NEAR(2.0f, box->getCenter().x, 1e-6);
    EXPECT_NEAR(2.0f, box->getCenter().y, 1e-6);
    EXPECT_FLOAT_EQ(8.0f, box->getArea()) << "area, mass and moment stay";
    EXPECT_FLOAT_EQ(8.0f, box->getMass());
    EXPECT_FLOAT_EQ(moment, box->getMoment());
}

TEST(PhysicsShapeTest, APolygonMirroredKeepsItsWindingByReversingItsVertices) {
    const Vec2 triangle[] = {Vec2(0, 0), Vec2(1, 2), Vec2(2, 0)};
    // The offset is added to the vertices, giving (3, 3), (4, 5) and (5, 3). Their centroid is (4,
    // 11 / 3), which is why the centre is not at the offset.
    auto* polygon = PhysicsShapePolygon::create(triangle, 3, PHYSICSSHAPE_MATERIAL_DEFAULT, Vec2(3, 3));
    EXPECT_EQ(Vec2::ZERO, polygon->getOffset()) << "a polygon reports no offset";
    EXPECT_NEAR(4.0f, polygon->getCenter().x, 1e-5);
    EXPECT_NEAR(3.0f + 2.0f / 3.0f, polygon->getCenter().y, 1e-5);
    // Negating x alone gives (-3, 3), (-4, 5), (-5, 3), which runs counter-clockwise. Reversing
    // the list restores the clockwise order; the middle vertex keeps its index.
    polygon->setScale(-1, 1);
    expectPoints({Vec2(-5, 3), Vec2(-4, 5), Vec2(-3, 3)}, pointsOf(*polygon), "mirrored");
    EXPECT_NEAR(-4.0f, polygon->getPoint(1).x, 1e-6);
}

TEST(PhysicsShapeTest, ACircleScalesByTheFactorsMagnitudeAndRefusesUnequalAxes) {
    auto* circle = PhysicsShapeCircle::create(2, PHYSICSSHAPE_MATERIAL_DEFAULT, Vec2(1, 0));
    circle->setScale(3, 3);
    EXPECT_FLOAT_EQ(6.0f, circle->getRadius());
    EXPECT_FLOAT_EQ(3.0f, circle->getOffset().x);
    // The sign is dropped for the offset too: it stays at 1 * 3 = 3 and does not become -3.
    circle->setScale(-3, -3);
    EXPECT_FLOAT_EQ(6.0f, circle->getRadius());
    EXPECT_FLOAT_EQ(3.0f, circle->getOffset().x);
    LogCapture log;
    circle->setScale(2, 3);
    EXPECT_TRUE(log.contains("PhysicsShapeCircle WARNING: CANNOT support setScale with different x and y"));
    EXPECT_FLOAT_EQ(6.0f, circle->getRadius());
    // The refused call changes nothing: the radius and the stored scale are still those of the
    // last accepted call.
    EXPECT_EQ(-3.0f, circle->getScaleX());
}

TEST(PhysicsShapeTest, AreasMassesAndMomentsOfEveryKindMatchTheLibrarysFormulas) {
    const PhysicsMaterial dense(0.1f, 0, 0);
    auto* circle = PhysicsShapeCircle::create(10, dense);
    EXPECT_FLOAT_EQ(static_cast<float>(M_PI * 100), circle->getArea());
    EXPECT_FLOAT_EQ(static_cast<float>(M_PI * 100) * 0.1f, circle->getMass());
    // The 0 is the inner radius, so this is a solid disc: mass 31.4159 times 100 / 2.
    EXPECT_FLOAT_EQ(static_cast<float>(cpMomentForCircle(circle->getMass(), 0, 10, cpvzero)), circle->getMoment());
    auto* polygon = PhysicsShapePolygon::create(kSquare, 4, dense);
    EXPECT_FLOAT_EQ(4.0f, polygon->getArea());
    // kSquare read backwards, because the library wants counter-clockwise vertices. With mass 0.4
    // the moment about the corner at the origin is 0.4 * 8 / 3, about 1.07.
    const cpVect ccw[] = {cpv(2, 0), cpv(2, 2), cpv(0, 2), cpv(0, 0)};
    EXPECT_FLOAT_EQ(static_cast<float>(cpMomentForPoly(polygon->getMass(), 4, ccw, cpvzero, 0)),
                    polygon->getMoment());
    EXPECT_FLOAT_EQ(4.0f, PhysicsShapePolygon::calculateArea(kSquare, 4));
    // An infinite mass gives an infinite moment whatever the radius, so such a body cannot be
    // turned.
    EXPECT_EQ(PHYSICS_INFINITY, PhysicsShapeCircle::calculateMoment(PHYSICS_INFINITY, 3));
    auto* infinite = PhysicsShapeCircle::create(1, PhysicsMaterial(PHYSICS_INFINITY, 0, 0));
    EXPECT_EQ(PHYSICS_INFINITY, infinite->getMass());
    EXPECT_EQ(PHYSICS_INFINITY, infinite->getMoment());
    PhysicsShape* edges[] = {
        PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(1, 0)),
        PhysicsShapeEdgeBox::create(Size(1, 1)),
        PhysicsShapeEdgePolygon::create(kSquare, 4),
        PhysicsShapeEdgeChain::create(kSquare, 4),
    };
    for (PhysicsShape* edge : edges) {
        EXPECT_EQ(0.0f, edge->getArea());
        EXPECT_EQ(PHYSICS_INFINITY, edge->getMass());
        EXPECT_EQ(PHYSICS_INFINITY, edge->getMoment());
        // The density is stored, but the mass comes from area times density, and an edge has area
        // 0. Multiplying would replace the infinite mass with 0.
        edge->setDensity(2);
        EXPECT_EQ(2.0f, edge->getDensity());
        EXPECT_EQ(PHYSICS_INFINITY, edge->getMass()) << "no area, the mass stays";
    }
    // Unlike the edges, the polygon has an area, so its mass follows the new density.
    polygon->setDensity(PHYSICS_INFINITY);
    EXPECT_EQ(PHYSICS_INFINITY, polygon->getMass());
}

TEST(PhysicsShapeTest, EdgeKindsOwnOneSegmentPerEdgeAndReportTheirPoints) {
    const Vec2 corner[] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)};
    auto* chain = PhysicsShapeEdgeChain::create(corner, 3);
    // An open chain has one segment fewer than points: 2 for 3 points. The edge polygon below
    // closes back to its first point and so has 3. The point count is 3 for both.
    EXPECT_EQ(2u, chain->getCPShapes().size());
    EXPECT_EQ(3, chain->getPointsCount());
    std::vector<Vec2> points(3);
    chain->getPoints(points.data());
    expectPoints({corner[0], corner[1], corner[2]}, points, "chain");
    auto* outline = PhysicsShapeEdgePolygon::create(corner, 3);
    EXPECT_EQ(3u, outline->getCPShapes().size());
    EXPECT_EQ(3, outline->getPointsCount());
    auto* box = PhysicsShapeEdgeBox::create(Size(10, 4));
    std::vector<Vec2> corners(4);
    box->getPoints(corners.data());
    // The corners start at the bottom left and run counter-clockwise, unlike the solid box, which
    // goes up first.
    expectPoints({Vec2(-5, -2), Vec2(5, -2), Vec2(5, 2), Vec2(-5, 2)}, corners, "edge box");
    auto* segment = PhysicsShapeEdgeSegment::create(Vec2(2, 0), Vec2(4, 6));
    EXPECT_EQ(Vec2(3, 3), segment->getCenter());
    // An edge takes unequal factors, which a circle refuses: the midpoint (3, 3) becomes (3 * 2, 3
    // * 0.5).
    segment->setScale(2, 0.5f);
    EXPECT_EQ(Vec2(6, 1.5f), segment->getCenter());
}

TEST(PhysicsShapeTest, ShapesTheLibraryCannotTakeAreRefusedWithoutAShape) {
    // A valid square apart from its direction, so the winding alone causes the refusal.
    const Vec2 counterClockwise[] = {Vec2(0, 0), Vec2(2, 0), Vec2(2, 2), Vec2(0, 2)};
    // The point (1, 1) lies inside the triangle of the other three, which dents the outline.
    const Vec2 concave[] = {Vec2(0, 0), Vec2(0, 4), Vec2(1, 1), Vec2(4, 0)};
    const Vec2 one[] = {Vec2(1, 1)};
    LogCapture log;
    EXPECT_EQ(nullptr, PhysicsShapePolygon::create(counterClockwise, 4));
    EXPECT_EQ(nullptr, PhysicsShapePolygon::create(concave, 4));
    EXPECT_TRUE(log.contains("Assert failed: Polygon is concave or has a reversed winding."));
    EXPECT_EQ(nullptr, PhysicsShapeEdgeChain::create(one, 1));
    EXPECT_TRUE(log.contains("Assert failed: An edge chain needs at least two points"));
    // The count decides, not the array: 0 points are refused although the array holds one.
    EXPECT_EQ(nullptr, PhysicsShapeEdgePolygon::create(one, 0));
    EXPECT_TRUE(log.contains("Assert failed: An edge polygon needs at least one point"));
    // A body asked for such a shape is made without one.
    LogCapture::expectBrokenPrecondition("Polygon is concave");
    // The refused shape does not stop the body from being made, so a caller has to look at the
    // shapes and not just at the returned pointer.
    PhysicsBody* body = PhysicsBody::createPolygon(concave, 4);
    ASSERT_NE(nullptr, body);
    EXPECT_TRUE(body->getShapes().empty());
}

TEST(PhysicsShapeTest, OnlyANegativeGroupReachesTheLibrary) {
    auto* shape = PhysicsShapeCircle::create(1);
    chipmunk::Shape* cpShape = shape->getCPShapes().front();
    // The library never collides shapes that share a group other than 0, the opposite of what a
    // shared positive group means here. So 3 is kept on the engine's side and the library still
    // sees 0.
    shape->setGroup(3);
    EXPECT_EQ(3, shape->getGroup());
    EXPECT_EQ(0, chipmunk::shapeGetGroup(cpShape));
    shape->setGroup(-3);
    EXPECT_EQ(-3, shape->getGroup());
    EXPECT_EQ(-3, chipmunk::shapeGetGroup(cpShape));
}

TEST(PhysicsShapeTest, RecentringAndCentresOfPointSets) {
    // A copy, because recenterPoints() changes the array in place and kSquare is shared by other
    // tests.
    Vec2 points[] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3]};
    // The centre moves from (1, 1) to (5, 5), so 4 is added to each coordinate.
    PhysicsShape::recenterPoints(points, 4, Vec2(5, 5));
    expectPoints({Vec2(4, 4), Vec2(4, 6), Vec2(6, 6), Vec2(6, 4)}, {points[0], points[1], points[2], points[3]},
                 "recentred");
    EXPECT_EQ(Vec2(1, 1), PhysicsShape::getPolyonCenter(kSquare, 4));
}

TEST(PhysicsShapeTest, MassChangesOfAnAttachedShapeMoveTheBodysTotal) {
    PhysicsBody* body = PhysicsBody::create();
    auto* a = PhysicsShapeBox::create(Size(1, 2), PhysicsMaterial(1, 0, 0));
    auto* b = PhysicsShapeBox::create(Size(1, 1), PhysicsMaterial(1, 0, 0));
    body->addShape(a);
    body->addShape(b);
    EXPECT_FLOAT_EQ(3.0f, body->getMass());
    // A negative mass is ignored: the shape keeps its 2 and the body its 2 + 1 = 3.
    a->setMass(-1);
    EXPECT_FLOAT_EQ(2.0f, a->getMass());
    EXPECT_FLOAT_EQ(3.0f, body->getMass());
    // The shape's old share is replaced, not added to: 3 - 2 + 5 = 6.
    a->setMass(5);
    EXPECT_FLOAT_EQ(6.0f, body->getMass());
}

} // namespace physics_shape
} // namespace tess::test
