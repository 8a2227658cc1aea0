// The time-lapse interval picker under taps: a pick marks one item and
// reports the picker, a second pick moves the mark, the same pick reports
// again, the picker comes back with its mark, and a touch outside a band of
// 5 units above and below it closes it.
#include "app/widgets/SelectTimeView.h"

#include "app/widgets/SelectTimeItem.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

class SelectTimeViewGLTest : public PickerGLTest {
protected:
    void SetUp() override {
        PickerGLTest::SetUp();
        ASSERT_NE(window, nullptr) << GLTestWindow::lastError();
        fallbackPicture("video-select-time-bg-icon.png", 420, 220, "#303030");
        fallbackPicture("tool-unselect-icon.png", 60, 60, "#a0a0a0");
        fallbackPicture("tool-select-icon.png", 60, 60, "#20c020");
        picker = SelectTimeView::create(Size(10, 10));
        ASSERT_NE(picker, nullptr);
        picker->retain(); // kept across closing, as the camera view keeps it
        picker->setAnchorPoint(Vec2(0.5f, 0.5f));
        picker->setPosition(Vec2(320, 426));
        picker->addSelectItemCallback([this](Ref* sender) { reports.push_back(sender); });
        scene->addChild(picker, 100);
        frame();
        Node* background = picker->getChildByTag(255);
        ASSERT_NE(background, nullptr);
        for (int seconds : {60, 30, 10}) {
            items.push_back(dynamic_cast<SelectTimeItem*>(background->getChildByTag(seconds)));
            ASSERT_NE(items.back(), nullptr);
        }
    }
    void TearDown() override {
        picker->removeFromParent();
        picker->release();
        PickerGLTest::TearDown();
    }
    Vec2 centreOf(Node* node) const {
        const Size& size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    int markedCount() const {
        int marked = 0;
        for (SelectTimeItem* item : items) {
            marked += item->getSelectedIcon()->isVisible() ? 1 : 0;
        }
        return marked;
    }

    SelectTimeView* picker = nullptr;
    std::vector<SelectTimeItem*> items; // 60, 30, 10 seconds
    std::vector<Ref*> reports;
};

TEST_F(SelectTimeViewGLTest, ItemsSitOnTheBottomOfThePicturedBackground) {
    const Size size = picker->getContentSize();
    EXPECT_EQ(items[0]->getPosition(), Vec2(0, 20));
    EXPECT_EQ(items[1]->getPosition(), Vec2(size.width / 2, 20));
    EXPECT_EQ(items[1]->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(items[2]->getPosition(), Vec2(size.width - 130, 20));
    EXPECT_EQ(picker->getTitle()->getString(), "Timelapse");
    EXPECT_EQ(items[0]->getLabel()->getString(), "1 minute");
    EXPECT_EQ(items[1]->getLabel()->getString(), "30 seconds");
    EXPECT_EQ(items[2]->getLabel()->getString(), "10 seconds");
    EXPECT_EQ(picker->getSelectTime(), -1);
    EXPECT_EQ(markedCount(), 0);
}

TEST_F(SelectTimeViewGLTest, APickMarksOneItemAndReportsThePicker) {
    tap(centreOf(items[0]));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], picker);
    EXPECT_EQ(picker->getSelectTime(), 60);

    tap(centreOf(items[1]));
    EXPECT_EQ(picker->getSelectTime(), 30);
    EXPECT_EQ(markedCount(), 1);
    EXPECT_TRUE(items[1]->getSelectedIcon()->isVisible());
    EXPECT_EQ(reports.size(), 2u);
    screenshot("timelapse-30-seconds.png");

    // Closed by its owner and shown again: the pick is still marked, and
    // picking it again reports again.
    picker->removeFromParent();
    frame();
    scene->addChild(picker, 100);
    frame();
    EXPECT_TRUE(items[1]->getSelectedIcon()->isVisible());
    tap(centreOf(items[1]));
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(picker->getSelectTime(), 30);
}

TEST_F(SelectTimeViewGLTest, TouchesWithinFiveUnitsBelowCountAsInside) {
    const Rect box = picker->getBoundingBox();
    const float midX = box.getMinX() + box.size.width / 2;
    tap(Vec2(midX, box.getMinY() - 4));
    EXPECT_EQ(picker->getParent(), scene);
    tap(Vec2(midX, box.getMaxY() + 4));
    EXPECT_EQ(picker->getParent(), scene);
    tap(Vec2(midX, box.getMinY() - 6));
    EXPECT_EQ(picker->getParent(), nullptr);
    EXPECT_TRUE(reports.empty());

    // A touch that began inside the band and ends outside does not close.
    scene->addChild(picker, 100);
    frame();
    touchBegin(Vec2(midX, box.getMinY() - 2));
    touchEnd(Vec2(midX, box.getMinY() - 60));
    frame();
    EXPECT_EQ(picker->getParent(), scene);
    // Beside the picker, just left of its left edge, is outside.
    tap(Vec2(box.getMinX() - 1, box.getMinY() + 10));
    EXPECT_EQ(picker->getParent(), nullptr);
}

} // namespace
} // namespace tess::test
