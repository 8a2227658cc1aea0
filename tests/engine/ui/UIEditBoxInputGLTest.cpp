// Edit boxes in the real desktop window, driven as a person drives them:
// mouse clicks and keys through the window library's callbacks and, in
// one test, real pointer and key input through the display server
// (xdotool). Typing (ASCII, Japanese and Chinese), caret moves, deletion,
// selection, copy and paste between two boxes through the window's
// clipboard, password masking, the maximum length, Return and the
// delegate's calls in order; screenshots of what the field draws go to
// test-artifacts/. Each test opens and closes its own window.
#include "engine/ui/UIEditBox.h"

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/ui/UIEditBoxImplLinux.h"
#include "tests/support/CapturingView.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using test::CapturingView;
using test::Rgba;
using ui::EditBox;
using ui::EditBoxImplLinux;

// The fixture feeds input straight into the static callbacks of GLFWEventHandler, then runs the
// director's main loop by hand, one frame at a time, so a test decides when its input is drawn.
// Edits show up in getText, in the selection indices and in the strings a Recorder collects from
// the delegate calls. Drawing is checked by asking the view to capture the next frame, running it,
// and counting pixels by colour. The design size equals the window size, so one set of coordinates
// serves layout, pointer and pixels. The last test sends its input from another process and has to
// run frames until it arrives.
constexpr int kWidth = 320;
constexpr int kHeight = 160;

// Turns every delegate call into one string, so a test can compare a whole sequence at once. The
// name goes in front as it is, its trailing space included: "1 " gives "1 began". A change to
// empty text is recorded as "1 changed " with nothing after the space.
class Recorder : public ui::EditBoxDelegate {
public:
    explicit Recorder(std::string name) : _name(std::move(name)) {}
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back(_name + "began"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back(_name + "ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        calls.push_back(_name + "changed " + text);
    }
    void editBoxReturn(EditBox*) override { calls.push_back(_name + "return"); }
    std::vector<std::string> calls;

private:
    std::string _name;
};

class EditBoxInputTest : public ::testing::Test {
protected:
    // The context attributes must be set before the view is created, because they apply to a
    // window at its creation. A failed ASSERT here returns early and the test body is skipped, but
    // TearDown still runs.
    void SetUp() override {
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        GLView::setGLContextAttrs(attrs);
        view = CapturingView::create("tess-editbox-test", Rect(0, 0, kWidth, kHeight));
        ASSERT_NE(view, nullptr) << "no window";
        director = Director::getInstance();
        director->setOpenGLView(view);
        // Same size as the window, so a design point is one pixel wide and the pixel counts can
        // use layout coordinates.
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::EXACT_FIT);
        director->setAnimationInterval(1.0f / 60.0f);
        glfwSetWindowPos(window(), 0, 0);

        // Lets box() name the picture generated below simply as "field.png".
        FileUtils::getInstance()->addSearchPath(home.path());
        // The colours matter to the pixel tests: the fill is 244 in each channel and the border
        // 122, so neither passes dark(), whose limit is 90, nor selectionBlue(), which needs more
        // blue than red.
        ASSERT_TRUE(test::runTool({"convert", "-size", "24x24", "xc:#f4f4f4", "-fill", "none", "-stroke",
                                   "#7a7a7a", "-draw", "rectangle 0,0 23,23", "PNG32:" + home.file("field.png")}));
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        // Null when SetUp stopped because there was no window.
        if (director) {
            director->end();
            director->mainLoop();
        }
        pool.clear();
    }

    GLFWwindow* window() const { return view->getWindow(); }
    void frame() { director->mainLoop(); }

    // A light box of 280 x 36 whose centre is at y, with dark text.
    EditBox* box(float y, Recorder* heard = nullptr) {
        // With the anchor in the middle, a box covers x 20 to 300 and y - 18 to y + 18; box(110)
        // spans 92 to 128. Without a recorder no delegate is set.
        EditBox* made = EditBox::create(Size(280, 36), "field.png");
        made->setAnchorPoint(Vec2(0.5f, 0.5f));
        made->setPosition(Vec2(kWidth / 2.0f, y));
        made->setFontColor(Color3B(20, 20, 20));
        made->setPlaceholderFontColor(Color3B(150, 150, 150));
        made->setInputMode(EditBox::InputMode::SINGLE_LINE);
        if (heard) {
            made->setDelegate(heard);
        }
        scene->addChild(made);
        frame();
        return made;
    }
    // The cast is unchecked and relies on the box being backed by the Linux implementation.
    static EditBoxImplLinux* field(EditBox* b) { return static_cast<EditBoxImplLinux*>(b->getEditBoxImpl()); }

    // ---- a person at the window (design and window sizes are the same) ----
    void pointerTo(float x, float y) {
        const Vec2 pixel = test::windowPixelOf(Vec2(x, y), Size(kWidth, kHeight), Size(kWidth, kHeight));
        GLFWEventHandler::onGLFWMouseMoveCallBack(window(), pixel.x, pixel.y);
    }
    // The button callback carries no position, so the pointer has to be moved first. Press and
    // release both arrive before the next frame.
    void click(float x, float y) {
        pointerTo(x, y);
        GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        frame();
    }
    // Moves twice while the button is held, first to the midpoint: drag(24, 150, 35) goes through
    // x 24, 87 and 150.
    void drag(float fromX, float toX, float y) {
        pointerTo(fromX, y);
        GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        pointerTo((fromX + toX) / 2, y);
        pointerTo(toX, y);
        GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        frame();
    }
    // The key acts repeats + 1 times: press(GLFW_KEY_LEFT, GLFW_MOD_SHIFT, 2) is three steps. No
    // frame is run here, so a test that looks at the drawing afterwards must run one itself.
    void press(int key, int mods = 0, int repeats = 0) {
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_PRESS, mods);
        for (int i = 0; i < repeats; ++i) {
            GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_REPEAT, mods);
        }
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_RELEASE, mods);
    }
    // Each character as the window library reports it: a key press for
    // ASCII letters and the character itself.
    void type(const std::u32string& text) {
        // One event per code point, so 日 is a single call although it takes three bytes in UTF-8.
        for (char32_t c : text) {
            GLFWEventHandler::onGLFWCharCallback(window(), static_cast<unsigned int>(c));
        }
        frame();
    }
    // The capture is requested before the frame that fulfils it; the other way round the picture
    // would be missing from this frame. Pixel counts in the tests follow such a capture.
    bool saveScreenshot(const std::string& name) {
        view->captureNextFrame(test::artifactPath(name));
        frame();
        return view->captured();
    }
    Rgba pixel(int x, int y) const { return view->pixelAt(x, y); }
    // Pixels of a rectangle (design points) matching a test.
    template <typename Test>
    int count(int x0, int y0, int x1, int y1, Test&& test) const {
        // Both ranges exclude their upper end: (22, 66, 120, 94) covers 98 x 28 = 2744 pixels.
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += test(pixel(x, y)) ? 1 : 0;
            }
        }
        return n;
    }

    AutoreleasePool pool;
    CapturingView* view = nullptr;
    Director* director = nullptr;
    test::TempHome home;
    Scene* scene = nullptr;
    // Members of the fixture, so the delegate pointers given to the boxes stay valid through
    // TearDown.
    Recorder one{"1 "}, two{"2 "};
};

// The text colour, 20, passes; the placeholder's 150 does not.
bool dark(const Rgba& p) { return p.r < 90 && p.g < 90 && p.b < 90; }
// Two conditions are needed: the light box is above 150 in blue but equally red, and dark text
// fails the second limit.
bool selectionBlue(const Rgba& p) { return p.b > p.r + 40 && p.b > 150; }

TEST_F(EditBoxInputTest, APersonClicksTypesMovesTheCaretDeletesAndPressesReturn) {
    EditBox* name = box(110, &one);
    click(100, 110);
    ASSERT_TRUE(name->getEditBoxImpl()->isEditing());
    type(U"Tesa");
    // Puts the caret between "Tes" and "a", so the next letter completes "Tessa" instead of being
    // appended.
    press(GLFW_KEY_LEFT);
    type(U"s");
    EXPECT_STREQ(name->getText(), "Tessa");
    press(GLFW_KEY_END);
    type(U" 日本語");
    press(GLFW_KEY_BACKSPACE, 0, 1); // held: a press and one repeat
    type(U"中文");
    EXPECT_STREQ(name->getText(), "Tessa 日中文");
    press(GLFW_KEY_HOME);
    press(GLFW_KEY_DELETE);
    type(U"t");
    EXPECT_STREQ(name->getText(), "tessa 日中文");
    // Shift with the arrows selects; typing replaces the selection.
    press(GLFW_KEY_END);
    press(GLFW_KEY_LEFT, GLFW_MOD_SHIFT, 2);
    // Counted in characters: 日中文 is three here but nine bytes in UTF-8.
    EXPECT_EQ(field(name)->getSelectionEnd() - field(name)->getSelectionStart(), 3u);
    type(U"!");
    EXPECT_STREQ(name->getText(), "tessa !");
    press(GLFW_KEY_A, GLFW_MOD_CONTROL);
    press(GLFW_KEY_DELETE);
    EXPECT_STREQ(name->getText(), "");
    type(U"ok");
    press(GLFW_KEY_ENTER);
    EXPECT_FALSE(name->getEditBoxImpl()->isEditing());
    type(U"late"); // typed after editing ended: nobody takes it
    EXPECT_STREQ(name->getText(), "ok");

    // Each typed character and each deletion reports the full new text, while caret moves and
    // selecting report nothing. Replacing the selected 日中文 with "!" is one change, not a deletion
    // plus an insertion. The end of editing comes before the return.
    const std::vector<std::string> expected = {
        "1 began",
        "1 changed T",
        "1 changed Te",
        "1 changed Tes",
        "1 changed Tesa",
        "1 changed Tessa",
        "1 changed Tessa ",
        "1 changed Tessa 日",
        "1 changed Tessa 日本",
        "1 changed Tessa 日本語",
        "1 changed Tessa 日本",
        "1 changed Tessa 日",
        "1 changed Tessa 日中",
        "1 changed Tessa 日中文",
        "1 changed essa 日中文",
        "1 changed tessa 日中文",
        "1 changed tessa !",
        "1 changed ",
        "1 changed o",
        "1 changed ok",
        "1 ended",
        "1 return",
    };
    EXPECT_EQ(one.calls, expected);

    // The keypad's Enter ends editing as well.
    click(100, 110);
    press(GLFW_KEY_KP_ENTER);
    EXPECT_FALSE(name->getEditBoxImpl()->isEditing());
}

TEST_F(EditBoxInputTest, CopyAndPasteBetweenTwoBoxesGoThroughTheWindowClipboard) {
    EditBox* from = box(120, &one);
    EditBox* to = box(40, &two);
    from->setText("user@example.com");
    click(100, 120);
    press(GLFW_KEY_A, GLFW_MOD_CONTROL);
    press(GLFW_KEY_C, GLFW_MOD_CONTROL);
    const char* clip = glfwGetClipboardString(window());
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip, "user@example.com");

    // Clicking the second box takes editing away from the first.
    click(100, 40);
    EXPECT_FALSE(from->getEditBoxImpl()->isEditing());
    press(GLFW_KEY_V, GLFW_MOD_CONTROL);
    EXPECT_STREQ(to->getText(), "user@example.com");
    // What another program put there arrives too; its line breaks become spaces.
    glfwSetClipboardString(window(), "line one\r\nline two");
    // Selects the address pasted before, so the next paste replaces it instead of adding to it.
    press(GLFW_KEY_A, GLFW_MOD_CONTROL);
    press(GLFW_KEY_V, GLFW_MOD_CONTROL);
    EXPECT_STREQ(to->getText(), "line one line two");
    // Cut leaves the text without the selection and the selection on the clipboard.
    press(GLFW_KEY_LEFT, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
    press(GLFW_KEY_X, GLFW_MOD_CONTROL);
    EXPECT_STREQ(to->getText(), "line one line");
    EXPECT_STREQ(glfwGetClipboardString(window()), "two");
    EXPECT_EQ(two.calls.back(), "2 changed line one line ");
    // Neither setText nor copying reports a change, and losing the focus to another box reports
    // "return" just as Enter does.
    EXPECT_EQ(one.calls, (std::vector<std::string>{"1 began", "1 ended", "1 return"}));
}

TEST_F(EditBoxInputTest, APasswordTypedAtTheWindowIsMaskedAnsweredAndNeverLogged) {
    // Starts before the box exists, so its creation and the typing are covered too.
    test::LogCapture logs;
    EditBox* password = box(80, &one);
    password->setInputFlag(EditBox::InputFlag::PASSWORD);
    password->setMaxLength(8);
    click(60, 80);
    // Thirteen characters are typed and the last five are dropped.
    type(U"hunter2secret"); // the limit keeps 8
    EXPECT_STREQ(password->getText(), "hunter2s");
    press(GLFW_KEY_A, GLFW_MOD_CONTROL);
    // A marker: if copy or cut reached the clipboard, this string would be gone. Cut must also
    // leave the text in place.
    glfwSetClipboardString(window(), "before");
    press(GLFW_KEY_C, GLFW_MOD_CONTROL);
    press(GLFW_KEY_X, GLFW_MOD_CONTROL);
    EXPECT_STREQ(glfwGetClipboardString(window()), "before") << "a password never leaves the field";
    EXPECT_STREQ(password->getText(), "hunter2s");
    frame();
    // One bullet for each of the eight characters kept.
    EXPECT_EQ(field(password)->getTextLabel()->getString(), "••••••••");
    EXPECT_TRUE(saveScreenshot("editbox-password.png"));
    press(GLFW_KEY_ENTER);
    // Searching for the first six letters also catches a line that holds just part of the
    // password.
    for (const std::string& line : logs.lines()) {
        EXPECT_EQ(line.find("hunter"), std::string::npos) << line;
    }
    // The masked field shows bullets, dark on the light box, no letters.
    EXPECT_GT(count(22, 66, 120, 94, dark), 20);
}

TEST_F(EditBoxInputTest, ScreenshotsShowTextCaretPlaceholderAndSelection) {
    // The boxes span y 107 to 143, 62 to 98 and 17 to 53, so a count in one cannot pick up pixels
    // of another.
    EditBox* filled = box(125, &one);
    EditBox* empty = box(80, &two);
    EditBox* selected = box(35);
    empty->setPlaceHolder("Email address");
    selected->setText("select these words");
    filled->setText("Tessaview 日本語 中文");

    // The text with the caret at its end.
    click(300, 125);
    press(GLFW_KEY_END);
    EXPECT_TRUE(field(filled)->isCaretShown());
    ASSERT_TRUE(saveScreenshot("editbox-text-caret.png"));
    Label* text = field(filled)->getTextLabel();
    // The box's left edge, the margin and the width of the text; this holds while the text fits
    // without scrolling.
    const int caretX = static_cast<int>(20 + EditBoxImplLinux::kTextInset + text->getContentSize().width);
    EXPECT_GT(count(caretX - 1, 115, caretX + 3, 135, dark), 10) << "the caret after the last letter";
    // Stops two columns before the caret, which would otherwise count as letters.
    EXPECT_GT(count(22, 112, caretX - 2, 138, dark), 40) << "the letters";
    // The placeholder: grey, not dark.
    EXPECT_GT(count(22, 70, 140, 90, [](const Rgba& p) { return p.r > 120 && p.r < 200 && p.g > 120; }), 30);

    // A selection by the keyboard that ends inside the Japanese word: its
    // edges fall between the characters.
    press(GLFW_KEY_LEFT, 0, 3);
    // The text has 16 characters. Four steps left put the caret at 12, and two more with Shift
    // extend the selection back to 10.
    press(GLFW_KEY_LEFT, GLFW_MOD_SHIFT, 1);
    EXPECT_EQ(field(filled)->getSelectionStart(), 10u); // "日本"
    EXPECT_EQ(field(filled)->getSelectionEnd(), 12u);
    ASSERT_TRUE(saveScreenshot("editbox-cjk-selection.png"));
    EXPECT_GT(count(22, 112, 300, 138, selectionBlue), 200);

    // A selection made by dragging across two words.
    click(100, 35);
    EXPECT_FALSE(filled->getEditBoxImpl()->isEditing());
    // Starts four points inside the box's left edge, in the margin before the text, so the
    // selection begins at 0. Where it ends depends on the font's widths, hence the loose check
    // against 6, the length of "select".
    drag(24, 150, 35);
    EXPECT_EQ(field(selected)->getSelectionStart(), 0u);
    EXPECT_GT(field(selected)->getSelectionEnd(), 6u);
    ASSERT_TRUE(saveScreenshot("editbox-selection.png"));
    EXPECT_GT(count(24, 25, 140, 45, selectionBlue), 200);
    // Begins 20 points to the right of where the drag stopped.
    EXPECT_EQ(count(170, 25, 290, 45, selectionBlue), 0) << "the rest of the text is not selected";

    // Not editing: no caret and no selection drawn.
    press(GLFW_KEY_ENTER);
    ASSERT_TRUE(saveScreenshot("editbox-idle.png"));
    EXPECT_EQ(count(22, 20, 300, 50, selectionBlue), 0);
}

// Runs a program to its end; its exit code, or -1.
int run(const std::vector<std::string>& args) { return test::runTool(args) ? 0 : -1; }

TEST_F(EditBoxInputTest, RealPointerAndKeysThroughTheDisplayServer) {
    EditBox* first = box(120, &one);
    EditBox* second = box(40, &two);
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    int x = 0, y = 0;
    // Read back instead of taken from SetUp's request for 0, 0, since a window manager may place
    // the window elsewhere.
    glfwGetWindowPos(window(), &x, &y);
    // Window origin plus position inside the window, cut to whole pixels and written as text
    // because these become program arguments.
    auto at = [&](float px, float py) {
        const Vec2 pixel = test::windowPixelOf(Vec2(px, py), Size(kWidth, kHeight), Size(kWidth, kHeight));
        return std::vector<std::string>{std::to_string(x + static_cast<int>(pixel.x)),
                                        std::to_string(y + static_cast<int>(pixel.y))};
    };
    // xdotool's input comes in through the display server, so frames have to run before its effect
    // can be checked.
    auto settle = [&] {
        for (int i = 0; i < 30; ++i) {
            frame();
        }
    };
    // Builds a single command, "xdotool mousemove X Y click 1", where 1 is the left button.
    std::vector<std::string> move = {"xdotool", "mousemove"};
    for (const std::string& s : at(100, 120)) move.push_back(s);
    move.push_back("click");
    move.push_back("1");
    ASSERT_EQ(run(move), 0);
    settle();
    ASSERT_TRUE(first->getEditBoxImpl()->isEditing());
    ASSERT_EQ(run({"xdotool", "type", "--delay", "15", "hi there"}), 0);
    settle();
    // BackSpace leaves "hi ther", two steps left put the caret before the "e", and Delete removes
    // it: "hi thr". The copy is what the second box pastes.
    ASSERT_EQ(run({"xdotool", "key", "--delay", "15", "BackSpace", "Left", "Left", "Delete", "ctrl+a", "ctrl+c"}), 0);
    settle();
    EXPECT_STREQ(first->getText(), "hi thr");

    move = {"xdotool", "mousemove"};
    for (const std::string& s : at(100, 40)) move.push_back(s);
    move.push_back("click");
    move.push_back("1");
    ASSERT_EQ(run(move), 0);
    settle();
    ASSERT_TRUE(second->getEditBoxImpl()->isEditing());
    ASSERT_EQ(run({"xdotool", "key", "--delay", "15", "ctrl+v", "Return"}), 0);
    settle();
    EXPECT_STREQ(second->getText(), "hi thr");
    EXPECT_FALSE(second->getEditBoxImpl()->isEditing());
    EXPECT_EQ(one.calls.front(), "1 began");
    // The first box ended because the second was clicked, not by Return.
    EXPECT_EQ(std::vector<std::string>(one.calls.end() - 2, one.calls.end()),
              (std::vector<std::string>{"1 ended", "1 return"}));
    // The whole paste arrives as one change.
    EXPECT_EQ(two.calls, (std::vector<std::string>{"2 began", "2 changed hi thr", "2 ended", "2 return"}));
}

} // namespace
} // namespace tess
