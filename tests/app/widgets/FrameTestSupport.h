// A real desktop window running the Director with the application's design
// window (640 x 853 in a 525 x 700 window, as start-up makes it), driven as
// a person would: pointer moves, presses and releases, keys and typed
// characters go in through the window's own input callbacks, and the
// engine clock is stepped frame by frame instead of waited for. Every
// frame's picture can be written to test-artifacts/ just before the swap.
//
// One window per test: the view ends the window library when it goes.
#pragma once

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/TopBar.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/ui/UIButton.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {

// The window's view, which can keep the picture of the frame it swaps.
class CapturingView : public GLViewImpl {
public:
    static CapturingView* create(const std::string& name, Rect rect) {
        auto* view = new CapturingView();
        if (!view->initWithRect(name, rect, 1.0f)) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        return view;
    }
    void swapBuffers() override {
        if (!capturePath.empty()) {
            int width = 0, height = 0;
            glfwGetFramebufferSize(getWindow(), &width, &height);
            std::vector<Rgba> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            for (Rgba& pixel : pixels) {
                pixel.a = 255; // the window shows no alpha
            }
            captured = writePNG(capturePath, width, height, pixels);
            capturePath.clear();
        }
        GLViewImpl::swapBuffers();
    }
    std::string capturePath; // the next swapped frame goes there
    bool captured = false;
};

// A screen that records what reaches its hooks.
class RecordingScreen : public BaseLayout {
public:
    static RecordingScreen* create(const std::string& title) {
        auto* screen = new RecordingScreen();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        screen->setContentSize(WINSIZE);
        screen->setBackGroundImageScale9Enabled(true);
        screen->setBackGroundImage(AppBackGround);
        screen->m_topBar = TopBar::createLayout(title);
        screen->m_topBar->setPosition(Vec2(0, WINSIZE.height - fTopBarHeight - STATUS_BAR_HEIGHT));
        screen->addChild(screen->m_topBar);
        ui::Button* back = ui::Button::create("pub_back.png");
        back->addClickEventListener([screen](Ref* sender) { screen->backCallback(sender); });
        screen->m_topBar->addLeftButtion(back, Size(0, 0));
        return screen;
    }
    void backCallback(Ref*) override { calls.push_back("back"); }
    void showMenu() override { calls.push_back("menu"); }
    TopBar* topBar() const { return m_topBar; }
    std::vector<std::string> calls;
};

class FrameInputTest : public ::testing::Test {
protected:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 853;
    static constexpr int kWindowWidth = 525;
    static constexpr int kWindowHeight = 700;
    static constexpr int64_t kFrameMicros = 125000; // an exact binary fraction of a second

    void SetUp() override {
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        savedWindow = WINSIZE;
        setDesignGlobals(kDesignWidth, kDesignHeight);
        Clock::setManual(1700000000LL * 1000000LL, 1000000LL);
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        GLView::setGLContextAttrs(attrs);
        // A busy display server now and then refuses a connection: try again.
        for (int attempt = 0; attempt < 5 && !view; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            view = CapturingView::create("tess-frame-test", Rect(0, 0, kWindowWidth, kWindowHeight));
        }
        ASSERT_NE(view, nullptr);
        view->retain(); // so that the window goes in TearDown, not in a later test
        glfwSetWindowPos(view->getWindow(), 0, 0);
        director = Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::EXACT_FIT);
        director->setAnimationInterval(1.0f / 60.0f);
        scene = Scene::create();
        screen = RecordingScreen::create("Cameras");
        scene->addChild(screen);
        director->runWithScene(scene);
        frame();
        frame();
    }

    void TearDown() override {
        if (director) {
            director->end();
            director->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (view) {
            EXPECT_EQ(view->getReferenceCount(), 1u) << "only the test holds the view now";
            view->release(); // ends the window library; the next test starts it again
        }
        Clock::useSystem();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        setDesignGlobals(savedWindow.width, savedWindow.height);
    }

    // The globals that start-up sets for a design window of that size.
    static void setDesignGlobals(float width, float height) {
        WINSIZE = Size(width, height);
        WIN_WIDTH = width;
        WIN_HEIGHT = height;
        LOCAL_SCALE = height / 1136.0f;
        POS_CENTER = Vec2(width / 2, height / 2);
        STATUS_BAR_HEIGHT = 0;
        fPopMessageBoxWidth = width > height ? width * 0.5f : width - 80;
        const Color3B white(255, 255, 255);
        const Color4B white4(255, 255, 255, 255);
        AppFontColor = white;
        AppLineColor = white;
        AppFontColor4B = white4;
        AppLineColor4B = white4;
        AppFontBlackColor4B = white4;
        AppFontGrayColor4B = white4;
    }

    // One frame of the main loop, the clock a frame further.
    void frame(int64_t micros = kFrameMicros) {
        Clock::advance(micros);
        director->mainLoop();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // Runs frames until the given seconds of frame time have passed.
    void runFor(float seconds) { frames(static_cast<int>(seconds * 1e6f / kFrameMicros + 0.5f)); }

    // A design point as the window's pointer coordinates (origin top-left).
    static double windowX(float x) { return x * kWindowWidth / kDesignWidth; }
    static double windowY(float y) { return (kDesignHeight - y) * kWindowHeight / kDesignHeight; }

    // A left click at a design point, as the window reports it.
    void click(Vec2 at) {
        GLFWwindow* window = view->getWindow();
        GLFWEventHandler::onGLFWMouseMoveCallBack(window, windowX(at.x), windowY(at.y));
        GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        frame();
        GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        frame();
    }
    // A click on the centre of a node, wherever it is drawn.
    void clickOn(Node* node) {
        ASSERT_NE(node, nullptr);
        const Size size = node->getContentSize();
        click(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
    void key(int glfwKey) {
        GLFWwindow* window = view->getWindow();
        GLFWEventHandler::onGLFWKeyCallback(window, glfwKey, 0, GLFW_PRESS, 0);
        GLFWEventHandler::onGLFWKeyCallback(window, glfwKey, 0, GLFW_RELEASE, 0);
        frame();
    }
    void type(const std::string& text) {
        for (unsigned char c : text) {
            GLFWEventHandler::onGLFWCharCallback(view->getWindow(), c);
        }
        frame();
    }
    // Draws one more frame and writes it to test-artifacts/<name>.png.
    void screenshot(const std::string& name) {
        view->capturePath = artifactPath(name + ".png");
        view->captured = false;
        frame();
        EXPECT_TRUE(view->captured) << name;
    }

    // The running scene's direct children of that name, in child order.
    std::vector<Node*> childrenNamed(const std::string& name) const {
        std::vector<Node*> found;
        for (Node* child : scene->getChildren()) {
            if (child->getName() == name) {
                found.push_back(child);
            }
        }
        return found;
    }

    std::vector<std::string> savedSearchPaths;
    Size savedWindow;
    CapturingView* view = nullptr;
    Director* director = nullptr;
    Scene* scene = nullptr;
    RecordingScreen* screen = nullptr;
};

} // namespace tess::test
