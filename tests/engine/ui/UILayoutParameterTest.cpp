// Margins and layout parameters: equality, and clones that keep the
// source's class and properties.
#include "engine/ui/UILayoutParameter.h"

#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tess::ui {
namespace {

// These tests pin down how margins compare and how layout parameters are typed, cloned and copied.
// Clone tests fill a source with values that differ from the defaults, clone it through the base
// interface and cast the result back to check its class. Parameters come from create() and belong
// to the autorelease pool, which is emptied after each test.
class LayoutParameterTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(LayoutParameterTest, MarginsAreEqualOnlyWhenEveryComponentIs) {
    const Margin base(1, 2, 3, 4);
    EXPECT_TRUE(base.equals(Margin(1, 2, 3, 4)));
    // Each entry differs from base in exactly one component, so a comparison that skipped a
    // component would fail on one of them.
    const Margin differing[] = {Margin(9, 2, 3, 4), Margin(1, 9, 3, 4), Margin(1, 2, 9, 4), Margin(1, 2, 3, 9)};
    for (const Margin& other : differing) {
        EXPECT_FALSE(base.equals(other)) << other.left << "," << other.top << "," << other.right << "," << other.bottom;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparing the object with itself rules out a shortcut on equal addresses: NaN is unequal
    // even to itself, so the top component has to make the result false.
    const Margin withNaN(0, nan, 0, 0);
    EXPECT_FALSE(withNaN.equals(withNaN)) << "a component that is not a number equals nothing";
    EXPECT_TRUE(Margin::ZERO.equals(Margin()));

    Margin assigned;
    assigned = base;
    EXPECT_TRUE(assigned.equals(base));
}

TEST_F(LayoutParameterTest, EachClassHasItsType) {
    EXPECT_EQ(LayoutParameter::Type::NONE, LayoutParameter::create()->getLayoutType());
    EXPECT_EQ(LayoutParameter::Type::LINEAR, LinearLayoutParameter::create()->getLayoutType());
    EXPECT_EQ(LayoutParameter::Type::RELATIVE, RelativeLayoutParameter::create()->getLayoutType());
}

// The flag records what a layout pass did with one particular parameter, so a clone has to start
// as not yet placed.
TEST_F(LayoutParameterTest, ARelativeCloneKeepsEverythingButThePlacedFlag) {
    RelativeLayoutParameter* source = RelativeLayoutParameter::create();
    source->setMargin(Margin(1, 2, 3, 4));
    source->setAlign(RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    source->setRelativeName("me");
    source->setRelativeToWidgetName("other");
    // Set to true on purpose: otherwise the false expected of the clone would prove nothing.
    source->_placed = true;

    auto* clone = dynamic_cast<RelativeLayoutParameter*>(source->clone());
    // Stops the test if the clone has another class, since the lines below dereference the cast
    // pointer.
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(source, clone);
    EXPECT_TRUE(clone->getMargin().equals(Margin(1, 2, 3, 4)));
    EXPECT_EQ(RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER, clone->getAlign());
    EXPECT_EQ("me", clone->getRelativeName());
    EXPECT_EQ("other", clone->getRelativeToWidgetName());
    EXPECT_FALSE(clone->_placed);
}

// Gravity belongs to the linear class and the margin to all parameters, so both levels of the copy
// are checked.
TEST_F(LayoutParameterTest, ALinearCloneKeepsItsGravity) {
    LinearLayoutParameter* source = LinearLayoutParameter::create();
    source->setGravity(LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
    source->setMargin(Margin(5, 6, 7, 8));
    auto* clone = dynamic_cast<LinearLayoutParameter*>(source->clone());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL, clone->getGravity());
    EXPECT_TRUE(clone->getMargin().equals(Margin(5, 6, 7, 8)));
}

// The margin is shared by both classes, while gravity has no counterpart in a relative parameter.
// The target's own alignment and name must therefore survive the copy, not fall back to defaults.
TEST_F(LayoutParameterTest, CopyingFromAnotherClassTakesOnlyTheMargin) {
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setMargin(Margin(1, 1, 1, 1));
    linear->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    // Values other than the defaults, so that a reset during the copy would show.
    relative->setAlign(RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
    relative->setRelativeName("kept");
    relative->copyProperties(linear);
    EXPECT_TRUE(relative->getMargin().equals(Margin(1, 1, 1, 1)));
    EXPECT_EQ(RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT, relative->getAlign());
    EXPECT_EQ("kept", relative->getRelativeName());
}

} // namespace
} // namespace tess::ui
