/*
 * Keeps one node's named components and forwards the node's enter, exit and tick events to them.
 * The map is allocated by the first add, and removeAll deletes it, so a null _components is a
 * normal state that the methods handle. A component's owner pointer doubles as its "attached"
 * flag: add refuses a component that has one, the removal paths clear it, and visit tests it
 * before ticking.
 */
#include "engine/2d/ComponentContainer.h"

#include "engine/2d/Component.h"
#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/base/Vector.h"

namespace tess {

namespace {

// The stored components, each retained, so that hooks may change the store
// while the caller walks the copy.
Vector<Component*> snapshot(const Map<std::string, Component*>* components) {
    Vector<Component*> copy;
    // A null store gives an empty copy, which is why onEnter and onExit need no check of their
    // own.
    if (components != nullptr) {
        copy.reserve(components->size());
        for (const auto& entry : *components) {
            copy.pushBack(entry.second);
        }
    }
    return copy;
}

} // namespace

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) {}

ComponentContainer::~ComponentContainer() { delete _components; }

void ComponentContainer::alloc() { _components = new Map<std::string, Component*>(); }

bool ComponentContainer::isEmpty() const { return _components == nullptr || _components->empty(); }

Component* ComponentContainer::get(const std::string& name) const {
    return _components != nullptr ? _components->at(name) : nullptr;
}

bool ComponentContainer::add(Component* component) {
    TESS_CHECK(component != nullptr, "Argument must be non-nil", false);
    TESS_CHECK(component->getOwner() == nullptr, "Component already added. It can't be added again", false);
    if (_components == nullptr) {
        alloc();
    }
    TESS_CHECK(_components->at(component->getName()) == nullptr,
               "Component already added. It can't be added again", false);
    // Owner and entry are both in place before onAdd, so the hook can already reach its node and
    // find itself by name.
    component->setOwner(_owner);
    _components->insert(component->getName(), component);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    if (_components == nullptr) {
        return false;
    }
    Component* component = _components->at(name);
    if (component == nullptr) {
        return false;
    }
    component->retain(); // alive through its own hook
    component->onRemove();
    component->setOwner(nullptr);
    // onRemove may have changed the store: removeAll leaves it null, and the name may be gone or
    // hold another component. Erase only what is still ours.
    if (_components != nullptr && _components->at(name) == component) {
        _components->erase(name);
    }
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) {
    if (_components == nullptr) {
        return false;
    }
    for (const auto& entry : *_components) {
        if (entry.second == component) {
            const std::string name = entry.first; // the entry goes away below
            remove(name);
            // The erase in remove() invalidates this loop's iterator, so the walk must stop here.
            break;
        }
    }
    return true;
}

void ComponentContainer::removeAll() {
    if (_components == nullptr) {
        return;
    }
    for (Component* component : snapshot(_components)) {
        component->onRemove();
        component->setOwner(nullptr);
    }
    // The member is nulled first: clearing drops references and may run destructors, which must
    // find no half-emptied map.
    Map<std::string, Component*>* components = _components;
    _components = nullptr;
    components->clear();
    delete components;
    if (_owner != nullptr) {
        _owner->unscheduleUpdate();
    }
}

void ComponentContainer::visit(float delta) {
    if (_components == nullptr) {
        return;
    }
    // An update may drop the last outside reference to the node, which would destroy this
    // container in mid-loop.
    Node* owner = _owner;
    if (owner != nullptr) {
        owner->retain();
    }
    for (Component* component : snapshot(_components)) {
        // Skip one that an earlier update detached.
        if (component->getOwner() == owner) {
            component->update(delta);
        }
    }
    if (owner != nullptr) {
        owner->release();
    }
}

void ComponentContainer::onEnter() {
    for (Component* component : snapshot(_components)) {
        component->onEnter();
    }
}

void ComponentContainer::onExit() {
    for (Component* component : snapshot(_components)) {
        component->onExit();
    }
}

} // namespace tess
