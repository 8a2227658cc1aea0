// Mesh commands and vertex attribute bindings on Mesa: the pointers a
// binding records for a mesh layout, sharing of bindings per pair, and
// which uniforms a batched and an unbatched mesh draw send.
#include "engine/renderer/MeshCommand.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/MeshVertexIndexData.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/Technique.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexAttribBinding.h"
#include "engine/renderer/VertexIndexBuffer.h"
#include "tests/engine/renderer/GLCallCounter.h"
#include "tests/engine/renderer/RendererTestSupport.h"
#include "tests/support/LogCapture.h"

#include <string>
#include <vector>

namespace tess {
namespace {

// Builds a small mesh, four 32-byte vertices and six 16-bit indices, and hands it to
// VertexAttribBinding or MeshCommand on a live GL context. Results are read back in three ways: GL
// queries on the bound state, counters placed on GLEW function pointers, and captured log lines.
// Setup gathers the GPU information and resets the cached GL state before anything is drawn,
// because bindings and draws depend on both. Teardown drains the autorelease pool, unbinds what is
// left and fails the test on a pending GL error.
class MeshCommandGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // Bindings use vertex array objects only once this has run; an ungathered Configuration
        // reports none, and the handle check in the first test would fail.
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
        RenderState::initialize();
        Director::getInstance()->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        // The vertex size has to equal the sum of the layout below, 12 + 12 + 8 = 32, since the
        // stride and the offsets come from that layout.
        vertices = VertexBuffer::create(32, 4);
        indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
        ASSERT_NE(vertices, nullptr);
        ASSERT_NE(indices, nullptr);
        // position, normal, texture coordinate: 12 + 12 + 8 bytes.
        layout = {{3, GL_FLOAT, GLProgram::ATTRIB_INDEX_POSITION, 12},
                  {3, GL_FLOAT, GLProgram::ATTRIB_INDEX_NORMAL, 12},
                  {2, GL_FLOAT, GLProgram::ATTRIB_INDEX_TEX_COORD, 8}};
        vertexData = MeshVertexData::create(vertices, layout);
        // The index data refers to the vertex data, so a binding that is given only indexData can
        // reach both buffers.
        indexData = MeshIndexData::create(indices, vertexData);
        ASSERT_NE(indexData, nullptr);
    }
    void TearDown() override {
        // The pool goes first, while the GL context is still there for objects that free GL names.
        // After this the fixture's raw pointers must not be used.
        PoolManager::getInstance()->getCurrentPool()->clear();
        GL::bindVAO(0);
        GL::enableVertexAttribs(0);
        GL::invalidateStateCache();
        // Reads an error left by any GL call of the test or of the teardown itself, which is why
        // it comes last.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Each call makes a new state over the cached program, so two calls with one name give two
    // states that share a program. The sharing test relies on that.
    static GLProgramState* stateOf(const char* programName) {
        return GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(programName));
    }
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    std::vector<MeshVertexAttrib> layout;
    MeshVertexData* vertexData = nullptr;
    MeshIndexData* indexData = nullptr;
};

TEST_F(MeshCommandGLTest, ABindingPointsEachAttributeTheProgramHas) {
    GLProgramState* state = stateOf(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    test::LogCapture capture;
    VertexAttribBinding* binding = VertexAttribBinding::create(indexData, state);
    ASSERT_NE(binding, nullptr);
    // The layout has a normal but this program does not. That costs one warning and no failure,
    // and the other two attributes are still bound.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"tess: warning: Attribute not found: a_normal"});
    // Bits 0 and 2 are position and texture coordinate; the skipped normal leaves no bit.
    EXPECT_EQ(binding->getVertexAttribsFlags(), 0b101u);
    ASSERT_NE(binding->getHandle(), 0u);

    // Attribute pointers and enable flags belong to the bound vertex array object, so the queries
    // are valid only between bind and unbind.
    binding->bind();
    auto offsetOf = [](GLuint index) {
        void* pointer = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        return reinterpret_cast<uintptr_t>(pointer);
    };
    auto intOf = [](GLuint index, GLenum what) {
        GLint value = 0;
        glGetVertexAttribiv(index, what, &value);
        return value;
    };
    EXPECT_EQ(offsetOf(GLProgram::ATTRIB_INDEX_POSITION), 0u);
    // The skipped normal still takes up its bytes: 12 for position plus 12 for normal puts the
    // texture coordinate at 24. Counting only bound attributes would give 12.
    EXPECT_EQ(offsetOf(GLProgram::ATTRIB_INDEX_TEX_COORD), 24u);
    EXPECT_EQ(intOf(GLProgram::ATTRIB_INDEX_TEX_COORD, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 32);
    EXPECT_EQ(intOf(GLProgram::ATTRIB_INDEX_POSITION, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
    EXPECT_EQ(intOf(GLProgram::ATTRIB_INDEX_NORMAL, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
    EXPECT_EQ(static_cast<GLuint>(intOf(GLProgram::ATTRIB_INDEX_POSITION, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)),
              vertices->getVBO());
    // The element buffer binding is also part of the vertex array object, so this shows that bind
    // alone is enough for an indexed draw.
    GLint elements = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(static_cast<GLuint>(elements), indices->getVBO());
    binding->unbind();
}

TEST_F(MeshCommandGLTest, BindingsAreSharedPerMeshAndProgramState) {
    GLProgramState* first = stateOf(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    GLProgramState* second = stateOf(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    // The count covers the bindings of the whole process, so the checks compare against a starting
    // value.
    const size_t before = VertexAttribBinding::liveBindingCount();
    VertexAttribBinding* a = VertexAttribBinding::create(indexData, first);
    VertexAttribBinding* b = VertexAttribBinding::create(indexData, first);
    VertexAttribBinding* c = VertexAttribBinding::create(indexData, second);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Three create calls add two bindings, because a and b are the same object for the same mesh
    // and state. The same program under another state is a different pair.
    EXPECT_EQ(VertexAttribBinding::liveBindingCount(), before + 2);
    // Nothing here retains the bindings, so draining the pool drops the last references, and
    // destroyed bindings must leave the count.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(VertexAttribBinding::liveBindingCount(), before);

    test::LogCapture capture;
    EXPECT_EQ(VertexAttribBinding::create(nullptr, first), nullptr);
    EXPECT_TRUE(capture.contains("Assert failed: Invalid MeshIndexData and/or GLProgramState"));
}

TEST_F(MeshCommandGLTest, BatchedDrawsSendOnlyBuiltinsAndAloneEverything) {
    Renderer renderer;
    renderer.initGLView();
    GLProgramState* state = stateOf(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    // With a vertex buffer bound the null pointer means byte offset 0, where the position starts
    // in each 32-byte vertex.
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    // This is the uniform the counters below look for: a vec4 of the program state that reaches GL
    // through glUniform4f.
    state->setUniformVec4("u_color", Vec4(1, 0, 0, 1));
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    MeshCommand batched, alone;
    // Both commands get the same inputs, so the skip-batching flag set afterwards is the only
    // difference that can explain the two counts.
    for (MeshCommand* command : {&batched, &alone}) {
        command->init(0, 0, state, block, vertices->getVBO(), indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                      Mat4::IDENTITY, 0);
        command->setTransparent(false);
    }
    alone.setSkipBatching(true);
    {
        // Each counter lives for a single draw, which keeps the calls of the two draws apart.
        test::GLCallCounter<&__glewUniform4f> uniform4;
        renderer.addCommand(&batched);
        renderer.render();
        EXPECT_EQ(uniform4.calls(), 0);
    }
    {
        test::GLCallCounter<&__glewUniform4f> uniform4;
        renderer.addCommand(&alone);
        renderer.render();
        EXPECT_EQ(uniform4.calls(), 1);
    }
    EXPECT_EQ(alone.getVertexArrayObject(), 0u); // an unbatched draw builds none
    EXPECT_NE(batched.getVertexArrayObject(), 0u);
}

// The new Configuration stays ungathered for the whole inner block. The block also makes the
// renderer and the commands go away before vertex array objects are turned on again.
TEST_F(MeshCommandGLTest, WithoutVertexArrayObjectsEveryBatchSetsItsAttributes) {
    Configuration::destroyInstance(); // not gathered: no vertex array objects
    {
        Renderer renderer;
        renderer.initGLView();
        GLProgramState* state = stateOf(GLProgram::SHADER_NAME_POSITION_U_COLOR);
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
        RenderState::StateBlock* block = RenderState::StateBlock::create();
        MeshCommand first, second;
        for (MeshCommand* command : {&first, &second}) {
            command->init(0, 0, state, block, vertices->getVBO(), indices->getVBO(), GL_TRIANGLES,
                          GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
            command->setTransparent(false);
        }
        // Everything but the blend function is equal here. The two blend functions give different
        // material ids, which keeps the commands in separate batches: 2 batches x 2 frames x 1
        // attribute = 4 pointer calls.
        first.genMaterialID(0, state, vertices->getVBO(), indices->getVBO(), BlendFunc::DISABLE);
        second.genMaterialID(0, state, vertices->getVBO(), indices->getVBO(), BlendFunc::ADDITIVE);
        test::GLCallCounter<&__glewVertexAttribPointer> pointers;
        test::GLCallCounter<&__glewGenVertexArrays> genVertexArrays;
        for (int frame = 0; frame < 2; ++frame) {
            renderer.addCommand(&first);
            renderer.addCommand(&second);
            renderer.render();
        }
        // Two batches a frame, each pointing the one attribute again.
        EXPECT_EQ(pointers.calls(), 4);
        EXPECT_EQ(genVertexArrays.calls(), 0);
        EXPECT_EQ(first.getVertexArrayObject(), 0u);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Puts back a gathered Configuration, since the instance is shared and outlives this test.
    Configuration::destroyInstance();
    Configuration::getInstance()->gatherGPUInfo();
}

TEST_F(MeshCommandGLTest, ProgramStateModeRefusesNullsAndAnEarlierMaterial) {
    // The three messages are announced before the calls that break the preconditions on purpose.
    test::LogCapture::expectBrokenPrecondition("GLProgramState cannot be nill");
    test::LogCapture::expectBrokenPrecondition("StateBlock cannot be nill");
    test::LogCapture::expectBrokenPrecondition("material cannot be nill");
    GLProgramState* state = stateOf(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    MeshCommand command;
    test::LogCapture capture;
    command.init(0, 0, nullptr, block, 1, 2, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    command.init(0, 0, state, nullptr, 1, 2, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    // This shorter form takes a material in place of the program state and state block, and has
    // its own null check.
    command.init(0, nullptr, 1, 2, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Assert failed: GLProgramState cannot be nill",
                                                         "Assert failed: StateBlock cannot be nill",
                                                         "Assert failed: material cannot be nill"}));
    // A refused init changes nothing: the count of 6 passed in each call was not stored.
    EXPECT_EQ(command.getIndexCount(), 0);
    command.setDisplayColor(Vec4(0, 1, 0, 1)); // allowed without a material
    EXPECT_EQ(command.getDisplayColor(), Vec4(0, 1, 0, 1));
}

// A clone copies what may be changed per pass, the program state and the state block, and shares
// the program, the binding and the parent technique.
TEST_F(MeshCommandGLTest, AClonedPassHasItsOwnProgramStateAndSharesItsBinding) {
    Material* material = Material::create();
    Technique* technique = Technique::create(material);
    GLProgramState* state = stateOf(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    Pass* pass = Pass::createWithGLProgramState(technique, state);
    VertexAttribBinding* binding = VertexAttribBinding::create(indexData, state);
    pass->setVertexAttribBinding(binding);
    // Culling is off by default, so finding it on in the copy proves that the block's values were
    // copied.
    pass->getStateBlock()->setCullFace(true);
    Pass* copy = pass->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getGLProgramState(), state);
    EXPECT_EQ(copy->getGLProgramState()->getGLProgram(), state->getGLProgram());
    EXPECT_EQ(copy->getVertexAttributeBinding(), binding);
    EXPECT_TRUE(copy->getStateBlock()->isCullFaceEnabled());
    EXPECT_NE(copy->getStateBlock(), pass->getStateBlock());
    EXPECT_EQ(copy->getParent(), technique);

    // Without a program state of its own a pass draws with its target's.
    material->setTarget(nullptr);
    // This pass is created without a program state, so the getter asks the target. With the target
    // cleared above, it has to return null instead of following the missing target.
    Pass* bare = Pass::create(technique);
    EXPECT_EQ(bare->getTarget(), nullptr);
    EXPECT_EQ(bare->getGLProgramState(), nullptr);
}

} // namespace
} // namespace tess
