// The user authorisation key, its check and the approval key, against
// openssl and python3 as independent peers; the lenient reading of the
// replies and the local form checks.
#include "app/profile/ProfileCommands.h"

#include "app/common/MD5.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/EventCustonServerFrame.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using tess::test::runProgram;
using tess::test::runPython;

// Several bytes lie above 0x7f, so a hex conversion that mishandled the sign of a char would show
// up in the results.
const std::string kCameraKey = std::string("\x10\x32\x54\x76\x98\xba\xdc\xfe\x01\x23\x45\x67\x89\xab\xcd\xef", 16);
const std::string kCode = "Ab3dEf7hJk9m";

// Strips line feeds and carriage returns from the end of a program's output. The test for empty
// comes first, since back() may not be called on an empty string.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// openssl's AES-256-CBC with the md5 text of the code as the key bytes and
// a zero vector; input and output as hex.
std::string opensslAes(bool encrypt, const std::string& code, const std::string& inputHex) {
    // An md5 text has 32 characters, and those characters themselves are the 32 bytes of the
    // AES-256 key, not the 16 bytes they spell. openssl expects hex after -K, so the text is
    // turned into hex once more, giving 64 digits.
    const std::string keyHex = QelUtils::aToHexString(md5(code));
    // Passing the key and vector directly keeps openssl from deriving a key of its own or writing
    // a salt header. Its usual block padding stays on, which the lengths in the tests take into
    // account.
    const auto result = runProgram({"openssl", "enc", encrypt ? "-e" : "-d", "-aes-256-cbc", "-K", keyHex, "-iv",
                                    std::string(32, '0')},
                                   QelUtils::HexStringtoString(inputHex));
    EXPECT_EQ(result.exitCode, 0);
    return QelUtils::aToHexString(result.output);
}

TEST(ProfileKeysTest, UserAuthKeyOpensWithOpensslToTheKeyAndItsDigest) {
    const std::string key = profile::userAuthKey(kCode, kCameraKey);
    // The 64 characters inside gain a full padding block of 16, which makes 80 bytes or 160 hex
    // digits.
    ASSERT_EQ(key.size(), 160u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string plain = QelUtils::HexStringtoString(opensslAes(false, kCode, key));
    ASSERT_EQ(plain.size(), 64u);
    EXPECT_EQ(plain.substr(0, 32), QelUtils::aToHexString(kCameraKey));
    const auto digest = runPython("import hashlib,sys\nsys.stdout.write(hashlib.md5(sys.argv[1].encode()).hexdigest())",
                                  {plain.substr(0, 32)});
    // The second half is the md5 of the key's hex text, not of its raw bytes, so Python is given
    // the first 32 characters as they stand.
    EXPECT_EQ(plain.substr(32), digest.output);
    EXPECT_TRUE(profile::codeFitsKey(kCode, key));
}

TEST(ProfileKeysTest, ACameraKeyOfAnotherLengthMakesNoKey) {
    // An empty text reports the failure, and codeFitsKey refuses an empty text in turn.
    EXPECT_EQ(profile::userAuthKey(kCode, "short"), "");
    EXPECT_EQ(profile::userAuthKey(kCode, ""), "");
}

TEST(ProfileKeysTest, TheCheckRefusesEveryTextButTheOneWithAgreeingHalves) {
    const std::string keyHex = QelUtils::aToHexString(kCameraKey);
    const std::string good = keyHex + md5(keyHex);
    struct Case {
        const char* what;
        std::string plain;
        std::string code;
        bool fits;
    };
    // The lengths 63 and 65 sit on either side of the one that is accepted. With padding, 65
    // characters seal to 80 bytes just as 64 do, so the sealed size can't tell them apart and the
    // check has to look at the opened text.
    const Case cases[] = {
        {"the key and its digest", good, kCode, true},
        {"63 characters", good.substr(0, 63), kCode, false},
        {"65 characters, the first 64 good", good + "0", kCode, false},
        {"halves that differ", keyHex + md5(keyHex + "x"), kCode, false},
        {"another code", good, "Zz9yXx8wVv7u", false},
    };
    for (const Case& item : cases) {
        // Sealed by openssl under the kept code, opened with the case's code.
        const std::string sealed = opensslAes(true, kCode, QelUtils::aToHexString(item.plain));
        EXPECT_EQ(profile::codeFitsKey(item.code, sealed), item.fits) << item.what;
    }
    // An empty code, an empty key and a text that is not hex all have to come back as false, not
    // as an exception.
    EXPECT_FALSE(profile::codeFitsKey("", profile::userAuthKey(kCode, kCameraKey)));
    EXPECT_FALSE(profile::codeFitsKey(kCode, ""));
    EXPECT_FALSE(profile::codeFitsKey(kCode, "not hex at all"));
}

TEST(ProfileKeysTest, ApprovalKeyIsRawRsaOfTheZeroFilledBlock) {
    tess::test::TempHome home;
    const std::string keyFile = home.file("device.pem");
    const std::string publicFile = home.file("device.pub");
    // A 1024-bit key works on blocks of 128 bytes: 64 characters of key and digest, then 64 zero
    // bytes.
    ASSERT_EQ(runProgram({"openssl", "genrsa", "-out", keyFile, "1024"}).exitCode, 0);
    ASSERT_EQ(runProgram({"openssl", "rsa", "-in", keyFile, "-pubout", "-out", publicFile}).exitCode, 0);
    const std::string publicPem = tess::test::readFile(publicFile);
    const std::string modulus = trimmed(runProgram({"openssl", "rsa", "-in", keyFile, "-noout", "-modulus"}).output);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix. Its 8 characters are what substr(8) skips below.
    ASSERT_EQ(modulus.rfind("Modulus=", 0), 0u);

    const std::string approval = profile::approvalKey(publicPem, kCameraKey);
    // One RSA block of 128 bytes written as hex.
    ASSERT_EQ(approval.size(), 256u);
    const std::string keyHex = QelUtils::aToHexString(kCameraKey);
    // Computes the power directly with 65537, the public exponent genrsa uses by default. The
    // block starts with a hex digit, at most 0x66, while the modulus has its top bit set, so the
    // number stays below n.
    const auto expected = runPython(
        "import sys\n"
        "n=int(sys.argv[1],16)\n"
        "m=int.from_bytes(sys.argv[2].encode()+bytes(64),'big')\n"
        "sys.stdout.write(pow(m,65537,n).to_bytes(128,'big').hex())\n",
        {modulus.substr(8), keyHex + md5(keyHex)});
    EXPECT_EQ(approval, expected.output);
    // A text that holds no public key gives an empty result.
    EXPECT_EQ(profile::approvalKey("not a key", kCameraKey), "");
}

// A payload as the bus reads it for every page.
netlink::Reply replyOf(const std::string& payload) {
    return netlink::Reply::read(
        EventCustonServerFrame(EventCustonServerFrame::CRYPTO_AES, 0, 0, 0, 0, FRAME_CMD_RES, payload));
}

TEST(ProfileKeysTest, RepliesReadLeniently) {
    EXPECT_FALSE(replyOf("not json").ok());
    // Text that can't be parsed still yields a usable reply, failed and with an empty message.
    EXPECT_EQ(replyOf("not json").message, "");
    EXPECT_FALSE(replyOf("[1,2]").ok());
    EXPECT_TRUE(replyOf("{\"status\":1}").ok());
    // Reading just the leading digits would turn "1x" into 1; such a status has to count as a
    // failure.
    EXPECT_FALSE(replyOf("{\"status\":\"1x\"}").ok());
    // Verification needs a status of 1 and isVerified set to true. These lines take away one or
    // the other and expect a refusal each time.
    EXPECT_FALSE(profile::isVerified(replyOf("{\"status\":1}")));
    EXPECT_FALSE(profile::isVerified(replyOf("{\"status\":1,\"isVerified\":false}")));
    EXPECT_FALSE(profile::isVerified(replyOf("{\"status\":0,\"isVerified\":true}")));
    EXPECT_TRUE(profile::isVerified(replyOf("{\"status\":1,\"isVerified\":true}")));
    // An empty list still counts as a list, which separates a user without devices from a reply
    // that carries none.
    EXPECT_TRUE(profile::hasDeviceList(replyOf("{\"status\":1,\"data\":[]}")));
    EXPECT_FALSE(profile::hasDeviceList(replyOf("{\"status\":1}")));
    // Data of the wrong type reads as no devices.
    EXPECT_TRUE(profile::readDeviceList(replyOf("{\"status\":1,\"data\":7}").json).empty());
    EXPECT_TRUE(profile::readUserList(replyOf("{\"status\":1}").json).users.empty());
}

TEST(ProfileKeysTest, DisplayNamesFallBackToUserNameThenContactEmail) {
    struct Case {
        profile::UserData user;
        const char* shown;
    };
    auto user = [](const char* first, const char* last, const char* username, const char* mail) {
        profile::UserData data;
        data.firstName = first;
        data.lastName = last;
        data.username = username;
        data.contactEmail = mail;
        return data;
    };
    // One of the two names is enough for the full form, and the joining space stays, so "Ann"
    // alone shows as "Ann " with a space at its end. The username is used when both are empty,
    // then the email, then nothing.
    const Case cases[] = {
        {user("Ann", "Lee", "ann", "a@x.io"), "Ann Lee"}, {user("Ann", "", "ann", ""), "Ann "},
        {user("", "Lee", "ann", ""), " Lee"},             {user("", "", "ann", "a@x.io"), "ann"},
        {user("", "", "", "a@x.io"), "a@x.io"},           {user("", "", "", ""), ""},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(profile::displayName(item.user), item.shown);
    }
    EXPECT_EQ(profile::shownAddress("::ffff:192.168.1.5"), "192.168.1.5");
    EXPECT_EQ(profile::shownAddress("10.0.0.7"), "10.0.0.7");
    EXPECT_EQ(profile::shownAddress(""), "");
}

TEST(ProfileKeysTest, FormChecksReportTheFirstProblem) {
    struct Case {
        const char* username;
        const char* password;
        const char* email;
        // Holds the id of the text to show, or 0 when the form is in order.
        int problem;
    };
    // The second row breaks the username, password and email rules at once and reports the
    // username, which fixes the order of the checks. The first has 17 letters; a hyphen is refused
    // where an underscore passes.
    const Case addUser[] = {
        {"abcdefghijklmnopq", "abc1234", "", kTextUsernameRule},
        {"an na", "x", "bad", kTextUsernameRule},
        {"an-na", "abc1234", "", kTextUsernameRule},
        {"anna", "abcdefg", "", kTextPasswordRuleAccount},
        {"anna", "abc 1234", "", kTextPasswordNoSpaces}, // the rule it breaks
        {"anna", "abc1234", "anna@host", kTextEmailAddressInvalid},
        {"anna", "abc1234", "", 0},
        {"anna_2", "abc1234", "anna@host.io", 0},
    };
    for (const Case& item : addUser) {
        EXPECT_EQ(profile::addUserProblem(item.username, item.password, item.email), item.problem) << item.username;
    }
    // The two forms differ in what may be empty: contactProblem insists on a username and accepts
    // no email, while accountProblem accepts no username if there is an email. With both empty,
    // the latter reports the email.
    EXPECT_EQ(profile::contactProblem("", "a@b.io"), kTextUsernameRule);
    EXPECT_EQ(profile::contactProblem("anna", ""), 0);
    EXPECT_EQ(profile::accountProblem("", "a@b.io"), 0);
    EXPECT_EQ(profile::accountProblem("", ""), kTextEmailAddressInvalid);
    EXPECT_EQ(profile::accountProblem("two words", ""), kTextUsernameRule);

    // Letters alone, digits alone and a mix of six characters all break the same rule; "abc1234",
    // with seven, satisfies it.
    EXPECT_EQ(profile::newPasswordProblem("abcdefg", "abcdefg", ""), kTextPasswordRuleAccount);
    EXPECT_EQ(profile::newPasswordProblem("1234567", "1234567", ""), kTextPasswordRuleAccount);
    EXPECT_EQ(profile::newPasswordProblem("abc123", "abc123", ""), kTextPasswordRuleAccount);
    EXPECT_EQ(profile::newPasswordProblem("abc 1234", "abc 1234", ""), kTextPasswordNoSpaces);
    EXPECT_EQ(profile::newPasswordProblem("abc1234", "abc1235", ""), kTextNewPasswordNotConfirmed);
    // The third argument is the old password, and a new one equal to it is refused even though it
    // is well formed and confirmed.
    EXPECT_EQ(profile::newPasswordProblem("abc1234", "abc1234", "abc1234"), kTextNewPasswordSameAsOld);
    EXPECT_EQ(profile::newPasswordProblem("abc1234", "abc1234", "old5678"), 0);
}

} // namespace
