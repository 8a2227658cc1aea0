// Contacts: which pairs collide and which are reported (masks, groups,
// joints), the listeners' verdicts and filters, and the contact's data.
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/chipmunk/Chipmunk.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tess::test {
namespace physics_contact {

using Code = PhysicsContact::EventCode;

// Every test starts from a physics scene with two balls, where a rolls towards b. A test sets
// masks, registers listeners through add() or journaling() and then steps the world with run();
// the callbacks fill codes or the test's own variables, and collided() reads the outcome from a's
// speed. Contact test masks start at 0, so a test that wants reports sets them on both balls
// before running. clearScene() and makeScene() are also called in pairs inside tests that repeat a
// scenario. The query tests at the end use the same scene for rays, points and rectangles.
class PhysicsContactTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        makeScene();
    }
    // The scene goes before the base class tears down, the reverse of SetUp.
    void TearDown() override {
        clearScene();
        DirectorGLTest::TearDown();
    }
    // Two balls 25 apart, a moving towards b.
    void makeScene() {
        scene = Scene::createWithPhysics();
        world = scene->getPhysicsWorld();
        // Without gravity the balls stay on the line y = 0, and a change of a's speed tells of a
        // collision.
        world->setGravity(Vec2::ZERO);
        dispatcher = scene->getEventDispatcher();
        a = ball(Vec2(0, 0));
        b = ball(Vec2(25, 0));
        // The surfaces start 25 - 10 - 10 = 5 apart and a covers 60 / 60 = 1 per step, so they
        // touch after about five steps. Passing through, a leaves b again at x = 45.
        a->setVelocity(Vec2(60, 0));
    }
    // Leaves world, dispatcher, a and b pointing at the old scene's objects, so makeScene() has to
    // run before they are used again.
    void clearScene() {
        // Listeners go first, while the dispatcher is still there. Many capture variables of the
        // test body, which are gone by TearDown, so they must not be called while the scene is
        // taken apart.
        for (EventListener* listener : listeners) {
            dispatcher->removeEventListener(listener);
        }
        listeners.clear();
        codes.clear();
        beginAnswer = true;
        scene.reset();
        // Releasing the scene is not enough: the pool may still hold references to the objects
        // made along with it.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    PhysicsBody* ball(const Vec2& at) {
        Node* node = Node::create();
        node->setPosition(at);
        node->setPhysicsBody(PhysicsBody::createCircle(10, PhysicsMaterial(1, 1, 0)));
        scene->addChild(node);
        // A body enters the world at an update. One of zero seconds takes it in without moving
        // anything, so a test can query or step right away.
        world->update(0);
        return node->getPhysicsBody();
    }
    // A listener that journals every event it is given.
    EventListenerPhysicsContact* journaling(EventListenerPhysicsContact* listener, int priority = 1) {
        // Sets all four callbacks, replacing what the listener had, and registers it. On begin it
        // answers with beginAnswer as it stands at the time of the call; pre-solve gets a fixed
        // yes.
        listener->onContactBegin = [this](PhysicsContact& c) {
            codes.push_back(c.getEventCode());
            return beginAnswer;
        };
        listener->onContactPreSolve = [this](PhysicsContact& c, PhysicsContactPreSolve&) {
            codes.push_back(c.getEventCode());
            return true;
        };
        listener->onContactPostSolve = [this](PhysicsContact& c, const PhysicsContactPostSolve&) {
            codes.push_back(c.getEventCode());
        };
        listener->onContactSeparate = [this](PhysicsContact& c) { codes.push_back(c.getEventCode()); };
        add(listener, priority);
        return listener;
    }
    void add(EventListener* listener, int priority) {
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        // A fixed-priority listener belongs to no node and would not leave with the scene, so it
        // is noted here for clearScene().
        listeners.push_back(listener);
    }
    // A second long: a passes through or bounces off b.
    void run(int steps = 60) {
        for (int i = 0; i < steps; ++i) {
            world->update(1.0f / 60);
        }
    }
    // Untouched, a keeps its 60, and the gap down to 59 absorbs rounding. A hit between equal
    // masses takes at least half of it, even without any bounce.
    bool collided() { return a->getVelocity().x < 59.0f; }
    int count(Code code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

    // The one owning reference. The raw pointers below are valid while this scene lives.
    RefPtr<Scene> scene;
    PhysicsWorld* world = nullptr;
    EventDispatcher* dispatcher = nullptr;
    PhysicsBody* a = nullptr;
    PhysicsBody* b = nullptr;
    std::vector<Code> codes;
    bool beginAnswer = true;
    std::vector<EventListener*> listeners;
};

TEST_F(PhysicsContactTest, MasksAndGroupsDecideWhetherAPairCollidesAndWhetherItIsReported) {
    struct Side {
        // The order matters, as the cases below fill these four by position.
        int category, collision, contactTest, group;
    };
    struct Case {
        const char* name;
        Side a, b;
        bool collides;
        bool reported;
    };
    // A report needs a match both ways. In the second case a's test 2 meets b's category 2 and b's
    // test 1 meets a's category 1. In the third a's test is 0, so b's match alone is not enough. A
    // shared nonzero group settles the collision before the masks are looked at: 4 collides with
    // collision masks of 0, and -4 does not with masks of -1.
    const Case cases[] = {
        {"defaults: collide silently", {-1, -1, 0, 0}, {-1, -1, 0, 0}, true, false},
        {"both contact tests match", {1, -1, 2, 0}, {2, -1, 1, 0}, true, true},
        {"only one side's test matches", {1, -1, 0, 0}, {2, -1, 1, 0}, true, false},
        {"same positive group beats zero masks", {1, 0, 0, 4}, {1, 0, 0, 4}, true, false},
        {"same negative group never collides", {-1, -1, -1, -4}, {-1, -1, -1, -4}, false, false},
        {"group 0 is never shared", {1, 0, 0, 0}, {1, 0, 0, 0}, false, false},
        {"reported without colliding", {1, 0, 1, 0}, {1, 0, 1, 0}, false, true},
    };
    for (const Case& c : cases) {
        // Each case needs fresh balls, as the previous run moved them and left its listener
        // registered.
        clearScene();
        makeScene();
        codes.clear();
        journaling(EventListenerPhysicsContact::create());
        for (auto [body, side] : {std::pair{a, c.a}, std::pair{b, c.b}}) {
            body->setCategoryBitmask(side.category);
            body->setCollisionBitmask(side.collision);
            body->setContactTestBitmask(side.contactTest);
            body->setGroup(side.group);
        }
        // Two seconds carry a to x = 120 if nothing stops it, well past b, so the separation falls
        // within the run in either outcome.
        run(120);
        EXPECT_EQ(c.collides, collided()) << c.name;
        // One begin for the whole contact, although a ball passing through overlaps b for about 40
        // steps.
        EXPECT_EQ(c.reported ? 1 : 0, count(Code::BEGIN)) << c.name;
        EXPECT_EQ(c.reported ? 1 : 0, count(Code::SEPARATE)) << c.name;
        if (c.reported && c.collides) {
            EXPECT_GT(count(Code::PRESOLVE), 0) << c.name;
            EXPECT_GT(count(Code::POSTSOLVE), 0) << c.name;
        }
        if (!c.collides) {
            EXPECT_EQ(0, count(Code::PRESOLVE)) << c.name << ": begin said no";
        }
    }
}

TEST_F(PhysicsContactTest, BodiesJoinedWithoutCollisionNeitherCollideNorReportInEitherOrder) {
    for (bool swapped : {false, true}) {
        clearScene();
        makeScene();
        journaling(EventListenerPhysicsContact::create());
        // With all bits set on both sides the pair would be reported, so an empty journal is the
        // joint's doing.
        a->setContactTestBitmask(-1);
        b->setContactTestBitmask(-1);
        // The joint limits the angle between the bodies, not their distance, so a is still free to
        // run through b. Naming the bodies in both orders shows that the exclusion does not depend
        // on which came first.
        PhysicsJoint* joint = swapped ? PhysicsJointRotaryLimit::construct(b, a, -10, 10)
                                      : PhysicsJointRotaryLimit::construct(a, b, -10, 10);
        joint->setCollisionEnable(false);
        world->addJoint(joint);
        run(120);
        EXPECT_FALSE(collided()) << swapped;
        EXPECT_TRUE(codes.empty()) << swapped;
    }
}

TEST_F(PhysicsContactTest, ABeginListenerCanRefuseAndThePairStillSeparates) {
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    beginAnswer = false;
    journaling(EventListenerPhysicsContact::create());
    run(120);
    EXPECT_FALSE(collided());
    // The exact list also proves that no pre-solve or post-solve came between the two.
    EXPECT_EQ(std::vector<Code>({Code::BEGIN, Code::SEPARATE}), codes);
}

TEST_F(PhysicsContactTest, APreSolveRefusalSkipsOneStepAndTheNextStepAsksAgain) {
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    int asked = 0;
    auto* listener = EventListenerPhysicsContact::create();
    // Answers no to the first question and yes from the second on. If a refusal held for the whole
    // contact, asked would stay at 1 and a would pass through.
    listener->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) { return ++asked > 1; };
    add(listener, 1);
    run(120);
    EXPECT_GT(asked, 1);
    EXPECT_TRUE(collided());
}

TEST_F(PhysicsContactTest, TheLastListenerCalledDecidesEvenWithoutABeginCallback) {
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    auto* refusing = EventListenerPhysicsContact::create();
    refusing->onContactBegin = [](PhysicsContact&) { return false; };
    add(refusing, 1);
    auto* later = EventListenerPhysicsContact::create();
    later->onContactSeparate = [](PhysicsContact&) {};
    // Priority 2 is called after 1. This listener has no begin callback, yet its implied yes
    // replaces the no before it, so listeners that refuse need to be called last.
    add(later, 2);
    run(120);
    EXPECT_TRUE(collided());
}

TEST_F(PhysicsContactTest, FilteredListenersCallBackOnlyForTheirPairOrGroup) {
    // It gives the second filter a real shape to name, one that a moves away from.
    PhysicsBody* c = ball(Vec2(-200, 0)); // touches nothing
    for (PhysicsBody* body : {a, b, c}) {
        body->setContactTestBitmask(-1);
    }
    PhysicsShape* sa = a->getShapes().front();
    PhysicsShape* sb = b->getShapes().front();
    PhysicsShape* sc = c->getShapes().front();
    struct Heard {
        EventListenerPhysicsContact* listener;
        int begins = 0;
    };
    std::vector<Heard> heard = {
        {EventListenerPhysicsContactWithShapes::create(sb, sa)},
        {EventListenerPhysicsContactWithShapes::create(sa, sc)},
        {EventListenerPhysicsContactWithBodies::create(b, a)},
        {EventListenerPhysicsContactWithGroup::create(0)},
        {EventListenerPhysicsContactWithGroup::create(9)},
    };
    // The callbacks keep references to the vector's elements, so heard must not grow or move once
    // they are set.
    for (Heard& h : heard) {
        h.listener->onContactBegin = [&h](PhysicsContact&) {
            ++h.begins;
            return true;
        };
        add(h.listener, 1);
    }
    run(30);
    EXPECT_EQ(1, heard[0].begins) << "shapes in either order";
    EXPECT_EQ(0, heard[1].begins) << "a with a third shape";
    EXPECT_EQ(1, heard[2].begins) << "bodies in either order";
    // The balls were left in the default group 0.
    EXPECT_EQ(1, heard[3].begins) << "group 0 hears every pair with a group-0 shape";
    EXPECT_EQ(0, heard[4].begins);
    // A filter that does not match must not count as a refusal, or an unrelated listener could
    // switch off the collision.
    EXPECT_TRUE(collided()) << "rejecting filters answered true";
}

TEST_F(PhysicsContactTest, TheContactCarriesThePairsGeometryAndTheOneBefore) {
    for (PhysicsBody* body : {a, b}) {
        body->getShapes().front()->setRestitution(0); // they stay together
    }
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    // Compared with null and not read through: the data belongs to the contact, which may be gone
    // by then. The other callbacks keep copies for that reason.
    const PhysicsContactData* seenInPostSolve = nullptr;
    int generations = 0;
    std::vector<PhysicsContactData> kept;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact& c) {
        EXPECT_EQ(nullptr, c.getPreviousContactData());
        kept.push_back(*c.getContactData());
        ++generations;
        return true;
    };
    listener->onContactPreSolve = [&](PhysicsContact& c, PhysicsContactPreSolve& solve) {
        ++generations;
        // Begin is generation 1 and the first pre-solve 2, so at 3 the last copy kept is the one
        // from the step before. The comparison has to come before the push below, which would make
        // the last copy the current data.
        if (generations == 3) {
            EXPECT_EQ(kept.back().normal, c.getPreviousContactData()->normal);
        }
        kept.push_back(*c.getContactData());
        solve.setSurfaceVelocity(Vec2(3, -4));
        EXPECT_EQ(Vec2(3, -4), solve.getSurfaceVelocity());
        return true;
    };
    listener->onContactPostSolve = [&](PhysicsContact& c, const PhysicsContactPostSolve&) {
        seenInPostSolve = c.getContactData();
    };
    add(listener, 1);
    run(30);
    // Fewer than three generations would mean that the comparison inside the pre-solve was never
    // reached.
    ASSERT_GE(generations, 3);
    // Two circles touch in a single point.
    EXPECT_EQ(1, kept.front().count);
    EXPECT_NEAR(1.0f, kept.front().normal.x, 1e-5) << "from a towards b";
    EXPECT_NE(nullptr, seenInPostSolve);
}

TEST_F(PhysicsContactTest, AContactPointLiesBetweenTheTwoSurfaces) {
    // Keeps a away from b, so that the new pair is the one seen.
    a->setVelocity(Vec2::ZERO);
    // Two equal balls 16 apart overlap by 4: one surface at 110, the other
    // at 106, and the contact between them at 108.
    PhysicsBody* left = ball(Vec2(100, 40));
    PhysicsBody* right = ball(Vec2(116, 40));
    left->setContactTestBitmask(-1);
    right->setContactTestBitmask(-1);
    std::vector<PhysicsContactData> seen;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact& c) {
        seen.push_back(*c.getContactData());
        return true;
    };
    add(listener, 1);
    // ball() has already updated the world by zero seconds, yet the begin is still due in this
    // first real step. More steps would push the balls apart.
    run(1);
    ASSERT_EQ(1u, seen.size());
    ASSERT_EQ(1, seen.front().count);
    EXPECT_NEAR(108.0f, seen.front().points[0].x, 1e-3);
    EXPECT_NEAR(40.0f, seen.front().points[0].y, 1e-3);
}

TEST_F(PhysicsContactTest, AListenerWithoutCallbacksIsRefusedAndOtherEventsOfTheNameIgnored) {
    LogCapture log;
    auto* empty = EventListenerPhysicsContact::create();
    // Goes to the dispatcher directly and not through add(), so that clearScene() does not try to
    // remove a listener that was refused.
    dispatcher->addEventListenerWithFixedPriority(empty, 1);
    EXPECT_TRUE(log.contains("Assert failed: Invalid PhysicsContactListener."));
    auto* listener = EventListenerPhysicsContact::create();
    int calls = 0;
    listener->onContactBegin = [&](PhysicsContact&) { return ++calls > 0; };
    add(listener, 1);
    // It has the contact event's name but is a plain custom event, so the listener must not treat
    // it as a PhysicsContact.
    EventCustom stranger(PHYSICSCONTACT_EVENT_NAME);
    dispatcher->dispatchEvent(&stranger);
    EXPECT_EQ(0, calls);
    auto* copy = static_cast<EventListenerPhysicsContact*>(listener->clone());
    // The clone is changed after copying, so callbacks shared with the original would be lost
    // there too.
    copy->onContactBegin = nullptr;
    EXPECT_TRUE(static_cast<bool>(listener->onContactBegin)) << "the clone's callbacks are its own";
}

TEST_F(PhysicsContactTest, ChangesInsideAListenerWaitForTheStepToEnd) {
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    PhysicsBody* added = nullptr;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) {
        world->removeBody(b);
        Node* node = Node::create();
        // Its contact test mask stays 0, so contacts of this ball are not reported and do not run
        // the listener again.
        node->setPhysicsBody(PhysicsBody::createCircle(1));
        scene->addChild(node);
        added = node->getPhysicsBody();
        // The space is in the middle of a step and cannot lose a body now, so b is still in it
        // although removeBody() has returned.
        EXPECT_TRUE(chipmunk::spaceContainsBody(world->getSpace(), b->getCPBody()));
        return true;
    };
    add(listener, 1);
    run(30);
    ASSERT_NE(nullptr, added);
    EXPECT_FALSE(chipmunk::spaceContainsBody(world->getSpace(), b->getCPBody()));
    EXPECT_TRUE(chipmunk::spaceContainsBody(world->getSpace(), added->getCPBody()));
}

// ---- queries ----

class PhysicsQueryTest : public PhysicsContactTest {};

TEST_F(PhysicsQueryTest, ARayReportsWhereAndHowFarAlongItHits) {
    Node* wall = Node::create();
    wall->setPhysicsBody(PhysicsBody::createEdgeSegment(Vec2(5, -10), Vec2(5, 10), PHYSICSBODY_MATERIAL_DEFAULT, 0));
    scene->addChild(wall);
    // The ray starts at a's centre, so both balls are taken out to leave the wall as the one thing
    // to hit.
    world->removeBody(a);
    world->removeBody(b);
    std::vector<PhysicsRayCastInfo> hits;
    int marker = 0;
    auto record = [&](PhysicsWorld&, const PhysicsRayCastInfo& info, void* data) {
        EXPECT_EQ(&marker, data);
        hits.push_back(info);
        return true;
    };
    world->rayCast(record, Vec2(0, 0), Vec2(10, 4), &marker);
    ASSERT_EQ(1u, hits.size()) << "found before any update";
    EXPECT_EQ(wall->getPhysicsBody()->getShapes().front(), hits[0].shape);
    EXPECT_NEAR(5.0f, hits[0].contact.x, 1e-5);
    EXPECT_NEAR(2.0f, hits[0].contact.y, 1e-5);
    // The wall at x = 5 is half way to x = 10, so the fraction is 0.5 and the hit's y is 0.5 * 4 =
    // 2.
    EXPECT_NEAR(0.5f, hits[0].fraction, 1e-6);
    EXPECT_EQ(Vec2(0, 0), hits[0].start);
    EXPECT_EQ(Vec2(10, 4), hits[0].end);
    // The caller's pointer arrives as the callback's own argument, not in the info.
    EXPECT_EQ(nullptr, hits[0].data);
    // The normal points back towards the ray's start.
    EXPECT_NEAR(-1.0f, hits[0].normal.x, 1e-6);
}

TEST_F(PhysicsQueryTest, ACallbackThatSaysStopIsNotCalledAgainInThatQuery) {
    ball(Vec2(4, 0)); // overlapping a
    int calls = 0;
    auto once = [&](PhysicsWorld&, const PhysicsRayCastInfo&, void*) {
        ++calls;
        return false;
    };
    // The line crosses three balls, so without the stop there would be three calls.
    world->rayCast(once, Vec2(-100, 0), Vec2(100, 0), nullptr);
    EXPECT_EQ(1, calls);
    world->rayCast(once, Vec2(-100, 0), Vec2(100, 0), nullptr);
    EXPECT_EQ(2, calls) << "a later query calls afresh";
    int points = 0;
    // The counter is never below zero, so this is a no that also counts.
    auto count = [&](PhysicsWorld&, PhysicsShape&, void*) { return ++points < 0; };
    world->queryPoint(count, Vec2(2, 0), nullptr); // inside two balls
    EXPECT_EQ(1, points);
    points = 0;
    world->queryPoint([&](PhysicsWorld&, PhysicsShape&, void*) { return ++points > 0; }, Vec2(2, 0), nullptr);
    // The point is 2 from both centres, 0 and 4, while b starts at x = 15. Going on after a yes
    // therefore gives exactly two.
    EXPECT_EQ(2, points);
}

TEST_F(PhysicsQueryTest, ARectangleFindsBoundingBoxesAndTheListQueriesWaitForTheUpdate) {
    std::vector<PhysicsShape*> found;
    auto collect = [&](PhysicsWorld&, PhysicsShape& shape, void*) {
        found.push_back(&shape);
        return true;
    };
    // The corner of a's box, outside the circle itself.
    world->queryRect(collect, Rect(8, 8, 1, 1), nullptr);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(a->getShapes().front(), found[0]);
    // (9, 9) is 12.7 from the centre, outside the radius of 10. The rectangle query stopped at the
    // bounding box, while this one tests the circle itself.
    EXPECT_EQ(0, world->getShapes(Vec2(9, 9)).size());
    // Built by hand, because ball() would update the world and hide the wait.
    Node* late = Node::create();
    late->setPosition(200, 0);
    late->setPhysicsBody(PhysicsBody::createCircle(5));
    scene->addChild(late);
    EXPECT_EQ(0, world->getShapes(Vec2(200, 0)).size()) << "not before the next update";
    EXPECT_EQ(nullptr, world->getShape(Vec2(200, 0)));
    found.clear();
    world->queryPoint(collect, Vec2(200, 0), nullptr);
    EXPECT_EQ(1u, found.size()) << "the callback queries update first";
    // The point query's update took the body in, so the list queries see it from now on.
    EXPECT_EQ(late->getPhysicsBody()->getShapes().front(), world->getShape(Vec2(200, 0)));
    EXPECT_EQ(nullptr, world->getShape(Vec2(500, 500)));
    EXPECT_TRUE(world->getShapes(Vec2(500, 500)).empty());
}

} // namespace physics_contact
} // namespace tess::test
