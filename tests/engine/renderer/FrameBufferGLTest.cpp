// Frame buffers on Mesa: the default one, render-buffer targets, lazy
// attachment, refusals and the per-frame clear read back.
#include "engine/renderer/FrameBuffer.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tess::experimental {
namespace {

using test::Rgba;

int g_viewStandIn = 0; // only its address is used: the view is never read
GLView* someView() {
    return reinterpret_cast<GLView*>(&g_viewStandIn);
}

class FrameBufferGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        if (defaultFBO) {
            defaultFBO->release();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    FrameBuffer* makeDefault() {
        defaultFBO = FrameBuffer::getOrCreateDefaultFBO(someView());
        defaultFBO->retain();
        return defaultFBO;
    }
    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static size_t countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    FrameBuffer* defaultFBO = nullptr;
};

TEST_F(FrameBufferGLTest, DefaultFrameBufferIsTheWindowsAndMadeOnce) {
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    FrameBuffer* first = makeDefault();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isDefaultFBO());
    EXPECT_EQ(first->getFBO(), 0u);
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), first);

    test::LogCapture capture;
    first->attachRenderTarget(RenderTargetRenderBuffer::create(4, 4));
    first->attachDepthStencilTarget(RenderTargetDepthStencil::create(4, 4));
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Can not apply render target to default FBO",
                                                         "Can not apply depth stencil target to default FBO"}));
    first->applyFBO();
    EXPECT_EQ(countStartingWith(capture.lines(), "FBO is"), 0u);
}

TEST_F(FrameBufferGLTest, RenderBufferTargetHasItsFormatAndSizeAndRestoresTheBinding) {
    GLuint previous = 0;
    glGenRenderbuffers(1, &previous);
    glBindRenderbuffer(GL_RENDERBUFFER, previous);
    RenderTargetRenderBuffer* target = RenderTargetRenderBuffer::create(64, 32);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(integer(GL_RENDERBUFFER_BINDING), static_cast<GLint>(previous));
    EXPECT_EQ(target->getType(), RenderTargetBase::Type::RenderBuffer);
    EXPECT_EQ(target->getTexture(), nullptr);
    glBindRenderbuffer(GL_RENDERBUFFER, target->getBuffer());
    GLint width = 0, height = 0, format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(format, GL_RGBA4);
    RenderTargetDepthStencil* depth = RenderTargetDepthStencil::create(8, 8);
    glBindRenderbuffer(GL_RENDERBUFFER, depth->getBuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_DEPTH24_STENCIL8);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &previous);
}

TEST_F(FrameBufferGLTest, TargetsOfAnotherSizeAreRefused) {
    test::LogCapture::expectBrokenPrecondition("Invalid render target");
    FrameBuffer* frameBuffer = FrameBuffer::create(1, 512, 512);
    RenderTargetRenderBuffer* fits = RenderTargetRenderBuffer::create(512, 512);
    frameBuffer->attachRenderTarget(fits);
    test::LogCapture capture;
    frameBuffer->attachRenderTarget(RenderTargetRenderBuffer::create(256, 256));
    frameBuffer->attachDepthStencilTarget(RenderTargetDepthStencil::create(512, 256));
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Error, attach a render target with different size, Skip.",
                                        "Error, attach a render target Depth stencil with different size, Skip."}));
    EXPECT_EQ(frameBuffer->getRenderTarget(), fits);
    EXPECT_EQ(frameBuffer->getDepthStencilTarget(), nullptr);
    capture.clear();
    frameBuffer->attachRenderTarget(nullptr);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Assert failed: Invalid render target"});
    EXPECT_EQ(frameBuffer->getRenderTarget(), fits);
}

TEST_F(FrameBufferGLTest, AttachmentsReachOpenGLOnceAtTheNextApply) {
    FrameBuffer* frameBuffer = FrameBuffer::create(2, 16, 16);
    RenderTargetRenderBuffer* color = RenderTargetRenderBuffer::create(16, 16);
    RenderTargetDepthStencil* depth = RenderTargetDepthStencil::create(16, 16);
    frameBuffer->attachRenderTarget(color);
    frameBuffer->attachDepthStencilTarget(depth);
    test::LogCapture capture;
    frameBuffer->applyFBO();
    frameBuffer->applyFBO();
    const std::string expected = "FBO is " + std::to_string(frameBuffer->getFBO()) + " _fbo " +
                                 std::to_string(color->getBuffer()) + " color, " + std::to_string(depth->getBuffer()) +
                                 " ds";
    EXPECT_EQ(capture.lines(), std::vector<std::string>{expected});
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(frameBuffer->getFBO()));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    capture.clear();
    frameBuffer->attachDepthStencilTarget(nullptr);
    frameBuffer->applyFBO();
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"FBO is " + std::to_string(frameBuffer->getFBO()) + " _fbo " +
                                                        std::to_string(color->getBuffer()) + " color, 0 ds"});
    GLint attached = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &attached);
    EXPECT_EQ(attached, 0);
}

TEST_F(FrameBufferGLTest, IncompleteFrameBufferIsReportedEachApply) {
    FrameBuffer* frameBuffer = FrameBuffer::create(3, 8, 8);
    test::LogCapture capture;
    frameBuffer->applyFBO();
    frameBuffer->applyFBO();
    const std::string status = "FrameBuffer Status Error " + std::to_string(GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT);
    const std::vector<std::string> lines = capture.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), status), 2);
}

TEST_F(FrameBufferGLTest, ClearingEveryFrameBufferWritesEachOnesColourAndRebindsTheWindow) {
    FrameBuffer* window = makeDefault();
    window->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    FrameBuffer* offscreen = FrameBuffer::create(4, 16, 16);
    offscreen->attachRenderTarget(RenderTargetRenderBuffer::create(16, 16));
    offscreen->attachDepthStencilTarget(RenderTargetDepthStencil::create(16, 16));
    offscreen->setClearColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));

    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(this->window->pixelAt(2, 2), (Rgba{0, 0, 255, 255}));

    offscreen->applyFBO();
    uint8_t pixel[4] = {};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ((Rgba{pixel[0], pixel[1], pixel[2], pixel[3]}), (Rgba{255, 0, 0, 255}));
    GLint stencil = -1;
    glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_EQ(stencil, 0);
    FrameBuffer::applyDefaultFBO();
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
}

TEST_F(FrameBufferGLTest, DestroyingForgetsTheFrameBuffer) {
    FrameBuffer* frameBuffer = FrameBuffer::create(5, 8, 8);
    frameBuffer->retain();
    RenderTargetRenderBuffer* color = RenderTargetRenderBuffer::create(8, 8);
    color->retain();
    frameBuffer->attachRenderTarget(color);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(color->getReferenceCount(), 2u);
    const GLuint name = frameBuffer->getFBO();
    frameBuffer->release();
    EXPECT_FALSE(glIsFramebuffer(name));
    EXPECT_EQ(color->getReferenceCount(), 1u);
    const GLuint buffer = color->getBuffer();
    color->release();
    EXPECT_FALSE(glIsRenderbuffer(buffer));
    // The registry no longer holds it: clearing touches only live ones.
    FrameBuffer::clearAllFBOs();
}

// The texture's own pixels, read back from GL rather than from the frame
// buffer, so a clear that missed the texture shows.
std::vector<Rgba> texturePixels(Texture2D* texture) {
    std::vector<Rgba> pixels(size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()));
    GL::bindTexture2D(texture->getName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GL::bindTexture2D(0);
    return pixels;
}

TEST_F(FrameBufferGLTest, TextureTargetStartsZeroedAndTakesTheClearColour) {
    GL::invalidateStateCache();
    RenderTarget* target = RenderTarget::create(16, 8, Texture2D::PixelFormat::RGBA8888);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getType(), RenderTargetBase::Type::Texture);
    EXPECT_EQ(target->getBuffer(), 0u);
    Texture2D* texture = target->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 16);
    EXPECT_EQ(texture->getPixelsHigh(), 8);
    EXPECT_EQ(texture->getContentSizeInPixels().width, 16.0f);
    EXPECT_EQ(texture->getContentSizeInPixels().height, 8.0f);
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    for (const Rgba& pixel : texturePixels(texture)) {
        ASSERT_EQ(pixel, (Rgba{0, 0, 0, 0}));
    }

    makeDefault();
    FrameBuffer* frameBuffer = FrameBuffer::create(3, 16, 8);
    ASSERT_NE(frameBuffer, nullptr);
    frameBuffer->attachRenderTarget(target);
    frameBuffer->setClearColor(Color4F(1.0f, 0.0f, 1.0f, 1.0f));
    test::LogCapture capture;
    frameBuffer->clearFBO();
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"FBO is " + std::to_string(frameBuffer->getFBO()) + " _fbo " +
                                                        std::to_string(texture->getName()) + " color, 0 ds"});
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0); // the window again
    GLint type = 0, name = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getFBO());
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(type, GL_TEXTURE);
    EXPECT_EQ(name, static_cast<GLint>(texture->getName()));
    for (const Rgba& pixel : texturePixels(texture)) {
        ASSERT_EQ(pixel, (Rgba{255, 0, 255, 255}));
    }
    // The target keeps its texture alive while the frame buffer holds it.
    texture->retain();
    EXPECT_GE(texture->getReferenceCount(), 2u);
    PoolManager::getInstance()->getCurrentPool()->clear(); // frame buffer and target go
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
}

TEST_F(FrameBufferGLTest, TextureTargetSizesPastOneTextureLevelAreRefusedBeforeAllocating) {
    tess::test::LogCapture::expectBrokenPrecondition("Invalid size");
    struct Case {
        unsigned int width, height;
    };
    // Each of these wraps or overflows when the RGBA byte count is taken in
    // 32 bits (65536 x 32769 x 4 wraps to 262144 bytes, which an upload
    // would read far past), or exceeds 2^31 - 1 bytes.
    const Case cases[] = {
        {65536, 65536}, {65536, 32769}, {0x80000000u, 1}, {1, 0x40000000u}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {23171, 23171},
    };
    for (const Case& c : cases) {
        test::LogCapture capture;
        EXPECT_EQ(RenderTarget::create(c.width, c.height, Texture2D::PixelFormat::RGBA8888), nullptr)
            << c.width << " x " << c.height;
        char expected[96];
        std::snprintf(expected, sizeof expected, "tess: RenderTarget: %u x %u pixels are too many for one texture",
                      c.width, c.height);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{expected});
    }
    // An empty size has no texture either.
    EXPECT_EQ(RenderTarget::create(0, 16, Texture2D::PixelFormat::RGBA8888), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace tess::experimental
