// Fixtures of the widget tests that draw with the Director in the shared GL
// test window (tests/support/GLTestWindow.h), with the application's
// resources and the design-window globals that start-up sets; what a test
// changed of those is given back when it ends.
//
// WidgetsGLTest leaves the window small and sizes only the view, for tests
// that build widgets and read back their layout. DesignWindowGLTest makes
// the window as large as the application's design (640 by 853 units, one
// unit per pixel), sets the local time zone to UTC and holds the engine
// clock at a fixed moment that the tests step. Touches go in through the
// view's touch entry points, the way the window's mouse handling delivers
// them, with points given in design units from the bottom left; nothing
// goes through the display server.
#pragma once

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "tests/app/widgets/DesignGlobals.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/IdleFrames.h"
#include "tests/support/Paths.h"
#include "tests/support/PressPace.h"
#include "tests/support/TempHome.h"

#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tess::test {

class WidgetsGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        design(640, 960);
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        DirectorGLTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        savedGlobals.restore();
    }
    // One step of the main loop, run as the program's own loop runs it: a
    // frame nothing changed is not drawn, and the window keeps the last.
    void frame() { director->mainLoopIfChanged(); }
    // The globals of a design window of that size (and the view's size).
    void design(float width, float height) {
        setDesignGlobals(width, height);
        if (view) {
            view->fit(width, height);
        }
    }

    Scene* scene = nullptr;
    std::vector<std::string> savedSearchPaths;
    DesignGlobals savedGlobals;
};

class DesignWindowGLTest : public DirectorGLTest {
protected:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 853;

    // The clock starts at nowSeconds; a flat projection brings touch points
    // back to design units without the rounding of the perspective one.
    DesignWindowGLTest(int64_t nowSeconds, bool flatProjection)
        : _nowSeconds(nowSeconds), _flatProjection(flatProjection) {}

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::setManual(_nowSeconds * 1000000, 1000000);
        DirectorGLTest::SetUp();
        if (!window) {
            return;
        }
        resizeWindow(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
        window->swapBuffers(); // the driver takes the new size over at a swap
        window->makeCurrent();
        view->fit(kDesignWidth, kDesignHeight, ResolutionPolicy::EXACT_FIT);
        if (_flatProjection) {
            director->setProjection(Director::Projection::_2D);
        }
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->purgeCachedEntries();
        std::string folder = homeFile("pictures-XXXXXX");
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        pictures = folder;
        // The test's own pictures first, then the built interface images.
        FileUtils::getInstance()->addSearchPath(pictures + "/");
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        setDesignGlobals(kDesignWidth, kDesignHeight);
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
            resizeWindow(GLTestWindow::kDefaultWidth, GLTestWindow::kDefaultHeight);
        }
        savedGlobals.restore();
        Clock::useSystem();
        unsetenv("TZ");
        tzset();
    }

    // One step of the main loop, run as the program's own loop runs it: a
    // frame nothing changed is not drawn, and the window keeps the last.
    void frame() { director->mainLoopIfChanged(); }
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

    // Moves the clock on by the given seconds in idle frames
    // (tests/support/IdleFrames.h), a twelfth of step()'s, only the last
    // drawn.
    void idle(double seconds) {
        inIdleTicks(*director, seconds, [this](int64_t micros) {
            Clock::advance(micros);
            frame();
        });
    }

    // A press where the last was let go comes after the double-click time
    // (tests/support/PressPace.h).
    void touchBegin(Vec2 point) {
        pace.before(point);
        send(&GLView::handleTouchesBegin, point);
    }
    void touchMove(Vec2 point) { send(&GLView::handleTouchesMove, point); }
    void touchEnd(Vec2 point) {
        send(&GLView::handleTouchesEnd, point);
        pace.released(point);
    }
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
    // The same, only where the interface picture of that name is not built
    // yet, so that sizes that steer touches exist.
    void fallbackPicture(const std::string& name, int width, int height, const std::string& colour = "#808080") {
        struct stat info {};
        if (stat((buildRoot() + "/resources/" + name).c_str(), &info) != 0) {
            picture(name, width, height, colour);
        }
    }

    // Draws a frame and writes it for a person to look at.
    void screenshot(const std::string& name) {
        director->mainLoop();
        ASSERT_TRUE(window->savePNG(artifact(name)));
    }
    // The pixel at a point in design units, from the frame drawn last.
    Rgba pixel(float x, float y) const { return window->pixelAt(static_cast<int>(x), static_cast<int>(y)); }

    Scene* scene = nullptr;
    std::string pictures; // folder of the test's own pictures
    std::vector<std::string> savedSearchPaths;
    DesignGlobals savedGlobals;

private:
    void resizeWindow(int width, int height) {
        glfwSetWindowSize(window->handle(), width, height);
        for (int i = 0; i < 100 && window->framebufferHeight() != height; ++i) {
            glfwWaitEventsTimeout(0.01);
        }
    }
    void send(void (GLView::*phase)(int, intptr_t[], float[], float[]), Vec2 point) {
        intptr_t id = 0;
        float x = point.x;
        float y = kDesignHeight - point.y; // the view counts from the top
        (view->*phase)(1, &id, &x, &y);
    }

    PressPace pace;
    int64_t _nowSeconds;
    bool _flatProjection;
};

// The form rows' tests: Tuesday 5 March 2024, 09:07:03 UTC.
class RowsGLTest : public DesignWindowGLTest {
protected:
    static constexpr int64_t kFixedNowSeconds = 1709629623;
    RowsGLTest() : DesignWindowGLTest(kFixedNowSeconds, false) {}
};

// Rows with an icon and arrows, drawn from pictures of known sizes.
class IconRowsGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        picture("pub_arrow.png", 24, 36, "#c0c0c0");
        picture("schedule-list-icon.png", 40, 40, "#3080ff");
        picture("res/toolbar_arrow2.png", 30, 30, "#ff8000");
    }
};

// The pickers' tests: Wednesday 15 May 2024, 10:30:00 UTC, flat projection.
class PickerGLTest : public DesignWindowGLTest {
protected:
    static constexpr int64_t kFixedNowSeconds = 1715769000;
    PickerGLTest() : DesignWindowGLTest(kFixedNowSeconds, true) {}
};

} // namespace tess::test
