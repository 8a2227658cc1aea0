// Scene-graph traversal: one frame's visit of a tree of 10,000 nodes (100
// panels of 99 leaves, z-orders mixed so that the split around each
// panel's own draw is exercised) when nothing moved, when every node moved,
// and when only the root moved (every model-view recomputed from the
// cached node-to-parent matrices); plus rebuilding one node-to-parent
// matrix with rotation, scale and anchor. No GL: the base node issues no
// draw commands, so this is the cost of the tree walk and the transforms.
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"

#include <benchmark/benchmark.h>

namespace {

using tess::Node;

constexpr int kPanels = 100;
constexpr int kLeavesPerPanel = 99;

struct Tree {
    Tree() {
        root = Node::create();
        root->retain();
        for (int p = 0; p < kPanels; ++p) {
            Node* panel = Node::create();
            panel->setContentSize(tess::Size(100, 40));
            panel->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            panel->setPosition(static_cast<float>(p), 10.0f);
            root->addChild(panel, p % 3 - 1);
            for (int l = 0; l < kLeavesPerPanel; ++l) {
                Node* leaf = Node::create();
                leaf->setPosition(static_cast<float>(l), static_cast<float>(p));
                leaf->setRotation(static_cast<float>(l % 7));
                leaf->setScale(1.5f);
                panel->addChild(leaf, l % 5 - 2);
                nodes.push_back(leaf);
            }
            nodes.push_back(panel);
        }
        nodes.push_back(root);
        tess::PoolManager::getInstance()->getCurrentPool()->clear();
        frame(); // sorted, transforms cached
    }
    ~Tree() { root->release(); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void frame() { root->visit(nullptr, tess::Mat4::IDENTITY, 0); }

    Node* root = nullptr;
    std::vector<Node*> nodes;
};

void BM_VisitUnchangedTree(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) {
        tree.frame();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_VisitUnchangedTree)->Unit(benchmark::kMicrosecond);

void BM_VisitEveryNodeMoved(benchmark::State& state) {
    Tree tree;
    float offset = 0.0f;
    for (auto _ : state) {
        offset = offset == 0.0f ? 1.0f : 0.0f;
        for (Node* node : tree.nodes) {
            node->setPositionX(offset);
        }
        tree.frame();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_VisitEveryNodeMoved)->Unit(benchmark::kMicrosecond);

void BM_VisitRootMoved(benchmark::State& state) {
    Tree tree;
    float offset = 0.0f;
    for (auto _ : state) {
        offset = offset == 0.0f ? 1.0f : 0.0f;
        tree.root->setPositionX(offset);
        tree.frame();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_VisitRootMoved)->Unit(benchmark::kMicrosecond);

void BM_NodeToParentRebuild(benchmark::State& state) {
    Node* node = Node::create();
    node->retain();
    node->setContentSize(tess::Size(20, 10));
    node->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    node->setScale(2.0f);
    float angle = 0.0f;
    for (auto _ : state) {
        angle = angle == 30.0f ? 31.0f : 30.0f;
        node->setRotation(angle);
        benchmark::DoNotOptimize(node->getNodeToParentTransform().m[12]);
    }
    node->release();
    tess::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_NodeToParentRebuild);

} // namespace
