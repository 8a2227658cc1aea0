// The layout managers as tables: children with sizes, anchors, margins and
// gravity or alignment, and the positions the layout pass gives them.
#include "engine/ui/UILayoutManager.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UILayoutParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::ui {
namespace {

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Each test builds a Layout from Widget children that carry layout parameters, runs one layout
// pass and compares the resulting positions with numbers worked out by hand. The linear and
// relative tests walk tables in which each row gets a fresh layout, so no state passes from one
// row to the next. Parameters reach a child through setLayoutParameter, and the pass reads size,
// anchor and margin from there and from the widget. The last test covers the dirty flag that says
// a pass is due.
struct Child {
    Size size;
    Vec2 anchor;
    Margin margin;
    Gravity gravity;
    // Where the anchor point must land, not a corner: the origin is the layout's bottom left and y
    // grows upwards, so the first child of a vertical layout has the largest y.
    Vec2 expected;
};

struct LinearCase {
    const char* name;
    Layout::Type type;
    // Order matters: each child is placed from the edge of the one before it.
    std::vector<Child> children;
};

class LayoutManagerTest : public ::testing::Test {
protected:
    // Objects from create() sit in the autorelease pool, so clearing it here frees a test's
    // layouts before the next test starts. The raw pointers in the tests are valid only until
    // then.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // The anchor shifts the expected numbers: with (0.5, 0.5) a 40 x 20 widget is placed 20 and 10
    // in from its edges, with (0, 0) its position is its bottom left corner.
    static Widget* widget(const Size& size, const Vec2& anchor) {
        Widget* w = Widget::create();
        w->setContentSize(size);
        w->setAnchorPoint(anchor);
        return w;
    }
};

TEST_F(LayoutManagerTest, LinearLayoutsStackChildrenWithMarginsAndGravity) {
    const Vec2 mid(0.5f, 0.5f);
    const Vec2 corner(0.0f, 0.0f);
    // Vertical rows count down from 100: with top margins of 10 the first centre is 100 - 10 - 10
    // = 80, its bottom edge 70, and the second centre 70 - 10 - 10 = 50. Right gravity gives 200 -
    // 20 + 5 = 185, so that child reaches past the layout's edge. In the chained horizontal row
    // the first right edge is 40, and 40 + 3 + 2 + 20 = 65. Centred vertically, the top margin
    // lowers the child: 50 - 4 = 46.
    const LinearCase cases[] = {
        {"vertical, no margins", Layout::Type::VERTICAL,
         {{Size(40, 20), mid, Margin(), Gravity::NONE, Vec2(20, 90)},
          {Size(40, 20), mid, Margin(), Gravity::NONE, Vec2(20, 70)}}},
        {"vertical, top margins", Layout::Type::VERTICAL,
         {{Size(40, 20), mid, Margin(0, 10, 0, 0), Gravity::NONE, Vec2(20, 80)},
          {Size(40, 20), mid, Margin(0, 10, 0, 0), Gravity::NONE, Vec2(20, 50)}}},
        {"vertical, bottom margin is the gap", Layout::Type::VERTICAL,
         {{Size(40, 20), mid, Margin(0, 0, 0, 6), Gravity::NONE, Vec2(20, 90)},
          {Size(40, 20), mid, Margin(), Gravity::NONE, Vec2(20, 64)}}},
        {"vertical, right gravity takes only the left margin", Layout::Type::VERTICAL,
         {{Size(40, 20), mid, Margin(5, 0, 7, 0), Gravity::RIGHT, Vec2(185, 90)}}},
        {"vertical, centred, corner anchor", Layout::Type::VERTICAL,
         {{Size(40, 20), corner, Margin(), Gravity::CENTER_HORIZONTAL, Vec2(80, 80)}}},
        {"vertical ignores horizontal-only gravity", Layout::Type::VERTICAL,
         {{Size(40, 20), mid, Margin(), Gravity::BOTTOM, Vec2(20, 90)}}},
        {"horizontal, chained by right boundary and margins", Layout::Type::HORIZONTAL,
         {{Size(40, 20), mid, Margin(0, 0, 3, 0), Gravity::NONE, Vec2(20, 90)},
          {Size(40, 20), mid, Margin(2, 0, 0, 0), Gravity::NONE, Vec2(65, 90)}}},
        {"horizontal, bottom gravity ignores the bottom margin", Layout::Type::HORIZONTAL,
         {{Size(40, 20), mid, Margin(0, 0, 0, 5), Gravity::BOTTOM, Vec2(20, 10)}}},
        {"horizontal, centred vertically with a top margin", Layout::Type::HORIZONTAL,
         {{Size(40, 20), mid, Margin(0, 4, 0, 0), Gravity::CENTER_VERTICAL, Vec2(20, 46)}}},
    };
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* layout = Layout::create();
        layout->setContentSize(Size(200, 100));
        layout->setLayoutType(c.type);
        std::vector<Widget*> widgets;
        for (const Child& child : c.children) {
            Widget* w = widget(child.size, child.anchor);
            LinearLayoutParameter* parameter = LinearLayoutParameter::create();
            parameter->setMargin(child.margin);
            parameter->setGravity(child.gravity);
            // Set before addChild, so the child already holds a linear parameter when it joins the
            // layout.
            w->setLayoutParameter(parameter);
            layout->addChild(w);
            widgets.push_back(w);
        }
        layout->forceDoLayout();
        for (size_t i = 0; i < widgets.size(); ++i) {
            EXPECT_FLOAT_EQ(c.children[i].expected.x, widgets[i]->getPositionX()) << "child " << i;
            EXPECT_FLOAT_EQ(c.children[i].expected.y, widgets[i]->getPositionY()) << "child " << i;
        }
    }
}

// Two children a linear pass must skip: a plain Node, which has no layout parameter, and a widget
// whose parameter is of the relative class.
TEST_F(LayoutManagerTest, LinearLayoutsLeaveOtherKindsWhereTheyAre) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(200, 100));
    layout->setLayoutType(Layout::Type::VERTICAL);
    Node* plain = Node::create();
    plain->setPosition(7, 8);
    layout->addChild(plain);
    Widget* relative = widget(Size(10, 10), Vec2(0.5f, 0.5f));
    layout->addChild(relative);
    ASSERT_NE(nullptr, dynamic_cast<LinearLayoutParameter*>(relative->getLayoutParameter()))
        << "a child of a linear layout is given a linear parameter";
    // Swapped in after addChild, because joining the linear layout is what gave the widget its
    // linear parameter.
    relative->setLayoutParameter(RelativeLayoutParameter::create());
    // The position is set last before the pass, so finding it unchanged shows that the pass wrote
    // nothing.
    relative->setPosition(Vec2(3, 4));
    layout->forceDoLayout();
    EXPECT_EQ(Vec2(7, 8), plain->getPosition());
    EXPECT_EQ(Vec2(3, 4), relative->getPosition());
}

struct RelativeCase {
    Align align;
    Vec2 expected;
};

// Left gives 1 + 20 = 21, right 200 - 3 - 20 = 177, top 100 - 2 - 10 = 88 and bottom 4 + 10 = 14.
// A centred axis ignores the margins and gives 100 or 50. NONE behaves like PARENT_TOP_LEFT.
TEST_F(LayoutManagerTest, RelativeAlignmentsAgainstTheParentPushAwayByTheirMargins) {
    // A 40 x 20 child, centre anchor, margins left 1, top 2, right 3, bottom 4,
    // in a 200 x 100 layout.
    const RelativeCase cases[] = {
        {Align::NONE, Vec2(21, 88)},
        {Align::PARENT_TOP_LEFT, Vec2(21, 88)},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, Vec2(100, 88)},
        {Align::PARENT_TOP_RIGHT, Vec2(177, 88)},
        {Align::PARENT_LEFT_CENTER_VERTICAL, Vec2(21, 50)},
        {Align::CENTER_IN_PARENT, Vec2(100, 50)},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, Vec2(177, 50)},
        {Align::PARENT_LEFT_BOTTOM, Vec2(21, 14)},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(100, 14)},
        {Align::PARENT_RIGHT_BOTTOM, Vec2(177, 14)},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* layout = Layout::create();
        layout->setContentSize(Size(200, 100));
        layout->setLayoutType(Layout::Type::RELATIVE);
        Widget* child = widget(Size(40, 20), Vec2(0.5f, 0.5f));
        RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
        parameter->setAlign(c.align);
        parameter->setMargin(Margin(1, 2, 3, 4));
        child->setLayoutParameter(parameter);
        layout->addChild(child);
        layout->forceDoLayout();
        EXPECT_FLOAT_EQ(c.expected.x, child->getPositionX());
        EXPECT_FLOAT_EQ(c.expected.y, child->getPositionY());
        // The flag stays set once the pass is over.
        EXPECT_TRUE(parameter->_placed);
    }
}

// The side facing A uses B's margin on that side: above is 60 + 4 + 5 = 69, below 40 - 2 - 5 = 33,
// left 80 - 3 - 10 = 67, right 120 + 1 + 10 = 131. Aligned edges are pushed inwards by the margin,
// so left align gives 80 + 1 + 10 = 91 and top align 60 - 2 - 5 = 53.
TEST_F(LayoutManagerTest, RelativeAlignmentsAgainstASiblingListedBeforeIt) {
    // Sibling A: 40 x 20 centred in a 200 x 100 layout (edges 80, 120, 40, 60).
    // B: 20 x 10, centre anchor, margins 1, 2, 3, 4, listed first so it
    // waits one pass for A.
    const RelativeCase cases[] = {
        {Align::LOCATION_ABOVE_LEFTALIGN, Vec2(91, 69)},
        {Align::LOCATION_ABOVE_CENTER, Vec2(100, 69)},
        {Align::LOCATION_ABOVE_RIGHTALIGN, Vec2(107, 69)},
        {Align::LOCATION_LEFT_OF_TOPALIGN, Vec2(67, 53)},
        {Align::LOCATION_LEFT_OF_CENTER, Vec2(67, 50)},
        {Align::LOCATION_LEFT_OF_BOTTOMALIGN, Vec2(67, 49)},
        {Align::LOCATION_RIGHT_OF_TOPALIGN, Vec2(131, 53)},
        {Align::LOCATION_RIGHT_OF_CENTER, Vec2(131, 50)},
        {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, Vec2(131, 49)},
        {Align::LOCATION_BELOW_LEFTALIGN, Vec2(91, 33)},
        {Align::LOCATION_BELOW_CENTER, Vec2(100, 33)},
        {Align::LOCATION_BELOW_RIGHTALIGN, Vec2(107, 33)},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* layout = Layout::create();
        layout->setContentSize(Size(200, 100));
        layout->setLayoutType(Layout::Type::RELATIVE);

        Widget* b = widget(Size(20, 10), Vec2(0.5f, 0.5f));
        RelativeLayoutParameter* bp = RelativeLayoutParameter::create();
        bp->setAlign(c.align);
        // Siblings are found by the name in their parameter, so this has to equal the
        // setRelativeName of A below.
        bp->setRelativeToWidgetName("A");
        bp->setMargin(Margin(1, 2, 3, 4));
        b->setLayoutParameter(bp);
        layout->addChild(b);

        Widget* a = widget(Size(40, 20), Vec2(0.5f, 0.5f));
        RelativeLayoutParameter* ap = RelativeLayoutParameter::create();
        ap->setAlign(Align::CENTER_IN_PARENT);
        ap->setRelativeName("A");
        a->setLayoutParameter(ap);
        layout->addChild(a);

        layout->forceDoLayout();
        // B's expected numbers hold only if A is centred, so A is checked first.
        EXPECT_EQ(Vec2(100, 50), a->getPosition());
        EXPECT_FLOAT_EQ(c.expected.x, b->getPositionX());
        EXPECT_FLOAT_EQ(c.expected.y, b->getPositionY());
    }
}

// x and y each wait for the other, so neither can be placed, and the pass still has to end. A name
// that no sibling carries does not block a child: it is placed without a sibling's edges.
TEST_F(LayoutManagerTest, RelativeCyclesStayAndMissingSiblingsGiveTheMarginsAlone) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(200, 100));
    layout->setLayoutType(Layout::Type::RELATIVE);
    auto add = [&](const char* own, const char* other, Align align, const Margin& margin) {
        Widget* w = widget(Size(10, 10), Vec2(0.5f, 0.5f));
        RelativeLayoutParameter* p = RelativeLayoutParameter::create();
        p->setRelativeName(own);
        p->setRelativeToWidgetName(other);
        p->setAlign(align);
        p->setMargin(margin);
        w->setLayoutParameter(p);
        // No alignment here would produce (-1, -2), so it marks a widget the pass never moved.
        w->setPosition(Vec2(-1, -2));
        layout->addChild(w);
        return w;
    };
    Widget* x = add("x", "y", Align::LOCATION_BELOW_CENTER, Margin());
    Widget* y = add("y", "x", Align::LOCATION_ABOVE_CENTER, Margin());
    Widget* lonely = add("z", "nobody", Align::LOCATION_ABOVE_LEFTALIGN, Margin(3, 4, 5, 6));
    layout->forceDoLayout();
    EXPECT_EQ(Vec2(-1, -2), x->getPosition());
    EXPECT_EQ(Vec2(-1, -2), y->getPosition());
    // Left margin 3 and bottom margin 6, with no half size of 5 added for the centre anchor.
    EXPECT_EQ(Vec2(3, 6), lonely->getPosition());
}

TEST_F(LayoutManagerTest, OnlyChangesOfChildrenTypeOrSizeMarkAPass) {
    Layout* layout = Layout::create();
    // Clears whatever mark a new layout starts with. The later doLayout calls do the same, so that
    // each check sees only the change made just before it.
    layout->doLayout();
    EXPECT_FALSE(layout->isLayoutDirty());
    Widget* child = widget(Size(10, 10), Vec2(0.5f, 0.5f));
    layout->addChild(child);
    EXPECT_TRUE(layout->isLayoutDirty()) << "adding a child";
    layout->doLayout();
    child->setPosition(Vec2(5, 5));
    EXPECT_FALSE(layout->isLayoutDirty()) << "moving a child";
    layout->setContentSize(Size(50, 50));
    EXPECT_TRUE(layout->isLayoutDirty()) << "a new size";
    layout->doLayout();
    // ABSOLUTE is already the type of a new layout, so this sets the same value again.
    layout->setLayoutType(Layout::Type::ABSOLUTE);
    EXPECT_TRUE(layout->isLayoutDirty()) << "the type, even unchanged";
    layout->doLayout();
    layout->removeChild(child);
    EXPECT_TRUE(layout->isLayoutDirty()) << "removing a child";
}

} // namespace
} // namespace tess::ui
