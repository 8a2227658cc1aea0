// The pop-up edit row in a real window: a click opens the input page with
// the value, the confirmed text becomes the value and reaches the callback
// (also unchanged), masked values show one dot per byte and never reach
// the log, long values are cut to the room left, and a row with touch off
// is read-only without its arrow.
#include "app/widgets/ItemPopEditBox.h"

#include "app/widgets/PopEditBox.h"
#include "app/widgets/SelectItem.h"
#include "engine/ui/UIEditBoxImplLinux.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

class ItemPopEditBoxInputGLTest : public RowsWindowTest {
protected:
    ItemPopEditBox* make(const std::string& value) {
        ItemPopEditBox* row = ItemPopEditBox::createItem("Name", value, "Up to 20 characters");
        row->setCallback([this](std::string text) { values.push_back(text); });
        row->setPosition(Vec2(0, 500));
        scene->addChild(row);
        frame();
        return row;
    }
    PopEditBox* page() {
        return onScene<PopEditBox>();
    }
    void confirm(size_t erase, const std::string& text) {
        runFor(0.1);
        key(GLFW_KEY_END);
        for (size_t i = 0; i < erase; ++i) {
            key(GLFW_KEY_BACKSPACE);
        }
        type(text);
        key(GLFW_KEY_ENTER);
        runFor(0.5);
    }
    std::vector<std::string> values;
};

TEST_F(ItemPopEditBoxInputGLTest, ATypedEditBecomesTheValueAndCallsBackEvenUnchanged) {
    ItemPopEditBox* row = make("Garage");
    EXPECT_EQ(row->getValueText()->getString(), "Garage");
    EXPECT_EQ(row->getArrowButton()->getPosition(), Vec2(606, 50));
    clickOn(row);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(std::string(page()->getEditBox()->getText()), "Garage");
    confirm(0, "");
    EXPECT_EQ(page(), nullptr);
    EXPECT_TRUE(values.empty()) << "Return with nothing typed is no edit";

    // Typed back to the same text: the person's, once.
    clickOn(row);
    confirm(1, "e");
    EXPECT_EQ(values, std::vector<std::string>{"Garage"});

    clickOn(row);
    confirm(6, "Carport");
    EXPECT_EQ(row->getString(), "Carport");
    EXPECT_EQ(row->getText(), "Carport");
    EXPECT_EQ(values, (std::vector<std::string>{"Garage", "Carport"}));

    row->setTitle("Other");
    EXPECT_EQ(row->getTitleText()->getString(), "Name");
}

TEST_F(ItemPopEditBoxInputGLTest, AValueOfAnyLengthOpensItsPageShowingItsStartAndComesBackWhole) {
    // A camera's name from the server, a hundred thousand characters long.
    const std::string name = "Front" + std::string(100000, 'N');
    LogCapture log;
    ItemPopEditBox* row = make(name);
    EXPECT_EQ(row->getValueText()->getString().substr(0, 5), "Front");
    clickOn(row);
    ASSERT_NE(page(), nullptr) << "the page opens at the click";
    frame();
    auto* field = static_cast<ui::EditBoxImplLinux*>(page()->getEditBox()->getEditBoxImpl());
    // Drawn in the frame after the click: the part of the value in view,
    // around the caret at its end, where typing goes on.
    const std::string shown = field->getTextLabel()->getString();
    EXPECT_LT(shown.size(), 3000u);
    EXPECT_EQ(shown.substr(shown.size() - 5), "NNNNN");
    EXPECT_GT(field->getTextLabel()->getContentSize().width, 100.0f) << "the field shows its text";
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("Error uploading"), std::string::npos) << "no picture too wide to draw";
    }
    screenshot("long-texts-name-page");
    EXPECT_EQ(std::string(page()->getEditBox()->getText()), name);
    confirm(1, "N");
    EXPECT_EQ(values, std::vector<std::string>{name}) << "kept and given back whole";
}

TEST_F(ItemPopEditBoxInputGLTest, PasswordModeShowsADotPerByteAndNothingIsLogged) {
    LogCapture log;
    ItemPopEditBox* row = make("abc");
    row->setPasswordMode(true);
    EXPECT_EQ(row->getValueText()->getString(), "●●●");
    EXPECT_EQ(values, std::vector<std::string>{"abc"});
    row->setPasswordMode(false);
    EXPECT_EQ(row->getValueText()->getString(), "abc");
    EXPECT_EQ(values.size(), 2u);
    row->setPasswordMode(true);
    row->setString("pässwörd"); // ten bytes
    EXPECT_EQ(row->getValueText()->getString(), "●●●●●●●●●●");
    EXPECT_EQ(row->getString(), "pässwörd");

    // The flags go to the next page only: no redraw, no callback.
    const size_t before = values.size();
    row->setPasswordShow(true);
    row->setIsShowPassword(true);
    EXPECT_EQ(values.size(), before);
    clickOn(row);
    ASSERT_NE(page(), nullptr);
    ASSERT_NE(page()->getShowPasswordItem(), nullptr);
    screenshot("pop_edit_password_page");
    confirm(10, "Tr0ub4dor");
    EXPECT_EQ(row->getString(), "Tr0ub4dor");
    EXPECT_EQ(row->getValueText()->getString(), "●●●●●●●●●");
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("Tr0ub4dor"), std::string::npos) << line;
        EXPECT_EQ(line.find("pässwörd"), std::string::npos) << line;
    }

    ItemPopEditBox* plain = ItemPopEditBox::createItem("Code", "1234", "");
    plain->setPosition(Vec2(0, 300));
    scene->addChild(plain);
    frame();
    clickOn(plain);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getShowPasswordItem(), nullptr);
    key(GLFW_KEY_ENTER);
    runFor(0.5);
}

TEST_F(ItemPopEditBoxInputGLTest, LongValuesAreCutToTheRoomLeftAndTouchOffIsReadOnly) {
    const std::string address = "rtsp://camera-front-door.home.example.net:8554/stream/main";
    ItemPopEditBox* row = make(address);
    const std::string shown = row->getValueText()->getString();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(address.compare(0, shown.size() - 3, shown.substr(0, shown.size() - 3)), 0);
    EXPECT_EQ(row->getString(), address);
    row->setString("Short");
    EXPECT_EQ(row->getValueText()->getString(), "Short");
    screenshot("pop_edit_rows");

    row->setTouchEnabled(false);
    EXPECT_FALSE(row->getArrowButton()->isVisible());
    clickOn(row);
    EXPECT_EQ(page(), nullptr);
    row->setTouchEnabled(true);
    EXPECT_TRUE(row->getArrowButton()->isVisible());
    clickOn(row);
    EXPECT_NE(page(), nullptr);
    key(GLFW_KEY_ENTER);
    runFor(0.5);
}

} // namespace
} // namespace tess::test
