// The saved user name and password (in the secret store), the remember-me flag and
// the authorisation codes kept per account and user in the secret store.
#include "tests/app/account/AccountTestSupport.h"

#include "app/common/Crypto.h"
#include "app/common/KeyPair.h"
#include "engine/base/Base64.h"
#include "tests/support/RunProgram.h"

#include <cstdlib>

using namespace accounttest;

namespace {

class AccountCredentialsTest : public AccountStoreTest {};

// What an older version wrote under "Password": Base64 of raw RSA of the
// zero-filled text under the installation's own public key.
std::string oldSavedPassword(const std::string& password) {
    const std::string encrypted = EncodeRSAData(QelUtils::UserGetStringForKey("publicKey"), password, 128);
    char* encoded = nullptr;
    base64Encode(reinterpret_cast<const unsigned char*>(encrypted.data()),
                 static_cast<unsigned>(encrypted.size()), &encoded);
    std::string text = encoded != nullptr ? encoded : "";
    free(encoded);
    return text;
}

// The offline guess check an attacker with the settings file can run: the
// guess, zero-filled to one block and encrypted with the public key beside
// it, compared with the saved text. True when the guess matches.
bool guessMatchesSettingsFile(const tess::test::TempHome& home, const std::string& guess) {
    tess::UserDefault::getInstance()->flush();
    const std::string script = R"(
import base64, plistlib, subprocess, sys
settings = plistlib.load(open(sys.argv[1], 'rb'))
if 'Password' not in settings or 'publicKey' not in settings:
    print('nothing to check'); sys.exit(0)
open(sys.argv[2], 'wb').write(base64.b64decode(settings['publicKey']))
block = sys.argv[3].encode().ljust(128, b'\0')
out = subprocess.run(['openssl', 'pkeyutl', '-encrypt', '-pubin', '-inkey', sys.argv[2],
                      '-pkeyopt', 'rsa_padding_mode:none'], input=block, capture_output=True).stdout
print('match' if base64.b64encode(out).decode() == settings['Password'] else 'no match')
)";
    const auto result = tess::test::runPython(
        script, {tess::UserDefault::getStorePath(), home.file("public.pem"), guess});
    return result.output == "match\n";
}

TEST_F(AccountCredentialsTest, ThePasswordIsSavedInTheSecretStoreOnly) {
    ASSERT_TRUE(generateRSAkey());
    for (const std::string& password : {std::string("12345"), std::string(200, 'x')}) {
        AccountData& account = makeStore();
        account.saveUsername("ann", password);
        EXPECT_EQ(secret("Password"), password);
        EXPECT_EQ(plainSetting("Password"), "");
        EXPECT_FALSE(guessMatchesSettingsFile(home, password));
        EXPECT_EQ(tess::test::readFile(tess::UserDefault::getStorePath()).find("Password"), std::string::npos);
        EXPECT_EQ(plainSetting("Username"), "ann");
        EXPECT_EQ(account.getUsername(), "ann");
        EXPECT_EQ(account.getPassword(), password);
        EXPECT_EQ(makeStore().getPassword(), password) << "read back after a restart";
    }
}

TEST_F(AccountCredentialsTest, AnOlderVersionsSavedPasswordMovesIntoTheSecretStore) {
    ASSERT_TRUE(generateRSAkey());
    tess::UserDefault::getInstance()->setStringForKey("Password", oldSavedPassword("hunter2"));
    ASSERT_TRUE(guessMatchesSettingsFile(home, "hunter2")) << "the fixture is what the guess check reads";
    EXPECT_FALSE(guessMatchesSettingsFile(home, "hunter3"));

    EXPECT_EQ(makeStore().getPassword(), "hunter2");
    EXPECT_EQ(secret("Password"), "hunter2");
    EXPECT_EQ(plainSetting("Password"), "");
    EXPECT_FALSE(guessMatchesSettingsFile(home, "hunter2"));
    EXPECT_EQ(makeStore().getPassword(), "hunter2");
}

TEST_F(AccountCredentialsTest, WithoutAPasswordNothingIsSaved) {
    AccountData& account = makeStore();
    account.saveUsername("ann", "secret"); // no key pair needed
    EXPECT_EQ(plainSetting("Password"), "");
    EXPECT_EQ(secret("Password"), "secret");
    EXPECT_EQ(account.getPassword(), "secret");
    account.saveUsername("ann", "");
    EXPECT_EQ(plainSetting("Password"), "");
    EXPECT_EQ(secret("Password"), "");
    EXPECT_EQ(account.getPassword(), "");
}

TEST_F(AccountCredentialsTest, AuthorisationCodesAreKeptPerAccountAndUserAsSecrets) {
    struct Case {
        int accountId;
        int userId;
        const char* key;
    };
    const Case cases[] = {{12, 345, "12-345"}, {12, -1, "12--1"}, {0, 9, "0-9"}};
    AccountData& account = makeStore();
    for (const Case& c : cases) {
        account.setAccountId(c.accountId);
        account.saveUserAuthCode(c.userId, std::string("code-") + c.key);
        EXPECT_EQ(secret(c.key), std::string("code-") + c.key);
        EXPECT_EQ(plainSetting(c.key), "");
        EXPECT_EQ(account.getUserAuthCode(c.userId), std::string("code-") + c.key);
    }
    account.setAccountId(13);
    EXPECT_EQ(account.getUserAuthCode(345), "");
    account.setAccountId(12);
    account.saveUserAuthCode(345, "");
    EXPECT_EQ(account.getUserAuthCode(345), "");
    tess::UserDefault::getInstance()->flush();
    EXPECT_EQ(tess::test::readFile(tess::UserDefault::getStorePath()).find("code-"), std::string::npos);
}

TEST_F(AccountCredentialsTest, ACodeLeftInThePlainSettingsMovesToTheSecretStore) {
    tess::UserDefault::getInstance()->setStringForKey("12-345", "legacy-code");
    AccountData& account = makeStore();
    account.setAccountId(12);
    EXPECT_EQ(account.getUserAuthCode(345), "legacy-code");
    EXPECT_EQ(plainSetting("12-345"), "");
    EXPECT_EQ(secret("12-345"), "legacy-code");
}

TEST_F(AccountCredentialsTest, RememberMeIsOffUntilSetAndSurvivesARestart) {
    EXPECT_FALSE(makeStore().getIsRememberMe());
    store->setIsRememberMe(true);
    store.reset();
    resetStores();
    EXPECT_TRUE(makeStore().getIsRememberMe());
}

} // namespace
