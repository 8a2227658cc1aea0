// One action-manager pass with 10,000 running actions: the cost the
// Director's scheduler pays every frame before anything else runs.
#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

using namespace tess;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRunningActions = 10000;
// Long enough that no action ends while a benchmark runs.
constexpr float kLongDuration = 1.0e6f;

// Nodes on a manager of their own, each running actionsPerNode actions made
// by the factory.
struct Load {
    Load(int nodeCount, int actionsPerNode, const std::function<Action*(int)>& make) {
        manager = new ActionManager();
        nodes.reserve(static_cast<size_t>(nodeCount));
        for (int i = 0; i < nodeCount; ++i) {
            Node* node = Node::create();
            node->retain();
            node->setActionManager(manager);
            for (int a = 0; a < actionsPerNode; ++a) {
                manager->addAction(make(i * actionsPerNode + a), node, false);
            }
            nodes.push_back(node);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        manager->update(kFrame); // every action past its first tick
    }
    ~Load() {
        manager->removeAllActions();
        for (Node* node : nodes) {
            node->release();
        }
        manager->release();
    }

    ActionManager* manager = nullptr;
    std::vector<Node*> nodes;
};

void runFrames(benchmark::State& state, Load& load, int actions) {
    for (auto _ : state) {
        load.manager->update(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * actions);
}

void BM_FrameOf10kMoves(benchmark::State& state) {
    Load load(kRunningActions, 1, [](int) { return MoveBy::create(kLongDuration, Vec2(100, 50)); });
    runFrames(state, load, kRunningActions);
}
BENCHMARK(BM_FrameOf10kMoves)->Unit(benchmark::kMicrosecond);

// Ten different actions on each of 1,000 nodes, as busy screens mix them.
void BM_FrameOf10kMixedActionsOn1kNodes(benchmark::State& state) {
    Load load(kRunningActions / 10, 10, [](int index) -> Action* {
        switch (index % 10) {
        case 0: return MoveBy::create(kLongDuration, Vec2(10, 0));
        case 1: return RotateBy::create(kLongDuration, 360.0f);
        case 2: return ScaleTo::create(kLongDuration, 2.0f);
        case 3: return FadeTo::create(kLongDuration, 0);
        case 4: return TintTo::create(kLongDuration, 255, 0, 0);
        case 5: return JumpBy::create(kLongDuration, Vec2(10, 0), 5.0f, 3);
        case 6: return SkewBy::create(kLongDuration, 10.0f, 5.0f);
        case 7: return EaseSineInOut::create(MoveBy::create(kLongDuration, Vec2(0, 10)));
        case 8: return Blink::create(kLongDuration, 1000);
        default: return DelayTime::create(kLongDuration);
        }
    });
    runFrames(state, load, kRunningActions);
}
BENCHMARK(BM_FrameOf10kMixedActionsOn1kNodes)->Unit(benchmark::kMicrosecond);

// The spinners and sliding panes of the screens: composites three deep.
void BM_FrameOf10kRepeatedSequences(benchmark::State& state) {
    Load load(kRunningActions, 1, [](int) {
        return RepeatForever::create(Sequence::create(
            EaseOut::create(MoveBy::create(0.5f, Vec2(10, 0)), 2.0f), RotateBy::create(0.5f, 90.0f),
            Spawn::create(FadeTo::create(0.25f, 128), ScaleBy::create(0.25f, 1.1f), nullptr), nullptr));
    });
    runFrames(state, load, kRunningActions);
}
BENCHMARK(BM_FrameOf10kRepeatedSequences)->Unit(benchmark::kMicrosecond);

// 10,000 callbacks added, run and removed in every frame.
void BM_FrameOf10kCallbacksAddedAndFinished(benchmark::State& state) {
    Load load(kRunningActions, 0, [](int) -> Action* { return nullptr; });
    long calls = 0;
    for (auto _ : state) {
        for (Node* node : load.nodes) {
            load.manager->addAction(CallFunc::create([&calls] { ++calls; }), node, false);
        }
        load.manager->update(kFrame);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kRunningActions);
}
BENCHMARK(BM_FrameOf10kCallbacksAddedAndFinished)->Unit(benchmark::kMicrosecond);

} // namespace
