// The GL test window itself: a visible 2.1 context whose frame reads back.
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"

#include <GL/glew.h>

namespace tess::test {
namespace {

TEST_F(GLTest, ClearedColourReadsBackExactly) {
    glClearColor(1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // 128/255 is exactly representable in an 8-bit channel, so the comparison needs no tolerance.
    const Rgba expected{255, 128, 0, 255};
    EXPECT_EQ(window->pixelAt(0, 0), expected);
    // The opposite corner shows that the clear covered the whole framebuffer.
    EXPECT_EQ(window->pixelAt(window->framebufferWidth() - 1, window->framebufferHeight() - 1),
              expected);
    EXPECT_TRUE(window->savePNG(artifactPath("clear-orange.png")));
}

TEST_F(GLTest, ScissoredClearLeavesTheRestAndRowsAreBottomFirst) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the scissor box, so the second clear touches only the row at y = 0.
    glScissor(0, 0, window->framebufferWidth(), 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<Rgba> pixels = window->readPixels();
    // front() and back() are undefined on an empty vector, hence the assert.
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.front(), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixels.back(), (Rgba{0, 0, 0, 255}));
}

TEST_F(GLTest, ContextHasStencilAndDepthBits) {
    GLint stencil = 0, depth = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    // Lower bounds, since a driver may grant more bits than were requested.
    EXPECT_GE(stencil, 8);
    EXPECT_GE(depth, 24);
}

} // namespace
} // namespace tess::test
