// Cube maps from six face images ImageMagick writes (with alpha, without,
// grey): the faces GL holds, their formats and parameters, drawing through
// the cube by direction, rebuilding, and the refusals.
#include "engine/renderer/TextureCube.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// Face colours in the order +X, -X, +Y, -Y, +Z, -Z.
const std::array<Rgba, 6> kColours = {Rgba{255, 0, 0, 255},   Rgba{0, 255, 0, 255},
                                      Rgba{0, 0, 255, 255},   Rgba{255, 255, 0, 255},
                                      Rgba{0, 255, 255, 255}, Rgba{255, 0, 255, 255}};
// A direction that lands in the middle of each face.
const std::array<std::array<float, 3>, 6> kDirections = {
    std::array<float, 3>{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Each test writes its face images into its own temporary home, which is also a search path, so
// faces are passed by bare file name. Cubes made through create belong to the current autorelease
// pool and go when that pool is cleared.
class TextureCubeGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Without a window there is no GL context, and none of the calls below may be made.
        if (window == nullptr) return;
        // The engine remembers what it bound last. A memory left from an earlier test would not
        // match this context, and binds it believes redundant could be skipped.
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        // glGetError hands out one recorded error per call, so it is called until none is left
        // over from earlier work.
        while (glGetError() != GL_NO_ERROR) {}
        FileUtils::destroyInstance();
        FileUtils::getInstance()->addSearchPath(home.path() + "/");
    }
    void TearDown() override {
        // Releases the cubes of the test while the context is still there, since deleting their GL
        // names needs it.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FileUtils::destroyInstance();
        if (window != nullptr) GL::invalidateStateCache();
    }

    // One face: `kind` is "rgba" (PNG with alpha), "rgb" or "gray".
    std::string face(int i, const std::string& kind, int size = 64) {
        const Rgba c = kColours[size_t(i)];
        // Index, kind and size are all in the name, so variants within one test do not overwrite
        // each other: face 3 as "rgb" at 33 pixels is face3rgb33.png.
        const std::string name = "face" + std::to_string(i) + kind + std::to_string(size) + ".png";
        const std::string colour = "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                                   std::to_string(c.b) + ")";
        const std::string dims = std::to_string(size) + "x" + std::to_string(size);
        if (kind == "rgba") {
            // The PNG32 prefix forces an alpha channel. The colour is opaque, and ImageMagick
            // could otherwise write the file without one.
            runConvert({"-size", dims, "xc:" + colour, "-alpha", "set", "PNG32:" + home.file(name)});
        } else if (kind == "rgb") {
            // PNG24 forces three 8-bit channels. An image of a single colour might otherwise be
            // stored with a palette.
            runConvert({"-size", dims, "xc:" + colour, "PNG24:" + home.file(name)});
        } else {
            // Colour type 0 is PNG's greyscale without alpha, so the file stays a one-channel
            // image.
            runConvert({"-size", dims, "xc:gray50", "-define", "png:color-type=0", home.file(name)});
        }
        return name;
    }
    std::array<std::string, 6> faces(const std::array<std::string, 6>& kinds, int size = 64) {
        std::array<std::string, 6> names;
        for (int i = 0; i < 6; ++i) names[size_t(i)] = face(i, kinds[size_t(i)], size);
        return names;
    }
    // The array order is the argument order: +X, -X, +Y, -Y, +Z, -Z, the same as in kColours.
    static TextureCube* build(const std::array<std::string, 6>& f) {
        return TextureCube::create(f[0], f[1], f[2], f[3], f[4], f[5]);
    }

    static GLint faceParameter(GLuint name, int i, GLenum parameter) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        // The six face targets are consecutive values, so adding the index selects the face: 3
        // gives -Y. Size and internal format belong to a face, so they cannot be asked of the cube
        // target.
        glGetTexLevelParameteriv(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i), 0, parameter, &value);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        // The binds above went to GL directly and the engine's state cache did not see them, so it
        // has to forget what it believes is bound.
        GL::invalidateStateCache();
        return value;
    }
    // Filters and wrap modes belong to the whole cube object, so they are asked of the cube target
    // and not of a face.
    static GLint cubeParameter(GLuint name, GLenum parameter) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, parameter, &value);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        GL::invalidateStateCache();
        return value;
    }
    static Rgba facePixel(GLuint name, int i) {
        std::vector<Rgba> pixels(size_t(faceParameter(name, i, GL_TEXTURE_WIDTH)) *
                                 size_t(faceParameter(name, i, GL_TEXTURE_HEIGHT)));
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        // Rows follow each other without padding, which is what the vector of width times height
        // pixels expects.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Asking for RGBA makes GL fill in alpha 255 for faces stored without alpha, so both kinds
        // compare equal to kColours.
        glGetTexImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        GL::invalidateStateCache();
        // For 64 by 64 pixels this is element 2048, the first pixel of row 32. Any pixel would do,
        // as a face has one colour throughout. The buffer is empty when GL reports a face without
        // size.
        return pixels.empty() ? Rgba{} : pixels[pixels.size() / 2];
    }

    // Six squares across the window, each textured through the cube by one
    // face's direction with the fixed pipeline.
    void drawFaces(GLuint name) {
        glViewport(0, 0, window->framebufferWidth(), window->framebufferHeight());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // With no program bound, GL uses the fixed pipeline, which the matrix, texture enable and
        // environment calls below set up.
        glUseProgram(0);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_CUBE_MAP);
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        // The texel replaces the vertex colour, so the pixel read back is the face colour
        // unchanged.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        for (int i = 0; i < 6; ++i) {
            // The window spans -1 to 1, so each square is a third wide: the first starts at -1,
            // the last at 2/3 and ends at 1.
            const float left = -1.0f + float(i) / 3.0f;
            const auto& d = kDirections[size_t(i)];
            glBegin(GL_TRIANGLE_STRIP);
            // Set once for all four vertices, as the current texture coordinate stays in force.
            // The whole square then samples one direction, the middle of its face.
            glTexCoord3f(d[0], d[1], d[2]);
            glVertex2f(left, -0.5f);
            glVertex2f(left + 1.0f / 3.0f, -0.5f);
            glVertex2f(left, 0.5f);
            glVertex2f(left + 1.0f / 3.0f, 0.5f);
            glEnd();
        }
        glDisable(GL_TEXTURE_CUBE_MAP);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        GL::invalidateStateCache();
    }

    TempHome home;
};

TEST_F(TextureCubeGLTest, SixFacesBecomeOneCubeInTheirOwnFormats) {
    struct Case {
        const char* name;
        std::array<std::string, 6> kinds;
    };
    // The mixed case shows that the format is chosen for each face by its own image and not taken
    // over from the first.
    const std::vector<Case> cases = {
        {"all with alpha", {"rgba", "rgba", "rgba", "rgba", "rgba", "rgba"}},
        {"all without", {"rgb", "rgb", "rgb", "rgb", "rgb", "rgb"}},
        {"mixed", {"rgba", "rgb", "rgba", "rgb", "rgb", "rgba"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureCube* cube = build(faces(c.kinds));
        ASSERT_NE(cube, nullptr);
        ASSERT_NE(cube->getName(), 0u);
        for (int i = 0; i < 6; ++i) {
            const bool alpha = c.kinds[size_t(i)] == "rgba";
            EXPECT_EQ(faceParameter(cube->getName(), i, GL_TEXTURE_INTERNAL_FORMAT),
                      alpha ? GL_RGBA : GL_RGB)
                << i;
            EXPECT_EQ(faceParameter(cube->getName(), i, GL_TEXTURE_WIDTH), 64);
            EXPECT_EQ(facePixel(cube->getName(), i), kColours[size_t(i)]) << i;
        }
        EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        // Nothing stays bound on unit 0.
        GLint bound = -1;
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
        EXPECT_EQ(bound, 0);
        // Frees this case's cube before the next is built. The pointer is dead from here on.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(TextureCubeGLTest, DrawingByDirectionShowsEachFace) {
    // Odd-sized 24-bit faces: rows not a multiple of four bytes.
    TextureCube* cube = build(faces({"rgb", "rgb", "rgb", "rgb", "rgb", "rgb"}, 33));
    ASSERT_NE(cube, nullptr);
    drawFaces(cube->getName());
    EXPECT_TRUE(window->savePNG(artifactPath("texture-cube-faces.png")));
    const int w = window->framebufferWidth();
    const int h = window->framebufferHeight();
    for (int i = 0; i < 6; ++i) {
        // Samples the middle of each square. In a window 600 wide, square 2 covers 200 to 300 and
        // the sample is at 600 * 5 / 12 = 250.
        EXPECT_EQ(window->pixelAt(w * (2 * i + 1) / 12, h / 2), kColours[size_t(i)]) << i;
    }
}

TEST_F(TextureCubeGLTest, ParametersAndRebuild) {
    TextureCube* cube = build(faces({"rgb", "rgb", "rgb", "rgb", "rgb", "rgb"}));
    ASSERT_NE(cube, nullptr);
    // The order is min filter, mag filter, wrap S, wrap T. The two wraps differ so that swapping
    // them would show.
    cube->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT});
    EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);

    const GLuint before = cube->getName();
    ASSERT_TRUE(cube->reloadTexture());
    // Rebuilding makes a new GL texture, so a name kept from before the reload is stale and has to
    // be read again.
    EXPECT_NE(cube->getName(), before);
    EXPECT_EQ(glIsTexture(before), GL_FALSE) << "the replaced cube is deleted";
    EXPECT_EQ(facePixel(cube->getName(), 4), kColours[4]);
    EXPECT_EQ(cube->getImagePaths().size(), 6u);
}

TEST_F(TextureCubeGLTest, RefusesMissingAndGreyFaces) {
    tess::test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    // A complete set that would be accepted. Each refusal below changes one face of a copy, so
    // that face alone is the reason.
    std::array<std::string, 6> names = faces({"rgb", "rgb", "rgb", "rgb", "rgb", "rgb"});
    GLuint next = 0;
    glGenTextures(1, &next); // the name a new texture would get next
    glDeleteTextures(1, &next);

    std::array<std::string, 6> missing = names;
    missing[3] = "nothere.png";
    EXPECT_EQ(build(missing), nullptr);
    std::array<std::string, 6> grey = names;
    // This file decodes properly, unlike the broken one below, and is refused for its pixel
    // format.
    grey[5] = face(5, "gray");
    EXPECT_EQ(build(grey), nullptr);
    std::array<std::string, 6> broken = names;
    std::ofstream(home.file("broken.png")) << "not an image";
    broken[0] = "broken.png";
    {
        // Takes in the log lines of the failed decode. Its own scope ends it before the second
        // capture starts.
        LogCapture quiet;
        EXPECT_EQ(build(broken), nullptr);
    }
    EXPECT_EQ(glIsTexture(next), GL_FALSE) << "no GL texture was made";

    LogCapture log;
    // Made directly and not through create, so it has no GL texture to set parameters on, and it
    // must be released by hand.
    auto* never = new TextureCube();
    never->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
    EXPECT_TRUE(log.contains("Assert failed: setTexParameters"));
    never->release();
}

} // namespace
} // namespace tess::test
