// Buttons sized to their own title when they enter a scene: exactly the
// title without images, the title plus the margin at the standard height
// with images, unchanged with an empty title.
#include "app/widgets/TextButton.h"

#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

using TextButtonGLTest = RowsGLTest;

TEST_F(TextButtonGLTest, AButtonWithoutImagesTakesItsTitlesSize) {
    TextButton* button = TextButton::create();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitle()->getName(), "NoImage");
    EXPECT_TRUE(button->isScale9Enabled());
    button->setTitleText("Refresh");
    button->setTitleFontSize(30);
    button->setTitleFontName(FONT_Regular);
    button->setTitleColor(Color3B(10, 20, 30));
    EXPECT_EQ(button->getTitleText(), "Refresh");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 30);
    EXPECT_EQ(button->getTitleFontName(), FONT_Regular);
    EXPECT_EQ(button->getTitleColor(), Color3B(10, 20, 30));
    EXPECT_EQ(button->getTitle()->getTextColor(), Color4B(10, 20, 30, 255));
    // The engine button's own title is another one.
    EXPECT_EQ(static_cast<ui::Button*>(button)->getTitleText(), "");

    button->setPosition(Vec2(320, 400));
    scene->addChild(button);
    const Size title = button->getTitle()->getContentSize();
    EXPECT_SIZE_EQ(title.width, title.height, button->getContentSize());
    EXPECT_EQ(button->getTitle()->getPosition(), Vec2(title.width / 2, title.height / 2));

    // A title changed on screen keeps the old size until sized again.
    button->setTitleText("Refresh all cameras");
    EXPECT_SIZE_EQ(title.width, title.height, button->getContentSize());
    button->updateButtonContentSize();
    EXPECT_GT(button->getContentSize().width, title.width);
    screenshot("text_button.png");
}

TEST_F(TextButtonGLTest, AButtonWithImagesAddsTheMarginAtTheStandardHeight) {
    picture("plate.png", 40, 40, "#3060c0");
    TextButton* button = TextButton::create("plate.png", "", "");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitle()->getName(), "");
    button->setTitleText("Save");
    button->setScale9Enabled(true);
    scene->addChild(button);
    const float titleWidth = button->getTitle()->getContentSize().width;
    EXPECT_SIZE_EQ(titleWidth + 60, 80, button->getContentSize());
    EXPECT_EQ(button->getTitle()->getPosition(), Vec2((titleWidth + 60) / 2, 40));

    // Renamed, a button without images sizes itself the same way.
    TextButton* renamed = TextButton::create();
    renamed->setTitleText("Save");
    renamed->getTitle()->setName("Other");
    scene->addChild(renamed);
    EXPECT_SIZE_EQ(titleWidth + 60, 80, renamed->getContentSize());

    // An empty title keeps the size; the title still goes to the middle.
    TextButton* empty = TextButton::create();
    empty->setContentSize(Size(50, 30));
    scene->addChild(empty);
    EXPECT_SIZE_EQ(50, 30, empty->getContentSize());
    EXPECT_EQ(empty->getTitle()->getPosition(), Vec2(25, 15));
    empty->setTitlePosition(Vec2(1, 2));
    EXPECT_EQ(empty->getTitle()->getPosition(), Vec2(1, 2));
}

} // namespace
} // namespace tess::test
