// The fixture of the video nodes' window tests: a 400 x 300 window drawn
// 1:1 in 2-D, the build's resources on the search path, English texts, a
// running scene, and the comparison of the window's pixels with the frame
// python3 computes for a picture's bytes (tests/support/media/
// YuvReferenceFrame.h). Screenshots go to test-artifacts/.
#pragma once

#include "app/i18n/Language.h"
#include "engine/2d/Scene.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/YuvReferenceFrame.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace tess::test {

class VideoNodeGLTest : public DirectorGLTest {
protected:
    static constexpr int kWindowWidth = 400;
    static constexpr int kWindowHeight = 300;

    void SetUp() override {
        DirectorGLTest::SetUp();
        if (!window) return;
        resizeWindow(kWindowWidth, kWindowHeight);
        window->swapBuffers(); // the driver takes the new size over at a swap
        window->makeCurrent();
        view->fit(kWindowWidth, kWindowHeight, ResolutionPolicy::EXACT_FIT);
        director->setProjection(Director::Projection::_2D);
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    // Call after the nodes under test are gone.
    void TearDown() override {
        DirectorGLTest::TearDown();
        if (window) {
            FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
            FileUtils::getInstance()->purgeCachedEntries();
            resizeWindow(GLTestWindow::kDefaultWidth, GLTestWindow::kDefaultHeight);
        }
    }
    void resizeWindow(int width, int height) {
        glfwSetWindowSize(window->handle(), width, height);
        for (int i = 0; i < 500 && (window->framebufferWidth() != width || window->framebufferHeight() != height);
             ++i) {
            glfwWaitEventsTimeout(0.01);
        }
    }

    // The pixels of the window's bottom-left w x h that differ by more than
    // `allowed` in a channel from python's frame for the picture `bytes`
    // (kind "i420", "nv12" or "444"); all of them when python or the window
    // cannot give the frame.
    size_t differingPixels(const std::string& name, const std::string& bytes, int w, int h, const std::string& kind,
                           int allowed) {
        const std::string yuvPath = home.file(name + "-" + kind + ".yuv");
        EXPECT_TRUE(writeFile(yuvPath, bytes));
        const std::string expected = media::expectedYuvFrame(yuvPath, w, h, kind, home.file(name + ".rgb"));
        const std::vector<Rgba> pixels = window->readPixels();
        const int stride = window->framebufferWidth();
        const bool comparable =
            expected.size() == size_t(w) * size_t(h) * 3 && stride >= w && window->framebufferHeight() >= h;
        EXPECT_TRUE(comparable) << "python gave " << expected.size() << " bytes; the window is " << stride << "x"
                                << window->framebufferHeight();
        if (!comparable) {
            return size_t(w) * size_t(h);
        }
        int worst = 0;
        size_t over = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgba& got = pixels[size_t(y) * size_t(stride) + size_t(x)];
                const auto* want = reinterpret_cast<const uint8_t*>(expected.data()) + (size_t(y) * w + x) * 3;
                const int diff = std::max(
                    {std::abs(got.r - want[0]), std::abs(got.g - want[1]), std::abs(got.b - want[2])});
                worst = std::max(worst, diff);
                over += diff > allowed ? 1 : 0;
            }
        }
        RecordProperty(name + "_worst_difference_" + kind, worst);
        return over;
    }
    // At most `share` of the pixels may differ by more than `allowed`.
    void compareWindow(const std::string& name, const std::string& bytes, int w, int h, const std::string& kind,
                       int allowed, double share = 0.0) {
        EXPECT_LE(double(differingPixels(name, bytes, w, h, kind, allowed)), share * double(w) * double(h))
            << name << " against " << kind << ": pixels differ by more than " << allowed;
    }

    TempHome home;
    Scene* scene = nullptr;
    std::vector<std::string> savedSearchPaths;
};

} // namespace tess::test
