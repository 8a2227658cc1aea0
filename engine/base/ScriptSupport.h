// The bridge to a script engine, and the records a script engine receives.
//
// This program registers no script engine: getScriptEngine() is always
// null, so every script path of the engine is skipped. The interface and
// records stay so the engine's code keeps one shape. Main thread only.
#pragma once

#include "engine/base/Ref.h"

namespace tess {

class Node;

enum ScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    kScriptTypeJavascript = 2,
};

enum ScriptEventType {
    kScheduleEvent = 3,
    kTouchEvent = 4,
    kTouchesEvent = 5,
    kKeypadEvent = 6,
    kAccelerometerEvent = 7,
    kCommonEvent = 9,
    kComponentEvent = 10,
    kRestartGame = 11,
};

// Node life-cycle actions handed to a script engine.
enum ScriptNodeAction {
    kNodeOnEnter = 0,
    kNodeOnExit = 1,
    kNodeOnEnterTransitionDidFinish = 2,
    kNodeOnExitTransitionDidStart = 3,
    kNodeOnCleanup = 4,
};

// One event for the script engine: its type and its data record.
struct ScriptEvent {
    ScriptEvent(ScriptEventType eventType, void* eventData) : type(eventType), data(eventData) {}

    ScriptEventType type;
    void* data;
};

// A schedule event: handler id, elapsed seconds, node or null.
struct SchedulerScriptData {
    SchedulerScriptData(int scriptHandler, float elapsed, void* scriptNode = nullptr)
        : handler(scriptHandler), elapse(elapsed), node(scriptNode) {}

    int handler;
    float elapse;
    void* node;
};

struct BasicScriptData {
    BasicScriptData(void* object, void* eventValue = nullptr) : nativeObject(object), value(eventValue) {}

    void* nativeObject;
    void* value;
};

// keyCode is the keyboard event's key code as an integer.
struct KeypadScriptData {
    KeypadScriptData(int key, void* object) : keyCode(key), nativeObject(object) {}

    int keyCode;
    void* nativeObject;
};

// A named event from a widget: the texts are copied, cut to 63 bytes and
// always terminated; a null text leaves its field all zero.
struct CommonScriptData {
    static constexpr int kNameCapacity = 64;

    CommonScriptData(int scriptHandler, const char* name, Ref* source = nullptr, const char* className = nullptr);

    int handler;
    char eventName[kNameCapacity];
    Ref* eventSource;
    char eventSourceClassName[kNameCapacity];
};

// What a script engine offers the engine.
class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual ScriptType getScriptType() { return kScriptTypeNone; }
    virtual int sendEvent(ScriptEvent* event) = 0;
    // Whether the current call came from a script, and clearing that report.
    virtual bool isCalledFromScript() { return false; }
    virtual void setCalledFromScript(bool /*calledFromScript*/) {}
    virtual void removeScriptHandler(int /*handler*/) {}
};

class ScriptEngineManager {
public:
    // Created on first use, with no engine.
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    // The registered engine: always null in this program.
    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }

    // Hand a node life-cycle action to an engine of that kind. The
    // JavaScript forms answer true when the caller must skip its own
    // handling; with no engine they do nothing and answer false.
    static bool sendNodeEventToJS(Node* node, int action);
    static bool sendNodeEventToJSExtended(Node* node, int action);
    static void sendNodeEventToLua(Node* node, int action);

private:
    ScriptEngineManager() = default;

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

// The base of script-handler entries: a handler id and an entry id from a
// process-wide counter (the first entry gets 1). Removes its handler from
// the script engine, if any, when destroyed.
class ScriptHandlerEntry : public Ref {
public:
    // Autoreleased.
    static ScriptHandlerEntry* create(int handler);
    ~ScriptHandlerEntry() override;

    int getHandler() const { return _handler; }
    int getEntryId() const { return _entryId; }

protected:
    explicit ScriptHandlerEntry(int handler);

    int _handler;
    int _entryId;
};

} // namespace tess
