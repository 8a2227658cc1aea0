// Render texture in a real window: its texture and result sprite, drawing
// into it and showing it, reading it back in both row orders, saving PNG
// and JPEG files that ImageMagick reads back, names refused because they
// leave the writable folder or have no image extension, and what the save
// callback hears. Screenshots go to test-artifacts/.
#include "engine/2d/RenderTexture.h"

#include "engine/2d/DrawNode.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace tess::test {
namespace {

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

class RenderTextureGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        writable = home.path() + "/";
        FileUtils::getInstance()->setWritablePath(writable);
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }

    // A 32 x 32 texture cleared to blue with a red square on its
    // bottom-left quarter, queued for the next frame.
    RenderTexture* paintedTexture() {
        RenderTexture* texture = RenderTexture::create(32, 32);
        EXPECT_NE(texture, nullptr);
        texture->beginWithClear(0, 0, 1, 1);
        DrawNode* square = DrawNode::create();
        square->drawSolidRect(Vec2(0, 0), Vec2(16, 16), Color4F::RED);
        square->visit();
        texture->end();
        return texture;
    }
    // The same picture as ImageMagick would draw it, top row first.
    std::string expectedPicture() {
        const std::string path = home.file("expected.png");
        runConvert({"-size", "32x32", "xc:blue", "-fill", "red", "-draw", "rectangle 0,16 15,31", "PNG24:" + path});
        return path;
    }
    std::string identify(const std::string& path) {
        RunResult result = runProgram({"identify", "-format", "%m %w %h %[channels]", path});
        EXPECT_EQ(result.exitCode, 0) << path;
        return result.output;
    }

    TempHome home;
    std::string writable;
    Scene* scene = nullptr;
};

TEST_F(RenderTextureGLTest, ATextureShowsThroughAFlippedSpriteChild) {
    RenderTexture* texture = RenderTexture::create(20, 10);
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = texture->getSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(texture->getChildrenCount(), 1);
    EXPECT_EQ(texture->getChildren().at(0), sprite);
    EXPECT_TRUE(sprite->isFlippedY());
    EXPECT_EQ(sprite->getBlendFunc(), (BlendFunc{blend_factor::ONE, blend_factor::ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 20);
    EXPECT_FALSE(texture->isAutoDraw());

    director->setContentScaleFactor(2.0f);
    RenderTexture* sharp = RenderTexture::create(100, 50);
    ASSERT_NE(sharp, nullptr);
    EXPECT_SIZE_EQ(200, 100, sharp->getSprite()->getTexture()->getContentSizeInPixels());
    director->setContentScaleFactor(1.0f);
}

TEST_F(RenderTextureGLTest, AlphaOnlyTexturesAreRefused) {
    tess::test::LogCapture::expectBrokenPrecondition("a render texture needs a width and a height above 0");
    LogCapture logs;
    EXPECT_EQ(RenderTexture::create(8, 8, Texture2D::PixelFormat::A8), nullptr);
    EXPECT_TRUE(logs.contains("Assert failed: only RGB and RGBA formats are valid for a render texture"));
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
}

TEST_F(RenderTextureGLTest, ClearingStoresItsValuesAndFlags) {
    RenderTexture* texture = RenderTexture::create(8, 8);
    texture->setClearDepth(0.7f);
    texture->setClearStencil(3);
    texture->beginWithClear(0, 0, 0, 0);
    texture->end();
    EXPECT_EQ(texture->getClearFlags(), static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT));
    EXPECT_FLOAT_EQ(texture->getClearDepth(), 0.0f);
    EXPECT_EQ(texture->getClearStencil(), 0);
    texture->beginWithClear(0, 0, 0, 0, 1, 2);
    texture->end();
    EXPECT_EQ(texture->getClearFlags(),
              static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    EXPECT_EQ(texture->getClearStencil(), 2);
    frame();
}

TEST_F(RenderTextureGLTest, WhatIsDrawnIntoItShowsUprightOnScreen) {
    RenderTexture* texture = paintedTexture();
    texture->setPosition(32, 32); // the sprite covers 16..48
    scene->addChild(texture);
    frame();
    window->savePNG(artifact("render-texture-shown.png"));
    EXPECT_EQ(window->pixelAt(20, 20), kRed);  // bottom-left quarter
    EXPECT_EQ(window->pixelAt(44, 20), kBlue);
    EXPECT_EQ(window->pixelAt(20, 44), kBlue);
    EXPECT_EQ(window->pixelAt(44, 44), kBlue);
    EXPECT_EQ(window->pixelAt(8, 8), (Rgba{0, 0, 0, 255}));

    // Drawn once, shown on every later frame (auto draw is off).
    frame();
    EXPECT_EQ(window->pixelAt(20, 20), kRed);
    EXPECT_EQ(window->pixelAt(44, 44), kBlue);
}

TEST_F(RenderTextureGLTest, AutoDrawRendersTheOtherChildrenEveryFrame) {
    RenderTexture* texture = RenderTexture::create(32, 32);
    texture->setAutoDraw(true);
    texture->setClearFlags(GL_COLOR_BUFFER_BIT);
    texture->setClearColor(Color4F(0, 0, 1, 1));
    // The children are drawn with the node's own transform: at (16, 16)
    // the square lands on the texture's top-right quarter, and the sprite
    // centred there covers 0..32 on screen.
    DrawNode* square = DrawNode::create();
    square->drawSolidRect(Vec2(0, 0), Vec2(16, 16), Color4F::RED);
    texture->addChild(square);
    texture->setPosition(16, 16);
    scene->addChild(texture);
    // The sprite is queued before the pass that redraws the texture, so it
    // shows the previous frame's picture.
    frame();
    EXPECT_EQ(window->pixelAt(24, 24), (Rgba{0, 0, 0, 255}));
    frame();
    window->savePNG(artifact("render-texture-auto-draw.png"));
    EXPECT_EQ(window->pixelAt(24, 24), kRed);
    EXPECT_EQ(window->pixelAt(8, 8), kBlue);
    EXPECT_EQ(window->pixelAt(40, 40), (Rgba{0, 0, 0, 255}));
    square->clear();
    frame();
    frame();
    EXPECT_EQ(window->pixelAt(24, 24), kBlue);
}

TEST_F(RenderTextureGLTest, ReadingBackGivesBothRowOrders) {
    RenderTexture* texture = paintedTexture();
    texture->retain(); // unparented, it would go with the frame's pool
    frame();
    Image* upright = texture->newImage(true);
    Image* asRead = texture->newImage(false);
    ASSERT_NE(upright, nullptr);
    ASSERT_NE(asRead, nullptr);
    ASSERT_EQ(upright->getWidth(), 32);
    ASSERT_EQ(upright->getHeight(), 32);
    ASSERT_NE(upright->getData(), nullptr);
    auto pixel = [](Image* image, int x, int y) {
        const unsigned char* p = image->getData() + (y * image->getWidth() + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // The red square is at the bottom: last rows top-first, first rows as GL reads.
    EXPECT_EQ(pixel(upright, 4, 28), kRed);
    EXPECT_EQ(pixel(upright, 4, 4), kBlue);
    EXPECT_EQ(pixel(asRead, 4, 4), kRed);
    EXPECT_EQ(pixel(asRead, 4, 28), kBlue);
    upright->release();
    asRead->release();
    texture->release();
}

TEST_F(RenderTextureGLTest, SavedPNGAndJPEGMatchWhatWasDrawn) {
    RenderTexture* texture = paintedTexture();
    std::vector<std::string> heard;
    auto callback = [&](RenderTexture* from, const std::string& path) {
        EXPECT_EQ(from, texture);
        heard.push_back(path);
    };
    LogCapture logs;
    ASSERT_TRUE(texture->saveToFile("picture.png", Image::Format::PNG, false, callback));
    ASSERT_TRUE(texture->saveToFile("photo.jpg", true, callback));
    EXPECT_TRUE(logs.contains("RGBA is not supported for JPG format."));
    EXPECT_TRUE(heard.empty()); // nothing happens before the render pass
    frame();

    // Two saves in one frame each keep their own file and callback.
    ASSERT_EQ(heard, (std::vector<std::string>{writable + "picture.png", writable + "photo.jpg"}));
    EXPECT_EQ(identify(writable + "picture.png"), "PNG 32 32 srgb");
    EXPECT_EQ(identify(writable + "photo.jpg").substr(0, 11), "JPEG 32 32 ");

    // ImageMagick's decode of the PNG is exactly the picture, top row first.
    const std::string expected = expectedPicture();
    EXPECT_EQ(magickPixels(writable + "picture.png", "rgb"), magickPixels(expected, "rgb"));
    EXPECT_TRUE(runTool({"compare", "-metric", "AE", writable + "picture.png", expected, home.file("diff.png")}));

    // The JPEG is lossy: compare away from the colour edges.
    const std::vector<uint8_t> jpeg = magickPixels(writable + "photo.jpg", "rgb");
    ASSERT_EQ(jpeg.size(), 32u * 32u * 3u);
    auto near = [&](int x, int y, Rgba colour) {
        const uint8_t* p = &jpeg[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 3];
        EXPECT_NEAR(p[0], colour.r, 24) << x << "," << y;
        EXPECT_NEAR(p[1], colour.g, 24) << x << "," << y;
        EXPECT_NEAR(p[2], colour.b, 24) << x << "," << y;
    };
    near(4, 28, kRed);
    near(4, 4, kBlue);
    near(28, 28, kBlue);

    writeFile(artifact("render-texture-saved.png"), readFile(writable + "picture.png"));
    writeFile(artifact("render-texture-saved.jpg"), readFile(writable + "photo.jpg"));
}

TEST_F(RenderTextureGLTest, AnRGBAPNGKeepsTransparency) {
    RenderTexture* texture = RenderTexture::create(16, 16);
    texture->beginWithClear(0, 0, 0, 0);
    DrawNode* dot = DrawNode::create();
    dot->drawSolidRect(Vec2(0, 0), Vec2(8, 16), Color4F::RED);
    dot->visit();
    texture->end();
    ASSERT_TRUE(texture->saveToFile("Avatar.PNG", true)); // the extension in any case
    frame();
    EXPECT_EQ(identify(writable + "Avatar.PNG"), "PNG 16 16 srgba");
    const std::vector<uint8_t> rgba = magickPixels(writable + "Avatar.PNG", "rgba");
    ASSERT_EQ(rgba.size(), 16u * 16u * 4u);
    EXPECT_EQ((Rgba{rgba[0], rgba[1], rgba[2], rgba[3]}), kRed);
    const size_t right = 12 * 4;
    EXPECT_EQ(rgba[right + 3], 0);
}

TEST_F(RenderTextureGLTest, NamesThatLeaveTheWritableFolderOrAreNoImagesAreRefused) {
    RenderTexture* texture = paintedTexture();
    int calls = 0;
    auto callback = [&](RenderTexture*, const std::string&) { ++calls; };
    LogCapture logs;
    const char* refused[] = {"../x.png", "/tmp/x.png", "", "a/../../x.png", "./x.png",
                             "sub//x.png", "sub/", "x.bmp", "x.png.bak", "noextension"};
    for (const char* name : refused) {
        EXPECT_FALSE(texture->saveToFile(name, true, callback)) << name;
        EXPECT_FALSE(texture->saveToFile(name, Image::Format::PNG, true, callback)) << name;
    }
    const std::string withNul("x\0.png", 6);
    EXPECT_FALSE(texture->saveToFile(withNul, Image::Format::PNG, true, callback));
    EXPECT_TRUE(logs.contains("RenderTexture: refused to save \"../x.png\": the name must stay inside the writable folder"));
    EXPECT_TRUE(logs.contains("Only PNG and JPG format are supported now!"));
    frame();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fileExists(home.path() + "/../x.png"));
    EXPECT_FALSE(fileExists(writable + "x.png.bak"));

    EXPECT_TRUE(RenderTexture::isNameInsideWritableFolder("avatars/me.png"));
}

TEST_F(RenderTextureGLTest, TheCallbackHearsWhetherTheFileWasWritten) {
    RenderTexture* texture = paintedTexture();
    std::vector<std::string> heard;
    auto callback = [&](RenderTexture*, const std::string& path) { heard.push_back(path); };
    ASSERT_TRUE(::mkdir((writable + "avatars").c_str(), 0700) == 0);
    ASSERT_TRUE(texture->saveToFile("avatars/me.png", true, callback));
    ASSERT_TRUE(texture->saveToFile("no-such-folder/me.png", true, callback));
    LogCapture logs;
    frame();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], writable + "avatars/me.png");
    EXPECT_TRUE(fileExists(heard[0]));
    EXPECT_EQ(heard[1], ""); // written nowhere
    EXPECT_TRUE(logs.contains("RenderTexture: could not write " + writable + "no-such-folder/me.png"));
    EXPECT_FALSE(fileExists(writable + "no-such-folder"));
}

} // namespace
} // namespace tess::test
