// The inline error view: its line count rule and how the plate and the view
// grow with the text, and shrink back after a short one.
#include "app/widgets/ErrorMessageView.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

using ErrorMessageViewGLTest = WidgetsGLTest;

// The count is the whole part of width over limit, plus one, plus the extra; a result above five
// gets one more. So 3.1 with 2 extra gives 3 + 1 + 2 = 6, hence 7, while 4.5 gives exactly 5 and
// stays.
TEST_F(ErrorMessageViewGLTest, TheLineCountAddsOneAndOneMoreBeyondFiveLines) {
    struct Case {
        float ratio; // text width / text limit
        int extra;
        int lines;
    };
    // Ratio 1.0 pins the boundary: a text exactly as wide as the limit already counts as 2 lines.
    for (const Case& c : {Case{3.1f, 0, 4}, Case{3.1f, 2, 7}, Case{1.0f, 0, 2}, Case{4.5f, 0, 5}, Case{5.2f, 0, 7},
                          Case{0.5f, 0, 1}}) {
        SCOPED_TRACE(c.ratio);
        // The limit is 81% of the width passed in, 405 for 500, so the ratio is scaled by both to
        // get a text width.
        EXPECT_EQ(ErrorMessageView::lineCount(c.ratio * 500 * 0.81f, 500, c.extra), c.lines);
    }
}

TEST_F(ErrorMessageViewGLTest, AShortMessageKeepsThePlateAndAddsTwentyToTheView) {
    ErrorMessageView* view = ErrorMessageView::create(Size(600, 50), "Wrong code", 0);
    ASSERT_NE(view, nullptr);
    EXPECT_SIZE_EQ(600, 70, view->getContentSize());
    EXPECT_SIZE_EQ(540, 50, view->getBackground()->getContentSize());
    // Half of the view's final height of 70, so the plate is centred after the growth, not in the
    // 50 asked for.
    EXPECT_EQ(view->getBackground()->getPosition(), Vec2(300, 35));
    EXPECT_EQ(view->getErrorText()->getPosition(), Vec2(30, 25));
    EXPECT_EQ(view->getErrorText()->getTextColor(), Color4B::WHITE);
}

TEST_F(ErrorMessageViewGLTest, ALongMessageWrapsAndPlateAndViewGrowThenShrinkForAShortOne) {
    std::string text;
    while (ui::Text::create(text, FONT_Regular, app_size_small)->getContentSize().width <= 600 * 0.81f * 3.2f) {
        text += "The camera did not answer in time. ";
    }
    // Measured unwrapped. The loop may overshoot 3.2 limits by up to one sentence, so the line
    // count is computed from this width instead of being fixed.
    const float width = ui::Text::create(text, FONT_Regular, app_size_small)->getContentSize().width;
    const int lines = ErrorMessageView::lineCount(width, 600, 0);
    ErrorMessageView* view = ErrorMessageView::create(Size(600, 50), text, 0);
    EXPECT_FALSE(view->getErrorText()->isIgnoreContentAdaptWithSize());
    EXPECT_FLOAT_EQ(view->getErrorText()->getTextAreaSize().width, 486);
    EXPECT_FLOAT_EQ(view->getErrorText()->getTextAreaSize().height, lines * 22.0f);
    EXPECT_FLOAT_EQ(view->getBackground()->getContentSize().height, lines * 22.0f + 20);
    EXPECT_FLOAT_EQ(view->getContentSize().height, lines * 22.0f + 50);

    view->setErrorText("Short");
    // One line is 22 high, the plate adds 20 and the view 30 more: 42 and 62, below the 50 and 70
    // of a view created with a short text.
    EXPECT_FLOAT_EQ(view->getErrorText()->getTextAreaSize().height, 22);
    EXPECT_FLOAT_EQ(view->getBackground()->getContentSize().height, 42);
    EXPECT_FLOAT_EQ(view->getContentSize().height, 62);
    EXPECT_EQ(view->getBackground()->getPosition(), Vec2(300, 31));

    view->hideErrorView();
    EXPECT_FALSE(view->getBackground()->isVisible());
    // Hiding affects the plate's visibility only; the view keeps its height, so a layout around it
    // would not move.
    EXPECT_FLOAT_EQ(view->getContentSize().height, 62);
    view->showErrorView();
    EXPECT_TRUE(view->getBackground()->isVisible());
}

TEST_F(ErrorMessageViewGLTest, FourLinesGiveAPlate108AndAView138High) {
    std::string text;
    // Between 3 and 4 text limits wide: 4 lines.
    while (ui::Text::create(text, FONT_Regular, app_size_small)->getContentSize().width <= 600 * 0.81f * 3.05f) {
        text += "Sensor offline. ";
    }
    // The last sentence added must not carry the text to 4 limits, where the count would become 5.
    ASSERT_LT(ui::Text::create(text, FONT_Regular, app_size_small)->getContentSize().width, 600 * 0.81f * 4);
    ErrorMessageView* view = ErrorMessageView::create(Size(600, 50), text, 0);
    // 4 * 22 + 20 = 108, and 30 more for the view.
    EXPECT_FLOAT_EQ(view->getBackground()->getContentSize().height, 108);
    EXPECT_FLOAT_EQ(view->getContentSize().height, 138);
}

} // namespace
} // namespace tess::test
