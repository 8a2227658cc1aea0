// A fixture for scroll, list and page views under real input: a desktop
// window (320 x 480, design size the same) driven by the Director, with
// mouse input arriving through the window library's callbacks exactly as a
// person's pointer would, and touches through the view's touch entry
// points. The engine clock is taken over: every frame advances it by 1/60
// s, so glides and drag timings follow the clock, not the wall. The window
// keeps what a frame drew (no swap), so a frame can be saved as a PNG.
//
// Coordinates given to the helpers are scene points (origin bottom left).
#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/CapturingView.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"
#include "tests/support/PressPace.h"
#include "tests/support/TempHome.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test {

class ScrollInputTest : public ::testing::Test {
protected:
    static constexpr float kWidth = 320;
    static constexpr float kHeight = 480;
    static constexpr int64_t kFrameMicros = 1000000 / 60;

    void SetUp() override {
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        GLView::setGLContextAttrs(attrs);
        view = CapturingView::create("tess-scroll-input", Rect(0, 0, kWidth, kHeight));
        ASSERT_NE(view, nullptr) << "no window could be opened";
        view->setShowsFrames(false); // what a frame drew stays in the back buffer
        director = Director::getInstance();
        director->setOpenGLView(view);
        director->setAnimationInterval(1.0f / 60.0f);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::EXACT_FIT);
        Clock::setManual(1800000000LL * 1000000LL, 0);
        FileUtils::getInstance()->addSearchPath(home.path());
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        makePicture("row-button.png", "96x32", "#2f6fd0");
        makePicture("row-button-pressed.png", "96x32", "#1b3f78");
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }

    void TearDown() override {
        if (director) {
            director->end();
            director->mainLoop();
        }
        Clock::useSystem();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void makePicture(const std::string& name, const std::string& size, const std::string& colour) {
        runConvert({"-size", size, "xc:" + colour, "PNG32:" + home.file(name)});
        Texture2D* texture = director->getTextureCache()->addImage(name);
        ASSERT_NE(texture, nullptr);
    }

    // One frame, 1/60 s of engine clock later.
    void frame() {
        Clock::advance(kFrameMicros);
        director->mainLoop();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // ---- the mouse, through the window library's callbacks ----
    void mouseTo(float x, float y) {
        GLFWEventHandler::onGLFWMouseMoveCallBack(view->getWindow(), x, kHeight - y);
    }
    void mouseDown() { GLFWEventHandler::onGLFWMouseCallBack(view->getWindow(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0); }
    void mouseUp() { GLFWEventHandler::onGLFWMouseCallBack(view->getWindow(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0); }
    void click(float x, float y) {
        pace.before(Vec2(x, y));
        mouseTo(x, y);
        mouseDown();
        frame();
        mouseUp();
        pace.released(Vec2(x, y));
        frame();
    }
    // Presses at from, moves in equal steps one frame apart, lifts at the end.
    void mouseDrag(const Vec2& from, const Vec2& to, int steps, bool lift = true) {
        mouseTo(from.x, from.y);
        mouseDown();
        for (int i = 1; i <= steps; ++i) {
            frame();
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            mouseTo(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
        if (lift) {
            mouseUp();
        }
    }

    // One wheel movement at (x, y), as the window library reports it: y
    // positive away from the user (up), x positive to the right.
    void wheel(float x, float y, double stepsX, double stepsY) {
        mouseTo(x, y);
        GLFWEventHandler::onGLFWMouseScrollCallback(view->getWindow(), stepsX, stepsY);
        frame();
    }

    // ---- touches, through the view's entry points ----
    // A press where the last was let go comes after the double-click time
    // (tests/support/PressPace.h).
    void touch(void (GLView::*phase)(int, intptr_t[], float[], float[]), float x, float y) {
        if (phase == &GLView::handleTouchesBegin) {
            pace.before(Vec2(x, y));
        }
        intptr_t id = 0;
        float vx = x, vy = kHeight - y;
        (view->*phase)(1, &id, &vx, &vy);
        if (phase == &GLView::handleTouchesEnd) {
            pace.released(Vec2(x, y));
        }
    }
    PressPace pace;
    void tap(float x, float y) {
        touch(&GLView::handleTouchesBegin, x, y);
        frame();
        touch(&GLView::handleTouchesEnd, x, y);
        frame();
    }

    // What the last frame drew, written to test-artifacts/.
    void saveFrame(const std::string& name) {
        std::vector<Rgba> pixels(static_cast<size_t>(kWidth * kHeight));
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, static_cast<GLsizei>(kWidth), static_cast<GLsizei>(kHeight), GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        EXPECT_TRUE(writePNG(artifactPath(name), static_cast<int>(kWidth), static_cast<int>(kHeight), pixels));
    }
    Rgba pixelAt(float x, float y) {
        Rgba pixel;
        glReadBuffer(GL_BACK);
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    }

    // A row as the screens build them: a coloured layout with a label on
    // the left and a button on the right that counts its clicks.
    ui::Layout* makeRow(int index, float width, float height, std::vector<int>* clicked) {
        ui::Layout* row = ui::Layout::create();
        row->setContentSize(Size(width, height));
        row->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        row->setBackGroundColor(index % 2 ? Color3B(236, 240, 245) : Color3B(255, 255, 255));
        if (ui::Text* label = ui::Text::create("Row " + std::to_string(index), "fonts/arial.ttf", 18)) {
            label->setTextColor(Color4B(40, 40, 48, 255));
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setPosition(Vec2(12, height / 2));
            row->addChild(label);
        }
        ui::Button* button = ui::Button::create("row-button.png", "row-button-pressed.png");
        button->setName("button");
        button->setPosition(Vec2(width - 60, height / 2));
        button->addClickEventListener([clicked, index](Ref*) {
            if (clicked) {
                clicked->push_back(index);
            }
        });
        row->addChild(button);
        return row;
    }

    TestApplication application;
    TempHome home;
    CapturingView* view = nullptr;
    Director* director = nullptr;
    Scene* scene = nullptr;
};

} // namespace tess::test
