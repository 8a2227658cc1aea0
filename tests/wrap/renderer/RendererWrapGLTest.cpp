// What the renderer, the texture atlas and the mesh commands merge into
// one draw call, counted through the linker: this program is linked with
// --wrap for glDrawElements, glDrawArrays, glBindTexture and glBlendFunc, so
// every call from the engine's static library is recorded here before it
// goes on to the real one. Entry points GLEW loads at run time (vertex
// array binding) are counted by swapping GLEW's pointers.
#include "engine/renderer/Renderer.h"

#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/Primitive.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Technique.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexIndexBuffer.h"
#include "engine/renderer/VertexIndexData.h"
#include "tests/engine/renderer/GLCallCounter.h"
#include "tests/engine/renderer/RendererTestSupport.h"
#include "tests/support/LogCapture.h"

#include <GL/glew.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

// One recorded draw. The index type is left out, so the offset is the only place where the index
// width shows in a comparison: index 6 gives byte 12 with 16-bit indices and byte 24 with 32-bit
// ones.
struct DrawCall {
    std::string name;
    GLenum mode = 0;
    GLsizei count = 0;
    uintptr_t offset = 0; // byte offset for elements, first vertex for arrays
    bool operator==(const DrawCall& o) const {
        return name == o.name && mode == o.mode && count == o.count && offset == o.offset;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DrawCall; without it a failed comparison prints raw bytes. The stream is put back to decimal
// after the mode, or the count and offset would come out in hex.
std::ostream& operator<<(std::ostream& out, const DrawCall& call) {
    return out << call.name << "(0x" << std::hex << call.mode << std::dec << ", " << call.count << ", "
               << call.offset << ")";
}

// The logs are globals because the wrappers are free functions with C linkage and have no fixture
// to write to. They outlive a test, so SetUp empties them.
std::vector<DrawCall> g_draws;
std::vector<GLuint> g_boundTextures;
std::vector<std::pair<GLenum, GLenum>> g_blendFuncs;
// Fixed-function state calls, as "glEnable 0x0BE2" and the like.
std::vector<std::string> g_stateCalls;
// Gates the logging only: the wrappers pass their call on whatever its value. It is false while
// fixtures prepare or undo state, so their own GL calls don't show up in a test's expectations.
bool g_recording = false;

// Four hex digits at least, so the expected strings must be padded too: GL_BLEND reads "0x0BE2"
// and a depth mask of GL_TRUE reads "0x0001".
void recordState(const char* name, unsigned value) {
    if (g_recording) {
        char text[64];
        std::snprintf(text, sizeof(text), "%s 0x%04X", name, value);
        g_stateCalls.emplace_back(text);
    }
}

} // namespace

extern "C" {
// With --wrap the linker sends references to glDrawElements to __wrap_glDrawElements and resolves
// __real_glDrawElements to the library's function. It matches plain symbol names, hence the extern
// "C", and checks no types, so each signature has to agree with the GL header by hand.
void GLAPIENTRY __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void GLAPIENTRY __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void GLAPIENTRY __real_glBindTexture(GLenum target, GLuint texture);
void GLAPIENTRY __real_glBlendFunc(GLenum sfactor, GLenum dfactor);
void GLAPIENTRY __real_glEnable(GLenum cap);
void GLAPIENTRY __real_glDisable(GLenum cap);
void GLAPIENTRY __real_glDepthMask(GLboolean flag);
void GLAPIENTRY __real_glDepthFunc(GLenum func);
void GLAPIENTRY __real_glCullFace(GLenum mode);

// Direct calls made in this test program are redirected as well, not just the engine's. That is
// why the state block fixture stops recording before it sets GL up by hand.
void GLAPIENTRY __wrap_glEnable(GLenum cap) {
    recordState("glEnable", cap);
    __real_glEnable(cap);
}
void GLAPIENTRY __wrap_glDisable(GLenum cap) {
    recordState("glDisable", cap);
    __real_glDisable(cap);
}
void GLAPIENTRY __wrap_glDepthMask(GLboolean flag) {
    recordState("glDepthMask", flag);
    __real_glDepthMask(flag);
}
void GLAPIENTRY __wrap_glDepthFunc(GLenum func) {
    recordState("glDepthFunc", func);
    __real_glDepthFunc(func);
}
void GLAPIENTRY __wrap_glCullFace(GLenum mode) {
    recordState("glCullFace", mode);
    __real_glCullFace(mode);
}

// With an index buffer bound, GL reads the pointer argument as a byte offset into that buffer, so
// the cast yields the offset where the run starts.
void GLAPIENTRY __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    if (g_recording) {
        g_draws.push_back({"glDrawElements", mode, count, reinterpret_cast<uintptr_t>(indices)});
    }
    __real_glDrawElements(mode, count, type, indices);
}
void GLAPIENTRY __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (g_recording) {
        // This is a vertex number, not bytes: a draw from the second vertex records 1, whatever
        // the vertex size.
        g_draws.push_back({"glDrawArrays", mode, count, static_cast<uintptr_t>(first)});
    }
    __real_glDrawArrays(mode, first, count);
}
// The target and texture unit are not kept. Binding 0 is logged like any other name, which the
// custom command test relies on.
void GLAPIENTRY __wrap_glBindTexture(GLenum target, GLuint texture) {
    if (g_recording) {
        g_boundTextures.push_back(texture);
    }
    __real_glBindTexture(target, texture);
}
void GLAPIENTRY __wrap_glBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (g_recording) {
        g_blendFuncs.emplace_back(sfactor, dfactor);
    }
    __real_glBlendFunc(sfactor, dfactor);
}
}

namespace tess {
namespace {

using Draws = std::vector<DrawCall>;
const Color4B kWhiteB{255, 255, 255, 255};

// Expected triangle draw. A quad is 6 indices of 2 bytes, so run n of single quads in one upload
// starts at byte 12 * n.
DrawCall elements(GLsizei count, uintptr_t byteOffset = 0) {
    return {"glDrawElements", GL_TRIANGLES, count, byteOffset};
}

// Two renderers are in play: the member below takes the commands of the tests, while atlas and
// mesh draws add their statistics to the Director's renderer.
class RendererWrapGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        // The state cache is global and may hold bindings from an earlier test; a stale match
        // would suppress a GL call that a test expects to count.
        GL::invalidateStateCache();
        Director* director = Director::getInstance();
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        // The Director's renderer is shared between tests, so its counts have to start at zero for
        // the exact totals checked later.
        director->getRenderer()->clearDrawStats();
        RenderState::initialize();
        // Taken by reference so that the new texture lands in the fixture's array. A failed
        // assertion here skips the test body but still runs TearDown, which therefore tests each
        // pointer for null.
        for (Texture2D*& texture : textures) {
            texture = test::solidTexture(kWhiteB);
            ASSERT_NE(texture, nullptr);
        }
        renderer.initGLView();
        // glGetError hands out one pending error at a time, so it is called until none is left.
        // TearDown's check then covers this test alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        g_draws.clear();
        g_boundTextures.clear();
        g_blendFuncs.clear();
        g_stateCalls.clear();
        // Last step, so that texture creation and the renderer's own setup are not counted.
        g_recording = true;
    }
    void TearDown() override {
        g_recording = false;
        for (Texture2D* texture : textures) {
            if (texture) {
                texture->release();
            }
        }
        // Drains the pool for objects the tests got from create functions and never release
        // themselves.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // The pair (one, zero) turns blending off. It has to come before the cache is invalidated,
        // since it goes through that cache.
        GL::blendFunc(GL_ONE, GL_ZERO);
        GL::invalidateStateCache();
        // Any GL error a test raised, even one with the right draw calls, fails it here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // A quad command of one small quad with texture i.
    QuadCommand& quad(int textureIndex, GLProgramState* state = nullptr, float order = 0.0f) {
        // Commands point at their quad and the renderer at the commands until render(), so both
        // live in deques: push_back there leaves references to earlier elements valid, where a
        // growing vector would move them.
        quadData.push_back(test::makeQuad(-0.5f, -0.5f, 0.5f, 0.5f, kWhiteB));
        quadCommands.emplace_back();
        quadCommands.back().init(order, textures[textureIndex]->getName(), state ? state : test::spriteState(),
                                 BlendFunc::ALPHA_PREMULTIPLIED, &quadData.back(), 1, Mat4::IDENTITY);
        return quadCommands.back();
    }

    Renderer renderer;
    Texture2D* textures[4] = {};
    std::deque<V3F_C4B_T2F_Quad> quadData;
    std::deque<QuadCommand> quadCommands;
};

// 10 quads * 6 indices = 60. The vertex statistic counts indices drawn, so it is also 60, not the
// 40 corners.
TEST_F(RendererWrapGLTest, TenQuadsOfOneMaterialAreOneDrawCall) {
    for (int i = 0; i < 10; ++i) {
        renderer.addCommand(&quad(0));
    }
    renderer.render();
    EXPECT_EQ(g_draws, Draws{elements(60)});
    EXPECT_EQ(renderer.getDrawnBatches(), 1);
    EXPECT_EQ(renderer.getDrawnVertices(), 60);
    EXPECT_EQ(g_boundTextures, std::vector<GLuint>{textures[0]->getName()});
}

// Textures alternate 0, 1, 0, 1. The renderer keeps the order the commands were added in, so equal
// materials that are not neighbours stay separate runs.
TEST_F(RendererWrapGLTest, ATextureChangeStartsANewRunInTheSameUpload) {
    for (int i = 0; i < 4; ++i) {
        renderer.addCommand(&quad(i % 2));
    }
    renderer.render();
    // One buffer, four runs, each starting where the last ended.
    EXPECT_EQ(g_draws, (Draws{elements(6, 0), elements(6, 12), elements(6, 24), elements(6, 36)}));
    EXPECT_EQ(renderer.getDrawnBatches(), 4);
}

TEST_F(RendererWrapGLTest, ACustomCommandSplitsARunAndTheMaterialIsAppliedAgain) {
    CustomCommand between;
    // Binds 0 in the middle of the frame. If the renderer still took the first quad's material as
    // applied, the second quad would be drawn without its texture.
    between.func = []() { GL::bindTexture2D(0); };
    renderer.addCommand(&quad(0));
    renderer.addCommand(&between);
    renderer.addCommand(&quad(0));
    renderer.render();
    // Both draws start at offset 0: the custom command forces a flush, and the next quad begins a
    // new upload.
    EXPECT_EQ(g_draws, (Draws{elements(6), elements(6)}));
    // The second quad bound its texture again: the flush forgot the material.
    EXPECT_EQ(g_boundTextures, (std::vector<GLuint>{textures[0]->getName(), 0, textures[0]->getName()}));
}

TEST_F(RendererWrapGLTest, AQuadWithUniformsDrawsAloneBetweenBatchableOnes) {
    GLProgramState* tinted = test::builtinState(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    // Guards the premise: a state without uniforms could be batched, and the test would then prove
    // nothing.
    ASSERT_GT(tinted->getUniformCount(), 0);
    renderer.addCommand(&quad(0));
    renderer.addCommand(&quad(0));
    renderer.addCommand(&quad(1, tinted));
    renderer.addCommand(&quad(0));
    renderer.render();
    // The first two quads merge into 12 indices. The tinted one and the one after it each start at
    // offset 0, so neither shares an upload with its neighbours.
    EXPECT_EQ(g_draws, (Draws{elements(12), elements(6), elements(6)}));
}

TEST_F(RendererWrapGLTest, TrianglesThatWouldOverflowDrawThePendingBatchFirst) {
    // 60000 vertices pending; 10000 more do not fit in 65536.
    std::vector<V3F_C4B_T2F> big(60000), small(10000);
    // Only counts and offsets are checked, so the big command can use index 0 throughout; its
    // triangles are degenerate and cover no pixels.
    std::vector<unsigned short> bigIndices(3000, 0), smallIndices(30, 0);
    for (size_t i = 0; i < smallIndices.size(); ++i) {
        smallIndices[i] = static_cast<unsigned short>(i);
    }
    TrianglesCommand first, second;
    first.init(0, textures[0]->getName(), test::spriteState(), BlendFunc::DISABLE,
               {big.data(), bigIndices.data(), 60000, 3000}, Mat4::IDENTITY);
    second.init(0, textures[0]->getName(), test::spriteState(), BlendFunc::DISABLE,
                {small.data(), smallIndices.data(), 10000, 30}, Mat4::IDENTITY);
    renderer.addCommand(&first);
    renderer.addCommand(&second);
    renderer.render();
    // The second batch starts again at index 0 of the buffer.
    EXPECT_EQ(g_draws, (Draws{elements(3000), elements(30)}));
    // Indices again, 3000 + 30, and not the 70000 vertices uploaded.
    EXPECT_EQ(renderer.getDrawnVertices(), 3030);
}

// Each oversized command is dropped with one logged message and the frame goes on. 70000 vertices
// exceed the 65536 that fit, and the quad command is over by a single quad.
TEST_F(RendererWrapGLTest, CommandsTooLargeForTheBuffersAreSkipped) {
    test::LogCapture::expectBrokenPrecondition("VBO for vertex is not big enough, please break the data down or use customized render command");
    std::vector<V3F_C4B_T2F> huge(70000);
    std::vector<unsigned short> indices(3, 0);
    std::vector<V3F_C4B_T2F_Quad> quads(Renderer::QUAD_CAPACITY + 1);
    TrianglesCommand tooManyVertices;
    tooManyVertices.init(0, textures[0]->getName(), test::spriteState(), BlendFunc::DISABLE,
                         {huge.data(), indices.data(), 70000, 3}, Mat4::IDENTITY);
    QuadCommand tooManyQuads;
    tooManyQuads.init(0, textures[0]->getName(), test::spriteState(), BlendFunc::DISABLE, quads.data(),
                      Renderer::QUAD_CAPACITY + 1, Mat4::IDENTITY);
    // Exactly full, with nothing pending: drawn.
    QuadCommand full;
    full.init(0, textures[0]->getName(), test::spriteState(), BlendFunc::DISABLE, quads.data(),
              Renderer::QUAD_CAPACITY, Mat4::IDENTITY);
    // Created before the commands are added, so that it sees a message from either addCommand or
    // render.
    test::LogCapture capture;
    renderer.addCommand(&tooManyVertices);
    renderer.addCommand(&tooManyQuads);
    renderer.addCommand(&full);
    renderer.render();
    const std::string message =
        "Assert failed: VBO for vertex is not big enough, please break the data down or use customized render command";
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{message, message}));
    // The full command starts at offset 0, so the skipped ones left nothing behind in the buffers.
    EXPECT_EQ(g_draws, Draws{elements(Renderer::QUAD_CAPACITY * 6)});
}

TEST_F(RendererWrapGLTest, GroupStateAndFlushesLeaveTheCachedBlendAlone) {
    // Orders below and above zero put the two quads in different groups, which keeps them from
    // merging although their material is the same.
    renderer.addCommand(&quad(0, nullptr, -1.0f));
    renderer.addCommand(&quad(0, nullptr, 1.0f));
    renderer.render();
    // Two groups, one draw each. The second quad applies its material again
    // after the flush, but the group state enables blending directly, so
    // the cached factors still match and reach GL only once.
    EXPECT_EQ(g_draws, (Draws{elements(6), elements(6)}));
    EXPECT_EQ(g_blendFuncs, (std::vector<std::pair<GLenum, GLenum>>{{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}}));
}

TEST_F(RendererWrapGLTest, AtlasDrawsUploadOnlyWhatChangedAndCountTheirRun) {
    test::LogCapture::expectBrokenPrecondition("drawNumberOfQuads: start + numberOfQuads out of bounds");
    TextureAtlas* atlas = TextureAtlas::createWithTexture(textures[0], 8);
    ASSERT_NE(atlas, nullptr);
    // The atlas draws without the fixture's renderer and reports to this one.
    Renderer* statistics = Director::getInstance()->getRenderer();
    // Hides the fixture's deque of the same name within this test.
    V3F_C4B_T2F_Quad quadData = test::makeQuad(-1, -1, 1, 1, kWhiteB);
    for (int i = 0; i < 3; ++i) {
        atlas->updateQuad(&quadData, i);
    }
    // Atlas draws are issued directly, so nothing else puts a shader program in use.
    test::spriteState()->apply(Mat4::IDENTITY);
    // Two quads from quad 1: count 2 * 6 = 12, offset 1 * 6 * 2 = 12 bytes. The call with 0 quads
    // that follows must add neither a draw nor a statistic.
    atlas->drawNumberOfQuads(2, 1);
    atlas->drawNumberOfQuads(0);
    EXPECT_EQ(g_draws, Draws{elements(12, 12)});
    EXPECT_EQ(statistics->getDrawnBatches(), 1);
    EXPECT_EQ(statistics->getDrawnVertices(), 12);

    test::LogCapture capture;
    // 7 + 2 = 9 quads against a capacity of 8: logged and not drawn.
    atlas->drawNumberOfQuads(2, 7); // past the capacity
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"Assert failed: drawNumberOfQuads: start + numberOfQuads out of bounds"});
    EXPECT_EQ(g_draws.size(), 1u);

    TextureAtlas* empty = TextureAtlas::createWithTexture(textures[0], 0);
    ASSERT_NE(empty, nullptr);
    // The earlier draw bound the texture, so the log is emptied to show that an atlas without
    // quads returns before it even binds.
    g_boundTextures.clear();
    empty->drawQuads();
    EXPECT_EQ(g_draws.size(), 1u);
    EXPECT_TRUE(g_boundTextures.empty());
}

// Program-state meshes of one material id: the geometry is bound once.
TEST_F(RendererWrapGLTest, MeshCommandsOfOneMaterialShareOneBinding) {
    struct ColorVertex {
        float x, y, z;
        unsigned char r, g, b, a;
    };
    VertexBuffer* vertices = VertexBuffer::create(sizeof(ColorVertex), 4);
    IndexBuffer* indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    GLProgramState* state =
        GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR));
    // The null pointer is offset 0 into the vertex buffer, where x, y and z lie; the stride of a
    // whole ColorVertex steps over the colour bytes.
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                                  nullptr);
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    std::deque<MeshCommand> meshes(4);
    for (size_t i = 0; i < meshes.size(); ++i) {
        meshes[i].init(0, 0, state, block, vertices->getVBO(), indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                       Mat4::IDENTITY, 0);
        // Equal inputs give equal material ids, and that equality is what lets neighbouring meshes
        // share a run.
        meshes[i].genMaterialID(0, state, vertices->getVBO(), indices->getVBO(), BlendFunc::DISABLE);
        meshes[i].setTransparent(false);
    }
    // Same material id as the others, yet it must not join their run.
    meshes[3].setSkipBatching(true);
    // Set up after the renderer's and buffers' creation, so only calls made from here on are
    // counted.
    test::GLCallCounter<&__glewBindVertexArray> bindVertexArray;
    test::GLCallCounter<&__glewGenVertexArrays> genVertexArrays;
    for (MeshCommand& mesh : meshes) {
        renderer.addCommand(&mesh);
    }
    renderer.render();
    EXPECT_EQ(g_draws, (Draws{elements(6), elements(6), elements(6), elements(6)}));
    // One VAO, built by the first command (bind, unbind), bound for the
    // run and unbound when the skipping command closes it; that one draws
    // without a VAO.
    EXPECT_EQ(genVertexArrays.calls(), 1);
    EXPECT_EQ(bindVertexArray.calls(), 4);
    EXPECT_NE(meshes[0].getVertexArrayObject(), 0u);
    // The later meshes of the run draw with the first one's VAO and never build their own.
    EXPECT_EQ(meshes[1].getVertexArrayObject(), 0u);
    EXPECT_EQ(meshes[3].getVertexArrayObject(), 0u);
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 4);
}

TEST_F(RendererWrapGLTest, PrimitivesDrawTheirRangeInOneCall) {
    VertexData* data = VertexData::create();
    VertexBuffer* positions = VertexBuffer::create(12, 4);
    // Three floats fill the 12-byte vertex, so the stream matches the buffer's stride.
    ASSERT_TRUE(data->setStream(positions, {0, GLProgram::ATTRIB_INDEX_POSITION, GL_FLOAT, 3}));
    IndexBuffer* wide = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 12);
    Primitive* indexed = Primitive::create(data, wide, GL_TRIANGLES);
    Primitive* plain = Primitive::create(data, nullptr, GL_LINES);
    ASSERT_NE(indexed, nullptr);
    ASSERT_NE(plain, nullptr);
    indexed->setStart(6);
    indexed->setCount(3);
    plain->setStart(1);
    plain->setCount(2);
    // Primitives issue their draw themselves; the program has to be in use beforehand.
    test::spriteState()->apply(Mat4::IDENTITY);
    indexed->draw();
    plain->draw();
    // The indexed start is scaled to bytes, 6 * 4 = 24 for 32-bit indices, while the plain one
    // passes its first vertex, 1, unscaled.
    EXPECT_EQ(g_draws, (Draws{{"glDrawElements", GL_TRIANGLES, 3, 24}, {"glDrawArrays", GL_LINES, 2, 1}}));
}

// State blocks against the mirror of what GL holds: calls only where the
// mirror shows a difference.
class StateBlockWrapGLTest : public RendererWrapGLTest {
protected:
    void SetUp() override {
        RendererWrapGLTest::SetUp();
        // Discards the mirror the base fixture set up and makes a fresh one, so no overrides
        // remain from before.
        RenderState::finalize();
        RenderState::initialize();
        // GL at the engine defaults, as a new mirror believes.
        g_recording = false;
        glEnable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LESS);
        g_recording = true;
        // Borrowed, not owned. It has to be read after initialize(), because a pointer taken
        // earlier would refer to the discarded mirror.
        mirror = RenderState::StateBlock::_defaultState;
    }
    void TearDown() override {
        g_recording = false;
        // Forces every state back while the mirror still exists. The base TearDown runs last
        // because it ends with the GL error check.
        RenderState::StateBlock::invalidate(RenderState::StateBlock::RS_ALL_ONES);
        glDisable(GL_DEPTH_TEST);
        RendererWrapGLTest::TearDown();
    }
    // Swapping empties the log, so each check sees only the calls since the previous one.
    static std::vector<std::string> takeStateCalls() {
        std::vector<std::string> calls;
        calls.swap(g_stateCalls);
        return calls;
    }
    RenderState::StateBlock* mirror = nullptr;
};

using Calls = std::vector<std::string>;

// Setting the mirror issues no GL call. An empty block mentions no state, so bind() returns depth
// writing to its default and clears the override bit.
TEST_F(StateBlockWrapGLTest, BindingResetsWhatTheBlockLeavesOut) {
    mirror->setDepthWrite(true); // recorded after a direct glDepthMask(GL_TRUE)
    RenderState::StateBlock* fresh = RenderState::StateBlock::create();
    fresh->bind();
    EXPECT_EQ(takeStateCalls(), Calls{"glDepthMask 0x0000"});
    EXPECT_EQ(mirror->getBits(), 0);
    EXPECT_FALSE(mirror->isDepthWriteEnabled());
}

TEST_F(StateBlockWrapGLTest, ABlockEqualToTheMirrorMakesNoCall) {
    RenderState::StateBlock* noBlend = RenderState::StateBlock::create();
    // Blending is on by default, so the first bind has a real difference to send. The second finds
    // the mirror already off and stays silent.
    noBlend->setBlend(false);
    noBlend->bind();
    EXPECT_EQ(takeStateCalls(), Calls{"glDisable 0x0BE2"});
    EXPECT_FALSE(mirror->isBlendEnabled());
    EXPECT_EQ(mirror->getBits(), RenderState::StateBlock::RS_BLEND);
    noBlend->bind();
    EXPECT_TRUE(takeStateCalls().empty());
    // Restoring with the mirror's bits covered does nothing either.
    RenderState::StateBlock::restore(RenderState::StateBlock::RS_BLEND | RenderState::StateBlock::RS_DEPTH_FUNC);
    EXPECT_TRUE(takeStateCalls().empty());
    // The mask names the states to keep. With 0 nothing is kept, so the blend override is undone
    // and blending returns to its default, on.
    RenderState::StateBlock::restore(0);
    EXPECT_EQ(takeStateCalls(), Calls{"glEnable 0x0BE2"});
}

TEST_F(StateBlockWrapGLTest, BlendFactorsGoThroughTheStateCache) {
    RenderState::StateBlock* additive = RenderState::StateBlock::create();
    additive->setBlendFunc(BlendFunc::ADDITIVE);
    additive->bind();
    EXPECT_EQ(g_blendFuncs, (std::vector<std::pair<GLenum, GLenum>>{{GL_SRC_ALPHA, GL_ONE}}));
    EXPECT_EQ(mirror->getBlendSrc(), RenderState::BLEND_SRC_ALPHA);
    EXPECT_EQ(mirror->getBlendDst(), RenderState::BLEND_ONE);
    // The cache mirrors its own changes: (one, zero) turns blending off.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(mirror->isBlendEnabled());
}

TEST_F(StateBlockWrapGLTest, InvalidateForcesTheNamedStatesOnly) {
    mirror->setBlend(false);
    mirror->setDepthWrite(true);
    // Empties the log so the next check holds only what invalidate() sends.
    takeStateCalls();
    RenderState::StateBlock::invalidate(RenderState::StateBlock::RS_DEPTH_WRITE);
    EXPECT_EQ(takeStateCalls(), Calls{"glDepthMask 0x0000"});
    // The blend override is gone from the mirror as well, though no blend call was made: only the
    // named state is forced through to GL.
    EXPECT_EQ(mirror->getBits(), 0);
}

TEST_F(StateBlockWrapGLTest, EnableDepthWriteSurvivesARestore) {
    RenderState::StateBlock::enableDepthWrite();
    EXPECT_EQ(takeStateCalls(), Calls{"glDepthMask 0x0001"});
    // restore() does not treat this depth write as an override to undo, and the mirror still has
    // it on, so the second enable finds no difference.
    RenderState::StateBlock::restore(0);
    EXPECT_TRUE(takeStateCalls().empty());
    RenderState::StateBlock::enableDepthWrite();
    EXPECT_TRUE(takeStateCalls().empty());
    // Since restore() leaves depth writing on, GL and the mirror are set back together, without
    // logging.
    g_recording = false;
    glDepthMask(GL_FALSE);
    mirror->setDepthWrite(false);
}

TEST_F(StateBlockWrapGLTest, AChainBindsFromTheMaterialDown) {
    Material* material = Material::create();
    Technique* technique = Technique::create(material);
    // Nothing adds the pass to the technique; bind() finds the technique and the material through
    // the parents given at creation.
    Pass* pass = Pass::createWithGLProgramState(technique, test::spriteState());
    material->getStateBlock()->setDepthFunction(RenderState::DEPTH_ALWAYS);
    material->getStateBlock()->setCullFace(true);
    technique->getStateBlock()->setDepthFunction(RenderState::DEPTH_GEQUAL);
    pass->getStateBlock()->setDepthFunction(RenderState::DEPTH_LEQUAL);
    pass->setTexture(textures[1]);
    pass->bind(Mat4::IDENTITY);
    // The pass's own value wins; each level is applied in turn.
    EXPECT_EQ(takeStateCalls(), (Calls{"glEnable 0x0B44", "glDepthFunc 0x0207", "glDepthFunc 0x0206",
                                       "glDepthFunc 0x0203"}));
    EXPECT_EQ(g_boundTextures.back(), textures[1]->getName());
    EXPECT_EQ(mirror->getDepthFunction(), RenderState::DEPTH_LEQUAL);
    pass->unbind();
    // One unbind undoes all three levels: culling off and the depth function back to LESS
    // (0x0201).
    EXPECT_EQ(takeStateCalls(), (Calls{"glDisable 0x0B44", "glDepthFunc 0x0201"}));

    const GLuint program = test::spriteState()->getGLProgram()->getProgram();
    // The hash follows the program and the texture. With program 3 and texture 5 it would be 3 ^ 5
    // ^ 0x12345678 = 0x1234567E.
    EXPECT_EQ(pass->getHash(), program ^ textures[1]->getName() ^ 0x12345678u);
    pass->setTexture(nullptr);
    // All ones stands in for the texture name when there is none, and the hash is up to date right
    // after setTexture().
    EXPECT_EQ(pass->getHash(), program ^ 0xFFFFFFFFu ^ 0x12345678u);
}

TEST_F(StateBlockWrapGLTest, APassWithoutAProgramStateUsesItsTargetNodes) {
    test::GLCallCounter<&__glewUseProgram> useProgram;
    Material* material = Material::create();
    Technique* technique = Technique::create(material);
    Pass* pass = Pass::create(technique);
    Node* node = Node::create();
    GLProgramState* nodeState = test::builtinState(GLProgram::SHADER_NAME_POSITION_COLOR);
    node->setGLProgramState(nodeState);
    // The target is set on the material, two levels above the pass, and the pass looks it up from
    // there.
    material->setTarget(node);
    EXPECT_EQ(pass->getTarget(), node);
    // Clears the current program so that bind() has a change to make; the counter is reset
    // afterwards so this call is not included.
    GL::useProgram(0);
    useProgram.reset();
    pass->bind(Mat4::IDENTITY, false);
    EXPECT_EQ(useProgram.calls(), 1);
    GLint current = 0;
    // Asks GL itself, since one counted call does not show which program was chosen.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), nodeState->getGLProgram()->getProgram());
    pass->unbind();
}

} // namespace
} // namespace tess
