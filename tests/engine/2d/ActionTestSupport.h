// Shared pieces of the action tests: a probe action that records what its
// runner does to it, a fixture with its own action manager, and frame
// stepping with exact deltas.
#pragma once

#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tess::test {

// What a runner did to probes, in order: "start:name", "update:name:0.5",
// "step:name", "stop:name", "delete:name".
struct ActionJournal {
    std::vector<std::string> entries;
    std::vector<float> updates; // every update's t, all probes

    void add(const std::string& entry) { entries.push_back(entry); }
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> kept;
        for (const std::string& entry : entries) {
            if (entry.compare(0, prefix.size(), prefix) == 0) {
                kept.push_back(entry);
            }
        }
        return kept;
    }
};

inline std::string formatT(float t) {
    char text[32];
    snprintf(text, sizeof text, "%g", static_cast<double>(t));
    return text;
}

// An interval action that records its calls; an optional hook runs inside
// each step (before the interval step), for the re-entrant cases.
class ProbeAction : public ActionInterval {
public:
    static ProbeAction* create(const std::string& name, float duration, ActionJournal* journal) {
        auto* probe = new ProbeAction();
        (void)probe->initWithDuration(duration);
        probe->_name = name;
        probe->_journal = journal;
        probe->autorelease();
        return probe;
    }

    ProbeAction* clone() const override {
        ProbeAction* copy = create(_name + "'", _duration, _journal);
        return copy;
    }
    ProbeAction* reverse() const override { return create(_name + "~", _duration, _journal); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _journal->add("start:" + _name);
    }
    void stop() override {
        _journal->add("stop:" + _name);
        ActionInterval::stop();
    }
    void step(float dt) override {
        _journal->add("step:" + _name);
        if (onStep) {
            onStep(this);
        }
        ActionInterval::step(dt);
    }
    void update(float t) override {
        _journal->add("update:" + _name + ":" + formatT(t));
        _journal->updates.push_back(t);
        lastUpdate = t;
    }
    ~ProbeAction() override {
        if (_journal != nullptr) {
            _journal->add("delete:" + _name);
        }
    }

    std::function<void(ProbeAction*)> onStep;
    float lastUpdate = -1.0f;

private:
    std::string _name;
    ActionJournal* _journal = nullptr;
};

// A fixture with its own manager: nodes made here run their actions on it.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override { manager = new ActionManager(); }
    void TearDown() override {
        // Nodes with entries hold the manager and the manager holds them.
        manager->removeAllActions();
        drain();
        manager->release();
        drain();
    }

    static void drain() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // A node on this fixture's manager; running (not paused) unless asked.
    Node* makeNode() {
        Node* node = Node::create();
        node->setActionManager(manager);
        return node;
    }

    // Adds the action unpaused (as for a node in the running scene).
    Action* run(Action* action, Node* node) {
        manager->addAction(action, node, false);
        return action;
    }

    void frames(std::initializer_list<float> deltas) {
        for (float dt : deltas) {
            manager->update(dt);
        }
    }
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            manager->update(dt);
        }
    }

    ActionManager* manager = nullptr;
    ActionJournal journal;
};

} // namespace tess::test
