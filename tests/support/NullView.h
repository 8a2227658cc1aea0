// A GL view with no window of its own, for tests that need a Director (a
// frame size, a design resolution, the main loop) without a desktop window:
// it draws into whatever GL context is current (the shared GL test window's,
// when the test has one), never swaps, so what a frame drew stays in the
// back buffer for reading, counts its polls and swaps, and ends as the
// desktop view does (close flag set, its own reference dropped).
//
// Made with create (autoreleased); main thread only.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/platform/GLView.h"

#include <functional>

namespace tess::test {

class NullView : public GLView {
public:
    // Frame and design resolution of the given size (autoreleased).
    static NullView* create(float width, float height) {
        return autoreleaseIfInitialised(new NullView(), [&](NullView* view) {
            view->setFrameSize(width, height);
            return true;
        });
    }

    void end() override {
        _ended = true;
        release();
    }
    bool isOpenGLReady() override { return !_ended; }
    void swapBuffers() override { ++swaps; }
    void swapBuffersIn(int x, int y, int width, int height) override {
        ++swapsIn;
        shownIn[0] = x;
        shownIn[1] = y;
        shownIn[2] = width;
        shownIn[3] = height;
    }
    // What the test says the back buffer holds (it is never swapped, so it
    // holds the last frame unless the test draws into it itself).
    int backBufferAge() override { return bufferAge; }
    void setIMEKeyboardState(bool) override {}
    bool windowShouldClose() override { return _ended || closeRequested; }
    void pollEvents() override {
        ++polls;
        if (onPoll) {
            onPoll();
        }
    }
    // The frame and design size at once, with the view's fitting (the
    // Director hears of it through the view's hooks).
    void fit(float width, float height, ResolutionPolicy policy = ResolutionPolicy::SHOW_ALL) {
        GLView::setFrameSize(width, height);
        setDesignResolutionSize(width, height, policy);
    }

    int swaps = 0;
    int swapsIn = 0;         // frames shown as one changed rectangle
    int shownIn[4] = {0, 0, 0, 0}; // the last such rectangle
    int polls = 0;
    int bufferAge = 0; // 0: unknown, every frame is drawn whole
    bool closeRequested = false; // the next windowShouldClose answers true
    std::function<void()> onPoll; // run on every poll of the main loop

protected:
    NullView() = default;

private:
    bool _ended = false;
};

} // namespace tess::test
