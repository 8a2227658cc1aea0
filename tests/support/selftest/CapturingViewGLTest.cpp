// The capturing view: the frame it swaps reads back exactly, opaque, and
// goes to a PNG; a view that shows no frames keeps them in the back buffer.
#include "tests/support/CapturingView.h"
#include "tests/support/Paths.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tess::test {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// One view for the program: a desktop view that goes ends the window
// library, and every window with it.
CapturingView* sharedView() {
    static CapturingView* view = [] {
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        GLView::setGLContextAttrs(attrs);
        CapturingView* made = CapturingView::create("tess-capturing-view", Rect(0, 0, kWidth, kHeight));
        if (made != nullptr) {
            made->retain();
        }
        return made;
    }();
    return view;
}

class CapturingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = sharedView();
        ASSERT_NE(view, nullptr) << "no window (run under xvfb-run)";
        glfwMakeContextCurrent(view->getWindow());
        glViewport(0, 0, kWidth, kHeight);
        view->setShowsFrames(true);
    }
    CapturingView* view = nullptr;
};

TEST_F(CapturingViewTest, TheSwappedFrameReadsBackOpaqueAndGoesToAPNG) {
    // Half-transparent orange below, blue above.
    glClearColor(1.0f, 128.0f / 255.0f, 0.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, kHeight / 2, kWidth, kHeight / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const std::string path = artifactPath("capturing-view.png");
    ::unlink(path.c_str());
    view->captureNextFrame(path);
    EXPECT_FALSE(view->captured()) << "nothing before the swap";
    view->swapBuffers();
    ASSERT_TRUE(view->captured());
    EXPECT_EQ(view->capturedWidth(), kWidth);
    EXPECT_EQ(view->capturedHeight(), kHeight);
    EXPECT_EQ(view->pixels().size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_EQ(view->pixelAt(0, 0), (Rgba{255, 128, 0, 255})) << "bottom row first, opaque";
    EXPECT_EQ(view->pixelAt(kWidth - 1, kHeight - 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(view->pixelAt(kWidth, 0), Rgba()) << "outside the frame";
    struct stat written {};
    EXPECT_EQ(::stat(path.c_str(), &written), 0);
    EXPECT_GT(written.st_size, 0);

    // Only the frame asked for is read.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    EXPECT_EQ(view->pixelAt(0, 0), (Rgba{255, 128, 0, 255}));
}

TEST_F(CapturingViewTest, AViewShowingNoFramesKeepsTheFrameInTheBackBuffer) {
    view->setShowsFrames(false);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    view->captureNextFrame();
    view->swapBuffers();
    ASSERT_TRUE(view->captured()) << "read back without a path";
    EXPECT_EQ(view->pixelAt(3, 3), (Rgba{0, 255, 0, 255}));
    Rgba kept;
    glReadBuffer(GL_BACK);
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &kept);
    EXPECT_EQ(kept, (Rgba{0, 255, 0, 255}));
}

} // namespace
} // namespace tess::test
