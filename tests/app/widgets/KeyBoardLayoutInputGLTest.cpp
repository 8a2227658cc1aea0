// The on-screen keypad clicked as a person would: masked places, the code
// handed over by "#" or a fifth digit, backspace, and a copy for the
// callback.
#include "app/widgets/KeyBoardLayout.h"
#include "tests/app/widgets/FrameTestSupport.h"

namespace tess::test {
namespace {

class KeyBoardLayoutInputTest : public FrameInputTest {
protected:
    KeyBoardLayout* open(KeyBoardLayout::Callback callback) {
        KeyBoardLayout* pad = KeyBoardLayout::create(Size(600, 700), callback);
        pad->setPosition(Vec2(20, 60));
        pad->registerEvent();
        scene->addChild(pad, 20);
        frame();
        return pad;
    }
    void press(KeyBoardLayout* pad, const std::string& label) {
        Node* key = nullptr;
        for (Node* child : pad->getChildren()) {
            if (Node* found = child->getChildByName(label)) {
                key = found;
            }
        }
        clickOn(key);
    }
    std::string masks(KeyBoardLayout* pad) const {
        std::string shown;
        for (int place = 1; place <= 4; ++place) {
            const std::string& text = pad->getMaskText(place)->getString();
            shown += text.empty() ? "_" : text;
        }
        return shown;
    }
};

TEST_F(KeyBoardLayoutInputTest, FourDigitsAreMaskedAndHandedOverByEnterOrAFifthDigit) {
    std::vector<std::string> codes;
    KeyBoardLayout* pad = open([&](std::string code) {
        codes.push_back(code);
        code += "changed"; // a copy: the pad keeps its own
    });
    for (const char* digit : {"1", "9", "0"}) {
        press(pad, digit);
    }
    EXPECT_EQ(masks(pad), "***_");
    press(pad, "#");
    EXPECT_TRUE(codes.empty()) << "three digits are not a code";
    press(pad, "7");
    EXPECT_EQ(masks(pad), "****");
    EXPECT_TRUE(codes.empty());
    screenshot("keypad-four-digits");
    press(pad, "#");
    press(pad, "5");
    EXPECT_EQ(codes, (std::vector<std::string>{"1907", "1907"}));
    EXPECT_EQ(pad->getInputText(), "1907");

    for (int i = 0; i < 3; ++i) {
        press(pad, "*");
    }
    EXPECT_EQ(masks(pad), "*___");
    EXPECT_EQ(pad->getInputText(), "1");
    press(pad, "*");
    press(pad, "*"); // empty: nothing happens
    EXPECT_EQ(masks(pad), "____");
    EXPECT_EQ(pad->getInputText(), "");

    // The pad takes the touches that land on it.
    click(Vec2(320, 90));
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(KeyBoardLayoutInputTest, WithoutACallbackAFullCodeAndEnterDoNothing) {
    KeyBoardLayout* pad = open(nullptr);
    for (const char* digit : {"2", "2", "2", "2", "#", "3"}) {
        press(pad, digit);
    }
    EXPECT_EQ(pad->getInputText(), "2222");
}

} // namespace
} // namespace tess::test
