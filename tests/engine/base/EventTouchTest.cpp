/*
 * Checks how a touch tracks its points across updates, how those points become scene coordinates,
 * and how a touch event groups touches. View getters return what setTouchInfo stored, while scene
 * getters and the delta pass through a converter registered outside the touch. That converter
 * outlives a single test, so whoever sets it must clear it again.
 */
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

void expectPoint(const Vec2& actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

TEST(TouchTest, StartsAtOriginWithIdZero) {
    Touch touch;
    EXPECT_EQ(touch.getID(), 0);
    expectPoint(touch.getLocationInView(), 0, 0);
    expectPoint(touch.getPreviousLocationInView(), 0, 0);
    expectPoint(touch.getStartLocationInView(), 0, 0);
}

TEST(TouchTest, FirstUpdateSetsAllThreePointsAndZeroDelta) {
    Touch touch;
    touch.setTouchInfo(3, 10.5f, 20.25f);
    EXPECT_EQ(touch.getID(), 3);
    expectPoint(touch.getLocationInView(), 10.5f, 20.25f);
    expectPoint(touch.getPreviousLocationInView(), 10.5f, 20.25f);
    expectPoint(touch.getStartLocationInView(), 10.5f, 20.25f);
    // The first update also fills the previous point, so a new touch reports no movement; a mouse
    // event's first delta is its whole position instead.
    expectPoint(touch.getDelta(), 0, 0);
}

TEST(TouchTest, LaterUpdatesKeepStartAndShiftPrevious) {
    Touch touch;
    touch.setTouchInfo(1, 10, 20);
    touch.setTouchInfo(1, 15, 26);
    expectPoint(touch.getStartLocationInView(), 10, 20);
    expectPoint(touch.getPreviousLocationInView(), 10, 20);
    expectPoint(touch.getLocationInView(), 15, 26);
    // A new id does not restart the touch: start stays at (10, 20) and previous moves on to (15,
    // 26).
    touch.setTouchInfo(2, 17, 30);
    EXPECT_EQ(touch.getID(), 2);
    expectPoint(touch.getStartLocationInView(), 10, 20);
    expectPoint(touch.getPreviousLocationInView(), 15, 26);
    expectPoint(touch.getLocationInView(), 17, 30);
}

// Mirrors y in a view 100 units high and keeps x, so (14, 25) becomes (14, 75).
Vec2 flipInto100High(const Vec2& viewPoint) {
    return Vec2(viewPoint.x, 100.0f - viewPoint.y);
}

TEST(TouchTest, SceneGettersConvertThroughTheRegisteredConverterOnEveryCall) {
    Touch touch;
    touch.setTouchInfo(0, 10, 20);
    touch.setTouchInfo(0, 14, 25);
    // No converter: view points come back unchanged.
    expectPoint(touch.getLocation(), 14, 25);

    // The points were stored before this call, so the results below show that conversion happens
    // when a getter runs, not when the touch is updated.
    setViewToSceneConverter(flipInto100High);
    expectPoint(touch.getLocation(), 14, 75);
    expectPoint(touch.getPreviousLocation(), 10, 80);
    expectPoint(touch.getStartLocation(), 10, 80);
    // Scene y grows upwards, so moving down the view is a negative delta.
    expectPoint(touch.getDelta(), 4, -5);
    // Clearing the converter brings back the plain view delta, 25 - 20 = 5, and keeps the flip
    // from reaching tests that run later.
    setViewToSceneConverter(nullptr);
    expectPoint(touch.getDelta(), 4, 5);
}

TEST(EventTouchTest, NewEventIsATouchEventWithNoTouchesAndRoomForFifteen) {
    EventTouch event;
    EXPECT_EQ(event.getType(), Event::Type::TOUCH);
    EXPECT_TRUE(event.getTouches().empty());
    // At least, not exactly, because a vector may allocate more than it was asked to reserve.
    EXPECT_GE(event.getTouches().capacity(), static_cast<size_t>(EventTouch::MAX_TOUCHES));
    EXPECT_EQ(EventTouch::MAX_TOUCHES, 15);
    EXPECT_FALSE(event.isStopped());
    EXPECT_EQ(event.getCurrentTarget(), nullptr);
}

TEST(EventTouchTest, KeepsTouchesInTheOrderAddedAndItsCode) {
    // Declared before the event, the touches are destroyed after it, so the pointers it holds stay
    // valid for its whole life.
    Touch first;
    Touch second;
    EventTouch event;
    // Added in the reverse of their declaration, so the order checked below can only come from the
    // calls.
    event.addTouch(&second);
    event.addTouch(&first);
    event.setEventCode(EventTouch::EventCode::CANCELLED);
    // A wrong size must end the test here, since indexing past the end of the vector is undefined.
    ASSERT_EQ(event.getTouches().size(), 2u);
    EXPECT_EQ(event.getTouches()[0], &second);
    EXPECT_EQ(event.getTouches()[1], &first);
    EXPECT_EQ(event.getEventCode(), EventTouch::EventCode::CANCELLED);
    // The event borrows its touches.
    EXPECT_EQ(first.getReferenceCount(), 1u);
}

TEST(EventTouchTest, CodesAndTypesHaveTheirFixedValues) {
    EXPECT_EQ(static_cast<int>(EventTouch::EventCode::BEGAN), 0);
    EXPECT_EQ(static_cast<int>(EventTouch::EventCode::MOVED), 1);
    EXPECT_EQ(static_cast<int>(EventTouch::EventCode::ENDED), 2);
    EXPECT_EQ(static_cast<int>(EventTouch::EventCode::CANCELLED), 3);
    EXPECT_EQ(static_cast<int>(Event::Type::TOUCH), 0);
    EXPECT_EQ(static_cast<int>(Event::Type::KEYBOARD), 1);
    EXPECT_EQ(static_cast<int>(Event::Type::ACCELERATION), 2);
    EXPECT_EQ(static_cast<int>(Event::Type::MOUSE), 3);
    EXPECT_EQ(static_cast<int>(Event::Type::FOCUS), 4);
    // The value 5 between FOCUS and CUSTOM is skipped, so CUSTOM must not simply follow FOCUS.
    EXPECT_EQ(static_cast<int>(Event::Type::CUSTOM), 6);
    EXPECT_EQ(static_cast<int>(Touch::DispatchMode::ALL_AT_ONCE), 0);
    EXPECT_EQ(static_cast<int>(Touch::DispatchMode::ONE_BY_ONE), 1);
}

} // namespace
} // namespace tess
