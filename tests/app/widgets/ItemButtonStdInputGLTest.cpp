// The button row: its look from the row images, the title clipped to its
// area, the optional and replaceable icon, and clicks reported only when a
// callback was given.
#include "app/widgets/ItemButtonStd.h"

#include "engine/ui/UILayout.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

// Takes two rows through one scene: the first is made with a callback and an icon, the second with
// neither and is given icons afterwards. The sizes expected of the row and of the replaced icon
// match the pictures named in SetUp, so changing one there means changing its assertion as well.
class ItemButtonStdInputGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, which runs only because it is called here.
        RowsGLTest::SetUp();
        picture("ListView/ListView_Item_h100_N.png", 640, 100, "#202020");
        picture("ListView/ListView_Item_h100_S.png", 640, 100, "#505050");
        picture("res/toolbar_arrow2.png", 30, 20, "#c0c0c0");
        picture("bell.png", 40, 40, "#ffc000");
        picture("star.png", 30, 30, "#00c0ff");
    }
};

TEST_F(ItemButtonStdInputGLTest, ARowReportsClicksOnlyWithACallback) {
    int clicks = 0;
    ItemButtonStd* row = ItemButtonStd::createItem([&](Ref*) { ++clicks; }, "Notifications", "bell.png");
    ASSERT_NE(row, nullptr);
    EXPECT_SIZE_EQ(640, 100, row->getContentSize());
    EXPECT_FALSE(row->isScale9Enabled());
    ASSERT_NE(row->getIcon(), nullptr);
    // Half of the row's height of 100, both across and up.
    EXPECT_EQ(row->getIcon()->getPosition(), Vec2(50, 50));
    EXPECT_EQ(row->getTitle()->getString(), "Notifications");
    auto* area = dynamic_cast<ui::Layout*>(row->getTitle()->getParent());
    ASSERT_NE(area, nullptr);
    // The area starts at x 30 and is 440 wide, so titles are cut at x 470 of the row's 640.
    EXPECT_SIZE_EQ(440, 100, area->getContentSize());
    EXPECT_TRUE(area->isClippingEnabled());
    EXPECT_EQ(area->getPosition(), Vec2(30, 0));
    row->setPosition(Vec2(320, 500));
    scene->addChild(row);
    frame();
    tapOn(row);
    EXPECT_EQ(clicks, 1);
    row->setTilte("A title far too long to fit inside the title area of the row, so it is cut off");
    // The picture is for a person to look at; the clipping itself is asserted above through
    // isClippingEnabled.
    screenshot("button_row.png");

    ItemButtonStd* silent = ItemButtonStd::createItem(nullptr, "About", "");
    EXPECT_EQ(silent->getIcon(), nullptr);
    silent->setPosition(Vec2(320, 300));
    scene->addChild(silent);
    frame();
    tapOn(silent); // pressed look, nothing reported
    silent->setIcon("bell.png");
    ASSERT_NE(silent->getIcon(), nullptr);
    EXPECT_EQ(silent->getIcon()->getPosition(), Vec2(50, 50));
    ui::ImageView* first = silent->getIcon();
    // An unchanged child count after the swap shows that the old icon left the row instead of
    // staying beneath the new one.
    const ssize_t children = silent->getChildrenCount();
    silent->setIcon("star.png");
    EXPECT_NE(silent->getIcon(), first);
    EXPECT_EQ(silent->getChildrenCount(), children);
    // The star is 30 x 30 and the bell 40 x 40, so the size tells which picture is showing.
    EXPECT_SIZE_EQ(30, 30, silent->getIcon()->getContentSize());
}

} // namespace
} // namespace tess::test
