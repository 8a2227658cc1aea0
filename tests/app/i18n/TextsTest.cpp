// The table of text names read as written: each name stands above the
// English text its number shows, so a name given the wrong number (the
// screen would show another text) fails here, and no number has two names.
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace textnames {

struct Entry {
    std::string comment; // between the quotes, as written
    bool cut = false;    // the comment gives only the text's beginning
    std::string name;
    int number = 0;
    std::string where; // file:line
};

// "\n", "\"" and "\\" as the data files write them.
std::string unescape(const std::string& written) {
    std::string text;
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size()) {
            const char next = written[++i];
            text += next == 'n' ? '\n' : next;
        } else {
            text += written[i];
        }
    }
    return text;
}

// The byline's text holds the web domain the build sets, so its comment
// gives that part in words.
constexpr const char* kBylineComment = "// \"by \" + ";

void readFile(const std::string& file, std::vector<Entry>& entries) {
    std::ifstream in(tess::test::sourceRoot() + "/" + file);
    EXPECT_TRUE(in.good()) << file;
    const std::regex quoted(R"re(^// "(.*)"( \.\.\.)?$)re");
    const std::regex constant(R"re(^constexpr int (kText\w+) = (\d+);$)re");
    std::string line;
    std::string comment;
    bool cut = false;
    bool haveComment = false;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::smatch match;
        if (std::regex_match(line, match, quoted)) {
            comment = match[1];
            cut = match[2].matched;
            haveComment = true;
        } else if (std::regex_match(line, match, constant)) {
            EXPECT_TRUE(haveComment) << file << " line " << lineNumber << ": " << line << " has no text above it";
            entries.push_back({comment, cut, match[1], std::stoi(match[2]), file + ":" + std::to_string(lineNumber)});
            haveComment = false;
        } else if (line.rfind(kBylineComment, 0) == 0) {
            comment = "by ";
            cut = true;
            haveComment = true;
        } else if (line.rfind("constexpr", 0) == 0) {
            ADD_FAILURE() << file << " line " << lineNumber << " is not a text name: " << line;
        } else {
            haveComment = false;
        }
    }
}

std::vector<Entry> readTable() {
    std::vector<Entry> entries;
    readFile("app/i18n/Texts.h", entries);
    return entries;
}

} // namespace textnames

TEST(TextsTest, EachNameStandsAboveTheEnglishTextOfItsNumber) {
    const Language::TextMap english = Language::loadEnglishData();
    const std::vector<textnames::Entry> entries = textnames::readTable();
    ASSERT_FALSE(entries.empty());
    for (const textnames::Entry& entry : entries) {
        SCOPED_TRACE(entry.name + " (" + entry.where + ")");
        const auto found = english.find(static_cast<Language::TextTag>(entry.number));
        ASSERT_NE(found, english.end()) << entry.number << " has no English text";
        const std::string shown = textnames::unescape(entry.comment);
        if (entry.cut) {
            EXPECT_EQ(found->second.substr(0, shown.size()), shown);
            EXPECT_LT(shown.size(), found->second.size());
        } else {
            EXPECT_EQ(found->second, shown);
        }
    }
}

TEST(TextsTest, NoNumberHasTwoNames) {
    std::map<int, std::string> named;
    for (const textnames::Entry& entry : textnames::readTable()) {
        const auto [at, added] = named.emplace(entry.number, entry.name);
        EXPECT_TRUE(added) << entry.number << " is both " << at->second << " and " << entry.name;
    }
}
