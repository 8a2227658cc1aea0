// Child lookup by path: whole-name regular-expression segments, the
// recursive "//" prefix, the "/.." suffix, stopping on the callback's word
// and the refusals.
#include "engine/2d/Node.h"

#include "tests/engine/2d/NodeTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using Found = std::vector<std::string>;

// root
//   panel      (tag 1)
//     ok       (tag 2)
//     btn1, btn7, btn10, xbtn1
//   my_panel
//     ok       (tag 3)
//   box2
//     ok       (tag 4)
//   ""         (empty name)
//     ""       (tag 5)
class NodeEnumerateTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = add(nullptr, "root", 0);
        Node* panel = add(root, "panel", 1);
        add(panel, "ok", 2);
        for (const char* name : {"btn1", "btn7", "btn10", "xbtn1"}) {
            add(panel, name, 0);
        }
        add(add(root, "my_panel", 0), "ok", 3);
        add(add(root, "box2", 0), "ok", 4);
        add(add(root, "", 0), "", 5);
    }
    void TearDown() override { test::drainAutoreleasePool(); }

    Node* add(Node* parent, const std::string& name, int tag) {
        Node* node = Node::create();
        node->setName(name);
        node->setTag(tag);
        if (parent) {
            parent->addChild(node);
        }
        return node;
    }

    // "name#tag" of every node reported, stopping after `stopAfter` reports.
    Found find(const std::string& path, size_t stopAfter = 100) {
        Found found;
        root->enumerateChildren(path, [&](Node* node) {
            found.push_back(node->getName() + "#" + std::to_string(node->getTag()));
            return found.size() >= stopAfter;
        });
        return found;
    }

    Node* root = nullptr;
};

struct PathCase {
    const char* path;
    Found expected;
};

class NodeEnumeratePathTest : public NodeEnumerateTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(NodeEnumeratePathTest, ReportsTheMatchingNodesInOrder) {
    EXPECT_EQ(find(GetParam().path), GetParam().expected) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeEnumeratePathTest,
    ::testing::Values(PathCase{"ok", {}}, PathCase{"panel", {"panel#1"}},
                      PathCase{"panel/ok", {"ok#2"}},
                      PathCase{"panel/btn[0-9]", {"btn1#0", "btn7#0"}},
                      PathCase{"//ok", {"ok#2", "ok#3", "ok#4"}},
                      PathCase{"//btn1", {"btn1#0"}},
                      // "[[:alnum:]]+/ok": under children whose names are letters and digits only.
                      PathCase{"ok/..", {"ok#2", "ok#4"}},
                      PathCase{"//ok/..", {"ok#2", "ok#4"}},
                      PathCase{".*", {"panel#1", "my_panel#0", "box2#0", "#0"}},
                      // Not recursive: two empty segments below an empty-named child.
                      PathCase{"//", {}},
                      PathCase{"/", {"#5"}}));

TEST_F(NodeEnumerateTest, CallbackAnsweringTrueStopsTheWholeWalk) {
    EXPECT_EQ(find("//ok", 1), (Found{"ok#2"}));
    EXPECT_EQ(find("panel/btn[0-9]", 1), (Found{"btn1#0"}));
}

TEST_F(NodeEnumerateTest, DuplicateNamesAreAllReported) {
    Node* again = add(root, "panel", 9);
    (void)again;
    EXPECT_EQ(find("panel"), (Found{"panel#1", "panel#9"}));
    EXPECT_EQ(root->getChildByName("panel")->getTag(), 1);
}

TEST_F(NodeEnumerateTest, BadPathsAndCallbacksAreRefused) {
    test::LogCapture log;
    bool called = false;
    root->enumerateChildren("", [&](Node*) { return called = true; });
    root->enumerateChildren("ok", nullptr);
    root->enumerateChildren("pan(el", [&](Node*) { return called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.contains("Assert failed: Invalid name"));
    EXPECT_TRUE(log.contains("Assert failed: Invalid callback function"));
}

} // namespace
} // namespace tess
