// The application shell: the one object per process that stands for the
// running program, and its frame loop.
//
// The program's delegate derives from Application and supplies the start-up
// (applicationDidFinishLaunching) and the reactions to the window being
// minimised and restored. run() launches the delegate, then on the main
// thread lets the Director do one frame, polls the window's events and
// sleeps out the rest of the frame interval (whole milliseconds), until the
// window is to close or an end is asked for (requestEnd: a termination
// signal); then it shuts the Director down, the same way in both cases. It
// returns the process's exit status: 1 when launching failed, else 0.
//
// The shell also answers the platform questions (platform code, the user's
// language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order),
// opens web addresses with the desktop's opener and keeps a resource root
// and a start-up script name.
//
// Opening a web address is the program's one way to the browser (the
// Utils and link-hook callers forward here). Only an address that passes
// isWebAddress is opened: xdg-open, found on PATH, gets it as its only
// argument, with no shell between. The opener is started as a grandchild
// (fork, fork, exec) whose parent ends at once, so the init process reaps
// it; this process waits only until the opener's program is running, and
// no thread is left behind.
//
// Main thread only, but for requestEnd. A second application object, destroying one that is
// not the instance, or asking for the instance before one exists are
// logged broken preconditions.
#pragma once

#include <atomic>

#include <cstdint>
#include <string>

namespace tess {

enum class TargetPlatform : int {
    OS_WINDOWS = 0,
    OS_LINUX = 1,
    OS_MAC = 2,
    OS_ANDROID = 3,
    OS_IPHONE = 4,
    OS_IPAD = 5,
    OS_BLACKBERRY = 6,
    OS_NACL = 7,
    OS_EMSCRIPTEN = 8,
    OS_TIZEN = 9,
    OS_WINRT = 10,
    OS_WP8 = 11,
};

enum class SystemLanguage : int {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
    TURKISH = 15,
    UKRAINIAN = 16,
    ROMANIAN = 17,
    BULGARIAN = 18,
};

class ApplicationProtocol {
public:
    // Destroys the script-engine manager, then the autorelease pools.
    virtual ~ApplicationProtocol();
    // The delegate's start-up; false stops the program.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The window's display went away: the process ends once this returns,
    // without the run loop's end. What runs on threads of its own is
    // ended here; nothing may draw or touch the window.
    virtual void applicationDisplayLost() {}
    // The frame loop has ended because the window closed or an end was
    // asked for (requestEnd), and the Director is about to shut down: what
    // runs on threads of its own ends here, while the scenes still exist.
    virtual void applicationWillEnd() {}
    // Seconds per frame of the run loop.
    virtual void setAnimationInterval(float interval) = 0;
    // Chooses the GL context attributes before the window opens.
    virtual void initGLContextAttrs() {}
    virtual SystemLanguage getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual TargetPlatform getTargetPlatform() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol {
public:
    // Frame interval at construction, in milliseconds.
    static constexpr int64_t kDefaultFrameIntervalMs = 16;
    // The longest wait for events while nothing changes, in seconds. The
    // Director is told each wait (Director::setIdleWait), so a tick that
    // wakes late from it keeps its time.
    static constexpr float kLongestIdleWait = 0.15f;

    Application();
    ~Application() override;

    // The frame loop; 1 when launching failed, 0 after the window closed
    // or an asked-for end.
    int run();
    // Asks the frame loop to end at its next turn as when the window is
    // closed; `signal` is the signal that asked, for the log (0: none).
    // Only sets a flag, so a signal handler on any thread may call it.
    static void requestEnd(int signal);
    static bool endRequested() { return endSignal.load() >= 0; }

    static Application* getInstance();
    // The application, or null while none is made (the engine run by tests,
    // or before start-up): for callers to whom both are normal.
    static Application* getInstanceIfMade() { return sm_pSharedApplication; }
    static Application* sharedApplication() { return getInstance(); }

    // interval × 1000 in single precision, truncated to whole milliseconds.
    void setAnimationInterval(float interval) override;
    int64_t getAnimationIntervalMs() const { return _animationInterval; }
    // The platform code the service knows this program by (its macOS code).
    TargetPlatform getTargetPlatform() override;
    SystemLanguage getCurrentLanguage() override;
    // The first two letters of the language; the text changes at the next call.
    const char* getCurrentLanguageCode() override;
    // openWebAddress: the application object's way in.
    bool openURL(const std::string& url) override;
    // True when the address is http or https (any case) with a host, and
    // holds no blank and no control character: nothing a browser could take
    // for a local file or a script, nor a program for an option or a second
    // argument.
    [[nodiscard]] static bool isWebAddress(const std::string& url);
    // Hands a web address to the desktop's opener; true when the opener's
    // program started. Logs "openURL: not an http or https address; nothing
    // opened" for a refused address and "openURL: xdg-open could not be
    // started" when no opener runs. Needs no application object.
    static bool openWebAddress(const std::string& url);

    // Stored with a trailing "/" and put first among the search paths.
    void setResourceRootPath(const std::string& rootResDir);
    const std::string& getResourceRootPath() const { return _resourceRootPath; }
    // Stored with every backslash turned into "/".
    void setStartupScriptFilename(const std::string& startupScriptFile);
    const std::string& getStartupScriptFilename() const { return _startupScriptFilename; }

    // The language component ("zh" of "zh_CN.UTF-8") of the user's
    // preferred locale, from the environment; empty when none is set.
    static std::string preferredLanguageTag();
    // The code of a language tag: the table's entry, English for the rest.
    static SystemLanguage languageForTag(const std::string& tag);
    // Milliseconds of the wall clock, truncated toward zero.
    static int64_t getCurrentMillSecond();
    // The idle part of the loop's wait after a tick, in seconds: the wait
    // until the next tick has work (untilNextTick) beyond the rest of the
    // frame interval (frameRest, negative when the tick took longer).
    static double idleWait(double frameRest, double untilNextTick);

protected:
    // Set from the console thread too (Director::startAnimation).
    std::atomic<int64_t> _animationInterval{kDefaultFrameIntervalMs};
    std::string _resourceRootPath;
    std::string _startupScriptFilename;

    static Application* sm_pSharedApplication;
    // -1 until requestEnd, then the signal it gave.
    static std::atomic<int> endSignal;
    static_assert(std::atomic<int>::is_always_lock_free, "requestEnd must be safe in a signal handler");
};

// A warning alert: here a log line and a line on standard error. A null
// title shows the message alone.
void MessageBox(const char* msg, const char* title);
// The text and a line feed on standard output.
void LuaLog(const char* format);

} // namespace tess
