// Bitmap fonts from .fnt files that a small generator here writes in the
// text and in the binary form, over an atlas image ImageMagick makes: the
// parsed configuration in both forms, the shared configuration cache, the
// loading checks, corrupt and truncated files (watched by the sanitizers),
// and the FNT font's atlas and kerning.
#include "engine/2d/FontFNT.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "tests/engine/2d/FontTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace tess::test {
namespace {

// One glyph as both writers put it into a file. The offsets may be negative, and the id may exceed
// 16 bits, which the duplicate test relies on.
struct FntChar {
    unsigned id;
    int x, y, width, height, xOffset, yOffset, xAdvance;
};

// Contents of a font file, independent of its form, so that textFnt and binaryFnt can be compared
// from one source. The defaults describe a valid font that fits the 64 by 64 image of the fixture;
// a test changes just the field it is about.
struct FntSpec {
    int lineHeight = 32;
    int scaleW = 64;
    int scaleH = 64;
    int pages = 1;
    int pageId = 0;
    std::string image = "chars.png";
    // Four different values, so that two sides read in the wrong order are noticed.
    int padding[4] = {1, 2, 3, 4}; // top, right, bottom, left
    // The glyphs lie side by side: 0 + 10 is 10, 10 + 12 is 22, and the last one ends at 42,
    // inside the width of 64. They include a negative offset and a code that needs two bytes.
    std::vector<FntChar> chars = {{65, 0, 0, 10, 20, 1, 2, 11},
                                  {86, 10, 0, 12, 20, -1, 3, 12},
                                  {0x4E2D, 22, 0, 20, 20, 0, 0, 21}};
    // Each entry is the first code, the second code and the amount; the order of the codes
    // matters, so this pair is A before V only.
    std::vector<std::tuple<int, int, int>> kernings = {{65, 86, -2}};
};

// The text form, as the usual generator writes it.
std::string textFnt(const FntSpec& spec, bool finalLineFeed = true, const std::string& eol = "\n") {
    std::string out;
    out += "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 "
           "smooth=1 aa=1 padding=" +
           std::to_string(spec.padding[0]) + "," + std::to_string(spec.padding[1]) + "," +
           std::to_string(spec.padding[2]) + "," + std::to_string(spec.padding[3]) +
           " spacing=1,1" + eol;
    out += "common lineHeight=" + std::to_string(spec.lineHeight) + " base=26 scaleW=" +
           std::to_string(spec.scaleW) + " scaleH=" + std::to_string(spec.scaleH) +
           " pages=" + std::to_string(spec.pages) + " packed=0" + eol;
    out += "page id=" + std::to_string(spec.pageId) + " file=\"" + spec.image + "\"" + eol;
    // This line differs from a glyph line by one letter at its start, chars against char, and must
    // not be counted as a glyph.
    out += "chars count=" + std::to_string(spec.chars.size()) + eol;
    for (const FntChar& c : spec.chars) {
        out += "char id=" + std::to_string(c.id) + "   x=" + std::to_string(c.x) +
               "    y=" + std::to_string(c.y) + "    width=" + std::to_string(c.width) +
               " height=" + std::to_string(c.height) + " xoffset=" + std::to_string(c.xOffset) +
               " yoffset=" + std::to_string(c.yOffset) + " xadvance=" + std::to_string(c.xAdvance) +
               " page=0 chnl=15" + eol;
    }
    // Written even when there are no pairs, as a count of 0. The binary writer leaves its block
    // out in that case.
    out += "kernings count=" + std::to_string(spec.kernings.size()) + eol;
    for (const auto& [first, second, amount] : spec.kernings) {
        out += "kerning first=" + std::to_string(first) + " second=" + std::to_string(second) +
               " amount=" + std::to_string(amount) + eol;
    }
    // The whole line end is cut, which is two bytes for a carriage return with line feed.
    if (!finalLineFeed) out.resize(out.size() - eol.size());
    return out;
}

// Low byte first, as the binary form needs it on any machine. A negative value comes out in two's
// complement: -2 becomes FE FF. Bits above the sixteenth are dropped, so 1 << 20 would be written
// as 0.
void putU16(std::string& out, int v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
// The same order over four bytes: 0x4E2D becomes 2D 4E 00 00.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
// One type byte, four bytes of size, then the data. The size does not count these five header
// bytes, so three bytes of data make a block of eight.
void putBlock(std::string& out, int type, const std::string& data) {
    out.push_back(char(type));
    putU32(out, uint32_t(data.size()));
    out += data;
}

// The binary form, version 3.
std::string binaryFnt(const FntSpec& spec, int version = 3) {
    std::string out = "BMF";
    out.push_back(char(version));
    std::string info;
    putU16(info, 32);                   // font size
    info.push_back(0);                  // bit field
    info.push_back(0);                  // charset
    putU16(info, 100);                  // stretch
    info.push_back(1);                  // aa
    // The paddings start at byte 7 of the block, after 2 + 1 + 1 + 2 + 1 bytes, and keep the order
    // of the spec.
    for (int p : spec.padding) info.push_back(char(p));
    info.push_back(1);                  // spacing
    info.push_back(1);
    info.push_back(0);                  // outline
    // The conversion to std::string comes first because adding a character to a bare literal would
    // move its pointer instead of appending. With the name and its zero the block has 14 + 5 = 19
    // bytes.
    info += std::string("Test") + '\0';
    putBlock(out, 1, info);
    std::string common;
    putU16(common, spec.lineHeight);
    putU16(common, 26);
    putU16(common, spec.scaleW);
    putU16(common, spec.scaleH);
    putU16(common, spec.pages);
    // Five two-byte numbers and these five bytes make 15, the full length of the block.
    common.append(5, '\0');
    putBlock(out, 2, common);
    // The closing zero is inside the block and its size. A reader finds the end of the name by it,
    // and a block without one is refused.
    putBlock(out, 3, spec.image + '\0');
    std::string chars;
    // A record has 4 + 7 * 2 + 2 = 20 bytes. No count is written: the number of glyphs follows
    // from the block size, so three glyphs give 60 bytes.
    for (const FntChar& c : spec.chars) {
        putU32(chars, c.id);
        putU16(chars, c.x);
        putU16(chars, c.y);
        putU16(chars, c.width);
        putU16(chars, c.height);
        putU16(chars, c.xOffset);
        putU16(chars, c.yOffset);
        putU16(chars, c.xAdvance);
        // Page 0 and channel 15, the same values the text form writes.
        chars.push_back(0);
        chars.push_back(15);
    }
    putBlock(out, 4, chars);
    std::string kernings;
    // A pair takes 4 + 4 + 2 = 10 bytes, and again the block size alone tells how many there are.
    for (const auto& [first, second, amount] : spec.kernings) {
        putU32(kernings, uint32_t(first));
        putU32(kernings, uint32_t(second));
        putU16(kernings, amount);
    }
    if (!spec.kernings.empty()) putBlock(out, 5, kernings);
    return out;
}

// Fixture for the .fnt tests. It puts the temporary home on the search path, supplies the default
// image and empties the configuration cache afterwards, since that cache would otherwise outlive
// the test.
class FontFNTGLTest : public FontGLTest {
protected:
    void SetUp() override {
        FontGLTest::SetUp();
        if (window == nullptr) return;
        // Lets tests ask for files by a bare name such as cached.fnt as well as by full path.
        FileUtils::getInstance()->addSearchPath(home.path() + "/", true);
        // Name and size match the defaults of FntSpec, so a default spec finds its image without
        // further work.
        runConvert({"-size", "64x64", "xc:white", home.file("chars.png")});
    }
    void TearDown() override {
        // The cached configurations are dropped before the base fixture takes down what it set up.
        FontFNT::purgeCachedData();
        FontGLTest::TearDown();
    }
    // Writes the bytes under the home folder, replacing an older file of that name, and returns
    // the full path. Binary mode keeps zero bytes and line ends as given, and the temporary stream
    // has closed the file when the statement ends.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = home.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A fresh parse, not through the cache (released at scope end).
    struct Parsed {
        BMFontConfiguration* configuration = nullptr;
        explicit Parsed(const std::string& path) {
            configuration = BMFontConfiguration::create(path);
            // A reference of its own keeps the configuration alive for the whole scope, even if
            // the autorelease pool is cleared meanwhile. A refused file leaves the pointer null.
            if (configuration != nullptr) configuration->retain();
        }
        ~Parsed() {
            if (configuration != nullptr) configuration->release();
        }
        // Does not check for null, so a test has to look at configuration before it uses the
        // arrow.
        BMFontConfiguration* operator->() const { return configuration; }
    };
    TempHome home;
};

TEST_F(FontFNTGLTest, TextAndBinaryFormsGiveTheSameConfiguration) {
    const FntSpec spec;
    // One spec in three writings; the carriage returns of the second must not change any value.
    for (const auto& [name, bytes] : {std::pair{"text.fnt", textFnt(spec)},
                                      std::pair{"crlf.fnt", textFnt(spec, true, "\r\n")},
                                      std::pair{"binary.fnt", binaryFnt(spec)}}) {
        SCOPED_TRACE(name);
        Parsed parsed(write(name, bytes));
        ASSERT_NE(parsed.configuration, nullptr);
        EXPECT_EQ(parsed->getCommonHeight(), 32);
        EXPECT_EQ(parsed->getPadding().top, 1);
        EXPECT_EQ(parsed->getPadding().right, 2);
        EXPECT_EQ(parsed->getPadding().bottom, 3);
        EXPECT_EQ(parsed->getPadding().left, 4);
        // The file was opened by its full path, so the image name comes back as a full path in the
        // same folder.
        EXPECT_EQ(parsed->getAtlasName(), home.file("chars.png"));
        ASSERT_NE(parsed->getCharacterSet(), nullptr);
        EXPECT_EQ(*parsed->getCharacterSet(), (std::set<unsigned>{65, 86, 0x4E2D}));
        const auto& defs = parsed->getFontDefDictionary();
        ASSERT_EQ(defs.size(), 3u);
        for (size_t i = 0; i < defs.size(); ++i) {
            const FntChar& c = spec.chars[i];
            EXPECT_EQ(defs[i].charID, c.id) << "file order";
            EXPECT_EQ(defs[i].rect.origin.x, float(c.x));
            EXPECT_EQ(defs[i].rect.origin.y, float(c.y));
            EXPECT_EQ(defs[i].rect.size.width, float(c.width));
            EXPECT_EQ(defs[i].rect.size.height, float(c.height));
            EXPECT_EQ(defs[i].xOffset, c.xOffset);
            EXPECT_EQ(defs[i].yOffset, c.yOffset);
            EXPECT_EQ(defs[i].xAdvance, c.xAdvance);
        }
        // The pair is looked up by a key made from both codes. The amount has to come back
        // negative, which in the binary form means reading its 16 bits as signed.
        EXPECT_EQ(parsed->findKerningAmount(BMFontConfiguration::kerningKey(65, 86)), -2);
        EXPECT_EQ(parsed->getKerningCount(), 1u);
    }
}

TEST_F(FontFNTGLTest, TextLinesAreReadToTheEndOfTheData) {
    // The last line counts without a line feed; count lines, blank lines
    // and unknown lines are no characters.
    FntSpec spec;
    // The second pair becomes the last line of the file, so its amount of 5 can be found only if a
    // line without a line feed is still read.
    spec.kernings = {{65, 86, -2}, {86, 65, 5}};
    // Two blank lines and an unknown one stand before the first known line, so they are met before
    // anything else has been read.
    Parsed parsed(write("nofeed.fnt", "\n\nunknown line\n" + textFnt(spec, false)));
    ASSERT_NE(parsed.configuration, nullptr);
    EXPECT_EQ(parsed->getFontDefDictionary().size(), 3u);
    EXPECT_EQ(parsed->findKerningAmount(BMFontConfiguration::kerningKey(86, 65)), 5);

    FntSpec lastChar;
    // With no pairs the text ends in the line with a kerning count of 0, here without its line
    // feed, and the glyph lines before it must still be complete.
    lastChar.kernings.clear();
    Parsed parsedChar(write("lastchar.fnt", textFnt(lastChar, false)));
    ASSERT_NE(parsedChar.configuration, nullptr);
    EXPECT_EQ(parsedChar->getCharacterSet()->count(0x4E2D), 1u);
}

TEST_F(FontFNTGLTest, DuplicatesKeepFileOrderAndKerningKeysKeepLow16Bits) {
    FntSpec spec;
    // Five definitions with four different codes: 65 comes twice, while 65603 (65536 + 67) and 67
    // differ as full codes but agree in their low 16 bits.
    spec.chars = {{65, 0, 0, 4, 4, 0, 0, 5}, {66, 4, 0, 4, 4, 0, 0, 5}, {65, 8, 0, 4, 4, 0, 0, 9},
                  {65536 + 67, 12, 0, 4, 4, 0, 0, 5}, {67, 16, 0, 4, 4, 0, 0, 7}};
    // 65601 is 65536 + 65, so this pair must end up under the same key as 65 with 66.
    spec.kernings = {{65601, 66, 3}};
    for (const auto& bytes : {textFnt(spec), binaryFnt(spec)}) {
        Parsed parsed(write("dup.fnt", bytes));
        ASSERT_NE(parsed.configuration, nullptr);
        EXPECT_EQ(parsed->getCharacterSet()->size(), 4u) << "each code once";
        ASSERT_EQ(parsed->getFontDefDictionary().size(), 5u) << "every definition kept";
        // Index 2 is the second definition of 65, still at its place in the file and with its own
        // advance.
        EXPECT_EQ(parsed->getFontDefDictionary()[2].xAdvance, 9);
        // 65601 is 65 in its low 16 bits, and the shift drops the rest.
        EXPECT_EQ(parsed->findKerningAmount(BMFontConfiguration::kerningKey(65, 66)), 3);
        FontFNT::purgeCachedData();
    }

    // In the atlas the later of two definitions with one 16-bit code wins.
    write("dup.fnt", textFnt(spec));
    FontFNT* font = FontFNT::create(home.file("dup.fnt"));
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition a, c;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'C', c));
    // Both values come from the third entry, the later one for 65, which lies at x 8 with an
    // advance of 9; the first one had 0 and 5.
    EXPECT_EQ(a.advanceX, 9);
    EXPECT_EQ(a.u, 8);
    EXPECT_EQ(c.advanceX, 7) << "65536 + 67 and 67 are one letter, the later";
    atlas->release();
}

TEST_F(FontFNTGLTest, BinaryRecordsAreWholeAndUnknownBlocksSkipped) {
    std::string bytes = "BMF";
    bytes.push_back(3);
    // The seven bytes mean nothing to the reader, so the blocks after them are found only if the
    // stated size is used to step over them.
    putBlock(bytes, 9, std::string(7, 'x')); // unknown: skipped by its size
    // The same 15 bytes that binaryFnt writes, with a line height of 20 to check below.
    std::string common;
    putU16(common, 20);
    putU16(common, 16);
    putU16(common, 64);
    putU16(common, 64);
    putU16(common, 1);
    common.append(5, '\0');
    putBlock(bytes, 2, common);
    std::string chars;
    // Four bytes of id and 16 filler bytes make one record of 20.
    for (unsigned id : {40u, 41u}) {
        putU32(chars, id);
        chars.append(16, '\x01');
    }
    // 45 / 20 is 2, with 5 bytes over. Taken as a third record they would bring in a glyph that is
    // not there and a read past the block.
    chars.append(5, '\x7F'); // 45 bytes: two whole records
    putBlock(bytes, 4, chars);
    std::string kernings;
    // Writes the pairs 40, 41 and 42, each before 41, with the amounts 0, -1 and -2.
    for (int i = 0; i < 3; ++i) {
        putU32(kernings, uint32_t(40 + i));
        putU32(kernings, 41);
        putU16(kernings, -i);
    }
    putBlock(bytes, 5, kernings);
    Parsed parsed(write("records.fnt", bytes));
    ASSERT_NE(parsed.configuration, nullptr);
    EXPECT_EQ(parsed->getCommonHeight(), 20);
    EXPECT_EQ(parsed->getFontDefDictionary().size(), 2u);
    // The pair with amount 0 counts as well, so the count is that of the records and not of the
    // pairs that move something.
    EXPECT_EQ(parsed->getKerningCount(), 3u);
    EXPECT_EQ(parsed->findKerningAmount(BMFontConfiguration::kerningKey(42, 41)), -2);
    EXPECT_TRUE(parsed->getAtlasName().empty()) << "no pages block";
}

TEST_F(FontFNTGLTest, LoadingChecksRefuseTheFileWithTheirMessage) {
    // Ten different messages for the twelve cases below; page size and page count are each
    // provoked in both forms.
    test::LogCapture::expectBrokenPrecondition("BMFontConfiguration::parseConfigFile | Open file error.");
    test::LogCapture::expectBrokenPrecondition("Only version 3 is supported");
    test::LogCapture::expectBrokenPrecondition("LabelBMFont: page can't be larger than supported");
    test::LogCapture::expectBrokenPrecondition("BitfontAtlas: only supports 1 page");
    test::LogCapture::expectBrokenPrecondition("LabelBMFont file could not be found");
    test::LogCapture::expectBrokenPrecondition("Block size should be less then string");
    test::LogCapture::expectBrokenPrecondition("BMFontConfiguration: a block runs past the end of the file");
    test::LogCapture::expectBrokenPrecondition("BMFontConfiguration: a block header runs past the end of the file");
    test::LogCapture::expectBrokenPrecondition("BMFontConfiguration: the common block is too short");
    test::LogCapture::expectBrokenPrecondition("BMFontConfiguration: the binary file ends inside its header");
    // Only usable in the text form: as a 16-bit number 1 << 20 would turn into 0 and pass the
    // check.
    FntSpec tooWide;
    tooWide.scaleW = 1 << 20;
    // 40000 fits into 16 unsigned bits, so the binary form can carry it. Read as signed it would
    // be -25536 and slip under the limit.
    FntSpec tooHigh;
    tooHigh.scaleH = 40000;
    FntSpec twoPages;
    twoPages.pages = 2;
    FntSpec secondPage;
    secondPage.pageId = 1;
    // The block size is right and covers the nine letters, but no zero ends the name inside the
    // block.
    std::string unterminatedName = "BMF";
    unterminatedName.push_back(3);
    putBlock(unterminatedName, 3, "chars.png");
    // The block claims 4294967295 bytes and has five. A check that adds this size to the position
    // in 32 bits would wrap around: 9 + 0xFFFFFFFF gives 8, which looks as if it fitted.
    std::string hugeBlock = "BMF";
    hugeBlock.push_back(3);
    hugeBlock.push_back(4);
    putU32(hugeBlock, 0xFFFFFFFFu);
    hugeBlock += "short";
    // After the version byte come the block type and a single byte of its size, two of the five
    // header bytes.
    std::string cutHeader = "BMF";
    cutHeader.push_back(3);
    cutHeader += "\x04\x10";
    // The block is whole and its size is true, but it is shorter than the 15 bytes of a common
    // block, so reading the page size from it would leave the block.
    std::string shortCommon = "BMF";
    shortCommon.push_back(3);
    putBlock(shortCommon, 2, "\x20\x00\x10");
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // Each case breaks one rule and names the message of just that check. A file with no bytes
    // ends in the same message as one that cannot be opened.
    const std::vector<Case> cases = {
        {"empty", "", "Assert failed: BMFontConfiguration::parseConfigFile | Open file error."},
        {"version 2", binaryFnt(FntSpec{}, 2), "Assert failed: Only version 3 is supported"},
        {"text page too wide", textFnt(tooWide),
         "Assert failed: LabelBMFont: page can't be larger than supported"},
        {"binary page too wide", binaryFnt(tooHigh),
         "Assert failed: LabelBMFont: page can't be larger than supported"},
        {"text two pages", textFnt(twoPages), "Assert failed: BitfontAtlas: only supports 1 page"},
        {"binary two pages", binaryFnt(twoPages),
         "Assert failed: BitfontAtlas: only supports 1 page"},
        {"page id 1", textFnt(secondPage), "Assert failed: LabelBMFont file could not be found"},
        {"name without end", unterminatedName,
         "Assert failed: Block size should be less then string"},
        {"block past the end", hugeBlock,
         "Assert failed: BMFontConfiguration: a block runs past the end of the file"},
        {"cut block header", cutHeader,
         "Assert failed: BMFontConfiguration: a block header runs past the end of the file"},
        {"short common block", shortCommon,
         "Assert failed: BMFontConfiguration: the common block is too short"},
        {"BMF alone", "BMF", "Assert failed: BMFontConfiguration: the binary file ends inside its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path. That works because a refused file leaves no entry in the
        // configuration cache that the next case could meet.
        const std::string path = write("bad.fnt", c.bytes);
        LogCapture log;
        // The configuration is refused first, which logs the message; the font made from the same
        // path must then fail as well rather than work without a configuration.
        EXPECT_EQ(FNTConfigLoadFile(path), nullptr);
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_EQ(FontFNT::create(path), nullptr);
    }

    // The length is given because the text starts with a zero byte, at which a plain literal would
    // end: 1 + 9 characters make 10.
    const std::string zero = write("zero.fnt", std::string("\0info face", 10));
    LogCapture log;
    EXPECT_EQ(FNTConfigLoadFile(zero), nullptr);
    // This file is refused without one of the assertions above; the log names the full path
    // instead.
    EXPECT_TRUE(log.contains("tess: Error parsing FNTfile " + zero));
}

TEST_F(FontFNTGLTest, TruncatedAndDamagedFilesNeverReadPastTheirData) {
    tess::test::LogCapture::expectBrokenPrecondition("BMFontConfiguration: a block header runs past the end of the file");
    tess::test::LogCapture::expectBrokenPrecondition("BMFontConfiguration: a block runs past the end of the file");
    tess::test::LogCapture::expectBrokenPrecondition("BMFontConfiguration: the binary file ends inside its header");
    tess::test::LogCapture::expectBrokenPrecondition("BMFontConfiguration::parseConfigFile | Open file error.");
    const FntSpec spec;
    const std::string binary = binaryFnt(spec);
    const std::string text = textFnt(spec);
    // Swallows what the many refused files report, so the loops do not flood the output.
    LogCapture quiet;
    // Every prefix of both forms: refused or read, never out of bounds.
    for (size_t length = 0; length < binary.size(); ++length) {
        Parsed parsed(write("cut.fnt", binary.substr(0, length)));
        if (parsed.configuration != nullptr) {
            // A part of the file cannot hold more glyphs than the whole, so a larger number would
            // mean that bytes after the cut were read.
            EXPECT_LE(parsed->getFontDefDictionary().size(), spec.chars.size());
        }
    }
    for (size_t length = 1; length < text.size(); length += 3) {
        // A cut text file still loads, unless the cut leaves a page line
        // without its page number.
        LogCapture log;
        Parsed parsed(write("cut.fnt", text.substr(0, length)));
        if (parsed.configuration == nullptr) {
            EXPECT_TRUE(log.contains("Assert failed: LabelBMFont file could not be found")) << length;
        }
    }
    // Lines missing keys, keys out of order, values that are no numbers,
    // and a line far longer than the line buffer.
    const std::string damaged =
        "common lineHeight=x scaleW=64\n"
        "char id=1 x=1 y=2 width=3 height=4 xoffset=0 yoffset=0\n"
        "char x=1 id=2 y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=3\n"
        "char id=3 x=a y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=3\n"
        "kerning first=1 amount=2\n"
        "char id=4 " + std::string(3000, ' ') + "x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
        "page id=0 file=\"unterminated.png\n"
        "char id=5 x=1 y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=6";
    LogCapture log;
    Parsed parsed(write("damaged.fnt", damaged));
    // Damaged lines are to be skipped silently, so each logged line counts as a failure and is
    // shown as its text.
    for (const auto& line : log.lines()) ADD_FAILURE() << line;
    ASSERT_NE(parsed.configuration, nullptr);
    EXPECT_EQ(*parsed->getCharacterSet(), std::set<unsigned>{5});
    EXPECT_EQ(parsed->getKerningCount(), 0u);
    // The line height was the letter x, which is no number, so the height stays 0.
    EXPECT_EQ(parsed->getCommonHeight(), 0);
}

TEST_F(FontFNTGLTest, RandomlyDamagedFilesAreReadSafely) {
    tess::test::LogCapture::expectBrokenPrecondition("BMFontConfiguration: a block runs past the end of the file");
    tess::test::LogCapture::expectBrokenPrecondition("BitfontAtlas: only supports 1 page");
    tess::test::LogCapture::expectBrokenPrecondition("Block size should be less then string");
    tess::test::LogCapture::expectBrokenPrecondition("LabelBMFont file could not be found");
    tess::test::LogCapture::expectBrokenPrecondition("LabelBMFont: page can't be larger than supported");
    tess::test::LogCapture::expectBrokenPrecondition("Only version 3 is supported");
    // Bytes of both forms overwritten at random (a fixed seed), block sizes
    // and counts included: every variant is refused or read within bounds.
    const FntSpec spec;
    // The standard fixes the sequence of mt19937 for a given seed, so every run damages the same
    // bytes and a failing variant can be repeated.
    std::mt19937 random(20261217);
    LogCapture quiet;
    for (const std::string& original : {binaryFnt(spec), textFnt(spec)}) {
        for (int variant = 0; variant < 300; ++variant) {
            std::string bytes = original;
            // One to six hits. Two may strike the same byte, or write the value that was already
            // there, so a variant may differ in fewer places or none.
            const int hits = 1 + int(random() % 6);
            for (int h = 0; h < hits; ++h) {
                // In C++17 the right side of an assignment is evaluated first, so the value is
                // drawn before the position. This keeps the variants the same with each compiler.
                bytes[random() % bytes.size()] = char(random() % 256);
            }
            Parsed parsed(write("random.fnt", bytes));
            if (parsed.configuration != nullptr) {
                // A loose limit, as a binary glyph record takes 20 bytes and a text line more. It
                // catches a number of glyphs taken from a damaged size instead of from the data
                // present.
                EXPECT_LE(parsed->getFontDefDictionary().size(), bytes.size() / 4);
            }
        }
    }
}

TEST_F(FontFNTGLTest, ConfigurationsAreCachedByPathUntilPurged) {
    tess::test::LogCapture::expectBrokenPrecondition("BMFontConfiguration::parseConfigFile | Open file error.");
    const std::string path = write("cached.fnt", textFnt(FntSpec{}));
    BMFontConfiguration* first = FNTConfigLoadFile(path);
    ASSERT_NE(first, nullptr);
    // Drops the references that the autorelease pool still holds, so that the count below shows
    // only who keeps the configuration for good.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the cache's reference only";
    // A changed file is not read again while cached.
    write("cached.fnt", "info face=\"x\"\n");
    EXPECT_EQ(FNTConfigLoadFile(path), first);
    // Another spelling of the path is another entry.
    BMFontConfiguration* other = FNTConfigLoadFile("cached.fnt");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);

    // Without this reference the purge would free the object, and the check of its three glyphs
    // below would use freed memory.
    first->retain(); // a font holding it outlives the purge
    FontFNT::purgeCachedData();
    FontFNT::purgeCachedData(); // no cache: nothing to do
    BMFontConfiguration* again = FNTConfigLoadFile(path);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->getFontDefDictionary().empty()) << "parsed afresh";
    EXPECT_EQ(first->getFontDefDictionary().size(), 3u);
    first->release();

    // A failed load caches nothing, so the next request reads again.
    const std::string late = home.file("late.fnt");
    {
        // The file does not exist yet; the capture takes the message of the failed load.
        LogCapture log;
        EXPECT_EQ(FNTConfigLoadFile(late), nullptr);
    }
    write("late.fnt", textFnt(FntSpec{}));
    EXPECT_NE(FNTConfigLoadFile(late), nullptr);
}

TEST_F(FontFNTGLTest, DescriptionCountsGlyphsAndKernings) {
    FntSpec spec;
    // Without pairs the number of kernings has to appear as 0 and not be left out.
    spec.kernings.clear();
    Parsed parsed(write("described.fnt", textFnt(spec)));
    ASSERT_NE(parsed.configuration, nullptr);
    const std::string text = parsed->description();
    // The text is compared letter by letter, its spelling included, so a change to the description
    // needs the same change here.
    EXPECT_NE(text.find("| Glphys:3 Kernings:0 | Image = " + home.file("chars.png") + ">"),
              std::string::npos)
        << text;
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(text.rfind("<BMFontConfiguration = ", 0), 0u);
}

TEST_F(FontFNTGLTest, AtlasNameIsResolvedBesideTheFile) {
    ASSERT_EQ(::mkdir(home.file("res").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(home.file("res/fonts").c_str(), 0700), 0);
    FntSpec spec;
    // An image in a folder below the .fnt file. It is never made, since reading a configuration
    // does not load the image.
    spec.image = "fonts/a.png";
    write("res/font.fnt", textFnt(spec));
    write("font.fnt", textFnt(spec));
    // Asked for by relative names, so the image names stay relative too: the folder of the .fnt
    // file is put in front, and nothing is put there if the name has no folder.
    BMFontConfiguration* nested = FNTConfigLoadFile("res/font.fnt");
    BMFontConfiguration* flat = FNTConfigLoadFile("font.fnt");
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(nested->getAtlasName(), "res/fonts/a.png");
    EXPECT_EQ(flat->getAtlasName(), "fonts/a.png");
}

TEST_F(FontFNTGLTest, FontKerningComesFromThePairs) {
    FontFNT* font = FontFNT::create(write("kern.fnt", textFnt(FntSpec{})));
    ASSERT_NE(font, nullptr);
    // -1 is a marker that shows whether the call has set the count.
    int count = -1;
    // The array is made with new[] and belongs to the caller, hence the unique_ptr to an array.
    std::unique_ptr<int[]> av(font->getHorizontalKerningForTextUTF16(u"AVA", count));
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(av[0], 0);
    // The amount for A before V is stored at the V, the second letter of the pair, so the first
    // entry is 0 for want of a letter before it.
    EXPECT_EQ(av[1], -2);
    EXPECT_EQ(av[2], 0) << "V then A has no pair";
    count = -1;
    std::unique_ptr<int[]> one(font->getHorizontalKerningForTextUTF16(u"A", count));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 0);
    count = -1;
    // Empty text gives no array, but the count is still set, to 0.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);

    FntSpec noPairs;
    noPairs.kernings.clear();
    FontFNT* plain = FontFNT::create(write("nokern.fnt", textFnt(noPairs)));
    ASSERT_NE(plain, nullptr);
    // A font without pairs still returns an array, filled with zeros, so callers need not treat it
    // apart. A character map returns null here instead.
    std::unique_ptr<int[]> zeros(plain->getHorizontalKerningForTextUTF16(u"AV", count));
    EXPECT_EQ(zeros[1], 0);
}

TEST_F(FontFNTGLTest, AtlasLettersAreInPointsWithTheOffsetWhileMetricsStayInPixels) {
    // Set before the font is made, so that its atlas is built with the factor 2.
    Texture2D::setContentScaleFactorSource([] { return 2.0f; });
    FntSpec spec;
    spec.lineHeight = 30;
    spec.chars = {{65, 10, 20, 8, 12, 3, -4, 9}};
    FontFNT* font = FontFNT::create(write("scaled.fnt", textFnt(spec)), Vec2(2, 4));
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    // The line height stays at the 30 of the file and is not halved.
    EXPECT_EQ(atlas->getLineHeight(), 30);
    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    // The offset is added in pixels before the division: (10 + 2) / 2 is 6 and (20 + 4) / 2 is 12.
    // Halving first and then adding would give 7 and 14.
    EXPECT_EQ(a.u, 6);
    EXPECT_EQ(a.v, 12);
    EXPECT_EQ(a.width, 4);
    EXPECT_EQ(a.height, 6);
    // The offsets and the advance are taken from the file unchanged, in contrast to the halved
    // size above.
    EXPECT_EQ(a.offsetX, 3);
    EXPECT_EQ(a.offsetY, -4);
    EXPECT_EQ(a.advanceX, 9);
    EXPECT_EQ(a.textureIndex, 0);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    // The atlas uses the texture the texture cache has under the full image path, not a second
    // copy.
    EXPECT_EQ(atlas->getTexture(0), TextureCache::getInstance()->getTextureForKey(home.file("chars.png")));
    atlas->release();
}

TEST_F(FontFNTGLTest, FilesWithoutLettersOrLineHeightBuildNoAtlas) {
    // Two files that load as configurations and as fonts but give nothing to build an atlas from:
    // one has a line height of 0, the other no glyphs.
    FntSpec flat;
    flat.lineHeight = 0;
    FntSpec empty;
    empty.chars.clear();
    for (const auto& spec : {flat, empty}) {
        FontFNT* font = FontFNT::create(write("nothing.fnt", textFnt(spec)));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->createFontAtlas(), nullptr);
        // Both specs are written to the same path. Without the purge the second turn would get the
        // configuration of the first from the cache.
        FontFNT::purgeCachedData();
    }
}

TEST_F(FontFNTGLTest, MissingImageFailsTheFontButKeepsTheConfiguration) {
    FntSpec spec;
    spec.image = "later.png";
    const std::string path = write("later.fnt", textFnt(spec));
    // The font fails because the image is not there, but by then the configuration has been read
    // and cached.
    EXPECT_EQ(FontFNT::create(path), nullptr);
    BMFontConfiguration* kept = FNTConfigLoadFile(path);
    ASSERT_NE(kept, nullptr);
    // The image is smaller than the 64 by 64 the file states, and the font can still be made.
    runConvert({"-size", "32x32", "xc:white", home.file("later.png")});
    FontFNT* font = FontFNT::create(path);
    ASSERT_NE(font, nullptr);
    // The same object as before the failure, so the second attempt used the cached configuration.
    EXPECT_EQ(font->getConfiguration(), kept);
}

TEST_F(FontFNTGLTest, AtlasCacheSharesOneAtlasWhateverTheOffset) {
    tess::test::LogCapture::expectBrokenPrecondition("BMFontConfiguration::parseConfigFile | Open file error.");
    const std::string path = write("shared.fnt", textFnt(FntSpec{}));
    // The offset is not part of the key, so the first request decides where the letters lie and
    // the second only joins it.
    FontAtlas* first = FontAtlasCache::getFontAtlasFNT(path, Vec2(5, 0));
    ASSERT_NE(first, nullptr);
    FontAtlas* second = FontAtlasCache::getFontAtlasFNT(path, Vec2(0, 0));
    EXPECT_EQ(second, first);
    // One reference for each request; the cache adds none of its own.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    FontLetterDefinition a;
    ASSERT_TRUE(second->getLetterDefinitionForChar(u'A', a));
    // The glyph starts at x 0 and the first offset adds 5. The second request asked for 0 and
    // still sees 5.
    EXPECT_EQ(a.u, 5) << "built with the first request's offset";
    // Two requests, two releases; the atlas must not be used after the second.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(home.file("missing.fnt")), nullptr);
}

} // namespace
} // namespace tess::test
