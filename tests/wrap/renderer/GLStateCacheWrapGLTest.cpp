// The GL state cache's promises about the core entry points (glBindTexture,
// glBlendFunc, glEnable, glDisable, glDrawElements), counted through the
// linker: this program is linked with --wrap for each of them, so every call
// from the engine's static library lands in a __wrap_ function here, is
// recorded, and goes on to the real one. The entry points GLEW loads at run
// time are counted by swapping GLEW's pointers instead.
#include "engine/renderer/GLStateCache.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One recorded call. What a and b hold depends on the function: target and texture for a bind, the
// two factors for a blend, mode and count for a draw, and the capability and 0 for enable and
// disable.
struct CoreCall {
    std::string name;
    GLenum a = 0;
    GLuint b = 0;
    bool operator==(const CoreCall& o) const { return name == o.name && a == o.a && b == o.b; }
};

// Lets a failed comparison print readable calls: texture 5 bound to GL_TEXTURE_2D shows as
// glBindTexture(0xde1, 5). The stream is back in decimal for b and for whatever is printed next.
std::ostream& operator<<(std::ostream& out, const CoreCall& call) {
    return out << call.name << "(0x" << std::hex << call.a << ", " << std::dec << call.b << ")";
}

// Calls in the order they were made. Comparing whole vectors therefore checks order and number as
// well as arguments.
std::vector<CoreCall> g_calls;
bool g_recording = false;

// With recording off the wrappers still forward their calls, so set-up and clean-up work normally
// without being counted.
void record(const char* name, GLenum a, GLuint b) {
    if (g_recording) {
        g_calls.push_back(CoreCall{name, a, b});
    }
}

// GLEW's glActiveTexture, counted by pointer swap.
int g_activeTextureCalls = 0;
// Must hold GLEW's own pointer before the counting function is installed, because that function
// calls through it unconditionally.
PFNGLACTIVETEXTUREPROC g_realActiveTexture = nullptr;
void GLAPIENTRY countingActiveTexture(GLenum texture) {
    if (g_recording) {
        ++g_activeTextureCalls;
    }
    g_realActiveTexture(texture);
}

} // namespace

extern "C" {
// With --wrap the linker resolves a __real_ name to the original function. C linkage keeps the
// names unmangled, so that they match what the linker looks for.
void GLAPIENTRY __real_glBindTexture(GLenum target, GLuint texture);
void GLAPIENTRY __real_glBlendFunc(GLenum sfactor, GLenum dfactor);
void GLAPIENTRY __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void GLAPIENTRY __real_glEnable(GLenum cap);
void GLAPIENTRY __real_glDisable(GLenum cap);

void GLAPIENTRY __wrap_glBindTexture(GLenum target, GLuint texture) {
    record("glBindTexture", target, texture);
    __real_glBindTexture(target, texture);
}
void GLAPIENTRY __wrap_glBlendFunc(GLenum sfactor, GLenum dfactor) {
    record("glBlendFunc", sfactor, dfactor);
    __real_glBlendFunc(sfactor, dfactor);
}
void GLAPIENTRY __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    record("glDrawElements", mode, static_cast<GLuint>(count));
    __real_glDrawElements(mode, count, type, indices);
}
void GLAPIENTRY __wrap_glEnable(GLenum cap) {
    record("glEnable", cap, 0);
    __real_glEnable(cap);
}
void GLAPIENTRY __wrap_glDisable(GLenum cap) {
    record("glDisable", cap, 0);
    __real_glDisable(cap);
}
}

namespace tess {
namespace {

using Calls = std::vector<CoreCall>;

// Starts each test with an empty cache, unit 0 active, no pending GL error and empty records, and
// afterwards puts GL and GLEW's pointer back.
class GLStateCacheWrapGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // A null pointer means GLEW has not loaded the function. The assertion then leaves SetUp
        // early, and TearDown still runs, which is why it tests the saved pointer before restoring
        // it.
        ASSERT_NE(__glewActiveTexture, nullptr);
        g_realActiveTexture = __glewActiveTexture;
        __glewActiveTexture = countingActiveTexture;
        // Forgetting comes first, so that the unit chosen next is not skipped on the strength of
        // what an earlier test left in the cache.
        GL::invalidateStateCache();
        GL::activeTexture(GL_TEXTURE0);
        // glGetError hands out one error flag per call, so it is called until none is left;
        // otherwise an old error would fail the check in TearDown.
        while (glGetError() != GL_NO_ERROR) {
        }
        g_calls.clear();
        g_activeTextureCalls = 0;
        // Switched on last, so the calls made by the preparation above are not in the records.
        g_recording = true;
    }
    void TearDown() override {
        // Switched off first, so that the clean-up is not recorded.
        g_recording = false;
        if (g_realActiveTexture) {
            __glewActiveTexture = g_realActiveTexture;
        }
        // Goes through the cache unit by unit, so no texture of this test stays bound for the next
        // one.
        for (GLuint unit = 0; unit < GL::MAX_ACTIVE_TEXTURE; ++unit) {
            GL::bindTexture2DN(unit, 0);
        }
        GL::activeTexture(GL_TEXTURE0);
        GL::blendFunc(GL_ONE, GL_ZERO);
        GL::invalidateStateCache();
        // Comes after the clean-up and so catches an error raised there as well as one the test
        // body left pending.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Takes and forgets what was recorded so far.
    static Calls take() {
        // The swap leaves the shared list empty, so each comparison covers just the calls since
        // the previous take. A take whose result is ignored drops the calls of a preparing step.
        Calls calls;
        calls.swap(g_calls);
        return calls;
    }
    // Asks OpenGL itself, so a test can tell what took effect from what was merely requested.
    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
};

TEST_F(GLStateCacheWrapGLTest, WrappedCallsFromTheTestReachOpenGL) {
    // The counter itself: a call made here is seen once and takes effect.
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    const GLushort indices[] = {0, 1, 2};
    // A count of 0 draws nothing and needs no vertex data, yet it is still a call for the wrapper
    // to record.
    glDrawElements(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, indices);
    EXPECT_EQ(take(), (Calls{{"glEnable", GL_SCISSOR_TEST, 0},
                             {"glDisable", GL_SCISSOR_TEST, 0},
                             {"glDrawElements", GL_TRIANGLES, 0}}));
}

TEST_F(GLStateCacheWrapGLTest, BindingATextureTwiceBindsItOnce) {
    GLuint textures[2];
    glGenTextures(2, textures);
    GL::bindTexture2D(textures[0]);
    GL::bindTexture2D(textures[0]);
    // Two requests, one call: the second found its texture already in the cache.
    EXPECT_EQ(take(), (Calls{{"glBindTexture", GL_TEXTURE_2D, textures[0]}}));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[0]));
    GL::bindTexture2D(textures[1]);
    EXPECT_EQ(take(), (Calls{{"glBindTexture", GL_TEXTURE_2D, textures[1]}}));
    // After the cache forgets, the same request reaches GL again.
    GL::invalidateStateCache();
    // OpenGL still has this texture bound, but the cache goes by its own memory, and that was just
    // emptied.
    GL::bindTexture2D(textures[1]);
    EXPECT_EQ(take(), (Calls{{"glBindTexture", GL_TEXTURE_2D, textures[1]}}));
    GL::deleteTexture(textures[0]);
    GL::deleteTexture(textures[1]);
    // Drops whatever calls the deletions made.
    take();
}

TEST_F(GLStateCacheWrapGLTest, EachUnitKeepsItsOwnTextureAndAMatchLeavesTheActiveUnit) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // SetUp left unit 0 active, so this request has to switch to unit 3 before it binds: one
    // glActiveTexture call, counted apart from the recorded list.
    GL::bindTexture2DN(3, texture);
    EXPECT_EQ(take(), (Calls{{"glBindTexture", GL_TEXTURE_2D, texture}}));
    EXPECT_EQ(g_activeTextureCalls, 1);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);

    // Same name on another unit: a unit of its own, so it binds.
    GL::bindTexture2DN(5, texture);
    EXPECT_EQ(take(), (Calls{{"glBindTexture", GL_TEXTURE_2D, texture}}));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE5);

    // A match on unit 3 binds nothing and leaves unit 5 active.
    g_activeTextureCalls = 0;
    // The unit is not switched on a match, so code that goes on to use the active unit directly
    // cannot assume it is the one just named.
    GL::bindTexture2DN(3, texture);
    EXPECT_EQ(take(), Calls{});
    EXPECT_EQ(g_activeTextureCalls, 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
    GL::deleteTexture(texture);
    take();
}

TEST_F(GLStateCacheWrapGLTest, OneEntryPerUnitWhateverTheTarget) {
    GLuint cube = 0;
    glGenTextures(1, &cube);
    GL::bindTextureN(2, cube, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(take(), (Calls{{"glBindTexture", GL_TEXTURE_CUBE_MAP, cube}}));
    // The unit already remembers this name, so a 2D request is skipped.
    GL::bindTexture2DN(2, cube);
    // Had the request reached OpenGL, binding a cube map name as a 2D texture would have raised an
    // error, which TearDown would report.
    EXPECT_EQ(take(), Calls{});
    // Name 0 differs from the remembered one, so this unbinding does go through.
    GL::bindTextureN(2, 0, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(take(), (Calls{{"glBindTexture", GL_TEXTURE_CUBE_MAP, 0}}));
    GL::deleteTexture(cube);
    take();
}

// Valid units run from 0 to 15. Unit 16 is the first beyond them and 20 lies further out; each
// request logs its own line and stops before any call, so the made-up texture name 7 never reaches
// OpenGL.
TEST_F(GLStateCacheWrapGLTest, UnitSixteenIsRefusedWithoutACall) {
    test::LogCapture::expectBrokenPrecondition("textureUnit is too big");
    test::LogCapture capture;
    GL::bindTexture2DN(GL::MAX_ACTIVE_TEXTURE, 7);
    GL::bindTextureN(GL::MAX_ACTIVE_TEXTURE + 4, 7, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(take(), Calls{});
    EXPECT_EQ(g_activeTextureCalls, 0);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Assert failed: textureUnit is too big",
                                                         "Assert failed: textureUnit is too big"}));
}

// The cache compares source and destination factor together. A new pair sends glEnable and then
// glBlendFunc, even if blending is already on, as the third request here shows.
TEST_F(GLStateCacheWrapGLTest, BlendPairsReachGLOnceAndOneZeroSwitchesBlendingOff) {
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(take(), (Calls{{"glEnable", GL_BLEND, 0}, {"glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(take(), Calls{});

    // Only the pair as a whole counts: one factor changed is a new pair.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(take(), (Calls{{"glEnable", GL_BLEND, 0}, {"glBlendFunc", GL_ONE, GL_ONE_MINUS_SRC_ALPHA}}));

    // Source times one plus destination times zero is just the source, so blending is switched off
    // instead and no glBlendFunc is sent.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(take(), (Calls{{"glDisable", GL_BLEND, 0}}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(take(), Calls{});
}

TEST_F(GLStateCacheWrapGLTest, ResetToCacheSendsTheCachedPairAgainAndNothingWhenNoneIsCached) {
    // SetUp emptied the cache, so there is no pair to send again.
    GL::blendResetToCache();
    EXPECT_EQ(take(), Calls{});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A destination factor of GL_ZERO does not switch blending off by itself; that takes GL_ONE as
    // the source too.
    GL::blendFunc(GL_DST_COLOR, GL_ZERO);
    take();
    // Someone changed blending behind the cache's back.
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_BLEND);
    take();
    GL::blendResetToCache();
    EXPECT_EQ(take(), (Calls{{"glEnable", GL_BLEND, 0}, {"glBlendFunc", GL_DST_COLOR, GL_ZERO}}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_DST_COLOR);
    // The blend equation is not among the wrapped functions, so it is read back from OpenGL.
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);

    // The same for the pair that means no blending: resetting undoes the direct glEnable with a
    // single glDisable.
    GL::blendFunc(GL_ONE, GL_ZERO);
    take();
    glEnable(GL_BLEND);
    take();
    GL::blendResetToCache();
    EXPECT_EQ(take(), (Calls{{"glDisable", GL_BLEND, 0}}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    GL::invalidateStateCache();
    GL::blendResetToCache();
    EXPECT_EQ(take(), Calls{});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Here the pair in OpenGL is still the right one; the repeated calls come solely from the emptied
// cache.
TEST_F(GLStateCacheWrapGLTest, ForgettingTheCacheMakesTheSamePairReachGLAgain) {
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    take();
    GL::invalidateStateCache();
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_EQ(take(), (Calls{{"glEnable", GL_BLEND, 0}, {"glBlendFunc", GL_SRC_ALPHA, GL_ONE}}));
}

// What the cache saves in use: a program state drawn twice with the same
// textures binds each of them once, and a changed texture binds only itself.
TEST_F(GLStateCacheWrapGLTest, ProgramStateAppliedAgainBindsOnlyWhatChanged) {
    Configuration::getInstance()->gatherGPUInfo();
    static const char* kVertex = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
    // Both samplers feed the output colour. A uniform without effect on the result may be dropped
    // by the shader compiler, and its texture would then not be bound.
    static const char* kFragment = "uniform sampler2D u_a;\nuniform sampler2D u_b;\n"
                                   "void main() { gl_FragColor = texture2D(u_a, vec2(0.5)) + "
                                   "texture2D(u_b, vec2(0.5)); }\n";
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);
    GLuint textures[3];
    glGenTextures(3, textures);
    state->setUniformTexture("u_a", textures[0]);
    state->setUniformTexture("u_b", textures[1]);
    take();
    state->applyUniforms();
    Calls first = take();
    // Two calls in all with both textures among them means each was bound exactly once. Which came
    // first is left open.
    EXPECT_EQ(first.size(), 2u);
    EXPECT_NE(std::find(first.begin(), first.end(), CoreCall{"glBindTexture", GL_TEXTURE_2D, textures[0]}),
              first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), CoreCall{"glBindTexture", GL_TEXTURE_2D, textures[1]}),
              first.end());
    state->applyUniforms();
    EXPECT_EQ(take(), Calls{});
    state->setUniformTexture("u_b", textures[2]);
    state->applyUniforms();
    // The texture of u_a is still cached on its unit, so only the replaced one is bound.
    EXPECT_EQ(take(), (Calls{{"glBindTexture", GL_TEXTURE_2D, textures[2]}}));
    for (GLuint texture : textures) {
        GL::deleteTexture(texture);
    }
    // Empties the autorelease pool inside the test instead of leaving its objects for later; the
    // take below drops any calls that causes.
    PoolManager::getInstance()->getCurrentPool()->clear();
    take();
}

} // namespace
} // namespace tess
