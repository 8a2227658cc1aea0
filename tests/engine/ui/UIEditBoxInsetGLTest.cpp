// The engine-drawn field's margins: text, placeholder, caret and selection
// start kTextInset points inside the box's left edge and stop as far inside
// its right edge, also while long text scrolls; a click maps to the caret
// place under it with the same inset. Read back from the test window's
// pixels (a dark box, white text), with screenshots in test-artifacts/.
#include "engine/ui/UIEditBox.h"

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/UIEditBoxImplLinux.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <cmath>
#include <string>
#include <vector>

namespace tess::test {
namespace {

using ui::EditBox;
using ui::EditBoxImplLinux;
using K = EventKeyboard::KeyCode;

constexpr float kInset = EditBoxImplLinux::kTextInset;
// The box: 60 x 24 with its bottom-left corner at (2, 20), so it spans
// x 2 to 62 and y 20 to 44 of the 64 x 64 window.
constexpr int kBoxLeft = 2;
constexpr int kBoxRight = 62;
constexpr int kBoxBottom = 20;
constexpr int kBoxTop = 44;

bool bright(const Rgba& p) { return p.r > 120 || p.g > 120 || p.b > 120; }

class EditBoxInsetGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        Clock::setManual(1700000000LL * 1000000LL, 0);
        FileUtils::getInstance()->addSearchPath(home.path());
        runConvert({"-size", "16x16", "xc:#202020", "PNG32:" + home.file("field.png")});
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
        box = EditBox::create(Size(60, 24), "field.png");
        box->setAnchorPoint(Vec2::ZERO);
        box->setPosition(Vec2(kBoxLeft, kBoxBottom));
        box->setFontSize(14);
        box->setPlaceholderFontColor(Color3B(200, 200, 200));
        scene->addChild(box);
        frame();
    }
    void TearDown() override {
        Clock::useSystem();
        DirectorGLTest::TearDown();
    }

    EditBoxImplLinux* field() const { return static_cast<EditBoxImplLinux*>(box->getEditBoxImpl()); }

    void click(float x, float y) {
        intptr_t id = 0;
        float vx = x, vy = kHeight - y;
        view->handleTouchesBegin(1, &id, &vx, &vy);
        view->handleTouchesEnd(1, &id, &vx, &vy);
        frame();
    }
    static void type(const std::string& ascii) {
        for (size_t i = 0; i < ascii.size(); ++i) {
            IMEDispatcher::sharedDispatcher()->dispatchInsertText(ascii.data() + i, 1);
        }
    }
    static void key(K code, unsigned modifiers = 0) {
        IMEDispatcher::sharedDispatcher()->dispatchEditingKey(code, modifiers);
    }

    // Draws a frame and keeps its pixels (and a screenshot of them).
    void capture(const std::string& name) {
        frame();
        pixels = window->readPixels();
        EXPECT_TRUE(window->savePNG(artifact(name + ".png"))) << name;
    }
    // Bright pixels in the columns [x0, x1) of the box's height.
    int brightColumns(int x0, int x1) const {
        int n = 0;
        for (int y = kBoxBottom; y < kBoxTop; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += bright(pixels[static_cast<size_t>(y) * static_cast<size_t>(kWidth) + x]) ? 1 : 0;
            }
        }
        return n;
    }
    // The first and one past the last column holding a bright pixel.
    std::pair<int, int> brightSpan() const {
        int first = kBoxRight, last = kBoxLeft;
        for (int x = kBoxLeft; x < kBoxRight; ++x) {
            if (brightColumns(x, x + 1) > 0) {
                first = std::min(first, x);
                last = std::max(last, x + 1);
            }
        }
        return {first, last};
    }

    TempHome home;
    Scene* scene = nullptr;
    EditBox* box = nullptr;
    std::vector<Rgba> pixels;
};

TEST_F(EditBoxInsetGLTest, PlaceholderAndTextStartAtTheInset) {
    ASSERT_GT(kInset, 4.0f) << "a desktop field's margin, not a hairline";
    box->setPlaceHolder("Email");
    capture("editbox-inset-placeholder");
    EXPECT_FLOAT_EQ(field()->getPlaceholderLabel()->getPositionX(), kInset);
    const auto [placeholderFrom, placeholderTo] = brightSpan();
    EXPECT_GE(placeholderFrom, kBoxLeft + static_cast<int>(kInset)) << "nothing in the left margin";
    EXPECT_LT(placeholderFrom, kBoxLeft + static_cast<int>(kInset) + 3) << "the placeholder starts at the margin";
    (void)placeholderTo;

    box->setText("Hi");
    capture("editbox-inset-text");
    EXPECT_FLOAT_EQ(field()->getTextLabel()->getPositionX(), kInset);
    const auto [textFrom, textTo] = brightSpan();
    EXPECT_GE(textFrom, kBoxLeft + static_cast<int>(kInset));
    EXPECT_LT(textFrom, kBoxLeft + static_cast<int>(kInset) + 3);
    (void)textTo;
}

TEST_F(EditBoxInsetGLTest, TheCaretOfAnEmptyFieldSitsAtTheInset) {
    click(30, 32);
    ASSERT_TRUE(box->getEditBoxImpl()->isEditing());
    EXPECT_FLOAT_EQ(field()->getCaretOffset(), kInset);
    capture("editbox-inset-empty-caret");
    ASSERT_TRUE(field()->isCaretShown());
    const auto [from, to] = brightSpan();
    EXPECT_EQ(from, kBoxLeft + static_cast<int>(kInset));
    EXPECT_EQ(to, from + static_cast<int>(EditBoxImplLinux::kCaretWidth));
}

TEST_F(EditBoxInsetGLTest, ScrolledTextLeavesBothMarginsEmpty) {
    click(30, 32);
    type("the quick brown fox jumps over");
    // The caret at the end: the text is scrolled left past the field's start.
    capture("editbox-inset-scrolled-end");
    const std::string shown = field()->getTextLabel()->getString();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.substr(0, 3), "the") << "scrolled";
    // Scrolled by whole letters: the first in sight starts at the inset,
    // and the caret stays inside the right margin, at most a letter short.
    EXPECT_FLOAT_EQ(field()->getTextLabel()->getPositionX(), kInset);
    EXPECT_LE(field()->getCaretOffset(), 60.0f - kInset - EditBoxImplLinux::kCaretWidth);
    EXPECT_GT(field()->getCaretOffset(), 60.0f - kInset - EditBoxImplLinux::kCaretWidth - 14.0f);
    const int inset = static_cast<int>(kInset);
    EXPECT_EQ(brightColumns(kBoxLeft, kBoxLeft + inset), 0) << "no letters in the left margin";
    EXPECT_EQ(brightColumns(kBoxRight - inset, kBoxRight), 0) << "nor in the right one";
    EXPECT_GT(brightColumns(kBoxLeft + inset, kBoxRight - inset), 40) << "the letters";

    // All selected and scrolled to the middle: the selection stops at the
    // margins too.
    for (int i = 0; i < 12; ++i) {
        key(K::KEY_LEFT_ARROW);
    }
    key(K::KEY_A, IME_MODIFIER_CONTROL);
    capture("editbox-inset-scrolled-selection");
    EXPECT_EQ(brightColumns(kBoxLeft, kBoxLeft + inset), 0);
    EXPECT_EQ(brightColumns(kBoxRight - inset, kBoxRight), 0);
}

TEST_F(EditBoxInsetGLTest, AClickPutsTheCaretAtTheNearestPlaceMeasuredFromTheInset) {
    box->setText("WWWW");
    frame();
    // Clicks in the left margin go to the start; a click just right of the
    // second letter's end puts the caret after it.
    click(kBoxLeft + 1, 32);
    ASSERT_TRUE(box->getEditBoxImpl()->isEditing());
    EXPECT_EQ(field()->getCaretIndex(), 0u);
    EXPECT_FLOAT_EQ(field()->getCaretOffset(), kInset);
    key(K::KEY_RIGHT_ARROW);
    key(K::KEY_RIGHT_ARROW);
    frame();
    const float secondEnd = field()->getCaretOffset();
    box->getEditBoxImpl()->closeKeyboard();
    frame();
    click(kBoxLeft + secondEnd + 1.0f, 32);
    EXPECT_EQ(field()->getCaretIndex(), 2u);
    EXPECT_FLOAT_EQ(field()->getCaretOffset(), secondEnd);
}

} // namespace
} // namespace tess::test
