// Nodes that write what happens to them into a shared journal, for the
// scene-graph tests: lifecycle calls ("enter:a"), draws ("draw:a") and
// colour updates.
#pragma once

#include "engine/2d/Node.h"
#include "engine/2d/ProtectedNode.h"
#include "engine/base/AutoreleasePool.h"

#include <functional>
#include <string>
#include <vector>

namespace tess::test {

using Journal = std::vector<std::string>;

// Adds journal entries to any node class.
template <class Base>
class Journaled : public Base {
public:
    // The journal is attached only after init() and setName(), so nothing those calls trigger is
    // recorded. The node is autoreleased: it lives until the pool is cleared unless a parent or
    // the test retains it.
    static Journaled* create(const std::string& name, Journal* journal) {
        auto* node = new Journaled();
        node->init();
        node->setName(name);
        node->_journal = journal;
        node->autorelease();
        return node;
    }

    void onEnter() override {
        // The entry goes in before the hook and before Base, so whatever those two set off appears
        // later in the journal.
        note("enter");
        if (duringEnter) {
            duringEnter();
        }
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("finish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("start-exit");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        if (duringExit) {
            duringExit();
        }
        Base::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Base::cleanup();
    }
    void setParent(Node* parent) override {
        note(parent ? "link" : "unlink");
        Base::setParent(parent);
    }
    // Base::draw is not called, so the renderer is never touched and may be null. The flags are
    // stored before the hook runs, so the hook can read them.
    void draw(Renderer*, const Mat4&, uint32_t flags) override {
        note("draw");
        lastDrawFlags = flags;
        if (duringDraw) {
            duringDraw();
        }
    }
    // Counted rather than journaled, and the base behaviour is replaced.
    void updateColor() override { ++colorUpdates; }

    void note(const std::string& what) {
        if (_journal) {
            _journal->push_back(what + ":" + this->getName());
        }
    }

    std::function<void()> duringEnter;
    std::function<void()> duringExit;
    std::function<void()> duringDraw;
    uint32_t lastDrawFlags = 0;
    int colorUpdates = 0;

private:
    // Not owned. It must outlive the node, because releasing the node can still write entries.
    Journal* _journal = nullptr;
};

using JNode = Journaled<Node>;
using JProtectedNode = Journaled<ProtectedNode>;

// Only the entries that start with the prefix ("draw:").
inline Journal only(const Journal& journal, const std::string& prefix) {
    Journal kept;
    for (const std::string& entry : journal) {
        // An entry shorter than the prefix compares unequal and is dropped.
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            kept.push_back(entry);
        }
    }
    return kept;
}

inline std::vector<std::string> namesOf(const Vector<Node*>& nodes) {
    std::vector<std::string> names;
    for (Node* node : nodes) {
        names.push_back(node->getName());
    }
    return names;
}

// Releases the pool's hold on the nodes the test created. Nodes that nothing else retains are
// destroyed here.
inline void drainAutoreleasePool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

} // namespace tess::test
