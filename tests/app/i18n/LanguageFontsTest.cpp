// The fonts each language names are placed in the build's resources under
// the names the program reads, are the free faces chosen for them, and hold
// a glyph for every character of their language's table (checked with
// fontconfig's own reading of the font's character map).
#include "app/i18n/Language.h"
#include "tests/app/i18n/TableText.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {


struct FontCase {
    const char* language;
    Language::TextMap (*load)();
    const char* file;   // the name the program reads, under fonts/
    const char* family; // the free face standing in for it
};

const FontCase kFonts[] = {
    {"English", &Language::loadEnglishData, "arial.ttf", "Liberation Sans"},
    {"Japanese", &Language::loadJapaneseData, "MS-PGothic.ttf", "IPAPGothic"},
    {"Chinese", &Language::loadChineseData, "TTAiQingXiJ_0.ttf", "WenQuanYi Micro Hei"},
};

std::string placedFont(const char* file) { return tess::test::buildRoot() + "/resources/fonts/" + file; }

struct FontInfo {
    std::string families;
    std::vector<std::pair<char32_t, char32_t>> ranges; // closed ranges of covered code points
};

// The first face of the file as fontconfig reads it; false when it cannot.
bool queryFont(const std::string& path, FontInfo& info) {
    const tess::test::RunResult result =
        tess::test::runProgram({"fc-query", "--index", "0", "--format", "%{family}\n%{charset}\n", path});
    if (result.exitCode != 0) {
        return false;
    }
    const std::string& output = result.output;
    std::istringstream lines(output);
    std::string charset;
    if (!std::getline(lines, info.families) || !std::getline(lines, charset)) {
        return false;
    }
    std::istringstream entries(charset);
    std::string entry;
    while (entries >> entry) {
        const size_t dash = entry.find('-');
        char* end = nullptr;
        const unsigned long first = std::strtoul(entry.c_str(), &end, 16);
        const unsigned long last = dash == std::string::npos ? first : std::strtoul(entry.c_str() + dash + 1, &end, 16);
        info.ranges.emplace_back(static_cast<char32_t>(first), static_cast<char32_t>(last));
    }
    return !info.ranges.empty();
}

bool covers(const FontInfo& info, char32_t c) {
    for (const auto& [first, last] : info.ranges) {
        if (c >= first && c <= last) {
            return true;
        }
    }
    return false;
}

TEST(LanguageFontsTest, EachLanguageFontIsPlacedUnderItsProgramName) {
    for (const FontCase& font : kFonts) {
        SCOPED_TRACE(font.file);
        struct stat status {};
        ASSERT_EQ(0, stat(placedFont(font.file).c_str(), &status))
            << placedFont(font.file) << " is missing: build the tess_fonts target";
        EXPECT_GT(status.st_size, 100000);
        FontInfo info;
        ASSERT_TRUE(queryFont(placedFont(font.file), info));
        EXPECT_NE(std::string::npos, info.families.find(font.family)) << info.families;
    }
}

TEST(LanguageFontsTest, EachFontCoversEveryCharacterOfItsTable) {
    for (const FontCase& font : kFonts) {
        SCOPED_TRACE(font.language);
        FontInfo info;
        ASSERT_TRUE(queryFont(placedFont(font.file), info)) << placedFont(font.file);
        std::set<char32_t> used;
        for (const auto& [key, text] : font.load()) {
            std::vector<char32_t> codePoints;
            ASSERT_TRUE(tess::test::i18n::decodeUtf8(text, codePoints)) << "key " << key;
            used.insert(codePoints.begin(), codePoints.end());
        }
        used.erase(U'\n');
        std::ostringstream missing;
        for (char32_t c : used) {
            if (!covers(info, c)) {
                missing << " U+" << std::hex << std::uppercase << static_cast<unsigned>(c);
            }
        }
        EXPECT_EQ("", missing.str()) << font.file << " lacks glyphs";
        EXPECT_GT(used.size(), 60u); // the tables really were read
    }
}

// The check itself must catch a gap: the Latin face has no kana or
// ideographs, so the Japanese and Chinese tables are not covered by it.
TEST(LanguageFontsTest, CoverageCheckFindsCharactersAFontLacks) {
    FontInfo latin;
    ASSERT_TRUE(queryFont(placedFont("arial.ttf"), latin));
    EXPECT_TRUE(covers(latin, U'A'));
    EXPECT_FALSE(covers(latin, U'カ'));
    EXPECT_FALSE(covers(latin, U'摄'));
    EXPECT_FALSE(queryFont(tess::test::buildRoot() + "/resources/fonts/no-such-font.ttf", latin));
}

} // namespace
