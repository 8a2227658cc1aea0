// The saved user name and RSA-encrypted password, the remember-me flag and
// the authorisation codes kept per account and user in the secret store.
#include "tests/app/account/AccountTestSupport.h"

#include "app/common/Crypto.h"
#include "app/common/KeyPair.h"
#include "engine/base/Base64.h"

#include <cstdlib>

using namespace accounttest;

namespace {

class AccountCredentialsTest : public AccountStoreTest {};

std::string base64Bytes(const std::string& text) {
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<unsigned>(text.size()), &decoded);
    std::string bytes(reinterpret_cast<const char*>(decoded), length > 0 ? length : 0);
    free(decoded);
    return bytes;
}

TEST_F(AccountCredentialsTest, ThePasswordIsSavedAsBase64OfWholeRsaBlocks) {
    ASSERT_TRUE(generateRSAkey());
    const std::string privateKey = QelUtils::UserGetStringForKey("privateKey");
    struct Case {
        std::string password;
        size_t base64Length;
        size_t padding;
    };
    for (const Case& c : {Case{"12345", 172, 1}, Case{std::string(200, 'x'), 344, 2}, Case{std::string(128, 'y'), 172, 1}}) {
        AccountData& account = makeStore();
        account.saveUsername("ann", c.password);
        const std::string saved = plainSetting("Password");
        ASSERT_EQ(saved.size(), c.base64Length);
        EXPECT_EQ(saved.size() - saved.find_last_not_of('='), c.padding + 1);
        EXPECT_EQ(saved.find(c.password), std::string::npos);
        std::string plain = DecodeRSAData(privateKey, base64Bytes(saved), 128);
        plain.erase(plain.find_last_not_of('\0') + 1);
        EXPECT_EQ(plain, c.password);
        EXPECT_EQ(plainSetting("Username"), "ann");
        EXPECT_EQ(account.getUsername(), "ann");
        EXPECT_EQ(account.getPassword(), c.password);
    }
}

TEST_F(AccountCredentialsTest, WithoutAUsableKeyOrPasswordNothingEncryptedIsSaved) {
    AccountData& account = makeStore();
    account.saveUsername("ann", "secret"); // no key pair yet
    EXPECT_EQ(plainSetting("Password"), "");
    EXPECT_EQ(account.getPassword(), "secret");
    ASSERT_TRUE(generateRSAkey());
    account.saveUsername("ann", "");
    EXPECT_EQ(plainSetting("Password"), "");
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
