// The UI helpers: tree searches, UTF-8 substrings, cap-inset clamping and
// the layout-component cascade switch.
#include "engine/ui/UIHelper.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/ui/UILayoutComponent.h"
#include "engine/ui/UIWidget.h"

#include <gtest/gtest.h>

#include <string>

namespace tess::ui {
namespace {

// These tests call the static Helper functions on small inputs and widget trees built on the spot,
// and compare the results with fixed answers. The substring and cap-inset tests run through tables
// of cases and print the failing case's inputs. The search and layout tests build nodes that share
// the current autorelease pool, and the layout test flips a switch that outlives it. The fixture
// therefore resets both after each test.
class HelperTest : public ::testing::Test {
protected:
    // The switch is static state: left off, it would change the result of later tests in the same
    // process.
    void TearDown() override {
        Helper::changeLayoutSystemActiveState(true);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(HelperTest, SubstringsCountCharactersNotBytes) {
    // One, two and three bytes: "a", "é", "中".
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD";
    struct Case {
        size_t start;
        size_t length;
        std::string expected;
    };
    // The text is three characters in six bytes. Start 1, length 1 must give bytes 1 and 2, the
    // whole "é". A length past the end is cut to what is there, and a start at the end gives an
    // empty string.
    const Case cases[] = {
        {1, 1, "\xC3\xA9"},
        {1, 2, "\xC3\xA9\xE4\xB8\xAD"},
        {0, 1, "a"},
        {2, 5, "\xE4\xB8\xAD"},
        {3, 1, ""},
        {3, 9, ""},
        {0, std::string::npos, text},
        {1, std::string::npos, "\xC3\xA9\xE4\xB8\xAD"},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Helper::getSubStringOfUTF8String(text, c.start, c.length))
            << "from " << c.start << " length " << c.length;
    }
    // One malformed byte empties the whole result, even though the two characters asked for come
    // before it. The literal is split because "\x80c" would be read as a single escape.
    EXPECT_EQ("", Helper::getSubStringOfUTF8String("ab\x80" "c", 0, 2)) << "a stray continuation byte";
    EXPECT_EQ("", Helper::getSubStringOfUTF8String("\xF8xyz", 0, std::string::npos));
    // Start plus length would overflow to 3, exactly the length of "abc", so a plain sum could
    // pass a bounds check.
    EXPECT_EQ("", Helper::getSubStringOfUTF8String("abc", std::string::npos - 1, 5)) << "no wrap past the end";
}

TEST_F(HelperTest, SearchesGoDepthFirstAndStopAtPlainNodes) {
    Widget* root = Widget::create();
    Widget* a = Widget::create();
    a->setName("a");
    a->setTag(1);
    Widget* deep = Widget::create();
    deep->setName("deep");
    deep->setActionTag(7);
    a->addChild(deep);
    root->addChild(a);
    Node* plain = Node::create();
    Widget* hidden = Widget::create();
    hidden->setName("hidden");
    hidden->setTag(2);
    // A widget under a plain node: the searches below must not reach it, by name or by tag.
    plain->addChild(hidden);
    root->addChild(plain);
    // Shares its name with the nested widget but comes later among root's children, so the result
    // reveals the search order.
    Widget* twin = Widget::create();
    twin->setName("deep");
    root->addChild(twin);

    EXPECT_EQ(a, Helper::seekWidgetByTag(root, 1));
    EXPECT_EQ(deep, Helper::seekWidgetByName(root, "deep")) << "a child's subtree before the next sibling";
    EXPECT_EQ(deep, Helper::seekActionWidgetByActionTag(root, 7));
    EXPECT_EQ(nullptr, Helper::seekWidgetByName(root, "hidden"));
    EXPECT_EQ(nullptr, Helper::seekWidgetByTag(root, 2));
    // The root itself is examined first, and an action tag that was never set compares equal to 0.
    EXPECT_EQ(root, Helper::seekActionWidgetByActionTag(root, 0));
    EXPECT_EQ(nullptr, Helper::seekWidgetByName(nullptr, "a"));
}

TEST_F(HelperTest, CapInsetsLargerThanTheTextureLoseOnlyThatAxis) {
    struct Case {
        Rect insets;
        Size texture;
        Rect expected;
    };
    // The inset's size alone is compared with the texture, and an axis that is too large loses
    // both origin and size: width 30 over 20 clears x and width. Equal sizes are kept, even though
    // 2 + 20 reaches past 20.
    const Case cases[] = {
        {Rect(2, 3, 30, 10), Size(20, 40), Rect(0, 3, 0, 10)},
        {Rect(2, 3, 10, 50), Size(20, 40), Rect(2, 0, 10, 0)},
        {Rect(2, 3, 30, 50), Size(20, 40), Rect(0, 0, 0, 0)},
        {Rect(2, 3, 20, 40), Size(20, 40), Rect(2, 3, 20, 40)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Helper::restrictCapInsetRect(c.insets, c.texture).equals(c.expected))
            << c.insets.size.width << " x " << c.insets.size.height;
    }
}

TEST_F(HelperTest, TheCascadeRefreshesChildComponentsOnlyWhileActive) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    Node* child = Node::create();
    parent->addChild(child);
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(child);
    ASSERT_NE(nullptr, component);
    EXPECT_EQ(component, LayoutComponent::bindLayoutComponent(child)) << "bound once";
    component->setPercentWidthEnabled(true);
    // A fraction, not a number out of 100: half of the parent's 200 is 100.
    component->setPercentWidth(0.5f);
    // The child still has its width of 100 after this; it takes an active doLayout to bring it to
    // half of 400.
    parent->setContentSize(Size(400, 100));

    Helper::changeLayoutSystemActiveState(false);
    Helper::doLayout(parent);
    EXPECT_FLOAT_EQ(100, child->getContentSize().width);
    Helper::changeLayoutSystemActiveState(true);
    Helper::doLayout(parent);
    EXPECT_FLOAT_EQ(200, child->getContentSize().width);
}

} // namespace
} // namespace tess::ui
