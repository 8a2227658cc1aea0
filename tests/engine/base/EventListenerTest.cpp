// What every kind of listener shares: its type and listener ID, its state
// after create, and the check the dispatcher runs before registering it.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerFocus.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouch.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tess {
namespace {

struct KindCase {
    const char* name;
    std::function<EventListener*()> makeEmpty;    // created with no callbacks
    std::function<EventListener*()> makeComplete; // with what it needs
    EventListener::Type type;
    std::string listenerID;
    // Logged (after "Assert failed: ") when the empty one is checked; empty
    // when the check fails or passes silently.
    std::string failureMessage;
    bool emptyIsAvailable;
};

std::vector<KindCase> kindCases() {
    return {
        {"TouchOneByOne", [] { return EventListenerTouchOneByOne::create(); },
         [] {
             auto* listener = EventListenerTouchOneByOne::create();
             listener->onTouchBegan = [](Touch*, Event*) { return true; };
             return listener;
         },
         EventListener::Type::TOUCH_ONE_BY_ONE, "__ts_touch_one_by_one",
         "Invalid EventListenerTouchOneByOne!", false},
        {"TouchAllAtOnce", [] { return EventListenerTouchAllAtOnce::create(); },
         [] {
             auto* listener = EventListenerTouchAllAtOnce::create();
             listener->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
             return listener;
         },
         EventListener::Type::TOUCH_ALL_AT_ONCE, "__ts_touch_all_at_once",
         "Invalid EventListenerTouchAllAtOnce!", false},
        {"Keyboard", [] { return EventListenerKeyboard::create(); },
         [] {
             auto* listener = EventListenerKeyboard::create();
             listener->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
             return listener;
         },
         EventListener::Type::KEYBOARD, "__ts_keyboard", "Invalid EventListenerKeyboard!", false},
        {"Mouse", [] { return EventListenerMouse::create(); },
         [] { return EventListenerMouse::create(); }, EventListener::Type::MOUSE, "__ts_mouse", "",
         true},
        {"Focus", [] { return EventListenerFocus::create(); },
         [] {
             auto* listener = EventListenerFocus::create();
             listener->onFocusChanged = [](ui::Widget*, ui::Widget*) {};
             return listener;
         },
         EventListener::Type::FOCUS, "__ts_focus_event", "Invalid EventListenerFocus!", false},
        {"Acceleration", [] { return EventListenerAcceleration::create(nullptr); },
         [] { return EventListenerAcceleration::create([](Acceleration*, Event*) {}); },
         EventListener::Type::ACCELERATION, "__ts_acceleration",
         "onAccelerationEvent can't be nullptr!", false},
        {"Custom", [] { return EventListenerCustom::create("game_over", nullptr); },
         [] { return EventListenerCustom::create("game_over", [](EventCustom*) {}); },
         EventListener::Type::CUSTOM, "game_over", "", false},
    };
}

class EventListenerKindTest : public ::testing::TestWithParam<KindCase> {
protected:
    AutoreleasePool pool;
};

TEST_P(EventListenerKindTest, CreateFilesUnderItsIdAndStartsPausedEnabledUnregistered) {
    EventListener* listener = GetParam().makeComplete();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->getType(), GetParam().type);
    EXPECT_EQ(listener->getListenerID(), GetParam().listenerID);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(listener->isEnabled());
    EXPECT_EQ(listener->getFixedPriority(), 0);
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    // Handed to the pool: the pool's reference is the only one.
    EXPECT_EQ(listener->getReferenceCount(), 1u);
}

TEST_P(EventListenerKindTest, CompleteListenerPassesTheCheckSilently) {
    EventListener* listener = GetParam().makeComplete();
    test::LogCapture log;
    EXPECT_TRUE(listener->checkAvailable());
    EXPECT_TRUE(log.lines().empty());
}

TEST_P(EventListenerKindTest, EmptyListenerCheckAnswersAndLogsAsItsKindDoes) {
    EventListener* listener = GetParam().makeEmpty();
    ASSERT_NE(listener, nullptr);
    test::LogCapture log;
    tess::test::LogCapture::expectBrokenPrecondition(GetParam().failureMessage);
    EXPECT_EQ(listener->checkAvailable(), GetParam().emptyIsAvailable);
    std::vector<std::string> expected;
    if (!GetParam().failureMessage.empty()) {
        expected.push_back("Assert failed: " + GetParam().failureMessage);
    }
    EXPECT_EQ(log.lines(), expected);
}

TEST_P(EventListenerKindTest, CloneIsANewAutoreleasedListenerOfTheSameKindAndId) {
    EventListener* listener = GetParam().makeComplete();
    EventListener* copy = listener->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, listener);
    EXPECT_EQ(copy->getType(), GetParam().type);
    EXPECT_EQ(copy->getListenerID(), GetParam().listenerID);
    EXPECT_TRUE(copy->checkAvailable());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_EQ(copy->getReferenceCount(), 1u);
}

TEST_P(EventListenerKindTest, RegistrationFieldsHoldWhatTheDispatcherWrites) {
    EventListener* listener = GetParam().makeComplete();
    auto* node = reinterpret_cast<Node*>(static_cast<uintptr_t>(0x40));
    listener->setRegistered(true);
    listener->setFixedPriority(-3);
    listener->setAssociatedNode(node);
    listener->setPaused(false);
    EXPECT_TRUE(listener->isRegistered());
    EXPECT_EQ(listener->getFixedPriority(), -3);
    EXPECT_EQ(listener->getAssociatedNode(), node);
    EXPECT_FALSE(listener->isPaused());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, EventListenerKindTest, ::testing::ValuesIn(kindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EventListenerTest, TouchListenersHaveNoOnEventCallbackTheOthersDo) {
    AutoreleasePool pool;
    EXPECT_FALSE(EventListenerTouchOneByOne::create()->getOnEventCallback());
    EXPECT_FALSE(EventListenerTouchAllAtOnce::create()->getOnEventCallback());
    EXPECT_TRUE(EventListenerKeyboard::create()->getOnEventCallback());
    EXPECT_TRUE(EventListenerMouse::create()->getOnEventCallback());
    EXPECT_TRUE(EventListenerFocus::create()->getOnEventCallback());
    EXPECT_TRUE(EventListenerAcceleration::create(nullptr)->getOnEventCallback());
    EXPECT_TRUE(EventListenerCustom::create("a", nullptr)->getOnEventCallback());
}

TEST(EventListenerTest, PoolClearDestroysAnUnretainedListenerAndKeepsARetainedOne) {
    EventListenerKeyboard* kept = nullptr;
    {
        AutoreleasePool pool;
        kept = EventListenerKeyboard::create();
        kept->retain();
        EventListenerKeyboard::create();
    }
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
}

} // namespace
} // namespace tess
