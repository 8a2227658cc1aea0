// Texts that take their height from their wrapped string, and the clock
// text that refreshes itself every frame until it is stopped.
#include "app/widgets/CurrentTimeText.h"
#include "app/widgets/CustomText.h"

#include "engine/2d/Label.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

const char* const kLongText = "The quick brown fox jumps over the lazy dog again and again";

float wrappedHeight(const std::string& text, int size, float width) {
    Label* label = Label::createWithTTF(text, FONT_Regular, static_cast<float>(size), Size(width, 0));
    return label ? label->getContentSize().height : -1;
}

using CustomTextGLTest = RowsGLTest;

TEST_F(CustomTextGLTest, AutoHeightTakesTheWrappedHeightAtTheGivenWidth) {
    CustomText* text = CustomText::create(kLongText, FONT_Regular, 22);
    ASSERT_NE(text, nullptr);
    const Size natural = text->getContentSize();
    EXPECT_GT(natural.width, 400);
    // No area yet: the width is 0 and nothing is measured.
    text->setAutoHeight(true);
    EXPECT_TRUE(text->isAutoHeight());
    EXPECT_SIZE_EQ(natural.width, natural.height, text->getContentSize());

    text->ignoreContentAdaptWithSize(false);
    text->setTextAreaSize(Size(200, 10));
    const float expected = wrappedHeight(kLongText, 22, 200);
    EXPECT_GE(expected, 3 * natural.height * 0.9f); // at least three lines at that width
    EXPECT_SIZE_EQ(200, expected, text->getTextAreaSize());
    EXPECT_SIZE_EQ(200, expected, text->getContentSize());

    // A larger font measures again at the same width.
    text->setFontSize(30);
    EXPECT_FLOAT_EQ(text->getFontSize(), 30);
    EXPECT_SIZE_EQ(200, wrappedHeight(kLongText, 30, 200), text->getTextAreaSize());
    EXPECT_GT(text->getTextAreaSize().height, expected);

    // A new string is not measured until the area is set again.
    const float before = text->getTextAreaSize().height;
    text->setString("Short");
    EXPECT_FLOAT_EQ(text->getTextAreaSize().height, before);
    text->autoSize();
    EXPECT_FLOAT_EQ(text->getTextAreaSize().height, wrappedHeight("Short", 30, 200));
    text->setString(kLongText);
    text->autoSize();
    text->setPosition(Vec2(320, 426));
    scene->addChild(text);
    screenshot("custom_text_auto_height.png");
}

TEST_F(CustomTextGLTest, WithoutAutoHeightOrThroughTheBaseTheGivenHeightStays) {
    CustomText* text = CustomText::create(kLongText, FONT_Regular, 22);
    ASSERT_NE(text, nullptr);
    text->ignoreContentAdaptWithSize(false);
    text->setTextAreaSize(Size(200, 10));
    EXPECT_SIZE_EQ(200, 10, text->getTextAreaSize());

    text->setAutoHeight(true); // measures at the area's width at once
    EXPECT_FLOAT_EQ(text->getTextAreaSize().height, wrappedHeight(kLongText, 22, 200));
    ui::Text* base = text;
    base->setTextAreaSize(Size(300, 12));
    EXPECT_SIZE_EQ(300, 12, text->getTextAreaSize());
}

TEST_F(CustomTextGLTest, TheClockShowsTheTimeEveryFrameUntilStopped) {
    CurrentTimeText* clock = CurrentTimeText::create(FONT_Regular, app_size_small);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->getString(), "03/05/24 09:07:03");
    EXPECT_FALSE(clock->getStop());
    clock->setPosition(Vec2(320, 400));
    scene->addChild(clock);
    step(2.0);
    EXPECT_EQ(clock->getString(), "03/05/24 09:07:05");

    clock->setStop(true);
    EXPECT_TRUE(clock->getStop());
    step(3.0);
    EXPECT_EQ(clock->getString(), "03/05/24 09:07:05");

    clock->setStop(false);
    frame();
    EXPECT_EQ(clock->getString(), "03/05/24 09:07:08");
    screenshot("current_time_text.png");
}

} // namespace
} // namespace tess::test
