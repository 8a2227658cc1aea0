// The application shell without a window: its one instance, the frame
// interval, the language from the environment, the resource root, the
// start-up script name, the browser opener and the alert lines.
#include "engine/platform/Application.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace tess::test {
namespace {

class ShellApp : public Application {
public:
    int backgrounds = 0;
    int foregrounds = 0;
    bool applicationDidFinishLaunching() override {
        steps.push_back("launch");
        return launches;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    void initGLContextAttrs() override { steps.push_back("attrs"); }

    bool launches = true;
    std::vector<std::string> steps;
};

// Sets environment variables for the life of the object and puts the old
// values back afterwards.
class ScopedEnvironment {
public:
    using Values = std::vector<std::pair<std::string, const char*>>;
    explicit ScopedEnvironment(const Values& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            _saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) {
                setenv(name.c_str(), value, 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : _saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

TEST(ApplicationTest, OneInstanceFromConstructionToDestruction) {
    LogCapture log;
    EXPECT_EQ(nullptr, Application::getInstance());
    EXPECT_TRUE(log.contains("Assert failed: sm_pSharedApplication not set"));
    {
        ShellApp app;
        EXPECT_EQ(&app, Application::getInstance());
        EXPECT_EQ(&app, Application::sharedApplication());
        log.clear();
        ShellApp second;
        EXPECT_TRUE(log.contains("Assert failed: sm_pSharedApplication already exist"));
        EXPECT_EQ(&app, Application::getInstance());
        log.clear();
    }
    // The second object's destruction was refused, the first one's cleared it.
    EXPECT_TRUE(log.contains("Assert failed: sm_pSharedApplication != this"));
    log.clear();
    EXPECT_EQ(nullptr, Application::getInstance());
}

TEST(ApplicationTest, TheWindowReachesTheDelegateWhenMinimisedAndRestored) {
    ShellApp app;
    GLView::hooks().didEnterBackground();
    GLView::hooks().willEnterForeground();
    GLView::hooks().willEnterForeground();
    EXPECT_EQ(1, app.backgrounds);
    EXPECT_EQ(2, app.foregrounds);
}

TEST(ApplicationTest, AFailedLaunchReturnsOneWithoutAFrame) {
    ShellApp app;
    app.launches = false;
    EXPECT_EQ(1, app.run());
    EXPECT_EQ(std::vector<std::string>({"attrs", "launch"}), app.steps);
}

TEST(ApplicationTest, FrameIntervalIsTruncatedToWholeMilliseconds) {
    ShellApp app;
    EXPECT_EQ(16, app.getAnimationIntervalMs());
    const struct {
        float seconds;
        int64_t millis;
    } cases[] = {{1.0f / 60.0f, 16}, {0.25f, 250}, {1.0f / 30.0f, 33}, {0.0f, 0}, {0.0159f, 15}};
    for (const auto& c : cases) {
        app.setAnimationInterval(c.seconds);
        EXPECT_EQ(c.millis, app.getAnimationIntervalMs()) << c.seconds;
    }
}

TEST(ApplicationTest, LanguageComesFromTheFirstSetLocaleVariable) {
    ShellApp app;
    EXPECT_EQ(TargetPlatform::OS_MAC, app.getTargetPlatform());
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        SystemLanguage expected;
        const char* code;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", SystemLanguage::CHINESE, "zh"},
        {nullptr, nullptr, nullptr, "zh_TW", SystemLanguage::CHINESE, "zh"},
        {"ja_JP:en_US", nullptr, nullptr, "de_DE.UTF-8", SystemLanguage::JAPANESE, "ja"},
        {"", "fr_FR.UTF-8", "it_IT", "de_DE", SystemLanguage::FRENCH, "fr"},
        {nullptr, nullptr, "it_IT@euro", "de_DE", SystemLanguage::ITALIAN, "it"},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", SystemLanguage::ENGLISH, "en"},
        {nullptr, nullptr, nullptr, "sv_SE.UTF-8", SystemLanguage::ENGLISH, "sv"},
        {nullptr, nullptr, nullptr, "nb_NO", SystemLanguage::NORWEGIAN, "nb"},
        {nullptr, nullptr, nullptr, "bg_BG", SystemLanguage::BULGARIAN, "bg"},
        {nullptr, nullptr, nullptr, "C", SystemLanguage::ENGLISH, "C"},
        {nullptr, nullptr, nullptr, nullptr, SystemLanguage::ENGLISH, ""},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env({{"LANGUAGE", c.language},
                               {"LC_ALL", c.lcAll},
                               {"LC_MESSAGES", c.lcMessages},
                               {"LANG", c.lang}});
        SCOPED_TRACE(std::string(c.lang ? c.lang : "(none)") + " / " + (c.language ? c.language : ""));
        EXPECT_EQ(c.expected, app.getCurrentLanguage());
        EXPECT_STREQ(c.code, app.getCurrentLanguageCode());
    }
}

TEST(ApplicationTest, ResourceRootGoesFirstAmongTheSearchPaths) {
    ShellApp app;
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> before = files->getSearchPaths();

    app.setResourceRootPath("/tmp/res");
    EXPECT_EQ("/tmp/res/", app.getResourceRootPath());
    ASSERT_FALSE(files->getSearchPaths().empty());
    EXPECT_EQ("/tmp/res/", files->getSearchPaths().front());

    app.setResourceRootPath("/tmp/other/");
    EXPECT_EQ("/tmp/other/", app.getResourceRootPath());
    EXPECT_EQ("/tmp/other/", files->getSearchPaths().front());
    files->setSearchPaths(before);
}

TEST(ApplicationTest, StartupScriptNameUsesForwardSlashes) {
    ShellApp app;
    app.setStartupScriptFilename("scripts\\boot\\main.lua");
    EXPECT_EQ("scripts/boot/main.lua", app.getStartupScriptFilename());
}

// A stand-in for the desktop's opener: it writes its arguments to a file.
class OpenURLTest : public TempHomeTest {
protected:
    void SetUp() override {
        bin = home.file("bin");
        ::mkdir(bin.c_str(), 0700);
        record = home.file("opened.txt");
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << "'\n";
        script.close();
        ::chmod((bin + "/xdg-open").c_str(), 0700);
    }
    // What the opener received, waiting for it to finish writing.
    std::string opened() {
        for (int i = 0; i < 200; ++i) {
            std::string text = readFile(record);
            if (!text.empty()) {
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
    std::string bin;
    std::string record;
};

TEST_F(OpenURLTest, WebAddressesGoToTheOpenerAsOneArgument) {
    ShellApp app;
    const std::string path = bin + ":" + std::getenv("PATH");
    ScopedEnvironment env(ScopedEnvironment::Values{{"PATH", path.c_str()}});
    const std::string url = "https://example.com/a?b=1&c=$(reboot);d";
    ASSERT_TRUE(app.openURL(url));
    EXPECT_EQ(url + "\n", opened());
}

TEST_F(OpenURLTest, OtherAddressesAreRefusedWithoutStartingAnything) {
    ShellApp app;
    const std::string path = bin + ":" + std::getenv("PATH");
    ScopedEnvironment env(ScopedEnvironment::Values{{"PATH", path.c_str()}});
    LogCapture log;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "http://",
                            "https://:80/", "--help", "http://host/a b", "example.com", ""}) {
        EXPECT_FALSE(app.openURL(url)) << url;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ("", readFile(record));
    EXPECT_TRUE(log.contains("openURL: not an http or https address; nothing opened"));
}

TEST_F(OpenURLTest, AMissingOpenerIsAFailure) {
    ShellApp app;
    ScopedEnvironment env(ScopedEnvironment::Values{{"PATH", bin.c_str()}});
    ::unlink((bin + "/xdg-open").c_str());
    LogCapture log;
    EXPECT_FALSE(app.openURL("https://example.com/"));
    EXPECT_TRUE(log.contains("openURL: xdg-open could not be started"));
}

TEST(ApplicationTest, AlertsGoToTheLogAndStandardError) {
    LogCapture log;
    ::testing::internal::CaptureStderr();
    MessageBox("Driver too old", "OpenGL");
    MessageBox("No title here", nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("OpenGL: Driver too old\nNo title here\n", err);
    EXPECT_EQ(std::vector<std::string>({"OpenGL: Driver too old", "No title here"}), log.lines());

    EXPECT_EQ("raw line\n", captureStdout([] { LuaLog("raw line"); }));
}

} // namespace
} // namespace tess::test
