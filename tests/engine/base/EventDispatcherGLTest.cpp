// The event dispatcher with a running scene (a scene needs GL for its
// default camera): scene-graph order from local and global z-order,
// re-sorting after reorders, nodes outside the scene, and touch delivery
// once per visible camera, front camera first.
#include "engine/base/EventDispatcher.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/DoubleClick.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"

#include "tests/support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {
namespace {

using Calls = std::vector<std::string>;

// Each test builds its nodes under `scene`, registers listeners on them and then calls
// `scene->onEnter()`, because a listener bound to a node that is not running stays paused. `calls`
// collects node names in delivery order.
class EventDispatcherGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Without a window there is no GL for the scene's camera. `dispatcher` and `scene` then
        // stay null, TearDown returns early on the same check, and the ASSERT_NE that opens each
        // test reports the missing window before either is used.
        if (window == nullptr) {
            return;
        }
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
        scene = Scene::create();
        // `create()` hands out an autoreleased scene, so this reference keeps it valid until
        // TearDown, even if the pool is drained in between.
        scene->retain();
        // The provider reads the member when it is called, so a test can switch the running scene
        // by assigning `runningScene`. It is static and captures this fixture, so TearDown has to
        // reset it before the fixture is destroyed.
        EventDispatcher::setRunningSceneProvider([this] { return runningScene; });
        runningScene = scene;
    }
    void TearDown() override {
        if (window == nullptr) {
            return;
        }
        // A test that failed before `onEnter()` leaves a scene that is not running, hence the
        // check.
        if (scene->isRunning()) {
            scene->onExit();
        }
        scene->release();
        dispatcher->release();
        EventDispatcher::setRunningSceneProvider(nullptr);
        // This static outlives the scene. If a touch test ended in the middle of a delivery, it
        // would still point at one of that scene's cameras.
        Camera::_visitingCamera = nullptr;
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The dispatcher is set before the node joins its parent, so that entering the scene resumes
    // the node's listeners in this test's dispatcher and not in a shared one.
    Node* node(const std::string& name, Node* parent, int z = 0) {
        Node* n = Node::create();
        n->setName(name);
        n->setEventDispatcher(dispatcher);
        parent->addChild(n, z);
        return n;
    }
    void listen(Node* target) {
        const std::string name = target->getName();
        EventListenerCustom* listener = EventListenerCustom::create("e", [this, name](EventCustom*) {
            calls.push_back(name);
        });
        dispatcher->addEventListenerWithSceneGraphPriority(listener, target);
    }
    void send() {
        EventCustom event("e");
        dispatcher->dispatchEvent(&event);
    }

    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    Scene* runningScene = nullptr;
    Calls calls;
};

TEST_F(EventDispatcherGLTest, FrontMostNodeComesFirst) {
    ASSERT_NE(window, nullptr);
    Node* parent = node("parent", scene);
    Node* behind = node("behind", parent, -1);
    Node* front = node("front", parent, 0);
    Node* top = node("top", parent, 5);
    Node* sibling = node("sibling", scene); // added later: over the whole parent subtree
    for (Node* n : {parent, behind, front, top, sibling}) {
        listen(n);
    }
    scene->onEnter();
    send();
    // This is the drawing order reversed: `behind` (z -1) is drawn under its parent, then come
    // `parent`, `front`, `top` and finally `sibling`.
    EXPECT_EQ(calls, (Calls{"sibling", "top", "front", "parent", "behind"}));

    // Reordering marks the node dirty; the next dispatch re-sorts.
    calls.clear();
    behind->setLocalZOrder(10);
    send();
    // With z 10 `behind` passes `top` (5) but stays inside the parent's subtree, so `sibling`
    // still comes before it.
    EXPECT_EQ(calls, (Calls{"sibling", "behind", "top", "front", "parent"}));
}

TEST_F(EventDispatcherGLTest, ReorderWhileDisabledIsSortedAtTheNextEnabledDispatch) {
    ASSERT_NE(window, nullptr);
    Node* a = node("a", scene);
    Node* b = node("b", scene);
    listen(a);
    listen(b);
    scene->onEnter();
    send();
    EXPECT_EQ(calls, (Calls{"b", "a"}));
    dispatcher->setEnabled(false);
    a->setLocalZOrder(3);
    // This event is dropped, and it must not use up the pending sort: otherwise the last dispatch
    // would still give b, a.
    send();
    dispatcher->setEnabled(true);
    calls.clear();
    send();
    EXPECT_EQ(calls, (Calls{"a", "b"}));
}

TEST_F(EventDispatcherGLTest, GlobalZOrderOutranksTheTree) {
    ASSERT_NE(window, nullptr);
    Node* first = node("first", scene);
    Node* raised = node("raised", first, -1);
    Node* last = node("last", scene);
    for (Node* n : {first, raised, last}) {
        listen(n);
    }
    scene->onEnter();
    raised->setGlobalZOrder(1);
    send();
    // By the tree alone `raised` would come last, as a child at z -1 under `first`. Its global z
    // of 1 beats the 0 of the others, which keep their tree order.
    EXPECT_EQ(calls, (Calls{"raised", "last", "first"}));
}

TEST_F(EventDispatcherGLTest, NodeOutsideTheSceneSortsLast) {
    ASSERT_NE(window, nullptr);
    Node* inside = node("inside", scene);
    Node* detached = Node::create();
    detached->setName("outside");
    detached->setEventDispatcher(dispatcher);
    // The detached node is registered first, so plain registration order would put it in front and
    // fail the test.
    listen(detached);
    listen(inside);
    scene->onEnter();
    // No parent enters this node, so it is done by hand. Its listener would otherwise stay paused
    // and "outside" would be missing from the calls.
    detached->onEnter();
    send();
    EXPECT_EQ(calls, (Calls{"inside", "outside"}));
    detached->onExit();
}

TEST_F(EventDispatcherGLTest, SortWaitsForARunningScene) {
    ASSERT_NE(window, nullptr);
    Node* a = node("a", scene);
    Node* b = node("b", scene);
    listen(a);
    listen(b);
    scene->onEnter();
    runningScene = nullptr;
    send(); // not sorted: registration order
    EXPECT_EQ(calls, (Calls{"a", "b"}));
    calls.clear();
    // The sort skipped above is still pending, so no reorder is needed to trigger it now.
    runningScene = scene;
    send();
    EXPECT_EQ(calls, (Calls{"b", "a"}));
}

TEST_F(EventDispatcherGLTest, TouchIsOfferedOncePerVisibleCameraFrontFirst) {
    ASSERT_NE(window, nullptr);
    Camera* second = Camera::create();
    second->setDepth(1);
    second->setCameraFlag(CameraFlag::USER1);
    scene->addChild(second);
    Camera* hidden = Camera::create();
    hidden->setDepth(2);
    // At depth 2 this camera would be offered the touch before the other two if it were visible,
    // which would make three entries in `seen`.
    hidden->setVisible(false);
    scene->addChild(hidden);
    Node* target = node("target", scene);
    scene->onEnter();

    std::vector<const Camera*> seen;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        seen.push_back(Camera::getVisitingCamera());
        // Refusing the touch lets the dispatcher go on to the next camera.
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, target);

    Touch* touch = new Touch();
    touch->setTouchInfo(0, 1, 1);
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.addTouch(touch);
    dispatcher->dispatchEvent(&event);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], second);
    EXPECT_EQ(seen[1], scene->getDefaultCamera());
    // The visiting camera is set just for the delivery and is cleared again afterwards.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    // A claiming, swallowing listener stops at the front camera (a press of
    // its own, away from the first: no second click of a double click).
    seen.clear();
    touch->setTouchInfo(0, 1 + 2 * DoubleClick::kRadius, 1);
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [&](Touch*, Event*) {
        seen.push_back(Camera::getVisitingCamera());
        return true;
    };
    dispatcher->dispatchEvent(&event);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], second);
    touch->release();
}

} // namespace
} // namespace tess::test
