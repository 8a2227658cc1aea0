// Edit rows: arrow taps report the row itself, "Unknow" for an empty text,
// and separators as wide as the row, or half of it in a landscape window.
#include "app/widgets/EditItem.h"

#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

using EditItemInputGLTest = IconRowsGLTest;

TEST_F(EditItemInputGLTest, EditRowsReportArrowTapsWithTheRow) {
    EditItem* row = EditItem::create(Size(640, 90), "Weekday schedule");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getString(), "Weekday schedule");
    EXPECT_EQ(row->getText()->getPosition(), Vec2(30 + 40 + 40, 45));
    EXPECT_EQ(row->getSetButton()->getPosition(), Vec2(610, 45));
    row->setPosition(Vec2(0, 500));
    scene->addChild(row);
    frame();
    tapOn(row->getSetButton()); // no callback yet: nothing
    std::vector<Ref*> sets, deletes;
    row->addsetClickCallback([&](Ref* sender) { sets.push_back(sender); });
    row->adddeleteClickCallback([&](Ref* sender) { deletes.push_back(sender); });
    tapOn(row->getSetButton());
    EXPECT_EQ(sets, std::vector<Ref*>{row});
    EXPECT_TRUE(deletes.empty()); // nothing in the row runs it
    row->deletebuttonCallback(row->getSetButton());
    EXPECT_EQ(deletes, std::vector<Ref*>{row});

    row->setString("");
    EXPECT_EQ(row->getString(), "Unknow");
    // Lines at the bottom and top edges, as wide as the row.
    ssize_t lines = 0;
    for (Node* child : row->getChildren()) {
        if (child->getContentSize().height == 1) {
            EXPECT_FLOAT_EQ(child->getContentSize().width, 640);
            EXPECT_FLOAT_EQ(child->getPositionX(), 0);
            ++lines;
        }
    }
    EXPECT_EQ(lines, 2);
    screenshot("edit_item.png");

    WINSIZE = Size(1136, 640);
    EditItem* wide = EditItem::create(Size(640, 90), "x");
    for (Node* child : wide->getChildren()) {
        if (child->getContentSize().height == 1) {
            EXPECT_FLOAT_EQ(child->getContentSize().width, 320);
            EXPECT_FLOAT_EQ(child->getPositionX(), 160);
        }
    }
}

} // namespace
} // namespace tess::test
