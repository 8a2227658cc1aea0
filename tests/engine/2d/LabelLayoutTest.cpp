// Label layout without a window: a fake font with round metrics (Latin
// letters 10 wide, spaces 5 with an empty cell, CJK characters, their marks
// and emoji 20, a combining accent with no advance) feeds the
// wrap by word and by letter and the alignment; each case lists which letters
// land on which line and where some of them sit. Also the text setter with
// ill-formed UTF-8 and the configuration setters that mark the label dirty.
#include "engine/2d/Label.h"

#include "engine/2d/Font.h"
#include "engine/2d/FontAtlas.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// Drives Label's wrapping and alignment code directly on a hand-filled font atlas, so each
// expected number can be worked out on paper. The fixture builds the atlas from its fake font and
// gives it to a probe label; expectLayout sets text, width and wrap mode, runs the probe's layout
// and compares lines, widths, height and chosen letters. The probe lives for a whole test and
// keeps its settings from one case to the next, so each case must set what it depends on. The
// LabelModelTest cases use ordinary labels from Label::create instead and check defaults, refused
// settings and failed font loads.
constexpr float kLineHeight = 25.0f;

// Latin letter: advance 10, cell 8 x 12 one pixel right of the pen and two
// below the line top. Space: advance 5, no cell. CJK: advance 20, cell
// 18 x 20. 'A' followed by 'V' (and the reverse) kerns by -3.
class FakeFont : public Font {
public:
    // Builds the atlas on the first call and hands back the same pointer afterwards, without
    // adding a reference. The fixture releases it once in TearDown, so the font must not be asked
    // for it again after that.
    FontAtlas* createFontAtlas() override {
        if (_atlas != nullptr) {
            return _atlas;
        }
        _atlas = new FontAtlas(*this);
        _atlas->setLineHeight(kLineHeight);
        for (char16_t ch = u'a'; ch <= u'z'; ++ch) addLatin(ch);
        for (char16_t ch = u'A'; ch <= u'Z'; ++ch) addLatin(ch);
        // These three get Latin metrics because the message texts contain them: "Z-Wave" is one
        // word of six letters, 5 * 10 + 9 = 59 wide.
        for (char16_t ch : std::u16string(u"()-")) addLatin(ch);
        FontLetterDefinition accent; // U+0301 over the letter before it
        accent.valid = true;
        accent.width = 6;
        accent.height = 4;
        // The cell reaches from 6 left of the pen up to the pen itself, so the mark lies over the
        // letter that has just advanced the pen. After "abe" the pen is at 30 and the accent is
        // placed at 24.
        accent.offsetX = -6;
        _atlas->addLetterDefinition(U'\u0301', accent);
        FontLetterDefinition spacingAccent; // U+0308 with an advance of its own, as CJK faces give it
        spacingAccent.valid = true;
        spacingAccent.width = 6;
        spacingAccent.height = 4;
        spacingAccent.offsetX = 2;
        spacingAccent.advanceX = 10;
        _atlas->addLetterDefinition(U'\u0308', spacingAccent);
        FontLetterDefinition space;
        space.valid = true;
        space.advanceX = 5;
        _atlas->addLetterDefinition(u' ', space);
        // Iterating UTF-32 makes each character beyond the Basic Multilingual Plane one element
        // instead of two surrogates. A character used in a test text has to be listed here or
        // added above, or the layout treats it as missing from the font, logs it and leaves it
        // out.
        for (char32_t ch : std::u32string(U"日本語の文章中字体测试既に削除しましたデバイス设备已被删"
                                          U"カメラ玄関はもうされ。、「」（），！ー\U0002000B\U0001F600")) {
            FontLetterDefinition cjk;
            cjk.valid = true;
            cjk.width = 18;
            cjk.height = 20;
            cjk.offsetX = 1;
            cjk.advanceX = 20;
            _atlas->addLetterDefinition(ch, cjk);
        }
        return _atlas;
    }
    // Entry i holds the shift of letter i against the one before it, so entry 0 stays 0. "AVA"
    // gives {0, -3, -3}. With kerning off it returns null and leaves outNumLetters untouched.
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override {
        if (!kerning) return nullptr;
        outNumLetters = int(text.size());
        // The trailing parentheses set every entry to zero, which the loop relies on because it
        // writes only the kerned pairs. The array passes to the caller and has to be freed with
        // delete[], as LayoutProbe's destructor does with _kernings.
        int* values = new int[text.size()]();
        for (size_t i = 1; i < text.size(); ++i) {
            const std::u16string pair = text.substr(i - 1, 2);
            if (pair == u"AV" || pair == u"VA") values[i] = -3;
        }
        return values;
    }
    // Off by default, so the other cases see plain advances; the kerning test switches it on and
    // must lay out again for it to count.
    bool kerning = false;

private:
    void addLatin(char16_t ch) {
        FontLetterDefinition letter;
        letter.valid = true;
        letter.width = 8;
        letter.height = 12;
        letter.offsetX = 1;
        letter.offsetY = 2;
        letter.advanceX = 10;
        _atlas->addLetterDefinition(ch, letter);
    }
    FontAtlas* _atlas = nullptr; // released by the test
};

// A label whose layout runs on the fake atlas alone: no pages, no quads.
class LayoutProbe : public Label {
public:
    // Fills in the font fields by hand instead of loading a font. The atlas must be non-null and
    // already have its line height, since that is copied here once. No reference is taken, so the
    // atlas has to outlive the probe.
    LayoutProbe(FontAtlas* atlas) {
        _fontAtlas = atlas;
        _currentLabelType = LabelType::TTF;
        _lineHeight = atlas->getLineHeight();
    }
    // Runs before Label's own destructor, which therefore finds both pointers null and cannot free
    // the kernings a second time or give back an atlas the fixture owns.
    ~LayoutProbe() override {
        delete[] _kernings;
        _kernings = nullptr;
        _fontAtlas = nullptr; // not from the cache
    }
    // Runs one complete layout pass in a fixed order: kernings first, because the letter positions
    // depend on them, then the wrap, then the alignment, which needs the finished line widths. The
    // setters only store values, so a test must call this before it reads positions, lines or
    // sizes.
    void layout() {
        computeHorizontalKernings(_utf16Text);
        // Tests lay out the same probe many times, so the count, height and widths of the previous
        // run are emptied before the wrap fills them again.
        _letterCount = 0;
        _textHeight = 0;
        _lineWidths.clear();
        // A width of 0 means no limit and takes the letter wrap, which then breaks at line feeds
        // only: "ab\n\ncd" at width 0 gives three lines.
        if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces) {
            multilineTextWrapByWord();
        } else {
            multilineTextWrapByChar();
        }
        computeAlignmentOffset();
        // Marks the probe clean after a layout, so a later contentDirty() tells whether a setter
        // called since then changed something.
        _contentDirty = false;
    }
    // The laid-out letters of each line, in order (line feeds and letters
    // the font lacks take no place and are left out).
    std::vector<std::u16string> lines() const {
        // Sized by the line count up front, so a line that holds no letters still appears as an
        // empty string, as the middle one of "ab\n\ncd" does.
        std::vector<std::u16string> out(static_cast<size_t>(_numberOfLines));
        for (int i = 0; i < _letterCount; ++i) {
            const LetterInfo& info = _letterInfos[size_t(i)];
            if (!info.validLetter) continue;
            std::u16string& line = out[size_t(info.lineIndex)];
            // A letter holds a whole code point, so one above 0xFFFF is split back into its
            // surrogate pair to compare with UTF-16 literals. For U+2000B the remainder is
            // 0x1000B, which gives 0xD840 and 0xDC0B.
            if (info.character > 0xFFFF) {
                line += char16_t(0xD800 + ((info.character - 0x10000) >> 10));
                line += char16_t(0xDC00 + ((info.character - 0x10000) & 0x3FF));
            } else {
                line += char16_t(info.character);
            }
        }
        return out;
    }
    // The index counts UTF-16 units of the whole text, including line feeds, second surrogates and
    // letters the font lacks, so it differs from a position within lines(). In "ab cd\nef" the 'e'
    // is letter 6.
    const LetterInfo& letter(int index) const { return _letterInfos[size_t(index)]; }
    const std::u16string& utf16() const { return _utf16Text; }
    int lineCount() const { return _numberOfLines; }
    float letterOffsetY() const { return _letterOffsetY; }
    bool contentDirty() const { return _contentDirty; }
    float clipTop() const { return _clipTopY; }
    float clipBottom() const { return _clipBottomY; }
};

// The expected place of one letter: x is the left edge of its cell within the line, before any
// alignment offset, and y falls from 0 at the top of the text. A Latin letter on the second line
// has y = -25 - 2 = -27.
struct Position {
    int index;
    float x, y;
};

// One text with its settings and expected result. A line's width runs to the right edge of its
// last cell, not to the pen: "world" is 4 * 10 + 1 + 8 = 49. A final space has no cell, so "hello
// " is 50, where the space begins.
struct LayoutCase {
    const char* name;
    std::string text;
    float maxWidth;
    bool byLetter;
    std::vector<std::u16string> lines;
    std::vector<float> lineWidths;
    std::vector<Position> positions;
};

class LabelLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        atlas = font.createFontAtlas();
        probe = new LayoutProbe(atlas);
    }
    // The probe goes first because it still points at the atlas. Clearing the pool then drops
    // whatever the test left autoreleased, so nothing carries over into the next test.
    void TearDown() override {
        probe->release();
        atlas->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Lays the case out: its lines, their widths, the text's height and
    // the letters placed where it says.
    void expectLayout(const LayoutCase& c) {
        SCOPED_TRACE(c.name);
        // All three settings are written for every case, since the probe still holds those of the
        // case before.
        probe->setString(c.text);
        probe->setMaxLineWidth(c.maxWidth);
        probe->setLineBreakWithoutSpace(c.byLetter);
        probe->layout();
        EXPECT_EQ(probe->lines(), c.lines);
        // An exact comparison of floats works here because the metrics are whole numbers, which
        // float holds without rounding.
        EXPECT_EQ(probe->getLineWidths(), c.lineWidths);
        EXPECT_FLOAT_EQ(probe->getTextHeight(), kLineHeight * float(c.lines.size()));
        for (const Position& p : c.positions) {
            EXPECT_FLOAT_EQ(probe->letter(p.index).positionX, p.x) << "x of letter " << p.index;
            EXPECT_FLOAT_EQ(probe->letter(p.index).positionY, p.y) << "y of letter " << p.index;
        }
    }

    FakeFont font;
    FontAtlas* atlas = nullptr;
    LayoutProbe* probe = nullptr;
};

// Each width is chosen so that one more piece would not fit. For "hello world" at 100, "world"
// would begin at pen 55 and end at 55 + 49 = 104, so it moves down. For "日本語の文章" five characters
// fit in 99, but the sixth would then stand alone, so the fifth goes down with it.
TEST_F(LabelLayoutTest, LinesBreakAtWordsLettersAndLineFeeds) {
    const std::vector<LayoutCase> cases = {
        {"english words", "hello world", 100, false, {u"hello ", u"world"}, {50, 49},
         {{0, 1, -2}, {5, 50, 0}, {6, 1, -27}, {10, 41, -27}}},
        {"a long word overflows its own line; the space that does not fit begins the next",
         "abcdefghijklm ab", 100, false, {u"abcdefghijklm", u" ab"}, {129, 24},
         {{12, 121, -2}, {13, 0, -25}, {14, 6, -27}}},
        {"a space that fits ends its line and counts in its width", "abcdefghi  ab", 92, false,
         {u"abcdefghi ", u" ab"}, {90, 24}, {{9, 90, 0}, {10, 0, -25}, {11, 6, -27}}},
        {"japanese wraps between any two characters, the last one not alone", "日本語の文章", 100, false,
         {u"日本語の", u"文章"}, {79, 39}, {{3, 61, 0}, {4, 1, -25}, {5, 21, -25}}},
        {"chinese likewise", "中文字体测试", 70, false, {u"中文字", u"体测试"}, {59, 59},
         {{3, 1, -25}}},
        {"latin and cjk mixed", "ab中文cd", 50, false, {u"ab中", u"文cd"}, {39, 39},
         {{2, 21, 0}, {3, 1, -25}, {4, 21, -27}}},
        {"only spaces stay on one line", "   ", 100, false, {u"   "}, {10}, {{2, 10, 0}}},
        {"line feeds, one of them an empty line", "ab\n\ncd", 0, false, {u"ab", u"", u"cd"},
         {19, 0, 19}, {{4, 1, -52}}},
        {"a trailing line feed opens a last, empty line", "ab\n", 0, false, {u"ab", u""}, {19, 0}, {}},
        {"letter wrap", "abcdef", 35, true, {u"abc", u"def"}, {29, 29}, {{3, 1, -27}, {5, 21, -27}}},
        {"letter wrap keeps a wide first letter on its line", "日本", 10, true, {u"日", u"本"},
         {19, 19}, {{0, 1, 0}, {1, 1, -25}}},
        {"a carriage return neither breaks nor advances", "a\rb", 0, false, {u"ab"}, {19},
         {{2, 11, -2}}},
        {"word wrap with a line feed inside", "ab cd\nef", 100, false, {u"ab cd", u"ef"}, {44, 19},
         {{6, 1, -27}}},
    };
    for (const LayoutCase& c : cases) {
        expectLayout(c);
    }
}

// The rules of Japanese and Chinese line breaking the wrap by word keeps,
// in a few laid-out cases and over the removal messages of both languages
// at every width from their longest Latin word up.
TEST_F(LabelLayoutTest, JapaneseAndChineseLinesKeepTheirMarksAndNeverEndOneCharacterAlone) {
    // In the first case seven characters end at 6 * 20 + 19 = 139 and fit in 140, which would
    // leave the eighth alone; the break moves back by one, giving lines of 119 and 39. In "「文章」"
    // at 50 the marks would hold all four characters together at 79, so the text is split in the
    // middle, where neither mark rule is broken.
    const std::vector<LayoutCase> cases = {
        {"the last character goes down with the one before it", "既に削除しました", 140, false,
         {u"既に削除しま", u"した"}, {119, 39}, {{6, 1, -25}}},
        {"a closing mark never begins a line: it goes down with its character", "日本語の文。中", 100, false,
         {u"日本語の", u"文。中"}, {79, 59}, {{4, 1, -25}, {5, 21, -25}}},
        {"an opening mark never ends a line: it goes down with what it opens", "日本語の「文章」", 100, false,
         {u"日本語の", u"「文章」"}, {79, 79}, {{4, 1, -25}}},
        {"a comma stays with its character, and the last one with them", "中文字体测，试", 100, false,
         {u"中文字体", u"测，试"}, {79, 59}, {{4, 1, -25}}},
        {"the last character goes down with the Latin word before it", "ab cd既", 50, false,
         {u"ab ", u"cd既"}, {20, 39}, {{3, 1, -27}}},
        {"marks held together wider than a line part where they must", "「文章」", 50, false,
         {u"「文", u"章」"}, {39, 39}, {}},
        {"a text that fits is one line", "既に削除しました", 200, false, {u"既に削除しました"}, {159}, {}},
        {"one character alone is one line", "既", 10, false, {u"既"}, {19}, {}},
    };
    for (const LayoutCase& c : cases) {
        expectLayout(c);
    }

    // Full-width and CJK marks only. The ASCII parentheses in the messages are not checked by
    // these two sets.
    const std::u16string closing = u"。、」），！ー";
    const std::u16string opening = u"「（";
    const char* const messages[] = {
        "Z-Waveデバイス(Coffee maker)既に削除しました",
        "カメラ「玄関」は、もう削除されました。",
        "Z-Wave设备(Coffee maker) 已被删除",
        "中文字体，测试。中文（字体）测试！",
    };
    for (const char* message : messages) {
        // The sweep starts at 70 because the longest Latin piece, "(Coffee", is 6 * 10 + 9 = 69
        // wide. Below that a word could overflow its line and the check against the width would no
        // longer hold.
        for (float width = 70; width <= 420; width += 5) {
            SCOPED_TRACE(std::string(message) + " at " + std::to_string(width));
            // The wrap mode is not set here: the cases above all left the probe wrapping by word.
            probe->setString(message);
            probe->setMaxLineWidth(width);
            probe->layout();
            const std::vector<std::u16string> lines = probe->lines();
            ASSERT_FALSE(lines.empty());
            for (size_t i = 0; i < lines.size(); ++i) {
                // Must stop the test on failure, since front() and back() below are undefined on
                // an empty string.
                ASSERT_FALSE(lines[i].empty());
                if (i > 0) {
                    EXPECT_EQ(closing.find(lines[i].front()), std::u16string::npos) << "begins with a closing mark";
                }
                // Only lines that end at a break are checked; the last one ends where the text
                // does.
                if (i + 1 < lines.size()) {
                    EXPECT_EQ(opening.find(lines[i].back()), std::u16string::npos) << "ends with an opening mark";
                }
                EXPECT_LE(probe->getLineWidths()[i], width) << "inside the width";
            }
            if (lines.size() > 1) {
                // The size counts UTF-16 units, which equals characters here because none of the
                // messages holds a surrogate pair.
                EXPECT_GT(lines.back().size(), 1u) << "the last line one character alone";
            }
        }
    }
}

// A character beyond the Basic Multilingual Plane is one letter, drawn
// from its code point; a combining mark stays on its letter's line.
TEST_F(LabelLayoutTest, ACharacterOfAnyPlaneIsOneLetterAndAMarkStaysWithItsLetter) {
    // The literal is split before "b" because a hex escape takes in every hex digit that follows,
    // so "\x8Bb" would be read as a single escape. The other split literals in these tests are
    // written that way for the same reason.
    probe->setString("a\xF0\xA0\x80\x8B" "b");
    probe->setMaxLineWidth(0);
    probe->layout();
    EXPECT_EQ(probe->getStringLength(), 4); // UTF-16 units
    EXPECT_TRUE(probe->letter(1).validLetter);
    EXPECT_EQ(probe->letter(1).character, U'\U0002000B');
    EXPECT_FLOAT_EQ(probe->letter(1).positionX, 11);
    // The second surrogate keeps a slot of its own so that letter indexes stay in step with the
    // UTF-16 text. The 'b' is therefore letter 3, at 10 + 20 + 1 = 31.
    EXPECT_FALSE(probe->letter(2).validLetter) << "the pair's second unit takes no place";
    EXPECT_FLOAT_EQ(probe->letter(3).positionX, 31);
    EXPECT_EQ(probe->lines(), (std::vector<std::u16string>{u"a\U0002000Bb"}));

    // In the letter wrap case the accent's cell ends at 30, past the limit of 29, yet it stays
    // with its 'e'. In the two cases with U+0308 the mark sits at 12 rather than 22 and the 'b' at
    // 21 rather than 31, as its advance of 10 is not applied.
    const std::vector<LayoutCase> cases = {
        {"two emoji at the end go down together", "ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 50, false,
         {u"ab", u"\U0001F600\U0001F600"}, {19, 39}, {{2, 1, -25}, {4, 21, -25}}},
        {"emoji break between them like ideographs",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 60, false,
         {u"\U0001F600\U0001F600", u"\U0001F600\U0001F600"}, {39, 39}, {}},
        {"a letter wrap never puts a mark at a line's start", "abe\xCC\x81", 29, true,
         {u"abe\u0301"}, {30}, {{3, 24, 0}}},
        {"an accent with an advance of its own stands over its letter and takes no room", "ae\xCC\x88" "b", 0,
         false, {u"ae\u0308b"}, {29}, {{1, 11, -2}, {2, 12, 0}, {3, 21, -2}}},
        {"so in a word wrap", "ae\xCC\x88" "b cd", 50, false, {u"ae\u0308b ", u"cd"}, {30, 19},
         {{2, 12, 0}, {3, 21, -2}, {5, 1, -27}}},
    };
    for (const LayoutCase& c : cases) {
        expectLayout(c);
    }
}

TEST_F(LabelLayoutTest, TheContentSizeIsTheLongestLineUnlessTheBoxIsFixed) {
    probe->setString("abcdefghijklm ab");
    probe->setMaxLineWidth(100);
    probe->layout();
    // The qualified call reads the size that layout() stored in Node and goes through no override
    // in Label. The width is 129 although the limit is 100, because the long word cannot be
    // broken.
    EXPECT_FLOAT_EQ(probe->Node::getContentSize().width, 129);
    EXPECT_FLOAT_EQ(probe->Node::getContentSize().height, 50);

    // At 120 the 129 wide word still overflows, so there are again two lines, but the size now
    // follows the box instead of the text.
    probe->setDimensions(120, 30);
    probe->layout();
    EXPECT_FLOAT_EQ(probe->Node::getContentSize().width, 120);
    EXPECT_FLOAT_EQ(probe->Node::getContentSize().height, 30);
    // Two lines of 25 in a box 30 high: the second line's letters lie below
    // the bottom edge, which stays the clip bound.
    EXPECT_EQ(probe->lineCount(), 2);
    EXPECT_FLOAT_EQ(probe->clipTop(), 30);
    EXPECT_FLOAT_EQ(probe->clipBottom(), 0);
}

// A line's offset is the free width, halved for CENTER: (101 - 29) / 2 = 36, and the empty line
// gets 50.5. Vertically the text is 75 high in a box of 100, so its top lies at 100, at 75 + 25 /
// 2 = 87.5 or at 75.
TEST_F(LabelLayoutTest, LinesAreAlignedInTheContentBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        std::vector<float> offsets;
        float letterOffsetY;
    };
    // Lines 29, 0 and 19 wide in a box of 101 x 100, three lines of 25.
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, {0, 0, 0}, 100},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, {36, 50.5f, 41}, 87.5f},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, {72, 101, 82}, 75},
    };
    probe->setString("abc\n\nde");
    probe->setDimensions(101, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.h));
        probe->setAlignment(c.h, c.v);
        probe->layout();
        EXPECT_EQ(probe->getLineOffsetsX(), c.offsets);
        EXPECT_FLOAT_EQ(probe->letterOffsetY(), c.letterOffsetY);
    }
}

// Both kinds of kerning shift every later letter as well. In "AVA" the second letter is at 10 - 3
// + 1 = 8 and the third at 20 - 6 + 1 = 15. With an additional kerning of 2 the 'b' of "ab" is at
// 10 + 2 + 1 = 13.
TEST_F(LabelLayoutTest, KerningsAndAdditionalKerningMoveTheFollowingLetters) {
    font.kerning = true;
    probe->setString("AVA");
    probe->layout();
    EXPECT_FLOAT_EQ(probe->letter(1).positionX, 8);
    EXPECT_FLOAT_EQ(probe->letter(2).positionX, 15);

    font.kerning = false;
    probe->setString("ab");
    probe->setAdditionalKerning(2);
    probe->layout();
    EXPECT_FLOAT_EQ(probe->letter(1).positionX, 13);
}

TEST_F(LabelLayoutTest, ALetterTheFontLacksTakesNoPlaceAndIsLoggedEachTimeItIsLaidOut) {
    // Has to exist before the layout, because the messages are written during the wrap.
    LogCapture log;
    // "ab☃cd" is one word: it moves to the second line and is laid out again.
    probe->setString("xyz ab\xE2\x98\x83" "cd");
    // On the first line the word starts at pen 35 and its 'd' would end at 35 + 30 + 9 = 74, past
    // 70. The missing letter comes before the 'd', so it has been met and logged once by the time
    // the word moves down, and a second time there.
    probe->setMaxLineWidth(70);
    probe->layout();
    EXPECT_EQ(probe->lines(), (std::vector<std::u16string>{u"xyz ", u"abcd"}));
    EXPECT_FLOAT_EQ(probe->letter(7).positionX, 21);
    EXPECT_FALSE(probe->letter(6).validLetter);
    int logged = 0;
    for (const std::string& line : log.lines()) {
        if (line.find("can't find letter definition in font file for letter") != std::string::npos) ++logged;
    }
    EXPECT_EQ(logged, 2);
}

TEST_F(LabelLayoutTest, IllFormedUtf8IsShownWithReplacementCharacters) {
    struct Case {
        std::string text;
        std::u16string shown;
    };
    // Each ill-formed sequence becomes one U+FFFD however many bytes it has: two for the overlong
    // form, three for the encoded surrogate. A valid byte after a cut-off sequence is kept, as the
    // 'A' shows.
    const Case cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xE3\x81" "A", u"\uFFFDA"},              // cut-off sequence
        {"\xC0\xAF", u"\uFFFD"},                   // overlong form
        {"\xED\xA0\x80z", u"\uFFFDz"},             // encoded surrogate
        {"日本\x80", u"日本\uFFFD"},
        {"ok", u"ok"},
    };
    for (const Case& c : cases) {
        probe->setString(c.text);
        // getString() returns the bytes exactly as they were given; only the UTF-16 text used for
        // layout and length carries the replacements.
        EXPECT_EQ(probe->getString(), c.text);
        EXPECT_EQ(probe->utf16(), c.shown) << c.text;
        EXPECT_EQ(probe->getStringLength(), int(c.shown.size()));
    }
}

TEST_F(LabelLayoutTest, SettingAnEqualValueLeavesTheLabelClean) {
    probe->setString("ab");
    probe->setDimensions(200, 0);
    probe->setAlignment(TextHAlignment::CENTER, TextVAlignment::BOTTOM);
    probe->layout();
    // Stops the test if the label is not clean at this point, since the check after the repeated
    // setters would then prove nothing.
    ASSERT_FALSE(probe->contentDirty());
    probe->setString("ab");
    probe->setDimensions(200, 0);
    probe->setAlignment(TextHAlignment::CENTER, TextVAlignment::BOTTOM);
    probe->setHorizontalAlignment(TextHAlignment::CENTER);
    probe->setMaxLineWidth(100); // ignored while the width is fixed
    EXPECT_FALSE(probe->contentDirty());
    // A fixed width also serves as the wrap limit, so this reads 200 and not the 100 just passed
    // in.
    EXPECT_FLOAT_EQ(probe->getMaxLineWidth(), 200);

    // Setting the width back to 0 also clears the wrap limit, and from then on setMaxLineWidth
    // takes effect again.
    probe->setDimensions(0, 0);
    EXPECT_FLOAT_EQ(probe->getMaxLineWidth(), 0);
    probe->setMaxLineWidth(100);
    EXPECT_FLOAT_EQ(probe->getMaxLineWidth(), 100);
    EXPECT_TRUE(probe->contentDirty());
}

// Label::create returns an autoreleased label, so the pool owns it and the pointer must not be
// used once the pool is cleared at the end of the test.
TEST(LabelModelTest, ANewLabelIsAnEmptyLeftTopSystemFontLabel) {
    Label* label = Label::create();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 12);
    EXPECT_EQ(label->getTextColor(), Color4B::WHITE);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(label->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(label->getStringNumLines(), 0);

    label->setTag(5);
    label->setString("ab");
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 5, Label = >ab");
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The refusal is logged and the calls return normally; the line height still reads 0 afterwards.
TEST(LabelModelTest, LineHeightAndKerningAreRefusedOnASystemFontLabel) {
    Label* label = Label::create();
    LogCapture log;
    label->setLineHeight(30);
    label->setAdditionalKerning(3);
    EXPECT_TRUE(log.contains("Assert failed: Not supported system font!"));
    EXPECT_FLOAT_EQ(label->getLineHeight(), 0);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The two ways of creating a label treat a missing file differently. createWithTTF gives null,
// while create falls back to a system font label and stores the path unchanged as the font name.
TEST(LabelModelTest, AMissingTrueTypeFileGivesNoLabelButNamesASystemFont) {
    EXPECT_EQ(Label::createWithTTF("x", "no/such/font.ttf", 12), nullptr);
    EXPECT_EQ(Label::createWithTTF(_ttfConfig("no/such/font.ttf", 12), "x"), nullptr);
    Label* label = Label::create("x", "no/such/font.ttf", 14);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "no/such/font.ttf");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 14);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(LabelModelTest, AFontDefinitionSetsFontBoxColourAndShadow) {
    Label* label = Label::create();
    FontDefinition definition;
    definition._fontName = "Sans";
    definition._fontSize = 20;
    definition._horizontalAlignment = TextHAlignment::RIGHT;
    definition._verticalAlignment = TextVAlignment::BOTTOM;
    definition._dimensions = Size(80, 40);
    definition._fillColor = Color3B(10, 20, 30);
    definition._fillAlpha = 200;
    definition._shadow._shadowEnabled = true;
    definition._shadow._shadowOffset = Size(3, -3);
    definition._shadow._shadowOpacity = 0.5f;
    LogCapture log;
    // The stroke is requested only to provoke the logged message on the platform the test runs on;
    // the rest of the definition is still applied.
    definition._stroke._strokeEnabled = true;
    label->setFontDefinition(definition);
    EXPECT_TRUE(log.contains("Currently only supported on iOS and Android!"));
    EXPECT_EQ(label->getSystemFontName(), "Sans");
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_FLOAT_EQ(label->getDimensions().width, 80);
    EXPECT_FLOAT_EQ(label->getDimensions().height, 40);
    // The RGB fill colour and the separate fill alpha are joined into one RGBA text colour.
    EXPECT_EQ(label->getTextColor(), Color4B(10, 20, 30, 200));
    EXPECT_TRUE(label->isShadowEnabled());

    const FontDefinition back = label->getFontDefinition();
    EXPECT_EQ(back._fontName, "Sans");
    EXPECT_EQ(back._fontSize, 20);
    EXPECT_FLOAT_EQ(back._dimensions.width, 80);
    EXPECT_EQ(back._fillColor, Color3B(10, 20, 30));
    EXPECT_EQ(back._fillAlpha, 200);
    // The definition read back carries the font, the box and the fill but not the effects: its
    // shadow flag is false although the label's own shadow is on.
    EXPECT_FALSE(back._shadow._shadowEnabled);
    EXPECT_FALSE(back._stroke._strokeEnabled);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(LabelModelTest, AFontThatCannotBeLoadedLeavesAnEmptySystemFontLabel) {
    test::LogCapture::expectBrokenPrecondition("BMFontConfiguration::parseConfigFile | Open file error.");
    test::LogCapture::expectBrokenPrecondition("Unsupported version. Upgrade the engine version");
    Label* label = Label::create();
    label->setString("kept?");
    label->setDimensions(50, 20);
    label->setTextColor(Color4B::RED);
    label->enableShadow();
    // Text, box, colour and shadow are set beforehand so that the checks below can show them gone.
    // Those checks come after all three failed loads, so they pin the end state and not which of
    // the calls cleared what.
    EXPECT_FALSE(label->setTTFConfig(_ttfConfig("no/such/font.ttf", 20)));
    EXPECT_FALSE(label->setBMFontFilePath("no/such/font.fnt"));
    EXPECT_FALSE(label->setCharMap("no/such/map.plist"));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getString(), "");
    EXPECT_FLOAT_EQ(label->getDimensions().width, 0);
    EXPECT_EQ(label->getTextColor(), Color4B::WHITE);
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(Label::createWithBMFont("no/such/font.fnt", "x"), nullptr);
    EXPECT_EQ(Label::createWithCharMap("no/such/map.plist"), nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// An outline and a distance field exclude each other, and the outline wins: asked for both with an
// outline of 2, the record turns the distance field off. With an outline of 0 the distance field
// stays on.
TEST(LabelModelTest, TextStyleRecordsKeepTheirDefaultsAndTheOutlineRule) {
    const char* glyphs = "abc";
    const _ttfConfig both("a.ttf", 20, GlyphCollection::CUSTOM, glyphs, true, 2);
    EXPECT_FALSE(both.distanceFieldEnabled);
    EXPECT_EQ(both.outlineSize, 2);
    const _ttfConfig field("a.ttf", 20, GlyphCollection::DYNAMIC, nullptr, true, 0);
    EXPECT_TRUE(field.distanceFieldEnabled);

    _ttfConfig copy = both;
    // Compares addresses, not text. A copied record points at the same glyph characters, so they
    // have to live as long as any copy; the font path is a string of its own in each copy.
    EXPECT_EQ(copy.customGlyphs, glyphs); // the pointer is shared
    copy.fontFilePath = "b.ttf";
    EXPECT_EQ(both.fontFilePath, "a.ttf");

    const FontDefinition definition;
    // Differs from a new Label, which starts with LEFT.
    EXPECT_EQ(definition._horizontalAlignment, TextHAlignment::CENTER);
    EXPECT_EQ(definition._verticalAlignment, TextVAlignment::TOP);
    EXPECT_EQ(definition._fillColor, Color3B::WHITE);
    EXPECT_EQ(definition._fillAlpha, 255);
    EXPECT_FALSE(definition._shadow._shadowEnabled);
    EXPECT_FALSE(definition._stroke._strokeEnabled);
    EXPECT_EQ(definition._stroke._strokeColor, Color3B::BLACK);
    EXPECT_EQ(definition._stroke._strokeAlpha, 255);
    // Pins the numeric values, so reordering the enumerators fails here even where the rest of the
    // code uses only their names.
    EXPECT_EQ(int(TextHAlignment::RIGHT), 2);
    EXPECT_EQ(int(TextVAlignment::BOTTOM), 2);
}

} // namespace
} // namespace tess::test
