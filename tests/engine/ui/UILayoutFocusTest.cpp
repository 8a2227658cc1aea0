// Keyboard focus moving through linear layouts: along the axis, skipping
// widgets that take no focus, looping, leaving into the parent, and a
// search with no candidate that ends; nested layouts with nothing to
// focus are stepped over.
#include "engine/ui/UILayout.h"

#include "engine/base/AutoreleasePool.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

namespace tess::ui {
namespace {

using Dir = Widget::FocusDirection;

class LayoutFocusTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // A row of n 10 x 10 widgets, 20 apart.
    static Layout* row(Layout::Type type, int n, std::vector<Widget*>* widgets) {
        Layout* layout = Layout::create();
        layout->setLayoutType(type);
        for (int i = 0; i < n; ++i) {
            Widget* w = Widget::create();
            w->ignoreContentAdaptWithSize(false);
            w->setContentSize(Size(10, 10));
            w->setPosition(type == Layout::Type::HORIZONTAL ? Vec2(20.0f * i, 0) : Vec2(0, -20.0f * i));
            layout->addChild(w);
            widgets->push_back(w);
        }
        return layout;
    }
};

TEST_F(LayoutFocusTest, MovesAlongTheAxisAndStopsOrLoopsAtTheEnd) {
    std::vector<Widget*> w;
    Layout* layout = row(Layout::Type::HORIZONTAL, 3, &w);
    w[1]->requestFocus();
    EXPECT_EQ(w[2], layout->findNextFocusedWidget(Dir::RIGHT, w[1]));
    EXPECT_TRUE(w[2]->isFocused());
    EXPECT_FALSE(w[1]->isFocused());
    EXPECT_EQ(w[2], layout->findNextFocusedWidget(Dir::RIGHT, w[2])) << "no loop, no parent: focus stays";
    layout->setLoopFocus(true);
    EXPECT_EQ(w[0], layout->findNextFocusedWidget(Dir::RIGHT, w[2]));
    EXPECT_EQ(w[2], layout->findNextFocusedWidget(Dir::LEFT, w[0])) << "looping backwards";
    EXPECT_EQ(w[2], layout->findNextFocusedWidget(Dir::UP, w[2])) << "across the axis with nowhere to go";
}

TEST_F(LayoutFocusTest, WidgetsThatTakeNoFocusAreSkipped) {
    std::vector<Widget*> w;
    Layout* layout = row(Layout::Type::VERTICAL, 3, &w);
    w[1]->setFocusEnabled(false);
    w[0]->requestFocus();
    EXPECT_EQ(w[2], layout->findNextFocusedWidget(Dir::DOWN, w[0]));
    EXPECT_FALSE(w[1]->isFocused());
}

TEST_F(LayoutFocusTest, ALoopWithNoFocusableChildEndsAfterOneRound) {
    std::vector<Widget*> w;
    Layout* layout = row(Layout::Type::HORIZONTAL, 3, &w);
    w[0]->requestFocus();
    for (Widget* widget : w) {
        widget->setFocusEnabled(false);
    }
    w[0]->setFocused(true);
    layout->setLoopFocus(true);
    Widget* result = layout->findNextFocusedWidget(Dir::RIGHT, w[0]);
    EXPECT_TRUE(result == w[0] || result == Widget::getCurrentFocusedWidget());
}

TEST_F(LayoutFocusTest, LeavingTheLastChildContinuesInTheParentRow) {
    std::vector<Widget*> inner;
    Layout* parent = Layout::create();
    parent->setLayoutType(Layout::Type::HORIZONTAL);
    Layout* left = row(Layout::Type::HORIZONTAL, 2, &inner);
    parent->addChild(left);
    Widget* right = Widget::create();
    right->ignoreContentAdaptWithSize(false);
    right->setContentSize(Size(10, 10));
    right->setPosition(Vec2(100, 0));
    parent->addChild(right);
    inner[1]->requestFocus();
    EXPECT_EQ(right, left->findNextFocusedWidget(Dir::RIGHT, inner[1]));
    EXPECT_TRUE(right->isFocused());
}

TEST_F(LayoutFocusTest, ChildLookupsWrapAndAccumulatedSizesAverageTheCrossAxis) {
    std::vector<Widget*> w;
    Layout* layout = row(Layout::Type::HORIZONTAL, 2, &w);
    layout->addChild(Node::create());
    EXPECT_EQ(w[0], layout->getChildWidgetByIndex(2)) << "past the last widget: the first";
    EXPECT_EQ(nullptr, Layout::create()->getChildWidgetByIndex(0));
    const Size size = layout->getLayoutAccumulatedSize();
    EXPECT_FLOAT_EQ(20, size.width);
    EXPECT_FLOAT_EQ(10, size.height);

    Layout* empty = Layout::create();
    empty->setLayoutType(Layout::Type::VERTICAL);
    const Size none = empty->getLayoutAccumulatedSize();
    EXPECT_FLOAT_EQ(0, none.width) << "no counted widget: no division";
    EXPECT_FLOAT_EQ(0, none.height);

    tess::test::LogCapture log;
    EXPECT_EQ(0, empty->findFirstFocusEnabledWidgetIndex());
    EXPECT_TRUE(log.contains("Assert failed: invalide operation"));
}

// Builds a tree of layouts from a short description: H[...] and V[...] are
// horizontal and vertical layouts (a following * loops focus, a following !
// keeps focus instead of passing it to a child), an upper-case letter is a
// 10 x 10 widget that takes focus and a lower-case letter one that does not.
// Children stand 20 apart along their layout's axis.
class FocusTree {
public:
    explicit FocusTree(const char* description) : _rest(description) { _root = dynamic_cast<Layout*>(parse()); }

    Layout* root() const { return _root; }
    Widget* operator[](char name) const { return _widgets.at(name); }

private:
    Widget* parse() {
        const char c = *_rest++;
        if (c == 'H' || c == 'V') {
            Layout* layout = Layout::create();
            const bool horizontal = c == 'H';
            layout->setLayoutType(horizontal ? Layout::Type::HORIZONTAL : Layout::Type::VERTICAL);
            for (; *_rest == '*' || *_rest == '!'; ++_rest) {
                if (*_rest == '*') {
                    layout->setLoopFocus(true);
                } else {
                    layout->setPassFocusToChild(false);
                }
            }
            ++_rest; // '['
            for (int i = 0; *_rest != ']'; ++i) {
                Widget* child = parse();
                child->setPosition(horizontal ? Vec2(20.0f * i, 0) : Vec2(0, -20.0f * i));
                layout->addChild(child);
                if (*_rest == ',') {
                    ++_rest;
                }
            }
            ++_rest; // ']'
            return layout;
        }
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(10, 10));
        widget->setFocusEnabled(c >= 'A' && c <= 'Z');
        _widgets[c] = widget;
        return widget;
    }

    const char* _rest;
    Layout* _root = nullptr;
    std::map<char, Widget*> _widgets;
};

struct FocusCase {
    const char* tree;
    char from;
    Dir direction;
    char expected;
};

std::ostream& operator<<(std::ostream& out, const FocusCase& c) {
    static const char* const names[] = {"LEFT", "RIGHT", "UP", "DOWN"};
    return out << c.tree << " from " << c.from << " " << names[static_cast<int>(c.direction)];
}

class LayoutFocusTableTest : public ::testing::TestWithParam<FocusCase> {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// Focus moves from a widget by asking the widget itself, as the arrow keys
// do; the search must end and land on the expected widget, which then holds
// the focus.
TEST_P(LayoutFocusTableTest, NextFocusedWidget) {
    const FocusCase& c = GetParam();
    FocusTree tree(c.tree);
    ASSERT_NE(nullptr, tree.root());
    Widget* from = tree[c.from];
    from->requestFocus();
    ASSERT_TRUE(from->isFocused());
    Widget* next = from->findNextFocusedWidget(c.direction, from);
    EXPECT_EQ(tree[c.expected], next);
    EXPECT_TRUE(tree[c.expected]->isFocused());
    EXPECT_EQ(tree[c.expected], Widget::getCurrentFocusedWidget());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutFocusTableTest,
    ::testing::Values(
        // Plain rows and columns.
        FocusCase{"H[A,B,C]", 'A', Dir::RIGHT, 'B'},
        FocusCase{"H[A,b,C]", 'A', Dir::RIGHT, 'C'},
        FocusCase{"V[A,B]", 'B', Dir::UP, 'A'},
        FocusCase{"H[V[A,B],C]", 'A', Dir::RIGHT, 'C'},
        // An empty layout between two widgets is stepped over.
        FocusCase{"H[A,H[],B]", 'A', Dir::RIGHT, 'B'},
        FocusCase{"H[A,H[],B]", 'B', Dir::LEFT, 'A'},
        FocusCase{"V[A,V[],B]", 'A', Dir::DOWN, 'B'},
        // So is a layout whose children all take no focus.
        FocusCase{"H[A,H[c,d],B]", 'A', Dir::RIGHT, 'B'},
        FocusCase{"V[A,H[c],B]", 'B', Dir::UP, 'A'},
        // Nested layouts with nothing to focus, at any depth.
        FocusCase{"V[A,H[H[]]]", 'A', Dir::DOWN, 'A'},
        FocusCase{"V[A,H[H[c]],B]", 'A', Dir::DOWN, 'B'},
        FocusCase{"V[A,V[V[],V[c]],B]", 'A', Dir::DOWN, 'B'},
        FocusCase{"V[A,V[V[],V[c]],B]", 'B', Dir::UP, 'A'},
        FocusCase{"H[A,H[V[H[]]],H[c]]", 'A', Dir::RIGHT, 'A'},
        // Leaving a column into a row with nothing more to focus.
        FocusCase{"H[V[A,B],c]", 'A', Dir::RIGHT, 'A'},
        FocusCase{"H[V[A,B],H[]]", 'A', Dir::RIGHT, 'A'},
        // Mixed: the focus goes into the part of a nested layout that takes it.
        FocusCase{"V[A,H[H[],C]]", 'A', Dir::DOWN, 'C'},
        FocusCase{"V[A,H[H[],H[C]]]", 'A', Dir::DOWN, 'C'},
        FocusCase{"V[A,H[H[c],C,H[]]]", 'A', Dir::DOWN, 'C'},
        FocusCase{"H[A,V[H[],C,H[d]]]", 'A', Dir::RIGHT, 'C'},
        FocusCase{"H[A,V[V[],V[b,C]],D]", 'A', Dir::RIGHT, 'C'},
        // Looping over children that take no focus comes back round.
        FocusCase{"H*[A,H[],b]", 'A', Dir::RIGHT, 'A'},
        FocusCase{"H*[A,H[],B]", 'B', Dir::RIGHT, 'A'},
        FocusCase{"H*[b,A,H[c]]", 'A', Dir::LEFT, 'A'},
        // A layout that keeps the focus asks its parent again; the question
        // coming back round leaves the focus where it was.
        FocusCase{"V[A,H[H![C]]]", 'A', Dir::DOWN, 'A'}));

} // namespace
} // namespace tess::ui
