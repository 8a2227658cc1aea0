#include "app/common/Globals.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string>

// These run before anything assigns the globals: they read the values the
// process starts with.

TEST(Globals, WindowMetricsBeforeStartUp) {
    EXPECT_EQ(WINSIZE.width, 0.0f);
    EXPECT_EQ(WINSIZE.height, 0.0f);
    EXPECT_EQ(WIN_WIDTH, 1024.0f);
    EXPECT_EQ(WIN_HEIGHT, 768.0f);
    EXPECT_EQ(POS_CENTER.x, 512.0f);
    EXPECT_EQ(POS_CENTER.y, 384.0f);
    EXPECT_EQ(LOCAL_SCALE, 1.0f);
    EXPECT_EQ(LEFT_WIDTH, 0.0f);
    EXPECT_EQ(CONTROL_WIDTH, 0.0f);
    EXPECT_EQ(fMenuLayerWidth, 0.0f);
    EXPECT_EQ(fPopMessageBoxWidth, 0.0f);
    EXPECT_EQ(STATUS_BAR_HEIGHT, 0.0f);
    EXPECT_EQ(fTopBarHeight, 80.0f);
    EXPECT_EQ(BUTTON_HIGHT, 80);
    EXPECT_EQ(BUTTON_MARGIN, 60);
    EXPECT_EQ(UI_MARGIN, 30);
    EXPECT_EQ(scaleFactor, 1.0f);
    EXPECT_TRUE(isHomeButtonLeft);
    EXPECT_EQ(iViewDirect, 4);
}

TEST(Globals, FontsThemeAndVersion) {
    EXPECT_STREQ(FONT_Regular, "fonts/arial.ttf");
    EXPECT_EQ(app_size_small, 22.0f);
    EXPECT_EQ(app_size_large, 32.0f);
    EXPECT_EQ(AppBackGround, "background.png");
    EXPECT_EQ(AppButtonBG, "buttonbg.png");
    EXPECT_EQ(AppButtonColor, tess::Color3B(202, 203, 204));
    EXPECT_EQ(AppButtonColor4B, tess::Color4B(202, 203, 204, 255));
    EXPECT_EQ(UrgentColor, tess::Color3B(190, 57, 60));
    EXPECT_EQ(WarningColor, tess::Color3B(200, 139, 48));
    EXPECT_EQ(UrgentColor4B, tess::Color4B(190, 57, 60, 255));
    EXPECT_EQ(WarningColor4B, tess::Color4B(200, 139, 48, 255));
    EXPECT_EQ(AppLogo, "logoLong-iphone.png");
    EXPECT_EQ(AppLoginLogo, "logoLong-iphone.png");
    EXPECT_EQ(AppLoginBackGround, "background.png");
    EXPECT_EQ(VERSION, "1.0.25");
    EXPECT_EQ(BUILD, "2018082201");
}

// The start-up makes them white; until then they read as zeros.
TEST(Globals, TheWhiteColoursAreZerosBeforeStartUp) {
    EXPECT_EQ(AppFontColor, tess::Color3B(0, 0, 0));
    EXPECT_EQ(AppLineColor, tess::Color3B(0, 0, 0));
    for (const tess::Color4B* colour :
         {&AppFontColor4B, &AppLineColor4B, &AppFontBlackColor4B, &AppFontGrayColor4B}) {
        EXPECT_EQ(*colour, tess::Color4B(0, 0, 0, 0));
    }
}

TEST(Globals, ServerEndpointsAndSignInValues) {
    EXPECT_EQ(REGISTER_SERVERR_PORT, 18004);
    EXPECT_FALSE(REGISTER_SERVERR_DOMAIN.empty());
    in_addr address {};
    EXPECT_EQ(inet_pton(AF_INET, REGISTER_SERVERR_IP.c_str(), &address), 1) << REGISTER_SERVERR_IP;
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        EXPECT_EQ(SERVERIP, "");
        EXPECT_EQ(SERVERRSAKEY, "");
    }
    EXPECT_EQ(SERVERPORT.load(), 0);
    EXPECT_EQ(SRCADDRID.load(), 0u);
    EXPECT_EQ(WEBSERVERIP, "");
    EXPECT_EQ(FTPSERVERIP, "");
    EXPECT_EQ(FTPSERVERPORT, 0);
    EXPECT_EQ(ACCOUNT_ID, "");
    EXPECT_TRUE(Current_Firmware.isString());
    EXPECT_EQ(Current_Firmware.asString(), "");
    EXPECT_TRUE(PUSHMESSAGEROOT.isNull());
    EXPECT_EQ(oauthInfo, "");
    EXPECT_FALSE(iosOauth);
    for (const std::string* text : {&WRITABLEPATH, &APPBUNDLEPATH, &PLATFORM_TYPE, &LANGUAGE_TYPE,
                                    &pushType, &tokenOfDevice, &pushTokenVoip, &DEVICE_TOKEN_CODE,
                                    &KEYHOLD_ID, &CAINFO_FILE_LOCATION}) {
        EXPECT_EQ(*text, "");
    }
}

TEST(Globals, LifeCycleFlagsAndScreenHandOvers) {
    EXPECT_FALSE(isBackgroud.load());
    EXPECT_FALSE(isStopEncoder.load());
    EXPECT_FALSE(Hide_Status);
    EXPECT_EQ(UTIME_ENTER_BACKGROUND, 0);
    EXPECT_EQ(FRAME_RATE.load(), 0);
    EXPECT_EQ(BIT_RATE.load(), 0);
    EXPECT_FALSE(USER_TVPLAY);
    EXPECT_EQ(REMOTE_CONNECT, 0);
    EXPECT_TRUE(isFirstLoad);
    EXPECT_EQ(CUR_GIFT, 2);
    EXPECT_FALSE(SHOW_ALERM);
    EXPECT_FALSE(SHOW_DOORBELL);
    EXPECT_EQ(CAMERAID, 0);
    EXPECT_TRUE(IOS_PAY_PRODUCTION);
    EXPECT_EQ(VIDEO_QUALITY, 80);
    EXPECT_TRUE(showMessageImmediately);
    EXPECT_FALSE(isShowMessage);
    EXPECT_FALSE(hasAddPushMessage);
    EXPECT_EQ(pushMessageCount, 0);
    EXPECT_EQ(M_FRAME_RATE, 0);
    EXPECT_EQ(BRIGHTNESS, 0);
    EXPECT_EQ(NETWORK_STATUS, 0);
}

TEST(Globals, DeploymentValuesHaveTheirForms) {
    EXPECT_EQ(ANDROID_SENDER_ID.size(), 11u);
    EXPECT_TRUE(std::all_of(ANDROID_SENDER_ID.begin(), ANDROID_SENDER_ID.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
    EXPECT_EQ(SERVICE_KEY.size(), 16u);
    EXPECT_TRUE(std::all_of(SERVICE_KEY.begin(), SERVICE_KEY.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z');
    }));
    // No test store is built in: both base addresses start empty and are
    // filled from their settings only.
    EXPECT_TRUE(fake_s3_bucket.empty());
    EXPECT_TRUE(fake_s3_bucket2.empty());
}

// A switch to another server forgets the old server's key with its address,
// so a frame is never protected with the wrong server's key.
TEST(Globals, ServerEndpointSwitchForgetsTheOldKey) {
    setServerIp("old.example");
    setServerRsaKey("-----BEGIN PUBLIC KEY-----");
    SERVERPORT = 1;
    EXPECT_EQ(getServerIp(), "old.example");
    EXPECT_EQ(getServerRsaKey(), "-----BEGIN PUBLIC KEY-----");
    setServerEndpoint("127.0.0.1", 18005);
    EXPECT_EQ(getServerIp(), "127.0.0.1");
    EXPECT_EQ(SERVERPORT.load(), 18005);
    EXPECT_EQ(getServerRsaKey(), "");
    setServerEndpoint("", 0);
}
