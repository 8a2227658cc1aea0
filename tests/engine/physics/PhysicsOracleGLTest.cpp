// The physics library as the oracle: each scenario runs through the engine
// and, side by side, directly on the library with the setup the engine's
// behaviour describes (masses and moments from the shapes, clockwise
// polygons handed over reversed, constraints with unlimited force and the
// engine's error bias, the contact rules in a collision handler). After the
// steps the library's state is the same in both, and the engine's float
// getters are that state narrowed.
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tess::test {
namespace physics_oracle {

// Builds each scenario twice, as nodes with physics bodies in a scene and as bare library objects
// in a Direct, then steps both and compares them. add() appends the two versions of a body to
// parallel lists, so one index names the same body on either side. A test adds its bodies first,
// then gives both sides matching joints or collision rules, calls run() and last
// expectSameState(). The comparison has no tolerance, so both sides must do the same arithmetic
// with the same rounding. The tests driven by a table rebuild the fixture by hand for each row.
constexpr int kSteps = 150;
// With kSteps at 150 this simulates 2.5 seconds. Both sides are given this same float, so the step
// length cannot differ in its last digits.
constexpr float kDt = 1.0f / 60.0f;
// The library reads the error bias as the share of a joint's error left after one second. 0.85 to
// the 60th power leaves 0.85 of it after a 1/60 s step, or about 0.00006 after a full second. powf
// rounds the value to float before the library widens it.
const float kErrorBias = powf(0.85f, 60.0f);

enum class Kind { Circle, Box, Triangle, Ground };

// What add() needs to make one body on both sides. The size matters for circles and boxes; the
// triangle and the ground have fixed geometry inside add().
struct BodyPlan {
    Kind kind;
    Vec2 at;
    float rotation = 0; // degrees, clockwise
    float size = 10;    // radius, or box side
};

// The library's own copy of one scenario.
struct Direct {
    // Made along with the struct, so constructing a new Direct is enough to get an empty space
    // without gravity.
    cpSpace* space = cpSpaceNew();
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    std::vector<cpConstraint*> constraints;
    // Constraints and shapes point at bodies, so they go first, and the space goes last because
    // the removals still need it.
    ~Direct() {
        for (cpConstraint* c : constraints) {
            cpSpaceRemoveConstraint(space, c);
            cpConstraintFree(c);
        }
        for (cpShape* s : shapes) {
            cpSpaceRemoveShape(space, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies) {
            // The ground's static body is never added to the space, and the library asserts when
            // asked to remove a body the space does not hold. It still has to be freed here.
            if (cpSpaceContainsBody(space, b)) {
                cpSpaceRemoveBody(space, b);
            }
            cpBodyFree(b);
        }
        cpSpaceFree(space);
    }
    // Takes ownership of the constraint: the destructor removes and frees what is listed here. A
    // constraint added to the space directly would miss both settings and the cleanup.
    void keep(cpConstraint* c) {
        cpConstraintSetMaxForce(c, INFINITY);
        cpConstraintSetErrorBias(c, kErrorBias);
        cpSpaceAddConstraint(space, c);
        constraints.push_back(c);
    }
};

// The density also feeds the mass worked out by hand in add(): a box with side 10 has area 100 and
// so mass 10.
const PhysicsMaterial kMaterial(0.1f, 0.5f, 0.5f);

class PhysicsOracleTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::createWithPhysics();
        world = scene->getPhysicsWorld();
        // The engine's world keeps the gravity it was created with. A new library space has none,
        // so it is set here to the value both sides must share.
        cpSpaceSetGravity(direct.space, cpv(0, -98));
    }
    void TearDown() override {
        // The scene is let go before the base class takes the director down. SetUp() fetches the
        // world pointer anew from the next scene.
        scene = nullptr;
        DirectorGLTest::TearDown();
    }

    // The same body on both sides, in the same order.
    void add(const BodyPlan& plan) {
        PhysicsBody* body = nullptr;
        cpBody* cpb = nullptr;
        cpShape* cps = nullptr;
        const cpFloat side = plan.size;
        // Starts at the bottom right and runs counter-clockwise, the exact reverse of the engine's
        // box, which starts at the bottom left and runs clockwise. Side 20 gives (10, -10), (10,
        // 10), (-10, 10), (-10, -10).
        const cpVect ccw[4] = {cpv(side / 2, -side / 2), cpv(side / 2, side / 2), cpv(-side / 2, side / 2),
                               cpv(-side / 2, -side / 2)};
        const Vec2 triangle[3] = {Vec2(-8, -6), Vec2(0, 8), Vec2(8, -6)};
        const cpVect triangleCcw[3] = {cpv(8, -6), cpv(0, 8), cpv(-8, -6)};
        switch (plan.kind) {
        case Kind::Circle: {
            body = PhysicsBody::createCircle(plan.size, kMaterial);
            // Area, mass and moment are each narrowed to float, since leaving them in double would
            // shift the last digits and fail the exact comparison. Radius 10 gives area 314.159,
            // mass 31.4159 and moment 31.4159 * 100 / 2 = 1570.8.
            const float area = static_cast<float>(cpAreaForCircle(0, plan.size));
            const float mass = kMaterial.density * area;
            const float moment = static_cast<float>(cpMomentForCircle(mass, 0, plan.size, cpvzero));
            cpb = cpBodyNew(mass, moment);
            cps = cpCircleShapeNew(cpb, plan.size, cpvzero);
            break;
        }
        case Kind::Box:
        case Kind::Triangle: {
            const bool box = plan.kind == Kind::Box;
            body = box ? PhysicsBody::createBox(Size(plan.size, plan.size), kMaterial)
                       : PhysicsBody::createPolygon(triangle, 3, kMaterial);
            const cpVect* verts = box ? ccw : triangleCcw;
            const int count = box ? 4 : 3;
            const float area = static_cast<float>(cpAreaForPoly(count, verts, 0));
            const float mass = kMaterial.density * area;
            const float moment = static_cast<float>(cpMomentForPoly(mass, count, verts, cpvzero, 0));
            cpb = cpBodyNew(mass, moment);
            // The raw variant takes the vertices as they come, without building a convex hull, so
            // their winding and first vertex have to be right already.
            cps = cpPolyShapeNewRaw(cpb, count, verts, 0);
            break;
        }
        case Kind::Ground:
            // The radius of 1 on the direct segment puts the ground's surface at y = 1, not 0.
            body = PhysicsBody::createEdgeSegment(Vec2(-400, 0), Vec2(400, 0), kMaterial, 1);
            cpb = cpBodyNewStatic();
            cps = cpSegmentShapeNew(cpb, cpv(-400, 0), cpv(400, 0), 1);
            break;
        }
        Node* node = Node::create();
        node->setPosition(plan.at);
        node->setPhysicsBody(body);
        node->setRotation(plan.rotation);
        scene->addChild(node);
        engineBodies.push_back(body);

        cpShapeSetElasticity(cps, kMaterial.restitution);
        cpShapeSetFriction(cps, kMaterial.friction);
        // The direct body is placed here at once, while the engine's body gets its place from the
        // node in the first update of run(). Placing it before its shape is added matters for the
        // ground: the library computes a static shape's bounds on adding and does not refresh them
        // each step.
        cpBodySetPosition(cpb, cpv(plan.at.x, plan.at.y));
        // Degrees clockwise become radians counter-clockwise, hence the minus: 30 degrees become
        // about -0.5236. expectSameState() converts the other way.
        cpBodySetAngle(cpb, -static_cast<double>(plan.rotation) * 0.017453292519943295);
        // A static body is not moved by the space, so its shape alone is added.
        if (plan.kind != Kind::Ground) {
            cpSpaceAddBody(direct.space, cpb);
        }
        cpSpaceAddShape(direct.space, cps);
        direct.bodies.push_back(cpb);
        direct.shapes.push_back(cps);
    }

    void run() {
        // A step of no time lets the engine's bodies take their nodes' places. The direct side
        // needs no counterpart, as add() has already placed its bodies.
        world->update(0);
        for (int i = 0; i < kSteps; ++i) {
            // The hook runs after that placing and before either side has moved, so it can change
            // the direct bodies to match what the engine did in the update of 0.
            if (i == 0 && beforeFirstStep) {
                beforeFirstStep();
            }
            world->update(kDt);
            cpSpaceStep(direct.space, kDt);
        }
    }

    void expectSameState(const std::string& what) {
        // The loop indexes both lists with one counter, so a difference in length has to stop the
        // helper here.
        ASSERT_EQ(direct.bodies.size(), engineBodies.size());
        for (size_t i = 0; i < engineBodies.size(); ++i) {
            // The engine hands out its body under its own type; the cast gives the library's
            // getters access to the full doubles behind the float getters.
            cpBody* engine = reinterpret_cast<cpBody*>(engineBodies[i]->getCPBody());
            cpBody* oracle = direct.bodies[i];
            EXPECT_EQ(cpBodyGetPosition(oracle).x, cpBodyGetPosition(engine).x) << what << " body " << i;
            EXPECT_EQ(cpBodyGetPosition(oracle).y, cpBodyGetPosition(engine).y) << what << " body " << i;
            EXPECT_EQ(cpBodyGetAngle(oracle), cpBodyGetAngle(engine)) << what << " body " << i;
            EXPECT_EQ(cpBodyGetVelocity(oracle).x, cpBodyGetVelocity(engine).x) << what << " body " << i;
            EXPECT_EQ(static_cast<float>(cpBodyGetPosition(oracle).x), engineBodies[i]->getPosition().x) << what;
            EXPECT_EQ(static_cast<float>(cpBodyGetPosition(oracle).y), engineBodies[i]->getPosition().y) << what;
            // The inverse of the conversion in add(): -0.5236 radians give 30 degrees. It is
            // worked out in double and narrowed once at the end.
            EXPECT_EQ(static_cast<float>(-cpBodyGetAngle(oracle) * 180.0 / 3.141592653589793),
                      engineBodies[i]->getRotation())
                << what;
        }
    }

    RefPtr<Scene> scene;
    PhysicsWorld* world = nullptr;
    Direct direct;
    // Plain pointers to bodies that hang on the scene's nodes. The list has to be emptied when the
    // scene is replaced, or its indexes no longer match direct.bodies.
    std::vector<PhysicsBody*> engineBodies;
    std::function<void()> beforeFirstStep;
};

TEST_F(PhysicsOracleTest, FallingBodiesAndAStackOnTheGroundMoveAsTheLibraryMovesThem) {
    add({Kind::Ground, Vec2(0, 0)});
    add({Kind::Circle, Vec2(0, 100), 0, 10});
    add({Kind::Box, Vec2(30, 50), 30, 20});
    add({Kind::Triangle, Vec2(-40, 80), -15});
    for (int i = 0; i < 4; ++i) {
        // The centres stand at 5, 15.5, 26 and 36.5, which leaves gaps of 0.5 between the boxes.
        // The lowest box begins 1 deep in the ground, whose surface is at y = 1, so contacts are
        // solved from the start.
        add({Kind::Box, Vec2(100, 5.0f + 10.5f * static_cast<float>(i)), 0, 10});
    }
    run();
    expectSameState("falling and stacked");
    // Equal states would also come from two sides that both stood still, so one body is checked
    // for real movement.
    EXPECT_LT(engineBodies[1]->getPosition().y, 100.0f) << "they did fall";
}

TEST_F(PhysicsOracleTest, EveryJointKindHoldsItsBodiesAsTheLibrarysConstraintDoes) {
    // The engine function returns a joint for the caller to add to the world; the oracle function
    // stores its own constraint through keep().
    struct JointCase {
        const char* name;
        std::function<PhysicsJoint*(PhysicsBody*, PhysicsBody*)> engine;
        std::function<void(Direct&, cpBody*, cpBody*)> oracle;
    };
    // Takes local anchors to world points and measures in float. For the spring's row, the box's
    // centre (0, 100) and the circle's anchor at (40, 104) are about 40.2 apart.
    auto distance = [](cpBody* a, const cpVect& p, cpBody* b, const cpVect& q) {
        const cpVect wa = cpBodyLocalToWorld(a, p);
        const cpVect wb = cpBodyLocalToWorld(b, q);
        return Vec2(static_cast<float>(wa.x), static_cast<float>(wa.y))
            .getDistance(Vec2(static_cast<float>(wb.x), static_cast<float>(wb.y)));
    };
    const JointCase cases[] = {
        {"pin at a pivot", [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointPin::construct(a, b, Vec2(20, 100)); },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpPivotJointNew(a, b, cpv(20, 100))); }},
        {"pin with two anchors",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointPin::construct(a, b, Vec2(5, 0), Vec2(-5, 0)); },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpPivotJointNew2(a, b, cpv(5, 0), cpv(-5, 0))); }},
        {"limit", [](PhysicsBody* a, PhysicsBody* b) {
             // The anchors start about 39.4 apart, beyond the maximum of 30, so the limit has to
             // pull from the first step.
             return PhysicsJointLimit::construct(a, b, Vec2(0, 5), Vec2::ZERO, 10, 30);
         },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpSlideJointNew(a, b, cpv(0, 5), cpvzero, 10, 30)); }},
        // The distance where the bodies stand when the joint is made: before
        // the first update has placed them, both at the origin.
        {"limit to the distance at construction",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointLimit::construct(a, b, Vec2::ZERO, Vec2(2, 0)); },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpSlideJointNew(a, b, cpvzero, cpv(2, 0), 0, 2.0f)); }},
        {"distance",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointDistance::construct(a, b, Vec2(3, 3), Vec2::ZERO); },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpPinJointNew(a, b, cpv(3, 3), cpvzero)); }},
        {"spring",
         [](PhysicsBody* a, PhysicsBody* b) {
             return PhysicsJointSpring::construct(a, b, Vec2::ZERO, Vec2(0, 4), 40, 0.5f);
         },
         [&](Direct& d, cpBody* a, cpBody* b) {
             // The rest length is measured when this function is called, after add() has placed
             // the direct bodies, so the spring starts without tension.
             d.keep(cpDampedSpringNew(a, b, cpvzero, cpv(0, 4), distance(a, cpvzero, b, cpv(0, 4)), 40, 0.5f));
         }},
        {"groove",
         [](PhysicsBody* a, PhysicsBody* b) {
             // The groove lies in the first body's coordinates and so starts tilted by the box's
             // 10 degrees.
             return PhysicsJointGroove::construct(a, b, Vec2(0, 0), Vec2(60, 0), Vec2::ZERO);
         },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpGrooveJointNew(a, b, cpvzero, cpv(60, 0), cpvzero)); }},
        {"rotary spring", [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointRotarySpring::construct(a, b, 300, 2); },
         [](Direct& d, cpBody* a, cpBody* b) {
             // The rest angle is the present difference, about -0.1745 - 0 for the box turned by
             // 10 degrees, so the spring starts at rest.
             d.keep(cpDampedRotarySpringNew(a, b, cpBodyGetAngle(a) - cpBodyGetAngle(b), 300, 2));
         }},
        {"rotary limit",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointRotaryLimit::construct(a, b, -0.5f, 0.5f); },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpRotaryLimitJointNew(a, b, -0.5f, 0.5f)); }},
        {"ratchet", [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointRatchet::construct(a, b, 0.1f, 0.3f); },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpRatchetJointNew(a, b, 0.1f, 0.3f)); }},
        {"gear", [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointGear::construct(a, b, 0.2f, 2); },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpGearJointNew(a, b, 0.2f, 2)); }},
        {"motor", [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointMotor::construct(a, b, 1.5f); },
         [](Direct& d, cpBody* a, cpBody* b) { d.keep(cpSimpleMotorNew(a, b, 1.5f)); }},
    };
    for (const JointCase& c : cases) {
        // The test framework has already called SetUp() for the first row and calls TearDown()
        // after the last, so each row starts by tearing down to keep the calls paired.
        TearDown();
        // Destroyed and built again in place, because assigning a temporary would copy its raw
        // pointers and the temporary's destructor would then free them. SetUp() has to follow, as
        // it sets the gravity on the new space.
        direct.~Direct();
        new (&direct) Direct();
        engineBodies.clear();
        SetUp();
        add({Kind::Ground, Vec2(0, 0)});
        add({Kind::Box, Vec2(0, 100), 10, 12});
        add({Kind::Circle, Vec2(40, 100), 0, 6});
        world->addJoint(c.engine(engineBodies[1], engineBodies[2]));
        c.oracle(direct, direct.bodies[1], direct.bodies[2]);
        run();
        expectSameState(c.name);
    }
}

TEST_F(PhysicsOracleTest, TheFixedJointMovesBothBodiesToItsAnchorAndLocksThem) {
    add({Kind::Ground, Vec2(0, 0)});
    add({Kind::Box, Vec2(0, 100), 0, 12});
    add({Kind::Circle, Vec2(40, 100), 0, 6});
    world->addJoint(PhysicsJointFixed::construct(engineBodies[1], engineBodies[2], Vec2(20, 120)));
    cpBody* a = direct.bodies[1];
    cpBody* b = direct.bodies[2];
    // Built where the bodies stand; the nodes, and so the bodies, move to the
    // anchor before the first step.
    direct.keep(cpPivotJointNew(a, b, cpv(20, 120)));
    // Phase 0 and ratio 1 hold the two angles equal, which with the pivot leaves the pair no
    // relative turn.
    direct.keep(cpGearJointNew(a, b, 0, 1));
    // The joint's two bodies no longer collide with each other.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(direct.space);
    handler->userData = &direct;
    // The library takes a plain function pointer, so the lambda captures nothing and reaches the
    // bodies through userData. Returning false makes the library ignore the pair's contact.
    handler->beginFunc = [](cpArbiter* arb, cpSpace*, cpDataPointer data) -> cpBool {
        const auto* d = static_cast<const Direct*>(data);
        cpBody* x = nullptr;
        cpBody* y = nullptr;
        cpArbiterGetBodies(arb, &x, &y);
        // The library may report the two bodies in either order.
        const bool joined = (x == d->bodies[1] && y == d->bodies[2]) || (x == d->bodies[2] && y == d->bodies[1]);
        return !joined;
    };
    beforeFirstStep = [&] {
        // The pivot already fixed its local anchors as (20, 20) and (-20, 20) while the bodies
        // stood 40 apart. Moved to one point, those anchors lie at (40, 140) and (0, 140), so the
        // constraint starts with an error of 40 to work off. Building it after the move would lose
        // that.
        cpBodySetPosition(a, cpv(20, 120));
        cpBodySetPosition(b, cpv(20, 120));
    };
    run();
    expectSameState("fixed");
}

// The contact rules, written into the library's handler as the engine's
// behaviour gives them.
struct Filter {
    // Category and collision are bit masks, where -1 has each bit set. Group 0 means no group.
    int category, collision, group;
};

cpBool oracleBegin(cpArbiter* arb, cpSpace*, cpDataPointer) {
    cpShape* sa = nullptr;
    cpShape* sb = nullptr;
    cpArbiterGetShapes(arb, &sa, &sb);
    const auto* a = static_cast<const Filter*>(cpShapeGetUserData(sa));
    const auto* b = static_cast<const Filter*>(cpShapeGetUserData(sb));
    if (a == nullptr || b == nullptr) {
        return cpTrue;
    }
    // A shared group other than 0 decides alone, before the masks are looked at: 5 and 5 collide
    // even with a collision mask of 0, -5 and -5 do not.
    if (a->group != 0 && a->group == b->group) {
        return a->group > 0;
    }
    // Both sides have to accept. Category 1 against a collision mask of 2 gives 0 and refuses the
    // pair, even if the other direction matches.
    return (a->category & b->collision) != 0 && (b->category & a->collision) != 0;
}

TEST_F(PhysicsOracleTest, CollisionsFollowEachFilterRuleAsTheHandlerWouldDecide) {
    struct Case {
        const char* name;
        Filter a, b;
    };
    // The box takes the first filter and the circle the second. Each also meets the ground, which
    // has every bit set and no group: a collision mask of 0 makes a body fall through it, whatever
    // its own positive group.
    const Case cases[] = {
        {"defaults", {-1, -1, 0}, {-1, -1, 0}},
        {"collision masks exclude", {1, 2, 0}, {1, 2, 0}},
        {"one side excludes", {1, -1, 0}, {2, 2, 0}},
        {"same positive group", {1, 0, 5}, {1, 0, 5}},
        {"same negative group", {-1, -1, -5}, {-1, -1, -5}},
        {"different negative groups", {-1, -1, -5}, {-1, -1, -6}},
    };
    for (const Case& c : cases) {
        TearDown();
        direct.~Direct();
        new (&direct) Direct();
        engineBodies.clear();
        SetUp();
        cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(direct.space);
        handler->beginFunc = oracleBegin;
        add({Kind::Ground, Vec2(0, 0)});
        add({Kind::Box, Vec2(0, 60), 0, 16});
        add({Kind::Circle, Vec2(3, 100), 0, 8});
        const Filter ground{-1, -1, 0};
        // The shapes borrow these filters, which have to live until run() returns. The cast is
        // needed because the library stores a plain void pointer; oracleBegin() just reads through
        // it.
        cpShapeSetUserData(direct.shapes[0], const_cast<Filter*>(&ground));
        const Filter* filters[] = {&ground, &c.a, &c.b};
        for (size_t i = 1; i < 3; ++i) {
            PhysicsBody* body = engineBodies[i];
            body->setCategoryBitmask(filters[i]->category);
            body->setCollisionBitmask(filters[i]->collision);
            body->setGroup(filters[i]->group);
            cpShape* shape = direct.shapes[i];
            cpShapeSetUserData(shape, const_cast<Filter*>(filters[i]));
            // The library itself rejects pairs that share a group other than 0, which is the rule
            // for negative groups. A positive group must not be passed on, since its members
            // should collide. Widening through intptr_t before the unsigned cast keeps -5 and -6
            // distinct.
            if (filters[i]->group < 0) {
                cpShapeSetFilter(shape, cpShapeFilterNew(static_cast<cpGroup>(static_cast<intptr_t>(filters[i]->group)),
                                                         CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
            }
        }
        run();
        expectSameState(c.name);
    }
}

} // namespace physics_oracle
} // namespace tess::test
