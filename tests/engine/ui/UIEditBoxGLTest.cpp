// Edit boxes in the Director's scene: what the box stores and forwards, the
// trimmed text, and the engine-drawn field driven the way the desktop
// window drives it (touches through the view, typed text and editing keys
// through the text input dispatcher): opening by a click, typing, caret
// movement, deletion, selection, the clipboard, the maximum length, the
// numeric modes, password masking, Tab between boxes, the delegate's calls
// and their order, the end of editing, and the caret's blinking on the
// engine clock.
#include "engine/ui/UIEditBox.h"

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/UIEditBoxImplLinux.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIScale9Sprite.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/PressPace.h"
#include "tests/support/TempHome.h"

#include <string>
#include <vector>

namespace tess::test {
namespace {

using ui::EditBox;
using ui::EditBoxImplLinux;
using K = EventKeyboard::KeyCode;

// Writes down every call in order.
class Recorder : public ui::EditBoxDelegate {
public:
    explicit Recorder(std::string name = "") : _name(std::move(name)) {}
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back(_name + "began"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back(_name + "ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        calls.push_back(_name + "changed " + text);
    }
    void editBoxReturn(EditBox*) override {
        calls.push_back(_name + "return");
        if (onReturn) {
            onReturn();
        }
    }
    std::vector<std::string> calls;
    std::function<void()> onReturn;

private:
    std::string _name;
};

class EditBoxGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        Clock::setManual(1700000000LL * 1000000LL, 0);
        FileUtils::getInstance()->addSearchPath(home.path());
        runConvert({"-size", "16x16", "xc:#202020", "PNG32:" + home.file("field.png")});
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        Clock::useSystem();
        DirectorGLTest::TearDown();
    }

    // A 60 x 24 box centred at (32, 32): it spans x 2 to 62, y 20 to 44.
    EditBox* placed(Vec2 at = Vec2(32, 32), Size size = Size(60, 24)) {
        EditBox* box = EditBox::create(size, "field.png");
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        box->setPosition(at);
        scene->addChild(box);
        frame();
        return box;
    }
    static EditBoxImplLinux* field(EditBox* box) { return static_cast<EditBoxImplLinux*>(box->getEditBoxImpl()); }

    // Scene points (origin bottom left) into the view's (from the top).
    // A press where the last was let go comes after the double-click time
    // (tests/support/PressPace.h).
    void touch(void (GLView::*phase)(int, intptr_t[], float[], float[]), float x, float y) {
        if (phase == &GLView::handleTouchesBegin) {
            pace.before(Vec2(x, y));
        }
        intptr_t id = 0;
        float vx = x, vy = kHeight - y;
        (view->*phase)(1, &id, &vx, &vy);
        if (phase == &GLView::handleTouchesEnd) {
            pace.released(Vec2(x, y));
        }
    }
    PressPace pace;
    void click(float x, float y) {
        touch(&GLView::handleTouchesBegin, x, y);
        touch(&GLView::handleTouchesEnd, x, y);
    }
    // What the window hands on for typed characters and keys.
    static void type(const std::string& text) {
        // One character at a time, as the window's character callback does.
        size_t i = 0;
        while (i < text.size()) {
            size_t n = 1;
            const auto lead = static_cast<unsigned char>(text[i]);
            if (lead >= 0xF0) n = 4;
            else if (lead >= 0xE0) n = 3;
            else if (lead >= 0xC0) n = 2;
            IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data() + i, n);
            i += n;
        }
    }
    static void key(K code, unsigned modifiers = 0) {
        if (code == K::KEY_BACKSPACE) {
            IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        } else {
            IMEDispatcher::sharedDispatcher()->dispatchEditingKey(code, modifiers);
        }
    }
    void advance(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.05f) {
            Clock::advance(50000);
            frame();
        }
    }

    TempHome home;
    Scene* scene = nullptr;
    // Delegates outlive the boxes, which go with the Director at the end.
    Recorder heard, one{"1 "}, two{"2 "}, t{"t "}, m{"m "}, b{"b "};
};

TEST_F(EditBoxGLTest, TheBoxStoresItsSettingsAndForwardsThemAtOnce) {
    EditBox* box = placed();
    EXPECT_EQ(box->getDescription(), "EditBox");
    EXPECT_TRUE(box->isTouchEnabled());
    EXPECT_EQ(box->getInputMode(), EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(box->getInputFlag(), EditBox::InputFlag::INTIAL_CAPS_ALL_CHARACTERS);
    EXPECT_EQ(box->getMaxLength(), 0);
    EXPECT_EQ(field(box)->getMaxLength(), -1) << "no limit until one is set";
    EXPECT_EQ(box->getFontColor(), Color4B(255, 255, 255, 255));
    EXPECT_EQ(box->getPlaceholderFontColor(), Color4B(166, 166, 166, 255));
    EXPECT_SIZE_EQ(60, 24, box->getBackgroundSprite()->getContentSize());
    EXPECT_SIZE_EQ(60, 24, field(box)->getFieldSize());

    // No size yet: the field derives one from its height (2/3 of 24).
    box->setPlaceholderFontName("DejaVu Serif");
    EXPECT_EQ(box->getPlaceholderFontSize(), -1);
    EXPECT_FLOAT_EQ(field(box)->getResolvedPlaceholderFontSize(), 16);
    EXPECT_EQ(field(box)->getPlaceholderFontFamily(), "DejaVu Serif");
    box->setPlaceholderFontSize(30);
    EXPECT_FLOAT_EQ(field(box)->getResolvedPlaceholderFontSize(), 30);
    EXPECT_EQ(box->getPlaceholderFontName(), "DejaVu Serif");
    box->setFontSize(20);
    EXPECT_EQ(box->getFontName(), "");
    EXPECT_FLOAT_EQ(field(box)->getResolvedFontSize(), 20);
    box->setFontSize(-1);
    EXPECT_FLOAT_EQ(field(box)->getResolvedFontSize(), 16);

    box->setReturnType(EditBox::KeyboardReturnType::GO);
    EXPECT_EQ(box->getReturnType(), EditBox::KeyboardReturnType::DEFAULT);
    box->setMaxLength(7);
    EXPECT_EQ(field(box)->getMaxLength(), 7);
    box->setFontColor(Color3B(10, 20, 30));
    EXPECT_EQ(box->getFontColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(field(box)->getTextLabel()->getTextColor(), Color4B(10, 20, 30, 255));

    box->setPlaceHolder("Name");
    box->setPlaceHolder(nullptr);
    EXPECT_STREQ(box->getPlaceHolder(), "Name");
    box->setText("kept");
    box->setText(nullptr);
    EXPECT_STREQ(box->getText(), "kept");

    LogCapture logs;
    box->setFontName(nullptr);
    box->setPlaceholderFont(nullptr, 12);
    EXPECT_TRUE(logs.contains("Assert failed: fontName can't be nullptr"));
    EXPECT_EQ(box->getPlaceholderFontSize(), 30) << "a refused call changes nothing";
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    EXPECT_TRUE(logs.contains("setInputFlag : SENSITIVE not implemented"));
}

TEST_F(EditBoxGLTest, GetTextTrimsAsciiWhiteSpaceOnly) {
    EditBox* box = placed();
    struct Case {
        const char* given;
        const char* answered;
    };
    const Case cases[] = {
        {"  abc \t\n", "abc"},
        {"   ", ""},
        {"a b", "a b"},
        {"\v\fx\r", "x"},
        {"x\xC2\xA0", "x\xC2\xA0"},                 // a no-break space stays
        {"\xE3\x80\x80y\xE3\x80\x80", "\xE3\x80\x80y\xE3\x80\x80"}, // so does an ideographic one
        {"", ""},
    };
    for (const Case& c : cases) {
        box->setText(c.given);
        EXPECT_STREQ(box->getText(), c.answered) << c.given;
    }
}

TEST_F(EditBoxGLTest, OnlyTheNormalSpriteOfTheSpriteFormIsShown) {
    auto* normal = ui::Scale9Sprite::create("field.png");
    auto* pressed = ui::Scale9Sprite::create("field.png");
    EditBox* box = EditBox::create(Size(40, 20), normal, pressed, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getBackgroundSprite(), normal);
    EXPECT_FLOAT_EQ(box->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(box->getAnchorPoint().y, 0.5f);
    EXPECT_EQ(normal->getParent(), box);
    EXPECT_EQ(pressed->getParent(), nullptr);
    EXPECT_SIZE_EQ(40, 20, normal->getContentSize());
    // Without a picture the box is still made and still takes text.
    EditBox* bare = EditBox::create(Size(40, 20), "missing.png");
    ASSERT_NE(bare, nullptr);
    bare->setText("x");
    EXPECT_STREQ(bare->getText(), "x");
}

TEST_F(EditBoxGLTest, AClickOpensTheFieldAndADragOutOfTheBoxDoesNot) {
    EditBox* box = placed();
    box->setDelegate(&heard);
    touch(&GLView::handleTouchesBegin, 30, 32);
    touch(&GLView::handleTouchesMove, 30, 60);
    touch(&GLView::handleTouchesEnd, 30, 60);
    EXPECT_FALSE(field(box)->isEditing());
    EXPECT_TRUE(heard.calls.empty());

    click(30, 32);
    EXPECT_TRUE(field(box)->isEditing());
    EXPECT_EQ(heard.calls, std::vector<std::string>{"began"});
    // A click inside while editing only moves the caret.
    click(30, 32);
    EXPECT_EQ(heard.calls, std::vector<std::string>{"began"});

    // A click elsewhere ends editing, with both closing calls.
    click(32, 5);
    EXPECT_FALSE(field(box)->isEditing());
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"began", "ended", "return"}));
}

TEST_F(EditBoxGLTest, TypingMovingTheCaretAndDeleting) {
    EditBox* box = placed();
    box->setDelegate(&heard);
    type("abc"); // nobody holds the keyboard yet
    EXPECT_STREQ(box->getText(), "");
    click(30, 32);
    type("abc");
    EXPECT_STREQ(box->getText(), "abc");
    EXPECT_EQ(field(box)->getCaretIndex(), 3u);
    key(K::KEY_LEFT_ARROW);
    key(K::KEY_LEFT_ARROW);
    type("X");
    EXPECT_STREQ(box->getText(), "aXbc");
    key(K::KEY_HOME);
    key(K::KEY_DELETE);
    EXPECT_STREQ(box->getText(), "Xbc");
    key(K::KEY_END);
    key(K::KEY_BACKSPACE);
    EXPECT_STREQ(box->getText(), "Xb");
    // Japanese and Chinese characters are one character each.
    type("日本語");
    EXPECT_STREQ(box->getText(), "Xb日本語");
    EXPECT_EQ(field(box)->getCaretIndex(), 5u);
    key(K::KEY_BACKSPACE);
    key(K::KEY_LEFT_ARROW);
    type("中");
    EXPECT_STREQ(box->getText(), "Xb日中本");
    // Up and Down are the start and the end of the one line.
    key(K::KEY_UP_ARROW);
    EXPECT_EQ(field(box)->getCaretIndex(), 0u);
    key(K::KEY_BACKSPACE); // nothing before the start
    key(K::KEY_DOWN_ARROW);
    key(K::KEY_DELETE); // nothing after the end
    key(K::KEY_RIGHT_ARROW);
    EXPECT_EQ(field(box)->getCaretIndex(), 5u);
    // Ill-formed text from the window is ignored.
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("\xE6\x97", 2);
    EXPECT_STREQ(box->getText(), "Xb日中本");

    const std::vector<std::string> expected = {
        "began",          "changed a",       "changed ab",       "changed abc",      "changed aXbc",
        "changed Xbc",    "changed Xb",      "changed Xb日",     "changed Xb日本",   "changed Xb日本語",
        "changed Xb日本", "changed Xb日中本",
    };
    EXPECT_EQ(heard.calls, expected);
}

TEST_F(EditBoxGLTest, ShiftAndControlSelectAndTypingReplacesTheSelection) {
    EditBox* box = placed();
    box->setText("hello world");
    click(30, 32);
    key(K::KEY_END);
    key(K::KEY_LEFT_ARROW, IME_MODIFIER_SHIFT);
    key(K::KEY_LEFT_ARROW, IME_MODIFIER_SHIFT);
    EXPECT_EQ(field(box)->getSelectionStart(), 9u);
    EXPECT_EQ(field(box)->getSelectionEnd(), 11u);
    EXPECT_FALSE(field(box)->isCaretShown()) << "no caret over a selection";
    type("LD");
    EXPECT_STREQ(box->getText(), "hello worLD");
    // Control moves by words; with Shift it selects them.
    key(K::KEY_LEFT_ARROW, IME_MODIFIER_CONTROL);
    EXPECT_EQ(field(box)->getCaretIndex(), 6u);
    key(K::KEY_HOME, IME_MODIFIER_SHIFT);
    EXPECT_EQ(field(box)->getSelectionStart(), 0u);
    EXPECT_EQ(field(box)->getSelectionEnd(), 6u);
    // Left with a selection goes to its start, Right to its end.
    key(K::KEY_RIGHT_ARROW);
    EXPECT_EQ(field(box)->getCaretIndex(), 6u);
    key(K::KEY_RIGHT_ARROW, IME_MODIFIER_CONTROL | IME_MODIFIER_SHIFT);
    EXPECT_EQ(field(box)->getSelectionEnd(), 11u);
    key(K::KEY_BACKSPACE);
    EXPECT_STREQ(field(box)->getText(), "hello ") << "the field keeps the space; getText trims it";
    EXPECT_STREQ(box->getText(), "hello");
    key(K::KEY_A, IME_MODIFIER_CONTROL);
    EXPECT_EQ(field(box)->getSelectionStart(), 0u);
    EXPECT_EQ(field(box)->getSelectionEnd(), 6u);
    key(K::KEY_A); // a plain A is not select-all (and is typed by the character callback)
    EXPECT_EQ(field(box)->getSelectionEnd(), 6u);
    key(K::KEY_DELETE);
    EXPECT_STREQ(box->getText(), "");
}

TEST_F(EditBoxGLTest, ADragAcrossTheTextSelectsIt) {
    EditBox* box = placed();
    box->setText("abcdefgh");
    click(30, 32);
    frame();
    touch(&GLView::handleTouchesBegin, 4, 32); // before the first letter
    touch(&GLView::handleTouchesMove, 61, 32); // past the last
    touch(&GLView::handleTouchesEnd, 61, 32);
    EXPECT_TRUE(field(box)->isEditing());
    EXPECT_EQ(field(box)->getSelectionStart(), 0u);
    EXPECT_GE(field(box)->getSelectionEnd(), 6u);
    // A click puts the caret where it falls: the left edge is the start.
    click(4, 32);
    EXPECT_EQ(field(box)->getCaretIndex(), 0u);
    EXPECT_EQ(field(box)->getSelectionStart(), field(box)->getSelectionEnd());
}

TEST_F(EditBoxGLTest, CopyCutAndPasteBetweenTwoBoxes) {
    EditBox* from = placed(Vec2(32, 48), Size(60, 20));
    EditBox* to = placed(Vec2(32, 16), Size(60, 20));
    from->setText("copy me");
    click(30, 48);
    key(K::KEY_END);
    key(K::KEY_LEFT_ARROW, IME_MODIFIER_CONTROL | IME_MODIFIER_SHIFT);
    key(K::KEY_C, IME_MODIFIER_CONTROL);
    EXPECT_STREQ(from->getText(), "copy me");
    click(30, 16);
    EXPECT_FALSE(field(from)->isEditing());
    EXPECT_TRUE(field(to)->isEditing());
    type("<");
    key(K::KEY_V, IME_MODIFIER_CONTROL);
    type(">");
    EXPECT_STREQ(to->getText(), "<me>");
    // Cut takes the selection out.
    key(K::KEY_A, IME_MODIFIER_CONTROL);
    key(K::KEY_X, IME_MODIFIER_CONTROL);
    EXPECT_STREQ(to->getText(), "");
    key(K::KEY_V, IME_MODIFIER_CONTROL);
    key(K::KEY_V, IME_MODIFIER_CONTROL);
    EXPECT_STREQ(to->getText(), "<me><me>");
}

TEST_F(EditBoxGLTest, TheMaximumLengthHoldsForTypingAndPastingNotForSetText) {
    EditBox* box = placed();
    box->setDelegate(&heard);
    box->setMaxLength(3);
    click(30, 32);
    type("abcd");
    EXPECT_STREQ(box->getText(), "abc");
    EXPECT_EQ(heard.calls.back(), "changed abc") << "a refused character is not a change";
    // Replacing a selection may keep the length.
    key(K::KEY_LEFT_ARROW, IME_MODIFIER_SHIFT);
    type("Z");
    EXPECT_STREQ(box->getText(), "abZ");
    // Characters beyond the basic plane count two (as UTF-16 does).
    key(K::KEY_BACKSPACE);
    type("\xF0\x9F\x98\x80"); // U+1F600
    EXPECT_STREQ(box->getText(), "ab");
    key(K::KEY_BACKSPACE);
    type("\xF0\x9F\x98\x80");
    EXPECT_STREQ(box->getText(), "a\xF0\x9F\x98\x80");
    // A paste that would go past the limit is refused whole.
    box->setText("xyz");
    key(K::KEY_A, IME_MODIFIER_CONTROL);
    key(K::KEY_C, IME_MODIFIER_CONTROL);
    key(K::KEY_END);
    key(K::KEY_V, IME_MODIFIER_CONTROL);
    EXPECT_STREQ(box->getText(), "xyz");
    // Text set by the program is not cut.
    box->setText("longer than three");
    EXPECT_STREQ(box->getText(), "longer than three");
    // A limit of 0 takes nothing typed.
    box->setText("");
    box->setMaxLength(0);
    type("q");
    EXPECT_STREQ(box->getText(), "");
}

TEST_F(EditBoxGLTest, NumericModesTakeOnlyTheCharactersOfNumbers) {
    struct Case {
        EditBox::InputMode mode;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {EditBox::InputMode::NUMERIC, "1a2.3", "123"},
        {EditBox::InputMode::DECIMAL, "1.2.3x", "1.23"},
        {EditBox::InputMode::PHONE_NUMBER, "+1 (55) 5-x#", "+1 (55) 5-#"},
        {EditBox::InputMode::SINGLE_LINE, "a1 .", "a1 ."},
        {EditBox::InputMode::EMAIL_ADDRESS, "a@b.c", "a@b.c"},
    };
    for (const Case& c : cases) {
        EditBox* box = placed();
        box->setInputMode(c.mode);
        click(30, 32);
        type(c.typed);
        EXPECT_STREQ(box->getText(), c.kept) << c.typed;
        box->removeFromParent();
        frame();
    }
}

TEST_F(EditBoxGLTest, APasswordIsShownMaskedAnsweredInFullAndNeverLoggedOrCopied) {
    LogCapture logs;
    // Something known on the clipboard first, from a plain box.
    EditBox* plain = placed(Vec2(32, 56), Size(60, 14));
    plain->setText("plain");
    click(30, 56);
    key(K::KEY_A, IME_MODIFIER_CONTROL);
    key(K::KEY_C, IME_MODIFIER_CONTROL);
    key(K::KEY_ENTER);
    EditBox* box = placed();
    box->setDelegate(&heard);
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    click(30, 32);
    type("s3crt");
    key(K::KEY_LEFT_ARROW);
    type("e");
    key(K::KEY_END);
    type(" ");
    EXPECT_STREQ(box->getText(), "s3cret");
    EXPECT_TRUE(field(box)->isSecure());
    EXPECT_EQ(field(box)->getDisplayedText(), "•••••••");
    frame();
    // The bullets in sight (the end, with the caret): a run of them.
    const std::string bullets = field(box)->getTextLabel()->getString();
    EXPECT_FALSE(bullets.empty());
    EXPECT_EQ(std::string("•••••••").substr(0, bullets.size()), bullets);
    // Copy and cut leave the clipboard and the text alone.
    box->setText("known");
    key(K::KEY_A, IME_MODIFIER_CONTROL);
    key(K::KEY_C, IME_MODIFIER_CONTROL);
    box->setText("s3cret");
    key(K::KEY_A, IME_MODIFIER_CONTROL);
    key(K::KEY_C, IME_MODIFIER_CONTROL);
    key(K::KEY_X, IME_MODIFIER_CONTROL);
    EXPECT_STREQ(box->getText(), "s3cret");
    key(K::KEY_END);
    key(K::KEY_V, IME_MODIFIER_CONTROL);
    EXPECT_STREQ(box->getText(), "s3cretplain") << "the clipboard kept what it had";
    // Word moves treat the password as one word.
    key(K::KEY_LEFT_ARROW, IME_MODIFIER_CONTROL);
    EXPECT_EQ(field(box)->getCaretIndex(), 0u);
    // Once on, password mode stays on.
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    EXPECT_TRUE(field(box)->isSecure());
    key(K::KEY_ENTER);
    frame();
    for (const std::string& line : logs.lines()) {
        EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
        EXPECT_EQ(line.find("known"), std::string::npos) << line;
    }
    // The delegate is the one that hears the real text.
    EXPECT_EQ(heard.calls[1], "changed s");
}

TEST_F(EditBoxGLTest, ATypedPasswordSurvivesTheBoxLeavingAndReenteringTheScene) {
    EditBox* box = placed();
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    click(30, 32);
    type("pa55");
    box->retain();
    box->removeFromParent(); // ends editing
    EXPECT_FALSE(field(box)->isEditing());
    EXPECT_STREQ(box->getText(), "pa55");
    scene->addChild(box);
    box->release();
    frame();
    EXPECT_STREQ(box->getText(), "pa55");
    EXPECT_EQ(field(box)->getTextLabel()->getString(), "••••");
    EXPECT_TRUE(field(box)->getTextLabel()->isVisible()) << "the field still shows its text";
    click(60, 32); // right of the text: the caret goes to the end
    type("!");
    EXPECT_STREQ(box->getText(), "pa55!");
}

TEST_F(EditBoxGLTest, EveryEndOfEditingCallsDidEndThenReturn) {
    EditBox* first = placed(Vec2(32, 48), Size(60, 20));
    EditBox* second = placed(Vec2(32, 16), Size(60, 20));
    std::vector<std::string> all;
    first->setDelegate(&one);
    second->setDelegate(&two);
    auto takeAll = [&] {
        all.insert(all.end(), one.calls.begin(), one.calls.end());
        all.insert(all.end(), two.calls.begin(), two.calls.end());
        one.calls.clear();
        two.calls.clear();
    };
    click(30, 48);
    type("a");
    key(K::KEY_ENTER); // Return
    takeAll();
    EXPECT_EQ(all, (std::vector<std::string>{"1 began", "1 changed a", "1 ended", "1 return"}));
    EXPECT_FALSE(first->getEditBoxImpl()->isEditing());
    type("b"); // nobody edits now
    EXPECT_STREQ(first->getText(), "a");

    all.clear();
    click(30, 48);
    click(30, 16); // the other box: the first ends before the second begins
    takeAll();
    EXPECT_EQ(all, (std::vector<std::string>{"1 began", "1 ended", "1 return", "2 began"}));

    // Leaving the scene ends editing too.
    all.clear();
    second->retain();
    second->removeFromParent();
    takeAll();
    EXPECT_EQ(all, (std::vector<std::string>{"2 ended", "2 return"}));
    EXPECT_FALSE(second->getEditBoxImpl()->isEditing());
    second->release();

    // Hiding the box ends it as well.
    all.clear();
    click(30, 48);
    first->setVisible(false);
    takeAll();
    EXPECT_EQ(all, (std::vector<std::string>{"1 began", "1 ended", "1 return"}));
}

TEST_F(EditBoxGLTest, ADelegateMayRemoveTheBoxWhenEditingEnds) {
    EditBox* box = placed();
    box->setDelegate(&heard);
    heard.onReturn = [box] { box->removeFromParent(); };
    const ssize_t children = scene->getChildrenCount();
    click(30, 32);
    type("x");
    key(K::KEY_ENTER);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"began", "changed x", "ended", "return"}));
    EXPECT_EQ(scene->getChildrenCount(), children - 1);
    frame();
    type("y"); // reaches no one
}

TEST_F(EditBoxGLTest, TabOpensTheNextBoxInReadingOrderAllSelected) {
    EditBox* bottom = placed(Vec2(32, 10), Size(60, 16));
    EditBox* top = placed(Vec2(32, 54), Size(60, 16));
    EditBox* middle = placed(Vec2(32, 32), Size(60, 16));
    middle->setText("mid");
    top->setDelegate(&t);
    middle->setDelegate(&m);
    bottom->setDelegate(&b);
    click(30, 54);
    key(K::KEY_TAB);
    EXPECT_TRUE(field(middle)->isEditing());
    EXPECT_EQ(field(middle)->getSelectionStart(), 0u);
    EXPECT_EQ(field(middle)->getSelectionEnd(), 3u);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"t began", "t ended", "t return"}));
    EXPECT_EQ(m.calls, std::vector<std::string>{"m began"});
    key(K::KEY_TAB);
    EXPECT_TRUE(field(bottom)->isEditing());
    key(K::KEY_TAB); // round again to the top
    EXPECT_TRUE(field(top)->isEditing());
    key(K::KEY_TAB, IME_MODIFIER_SHIFT);
    EXPECT_TRUE(field(bottom)->isEditing());
    // A box alone in its scene just ends editing on Tab.
    middle->removeFromParent();
    top->removeFromParent();
    b.calls.clear();
    key(K::KEY_TAB);
    EXPECT_FALSE(field(bottom)->isEditing());
    EXPECT_EQ(b.calls, (std::vector<std::string>{"b ended", "b return"}));
}

TEST_F(EditBoxGLTest, TheCaretBlinksEveryHalfSecondAndShowsAgainOnEachKey) {
    EditBox* box = placed();
    EXPECT_FALSE(field(box)->isCaretShown());
    click(30, 32);
    EXPECT_TRUE(field(box)->isCaretShown());
    advance(0.3f);
    EXPECT_TRUE(field(box)->isCaretShown());
    advance(0.3f);
    EXPECT_FALSE(field(box)->isCaretShown());
    type("a");
    EXPECT_TRUE(field(box)->isCaretShown());
    advance(0.45f);
    EXPECT_TRUE(field(box)->isCaretShown());
    advance(0.1f);
    EXPECT_FALSE(field(box)->isCaretShown());
    advance(0.5f);
    EXPECT_TRUE(field(box)->isCaretShown());
    key(K::KEY_ENTER);
    EXPECT_FALSE(field(box)->isCaretShown());
}

// Through the run loop's way of drawing only changed frames: each blink of
// the caret is drawn (and shows), a typed letter is drawn at once, and
// between them nothing is drawn.
TEST_F(EditBoxGLTest, TheLoopThatSkipsUnchangedFramesDrawsEachBlinkAndEachLetter) {
    director->setFrameCheck(false); // whatever the environment asks
    EditBox* box = placed();
    click(30, 32);
    frame();
    frame();
    ASSERT_TRUE(field(box)->isCaretShown());
    auto drawnIn = [&](float seconds) {
        int drawn = 0;
        for (int64_t left = static_cast<int64_t>(seconds * 1e6f); left > 0; left -= 16000) {
            Clock::advance(16000);
            drawn += director->mainLoopIfChanged() ? 1 : 0;
        }
        return drawn;
    };
    const std::vector<Rgba> on = window->readPixels();
    EXPECT_LE(drawnIn(0.4f), 1) << "the caret stays: nothing to draw";
    const int blinkOff = drawnIn(0.2f);
    EXPECT_FALSE(field(box)->isCaretShown());
    EXPECT_GE(blinkOff, 1);
    EXPECT_LE(blinkOff, 2);
    const std::vector<Rgba> off = window->readPixels();
    EXPECT_FALSE(off == on) << "the caret's blink shows";
    drawnIn(0.5f);
    EXPECT_TRUE(field(box)->isCaretShown());
    EXPECT_TRUE(window->readPixels() == on) << "the caret is back";
    type("W");
    EXPECT_GE(drawnIn(0.032f), 1) << "a typed letter is drawn at once";
    EXPECT_FALSE(window->readPixels() == on) << "the letter shows";
}

TEST_F(EditBoxGLTest, ThePlaceholderShowsOnlyWhileTheTextIsEmpty) {
    EditBox* box = placed();
    box->setPlaceHolder("Email");
    box->setPlaceholderFontColor(Color3B(0, 255, 0));
    frame();
    Label* placeholder = field(box)->getPlaceholderLabel();
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->getString(), "Email");
    EXPECT_EQ(placeholder->getTextColor(), Color4B(0, 255, 0, 255));
    click(30, 32);
    frame();
    EXPECT_TRUE(placeholder->isVisible()) << "still shown while editing an empty field";
    type("x");
    frame();
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(field(box)->getTextLabel()->isVisible());
    key(K::KEY_BACKSPACE);
    frame();
    EXPECT_TRUE(placeholder->isVisible());
}

TEST_F(EditBoxGLTest, TheFieldSitsOnTheBoxTopLeftAtItsFirstSize) {
    EditBox* box = placed();
    Node* fieldNode = field(box)->getFieldNode();
    EXPECT_EQ(fieldNode->getParent(), box);
    EXPECT_FLOAT_EQ(fieldNode->getPositionX(), 0);
    EXPECT_FLOAT_EQ(fieldNode->getPositionY(), 0);
    LogCapture logs;
    box->setContentSize(Size(80, 40));
    EXPECT_TRUE(logs.contains("[Edit text] content size = (80.000000, 40.000000)"));
    EXPECT_SIZE_EQ(60, 24, fieldNode->getContentSize());
    EXPECT_FLOAT_EQ(fieldNode->getPositionY(), 16) << "the top edges stay together";
    frame();
    EXPECT_SIZE_EQ(80, 40, box->getBackgroundSprite()->getContentSize());
}

TEST_F(EditBoxGLTest, LongTextScrollsToKeepTheCaretInTheField) {
    EditBox* box = placed();
    click(30, 32);
    type("the quick brown fox jumps");
    frame();
    Label* text = field(box)->getTextLabel();
    const float width = text->getContentSize().width;
    EXPECT_NE(text->getString().substr(0, 3), "the") << "scrolled";
    // The end of the text is at the field's right edge, inside its margin,
    // at most a letter short of it.
    const float right = text->getPositionX() + width;
    EXPECT_GT(right, 40.0f);
    EXPECT_LE(right, 60.0f - EditBoxImplLinux::kTextInset + 0.5f);
    key(K::KEY_HOME);
    frame();
    EXPECT_FLOAT_EQ(text->getPositionX(), EditBoxImplLinux::kTextInset);
}

TEST_F(EditBoxGLTest, AValueOfAnyLengthShowsItsStartAtOnceAndIsKeptWhole) {
    struct Case {
        const char* name;
        std::string letter;
        bool password;
    };
    const Case cases[] = {
        {"Latin", "N", false},
        {"Japanese", "\xE3\x82\xAB", false}, // カ
        {"Chinese", "\xE5\x90\x8D", false},  // 名
        {"a password", "N", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value;
        for (int i = 0; i < 100000; ++i) {
            value += c.letter;
        }
        value = "Start" + value + "End";
        EditBox* box = placed();
        if (c.password) {
            box->setInputFlag(EditBox::InputFlag::PASSWORD);
        }
        box->setText(value.c_str());
        frame();
        Label* text = field(box)->getTextLabel();
        const std::string shown = text->getString();
        // Drawn in the first frame: a label of what stands in view, which
        // covers the field from its start.
        EXPECT_LT(shown.size(), 3000u) << "only what is in view is drawn";
        if (!c.password) {
            EXPECT_EQ(shown.substr(0, 5), "Start");
        }
        EXPECT_FLOAT_EQ(text->getPositionX(), EditBoxImplLinux::kTextInset);
        EXPECT_GT(text->getContentSize().width, 30.0f) << "the field shows its text";
        EXPECT_EQ(std::string(box->getText()), value) << "what is stored stays whole";
        // At the end of the text the field shows the end.
        click(30, 32);
        key(K::KEY_END);
        frame();
        const std::string atEnd = text->getString();
        if (!c.password) {
            EXPECT_EQ(atEnd.substr(atEnd.size() - 3), "End");
        }
        const float right = text->getPositionX() + text->getContentSize().width;
        EXPECT_GT(right, 30.0f);
        EXPECT_LE(right, 60.0f - EditBoxImplLinux::kTextInset + 0.5f);
        type("Z");
        frame();
        EXPECT_EQ(std::string(box->getText()), value + "Z");
        key(K::KEY_ENTER);
        frame();
        scene->removeChild(box);
        frame();
    }
}

TEST_F(EditBoxGLTest, AFocusedValueWiderThanItsFieldShowsOnlyWholeCharactersAtBothEdges) {
    const char* const letters[] = {"N", "W", "\xE3\x82\xAB", "\xE5\x90\x8D"}; // N, W, カ, 名
    const float inset = EditBoxImplLinux::kTextInset;
    for (const char* letter : letters) {
        SCOPED_TRACE(letter);
        std::string value;
        for (int i = 0; i < 64; ++i) {
            value += letter;
            value += i % 5 == 4 ? " " : "";
        }
        EditBox* box = placed();
        box->setText(value.c_str());
        // Focused with the caret at its end, as a page that opens on the field.
        box->getEditBoxImpl()->openKeyboard();
        ASSERT_TRUE(box->getEditBoxImpl()->isEditing());
        // At the end, at the start and on the way between.
        for (K move : {K::KEY_END, K::KEY_LEFT_ARROW, K::KEY_LEFT_ARROW, K::KEY_LEFT_ARROW, K::KEY_HOME,
                       K::KEY_RIGHT_ARROW}) {
            key(move);
            frame();
            Label* text = field(box)->getTextLabel();
            const float left = text->getPositionX();
            const float right = left + text->getContentSize().width;
            EXPECT_GE(left, inset - 0.5f) << "no character cut by the left edge";
            EXPECT_LE(right, 60.0f - inset + 0.5f) << "nor by the right one";
            EXPECT_LT(left, inset + 0.5f) << "the first character in sight starts at the inset";
            EXPECT_GT(text->getContentSize().width, 60.0f - 2 * inset - 20.0f) << "the field is filled";
            EXPECT_GE(field(box)->getCaretOffset(), left - 0.5f);
            EXPECT_LE(field(box)->getCaretOffset(), right + 0.5f) << "the caret in sight";
        }
        key(K::KEY_ENTER);
        scene->removeChild(box);
        frame();
    }
}

TEST_F(EditBoxGLTest, FontsAreShippedFontsOrInstalledFamiliesAndOtherNamesLeaveTheFontAsItIs) {
    FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
    EditBox* box = placed();
    EXPECT_EQ(field(box)->getFontFamily(), EditBoxImplLinux::kSystemFontFamily);
    box->setFont("DejaVu Sans Mono", 14);
    EXPECT_EQ(field(box)->getFontFamily(), "DejaVu Sans Mono");
    EXPECT_FLOAT_EQ(field(box)->getResolvedFontSize(), 14);
    // A name that is no font at all: the field keeps its font, also when
    // only the size changes afterwards.
    const std::string missing = "fonts/no-such-font.ttf";
    LogCapture logs;
    box->setFontName(missing.c_str());
    box->setFontSize(30);
    EXPECT_EQ(field(box)->getFontFamily(), "DejaVu Sans Mono");
    EXPECT_FLOAT_EQ(field(box)->getResolvedFontSize(), 14);
    EXPECT_TRUE(logs.lines().empty()) << "the text font is kept quietly";
    box->setPlaceholderFont(missing.c_str(), 20);
    EXPECT_TRUE(logs.contains("setPlaceholderFont : Font not found: " + missing));
    EXPECT_EQ(field(box)->getPlaceholderFontFamily(), EditBoxImplLinux::kSystemFontFamily);
    EXPECT_FLOAT_EQ(field(box)->getResolvedPlaceholderFontSize(), 16);
    // Japanese typed into such a box still shows: the system font falls back.
    click(30, 32);
    type("日本");
    frame();
    EXPECT_GT(field(box)->getTextLabel()->getContentSize().width, 20.0f);
}

TEST_F(EditBoxGLTest, TheShippedFontsAreTakenByTheNamesTheScreensGive) {
    FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
    for (const char* name : {"fonts/arial.ttf", "fonts/MS-PGothic.ttf", "fonts/TTAiQingXiJ_0.ttf", "Arial"}) {
        SCOPED_TRACE(name);
        EditBox* box = placed();
        LogCapture logs;
        box->setFont(name, 12);
        box->setPlaceholderFont(name, 11);
        EXPECT_FALSE(logs.contains(std::string("setPlaceholderFont : Font not found: ") + name));
        EXPECT_EQ(field(box)->getFontFamily(), name);
        EXPECT_FLOAT_EQ(field(box)->getResolvedFontSize(), 12);
        EXPECT_EQ(field(box)->getPlaceholderFontFamily(), name);
        EXPECT_FLOAT_EQ(field(box)->getResolvedPlaceholderFontSize(), 11);
        // A placeholder longer than the field is cut at the field, not
        // drawn at two thirds of its height.
        box->setPlaceHolder("Account email address");
        frame();
        EXPECT_LT(field(box)->getPlaceholderLabel()->getContentSize().height, 20.0f);
        box->removeFromParent();
    }
}

TEST_F(EditBoxGLTest, ASystemFontCaretFollowsLettersSpacesAndIdeographs) {
    // Wide enough that the letters never scroll.
    EditBox* box = placed(Vec2(60, 32), Size(110, 24));
    box->setFontSize(12);
    click(30, 32);
    float last = field(box)->getCaretOffset();
    for (const char* letter : {"W", " ", " ", "i", "日", "本"}) {
        type(letter);
        frame();
        EXPECT_GT(field(box)->getCaretOffset(), last + 1.0f) << letter;
        last = field(box)->getCaretOffset();
    }
}

} // namespace
} // namespace tess::test
