// The account key's protected forms against vectors made with independent
// tools: md5sum for the plain key text, `openssl enc -aes-256-cbc` for the
// code-protected copy and `openssl pkeyutl` (raw RSA, no padding) with the
// key pair in inputs/ for the device key.
#include "app/common/AuthCode.h"

#include "app/common/Crypto.h"
#include "app/common/MD5.h"
#include "app/common/QelUtils.h"

#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

using authcode::OpenResult;

// One account key runs through the constants below. These 32 hex digits are 16 raw bytes, the only
// key length plainKeyText accepts. The plain text is 64 characters, the code-protected copy 80
// bytes and the device key 128 bytes, so changing this key means making every other vector again.
const std::string kKeyHex = "00112233445566778899aabbccddeeff";
// md5sum of the 32 hex digits above, appended.
const std::string kPlain = "00112233445566778899aabbccddeeffb4377f7babf2991b7d6983c4d3e19cd4";
// Twelve characters, the length generateAuthCode gives. The MD5 hex of this text, used as 32 ASCII
// characters and not as 16 decoded bytes, is the AES-256 key.
const std::string kCode = "Ab3dEf5hJk7m";
const std::string kCodeKey = "e922832bfc7d5b3a673f156172c8aa16";
// printf %s PLAIN | openssl enc -aes-256-cbc -K <hex of the code key's 32 characters> -iv 0
const std::string kProtectedHex =
    "fcd8b7b5b62b1421f9903aa579032df6225f5c76282b55aebf7341fb488fe9bc"
    "1bda9fcce6695c7aa718f0cd6f49f24727fa9cdab898ae45ef8b367b4ec86b6b"
    "a6c2a686df57b82e5c13605dc1ad3143";
// PLAIN plus 64 zero bytes through openssl pkeyutl -encrypt, padding none,
// under inputs/authcode-public.pem.
const std::string kDeviceKeyHex =
    "35c5aa9ceb423c71ec39de90b39d39e278d431e40f109cbd03de67e51b1029df"
    "19d81d1142c2a886609f2ba3b7ba11b787fc12305dae4f348f04c6fc37bfde91"
    "9936bdb73d48c9755d6c6d30ad7de39dc3dd6a312a0cfe8c9cc579100a8b85fb"
    "2548ccd654330d3c68d087564353f47f53996be49cd94ea0c1b7c93b4c81e754";

// The authcode functions take the raw 16 bytes, not the hex digits, so tests pass key() and never
// kKeyHex itself.
std::string key() { return QelUtils::HexStringtoString(kKeyHex); }
std::string bytes(const std::string& hex) { return QelUtils::HexStringtoString(hex); }
std::string publicPem() { return tess::test::readFile(tess::test::inputPath("app/common", "authcode-public.pem")); }
std::string privatePem() { return tess::test::readFile(tess::test::inputPath("app/common", "authcode-private.pem")); }

// A key that is not exactly 16 bytes gives an empty text instead of a padded or cut one; 15 and 17
// sit on either side of that limit.
TEST(AuthCode, PlainKeyTextIsKeyHexThenItsMd5) {
    EXPECT_EQ(authcode::plainKeyText(key()), kPlain);
    EXPECT_EQ(authcode::plainKeyText(key()).size(), authcode::kPlainKeyTextLength);
    EXPECT_EQ(authcode::plainKeyText(""), "");
    EXPECT_EQ(authcode::plainKeyText(std::string(15, 'k')), "");
    EXPECT_EQ(authcode::plainKeyText(std::string(17, 'k')), "");
}

// Nothing is trimmed or folded before hashing: one trailing blank or one letter in another case
// leads to a different AES key.
TEST(AuthCode, CodeKeyIsMd5OfTheCodeAsTyped) {
    EXPECT_EQ(authcode::codeKey(kCode), kCodeKey);
    EXPECT_NE(authcode::codeKey(kCode + " "), kCodeKey);
    EXPECT_NE(authcode::codeKey("ab3dEf5hJk7m"), kCodeKey);
}

TEST(AuthCode, CodeProtectedCopyMatchesOpenssl) {
    const std::string copy = authcode::protectWithCode(kCode, key());
    // The 64 characters of plain text fill four AES blocks exactly, so padding adds a whole fifth
    // block: 64 + 16 = 80 bytes.
    ASSERT_EQ(copy.size(), authcode::kCodeProtectedBytes);
    EXPECT_EQ(QelUtils::aToHexString(copy), kProtectedHex);
    EXPECT_EQ(authcode::protectWithCode(kCode, "short"), "");
}

TEST(AuthCode, CodeProtectedCopyOpensWithTheRightCodeOnly) {
    const authcode::OpenedKey opened = authcode::openWithCode(kCode, bytes(kProtectedHex));
    EXPECT_EQ(opened.result, OpenResult::Opened);
    EXPECT_EQ(opened.accountKey, key());

    struct Case {
        const char* code;
        std::string copy;
    };
    // The last row still holds four whole AES blocks, 64 of the 80 bytes, so block alignment alone
    // cannot be what refuses it.
    const Case refused[] = {
        {"Ab3dEf5hJk7n", bytes(kProtectedHex)},  // one character off
        {"ab3dEf5hJk7m", bytes(kProtectedHex)},  // case differs
        {" Ab3dEf5hJk7m", bytes(kProtectedHex)}, // a blank is part of the code
        {"", bytes(kProtectedHex)},
        {"Ab3dEf5hJk7m", ""},
        {"Ab3dEf5hJk7m", bytes(kProtectedHex).substr(0, 64)}, // cut short
    };
    for (const Case& c : refused) {
        const authcode::OpenedKey result = authcode::openWithCode(c.code, c.copy);
        // Only the refusal is pinned here, not which error is given. The key must stay empty as
        // well, so a caller that overlooks the result gets no half-checked key.
        EXPECT_NE(result.result, OpenResult::Opened) << c.code;
        EXPECT_TRUE(result.accountKey.empty()) << c.code;
    }
}

TEST(AuthCode, CopyOfA64CharacterTextWithABadCheckIsRefused) {
    // Right length, right cipher, but the check digits are upper-case.
    std::string plain = kPlain;
    // The check digits start at index 32, behind the key hex. toupper leaves decimal digits alone,
    // so only the letters a to f change; the cast keeps its argument in the range the function is
    // defined for.
    for (size_t i = 32; i < plain.size(); ++i) {
        plain[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(plain[i])));
    }
    // Made under the right code key and with padding, this copy has the usual 80 bytes and
    // decrypts properly. What is left to refuse it is the comparison of check digits, which must
    // therefore be case-sensitive.
    const std::string copy = EncodeAES(authcode::codeKey(kCode), plain, true);
    EXPECT_EQ(authcode::openWithCode(kCode, copy).result, OpenResult::CheckFailed);
}

// Raw RSA adds no random bytes, so the same key and text give the same block each time and can be
// compared with a fixed vector.
TEST(AuthCode, DeviceKeyMatchesOpensslRawRsa) {
    const std::string deviceKey = authcode::makeDeviceKey(publicPem(), key());
    ASSERT_EQ(deviceKey.size(), 128u);
    EXPECT_EQ(QelUtils::aToHexString(deviceKey), kDeviceKeyHex);
    // An absent PEM, an unreadable PEM and a key of the wrong length all come back as an empty
    // string.
    EXPECT_EQ(authcode::makeDeviceKey("", key()), "");
    EXPECT_EQ(authcode::makeDeviceKey("not a key", key()), "");
    EXPECT_EQ(authcode::makeDeviceKey(publicPem(), "short"), "");
}

TEST(AuthCode, DeviceKeyOpensWithThePrivateKey) {
    // makeDeviceKey returns raw bytes while openDeviceKey takes hex digits, so whoever joins the
    // two must convert in between.
    const authcode::OpenedKey opened = authcode::openDeviceKey(privatePem(), kDeviceKeyHex);
    EXPECT_EQ(opened.result, OpenResult::Opened);
    EXPECT_EQ(opened.accountKey, key());
}

TEST(AuthCode, DeviceKeyErrorsInTheirOrder) {
    // A block whose plain text holds the key hex and a check in upper case.
    std::string badCheck = kPlain;
    // Indexes 40 and 41 hold 'a' and 'b' in kPlain. They have to be letters: upper-casing a
    // decimal digit would change nothing and the block would open.
    badCheck[40] = static_cast<char>(std::toupper(static_cast<unsigned char>(badCheck[40])));
    badCheck[41] = static_cast<char>(std::toupper(static_cast<unsigned char>(badCheck[41])));
    const std::string badCheckHex = QelUtils::aToHexString(EncodeRSAData(publicPem(), badCheck, 128));

    struct Case {
        std::string hex;
        std::string privateKey;
        OpenResult expected;
    };
    // An empty device key has its own result, while an empty private key, text that is not hex and
    // a short block share one. The cut row has 200 digits, 100 bytes, less than one 128-byte
    // block.
    const Case cases[] = {
        {"", privatePem(), OpenResult::DeviceKeyEmpty},
        {kDeviceKeyHex, "", OpenResult::DeviceKeyUndecodable},
        {"zz", privatePem(), OpenResult::DeviceKeyUndecodable},
        {kDeviceKeyHex.substr(0, 200), privatePem(), OpenResult::DeviceKeyUndecodable},
        {badCheckHex, privatePem(), OpenResult::CheckFailed},
    };
    for (const Case& c : cases) {
        const authcode::OpenedKey result = authcode::openDeviceKey(c.privateKey, c.hex);
        EXPECT_EQ(result.result, c.expected) << c.hex.substr(0, 16);
        EXPECT_TRUE(result.accountKey.empty());
    }
}

TEST(AuthCode, GeneratedCodeUsesTheFiftySixCharacterAlphabet) {
    std::set<char> seen;
    // Letters and digits make 62 characters, less the six look-alikes 56. With even draws each is
    // expected about 86 times in 400 codes of 12, so a chance miss is negligible.
    for (int i = 0; i < 400; ++i) {
        const std::string code = QelUtils::generateAuthCode();
        ASSERT_EQ(code.size(), 12u);
        for (char c : code) {
            ASSERT_EQ(std::string("01IOlo").find(c), std::string::npos) << code;
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << code;
            seen.insert(c);
        }
    }
    // 4800 draws from 56 characters: every one turns up.
    EXPECT_EQ(seen.size(), 56u);
}

TEST(AuthCode, GeneratedCodeAndKeyRoundTrip) {
    const std::string code = QelUtils::generateAuthCode();
    const std::string accountKey = QelUtils::getRandKey(16);
    ASSERT_EQ(accountKey.size(), 16u);
    const std::string copy = authcode::protectWithCode(code, accountKey);
    // 80 bytes written as hex are 160 digits, the same length as the fixed vector, whatever the
    // code and key.
    ASSERT_EQ(QelUtils::aToHexString(copy).size(), 160u);
    EXPECT_EQ(authcode::openWithCode(code, copy).accountKey, accountKey);
    const std::string deviceKey = authcode::makeDeviceKey(publicPem(), accountKey);
    EXPECT_EQ(authcode::openDeviceKey(privatePem(), QelUtils::aToHexString(deviceKey)).accountKey, accountKey);
}

} // namespace
