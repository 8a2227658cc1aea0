// The application delegate: the program's start-up and its reactions to the
// window being minimised and restored.
//
// The engine's Application::run asks it for the GL context attributes, then
// runs applicationDidFinishLaunching once before the first frame: broken
// pipes ignored, the random generator seeded, the "Velloria" window of 525
// by 700 points opened with its 640-unit design resolution, the window
// metrics every page lays out with (WINSIZE and its siblings), the platform
// and language names, the writable path, the network (the registration
// server from the settings, the account store, the server-selection manager
// and the Z-Wave model), the text tables, the account key pair on the first
// run, the six white application colours, and the first scene: silent
// re-login, the sign-in screen or the first-start tutorial, as the saved
// "Mode", "UserId", "Token" and "isShowTutorial" choose (the makers come
// from the sign-in area through the shell registry; without them an empty
// scene runs).
//
// The registration server is a setting a user can change: "RegisterServerHost"
// (host name, default the built-in domain), "RegisterServerAddress" (the
// numeric address tried when the host name does not resolve, default the
// built-in address) and "RegisterServerPort" (default 18004).
//
// A termination request (SIGTERM from a logout or a service manager,
// SIGINT from a terminal) ends the program as closing its window does: the
// handler only asks the run loop to end, and the shut-down (the pages with
// camera mode's and the hub's threads, then the server link) runs on the
// main thread; a second such signal ends the process at once.
//
// Main thread only. isBackgroud and isStopEncoder are atomics because
// camera mode's capture thread reads them.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/platform/Application.h"

#include <cstdint>
#include <string>

class AppDelegate : public tess::Application {
public:
    // The window's size in points and the design width.
    static constexpr float kWindowWidth = 525.0f;
    static constexpr float kWindowHeight = 700.0f;
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kMinDesignHeight = 853.0f;
    static constexpr float kFrameInterval = 1.0f / 60.0f; // seconds
    static constexpr const char* kWindowTitle = "Velloria";
    // Attempts at making the key pair before a run gives up until the next.
    static constexpr int kKeyGenerationAttempts = 3;

    // Settings of the registration server.
    static constexpr const char* kRegisterHostSetting = "RegisterServerHost";
    static constexpr const char* kRegisterAddressSetting = "RegisterServerAddress";
    static constexpr const char* kRegisterPortSetting = "RegisterServerPort";

    AppDelegate() = default;
    // Stops the server link's threads, so none runs on while the process's
    // static objects go away after main.
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    // The start-up sequence; true on every path.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The display went away: camera mode's threads and the server link end
    // as at the program's normal end, before the process does.
    void applicationDisplayLost() override;
    // The window closed or a termination signal came: camera mode's and the
    // hub's threads end before the pages go, then the boxes up, whose close
    // work is done then; the link ends after them, having sent what the
    // boxes owe the signed-in session.
    void applicationWillEnd() override;

    // The start-up steps, in the order applicationDidFinishLaunching runs them.
    static void catchEndSignals();
    void initDevice();
    void initDirector();
    void initPlatformInfo();
    void initLanguageType();
    void initSearchPath();
    void initNetWork();
    // The "isFirstRun" value found (true on a first run).
    bool initFirstRun();
    void runFirstScene();
    // Recordings a kill cut short go to the album; the user is told once.
    void saveKeptRecordings();

    // The metrics of a design size: WIN_WIDTH, WIN_HEIGHT, WINSIZE,
    // LEFT_WIDTH, POS_CENTER, fMenuLayerWidth, CONTROL_WIDTH, LOCAL_SCALE,
    // STATUS_BAR_HEIGHT and fPopMessageBoxWidth.
    static void setWindowMetrics(const tess::Size& designSize);
    // AppFontColor, AppLineColor and the four 4-byte colours, all white.
    static void setApplicationColours();
    // The design resolution for a window of the given size in points:
    // 640 by 853 stretched when the proportional height would be smaller,
    // else 640 by that height shown whole; true for the stretched case.
    static bool designResolutionFor(const tess::Size& windowSize, tess::Size* design);
    // The names of the engine's platform and language codes.
    static std::string platformName(int code, std::string* pushTypeOut);
    static std::string languageName(int code);
    // REGISTER_SERVERR_DOMAIN, REGISTER_SERVERR_IP and REGISTER_SERVERR_PORT
    // from the settings (the built-in values where none is saved or the
    // saved port is outside 1 to 65535).
    static void loadRegisterServer();

private:
    // The frame interval before the window was minimised (0: not minimised
    // in viewer mode).
    float m_foregroundInterval = 0.0f;
};
