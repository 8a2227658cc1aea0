// The three text tables as data: which keys each holds, the rows that are
// fixed texts, what the translations must keep of the English (placeholder,
// line breaks, edge blanks, the texts joined at run time) and that every
// text is clean UTF-8 inside the Basic Multilingual Plane.
#include "app/i18n/Language.h"
#include "tests/app/i18n/TableText.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Table = Language::TextMap;
using tess::test::i18n::keyRange;
using tess::test::i18n::KeySet;

struct TableCase {
    const char* name;
    Table (*load)();
    const char* file; // under app/i18n/tables
};

const TableCase kTables[] = {
    {"English", &Language::loadEnglishData, "en.inc"},
    {"Japanese", &Language::loadJapaneseData, "ja.inc"},
    {"Chinese", &Language::loadChineseData, "zh.inc"},
};

std::string text(const Table& table, int key) {
    auto it = table.find(static_cast<Language::TextTag>(key));
    return it == table.end() ? std::string() : it->second;
}

bool has(const Table& table, int key) { return table.count(static_cast<Language::TextTag>(key)) != 0; }

KeySet keysOf(const Table& table) {
    KeySet keys;
    for (const auto& entry : table) {
        keys.insert(entry.first);
    }
    return keys;
}

bool isAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

size_t countOf(const std::string& s, const std::string& part) {
    size_t count = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(s);
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

const KeySet& kJapaneseKeptEnglish = tess::test::i18n::japaneseKeptEnglish();
const KeySet& kChineseKeptEnglish = tess::test::i18n::chineseKeptEnglish();

TEST(LanguageTablesTest, EachTableHoldsExactlyItsKeys) {
    // English and Chinese: every key but 51, which no screen reads. Japanese
    // also lacks the three texts no screen reads (264, 473, 474). The texts
    // numbered from 2000 on, which this program added, are in all three.
    KeySet added;
    for (const auto& entry : Language::loadEnglishData()) {
        if (entry.first >= 2000) {
            added.insert(entry.first);
        }
    }
    KeySet everyKey = keyRange({{1, 50}, {52, 650}});
    everyKey.insert(added.begin(), added.end());
    KeySet japanese = everyKey;
    for (int key : {264, 473, 474}) {
        japanese.erase(key);
    }
    const std::vector<std::pair<const TableCase*, KeySet>> cases = {
        {&kTables[0], everyKey}, {&kTables[1], japanese}, {&kTables[2], everyKey}};
    for (const auto& [table, expected] : cases) {
        SCOPED_TRACE(table->name);
        KeySet actual = keysOf(table->load());
        std::vector<int> missing, extra;
        std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
        std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << "missing " << ::testing::PrintToString(missing);
        EXPECT_TRUE(extra.empty()) << "extra " << ::testing::PrintToString(extra);
    }
    EXPECT_EQ(649u + added.size(), Language::loadEnglishData().size());
    EXPECT_EQ(646u + added.size(), Language::loadJapaneseData().size());
    EXPECT_EQ(649u + added.size(), Language::loadChineseData().size());
}

// The rows as written in the data files: one "{key, text}," a line, keys
// rising, no key twice except English 106 (set twice with the same text).
TEST(LanguageTablesTest, DataFilesHaveOneRowPerLineInKeyOrder) {
    const std::regex row(R"(^\{(\d+), (.*)\},$)");
    for (const TableCase& table : kTables) {
        SCOPED_TRACE(table.name);
        std::ifstream in(tess::test::sourceRoot() + "/app/i18n/tables/" + table.file);
        ASSERT_TRUE(in.good());
        std::string line;
        std::vector<int> keys;
        int lineNumber = 0;
        while (std::getline(in, line)) {
            ++lineNumber;
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, row)) << "line " << lineNumber << ": " << line;
            keys.push_back(std::stoi(match[1]));
        }
        std::vector<int> repeated;
        for (size_t i = 1; i < keys.size(); ++i) {
            EXPECT_LE(keys[i - 1], keys[i]) << "key " << keys[i] << " out of order";
            if (keys[i - 1] == keys[i]) {
                repeated.push_back(keys[i]);
            }
        }
        std::vector<int> expectedRepeats;
        if (std::string(table.name) == "English") {
            expectedRepeats = {106};
        }
        EXPECT_EQ(expectedRepeats, repeated);
    }
    EXPECT_EQ("RECORDING", text(Language::loadEnglishData(), 106));
}

struct FixedRow {
    int table; // index into kTables
    int key;
    const char* text;
};

// Rows whose text is fixed: the English edge cases, the mended texts, brand
// names, fragments, language names and the calendar names other areas read.
const FixedRow kFixedRows[] = {
    {0, 1, "Submit"}, {0, 3, "Ok"}, {0, 4, "OK"}, {0, 5, "Cancel"}, {0, 7, "Password"}, {0, 8, "PASSWORD"},
    {0, 70, "January"}, {0, 81, "December"}, {0, 82, "JANUARY"}, {0, 93, "DECEMBER"}, {0, 94, "Jan"},
    {0, 99, "June"}, {0, 100, "July"}, {0, 102, "Sept"}, {0, 105, "Dec"}, {0, 106, "RECORDING"},
    {0, 176, "The end time must be later than the start time!"},
    {0, 178, "MON"}, {0, 179, "TUE"}, {0, 180, "WED"}, {0, 181, "THU"}, {0, 184, "SUN"},
    {0, 185, "MONDAY"}, {0, 191, "SUNDAY"}, {0, 192, "Mon"}, {0, 198, "Sun"},
    {0, 215, "Please install the Tessaview App in a spare phone or tablet. After login with your account, tap the "
             "\"Turn This Device Into An IP Camera\" button in this menu. Then you could see your added mobile camera "
             "in this App."},
    {0, 275, ""}, {0, 300, "Connecting..."},
    {0, 346, "Your camera will use about xxx GB data per month for continuous cloud recording"},
    {0, 366, "Current Firmware: "}, {0, 367, "Latest Firmware: "}, {0, 368, "UPDATE FIRMWARE"},
    {0, 370, "Please do not turn off your camera's power, or the camera might \"turn into a brick\"."},
    {0, 427, "The zwave Device"}, {0, 428, " has been deleted"}, {0, 465, "Are you sure to unsubscribe this storage? It will expired at "},
    {0, 466, " once unsubscription"}, {0, 488, "Are you sure you want to spend "}, {0, 489, " for the "},
    {0, 512, "The zwave Device"}, {0, 513, " has been deleted"}, {0, 597, "English"}, {0, 598, "Japanese"},
    {0, 599, "Chinese"}, {0, 648, "There is a app new version, do you want to update now?"},
    {0, 649, "SD card couldn't detected!"}, {0, 650, "Security PIN"},
    {0, 112, "Tessaview Console"},
    {0, 418, "End-to-end encryption cloud camera hub makes your exiting IP camera as an absolute private camera. Add "
             "your camera now by an Tessaviews console mode App"},

    {1, 3, "OK"}, {1, 4, "OK"}, {1, 70, "1月"}, {1, 81, "12月"}, {1, 82, "1月"}, {1, 93, "12月"}, {1, 94, "1月"},
    {1, 105, "12月"}, {1, 112, "Tessaviews コンソール"}, {1, 185, "月曜日"}, {1, 186, "火曜日"}, {1, 187, "水曜日"},
    {1, 188, "木曜日"}, {1, 189, "金曜日"}, {1, 190, "土曜日"}, {1, 191, "日曜日"}, {1, 206, "Norvale デバイスを追加"},
    {1, 210, "E2EE カメラを追加"}, {1, 275, ""}, {1, 296, "Ostrel Camera"},
    {1, 343, "Low video quality, your camera will use about 40GB data per month for continuous cloud recording"},
    {1, 344, "Normal video quality, your camera will use about 130GB data per month for continuous cloud recording"},
    {1, 345, "High video quality, your camera will use about 350GB data per month for continuous cloud recording"},
    {1, 366, "今のファームウェア: "}, {1, 367, "最新ファームウェア: "}, {1, 368, "ファームウェアを更新"},
    {1, 428, "既に削除しました"}, {1, 447, "WIFI AP"},
    {1, 465, "このストレージをキャンセルてもよろしいですか？ 有効期限"}, {1, 466, " 一度キャンセルする"},
    {1, 486, "/Weekly"}, {1, 488, "支払いを実行してよろしいですか？"}, {1, 489, " ＝ "}, {1, 513, "既に削除しました"},
    {1, 597, "英語"}, {1, 598, "日本語"}, {1, 599, "中国語"}, {1, 650, "セキュリティPIN"},
    {1, 418, "End-to-end encryption cloud camera hub makes your exiting IP camera as an absolute private camera. Add "
             "your camera now by an Tessaviews console mode App"},

    {2, 3, "确定"}, {2, 4, "确定"}, {2, 70, "一月"}, {2, 79, "十月"}, {2, 80, "十一月"}, {2, 81, "十二月"},
    {2, 82, "一月"}, {2, 93, "十二月"}, {2, 94, "1月"}, {2, 105, "12月"}, {2, 112, "Tessaviews控制台"},
    {2, 185, "周一"}, {2, 186, "周二"}, {2, 187, "周三"}, {2, 188, "周四"}, {2, 189, "周五"}, {2, 190, "周六"},
    {2, 191, "周日"}, {2, 206, "添加Norvale设备"}, {2, 210, "添加E2EE摄像头"}, {2, 275, ""}, {2, 296, "Ostrel摄像头"},
    {2, 346, "你的摄像头每个月将会使用大约xxxGB的数据用于连续云存储"}, {2, 366, "当前固件:"}, {2, 367, "最新固件:"},
    {2, 418, "端到端加密云摄像头Hub使你的退出IP摄像头作为一个绝对的私人摄像头。现在通过tessaviews控制台模式的APP来添加你的摄像头"},
    {2, 428, "已被删除"}, {2, 465, "你确定要取消这个订阅吗？如果退订它将在"}, {2, 466, "到期"}, {2, 488, "你确定要花 "},
    {2, 489, " 对于 "}, {2, 498, "Zwave Hub"}, {2, 513, " 已被删除"}, {2, 597, "英文"}, {2, 598, "日文"}, {2, 599, "中文"}, {2, 650, "安全PIN码"},
};

// The product's name is spelt one way in every table, inside longer words too.
TEST(LanguageTablesTest, NoTableMisspellsTheProductName) {
    for (const TableCase& table : kTables) {
        SCOPED_TRACE(table.name);
        for (const auto& [key, value] : table.load()) {
            std::string lower = value;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_EQ(std::string::npos, lower.find("tessalview")) << "key " << key;
        }
    }
}

TEST(LanguageTablesTest, FixedRowsHoldTheirExactTexts) {
    std::vector<Table> tables;
    for (const TableCase& table : kTables) {
        tables.push_back(table.load());
    }
    for (const FixedRow& row : kFixedRows) {
        SCOPED_TRACE(std::string(kTables[row.table].name) + " key " + std::to_string(row.key));
        ASSERT_TRUE(has(tables[row.table], row.key));
        EXPECT_EQ(row.text, text(tables[row.table], row.key));
    }
}

TEST(LanguageTablesTest, EnglishKeepsLineBreaksAndBlankLinesOfTheLongNotices) {
    const Table english = Language::loadEnglishData();
    const std::string notice = text(english, 145);
    EXPECT_EQ(0u, notice.find("Below is your end-to-end encryption key security code, please write it down or take a "
                              "screen shot.\n\n\n\nThis code will be required for:\n\n1. App Re-installation\n"));
    EXPECT_NE(std::string::npos, notice.find("\n1. View your video in the cloud or local storage \n2. View"));
    EXPECT_NE(std::string::npos, notice.find("master account\n\n It is best"));
    EXPECT_EQ(16u, countOf(notice, "\n"));
    EXPECT_EQ(' ', text(english, 147).back());
    EXPECT_EQ(' ', text(english, 443).back());
    EXPECT_EQ(3u, splitLines(text(english, 255)).size());
    EXPECT_EQ(3u, countOf(text(english, 262), "\n"));
}

TEST(LanguageTablesTest, TextsKeptInEnglishAreTheEnglishTexts) {
    const Table english = Language::loadEnglishData();
    const std::vector<std::pair<const TableCase*, const KeySet*>> cases = {
        {&kTables[1], &kJapaneseKeptEnglish}, {&kTables[2], &kChineseKeptEnglish}};
    for (const auto& [table, kept] : cases) {
        SCOPED_TRACE(table->name);
        const Table translated = table->load();
        for (int key : *kept) {
            EXPECT_EQ(text(english, key), text(translated, key)) << "key " << key;
        }
    }
}

// A text left in plain ASCII by mistake is an untranslated one.
TEST(LanguageTablesTest, EveryOtherTextIsTranslated) {
    KeySet japaneseAscii = kJapaneseKeptEnglish;
    japaneseAscii.insert({3, 108, 343, 344, 345, 447, 486});
    KeySet chineseAscii = kChineseKeptEnglish;
    chineseAscii.insert(498);
    const std::vector<std::tuple<const TableCase*, const KeySet*, size_t>> cases = {
        {&kTables[1], &japaneseAscii, 210}, {&kTables[2], &chineseAscii, 25}};
    for (const auto& [table, ascii, asciiCount] : cases) {
        SCOPED_TRACE(table->name);
        size_t plain = 0;
        for (const auto& [key, value] : table->load()) {
            EXPECT_EQ(ascii->count(key) != 0, isAscii(value)) << "key " << key << ": " << value;
            plain += isAscii(value) ? 1 : 0;
        }
        EXPECT_EQ(asciiCount, plain);
    }
}

TEST(LanguageTablesTest, OnlyKey275IsEmpty) {
    for (const TableCase& table : kTables) {
        SCOPED_TRACE(table.name);
        for (const auto& [key, value] : table.load()) {
            EXPECT_EQ(key == 275, value.empty()) << "key " << key;
        }
    }
}

TEST(LanguageTablesTest, TextsAreUtf8InsideTheBasicPlaneWithLineFeedsOnly) {
    for (const TableCase& table : kTables) {
        SCOPED_TRACE(table.name);
        for (const auto& [key, value] : table.load()) {
            std::vector<char32_t> codePoints;
            ASSERT_TRUE(tess::test::i18n::decodeUtf8(value, codePoints)) << "key " << key;
            for (char32_t c : codePoints) {
                EXPECT_LT(c, 0x10000u) << "key " << key;
                EXPECT_TRUE(c == U'\n' || c >= 0x20) << "key " << key << " holds control U+" << std::hex << +c;
                EXPECT_NE(0x7Fu, c) << "key " << key;
            }
        }
    }
    for (const auto& [key, value] : Language::loadEnglishData()) {
        EXPECT_TRUE(isAscii(value)) << "English key " << key;
    }
}

// No text carries a printf conversion; key 346 is the one text with "xxx",
// which the bandwidth screen replaces by a number.
TEST(LanguageTablesTest, Key346IsTheOnlyPlaceholderAndReplacesCleanly) {
    const std::regex placeholder(R"((^|[^_x])xxx([^x]|$))");
    for (const TableCase& table : kTables) {
        SCOPED_TRACE(table.name);
        const Table texts = table.load();
        for (const auto& [key, value] : texts) {
            EXPECT_EQ(std::string::npos, value.find('%')) << "key " << key;
            EXPECT_EQ(key == 346, std::regex_search(value, placeholder)) << "key " << key << ": " << value;
        }
        const std::string withPlaceholder = text(texts, 346);
        ASSERT_EQ(1u, countOf(withPlaceholder, "xxx"));
        const size_t at = withPlaceholder.find("xxx");
        std::string filled = withPlaceholder;
        filled.replace(at, 3, "128");
        EXPECT_EQ(withPlaceholder.substr(0, at) + "128" + withPlaceholder.substr(at + 3), filled);
        EXPECT_EQ(withPlaceholder.size(), filled.size());
    }
}

// Translations keep the English line structure and the blanks at either end,
// except where the fixed fragments themselves differ from the English.
TEST(LanguageTablesTest, TranslationsKeepLineBreaksAndEdgeBlanks) {
    struct EdgeException {
        int table;
        int key;
    };
    const EdgeException exceptions[] = {
        {1, 428}, {1, 465}, {1, 488}, {1, 513}, {2, 366}, {2, 367}, {2, 428}, {2, 465}, {2, 466},
        // The number refusal's pieces: Japanese and Chinese write the
        // numbers against the words, with no blank.
        {1, 2000}, {1, 2001}, {1, 2002}, {2, 2000}, {2, 2001}, {2, 2002},
    };
    auto isException = [&](int tableIndex, int key) {
        return std::any_of(std::begin(exceptions), std::end(exceptions),
                           [&](const EdgeException& e) { return e.table == tableIndex && e.key == key; });
    };
    const Table english = Language::loadEnglishData();
    for (int tableIndex : {1, 2}) {
        SCOPED_TRACE(kTables[tableIndex].name);
        size_t withLineFeeds = 0;
        for (const auto& [key, value] : kTables[tableIndex].load()) {
            const std::string source = text(english, key);
            EXPECT_EQ(countOf(source, "\n"), countOf(value, "\n")) << "key " << key;
            withLineFeeds += value.find('\n') != std::string::npos ? 1 : 0;
            if (source.empty() || value.empty() || isException(tableIndex, key)) {
                continue;
            }
            EXPECT_EQ(source.front() == ' ', value.front() == ' ') << "key " << key << " leading blank";
            EXPECT_EQ(source.back() == ' ', value.back() == ' ') << "key " << key << " trailing blank";
        }
        EXPECT_EQ(16u, withLineFeeds);
    }
}

// The texts screens join with values still read as one sentence.
TEST(LanguageTablesTest, JoinedFragmentsReadAsOneText) {
    struct Join {
        int table;
        std::function<std::string(const Table&)> build;
        const char* expected;
    };
    auto deleted = [](int first, int second) {
        return [=](const Table& t) { return text(t, first) + "(" + "Hall" + ")" + text(t, second); };
    };
    auto firmware = [](const Table& t) { return text(t, 366) + "2.1.7"; };
    auto unsubscribe = [](const Table& t) { return text(t, 465) + "31/12/2025" + text(t, 466); };
    auto spend = [](const Table& t) { return text(t, 488) + "$4.99" + text(t, 489) + "24h"; };
    auto refusal = [](int from, int end) {
        return [=](const Table& t) { return text(t, from) + "10" + text(t, 2002) + "3600" + text(t, end); };
    };
    const Join joins[] = {
        {0, deleted(427, 428), "The zwave Device(Hall) has been deleted"},
        {0, firmware, "Current Firmware: 2.1.7"},
        {0, unsubscribe, "Are you sure to unsubscribe this storage? It will expired at 31/12/2025 once unsubscription"},
        {0, spend, "Are you sure you want to spend $4.99 for the 24h"},
        {1, deleted(427, 428), "Z-Waveデバイス(Hall)既に削除しました"},
        {1, deleted(512, 513), "Z-Waveデバイス(Hall)既に削除しました"},
        {1, firmware, "今のファームウェア: 2.1.7"},
        {1, unsubscribe, "このストレージをキャンセルてもよろしいですか？ 有効期限31/12/2025 一度キャンセルする"},
        {1, spend, "支払いを実行してよろしいですか？$4.99 ＝ 24h"},
        {2, deleted(427, 428), "Z-Wave设备(Hall)已被删除"},
        {2, deleted(512, 513), "Z-Wave设备(Hall) 已被删除"},
        {2, firmware, "当前固件:2.1.7"},
        {2, unsubscribe, "你确定要取消这个订阅吗？如果退订它将在31/12/2025到期"},
        {2, spend, "你确定要花 $4.99 对于 24h"},
        {0, refusal(2000, 2003), "Please enter a whole number from 10 to 3600."},
        {0, refusal(2001, 2004), "Please enter a number from 10 to 3600."},
        {1, refusal(2000, 2003), "入力できるのは10から3600までの整数です。"},
        {1, refusal(2001, 2004), "入力できるのは10から3600までの数値です。"},
        {2, refusal(2000, 2003), "请输入10到3600之间的整数。"},
        {2, refusal(2001, 2004), "请输入10到3600之间的数字。"},
    };
    for (const Join& join : joins) {
        EXPECT_EQ(join.expected, join.build(kTables[join.table].load())) << kTables[join.table].name;
    }
}

TEST(LanguageTablesTest, BylineNamesTheSameDomainInEveryLanguage) {
    const std::string english = text(Language::loadEnglishData(), 108);
    ASSERT_EQ(0u, english.find("by "));
    const std::string domain = english.substr(3);
    EXPECT_TRUE(std::regex_match(domain, std::regex(R"([a-z0-9-]+(\.[a-z0-9-]+)+)"))) << domain;
    EXPECT_EQ(domain, text(Language::loadJapaneseData(), 108));
    EXPECT_EQ("版权 " + domain, text(Language::loadChineseData(), 108));
}

TEST(LanguageTablesTest, AddressExamplesMatchAcrossLanguages) {
    const std::regex url(R"((rtsp|http)://[0-9.]+/live\.sdp)");
    const Table english = Language::loadEnglishData();
    const std::string example = text(english, 255);
    std::vector<std::string> englishUrls;
    for (std::sregex_iterator it(example.begin(), example.end(), url), end; it != end; ++it) {
        englishUrls.push_back(it->str());
    }
    ASSERT_EQ(2u, englishUrls.size());
    EXPECT_EQ(englishUrls[0].substr(7), englishUrls[1].substr(7)); // one address, two schemes
    EXPECT_EQ("rtsp://username:password@", splitLines(text(english, 356)).back());
    for (int tableIndex : {1, 2}) {
        SCOPED_TRACE(kTables[tableIndex].name);
        const Table texts = kTables[tableIndex].load();
        const std::string translated = text(texts, 255);
        EXPECT_EQ(3u, splitLines(translated).size());
        for (const std::string& address : englishUrls) {
            EXPECT_NE(std::string::npos, translated.find(address)) << address;
        }
        // The credentials are stood in for by the table's own words for them.
        EXPECT_EQ("rtsp://" + text(texts, 6) + ":" + text(texts, 7) + "@", splitLines(text(texts, 356)).back());
    }
}

TEST(LanguageTablesTest, ChineseInstallNoteQuotesTheButtonItNames) {
    const Table chinese = Language::loadChineseData();
    const std::string note = text(chinese, 215);
    EXPECT_NE(std::string::npos, note.find("Tessaview"));
    EXPECT_NE(std::string::npos, note.find("\"" + text(chinese, 25) + "\""));
    EXPECT_EQ(text(chinese, 25), text(chinese, 212));
}

// One word per thing across all screens.
TEST(LanguageTablesTest, TranslationsUseOneTermPerThing) {
    struct Banned {
        int table;
        const char* variant;
        const char* term;
    };
    const Banned banned[] = {
        {1, "WiFi", "Wi-Fi"}, {1, "Wifi", "Wi-Fi"}, {1, "ユーザ名", "ユーザー名"}, {1, "サーバ ", "サーバー"},
        {1, "ZWave", "Z-Wave"}, {1, "Zwave", "Z-Wave"}, {1, "ビデオ録画", "録画"}, {1, "アーム", "警戒"},
        {2, "相机", "摄像头"}, {2, "集线器", "Hub"}, {2, "您", "你"}, {2, "Wi-Fi", "WiFi"}, {2, "Zwave设备", "Z-Wave设备"},
        {2, "录影", "录像"}, {2, "设防", "布防"}, {2, "解除布防", "撤防"}, {2, "帐户", "账户"}, {2, "帐号", "账户"},
    };
    const KeySet* kept[] = {nullptr, &kJapaneseKeptEnglish, &kChineseKeptEnglish};
    for (const Banned& rule : banned) {
        for (const auto& [key, value] : kTables[rule.table].load()) {
            if (kept[rule.table]->count(key) != 0 || isAscii(value)) {
                continue; // English wording, not ours to change
            }
            EXPECT_EQ(std::string::npos, value.find(rule.variant))
                << kTables[rule.table].name << " key " << key << " says \"" << rule.variant << "\"; the term is \""
                << rule.term << "\"";
        }
    }
}

} // namespace
