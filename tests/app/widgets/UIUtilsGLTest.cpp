// Layout helpers: stacking a container's children from the top in whole
// units, shortening texts by whole UTF-8 characters to a width in English,
// Japanese and Chinese, and the ready-made spinning, animated and tinted
// pieces.
#include "app/widgets/UIUtils.h"

#include "app/common/ShownText.h"

#include "engine/2d/ActionManager.h"
#include "engine/2d/Label.h"
#include "engine/renderer/TextureCache.h"
#include "engine/2d/LabelCharacters.h"
#include "engine/base/StringUtils.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/LongTexts.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/ShownGlyphs.h"

#include <algorithm>
#include <cmath>

namespace tess::test {
namespace {

// The width of the text as the label that draws it (a TrueType label for a
// font file) lays it out.
float measure(const std::string& text, const std::string& font, int size) {
    // An empty text counts as 0 wide and no label is made for it, so a cut that keeps nothing can
    // be measured like any other.
    if (text.empty()) {
        return 0;
    }
    Label* label = Label::create(text, font, static_cast<float>(size));
    // A label that could not be made gives -1, which the checks for a width above 0 catch.
    return label ? label->getContentSize().width : -1;
}

// Walks the text from lead byte to lead byte and checks that each sequence has its full number of
// continuation bytes. It judges the form of the sequences only, not whether the code points are
// assigned. An empty text is valid.
bool isValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0xE3 shifted right by 4 is 0xE, so three
        // bytes. A continuation byte in this place matches no pattern and gives 0.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // The length is checked against the end of the text before the following bytes are read,
        // so a character cut off at the end is reported and not read past.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            // Continuation bytes have the form 10xxxxxx, so the top two bits must be exactly 0x80.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The byte length of the character that starts at offset.
size_t characterLength(const std::string& text, size_t offset) {
    // Starts behind the lead byte and runs over continuation bytes, stopping at the next lead byte
    // or the end of the text. For E3 82 AB followed by a letter it stops after 3.
    size_t end = offset + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return end - offset;
}

using UIUtilsGLTest = RowsGLTest;

TEST_F(UIUtilsGLTest, StackingSumsHeightsInWholeUnitsAndPlacesChildrenFromTheTop) {
    UIUtils::checkLayoutContextSize(nullptr); // ignored

    ui::Layout* empty = UIUtils::createLayout(Size(300, 50));
    ASSERT_NE(empty, nullptr);
    EXPECT_SIZE_EQ(300, 50, empty->getContentSize());
    EXPECT_EQ(empty->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    UIUtils::checkLayoutContextSize(empty);
    // Without children the height falls to 0 instead of keeping the given 50; the width is never
    // touched.
    EXPECT_SIZE_EQ(300, 0, empty->getContentSize());

    ui::Layout* form = UIUtils::createLayout(Size(640, 10));
    ui::Layout* first = UIUtils::createLayout(Size(640, 40.6f));
    ui::Layout* second = UIUtils::createLayout(Size(640, 30.6f));
    first->setPositionX(7);
    form->addChild(first);
    form->addChild(second);
    UIUtils::checkLayoutContextSize(form);
    // Fractions are dropped at each step and not only at the end: 40.6 becomes 40, and 40 + 30.6 =
    // 70.6 becomes 70. Adding first would give 71.2 and so 71.
    EXPECT_SIZE_EQ(640, 70, form->getContentSize());
    EXPECT_FLOAT_EQ(first->getPositionY(), 29);
    // Placing drops fractions towards zero too: 70 - 40.6 = 29.4 gives 29, then 29 - 30.6 = -1.6
    // gives -1. The last child may therefore end slightly below the container's edge.
    EXPECT_FLOAT_EQ(second->getPositionY(), -1);
    EXPECT_FLOAT_EQ(first->getPositionX(), 7); // x untouched

    ui::Layout* rows = UIUtils::createLayout(Size(640, 0));
    std::vector<ui::Layout*> children;
    for (float height : {100.0f, 80.0f, 1.0f, 100.0f}) {
        children.push_back(UIUtils::createLayout(Size(640, height)));
        rows->addChild(children.back());
    }
    UIUtils::checkLayoutContextSize(rows);
    EXPECT_FLOAT_EQ(rows->getContentSize().height, 281);
    // From the top of 281 each child's height is taken off in turn: 181, 101, 100 and 0. The order
    // of the children is the order from top to bottom.
    EXPECT_FLOAT_EQ(children[0]->getPositionY(), 181);
    EXPECT_FLOAT_EQ(children[1]->getPositionY(), 101);
    EXPECT_FLOAT_EQ(children[2]->getPositionY(), 100);
    EXPECT_FLOAT_EQ(children[3]->getPositionY(), 0);
}

TEST_F(UIUtilsGLTest, ShortensByWholeCharactersToFitTheWidthInEveryLanguage) {
    struct Case {
        const char* text;
        const char* font;
        int size;
    };
    const Case cases[] = {
        {"Front door camera of the garage", "fonts/arial.ttf", 24},
        {"Living room", "fonts/arial.ttf", 28},
        {"玄関のカメラとガレージの見張り", "fonts/MS-PGothic.ttf", 24},
        {"客厅摄像头和车库的监控画面", "fonts/TTAiQingXiJ_0.ttf", 24},
        {"Cam 1 「玄関」 摄像头 é", "fonts/arial.ttf", 22},
    };
    int shortened = 0;
    for (const Case& c : cases) {
        const std::string text = c.text;
        const float full = measure(text, c.font, c.size);
        // The room set aside for the dots is measured as three zeros and not as three full stops,
        // so the checks below have to use the same text.
        const float dots = measure("000", c.font, c.size);
        ASSERT_GT(full, 0) << text;
        ASSERT_GT(dots, 0);
        // Sweeps from no room at all to more than the text needs, so that both outcomes occur. A
        // fourteenth of the width per step keeps the number of labels small for long texts, and
        // the lower limit of 6 does so for short ones.
        for (float width = 0; width <= full + 24; width += std::max(6.0f, full / 14)) {
            SCOPED_TRACE(text + " at " + std::to_string(width));
            const std::string result = UIUtils::cutStrByLength(text, c.font, c.size, width);
            ASSERT_TRUE(isValidUtf8(result)) << result;
            // A text that fits, even exactly, must come back unchanged and without dots; the
            // checks on the cut do not apply to it.
            if (full <= width) {
                EXPECT_EQ(result, text);
                continue;
            }
            ++shortened;
            // Asserted before the last three bytes are taken, since the subtraction would wrap
            // round for a shorter result.
            ASSERT_GE(result.size(), 3u);
            ASSERT_EQ(result.substr(result.size() - 3), "...");
            const std::string kept = result.substr(0, result.size() - 3);
            ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << "not a prefix: " << kept;
            // Something must really have been dropped; this also keeps the index in the next check
            // inside the text.
            ASSERT_LT(kept.size(), text.size());
            // Cut between characters, never inside one.
            EXPECT_NE(static_cast<unsigned char>(text[kept.size()]) & 0xC0, 0x80);
            // What is kept fits the room left for the dots ...
            if (!kept.empty()) {
                EXPECT_LE(measure(kept, c.font, c.size), width - dots);
            }
            // ... and one character more would not.
            const std::string more = text.substr(0, kept.size() + characterLength(text, kept.size()));
            EXPECT_GT(measure(more, c.font, c.size), width - dots);
        }
    }
    // Guards against a sweep in which nearly every text fits and the checks on the cut are hardly
    // run.
    EXPECT_GT(shortened, 20);
}

TEST_F(UIUtilsGLTest, ANameOfAnyLengthIsCutToReachTheWidth) {
    const struct {
        const char* letter;
        const char* font;
    } cases[] = {{"N", "fonts/arial.ttf"},
                 {"\xE3\x82\xAB", "fonts/MS-PGothic.ttf"},      // カ
                 {"\xE5\x90\x8D", "fonts/TTAiQingXiJ_0.ttf"}};  // 名
    for (const auto& c : cases) {
        std::string text;
        // The letter is a whole UTF-8 sequence of one or three bytes, so the text holds 100000
        // characters whatever its size in bytes.
        for (int i = 0; i < 100000; ++i) {
            text += c.letter;
        }
        const float dots = measure("000", c.font, 24);
        for (float width : {175.0f, 180.0f, 300.0f, 560.0f}) {
            SCOPED_TRACE(std::string(c.font) + " at " + std::to_string(width));
            const std::string result = UIUtils::cutStrByLength(text, c.font, 24, width);
            ASSERT_EQ(result.substr(result.size() - 3), "...");
            const std::string kept = result.substr(0, result.size() - 3);
            // Even the narrowest width leaves room for a letter beside the dots, so dots alone
            // would mean that the search gave up too early.
            ASSERT_FALSE(kept.empty());
            EXPECT_LE(measure(kept, c.font, 24), width - dots);
            // Only the kept part and one letter more are measured here, never the whole text,
            // whose label would be enormous.
            EXPECT_GT(measure(kept + c.letter, c.font, 24), width - dots) << "the cut reaches the width";
        }
    }
}

// Names of what the interface fonts lack, in every language: each is cut
// to what its label draws (inside the width, reaching it), between whole
// characters as a reader sees them (never inside a surrogate pair, nor
// before a mark or after a joiner), and drawn with no replacement mark
// where a face has the character.
TEST_F(UIUtilsGLTest, ANameOfAnyScriptIsCutToTheWidthItsLabelDrawsInEveryLanguage) {
    for (Language::LanguageType language : shownLanguages()) {
        Language::getInstance()->setLanguageType(language);
        // Read after the language has been set, so that a font that goes with the language is the
        // one measured and drawn.
        const std::string font = FONT_Regular;
        for (const OutsideScriptName& name : outsideScriptNames()) {
            // Four copies make a text that has to be cut at more of the widths, also when the name
            // alone would fit.
            const std::string longer = repeated(name.text + " ", 4);
            for (const std::string& text : {name.text, longer}) {
                for (int size : {22, 24, 28}) { // the camera view's title, a tile's name, a row's value
                    const float dots = measure("000", font, size);
                    for (float width : {60.0f, 120.0f, 180.0f, 250.0f}) {
                        SCOPED_TRACE(std::string(name.name) + " in " + font + " at " + std::to_string(size) + ", " +
                                     std::to_string(width));
                        const std::string result = UIUtils::cutStrByLength(text, font, size, width);
                        ui::Text* shown = ui::Text::create(result, font, static_cast<float>(size));
                        ASSERT_NE(shown, nullptr);
                        scene->addChild(shown);
                        // Here the finished text is measured with its dots in the widget that
                        // shows it, not just the part that was kept.
                        EXPECT_LE(shown->getContentSize().width, width) << result;
                        EXPECT_EQ(utf8OfCharacters(replacedThoughDrawable(shown)), "") << result;
                        // Taken off again in each pass, so that the labels of all languages,
                        // names, sizes and widths do not pile up in the scene.
                        scene->removeChild(shown);
                        if (result == text) {
                            continue;
                        }
                        ASSERT_TRUE(endsWithEllipsis(result)) << result;
                        const std::string kept = result.substr(0, result.size() - 3);
                        ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << "not a prefix: " << kept;
                        // The cut between characters: what follows begins one.
                        std::u16string rest;
                        // The conversion fails when the remainder begins with a continuation byte,
                        // which is how a cut inside a sequence shows.
                        ASSERT_TRUE(StringUtils::UTF8ToUTF16(text.substr(kept.size()), rest)) << "inside a sequence";
                        // Reads a whole code point, so a character stored as two UTF-16 units is
                        // judged as one and not by its first half.
                        const char32_t next = labelchars::codePointAt(rest, 0);
                        EXPECT_FALSE(labelchars::isExtending(next)) << "before a mark or a joiner: " << kept;
                        // The three bytes are the zero width joiner, which binds the characters on
                        // both sides into one sign. The size is tested first because a shorter
                        // text would make the start position wrap round.
                        EXPECT_FALSE(kept.size() >= 3 && kept.compare(kept.size() - 3, 3, "\xE2\x80\x8D") == 0)
                            << "after a joiner: " << kept;
                        // ... and the next whole character would not fit.
                        const std::vector<size_t> starts = labelchars::utf8CharacterStarts(text);
                        // The cut is itself the start of the next character, so the first start
                        // strictly beyond it is where that character ends. With starts 0, 3 and 6
                        // and 3 bytes kept this finds 6, and the text up to 6 holds one character
                        // more.
                        const auto after = std::upper_bound(starts.begin(), starts.end(), kept.size());
                        // Must hold before the offset is read. When only the last character was
                        // dropped, an offset beyond the cut exists only if the list also holds the
                        // end of the text.
                        ASSERT_NE(after, starts.end());
                        EXPECT_GT(measure(text.substr(0, *after), font, size), width - dots) << kept;
                    }
                }
            }
        }
    }
    // The language is shared by the whole program, so it is set back for the tests that run after
    // this one.
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

TEST_F(UIUtilsGLTest, ShortenedTextsLookRight) {
    // Each text cut to 220 units; the bar marks the width.
    const std::pair<const char*, const char*> texts[] = {
        {"Front door camera of the garage", "fonts/arial.ttf"},
        {"玄関のカメラとガレージの見張り", "fonts/MS-PGothic.ttf"},
        {"客厅摄像头和车库的监控画面", "fonts/TTAiQingXiJ_0.ttf"},
    };
    float y = 780;
    for (const auto& [text, font] : texts) {
        Label* whole = Label::create(text, font, 24);
        whole->setAnchorPoint(Vec2(0, 0.5f));
        whole->setPosition(Vec2(20, y));
        scene->addChild(whole);
        Label* cut = Label::create(UIUtils::cutStrByLength(text, font, 24, 220), font, 24);
        cut->setAnchorPoint(Vec2(0, 0.5f));
        // Each shortened text stands 40 below its whole one, and the pairs are 110 apart: 780, 670
        // and 560.
        cut->setPosition(Vec2(20, y - 40));
        scene->addChild(cut);
        y -= 110;
    }
    ui::Layout* bar = UIUtils::createLayout(Size(2, 400));
    bar->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    bar->setBackGroundColor(Color3B::RED);
    // The texts begin at x 20, so the bar at 20 + 220 = 240 marks where they must end. It reaches
    // from 440 to 840 and so passes all three pairs.
    bar->setPosition(Vec2(240, 440));
    scene->addChild(bar);
    screenshot("cut_str_by_length.png");
}

TEST_F(UIUtilsGLTest, ShorteningEdgeCases) {
    const std::string font = FONT_Regular;
    const std::string text = "Garage";
    const float full = measure(text, font, 24);
    // Exactly as wide as the width: unchanged, no dots.
    EXPECT_EQ(UIUtils::cutStrByLength(text, font, 24, full), text);
    // An empty text stays empty and gets no dots, even with a width of 0.
    EXPECT_EQ(UIUtils::cutStrByLength("", font, 24, 10), "");
    EXPECT_EQ(UIUtils::cutStrByLength("", font, 24, 0), "");
    // A first character wider than the room for it: the dots alone.
    EXPECT_EQ(UIUtils::cutStrByLength("WWW", font, 24, measure("W", font, 24) - 1), "...");
    // The dots are returned although they are wider than 1 themselves, so in a room this small the
    // result need not fit.
    EXPECT_EQ(UIUtils::cutStrByLength("漢字", "fonts/TTAiQingXiJ_0.ttf", 24, 1), "...");
}

TEST_F(UIUtilsGLTest, ATextFromOutsideIsShownCutToTheRoomItsLabelIsGiven) {
    const std::string huge(100000, 'N');
    // The most that is ever shown when no room is given: the largest allowed number of letters and
    // then the ellipsis from ShownText.h.
    const std::string bound = std::string(shown::kMaxShownCharacters, 'N') + shown::kEllipsis;
    const struct {
        const char* name;
        std::string text;
        float room;
        std::string shown; // "" when cut to the room with "..."
    } cases[] = {
        {"a long name in a room", huge, 200, ""},
        {"a short name that fits", "Garage", 200, "Garage"},
        {"a room its neighbours left below nothing", huge, -30, "..."},
        {"no room given: only the bound", huge, UIUtils::kAnyWidth, bound},
        {"an empty text", "", 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Text* text = UIUtils::createFittedText(c.text, 24, c.room);
        ASSERT_NE(text, nullptr);
        const std::string shown = text->getString();
        // An empty expected text normally stands for "cut to the room", so the case whose own text
        // is empty has to be picked out here to be compared exactly.
        if (!c.shown.empty() || c.text.empty()) {
            EXPECT_EQ(shown, c.shown);
            continue;
        }
        // More than the three dots, so at least one letter of the name is still shown.
        ASSERT_GT(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_LE(text->getContentSize().width, c.room);
        // The cut falls between whole letters and cannot hit the room exactly, so up to 40 units
        // may stay unused.
        EXPECT_GT(text->getContentSize().width, c.room - 40) << "the cut reaches the room";
    }
}

TEST_F(UIUtilsGLTest, ReadyMadePiecesSpinCycleAndTint) {
    picture("spin.png", 20, 20, "#ff0000");
    picture("frame_a.png", 10, 10, "#00ff00");
    picture("frame_b.png", 12, 12, "#0000ff");

    Sprite* spinner = UIUtils::createLoading("spin.png");
    ASSERT_NE(spinner, nullptr);
    // The middle of the design area of 640 by 853.
    EXPECT_EQ(spinner->getPosition(), Vec2(320, 426.5f));
    scene->addChild(spinner);
    frame();
    step(0.25);
    // A quarter of a second gives a quarter turn, so it spins once per second. The tolerance of 6
    // degrees is a sixtieth of a second at that speed, and the remainder is taken because the
    // angle may grow past 360.
    EXPECT_NEAR(std::fmod(spinner->getRotation(), 360.0f), 90, 6);
    // A picture that cannot be loaded gives null and not an empty sprite, so callers have to
    // check.
    EXPECT_EQ(UIUtils::createLoading("missing-spinner.png"), nullptr);

    // One picture, like none, is nothing to alternate between and gives null; two are the fewest
    // that work.
    EXPECT_EQ(UIUtils::createDelay({"frame_a.png"}, 0.1f), nullptr);
    EXPECT_EQ(UIUtils::createDelay({}, 0.1f), nullptr);
    Sprite* animated = UIUtils::createDelay({"frame_a.png", "frame_b.png"}, 0.1f);
    ASSERT_NE(animated, nullptr);
    TextureCache* cache = director->getTextureCache();
    // The cache gives the same texture object for a name it already holds, so comparing pointers
    // tells which picture is showing.
    EXPECT_EQ(animated->getTexture(), cache->addImage("frame_a.png"));
    scene->addChild(animated);
    frame();
    bool sawSecond = false;
    bool sawFirstAgain = false;
    // Thirty steps of a sixtieth make half a second, enough for two full rounds of two pictures at
    // 0.1 seconds each.
    for (int i = 0; i < 30; ++i) {
        step(1.0 / 60);
        if (animated->getTexture() == cache->addImage("frame_b.png")) {
            sawSecond = true;
        } else if (sawSecond && animated->getTexture() == cache->addImage("frame_a.png")) {
            sawFirstAgain = true;
        }
    }
    EXPECT_TRUE(sawSecond);
    EXPECT_TRUE(sawFirstAgain); // for ever, not once

    ui::Button* button = UIUtils::createButtonItem("Go", Size(200, 70), Color3B(10, 200, 30), Color3B(1, 2, 3));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isScale9Enabled());
    EXPECT_SIZE_EQ(200, 70, button->getContentSize());
    // The first colour tints the button itself and the second is for its title.
    EXPECT_EQ(button->getColor(), Color3B(10, 200, 30));
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_EQ(button->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 48);
    EXPECT_EQ(button->getTitleFontName(), "fonts/arial.ttf");
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.9f);
}

TEST_F(UIUtilsGLTest, EditBoxPresetsTakeTheBackgroundsSizeForAZeroSide) {
    picture("field.png", 300, 55, "#404040");
    // Does nothing when called; it is there to give the boxes a delegate whose address can be
    // compared.
    struct Recorder : ui::EditBoxDelegate {
        void editBoxReturn(ui::EditBox*) override {}
    } delegate;
    ui::EditBox* zero = UIUtils::getNormalEditBox(&delegate, "field.png", "Name", Size(0, 0), 24);
    ASSERT_NE(zero, nullptr);
    EXPECT_SIZE_EQ(300, 55, zero->getContentSize());
    ui::EditBox* wide = UIUtils::getNormalEditBox(nullptr, "field.png", "Name", Size(200, 0), 24);
    // A single zero side is enough to take the picture's whole size: the given width of 200 is
    // dropped as well and not combined with the height of 55.
    EXPECT_SIZE_EQ(300, 55, wide->getContentSize());
    // No delegate is accepted too, and the box then has none.
    EXPECT_EQ(wide->getDelegate(), nullptr);
    ui::EditBox* sized = UIUtils::getNormalEditBox(&delegate, "field.png", "Name", Size(400, 60), 24);
    EXPECT_SIZE_EQ(400, 60, sized->getContentSize());
    EXPECT_EQ(sized->getDelegate(), &delegate);
    // The one size passed in goes to the typed text and to the placeholder alike.
    EXPECT_EQ(sized->getFontSize(), 24);
    EXPECT_EQ(sized->getPlaceholderFontSize(), 24);
    EXPECT_EQ(std::string(sized->getPlaceHolder()), "Name");
    EXPECT_EQ(sized->getFontColor(), Color4B::WHITE);
    EXPECT_EQ(sized->getPlaceholderFontColor(), Color4B(Color3B::GRAY));
    EXPECT_EQ(sized->getInputFlag(), ui::EditBox::InputFlag::SENSITIVE);

    ui::EditBox* secret = UIUtils::getPasswordEditBox(&delegate, "field.png", "Password", Size(300, 55));
    ASSERT_NE(secret, nullptr);
    // The password form takes no font size. This box and the one below both end up 55 high and
    // both get 44, so the height of 10 passed there does not count.
    EXPECT_EQ(secret->getFontSize(), 44);
    EXPECT_EQ(secret->getInputFlag(), ui::EditBox::InputFlag::PASSWORD);
    EXPECT_EQ(secret->getInputMode(), ui::EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(secret->getDelegate(), &delegate);
    ui::EditBox* fromPicture = UIUtils::getPasswordEditBox(nullptr, "field.png", "Password", Size(0, 10));
    EXPECT_SIZE_EQ(300, 55, fromPicture->getContentSize());
    EXPECT_EQ(fromPicture->getFontSize(), 44);
}

TEST_F(UIUtilsGLTest, ListsAreVerticalCentredAndSpaced) {
    ui::ListView* list = UIUtils::createList(Rect(10, 20, 300, 400), 6);
    ASSERT_NE(list, nullptr);
    EXPECT_SIZE_EQ(300, 400, list->getContentSize());
    EXPECT_EQ(list->getPosition(), Vec2(10, 20));
    EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::VERTICAL);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 6);
    for (int i = 0; i < 3; ++i) {
        list->pushBackCustomItem(UIUtils::createLayout(Size(100, 50)));
    }
    list->refreshView();
    scene->addChild(list);
    frame(); // the items are placed when the list is laid out
    // The items need only 3 * 50 + 2 * 6 = 162 units, so the inner container is stretched to the
    // view's 400.
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getContentSize().height, 400); // at least the view
    const Node* first = list->getItems().at(0);
    const Node* second = list->getItems().at(1);
    // Works out the item's middle whatever its anchor: with an anchor of 0, x 100 plus half of 100
    // gives 150, half the list's width.
    EXPECT_FLOAT_EQ(first->getPositionX() + first->getContentSize().width * (0.5f - first->getAnchorPoint().x), 150);
    EXPECT_FLOAT_EQ(first->getPositionY() - second->getPositionY(), 56); // 50 high, 6 apart
}

} // namespace
} // namespace tess::test
