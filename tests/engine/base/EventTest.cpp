/*
 * Checks the state events have in common and the data carried by custom, focus, keyboard and
 * acceleration events. A test builds its events on the stack and reads them back; where a name or
 * a reading is passed in, the source is changed afterwards to prove the event took a copy. Nodes
 * and widgets are made-up addresses, compared but not dereferenced.
 */
#include "engine/base/EventAcceleration.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventFocus.h"
#include "engine/base/EventKeyboard.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tess {
namespace {

TEST(EventTest, BaseStartsUnstoppedWithoutTargetAndStoresTheTarget) {
    // The common state is read through a custom event, which needs nothing but a name.
    EventCustom event("x");
    EXPECT_FALSE(event.isStopped());
    EXPECT_EQ(event.getCurrentTarget(), nullptr);
    // No node lives at this address, so the test holds only while setCurrentTarget stores the
    // pointer without touching what it points to.
    auto* node = reinterpret_cast<Node*>(static_cast<uintptr_t>(0x1000));
    event.setCurrentTarget(node);
    EXPECT_EQ(event.getCurrentTarget(), node);
}

TEST(EventTest, CustomEventCopiesItsNameAndHasNoUserDataUntilSet) {
    std::string name = "config_file_loaded";
    EventCustom event(name);
    // An event that merely referred to the caller's string would now report "Xonfig_file_loaded".
    name[0] = 'X';
    EXPECT_EQ(event.getType(), Event::Type::CUSTOM);
    EXPECT_EQ(event.getEventName(), "config_file_loaded");
    EXPECT_EQ(event.getUserData(), nullptr);
    int payload = 7;
    event.setUserData(&payload);
    // User data is compared by address: the event hands back the caller's pointer, not a copy of
    // the 7.
    EXPECT_EQ(event.getUserData(), &payload);
}

TEST(EventTest, FocusEventTakesLosingWidgetFirstAndReportsBoth) {
    // Only the pointers matter: the event never touches the widgets.
    auto* losing = reinterpret_cast<ui::Widget*>(static_cast<uintptr_t>(0x10));
    auto* getting = reinterpret_cast<ui::Widget*>(static_cast<uintptr_t>(0x20));
    // The two addresses differ, so swapping the constructor's arguments or the getters would fail
    // below.
    EventFocus event(losing, getting);
    EXPECT_EQ(event.getType(), Event::Type::FOCUS);
    EXPECT_EQ(event.getWidgetLoseFocus(), losing);
    EXPECT_EQ(event.getWidgetGetFocus(), getting);
    EventFocus none(nullptr, nullptr);
    EXPECT_EQ(none.getWidgetLoseFocus(), nullptr);
    EXPECT_EQ(none.getWidgetGetFocus(), nullptr);
}

TEST(EventTest, KeyboardEventKeepsCodeAndDirection) {
    EventKeyboard down(EventKeyboard::KeyCode::KEY_BACKSPACE, true);
    EventKeyboard up(EventKeyboard::KeyCode::KEY_Z, false);
    EXPECT_EQ(down.getType(), Event::Type::KEYBOARD);
    EXPECT_EQ(down.getKeyCode(), EventKeyboard::KeyCode::KEY_BACKSPACE);
    EXPECT_TRUE(down.isPressed());
    EXPECT_EQ(up.getKeyCode(), EventKeyboard::KeyCode::KEY_Z);
    EXPECT_FALSE(up.isPressed());
}

// The numbers are a contract: an enumerator inserted or removed in the middle shifts those that
// follow it and fails here. Samples along a run hold it in place, as with the letters: A is 124, M
// is 124 + 12 = 136 and Z is 124 + 25 = 149. KEY_ESCAPE and KEY_BACK share the value 6.
TEST(EventTest, KeyCodesHaveTheValuesOtherAreasRelyOn) {
    struct Row {
        EventKeyboard::KeyCode code;
        int value;
    };
    using K = EventKeyboard::KeyCode;
    const Row rows[] = {
        {K::KEY_NONE, 0},        {K::KEY_PAUSE, 1},        {K::KEY_SCROLL_LOCK, 2},
        {K::KEY_PRINT, 3},       {K::KEY_ESCAPE, 6},       {K::KEY_BACK, 6},
        {K::KEY_BACKSPACE, 7},   {K::KEY_TAB, 8},          {K::KEY_CAPS_LOCK, 11},
        {K::KEY_LEFT_SHIFT, 12}, {K::KEY_RIGHT_SHIFT, 13}, {K::KEY_LEFT_CTRL, 14},
        {K::KEY_RIGHT_CTRL, 15}, {K::KEY_LEFT_ALT, 16},    {K::KEY_RIGHT_ALT, 17},
        {K::KEY_MENU, 18},       {K::KEY_SUPER, 19},       {K::KEY_INSERT, 20},
        {K::KEY_DELETE, 23},     {K::KEY_END, 24},         {K::KEY_LEFT_ARROW, 26},
        {K::KEY_RIGHT_ARROW, 27}, {K::KEY_UP_ARROW, 28},   {K::KEY_DOWN_ARROW, 29},
        {K::KEY_NUM_LOCK, 30},   {K::KEY_KP_PLUS, 31},     {K::KEY_KP_MINUS, 32},
        {K::KEY_KP_MULTIPLY, 33}, {K::KEY_KP_DIVIDE, 34},  {K::KEY_ENTER, 35},
        {K::KEY_HOME, 36},       {K::KEY_PG_UP, 38},       {K::KEY_PG_DOWN, 44},
        {K::KEY_F1, 47},         {K::KEY_F6, 52},          {K::KEY_F12, 58},
        {K::KEY_SPACE, 59},      {K::KEY_APOSTROPHE, 67},  {K::KEY_COMMA, 72},
        {K::KEY_MINUS, 73},      {K::KEY_PERIOD, 74},      {K::KEY_SLASH, 75},
        {K::KEY_0, 76},          {K::KEY_5, 81},           {K::KEY_9, 85},
        {K::KEY_SEMICOLON, 87},  {K::KEY_EQUAL, 89},       {K::KEY_LEFT_BRACKET, 119},
        {K::KEY_BACK_SLASH, 120}, {K::KEY_RIGHT_BRACKET, 121}, {K::KEY_GRAVE, 123},
        {K::KEY_A, 124},         {K::KEY_M, 136},          {K::KEY_Z, 149},
        {K::KEY_DPAD_LEFT, 159}, {K::KEY_DPAD_RIGHT, 160}, {K::KEY_DPAD_UP, 161},
        {K::KEY_DPAD_DOWN, 162},
    };
    for (const Row& row : rows) {
        // A mismatch does not end the loop, so one run reports every shifted code, by its numbers
        // and not by the key's name.
        EXPECT_EQ(static_cast<int>(row.code), row.value);
    }
}

TEST(EventTest, AccelerationEventHoldsItsOwnCopyOfTheReading) {
    Acceleration reading;
    reading.x = 0.25;
    reading.y = -1;
    reading.z = 9.5;
    reading.timestamp = 3;
    EventAcceleration event(reading);
    reading.x = 100;
    EXPECT_EQ(event.getType(), Event::Type::ACCELERATION);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->x, 0.25);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->y, -1);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->z, 9.5);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->timestamp, 3);
    // The event's reading is a counted object of its own; the getter calls above added no
    // reference to it.
    EXPECT_EQ(event.getAcceleration()->getReferenceCount(), 1u);
}

} // namespace
} // namespace tess
