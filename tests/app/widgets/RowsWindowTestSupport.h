// A real desktop window for the form-row tests that a person would drive:
// the Director runs in a 525 x 700 window with the application's 640 x 853
// design (as start-up makes it); pointer presses, moves and releases, keys
// and typed characters go in through the window's own input callbacks; the
// engine clock is stepped a frame at a time; the picture of a frame can be
// written to test-artifacts/ just before its swap.
//
// One window per test: the view ends the window library when it goes.
#pragma once

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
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

// Draws like the ordinary desktop view, but when capturePath is set the next swap first saves the
// finished frame as a PNG. RowsWindowTest::screenshot() sets the path, runs one frame and reads
// captured for the outcome.
class RowsWindowView : public GLViewImpl {
public:
    static RowsWindowView* create(Rect rect) {
        auto* view = new RowsWindowView();
        // The view joins the autorelease pool only once its window exists, so a failed one is
        // deleted directly here and the caller gets null.
        if (!view->initWithRect("tess-rows-test", rect, 1.0f)) {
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
            // Read before the swap, since the back buffer's contents are undefined afterwards.
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            for (Rgba& pixel : pixels) {
                // Blending can leave alpha below 255 in the framebuffer; forcing it opaque keeps
                // the saved picture from showing through.
                pixel.a = 255;
            }
            captured = writePNG(capturePath, width, height, pixels);
            // Clearing the path makes a request good for one frame; later swaps write nothing
            // until it is set again.
            capturePath.clear();
        }
        GLViewImpl::swapBuffers();
    }
    std::string capturePath;
    bool captured = false;
};

// Input helpers take points in design units from the bottom left, feed the window callbacks and
// then run a frame, so their effects can be checked on return. Time moves only through frame(),
// which makes delays repeatable whatever the machine's speed.
class RowsWindowTest : public ::testing::Test {
protected:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 853;
    static constexpr int kWindowWidth = 525;
    static constexpr int kWindowHeight = 700;
    static constexpr int64_t kFrameMicros = 1000000 / 64; // an exact binary fraction of a second

    void SetUp() override {
        WINSIZE = Size(kDesignWidth, kDesignHeight);
        WIN_WIDTH = kDesignWidth;
        WIN_HEIGHT = kDesignHeight;
        POS_CENTER = Vec2(kDesignWidth / 2, kDesignHeight / 2);
        fPopMessageBoxWidth = kDesignWidth - 80;
        for (Color3B* colour : {&AppFontColor, &AppLineColor}) {
            *colour = Color3B::WHITE;
        }
        for (Color4B* colour : {&AppFontColor4B, &AppLineColor4B, &AppFontBlackColor4B, &AppFontGrayColor4B}) {
            *colour = Color4B::WHITE;
        }
        Clock::setManual(1709629623LL * 1000000LL, 1000000LL);
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        // The attributes must be set before create(), because the context is made together with
        // the window.
        GLView::setGLContextAttrs(attrs);
        // Tries up to five times, 200 ms apart, so a window that cannot be opened costs about 0.8
        // s of waiting before the assertion fails.
        for (int attempt = 0; attempt < 5 && !view; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            view = RowsWindowView::create(Rect(0, 0, kWindowWidth, kWindowHeight));
        }
        ASSERT_NE(view, nullptr);
        // create() returns an autoreleased view; this reference keeps it alive when the pool
        // drains, and TearDown gives it back.
        view->retain();
        glfwSetWindowPos(view->getWindow(), 0, 0);
        director = Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::EXACT_FIT);
        director->setAnimationInterval(1.0f / 60.0f);
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
        frame();
    }

    // Runs even when SetUp stopped at its assertion, hence the null checks. The director is ended
    // and looped once more while the fixture still holds the view, whose reference goes last.
    void TearDown() override {
        if (director) {
            director->end();
            director->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (view) {
            view->release();
        }
        Clock::useSystem();
    }

    void frame() {
        // The clock moves before the loop runs, so whatever is due at the new time happens in this
        // same frame.
        Clock::advance(kFrameMicros);
        director->mainLoop();
    }
    // Rounds up to whole frames of 15625 microseconds: 0.25 s is exactly 16 frames, while 0.1 s
    // takes 7, about 0.109 s. Zero or less runs none.
    void runFor(double seconds) {
        for (int64_t left = static_cast<int64_t>(seconds * 1e6); left > 0; left -= kFrameMicros) {
            frame();
        }
    }

    static double windowX(float x) { return x * kWindowWidth / kDesignWidth; }
    // Window coordinates count from the top, so y is flipped: design 853 gives 0 and design 0
    // gives 700. Each axis has its own scale, matching EXACT_FIT.
    static double windowY(float y) { return (kDesignHeight - y) * kWindowHeight / kDesignHeight; }

    void press(Vec2 at) {
        GLFWwindow* window = view->getWindow();
        // The button callback carries no position, so the pointer has to be moved there first.
        GLFWEventHandler::onGLFWMouseMoveCallBack(window, windowX(at.x), windowY(at.y));
        GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        frame();
    }
    void moveTo(Vec2 at) {
        GLFWEventHandler::onGLFWMouseMoveCallBack(view->getWindow(), windowX(at.x), windowY(at.y));
        frame();
    }
    // A point other than the pressed one ends a drag, as the pointer moves there before the button
    // comes up.
    void release(Vec2 at) {
        GLFWwindow* window = view->getWindow();
        GLFWEventHandler::onGLFWMouseMoveCallBack(window, windowX(at.x), windowY(at.y));
        GLFWEventHandler::onGLFWMouseCallBack(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        frame();
    }
    void click(Vec2 at) {
        press(at);
        release(at);
    }
    static Vec2 centreOf(Node* node) {
        const Size size = node->getContentSize();
        // The conversion starts from the node's own space, so its parents' positions and scales
        // are taken into account.
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    void clickOn(Node* node) {
        // A null node fails the test but returns only from this helper; the caller carries on.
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
        // Each byte goes in as one code point, so text should be ASCII. All characters arrive
        // before the single frame, at the same clock time.
        for (unsigned char c : text) {
            GLFWEventHandler::onGLFWCharCallback(view->getWindow(), c);
        }
        frame();
    }
    void screenshot(const std::string& name) {
        view->capturePath = artifactPath(name);
        // Reset so that an earlier success cannot pass for this one if the frame never reaches a
        // swap.
        view->captured = false;
        frame();
        EXPECT_TRUE(view->captured) << name;
    }

    RowsWindowView* view = nullptr;
    // Stays null until the view exists, which tells TearDown whether there is a director to end.
    Director* director = nullptr;
    Scene* scene = nullptr;
};

} // namespace tess::test
