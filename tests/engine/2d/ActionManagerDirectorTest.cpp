// The Director's action manager is stepped by the Director's scheduler at
// the system priority, before every other per-frame update, and nodes run
// their actions on it.
#include "engine/2d/ActionManager.h"

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace tess {
namespace {

// Records where the watched node stands when its own update runs.
class Watcher : public Ref {
public:
    void update(float /*dt*/) { seen.push_back(watched->getPosition().x); }

    Node* watched = nullptr;
    std::vector<float> seen;
};

class ActionManagerDirectorTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(ActionManagerDirectorTest, SchedulerStepsTheManagerBeforeOtherUpdates) {
    EXPECT_EQ(Scheduler::PRIORITY_SYSTEM, INT_MIN);
    Director* director = Director::getInstance();
    ActionManager* manager = director->getActionManager();
    ASSERT_NE(manager, nullptr);
    Scheduler* scheduler = director->getScheduler();

    Node* node = Node::create();
    EXPECT_EQ(node->getActionManager(), manager);
    node->setPosition(0, 0);
    node->onEnter(); // as if in the running scene: actions start unpaused
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));

    // The earliest update an application can ask for still comes after it.
    Watcher watcher;
    watcher.watched = node;
    scheduler->scheduleUpdate(&watcher, INT_MIN + 1, false);

    scheduler->update(0.0f);
    scheduler->update(0.25f);
    scheduler->update(0.75f);
    EXPECT_EQ(watcher.seen, (std::vector<float>{0.0f, 25.0f, 100.0f}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    scheduler->unscheduleUpdate(&watcher);
    node->onExit();
}

} // namespace
} // namespace tess
