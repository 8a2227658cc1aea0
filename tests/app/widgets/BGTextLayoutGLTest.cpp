// Text blocks on a tinted or pictured background: the one-line and wrapped
// paths of each variant, the strict wrap test, the line count of the first
// variant, and the setters that measure nothing again.
#include "app/widgets/BGTextLayout.h"

#include "engine/2d/Label.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

// Long enough to need several lines at size 32 in the 522 wide text area, and to be cut at size 22
// when a one-line plate receives it.
const char* const kLong = "Exit delay time before the alarm sounds after the door has opened, in seconds";

// Width of the text on a single line: the label gets no area to wrap in, so a test can put a text
// right at a wrap limit, or past it, without knowing the font's metrics.
float natural(const std::string& text, int size) {
    Label* label = Label::createWithTTF(text, FONT_Regular, static_cast<float>(size));
    return label->getContentSize().width;
}
// Height of the text wrapped at `width`; the 0 leaves the height open, so the label grows with its
// lines. Expected block sizes are built on this instead of fixed pixels.
float ttfHeight(const std::string& text, int size, float width) {
    return Label::createWithTTF(text, FONT_Regular, static_cast<float>(size), Size(width, 0))->getContentSize().height;
}

class BGTextLayoutGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        // Plain white, so that a tint laid over it shows as the tint's own colour.
        picture("res/pub_bu_white.png", 20, 20, "#ffffff");
        picture("strip.png", 20, 20, "#404080");
    }
};

TEST_F(BGTextLayoutGLTest, TintedStripsKeepTheirSizeForShortTextsAndGrowForLongOnes) {
    BGTextLayout* strip = BGTextLayout::create4(Size(640, 80), AppButtonColor, 200, "Cameras", 22, 0);
    ASSERT_NE(strip, nullptr);
    EXPECT_SIZE_EQ(640, 80, strip->getContentSize());
    ui::ImageView* background = strip->getBackground();
    // 580 is 640 - 60, and 64 is 0.8 of the block's 80.
    EXPECT_SIZE_EQ(580, 64, background->getContentSize());
    EXPECT_EQ(background->getPosition(), Vec2(320, 40));
    EXPECT_EQ(background->getColor(), AppButtonColor);
    EXPECT_EQ(background->getOpacity(), 200);
    ui::Text* text = strip->getText();
    EXPECT_EQ(text->getParent(), background);
    // Counted inside the background, the text's parent: 29 is 0.05 of 580 and 32 is half of 64.
    EXPECT_EQ(text->getPosition(), Vec2(29, 32));
    EXPECT_EQ(text->getTextColor(), AppFontColor4B);

    BGTextLayout* tall = BGTextLayout::create4(Size(640, 80), AppButtonColor, 200, kLong, 32, 0);
    // The wrapped text sets every height here. Were it 80 high, the background would be 100, the
    // block 120 and the background's centre 60, leaving 10 free above and below it.
    const float measured = ttfHeight(kLong, 32, 0.9f * 580);
    EXPECT_SIZE_EQ(580, measured + 20, tall->getBackground()->getContentSize());
    EXPECT_SIZE_EQ(640, measured + 40, tall->getContentSize());
    EXPECT_SIZE_EQ(0.9f * 580, measured, tall->getText()->getTextAreaSize());
    EXPECT_EQ(tall->getBackground()->getPosition(), Vec2(320, (measured + 40) / 2));
    // The extra height is added to the measured one.
    BGTextLayout* extra = BGTextLayout::create4(Size(640, 80), AppButtonColor, 200, kLong, 32, 7);
    EXPECT_FLOAT_EQ(extra->getText()->getTextAreaSize().height, measured + 7);

    // The sixth variant keeps the block's size; its background may overhang.
    BGTextLayout* fixed = BGTextLayout::create6(Size(640, 80), AppButtonColor, 200, kLong, 32, 0);
    EXPECT_SIZE_EQ(640, 80, fixed->getContentSize());
    EXPECT_SIZE_EQ(580, measured + 20, fixed->getBackground()->getContentSize());
    // The centre stays at half of the fixed 80, so a taller background sticks out equally above
    // and below.
    EXPECT_EQ(fixed->getBackground()->getPosition(), Vec2(320, 40));
    EXPECT_FLOAT_EQ(fixed->getText()->getPositionX(), 4);

    BGTextLayout* atFour = BGTextLayout::create5(Size(640, 100), AppButtonColor, 200, "Security", 22, 0);
    EXPECT_SIZE_EQ(580, 80, atFour->getBackground()->getContentSize());
    EXPECT_EQ(atFour->getText()->getPosition(), Vec2(4, 40));

    float y = 840;
    // Stacks the blocks downwards for the screenshot, 10 apart: y drops by a block's own height
    // before it is placed, so the first, 80 high, lands at 750.
    for (BGTextLayout* block : {strip, tall, fixed, atFour}) {
        y -= block->getContentSize().height + 10;
        block->setPosition(Vec2(0, y));
        scene->addChild(block);
    }
    screenshot("bg_text_strips.png");
}

TEST_F(BGTextLayoutGLTest, TheWrapTestIsStrictlyGreaterAndAnEmptyTextStaysOnOneLine) {
    const std::string text = "Heading";
    // Dividing by the limit's share makes the text exactly as wide as the limit; a test for
    // greater or equal would wrap it.
    const float width = natural(text, 22) / 0.81f; // the first variants' limit is 0.81 W
    BGTextLayout* exact = BGTextLayout::create2(Size(width, 60), "strip.png", 255, text, 22, 0);
    // One-line path: background 0.9 W by F + 20, block F + 40 high.
    EXPECT_SIZE_EQ(0.9f * width, 42, exact->getBackground()->getContentSize());
    EXPECT_SIZE_EQ(width, 62, exact->getContentSize());
    EXPECT_EQ(exact->getText()->getTextColor(), Color4B::WHITE);

    BGTextLayout* empty = BGTextLayout::create3(Size(400, 60), "strip.png", 255, "", 22, 0);
    // The narrowing variant's one-line path: 0.9 of (W - 60), F + 20 high.
    EXPECT_SIZE_EQ(0.9f * 340, 42, empty->getBackground()->getContentSize());
    EXPECT_SIZE_EQ(400, 62, empty->getContentSize());
    // 0.9 of 340 is 306, and the text starts 0.05 of that in, at 15.3.
    EXPECT_FLOAT_EQ(empty->getText()->getPositionX(), 0.05f * 0.9f * 340);
}

TEST_F(BGTextLayoutGLTest, TheFirstVariantCountsLinesFromTheNaturalWidth) {
    std::string text;
    // Grows the text word by word until it is at least 1.5 limits wide, 607.5 here.
    while (natural(text, 20) < 1.5f * 0.81f * 500) {
        text += "word ";
    }
    const double ratio = natural(text, 20) / (0.81 * 500);
    // From 2.0 on, the sum below would reach 4 and the expected three lines would no longer hold.
    ASSERT_LT(ratio, 2.0);
    BGTextLayout* block = BGTextLayout::create(Size(500, 60), "strip.png", 255, text, 20, 1);
    // 1.5 + 1 + 1, cut to 3 lines.
    EXPECT_SIZE_EQ(0.81f * 500, 3 * 20 + 5, block->getText()->getTextAreaSize());
    EXPECT_SIZE_EQ(0.9f * 500, 3 * 20 + 20, block->getBackground()->getContentSize());
    EXPECT_SIZE_EQ(500, 3 * 20 + 40, block->getContentSize());
    // 25 is 0.05 of the block's 500, not of the background's 450; 40 is half of the background's
    // 80.
    EXPECT_EQ(block->getText()->getPosition(), Vec2(25, 40));
}

TEST_F(BGTextLayoutGLTest, SettersChangeTextAndVisibilityButNoSize) {
    BGTextLayout* block = BGTextLayout::create4(Size(640, 80), AppButtonColor, 200, "Short", 22, 0);
    block->setErrorText(kLong);
    // The plate keeps its one line: the text is cut with "..." to the line.
    const std::string shown = block->getText()->getString();
    // Stops the test before the subtractions below, which would wrap around for a string shorter
    // than the dots.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // What stands before the dots must be the unchanged start of the long text.
    EXPECT_EQ(std::string(kLong).find(shown.substr(0, shown.size() - 3)), 0u);
    EXPECT_LE(block->getText()->getPositionX() + block->getText()->getContentSize().width,
              block->getBackground()->getContentSize().width);
    // A text that fits is shown whole again: the earlier cut leaves nothing behind.
    block->setErrorText("Short again");
    EXPECT_EQ(block->getText()->getString(), "Short again");
    EXPECT_SIZE_EQ(640, 80, block->getContentSize());
    EXPECT_SIZE_EQ(580, 64, block->getBackground()->getContentSize());
    block->hideErrorView();
    // The text is the background's child, so hiding the background hides both while the block
    // keeps its place and size.
    EXPECT_FALSE(block->getBackground()->isVisible());
    EXPECT_SIZE_EQ(640, 80, block->getContentSize());
    block->showErrorView();
    EXPECT_TRUE(block->getBackground()->isVisible());
    block->setTextName("fonts/MS-PGothic.ttf");
    EXPECT_EQ(block->getText()->getFontName(), "fonts/MS-PGothic.ttf");
    EXPECT_SIZE_EQ(640, 80, block->getContentSize());
}

} // namespace
} // namespace tess::test
