#include "engine/2d/Component.h"

#include "engine/base/ScriptSupport.h"

#include <new>

namespace tess {

namespace {

// The codes of the component events handed to a script engine.
enum ComponentEvent {
    kComponentOnEnter = 0,
    kComponentOnExit = 1,
    kComponentOnAdd = 2,
    kComponentOnRemove = 3,
    kComponentOnUpdate = 4,
};

// Offers the event to a JavaScript engine when the component is bound to
// one; this program installs none, so nothing is ever sent.
void sendComponentEventToJS(Component* component, int scriptType, int action) {
    if (scriptType != kScriptTypeJavascript) {
        return;
    }
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine == nullptr) {
        return;
    }
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return;
    }
    BasicScriptData data(component, &action);
    ScriptEvent event(kComponentEvent, &data);
    engine->sendEvent(&event);
}

} // namespace

Component::Component() {
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
        _scriptType = static_cast<int>(engine->getScriptType());
    }
}

Component::~Component() = default;

Component* Component::create() {
    auto* component = new (std::nothrow) Component();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

bool Component::init() { return true; }

void Component::onEnter() { sendComponentEventToJS(this, _scriptType, kComponentOnEnter); }

void Component::onExit() { sendComponentEventToJS(this, _scriptType, kComponentOnExit); }

void Component::onAdd() { sendComponentEventToJS(this, _scriptType, kComponentOnAdd); }

void Component::onRemove() { sendComponentEventToJS(this, _scriptType, kComponentOnRemove); }

void Component::update(float /*delta*/) { sendComponentEventToJS(this, _scriptType, kComponentOnUpdate); }

bool Component::serialize(void* /*data*/) { return true; }

} // namespace tess
