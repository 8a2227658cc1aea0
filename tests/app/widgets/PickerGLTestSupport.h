// The fixture of the picker tests: the Director drawing into the shared test
// window, made as large as the application's design (640 by 853 units, one
// unit per pixel), a running scene, the application's window metrics, the
// local time zone set to UTC and the engine clock held at a fixed moment
// that the tests step. Gestures go in through the view's touch entry
// points, the way the window's mouse handling delivers them, with points
// given in design units from the bottom left. Nothing goes through the
// display server, so these tests need no input lock.
#pragma once

#include "app/common/Globals.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <stdlib.h>

#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace tess::test {

class PickerGLTest : public DirectorGLTest {
protected:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 853;
    // Wednesday 15 May 2024, 10:30:00 UTC.
    static constexpr int64_t kFixedNowSeconds = 1715769000;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::setManual(kFixedNowSeconds * 1000000, 1000000);
        DirectorGLTest::SetUp();
        if (!window) {
            return;
        }
        glfwSetWindowSize(window->handle(), static_cast<int>(kDesignWidth),
                          static_cast<int>(kDesignHeight));
        for (int i = 0; i < 100 && window->framebufferHeight() != kDesignHeight; ++i) {
            glfwWaitEventsTimeout(0.01);
        }
        // The driver takes the new size over at a buffer swap.
        window->swapBuffers();
        window->makeCurrent();
        view->fit(kDesignWidth, kDesignHeight, ResolutionPolicy::EXACT_FIT);
        // Touch points then come back to design units without the rounding
        // of the perspective projection.
        director->setProjection(Director::Projection::_2D);
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->purgeCachedEntries();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        char folder[] = "/tmp/tess-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        fallbacks = folder;
        FileUtils::getInstance()->addSearchPath(fallbacks + "/");
        WIN_WIDTH = kDesignWidth;
        WIN_HEIGHT = kDesignHeight;
        WINSIZE = Size(kDesignWidth, kDesignHeight);
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }

    void TearDown() override {
        DirectorGLTest::TearDown();
        if (!fallbacks.empty()) {
            FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
            FileUtils::getInstance()->purgeCachedEntries();
            removeTree(fallbacks);
        }
        if (window) {
            glfwSetWindowSize(window->handle(), GLTestWindow::kDefaultWidth,
                              GLTestWindow::kDefaultHeight);
            for (int i = 0; i < 100 && window->framebufferHeight() != GLTestWindow::kDefaultHeight;
                 ++i) {
                glfwWaitEventsTimeout(0.01);
            }
        }
        Clock::useSystem();
        unsetenv("TZ");
        tzset();
    }

    // Moves the clock on by the given seconds, a frame at least every 1/60 s.
    void step(double seconds) {
        const int64_t frameMicros = 1000000 / 60;
        int64_t left = static_cast<int64_t>(seconds * 1000000);
        while (left > 0) {
            const int64_t now = left < frameMicros ? left : frameMicros;
            Clock::advance(now);
            frame();
            left -= now;
        }
    }

    void touchBegin(Vec2 point) { send(&GLView::handleTouchesBegin, point); }
    void touchMove(Vec2 point) { send(&GLView::handleTouchesMove, point); }
    void touchEnd(Vec2 point) { send(&GLView::handleTouchesEnd, point); }
    void touchCancel(Vec2 point) { send(&GLView::handleTouchesCancel, point); }
    void tap(Vec2 point) {
        touchBegin(point);
        touchEnd(point);
        frame();
    }
    // Presses at from, moves to to in even steps (one frame and the given
    // time apart) and lifts there.
    void drag(Vec2 from, Vec2 to, int steps, double secondsPerStep) {
        touchBegin(from);
        for (int i = 1; i <= steps; ++i) {
            step(secondsPerStep);
            touchMove(from + (to - from) * (static_cast<float>(i) / steps));
        }
        touchEnd(to);
        frame();
    }

    // Where the interface picture of that name is not built yet, a plain
    // stand-in of the given size, so that sizes that steer touches exist;
    // tests never read these pictures' pixels.
    void fallbackPicture(const std::string& name, int width, int height,
                         const std::string& colour = "#808080") {
        struct stat info {};
        if (stat((buildRoot() + "/resources/" + name).c_str(), &info) == 0) {
            return;
        }
        const std::string path = fallbacks + "/" + name;
        const size_t slash = path.rfind('/');
        mkdir(path.substr(0, slash).c_str(), 0700);
        runConvert({"-size", std::to_string(width) + "x" + std::to_string(height),
                    "xc:" + colour, "PNG32:" + path});
    }

    // Draws a frame and writes it for a person to look at.
    void screenshot(const std::string& name) {
        frame();
        ASSERT_TRUE(window->savePNG(artifact(name)));
    }
    // The pixel at a point in design units, from the frame drawn last.
    Rgba pixel(float x, float y) const {
        return window->pixelAt(static_cast<int>(x), static_cast<int>(y));
    }

    Scene* scene = nullptr;
    std::string fallbacks; // folder of the stand-in pictures
    std::vector<std::string> savedSearchPaths;

private:
    void send(void (GLView::*phase)(int, intptr_t[], float[], float[]), Vec2 point) {
        intptr_t id = 0;
        float x = point.x;
        float y = kDesignHeight - point.y; // the view counts from the top
        (view->*phase)(1, &id, &x, &y);
    }
};

} // namespace tess::test
