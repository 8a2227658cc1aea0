// List rows with an icon or title, a value and an arrow: the variants'
// arrangement, "Unknow" for an empty value, the half-width separator of a
// landscape window, the three states, and arrow clicks reporting the row.
#include "app/widgets/ListItemLayout.h"

#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

// The two pictures differ in size on purpose: swapping icon.png (40 x 40) for pub_arrow.png (20 x
// 30) shows up in the icon's content size.
class ListItemLayoutInputGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        picture("pub_arrow.png", 20, 30, "#c0c0c0");
        picture("icon.png", 40, 40, "#3080ff");
    }
};

TEST_F(ListItemLayoutInputGLTest, VariantsPlaceTheirTextsArrowAndSeparator) {
    ListItemLayout* iconRow = ListItemLayout::create(Size(640, 100), "icon.png", "Camera");
    ASSERT_NE(iconRow, nullptr);
    ASSERT_NE(iconRow->getIcon(), nullptr);
    EXPECT_EQ(iconRow->getIcon()->getPosition(), Vec2(30, 50));
    EXPECT_EQ(iconRow->getText()->getPosition(), Vec2(75, 50));
    EXPECT_EQ(iconRow->getString(), "Camera");
    // The arrow stands 30 in from the right edge, 640 - 30 = 610, mirroring the icon's 30 on the
    // left.
    ASSERT_NE(iconRow->getRightButton(), nullptr);
    EXPECT_EQ(iconRow->getRightButton()->getPosition(), Vec2(610, 50));
    EXPECT_EQ(iconRow->getItemType(), ListItemLayout::NORMAL);
    // The gray is set from the start but has opacity 0, so a normal row shows no shade. Selecting
    // it only has to raise the opacity.
    EXPECT_EQ(iconRow->getBackGroundColor(), Color3B::GRAY);
    EXPECT_EQ(iconRow->getBackGroundColorOpacity(), 0);
    iconRow->loadIcon("pub_arrow.png");
    EXPECT_SIZE_EQ(20, 30, iconRow->getIcon()->getContentSize());

    ListItemLayout* box = ListItemLayout::create2(Size(640, 100), "LAN box", "");
    EXPECT_EQ(box->getIcon(), nullptr);
    EXPECT_EQ(box->getString(), "Unknow");
    // With its anchor at the right edge, the value ends at x = 550 and a longer one grows to the
    // left, away from the arrow's side.
    EXPECT_EQ(box->getText()->getPosition(), Vec2(550, 50));
    EXPECT_EQ(box->getText()->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(box->getText()->getColor(), AppButtonColor);
    EXPECT_FLOAT_EQ(box->getText()->getFontSize(), 26);
    ASSERT_NE(box->getRightButton(), nullptr);
    box->loadIcon("icon.png"); // no icon: nothing
    // The replacement for an empty value has to hold for later changes as well as at creation.
    box->setString("");
    EXPECT_EQ(box->getString(), "Unknow");

    ListItemLayout* plain = ListItemLayout::create3(Size(640, 100), "Title", "Value");
    EXPECT_EQ(plain->getRightButton(), nullptr);
    ListItemLayout* lines = ListItemLayout::create4(Size(640, 100), "Upper", "Lower");
    // Two lines share the 100 high row at a quarter and three quarters of its height, 25 and 75.
    // The upper text is the first child, so this check depends on the order in which children are
    // added.
    EXPECT_EQ(lines->getText()->getPosition(), Vec2(550, 25));
    EXPECT_EQ(lines->getChildren().at(0)->getPosition(), Vec2(30, 75));

    // Separator along the bottom, from the margin to W - margin.
    Node* separator = box->getChildren().back();
    EXPECT_SIZE_EQ(640, 1, separator->getContentSize());
    EXPECT_EQ(separator->getChildren().at(0)->getPosition(), Vec2(30, 0));

    // The rows go at y = 730, 620, 510 and 400: each is 100 high, which leaves a gap of 10 between
    // them.
    float y = 840;
    for (ListItemLayout* row : {iconRow, box, plain, lines}) {
        y -= 110;
        row->setPosition(Vec2(0, y));
        scene->addChild(row);
    }
    // Selecting one row puts the shade next to unshaded rows in the screenshot.
    box->setItemType(ListItemLayout::SELECTED);
    screenshot("list_item_rows.png");
}

TEST_F(ListItemLayoutInputGLTest, ALandscapeWindowHalvesTheSeparator) {
    // WINSIZE has to change before the row is created, since the separator gets its width then.
    // The row itself is still 640 wide, so the halving comes from the window's shape: 640 / 2 =
    // 320, less a margin of 30 at both ends gives a line of 260.
    WINSIZE = Size(1136, 640);
    ListItemLayout* row = ListItemLayout::create2(Size(640, 100), "Wide", "x");
    Node* separator = row->getChildren().back();
    EXPECT_SIZE_EQ(320, 1, separator->getContentSize());
    EXPECT_SIZE_EQ(260, 1, separator->getChildren().at(0)->getContentSize());
}

TEST_F(ListItemLayoutInputGLTest, StatesSwitchTouchAndTheSelectedShade) {
    ListItemLayout* row = ListItemLayout::create2(Size(640, 100), "Box", "1");
    // The touch switch is read rather than assumed. Setting the state a row already has returns
    // early and leaves the switch as creation left it, whereas coming back to NORMAL from SELECTED
    // finds it on.
    const bool initialTouch = row->isTouchEnabled();
    row->setItemType(ListItemLayout::NORMAL); // already normal: nothing
    EXPECT_EQ(row->isTouchEnabled(), initialTouch);
    row->setItemType(ListItemLayout::SELECTED);
    EXPECT_TRUE(row->isTouchEnabled());
    EXPECT_EQ(row->getBackGroundColorOpacity(), 70);
    row->unSelectItem();
    EXPECT_EQ(row->getItemType(), ListItemLayout::NORMAL);
    EXPECT_TRUE(row->isTouchEnabled());
    EXPECT_EQ(row->getBackGroundColorOpacity(), 0);
    row->setItemType(ListItemLayout::DISABLED);
    EXPECT_FALSE(row->isTouchEnabled());
    // unSelectItem() acts on a selected row alone. If it reset every state, it would bring a
    // disabled row back to life.
    row->unSelectItem(); // not selected: nothing
    EXPECT_EQ(row->getItemType(), ListItemLayout::DISABLED);
}

TEST_F(ListItemLayoutInputGLTest, AnArrowClickReportsTheRowAndARowClickIsTheOwners) {
    ListItemLayout* row = ListItemLayout::create2(Size(640, 100), "Box", "1");
    row->setPosition(Vec2(0, 400));
    scene->addChild(row);
    std::vector<Ref*> arrows;
    row->addRightButtonClickCallback([&](Ref* sender) { arrows.push_back(sender); });
    // Nothing switches the arrow's touch on: a click on it reaches nothing.
    frame();
    tapOn(row->getRightButton());
    EXPECT_TRUE(arrows.empty());
    // Calling the handler directly stands in for a click that reaches the arrow. The button is
    // passed in, but the listener receives the row, so an owner can tell which row was meant.
    row->rightButtonCallback(row->getRightButton());
    EXPECT_EQ(arrows, std::vector<Ref*>{row});
    // The owner switches the row's touch on and listens to it, as the
    // binding wizard does.
    int rowClicks = 0;
    row->setTouchEnabled(true);
    row->addClickEventListener([&](Ref*) { ++rowClicks; });
    // The point is given in the row's own space, well left of the arrow at x = 610, and turned
    // into window coordinates for the tap.
    tap(row->convertToWorldSpace(Vec2(200, 50)));
    EXPECT_EQ(rowClicks, 1);
}

} // namespace
} // namespace tess::test
