#include "app/shell/AppDelegate.h"

#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "app/common/Globals.h"
#include "app/common/KeptRecordings.h"
#include "app/common/KeyPair.h"
#include "app/common/ProgramEnd.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/ProcessLink.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/shell/StartNotice.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"

#include <clocale>
#include <csignal>
#include <signal.h>
#include <cstdlib>
#include <ctime>

namespace {

// The window's size, a file-level constant of the delegate.
const tess::Size designResolutionSize(AppDelegate::kWindowWidth, AppDelegate::kWindowHeight);

constexpr const char* kPlatformNames[] = {"windows", "linux",      "mac",   "android", "iphone", "ipad",
                                          "blackberry", "nacl",    "emscripten", "tizen", "winrt", "wp8"};
constexpr const char* kLanguageNames[] = {"english", "chinese",   "french",     "italian", "german",
                                          "spanish", "dutch",     "russian",    "korean",  "japanese",
                                          "hungarian", "portuguese", "arabic", "norwegian", "polish"};

tess::UserDefault* settings() { return tess::UserDefault::getInstance(); }

void onEndSignal(int signal) {
    tess::Application::requestEnd(signal);
}

} // namespace

AppDelegate::~AppDelegate() {
    // The program's end: the server link's threads end before the
    // process's static objects go.
    netlink::endProcessLink();
}

void AppDelegate::catchEndSignals() {
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // The first asks for the orderly end; the handler then gives way, so a
    // second signal ends a program whose main thread does not come round.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT}) {
        if (sigaction(signal, &action, nullptr) != 0) {
            tess::log("AppDelegate: signal %d keeps its default action", signal);
        }
    }
}

void AppDelegate::initGLContextAttrs() {
    tess::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    tess::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    std::signal(SIGPIPE, SIG_IGN);
    catchEndSignals();
    initDevice();
    initDirector();
    if (tess::Director::getInstance()->getOpenGLView() == nullptr) {
        // No window: nothing can be shown, and the run loop ends at once.
        return true;
    }
    initPlatformInfo();
    initLanguageType();
    initSearchPath();
    initNetWork();
    Language::getInstance();
    initFirstRun();

    setApplicationColours();
    runFirstScene();
    saveKeptRecordings();
    return true;
}

void AppDelegate::saveKeptRecordings() {
    tess::RefPtr<tess::Scheduler> scheduler = tess::Director::getInstance()->getScheduler();
    (void)keptrecordings::saveToAlbum(WRITABLEPATH, [scheduler](size_t saved) {
        scheduler->performFunctionInMainThread([saved] {
            tess::log("Kept recordings saved to the album: %zu", saved);
            if (saved > 0) {
                shell::showStartNotice(Language::GetShowStringByKey(kTextVideoSavedToAlbum));
            }
        });
    });
}

void AppDelegate::setApplicationColours() {
    AppFontColor = tess::Color3B::WHITE;
    AppLineColor = tess::Color3B::WHITE;
    AppFontColor4B = tess::Color4B::WHITE;
    AppLineColor4B = tess::Color4B::WHITE;
    AppFontBlackColor4B = tess::Color4B::WHITE;
    AppFontGrayColor4B = tess::Color4B::WHITE;
}

void AppDelegate::initDevice() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    tess::Device::setKeepScreenOn(true);
    tess::Device::setAccelerometerEnabled(true);
    tess::Device::setAccelerometerInterval(kFrameInterval);
}

bool AppDelegate::designResolutionFor(const tess::Size& windowSize, tess::Size* design) {
    const float proportional = kDesignWidth * windowSize.height / windowSize.width;
    if (kMinDesignHeight > proportional) {
        *design = tess::Size(kDesignWidth, kMinDesignHeight);
        return true;
    }
    *design = tess::Size(kDesignWidth, proportional);
    return false;
}

void AppDelegate::setWindowMetrics(const tess::Size& designSize) {
    const float width = designSize.width;
    const float height = designSize.height;
    WIN_WIDTH = width;
    WIN_HEIGHT = height;
    WINSIZE = tess::Size(width, height);
    LEFT_WIDTH = (width - 1024.0f) / 2.0f;
    POS_CENTER = tess::Vec2(width * 0.5f, height * 0.5f);
    fMenuLayerWidth = width * 0.5f;
    CONTROL_WIDTH = width / 3.0f;
    LOCAL_SCALE = height / 1136.0f;
    STATUS_BAR_HEIGHT = 0.0f;
    tess::log("STATUS_BAR_HEIGHT %f", static_cast<double>(STATUS_BAR_HEIGHT));
    fPopMessageBoxWidth = width - 80.0f;
    if (width > height) {
        fPopMessageBoxWidth = width * 0.5f;
    }
}

void AppDelegate::initDirector() {
    tess::Director* director = tess::Director::getInstance();
    if (director->getOpenGLView() == nullptr) {
        tess::GLView* view = tess::GLViewImpl::createWithRect(
            kWindowTitle, tess::Rect(0, 0, designResolutionSize.width, designResolutionSize.height), 1.0f);
        if (view == nullptr) {
            tess::log("AppDelegate: the window could not be opened");
            return;
        }
        director->setOpenGLView(view);
    }
    tess::GLView* view = director->getOpenGLView();
    tess::Size design;
    const bool stretched = designResolutionFor(director->getWinSize(), &design);
    view->setDesignResolutionSize(design.width, design.height,
                                  stretched ? tess::ResolutionPolicy::EXACT_FIT : tess::ResolutionPolicy::SHOW_ALL);
    setWindowMetrics(director->getWinSize());
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    director->setDepthTest(false);
}

std::string AppDelegate::platformName(int code, std::string* pushTypeOut) {
    if (code == static_cast<int>(tess::TargetPlatform::OS_ANDROID)) {
        *pushTypeOut = "android";
    } else if (code == static_cast<int>(tess::TargetPlatform::OS_IPHONE) ||
               code == static_cast<int>(tess::TargetPlatform::OS_IPAD)) {
        *pushTypeOut = "ios";
    }
    constexpr int count = static_cast<int>(sizeof(kPlatformNames) / sizeof(kPlatformNames[0]));
    return code >= 0 && code < count ? kPlatformNames[code] : "other";
}

std::string AppDelegate::languageName(int code) {
    constexpr int count = static_cast<int>(sizeof(kLanguageNames) / sizeof(kLanguageNames[0]));
    return code >= 0 && code < count ? kLanguageNames[code] : "other";
}

void AppDelegate::initPlatformInfo() {
    PLATFORM_TYPE = platformName(static_cast<int>(getTargetPlatform()), &pushType);
}

void AppDelegate::initLanguageType() {
    std::setlocale(LC_CTYPE, "chs");
    LANGUAGE_TYPE = languageName(static_cast<int>(getCurrentLanguage()));
}

void AppDelegate::initSearchPath() {
    WRITABLEPATH = tess::FileUtils::getInstance()->getWritablePath();
    // A folder an older version made open to others is closed again.
    if (!tess::FileUtils::getInstance()->createPrivateDirectory(WRITABLEPATH)) {
        tess::log("WRITABLEPATH %s cannot be made private", WRITABLEPATH.c_str());
    }
    tess::log("WRITABLEPATH %s", WRITABLEPATH.c_str());
    tess::log("APPBUNDLEPATH %s", APPBUNDLEPATH.c_str());
}

void AppDelegate::loadRegisterServer() {
    REGISTER_SERVERR_DOMAIN = settings()->getStringForKey(kRegisterHostSetting, REGISTER_SERVERR_DOMAIN);
    REGISTER_SERVERR_IP = settings()->getStringForKey(kRegisterAddressSetting, REGISTER_SERVERR_IP);
    const int port = settings()->getIntegerForKey(kRegisterPortSetting, REGISTER_SERVERR_PORT);
    if (port >= 1 && port <= 65535) {
        REGISTER_SERVERR_PORT = static_cast<uint16_t>(port);
    } else {
        tess::log("%s %d is outside 1-65535; %u is used", kRegisterPortSetting, port,
                  static_cast<unsigned>(REGISTER_SERVERR_PORT));
    }
}

void AppDelegate::initNetWork() {
    loadRegisterServer();
    SRCADDRID = static_cast<uint32_t>(settings()->getIntegerForKey("SRC", 0));
    setServerEndpoint(REGISTER_SERVERR_DOMAIN, REGISTER_SERVERR_PORT);
    tess::log("!!!!!!!!!!!! ########## SRCADDRID %d ##########\n", static_cast<int>(SRCADDRID.load()));
    if (SRCADDRID == 0) {
        tess::log("Mode %d UserId %d AppserverIp %s AppserverPort %d", settings()->getIntegerForKey("Mode", 0),
                  settings()->getIntegerForKey("UserId", 0), settings()->getStringForKey("AppserverIp", "").c_str(),
                  settings()->getIntegerForKey("AppserverPort", 0));
    }

    // The link reaches the shell and the account store through the hooks
    // their areas registered before the application ran (app/main.cpp);
    // both tick on the Director's scheduler.
    tess::Scheduler* scheduler = tess::Director::getInstance()->getScheduler();
    qel::EventCustonListenerManager::setDefaultScheduler(scheduler);
    AccountData::setDefaultScheduler(scheduler);
    AccountData::getInstance();
    netlink::startSessionManager(scheduler);
    if (shell::registry().startZWaveModel) {
        shell::registry().startZWaveModel();
    }
}

bool AppDelegate::initFirstRun() {
    const bool firstRun = settings()->getBoolForKey("isFirstRun", true);
    if (!firstRun) {
        importLegacyKeyFiles(WRITABLEPATH);
    }
    const bool keyHeld = !QelUtils::UserGetStringForKey("privateKey").empty();
    if (keyHeld) {
        if (firstRun) {
            // The settings were lost, the secret store was not: the key the
            // server knows this installation by stays.
            tess::log("initFirstRun: the stored private key is kept");
        }
        if (QelUtils::UserGetStringForKey("publicKey").empty()) {
            restorePublicKey();
        }
        if (firstRun) {
            settings()->setBoolForKey("isFirstRun", false);
            settings()->flush();
        }
        return firstRun;
    }
    if (!firstRun) {
        tess::log("initFirstRun: the private key is lost; a new key pair is made");
    }
    // A run whose key pair could not be made stays as it was, so the next
    // start tries again: the pair is made nowhere else.
    bool made = false;
    for (int attempt = 1; attempt <= kKeyGenerationAttempts && !made; ++attempt) {
        made = generateRSAkey();
        if (!made) {
            tess::log("initFirstRun: key pair attempt %d failed", attempt);
        }
    }
    if (made) {
        if (!firstRun) {
            // The device key the server holds was made for the lost key.
            settings()->setBoolForKey(kKeyPairRenewedSetting, true);
        }
        settings()->setBoolForKey("isFirstRun", false);
        settings()->flush();
    }
    return firstRun;
}

void AppDelegate::runFirstScene() {
    const int mode = settings()->getIntegerForKey("Mode", 0);
    const int userId = settings()->getIntegerForKey("UserId", 0);
    const std::string token = account::secrets::read("Token");
    const bool showTutorial = settings()->getBoolForKey("isShowTutorial", true);
    shell::ShellRegistry& pages = shell::registry();

    tess::Scene* scene = nullptr;
    if (mode != 0 && userId != 0 && !token.empty()) {
        if (pages.setLoginMode) {
            pages.setLoginMode(mode);
        }
        scene = pages.autoLoginScene ? pages.autoLoginScene(mode, userId, token) : nullptr;
    } else if (!showTutorial) {
        if (pages.setLoginMode) {
            pages.setLoginMode(1);
        }
        scene = pages.loginScene ? pages.loginScene() : nullptr;
    } else {
        AccountData::getInstance()->setIsFirstLogin(true);
        if (pages.setLoginMode) {
            pages.setLoginMode(1);
        }
        tess::Node* tutorial = pages.tutorialPage ? pages.tutorialPage(WINSIZE, false) : nullptr;
        if (tutorial != nullptr) {
            scene = tess::Scene::create();
            if (scene != nullptr) {
                scene->addChild(tutorial);
            }
        }
    }
    if (scene == nullptr) {
        // The sign-in area is not there: the window shows an empty scene.
        tess::log("AppDelegate: no first scene is registered");
        scene = tess::Scene::create();
    }
    tess::Director::getInstance()->runWithScene(scene);
}

namespace {

// Camera and hub mode: this computer is one of the account's devices, which
// keep capturing, recording, answering and linked while minimised.
bool isDeviceMode() {
    const int mode = AccountData::getInstance()->getCurMode();
    return mode == 2 || mode == 3;
}

} // namespace

void AppDelegate::applicationDidEnterBackground() {
    tess::log("AppDelegate::applicationDidEnterBackground()");
    if (isDeviceMode()) {
        // Only the preview rests: the frame loop (the tick, the link's work,
        // the server-frame bus) and the link stay as they are.
        tess::log("AppDelegate: device mode keeps running in the background");
        if (const std::function<void(bool)>& pause = shell::registry().pauseDevicePreview) {
            pause(true);
        }
        return;
    }
    // The viewer draws nothing to see while minimised, but it keeps
    // listening at the slow frame interval of a paused Director: the link,
    // the server-frame bus and the alarm overlay's siren go on, so that an
    // alarm raised meanwhile sounds at once.
    tess::Director* director = tess::Director::getInstance();
    if (m_foregroundInterval == 0.0f) {
        m_foregroundInterval = director->getAnimationInterval();
    }
    director->setAnimationInterval(tess::Director::kPausedAnimationInterval);
    isBackgroud = true;
    isStopEncoder = true;
    Hide_Status = true;
    UTIME_ENTER_BACKGROUND = tess::Clock::wallNow().seconds;
}

void AppDelegate::applicationWillEnterForeground() {
    tess::log("AppDelegate::applicationWillEnterForeground()");
    if (isDeviceMode() && !isBackgroud) {
        if (const std::function<void(bool)>& pause = shell::registry().pauseDevicePreview) {
            pause(false);
        }
        netlink::checkNetworkStatus();
        return;
    }
    tess::Director* director = tess::Director::getInstance();
    if (m_foregroundInterval != 0.0f) {
        director->setAnimationInterval(m_foregroundInterval);
        m_foregroundInterval = 0.0f;
    }
    director->resume();
    director->startAnimation();
    isBackgroud = false;
    netlink::checkNetworkStatus();
    UTIME_ENTER_BACKGROUND = 0;
}

void AppDelegate::applicationWillEnd() {
    tess::log("AppDelegate: the program ends; device mode's threads end before the pages");
    if (const std::function<void()>& end = shell::registry().endDeviceMode) {
        end();
    }
    // No frame follows: what the pages owe the program (ProgramEnd.h) and
    // the boxes up end now, while the pages still stand, and what their
    // close does for the program (a request, a sign-out) is done; the link
    // writes their requests as they are sent.
    netlink::endsWithTheProgram();
    programend::endNow();
    PopListView::endWithTheProgram(tess::Director::getInstance()->getRunningScene());
}

void AppDelegate::applicationDisplayLost() {
    tess::log("AppDelegate: the display is gone; camera mode and the link end");
    if (const std::function<void()>& end = shell::registry().endDeviceMode) {
        end();
    }
    netlink::endProcessLink();
}
