// The shell's window fixture: the real 525 by 700 desktop window, laid out
// by the delegate's own initDirector (640 by 853.333 design units, shown
// whole), the white application colours, the English texts, and a fake
// back end on loopback as the registration server, so the server link the
// pages reach talks to something. Input goes in through the window's own
// callbacks as a person's would, and the engine clock is stepped frame by
// frame. Every frame can be captured to test-artifacts/.
//
// One window per test: the view ends the window library when it goes.
#pragma once

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/net/ConnectState.h"
#include "app/net/LinuxNetMgr.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/FreePort.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/IdleFrames.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/Paths.h"
#include "tests/support/PressPace.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/fakeserver/FakeBackend.h"

#include <dlfcn.h>
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {

// Xvfb resets itself when its last client leaves, and a window opened
// while it resets fails to connect: one display connection stays open for
// the whole test program, so closing a test's window never empties it.
inline void keepDisplayConnection() {
    static void* const display = []() -> void* {
        void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (xlib == nullptr) {
            return nullptr;
        }
        using OpenDisplay = void* (*)(const char*);
        auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
        return open != nullptr ? open(nullptr) : nullptr;
    }();
    (void)display;
}

class ShellWindowTest : public ::testing::Test {
protected:
    static constexpr int kWindowWidth = 525;
    static constexpr int kWindowHeight = 700;
    static constexpr int64_t kFrameMicros = 125000; // an exact binary fraction of a second

    // One back end for the whole test program: the server link is a
    // process-wide object that keeps its target between tests.
    static fakeserver::FakeBackend& backend() {
        static fakeserver::FakeBackend* server = [] {
            auto* made = new fakeserver::FakeBackend();
            made->start();
            return made;
        }();
        return *server;
    }

    void SetUp() override {
        keepDisplayConnection();
        ASSERT_NE(backend().port(), 0);
        REGISTER_SERVERR_DOMAIN = "127.0.0.1";
        REGISTER_SERVERR_IP = "127.0.0.1";
        REGISTER_SERVERR_PORT = backend().port();
        setServerEndpoint("127.0.0.1", backend().port());
        Clock::setManual(1700000000LL * 1000000LL, 1000000LL);
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        delegate = std::make_unique<AppDelegate>();
        delegate->initGLContextAttrs();
        view = CapturingView::create("tess-shell-test", Rect(0, 0, kWindowWidth, kWindowHeight));
        ASSERT_NE(view, nullptr);
        glfwSetWindowPos(view->getWindow(), 0, 0);
        director = Director::getInstance();
        director->setOpenGLView(view);
        delegate->initDirector();
        AppDelegate::setApplicationColours();
        shell::registry() = shell::ShellRegistry(); // each test registers the pages it needs
    }

    void TearDown() override {
        GlobalMethod::getInstance()->setBaseSceneControl(nullptr);
        shell::registry() = shell::ShellRegistry(); // nothing the test registered runs while its scenes go
        if (director) {
            director->end();
            director->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        delegate.reset();
        Clock::useSystem();
    }

    void run(Scene* scene) {
        director->runWithScene(scene);
        frames(2);
    }

    // One step of the engine clock and of the Director's loop.
    void frame(int64_t micros = kFrameMicros) {
        Clock::advance(micros);
        loopOnce(*director, *view);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    void runFor(float seconds) { frames(static_cast<int>(seconds * 1e6f / kFrameMicros + 0.5f)); }
    // The same in idle frames (tests/support/IdleFrames.h), two thirds as
    // many, only the last drawn: for waiting out a page's own time-out.
    void idle(double seconds) {
        inIdleTicks(*director, seconds, [this](int64_t micros) { frame(micros); });
    }

    // A design point as the window's pointer coordinates (origin top-left):
    // the design area fills the window exactly at this size.
    static Vec2 windowPixel(Vec2 at) { return windowPixelOf(at, WINSIZE, Size(kWindowWidth, kWindowHeight)); }

    void press(Vec2 at) {
        GLFWwindow* window = view->getWindow();
        const Vec2 pixel = windowPixel(at);
        GLFWEventHandler::onGLFWMouseMoveCallBack(window, pixel.x, pixel.y);
        GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    }
    void moveTo(Vec2 at) {
        const Vec2 pixel = windowPixel(at);
        GLFWEventHandler::onGLFWMouseMoveCallBack(view->getWindow(), pixel.x, pixel.y);
    }
    void release(Vec2 at) {
        moveTo(at);
        GLFWEventHandler::onGLFWMouseCallBack(view->getWindow(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    }
    // A click at a person's pace: where the last click was let go, after
    // the double-click time (tests/support/PressPace.h).
    void click(Vec2 at) {
        pace.before(at);
        press(at);
        frame();
        release(at);
        pace.released(at);
        frame();
    }
    PressPace pace;
    void clickOn(Node* node) {
        ASSERT_NE(node, nullptr);
        const Size size = node->getContentSize();
        click(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
    // Draws one more frame and writes it to test-artifacts/<name>.png.
    void screenshot(const std::string& name) {
        view->captureNextFrame(artifactPath(name + ".png"));
        frame();
        EXPECT_TRUE(view->captured()) << name;
    }

    // The server link as the pages find it. It connects on its own thread
    // in real time, so this waits (up to kLinkWaitSeconds) for the state
    // without stepping the engine clock; false if it never came.
    static constexpr int kLinkWaitSeconds = 10;
    [[nodiscard]] static bool waitForLink(bool up) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLinkWaitSeconds);
        while ((LinuxNetMgr::getInstance()->GetConnectState() == netlink::kConnected) != up) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // A frame from the server (an answer by default), delivered now by the
    // process-wide bus to what subscribes to it, while the pages still send
    // through the real link.
    static void serverSends(uint8_t cmd, const std::string& payload, uint8_t type = FRAME_CMD_RES) {
        {
            RecordingSession server; // only to put the frame on the bus
            server.push(cmd, payload, type);
        }
        netlink::session().bus().update(0);
    }

    // Takes the link down for the rest of the test: both server addresses
    // name a port nothing listens on, then the connection is dropped, so
    // every reconnect fails.
    static void holdLinkDown() {
        ASSERT_TRUE(waitForLink(true));
        const uint16_t nowhere = freePort();
        ASSERT_NE(nowhere, 0);
        REGISTER_SERVERR_PORT = nowhere;
        setServerEndpoint("127.0.0.1", nowhere);
        LinuxNetMgr::getInstance()->setIsDisConnect(true);
        ASSERT_TRUE(waitForLink(false));
    }

    // The pages registered before the test, put back when it ends.
    ScopedRegistration<shell::ShellRegistry> savedPages{shell::registry()};
    std::unique_ptr<AppDelegate> delegate;
    CapturingView* view = nullptr;
    Director* director = nullptr;
};

} // namespace tess::test
