// The regular-expression wrapper: whole-text matching in both grammars, the
// refusal of a bad pattern, replacement with format escapes, and the
// breadth-first matcher on a text too long for the depth-first one.
#include "engine/base/Regex.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// One row of the table: the pattern, the grammar it is read in, a text, and whether the whole text
// matches. A match inside a longer text counts as false, as with btn[0-9] on xbtn1.
struct MatchCase {
    const char* pattern;
    RegexGrammar grammar;
    const char* text;
    bool matches;
};

// Extended reads a backslash inside a bracket as itself; ECMAScript reads it
// as an escape.
const MatchCase kMatchCases[] = {
    {"btn[0-9]", RegexGrammar::ECMAScript, "btn7", true},
    {"btn[0-9]", RegexGrammar::ECMAScript, "btn10", false},
    {"btn[0-9]", RegexGrammar::ECMAScript, "xbtn1", false},
    {"[\\s]+", RegexGrammar::ECMAScript, " \t", true},
    {"[\\s]+", RegexGrammar::ECMAScript, "\\s", false},
    {"[\\s]+", RegexGrammar::Extended, "\\s", true},
    {"[\\s]+", RegexGrammar::Extended, " ", false},
    {"^(?=\\S*[0-9])\\S{3,}$", RegexGrammar::ECMAScript, "ab1", true},
    {"^(?=\\S*[0-9])\\S{3,}$", RegexGrammar::ECMAScript, "abc", false},
    {"[0-9]{2,}", RegexGrammar::Extended, "123", true},
    {"[0-9]{2,}", RegexGrammar::Extended, "1", false},
    {"", RegexGrammar::ECMAScript, "", true},
    {"", RegexGrammar::ECMAScript, "a", false},
};

TEST(Regex, MatchesTheWholeTextInEachGrammar) {
    for (const MatchCase& row : kMatchCases) {
        const Regex expression(row.pattern, row.grammar);
        // Stops at a pattern that was refused: it would match nothing, and the rows that expect
        // false would pass for the wrong reason.
        ASSERT_TRUE(expression.valid()) << row.pattern;
        EXPECT_EQ(expression.matchesWhole(row.text), row.matches) << row.pattern << " on " << row.text;
    }
}

TEST(Regex, ABadPatternIsRefusedAndMatchesNothing) {
    // An open bracket, an open group, a repeat range with its minimum above its maximum, and a
    // repeat with nothing before it.
    for (const char* pattern : {"btn[0-9", "(a", "a{2,1}", "*"}) {
        const Regex expression(pattern);
        EXPECT_FALSE(expression.valid()) << pattern;
        EXPECT_FALSE(expression.error().empty()) << pattern;
        EXPECT_FALSE(expression.matchesWhole(pattern)) << pattern;
        // A refused pattern hands the text back unchanged.
        EXPECT_EQ(expression.replaceAll("a text", "x"), "a text") << pattern;
    }
}

TEST(Regex, ReplacesEveryMatchLeftToRightWithFormatEscapes) {
    const Regex prefix("<([a-z]*):");
    ASSERT_TRUE(prefix.valid());
    // The closing </s: stays, because the slash is not in [a-z] and the pattern needs letters or
    // the colon right after the bracket.
    EXPECT_EQ(prefix.replaceAll("<s:a><t:b>c</s:a>", "<"), "<a><b>c</s:a>");
    // $1 stands for the captured letters and $& for the whole match, so <s: becomes [s|<s:] and
    // the unmatched a> follows.
    EXPECT_EQ(prefix.replaceAll("<s:a>", "[$1|$&]"), "[s|<s:]a>");
    EXPECT_EQ(prefix.replaceAll("no tags", "<"), "no tags");
}

TEST(Regex, TheBreadthFirstMatcherTakesATextOfAnyLength) {
    const Regex prefix("<[a-z]*:", RegexGrammar::ECMAScript, RegexMatcher::Polynomial);
    ASSERT_TRUE(prefix.valid());
    // 307200 letters that one single match has to span.
    const std::string name(300 * 1024, 'a');
    EXPECT_EQ(prefix.replaceAll("<" + name + ":x>", "<"), "<x>");
}

TEST(Regex, AMovedRegexKeepsItsPattern) {
    Regex first("a+");
    Regex second(std::move(first));
    EXPECT_TRUE(second.matchesWhole("aaa"));
    Regex third("b");
    // Assigning over a live expression must drop its old pattern: third matches aa afterwards and
    // no longer b.
    third = std::move(second);
    EXPECT_TRUE(third.matchesWhole("aa"));
    EXPECT_FALSE(third.matchesWhole("b"));
}

} // namespace
} // namespace tess
