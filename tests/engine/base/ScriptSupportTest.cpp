/*
 * Exercises the script bridge while no engine is installed, along with the plain records and
 * handler entries that carry script events. The manager is a singleton that can be destroyed and
 * is created again on the next request. Node events are refused without an engine, even for a null
 * node. The records store the pointers and numbers they are given, while names are copied into
 * bounded buffers. Handler entries are reference counted and depend on the current autorelease
 * pool.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/ScriptSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tess {
namespace {

TEST(ScriptSupport, ManagerIsOneInstanceWithNoEngine) {
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ScriptEngineManager::getInstance(), manager);
    EXPECT_EQ(manager->getScriptEngine(), nullptr);
    // `manager` must not be used after this; the last check asks for the instance again.
    ScriptEngineManager::destroyInstance();
    ScriptEngineManager::destroyInstance(); // twice is harmless
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
}

TEST(ScriptSupport, NodeEventsWithoutAnEngineAreNotTaken) {
    // Relies on the node actions being consecutive numbers, with kNodeOnEnter lowest and
    // kNodeOnCleanup highest.
    for (int action = kNodeOnEnter; action <= kNodeOnCleanup; ++action) {
        EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJS(nullptr, action));
        EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJSExtended(nullptr, action));
        ScriptEngineManager::sendNodeEventToLua(nullptr, action);
    }
}

TEST(ScriptSupport, EventTypesAndScriptKindsHaveTheirNumbers) {
    EXPECT_EQ(kScheduleEvent, 3);
    EXPECT_EQ(kTouchEvent, 4);
    EXPECT_EQ(kTouchesEvent, 5);
    EXPECT_EQ(kKeypadEvent, 6);
    EXPECT_EQ(kAccelerometerEvent, 7);
    // The numbering skips 8, so these values can't be derived from order alone.
    EXPECT_EQ(kCommonEvent, 9);
    EXPECT_EQ(kComponentEvent, 10);
    EXPECT_EQ(kRestartGame, 11);
    EXPECT_EQ(kScriptTypeNone, 0);
    EXPECT_EQ(kScriptTypeLua, 1);
    EXPECT_EQ(kScriptTypeJavascript, 2);
}

TEST(ScriptSupport, RecordsKeepWhatTheyAreGiven) {
    int node = 0;
    SchedulerScriptData schedule(12, 0.25f, &node);
    ScriptEvent event(kScheduleEvent, &schedule);
    EXPECT_EQ(event.type, kScheduleEvent);
    EXPECT_EQ(static_cast<SchedulerScriptData*>(event.data)->handler, 12);
    EXPECT_EQ(schedule.elapse, 0.25f);
    EXPECT_EQ(schedule.node, &node);
    EXPECT_EQ(SchedulerScriptData(1, 0.5f).node, nullptr);

    BasicScriptData basic(&node);
    EXPECT_EQ(basic.nativeObject, &node);
    EXPECT_EQ(basic.value, nullptr);
    KeypadScriptData keypad(6, &node);
    EXPECT_EQ(keypad.keyCode, 6);
    EXPECT_EQ(keypad.nativeObject, &node);
}

TEST(ScriptSupport, CommonDataCopiesNamesBoundedAndTerminated) {
    struct Case {
        const char* name;
        const char* className;
        std::string expectedName;
        std::string expectedClass;
    };
    const std::string longText(100, 'n');
    const Case cases[] = {
        {"editBoxReturn", "EditBox", "editBoxReturn", "EditBox"},
        {longText.c_str(), nullptr, std::string(63, 'n'), ""},
        {nullptr, longText.c_str(), "", std::string(63, 'n')},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedName + "/" + c.expectedClass);
        CommonScriptData data(7, c.name, nullptr, c.className);
        EXPECT_EQ(data.handler, 7);
        EXPECT_EQ(data.eventSource, nullptr);
        EXPECT_EQ(std::string(data.eventName), c.expectedName);
        // This comparison stops at the first zero, so the loop below it checks the rest of the
        // buffer.
        EXPECT_EQ(std::string(data.eventSourceClassName), c.expectedClass);
        // Everything after the text is zero.
        for (size_t i = c.expectedClass.size(); i < sizeof data.eventSourceClassName; ++i) {
            EXPECT_EQ(data.eventSourceClassName[i], '\0');
        }
    }
}

TEST(ScriptSupport, HandlerEntriesNumberThemselvesInOrder) {
    // Being the newest pool, this one receives both entries, and clearing it affects nothing
    // older.
    AutoreleasePool pool;
    ScriptHandlerEntry* first = ScriptHandlerEntry::create(5);
    ScriptHandlerEntry* second = ScriptHandlerEntry::create(0);
    EXPECT_EQ(first->getHandler(), 5);
    EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1);
    EXPECT_GE(first->getEntryId(), 1);
    // Autoreleased: the pool holds their only reference.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // The count goes from 1 to 2 here, and back to 1 when the pool is cleared. `second` has no
    // such extra reference and is gone after the clear.
    first->retain();
    pool.clear();
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
}

} // namespace
} // namespace tess
