// The labelled edit-box cell in a real window: the arrangements' sizes and
// places, the red mark shown for an empty value and hidden by typing, the
// stored record kept apart from what is typed, the read-only state and the
// Return callback.
#include "app/widgets/UIEditInfoCellLayout.h"

#include "tests/app/widgets/FrameTestSupport.h"

#include <functional>

namespace tess::test {
namespace {

// Types into edit-box cells with real clicks and keys, then compares what the box shows with what
// the cell has stored. Tests put a cell into the scene with place() before they click it, while
// layout values are also read from cells that were never added. Keys go to the box that was
// clicked last, so a click comes before typing. Three things change separately and are checked
// apart: the text in the box, the record behind getText() and the visibility of the red mark.
class UIEditInfoCellLayoutInputGLTest : public RowsWindowTest {
protected:
    // Returns the cell under its own type, so that creating and placing fit in one expression. The
    // frame lets the scene take in the new cell before a test clicks it.
    template <typename Cell>
    Cell* place(Cell* cell, float y) {
        cell->setPosition(Vec2(0, y));
        scene->addChild(cell);
        frame();
        return cell;
    }
};

TEST_F(UIEditInfoCellLayoutInputGLTest, ArrangementsPlaceTheirLabelAndBox) {
    // The heights 700, 580, 460 and 300 keep the placed cells apart: the last is 120 high and ends
    // at 420, below the one at 460.
    auto* form = place(UIEditInfoCellLayout::create5(Size(640, 100), "E-mail", "", "login_input_box.png"), 700);
    ASSERT_NE(form->getEditBox(), nullptr);
    EXPECT_EQ(form->getNameLabel(), nullptr);
    // The box leaves 30 free on both sides: 640 - 2 * 30 = 580.
    EXPECT_SIZE_EQ(580, 80, form->getEditBox()->getContentSize());
    EXPECT_EQ(form->getEditBox()->getPosition(), Vec2(320, 50));
    EXPECT_EQ(form->getEditBox()->getInputFlag(), ui::EditBox::InputFlag::SENSITIVE);
    EXPECT_EQ(form->getEditBox()->getInputMode(), ui::EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(form->getEditBox()->getFontSize(), 32);
    EXPECT_EQ(std::string(form->getEditBox()->getPlaceHolder()), "E-mail");
    // Without a name label there is nothing to write to, so the name stays empty.
    form->setTextName("x");
    EXPECT_EQ(form->getTextName(), "");

    auto* labelled = place(UIEditInfoCellLayout::create6(Size(640, 100), "Port", "Port", "554", "pub-null-bg-icon.png"), 580);
    // The box gets what the label leaves of the 580, so the expected width depends on the font and
    // is measured, not written as a number. Its right edge stays at 610 however long the label is.
    const float label = labelled->getNameLabel()->getContentSize().width;
    EXPECT_SIZE_EQ(580 - label, 50, labelled->getEditBox()->getContentSize());
    EXPECT_EQ(labelled->getEditBox()->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(labelled->getEditBox()->getPosition(), Vec2(610, 50));
    EXPECT_EQ(labelled->getEditBoxText(), "554");

    auto* icon = place(UIEditInfoCellLayout::create7(Size(640, 100), "account-asterisk-icon.png", "Phone", "", true), 460);
    EXPECT_SIZE_EQ(510, 50, icon->getEditBox()->getContentSize());
    EXPECT_EQ(icon->getChildren().at(0)->getPosition(), Vec2(30, 65)); // the asterisk
    EXPECT_EQ(icon->getChildren().at(1)->getPosition(), Vec2(65, 50)); // the icon
    // "Phone" is not kept as a name in this arrangement.
    EXPECT_EQ(icon->getTextName(), "");

    auto* marked = place(UIEditInfoCellLayout::create(Size(640, 120), "Name", "Name", "", false, "login_input_box.png"), 300);
    EXPECT_EQ(marked->getNameLabel()->getPosition(), Vec2(32, 90));
    EXPECT_SIZE_EQ(640, 60, marked->getEditBox()->getContentSize());
    ASSERT_NE(marked->getRedMark(), nullptr);
    // The mark exists from the start but is hidden, although the value is empty; nothing has asked
    // for a check yet.
    EXPECT_FALSE(marked->getRedMark()->isVisible());
    EXPECT_EQ(marked->getRedMark()->getPosition(), Vec2(640 - marked->getRedMark()->getContentSize().width, 36));
    // The flag changes the layout: the label goes from 90 up to 96 and the box narrows to 640 - 2
    // * 32 = 576. This cell and the three after it are read without being in the scene, as their
    // layout is complete on creation.
    auto* narrow = UIEditInfoCellLayout::create(Size(640, 120), "Name", "Name", "", true, "login_input_box.png");
    EXPECT_EQ(narrow->getNameLabel()->getPosition(), Vec2(32, 96));
    EXPECT_SIZE_EQ(576, 60, narrow->getEditBox()->getContentSize());
    auto* second = UIEditInfoCellLayout::create2(Size(640, 100), "", "Name", "", true, "login_input_box.png");
    EXPECT_FLOAT_EQ(second->getNameLabel()->getPositionY(), 69);
    // The same arguments as for create2, but this arrangement makes no mark, so getRedMark() can
    // be null.
    auto* third = UIEditInfoCellLayout::create3(Size(640, 100), "", "Name", "", true, "login_input_box.png");
    EXPECT_EQ(third->getRedMark(), nullptr);
    EXPECT_SIZE_EQ(580, 50, third->getEditBox()->getContentSize());
    auto* fourth = UIEditInfoCellLayout::create4(Size(640, 100), "", "Name", "", "login_input_box.png");
    // Half of the cell's width: 640 / 2 = 320.
    EXPECT_SIZE_EQ(320, 50, fourth->getEditBox()->getContentSize());
    EXPECT_EQ(fourth->getEditBox()->getPosition(), Vec2(610, 50));
    screenshot("edit_info_cells");
}

TEST_F(UIEditInfoCellLayoutInputGLTest, PlaceholdersAreGreyInEveryArrangementWhateverTheTextColour) {
    struct Case {
        const char* arrangement;
        // A function and not a finished cell, so that the cell is made inside its own SCOPED_TRACE
        // and a failure names the arrangement.
        std::function<UIEditInfoCellLayout*()> make;
    };
    // The values are empty, so the screenshot shows the hints and not typed text.
    const Case cases[] = {
        {"create", [] { return UIEditInfoCellLayout::create(Size(640, 120), "Name", "Name", "", false, "login_input_box.png"); }},
        {"create5", [] { return UIEditInfoCellLayout::create5(Size(640, 100), "E-mail", "", "login_input_box.png"); }},
        {"create6", [] { return UIEditInfoCellLayout::create6(Size(640, 100), "Port", "Port", "", "pub-null-bg-icon.png"); }},
        {"create7", [] { return UIEditInfoCellLayout::create7(Size(640, 100), "account-name-icon.png", "First Name", "", false); }},
    };
    float y = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrangement);
        UIEditInfoCellLayout* cell = c.make();
        ASSERT_NE(cell, nullptr);
        place(cell, y);
        // A step of 130 clears the tallest cell, which is 120 high.
        y -= 130;
        const ui::EditBox* box = cell->getEditBox();
        const Color4B hint = box->getPlaceholderFontColor();
        const Color4B value = box->getFontColor();
        EXPECT_NE(hint, value) << "a hint must not look like a typed value";
        // Equal channels make it a grey, so the limits on red below hold for all three: lighter
        // than 100 and darker than 200.
        EXPECT_EQ(hint.r, hint.g);
        EXPECT_EQ(hint.g, hint.b);
        EXPECT_GT(hint.r, 100);
        EXPECT_LT(hint.r, 200);
    }
    screenshot("edit_info_cell_placeholders");
}

TEST_F(UIEditInfoCellLayoutInputGLTest, TheRedMarkShowsForAnEmptyValueAndTypingHidesIt) {
    auto* cell = place(UIEditInfoCellLayout::create(Size(640, 120), "Name", "Name", "", false, "login_input_box.png"), 400);
    // checkTextEmpty() does more than answer: for an empty box it also shows the mark, and the
    // next line relies on that call.
    EXPECT_TRUE(cell->checkTextEmpty());
    EXPECT_TRUE(cell->getRedMark()->isVisible());
    clickOn(cell->getEditBox());
    type("A");
    EXPECT_EQ(cell->getEditBoxText(), "A");
    EXPECT_FALSE(cell->getRedMark()->isVisible());
    // An emptied box does not bring the mark back by itself; that takes another checkTextEmpty().
    key(GLFW_KEY_BACKSPACE); // empty again: the mark stays hidden
    EXPECT_EQ(cell->getEditBoxText(), "");
    EXPECT_FALSE(cell->getRedMark()->isVisible());

    // One space is not empty; a cell without a mark still answers.
    cell->setEditBoxText(" ");
    EXPECT_FALSE(cell->checkTextEmpty());
    EXPECT_FALSE(cell->getRedMark()->isVisible());
    // This arrangement has no mark, so the check must give its answer without touching one.
    auto* plain = UIEditInfoCellLayout::create5(Size(640, 100), "", "", "login_input_box.png");
    EXPECT_TRUE(plain->checkTextEmpty());
    EXPECT_EQ(plain->getRedMark(), nullptr);
}

TEST_F(UIEditInfoCellLayoutInputGLTest, TheRecordIsApartFromTypingAndReturnCallsBack) {
    auto* cell = place(UIEditInfoCellLayout::create6(Size(640, 100), "Host", "Host", "", "pub-null-bg-icon.png"), 400);
    // The record starts empty even though "Host" was passed at creation.
    EXPECT_EQ(cell->getText().name, "");
    EXPECT_EQ(cell->getText().value, "");
    // setText() writes the record as well as the label and the box.
    cell->setText("Host", "10.0.0.2");
    EXPECT_EQ(cell->getTextName(), "Host");
    EXPECT_EQ(cell->getEditBoxText(), "10.0.0.2");
    clickOn(cell->getEditBox());
    key(GLFW_KEY_END);
    key(GLFW_KEY_BACKSPACE);
    type("9");
    key(GLFW_KEY_ENTER); // no callback yet: nothing
    EXPECT_EQ(cell->getEditBoxText(), "10.0.0.9");
    // Typing changes the box alone; the record keeps the last value given to setText().
    EXPECT_EQ(cell->getText().value, "10.0.0.2");

    std::vector<Ref*> returns;
    cell->addEditBoxReturnCallback([&](Ref* sender) { returns.push_back(sender); });
    clickOn(cell->getEditBox());
    key(GLFW_KEY_ENTER);
    // The sender is the cell, not the edit box inside it, and the Return pressed before the
    // callback was set is not made up for.
    EXPECT_EQ(returns, std::vector<Ref*>{cell});

    cell->setText(UITemplateData{"Gateway", "10.0.0.1"});
    EXPECT_EQ(cell->getText().name, "Gateway");
    EXPECT_EQ(cell->getTextName(), "Gateway");
    cell->setInputFlag(ui::EditBox::InputFlag::PASSWORD);
    EXPECT_EQ(cell->getEditBox()->getInputFlag(), ui::EditBox::InputFlag::PASSWORD);
    cell->setTextColor(Color4B(1, 2, 3, 255));
    EXPECT_EQ(cell->getNameLabel()->getTextColor(), Color4B(1, 2, 3, 255));
}

TEST_F(UIEditInfoCellLayoutInputGLTest, ReadOnlyCellsRefuseTypingButTakeTextFromCode) {
    auto* cell = place(UIEditInfoCellLayout::create5(Size(640, 100), "", "camera-01", "login_input_box.png"), 400);
    // false turns the box off, contrary to what the method's name suggests.
    cell->setDisable(false);
    EXPECT_FALSE(cell->getEditBox()->isEnabled());
    clickOn(cell->getEditBox());
    type("x");
    EXPECT_EQ(cell->getEditBoxText(), "camera-01");
    // Text set from code does not pass through the input that is refused, so it still arrives.
    cell->setEditBoxText("camera-02");
    EXPECT_EQ(cell->getEditBoxText(), "camera-02");

    cell->setDisable(true); // reacts to clicks again, still takes no typing
    EXPECT_TRUE(cell->getEditBox()->isEnabled());
    clickOn(cell->getEditBox());
    key(GLFW_KEY_END);
    type("y");
    EXPECT_EQ(cell->getEditBoxText(), "camera-02");
}

} // namespace
} // namespace tess::test
