/*
 * Pins down what a mouse event remembers: a test builds one of a given kind, drives its setters
 * and reads the values back. Button and scroll come back as given, while setCursorPosition keeps a
 * start, a previous and a current point, so the number of calls matters. No event is shared
 * between tests.
 */
#include "engine/base/EventMouse.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

void expectPoint(const Vec2& actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

TEST(EventMouseTest, NewEventHasNoButtonAndZeroPositions) {
    EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
    EXPECT_EQ(event.getType(), Event::Type::MOUSE);
    EXPECT_EQ(event.getMouseEventType(), EventMouse::MouseEventType::MOUSE_SCROLL);
    EXPECT_EQ(event.getMouseButton(), -1);
    EXPECT_FLOAT_EQ(event.getCursorX(), 0);
    EXPECT_FLOAT_EQ(event.getCursorY(), 0);
    EXPECT_FLOAT_EQ(event.getScrollX(), 0);
    EXPECT_FLOAT_EQ(event.getScrollY(), 0);
}

TEST(EventMouseTest, FirstCursorPositionIsStartAndCurrentButPreviousStaysAtOrigin) {
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    event.setCursorPosition(12.5f, 40);
    EXPECT_FLOAT_EQ(event.getCursorX(), 12.5f);
    EXPECT_FLOAT_EQ(event.getCursorY(), 40);
    expectPoint(event.getLocationInView(), 12.5f, 40);
    expectPoint(event.getStartLocationInView(), 12.5f, 40);
    expectPoint(event.getPreviousLocationInView(), 0, 0);
    // Delta is current minus previous, and previous is still the origin after one call, so the
    // first delta is the whole position: 12.5 - 0 and 40 - 0.
    expectPoint(event.getDelta(), 12.5f, 40);
}

TEST(EventMouseTest, SecondCursorPositionShiftsPreviousAndKeepsStart) {
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    event.setCursorPosition(1, 2);
    // The second call pushes (1, 2) into previous, giving a delta of 5 - 1 = 4 and 9 - 2 = 7.
    event.setCursorPosition(5, 9);
    expectPoint(event.getStartLocationInView(), 1, 2);
    expectPoint(event.getPreviousLocationInView(), 1, 2);
    expectPoint(event.getLocationInView(), 5, 9);
    expectPoint(event.getDelta(), 4, 7);
}

TEST(EventMouseTest, StoresButtonAndScrollAsGiven) {
    EventMouse event(EventMouse::MouseEventType::MOUSE_DOWN);
    event.setMouseButton(2);
    event.setScrollData(0.5f, -1);
    EXPECT_EQ(event.getMouseButton(), 2);
    EXPECT_FLOAT_EQ(event.getScrollX(), 0.5f);
    EXPECT_FLOAT_EQ(event.getScrollY(), -1);
}

} // namespace
} // namespace tess
