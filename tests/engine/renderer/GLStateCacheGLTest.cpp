// The GL state cache against Mesa: which requests reach OpenGL (counted
// through GLEW's pointers, or shown by changing the state behind the
// cache's back and seeing that a cached request leaves it so).
#include "engine/renderer/GLStateCache.h"

#include "engine/renderer/Configuration.h"
#include "tests/engine/renderer/GLCallCounter.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <vector>

namespace tess {
namespace {

using test::GLCallCounter;

// What the blend hook was told in one call.
struct BlendRecord {
    bool enabled;
    GLenum source;
    GLenum destination;
};
// Globals, because the hooks are lambdas without captures and cannot reach the fixture. SetUp
// empties them for each test.
std::vector<BlendRecord> g_blendRecords;
int g_matrixResets = 0;

// Puts recording hooks in place of the engine's and starts each test from a forgotten cache. In
// the tests, calls in the GL namespace go through the cache, while bare gl calls change or read
// OpenGL without the cache noticing; the difference between the two is what shows whether a
// request was sent or skipped.
class GLStateCacheGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        // The hooks the engine installed, put back afterwards: later tests
        // rely on the render state hearing of every blending change.
        savedBlendMirror = GL::getBlendStateMirrorHook();
        savedMatrixReset = GL::getMatrixStackResetHook();
        GL::setBlendStateMirrorHook(
            [](bool enabled, GLenum s, GLenum d) { g_blendRecords.push_back({enabled, s, d}); });
        GL::setMatrixStackResetHook([] { ++g_matrixResets; });
        GL::invalidateStateCache();
        GL::enableVertexAttribs(0);
        // Emptied after the invalidation above, which itself calls the matrix hook; a test that
        // expects exactly one reset would otherwise see two.
        g_blendRecords.clear();
        g_matrixResets = 0;
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        // The hooks go back first, so the invalidation further down already reaches the engine's
        // own.
        GL::setBlendStateMirrorHook(savedBlendMirror);
        GL::setMatrixStackResetHook(savedMatrixReset);
        // The tests change GL behind the cache; give the next test GL's own
        // defaults. Blending factors matter most: the renderer switches
        // blending on for 2D queues itself, and a (GL_ONE, GL_ZERO) command
        // then draws with whatever factors GL still holds.
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        for (GLenum unit = 0; unit < GL::MAX_ACTIVE_TEXTURE; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(0);
        // Has to precede the invalidation: once the mask is forgotten, asking for no attributes
        // would disable nothing.
        GL::enableVertexAttribs(0);
        GL::invalidateStateCache();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    GL::BlendStateMirrorHook savedBlendMirror = nullptr;
    GL::MatrixStackResetHook savedMatrixReset = nullptr;
    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    // glUseProgram refuses a program that has not linked.
    static GLuint linkedProgram() {
        GLuint shader = glCreateShader(GL_VERTEX_SHADER);
        const char* source = "void main() { gl_Position = vec4(0.0); }";
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLuint program = glCreateProgram();
        glAttachShader(program, shader);
        glLinkProgram(program);
        // A shader deleted while attached is only marked; it goes away together with the program,
        // so the tests have just the program to delete.
        glDeleteShader(shader);
        return program;
    }
    // Generates a name only; the texture object comes into being when the name is first bound.
    static GLuint newTexture() {
        GLuint name = 0;
        glGenTextures(1, &name);
        return name;
    }
    // Reads through bare gl calls and restores the active unit, so that looking does not upset
    // what the cache remembers.
    static GLint textureOnUnit(GLuint unit) {
        GLint active = integer(GL_ACTIVE_TEXTURE);
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = integer(GL_TEXTURE_BINDING_2D);
        glActiveTexture(active);
        return bound;
    }
};

TEST_F(GLStateCacheGLTest, SameProgramTwiceMakesOneCallAndDeletingForgetsIt) {
    GLuint program = linkedProgram();
    GLCallCounter<&__glewUseProgram> useProgram;
    GLCallCounter<&__glewDeleteProgram> deleteProgram;
    GL::useProgram(program);
    GL::useProgram(program);
    EXPECT_EQ(useProgram.calls(), 1);

    GL::deleteProgram(program);
    EXPECT_EQ(deleteProgram.calls(), 1);
    // Program 0 is sent, taking the count from 1 to 2, because the deletion made the cache forget
    // the current program.
    GL::useProgram(0);
    EXPECT_EQ(useProgram.calls(), 2);
    // Deleting a program that is not current still reaches OpenGL and leaves
    // the current one cached.
    GLuint other = glCreateProgram();
    GL::deleteProgram(other);
    EXPECT_EQ(deleteProgram.calls(), 2);
    // Still 2: program 0 is remembered as current, so deleting an unrelated program did not clear
    // the entry.
    GL::useProgram(0);
    EXPECT_EQ(useProgram.calls(), 2);
}

TEST_F(GLStateCacheGLTest, OneZeroSwitchesBlendingOffWithoutSettingFactors) {
    // GL_DST_COLOR serves as a marker: if it is still there afterwards, no factors were sent.
    // glBlendFunc belongs to the core of GL 1.1 and has no GLEW pointer to count, so the state is
    // read back instead.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_BLEND);
    // Source times one plus destination times zero is the source itself, so switching blending off
    // gives the same picture.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_DST_COLOR);
    ASSERT_EQ(g_blendRecords.size(), 1u);
    EXPECT_FALSE(g_blendRecords[0].enabled);

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    ASSERT_EQ(g_blendRecords.size(), 2u);
    EXPECT_TRUE(g_blendRecords[1].enabled);
    EXPECT_EQ(g_blendRecords[1].source, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(g_blendRecords[1].destination, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    // The same pair again is skipped: blending switched off behind the
    // cache's back stays off.
    glDisable(GL_BLEND);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(g_blendRecords.size(), 2u);
}

TEST_F(GLStateCacheGLTest, ResetToCacheSendsTheCachedPairAgain) {
    // Puts a pair in the cache; the three bare calls that follow then spoil the equation, the
    // factors and the enable switch, so the reset has to restore each of them.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_SUBTRACT);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glDisable(GL_BLEND);
    GLCallCounter<&__glewBlendEquation> blendEquation;
    GL::blendResetToCache();
    EXPECT_EQ(blendEquation.calls(), 1);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
}

// SetUp has just invalidated the cache, so there is no pair to send. The equation must stay unsent
// too, and the error check would catch a meaningless factor reaching OpenGL.
TEST_F(GLStateCacheGLTest, ResetToCacheWithNothingCachedDoesNothing) {
    glDisable(GL_BLEND);
    GLCallCounter<&__glewBlendEquation> blendEquation;
    GL::blendResetToCache();
    EXPECT_EQ(blendEquation.calls(), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(g_blendRecords.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The same name goes to two units in a row. A cache that remembered only the last name, without
// its unit, would skip the second bind.
TEST_F(GLStateCacheGLTest, UnitsAreCachedIndependently) {
    GLuint texture = newTexture();
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(1, texture);
    EXPECT_EQ(textureOnUnit(0), static_cast<GLint>(texture));
    EXPECT_EQ(textureOnUnit(1), static_cast<GLint>(texture));
    GL::deleteTexture(texture);
}

TEST_F(GLStateCacheGLTest, MatchingBindLeavesTheActiveUnitAlone) {
    GLuint first = newTexture();
    GLuint second = newTexture();
    GL::bindTexture2D(first);
    // Leaves unit 1 active, while the first texture stays cached on unit 0.
    GL::bindTexture2DN(1, second);
    GLCallCounter<&__glewActiveTexture> activeTexture;
    // A match is found before any unit switch, so unit 1 stays active even though the request was
    // for unit 0. Code that follows a cached bind with bare texture calls therefore cannot count
    // on the requested unit being active.
    GL::bindTexture2D(first);
    EXPECT_EQ(activeTexture.calls(), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    GL::activeTexture(GL_TEXTURE1);
    EXPECT_EQ(activeTexture.calls(), 0);
    GL::activeTexture(GL_TEXTURE0);
    EXPECT_EQ(activeTexture.calls(), 1);
    GL::deleteTexture(first);
    GL::deleteTexture(second);
}

// OpenGL unbinds a deleted texture from the units of the current context. If the cache kept the
// name on just one of them, binding a reused name there would be skipped and the unit would stay
// empty.
TEST_F(GLStateCacheGLTest, DeletingForgetsTheNameOnEveryUnit) {
    GLuint texture = newTexture();
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(3, texture);
    GL::deleteTexture(texture);
    EXPECT_EQ(textureOnUnit(3), 0);
    // The name made anew (a compatibility context makes an object for any
    // name bound): binding it must reach OpenGL on both units.
    GLuint again = texture;
    GL::bindTexture2DN(0, again);
    GL::bindTextureN(3, again, GL_TEXTURE_2D);
    EXPECT_EQ(textureOnUnit(0), static_cast<GLint>(again));
    EXPECT_EQ(textureOnUnit(3), static_cast<GLint>(again));
    // The unit argument does not limit the forgetting: deleting by way of unit 3 clears unit 0 as
    // well.
    GL::deleteTextureN(3, again);
    EXPECT_EQ(textureOnUnit(0), 0);
}

// Valid units run from 0 to 15. The check comes before any GL call, so a refused bind leaves the
// active unit as it was, and it holds for other targets such as cube maps too.
TEST_F(GLStateCacheGLTest, UnitSixteenIsRefused) {
    test::LogCapture::expectBrokenPrecondition("textureUnit is too big");
    GLuint texture = newTexture();
    GLCallCounter<&__glewActiveTexture> activeTexture;
    test::LogCapture capture;
    GL::bindTexture2DN(16, texture);
    GL::bindTextureN(99, texture, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Assert failed: textureUnit is too big",
                                                         "Assert failed: textureUnit is too big"}));
    EXPECT_EQ(activeTexture.calls(), 0);
    // The last valid unit: one switch and a real bind.
    GL::bindTexture2DN(15, texture);
    EXPECT_EQ(activeTexture.calls(), 1);
    EXPECT_EQ(textureOnUnit(15), static_cast<GLint>(texture));
    GL::deleteTexture(texture);
}

TEST_F(GLStateCacheGLTest, AttributeArraysChangeOnlyWhereTheMaskDiffers) {
    GLCallCounter<&__glewEnableVertexAttribArray> enable;
    GLCallCounter<&__glewDisableVertexAttribArray> disable;
    // Asks OpenGL itself, so the cache cannot vouch for its own mask.
    auto enabled = [](GLuint index) {
        GLint value = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        return value != 0;
    };
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION);
    EXPECT_EQ(enable.calls(), 1);
    // Position is already on, so only colour and texture coordinates are enabled: 1 + 2 = 3 calls
    // in total.
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_EQ(enable.calls(), 3);
    EXPECT_TRUE(enabled(0) && enabled(1) && enabled(2));
    EXPECT_EQ(disable.calls(), 0);
    GL::enableVertexAttribs(0);
    EXPECT_EQ(disable.calls(), 3);
    EXPECT_FALSE(enabled(0) || enabled(1) || enabled(2));
    // Only bits 16 and up are set, past the attributes that the cache handles, so neither count
    // moves.
    GL::enableVertexAttribs(0xFFFF0000u);
    EXPECT_EQ(enable.calls(), 3);
    EXPECT_EQ(disable.calls(), 3);
}

TEST_F(GLStateCacheGLTest, EnablingAttributesUnbindsTheVertexArrayFirst) {
    ASSERT_TRUE(Configuration::getInstance()->supportsShareableVAO());
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    GLCallCounter<&__glewBindVertexArray> bindVertexArray;
    GL::bindVAO(vao);
    // The repeated bind is skipped, leaving the count at 1.
    GL::bindVAO(vao);
    EXPECT_EQ(bindVertexArray.calls(), 1);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vao));
    // Enable switches belong to the bound vertex array object. Without the unbinding, this call
    // would alter vao instead of the default state.
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    // The object's own enables are untouched.
    glBindVertexArray(vao);
    // Starts at 1 so that a query that wrote nothing could not pass for a disabled array.
    GLint enabledInside = 1;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabledInside);
    EXPECT_EQ(enabledInside, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(GLStateCacheGLTest, VertexArraysUntouchedWhenNotSupported) {
    Configuration::destroyInstance(); // a fresh registry has gathered nothing
    GLuint vao = 0;
    // A real name is generated so that a bind slipping through would succeed and show in the
    // binding query below.
    glGenVertexArrays(1, &vao);
    GLCallCounter<&__glewBindVertexArray> bindVertexArray;
    GL::bindVAO(vao);
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION);
    EXPECT_EQ(bindVertexArray.calls(), 0);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    glDeleteVertexArrays(1, &vao);
    // Gathers the GPU information again, so that the new registry is filled for code that asks it
    // later.
    Configuration::getInstance()->gatherGPUInfo();
}

TEST_F(GLStateCacheGLTest, InvalidatingForgetsAllButTheActiveUnit) {
    GLuint texture = newTexture();
    GLuint program = linkedProgram();
    // These four calls fill the cached program, texture, blend pair and attribute mask, and leave
    // unit 2 active.
    GL::useProgram(program);
    GL::bindTexture2DN(2, texture);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION);

    GLCallCounter<&__glewUseProgram> useProgram;
    GLCallCounter<&__glewActiveTexture> activeTexture;
    GLCallCounter<&__glewEnableVertexAttribArray> enable;
    GLCallCounter<&__glewDisableVertexAttribArray> disable;
    // Forgetting is bookkeeping only: neither the program nor the active unit is touched in
    // OpenGL, while the matrix hook is called once.
    GL::invalidateStateCache();
    EXPECT_EQ(g_matrixResets, 1);
    EXPECT_EQ(useProgram.calls() + activeTexture.calls(), 0);

    GL::useProgram(program);
    EXPECT_EQ(useProgram.calls(), 1);
    // The active unit is the one thing still remembered: 2 since the bind above, so this request
    // is skipped.
    GL::activeTexture(GL_TEXTURE2);
    EXPECT_EQ(activeTexture.calls(), 0);
    // Empties unit 2 behind the cache's back. The bind that follows would be skipped if the cache
    // still remembered the texture there; the blend check below works the same way.
    glBindTexture(GL_TEXTURE_2D, 0);
    GL::bindTexture2DN(2, texture);
    EXPECT_EQ(textureOnUnit(2), static_cast<GLint>(texture));
    glDisable(GL_BLEND);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // The forgotten mask reads as nothing enabled: asking for position again
    // enables it again, and nothing is disabled.
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION);
    EXPECT_EQ(enable.calls(), 1);
    EXPECT_EQ(disable.calls(), 0);

    GL::setProjectionMatrixDirty();
    // Deleted through the cache, so that it keeps neither name after the objects are gone.
    GL::deleteProgram(program);
    GL::deleteTexture(texture);
}

} // namespace
} // namespace tess
