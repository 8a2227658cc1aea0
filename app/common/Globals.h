// The application's process-wide variables: server endpoints and sign-in
// values, the writable path and platform name, the window metrics every
// screen lays itself out by, fonts, theme images and colours, version
// texts, life-cycle flags, values handed between screens and camera mode's
// measured rates.
//
// They hold their initial values (below) from before main; the shell's
// start-up then sets the window metrics, the platform, the paths, the
// server endpoint and the six white colours (which read as zeros until
// then); the language setting sets the font and sizes; the server link and
// the account store set the endpoints and sign-in values as replies come.
// Nothing here is saved between runs.
//
// Threads: everything is read and written on the main thread except
//   - isBackgroud, isStopEncoder, FRAME_RATE, BIT_RATE (camera mode's
//     capture, audio and encoder threads), which are atomic;
//   - SERVERPORT and SRCADDRID, atomic, and SERVERIP and SERVERRSAKEY,
//     which SERVER_ENDPOINT_LOCK guards: the main thread holds it while it
//     assigns them, the server link's threads while they copy them.
#pragma once

#include "app/common/MYJson.h"
#include "engine/base/Types.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// ---------------------------------------------------------------------------
// Server endpoints and sign-in values

extern std::string REGISTER_SERVERR_DOMAIN; // registration server host (a setting)
extern std::string REGISTER_SERVERR_IP;     // its numeric IPv4 address, the fallback
extern uint16_t REGISTER_SERVERR_PORT;      // 18004
extern std::mutex SERVER_ENDPOINT_LOCK;     // guards SERVERIP and SERVERRSAKEY
extern std::string SERVERIP;                // host the link uses now
extern std::atomic<uint16_t> SERVERPORT;    // its port
extern std::atomic<uint32_t> SRCADDRID;     // this client's source address id
extern std::string SERVERRSAKEY;            // the current server's RSA public key (PEM)
extern std::string WEBSERVERIP;             // base address of the web server
extern std::string FTPSERVERIP;
extern int FTPSERVERPORT;
extern std::string ACCOUNT_ID;
extern MYJson::Value Current_Firmware;      // the JSON text "" until the versions arrive
extern MYJson::Value PUSHMESSAGEROOT;       // null
extern std::string oauthInfo;
extern bool iosOauth;

// Copies and assignments of the shared endpoint, each under
// SERVER_ENDPOINT_LOCK (any thread).
std::string getServerIp();
void setServerIp(const std::string& host);
std::string getServerRsaKey();
void setServerRsaKey(const std::string& pem);
// Points SERVERIP and SERVERPORT at another server, whose key is not known
// yet: SERVERRSAKEY is emptied with the address, under the same lock.
void setServerEndpoint(const std::string& host, uint16_t port);

// ---------------------------------------------------------------------------
// Paths, platform and push registration

extern std::string WRITABLEPATH;
extern std::string APPBUNDLEPATH;
extern std::string PLATFORM_TYPE;
extern std::string LANGUAGE_TYPE;
extern std::string pushType;
extern std::string tokenOfDevice;
extern std::string pushTokenVoip;

// ---------------------------------------------------------------------------
// Window metrics and layout, in design units

extern float WIN_WIDTH;          // 1024 until start-up
extern float WIN_HEIGHT;         // 768 until start-up
extern tess::Size WINSIZE;       // 0 by 0 until start-up
extern float LOCAL_SCALE;        // 1
extern tess::Vec2 POS_CENTER;    // (512, 384) until start-up
extern float LEFT_WIDTH;
extern float CONTROL_WIDTH;
extern float fMenuLayerWidth;
extern float fPopMessageBoxWidth;
extern float STATUS_BAR_HEIGHT;
extern float fTopBarHeight;      // 80
extern int BUTTON_HIGHT;         // 80
extern int BUTTON_MARGIN;        // 60
extern int UI_MARGIN;            // 30
extern float scaleFactor;        // 1
extern bool isHomeButtonLeft;    // true
extern int iViewDirect;          // 4 portrait; 1 and 2 the landscape directions

// ---------------------------------------------------------------------------
// Fonts and sizes

extern const char* FONT_Regular; // "fonts/arial.ttf"
extern float app_size_small;     // 22
extern float app_size_large;     // 32

// ---------------------------------------------------------------------------
// Theme

extern std::string AppBackGround;        // "background.png"
extern std::string AppButtonBG;          // "buttonbg.png"
extern tess::Color3B AppButtonColor;     // (202, 203, 204)
extern tess::Color4B AppButtonColor4B;   // (202, 203, 204, 255)
extern tess::Color3B AppFontColor;       // white from start-up on
extern tess::Color3B AppLineColor;       // white from start-up on
extern tess::Color4B AppFontColor4B;     // white from start-up on
extern tess::Color4B AppLineColor4B;     // white from start-up on
extern tess::Color4B AppFontBlackColor4B; // white from start-up on
extern tess::Color4B AppFontGrayColor4B;  // white from start-up on

// ---------------------------------------------------------------------------
// Version

extern std::string VERSION; // "1.0.25"
extern std::string BUILD;   // "2018082201"

// ---------------------------------------------------------------------------
// Life-cycle flags and camera-mode measurements

extern std::atomic<bool> isBackgroud;
extern std::atomic<bool> isStopEncoder;
extern bool Hide_Status;
extern int64_t UTIME_ENTER_BACKGROUND; // Unix seconds, 0 in the foreground
extern std::atomic<int> FRAME_RATE;    // frames per second over 5 s
extern std::atomic<int> BIT_RATE;      // kilobits per second over 5 s
extern bool USER_TVPLAY;
extern int REMOTE_CONNECT;             // 0 automatic, 2 local network, else remote

// ---------------------------------------------------------------------------
// Values handed between screens

extern bool isFirstLoad;   // true
extern int CUR_GIFT;       // 2
extern bool SHOW_ALERM;
extern bool SHOW_DOORBELL;
extern int CAMERAID;

// ---------------------------------------------------------------------------
// Read by nothing

extern bool IOS_PAY_PRODUCTION;
extern int VIDEO_QUALITY;
extern bool showMessageImmediately;
extern std::string DEVICE_TOKEN_CODE;
extern std::string ANDROID_SENDER_ID;
extern std::string AppLogo;
extern std::string AppLoginLogo;
extern std::string AppLoginBackGround;
extern tess::Color3B UrgentColor;
extern tess::Color3B WarningColor;
extern tess::Color4B UrgentColor4B;
extern tess::Color4B WarningColor4B;
extern std::string KEYHOLD_ID;
extern std::string CAINFO_FILE_LOCATION;
extern std::string SERVICE_KEY;
extern bool isShowMessage;
extern bool hasAddPushMessage;
extern int pushMessageCount;
extern int M_FRAME_RATE;
extern int BRIGHTNESS;
extern int NETWORK_STATUS;

// ---------------------------------------------------------------------------
// The local test object store: base addresses ending in the bucket's name,
// copied from the settings "fake_s3_bucket" and "fake_s3_bucket2"; empty
// (no test store) by default. Main thread only.

extern std::string fake_s3_bucket;  // ".../s3bkt"
extern std::string fake_s3_bucket2; // ".../<host-style bucket name>"
