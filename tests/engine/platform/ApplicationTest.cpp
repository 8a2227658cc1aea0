// The application shell without a window: its one instance, the frame
// interval, the language from the environment, the resource root, the
// start-up script name, the browser opener and the alert lines.
#include "engine/platform/Application.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(ApplicationTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
    struct Case {
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://www.example.com/support", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c#d", true},
        {"http://user:secret@host:8080/path", true},
        {"http://[::1]:8080/", true},
        {"https://example.com/q?x=1&y=$(id)`id`;z|w", true}, // only characters to a browser
        {"https://\xE4\xBE\x8B\xE3\x81\x88.jp/\xE3\x83\x91\xE3\x82\xB9", true},
        {"javascript:alert(1)", false},
        {"javascript:alert('http://example.com')", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"; rm -rf ~", false},
        {"https://example.com/;rm -rf ~", false},
        {"http://exa mple.com", false},
        {" https://example.com/", false},
        {"https://example.com/\n--help", false},
        {"https://example.com/\r", false},
        {"https://example.com/\ta", false},
        {"https://example.com/\x7f", false},
        {std::string("https://example.com/\0x", 22), false},
        {"http://", false},
        {"http:///path", false},
        {"http://?q", false},
        {"http://:80/", false},
        {"https://user@/x", false},
        {"https://user@:80/", false},
        {"-https://example.com", false},
        {"example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Application::isWebAddress(c.url), c.accepted) << c.url;
    }
}

// The process ids of this process's children, over all its threads.
std::set<int> children() {
    std::set<int> ids;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream list(task.path() / "children");
        for (int id = 0; list >> id;) {
            ids.insert(id);
        }
    }
    return ids;
}

class OpenURLTest : public TempHomeTest {
protected:
    RecordingOpener opener{home};
};

// No shell runs between: were one to read the address, its command
// substitutions would make the marker file.
TEST_F(OpenURLTest, AWebAddressReachesTheOpenerAsItsOnlyArgumentAndNothingIsLeftToReap) {
    ShellApp app;
    const std::string marker = home.file("a-shell-ran");
    const std::string url = "https://example.com/q?a=$(touch${IFS}" + marker + ")&b=`touch${IFS}" + marker +
                            "`;touch${IFS}" + marker + "|x>" + marker;
    ASSERT_TRUE(Application::isWebAddress(url));
    const std::set<int> before = children();
    ASSERT_TRUE(app.openURL(url));
    EXPECT_EQ(children(), before) << "the opener's parent is reaped, the opener is not ours";

    const std::string record = RecordingOpener::record({url});
    EXPECT_EQ(opener.waitForRecords(record.size()), std::vector<std::string>{record});
    EXPECT_NE(::access(marker.c_str(), F_OK), 0);
    ASSERT_EQ(opener.openerIds().size(), 1u);
    EXPECT_EQ(::waitpid(opener.openerIds()[0], nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(OpenURLTest, OtherAddressesAreRefusedWithoutStartingAnything) {
    LogCapture log;
    const std::set<int> before = children();
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "; rm -rf ~", "https://example.com/a b",
                            "https://example.com/\n--help", "https://:80/", ""}) {
        EXPECT_FALSE(Application::openWebAddress(url)) << url;
    }
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "openURL: not an http or https address; nothing opened"), 7);
    EXPECT_EQ(children(), before);
    // What did open is the one address that may.
    ASSERT_TRUE(Application::openWebAddress("https://example.com/"));
    const std::string record = RecordingOpener::record({"https://example.com/"});
    EXPECT_EQ(opener.waitForRecords(record.size()), std::vector<std::string>{record});
}

TEST_F(OpenURLTest, AnOpenerThatCannotRunIsAFailure) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"not executable", [this] { ::chmod(opener.program().c_str(), 0600); }},
        {"missing", [this] { ::unlink(opener.program().c_str()); }},
    };
    const std::string bin = opener.program().substr(0, opener.program().rfind('/'));
    ScopedEnvironment env(ScopedEnvironment::Values{{"PATH", bin.c_str()}});
    for (const Case& c : cases) {
        c.spoil();
        LogCapture log;
        const std::set<int> before = children();
        EXPECT_FALSE(Application::openWebAddress("https://example.com/")) << c.name;
        EXPECT_TRUE(log.contains("openURL: xdg-open could not be started")) << c.name;
        EXPECT_EQ(children(), before) << c.name;
    }
    EXPECT_TRUE(opener.records().empty());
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
