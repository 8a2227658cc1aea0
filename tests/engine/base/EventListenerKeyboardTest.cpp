#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using K = EventKeyboard::KeyCode;

struct Recorder {
    std::vector<std::string> calls;
    void attach(EventListenerKeyboard* listener, bool pressed, bool released) {
        if (pressed) {
            listener->onKeyPressed = [this](K code, Event*) {
                calls.push_back("pressed " + std::to_string(static_cast<int>(code)));
            };
        }
        if (released) {
            listener->onKeyReleased = [this](K code, Event*) {
                calls.push_back("released " + std::to_string(static_cast<int>(code)));
            };
        }
    }
};

void deliver(EventListener* listener, K code, bool pressed) {
    EventKeyboard event(code, pressed);
    listener->getOnEventCallback()(&event);
}

TEST(EventListenerKeyboardTest, DeliversEachDirectionToItsCallbackOnly) {
    struct Case {
        const char* name;
        bool pressed;
        bool released;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"both", true, true, {"pressed 124", "released 124", "pressed 7"}},
        {"only released", false, true, {"released 124"}},
        {"only pressed", true, false, {"pressed 124", "pressed 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoreleasePool pool;
        Recorder recorder;
        auto* listener = EventListenerKeyboard::create();
        recorder.attach(listener, c.pressed, c.released);
        deliver(listener, K::KEY_A, true);
        deliver(listener, K::KEY_A, false);
        deliver(listener, K::KEY_BACKSPACE, true);
        EXPECT_EQ(recorder.calls, c.expected);
    }
}

TEST(EventListenerKeyboardTest, CloneDeliversThroughItsOwnCallbackWhenTheSourceIsGone) {
    Recorder recorder;
    EventListenerKeyboard* copy = nullptr;
    {
        AutoreleasePool pool;
        auto* source = EventListenerKeyboard::create();
        recorder.attach(source, true, true);
        copy = source->clone();
        copy->retain();
    } // the source is destroyed here
    deliver(copy, K::KEY_ESCAPE, true);
    deliver(copy, K::KEY_ESCAPE, false);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pressed 6", "released 6"}));
    copy->release();
}

TEST(EventListenerKeyboardTest, CallbacksChangedAfterCloningStayWithTheirListener) {
    AutoreleasePool pool;
    Recorder recorder;
    auto* source = EventListenerKeyboard::create();
    recorder.attach(source, true, false);
    auto* copy = source->clone();
    source->onKeyPressed = nullptr;
    deliver(source, K::KEY_Z, true);
    deliver(copy, K::KEY_Z, true);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"pressed 149"});
}

} // namespace
} // namespace tess
