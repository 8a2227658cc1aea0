#include "app/common/Globals.h"

// Deployment values: where this build's registration server and local
// test object store live.
std::string REGISTER_SERVERR_DOMAIN = "register.tessaview.com";
std::string REGISTER_SERVERR_IP = "203.0.113.18";
uint16_t REGISTER_SERVERR_PORT = 18004;
std::mutex SERVER_ENDPOINT_LOCK;
std::string SERVERIP;
std::atomic<uint16_t> SERVERPORT{0};
std::atomic<uint32_t> SRCADDRID{0};
std::string SERVERRSAKEY;
std::string WEBSERVERIP;
std::string FTPSERVERIP;
int FTPSERVERPORT = 0;
std::string ACCOUNT_ID;
MYJson::Value Current_Firmware("");
MYJson::Value PUSHMESSAGEROOT;
std::string oauthInfo;
bool iosOauth = false;

std::string getServerIp() {
    std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
    return SERVERIP;
}

void setServerIp(const std::string& host) {
    std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
    SERVERIP = host;
}

std::string getServerRsaKey() {
    std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
    return SERVERRSAKEY;
}

void setServerRsaKey(const std::string& pem) {
    std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
    SERVERRSAKEY = pem;
}

void setServerEndpoint(const std::string& host, uint16_t port) {
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        SERVERIP = host;
        SERVERRSAKEY.clear();
    }
    SERVERPORT = port;
}

std::string WRITABLEPATH;
std::string APPBUNDLEPATH;
std::string PLATFORM_TYPE;
std::string LANGUAGE_TYPE;
std::string pushType;
std::string tokenOfDevice;
std::string pushTokenVoip;

float WIN_WIDTH = 1024.0f;
float WIN_HEIGHT = 768.0f;
tess::Size WINSIZE(0.0f, 0.0f);
float LOCAL_SCALE = 1.0f;
tess::Vec2 POS_CENTER(512.0f, 384.0f);
float LEFT_WIDTH = 0.0f;
float CONTROL_WIDTH = 0.0f;
float fMenuLayerWidth = 0.0f;
float fPopMessageBoxWidth = 0.0f;
float STATUS_BAR_HEIGHT = 0.0f;
float fTopBarHeight = 80.0f;
int BUTTON_HIGHT = 80;
int BUTTON_MARGIN = 60;
int UI_MARGIN = 30;
float scaleFactor = 1.0f;
bool isHomeButtonLeft = true;
int iViewDirect = 4;

const char* FONT_Regular = "fonts/arial.ttf";
float app_size_small = 22.0f;
float app_size_large = 32.0f;

std::string AppBackGround = "background.png";
std::string AppButtonBG = "buttonbg.png";
tess::Color3B AppButtonColor(202, 203, 204);
tess::Color4B AppButtonColor4B(202, 203, 204, 255);
// Zeros until the start-up makes them white; screens built before it
// (none are) would draw black.
tess::Color3B AppFontColor;
tess::Color3B AppLineColor;
tess::Color4B AppFontColor4B;
tess::Color4B AppLineColor4B;
tess::Color4B AppFontBlackColor4B;
tess::Color4B AppFontGrayColor4B;

std::string VERSION = "1.0.25";
std::string BUILD = "2018082201";

std::atomic<bool> isBackgroud{false};
std::atomic<bool> isStopEncoder{false};
bool Hide_Status = false;
int64_t UTIME_ENTER_BACKGROUND = 0;
std::atomic<int> FRAME_RATE{0};
std::atomic<int> BIT_RATE{0};
bool USER_TVPLAY = false;
int REMOTE_CONNECT = 0;

bool isFirstLoad = true;
int CUR_GIFT = 2;
bool SHOW_ALERM = false;
bool SHOW_DOORBELL = false;
int CAMERAID = 0;

bool IOS_PAY_PRODUCTION = true;
int VIDEO_QUALITY = 80;
bool showMessageImmediately = true;
std::string DEVICE_TOKEN_CODE;
std::string ANDROID_SENDER_ID = "00000000000";
std::string AppLogo = "logoLong-iphone.png";
std::string AppLoginLogo = "logoLong-iphone.png";
std::string AppLoginBackGround = "background.png";
tess::Color3B UrgentColor(190, 57, 60);
tess::Color3B WarningColor(200, 139, 48);
tess::Color4B UrgentColor4B(190, 57, 60, 255);
tess::Color4B WarningColor4B(200, 139, 48, 255);
std::string KEYHOLD_ID;
std::string CAINFO_FILE_LOCATION;
// Read by nothing; holds a placeholder of the key's form, no real key.
std::string SERVICE_KEY = "0000000000000000";
bool isShowMessage = false;
bool hasAddPushMessage = false;
int pushMessageCount = 0;
int M_FRAME_RATE = 0;
int BRIGHTNESS = 0;
int NETWORK_STATUS = 0;

// Empty until the settings of the same names are read (the camera view
// reads them with its recording addresses): a test store is used only when
// one is configured.
std::string fake_s3_bucket;
std::string fake_s3_bucket2;
