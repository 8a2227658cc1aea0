#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

TEST(EventListenerTouchOneByOneTest, StartsWithoutSwallowClaimsOrCallbacks) {
    AutoreleasePool pool;
    auto* listener = EventListenerTouchOneByOne::create();
    EXPECT_FALSE(listener->isSwallowTouches());
    EXPECT_TRUE(listener->_claimedTouches.empty());
    EXPECT_FALSE(listener->onTouchBegan);
    EXPECT_FALSE(listener->onTouchMoved);
    EXPECT_FALSE(listener->onTouchEnded);
    EXPECT_FALSE(listener->onTouchCancelled);
    listener->setSwallowTouches(true);
    EXPECT_TRUE(listener->isSwallowTouches());
}

TEST(EventListenerTouchOneByOneTest, CloneCopiesCallbacksSwallowAndClaimsAsTheyAreNow) {
    AutoreleasePool pool;
    Touch first;
    Touch second;
    Touch third;
    std::vector<std::string> calls;
    auto* source = EventListenerTouchOneByOne::create();
    source->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("began");
        return true;
    };
    source->onTouchMoved = [&](Touch*, Event*) { calls.push_back("moved"); };
    source->onTouchEnded = [&](Touch*, Event*) { calls.push_back("ended"); };
    source->onTouchCancelled = [&](Touch*, Event*) { calls.push_back("cancelled"); };
    source->setSwallowTouches(true);
    source->_claimedTouches.push_back(&first);

    auto* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_EQ(copy->_claimedTouches, std::vector<Touch*>{&first});

    // Later claims stay with the listener that made them.
    source->_claimedTouches.push_back(&second);
    copy->_claimedTouches.push_back(&third);
    EXPECT_EQ(source->_claimedTouches, (std::vector<Touch*>{&first, &second}));
    EXPECT_EQ(copy->_claimedTouches, (std::vector<Touch*>{&first, &third}));
    source->setSwallowTouches(false);
    EXPECT_TRUE(copy->isSwallowTouches());

    EventTouch event;
    EXPECT_TRUE(copy->onTouchBegan(&first, &event));
    copy->onTouchMoved(&first, &event);
    copy->onTouchEnded(&first, &event);
    copy->onTouchCancelled(&first, &event);
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "moved", "ended", "cancelled"}));
}

TEST(EventListenerTouchAllAtOnceTest, AnyOneOfTheFourCallbacksMakesItAvailable) {
    using Slot = EventListenerTouchAllAtOnce::TouchesCallback EventListenerTouchAllAtOnce::*;
    const Slot slots[] = {
        &EventListenerTouchAllAtOnce::onTouchesBegan,
        &EventListenerTouchAllAtOnce::onTouchesMoved,
        &EventListenerTouchAllAtOnce::onTouchesEnded,
        &EventListenerTouchAllAtOnce::onTouchesCancelled,
    };
    AutoreleasePool pool;
    for (Slot slot : slots) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->*slot = [](const std::vector<Touch*>&, Event*) {};
        EXPECT_TRUE(listener->checkAvailable());
    }
}

TEST(EventListenerTouchAllAtOnceTest, CloneCopiesAllFourCallbacks) {
    AutoreleasePool pool;
    std::vector<std::string> calls;
    auto* source = EventListenerTouchAllAtOnce::create();
    source->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        calls.push_back("began " + std::to_string(touches.size()));
    };
    source->onTouchesMoved = [&](const std::vector<Touch*>&, Event*) { calls.push_back("moved"); };
    source->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { calls.push_back("ended"); };
    source->onTouchesCancelled = [&](const std::vector<Touch*>&, Event*) {
        calls.push_back("cancelled");
    };
    auto* copy = source->clone();
    Touch touch;
    EventTouch event;
    std::vector<Touch*> touches{&touch, &touch};
    copy->onTouchesBegan(touches, &event);
    copy->onTouchesMoved(touches, &event);
    copy->onTouchesEnded(touches, &event);
    copy->onTouchesCancelled(touches, &event);
    EXPECT_EQ(calls, (std::vector<std::string>{"began 2", "moved", "ended", "cancelled"}));
}

} // namespace
} // namespace tess
