#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventListenerCustom.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

TEST(EventListenerCustomTest, DeliversTheEventAsACustomEventWithItsData) {
    AutoreleasePool pool;
    std::vector<std::string> seen;
    int payload = 42;
    auto* listener = EventListenerCustom::create("event_come_to_foreground", [&](EventCustom* e) {
        seen.push_back(e->getEventName() + " " + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    EXPECT_EQ(listener->getListenerID(), "event_come_to_foreground");
    EventCustom event("event_come_to_foreground");
    event.setUserData(&payload);
    listener->getOnEventCallback()(&event);
    EXPECT_EQ(seen, std::vector<std::string>{"event_come_to_foreground 42"});
}

TEST(EventListenerCustomTest, EmptyCallbackFailsTheCheckWithoutAMessageAndDeliversNothing) {
    AutoreleasePool pool;
    auto* listener = EventListenerCustom::create("x", nullptr);
    test::LogCapture log;
    EXPECT_FALSE(listener->checkAvailable());
    EXPECT_TRUE(log.lines().empty());
    EventCustom event("x");
    listener->getOnEventCallback()(&event);
}

TEST(EventListenerCustomTest, CloneKeepsNameAndCallbackAndOutlivesItsSource) {
    std::vector<std::string> seen;
    EventListenerCustom* copy = nullptr;
    {
        AutoreleasePool pool;
        auto* source = EventListenerCustom::create(
            "event_renderer_recreated", [&](EventCustom* e) { seen.push_back(e->getEventName()); });
        copy = source->clone();
        copy->retain();
    }
    EXPECT_EQ(copy->getListenerID(), "event_renderer_recreated");
    EXPECT_TRUE(copy->checkAvailable());
    EventCustom event("event_renderer_recreated");
    copy->getOnEventCallback()(&event);
    EXPECT_EQ(seen, std::vector<std::string>{"event_renderer_recreated"});
    copy->release();
}

} // namespace
} // namespace tess
