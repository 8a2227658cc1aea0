// The one-field input page in a real window: the field has the keyboard as
// soon as the page is shown, what a person types reaches the callback
// without its surrounding blanks when Return ends the editing, and the page
// closes 0.3 s of frame time later; the show-password toggle masks and
// unmasks the text by clicks and keeps the page open. Screenshots go to
// test-artifacts/.
#include "app/widgets/PopEditBox.h"
#include "app/widgets/SelectItem.h"
#include "engine/ui/UIEditBoxImplLinux.h"
#include "tests/app/widgets/FrameTestSupport.h"

namespace tess::test {
namespace {

class PopEditBoxInputTest : public FrameInputTest {
protected:
    PopEditBox* page() const {
        return onScene<PopEditBox>();
    }
    static ui::EditBoxImplLinux* field(PopEditBox* shown) {
        return static_cast<ui::EditBoxImplLinux*>(shown->getEditBox()->getEditBoxImpl());
    }
    // How far below the page's top edge the note block starts.
    static float noteTop(PopEditBox* shown, const std::string& text) {
        for (Node* block : shown->getChildren()) {
            for (Node* child : block->getChildren()) {
                auto* label = dynamic_cast<ui::Text*>(child);
                if (label && label->getString() == text && dynamic_cast<TopBar*>(block) == nullptr) {
                    return WINSIZE.height - (block->getPositionY() + block->getContentSize().height);
                }
            }
        }
        return -1;
    }
    // The title of the page's bar.
    static std::string titleOf(PopEditBox* shown) {
        for (Node* child : shown->getChildren()) {
            if (auto* bar = dynamic_cast<TopBar*>(child)) {
                return bar->getTitleText()->getString();
            }
        }
        return "";
    }

    std::vector<std::string> received;
    PopEditBox::Callback collect() {
        return [this](std::string text) { received.push_back(text); };
    }
};

TEST_F(PopEditBoxInputTest, TypedTextReachesTheCallbackTrimmedAndThePageClosesAfterThreeTenths) {
    PopEditBox::showPopEditBox(collect(), "Garage", "", "The name shown on the home page.", false, true, true);
    PopEditBox* shown = page();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(titleOf(shown), "Input");
    EXPECT_EQ(shown->getShowPasswordItem(), nullptr) << "no toggle outside password mode";
    frames(2); // the focus comes 0.01 s after the page entered
    EXPECT_TRUE(field(shown)->isEditing()) << "the field has the keyboard";
    EXPECT_NEAR(noteTop(shown, "The name shown on the home page."), LOCAL_SCALE * 350, 0.01);
    screenshot("input-page");

    // Keys typed into the field are the field's: the Menu key does not
    // reach the screen (Escape does: see below).
    key(GLFW_KEY_MENU);
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(page(), shown);

    key(GLFW_KEY_END);
    for (int i = 0; i < 6; ++i) {
        key(GLFW_KEY_BACKSPACE);
    }
    type("   Back door  ");
    EXPECT_EQ(field(shown)->getDisplayedText(), "   Back door  ");
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(received, std::vector<std::string>{"Back door"});
    shown->retain();
    runFor(0.25f);
    EXPECT_EQ(shown->getParent(), scene);
    runFor(0.125f);
    EXPECT_EQ(shown->getParent(), nullptr);
    EXPECT_EQ(received.size(), 1u) << "closing does not call back again";
    shown->release();
}

TEST_F(PopEditBoxInputTest, AClickOnThePageBackgroundEndsTheEditingButNeverReachesTheScreen) {
    PopEditBox::showPopEditBox(collect(), " 10.0.0.7", "Address", "", false, false, false);
    frames(2);
    ASSERT_NE(page(), nullptr);
    key(GLFW_KEY_END);
    type(" ");
    click(Vec2(320, 100));
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(received, std::vector<std::string>{"10.0.0.7"});
    runFor(0.5f);
    EXPECT_EQ(page(), nullptr);
    click(Vec2(320, 100));
    EXPECT_TRUE(screen->calls.empty()) << "nothing there to click";
}

TEST_F(PopEditBoxInputTest, TheBackButtonClosesThePageAtOnceWithoutCallingBack) {
    PopEditBox::showPopEditBox(collect(), "hub-1", "Hub name", "", false, false, false);
    PopEditBox* shown = page();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(titleOf(shown), "Hub name");
    frames(2);
    type("x");
    TopBar* bar = nullptr;
    for (Node* child : shown->getChildren()) {
        if (auto* found = dynamic_cast<TopBar*>(child)) {
            bar = found;
        }
    }
    ASSERT_NE(bar, nullptr);
    // The click ends the field's editing, which hands the text over as every
    // end of editing does; the button itself closes the page at once and
    // calls nothing more.
    clickOn(bar->getLeftButton());
    EXPECT_EQ(page(), nullptr);
    frames(5);
    EXPECT_EQ(received, std::vector<std::string>{"hub-1x"});
    EXPECT_TRUE(screen->calls.empty());
}

// Escape, also while the field is edited, closes the page as its back
// button does: the editing ends first and hands the text over (what the
// caller checks, it checks then), the page goes at once, the screen under
// it stays; only the next Escape reaches the screen.
TEST_F(PopEditBoxInputTest, EscapeClosesThePageAsItsBackButtonDoesAndOnlyThePage) {
    struct Case {
        const char* what;
        bool returnFirst; // Return ended the editing: the page is closing
        std::vector<std::string> received;
    };
    const Case cases[] = {
        {"while the field is edited", false, {"hub-1x"}},
        {"after Return, while the page closes", true, {"hub-1x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        screen->calls.clear();
        PopEditBox::showPopEditBox(collect(), "hub-1", "Hub name", "", false, false, false);
        PopEditBox* shown = page();
        ASSERT_NE(shown, nullptr);
        frames(2);
        ASSERT_TRUE(field(shown)->isEditing());
        type("x");
        if (c.returnFirst) {
            key(GLFW_KEY_ENTER);
        }
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(page(), nullptr) << "the page goes at once";
        EXPECT_EQ(received, c.received);
        EXPECT_TRUE(screen->calls.empty()) << "the screen under the page stays";
        frames(5);
        EXPECT_EQ(received, c.received) << "closing calls nothing more";
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
    }
}

TEST_F(PopEditBoxInputTest, TheShowPasswordToggleUnmasksAndMasksTheTypedTextAndKeepsThePageOpen) {
    PopEditBox::showPopEditBox(collect(), "secret7", "Password", "Six characters or more.", true, true, true);
    PopEditBox* shown = page();
    ASSERT_NE(shown, nullptr);
    SelectItem* toggle = shown->getShowPasswordItem();
    ASSERT_NE(toggle, nullptr);
    frames(2);
    EXPECT_NEAR(noteTop(shown, "Six characters or more."), LOCAL_SCALE * 450, 0.01);
    EXPECT_FALSE(toggle->getSelStatus());
    EXPECT_TRUE(field(shown)->isSecure());
    const std::string bullet = ui::EditBoxImplLinux::kPasswordMask;
    std::string sevenBullets;
    for (int i = 0; i < 7; ++i) {
        sevenBullets += bullet;
    }
    EXPECT_EQ(field(shown)->getDisplayedText(), sevenBullets);
    std::string sevenCircles;
    for (int i = 0; i < 7; ++i) {
        sevenCircles += "\xE2\x97\x8F";
    }
    EXPECT_EQ(std::string(shown->getEditBox()->getPlaceHolder()), sevenCircles);
    key(GLFW_KEY_END);
    type("!");
    screenshot("input-page-password-masked");

    // The click on the toggle ends the editing (the callback hears the text),
    // and the toggle keeps the page open with the text in clear.
    clickOn(toggle);
    EXPECT_EQ(received, std::vector<std::string>{"secret7!"});
    EXPECT_TRUE(toggle->getSelStatus());
    EXPECT_FALSE(field(shown)->isSecure());
    runFor(1);
    ASSERT_EQ(page(), shown);
    EXPECT_TRUE(field(shown)->isEditing()) << "the new field has the keyboard";
    EXPECT_EQ(field(shown)->getDisplayedText(), "secret7!");
    screenshot("input-page-password-shown");

    clickOn(toggle);
    EXPECT_FALSE(toggle->getSelStatus());
    EXPECT_TRUE(field(shown)->isSecure());
    runFor(1);
    ASSERT_EQ(page(), shown);
    EXPECT_EQ(std::string(shown->getEditBox()->getText()), "secret7!");
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(received.back(), "secret7!");
    runFor(0.5f);
    EXPECT_EQ(page(), nullptr);
}

TEST_F(PopEditBoxInputTest, APlaceholderInPasswordModeHasOneCircleForEveryByteOfTheText) {
    PopEditBox::showPopEditBox(collect(), "p\xC3\xA4ss", "", "", true, false, true);
    PopEditBox* shown = page();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getShowPasswordItem(), nullptr);
    std::string circles;
    for (int i = 0; i < 5; ++i) {
        circles += "\xE2\x97\x8F";
    }
    EXPECT_EQ(std::string(shown->getEditBox()->getPlaceHolder()), circles);
    EXPECT_TRUE(field(shown)->isSecure());
}

} // namespace
} // namespace tess::test
