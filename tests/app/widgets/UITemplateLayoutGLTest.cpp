// Template rows: each loader's arrangement and wrapping, the separator
// lines, and the label setters that skip labels a loader did not make.
#include "app/widgets/UITemplateLayout.h"

#include "app/widgets/CustomText.h"
#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

// Calls the loaders of UITemplateLayout one by one and reads back the row's size and the position,
// font and colour of its labels. Expected widths and heights of texts come from natural and
// wrapped, which lay the same text out in a plain label, so they follow the font and are not fixed
// numbers. This text is the one used wherever a row has to wrap. The last test only places rows
// under each other and takes a picture.
const char* const kLong =
    "A long message that cannot fit on one line of the row, so it wraps onto the next lines of the row";

// The label gets no dimensions, so the text stays on one line and the result is its unwrapped
// width. A label that cannot be made gives -1, which no real width equals.
float natural(const std::string& text, float size) {
    Label* label = Label::createWithTTF(text, FONT_Regular, size);
    return label ? label->getContentSize().width : -1;
}

// A fixed width with a height of 0 lets the label break lines and grow as high as it needs; that
// height is the result, or -1 when no label could be made.
float wrapped(const std::string& text, float size, float width) {
    Label* label = Label::createWithTTF(text, FONT_Regular, size, Size(width, 0));
    return label ? label->getContentSize().height : -1;
}

using UITemplateLayoutGLTest = RowsGLTest;

TEST_F(UITemplateLayoutGLTest, SeparatorLinesAreInsetByTheIndentAtBothEnds) {
    UITemplateLayout* row = UITemplateLayout::CreateLine(Size(640, 1), Color3B(1, 2, 3), 100, 30);
    ASSERT_NE(row, nullptr);
    EXPECT_SIZE_EQ(640, 1, row->getContentSize());
    EXPECT_EQ(row->getAnchorPoint(), Vec2::ZERO);
    ASSERT_EQ(row->getChildrenCount(), 1u);
    // The colour sits on a child and not on the row, so the row keeps its full width for layout
    // while the visible part is shorter.
    auto* line = dynamic_cast<ui::Layout*>(row->getChildren().at(0));
    ASSERT_NE(line, nullptr);
    // The indent is taken off both ends: 640 - 2 * 30 = 580, starting at x 30.
    EXPECT_SIZE_EQ(580, 1, line->getContentSize());
    EXPECT_EQ(line->getPosition(), Vec2(30, 0));
    EXPECT_EQ(line->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(line->getBackGroundColor(), Color3B(1, 2, 3));
    EXPECT_EQ(line->getBackGroundColorOpacity(), 100);

    UITemplateLayout* full = UITemplateLayout::CreateLine(Size(200, 2), Color3B::WHITE, 255, 0);
    // With an indent of 0 the visible line is as wide as the row.
    EXPECT_SIZE_EQ(200, 2, full->getChildren().at(0)->getContentSize());

    UITemplateLayout* bar = UITemplateLayout::CreateLine2(Size(300, 8), Color3B(9, 8, 7), 50);
    ASSERT_NE(bar, nullptr);
    // This second form paints the row itself and has no child. Its anchor is at the middle of the
    // left edge, so its position means the middle of the bar's thickness and not its lower edge.
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(bar->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(bar->getBackGroundColor(), Color3B(9, 8, 7));
    EXPECT_EQ(bar->getBackGroundColorOpacity(), 50);
}

TEST_F(UITemplateLayoutGLTest, TwoLabelRowsPlaceLeftAndRightTextsAndTheOptionalButton) {
    UITemplateLayout* row = UITemplateLayout::create();
    row->loadLayout(Size(600, 80), "Name", "Value", false);
    EXPECT_EQ(row->getButton(), nullptr);
    ASSERT_NE(row->getLeftLabelWidget(), nullptr);
    ASSERT_NE(row->getRightLabelWidget(), nullptr);
    EXPECT_EQ(row->getCenterLabelWidget(), nullptr);
    EXPECT_EQ(row->getLeftLabelWidget()->getPosition(), Vec2(30, 40));
    // The right text ends 30 before the row's end, 600 - 30 = 570, and both texts sit at half the
    // height, 80 / 2 = 40.
    EXPECT_EQ(row->getRightLabelWidget()->getPosition(), Vec2(570, 40));
    EXPECT_EQ(row->getLeftLabelWidget()->getAnchorPoint(), Vec2(0, 0.5f));
    // Anchored at its right edge, the right text grows towards the middle when it gets longer, and
    // the margin stays as it is.
    EXPECT_EQ(row->getRightLabelWidget()->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_FLOAT_EQ(row->getLeftLabelWidget()->getFontSize(), 22);
    EXPECT_EQ(row->getLeftLabel(), "Name");
    EXPECT_EQ(row->getRightLabel(), "Value");

    UITemplateLayout* buttoned = UITemplateLayout::create();
    buttoned->loadLayout3(Size(600, 80), "Left", "Right", true);
    ASSERT_NE(buttoned->getButton(), nullptr);
    EXPECT_EQ(buttoned->getChildren().at(0), buttoned->getButton()); // drawn below the labels
    EXPECT_SIZE_EQ(600, 80, buttoned->getButton()->getContentSize());
    // As large as the row and centred in it, the button takes presses anywhere on the row; a zoom
    // scale of 0 keeps the row from growing under the finger.
    EXPECT_EQ(buttoned->getButton()->getPosition(), Vec2(300, 40));
    EXPECT_FLOAT_EQ(buttoned->getButton()->getZoomScale(), 0);
    EXPECT_EQ(buttoned->getLeftLabelWidget()->getPositionX(), 30);
    EXPECT_EQ(buttoned->getRightLabelWidget()->getPositionX(), 570);

    UITemplateLayout* record = UITemplateLayout::create();
    record->loadLayout(Size(600, 66), UITemplateData{"Port", "554"});
    // The record's first field becomes the left text and its second the right one; this form takes
    // no button flag and makes no button.
    EXPECT_EQ(record->getLeftLabel(), "Port");
    EXPECT_EQ(record->getRightLabel(), "554");
    EXPECT_EQ(record->getButton(), nullptr);

    // Colours: the 3-byte forms tint, the 4-byte forms set the text colour;
    // the row-wide tint skips the missing centre label.
    row->setTextColor(Color3B(10, 20, 30));
    EXPECT_EQ(row->getLeftLabelWidget()->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(row->getRightLabelWidget()->getColor(), Color3B(10, 20, 30));
    row->setLeftLabelColor(Color4B(1, 2, 3, 4));
    // The text colour is compared with its fourth byte, the opacity, which the 3-byte tint above
    // does not carry.
    EXPECT_EQ(row->getLeftLabelWidget()->getTextColor(), Color4B(1, 2, 3, 4));
    row->setTextSize(18);
    EXPECT_FLOAT_EQ(row->getRightLabelWidget()->getFontSize(), 18);
    // No setter resizes the row.
    EXPECT_SIZE_EQ(600, 80, row->getContentSize());
}

TEST_F(UITemplateLayoutGLTest, CentreRowsWrapBeyondTheirLimitAndTakeTheWrappedHeight) {
    UITemplateLayout* fits = UITemplateLayout::create();
    fits->loadCenterLayout2(Size(580, 100), "Short", 24);
    // A text that fits leaves the given size alone, and its label is centred in it: 580 / 2 = 290
    // and 100 / 2 = 50.
    EXPECT_SIZE_EQ(580, 100, fits->getContentSize());
    CustomText* label = fits->getCenterLabelWidget();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getPosition(), Vec2(290, 50));
    EXPECT_EQ(label->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getTextVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_FALSE(label->isAutoHeight());

    // Wider than the row less two margins: wrapped at 0.9 of the row and the
    // row takes the text's height, here lower than the given 300.
    UITemplateLayout* wraps = UITemplateLayout::create();
    wraps->loadCenterLayout2(Size(580, 300), kLong, 24);
    label = wraps->getCenterLabelWidget();
    EXPECT_TRUE(label->isAutoHeight());
    const float height = wrapped(kLong, 24, 580 * 0.9f);
    // The label is given 0.9 * 580 = 522 units to wrap in, while the row below keeps its full
    // width of 580.
    EXPECT_SIZE_EQ(580 * 0.9f, height, label->getTextAreaSize());
    EXPECT_SIZE_EQ(580, height, wraps->getContentSize());
    // Makes sure that the row really shrank from 300; without this the comparison above could also
    // hold for a row that had kept its height.
    EXPECT_LT(height, 300);
    EXPECT_EQ(label->getPosition(), Vec2(290, height / 2));

    // The small-text loader ignores its number and uses the small size.
    UITemplateLayout* small = UITemplateLayout::create();
    small->loadCenterLayout(Size(580, 60), "Hello", 99);
    EXPECT_FLOAT_EQ(small->getCenterLabelWidget()->getFontSize(), 22);
    small->setCenterLabelSize(30);
    EXPECT_FLOAT_EQ(small->getCenterLabelWidget()->getFontSize(), 30);
    // The larger font set afterwards does not change the row's height, which was settled when it
    // was loaded.
    EXPECT_SIZE_EQ(580, 60, small->getContentSize());

    // Left-label operations on a centre row do nothing.
    EXPECT_EQ(fits->getLeftLabel(), "");
    fits->setLeftLabelSize(40);
    fits->setLeftLabel("x");
    // Setting a text must not create the missing label either, so the getter still gives an empty
    // string.
    EXPECT_EQ(fits->getLeftLabel(), "");

    UITemplateLayout* background = UITemplateLayout::create();
    background->loadCenterBGLayout(Size(400, 50), "On a picture", "pub_bu_white.png");
    EXPECT_EQ(background->getCenterLabelWidget()->getTextColor(), Color4B::WHITE);
    // With nine-slice scaling the picture's corners keep their shape when it is stretched to the
    // row's size.
    EXPECT_TRUE(background->isBackGroundImageScale9Enabled());
}

TEST_F(UITemplateLayoutGLTest, LeftRowsUseTheRowHeightAsFontSizeAndWrapAtTheirLimits) {
    UITemplateLayout* offset = UITemplateLayout::create();
    offset->loadLeftLayout4(Size(600, 24), "Indented", 10);
    CustomText* label = offset->getLeftLabelWidget();
    ASSERT_NE(label, nullptr);
    // The offset of 10 is added to the usual margin of 30, giving x 40; y is half of the row's 24.
    EXPECT_EQ(label->getPosition(), Vec2(40, 12));
    EXPECT_FLOAT_EQ(label->getFontSize(), 24);
    EXPECT_EQ(label->getTextColor(), Color4B::WHITE);
    EXPECT_SIZE_EQ(600, 24, offset->getContentSize());

    // Always wrapped: even a short text gives the row its one-line height.
    UITemplateLayout* always = UITemplateLayout::create();
    always->loadLeftLayout5(Size(600, 24), "Short", 0);
    EXPECT_TRUE(always->getLeftLabelWidget()->isAutoHeight());
    // 540 is the row's 600 less a margin of 30 on each side. The height is measured and not taken
    // as 24, since a line of text need not be exactly as high as its font size.
    EXPECT_FLOAT_EQ(always->getContentSize().height, wrapped("Short", 24, 540));
    EXPECT_EQ(always->getLeftLabelWidget()->getPositionX(), 30);

    UITemplateLayout* margin = UITemplateLayout::create();
    margin->loadLeftLayout3(Size(600, 24), kLong, 0);
    EXPECT_FLOAT_EQ(margin->getContentSize().height, wrapped(kLong, 24, 540));
    // Twice the given height of 24 is 48, so passing it shows that the row grew with the text.
    EXPECT_GT(margin->getContentSize().height, 48);
    EXPECT_EQ(margin->getLeftLabelWidget()->getPosition(), Vec2(30, margin->getContentSize().height / 2));

    UITemplateLayout* small = UITemplateLayout::create();
    small->loadLeftLayout2(Size(600, 50), "Small", 0);
    // This loader takes the small size 22 and not the row height of 50.
    EXPECT_FLOAT_EQ(small->getLeftLabelWidget()->getFontSize(), 22);
    EXPECT_EQ(small->getLeftLabelWidget()->getPositionX(), 30);
}

TEST_F(UITemplateLayoutGLTest, TagRowsCountLinesFromTheNaturalWidth) {
    // A text 1.5 times the wrap width: 1.5 + 2 lines, cut to 3.
    const float size = 20;
    const float oneLine = natural("word ", size);
    std::string text;
    // The wrap width is 0.85 * 400 = 340, so words are added until the text is at least 510 wide
    // on one line.
    while (natural(text, size) < 1.5f * 0.85f * 400) {
        text += "word ";
    }
    const float w = natural(text, size);
    // The number of lines is an estimate from the width and not a count of real breaks: 510 / 340
    // + 2 = 3.5, cut to 3. It stays 3 until the text reaches 680, far more than the last added
    // word can overshoot.
    const int expectedLines = static_cast<int>(double(w) / (0.85 * 400) + 2);
    UITemplateLayout* row = UITemplateLayout::create();
    row->loadLeftTagLayout(Size(400, size), "1.", text, 0);
    EXPECT_EQ(expectedLines, 3) << oneLine;
    // Each estimated line is as high as the font size, so three lines of 20 make the row 60 high.
    EXPECT_SIZE_EQ(400, 3 * size, row->getContentSize());
    EXPECT_SIZE_EQ(0.85f * 400, 3 * size, row->getLeftLabelWidget()->getTextAreaSize());
    EXPECT_EQ(row->getLeftLabelWidget()->getPosition(), Vec2(40, 30));
    // The tag stays on the first line of the grown row.
    auto* tag = dynamic_cast<ui::Text*>(row->getChildren().at(0));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->getString(), "1.");
    // The tag is centred on the top line: 60 - 20 / 2 = 50. At half the row's height it would
    // stand beside the second line.
    EXPECT_EQ(tag->getPosition(), Vec2(20, 50));

    // More than 20 lines gets one more.
    std::string longer;
    // 19.2 wrap widths plus 2 give 21.2, cut to 21, just past the limit of 20.
    while (natural(longer, size) < 19.2f * 0.85f * 400) {
        longer += "word ";
    }
    UITemplateLayout* tall = UITemplateLayout::create();
    tall->loadLeftTagLayout(Size(400, size), "*", longer, 0);
    const int lines = static_cast<int>(double(natural(longer, size)) / (0.85 * 400) + 2);
    // Guards the case itself: with 20 lines or fewer the extra line would not be due, and the next
    // check would test the wrong rule.
    ASSERT_GT(lines, 20);
    // For 21 lines the row is 22 * 20 = 440 high.
    EXPECT_FLOAT_EQ(tall->getContentSize().height, (lines + 1) * size);

    UITemplateLayout* shortRow = UITemplateLayout::create();
    shortRow->loadLeftTagLayout(Size(400, size), "*", "Fits", 3);
    // A text that fits gets no estimate at all, so the two added lines do not apply and the row
    // keeps its height.
    EXPECT_SIZE_EQ(400, size, shortRow->getContentSize());
}

TEST_F(UITemplateLayoutGLTest, TitleRowsAreWindowWideAndShowTheSubtitleOnlyOnTwoLines) {
    UITemplateLayout* one = UITemplateLayout::create();
    one->loadTitleLayout(Size(10, 10), "Title", "Subtitle", false);
    // The given 10 by 10 is ignored; a title row is 640 by 80 whatever it is passed.
    EXPECT_SIZE_EQ(640, 80, one->getContentSize());
    // The subtitle is passed but no label is made for it, so the title is the only child.
    EXPECT_EQ(one->getChildrenCount(), 1u);
    EXPECT_EQ(one->getCenterLabelWidget()->getPosition(), Vec2(320, 40));
    EXPECT_EQ(one->getCenterLabelWidget()->getTextColor(), Color4B::BLUE);

    UITemplateLayout* two = UITemplateLayout::create();
    two->loadTitleLayout(Size(10, 10), "Title", "Subtitle", true);
    ASSERT_EQ(two->getChildrenCount(), 2u);
    // On two lines the title sits at three quarters of the 80 units and the subtitle at one
    // quarter, 60 and 20.
    EXPECT_EQ(two->getCenterLabelWidget()->getPosition(), Vec2(320, 60));
    EXPECT_EQ(two->getChildren().at(1)->getPosition(), Vec2(320, 20));
}

TEST_F(UITemplateLayoutGLTest, UnderlinedTitlesSpanTheirTextOrWrap) {
    UITemplateLayout* row = UITemplateLayout::create();
    row->loadLeftTitleLayout(Size(600, 30), "Heading", true, 0);
    ASSERT_EQ(row->getChildrenCount(), 2u);
    // The underline is added before the text, so it is child 0 and is drawn beneath it.
    auto* underline = dynamic_cast<LayerColor*>(row->getChildren().at(0));
    ASSERT_NE(underline, nullptr);
    EXPECT_FLOAT_EQ(underline->getContentSize().width, natural("Heading", 30));
    EXPECT_EQ(underline->getPosition(), Vec2(30, 0));
    EXPECT_EQ(row->getLeftLabelWidget()->getPosition(), Vec2(30, 15));

    UITemplateLayout* wide = UITemplateLayout::create();
    wide->loadLeftTitleLayout(Size(600, 30), kLong, true, 0);
    // Once the text wraps, the underline no longer follows its natural width but spans 0.88 * 600
    // = 528, a little less than the 540 the text wraps in.
    EXPECT_FLOAT_EQ(wide->getChildren().at(0)->getContentSize().width, 0.88f * 600);
    const float height = wide->getContentSize().height;
    EXPECT_FLOAT_EQ(height, wrapped(kLong, 30, 540));
    // The wrapped text stands 3 units below the middle of the row, while the single line above is
    // exactly centred.
    EXPECT_EQ(wide->getLeftLabelWidget()->getPosition(), Vec2(30, height / 2 - 3));
}

TEST_F(UITemplateLayoutGLTest, ARowOfEachLoaderLooksRight) {
    float y = 840;
    auto place = [&](UITemplateLayout* row) {
        // Moves down by the row's height and a gap of 6. The first row, 60 high, lands at 840 - 66
        // = 774 and its separator at 771, in the middle of the gap. A row must be loaded before it
        // is placed, because its height is read here.
        y -= row->getContentSize().height + 6;
        row->setPosition(Vec2(20, y));
        scene->addChild(row);
        UITemplateLayout* line = UITemplateLayout::CreateLine(Size(600, 1), AppLineColor, 100, 30);
        line->setPosition(Vec2(20, y - 3));
        scene->addChild(line);
    };
    UITemplateLayout* a = UITemplateLayout::create();
    a->loadLayout3(Size(600, 60), "Camera name", "Front door", false);
    place(a);
    UITemplateLayout* b = UITemplateLayout::create();
    b->loadCenterLayout2(Size(600, 60), kLong, 24);
    place(b);
    UITemplateLayout* c = UITemplateLayout::create();
    c->loadLeftLayout4(Size(600, 24), "Left text at the margin", 0);
    place(c);
    UITemplateLayout* d = UITemplateLayout::create();
    d->loadLeftTagLayout(Size(600, 22), "1.", kLong, 0);
    place(d);
    UITemplateLayout* e = UITemplateLayout::create();
    // The size of 0 by 0 does no harm, since a title row sets its own size.
    e->loadTitleLayout(Size(0, 0), "Title", "and its subtitle", true);
    place(e);
    UITemplateLayout* f = UITemplateLayout::create();
    f->loadLeftTitleLayout(Size(600, 28), "Underlined heading", true, 0);
    place(f);
    screenshot("template_rows.png");
}

} // namespace
} // namespace tess::test
