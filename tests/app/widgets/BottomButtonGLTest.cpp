// The bottom button bar and the page dots laid out as the forms and the
// tutorial use them, and the bar's callbacks.
#include "app/widgets/BottomButton.h"
#include "app/widgets/BottomPaging.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

using BottomButtonGLTest = WidgetsGLTest;

TEST_F(BottomButtonGLTest, OneActionButtonSitsAtTheRightWithTheEmptyLeftOneBesideIt) {
    std::vector<Ref*> rights;
    BottomButton* bar = BottomButton::create(Size(640, 80), "", "Next", nullptr,
                                             [&](Ref* sender) { rights.push_back(sender); });
    ASSERT_NE(bar, nullptr);
    EXPECT_SIZE_EQ(640, 80, bar->getContentSize());
    ui::Button* right = bar->getRightButton();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getName(), "right");
    EXPECT_EQ(bar->getChildByName("right"), right);
    EXPECT_SIZE_EQ(200, 80, right->getContentSize());
    EXPECT_EQ(right->getPosition(), Vec2(508, 40));
    ui::Button* left = bar->getLeftButton();
    EXPECT_SIZE_EQ(0, 0, left->getContentSize());
    EXPECT_EQ(left->getPosition(), Vec2(388, 40));

    bar->rightBtnEvent(right);
    EXPECT_EQ(rights, std::vector<Ref*>{bar}) << "the bar, not the button";
    bar->leftBtnEvent(left); // no callback stored: nothing happens

    bar->setRightEnable(false);
    EXPECT_FALSE(right->isEnabled());
    EXPECT_FALSE(right->isBright());
    bar->setRightEnable(true);
    EXPECT_TRUE(right->isEnabled());
}

TEST_F(BottomButtonGLTest, TwoTextsPutTheLeftButtonTwentyUnitsLeftOfTheRightOne) {
    int lefts = 0;
    BottomButton* bar =
        BottomButton::create(Size(640, 80), "Skip", "Save", [&](Ref*) { ++lefts; }, nullptr);
    ui::Button* left = bar->getLeftButton();
    ui::Button* right = bar->getRightButton();
    const float leftWidth = left->getContentSize().width;
    EXPECT_GT(leftWidth, 60);
    EXPECT_FLOAT_EQ(left->getContentSize().height, 80);
    EXPECT_FLOAT_EQ(left->getPositionX(), 508 - 100 - 20 - leftWidth / 2);
    EXPECT_FLOAT_EQ(left->getPositionY(), right->getPositionY());
    bar->leftBtnEvent(left);
    EXPECT_EQ(lefts, 1);
}

TEST_F(BottomButtonGLTest, WithoutARightTextTheRightButtonKeepsItsPictureSizeAndTheLeftTakesItsPlace) {
    BottomButton* bar = BottomButton::create(Size(640, 80), "Back", "", nullptr, nullptr);
    ui::Button* right = bar->getRightButton();
    const Size picture = right->getNormalTextureSize();
    EXPECT_TRUE(right->getContentSize().equals(picture));
    ui::Button* left = bar->getLeftButton();
    EXPECT_FLOAT_EQ(left->getPositionX(), 640 * 0.95f - left->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(left->getPositionY(), 40);
}

using BottomPagingGLTest = WidgetsGLTest;

TEST_F(BottomPagingGLTest, DotsAreCentredInSquareCellsWithTheCurrentOneBright) {
    BottomPaging* dots = BottomPaging::create(Size(200, 40), 3, 2);
    ASSERT_NE(dots, nullptr);
    ASSERT_EQ(dots->getDots().size(), 3u);
    const float xs[] = {60, 100, 140};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dots->getDots()[i]->getPosition(), Vec2(xs[i], 20));
    }
    EXPECT_EQ(dots->getDots()[0]->getColor(), Color3B::GRAY);
    EXPECT_EQ(dots->getDots()[0]->getOpacity(), 180);
    EXPECT_EQ(dots->getDots()[1]->getColor(), Color3B::WHITE);
    EXPECT_EQ(dots->getDots()[1]->getOpacity(), 255);
    EXPECT_EQ(dots->getDots()[2]->getOpacity(), 180);

    dots->changePage(3);
    EXPECT_EQ(dots->getDots()[2]->getColor(), AppFontColor);
    EXPECT_EQ(dots->getDots()[2]->getOpacity(), 255);
    EXPECT_EQ(dots->getDots()[1]->getOpacity(), 180);
    for (int page : {0, 4}) {
        dots->changePage(page);
        for (ui::ImageView* dot : dots->getDots()) {
            EXPECT_EQ(dot->getOpacity(), 180) << page;
        }
    }
}

} // namespace
} // namespace tess::test
