// The sign-in screens in a real window against the fake back end on
// loopback, driven as a person would: pointer clicks and typed characters
// go in through the window's own input callbacks, frames are run one by
// one with the engine clock stepped along with real time (the link's
// threads talk to real sockets).
//
// The program's singletons (Director, server link, session manager, event
// bus, account store) live as long as the test program, as they do in the
// application: the window, the Director and both fake servers are made by
// the first suite over this fixture and end once, after the last suite of
// the program (a Director per suite would leave the singletons ticking on,
// and pointing at, the first one's destroyed scheduler). Each test starts
// from a signed-out client on the registration server with a fresh
// scripted account.
#pragma once

#include "app/account/AccountArea.h"
#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "app/common/AuthCode.h"
#include "app/common/CommonRegistry.h"
#include "app/common/Globals.h"
#include "app/common/KeyPair.h"
#include "app/common/QelUtils.h"
#include "app/i18n/I18nArea.h"
#include "app/i18n/Language.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellArea.h"
#include "app/shell/ShellRegistry.h"
#include "app/signin/LoginScene.h"
#include "app/signin/SignInArea.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/SecretStore.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "tests/support/CapturingView.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/Wait.h"
#include "tests/support/fakeserver/FakeBackend.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace signintest {

using tess::test::CapturingView;

// Every text a node and its descendants show (labels, texts, button titles).
inline void collectTexts(tess::Node* node, std::vector<std::string>* out) {
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    if (auto* label = dynamic_cast<tess::Label*>(node)) {
        out->push_back(label->getString());
    }
    if (auto* text = dynamic_cast<tess::ui::Text*>(node)) {
        out->push_back(text->getString());
    }
    if (auto* button = dynamic_cast<tess::ui::Button*>(node)) {
        out->push_back(button->getTitleText());
    }
    for (tess::Node* child : node->getChildren()) {
        collectTexts(child, out);
    }
}

// The first visible button (depth first) whose title is the text.
inline tess::ui::Button* findButton(tess::Node* node, const std::string& title) {
    if (node == nullptr || !node->isVisible()) {
        return nullptr;
    }
    if (auto* button = dynamic_cast<tess::ui::Button*>(node)) {
        if (button->getTitleText() == title) {
            return button;
        }
        // Some bars label their buttons with a text child instead of a title.
        for (tess::Node* child : button->getChildren()) {
            auto* label = dynamic_cast<tess::ui::Text*>(child);
            if (label != nullptr && label->getString() == title) {
                return button;
            }
        }
    }
    for (tess::Node* child : node->getChildren()) {
        if (tess::ui::Button* found = findButton(child, title)) {
            return found;
        }
    }
    return nullptr;
}

class SignInE2E : public ::testing::Test {
protected:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 853;
    static constexpr int kWindowWidth = 525;
    static constexpr int kWindowHeight = 700;
    static constexpr int64_t kFrameMicros = 16000;

    // The program, brought up by the first suite; every later suite finds
    // it as it is.
    static void SetUpTestSuite() {
        if (director != nullptr) {
            return;
        }
        tess::Clock::setManual(tess::Clock::wallMicros(), tess::Clock::monotonicMicros());
        setDesignGlobals();
        tess::FileUtils::getInstance()->addSearchPath(tess::test::buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        view = CapturingView::create("tess-signin-test", tess::Rect(0, 0, kWindowWidth, kWindowHeight));
        ASSERT_NE(view, nullptr);
        view->retain();
        glfwSetWindowPos(view->getWindow(), 0, 0);
        director = tess::Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, tess::ResolutionPolicy::EXACT_FIT);
        director->setAnimationInterval(1.0f / 60.0f);

        application.shareAccountWith(registration);
        ASSERT_TRUE(registration.start());
        ASSERT_TRUE(application.start());
        REGISTER_SERVERR_DOMAIN = "127.0.0.1";
        REGISTER_SERVERR_IP = "127.0.0.1";
        REGISTER_SERVERR_PORT = registration.port();
        SRCADDRID = 0;
        setServerEndpoint(REGISTER_SERVERR_DOMAIN, REGISTER_SERVERR_PORT);
        // This program's secrets in its own private home: test programs
        // running side by side share one desktop keyring, and another's new
        // key pair must not replace this one's private key.
        tess::SecretStore::destroyInstance();
        tess::UserDefault::getInstance()->setStringForKey(tess::SecretStore::kBackendSettingKey,
                                                          tess::SecretStore::kBackendFile);
        tess::UserDefault::getInstance()->flush();
        ASSERT_TRUE(generateRSAkey());

        // As start-up does: the areas' registrations, schedulers, the
        // singletons. The registries go back as they were after the suite.
        savedTexts = std::make_unique<tess::test::ScopedRegistration<common::CommonRegistry>>(common::registry());
        savedHooks = std::make_unique<tess::test::ScopedRegistration<netlink::NetRegistry>>(netlink::registry());
        savedPages = std::make_unique<tess::test::ScopedRegistration<shell::ShellRegistry>>(shell::registry());
        i18n::registerI18nArea();
        account::registerAccountArea();
        shell::registerShellArea();
        signin::registerSignInArea();
        tess::Scheduler* scheduler = director->getScheduler();
        qel::EventCustonListenerManager::setDefaultScheduler(scheduler);
        AccountData::setDefaultScheduler(scheduler);
        ServerChangeMgr::setDefaultScheduler(scheduler);
        AccountData::getInstance();
        ServerChangeMgr::getInstance();
        director->runWithScene(tess::Scene::create());
        frames(3); // the first scene is running before any test replaces it
    }

    // Nothing ends with a suite: the program ends with the test program.
    static void TearDownTestSuite() {}

    // The program's end, once, after the last suite (a no-op when no suite
    // over this fixture ran).
    static void endProgram() {
        if (director == nullptr) {
            return;
        }
        // The link's threads end before the program's statics go.
        LinuxNetMgr::getInstance()->stopThreads();
        director->end();
        director->mainLoop();
        director = nullptr;
        tess::PoolManager::getInstance()->getCurrentPool()->clear();
        registration.stop();
        application.stop();
        savedPages.reset();
        savedHooks.reset();
        savedTexts.reset();
        tess::Clock::useSystem();
    }

    void SetUp() override {
        fakeserver::Account scripted;
        scripted.userId = 42;
        registration.setAccount(scripted);
        application.setAccount(scripted);
        registration.setAppServer("127.0.0.1", application.port());
        registration.misdirectDispatches(0, "", 0);
        application.refuseRelogins(0);
        for (fakeserver::FakeBackend* server : {&registration, &application}) {
            fakeserver::FakeAccountService& side = server->signInAccount();
            side.setRole("admin");
            side.setUserAuthKey("");
            side.setDeviceKey("");
            side.setSendUserInfo(true);
        }
        AccountData::getInstance()->resetAccountData();
        // The home page a previous test reached is gone with its scene.
        GlobalMethod::getInstance()->setBaseSceneControl(nullptr);
        ServerChangeMgr::getInstance()->changeRegisterServer(); // wherever the last test left the link
        ServerChangeMgr::getInstance()->endReloginRounds();
        LoginScene::s_login_mode = 1;
        CUR_GIFT = 2;
        oauthInfo.clear();
    }

    static void setDesignGlobals() {
        WINSIZE = tess::Size(kDesignWidth, kDesignHeight);
        WIN_WIDTH = kDesignWidth;
        WIN_HEIGHT = kDesignHeight;
        LOCAL_SCALE = kDesignHeight / 1136.0f;
        POS_CENTER = tess::Vec2(kDesignWidth / 2, kDesignHeight / 2);
        STATUS_BAR_HEIGHT = 0;
        fPopMessageBoxWidth = kDesignWidth - 80;
        fMenuLayerWidth = kDesignWidth * 0.5f;
        const tess::Color3B white(255, 255, 255);
        const tess::Color4B white4(255, 255, 255, 255);
        AppFontColor = white;
        AppLineColor = white;
        AppFontColor4B = white4;
        AppLineColor4B = white4;
        AppFontBlackColor4B = white4;
        AppFontGrayColor4B = white4;
    }

    // One frame, the clock a frame further; real time passes alongside so
    // the link's threads keep up.
    static void frame(int64_t micros = kFrameMicros) {
        tess::Clock::advance(micros);
        director->mainLoop();
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(micros, kFrameMicros)));
    }
    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // Frames, back to back, until the condition holds or the given seconds
    // of real time passed (a frame's engine time passes in real time too).
    static bool runUntil(const std::function<bool()>& condition, double seconds = 15) {
        using std::chrono::milliseconds;
        const auto deadline = std::chrono::duration_cast<milliseconds>(std::chrono::duration<double>(seconds));
        return condition() || tess::test::waitUntil(condition, deadline, [] { frame(); }, milliseconds(0));
    }

    static tess::Scene* running() { return director->getRunningScene(); }

    // The page of that class on the running scene, or null.
    template <class Page>
    static Page* page() {
        tess::Scene* scene = running();
        if (scene == nullptr) {
            return nullptr;
        }
        for (tess::Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<Page*>(child)) {
                return found;
            }
        }
        return nullptr;
    }

    template <class Page>
    static Page* waitForPage(double seconds = 15) {
        Page* found = nullptr;
        runUntil([&] { return (found = page<Page>()) != nullptr; }, seconds);
        return found;
    }

    // Opens a scene as the running one and lets it settle.
    static void show(tess::Scene* scene) {
        director->replaceScene(scene);
        frames(3);
    }

    // A design point as the window's pointer coordinates (origin top-left).
    static tess::Vec2 windowPixel(tess::Vec2 at) {
        return tess::test::windowPixelOf(at, tess::Size(kDesignWidth, kDesignHeight),
                                         tess::Size(kWindowWidth, kWindowHeight));
    }
    static void pointerTo(tess::Vec2 at) {
        const tess::Vec2 pixel = windowPixel(at);
        tess::GLFWEventHandler::onGLFWMouseMoveCallBack(view->getWindow(), pixel.x, pixel.y);
    }

    static void click(tess::Vec2 at) {
        GLFWwindow* window = view->getWindow();
        pointerTo(at);
        tess::GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        frame();
        tess::GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        frame();
    }
    // A press at one point, a drag and the release at another.
    static void drag(tess::Vec2 from, tess::Vec2 to) {
        GLFWwindow* window = view->getWindow();
        pointerTo(from);
        tess::GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        frame();
        pointerTo(to);
        frame();
        tess::GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        frames(20);
    }
    static void clickOn(tess::Node* node) {
        ASSERT_NE(node, nullptr);
        const tess::Size size = node->getContentSize();
        click(node->convertToWorldSpace(tess::Vec2(size.width / 2, size.height / 2)));
    }
    static void key(int glfwKey) {
        tess::GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_PRESS, 0);
        tess::GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_RELEASE, 0);
    }
    // Clicks into a field near its right end, where the text ends.
    static void clickIntoField(tess::Node* field) {
        ASSERT_NE(field, nullptr);
        const tess::Size size = field->getContentSize();
        click(field->convertToWorldSpace(tess::Vec2(size.width - 8, size.height / 2)));
        key(GLFW_KEY_END);
    }
    // Empties a field as a person would: click in, then backspace.
    static void clearField(tess::Node* field, int characters = 40) {
        clickIntoField(field);
        for (int i = 0; i < characters; ++i) {
            key(GLFW_KEY_BACKSPACE);
        }
        frame();
    }
    // Clicks into a field and types the text into it.
    static void typeInto(tess::Node* field, const std::string& text) {
        clickIntoField(field);
        for (unsigned char c : text) {
            tess::GLFWEventHandler::onGLFWCharCallback(view->getWindow(), c);
        }
        frame();
    }
    static void clickButton(const std::string& title) {
        tess::ui::Button* button = findButton(running(), title);
        ASSERT_NE(button, nullptr) << title;
        clickOn(button);
    }

    // The text of the message box on screen, "" when there is none.
    static std::string boxText() {
        tess::Scene* scene = running();
        if (scene == nullptr) {
            return "";
        }
        for (tess::Node* child : scene->getChildren()) {
            if (child->getName() == "PopListView") {
                std::vector<std::string> texts;
                collectTexts(child, &texts);
                std::string joined;
                for (const std::string& text : texts) {
                    joined += text + "|";
                }
                return joined;
            }
        }
        return "";
    }
    static bool boxShows(const std::string& text) { return boxText().find(text) != std::string::npos; }
    static bool waitForBox(const std::string& text, double seconds = 15) {
        return runUntil([&] { return boxShows(text); }, seconds);
    }
    // Closes the box with its OK button, as a person would.
    static void closeBox() {
        for (tess::Node* child : running()->getChildren()) {
            if (child->getName() == "PopListView") {
                tess::ui::Button* ok = findButton(child, "OK");
                ASSERT_NE(ok, nullptr);
                clickOn(ok);
                // The box goes away in its own time; the page takes clicks after.
                runUntil([] {
                    for (tess::Node* node : running()->getChildren()) {
                        if (node->getName() == "PopListView") {
                            return false;
                        }
                    }
                    return true;
                }, 5);
                frames(3);
                return;
            }
        }
        FAIL() << "no box";
    }
    static bool loadingShown() {
        return running() != nullptr && running()->getChildByName("loading") != nullptr;
    }

    // Draws one more frame and writes it to test-artifacts/<name>.png.
    static void screenshot(const std::string& name) {
        view->captureNextFrame(tess::test::artifactPath(name + ".png"));
        frame();
        EXPECT_TRUE(view->captured()) << name;
    }

    static std::string text(int tag) { return Language::GetShowStringByKey(tag); }

    static inline CapturingView* view = nullptr;
    static inline tess::Director* director = nullptr;
    static inline fakeserver::FakeBackend registration;
    static inline fakeserver::FakeBackend application;
    static inline std::unique_ptr<tess::test::ScopedRegistration<common::CommonRegistry>> savedTexts;
    static inline std::unique_ptr<tess::test::ScopedRegistration<netlink::NetRegistry>> savedHooks;
    static inline std::unique_ptr<tess::test::ScopedRegistration<shell::ShellRegistry>> savedPages;

private:
    class ProgramEnd : public ::testing::Environment {
    public:
        void TearDown() override { endProgram(); }
    };
    static inline ::testing::Environment* const programEnd = ::testing::AddGlobalTestEnvironment(new ProgramEnd);
};

} // namespace signintest
