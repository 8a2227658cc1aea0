// The fixture of the form-row tests: the Director drawing into the shared
// test window made as large as the application's design (640 by 853 units,
// one unit per pixel), a running scene, the window metrics and the white
// interface colours as start-up sets them, and the engine clock held at a
// fixed moment that the tests step. Touches go in through the view's touch
// entry points, the way the window's mouse handling delivers them, with
// points given in design units from the bottom left.
#pragma once

#include "app/common/Globals.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tess::test {

class RowsGLTest : public DirectorGLTest {
protected:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 853;
    // Tuesday 5 March 2024, 09:07:03 UTC.
    static constexpr int64_t kFixedNowSeconds = 1709629623;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::setManual(kFixedNowSeconds * 1000000, 1000000);
        DirectorGLTest::SetUp();
        if (!window) {
            return;
        }
        glfwSetWindowSize(window->handle(), static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
        for (int i = 0; i < 100 && window->framebufferHeight() != kDesignHeight; ++i) {
            glfwWaitEventsTimeout(0.01);
        }
        window->swapBuffers(); // the driver takes the new size over at a swap
        window->makeCurrent();
        view->fit(kDesignWidth, kDesignHeight, ResolutionPolicy::EXACT_FIT);
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->purgeCachedEntries();
        char folder[] = "/tmp/tess-rows-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        pictures = folder;
        // The test's own pictures first, then the built interface images.
        FileUtils::getInstance()->addSearchPath(pictures + "/");
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        WIN_WIDTH = kDesignWidth;
        WIN_HEIGHT = kDesignHeight;
        WINSIZE = Size(kDesignWidth, kDesignHeight);
        POS_CENTER = Vec2(kDesignWidth / 2, kDesignHeight / 2);
        for (Color3B* colour : {&AppFontColor, &AppLineColor}) {
            *colour = Color3B::WHITE;
        }
        for (Color4B* colour : {&AppFontColor4B, &AppLineColor4B, &AppFontBlackColor4B, &AppFontGrayColor4B}) {
            *colour = Color4B::WHITE;
        }
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }

    void TearDown() override {
        DirectorGLTest::TearDown();
        if (!pictures.empty()) {
            FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
            FileUtils::getInstance()->purgeCachedEntries();
            removeTree(pictures);
        }
        if (window) {
            glfwSetWindowSize(window->handle(), GLTestWindow::kDefaultWidth, GLTestWindow::kDefaultHeight);
            for (int i = 0; i < 100 && window->framebufferHeight() != GLTestWindow::kDefaultHeight; ++i) {
                glfwWaitEventsTimeout(0.01);
            }
        }
        WINSIZE = Size(kDesignWidth, kDesignHeight);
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
    // A tap on the middle of a node, wherever it sits in the scene.
    void tapOn(Node* node) { tap(centreOf(node)); }
    static Vec2 centreOf(Node* node) {
        const Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    // A picture of the given size under the test's own folder, found before
    // the built interface images (tests never read these pictures' pixels
    // unless they drew them).
    void picture(const std::string& name, int width, int height, const std::string& colour = "#808080") {
        const std::string path = pictures + "/" + name;
        size_t slash = path.find('/', pictures.size() + 1);
        while (slash != std::string::npos) {
            mkdir(path.substr(0, slash).c_str(), 0700);
            slash = path.find('/', slash + 1);
        }
        runConvert({"-size", std::to_string(width) + "x" + std::to_string(height), "xc:" + colour,
                    "PNG32:" + path});
        FileUtils::getInstance()->purgeCachedEntries();
    }

    // Draws a frame and writes it for a person to look at.
    void screenshot(const std::string& name) {
        frame();
        ASSERT_TRUE(window->savePNG(artifact(name)));
    }

    Scene* scene = nullptr;
    std::string pictures; // folder of the test's own pictures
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
