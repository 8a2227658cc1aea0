// Fixtures for tests that run the Director in the shared GL test window.
//
// The Director's view is a NullView (tests/support/NullView.h) over the test
// window's context. TestApplication is the application object the
// Director hands its frame interval to. DirectorGLTest gives each test a
// fresh Director with a view attached and purges it at the end, the way the
// run loop does, so every test also checks a clean shut-down under ASan.
#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorHooks.h"
#include "engine/platform/Application.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/NullView.h"
#include "tests/support/Paths.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Sizes have no equality operator: compare both sides.
#define EXPECT_SIZE_EQ(expectedWidth, expectedHeight, size)        \
    do {                                                           \
        const ::tess::Size actualSize_ = (size);                   \
        EXPECT_FLOAT_EQ(expectedWidth, actualSize_.width);         \
        EXPECT_FLOAT_EQ(expectedHeight, actualSize_.height);       \
    } while (0)

namespace tess::test {

// RGBA bytes of one opaque colour, `pixels` of them.
inline std::vector<unsigned char> solidRgba(int pixels, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(pixels) * 4);
    for (int i = 0; i < pixels; ++i) {
        bytes.insert(bytes.end(), {r, g, b, 255});
    }
    return bytes;
}

class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return launch ? launch() : true; }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }

    std::function<bool()> launch;
    int backgrounds = 0;
    int foregrounds = 0;
};

// A scene that records its lifecycle calls as "<name>.<call>".
class RecordingScene : public Scene {
public:
    static RecordingScene* create(const std::string& name, std::vector<std::string>* journal) {
        auto* scene = new RecordingScene();
        scene->_label = name;
        scene->_journal = journal;
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        note("onEnter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("onEnterTransitionDidFinish");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("onExitTransitionDidStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        note("onExit");
        Scene::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Scene::cleanup();
    }
    ~RecordingScene() override { note("destroyed"); }

private:
    void note(const char* call) {
        if (_journal) {
            _journal->push_back(_label + "." + call);
        }
    }
    std::string _label;
    std::vector<std::string>* _journal = nullptr;
};

// The answers a new Director gives the layers below it (the texture cache,
// the content scale, programs, configuration, GL state). Tests that stand
// in their own there (font and texture cache tests) put back a neutral
// value, not the Director's, while the Director they used lives on.
struct DirectorHooks {
    static void install() { ::tess::DirectorHooks::install(Director::getInstance()); }
};

class DirectorGLTest : public GLTest {
protected:
    static constexpr float kWidth = GLTestWindow::kDefaultWidth;
    static constexpr float kHeight = GLTestWindow::kDefaultHeight;

    void SetUp() override {
        GLTest::SetUp();
        director = Director::getInstance();
        DirectorHooks::install();
        view = NullView::create(kWidth, kHeight);
        director->setOpenGLView(view);
        director->setAnimationInterval(1.0f / 60.0f);
    }

    void TearDown() override {
        if (director) {
            purge();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // end() and the next mainLoop, as the run loop does after a close.
    void purge() {
        director->end();
        director->mainLoop();
        director = nullptr;
    }

    // One frame through the Director's main loop (drain included).
    void frame() { director->mainLoop(); }

    static std::string artifact(const std::string& name) { return artifactPath(name); }

    TestApplication application;
    Director* director = nullptr;
    NullView* view = nullptr; // held by the Director
};

} // namespace tess::test
