#include "app/shell/AppDelegate.h"

#include "app/common/Globals.h"
#include "app/common/KeyPair.h"
#include "app/common/QelUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

tess::UserDefault* settings() { return tess::UserDefault::getInstance(); }

TEST(AppDelegateTest, StandardWindowShowsTheWholeProportionalDesignArea) {
    tess::Size design;
    EXPECT_FALSE(AppDelegate::designResolutionFor(tess::Size(525, 700), &design));
    EXPECT_FLOAT_EQ(design.width, 640);
    EXPECT_FLOAT_EQ(design.height, 640.0f * 700 / 525);
    EXPECT_GT(design.height, 853.333f);
    EXPECT_LT(design.height, 853.334f);
}

TEST(AppDelegateTest, ShorterWindowStretchesExactly640By853) {
    tess::Size design;
    EXPECT_TRUE(AppDelegate::designResolutionFor(tess::Size(525, 690), &design));
    EXPECT_EQ(design.width, 640);
    EXPECT_EQ(design.height, 853);
    EXPECT_TRUE(AppDelegate::designResolutionFor(tess::Size(1000, 600), &design));
    EXPECT_EQ(design.height, 853);
}

TEST(AppDelegateTest, WindowMetricsFollowTheDesignSize) {
    AppDelegate::setWindowMetrics(tess::Size(640, 640.0f * 700 / 525));
    EXPECT_EQ(WIN_WIDTH, 640);
    EXPECT_NEAR(WIN_HEIGHT, 853.333f, 0.001f);
    EXPECT_EQ(WINSIZE.width, 640);
    EXPECT_EQ(LEFT_WIDTH, -192);
    EXPECT_EQ(POS_CENTER.x, 320);
    EXPECT_NEAR(POS_CENTER.y, 426.667f, 0.001f);
    EXPECT_EQ(fMenuLayerWidth, 320);
    EXPECT_NEAR(CONTROL_WIDTH, 213.333f, 0.001f);
    EXPECT_NEAR(LOCAL_SCALE, 0.751174f, 0.000001f);
    EXPECT_EQ(STATUS_BAR_HEIGHT, 0);
    EXPECT_EQ(fPopMessageBoxWidth, 560);

    AppDelegate::setWindowMetrics(tess::Size(1000, 600));
    EXPECT_EQ(fPopMessageBoxWidth, 500) << "half the width in a wide window";
}

TEST(AppDelegateTest, PlatformAndLanguageNamesFollowTheirTables) {
    struct Platform {
        int code;
        const char* name;
        const char* push;
    };
    const Platform platforms[] = {{0, "windows", "keep"}, {1, "linux", "keep"},  {2, "mac", "keep"},
                                  {3, "android", "android"}, {4, "iphone", "ios"}, {5, "ipad", "ios"},
                                  {6, "blackberry", "keep"}, {11, "wp8", "keep"}, {12, "other", "keep"},
                                  {-1, "other", "keep"}};
    for (const Platform& platform : platforms) {
        std::string push = "keep";
        EXPECT_EQ(AppDelegate::platformName(platform.code, &push), platform.name) << platform.code;
        EXPECT_EQ(push, platform.push) << platform.code;
    }
    EXPECT_EQ(AppDelegate::languageName(0), "english");
    EXPECT_EQ(AppDelegate::languageName(1), "chinese");
    EXPECT_EQ(AppDelegate::languageName(9), "japanese");
    EXPECT_EQ(AppDelegate::languageName(14), "polish");
    EXPECT_EQ(AppDelegate::languageName(15), "other");
}

class AppDelegateSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedHost = REGISTER_SERVERR_DOMAIN;
        savedAddress = REGISTER_SERVERR_IP;
        savedPort = REGISTER_SERVERR_PORT;
        for (const char* key : {AppDelegate::kRegisterHostSetting, AppDelegate::kRegisterAddressSetting,
                                AppDelegate::kRegisterPortSetting, "isFirstRun", "publicKey",
                                kKeyPairRenewedSetting}) {
            settings()->deleteValueForKey(key);
        }
        QelUtils::UserSetStringForKey("", "privateKey");
    }
    void TearDown() override {
        REGISTER_SERVERR_DOMAIN = savedHost;
        REGISTER_SERVERR_IP = savedAddress;
        REGISTER_SERVERR_PORT = savedPort;
    }
    std::string savedHost;
    std::string savedAddress;
    uint16_t savedPort = 0;
};

TEST_F(AppDelegateSettingsTest, RegistrationServerComesFromTheSettingsWithBuiltInDefaults) {
    AppDelegate::loadRegisterServer();
    EXPECT_EQ(REGISTER_SERVERR_DOMAIN, savedHost);
    EXPECT_EQ(REGISTER_SERVERR_IP, savedAddress);
    EXPECT_EQ(REGISTER_SERVERR_PORT, 18004);

    settings()->setStringForKey(AppDelegate::kRegisterHostSetting, "localhost");
    settings()->setStringForKey(AppDelegate::kRegisterAddressSetting, "127.0.0.1");
    settings()->setIntegerForKey(AppDelegate::kRegisterPortSetting, 28004);
    AppDelegate::loadRegisterServer();
    EXPECT_EQ(REGISTER_SERVERR_DOMAIN, "localhost");
    EXPECT_EQ(REGISTER_SERVERR_IP, "127.0.0.1");
    EXPECT_EQ(REGISTER_SERVERR_PORT, 28004);

    for (const int bad : {0, -5, 65536}) {
        settings()->setIntegerForKey(AppDelegate::kRegisterPortSetting, bad);
        AppDelegate::loadRegisterServer();
        EXPECT_EQ(REGISTER_SERVERR_PORT, 28004) << "port " << bad << " is refused";
    }
}

TEST_F(AppDelegateSettingsTest, FirstRunMakesTheKeyPairAndIsThenOver) {
    AppDelegate delegate;
    EXPECT_TRUE(delegate.initFirstRun());
    EXPECT_FALSE(settings()->getBoolForKey("isFirstRun", true));
    const std::string privateKey = QelUtils::UserGetStringForKey("privateKey");
    const std::string publicKey = QelUtils::UserGetStringForKey("publicKey");
    EXPECT_EQ(privateKey.rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(publicKey.rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);

    // A later run keeps the pair it finds.
    EXPECT_FALSE(delegate.initFirstRun());
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), privateKey);
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), publicKey);
}

TEST_F(AppDelegateSettingsTest, LaterRunTakesTheKeyPairFromAnEarlierInstallationsFiles) {
    settings()->setBoolForKey("isFirstRun", false);
    tess::test::TempHome folder;
    WRITABLEPATH = folder.path() + "/";
    ASSERT_EQ(mkdir((WRITABLEPATH + "Key").c_str(), 0700), 0);
    ASSERT_TRUE(generateKey(WRITABLEPATH + "Key/privateKey.pem", WRITABLEPATH + "Key/publiceKey.pem"));
    const std::string legacyPrivate = tess::test::readFile(WRITABLEPATH + "Key/privateKey.pem");
    const std::string legacyPublic = tess::test::readFile(WRITABLEPATH + "Key/publiceKey.pem");

    AppDelegate delegate;
    EXPECT_FALSE(delegate.initFirstRun());
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), legacyPrivate);
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), legacyPublic);
    EXPECT_FALSE(settings()->getBoolForKey(kKeyPairRenewedSetting, false));
}

TEST_F(AppDelegateSettingsTest, LostSettingsNeverReplaceTheStoredPrivateKey) {
    AppDelegate delegate;
    ASSERT_TRUE(delegate.initFirstRun());
    const std::string privateKey = QelUtils::UserGetStringForKey("privateKey");
    const std::string publicKey = QelUtils::UserGetStringForKey("publicKey");
    // The settings are gone (a damaged file kept aside); the secret store is not.
    settings()->deleteValueForKey("isFirstRun");
    settings()->deleteValueForKey("publicKey");

    EXPECT_TRUE(delegate.initFirstRun());
    EXPECT_EQ(QelUtils::UserGetStringForKey("privateKey"), privateKey);
    EXPECT_EQ(QelUtils::UserGetStringForKey("publicKey"), publicKey) << "made again from the private key";
    EXPECT_FALSE(settings()->getBoolForKey("isFirstRun", true));
    EXPECT_FALSE(settings()->getBoolForKey(kKeyPairRenewedSetting, false));
}

TEST_F(AppDelegateSettingsTest, ALostPrivateKeyIsReplacedByANewPairAndMarked) {
    AppDelegate delegate;
    ASSERT_TRUE(delegate.initFirstRun());
    const std::string lostPublic = QelUtils::UserGetStringForKey("publicKey");
    QelUtils::UserSetStringForKey("", "privateKey"); // the secret store lost it
    tess::test::TempHome folder;
    WRITABLEPATH = folder.path() + "/";

    EXPECT_FALSE(delegate.initFirstRun());
    const std::string privateKey = QelUtils::UserGetStringForKey("privateKey");
    EXPECT_EQ(privateKey.rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);
    EXPECT_NE(QelUtils::UserGetStringForKey("publicKey"), lostPublic);
    EXPECT_TRUE(settings()->getBoolForKey(kKeyPairRenewedSetting, false));
    settings()->deleteValueForKey(kKeyPairRenewedSetting);
}

TEST(AppDelegateTest, TheWritableFolderIsReadableByItsOwnerAlone) {
    tess::test::TempHome home;
    const std::string folder = home.file(".local/share/Tessaview");
    auto modeOf = [](const std::string& path) {
        struct stat info;
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0u;
    };
    tess::FileUtils::destroyInstance();
    AppDelegate delegate;
    delegate.initSearchPath();
    EXPECT_EQ(WRITABLEPATH, folder + "/");
    EXPECT_EQ(modeOf(folder), 0700u) << "made private";
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    delegate.initSearchPath();
    EXPECT_EQ(modeOf(folder), 0700u) << "an older, open folder is closed";
    tess::FileUtils::destroyInstance();
}

} // namespace
