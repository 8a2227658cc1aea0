// Textures uploaded from raw pixels and images, drawn as a quad with plain
// GL and read back from the window; filtering, alignment and re-uploads.
#include "engine/renderer/Texture2D.h"

#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

namespace tess::test {
namespace {

class Texture2DGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // The return in the base SetUp leaves just that function, so this one has to check again:
        // the calls below need a GL context.
        if (window == nullptr) return;
        // The cache skips calls it believes redundant, so it must forget whatever was bound before
        // this test.
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        // glGetError hands out one recorded error per call, so the loop empties what earlier code
        // left behind.
        while (glGetError() != GL_NO_ERROR) {}
    }
    void TearDown() override {
        // Both settings are static and shared by all textures; left in place they would change the
        // tests that follow.
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        Texture2D::setContentScaleFactorSource(nullptr);
        if (window != nullptr) GL::invalidateStateCache();
    }

    // Draws the texture over the whole window with the fixed pipeline.
    void drawFullWindow(GLuint name) {
        glViewport(0, 0, window->framebufferWidth(), window->framebufferHeight());
        // Cleared to alpha 0, so a place the quad did not cover cannot be mistaken for the opaque
        // test colours.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(0);
        // Blending would mix the texels with the cleared colour, and the exact comparisons would
        // fail.
        glDisable(GL_BLEND);
        // Identity matrices make the vertex positions clip coordinates, so -1 to 1 spans the
        // window.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
        // GL_REPLACE outputs the texel unchanged, whatever the current vertex colour is.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_TRIANGLE_STRIP);
        // Texture row 0 goes to the bottom edge, so the first uploaded row is the lower one when
        // read back.
        glTexCoord2f(0, 0); glVertex2f(-1, -1);
        glTexCoord2f(1, 0); glVertex2f(1, -1);
        glTexCoord2f(0, 1); glVertex2f(-1, 1);
        glTexCoord2f(1, 1); glVertex2f(1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        // These calls went straight to GL, behind the cache's back, so what it remembers is out of
        // date.
        GL::invalidateStateCache();
    }
    // The centre of each quarter of the window, bottom left first.
    std::vector<Rgba> quarters() {
        const int w = window->framebufferWidth();
        const int h = window->framebufferHeight();
        // With a 2 x 2 texture each quarter shows one texel, and these points lie near the texel
        // centres, away from the edges.
        return {window->pixelAt(w / 4, h / 4), window->pixelAt(3 * w / 4, h / 4),
                window->pixelAt(w / 4, 3 * h / 4), window->pixelAt(3 * w / 4, 3 * h / 4)};
    }
};

// Rows from the bottom as GL stores them: red, green / blue, white.
const std::vector<uint8_t> kTwoByTwo = {255, 0, 0, 255, 0, 255, 0, 255,
                                        0, 0, 255, 255, 255, 255, 255, 255};

TEST_F(Texture2DGLTest, UploadedPixelsDrawBackExactly) {
    auto* texture = new Texture2D();
    // Nearest filtering is needed for an exact match. In a window 64 pixels wide, pixel 16 samples
    // at 16.5 / 64 = 0.258, not at the texel centre 0.25, so linear filtering would mix in some of
    // the neighbour. The setting is made before the upload and must survive it.
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithData(kTwoByTwo.data(), int64_t(kTwoByTwo.size()),
                                      PixelFormat::RGBA8888, 2, 2, Size(9, 9)));
    EXPECT_NE(texture->getName(), 0u);
    // The size in pixels is the uploaded width of 2, not the 9 passed as the last argument.
    EXPECT_EQ(texture->getContentSizeInPixels().width, 2.0f);
    EXPECT_FLOAT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    drawFullWindow(texture->getName());
    const std::vector<Rgba> expected = {{255, 0, 0, 255}, {0, 255, 0, 255},
                                        {0, 0, 255, 255}, {255, 255, 255, 255}};
    EXPECT_EQ(quarters(), expected);
    texture->release();
}

// The expected value is the largest of 8, 4, 2 and 1 that divides the bytes in a row: 2 x 4 = 8
// gives 8, 3 x 4 = 12 gives 4, 2 x 3 = 6 gives 2, and 9 and 5 give 1. With a larger one GL would
// expect padding after each row that the data does not have, and the rows would shift.
TEST_F(Texture2DGLTest, UnpackAlignmentFollowsTheRowLength) {
    struct Case { PixelFormat format; int width; int bytesPerPixel; GLint alignment; };
    const std::vector<Case> cases = {
        {PixelFormat::RGBA8888, 2, 4, 8}, {PixelFormat::RGBA8888, 3, 4, 4},
        {PixelFormat::RGB888, 2, 3, 2},   {PixelFormat::RGB888, 3, 3, 1},
        {PixelFormat::A8, 5, 1, 1},
    };
    for (const Case& c : cases) {
        // Two tightly packed rows; alignment matters from the second row on.
        std::vector<uint8_t> pixels(size_t(c.width) * 2 * c.bytesPerPixel, 7);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(pixels.data(), int64_t(pixels.size()), c.format,
                                          c.width, 2, Size()));
        GLint alignment = 0;
        // This is global GL state left by the upload, so it is read before the next case uploads.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment) << int(c.format) << " x " << c.width;
        texture->release();
    }
}

TEST_F(Texture2DGLTest, ReuploadDeletesTheOldName) {
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(kTwoByTwo.data(), 16, PixelFormat::RGBA8888, 2, 2, Size()));
    const GLuint first = texture->getName();
    ASSERT_TRUE(texture->initWithData(kTwoByTwo.data(), 16, PixelFormat::RGBA8888, 2, 2, Size()));
    // GL may hand out a deleted name again, so the first name may still be a texture if it is the
    // current one. It is wrong only when it lives on beside a different new name.
    EXPECT_FALSE(glIsTexture(first) && first != texture->getName());
    texture->release();
}

TEST_F(Texture2DGLTest, RefusedUploadsLogAndLeaveTheTextureEmpty) {
    LogCapture log;
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithMipmaps(nullptr, 0, PixelFormat::RGBA8888, 2, 2));
    EXPECT_TRUE(log.contains("tess: WARNING: mipmap number is less than 1"));
    // The level's pointer is not const, hence the cast of the shared constant pixels.
    _MipmapInfo level{const_cast<unsigned char*>(kTwoByTwo.data()), 16};
    // The level count and data are valid this time, so it is the format that is refused.
    EXPECT_FALSE(texture->initWithMipmaps(&level, 1, PixelFormat::PVRTC4, 2, 2));
    EXPECT_TRUE(log.contains("tess: WARNING: unsupported pixelformat: a"));
    // Fewer bytes than 2 x 2 RGBA pixels: GL would read past the buffer.
    EXPECT_FALSE(texture->initWithData(kTwoByTwo.data(), 15, PixelFormat::RGBA8888, 2, 2, Size()));
    // AUTO names no concrete layout, so there is no size per pixel to upload with.
    EXPECT_FALSE(texture->initWithData(kTwoByTwo.data(), 16, PixelFormat::AUTO, 2, 2, Size()));
    EXPECT_TRUE(log.contains("Assert failed: the \"pixelFormat\" param must be a certain value!"));
    EXPECT_FALSE(texture->initWithData(kTwoByTwo.data(), 0, PixelFormat::RGBA8888, 2, 2, Size()));
    EXPECT_TRUE(log.contains("Assert failed: Invalid size"));
    // The same object went through all the refusals and still has no GL name.
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(texture->getDescription(),
              "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
    texture->release();
}

TEST_F(Texture2DGLTest, ImageIsConvertedToTheRequestedOrDefaultFormat) {
    // A raw RGBA image narrowed to RGB888 on request, then kept as RGBA8888.
    Image* image = new Image();
    // A failed ASSERT returns from the test at once; the destructor releases the image on that
    // path too.
    struct Release { Image* i; ~Release() { i->release(); } } releaseImage{image};
    ASSERT_TRUE(image->initWithRawData(kTwoByTwo.data(), 16, 2, 2, 8, false));
    auto* texture = new Texture2D();
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithImage(image, PixelFormat::RGB888));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGB888);
    // The next call names no format, so the conversion takes this static default.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
    // The second upload replaced the first in the same object, so this draws the RGBA version.
    drawFullWindow(texture->getName());
    // Index 3 is the top right quarter, the last of the four pixels.
    EXPECT_EQ(quarters()[3], (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(texture->hasPremultipliedAlpha(), image->hasPremultipliedAlpha());
    texture->release();
}

TEST_F(Texture2DGLTest, NullOrUndecodedImageMakesNoTexture) {
    // Both messages belong to the undecoded image; the null one is refused earlier, with a plain
    // log line.
    tess::test::LogCapture::expectBrokenPrecondition("Image: the render format has no format table row");
    tess::test::LogCapture::expectBrokenPrecondition("Invalid size");
    LogCapture log;
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithImage(nullptr));
    EXPECT_TRUE(log.contains("tess: Texture2D. Can't create Texture. UIImage is nil"));
    auto* empty = new Image(); // never decoded: no pixels to upload
    EXPECT_FALSE(texture->initWithImage(empty, PixelFormat::RGBA8888));
    EXPECT_EQ(texture->getName(), 0u);
    empty->release();
    texture->release();
}

TEST_F(Texture2DGLTest, ContentSizeInPointsAndAliasCallsOnlyOnChange) {
    std::vector<uint8_t> pixels(100 * 50, 9);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), int64_t(pixels.size()), PixelFormat::A8,
                                      100, 50, Size()));
    // Installed after the upload and still effective: points are worked out when asked for, 100 /
    // 2 = 50 and 50 / 2 = 25.
    Texture2D::setContentScaleFactorSource([] { return 2.0f; });
    EXPECT_FLOAT_EQ(texture->getContentSize().width, 50.0f);
    EXPECT_FLOAT_EQ(texture->getContentSize().height, 25.0f);
    texture->setAliasTexParameters();
    // glGetTexParameteriv reads the bound texture, so this one has to be bound first.
    GL::bindTexture2D(texture->getName());
    GLint mag = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(mag, GL_NEAREST);
    texture->setAntiAliasTexParameters();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(mag, GL_LINEAR);
    texture->release();
}

TEST_F(Texture2DGLTest, CapInsetsFallBackToTheWholeTexture) {
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->isContain9PatchInfo());
    // A made-up address that serves as a lookup key. It points at no object and must not be
    // dereferenced.
    auto* frame = reinterpret_cast<SpriteFrame*>(uintptr_t(0x10));
    // A null frame sets the inset of the texture as a whole, the fallback for frames without an
    // entry.
    texture->addSpriteFrameCapInset(nullptr, Rect(1, 2, 3, 4));
    texture->addSpriteFrameCapInset(frame, Rect(5, 6, 7, 8));
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frame).equals(Rect(5, 6, 7, 8)));
    texture->removeSpriteFrameCapInset(frame);
    // The entry for the whole texture remains, so the texture still counts as having nine-patch
    // data.
    EXPECT_TRUE(texture->isContain9PatchInfo());
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frame).equals(Rect(1, 2, 3, 4)));
    EXPECT_TRUE(texture->getSpriteFrameCapInset(nullptr).equals(Rect(1, 2, 3, 4)));
    texture->release();
}

} // namespace
} // namespace tess::test
