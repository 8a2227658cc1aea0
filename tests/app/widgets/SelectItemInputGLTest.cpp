// The picture toggle and the colour tile: taps report the item and never
// change its state, the state's two looks with and without hiding the
// normal icon, the greyed look, the tap areas of the builders, and the
// tile's variants.
#include "app/widgets/SelectItem.h"
#include "app/widgets/SelectItem2.h"

#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

class SelectItemInputGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        picture("off.png", 90, 64, "#606060");
        picture("on.png", 90, 64, "#20c040");
        picture("box.png", 30, 30, "#a0a0a0");
        picture("tick.png", 30, 30, "#2080ff");
    }
    SelectItem* place(SelectItem* item, Vec2 at) {
        item->setPosition(at);
        // Items placed in one test share this callback and the taps list, so the counts checked
        // are totals over them, not per item.
        item->addButtonCallback([this](Ref* sender) { taps.push_back(sender); });
        scene->addChild(item);
        frame();
        return item;
    }
    std::vector<Ref*> taps;
};

TEST_F(SelectItemInputGLTest, ATapReportsTheItemAndLeavesItsState) {
    SelectItem* item = place(SelectItem::createNoText(Size(90, 64), "off.png", "on.png"), Vec2(100, 100));
    tapOn(item);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(dynamic_cast<SelectItem*>(taps[0]), item);
    EXPECT_FALSE(item->getSelStatus());
    // The owner flips it.
    item->setSelStatus(!item->getSelStatus());
    EXPECT_TRUE(item->getSelStatus());
    tapOn(item);
    EXPECT_EQ(taps.size(), 2u);
    EXPECT_TRUE(item->getSelStatus());

    SelectItem* silent = SelectItem::createNoText(Size(90, 64), "off.png", "on.png");
    silent->setPosition(Vec2(300, 100));
    scene->addChild(silent);
    frame();
    tapOn(silent); // no callback: nothing happens
    EXPECT_FALSE(silent->getSelStatus());
    EXPECT_EQ(silent->getString(), "");
    // createNoText makes no text node, so the string reads as empty and setting it is dropped
    // without error.
    silent->setString("ignored");
    EXPECT_EQ(silent->getString(), "");
    EXPECT_EQ(silent->getText(), nullptr);
}

TEST_F(SelectItemInputGLTest, TheSelectedLookWithAndWithoutHidingTheNormalIcon) {
    SelectItem* hiding = place(SelectItem::createNoText(Size(90, 64), "off.png", "on.png"), Vec2(100, 600));
    hiding->setHideBg(true);
    EXPECT_TRUE(hiding->getNormalIcon()->isVisible());
    EXPECT_FALSE(hiding->getSelIcon()->isVisible());
    hiding->setSelStatus(true);
    EXPECT_FALSE(hiding->getNormalIcon()->isVisible());
    EXPECT_TRUE(hiding->getSelIcon()->isVisible());
    hiding->setSelStatus(false);
    EXPECT_TRUE(hiding->getNormalIcon()->isVisible());
    EXPECT_FALSE(hiding->getSelIcon()->isVisible());

    SelectItem* layered = place(SelectItem::createNoText(Size(90, 64), "off.png", "on.png"), Vec2(250, 600));
    // Without setHideBg the normal icon stays visible under the mark, so the selected icon has to
    // come last among the children to be drawn over it.
    layered->setSelStatus(true);
    EXPECT_TRUE(layered->getNormalIcon()->isVisible());
    EXPECT_TRUE(layered->getSelIcon()->isVisible());
    EXPECT_EQ(layered->getChildren().back(), layered->getSelIcon());

    // Hiding switched on while selected waits for the next change.
    layered->setHideBg(true);
    EXPECT_TRUE(layered->getNormalIcon()->isVisible());
    layered->setSelStatus(true); // same state: nothing redrawn
    EXPECT_TRUE(layered->getNormalIcon()->isVisible());
    // The hiding setting takes effect on a change of state, and setting true again is no change;
    // the state must go to false and back before the normal icon disappears.
    layered->setSelStatus(false);
    layered->setSelStatus(true);
    EXPECT_FALSE(layered->getNormalIcon()->isVisible());

    SelectItem* grey = place(SelectItem::createNoText(Size(90, 64), "off.png", "on.png"), Vec2(400, 600));
    // Greying tints the normal icon and leaves the selected one white; it is a look, not a lock on
    // touches.
    grey->setDisable();
    EXPECT_EQ(grey->getNormalIcon()->getColor(), Color3B::GRAY);
    EXPECT_EQ(grey->getSelIcon()->getColor(), Color3B::WHITE);
    tapOn(grey);
    EXPECT_EQ(taps.size(), 1u); // greyed items still report taps
    screenshot("select_item_looks.png");
    grey->setEnable();
    EXPECT_EQ(grey->getNormalIcon()->getColor(), Color3B::WHITE);
}

TEST_F(SelectItemInputGLTest, TextItemsLayOutTheirTapAreaIconsAndText) {
    SelectItem* item = SelectItem::create("Show Password", false, "box.png", "tick.png");
    ASSERT_NE(item, nullptr);
    EXPECT_SIZE_EQ(512, 60, item->getContentSize());
    // With the anchor at the left middle, x 30 is the area's left edge: at 512 wide it spans 30 to
    // 542 in the item's space.
    EXPECT_EQ(item->getButton()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(item->getButton()->getPosition(), Vec2(30, 30));
    EXPECT_SIZE_EQ(512, 60, item->getButton()->getContentSize());
    EXPECT_EQ(item->getNormalIcon()->getPosition(), Vec2(30, 30));
    EXPECT_EQ(item->getSelIcon()->getPosition(), Vec2(30, 30));
    // The text's x is the margin plus 1.1 icon widths: 30 + 33 = 63.
    EXPECT_EQ(item->getText()->getPosition(), Vec2(30 + 30 * 1.1f, 30));
    EXPECT_EQ(item->getString(), "Show Password");
    EXPECT_FLOAT_EQ(item->getText()->getFontSize(), 22);
    item->setTextSize(26);
    EXPECT_FLOAT_EQ(item->getText()->getFontSize(), 26);
    place(item, Vec2(50, 300));
    // The tap area starts at the margin, so it reaches 30 past the item.
    tap(item->convertToWorldSpace(Vec2(512 + 20, 30)));
    EXPECT_EQ(taps.size(), 1u);
    // x 10 lies within the item but left of the tap area's start at 30, so the count stays at 1.
    tap(item->convertToWorldSpace(Vec2(10, 30)));
    EXPECT_EQ(taps.size(), 1u);

    // Passing true drops the margin of 30, so the tap area begins at the item's own left edge.
    SelectItem* flush = SelectItem::create("MON", true, "box.png", "tick.png");
    EXPECT_EQ(flush->getButton()->getPosition(), Vec2(0, 30));

    // A given size resizes the item and its tap area but moves nothing.
    SelectItem* sized = SelectItem::create(Size(320, 80), "TUE", false, "box.png", "tick.png");
    EXPECT_SIZE_EQ(320, 80, sized->getContentSize());
    EXPECT_SIZE_EQ(320, 80, sized->getButton()->getContentSize());
    // Height 30 is the middle of the default 60. At 80 high the middle would be 40, so icon and
    // text sit below it.
    EXPECT_FLOAT_EQ(sized->getNormalIcon()->getPositionY(), 30);
    EXPECT_FLOAT_EQ(sized->getText()->getPositionY(), 30);

    SelectItem* right = SelectItem::create2(Size(400, 60), "Right", "box.png", "tick.png");
    EXPECT_EQ(right->getNormalIcon()->getPosition(), Vec2(45, 30));
    // Anchored at its right end at x 370, the text ends 30 before the item's edge at 400 whatever
    // its length.
    EXPECT_EQ(right->getText()->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(right->getText()->getPosition(), Vec2(370, 30));
    EXPECT_FLOAT_EQ(right->getText()->getFontSize(), 32);
    place(right, Vec2(50, 150));
    // The new picture is 90 by 64 instead of 30 by 30, and the icon must keep its place.
    right->setNomalIcon("on.png");
    EXPECT_EQ(right->getNormalIcon()->getPosition(), Vec2(45, 30));
    screenshot("select_item_texts.png");

    // Re-arming the tap area after a move keeps taps working.
    right->retain();
    right->removeFromParent();
    scene->addChild(right);
    // The scene holds the item again by now. Releasing before addChild could drop the last
    // reference, since removeFromParent gives up the parent's.
    right->release();
    right->setEnableTouch();
    frame();
    const size_t before = taps.size();
    tapOn(right);
    // Exactly one more report: re-arming must not make the callback run twice for one tap.
    EXPECT_EQ(taps.size(), before + 1);
}

TEST_F(SelectItemInputGLTest, ColourTilesPlaceIconAndTextsByWhatIsGiven) {
    SelectItem2* bare = SelectItem2::createLayout(Size(100, 100), Color3B(200, 10, 10), "box.png", "", "");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getIcon()->getPosition(), Vec2(50, 50));
    EXPECT_EQ(bare->getText1(), nullptr);
    // The colour is stored while the background's opacity is 0, and updateBackGround changes just
    // the colour, so the tile stays see-through.
    EXPECT_EQ(bare->getBackGroundColorOpacity(), 0);
    EXPECT_EQ(bare->getBackGroundColor(), Color3B(200, 10, 10));
    // getText1 is null on this tile, and both text updates must return without failing.
    bare->updateText1("x");
    bare->updateText2("y");
    bare->updateBackGround(Color3B(1, 2, 3));
    EXPECT_EQ(bare->getBackGroundColor(), Color3B(1, 2, 3));
    EXPECT_EQ(bare->getBackGroundColorOpacity(), 0);
    bare->setIconScale(2);
    EXPECT_FLOAT_EQ(bare->getIcon()->getScale(), 2);

    SelectItem2* one = SelectItem2::createLayout(Size(100, 100), Color3B::WHITE, "box.png", "Lights", "");
    // One text lifts the icon from the centre at 50 to 65, which leaves room for the text at 20.
    EXPECT_EQ(one->getIcon()->getPosition(), Vec2(50, 65));
    ASSERT_NE(one->getText1(), nullptr);
    EXPECT_EQ(one->getText1()->getPosition(), Vec2(50, 20));
    EXPECT_FLOAT_EQ(one->getText1()->getFontSize(), 32);
    EXPECT_EQ(one->getText2(), nullptr);

    // A second text alone still creates the first, so updateText1 has a node to fill later. With
    // two texts the first sits at 30 instead of 20, above the second at 15.
    SelectItem2* two = SelectItem2::createLayout(Size(100, 100), Color3B::WHITE, "box.png", "", "Second");
    ASSERT_NE(two->getText1(), nullptr);
    ASSERT_NE(two->getText2(), nullptr);
    EXPECT_EQ(two->getText1()->getPosition(), Vec2(50, 30));
    EXPECT_EQ(two->getText2()->getPosition(), Vec2(50, 15));
    EXPECT_FLOAT_EQ(two->getText2()->getFontSize(), 22);
    two->updateText1("First");
    EXPECT_EQ(two->getText1()->getString(), "First");
}

} // namespace
} // namespace tess::test
