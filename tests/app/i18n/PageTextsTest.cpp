// The pages speak the chosen language: every text number that the sources
// of the Z-Wave, scene, trigger and security pages, and of the viewer's and
// account's pages, name has a Japanese and a Chinese text of its own (or is
// one the product keeps in English there), and no page shows English words
// written into its source beyond the fixed labels listed below.
#include "app/i18n/Language.h"
#include "tests/app/i18n/TableText.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tess::test::i18n::KeySet;

// A statement of C++ source: its code with the literals' contents left out,
// the string literals it holds, and where it starts.
struct Statement {
    // Each string literal leaves an empty pair of quotes, a character literal leaves nothing, and
    // a line break becomes a space. The call log("a; b") is kept as log(""), so patterns can still
    // see where a string stood.
    std::string code;
    // Ordinary literals keep their escapes as written, so a line break escape is two characters
    // here, a backslash and an n. Literals standing side by side are separate entries, not one
    // joined text.
    std::vector<std::string> literals;
    // File and line of the first character that is neither a space nor a line break. A comment
    // ahead of the code counts as that start.
    std::string where;
};

// Splits a source at ";", "{" and "}" outside literals and comments.
std::vector<Statement> statementsOf(const std::string& source, const std::string& file) {
    std::vector<Statement> statements;
    Statement current;
    int line = 1;
    auto finish = [&]() {
        if (!current.code.empty() || !current.literals.empty()) {
            statements.push_back(current);
        }
        // Also empties where, which lets the next visible character stamp the new statement's
        // place.
        current = Statement{};
    };
    // Each branch below that takes several characters must leave i on the last one it used,
    // because the loop itself moves on by one.
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (current.where.empty() && c != ' ' && c != '\n') {
            current.where = file + ":" + std::to_string(line);
        }
        if (c == '\n') {
            ++line;
            current.code += ' ';
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
            // Steps back so that the loop meets the line break itself, counts it and writes the
            // space; otherwise every line number after a line comment would be too low.
            --i;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            // Starts behind both opening characters, so the star of the opening cannot serve as
            // the closing one. Line breaks are counted here because the main loop never sees them.
            for (i += 2; i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'); ++i) {
                line += source[i] == '\n' ? 1 : 0;
            }
            // Moves from the closing star to its slash.
            ++i;
        } else if (c == 'R' && i + 1 < source.size() && source[i + 1] == '"') {
            // A raw string ends only at its own delimiter. For R"re(x)re" the text between the
            // quote and the bracket is re, so the end to search for is )re" and the literal is x.
            // Quotes and semicolons inside it split nothing. The source must be well formed, with
            // both ends present.
            const size_t open = source.find('(', i);
            const std::string end = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const size_t close = source.find(end, open);
            current.literals.push_back(source.substr(open + 1, close - open - 1));
            // Counting up to close is enough, since a raw string's delimiter cannot hold a line
            // break.
            for (size_t k = i; k < close; ++k) line += source[k] == '\n' ? 1 : 0;
            current.code += "\"\"";
            i = close + end.size() - 1;
        } else if (c == '"' || c == '\'') {
            std::string literal;
            // Runs to the same kind of quote that opened the literal, so an apostrophe inside a
            // string does not end it.
            for (++i; i < source.size() && source[i] != c; ++i) {
                // Takes the backslash together with the character after it, so an escaped quote
                // does not close the literal.
                if (source[i] == '\\' && i + 1 < source.size()) {
                    literal += source[i];
                    ++i;
                }
                literal += source[i];
            }
            // Character literals are read only to step over them: a quoted semicolon or brace must
            // not end the statement, and no text is shown from one.
            if (c == '"') {
                current.literals.push_back(literal);
                current.code += "\"\"";
            }
        } else if (c == ';' || c == '{' || c == '}') {
            // The split is purely by character, so the header of a counting for loop gives three
            // pieces, and a call with braces in its arguments is cut too. Each piece is judged by
            // its own code alone.
            finish();
        } else {
            current.code += c;
        }
    }
    // Keeps what follows the last separator, if anything does.
    finish();
    return statements;
}

// A group of page folders checked together; the name only labels failures.
struct Family {
    const char* name;
    std::vector<const char*> folders; // under app/
};

// A new page folder is checked only once it is listed here.
const Family kFamilies[] = {
    {"Z-Wave, scenes, triggers and security", {"zwave"}},
    {"the viewer and the account",
     {"cameraview", "camerasettings", "recordings", "schedules", "plans", "profile", "signin", "alerts", "shell",
      "widgets"}},
};

std::vector<std::string> sourcesOf(const Family& family) {
    std::vector<std::string> files;
    for (const char* folder : family.folders) {
        const std::filesystem::path root = std::filesystem::path(tess::test::sourceRoot()) / "app" / folder;
        // Throws if a listed folder does not exist, so a renamed folder fails the test and does
        // not quietly drop out of it.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
                files.push_back(entry.path().string());
            }
        }
    }
    // The order of a directory walk is unspecified. Sorting keeps the place reported for a text
    // number the same from run to run, as numbersUsedBy keeps the first one it meets.
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened gives an empty text and no error, so callers see a file without
// statements.
std::string contentsOf(const std::string& file) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The text numbers by name, as the names' header declares them.
std::map<std::string, int> textNumbers() {
    std::map<std::string, int> numbers;
    // Takes only this exact form, single spaces and a decimal number included. A constant declared
    // otherwise is missing from the map, and its uses by name are then passed over.
    const std::regex constant(R"re(constexpr int (kText\w+) = (\d+);)re");
    const std::string header = contentsOf(tess::test::sourceRoot() + "/app/i18n/Texts.h");
    // The iterator keeps references to the header text and the pattern, so both must be named
    // variables that outlive the loop.
    for (std::sregex_iterator it(header.begin(), header.end(), constant), end; it != end; ++it) {
        numbers[(*it)[1]] = std::stoi((*it)[2]);
    }
    return numbers;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can have
// for bytes outside ASCII.
bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Each text number the family's sources name, with one place that names it:
// by its name (kText...) or written out in a lookup ("text(46)").
std::map<int, std::string> numbersUsedBy(const Family& family) {
    const std::map<std::string, int> numbers = textNumbers();
    std::map<int, std::string> used;
    for (const std::string& file : sourcesOf(family)) {
        for (const Statement& statement : statementsOf(contentsOf(file), file)) {
            const std::string& code = statement.code;
            // Searches the code without literals and comments, so a name merely mentioned in
            // either is no use of the text.
            for (size_t at = code.find("kText"); at != std::string::npos; at = code.find("kText", at + 1)) {
                // Skips a hit in the middle of a longer name, such as one inside mykText.
                if (at > 0 && isNameCharacter(code[at - 1])) {
                    continue;
                }
                // Reads the name to its end before looking it up, so a constant whose name begins
                // with another constant's name is not taken for the shorter one.
                size_t end = at;
                while (end < code.size() && isNameCharacter(code[end])) ++end;
                auto found = numbers.find(code.substr(at, end - at));
                if (found != numbers.end()) {
                    // emplace leaves an existing entry alone, so the first place found for a
                    // number is the one reported.
                    used.emplace(found->second, statement.where);
                }
            }
            // Covers lookups with the number written out. In text(46) the digits start at 5 and
            // end at 7, where the bracket stands, which gives 46.
            for (const char* lookup : {"GetShowStringByKey(", "getStringByKey(", "text("}) {
                const size_t length = std::strlen(lookup);
                for (size_t at = code.find(lookup); at != std::string::npos; at = code.find(lookup, at + 1)) {
                    size_t end = at + length;
                    while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end]))) ++end;
                    // Asks for at least one digit and the closing bracket right behind the digits,
                    // so text() and text(key) record nothing here; constants were already
                    // collected by name above.
                    if (end > at + length && end < code.size() && code[end] == ')') {
                        used.emplace(std::stoi(code.substr(at + length, end - at - length)), statement.where);
                    }
                }
            }
        }
    }
    return used;
}

// Gives the same empty answer for a missing key and for an empty text, so the checks below treat
// both as no text.
std::string textOf(const Language::TextMap& table, int key) {
    auto it = table.find(static_cast<Language::TextTag>(key));
    return it == table.end() ? std::string() : it->second;
}

TEST(PageTextsTest, EveryTextNumberAPageNamesIsTranslated) {
    // The tables come straight from the loaders, so the test neither needs nor changes the current
    // language.
    const Language::TextMap english = Language::loadEnglishData();
    // Besides the texts kept word for word: Japanese writes a few texts in
    // English words of its own (3 "OK", 343 to 345 the video quality notes,
    // 447 "WIFI AP", 486 "/Weekly", 108 the web domain alone), and Chinese
    // names the Z-Wave hub "Zwave Hub" (498).
    KeySet japaneseEnglish = tess::test::i18n::japaneseKeptEnglish();
    // Widens this test's own copy of the set. A key added here may equal the English text but must
    // still have one.
    japaneseEnglish.insert({3, 108, 343, 344, 345, 447, 486});
    KeySet chineseEnglish = tess::test::i18n::chineseKeptEnglish();
    chineseEnglish.insert(498);
    struct Translation {
        const char* name;
        Language::TextMap table;
        // Points at one of the two sets above, which therefore have to be complete and stay alive
        // while the translations are in use.
        const KeySet* english;
    };
    const Translation translations[] = {
        {"Japanese", Language::loadJapaneseData(), &japaneseEnglish},
        {"Chinese", Language::loadChineseData(), &chineseEnglish},
    };
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        const std::map<int, std::string> used = numbersUsedBy(family);
        // Without this, a walk that found nothing would leave the loops below with nothing to
        // check and the test would pass.
        EXPECT_GT(used.size(), 50u) << "the walk found the family's texts";
        for (const Translation& translation : translations) {
            SCOPED_TRACE(translation.name);
            for (const auto& [key, where] : used) {
                const std::string source = textOf(english, key);
                const std::string text = textOf(translation.table, key);
                if (source.empty()) {
                    continue; // 275, and numbers no table holds
                }
                // Checked before the list of exceptions is asked: even a text allowed to stay
                // English may not be absent.
                EXPECT_FALSE(text.empty()) << "text " << key << " (" << where << ") is missing";
                if (translation.english->count(key) == 0) {
                    EXPECT_NE(source, text) << "text " << key << " (" << where << ") is English: " << text;
                }
            }
        }
    }
}

// English words in a source that look like a sentence or a label: two or
// more words, starting with a capital.
bool looksShown(const std::string& literal) {
    // After the capitalised first word come one or more parts, each led by a single space or
    // hyphen. "Battery Level" fits; "Cancel", "battery level" and "Add %s" do not, the last
    // because the percent sign is not among the allowed characters.
    static const std::regex words(R"(^ ?[A-Z][A-Za-z'0-9]*([ -][A-Za-z0-9'.,!?:()/-]+)+ ?$)");
    static const std::regex picture(R"(\.(png|jpg)$)");
    // The space is asked for separately because the pattern also accepts hyphens: "Content-Type"
    // would match it but is no phrase. Names of pictures are left out even when they contain
    // spaces.
    return literal.find(' ') != std::string::npos && std::regex_match(literal, words) &&
           !std::regex_search(literal, picture);
}

// Statements whose literals no one reads: log lines, node and page names,
// JSON keys and internal state names.
bool neverShown(const Statement& statement) {
    // Runs on the code with emptied literals, which is why a JSON key appears as [""]. The word
    // boundary belongs to the lower-case log alone, so dialog( is not taken for a log call. One
    // hit exempts every literal of the statement, so a broader pattern here hides more than the
    // single call it was meant for.
    static const std::regex quiet(
        R"((\blog\w*|Log\w*|LoadMiddlePart|setName|getChildByName|TESS_CHECK|assertFailed|console|isMember|member|carries|ask\w*)\s*\(|kScreen|Name\s*=|\[""\]|==|!=)");
    return !statement.literals.empty() && std::regex_search(statement.code, quiet);
}

// The English labels that read the same in every language, each with why.
const std::map<std::string, const char*> kFixedLabels = {
    // Z-Wave panels and pages
    {"Battery Level", "the battery panel's fixed title"},
    {"Motion detected", "the motion sensor panels' state words"},
    {"Motion restore", "the motion sensor panels' state words"},
    {"No motion", "the motion sensor panels' state words"},
    {" The device is being bound. ", "the add-device page's fixed status line"},
    {"The device was removed successfully.", "the remove-device page's fixed status line"},
    {"Zwave Controller is resetting.\\nYou can choose to wait or skip.\\n\\n", "the reset page's fixed message"},
    {"ADD ZWAVE DEVICE", "the new device form's fixed title"},
    {"Saved successfully!", "the new device form's fixed confirmation"},
    {"Perimeter sensor", "the alarm types, written as the hub names them"},
    {"Interior sensor", "the alarm types, written as the hub names them"},
    {"Alarm sensor", "the alarm types, written as the hub names them"},
    {"Motion Sensor", "the suggested device kinds, as the device classes name them"},
    {"Contact Sensor", "the suggested device kinds, as the device classes name them"},
    {"Other Sensor", "the suggested device kinds, as the device classes name them"},
    {"On Off Switch", "the suggested device kinds, as the device classes name them"},
    {"On Off Light", "the suggested device kinds, as the device classes name them"},
    {"Multiple Level Switch", "the suggested device kinds, as the device classes name them"},
    {"Multiple Level Light", "the suggested device kinds, as the device classes name them"},
    {"Other Device", "the suggested device kinds, as the device classes name them"},
    {"Auto Low", "a thermostat fan mode, the value the hub takes"},
    {"Alarm Type", "the sensor form's fixed row label"},
    {"ZWAVE DEVICE", "the device removal list's fixed title"},
    {"Zwave Device", "the name a newly added device gets on the hub, and the side menu's item name"},
    {"Armed Stay", "the security page's tile names"},
    {"Armed Away", "the security page's tile names"},
    {"Exit Delay", "the security page's tile names"},
    {"Entry Delay", "the security page's tile names"},
    {"Greater than", "the trigger's comparison buttons"},
    {"Less than", "the trigger's comparison buttons"},
    {"Arm stay", "a security operation's level name, stored in the scene as written"},
    {"Arm away", "a security operation's level name, stored in the scene as written"},
    {"Arm Stay", "the security page's tile names"},
    {"Arm Away", "the security page's tile names"},
    // The viewer and the account
    {"Armed Night", "a panel state the home page's banner names as written"},
    {"System Messages", "the side menu's item name"},
    {"I have done already!", "the news box's fixed button title"},
    {"Content-Length: ", "HTTP header names"},
    {"Content-Range: bytes ", "HTTP header names"},
    {"Claim Gift", "the gift page's fixed title"},
    {"App tutorial", "the tutorial list's fixed titles"},
    {"Camera tutorial", "the tutorial list's fixed titles"},
    {"Authorization code already update", "the user page's fixed note for a code that does not read back"},
    {"Last Login IP : ", "the device list's fixed row labels"},
    {"Last Login Time : ", "the device list's fixed row labels"},
    {"No login information", "the device list's fixed row labels"},
    {"Apple TV", "product names"},
    {"Google TV", "product names"},
    {"SCAN QR CODE", "the device id page's fixed title"},
    {"Select Mobile Camera", "the camera editor's fixed pick title"},
    {"Please turn on this camera's audio before 2-way voice!", "the camera view's fixed talk refusal"},
    {"The SD card format is failed!", "the camera's SD card answers, fixed messages"},
    {"The SD card format is finished!", "the camera's SD card answers, fixed messages"},
    {"The SD card needs to be formatted!", "the camera's SD card answers, fixed messages"},
    {"The Camera doesn't support SD card!", "the camera's SD card answers, fixed messages"},
    {"Please upgrade your camera's firmware to the latest version.", "the camera's SD card answers, fixed messages"},
    {"Are you sure to format your SD card? The data in the card will be erased!", "the SD card row's fixed question"},
    {"SD card size:", "the SD card row's fixed label"},
};

TEST(PageTextsTest, NoPageShowsEnglishWordsOfItsOwn) {
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        for (const std::string& file : sourcesOf(family)) {
            for (const Statement& statement : statementsOf(contentsOf(file), file)) {
                // Decides for the whole statement at once, before its literals are looked at one
                // by one.
                if (neverShown(statement)) {
                    continue;
                }
                // A long text written as several literals is judged piece by piece, so a fixed
                // label has to be listed as the piece that stands in the source.
                for (const std::string& literal : statement.literals) {
                    // The label must match exactly, spaces at either end included, and once listed
                    // it is accepted in every file of both families. The reason stored beside it
                    // is for readers; no check uses it.
                    if (looksShown(literal) && kFixedLabels.count(literal) == 0) {
                        // Not fatal, so one run lists every such literal with its place.
                        ADD_FAILURE() << statement.where << ": \"" << literal
                                      << "\" is shown in English in every language: give it a text number";
                    }
                }
            }
        }
    }
}

} // namespace
