#include "app/shell/AppDelegate.h"

#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UILayout.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace tess::test {
namespace {

class AppDelegateGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        shell::ShellRegistry& pages = shell::registry();
        pages.loginScene = [this] {
            made.push_back("login");
            return Scene::create();
        };
        pages.autoLoginScene = [this](int mode, int userId, const std::string& token) {
            made.push_back("auto " + std::to_string(mode) + "/" + std::to_string(userId) + "/" + token);
            return Scene::create();
        };
        pages.tutorialPage = [this](const Size& size, bool fromMenu) -> Node* {
            made.push_back(std::string("tutorial ") + (fromMenu ? "menu" : "first") +
                           (size.equals(WINSIZE) ? " window" : " other"));
            tutorial = ui::Layout::create();
            return tutorial;
        };
        pages.setLoginMode = [this](int mode) { loginModes.push_back(mode); };
    }
    void TearDown() override {
        UserDefault* settings = UserDefault::getInstance();
        for (const char* key : {"Mode", "UserId", "isShowTutorial"}) {
            settings->deleteValueForKey(key);
        }
        account::secrets::write("Token", "");
        ShellWindowTest::TearDown();
    }
    static void save(int mode, int userId, const std::string& token, bool showTutorial) {
        UserDefault* settings = UserDefault::getInstance();
        settings->setIntegerForKey("Mode", mode);
        settings->setIntegerForKey("UserId", userId);
        settings->setBoolForKey("isShowTutorial", showTutorial);
        account::secrets::write("Token", token);
    }

    std::vector<std::string> made;
    std::vector<int> loginModes;
    Node* tutorial = nullptr;
};

TEST_F(AppDelegateGLTest, StandardWindowGetsTheWholeDesignAreaShownWhole) {
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director->getWinSize().width, 640);
    EXPECT_NEAR(director->getWinSize().height, 853.333f, 0.001f);
    EXPECT_EQ(WINSIZE.width, 640);
    EXPECT_EQ(fPopMessageBoxWidth, 560);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
}

TEST_F(AppDelegateGLTest, SavedSignInRunsTheSilentReLogin) {
    save(3, 42, "t0ken", true);
    delegate->runFirstScene();
    frame();
    EXPECT_EQ(made, std::vector<std::string>{"auto 3/42/t0ken"});
    EXPECT_EQ(loginModes, std::vector<int>{3});
    EXPECT_NE(director->getRunningScene(), nullptr);
}

TEST_F(AppDelegateGLTest, IncompleteSignInShowsSignInOrTutorialByTheSetting) {
    save(1, 5, "", false);
    delegate->runFirstScene();
    frame();
    EXPECT_EQ(made, std::vector<std::string>{"login"});
    EXPECT_EQ(loginModes, std::vector<int>{1});
}

TEST_F(AppDelegateGLTest, FreshInstallationShowsTheFirstStartTutorial) {
    save(0, 7, "t0ken", true); // mode 0: no silent re-login either
    AccountData::getInstance()->setIsFirstLogin(false);
    delegate->runFirstScene();
    frame();
    EXPECT_EQ(made, std::vector<std::string>{"tutorial first window"});
    EXPECT_EQ(loginModes, std::vector<int>{1});
    EXPECT_TRUE(AccountData::getInstance()->getIsFirstLogin());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->getParent(), director->getRunningScene());
}

TEST_F(AppDelegateGLTest, WithoutTheSignInAreaAnEmptySceneRuns) {
    shell::registry() = shell::ShellRegistry();
    save(0, 0, "", true);
    delegate->runFirstScene();
    frame();
    EXPECT_NE(director->getRunningScene(), nullptr);
}

TEST_F(AppDelegateGLTest, MinimisingAndRestoringTheWindowGoToTheBackgroundAndBack) {
    run(Scene::create());
    isStopEncoder = false;
    Hide_Status = false;
    const float interval = director->getAnimationInterval();
    GLFWEventHandler::onGLFWWindowIconifyCallback(view->getWindow(), GLFW_TRUE);
    EXPECT_TRUE(isBackgroud);
    EXPECT_TRUE(isStopEncoder);
    EXPECT_TRUE(Hide_Status);
    EXPECT_EQ(UTIME_ENTER_BACKGROUND, Clock::wallNow().seconds);
    // Minimised, the viewer keeps listening at the slow interval: timers
    // (the link's tick, the bus, the alarm's siren) still run.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), Director::kPausedAnimationInterval);
    int ticks = 0;
    director->getScheduler()->schedule([&ticks](float) { ++ticks; }, &ticks, 0.0f, false, "listening");
    frame();
    frame();
    director->getScheduler()->unschedule("listening", &ticks);
    EXPECT_GT(ticks, 0) << "timers run while minimised";

    Clock::advance(5 * 1000000LL);
    GLFWEventHandler::onGLFWWindowIconifyCallback(view->getWindow(), GLFW_FALSE);
    EXPECT_FALSE(isBackgroud);
    EXPECT_EQ(UTIME_ENTER_BACKGROUND, 0);
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    EXPECT_TRUE(isStopEncoder) << "left for camera mode to clear";
    EXPECT_TRUE(Hide_Status);
    frame();
    isStopEncoder = false;
    Hide_Status = false;
}

// Camera and hub mode: the computer is a device of the account, so
// minimising rests only the preview; the frame loop, the link and the
// flags the capture reads stay as they were.
TEST_F(AppDelegateGLTest, InDeviceModesMinimisingRestsOnlyThePreview) {
    run(Scene::create());
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        std::vector<bool> pauses;
        shell::registry().pauseDevicePreview = [&pauses](bool paused) { pauses.push_back(paused); };
        AccountData::getInstance()->setCurMode(mode);
        isStopEncoder = false;
        Hide_Status = false;
        UTIME_ENTER_BACKGROUND = 0;
        GLFWEventHandler::onGLFWWindowIconifyCallback(view->getWindow(), GLFW_TRUE);
        EXPECT_FALSE(isBackgroud);
        EXPECT_FALSE(isStopEncoder);
        EXPECT_FALSE(Hide_Status);
        EXPECT_EQ(UTIME_ENTER_BACKGROUND, 0) << "the link is never dropped for the time spent minimised";
        EXPECT_FALSE(director->isPaused());
        auto* loop = dynamic_cast<DisplayLinkDirector*>(director);
        ASSERT_NE(loop, nullptr);
        EXPECT_FALSE(loop->isAnimationInvalid()) << "frames go on";
        bool ticked = false;
        director->getScheduler()->schedule([&ticked](float) { ticked = true; }, this, 0, false, "tick");
        for (int frames = 0; frames < 3; ++frames) {
            Clock::advance(20000);
            frame();
        }
        director->getScheduler()->unschedule("tick", this);
        EXPECT_TRUE(ticked) << "the scheduler still runs";

        GLFWEventHandler::onGLFWWindowIconifyCallback(view->getWindow(), GLFW_FALSE);
        EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
        EXPECT_FALSE(director->isPaused());
        frame();
        AccountData::getInstance()->setCurMode(0);
    }
}

} // namespace
} // namespace tess::test
