// The account key pair: generation, storage through the settings accessors
// (private key in the secret store), the legacy key files, and our PEM
// texts read back by the openssl command.
#include "app/common/KeyPair.h"

#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "engine/base/SecretStore.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using tess::test::readFile;
using tess::test::runTool;
using tess::test::writeFile;

// A fresh home whose secrets go to the owner-only file store: no session
// bus is reachable, so nothing touches a real keyring.
class KeyPairTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        const std::string runtime = home.file("runtime");
        mkdir(runtime.c_str(), 0700);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        resetStores();
        tess::UserDefault::getInstance()->setStringForKey(tess::SecretStore::kBackendSettingKey,
                                                          tess::SecretStore::kBackendFile);
        writable = home.file("writable/");
        mkdir(writable.c_str(), 0700);
        tess::FileUtils::getInstance()->setWritablePath(writable);
    }
    void TearDown() override {
        resetStores();
        tess::FileUtils::destroyInstance();
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void resetStores() {
        tess::SecretStore::destroyInstance();
        tess::UserDefault::destroyInstance();
    }
    // The plain settings file as it is on disk.
    std::string settingsFile() {
        tess::UserDefault::getInstance()->flush();
        return readFile(tess::UserDefault::getStorePath());
    }
    std::string plainSetting(const char* key) {
        return tess::UserDefault::getInstance()->getStringForKey(key, "");
    }
    // What openssl prints about a PEM file.
    std::string opensslText(const std::vector<std::string>& args) {
        const std::string out = home.file("openssl.txt");
        EXPECT_TRUE(runTool(args, out));
        return readFile(out);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    std::string writable;
};

std::string zeroFilled(const std::string& text) {
    std::string filled = text;
    filled.resize((text.size() + 127) / 128 * 128, '\0');
    return filled;
}

} // namespace

TEST_F(KeyPairTest, AGeneratedPairIsStoredAndWorksWithTheRsaHelpers) {
    ASSERT_TRUE(generateRSAkey());
    const std::string publicKey = QelUtils::UserGetStringForKey("publicKey");
    const std::string privateKey = QelUtils::UserGetStringForKey("privateKey");
    EXPECT_EQ(publicKey.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
    EXPECT_EQ(privateKey.rfind("-----BEGIN RSA PRIVATE KEY-----\n", 0), 0u);
    const std::string text = "{\"password\":\"remembered\"}";
    EXPECT_EQ(DecodeRSAData(privateKey, EncodeRSAData(publicKey, text, 128), 128),
              zeroFilled(text));
    // A second run keeps them: the stores are read afresh.
    resetStores();
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), publicKey);
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), privateKey);
}

TEST_F(KeyPairTest, OpensslReadsTheGeneratedPemTexts) {
    ASSERT_TRUE(generateRSAkey());
    const std::string privatePath = home.file("private.pem");
    const std::string publicPath = home.file("public.pem");
    ASSERT_TRUE(writeFile(privatePath, QelUtils::UserGetStringForKey("privateKey")));
    ASSERT_TRUE(writeFile(publicPath, QelUtils::UserGetStringForKey("publicKey")));
    EXPECT_TRUE(runTool({"openssl", "rsa", "-check", "-noout", "-in", privatePath}));
    const std::string details = opensslText({"openssl", "pkey", "-pubin", "-in", publicPath,
                                             "-noout", "-text"});
    EXPECT_NE(details.find("Public-Key: (1024 bit)"), std::string::npos) << details;
    EXPECT_NE(details.find("Exponent: 65537"), std::string::npos) << details;
    // The public key is the private key's own.
    const std::string derived = opensslText({"openssl", "rsa", "-in", privatePath, "-pubout"});
    EXPECT_EQ(derived, readFile(publicPath));
}

TEST_F(KeyPairTest, ThePrivateKeyNeverReachesThePlainSettings) {
    ASSERT_TRUE(generateRSAkey());
    const std::string privateKey = QelUtils::UserGetStringForKey("privateKey");
    const std::string settings = settingsFile();
    EXPECT_EQ(plainSetting("privateKey"), "");
    EXPECT_EQ(settings.find("privateKey"), std::string::npos);
    EXPECT_EQ(settings.find("PRIVATE"), std::string::npos);
    // Its Base64 body lines do not show up either.
    const std::string firstBodyLine = privateKey.substr(privateKey.find('\n') + 1, 40);
    EXPECT_EQ(settings.find(firstBodyLine), std::string::npos);
    std::string stored;
    ASSERT_TRUE(tess::SecretStore::getInstance()->get("privateKey", &stored));
    EXPECT_FALSE(stored.empty());
}

TEST_F(KeyPairTest, ThePublicKeyIsStoredAsOneLineOfBase64) {
    ASSERT_TRUE(generateRSAkey());
    const std::string stored = plainSetting("publicKey");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find('\n'), std::string::npos);
    EXPECT_EQ(stored.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(stored.rfind("LS0tLS1CRUdJTiBQVUJMSUMgS0VZLS0tLS", 0), 0u); // "-----BEGIN PUBLIC KEY-----"
}

TEST_F(KeyPairTest, NothingStoredReadsAsEmpty) {
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), "");
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), "");
    EXPECT_EQ(QelUtils::UserGetStringForKey("Username"), "");
}

TEST_F(KeyPairTest, OtherKeysAreStoredUnchanged) {
    QelUtils::UserSetStringForKey("someone@example.com", "Username");
    EXPECT_EQ(plainSetting("Username"), "someone@example.com");
    EXPECT_EQ(QelUtils::UserGetStringForKey("Username"), "someone@example.com");
}

TEST_F(KeyPairTest, APrivateKeyLeftInThePlainSettingsMovesToTheSecretStore) {
    // What an older version wrote: the Base64 of the PEM text in the settings.
    const std::string pem = "-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n";
    tess::UserDefault::getInstance()->setStringForKey(
        "privateKey", "LS0tLS1CRUdJTiBSU0EgUFJJVkFURSBLRVktLS0tLQpBQUFBCi0tLS0tRU5EIFJTQSBQUklW"
                      "QVRFIEtFWS0tLS0tCg==");
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), pem);
    EXPECT_EQ(plainSetting("privateKey"), "");
    EXPECT_EQ(settingsFile().find("privateKey"), std::string::npos);
    resetStores();
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), pem);
}

TEST_F(KeyPairTest, StoredTextsThatDoNotDecodeReadAsEmpty) {
    tess::UserDefault::getInstance()->setStringForKey("publicKey", "QQ");
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), "");
    tess::UserDefault::getInstance()->setStringForKey("publicKey", "");
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), "");
    ASSERT_TRUE(tess::SecretStore::getInstance()->set("privateKey", "Q"));
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), "");
}

TEST_F(KeyPairTest, AKeyTextRoundTripsThroughTheAccessors) {
    const std::string text = "any text\nwith lines and \x01 bytes";
    QelUtils::UserSetStringForKey(text, "publicKey");
    QelUtils::UserSetStringForKey(text + "!", "privateKey");
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), text);
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), text + "!");
}

TEST_F(KeyPairTest, KeyFilesAreWrittenWithThePrivateOneForTheOwnerAlone) {
    const std::string privatePath = home.file("priv.pem");
    const std::string publicPath = home.file("pub.pem");
    ASSERT_TRUE(generateKey(privatePath, publicPath));
    struct stat info {};
    ASSERT_EQ(stat(privatePath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(runTool({"openssl", "rsa", "-check", "-noout", "-in", privatePath}));
    EXPECT_EQ(opensslText({"openssl", "rsa", "-in", privatePath, "-pubout"}), readFile(publicPath));
    EXPECT_EQ(readFile(privatePath).rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), "");
}

TEST_F(KeyPairTest, AnUnwritablePrivateKeyFileLeavesThePublicOneAlone) {
    const std::string publicPath = home.file("pub.pem");
    EXPECT_FALSE(generateKey(home.file("missing/priv.pem"), publicPath));
    EXPECT_FALSE(QelUtils::checkIsFileExsit2(publicPath));
}

TEST_F(KeyPairTest, LegacyKeyFilesAreImportedAndDeleted) {
    const std::string keyFolder = writable + "Key";
    ASSERT_EQ(mkdir(keyFolder.c_str(), 0700), 0);
    ASSERT_TRUE(generateKey(keyFolder + "/privateKey.pem", keyFolder + "/publiceKey.pem"));
    const std::string privatePem = readFile(keyFolder + "/privateKey.pem");
    const std::string publicPem = readFile(keyFolder + "/publiceKey.pem");
    EXPECT_TRUE(importLegacyKeyFiles(writable));
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), privatePem);
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), publicPem);
    EXPECT_FALSE(QelUtils::checkIsFileExsit("Key/privateKey.pem"));
    EXPECT_FALSE(QelUtils::checkIsFileExsit("Key/publiceKey.pem"));
    EXPECT_EQ(settingsFile().find("PRIVATE"), std::string::npos);
}

TEST_F(KeyPairTest, StoredKeysWinOverLegacyFilesWhichAreStillDeleted) {
    ASSERT_TRUE(generateRSAkey());
    const std::string privateKey = QelUtils::UserGetStringForKey("privateKey");
    const std::string keyFolder = writable + "Key";
    ASSERT_EQ(mkdir(keyFolder.c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(keyFolder + "/privateKey.pem", "stale"));
    EXPECT_TRUE(importLegacyKeyFiles(writable));
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), privateKey);
    EXPECT_FALSE(QelUtils::checkIsFileExsit("Key/privateKey.pem"));
}

TEST_F(KeyPairTest, WithoutKeysOrFilesTheImportReportsMissingKeys) {
    EXPECT_FALSE(importLegacyKeyFiles(writable));
    const std::string keyFolder = writable + "Key";
    ASSERT_EQ(mkdir(keyFolder.c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(keyFolder + "/publiceKey.pem", ""));
    EXPECT_FALSE(importLegacyKeyFiles(writable));
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), "");
}

TEST_F(KeyPairTest, AGenerationWhoseSecretCannotBeStoredStoresNothing) {
    // A plain file where the secret store's folder should be.
    const std::string config = home.file(".config/Tessaview");
    ASSERT_TRUE(tess::test::runTool({"mkdir", "-p", config}));
    ASSERT_TRUE(writeFile(config + "/secrets", "in the way"));
    EXPECT_FALSE(generateRSAkey());
    EXPECT_EQ(plainSetting("publicKey"), "");
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), "");
    EXPECT_EQ(settingsFile().find("PRIVATE"), std::string::npos);
}
