// A real desktop window running the Director with the application's design
// window (640 x 853 in a 525 x 700 window, as start-up makes it), driven as
// a person would: pointer moves, presses and releases, keys and typed
// characters go in through the window's own input callbacks, and the
// engine clock is stepped frame by frame instead of waited for. Every
// frame's picture can be written to test-artifacts/ just before the swap.
//
// One desktop window per test program, opened by the first test that needs
// it and kept until exit: a desktop view that goes ends the window library,
// and with it every other window of the program, the shared GL test window
// too. Each test gets a fresh Director, scene and engine clock on it, the
// design-window globals that start-up sets and the application's images;
// what it changed of them is given back when it ends.
#pragma once

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/ui/UIButton.h"
#include "tests/app/widgets/DesignGlobals.h"
#include "tests/support/CapturingView.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"
#include "tests/support/PressPace.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#ifndef EXPECT_SIZE_EQ
// Sizes have no equality operator: compare both sides.
#define EXPECT_SIZE_EQ(expectedWidth, expectedHeight, size)        \
    do {                                                           \
        const ::tess::Size actualSize_ = (size);                   \
        EXPECT_FLOAT_EQ(expectedWidth, actualSize_.width);         \
        EXPECT_FLOAT_EQ(expectedHeight, actualSize_.height);       \
    } while (0)
#endif

namespace tess::test {

// The program's desktop window: the Director's end() gives back only the
// Director's reference and leaves the window open for the next test.
class ProgramWindowView : public CapturingView {
public:
    static constexpr int kWidth = 525;
    static constexpr int kHeight = 700;

    // The window (null when none could be opened), made on first use.
    static ProgramWindowView* get() {
        static ProgramWindowView* held = nullptr; // kept until the program ends
        // A busy display server now and then refuses a connection: try again.
        for (int attempt = 0; attempt < 5 && !held; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            held = open<ProgramWindowView>("tess-frame-test", Rect(0, 0, kWidth, kHeight));
            if (held) {
                held->retain();
            }
        }
        return held;
    }
    void end() override { release(); }
    bool buttonDown = false; // the left button as the tests left it
};

// The Director on the program's desktop window, with an empty running
// scene, the clock held at startSeconds and stepped frameMicros a frame.
class WindowInputTest : public ::testing::Test {
protected:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 853;
    static constexpr int kWindowWidth = ProgramWindowView::kWidth;
    static constexpr int kWindowHeight = ProgramWindowView::kHeight;

    WindowInputTest(int64_t startSeconds, int64_t frameMicros)
        : _startSeconds(startSeconds), _frameMicros(frameMicros) {}

    void SetUp() override {
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        setDesignGlobals(kDesignWidth, kDesignHeight);
        Clock::setManual(_startSeconds * 1000000LL, 1000000LL);
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        GLView::setGLContextAttrs(attrs);
        view = ProgramWindowView::get();
        ASSERT_NE(view, nullptr) << "no window could be opened";
        GLFWEventHandler::setGLViewImpl(view);
        glfwMakeContextCurrent(view->getWindow());
        glfwSetWindowPos(view->getWindow(), 0, 0);
        director = Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::EXACT_FIT);
        director->setAnimationInterval(1.0f / 60.0f);
        if (view->buttonDown) {
            leftButton(false); // an earlier test left it down: lifted before any scene runs
        }
        scene = Scene::create();
        fillScene();
        director->runWithScene(scene);
        frame();
        frame();
    }
    // What the scene holds before it first runs.
    virtual void fillScene() {}

    void TearDown() override {
        if (director) {
            director->end();
            director->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (view) {
            EXPECT_EQ(view->getReferenceCount(), 1u) << "the Director gave the window back";
            // The window hears nothing while other tests run.
            GLFWEventHandler::setGLViewImpl(nullptr);
            glfwPollEvents();
        }
        Clock::useSystem();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        savedGlobals.restore();
    }

    // One step of the main loop, the clock a frame (or the given time) further.
    void frame() { frame(_frameMicros); }
    void frame(int64_t micros) {
        Clock::advance(micros);
        loopOnce(*director, *view);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // Runs frames until at least the given seconds of frame time have passed.
    void runFor(double seconds) {
        for (int64_t left = static_cast<int64_t>(seconds * 1e6 + 0.5); left > 0; left -= _frameMicros) {
            frame();
        }
    }

    // A design point as the window's pointer coordinates (origin top-left).
    static Vec2 windowPixel(Vec2 at) {
        return windowPixelOf(at, Size(kDesignWidth, kDesignHeight), Size(kWindowWidth, kWindowHeight));
    }

    // The pointer to a design point, and the left button down or up there,
    // each as the window reports it, with no frame after it.
    void pointerTo(Vec2 at) {
        const Vec2 pixel = windowPixel(at);
        GLFWEventHandler::onGLFWMouseMoveCallBack(view->getWindow(), pixel.x, pixel.y);
    }
    void leftButton(bool down) {
        view->buttonDown = down;
        GLFWEventHandler::onGLFWMouseCallBack(view->getWindow(), GLFW_MOUSE_BUTTON_LEFT,
                                              down ? GLFW_PRESS : GLFW_RELEASE, 0);
    }
    // The same, each followed by a frame; a press where the last was let
    // go comes after the double-click time (tests/support/PressPace.h).
    void press(Vec2 at) {
        pace.before(at);
        pointerTo(at);
        leftButton(true);
        frame();
    }
    void moveTo(Vec2 at) {
        pointerTo(at);
        frame();
    }
    void release(Vec2 at) {
        pointerTo(at);
        leftButton(false);
        pace.released(at);
        frame();
    }
    // A left click at a design point.
    void click(Vec2 at) {
        press(at);
        release(at);
    }
    // Two clicks in quick succession, as a person's double click: not at
    // a test's pace, the second the given time after the first.
    void doubleClick(Vec2 at, int64_t apartMicros = 80000) {
        pointerTo(at);
        leftButton(true);
        frame();
        leftButton(false);
        frame(apartMicros);
        leftButton(true);
        frame();
        leftButton(false);
        pace.released(at);
        frame();
    }
    static Vec2 centreOf(Node* node) {
        const Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    // A click on the centre of a node, wherever it is drawn.
    void clickOn(Node* node) {
        ASSERT_NE(node, nullptr);
        click(centreOf(node));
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
        view->captureNextFrame(artifactPath(name + ".png"));
        frame();
        EXPECT_TRUE(view->captured()) << name;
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
    // The scene's first child of type T (an input page, a pick list, a box
    // shown over the screen), or null.
    template <typename T>
    T* onScene() const {
        for (Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) {
                return found;
            }
        }
        return nullptr;
    }

    std::vector<std::string> savedSearchPaths;
    DesignGlobals savedGlobals;
    ProgramWindowView* view = nullptr;
    Director* director = nullptr;
    Scene* scene = nullptr;
    PressPace pace;

private:
    int64_t _startSeconds;
    int64_t _frameMicros;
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
        screen->addPageFrame(widgets::PageFrame(title, screen->backToCallback()));
        return screen;
    }
    void backCallback(Ref*) override { calls.push_back("back"); }
    void showMenu() override { calls.push_back("menu"); }
    TopBar* topBar() const { return m_topBar; }
    std::vector<std::string> calls;
};

// The frame widgets' tests: a "Cameras" screen with its title bar and back
// button fills the scene; frames are an eighth of a second.
class FrameInputTest : public WindowInputTest {
protected:
    static constexpr int64_t kFrameMicros = 125000; // an exact binary fraction of a second

    FrameInputTest() : WindowInputTest(1700000000LL, kFrameMicros) {}

    void fillScene() override {
        screen = RecordingScreen::create("Cameras");
        scene->addChild(screen);
    }

    RecordingScreen* screen = nullptr;
};

// The form rows' tests: an empty scene, frames of 1/64 s from Tuesday
// 5 March 2024, 09:07:03 UTC.
class RowsWindowTest : public WindowInputTest {
protected:
    static constexpr int64_t kFrameMicros = 1000000 / 64; // an exact binary fraction of a second

    RowsWindowTest() : WindowInputTest(1709629623LL, kFrameMicros) {}
};

} // namespace tess::test
