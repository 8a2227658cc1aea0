#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventMouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using M = EventMouse::MouseEventType;

void deliverAll(EventListener* listener) {
    for (M type : {M::MOUSE_NONE, M::MOUSE_DOWN, M::MOUSE_UP, M::MOUSE_MOVE, M::MOUSE_SCROLL}) {
        EventMouse event(type);
        listener->getOnEventCallback()(&event);
    }
}

void attachAll(EventListenerMouse* listener, std::vector<std::string>& calls) {
    listener->onMouseDown = [&calls](Event*) { calls.push_back("down"); };
    listener->onMouseUp = [&calls](Event*) { calls.push_back("up"); };
    listener->onMouseMove = [&calls](Event*) { calls.push_back("move"); };
    listener->onMouseScroll = [&calls](Event*) { calls.push_back("scroll"); };
}

TEST(EventListenerMouseTest, EachKindReachesItsOwnCallbackAndNoneReachesNothing) {
    AutoreleasePool pool;
    std::vector<std::string> calls;
    auto* listener = EventListenerMouse::create();
    attachAll(listener, calls);
    deliverAll(listener);
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "move", "scroll"}));
}

TEST(EventListenerMouseTest, ListenerWithoutCallbacksIgnoresEveryEvent) {
    AutoreleasePool pool;
    auto* listener = EventListenerMouse::create();
    EXPECT_TRUE(listener->checkAvailable());
    deliverAll(listener); // nothing to call, nothing to crash
}

TEST(EventListenerMouseTest, CallbackReceivesTheEventItself) {
    AutoreleasePool pool;
    auto* listener = EventListenerMouse::create();
    Event* seen = nullptr;
    listener->onMouseScroll = [&seen](Event* event) { seen = event; };
    EventMouse event(M::MOUSE_SCROLL);
    listener->getOnEventCallback()(&event);
    EXPECT_EQ(seen, &event);
}

TEST(EventListenerMouseTest, CloneCopiesAllFourCallbacks) {
    AutoreleasePool pool;
    std::vector<std::string> calls;
    auto* source = EventListenerMouse::create();
    attachAll(source, calls);
    auto* copy = source->clone();
    source->onMouseDown = nullptr;
    deliverAll(copy);
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "move", "scroll"}));
}

} // namespace
} // namespace tess
