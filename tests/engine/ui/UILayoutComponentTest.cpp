// The layout component: edges, percentages and stretching against the
// parent, the flags that exclude each other, and a widget that hands its
// percents to it.
#include "engine/ui/UILayoutComponent.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/ui/UIWidget.h"

#include <gtest/gtest.h>

namespace tess::ui {
namespace {

using H = LayoutComponent::HorizontalEdge;
using V = LayoutComponent::VerticalEdge;

// Works on plain nodes without a window. The owner's box is x 30..70, y 40..60 in a 200 x 100
// parent, and the expected numbers below follow from that.
class LayoutComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = Node::create();
        parent->setContentSize(Size(200, 100));
        owner = Node::create();
        owner->setContentSize(Size(40, 20));
        owner->setAnchorPoint(Vec2(0.5f, 0.5f));
        owner->setPosition(50, 50);
        parent->addChild(owner);
        // Bound last, when the owner already has its parent, size and position to measure margins
        // from.
        component = LayoutComponent::bindLayoutComponent(owner);
    }
    // The nodes come from create() and are autoreleased. No main loop runs here to drain the pool,
    // so it is cleared by hand; the pointers below own nothing.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    Node* parent = nullptr;
    Node* owner = nullptr;
    LayoutComponent* component = nullptr;
};

TEST_F(LayoutComponentTest, EdgesKeepTheirMarginsWhenTheParentGrows) {
    component->setHorizontalEdge(H::RIGHT);
    component->setVerticalEdge(V::TOP);
    // Margins run from the box and not from the anchor: 200 - 70 = 130 on the right and 100 - 60 =
    // 40 at the top.
    EXPECT_FLOAT_EQ(130, component->getRightMargin());
    EXPECT_FLOAT_EQ(40, component->getTopMargin());
    parent->setContentSize(Size(300, 200));
    component->refreshLayout();
    // The margins hold and the position is the box's centre: x = 300 - 130 - 20 = 150, y = 200 -
    // 40 - 10 = 150.
    EXPECT_EQ(Vec2(150, 150), owner->getPosition());
}

TEST_F(LayoutComponentTest, StretchingBetweenMarginsWiderThanTheParentGivesZeroWidth) {
    // Stretching needs a margin on both sides, which is what the CENTER edge stands for here.
    component->setHorizontalEdge(H::CENTER);
    component->setStretchWidthEnabled(true);
    component->setLeftMargin(150);
    component->setRightMargin(150);
    component->refreshLayout();
    // 200 - 150 - 150 is -100, which is held at 0, so the empty box sits at its left margin. With
    // 10 and 30 the width is 160 and the centre 10 + 80 = 90.
    EXPECT_FLOAT_EQ(0, owner->getContentSize().width);
    EXPECT_FLOAT_EQ(150, owner->getPositionX());
    component->setLeftMargin(10);
    component->setRightMargin(30);
    component->refreshLayout();
    EXPECT_FLOAT_EQ(160, owner->getContentSize().width);
    EXPECT_FLOAT_EQ(90, owner->getPositionX());
}

TEST_F(LayoutComponentTest, PercentOnlyFreezesPinnedAxesButNotFreeOnes) {
    component->setHorizontalEdge(H::LEFT);
    component->setPercentWidthEnabled(true);
    component->setPercentWidth(0.5f);
    component->setPercentHeightEnabled(true);
    component->setPercentHeight(0.5f);
    component->setPercentOnlyEnabled(true);
    // The width was already set to half of 200 before the parent grew. A refresh that did not
    // freeze it would give 200.
    parent->setContentSize(Size(400, 300));
    component->refreshLayout();
    EXPECT_FLOAT_EQ(100, owner->getContentSize().width) << "the pinned axis stays";
    EXPECT_FLOAT_EQ(150, owner->getContentSize().height) << "the free axis follows its percent";
}

TEST_F(LayoutComponentTest, FlagsThatExcludeEachOther) {
    component->setPercentWidthEnabled(true);
    component->setStretchWidthEnabled(true);
    EXPECT_FALSE(component->isPercentWidthEnabled());
    component->setPercentWidthEnabled(true);
    EXPECT_FALSE(component->isStretchWidthEnabled());
    component->setStretchHeightEnabled(true);
    // This turns on percent sizing for both axes at once, but unlike the per-axis setters it
    // leaves stretching as it was.
    component->setUsingPercentContentSize(true);
    EXPECT_TRUE(component->isStretchHeightEnabled()) << "stretching is not touched";
    EXPECT_TRUE(component->getUsingPercentContentSize());

    component->setHorizontalEdge(H::LEFT);
    // An edge and a percent position both decide x, so setting either one clears the other.
    component->setPositionPercentXEnabled(true);
    EXPECT_EQ(H::NONE, component->getHorizontalEdge());
    component->setHorizontalEdge(H::RIGHT);
    EXPECT_FALSE(component->isPositionPercentXEnabled());
}

TEST_F(LayoutComponentTest, MovingTheAnchorKeepsTheBox) {
    const Rect before = owner->getBoundingBox();
    component->setAnchorPosition(Vec2(0, 1));
    EXPECT_TRUE(before.equals(owner->getBoundingBox()));
    // Anchor (0, 1) is the top left corner of the box, so the position moves there from the
    // centre.
    EXPECT_EQ(Vec2(30, 60), owner->getPosition());
}

TEST_F(LayoutComponentTest, AnInactiveComponentAndAnEmptyParentChangeNothingWrongly) {
    component->setPercentWidthEnabled(true);
    component->setPercentWidth(0.5f);
    component->setActiveEnabled(false);
    parent->setContentSize(Size(400, 100));
    // While inactive the refresh is skipped: the width stays at half of the old 200 and does not
    // become 200.
    component->refreshLayout();
    EXPECT_FLOAT_EQ(100, owner->getContentSize().width);

    parent->setContentSize(Size(0, 0));
    // setSize still acts on an inactive component. It turns the width into a percent of the
    // parent, where 10 / 0 is taken as 0, while the height has no percent and is stored as 10.
    component->setSize(Size(10, 10));
    EXPECT_FLOAT_EQ(0, component->getPercentWidth()) << "no division by an empty parent";
    EXPECT_FLOAT_EQ(0, owner->getContentSize().width) << "a percent width of an empty parent is empty";
    EXPECT_FLOAT_EQ(10, owner->getContentSize().height);
}

TEST_F(LayoutComponentTest, AWidgetWithTheComponentOnKeepsItsPercentsThere) {
    Node* holder = Node::create();
    holder->setContentSize(Size(200, 100));
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    holder->addChild(widget);
    // Must come after the widget has a parent to measure against and before the percents are set,
    // so that they go to the component. They give 0.5 x 200 = 100 and 0.2 x 100 = 20.
    widget->setLayoutComponentEnabled(true);
    widget->setSizePercent(Vec2(0.5f, 0.2f));
    EXPECT_FLOAT_EQ(100, widget->getContentSize().width);
    EXPECT_FLOAT_EQ(20, widget->getContentSize().height);
    EXPECT_EQ(Vec2(0.5f, 0.2f), widget->getSizePercent());
    widget->setPositionPercent(Vec2(0.25f, 0.5f));
    EXPECT_EQ(Vec2(50, 50), widget->getPosition());
    EXPECT_NE(nullptr, widget->getComponent(LayoutComponent::kName));
}

} // namespace
} // namespace tess::ui
