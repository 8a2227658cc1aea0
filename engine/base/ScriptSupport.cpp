/*
 * Keeps one script manager, made on first use, and numbers the script-handler entries. An entry's
 * destructor goes through the shared manager pointer to drop its handler, so entries and manager
 * can be destroyed in either order. The node event functions give fixed answers and reach no
 * engine.
 */
#include "engine/base/ScriptSupport.h"

#include <cstring>

namespace tess {

namespace {
ScriptEngineManager* s_scriptEngineManager = nullptr;
int s_lastEntryId = 0;

void copyName(char (&field)[CommonScriptData::kNameCapacity], const char* text) {
    std::memset(field, 0, sizeof field);
    if (text != nullptr) {
        // strncpy writes no zero when the text fills its limit, so the cleared last byte ends it:
        // a 70-byte name keeps 63 bytes and field[63] stays 0.
        std::strncpy(field, text, sizeof field - 1);
    }
}
} // namespace

CommonScriptData::CommonScriptData(int scriptHandler, const char* name, Ref* source, const char* className)
    : handler(scriptHandler), eventSource(source) {
    copyName(eventName, name);
    copyName(eventSourceClassName, className);
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (s_scriptEngineManager == nullptr) {
        s_scriptEngineManager = new ScriptEngineManager();
    }
    return s_scriptEngineManager;
}

void ScriptEngineManager::destroyInstance() {
    delete s_scriptEngineManager;
    s_scriptEngineManager = nullptr;
}

bool ScriptEngineManager::sendNodeEventToJS(Node* /*node*/, int /*action*/) {
    return false;
}

bool ScriptEngineManager::sendNodeEventToJSExtended(Node* /*node*/, int /*action*/) {
    return false;
}

void ScriptEngineManager::sendNodeEventToLua(Node* /*node*/, int /*action*/) {}

ScriptHandlerEntry* ScriptHandlerEntry::create(int handler) {
    auto* entry = new ScriptHandlerEntry(handler);
    entry->autorelease();
    return entry;
}

ScriptHandlerEntry::ScriptHandlerEntry(int handler) : _handler(handler), _entryId(++s_lastEntryId) {}

ScriptHandlerEntry::~ScriptHandlerEntry() {
    // Reads the pointer itself, since getInstance() would create a manager just to destroy an
    // entry. Handler 0 has nothing to remove.
    if (_handler != 0 && s_scriptEngineManager != nullptr) {
        if (ScriptEngineProtocol* engine = s_scriptEngineManager->getScriptEngine()) {
            engine->removeScriptHandler(_handler);
        }
    }
}

} // namespace tess
