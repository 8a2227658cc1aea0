// Shader programs compiled, linked and drawn with on Mesa: the header of
// built-in uniforms, defines, the fixed attribute indices, the uniform
// tables, the value cache and the built-in values.
#include "engine/renderer/GLProgram.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/engine/renderer/GLCallCounter.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

namespace tess {
namespace {

using test::GLCallCounter;
using test::Rgba;

// TS_MVPMatrix is not declared here: GLProgram puts its header of built-in uniforms in front of
// every source. As it is the only built-in used, it is also the only matrix flag the program
// should report.
const char* kPlainVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main() {
    gl_Position = TS_MVPMatrix * a_position;
    v_color = a_color;
}
)";

// Passes the vertex colour through unchanged, so a pixel reads as the colour given to drawQuad.
const char* kPlainFragment = R"(
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Declares its attributes in an order unlike their fixed indices, and one
// that the linker places.
const char* kManyAttributesVertex = R"(
attribute vec2 a_texCoord;
attribute vec4 a_blendWeight;
attribute vec4 a_color;
attribute vec4 a_position;
uniform vec4 u_colors[3];
uniform float TS_alpha_value;
varying vec4 v_color;
void main() {
    gl_Position = a_position + vec4(a_texCoord, 0.0, 0.0) * a_blendWeight.x;
    v_color = a_color * u_colors[0] * u_colors[2] * TS_alpha_value;
}
)";

// The elements are stored column by column: 0, 5 and 10 are the diagonal, and 12 to 14 hold the
// translation.
Mat4 scale(float x, float y, float z) {
    Mat4 m = Mat4::IDENTITY;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// Stand in for the engine's matrix stacks and clock. The fixture's source reads them anew on each
// call, so a test changes them and calls setUniformsForBuiltins again to see the effect.
Mat4 g_projection = Mat4::IDENTITY;
Mat4 g_modelView = Mat4::IDENTITY;
unsigned int g_frames = 0;
float g_interval = 0.0f;

// Runs GLProgram without the rest of the engine by supplying the matrices and the time itself.
// Programs from createWithByteArrays are left to the autorelease pool, which TearDown clears, so
// the tests do not release them.
class GLProgramGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
        GLProgram::BuiltinSource source;
        source.projectionMatrix = [] { return g_projection; };
        source.modelViewMatrix = [] { return g_modelView; };
        source.totalFrames = [] { return g_frames; };
        source.animationInterval = [] { return g_interval; };
        // The order relative to the resets below does not matter, as the source returns the
        // globals' values at the time of the call.
        GLProgram::setBuiltinSource(source);
        g_projection = g_modelView = Mat4::IDENTITY;
        g_frames = 0;
        g_interval = 0.0f;
        // Errors queue up as separate flags, so one read may not be enough to start a test without
        // any.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        // An empty source takes the fixture's functions out again, so no later test draws with
        // these globals.
        GLProgram::setBuiltinSource(GLProgram::BuiltinSource());
        PoolManager::getInstance()->getCurrentPool()->clear();
        GL::invalidateStateCache();
    }

    // A full-window quad in client memory, position and colour.
    void drawQuad(GLProgram* program, float r, float g, float b, float a) {
        const GLfloat positions[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
        const GLfloat colors[] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
        // The program has to be in use before the built-in values are sent, because GL writes
        // uniforms to the current program.
        program->use();
        program->setUniformsForBuiltins();
        GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION | GL::ATTRIB_FLAG_COLOR);
        // GL reads both local arrays during the draw call below, so the pointers must not be used
        // by a later draw.
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 4, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(GLProgramGLTest, BuiltProgramDrawsThroughItsBuiltinMatrix) {
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getProgram(), 0u);
    EXPECT_TRUE(program->getUsageFlags().hasMVPMatrix);
    EXPECT_FALSE(program->getUsageFlags().hasPMatrix);
    EXPECT_FALSE(program->getUsageFlags().hasTime);

    clear();
    drawQuad(program, 1, 0, 0, 1);
    EXPECT_EQ(window->pixelAt(5, 5), (Rgba{255, 0, 0, 255}));

    // Projection times model-view: scaled to the left half of the window.
    g_projection = scale(0.5f, 1.0f, 1.0f);
    // A corner at x lands on 0.5 times (x - 1): -1 stays at -1 and 1 moves to 0, the left half.
    // Multiplied the other way round, the quad would run from -1.5 to -0.5, so the pixel checks
    // also pin the order.
    Mat4::createTranslation(-1.0f, 0.0f, 0.0f, &g_modelView);
    clear();
    drawQuad(program, 0, 1, 0, 1);
    const int width = window->framebufferWidth();
    EXPECT_EQ(window->pixelAt(width / 4, 10), (Rgba{0, 255, 0, 255}));
    // Two pixels past the middle, clear of any rounding at the quad's edge.
    EXPECT_EQ(window->pixelAt(width / 2 + 2, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramGLTest, ClientArraysDrawAfterAVertexArrayWasBound) {
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    // Client memory pointers need vertex array 0. The draw path has to switch back to it by
    // itself, and the blue pixel shows that it does.
    GL::bindVAO(vao);
    clear();
    drawQuad(program, 0, 0, 1, 1);
    EXPECT_EQ(window->pixelAt(3, 3), (Rgba{0, 0, 255, 255}));
    GL::bindVAO(0);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(GLProgramGLTest, DefinesReachTheCompilerAsLines) {
    EXPECT_EQ(replaceDefines(""), "");
    // Each semicolon starts a new define, and the text of a piece is copied as it is. One at the
    // end therefore gives a line without a name; the list compiled below ends without one.
    EXPECT_EQ(replaceDefines("A;B 1"), "#define A\n#define B 1\n");
    EXPECT_EQ(replaceDefines("A;"), "#define A\n#define \n");

    const char* fragment = R"(
void main() {
#ifdef A
    gl_FragColor = vec4(B, 0.0, 1.0, 1.0);
#else
    gl_FragColor = vec4(0.0);
#endif
}
)";
    // A selects the first branch and B supplies its red, so magenta appears only if both defines
    // came before the shader's own text.
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, fragment, "A;B 1.0");
    ASSERT_NE(program, nullptr);
    clear();
    drawQuad(program, 0, 0, 0, 1);
    EXPECT_EQ(window->pixelAt(1, 1), (Rgba{255, 0, 255, 255}));
}

TEST_F(GLProgramGLTest, BrokenVertexShaderIsRefusedWithItsLog) {
    // The counters swap GLEW's pointers while they live, so they must exist before the program is
    // created to see its cleanup.
    GLCallCounter<&__glewDeleteShader> deleteShader;
    GLCallCounter<&__glewDeleteProgram> deleteProgram;
    test::LogCapture capture;
    GLProgram* program = GLProgram::createWithByteArrays("void main() { gl_Position = nonsense; }", kPlainFragment);
    EXPECT_EQ(program, nullptr);
    const std::vector<std::string> lines = capture.lines();
    // One line each for the source with its header, the driver's info log and the stage that
    // failed.
    ASSERT_EQ(lines.size(), 3u);
    // A find from the end limited to position 0 is a starts-with test; the rest of the source
    // follows in the same line.
    EXPECT_EQ(lines[0].rfind(std::string("tess: ERROR: Failed to compile shader:\n") + TESS_SHADER_UNIFORMS, 0), 0u);
    EXPECT_NE(lines[0].find("nonsense"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("tess: ", 0), 0u);
    EXPECT_GT(lines[1].size(), std::string("tess: ").size()); // Mesa's info log
    EXPECT_EQ(lines[2], "tess: ERROR: Failed to compile vertex shader");
    // One shader and one program: the build stops at the vertex stage, and the GL program made for
    // it is given back.
    EXPECT_EQ(deleteShader.calls(), 1);
    EXPECT_EQ(deleteProgram.calls(), 1);
}

TEST_F(GLProgramGLTest, BrokenFragmentShaderDeletesBothShadersAndTheProgram) {
    GLCallCounter<&__glewDeleteShader> deleteShader;
    GLCallCounter<&__glewDeleteProgram> deleteProgram;
    test::LogCapture capture;
    EXPECT_EQ(GLProgram::createWithByteArrays(kPlainVertex, "void main() { gl_FragColor = 1; ]"), nullptr);
    EXPECT_TRUE(capture.contains("tess: ERROR: Failed to compile fragment shader"));
    // The vertex shader had compiled and must go too, along with the broken fragment shader.
    EXPECT_EQ(deleteShader.calls(), 2);
    EXPECT_EQ(deleteProgram.calls(), 1);
}

TEST_F(GLProgramGLTest, ProgramThatDoesNotLinkIsRefused) {
    // Compiles, but the fragment stage reads a varying the vertex stage
    // never writes... which GLSL 1.10 links; a missing main does not.
    const char* noMain = "varying vec4 v_color; void helper() { gl_FragColor = v_color; }";
    test::LogCapture capture;
    EXPECT_EQ(GLProgram::createWithByteArrays(kPlainVertex, noMain), nullptr);
    bool loggedLink = false;
    for (const std::string& line : capture.lines()) {
        // Only the beginning is compared, since the text after it comes from the driver.
        loggedLink |= line.rfind("tess: ERROR: Failed to link program: ", 0) == 0;
    }
    EXPECT_TRUE(loggedLink);
}

TEST_F(GLProgramGLTest, AttributesTakeTheirFixedIndicesWhateverTheirOrder) {
    GLProgram* program = GLProgram::createWithByteArrays(kManyAttributesVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->getVertexAttrib("a_position"), nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(program->getVertexAttrib("a_color")->index, 1u);
    EXPECT_EQ(program->getVertexAttrib("a_texCoord")->index, 2u);
    EXPECT_EQ(program->getVertexAttrib("a_texCoord")->type, static_cast<GLenum>(GL_FLOAT_VEC2));
    // This attribute has no fixed index, so the linker's choice is not written down here; the
    // record only has to agree with what GL reports.
    VertexAttrib* weight = program->getVertexAttrib("a_blendWeight");
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(static_cast<GLint>(weight->index), program->getAttribLocation("a_blendWeight"));
    // The shader does not declare a normal, so there is neither a record nor a location.
    EXPECT_EQ(program->getVertexAttrib("a_normal"), nullptr);
    EXPECT_EQ(program->getAttribLocation("a_normal"), -1);
}

TEST_F(GLProgramGLTest, UniformArraysAreNamedWithoutSuffixAndBuiltinsStayOut) {
    GLProgram* program = GLProgram::createWithByteArrays(kManyAttributesVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    Uniform* colors = program->getUniform("u_colors");
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->name, "u_colors");
    EXPECT_EQ(colors->size, 3);
    EXPECT_EQ(colors->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    // GL reports an array as u_colors[0]. The record drops the suffix but keeps the location of
    // the first element, and the table does not answer to the suffixed name.
    EXPECT_EQ(colors->location, program->getUniformLocation("u_colors[0]"));
    EXPECT_EQ(program->getUniform("u_colors[0]"), nullptr);
    // Names with the TS_ prefix are kept out of the table even when the shader declares them
    // itself, as here. Asking GL by name still finds them.
    EXPECT_EQ(program->getUniform("TS_alpha_value"), nullptr);
    EXPECT_NE(program->getUniformLocation("TS_alpha_value"), -1);
    EXPECT_EQ(program->getUniformLocationForName("TS_alpha_value"), program->getUniformLocation("TS_alpha_value"));
    test::LogCapture capture;
    EXPECT_EQ(program->getUniformLocationForName(nullptr), -1);
    EXPECT_TRUE(capture.contains("Assert failed: Invalid uniform name"));
}

TEST_F(GLProgramGLTest, PendingUnrelatedErrorDoesNotStopParsing) {
    // Created by hand so that an error can be raised between compiling and linking. The test owns
    // this reference and releases it at the end.
    GLProgram* program = new GLProgram();
    ASSERT_TRUE(program->initWithByteArrays(kManyAttributesVertex, kPlainFragment));
    // That number is no texture target. Linking must not take the leftover error for one of its
    // own and give up before the uniform table is filled.
    glBindTexture(0xDEAD, 1); // leaves GL_INVALID_ENUM pending
    test::LogCapture capture;
    EXPECT_TRUE(program->link());
    EXPECT_NE(program->getUniform("u_colors"), nullptr);
    EXPECT_TRUE(capture.lines().empty());
    program->release();
}

TEST_F(GLProgramGLTest, RelinkKeepsRecordsInPlace) {
    GLProgram* program = GLProgram::createWithByteArrays(kManyAttributesVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    Uniform* colors = program->getUniform("u_colors");
    VertexAttrib* position = program->getVertexAttrib("a_position");
    const GLint location = colors->location;
    EXPECT_TRUE(program->link());
    program->updateUniforms();
    // Relinking updates the existing records and does not create new ones, so pointers that other
    // code has taken remain valid.
    EXPECT_EQ(program->getUniform("u_colors"), colors);
    EXPECT_EQ(program->getVertexAttrib("a_position"), position);
    EXPECT_EQ(colors->location, location);
    EXPECT_EQ(position->index, 0u);

    // Read before the reset, because getProgram returns 0 afterwards and the GL program could no
    // longer be deleted.
    const GLuint name = program->getProgram();
    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    // A reset leaves the records in place too, ready to be filled again by the next build.
    EXPECT_EQ(program->getUniform("u_colors"), colors);
    test::LogCapture capture;
    EXPECT_FALSE(program->link());
    EXPECT_TRUE(capture.contains("Assert failed: Cannot link invalid program"));
    GL::deleteProgram(name); // reset forgets the name without deleting it
}

TEST_F(GLProgramGLTest, ValueCacheSkipsUnchangedUniforms) {
    GLProgram* program = GLProgram::createWithByteArrays(kManyAttributesVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    // The program stays in use for the whole test, as the setters write to the current program.
    program->use();
    const GLint location = program->getUniform("u_colors")->location;
    GLCallCounter<&__glewUniform4f> uniform4f;
    GLCallCounter<&__glewUniform4fv> uniform4fv;
    GLCallCounter<&__glewUniform1f> uniform1f;
    program->setUniformLocationWith4f(location, 1, 2, 3, 4);
    program->setUniformLocationWith4f(location, 1, 2, 3, 4);
    // The second call carries the same four floats and does not reach GL; one changed component,
    // as in the next call, is enough for an upload.
    EXPECT_EQ(uniform4f.calls(), 1);
    program->setUniformLocationWith4f(location, 1, 2, 3, 5);
    EXPECT_EQ(uniform4f.calls(), 2);

    // A longer value always counts as changed and grows the cached bytes;
    // a shorter one compares against their start.
    const GLfloat two[8] = {1, 2, 3, 5, 9, 9, 9, 9};
    program->setUniformLocationWith4fv(location, two, 2);
    EXPECT_EQ(uniform4fv.calls(), 1);
    program->setUniformLocationWith4fv(location, two, 1);
    EXPECT_EQ(uniform4fv.calls(), 1);
    GLfloat readBack[4] = {};
    // Reads the second element from GL itself: it was uploaded with the pair and left alone by the
    // skipped call.
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_colors[1]"), readBack);
    EXPECT_EQ(readBack[0], 9.0f);

    // Location -1 stands for a uniform the program does not have. The setter then makes no GL
    // call, and updateUniformLocation reports no change.
    program->setUniformLocationWith1f(-1, 3.0f);
    EXPECT_EQ(uniform1f.calls(), 0);
    EXPECT_FALSE(program->updateUniformLocation(-1, two, 4));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramGLTest, SamplersReadUnitsZeroToThree) {
    // All four samplers add to the result; one that did not could be dropped by the linker and
    // would have no location to read.
    const char* fragment = R"(
void main() {
    gl_FragColor = texture2D(TS_Texture0, vec2(0.5)) + texture2D(TS_Texture1, vec2(0.5))
                 + texture2D(TS_Texture2, vec2(0.5)) + texture2D(TS_Texture3, vec2(0.5));
}
)";
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, fragment);
    ASSERT_NE(program, nullptr);
    for (int k = 0; k < 4; ++k) {
        GLint unit = -1;
        // Nothing has been drawn or set by this test, so the units were already assigned while the
        // program was created. The sampler indices follow one another, which allows adding k.
        glGetUniformiv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_INDEX_SAMPLER0 + k),
                       &unit);
        EXPECT_EQ(unit, k);
    }
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_INDEX_AMBIENT_COLOR), -1);
}

TEST_F(GLProgramGLTest, BuiltinValuesFollowTheSourceAndTheFrameTime) {
    const char* vertex = R"(
attribute vec4 a_position;
varying vec4 v_color;
void main() {
    gl_Position = TS_PMatrix * TS_MVMatrix * a_position;
    v_color = TS_Time + TS_SinTime + TS_CosTime + TS_Random01 + vec4(TS_NormalMatrix[0], 0.0);
}
)";
    GLProgram* program = GLProgram::createWithByteArrays(vertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    const GLProgram::flag_struct& flags = program->getUsageFlags();
    EXPECT_TRUE(flags.hasPMatrix && flags.hasMVMatrix && flags.hasTime && flags.hasRandom01 && flags.hasNormalMatrix);
    EXPECT_FALSE(flags.hasMVPMatrix);
    // Reads from the GL program and not from GLProgram's cache, so the test sees what the shader
    // would get.
    auto read = [&](int index, GLfloat* out) {
        glGetUniformfv(program->getProgram(), program->getBuiltinUniformLocation(index), out);
    };

    program->use();
    program->setUniformsForBuiltins();
    GLfloat time[4], sinTime[4], cosTime[4];
    read(GLProgram::UNIFORM_INDEX_TIME, time);
    read(GLProgram::UNIFORM_INDEX_SIN_TIME, sinTime);
    read(GLProgram::UNIFORM_INDEX_COS_TIME, cosTime);
    EXPECT_EQ(std::vector<GLfloat>(time, time + 4), (std::vector<GLfloat>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<GLfloat>(sinTime, sinTime + 4), (std::vector<GLfloat>{0, 0, 0, 0}));
    // At time 0 only the last component is a cosine, and so 1. The others are multiples of the
    // time, and so 0.
    EXPECT_EQ(std::vector<GLfloat>(cosTime, cosTime + 4), (std::vector<GLfloat>{0, 0, 0, 1}));

    g_frames = 120;
    g_interval = 1.0f / 60.0f;
    g_modelView = scale(2.0f, 4.0f, 8.0f);
    g_modelView.m[12] = 5.0f;
    program->setUniformsForBuiltins();
    // 120 frames of a sixtieth of a second make 2 seconds, so the time vector is about 0.2, 2, 4
    // and 8, and the first component of the sine vector 0.25.
    const float t = 120.0f * (1.0f / 60.0f);
    read(GLProgram::UNIFORM_INDEX_TIME, time);
    read(GLProgram::UNIFORM_INDEX_SIN_TIME, sinTime);
    EXPECT_EQ(std::vector<GLfloat>(time, time + 4),
              (std::vector<GLfloat>{static_cast<float>(t / 10.0), t, t * 2.0f, t * 4.0f}));
    EXPECT_EQ(sinTime[3], std::sin(t));
    EXPECT_EQ(sinTime[0], static_cast<float>(t / 8.0));

    GLfloat modelView[16], normal[9];
    read(GLProgram::UNIFORM_INDEX_MV_MATRIX, modelView);
    EXPECT_EQ(modelView[12], 5.0f);
    read(GLProgram::UNIFORM_INDEX_NORMAL_MATRIX, normal);
    // The normal matrix is the inverse transpose of the upper 3x3 part: scales of 2, 4 and 8
    // become 0.5, 0.25 and 0.125, and the translation of 5 plays no part.
    EXPECT_FLOAT_EQ(normal[0], 0.5f);
    EXPECT_FLOAT_EQ(normal[4], 0.25f);
    EXPECT_FLOAT_EQ(normal[8], 0.125f);

    // A singular model-view: the normal matrix is its transposed 3x3 part.
    g_modelView = Mat4::IDENTITY;
    // The first column becomes (0, 3, 0) beside a second of (0, 1, 0). The two are parallel, the
    // determinant is 0 and there is no inverse; in the transposed result the 3 moves from element
    // 1 to element 3.
    g_modelView.m[0] = 0.0f;
    g_modelView.m[1] = 3.0f;
    program->setUniformsForBuiltins();
    read(GLProgram::UNIFORM_INDEX_NORMAL_MATRIX, normal);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[3], 3.0f);
}

TEST_F(GLProgramGLTest, RandomValuesStayWithinZeroAndOne) {
    // A fixed seed makes every run check the same thousand values.
    std::srand(7);
    for (int i = 0; i < 1000; ++i) {
        const float value = rand_0_1();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
    // Shows why the upper bound is included: 2147483647 does not fit a float and rounds up to
    // 2147483648, so the quotient is exactly 1.
    EXPECT_EQ(static_cast<float>(2147483647) / 2147483648.0f, 1.0f);
}

TEST_F(GLProgramGLTest, DescriptionNamesTheGLObjects) {
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    char expected[160];
    std::snprintf(expected, sizeof(expected),
                  "<GLProgram = %08zX | Program = %i, VertexShader = 0, FragmentShader = 0>",
                  reinterpret_cast<size_t>(program), static_cast<int>(program->getProgram()));
    EXPECT_EQ(program->getDescription(), expected);
}

} // namespace
} // namespace tess
