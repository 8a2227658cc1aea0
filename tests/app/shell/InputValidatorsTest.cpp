/*
 * Pins down, with tables of sample texts, what the input checks let through. Two conventions stand
 * side by side: the functions whose names end in Error answer true for text they refuse, while
 * verifyPhone and verifyName answer true for a match. expectAll compares with the raw answer, so
 * each table has to be read in its function's own sense. For passwords, a refusal is also followed
 * to the message that passwordRuleText picks for it.
 */
#include "app/shell/InputValidators.h"
#include "app/i18n/Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::string text;
    bool expected; // the function's answer
};

// The name is passed along because a function pointer cannot tell it to the failure message.
// EXPECT_EQ lets the loop go on, so one wrong row does not hide the others.
void expectAll(bool (*check)(std::string), const char* name, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.text), c.expected) << name << "(\"" << c.text << "\")";
    }
}

// One character short of the 32 at which the hex check starts to accept. All of them are hex
// digits, so the length alone refuses it.
const std::string kHex31(31, 'a');

} // namespace

TEST(InputValidatorsTest, EmailFormatErrorAcceptsDottedLocalPartsAndTwoLetterLastLabel) {
    expectAll(verifyEmailFormatError, "verifyEmailFormatError",
              {
                  {"a@b.cd", false},
                  {"first.last@example.com", false},
                  {"a+tag_x@d.ef", false},
                  {"a\\b@c.de", false},          // a backslash belongs to the local set
                  {"-@b.cd", false},             // and so does the hyphen
                  {"a@b-c.de", false},           // a hyphen in the first domain label
                  {"a@b.c1.de", false},          // middle labels may hold digits
                  {"a@b.c", true},               // one-letter last label
                  {"a@b.c-d.ef", true},          // a hyphen in a later label
                  {"a..b@c.de", true},           // doubled full stop
                  {".a@b.cd", true},
                  {"a.@b.cd", true},
                  {"a@b.cd1", true},             // the last label is letters only
                  {"ab.cd", true},               // no "@"
                  {"a@@b.cd", true},
                  {"a b@c.de", true},
                  {"\xC3\xA4@b.cd", true},       // a UTF-8 letter is not an ASCII letter
                  {"", true},
              });
}

TEST(InputValidatorsTest, PasswordErrorNeedsSevenNonSpaceCharactersWithLetterAndDigit) {
    // "abc1234" has exactly seven characters, the shortest length accepted. "abc 1234" still has
    // seven without its space, plus letters and digits, so it is the space alone that refuses it.
    expectAll(verifyPasswordError, "verifyPasswordError",
              {
                  {"abc1234", false},
                  {"1234abc", false},
                  {"a1!@#$%", false},
                  {"abcdefg", true},   // no digit
                  {"1234567", true},   // no letter
                  {"abc 1234", true},  // a space anywhere
                  {"abc123\t4", true},
                  {"ab12", true},      // too short
                  {"p\xC3\xA4sswort1", false}, // a UTF-8 letter is no white space
                  {"", true},
              });
}

// A refused password is told the rule it breaks: white space, or the
// length, letter and digit rule the screen names.
TEST(InputValidatorsTest, ARefusedPasswordIsToldTheRuleItBreaks) {
    // Hides the Case at the top for this test. Here the second field is the id of a message and
    // not a yes or no.
    struct Case {
        const char* password;
        int text;
    } const cases[] = {
        {"secret 12", kTextPasswordNoSpaces}, {"secret12\t", kTextPasswordNoSpaces},
        {" ab", kTextPasswordNoSpaces},       {"ab12", kTextPasswordRule},
        {"abcdefgh", kTextPasswordRule},      {"\xE5\xAF\x86\xE7\xA0\x81", kTextPasswordRule},
    };
    // White space is reported ahead of the other rule: " ab" is also too short and has no digit,
    // yet its message is the one about spaces.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_TRUE(verifyPasswordError(c.password));
        EXPECT_EQ(passwordRuleText(c.password, kTextPasswordRule), c.text);
        // The second argument is the screen's own wording of the length, letter and digit rule. It
        // comes back only when that rule is the one broken; the message about spaces is the same
        // for both wordings.
        EXPECT_EQ(passwordRuleText(c.password, kTextPasswordRuleAccount),
                  c.text == kTextPasswordRule ? kTextPasswordRuleAccount : c.text);
    }
}

TEST(InputValidatorsTest, UsernameErrorAllowsOneToSixteenWordCharacters) {
    // Sixteen characters pass and seventeen do not, so the upper limit is inclusive. Underscore
    // and digits count as word characters; the full stop and the hyphen do not.
    expectAll(verifyUsernameError, "verifyUsernameError",
              {
                  {"a", false},
                  {"user_01", false},
                  {std::string(16, 'x'), false},
                  {std::string(17, 'x'), true},
                  {"", true},
                  {"first.last", true},
                  {"a-b", true},
              });
}

TEST(InputValidatorsTest, PhonePinAndHexErrorsCountTheirCharacters) {
    // Ten to twelve digits pass, nine and thirteen do not. A leading plus sign is refused even
    // before twelve digits that would pass by themselves.
    expectAll(verifyPhoneError, "verifyPhoneError",
              {{"1234567890", false}, {"12345678901", false}, {"123456789012", false},
               {"123456789", true}, {"1234567890123", true}, {"+123456789012", true}, {"12345a7890", true}});
    // Exactly four digits: three and five are both refused, and so is a letter among four
    // characters.
    expectAll(verifyPinError, "verifyPinError",
              {{"0000", false}, {"1234", false}, {"123", true}, {"12345", true}, {"12a4", true}, {"", true}});
    // The accepted lengths run from 32 to 256, both included, in either letter case. The last row
    // is 32 characters long, so only its "g" can refuse it.
    expectAll(verifyHexStringError, "verifyHexStringError",
              {{kHex31, true},
               {std::string(32, 'F'), false},
               {"0123456789abcdefABCDEF0123456789", false},
               {std::string(256, '0'), false},
               {std::string(257, '0'), true},
               {std::string(31, 'a') + "g", true}});
}

TEST(InputValidatorsTest, RsaPublicKeyErrorOnlyAcceptsBodiesOfBackslashesAndEss) {
    const std::string begin = "-----BEGIN PUBLIC KEY-----\n";
    const std::string end = "-----END PUBLIC KEY-----\n";
    expectAll(verifyRsaPublicKeyError, "verifyRsaPublicKeyError",
              {
                  {begin + "ss\\s\n" + end, false},
                  {begin + "\n\n" + end, false},
                  {begin + "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC7\n" + end, true},
                  {begin + end, true},          // at least one body line
                  {begin + "ss\n" + "-----END PUBLIC KEY-----", true},
              });
}

TEST(InputValidatorsTest, PhoneAndNameMatchTheirCharacterSets) {
    // True means a match here, the reverse of the Error functions above. There is no lower limit
    // of ten digits either: "123" matches, though verifyPhoneError refuses even nine digits.
    expectAll(verifyPhone, "verifyPhone",
              {{"+1(555)0100", true}, {"123", true}, {"\\", true}, {"555-0100", false}, {"", false}, {"12 3", false}});
    expectAll(verifyName, "verifyName", {{"...", true}, {".", true}, {"a.", false}, {"", false}, {"Bob", false}});
}
