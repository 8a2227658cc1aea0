#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/EventFocus.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerFocus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tess {
namespace {

ui::Widget* fakeWidget(uintptr_t address) {
    return reinterpret_cast<ui::Widget*>(address);
}

TEST(EventListenerFocusTest, ReceivesLosingThenGettingWidget) {
    AutoreleasePool pool;
    std::vector<std::pair<ui::Widget*, ui::Widget*>> calls;
    auto* listener = EventListenerFocus::create();
    listener->onFocusChanged = [&](ui::Widget* losing, ui::Widget* getting) {
        calls.emplace_back(losing, getting);
    };
    EventFocus event(fakeWidget(0x10), fakeWidget(0x20));
    listener->getOnEventCallback()(&event);
    auto* copy = listener->clone();
    EventFocus toNothing(fakeWidget(0x20), nullptr);
    copy->getOnEventCallback()(&toNothing);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, fakeWidget(0x10));
    EXPECT_EQ(calls[0].second, fakeWidget(0x20));
    EXPECT_EQ(calls[1].first, fakeWidget(0x20));
    EXPECT_EQ(calls[1].second, nullptr);
}

TEST(EventListenerAccelerationTest, HandsTheReadingInsideTheEventAndTheEvent) {
    AutoreleasePool pool;
    Acceleration* seenReading = nullptr;
    Event* seenEvent = nullptr;
    double seenX = 0;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* reading, Event* event) {
        seenReading = reading;
        seenEvent = event;
        seenX = reading->x;
    });
    Acceleration reading;
    reading.x = 0.5;
    EventAcceleration event(reading);
    listener->clone()->getOnEventCallback()(&event);
    EXPECT_EQ(seenReading, event.getAcceleration());
    EXPECT_EQ(seenEvent, &event);
    EXPECT_DOUBLE_EQ(seenX, 0.5);
}

} // namespace
} // namespace tess
