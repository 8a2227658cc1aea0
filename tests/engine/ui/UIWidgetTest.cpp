// The widget base without a window: press-state hooks, sizes and percents,
// layout parameters and ancestor checks.
#include "engine/ui/UIWidget.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/ui/UILayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::ui {
namespace {

// Sizes have no equality operator: compare both sides.
#define EXPECT_SIZE(w, h, size)                    \
    do {                                           \
        const ::tess::Size actual_ = (size);       \
        EXPECT_FLOAT_EQ(w, actual_.width);         \
        EXPECT_FLOAT_EQ(h, actual_.height);        \
    } while (0)

// Records the press-state hooks; its renderer has a fixed natural size.
class HookedWidget : public Widget {
public:
    // The pool takes the only reference made here, so a test that uses the widget neither owns nor
    // deletes it. The hooks are virtual and init() runs on the complete object, so a call made
    // during init() would already be recorded.
    static HookedWidget* create() {
        auto* widget = new HookedWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // No test sets 30 by 10 itself, so reading it back shows that the size came from the renderer.
    Size getVirtualRendererSize() const override { return Size(30, 10); }
    void onPressStateChangedToNormal() override { hooks.push_back("normal"); }
    void onPressStateChangedToPressed() override { hooks.push_back("pressed"); }
    void onPressStateChangedToDisabled() override { hooks.push_back("disabled"); }
    std::vector<std::string> hooks;
};

class WidgetTest : public ::testing::Test {
protected:
    // Widgets, nodes and parameters from create() sit in the current pool. Clearing it after each
    // test drops the pool's references, so nothing carries over to the next test.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(WidgetTest, ANewWidgetIsCentredBrightAndWithoutTouch) {
    Widget* widget = Widget::create();
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ("Widget", widget->getDescription());
    EXPECT_EQ(Vec2(0.5f, 0.5f), widget->getAnchorPoint());
    EXPECT_TRUE(widget->isEnabled());
    EXPECT_TRUE(widget->isBright());
    EXPECT_FALSE(widget->isTouchEnabled());
    EXPECT_FALSE(widget->isSwallowTouches()) << "no listener, no swallowing";
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(Widget::BrightStyle::NORMAL, widget->getBrightStyle());
}

TEST_F(WidgetTest, StateChangesReachTheHooks) {
    HookedWidget* widget = HookedWidget::create();
    // Drops whatever creation recorded, so the checks below see only their own calls.
    widget->hooks.clear();
    // The widget is already enabled, yet the hook runs again. The highlight calls below differ:
    // three calls leave two entries, because the repeated true changes nothing.
    widget->setEnabled(true);
    EXPECT_EQ(std::vector<std::string>{"normal"}, widget->hooks) << "enabling always restores the normal look";
    widget->hooks.clear();
    widget->setHighlighted(true);
    widget->setHighlighted(true);
    widget->setHighlighted(false);
    EXPECT_EQ((std::vector<std::string>{"pressed", "normal"}), widget->hooks) << "an unchanged style calls nothing";
    widget->hooks.clear();
    widget->setEnabled(false);
    // Highlighting a disabled widget must not show it pressed: the two calls leave two "disabled"
    // entries and no "pressed".
    widget->setHighlighted(true);
    EXPECT_EQ((std::vector<std::string>{"disabled", "disabled"}), widget->hooks);
    EXPECT_FALSE(widget->isBright());
    widget->hooks.clear();
    widget->setBrightStyle(Widget::BrightStyle::NONE);
    EXPECT_TRUE(widget->hooks.empty());
}

TEST_F(WidgetTest, AnIgnoringWidgetKeepsTheRendererSizeAndTheRequestedCustomSize) {
    HookedWidget* widget = HookedWidget::create();
    EXPECT_SIZE(30, 10, widget->getContentSize());
    // While the widget ignores this size, the request is only remembered as the custom size.
    // Turning the flag off below applies it.
    widget->setContentSize(Size(100, 50));
    EXPECT_SIZE(30, 10, widget->getContentSize());
    EXPECT_SIZE(100, 50, widget->getCustomSize());
    widget->ignoreContentAdaptWithSize(false);
    EXPECT_SIZE(100, 50, widget->getContentSize());
    // Must come before the next call: with unify size on, the request to ignore is not taken, and
    // the size stays 100 by 50 instead of going back to 30 by 10.
    widget->setUnifySizeEnabled(true);
    widget->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(widget->isIgnoreContentAdaptWithSize()) << "unify size leaves the flag";
    EXPECT_SIZE(100, 50, widget->getContentSize());
}

TEST_F(WidgetTest, PercentsFollowTheRunningParentAndAreZeroAgainstAnEmptyOne) {
    Layout* parent = Layout::create();
    parent->setContentSize(Size(200, 100));
    Widget* child = Widget::create();
    // A new widget ignores sizes given to it, so this has to be off before a percent can set the
    // content size.
    child->ignoreContentAdaptWithSize(false);
    parent->addChild(child);
    // No scene runs here, so the parent is entered by hand; the onExit() at the end pairs with it.
    parent->onEnter();

    // Each axis takes its share of the parent: 0.5 * 200 = 100 and 0.25 * 100 = 25. The position
    // below goes the other way: 50 / 200 = 0.25 and 50 / 100 = 0.5.
    child->setSizePercent(Vec2(0.5f, 0.25f));
    EXPECT_SIZE(100, 25, child->getContentSize());
    child->setPosition(Vec2(50, 50));
    EXPECT_EQ(Vec2(0.25f, 0.5f), child->getPositionPercent());
    child->setPositionPercent(Vec2(1.0f, 1.0f));
    EXPECT_EQ(Vec2(200, 100), child->getPosition());

    child->setSizeType(Widget::SizeType::PERCENT);
    child->setPositionType(Widget::PositionType::PERCENT);
    // The stored percents are applied to the new size: 0.5 * 400 = 200 and 0.25 * 40 = 10, with
    // the position at the full 400, 40.
    parent->setContentSize(Size(400, 40));
    // A resized parent resizes its percent children.
    EXPECT_SIZE(200, 10, child->getContentSize());
    EXPECT_EQ(Vec2(400, 40), child->getPosition());

    child->setSizeType(Widget::SizeType::ABSOLUTE);
    child->setPositionType(Widget::PositionType::ABSOLUTE);
    // The child is still 200 by 10 at 400, 40. Its height gives 10 / 40 = 0.25 although the width
    // percent is zero, while the empty width also zeroes the vertical position percent, which
    // would otherwise be 40 / 40 = 1.
    parent->setContentSize(Size(0, 40));
    EXPECT_EQ(Vec2(0, 0.25f), child->getSizePercent()) << "size percents are per axis";
    EXPECT_EQ(Vec2(0, 0), child->getPositionPercent()) << "position percents are zero when either axis is empty";
    parent->onExit();
}

TEST_F(WidgetTest, BoundariesUseTheAnchorAndContentSize) {
    Widget* widget = Widget::create();
    widget->setContentSize(Size(40, 20));
    widget->setAnchorPoint(Vec2(0.25f, 0.5f));
    widget->setPosition(Vec2(100, 100));
    // The scale does not count: left is 100 - 0.25 * 40 = 90 and right 90 + 40 = 130, bottom is
    // 100 - 0.5 * 20 = 90 and top 90 + 20 = 110. Scaled, left would be 70.
    widget->setScale(3.0f);
    EXPECT_FLOAT_EQ(90, widget->getLeftBoundary());
    EXPECT_FLOAT_EQ(130, widget->getRightBoundary());
    EXPECT_FLOAT_EQ(90, widget->getBottomBoundary());
    EXPECT_FLOAT_EQ(110, widget->getTopBoundary());
}

TEST_F(WidgetTest, OneLayoutParameterIsKeptPerType) {
    Widget* widget = Widget::create();
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(nullptr, widget->getLayoutParameter());

    LinearLayoutParameter* first = LinearLayoutParameter::create();
    // The test's own reference keeps the count readable after the widget lets go of this
    // parameter; it is given back at the end.
    first->retain();
    widget->setLayoutParameter(first);
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    widget->setLayoutParameter(relative);
    EXPECT_EQ(relative, widget->getLayoutParameter()) << "the type set last";
    EXPECT_EQ(first, widget->getLayoutParameter(LayoutParameter::Type::LINEAR));

    // Compared as a difference, since the pool and this test hold references too.
    const unsigned before = first->getReferenceCount();
    LinearLayoutParameter* second = LinearLayoutParameter::create();
    // Replaces only the linear parameter and makes that type the current one again; the relative
    // one stays.
    widget->setLayoutParameter(second);
    EXPECT_EQ(before - 1, first->getReferenceCount()) << "the replaced parameter is released";
    EXPECT_EQ(second, widget->getLayoutParameter());
    EXPECT_EQ(relative, widget->getLayoutParameter(LayoutParameter::Type::RELATIVE));
    first->release();
}

TEST_F(WidgetTest, AncestorChecksSkipPlainNodesForEnabledButNotForVisible) {
    Layout* outer = Layout::create();
    Node* plain = Node::create();
    Widget* leaf = Widget::create();
    // The plain node between the two widgets is the point: the ancestor search passes over it to
    // the layout, while getWidgetParent() looks at the direct parent alone and gives null.
    outer->addChild(plain);
    plain->addChild(leaf);
    EXPECT_EQ(outer, leaf->getAncensterWidget(leaf));
    EXPECT_EQ(nullptr, leaf->getWidgetParent());
    EXPECT_TRUE(leaf->isAncestorsEnabled());
    outer->setEnabled(false);
    EXPECT_FALSE(leaf->isAncestorsEnabled());
    outer->setEnabled(true);
    // The hidden node is no widget, yet it hides the leaf. The layout was enabled again first, so
    // each check has one cause.
    plain->setVisible(false);
    EXPECT_FALSE(leaf->isAncestorsVisible(leaf));
    plain->setVisible(true);
    EXPECT_TRUE(leaf->isAncestorsVisible(leaf));
}

} // namespace
} // namespace tess::ui
