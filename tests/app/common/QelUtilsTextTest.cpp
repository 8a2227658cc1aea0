// Text, number, hex and mask helpers, substitution, filter tests and random
// codes of QelUtils.
#include "app/common/QelUtils.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using Pieces = std::vector<std::string>;

TEST(QelUtilsTextTest, SplitKeepsEmptyPiecesAndTheTail) {
    struct Row {
        std::string text;
        std::string separator;
        Pieces pieces;
    };
    const std::vector<Row> rows = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a", ""}},
        {",,", ",", {"", "", ""}},
        {"", ",", {""}},
        {"whole", ",", {"whole"}},
        {"1.2.3", ".", {"1", "2", "3"}},
        {"1.2.", ".", {"1", "2", ""}},
        {"k=v&x=y", "&", {"k=v", "x=y"}},
        {"a::b", "::", {"a", "b"}},
        {"a-", "--", {"a"}}, // the appended separator straddles the end
        {"abc", "", {"abc"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QelUtils::split(row.text, row.separator), row.pieces)
            << '"' << row.text << "\" at \"" << row.separator << '"';
    }
}

TEST(QelUtilsTextTest, NumberTextsUseTheSelectedFormat) {
    EXPECT_EQ(QelUtils::itoa(5, 2), "05");
    EXPECT_EQ(QelUtils::itoa(5, 0), "5");
    EXPECT_EQ(QelUtils::itoa(5, 3), "5");
    EXPECT_EQ(QelUtils::itoa(-5, 2), "-5");
    EXPECT_EQ(QelUtils::itoa(123, 2), "123");
    EXPECT_EQ(QelUtils::itoa(-2147483647 - 1, 0), "-2147483648");
    EXPECT_EQ(QelUtils::uitoa(7, 2), "07");
    EXPECT_EQ(QelUtils::uitoa(4294967295u, 0), "4294967295");
    EXPECT_EQ(QelUtils::ftoa(1.5f, 2), "1.50");
    EXPECT_EQ(QelUtils::ftoa(1.5f, 0), "1.500000");
    EXPECT_EQ(QelUtils::ftoa(-0.125f, 2), "-0.12");
    EXPECT_EQ(QelUtils::ftoa(3e38f, 2).size(), 42u); // fits: 39 digits, point, two decimals
}

TEST(QelUtilsTextTest, MoneyTextPutsASpaceOnlyAfterALetterCurrency) {
    EXPECT_EQ(QelUtils::moneyText("USD", 4.99f), "USD 4.99");
    EXPECT_EQ(QelUtils::moneyText("$", 4.99f), "$4.99");
    EXPECT_EQ(QelUtils::moneyText("\xE2\x82\xAC", 2.5f), "\xE2\x82\xAC" "2.50"); // a sign in UTF-8
    EXPECT_EQ(QelUtils::moneyText("", 9.98f), "9.98");
}

TEST(QelUtilsTextTest, TrimRemovesOnlySpaces) {
    EXPECT_EQ(QelUtils::trim("  a b  "), "a b");
    EXPECT_EQ(QelUtils::trim("\ta "), "\ta");
    EXPECT_EQ(QelUtils::trim("a\n"), "a\n");
    EXPECT_EQ(QelUtils::trim("    "), "");
    EXPECT_EQ(QelUtils::trim(""), "");
    EXPECT_EQ(QelUtils::trim("x"), "x");
}

TEST(QelUtilsTextTest, CaseFoldingChangesOnlyAsciiLetters) {
    EXPECT_EQ(QelUtils::stringtocapital("abc XyZ 1-2"), "ABC XYZ 1-2");
    EXPECT_EQ(QelUtils::stringtolower("ABC xYz"), "abc xyz");
    const std::string utf8 = "caf\xc3\xa9 \xc3\x89";
    EXPECT_EQ(QelUtils::stringtocapital(utf8), "CAF\xc3\xa9 \xc3\x89");
    EXPECT_EQ(QelUtils::stringtolower(utf8), "caf\xc3\xa9 \xc3\x89");
}

TEST(QelUtilsTextTest, MaskBitsCountFromOne) {
    unsigned short mask = 0;
    QelUtils::bitArithmeticOn(mask, 1);
    EXPECT_EQ(mask, 1);
    QelUtils::bitArithmeticOn(mask, 16);
    EXPECT_EQ(mask, 0x8001);
    QelUtils::bitArithmeticOn(mask, 0);
    QelUtils::bitArithmeticOn(mask, 17);
    EXPECT_EQ(mask, 0x8001);
    EXPECT_TRUE(QelUtils::bitCheck(mask, 16));
    EXPECT_FALSE(QelUtils::bitCheck(mask, 2));
    EXPECT_FALSE(QelUtils::bitCheck(mask, 0));
    EXPECT_FALSE(QelUtils::bitCheck(mask, 17));
    QelUtils::bitArithmeticOff(mask, 1);
    EXPECT_EQ(mask, 0x8000);
    QelUtils::bitArithmeticOff(mask, 0);
    EXPECT_EQ(mask, 0x8000);

    unsigned char small = 0;
    QelUtils::bit8ArithmeticOn(small, 8);
    QelUtils::bit8ArithmeticOn(small, 3);
    QelUtils::bit8ArithmeticOn(small, 9);
    EXPECT_EQ(small, 0x84);
    EXPECT_TRUE(QelUtils::bit8Check(small, 3));
    EXPECT_FALSE(QelUtils::bit8Check(small, 0));
    QelUtils::bit8ArithmeticOff(small, 8);
    EXPECT_EQ(small, 0x04);
}

TEST(QelUtilsTextTest, DumpsWriteTheirLinesToTheLog) {
    const std::string rule(81, '-');
    const std::string tail(67, '-');
    tess::test::LogCapture log;
    QelUtils::show_vector_string({}, "empty");
    EXPECT_EQ(log.lines(), (Pieces{rule, "*****empty*****", rule, "Size = 0", rule}));
    log.clear();
    QelUtils::show_vector_string({"one", "two"}, "T");
    EXPECT_EQ(log.lines(), (Pieces{rule, "*****T*****", rule, "*****0*****" + tail, "one", rule,
                                   "*****1*****" + tail, "two", rule}));
    log.clear();
    QelUtils::show_map({{"key", "value"}, {"a-very-long-key-name", std::string(70, 'v')}}, "M");
    EXPECT_EQ(log.lines(),
              (Pieces{"*****M*****" + tail, "a-very-long-key-=" + std::string(64, 'v'),
                      "             key=value" + std::string(59, ' '), rule}));
    log.clear();
    QelUtils::show_vector_map({{{"k", "v"}}, {}}, "V");
    EXPECT_EQ(log.lines(), (Pieces{rule, "*****V*****", rule, "*****No.0*****" + tail,
                                   "               k=v" + std::string(63, ' '), rule,
                                   "*****No.1*****" + tail, rule}));
    log.clear();
    QelUtils::show_vector_map({}, "none");
    EXPECT_EQ(log.lines(), (Pieces{rule, "*****none*****", rule, "Size = 0", rule}));
}

TEST(QelUtilsTextTest, HexTextRoundTripsEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    const std::string hex = QelUtils::aToHexString(all);
    ASSERT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    EXPECT_EQ(hex.substr(504), "fcfdfeff");
    EXPECT_EQ(QelUtils::HexStringtoString(hex), all);
    EXPECT_EQ(QelUtils::aToHexString(std::string("\x00\x7f\xab", 3)), "007fab");
    EXPECT_EQ(QelUtils::aToHexString("\xff"), "ff");
    EXPECT_EQ(QelUtils::aToHexString(""), "");
}

TEST(QelUtilsTextTest, HexReadingRefusesAnyNonDigit) {
    EXPECT_EQ(QelUtils::HexStringtoString("00FF"), std::string("\x00\xff", 2));
    EXPECT_EQ(QelUtils::HexStringtoString("aBcD"), "\xab\xcd");
    EXPECT_EQ(QelUtils::HexStringtoString("abc"), "\xab\x0c");
    EXPECT_EQ(QelUtils::HexStringtoString("f"), "\x0f");
    EXPECT_EQ(QelUtils::HexStringtoString(""), "");
    for (const char* bad : {"0g", "0x1F", "12 34", "12-34", "zz"}) {
        EXPECT_EQ(QelUtils::HexStringtoString(bad), "") << bad;
    }
    EXPECT_EQ(QelUtils::HexStringtoString(std::string("12\0" "4", 4)), "");
}

TEST(QelUtilsTextTest, UrlPlaceholdersAreFilledOnceEach) {
    tess::test::LogCapture log;
    std::string url = "/a/{id}/{id}";
    EXPECT_EQ(QelUtils::replaceUrlParameter(url, "id", "7"), "/a/7/{id}");
    EXPECT_EQ(url, "/a/7/{id}");
    EXPECT_TRUE(log.lines().empty());
    std::string other = "/b/{ID}";
    EXPECT_EQ(QelUtils::replaceUrlParameter(other, "id", "7"), "/b/{ID}");
    EXPECT_EQ(log.lines(), (Pieces{"replaceUrlParameter error"}));
    log.clear();
    std::map<std::string, std::string> values = {{"a", "{b}"}, {"b", "2"}, {"c", "3"}};
    EXPECT_EQ(QelUtils::replaceUrlParameter("/{a}/x", values), "/2/x");
    EXPECT_EQ(log.lines(), (Pieces{"replaceUrlParameter error"})); // "{c}" is missing
}

TEST(QelUtilsTextTest, ReplaceParameterReplacesEveryOccurrenceAndLogsOnce) {
    tess::test::LogCapture log;
    std::string text = "xxx of xxx";
    EXPECT_EQ(QelUtils::replaceParameter(text, "xxx", "3"), "3 of 3");
    EXPECT_EQ(text, "3 of 3");
    EXPECT_EQ(log.lines(), (Pieces{"replaceUrlParameter error"}));
    std::string none = "nothing";
    EXPECT_EQ(QelUtils::replaceParameter(none, "xxx", "3"), "nothing");
}

TEST(QelUtilsTextTest, ReplaceParameterScansOnAfterTheInsertedText) {
    // A replacement holding the searched text would otherwise never end.
    std::string grow = "axa";
    EXPECT_EQ(QelUtils::replaceParameter(grow, "x", "xx"), "axxa");
    std::string self = "History of History";
    EXPECT_EQ(QelUtils::replaceParameter(self, "History", "History..."),
              "History... of History...");
    // Text formed across the edge of an insertion stays as it is.
    std::string edge = "aab";
    EXPECT_EQ(QelUtils::replaceParameter(edge, "ab", "b"), "ab");
    std::string empty = "abc";
    EXPECT_EQ(QelUtils::replaceParameter(empty, "", "z"), "abc");
}

TEST(QelUtilsTextTest, FilterTestsIgnoreAsciiCase) {
    EXPECT_TRUE(QelUtils::matchingParameter("Front Door", "DOOR"));
    EXPECT_FALSE(QelUtils::matchingParameter2("Front Door", "DOOR"));
    EXPECT_TRUE(QelUtils::matchingParameter("Front Door", "front"));
    EXPECT_TRUE(QelUtils::matchingParameter2("Front Door", "front"));
    EXPECT_TRUE(QelUtils::matchingParameter("", ""));
    EXPECT_TRUE(QelUtils::matchingParameter2("", ""));
    EXPECT_TRUE(QelUtils::matchingParameter2("abc", ""));
    EXPECT_FALSE(QelUtils::matchingParameter("ab", "abc"));
    EXPECT_FALSE(QelUtils::matchingParameter2("ab", "abc"));
    EXPECT_FALSE(QelUtils::matchingParameter("Garage", "door"));
}

TEST(QelUtilsTextTest, AuthCodesUseTheFiftySixCharactersEvenly) {
    const std::string allowed = "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz";
    ASSERT_EQ(allowed.size(), 56u);
    std::map<char, int> counts;
    std::set<std::string> codes;
    const int draws = 2000;
    for (int i = 0; i < draws; ++i) {
        const std::string code = QelUtils::generateAuthCode();
        ASSERT_EQ(code.size(), 12u);
        for (char c : code) {
            ASSERT_NE(allowed.find(c), std::string::npos) << code;
            ++counts[c];
        }
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), static_cast<size_t>(draws));
    ASSERT_EQ(counts.size(), 56u);
    // 24000 characters: about 429 of each; six standard deviations either way.
    for (const auto& [c, count] : counts) {
        EXPECT_GT(count, 300) << c;
        EXPECT_LT(count, 560) << c;
    }
}

TEST(QelUtilsTextTest, RandomKeysHaveAtMostNineteenBytes) {
    EXPECT_EQ(QelUtils::getRandKey(16).size(), 16u);
    EXPECT_EQ(QelUtils::getRandKey(19).size(), 19u);
    EXPECT_EQ(QelUtils::getRandKey(32).size(), 19u);
    EXPECT_EQ(QelUtils::getRandKey(1).size(), 1u);
    EXPECT_EQ(QelUtils::getRandKey(0), "");
    EXPECT_EQ(QelUtils::getRandKey(-4), "");
    std::set<std::string> keys;
    std::set<unsigned char> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string key = QelUtils::getRandKey(16);
        keys.insert(key);
        seen.insert(key.begin(), key.end());
    }
    EXPECT_EQ(keys.size(), 200u);
    EXPECT_GT(seen.size(), 240u); // 3200 bytes reach nearly every value
}

TEST(QelUtilsTextTest, UuidsAreRandomVersionFourTexts) {
    std::set<std::string> uuids;
    std::set<char> variants;
    for (int i = 0; i < 500; ++i) {
        const std::string uuid = QelUtils::getUUID();
        ASSERT_EQ(uuid.size(), 36u);
        for (size_t at = 0; at < uuid.size(); ++at) {
            if (at == 8 || at == 13 || at == 18 || at == 23) {
                ASSERT_EQ(uuid[at], '-') << uuid;
            } else {
                ASSERT_NE(std::string("0123456789abcdef").find(uuid[at]), std::string::npos)
                    << uuid;
            }
        }
        EXPECT_EQ(uuid[14], '4');
        ASSERT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
        variants.insert(uuid[19]);
        uuids.insert(uuid);
    }
    EXPECT_EQ(uuids.size(), 500u);
    EXPECT_EQ(variants.size(), 4u);
}
