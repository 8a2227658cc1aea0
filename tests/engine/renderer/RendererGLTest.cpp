// The renderer on Mesa: every command kind drawn through render() and read
// back by pixel, with and without vertex array objects, the group state
// and the state the renderer leaves behind. Screenshots go to the build's
// test-artifacts folder.
#include "engine/renderer/Renderer.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/MeshVertexIndexData.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/Primitive.h"
#include "engine/renderer/PrimitiveCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Technique.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexAttribBinding.h"
#include "engine/renderer/VertexIndexBuffer.h"
#include "engine/renderer/VertexIndexData.h"
#include "tests/engine/renderer/RendererTestSupport.h"
#include "tests/support/LogCapture.h"

#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::Rgba;

// Byte colours for vertices. Pixels read back are compared with the test constants of the same
// hue, such as kRed for kRedB.
const Color4B kRedB{255, 0, 0, 255};
const Color4B kGreenB{0, 255, 0, 255};
const Color4B kBlueB{0, 0, 255, 255};
const Color4B kWhiteB{255, 255, 255, 255};

// Position and colour of a plain coloured vertex, for buffers of our own.
struct ColorVertex {
    // Three floats fill bytes 0 to 11 and the colour bytes 12 to 15, so a vertex is 16 bytes. The
    // offsets 0 and 12 and the attribute sizes 12 and 4 in the tests below are written out by
    // hand: a change here must be made there too.
    float x, y, z;
    unsigned char r, g, b, a;
};

// Gives each test a window with a current context, identity matrices, a black colour buffer and a
// white texture. Positions from -1 to 1 then span the window, so quads can be laid out in quarters
// and checked with quarter().
class RendererGLTest : public test::GLTest {
protected:
    // The base class runs first because everything after it issues GL calls, which need a context.
    void SetUp() override {
        test::GLTest::SetUp();
        // Until the GPU has been read, the configuration reports no vertex array objects, and
        // renderers made later would take the path without them.
        Configuration::getInstance()->gatherGPUInfo();
        // Drops the bindings the cache remembers from an earlier test, which need not hold now; a
        // bind skipped as already done would leave the wrong object in use.
        GL::invalidateStateCache();
        Director* director = Director::getInstance();
        // With both matrices at identity, vertex positions are clip coordinates: a quad from (-1,
        // -1) to (0, 0) fills exactly the bottom left quarter.
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        statistics = director->getRenderer();
        // This renderer is shared by all tests, so its counters start again here; the tests
        // compare them with absolute numbers.
        statistics->clearDrawStats();
        // White leaves the vertex colour unchanged when the shader multiplies the two, so a red
        // quad reads back as pure red.
        white = test::solidTexture(kWhiteB);
        ASSERT_NE(white, nullptr);
        glViewport(0, 0, window->framebufferWidth(), window->framebufferHeight());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Empties the queue of pending errors, one per call, so that the check in TearDown reports
        // only what was raised after this point.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // Runs even when an assertion in SetUp failed, so the texture may still be null here.
    void TearDown() override {
        if (white) {
            white->release();
        }
        // Releases what the create() calls of the test left in the pool. It happens here, while
        // the context is still there for objects that delete GL names when they go.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Puts vertex array, attributes and blending back through the cache before the cache is
        // emptied, so that GL and cache agree up to that point.
        GL::bindVAO(0);
        GL::enableVertexAttribs(0);
        GL::blendFunc(GL_ONE, GL_ZERO);
        GL::invalidateStateCache();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The pixel at the centre of a quarter of the window: 0 bottom left, 1
    // bottom right, 2 top left, 3 top right.
    Rgba quarter(int index) const {
        // The low bit picks the column and the high bit the row, counted from the bottom. Index 2
        // gives 2 % 2 = 0 and 2 / 2 = 1, so the pixel is (w / 4, 3 * h / 4). Centres of quarters
        // keep clear of shape edges that run along the middle of the window.
        const int w = window->framebufferWidth();
        const int h = window->framebufferHeight();
        return window->pixelAt((index % 2) ? 3 * w / 4 : w / 4, (index / 2) ? 3 * h / 4 : h / 4);
    }
    // Called before the pixel checks, so the picture exists even when one of them fails.
    void save(const std::string& name) { window->savePNG(test::artifactPath("renderer-" + name + ".png")); }

    Renderer* statistics = nullptr; // the Director's: atlas, primitive and mesh draws count there
    // Holds a reference that TearDown gives back, unlike the objects from create(), which the pool
    // releases.
    Texture2D* white = nullptr;
};

// Three commands with the same texture, program state and blend function must merge into one draw,
// though one of them has a transform of its own. Each command colours a different part of the
// window, so a lost or misplaced quad shows up in its quarter.
TEST_F(RendererGLTest, QuadsOfOneMaterialDrawInOneBatch) {
    Renderer renderer;
    renderer.initGLView();
    V3F_C4B_T2F_Quad quads[2] = {test::makeQuad(-1, -1, 0, 0, kRedB), test::makeQuad(0, -1, 1, 0, kGreenB)};
    V3F_C4B_T2F_Quad top = test::makeQuad(-1, 0, 0, 1, kBlueB);
    QuadCommand first, second;
    first.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, quads, 2, Mat4::IDENTITY);
    // The model-view is applied on the CPU: this quad moves up by one.
    Mat4 up;
    Mat4::createTranslation(0.0f, 1.0f, 0.0f, &up);
    // Given in the bottom right, from (0, -1) to (1, 0); adding 1 to y puts it at (0, 0) to (1,
    // 1), the top right. Without the transform it would cover the green quad and leave quarter 3
    // black.
    V3F_C4B_T2F_Quad moved = test::makeQuad(0, -1, 1, 0, kWhiteB);
    second.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, &moved, 1, up);
    QuadCommand third;
    third.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, &top, 1, Mat4::IDENTITY);
    EXPECT_EQ(first.getMaterialID(), second.getMaterialID());
    // Equal ids alone prove little, since two commands that both refuse batching would share this
    // id as well.
    EXPECT_NE(first.getMaterialID(), QuadCommand::NO_BATCH_MATERIAL_ID);
    // Commands go in by pointer and are drawn only in render(), so they have to stay alive until
    // it returns.
    renderer.addCommand(&first);
    renderer.addCommand(&second);
    renderer.addCommand(&third);
    renderer.render();
    save("quads");
    EXPECT_EQ(quarter(0), kRed);
    EXPECT_EQ(quarter(1), kGreen);
    EXPECT_EQ(quarter(2), kBlue);
    EXPECT_EQ(quarter(3), kWhite);
    EXPECT_EQ(renderer.getDrawnBatches(), 1);
    EXPECT_EQ(renderer.getDrawnVertices(), 24); // indices: four quads of six
}

// Merging triangles needs two corrections on the CPU: positions are transformed, and indices are
// shifted by the number of vertices already in the batch.
TEST_F(RendererGLTest, TrianglesAreMovedByTheirModelViewAndRebased) {
    Renderer renderer;
    renderer.initGLView();
    // Two commands of the same material: the second's indices start at 0
    // in its own array and are rebased behind the first's vertices.
    V3F_C4B_T2F left[4] = {{Vec3(-1, -1, 0), kRedB, Tex2F()},
                           {Vec3(0, -1, 0), kRedB, Tex2F()},
                           {Vec3(-1, 1, 0), kRedB, Tex2F()},
                           {Vec3(0, 1, 0), kRedB, Tex2F()}};
    // Two triangles sharing the edge from 1 to 2. The second command uses only the first three
    // entries; behind four vertices its 0, 1, 2 must become 4, 5, 6, or it would draw the red
    // vertices again and no green would appear.
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    V3F_C4B_T2F right[3] = {{Vec3(-1, -1, 0), kGreenB, Tex2F()},
                            {Vec3(0, -1, 0), kGreenB, Tex2F()},
                            {Vec3(-1, 0, 0), kGreenB, Tex2F()}};
    TrianglesCommand first, second;
    first.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, {left, indices, 4, 6}, Mat4::IDENTITY);
    Mat4 shift;
    Mat4::createTranslation(1.0f, 0.0f, 0.0f, &shift);
    second.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, {right, indices, 3, 3}, shift);
    renderer.addCommand(&first);
    renderer.addCommand(&second);
    renderer.render();
    save("triangles");
    EXPECT_EQ(quarter(0), kRed);
    EXPECT_EQ(quarter(2), kRed);
    // The green triangle, moved right: (0, -1), (1, -1), (0, 0).
    const int w = window->framebufferWidth();
    const int h = window->framebufferHeight();
    // The slanted edge runs along x + y = 0. This pixel is at about (0.25, -0.75), sum -0.5,
    // inside the triangle; the next is at about (0.75, -0.25), sum 0.5, outside. The centre of
    // quarter 1, (0.5, -0.5), lies on the edge itself, so it is not used.
    EXPECT_EQ(window->pixelAt(5 * w / 8, h / 8), kGreen);
    EXPECT_EQ(window->pixelAt(7 * w / 8, 3 * h / 8), kBlack);
    EXPECT_EQ(quarter(3), kBlack);
    EXPECT_EQ(renderer.getDrawnBatches(), 1);
    // Indices again, not vertices: six for the red quad and three for the triangle.
    EXPECT_EQ(renderer.getDrawnVertices(), 9);
}

// Nothing is rendered here, so zeroed vertices and texture 0 are enough; only the count and the
// log matter.
TEST_F(RendererGLTest, TrianglesIndexCountIsCutToWholeTriangles) {
    V3F_C4B_T2F vertices[3] = {};
    unsigned short indices[7] = {};
    struct Case {
        ssize_t given;
        ssize_t kept;
    };
    // The remainder of a division by three is dropped: 7 becomes 6, 5 becomes 3, and 2 leaves
    // nothing. A count of 6 stays as it is and must log nothing.
    for (const Case& c : {Case{7, 6}, Case{5, 3}, Case{2, 0}, Case{6, 6}}) {
        TrianglesCommand command;
        // A new capture for each case, opened before init, so that the message of one case can't
        // be counted in the next.
        test::LogCapture capture;
        command.init(0, 0, test::spriteState(), BlendFunc::DISABLE, {vertices, indices, 3, c.given}, Mat4::IDENTITY);
        EXPECT_EQ(command.getIndexCount(), c.kept);
        if (c.given == c.kept) {
            EXPECT_TRUE(capture.lines().empty());
        } else {
            EXPECT_EQ(capture.lines(), std::vector<std::string>{"Resize indexCount from " + std::to_string(c.given) +
                                                                " to " + std::to_string(c.kept) +
                                                                ", size must be multiple times of 3"});
        }
    }
}

// The material id decides what may be merged, so it has to differ whenever texture, program or
// blend function does, and has to be a special value for states that can't be merged.
TEST_F(RendererGLTest, MaterialIdsFollowTextureBlendAndUniforms) {
    V3F_C4B_T2F_Quad quad = test::makeQuad(-1, -1, 1, 1, kWhiteB);
    QuadCommand a, b, c;
    a.init(0, white->getName(), test::spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
    b.init(0, white->getName(), test::spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
    // Same texture and program as the other two; only the blend function is different, and that
    // alone must change the id.
    c.init(0, white->getName(), test::spriteState(), BlendFunc{GL_ONE, GL_ONE}, &quad, 1, Mat4::IDENTITY);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    EXPECT_NE(a.getMaterialID(), c.getMaterialID());
    GLProgram* program = test::spriteState()->getGLProgram();
    // Ties the command to the shared function: the id depends on nothing but the GL program name,
    // the texture name and the blend function.
    EXPECT_EQ(a.getMaterialID(), renderMaterialID(program->getProgram(), white->getName(),
                                                  BlendFunc::ALPHA_PREMULTIPLIED));

    // A program state with user uniforms is never batched; only the quad
    // command also skips batching.
    GLProgramState* tinted = test::builtinState(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    // Without a user uniform in this program, the checks below would be looking at an ordinary
    // state that can be batched.
    ASSERT_GT(tinted->getUniformCount(), 0);
    QuadCommand quadWithUniforms;
    quadWithUniforms.init(0, 0, tinted, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    EXPECT_EQ(quadWithUniforms.getMaterialID(), QuadCommand::NO_BATCH_MATERIAL_ID);
    EXPECT_TRUE(quadWithUniforms.isSkipBatching());
    TrianglesCommand trianglesWithUniforms;
    unsigned short indices[3] = {0, 1, 2};
    // The vertices of a quad lie one after another from tl on, so its address serves as an array
    // of three.
    trianglesWithUniforms.init(0, 0, tinted, BlendFunc::DISABLE, {&quad.tl, indices, 3, 3}, Mat4::IDENTITY);
    EXPECT_EQ(trianglesWithUniforms.getMaterialID(), TrianglesCommand::NO_BATCH_MATERIAL_ID);
    EXPECT_FALSE(trianglesWithUniforms.isSkipBatching());

    // The id is made only when texture, blend or program state change.
    TrianglesCommand kept;
    // A state of its own rather than the shared sprite state, so that setting a uniform on it
    // can't affect other commands.
    GLProgramState* own = GLProgramState::create(program);
    // Texture 7 need not exist: it is only a number that goes into the id, and the command is
    // never drawn.
    kept.init(0, 7, own, BlendFunc::DISABLE, {&quad.tl, indices, 3, 3}, Mat4::IDENTITY);
    const uint32_t id = kept.getMaterialID();
    own->setUniformFloat("u_never_batched", 1.0f); // an unknown name adds no value
    kept.init(0, 7, own, BlendFunc::DISABLE, {&quad.tl, indices, 3, 3}, Mat4::IDENTITY);
    EXPECT_EQ(kept.getMaterialID(), id);
}

// Each init call below breaks one precondition, logs it and returns with the command unchanged.
// The messages are announced first as expected, then compared in order.
TEST_F(RendererGLTest, CommandsWithoutAProgramStateAreRefused) {
    test::LogCapture::expectBrokenPrecondition("Invalid GLProgramState");
    test::LogCapture::expectBrokenPrecondition("No custom attributes are supported in QuadCommand");
    test::LogCapture::expectBrokenPrecondition("Could not render null primitive");
    test::LogCapture::expectBrokenPrecondition("shader cannot be nill");
    test::LogCapture::expectBrokenPrecondition("textureAtlas cannot be nill");
    V3F_C4B_T2F_Quad quad = test::makeQuad(-1, -1, 1, 1, kWhiteB);
    GLProgramState* custom = GLProgramState::create(test::spriteState()->getGLProgram());
    // One custom attribute pointer is enough to make the state unfit for quads, whose vertex
    // layout is fixed. It is set on a separate state because the shared one is used by other
    // tests.
    custom->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    ASSERT_NE(custom->getVertexAttribsFlags(), 0u);
    test::LogCapture capture;
    QuadCommand quadCommand;
    quadCommand.init(3, 1, nullptr, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    quadCommand.init(3, 1, custom, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    PrimitiveCommand primitiveCommand;
    primitiveCommand.init(3, 1, test::spriteState(), BlendFunc::DISABLE, nullptr, Mat4::IDENTITY);
    BatchCommand batchCommand;
    // Both program and atlas are null here, yet only the shader message is logged: the first
    // failed check ends init. The next call passes a real program to get as far as the atlas
    // check.
    batchCommand.init(3, nullptr, BlendFunc::DISABLE, nullptr, Mat4::IDENTITY);
    batchCommand.init(3, test::spriteState()->getGLProgram(), BlendFunc::DISABLE, nullptr, Mat4::IDENTITY);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "Assert failed: Invalid GLProgramState",
                                   "Assert failed: No custom attributes are supported in QuadCommand",
                                   "Assert failed: Could not render null primitive",
                                   "Assert failed: shader cannot be nill",
                                   "Assert failed: textureAtlas cannot be nill",
                               }));
    // Order 3 was passed twice and refused twice. Order 0 and a null quad pointer show that the
    // checks come before anything is stored.
    EXPECT_EQ(quadCommand.getGlobalOrder(), 0.0f);
    EXPECT_EQ(quadCommand.getQuads(), nullptr);
}

// Switches from the renderer's own buffers to arrays in client memory within one frame. This works
// only if no vertex array object and no array buffer stays bound when the pointers are set.
TEST_F(RendererGLTest, CustomCommandDrawsFromClientMemoryAfterVertexArrayObjects) {
    // Without support for vertex array objects the quad would be drawn another way and the switch
    // under test would not take place.
    ASSERT_TRUE(Configuration::getInstance()->supportsShareableVAO());
    Renderer renderer;
    renderer.initGLView();
    V3F_C4B_T2F_Quad quad = test::makeQuad(-1, -1, 0, 1, kRedB);
    QuadCommand quads;
    quads.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);

    // Plain arrays in client memory, drawn while some other vertex array
    // object was bound last: the state cache's enable call unbinds it.
    GLuint stray = 0;
    glGenVertexArrays(1, &stray);
    const V3F_C4B_T2F right[4] = {{Vec3(0, -1, 0), kGreenB, Tex2F()},
                                  {Vec3(1, -1, 0), kGreenB, Tex2F()},
                                  {Vec3(0, 1, 0), kGreenB, Tex2F()},
                                  {Vec3(1, 1, 0), kGreenB, Tex2F()}};
    CustomCommand custom;
    custom.init(0);
    // Captures by reference and runs inside render(), so stray, right and the fixture must still
    // exist then.
    custom.func = [&]() {
        GL::bindVAO(stray);
        GLProgramState* state = test::spriteState();
        state->apply(Mat4::IDENTITY);
        GL::bindTexture2D(white->getName());
        // Has to come before the pointer calls: with a vertex array object still bound, GL rejects
        // pointers into client memory as an invalid operation.
        GL::enableVertexAttribs(GL::ATTRIB_FLAG_POS_COLOR_TEX);
        // With no array buffer bound, the last argument of glVertexAttribPointer is an address;
        // with one bound, it would be read as an offset into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                              &right[0].vertices);
        // GL_TRUE maps bytes from 0 to 255 onto 0 to 1, so 255 arrives as full intensity.
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                              &right[0].colors);
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                              &right[0].texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };
    renderer.addCommand(&quads);
    renderer.addCommand(&custom);
    renderer.render();
    save("client-memory");
    EXPECT_EQ(quarter(0), kRed);
    EXPECT_EQ(quarter(1), kGreen);
    EXPECT_EQ(quarter(3), kGreen);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // GL may hand out the deleted name again, so the cache must not go on remembering it as a
    // known object.
    glDeleteVertexArrays(1, &stray);
    GL::invalidateStateCache();
}

// Two things at once: a group is drawn at its own place among the global orders, and the cull
// state changed during rendering is given back at the end. The sequence is -2 cull off, -1 red, 0
// the group with green, 1 blue.
TEST_F(RendererGLTest, GroupsDrawInPlaceAndGiveBackTheirState) {
    Renderer renderer;
    renderer.initGLView();
    V3F_C4B_T2F_Quad back = test::makeQuad(-1, -1, 1, 1, kRedB);
    V3F_C4B_T2F_Quad inGroup = test::makeQuad(-1, -1, 0, 1, kGreenB);
    V3F_C4B_T2F_Quad front = test::makeQuad(-1, -1, 1, 0, kBlueB);
    QuadCommand backCommand, groupQuad, frontCommand;
    backCommand.init(-1, white->getName(), test::spriteState(), BlendFunc::DISABLE, &back, 1, Mat4::IDENTITY);
    groupQuad.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, &inGroup, 1, Mat4::IDENTITY);
    frontCommand.init(1, white->getName(), test::spriteState(), BlendFunc::DISABLE, &front, 1, Mat4::IDENTITY);
    GroupCommand group(&renderer);
    group.init(0);
    // Starts as true so that the test also fails if the probe never runs.
    bool cullInside = true;
    CustomCommand probe;
    probe.func = [&cullInside]() { cullInside = glIsEnabled(GL_CULL_FACE) != GL_FALSE; };
    CustomCommand cullOff;
    cullOff.func = []() { glDisable(GL_CULL_FACE); };

    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK); // nothing would draw if it stayed on
    // Submitted front first: the orders decide.
    renderer.addCommand(&frontCommand);
    renderer.addCommand(&group);
    // From here to popGroup, added commands go into the group's queue instead of the main one.
    // There they run as submitted: cull off, quad, probe.
    renderer.pushGroup(group.getRenderQueueID());
    renderer.addCommand(&cullOff);
    renderer.addCommand(&groupQuad);
    renderer.addCommand(&probe);
    renderer.popGroup();
    renderer.addCommand(&backCommand);
    // The negative group draws with cull face on: turn it off there too.
    CustomCommand cullOffFirst;
    // Order -2 puts it ahead of the red quad at -1, which would not show while both faces are
    // culled.
    cullOffFirst.init(-2);
    cullOffFirst.func = []() { glDisable(GL_CULL_FACE); };
    renderer.addCommand(&cullOffFirst);
    renderer.render();
    save("groups");
    EXPECT_FALSE(cullInside);
    // Back (red) everywhere, then the group's green left half, then blue
    // bottom half in front.
    EXPECT_EQ(quarter(0), kBlue);
    EXPECT_EQ(quarter(1), kBlue);
    EXPECT_EQ(quarter(2), kGreen);
    EXPECT_EQ(quarter(3), kRed);
    // Queue 0 saved cull face on and restored it.
    EXPECT_NE(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    // SetUp disables culling but does not touch the cull mode, so the mode is put back here for
    // later tests.
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
}

// Commands are sorted into opaque 3D, transparent 3D and 2D, and each kind gets its own depth and
// blend state. The commands draw nothing; they only record the state they find.
TEST_F(RendererGLTest, GroupStateSetsDepthAndBlendPerGroup) {
    Renderer renderer;
    renderer.initGLView();
    struct Seen {
        bool depthTest;
        GLboolean depthWrite;
        bool blend;
    };
    std::vector<Seen> seen;
    // Asks GL itself at the moment the command runs. Entries are appended, so the position in seen
    // is also the order of drawing.
    auto record = [&seen]() {
        GLboolean write = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        seen.push_back({glIsEnabled(GL_DEPTH_TEST) != GL_FALSE, write, glIsEnabled(GL_BLEND) != GL_FALSE});
    };
    CustomCommand opaque, transparent, flat;
    opaque.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    // The other 3D command is left as it is and still counts as transparent, so opaque drawing has
    // to be asked for.
    opaque.setTransparent(false);
    transparent.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    flat.init(0);
    // Submitted in the reverse of the expected order, so the result can't come from submission
    // order alone.
    for (CustomCommand* command : {&flat, &transparent, &opaque}) {
        command->func = record;
        renderer.addCommand(command);
    }
    renderer.render();
    // Stops the test here if a command did not run, since the lines below index the vector.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].depthTest); // opaque 3D first
    EXPECT_EQ(seen[0].depthWrite, GL_TRUE);
    EXPECT_FALSE(seen[0].blend);
    EXPECT_TRUE(seen[1].depthTest); // then transparent 3D
    EXPECT_EQ(seen[1].depthWrite, GL_FALSE);
    EXPECT_TRUE(seen[1].blend);
    EXPECT_FALSE(seen[2].depthTest); // then 2D, depth test for 2D off
    EXPECT_EQ(seen[2].depthWrite, GL_FALSE);
    EXPECT_TRUE(seen[2].blend);

    // clear leaves depth writing off, in GL and in the mirror.
    RenderState::initialize();
    renderer.setClearColor(Color4F(0, 0, 1, 1));
    renderer.clear();
    // Starts as the opposite of the expected value, so it must really have been read from GL.
    GLboolean write = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    EXPECT_EQ(write, GL_FALSE);
    EXPECT_FALSE(RenderState::StateBlock::_defaultState->isDepthWriteEnabled());
    EXPECT_EQ(quarter(0), kBlue);
    // Takes effect in GL at once, without a render() in between.
    renderer.setDepthTest(true);
    EXPECT_NE(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_TRUE(renderer.isDepthTest2D());
    renderer.setDepthTest(false);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    // Blending was switched on during rendering and SetUp does not switch it off.
    glDisable(GL_BLEND);
}

// Changing a queue while it is being walked is refused with a log line, and rendering goes on.
TEST_F(RendererGLTest, AddingWhileRenderingIsRefused) {
    test::LogCapture::expectBrokenPrecondition("Cannot add command while rendering");
    test::LogCapture::expectBrokenPrecondition("Cannot change render queue while rendering");
    Renderer renderer;
    renderer.initGLView();
    CustomCommand late, outer;
    int lateCalls = 0;
    late.func = [&lateCalls]() { ++lateCalls; };
    test::LogCapture capture;
    // Runs inside render(), so all three calls come at the forbidden time, and each logs one line.
    // Push and pop are both refused, which leaves the group stack as it was.
    outer.func = [&]() {
        renderer.addCommand(&late);
        renderer.pushGroup(0);
        renderer.popGroup();
    };
    renderer.addCommand(&outer);
    renderer.render();
    EXPECT_EQ(lateCalls, 0);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "Assert failed: Cannot add command while rendering",
                                   "Assert failed: Cannot change render queue while rendering",
                                   "Assert failed: Cannot change render queue while rendering",
                               }));
    // The queue is empty after the frame: outer has been taken out and late never got in, so it
    // can't turn up in the next frame either.
    EXPECT_EQ(renderer.getRenderQueue(0)->size(), 0);
}

// The atlas issues its own draw call, so the numbers are read from the Director's renderer and not
// from the local one.
TEST_F(RendererGLTest, BatchCommandDrawsItsAtlas) {
    Renderer renderer;
    renderer.initGLView();
    TextureAtlas* atlas = TextureAtlas::createWithTexture(white, 4);
    ASSERT_NE(atlas, nullptr);
    V3F_C4B_T2F_Quad red = test::makeQuad(-1, -1, 0, 0, kRedB);
    V3F_C4B_T2F_Quad green = test::makeQuad(0, 0, 1, 1, kGreenB);
    // Writing slots 0 and 1 makes two quads count as used. The atlas has room for four, but only 2
    // * 6 = 12 indices are drawn.
    atlas->updateQuad(&red, 0);
    atlas->updateQuad(&green, 1);
    BatchCommand batch;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    batch.init(0, program, BlendFunc::DISABLE, atlas, Mat4::IDENTITY);
    EXPECT_EQ(batch.getTextureID(), white->getName());
    renderer.addCommand(&batch);
    renderer.render();
    save("batch");
    EXPECT_EQ(quarter(0), kRed);
    EXPECT_EQ(quarter(3), kGreen);
    EXPECT_EQ(quarter(1), kBlack);
    EXPECT_EQ(statistics->getDrawnBatches(), 1);
    EXPECT_EQ(statistics->getDrawnVertices(), 12);
    // The changed quads were uploaded as part of drawing, so nothing is left to send.
    EXPECT_FALSE(atlas->isDirty());
}

// Draws part of an index buffer from buffers built by hand, without a texture.
TEST_F(RendererGLTest, PrimitiveCommandDrawsItsBuffers) {
    Renderer renderer;
    renderer.initGLView();
    const ColorVertex vertices[4] = {
        {-1, -1, 0, 0, 0, 255, 255}, {1, -1, 0, 0, 0, 255, 255}, {-1, 1, 0, 0, 0, 255, 255}, {1, 1, 0, 0, 0, 255, 255}};
    const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
    VertexBuffer* vertexBuffer = VertexBuffer::create(sizeof(ColorVertex), 4);
    IndexBuffer* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    ASSERT_NE(vertexBuffer, nullptr);
    ASSERT_NE(indexBuffer, nullptr);
    EXPECT_TRUE(vertexBuffer->updateVertices(vertices, 4, 0));
    EXPECT_TRUE(indexBuffer->updateIndices(indices, 6, 0));
    VertexData* data = VertexData::create();
    EXPECT_TRUE(data->setStream(vertexBuffer, {0, GLProgram::ATTRIB_INDEX_POSITION, GL_FLOAT, 3}));
    // The colour starts after the three position floats, at byte 12; the final true asks for bytes
    // scaled to 0 to 1.
    EXPECT_TRUE(data->setStream(vertexBuffer, {12, GLProgram::ATTRIB_INDEX_COLOR, GL_UNSIGNED_BYTE, 4, true}));
    Primitive* primitive = Primitive::create(data, indexBuffer, GL_TRIANGLES);
    ASSERT_NE(primitive, nullptr);
    // Counted in indices, not bytes or triangles: entries 3 to 5 are 2, 1, 3. That triangle covers
    // the centre of quarter 3 and leaves quarter 0 black.
    primitive->setStart(3); // the second triangle only: the top right half
    primitive->setCount(3);
    PrimitiveCommand command;
    command.init(0, 0, test::builtinState(GLProgram::SHADER_NAME_POSITION_COLOR), BlendFunc::DISABLE, primitive,
                 Mat4::IDENTITY);
    renderer.addCommand(&command);
    renderer.render();
    save("primitive");
    EXPECT_EQ(quarter(3), kBlue);
    EXPECT_EQ(quarter(0), kBlack);
    EXPECT_EQ(statistics->getDrawnBatches(), 1);
    EXPECT_EQ(statistics->getDrawnVertices(), 3);
}

// A coloured quad in GPU buffers and a program state that points its
// attributes into them, for mesh commands.
class MeshFixture {
public:
    // The quad spans the full height from x0 to x1, so two fixtures can share the window side by
    // side. The green byte is the only colour that varies.
    MeshFixture(float x0, float x1, unsigned char green) {
        const ColorVertex vertices[4] = {{x0, -1, 0, 0, green, 0, 255},
                                         {x1, -1, 0, 0, green, 0, 255},
                                         {x0, 1, 0, 0, green, 0, 255},
                                         {x1, 1, 0, 0, green, 0, 255}};
        const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
        vertexBuffer = VertexBuffer::create(sizeof(ColorVertex), 4);
        indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
        (void)vertexBuffer->updateVertices(vertices, 4, 0);
        (void)indexBuffer->updateIndices(indices, 6, 0);
    }
    // The fixture takes no reference to either buffer; they stay alive until the pool is cleared,
    // not until the fixture goes out of scope.
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
};

// Makes a new state on each call, because the attribute pointers set here must not end up in a
// shared one. The pointers are offsets into the vertex buffer bound when the mesh is drawn.
GLProgramState* meshState() {
    GLProgramState* state =
        GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR));
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                                  reinterpret_cast<GLvoid*>(0));
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColorVertex),
                                  reinterpret_cast<GLvoid*>(12));
    return state;
}

// The two ways to set up a mesh, side by side: on the left a program state with a state block, on
// the right a material whose pass supplies both.
TEST_F(RendererGLTest, MeshCommandsDrawWithProgramStateAndMaterial) {
    RenderState::initialize();
    Renderer renderer;
    renderer.initGLView();
    MeshFixture left(-1, 0, 255);
    // 128 tells the two ways of reading bytes apart: normalised it would be about half green (128
    // / 255), unnormalised it ends up as full green.
    MeshFixture right(0, 1, 128);
    GLProgramState* state = meshState();
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    // Opaque 3D commands are drawn with the depth test on; the block turns it off so that the
    // picture doesn't depend on what the depth buffer holds.
    block->setDepthTest(false);
    block->setBlend(false);

    MeshCommand programStateMesh;
    programStateMesh.init(0, white->getName(), state, block, left.vertexBuffer->getVBO(), left.indexBuffer->getVBO(),
                          GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    programStateMesh.genMaterialID(white->getName(), state, left.vertexBuffer->getVBO(), left.indexBuffer->getVBO(),
                                   BlendFunc::DISABLE);
    programStateMesh.setTransparent(false);
    EXPECT_TRUE(programStateMesh.is3D());

    // Material mode: a pass with its own program state and an attribute
    // binding made from the mesh's layout.
    std::vector<MeshVertexAttrib> layout = {{3, GL_FLOAT, GLProgram::ATTRIB_INDEX_POSITION, 12},
                                            {4, GL_UNSIGNED_BYTE, GLProgram::ATTRIB_INDEX_COLOR, 4}};
    MeshVertexData* vertexData = MeshVertexData::create(right.vertexBuffer, layout);
    MeshIndexData* indexData = MeshIndexData::create(right.indexBuffer, vertexData);
    GLProgramState* passState =
        GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR));
    Material* material = Material::create();
    Technique* technique = Technique::create(material);
    Pass* pass = Pass::createWithGLProgramState(technique, passState);
    technique->addPass(pass);
    material->addTechnique(technique);
    test::LogCapture capture;
    // Matches the mesh's layout with the attributes of the pass's program. The capture opened just
    // before shows that this raised no complaint.
    VertexAttribBinding* binding = VertexAttribBinding::create(indexData, passState);
    ASSERT_NE(binding, nullptr);
    // The colour attribute is normalised by the program, not the binding:
    // the binding passes GL_FALSE, so 128 would read as 128.0 and clamp.
    EXPECT_TRUE(capture.lines().empty());
    pass->setVertexAttribBinding(binding);
    pass->getStateBlock()->setDepthTest(false);
    MeshCommand materialMesh;
    // Takes no texture, program state or state block, unlike the other init: these come from the
    // material's pass.
    materialMesh.init(0, material, right.vertexBuffer->getVBO(), right.indexBuffer->getVBO(), GL_TRIANGLES,
                      GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    materialMesh.genMaterialID(0, passState, right.vertexBuffer->getVBO(), right.indexBuffer->getVBO(),
                               BlendFunc::DISABLE);
    materialMesh.setTransparent(false);

    renderer.addCommand(&programStateMesh);
    renderer.addCommand(&materialMesh);
    renderer.render();
    save("mesh");
    EXPECT_EQ(quarter(0), kGreen);
    EXPECT_EQ(quarter(2), kGreen);
    // Unnormalised bytes clamp to full intensity.
    EXPECT_EQ(quarter(1), kGreen);
    // The meshes use different buffers and are drawn one by one, six indices each.
    EXPECT_EQ(statistics->getDrawnBatches(), 2);
    EXPECT_EQ(statistics->getDrawnVertices(), 12);
    EXPECT_NE(programStateMesh.getVertexArrayObject(), 0u);

    // Material mode refuses the program-state setters.
    capture.clear();
    // The refused call must leave the colour at its default of opaque white.
    materialMesh.setDisplayColor(Vec4(1, 0, 0, 1));
    EXPECT_TRUE(capture.contains("Assert failed: If using material, you should set the color as a uniform: use u_color"));
    EXPECT_EQ(materialMesh.getDisplayColor(), Vec4(1, 1, 1, 1));
}

// Runs quads, triangles and an atlas in one frame without vertex array objects. Each must set all
// its attribute pointers itself, since the one before left its own layout behind.
TEST_F(RendererGLTest, WithoutVertexArrayObjectsEveryDrawSetsItsLayout) {
    // A configuration that has not read the GPU reports no vertex array
    // objects.
    Configuration::destroyInstance();
    ASSERT_FALSE(Configuration::getInstance()->supportsShareableVAO());
    {
        // The inner scope destroys the renderer before the configuration is replaced, so it is set
        // up and torn down under the same answer about vertex array objects.
        Renderer renderer;
        renderer.initGLView();
        V3F_C4B_T2F_Quad quad = test::makeQuad(-1, -1, 0, 1, kRedB);
        QuadCommand quads;
        quads.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
        // The slanted edge runs from (1, -1) to (0, 1). At y = -0.5 it is at x = 0.75, so the
        // centre of quarter 1 is green; at y = 0.5 it is at x = 0.25, so quarter 3 is left to the
        // blue quad.
        V3F_C4B_T2F triangle[3] = {{Vec3(0, -1, 0), kGreenB, Tex2F()},
                                   {Vec3(1, -1, 0), kGreenB, Tex2F()},
                                   {Vec3(0, 1, 0), kGreenB, Tex2F()}};
        unsigned short indices[3] = {0, 1, 2};
        TrianglesCommand triangles;
        triangles.init(0, white->getName(), test::spriteState(), BlendFunc::DISABLE, {triangle, indices, 3, 3},
                       Mat4::IDENTITY);
        TextureAtlas* atlas = TextureAtlas::createWithTexture(white, 1);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getVertexArrayObject(), 0u);
        V3F_C4B_T2F_Quad blue = test::makeQuad(0.5f, 0.5f, 1, 1, kBlueB);
        atlas->updateQuad(&blue, 0);
        BatchCommand batch;
        batch.init(1, GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR),
                   BlendFunc::DISABLE, atlas, Mat4::IDENTITY);
        renderer.addCommand(&quads);
        renderer.addCommand(&triangles);
        renderer.addCommand(&batch);
        renderer.render();
        save("no-vao");
        EXPECT_EQ(quarter(0), kRed);
        EXPECT_EQ(quarter(2), kRed);
        EXPECT_EQ(quarter(1), kGreen);
        EXPECT_EQ(quarter(3), kBlue);
        // One for the quad and one for the triangle; the atlas draw counts in the Director's
        // renderer instead.
        EXPECT_EQ(renderer.getDrawnBatches(), 2);
        // Lets the atlas go while the configuration still says what it said when the atlas was
        // made.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Later tests need the real capabilities back, and a new instance has none until the GPU is
    // read.
    Configuration::destroyInstance();
    Configuration::getInstance()->gatherGPUInfo();
}

} // namespace
} // namespace tess
