// tess::Component: a named piece of behaviour attached to a node.
//
// A component learns when it is attached (onAdd) and detached (onRemove),
// when its owner enters and leaves the running scene, and is ticked through
// its owner's per-frame update (update). The owner's ComponentContainer
// keeps it under its name and sets and clears its owner. The base hooks do
// nothing (no script engine exists in this program). Main thread only.
#pragma once

#include "engine/base/Ref.h"

#include <string>

namespace tess {

class Node;

class Component : public Ref {
public:
    // A new component, initialised and autoreleased; null when init fails.
    static Component* create();

    ~Component() override;
    virtual bool init();

    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();
    virtual void update(float delta);
    // Reads nothing; answers true.
    virtual bool serialize(void* data);

    // Kept for subclasses; the container ticks disabled components too.
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    const std::string& getName() const { return _name; }
    // The container keeps the name the component had when it was added.
    void setName(const std::string& name) { _name = name; }
    // Not retained; set and cleared by the container.
    Node* getOwner() const { return _owner; }
    void setOwner(Node* owner) { _owner = owner; }

protected:
    Component();

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
    int _scriptType = 0;
};

} // namespace tess
