// tess::ComponentContainer: a node's components, stored by name.
//
// Created by the node on its first addComponent and owned by it (not
// reference counted). The store holds one reference on each component and
// exists from the first add until removeAll. Iteration order is the hash
// table's: no component may rely on being entered, ticked or removed before
// another. The container iterates a snapshot, so a component may add or
// remove components of the same container from inside its hooks. Main
// thread only.
#pragma once

#include "engine/base/Map.h"

#include <string>

namespace tess {

class Component;
class Node;

class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    virtual ~ComponentContainer();

    // The component stored under the name, or null.
    virtual Component* get(const std::string& name) const;
    // Attaches a component that has no owner and whose name is free; calls
    // its onAdd. False, with nothing changed, otherwise.
    virtual bool add(Component* component);
    // onRemove, owner cleared, entry dropped. False when nothing has the name.
    virtual bool remove(const std::string& name);
    // The same for a stored component; true whenever the store exists.
    virtual bool remove(Component* component);
    // Detaches every component, drops the store and stops the owner's
    // per-frame update.
    virtual void removeAll();
    // Ticks every component, enabled or not; the owner is kept alive
    // meanwhile.
    virtual void visit(float delta);
    virtual void onEnter();
    virtual void onExit();

    bool isEmpty() const;

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

private:
    void alloc();

    Map<std::string, Component*>* _components = nullptr; // owned
    Node* _owner = nullptr;                               // not retained
};

} // namespace tess
