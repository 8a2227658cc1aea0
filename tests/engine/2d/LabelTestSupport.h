// Shared by the label GL tests: the Director drawing into an off-screen
// frame buffer larger than the test window (the Director adopts whatever
// frame buffer is bound when its view is set), with the build's interface
// fonts on the search path and a scene running. Frames are read back as
// RGBA (bottom row first), measured for ink and saved as PNG files for a
// person to look at.
#pragma once

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tess::test {

// The smallest rectangle of pixels whose red, green or blue exceeds a
// threshold, in GL pixels (origin bottom left); empty when there is none.
struct InkBounds {
    int left = 0, bottom = 0, right = -1, top = -1; // inclusive
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return top - bottom + 1; }
};

class LabelGLTest : public GLTest {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

protected:
    void SetUp() override {
        GLTest::SetUp();
        if (window == nullptr) {
            GTEST_SKIP() << "no GL window";
        }
        glGenFramebuffers(1, &_fbo);
        glGenRenderbuffers(2, _renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _renderbuffers[1]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _renderbuffers[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

        director = Director::getInstance();
        view = NullView::create(kWidth, kHeight);
        director->setOpenGLView(view);
        director->setAnimationInterval(1.0f / 60.0f);
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        FileUtils::getInstance()->addSearchPath(home.path());
        scene = Scene::create();
        director->runWithScene(scene);
    }

    void TearDown() override {
        if (director != nullptr) {
            director->end();
            director->mainLoop();
            director = nullptr;
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (_fbo != 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &_fbo);
            glDeleteRenderbuffers(2, _renderbuffers);
            _fbo = 0;
        }
    }

    void frame() { director->mainLoop(); }

    std::vector<Rgba> readFrame() const {
        std::vector<Rgba> pixels(size_t(kWidth) * kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static Rgba at(const std::vector<Rgba>& pixels, int x, int y) { return pixels[size_t(y) * kWidth + x]; }

    void saveFrame(const std::string& name) const {
        EXPECT_TRUE(writePNG(artifactPath(name), kWidth, kHeight, readFrame())) << name;
    }

    // Ink inside [x0, x1) x [y0, y1) (GL pixels); `channel` -1 for any of
    // red, green and blue, else 0, 1 or 2 alone.
    static InkBounds inkBounds(const std::vector<Rgba>& pixels, int x0, int y0, int x1, int y1,
                               int threshold = 64, int channel = -1) {
        InkBounds bounds;
        bounds.left = x1;
        bounds.bottom = y1;
        bounds.right = x0 - 1;
        bounds.top = y0 - 1;
        for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
                const Rgba p = at(pixels, x, y);
                const int value = channel == 0 ? p.r : channel == 1 ? p.g : channel == 2 ? p.b
                                                                         : std::max({p.r, p.g, p.b});
                if (value > threshold) {
                    bounds.left = std::min(bounds.left, x);
                    bounds.right = std::max(bounds.right, x);
                    bounds.bottom = std::min(bounds.bottom, y);
                    bounds.top = std::max(bounds.top, y);
                }
            }
        }
        return bounds;
    }

    // A label anchored at its bottom left at (x, y) in the scene.
    Label* place(Label* label, float x, float y) {
        EXPECT_NE(label, nullptr);
        if (label == nullptr) return nullptr;
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(x, y);
        scene->addChild(label);
        return label;
    }

    Director* director = nullptr;
    NullView* view = nullptr; // held by the Director
    Scene* scene = nullptr;
    TempHome home;

private:
    GLuint _fbo = 0;
    GLuint _renderbuffers[2] = {0, 0};
};

} // namespace tess::test
