// What each background brush does to the window's buffers inside a
// camera's viewport, and the GL state it leaves behind.
#include "engine/2d/CameraBackgroundBrush.h"

#include "engine/2d/Camera.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <GL/glew.h>

#include <vector>

namespace tess::test {
namespace {

// Each test draws one background brush into a window filled with known values, then reads back
// pixels, depth, stencil and GL state. SetUp clears everything and then narrows the default
// viewport to the left half, so the untouched right half shows whether a brush stayed inside.
// drawWith installs the brush, applies the camera and clears the background, in that order. SetUp
// ends by choosing depth and stencil settings that expectStateGivenBack compares afterwards; the
// skybox tests expect changed state instead and reset it by hand.
class BrushTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        camera = Camera::create();
        // Paired with release() in TearDown, so the camera survives any draining of the
        // autorelease pool during a test.
        camera->retain();
        // Green everywhere, depth 0.25, stencil 5; the camera sees the left half.
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys the write masks and the scissor box, so all of them must be open here or
        // values from an earlier test would stay in the buffers.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClearDepth(0.25);
        glClearStencil(5);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The viewport is set on the class, not on this camera; a test that needs another area
        // replaces it before drawing.
        Camera::setDefaultViewport(experimental::Viewport(0, 0, kWidth / 2, kHeight));
        // The state a brush must give back.
        glDisable(GL_DEPTH_TEST);
        // LEQUAL, a closed depth mask and 0x3C all differ from GL's defaults, so a brush that
        // reset to the defaults instead of restoring what it found would be caught.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glStencilMask(0x3C);
    }
    void TearDown() override {
        camera->release();
        // Closed masks would also block later clears, so they are opened again before the base
        // class tears down.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFFFFFFFF);
        DirectorGLTest::TearDown();
    }

    void drawWith(CameraBackgroundBrush* brush) {
        camera->setBackgroundBrush(brush);
        camera->apply();
        camera->clearBackground();
    }

    float depthAt(int x, int y) {
        // -1 lies outside the 0 to 1 depth range, so a read that fails cannot pass for a real
        // depth.
        float depth = -1;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }
    int stencilAt(int x, int y) {
        GLubyte stencil = 0;
        glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
        return stencil;
    }
    // Compares with the state at the end of SetUp. A test that opens the masks itself has to close
    // them again before calling this.
    void expectStateGivenBack() {
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        GLint func = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(GL_LEQUAL, func);
        // The variables start at values other than the expected ones, so a query that writes
        // nothing fails the check.
        GLboolean depthWrite = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        EXPECT_EQ(GL_FALSE, depthWrite);
        GLint stencilMask = 0;
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
        EXPECT_EQ(0x3C, stencilMask);
        GLboolean colorMask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        for (GLboolean on : colorMask) {
            EXPECT_EQ(GL_TRUE, on);
        }
    }

    Camera* camera = nullptr;
};

TEST_F(BrushTest, EachBrushNamesItsKind) {
    EXPECT_EQ(CameraBackgroundBrush::BrushType::NONE, CameraBackgroundBrush::createNoneBrush()->getBrushType());
    EXPECT_EQ(CameraBackgroundBrush::BrushType::DEPTH, CameraBackgroundBrush::createDepthBrush(1)->getBrushType());
    EXPECT_EQ(CameraBackgroundBrush::BrushType::COLOR,
              CameraBackgroundBrush::createColorBrush(Color4F::RED, 0)->getBrushType());
    EXPECT_EQ(CameraBackgroundBrush::BrushType::SKYBOX, CameraBackgroundSkyBoxBrush::create()->getBrushType());
    // Every camera starts with a depth brush at the far plane.
    auto* brush = dynamic_cast<CameraBackgroundDepthBrush*>(Camera::create()->getBackgroundBrush());
    // The cast gives null for any other kind of brush, and the assertion stops the test before the
    // pointer is used.
    ASSERT_NE(nullptr, brush);
    EXPECT_EQ(CameraBackgroundBrush::BrushType::DEPTH, brush->getBrushType());
    EXPECT_EQ(1.0f, brush->getDepth());
}

TEST_F(BrushTest, DepthBrushResetsDepthInsideTheViewportOnly) {
    drawWith(CameraBackgroundBrush::createDepthBrush(1.0f));
    // Bottom, middle and top rows; x = 31 is the last column inside the viewport and x = 32 the
    // first outside it.
    for (int y : {0, 31, 63}) {
        EXPECT_FLOAT_EQ(1.0f, depthAt(0, y));
        EXPECT_FLOAT_EQ(1.0f, depthAt(31, y));
        EXPECT_FLOAT_EQ(0.25f, depthAt(32, y));
        EXPECT_FLOAT_EQ(0.25f, depthAt(63, y));
    }
    // Colours and stencil are left alone everywhere.
    for (int x : {0, 31, 32, 63}) {
        EXPECT_EQ((Rgba{0, 255, 0, 255}), window->pixelAt(x, 10));
        EXPECT_EQ(5, stencilAt(x, 10));
    }
    expectStateGivenBack();
}

// The samples a camera's brush passes to the window (0 when it draws
// nothing).
GLuint samplesOfBrush(Camera* camera) {
    GLuint query = 0;
    glGenQueries(1, &query);
    // The query counts samples that are drawn and pass the depth and stencil tests, so a skipped
    // brush gives exactly 0.
    glBeginQuery(GL_SAMPLES_PASSED, query);
    camera->apply();
    camera->clearBackground();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    // Asking for GL_QUERY_RESULT waits until the count is ready, so no polling is needed.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return samples;
}

// The frame's clear leaves the window's depth at the far plane: the first
// pass into the window need not draw its depth brush at 1.0 again; any
// other pass, brush or depth draws it.
TEST_F(BrushTest, OnlyTheFirstPassAfterTheFramesClearLeavesTheFarDepthItFinds) {
    Renderer* renderer = director->getRenderer();
    camera->setBackgroundBrush(CameraBackgroundBrush::createDepthBrush(1.0f));

    glClearDepth(1.0);
    // SetUp left depth writes off, so the 1.0 read next also shows that the renderer's clear
    // reaches the depth buffer despite that.
    renderer->clear();
    EXPECT_FLOAT_EQ(1.0f, depthAt(10, 10)) << "the frame's clear";
    EXPECT_EQ(0u, samplesOfBrush(camera)) << "the first pass finds the far depth";
    // Depth written by the first pass is reset by the second.
    glDepthMask(GL_TRUE);
    // This clear goes straight to GL, past the renderer, and stands in for depth drawn by the
    // first pass. The viewport does not limit it, which is why x = 40 still reads 0.25 afterwards.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    EXPECT_GT(samplesOfBrush(camera), 0u) << "a second pass in the same frame";
    EXPECT_FLOAT_EQ(1.0f, depthAt(10, 10));
    EXPECT_FLOAT_EQ(0.25f, depthAt(40, 10)) << "outside the viewport";

    // A frame cleared to another depth, a brush at another depth, and a pass
    // after the frame ended all draw the brush.
    renderer->clear(); // to 0.25
    EXPECT_GT(samplesOfBrush(camera), 0u);
    glClearDepth(1.0);
    renderer->clear();
    // The clear did leave the far depth, so only the brush's own depth makes this pass draw. Clip
    // depth 0.5 becomes (0.5 + 1) / 2 = 0.75 in the window.
    camera->setBackgroundBrush(CameraBackgroundBrush::createDepthBrush(0.5f));
    EXPECT_GT(samplesOfBrush(camera), 0u);
    EXPECT_FLOAT_EQ(0.75f, depthAt(10, 10)) << "0.5 between the near and far planes";
    // Brush and clear are both at 1.0 again, so the takeDepthAtFar() call is the one thing that
    // makes the next pass draw.
    camera->setBackgroundBrush(CameraBackgroundBrush::createDepthBrush(1.0f));
    renderer->clear();
    (void)renderer->takeDepthAtFar(); // as the Director at the end of a frame
    EXPECT_GT(samplesOfBrush(camera), 0u);
    // The two masks are set to SetUp's values for the comparison; the depth test, depth function
    // and colour mask are checked as the passes left them.
    glDepthMask(GL_FALSE);
    glStencilMask(0x3C);
    expectStateGivenBack();
}

TEST_F(BrushTest, ColourBrushPaintsOpaqueAndWritesItsDepth) {
    // Half alpha over green would leave some green if it were blended; the pure red expected below
    // shows that the brush replaces the pixel.
    drawWith(CameraBackgroundBrush::createColorBrush(Color4F(1.0f, 0.0f, 0.0f, 0.5f), 0.0f));
    ASSERT_TRUE(window->savePNG(artifact("camera-colour-brush-left-half.png")));
    for (int y : {0, 40, 63}) {
        EXPECT_EQ((Rgba{255, 0, 0, 255}), window->pixelAt(5, y)) << "alpha is always 1";
        EXPECT_EQ((Rgba{255, 0, 0, 255}), window->pixelAt(31, y));
        EXPECT_EQ((Rgba{0, 255, 0, 255}), window->pixelAt(32, y));
        // Clip depth 0 lands half way into the window's depth range.
        EXPECT_NEAR(0.5f, depthAt(10, y), 1e-6f);
        EXPECT_FLOAT_EQ(0.25f, depthAt(50, y));
        EXPECT_EQ(5, stencilAt(10, y));
    }
    expectStateGivenBack();
}

TEST_F(BrushTest, NoneBrushTouchesNothing) {
    drawWith(CameraBackgroundBrush::createNoneBrush());
    EXPECT_EQ((Rgba{0, 255, 0, 255}), window->pixelAt(5, 5));
    EXPECT_FLOAT_EQ(0.25f, depthAt(5, 5));
    // A null brush is accepted and draws nothing.
    drawWith(nullptr);
    EXPECT_EQ((Rgba{0, 255, 0, 255}), window->pixelAt(5, 5));
}

TEST_F(BrushTest, SkyBoxLeavesItsStateSetAndRecorded) {
    Renderer* renderer = director->getRenderer();
    // Starts the counters at zero, so the batch and vertex counts below belong to the skybox
    // alone.
    renderer->clearDrawStats();
    // Switched on so that finding it off afterwards proves the brush did it.
    glEnable(GL_BLEND);
    drawWith(CameraBackgroundSkyBoxBrush::create());
    EXPECT_EQ(GL_NO_ERROR, glGetError());

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(GL_ALWAYS, value);
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(GL_BACK, value);
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(GL_TRUE, depthWrite);

    // The engine's own record of the state has to agree with what GL reported above.
    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    ASSERT_NE(nullptr, mirror);
    EXPECT_TRUE(mirror->isDepthTestEnabled());
    EXPECT_TRUE(mirror->isDepthWriteEnabled());
    EXPECT_EQ(RenderState::DEPTH_ALWAYS, mirror->getDepthFunction());
    EXPECT_TRUE(mirror->isCullFaceEnabled());
    EXPECT_EQ(RenderState::CULL_FACE_SIDE_BACK, mirror->getCullFaceSide());
    EXPECT_FALSE(mirror->isBlendEnabled());

    EXPECT_EQ(1, renderer->getDrawnBatches());
    // One batch with the eight corners of a cube.
    EXPECT_EQ(8, renderer->getDrawnVertices());
    // Put the context back the way the engine expects it.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The record is reset together with GL, so the two still agree for the next test.
    mirror->setCullFace(false);
    mirror->setDepthTest(false);
    mirror->setDepthFunction(RenderState::DEPTH_LESS);
}

TEST_F(BrushTest, SkyBoxShowsTheFaceTheCameraLooksAt) {
    TempHome faces;
    const char* colours[6] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff"};
    std::vector<std::string> paths;
    for (const char* colour : colours) {
        // colour + 1 skips the '#': "#ff0000" is stored in ff0000.png.
        paths.push_back(faces.file(std::string(colour + 1) + ".png"));
        // Needs ImageMagick's convert. The PNG24: prefix forces plain RGB output, where a
        // single-colour image could otherwise be written with a palette.
        ASSERT_TRUE(runTool({"convert", "-size", "8x8", std::string("xc:") + colour,
                             "PNG24:" + paths.back()}));
    }
    // Five good faces and one missing file give no brush at all, not a partial one.
    EXPECT_EQ(nullptr, CameraBackgroundBrush::createSkyboxBrush(paths[0], paths[1], paths[2], paths[3],
                                                                paths[4], faces.file("missing.png")));
    CameraBackgroundSkyBoxBrush* sky = CameraBackgroundBrush::createSkyboxBrush(
        paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]);
    ASSERT_NE(nullptr, sky);
    ASSERT_NE(nullptr, sky->getTexture());

    // With the whole window as viewport, (32, 32) is the centre, where the camera's line of sight
    // meets the box.
    Camera::setDefaultViewport(experimental::Viewport(0, 0, kWidth, kHeight));
    drawWith(sky);
    ASSERT_TRUE(window->savePNG(artifact("camera-skybox-looking-down-minus-z.png")));
    // The unturned camera looks down -Z and sees #ff00ff, the sixth path, so the last argument is
    // the -Z face.
    EXPECT_EQ((Rgba{255, 0, 255, 255}), window->pixelAt(32, 32)) << "the -Z face";
    // Turned a quarter about the vertical axis the camera sees an X face.
    camera->setRotation3D(Vec3(0, 90, 0));
    drawWith(sky);
    const Rgba side = window->pixelAt(32, 32);
    // Red and green are the first two paths, the X faces. Either one passes, so the direction of
    // the turn is not fixed here.
    EXPECT_TRUE(side == (Rgba{255, 0, 0, 255}) || side == (Rgba{0, 255, 0, 255})) << side;

    LogCapture log;
    // The call logs the failed assertion and returns, and the brush keeps the texture it had. The
    // capture has to exist before the call.
    sky->setTexture(nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Invalid texture"));
    EXPECT_NE(nullptr, sky->getTexture());
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState) {
        mirror->setCullFace(false);
        mirror->setDepthTest(false);
        mirror->setDepthFunction(RenderState::DEPTH_LESS);
    }
}

} // namespace
} // namespace tess::test
