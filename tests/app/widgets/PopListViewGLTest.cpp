// The pick list, its rows and the message boxes laid out in the design
// window of 640 x 960 and in a landscape one: list, button and title
// places, the height cap and its truncating sum, title wrapping, and the
// handlers that a tap or a button runs (called here as the list and the
// buttons call them).
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Label.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include "app/common/ShownText.h"
#include "app/widgets/UIUtils.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NodeTexts.h"

#include <algorithm>

namespace tess::test {
namespace {

using PopListViewGLTest = WidgetsGLTest;

// A plain layout that is no PopListItem, for rows of an exact height and for the case where a row
// cannot be ticked.
ui::Layout* spacer(float width, float height) {
    return UIUtils::createLayout(Size(width, height));
}

// Sizes are for the 640 x 960 window: the list stands centred at (320, 480) and is 560 x 880,
// which leaves 40 free on each side. Before refreshLayout() runs the list simply has its greatest
// height.
TEST_F(PopListViewGLTest, ThePickListFillsTheWindowWithADimmedBackgroundAndACappedList) {
    PopListView* list = PopListView::create();
    ASSERT_NE(list, nullptr);
    EXPECT_SIZE_EQ(640, 960, list->getContentSize());
    EXPECT_EQ(list->getLocalZOrder(), 110);
    EXPECT_EQ(list->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(list->getBackGroundColor(), Color3B::BLACK);
    EXPECT_EQ(list->getBackGroundColorOpacity(), 200);
    EXPECT_SIZE_EQ(560, 880, list->getListView()->getContentSize());
    EXPECT_EQ(list->getMaxListHeight(), 880);
    EXPECT_EQ(list->getLeftButton(), nullptr);
    EXPECT_EQ(list->getRightButton(), nullptr);
    EXPECT_EQ(list->getTitleLayout(), nullptr);

    // The list is not measured while rows are added. refreshLayout() takes the sum of the row
    // heights, so an empty list drops from 880 to 0, and each later batch of rows needs its own
    // call.
    list->refreshLayout();
    EXPECT_FLOAT_EQ(list->getListView()->getContentSize().height, 0) << "no rows";
    for (int i = 0; i < 3; ++i) {
        list->pushbackItem(spacer(560, 70.5f));
    }
    list->refreshLayout();
    // The fraction is dropped at each step of the sum: 0 + 70.5 gives 70, 70 + 70.5 gives 140, 140
    // + 70.5 gives 210. Truncating once at the end would give 211 from 211.5, so the half in the
    // row height is what tells the two apart.
    EXPECT_FLOAT_EQ(list->getListView()->getContentSize().height, 210) << "truncated after each row";
    // Seventeen text rows of 70 bring the sum to 210 + 1190 = 1400, well past the cap, so the next
    // height must be the cap of 880 and not the sum.
    for (int i = 0; i < 17; ++i) {
        list->pushbackShowString("Row " + std::to_string(i));
    }
    list->refreshLayout();
    EXPECT_FLOAT_EQ(list->getListView()->getContentSize().height, 880);
    EXPECT_EQ(list->getListView()->getPosition(), Vec2(320, 480));
    EXPECT_EQ(list->getItemList().size(), 20u);
}

TEST_F(PopListViewGLTest, TheTwoButtonBoxSplitsTheListWidthAndTheTypesMakeTheirButtons) {
    // The third argument is a title, which does not matter while the second is false. The last
    // argument false leaves out the black background that the plain pick list has.
    PopListView* box = PopListView::create(POP_LIST_TYPE_OK_CANCEL, false, "ignored", false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getBackGroundColorType(), ui::Layout::BackGroundColorType::NONE);
    // The button strip is 80 high and comes off the list's cap: 880 - 80 = 800.
    EXPECT_SIZE_EQ(560, 800, box->getListView()->getContentSize());
    EXPECT_EQ(box->getMaxListHeight(), 800);
    ASSERT_NE(box->getLeftButton(), nullptr);
    ASSERT_NE(box->getRightButton(), nullptr);
    // Three gaps of 30 come off the list's width and the rest is halved: (560 - 90) / 2 = 235.
    // Taken as centres, the places 187.5 and 452.5 make the buttons span 70 to 305 and 335 to 570,
    // inside a list that spans 40 to 600.
    EXPECT_SIZE_EQ(235, 80, box->getLeftButton()->getContentSize());
    EXPECT_EQ(box->getLeftButton()->getPosition(), Vec2(187.5f, 40));
    EXPECT_EQ(box->getRightButton()->getPosition(), Vec2(452.5f, 40));
    EXPECT_EQ(box->getLeftButton()->getTitleText(), "Cancel");
    EXPECT_EQ(box->getRightButton()->getTitleText(), "OK");
    EXPECT_EQ(box->getRightButton()->getTitleColor(), Color3B(106, 106, 106));
    EXPECT_FLOAT_EQ(box->getRightButton()->getZoomScale(), 0);

    // Which side a button is on depends on the type. A lone OK is the left button, though OK is
    // the right one in the two-button box, and a lone Cancel is the right button. Code that wants
    // OK must therefore know the type before it picks a getter.
    PopListView* ok = PopListView::create(POP_LIST_TYPE_OK, false, "", false);
    EXPECT_EQ(ok->getRightButton(), nullptr);
    EXPECT_EQ(ok->getLeftButton()->getTitleText(), "OK");
    EXPECT_SIZE_EQ(560, 80, ok->getLeftButton()->getContentSize());
    PopListView* cancel = PopListView::create(POP_LIST_TYPE_CANCEL, false, "", false);
    EXPECT_EQ(cancel->getLeftButton(), nullptr);
    EXPECT_EQ(cancel->getRightButton()->getTitleText(), "Cancel");
    // A type value that makes no button still gives the list the lower height of 800, so the
    // height does not tell whether a button exists. Callers have to check the getters for null.
    PopListView* odd = PopListView::create(static_cast<PopListType>(4), false, "", false);
    EXPECT_FLOAT_EQ(odd->getListView()->getContentSize().height, 800);
    EXPECT_EQ(odd->getLeftButton(), nullptr);
    EXPECT_EQ(odd->getRightButton(), nullptr);
    odd->setLeftButtonTitle("x"); // absent buttons: nothing happens
    odd->setButtonTextSize(20);
    odd->setButtonTextColor(Color3B::RED);
}

TEST_F(PopListViewGLTest, AWindowWiderThanHighHalvesTheBoxAndItsRows) {
    // The window is set before anything is created, because the widths are read straight after
    // creation. At 1200 x 800 the width is half the window, 600, while the 640 x 960 window gives
    // 560 and not 320. The row's height stays 70.
    design(1200, 800);
    PopListView* list = PopListView::create();
    EXPECT_FLOAT_EQ(list->getListView()->getContentSize().width, 600);
    PopListItem* row = PopListItem::create("Wide");
    EXPECT_SIZE_EQ(600, 70, row->getContentSize());
}

TEST_F(PopListViewGLTest, ARowHasItsTickBoxesAndTextAtFixedPlaces) {
    PopListItem* row = PopListItem::create("Living room");
    ASSERT_NE(row, nullptr);
    EXPECT_SIZE_EQ(560, 70, row->getContentSize());
    // Places follow the row's size of 560 x 70: the tick boxes at a tenth of the width (56), the
    // text at a fifth (112), all at half the height (35). Both tick images share one spot, so a
    // tick shows by visibility alone.
    EXPECT_EQ(row->getUnselectedImage()->getPosition(), Vec2(56, 35));
    EXPECT_EQ(row->getSelectedImage()->getPosition(), Vec2(56, 35));
    EXPECT_EQ(row->getTextLabel()->getPosition(), Vec2(112, 35));
    EXPECT_FLOAT_EQ(row->getTextLabel()->getFontSize(), 28);
    EXPECT_EQ(row->getTextLabel()->getTextColor(), Color4B::BLACK);
    EXPECT_SIZE_EQ(560, 70, row->getBackgroundButton()->getContentSize());
    EXPECT_EQ(row->getString(), "Living room");
    EXPECT_FALSE(row->getSelectedImage()->isVisible());
    row->setSelStatus(true);
    // The second call with the same value shows that the status is set and not toggled: the tick
    // must still be visible after it.
    row->setSelStatus(true);
    EXPECT_TRUE(row->getSelectedImage()->isVisible());
    row->setSelStatus(false);
    EXPECT_FALSE(row->getSelectedImage()->isVisible());
    EXPECT_EQ(PopListItem::create("")->getString(), "");
}

TEST_F(PopListViewGLTest, TheMessageBoxesHaveTheirWorkedSizes) {
    showMessageBox("One line", "", nullptr);
    auto* box = static_cast<PopListView*>(scene->getChildByName("PopListView"));
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->getListView()->getContentSize().height, 86);
    EXPECT_EQ(box->getMaxListHeight(), 800);
    EXPECT_EQ(box->getListView()->getPosition(), Vec2(320, 480));
    // The button hangs directly under the centred list: half of 86 below 480 is 437, and half the
    // button's height of 80 below that is 397. With the list 90 high, as in the titled box further
    // down, the same sum gives 435 and then 395.
    EXPECT_EQ(box->getLeftButton()->getPosition(), Vec2(320, 397));
    EXPECT_SIZE_EQ(560, 80, box->getLeftButton()->getContentSize());
    EXPECT_FLOAT_EQ(box->getLeftButton()->getTitleFontSize(), 32);

    showMessageBox("One line", "Title", nullptr);
    // The box is looked up again because the old pointer belongs to the first message. Both go by
    // the same name, so finding the title and the height of 90 here also means that the first box
    // no longer answers to it.
    box = static_cast<PopListView*>(scene->getChildByName("PopListView"));
    EXPECT_FLOAT_EQ(box->getListView()->getContentSize().height, 90);
    // A title takes another 80 off the cap, 800 - 80 = 720.
    EXPECT_EQ(box->getMaxListHeight(), 720);
    EXPECT_FLOAT_EQ(box->getTitleLayout()->getPositionY(), 555);
    EXPECT_FLOAT_EQ(box->getLeftButton()->getPositionY(), 395);
    EXPECT_EQ(box->getTitleTextWidget()->getPosition(), Vec2(280, 24));
}

TEST_F(PopListViewGLTest, ATextFromOutsideIsCutToWhatABoxShows) {
    // A server's message of any length: cut between two characters, with
    // "...", so the box costs the same whatever came.
    const std::string kanji = "\xE6\x97\xA5"; // three bytes
    auto times = [](const std::string& piece, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) {
            text += piece;
        }
        return text;
    };
    // The limit counts characters and not bytes. One three-byte character too many is cut back to
    // the limit and gets the dots, while exactly the limit of two-byte characters passes
    // unchanged, although it has twice as many bytes as the limit's number.
    const size_t limit = shown::kMaxShownCharacters;
    struct Case {
        const char* name;
        std::string given;
        std::string shown;
    } cases[] = {
        {"three million letters", std::string(3000000, 'H'), std::string(limit, 'H') + "..."},
        {"characters of three bytes", times(kanji, limit + 1), times(kanji, limit) + "..."},
        {"just what fits", times("\xC3\xA9", limit), times("\xC3\xA9", limit)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown::bounded(c.given), c.shown);
        // The capture starts before the box is made, so that what is logged while it is built
        // counts, and each case gets a fresh one.
        LogCapture log;
        showMessageBox(c.given, "", nullptr);
        auto* box = static_cast<PopListView*>(scene->getChildByName("PopListView"));
        ASSERT_NE(box, nullptr);
        frame();
        const std::string texts = textsIn(box);
        // Broken into lines, and shown whole: the box's list scrolls it.
        std::string message = textsIn(findInTree<ui::Text>(box->getListView(), [](ui::Text* t) {
            return !t->getString().empty();
        }));
        // The box puts line breaks into the message. None of the given texts holds one, so taking
        // them all out gives back exactly the text that was cut.
        message.erase(std::remove(message.begin(), message.end(), '\n'), message.end());
        EXPECT_EQ(message, c.shown);
        EXPECT_LT(texts.size(), 3 * c.shown.size() + 100) << "the message, the title and OK";
        size_t logged = 0;
        for (const std::string& line : log.lines()) {
            logged += line.size();
            EXPECT_EQ(line.find("Assert failed"), std::string::npos) << line.substr(0, 200);
        }
        // Three million letters logged even once would go far past these 16384 bytes, so this
        // fails if the uncut text gets into the log.
        EXPECT_LT(logged, 16u * 1024) << "a bounded log";
    }
    std::string words;
    for (int i = 0; i < 500000; ++i) {
        words += "Hello ";
    }
    PopListView* titled = PopListView::create(POP_LIST_TYPE_OK, true, words, false);
    // Every character here is one byte, so substr() by bytes cuts at the same place as the limit
    // in characters. The cut is not moved to a word's end, and a blank before the dots would stay.
    EXPECT_EQ(titled->getTitleTextWidget()->getString(), words.substr(0, limit) + "...") << "a title too";
    PopListView* list = PopListView::create();
    list->pushbackShowString(std::string(3000000, 'x'));
    ASSERT_EQ(list->getItemList().size(), 1u);
    EXPECT_EQ(static_cast<PopListItem*>(list->getItemList()[0])->getString(), std::string(limit, 'x') + "...");
}

TEST_F(PopListViewGLTest, ALongTitleWrapsAndTheBarGrowsWithIt) {
    PopListView* box = PopListView::create(POP_LIST_TYPE_NONE, true, "Short", false);
    EXPECT_FLOAT_EQ(box->getTitleLayout()->getContentSize().height, 80);
    // While this is true the text takes its own size on one line. Wrapping needs it false, with a
    // fixed text area, which is what the long title below switches to.
    EXPECT_TRUE(box->getTitleTextWidget()->isIgnoreContentAdaptWithSize());
    box->setTitleText("A title far too long to stand on one line of the box, so it is wrapped");
    ui::Text* title = box->getTitleTextWidget();
    EXPECT_FALSE(title->isIgnoreContentAdaptWithSize());
    // The wrapped title is nine tenths of the list's width, 560 * 0.9 = 504. The bar then follows
    // the text with 20 to spare, so a text area 100 high would make a bar of 120.
    EXPECT_FLOAT_EQ(title->getTextAreaSize().width, 504);
    EXPECT_GT(title->getTextAreaSize().height, 32 * 1.5f);
    EXPECT_FLOAT_EQ(box->getTitleLayout()->getContentSize().height, title->getTextAreaSize().height + 20);
    PopListView* noTitle = PopListView::create();
    noTitle->setTitleText("ignored"); // nothing happens
}

TEST_F(PopListViewGLTest, ALongTitleOfAnyScriptTakesTheHeightItsLinesAreDrawnIn) {
    const char* titles[] = {
        "A title far too long to stand on one line of the box, so it is wrapped",
        "Kids room \xF0\x9F\x91\xA7\xF0\x9F\x91\xA6\xF0\x9F\xA7\xB8\xF0\x9F\x8E\x88\xF0\x9F\x8E\x82 and the garage "
        "\xF0\x9F\x9A\x97\xF0\x9F\x9A\x99 and the hall \xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80 again",
        "\xE0\xA4\x97\xE0\xA5\x88\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\x9C \xE0\xA4\x95\xE0\xA5\x88\xE0\xA4\xAE\xE0\xA4\xB0"
        "\xE0\xA4\xBE \xE0\xA4\x97\xE0\xA5\x88\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\x9C \xE0\xA4\x95\xE0\xA5\x88\xE0\xA4\xAE"
        "\xE0\xA4\xB0\xE0\xA4\xBE \xE0\xA4\x97\xE0\xA5\x88\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\x9C",
    };
    for (const char* text : titles) {
        SCOPED_TRACE(text);
        PopListView* box = PopListView::create(POP_LIST_TYPE_NONE, true, "Short", false);
        box->setTitleText(text);
        ui::Text* title = box->getTitleTextWidget();
        const float width = title->getTextAreaSize().width;
        // A width of 0 would mean that the title was not wrapped. The label below would then not
        // wrap either, and comparing the heights would prove nothing.
        ASSERT_GT(width, 0);
        // The lines as the title draws them: with its font file's faces.
        Label* drawn = Label::create(text, title->getFontName(), title->getFontSize(), Size(width, 0));
        ASSERT_NE(drawn, nullptr);
        // The label is an independent measure: same text, font and width, with the height left
        // open. If the title were measured with other line heights than it is drawn with, as emoji
        // or Devanagari can cause, the bar would not fit its text.
        EXPECT_FLOAT_EQ(title->getTextAreaSize().height, drawn->getContentSize().height);
        EXPECT_FLOAT_EQ(box->getTitleLayout()->getContentSize().height, drawn->getContentSize().height + 20);
    }
}

TEST_F(PopListViewGLTest, AWordWiderThanTheBoxBreaksBetweenWholeCharactersOnly) {
    // Words with no space in them, within what a box shows: wide capitals
    // (a word of a few dozen wider than the box), characters beyond U+FFFF
    // (two UTF-16 units each), emoji joined into one, letters with their
    // marks.
    auto times = [](const std::string& piece, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) {
            text += piece;
        }
        return text;
    };
    // Both this and the next string are several code points that show as one character, so a break
    // that only respects code points could still split them.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string accented = "e\xCC\x81";
    const std::string words[] = {
        std::string(40, 'W'),
        times("\xF0\x9F\x98\x80", 400),
        times("\xF0\xA0\x80\x8B", 400),
        times(family, 150),
        times(accented, 400),
    };
    for (const std::string& word : words) {
        SCOPED_TRACE(word.substr(0, 40));
        showMessageBox(word, "", nullptr);
        auto* box = static_cast<PopListView*>(scene->getChildByName("PopListView"));
        ASSERT_NE(box, nullptr);
        std::string message = textsIn(findInTree<ui::Text>(box->getListView(), [](ui::Text* t) {
            return !t->getString().empty();
        }));
        EXPECT_NE(message.find('\n'), std::string::npos) << "the word is broken into lines";
        std::string unbroken = message;
        unbroken.erase(std::remove(unbroken.begin(), unbroken.end(), '\n'), unbroken.end());
        ASSERT_EQ(unbroken, word) << "the whole word is shown";
        // Each line starts where a character of the word starts.
        const std::string piece = word.substr(0, word.find(word.substr(0, 4), 1));
        // The piece is the unit that the word repeats, found as the distance to the next place
        // where its first four bytes recur: 1 for the capitals, 3 for the letter with its mark, 18
        // for the joined emoji. This works only while each word is a pure repetition of one unit.
        // A line that starts inside a unit then cannot begin with the piece.
        for (size_t at = message.find('\n'); at != std::string::npos; at = message.find('\n', at + 1)) {
            const std::string line = message.substr(at + 1);
            EXPECT_EQ(line.compare(0, piece.size(), piece), 0) << "a line starts inside a character";
        }
        // The next word's box is found by the same name, so this one has to go first.
        box->removeFromParent();
    }
}

TEST_F(PopListViewGLTest, TheGeneralButtonCallbackReplacesBothSideOnes) {
    std::vector<int> general, sides;
    PopListView* box = PopListView::create(POP_LIST_TYPE_OK_CANCEL, false, "", false);
    // The last press takes the box off the scene, which drops the scene's reference. This one
    // keeps the box alive so that its parent can still be read afterwards.
    box->retain();
    scene->addChild(box);
    box->addLeftButtonCallback([&](Ref*, PopListView::ButtonType type) { sides.push_back(type); });
    box->addButtonCallback([&](Ref*, PopListView::ButtonType type) { general.push_back(type); });
    // Without this the first handler would already remove the box, and the second press could not
    // be tried on a box still on the scene.
    box->setAutoRemove(false);
    box->leftBtnEvent(box->getLeftButton());
    box->rightBtnEvent(box->getRightButton());
    // The left button, Cancel in this type, reports 1 and the right one, OK, reports 0. The left
    // callback was added before the general one and still hears nothing.
    EXPECT_EQ(general, (std::vector<int>{1, 0}));
    EXPECT_TRUE(sides.empty());
    EXPECT_EQ(box->getParent(), scene) << "not removed while auto-remove is off";
    box->setAutoRemove(true);
    box->rightBtnEvent(box->getRightButton());
    EXPECT_EQ(box->getParent(), nullptr);
    box->release();
}

TEST_F(PopListViewGLTest, PreselectionByIndexValueAndText) {
    PopListView* list = PopListView::create();
    list->pushbackItem(spacer(560, 10));
    for (const char* name : {"A", "B", "B"}) {
        list->pushbackShowString(name);
    }
    // The cast holds for rows 1 to 3 only; item 0 is the spacer. Indexes count every item, so "A"
    // is 1 and the two "B" rows are 2 and 3.
    auto row = [&](int i) { return static_cast<PopListItem*>(list->getItemList()[i]); };
    // The tag is the value that setCurSelItemByValue() looks for below.
    row(1)->setTag(7);
    list->setCurSelItemIndex(0); // a spacer: ignored
    // Indexes past either end are ignored like the spacer, and the current index stays at -1.
    list->setCurSelItemIndex(9);
    list->setCurSelItemIndex(-1);
    EXPECT_EQ(list->getCurSelItemIndex(), -1);
    list->setCurSelItemIndex(3);
    EXPECT_EQ(list->getCurSelItemIndex(), 3);
    // Preselecting sets the index and the tick but gives no current item, so a caller cannot use
    // getCurSelItem() to learn what was preselected.
    EXPECT_EQ(list->getCurSelItem(), nullptr);
    EXPECT_TRUE(row(3)->getSelStatus());
    list->setCurSelItemByValue(7);
    EXPECT_TRUE(row(1)->getSelStatus());
    LogCapture log;
    list->setCurSelItemByString("B");
    // Both rows named "B" are logged, so the search goes on after its first match.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"PopListItem Text::B", "PopListItem Text::B"}));
    EXPECT_TRUE(row(2)->getSelStatus());
}

} // namespace
} // namespace tess::test
