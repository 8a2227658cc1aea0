// Program states on Mesa: sharing, uniform values and their kinds, texture
// units per sampler name, custom attributes, clones and the shared cache.
#include "engine/renderer/GLProgramState.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/renderer/GLCallCounter.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <string>
#include <vector>

namespace tess {
namespace {

using test::GLCallCounter;
using test::Rgba;

// The sole attribute is a_position, which is why the tests expect an attribute count of 1 and,
// once it has a pointer, a flags value of 1.
const char* kVertex = R"(
attribute vec4 a_position;
void main() { gl_Position = a_position; }
)";

// Each declared uniform feeds the output colour, because a linker may drop an unused one and its
// location would then be -1. The array counts as one entry, so two samplers, u_color, u_scale and
// u_weights give the 5 user uniforms expected below. Reading element 2 keeps the array at its full
// length of three.
const char* kFragment = R"(
uniform sampler2D u_first;
uniform sampler2D u_second;
uniform vec4 u_color;
uniform float u_scale;
uniform float u_weights[3];
void main() {
    gl_FragColor = u_color * u_scale * (u_weights[0] + u_weights[2])
                 + texture2D(u_first, vec2(0.5)) + texture2D(u_second, vec2(0.5));
}
)";

// Shares u_first with kFragment, adds u_third and lacks u_scale, so switching a state to this
// program shows a name seen before, a new name and a missing one.
const char* kOtherFragment = R"(
uniform sampler2D u_first;
uniform sampler2D u_third;
void main() { gl_FragColor = texture2D(u_first, vec2(0.5)) + texture2D(u_third, vec2(0.5)); }
)";

// Gives each test a freshly linked program and an emptied GL state cache. The tests set values on
// a state, apply it, then read the result back from OpenGL itself, so a value that only reached
// the state's own storage would not pass. Objects from the create functions are not released by
// the tests: clearing the autorelease pool in TearDown is what lets go of them.
class GLProgramStateGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        // Earlier tests may have left the cache believing something about OpenGL; forgetting it
        // makes this test's first requests go through.
        GL::invalidateStateCache();
        program = GLProgram::createWithByteArrays(kVertex, kFragment);
        ASSERT_NE(program, nullptr);
        // glGetError hands out one recorded error per call, so the loop drains what is pending.
        // The check in TearDown then speaks only of errors raised after this point.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        // The two caches give up their references first and the pool its own next, while the
        // context is still usable. The error check stays last so that errors raised by these steps
        // count against the test too.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        GL::invalidateStateCache();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Asks the program object, not the state, so it sees a unit only after apply has sent it. If
    // the name has no location the query fails and unit stays -1, which no expected unit equals.
    GLint samplerUnit(GLProgram* p, const char* name) {
        GLint unit = -1;
        glGetUniformiv(p->getProgram(), p->getUniformLocation(name), &unit);
        return unit;
    }
    // GL_TEXTURE_BINDING_2D reports on the active unit only, hence the switch. These calls go
    // round the GL state cache, so the previous unit has to be put back or the cache's idea of the
    // active unit would become wrong.
    static GLint textureOnUnit(GLuint unit) {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glActiveTexture(active);
        return bound;
    }
    // Held without a reference of the fixture's own, so it must not be used once TearDown has
    // cleared the pool.
    GLProgram* program = nullptr;
};

TEST_F(GLProgramStateGLTest, SharedStateIsOnePerProgram) {
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgram(program);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), shared);
    EXPECT_EQ(shared->getReferenceCount(), 1u); // the cache's only
    EXPECT_EQ(shared->getGLProgram(), program);
    // create does not consult the shared cache: it gives a second state for the same program, with
    // values of its own.
    GLProgramState* own = GLProgramState::create(program);
    EXPECT_NE(own, shared);
    // User uniforms only: the built-ins stay with the program.
    EXPECT_EQ(shared->getUniformCount(), 5);
    EXPECT_EQ(shared->getVertexAttribCount(), 1);
    // The count above comes from the program, the flags from pointers set on the state. None is
    // set yet, so one attribute goes with flags of 0.
    EXPECT_EQ(shared->getVertexAttribsFlags(), 0u);
}

// A failed lookup by name is reported as a warning and a null state, not as a broken precondition,
// so callers have to check the result. A known name leads to the very program that the program
// cache holds.
TEST_F(GLProgramStateGLTest, UnknownBuiltinNameIsAWarning) {
    test::LogCapture capture;
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchShader"), nullptr);
    EXPECT_TRUE(capture.contains("tess: warning: GLProgram 'NoSuchShader' not found"));
    GLProgramState* sprite =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
}

// Here only the program is shared. Unlike getOrCreateWithGLProgram, two calls with the same files
// give two states, so values set on one do not show in the other.
TEST_F(GLProgramStateGLTest, StatesFromShaderFilesShareOneCachedProgram) {
    test::TempHome home;
    const std::string vertex = home.file("plain.vsh");
    const std::string fragment = home.file("plain.fsh");
    ASSERT_TRUE(test::writeFile(vertex, kVertex));
    ASSERT_TRUE(test::writeFile(fragment, kFragment));
    GLProgramState* first = GLProgramState::getOrCreateWithShaders(vertex, fragment, "");
    GLProgramState* second = GLProgramState::getOrCreateWithShaders(vertex, fragment, "");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getGLProgram(), second->getGLProgram());
    // The cache key is the vertex path, a plus, the fragment path, a plus and the defines. With
    // empty defines the key still ends in the plus.
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vertex + "+" + fragment + "+"), first->getGLProgram());

    // A shader that does not compile must give no state and also leave no entry under its key,
    // here ending in "+X"; otherwise a later lookup would find a useless program.
    ASSERT_TRUE(test::writeFile(home.file("broken.fsh"), "void main() { nonsense }"));
    test::LogCapture capture;
    EXPECT_EQ(GLProgramState::getOrCreateWithShaders(vertex, home.file("broken.fsh"), "X"), nullptr);
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vertex + "+" + home.file("broken.fsh") + "+X"), nullptr);
}

// A unit goes to a sampler name when that name is first set, in order of the calls: u_first gets 4
// and u_second 5.
TEST_F(GLProgramStateGLTest, SamplerNamesKeepTheirUnitsFromFourUp) {
    GLProgramState* state = GLProgramState::create(program);
    GLuint textures[3];
    glGenTextures(3, textures);
    state->setUniformTexture("u_first", textures[0]);
    state->setUniformTexture("u_second", textures[1]);
    // Setting a known name again replaces the texture and keeps the unit, so unit 4 ends up with
    // textures[2] and no third unit is used.
    state->setUniformTexture("u_first", textures[2]);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(samplerUnit(program, "u_first"), 4);
    EXPECT_EQ(samplerUnit(program, "u_second"), 5);
    EXPECT_EQ(textureOnUnit(4), static_cast<GLint>(textures[2]));
    EXPECT_EQ(textureOnUnit(5), static_cast<GLint>(textures[1]));

    // Another program: a name seen before keeps its unit; a new one goes on
    // past the built-in units 0 to 3.
    GLProgram* other = GLProgram::createWithByteArrays(kVertex, kOtherFragment);
    ASSERT_NE(other, nullptr);
    // The name-to-unit table outlives the change of program, while the uniforms are looked up
    // anew. Units 4 and 5 stay taken by u_first and u_second, though the new program has no
    // u_second, so u_third gets 6.
    state->setGLProgram(other);
    test::LogCapture capture;
    state->setUniformFloat("u_scale", 1.0f);
    EXPECT_TRUE(capture.contains("tess: warning: Uniform not found: u_scale"));
    state->setUniformTexture("u_first", textures[0]);
    state->setUniformTexture("u_third", textures[1]);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(samplerUnit(other, "u_first"), 4);
    EXPECT_EQ(samplerUnit(other, "u_third"), 6);
    // Deleted through the cache, which then forgets these names on the units where they were
    // bound.
    for (GLuint texture : textures) {
        GL::deleteTexture(texture);
    }
}

// Units 4 to 15 leave room for 12 names, so the thirteenth must be refused without disturbing the
// others.
TEST_F(GLProgramStateGLTest, TwelveSamplerNamesAtMost) {
    test::LogCapture::expectBrokenPrecondition("No texture unit left for another sampler");
    std::string fragment;
    // Starting from a zero vector lets each term be added with a leading plus, and adding up the
    // samplers keeps all 13 active in the linked program.
    std::string sum = "vec4(0.0)";
    for (int i = 0; i < 13; ++i) {
        fragment += "uniform sampler2D u_s" + std::to_string(i) + ";\n";
        sum += " + texture2D(u_s" + std::to_string(i) + ", vec2(0.5))";
    }
    fragment += "void main() { gl_FragColor = " + sum + "; }\n";
    GLProgram* many = GLProgram::createWithByteArrays(kVertex, fragment.c_str());
    ASSERT_NE(many, nullptr);
    GLProgramState* state = GLProgramState::create(many);
    test::LogCapture capture;
    for (int i = 0; i < 12; ++i) {
        // The unsigned literal selects the overload taking a GL texture name; a plain 0 could also
        // convert to a null Texture2D pointer.
        state->setUniformTexture("u_s" + std::to_string(i), 0u);
    }
    EXPECT_TRUE(capture.lines().empty());
    state->setUniformTexture("u_s12", 0u);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Assert failed: No texture unit left for another sampler"});
    // Cleared so that the last check speaks of apply alone: the refused sampler must not cause a
    // second complaint there. The twelfth name, u_s11, has unit 4 + 11 = 15.
    capture.clear();
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(samplerUnit(many, "u_s11"), 15);
    EXPECT_TRUE(capture.lines().empty());
}

// A value of the wrong type breaks a precondition, while an unknown name or location only warns.
// In both cases the call returns and the test goes on, so five bad calls log five lines in call
// order.
TEST_F(GLProgramStateGLTest, ValuesAreCheckedByTypeAndNamesByTable) {
    test::LogCapture::expectBrokenPrecondition("Wrong type: expecting GL_INT");
    test::LogCapture::expectBrokenPrecondition("_uniform's type should be equal GL_FLOAT_MAT4.");
    GLProgramState* state = GLProgramState::create(program);
    test::LogCapture capture;
    state->setUniformInt("u_color", 3);
    state->setUniformMat4("u_scale", Mat4::IDENTITY);
    state->setUniformFloat("u_missing", 1.0f);
    state->setUniformFloat(9999, 1.0f);
    state->setVertexAttribPointer("a_missing", 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The whole list is compared, so an extra, missing or reordered message fails as well.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "Assert failed: Wrong type: expecting GL_INT",
                                   "Assert failed: _uniform's type should be equal GL_FLOAT_MAT4.",
                                   "tess: warning: Uniform not found: u_missing",
                                   "tess: warning: Uniform at location not found: 9999",
                                   "tess: warning: Attribute not found: a_missing",
                               }));
}

// Values set by name and by location must both arrive in the program object, and apply must also
// leave that program current.
TEST_F(GLProgramStateGLTest, AppliedValuesReachTheProgram) {
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformVec4("u_color", Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    state->setUniformFloat(program->getUniformLocation("u_scale"), 2.0f);
    const float weights[3] = {1.0f, 5.0f, 3.0f};
    state->setUniformFloatv("u_weights", 3, weights);
    state->apply(Mat4::IDENTITY);
    GLfloat color[4] = {}, scale = 0, weight = 0;
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_color"), color);
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_scale"), &scale);
    // An array element has its own location. Reading 3.0, the third of {1, 5, 3}, shows that the
    // array was sent beyond its first element.
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_weights[2]"), &weight);
    EXPECT_EQ(color[2], 0.75f);
    EXPECT_EQ(scale, 2.0f);
    EXPECT_EQ(weight, 3.0f);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, static_cast<GLint>(program->getProgram()));
}

TEST_F(GLProgramStateGLTest, CallbackSendsInsteadAndAPlainValueReplacesIt) {
    GLProgramState* state = GLProgramState::create(program);
    int calls = 0;
    // The lambda captures locals by reference, so the state must not be applied with this callback
    // after the test body has ended.
    state->setUniformCallback("u_scale", [&](GLProgram* p, Uniform* uniform) {
        ++calls;
        EXPECT_EQ(p, program);
        EXPECT_EQ(uniform, program->getUniform("u_scale"));
    });
    GLCallCounter<&__glewUniform1f> uniform1f;
    // The callback counts but sends nothing, so the one glUniform1f call is not for u_scale. This
    // shows that a callback takes the place of the ordinary sending.
    state->applyUniforms();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(uniform1f.calls(), 1); // u_weights, never set: its zero
    state->setUniformFloat("u_scale", 4.0f);
    state->applyUniforms();
    EXPECT_EQ(calls, 1);
    // The total rises by one, from 1 to 2: u_scale now goes out as a plain 4.0, and the unchanged
    // zero of u_weights is not sent a second time.
    EXPECT_EQ(uniform1f.calls(), 2);
}

// The program does have an active a_position, but without a pointer set on the state the attribute
// setup is left to whoever supplies the vertices.
TEST_F(GLProgramStateGLTest, NoCustomAttributeMeansNoAttributeCalls) {
    GLProgramState* state = GLProgramState::create(program);
    GLCallCounter<&__glewVertexAttribPointer> pointer;
    GLCallCounter<&__glewEnableVertexAttribArray> enable;
    state->applyAttributes(true);
    EXPECT_EQ(pointer.calls(), 0);
    EXPECT_EQ(enable.calls(), 0);
}

TEST_F(GLProgramStateGLTest, CustomAttributeDrawsFromItsPointer) {
    GLProgramState* state = GLProgramState::create(program);
    // Two floats per corner, covering the whole of clip space as a strip, so any pixel can be
    // sampled. The array is static because OpenGL keeps only the pointer and reads the data at the
    // draw call.
    static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, const_cast<GLfloat*>(quad));
    EXPECT_EQ(state->getVertexAttribsFlags(), 1u);
    state->setUniformVec4("u_color", Vec4(0.0f, 1.0f, 0.0f, 1.0f));
    state->setUniformFloat("u_scale", 1.0f);
    // The shader adds up elements 0 and 2, giving 1 + 0 = 1. With scale 1 the colour term is (0,
    // 1, 0, 1); the two black textures add only alpha, which clamps to 1, hence the pixel (0, 255,
    // 0, 255).
    const float weights[3] = {1.0f, 0.0f, 0.0f};
    state->setUniformFloatv("u_weights", 3, weights);
    GLuint black = 0;
    glGenTextures(1, &black); // incomplete textures sample as black
    state->setUniformTexture("u_first", black);
    state->setUniformTexture("u_second", black);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // This pair switches blending off, so the pixel read back is the shader's output alone.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GLCallCounter<&__glewVertexAttribPointer> pointer;
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(pointer.calls(), 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(window->pixelAt(3, 3), (Rgba{0, 255, 0, 255}));
    GL::deleteTexture(black);
}

// The clone starts from the source's values and name-to-unit table, and from then on the two
// change separately.
TEST_F(GLProgramStateGLTest, CloneKeepsValuesAndUnitsButNotTheNode) {
    GLProgramState* source = GLProgramState::create(program);
    source->setUniformTexture("u_second", 0u);
    source->setUniformFloat("u_scale", 3.0f);
    // Any non-null address will do: the test only needs the source to have a node, so that a null
    // one in the copy means it was not carried over.
    source->setNodeBinding(reinterpret_cast<Node*>(source)); // never read here
    GLProgramState* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getGLProgram(), program);
    EXPECT_EQ(copy->getNodeBinding(), nullptr);
    // The copy inherited u_second on unit 4, so its next new name gets 5.
    copy->setUniformTexture("u_first", 0u);
    copy->setUniformFloat("u_scale", 7.0f);
    copy->apply(Mat4::IDENTITY);
    EXPECT_EQ(samplerUnit(program, "u_second"), 4);
    EXPECT_EQ(samplerUnit(program, "u_first"), 5);
    // Both states write to the same program, which now holds the copy's 7.0. Applying the source
    // must bring back its own 3.0, showing that the copy's change did not reach it.
    source->setUniformTexture("u_first", 0u);
    source->apply(Mat4::IDENTITY);
    GLfloat scale = 0;
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_scale"), &scale);
    EXPECT_EQ(scale, 3.0f);
    EXPECT_EQ(samplerUnit(program, "u_first"), 5); // the source's own next unit
}

TEST_F(GLProgramStateGLTest, UnusedSharedStatesAreRemoved) {
    GLProgram* second = GLProgram::createWithByteArrays(kVertex, kOtherFragment);
    // The null fragment source leaves a program with a vertex shader only, enough here, where it
    // merely has to be a different program to key a third shared state.
    GLProgram* third = GLProgram::createWithByteArrays(kVertex, nullptr);
    ASSERT_NE(third, nullptr);
    GLProgramState* kept = GLProgramState::getOrCreateWithGLProgram(program);
    GLProgramState::getOrCreateWithGLProgram(second);
    GLProgramState::getOrCreateWithGLProgram(third);
    // With this reference the state has a count of 2, one of them the cache's. The other two
    // states are held by the cache alone, and that is what counts as unused.
    kept->retain();
    test::LogCapture capture;
    GLProgramStateCache::getInstance()->removeUnusedGLProgramState();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>(2, "tess: GLProgramStateCache: removing unused GLProgramState")));
    // The same pointer comes back, so the entry survived and was not built anew.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), kept);
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    kept->release();
}

// Notes each request as "uniform=binding" and claims it by returning true. The test nowhere
// registers it, so constructing one is enough for it to be asked.
struct RecordingResolver : GLProgramState::AutoBindingResolver {
    std::vector<std::string> asked;
    bool resolveAutoBinding(GLProgramState*, Node*, const std::string& uniformName,
                            const std::string& autoBinding) override {
        asked.push_back(uniformName + "=" + autoBinding);
        return true;
    }
};

// A binding set before there is a node is only stored; setting the node resolves what was stored.
// Once a node is present, a further binding is resolved at once.
TEST_F(GLProgramStateGLTest, AutoBindingsWaitForANode) {
    GLProgramState* state = GLProgramState::create(program);
    state->setParameterAutoBinding("u_color", "WORLD_COLOR");
    RecordingResolver resolver;
    EXPECT_TRUE(resolver.asked.empty());
    // The address belongs to no Node, so nothing on this path may look inside it; the resolver
    // ignores its node argument.
    state->setNodeBinding(reinterpret_cast<Node*>(&resolver)); // an opaque pointer
    EXPECT_EQ(resolver.asked, std::vector<std::string>{"u_color=WORLD_COLOR"});
    state->setParameterAutoBinding("u_scale", "TIME");
    EXPECT_EQ(resolver.asked.size(), 2u);
    test::LogCapture capture;
    state->setNodeBinding(nullptr);
    EXPECT_TRUE(capture.contains("Assert failed: must be non-null"));
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// A texture object stands for its GL name: by sampler name and by location,
// the texture's pixels reach the draw; a null texture is refused without
// taking a unit.
TEST_F(GLProgramStateGLTest, TextureObjectsBindTheirNamesAndNullIsRefused) {
    test::LogCapture::expectBrokenPrecondition("Invalid texture");
    static const uint8_t kRed[4] = {255, 0, 0, 255};
    static const uint8_t kBlue[4] = {0, 0, 255, 255};
    // Owned by the test through new, not by the pool, hence the two releases at the end.
    auto* red = new Texture2D();
    auto* blue = new Texture2D();
    ASSERT_TRUE(red->initWithData(kRed, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_TRUE(blue->initWithData(kBlue, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    // With a name of 0 the later comparison with the bound texture would also pass for an empty
    // unit.
    ASSERT_NE(red->getName(), 0u);

    GLProgramState* state = GLProgramState::create(program);
    {
        test::LogCapture capture;
        state->setUniformTexture("u_first", static_cast<Texture2D*>(nullptr));
        state->setUniformTexture(program->getUniformLocation("u_first"), static_cast<Texture2D*>(nullptr));
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Assert failed: Invalid texture",
                                                             "Assert failed: Invalid texture"}));
    }
    state->setUniformTexture("u_first", red);
    // Setting by location draws on the same numbering as setting by name: u_first took 4, so
    // u_second gets 5.
    state->setUniformTexture(program->getUniformLocation("u_second"), blue);
    static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, const_cast<GLfloat*>(quad));
    // A zero scale cancels the colour term whatever u_color and u_weights hold. What remains is
    // red plus blue, (255, 0, 255), with alpha clamped to 255.
    state->setUniformFloat("u_scale", 0.0f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GL::blendFunc(GL_ONE, GL_ZERO);
    state->apply(Mat4::IDENTITY);
    // The refused calls took no unit: the first real sampler still gets 4.
    EXPECT_EQ(samplerUnit(program, "u_first"), 4);
    EXPECT_EQ(samplerUnit(program, "u_second"), 5);
    EXPECT_EQ(textureOnUnit(4), static_cast<GLint>(red->getName()));
    EXPECT_EQ(textureOnUnit(5), static_cast<GLint>(blue->getName()));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(window->pixelAt(3, 3), (Rgba{255, 0, 255, 255}));
    // Unbound through the cache, so that it and OpenGL agree the units are empty before the
    // textures go.
    GL::bindTexture2DN(4, 0);
    GL::bindTexture2DN(5, 0);
    red->release();
    blue->release();
}

} // namespace
} // namespace tess
