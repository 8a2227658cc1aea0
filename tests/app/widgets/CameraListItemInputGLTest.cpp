// Camera rows: taps on the row or its arrow report the row itself, and the
// three looks with the taps they allow.
#include "app/widgets/CameraListItem.h"

#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

using CameraListItemInputGLTest = IconRowsGLTest;

TEST_F(CameraListItemInputGLTest, CameraRowsReportRowAndArrowTapsAndTakeThreeLooks) {
    std::vector<Ref*> selects, deletes;
    CameraListItem* row = CameraListItem::create(Size(640, 100), "Garage", [&](Ref* s) { selects.push_back(s); });
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getNameText(), "Garage");
    EXPECT_EQ(row->getItemType(), CameraListItem::NORMAL);
    EXPECT_TRUE(row->isClippingEnabled());
    EXPECT_EQ(row->getBackGroundColor(), Color3B::WHITE);
    EXPECT_EQ(row->getBackGroundColorOpacity(), 0);
    EXPECT_EQ(row->getNameWidget()->getLocalZOrder(), 3);
    row->adddeleteClickCallback([&](Ref* s) { deletes.push_back(s); });
    row->setPosition(Vec2(0, 400));
    scene->addChild(row);
    frame();

    tap(row->convertToWorldSpace(Vec2(200, 50)));
    EXPECT_EQ(selects, std::vector<Ref*>{row});
    tapOn(row->getDeleteImage());
    EXPECT_EQ(deletes, std::vector<Ref*>{row});
    EXPECT_EQ(selects.size(), 1u); // the arrow swallowed its tap

    row->setItemType(CameraListItem::SELECTED);
    EXPECT_EQ(row->getBackGroundColorOpacity(), 70);
    screenshot("camera_list_item_selected.png");
    row->unSelectItem();
    EXPECT_EQ(row->getItemType(), CameraListItem::NORMAL);
    EXPECT_EQ(row->getBackGroundColorOpacity(), 0);

    row->setItemType(CameraListItem::DISABLED);
    EXPECT_EQ(row->getNameWidget()->getOpacity(), 100);
    EXPECT_EQ(row->getDeleteImage()->getOpacity(), 100);
    tap(row->convertToWorldSpace(Vec2(200, 50)));
    EXPECT_EQ(selects.size(), 1u); // a disabled row takes no taps
    row->unSelectItem();
    EXPECT_EQ(row->getItemType(), CameraListItem::DISABLED);

    // An unknown type is recorded and leaves the look; the previous type
    // then restyles the row.
    row->setItemType(static_cast<CameraListItem::ItemType>(7));
    EXPECT_EQ(row->getItemType(), 7);
    EXPECT_FALSE(row->isTouchEnabled());
    row->setItemType(CameraListItem::DISABLED);
    EXPECT_FALSE(row->isTouchEnabled());
    row->setItemType(CameraListItem::NORMAL);
    EXPECT_EQ(row->getNameWidget()->getOpacity(), 255);
    tap(row->convertToWorldSpace(Vec2(200, 50)));
    EXPECT_EQ(selects.size(), 2u);
}

} // namespace
} // namespace tess::test
