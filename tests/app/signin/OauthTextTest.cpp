// Form encoding of the social sign-in's state query and the reading of the
// hand-back text.
#include "app/signin/OauthText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the URL encoding helpers and signin::readOauthInfo on literal texts. Encoding writes a
// space as a plus and escapes in upper-case hex; decoding takes either case and leaves malformed
// escapes as they stand. readOauthInfo splits its text at ampersands and writes into two strings
// the caller owns, without decoding the values.
TEST(OauthText, UrlEncodeKeepsUnreservedBytesAndEscapesTheRest) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The case with a zero byte passes its length, 2, because a string built from the bare literal
    // would end at the first zero and be empty.
    const Case cases[] = {
        {"America/New_York", "America%2FNew_York"},
        {"a b", "a+b"},
        {"\xE9", "%E9"},
        {"~x-y_z.1", "~x-y_z.1"},
        {"", ""},
        {std::string("\x00\x0F", 2), "%00%0F"},
        {"a&b=c", "a%26b%3Dc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
    }
}

TEST(OauthText, UrlDecodeUndoesTheEncodingAndKeepsStrayPercents) {
    EXPECT_EQ(UrlDecode("America%2FNew_York"), "America/New_York");
    EXPECT_EQ(UrlDecode("a+b"), "a b");
    EXPECT_EQ(UrlDecode("%e9"), "\xE9");
    EXPECT_EQ(UrlDecode("100%"), "100%");
    EXPECT_EQ(UrlDecode("%4"), "%4");
    EXPECT_EQ(UrlDecode("%zz"), "%zz");
    for (const std::string& text : {std::string("Europe/Z\xC3\xBCrich"), std::string("a b&c")}) {
        EXPECT_EQ(UrlDecode(UrlEncode(text)), text);
    }
}

TEST(OauthText, HexDigits) {
    EXPECT_EQ(ToHex(0), '0');
    EXPECT_EQ(ToHex(9), '9');
    EXPECT_EQ(ToHex(10), 'A');
    EXPECT_EQ(ToHex(15), 'F');
    EXPECT_EQ(FromHex('a'), 10);
    EXPECT_EQ(FromHex('F'), 15);
    EXPECT_EQ(FromHex('7'), 7);
    // The same result as for '0', so the return value alone cannot tell a bad digit from a zero.
    EXPECT_EQ(FromHex('g'), 0);
}

TEST(OauthText, HandBackPiecesInAnyOrderLaterOnesWin) {
    struct Case {
        std::string text;
        std::string type;
        std::string uuid;
    };
    const Case cases[] = {
        {"uuid=42&type=google", "google", "42"},
        {"type=google&x=1&uuid=42&", "google", "42"},
        {"type=google", "google", ""},
        {"type=a&type=b&uuid=1", "b", "1"},
        {"type&uuid", "", ""},
        {"type=a%20b&uuid=1", "a%20b", "1"}, // not percent-decoded
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Fresh strings for each case, since a key missing from the text leaves the earlier value
        // in place.
        std::string type;
        std::string uuid;
        signin::readOauthInfo(c.text, &type, &uuid);
        EXPECT_EQ(type, c.type) << c.text;
        EXPECT_EQ(uuid, c.uuid) << c.text;
    }
}

TEST(OauthText, ValuesPersistBetweenHandBacks) {
    std::string type;
    std::string uuid;
    signin::readOauthInfo("type=google", &type, &uuid);
    // This text has no type, so "google" from the first call must survive it.
    signin::readOauthInfo("uuid=42", &type, &uuid);
    EXPECT_EQ(type, "google");
    EXPECT_EQ(uuid, "42");
}

} // namespace
