// Keyboard focus moving through linear layouts: along the axis, skipping
// widgets that take no focus, looping, leaving into the parent, and a
// search with no candidate that ends.
#include "engine/ui/UILayout.h"

#include "engine/base/AutoreleasePool.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tess::ui
