#include "engine/platform/Application.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ScriptSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tess {

namespace {

constexpr const char* kBrowserOpener = "xdg-open";
// Searched for the opener when PATH is unset.
constexpr const char* kDefaultProgramPath = "/bin:/usr/bin";
// The exit status of an opener child whose program could not be run.
constexpr int kOpenerFailedStatus = 127;
// The environment variables that name the user's language, first wins.
constexpr const char* kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

struct LanguageEntry {
    const char* tag;
    SystemLanguage language;
};
// Compared in this order.
constexpr LanguageEntry kLanguages[] = {
    {"zh", SystemLanguage::CHINESE},    {"en", SystemLanguage::ENGLISH},
    {"fr", SystemLanguage::FRENCH},     {"it", SystemLanguage::ITALIAN},
    {"de", SystemLanguage::GERMAN},     {"es", SystemLanguage::SPANISH},
    {"nl", SystemLanguage::DUTCH},      {"ru", SystemLanguage::RUSSIAN},
    {"ko", SystemLanguage::KOREAN},     {"ja", SystemLanguage::JAPANESE},
    {"hu", SystemLanguage::HUNGARIAN},  {"pt", SystemLanguage::PORTUGUESE},
    {"ar", SystemLanguage::ARABIC},     {"nb", SystemLanguage::NORWEGIAN},
    {"pl", SystemLanguage::POLISH},     {"tr", SystemLanguage::TURKISH},
    {"uk", SystemLanguage::UKRAINIAN},  {"ro", SystemLanguage::ROMANIAN},
    {"bg", SystemLanguage::BULGARIAN},
};

// Where the opener may be, in PATH's order, as the exec family searches:
// an empty entry is the working folder, and an unset PATH is the system's
// default one. Built before the fork, since the child may not allocate.
std::vector<std::string> programCandidates(const char* program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : kDefaultProgramPath;
    std::vector<std::string> candidates;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        candidates.push_back((folder.empty() ? std::string(".") : folder) + "/" + program);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return candidates;
}

// Between fork and exec a child of this (threaded) process may call only
// async-signal-safe functions; _Fork is the fork that runs no fork handlers.
[[noreturn]] void startOpenerAndLeave(const std::vector<const char*>& paths, char* const argv[], char* const envp[],
                                      int report) {
    const pid_t opener = _Fork();
    if (opener == 0) {
        for (const char* candidate : paths) {
            execve(candidate, argv, envp);
        }
        const int error = errno;
        (void)!write(report, &error, sizeof(error));
        _exit(kOpenerFailedStatus);
    }
    if (opener < 0) {
        const int error = errno;
        (void)!write(report, &error, sizeof(error));
    }
    _exit(0);
}

} // namespace

// ---- ApplicationProtocol ----

ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

// ---- Application ----

Application* Application::sm_pSharedApplication = nullptr;
std::atomic<int> Application::endSignal{-1};

void Application::requestEnd(int signal) {
    endSignal.store(signal < 0 ? 0 : signal);
}

Application::Application() {
    TESS_CHECK(sm_pSharedApplication == nullptr, "sm_pSharedApplication already exist");
    sm_pSharedApplication = this;
    GLViewHooks& hooks = GLView::hooks();
    hooks.didEnterBackground = [] {
        if (sm_pSharedApplication) {
            sm_pSharedApplication->applicationDidEnterBackground();
        }
    };
    hooks.willEnterForeground = [] {
        if (sm_pSharedApplication) {
            sm_pSharedApplication->applicationWillEnterForeground();
        }
    };
    hooks.displayLost = [] {
        if (sm_pSharedApplication) {
            sm_pSharedApplication->applicationDisplayLost();
        }
    };
}

Application::~Application() {
    TESS_CHECK(sm_pSharedApplication == this, "sm_pSharedApplication != this");
    sm_pSharedApplication = nullptr;
}

Application* Application::getInstance() {
    TESS_CHECK(sm_pSharedApplication != nullptr, "sm_pSharedApplication not set", nullptr);
    return sm_pSharedApplication;
}

int64_t Application::getCurrentMillSecond() {
    const Clock::WallTime now = Clock::wallNow();
    const double millis = static_cast<double>(now.seconds) * 1000.0 +
                          static_cast<double>(now.microseconds) * 0.001;
    return static_cast<int64_t>(millis);
}

double Application::idleWait(double frameRest, double untilNextTick) {
    return std::max(0.0, untilNextTick - std::max(frameRest, 0.0));
}

int Application::run() {
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) {
        return 1;
    }

    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    // A start-up that opened no window has nothing to run.
    TESS_CHECK(glview != nullptr, "applicationDidFinishLaunching must attach a GL view", 1);
    // Outlives the Director's own release of the view at its purge.
    glview->retain();

    while (!glview->windowShouldClose()) {
        if (endRequested()) {
            tess::log("Application: signal %d asks the program to end; it ends as when its window closes",
                endSignal.load());
            break;
        }
        const int64_t start = getCurrentMillSecond();
        const bool drawn = director->mainLoopIfChanged();
        glview->pollEvents();
        if (glview->windowShouldClose()) {
            break; // the Director was purged
        }
        const int64_t finish = getCurrentMillSecond();
        const int64_t spent = finish - start;
        const int64_t interval = _animationInterval.load();
        const double rest = static_cast<double>(interval - spent) / 1000.0;
        // Until the next tick has work (at once while something is drawn
        // frame by frame): wait for input, for work from another thread or
        // for the scheduler's next timer, but never tick more often than the
        // frame interval allows.
        const double until = static_cast<double>(director->secondsUntilNextTick(kLongestIdleWait));
        director->setIdleWait(static_cast<float>(idleWait(rest, until)));
        if (drawn) {
            if (rest > 0.0) {
                usleep(static_cast<useconds_t>((interval - spent) * 1000));
            }
            if (until > rest) {
                glview->waitEvents(until - std::max(rest, 0.0));
            }
            continue;
        }
        const double wait = std::max(rest, until);
        if (wait > 0.0) {
            glview->waitEvents(wait);
        }
    }

    // The user closed the window while it still existed, or an end was
    // asked for: the Director has not been purged yet (a purge ends the
    // view, which drops its window).
    tess::log("Application: the frame loop has ended; the Director shuts down");
    if (glview->isOpenGLReady()) {
        applicationWillEnd();
        director->end();
        director->mainLoop();
    }
    glview->release();
    return 0;
}

void Application::setAnimationInterval(float interval) {
    _animationInterval = static_cast<int64_t>(interval * 1000.0f);
}

TargetPlatform Application::getTargetPlatform() {
    return TargetPlatform::OS_MAC;
}

std::string Application::preferredLanguageTag() {
    for (const char* variable : kLanguageVariables) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string text = value;
        // LANGUAGE is a list ("de_DE:en"): its first entry is the preference.
        text = text.substr(0, text.find(':'));
        if (text.empty()) {
            continue;
        }
        return text.substr(0, text.find_first_of("_.@-"));
    }
    return std::string();
}

SystemLanguage Application::languageForTag(const std::string& tag) {
    for (const LanguageEntry& entry : kLanguages) {
        if (tag == entry.tag) {
            return entry.language;
        }
    }
    return SystemLanguage::ENGLISH;
}

SystemLanguage Application::getCurrentLanguage() {
    return languageForTag(preferredLanguageTag());
}

const char* Application::getCurrentLanguageCode() {
    static char code[3] = {0};
    const std::string tag = preferredLanguageTag();
    std::strncpy(code, tag.c_str(), 2);
    code[2] = '\0';
    return code;
}

bool Application::openURL(const std::string& url) {
    return openWebAddress(url);
}

bool Application::isWebAddress(const std::string& url) {
    for (const unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    const std::string::size_type colon = url.find("://");
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") {
        return false;
    }
    const std::string::size_type hostStart = colon + 3;
    const std::string::size_type hostEnd = url.find_first_of("/?#", hostStart);
    const std::string authority =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    const std::string::size_type at = authority.rfind('@');
    const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

bool Application::openWebAddress(const std::string& url) {
    if (!isWebAddress(url)) {
        log("openURL: not an http or https address; nothing opened");
        return false;
    }
    const std::vector<std::string> candidates = programCandidates(kBrowserOpener);
    std::vector<const char*> paths;
    for (const std::string& candidate : candidates) {
        paths.push_back(candidate.c_str());
    }
    std::string program = kBrowserOpener;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    char** envp = environ;

    // The opener's errno comes back through this pipe when its program
    // cannot run; a successful exec closes it empty.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        log("openURL: %s could not be started", kBrowserOpener);
        return false;
    }
    const pid_t middle = fork();
    if (middle == 0) {
        close(report[0]);
        startOpenerAndLeave(paths, argv, envp, report[1]);
    }
    close(report[1]);
    bool started = false;
    if (middle > 0) {
        int status = 0;
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got = 0;
        while ((got = read(report[0], &error, sizeof(error))) < 0 && errno == EINTR) {
        }
        started = got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    close(report[0]);
    if (!started) {
        log("openURL: %s could not be started", kBrowserOpener);
    }
    return started;
}

void Application::setResourceRootPath(const std::string& rootResDir) {
    _resourceRootPath = rootResDir;
    if (_resourceRootPath.empty() || _resourceRootPath.back() != '/') {
        _resourceRootPath += '/';
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    std::vector<std::string> searchPaths = fileUtils->getSearchPaths();
    searchPaths.insert(searchPaths.begin(), _resourceRootPath);
    fileUtils->setSearchPaths(searchPaths);
}

void Application::setStartupScriptFilename(const std::string& startupScriptFile) {
    _startupScriptFilename = startupScriptFile;
    std::replace(_startupScriptFilename.begin(), _startupScriptFilename.end(), '\\', '/');
}

// ---- alerts and raw lines ----

void MessageBox(const char* msg, const char* title) {
    const char* message = msg ? msg : "";
    if (title) {
        log("%s: %s", title, message);
        std::fprintf(stderr, "%s: %s\n", title, message);
    } else {
        log("%s", message);
        std::fprintf(stderr, "%s\n", message);
    }
}

void LuaLog(const char* format) {
    std::puts(format ? format : "");
}

} // namespace tess
